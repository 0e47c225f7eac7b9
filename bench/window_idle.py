#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Idle CPU of wfalk --fenster in its main menu, next to the terminal host's figure.

Starts an X server of its own (Xvfb on a display number it picks), starts the program in its
window with SDL's dummy audio driver, puts the pointer on the background, lets the opening
sequence end and measures the CPU time of all threads over the idle seconds. Then measures the
terminal host the same way (pty_bench.py) and prints both and their ratio.
Goal: the window within 2x the terminal host's idle CPU.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
from pty_bench import cpu_ns  # noqa: E402


def start_xvfb(screen="1024x768x24"):
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", screen, "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = os.read(r, 32).decode().strip()
    os.close(r)
    return proc, ":" + number


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--binary", default=os.path.join(here, "..", "build", "wfalk"))
    ap.add_argument("--idle", type=float, default=10.0, help="idle seconds to measure")
    args = ap.parse_args()
    if shutil.which("Xvfb") is None or shutil.which("xdotool") is None:
        sys.exit("Xvfb and xdotool are needed")
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    work = tempfile.mkdtemp(prefix="wfalk-bench-")
    prog = subprocess.Popen([os.path.abspath(args.binary), "--fenster"], cwd=work, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    try:
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Wortfalke$"],
                                env=env, capture_output=True, text=True, timeout=20).stdout.split()[0]
        subprocess.run(["xdotool", "mousemove", "--window", window, "13", "344"], env=env, check=True)
        time.sleep(6)  # the opening sequence ends, the main menu waits
        before = cpu_ns(prog.pid)
        time.sleep(args.idle)
        window_s = (cpu_ns(prog.pid) - before) / 1e9
    finally:
        prog.kill()
        prog.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print(f"window idle {args.idle:.0f} s: {window_s:.4f} CPU s")
    term = subprocess.run([sys.executable, os.path.join(here, "pty_bench.py"), "--binary", args.binary,
                           "--idle", str(args.idle)], capture_output=True, text=True)
    m = re.search(r"idle \d+ s: ([0-9.]+) CPU s", term.stdout)
    if m is None:
        print(term.stdout + term.stderr)
        sys.exit("no figure from the terminal host")
    term_s = float(m.group(1))
    print(f"terminal idle {args.idle:.0f} s: {term_s:.4f} CPU s")
    ratio = window_s / term_s if term_s > 0 else float("inf")
    print(f"ratio window/terminal: {ratio:.2f} (goal: at most 2)")
    sys.exit(0 if ratio <= 2 else 1)


if __name__ == "__main__":
    main()
