#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Key-to-pixel time of wfalk --fenster, next to the same program in xterm, in one run.

Starts an X server of its own (Xvfb), then the program in its window and, after it, in an xterm,
each in a scratch folder; goes to the file dialog's name field and runs build/wfalk_echo_probe,
which sends 'a' and BackSpace in turns through XTEST and reads the window's image back until the
echo is there (see bench/echo_probe.cpp for the method). The probe's resolution is the time of
one image read, printed with the figures.
Goal: the window's median within 1.5x the xterm's.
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
from window_idle import start_xvfb  # noqa: E402


def window_of(env, args):
    out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible"] + args, env=env, capture_output=True,
                         text=True, timeout=30).stdout.split()
    return out[0]


def measure(env, probe, command, search, rounds):
    work = tempfile.mkdtemp(prefix="wfalk-echo-")
    prog = subprocess.Popen(command, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        win = window_of(env, search)
        subprocess.run(["xdotool", "windowfocus", "--sync", win], env=env, check=True, timeout=10)
        time.sleep(7)  # the opening sequence ends
        subprocess.run(["xdotool", "key", "space"], env=env, check=True)
        time.sleep(1)
        subprocess.run(["xdotool", "key", "2"], env=env, check=True)  # the file dialog's name field
        time.sleep(2)
        out = subprocess.run([probe, win, str(rounds)], env=env, capture_output=True, text=True, timeout=600)
        if out.returncode != 0:
            sys.exit(f"probe failed: {out.stderr}")
        figures = {k: float(v) for k, v in re.findall(r"^(p50|p99|read) ([0-9.]+) us$", out.stdout, re.M)}
        return figures
    finally:
        prog.kill()
        prog.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--binary", default=os.path.join(here, "..", "build", "wfalk"))
    ap.add_argument("--probe", default=os.path.join(here, "..", "build", "wfalk_echo_probe"))
    ap.add_argument("--rounds", type=int, default=200)
    args = ap.parse_args()
    for tool in ("Xvfb", "xdotool", "xterm"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is needed")
    binary = os.path.abspath(args.binary)
    xvfb, display = start_xvfb("1280x1024x24")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", TERM="xterm")
    env.pop("COMSPEC", None)
    try:
        win = measure(env, args.probe, [binary, "--fenster"], ["--name", "^Wortfalke$"], args.rounds)
        term = measure(env, args.probe, ["xterm", "-geometry", "80x25", "-e", binary], ["--class", "^xterm$"],
                       args.rounds)
    finally:
        xvfb.terminate()
        xvfb.wait()
    print(f"window: p50 {win['p50'] / 1000:.2f} ms, p99 {win['p99'] / 1000:.2f} ms (one read {win['read']:.0f} us)")
    print(f"xterm:  p50 {term['p50'] / 1000:.2f} ms, p99 {term['p99'] / 1000:.2f} ms (one read {term['read']:.0f} us)")
    ratio = win["p50"] / term["p50"]
    print(f"ratio window/xterm (p50): {ratio:.2f} (goal: at most 1.5)")
    sys.exit(0 if ratio <= 1.5 else 1)


if __name__ == "__main__":
    main()
