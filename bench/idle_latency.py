#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Idle cost, wakeups and key echo of wfalk next to `dialog --inputbox`, from one run.

Each program runs in a raw 80 x 25 pseudo-terminal (TERM=xterm-256color). Figures:
  start    time from the start until the first screen stands (output quiet for 50 ms)
  idle     CPU seconds per 10 s while waiting, from /proc/PID/task/*/schedstat
  wakeups  times per second the program was put on a CPU while waiting (schedstat)
  echo     key -> echo: from writing a letter until its echo arrives, p50 / p99
  key CPU  CPU time per typed key in the field (letters and erases), until it waits again
  mouse    CPU per mouse report that moves the pointer to another cell, and per report within
           the same cell (wfalk; dialog's field takes no mouse)
  RSS      peak resident set (VmHWM)
wfalk waits in the main menu and in the answer field of a typed quiz; dialog in its field.
Also the total times of the opening and information sequences (wfalk), to compare with the
sums of their pauses.

Usage: bench/idle_latency.py [--binary build/wfalk] [--idle 10] [--keys 200]
"""
import argparse
import os
import select
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_bench  # noqa: E402  (the pseudo-terminal program and the schedstat reader)

GENERAL_HELP = "Gewünschten Menüpunkt bitte mit Maus oder Tastatur auswählen.".encode()


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Program(pty_bench.Program):
    def __init__(self, argv, cwd=None):
        env = dict(os.environ)
        env["TERM"] = "xterm-256color"
        for k in ("COLORTERM", "LINES", "COLUMNS"):
            env.pop(k, None)
        self.start = time.monotonic()
        super().__init__(argv, env, cwd=cwd)
        self.out = self.received
        self.last_output = self.start

    def read(self, timeout):
        r, _, _ = select.select([self.fd], [], [], max(timeout, 0))
        if not r:
            return b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return b""
        self.out += data
        self.last_output = time.monotonic()
        return data

    def settle(self, quiet, limit=30.0):
        """Reads until quiet seconds pass without output; the time of the last output."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if not self.read(quiet) and time.monotonic() - self.last_output >= quiet:
                break
        return self.last_output

    def wait_for(self, needle, limit=30.0):
        """Reads until needle appears in the output after the current end; its arrival time."""
        mark = len(self.out)
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if needle in self.out[max(0, mark - len(needle)):]:
                return self.last_output
            self.read(end - time.monotonic())
        raise RuntimeError(f"{needle!r} never came")

    def idle(self, seconds):
        """CPU s per 10 s and wakeups per second over seconds of waiting."""
        cpu0, runs0 = pty_bench.sched(self.pid)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.read(end - time.monotonic())
        cpu1, runs1 = pty_bench.sched(self.pid)
        return (cpu1 - cpu0) / 1e9 * 10 / seconds, (runs1 - runs0) / seconds

    def echo(self, keys, erase):
        """Key -> echo latencies in ms: a letter, its echo, then erase (not measured)."""
        lat = []
        for i in range(keys):
            letter = b"abcdefghijklmnopqrstuvwxyz"[i % 26:i % 26 + 1]
            self.settle(0.02)
            mark = len(self.out)
            t0 = time.monotonic()
            self.send(letter)
            while letter not in self.out[mark:]:
                if not self.read(2.0):
                    raise RuntimeError("no echo")
            lat.append((self.last_output - t0) * 1000)
            self.send(erase)
        self.settle(0.05)
        lat.sort()
        return lat[len(lat) // 2], lat[min(len(lat) - 1, len(lat) * 99 // 100)]

    def cpu_per_key(self, keys, erase):
        """CPU microseconds per key: letters and erases, each taken, echoed and waited out."""
        self.settle(0.05)
        cpu0, _ = pty_bench.sched(self.pid)
        for i in range(keys):
            for key in (b"abcdefghijklmnopqrstuvwxyz"[i % 26:i % 26 + 1], erase):
                self.send(key)
                self.settle(0.01)  # longer than any busy stretch after a key
        self.settle(0.05)
        cpu1, _ = pty_bench.sched(self.pid)
        return (cpu1 - cpu0) / 1000 / (2 * keys)

    def cpu_per_report(self, reports, cells):
        """CPU microseconds per SGR motion report, cycling through the given (col, row) cells."""
        self.settle(0.05)
        cpu0, _ = pty_bench.sched(self.pid)
        for i in range(reports):
            col, row = cells[i % len(cells)]
            self.send(b"\x1b[<35;%d;%dM" % (col, row))
            self.settle(0.01)
        self.settle(0.05)
        cpu1, _ = pty_bench.sched(self.pid)
        return (cpu1 - cpu0) / 1000 / reports


def first_screen(prog):
    first = None
    while first is None:
        if prog.read(5.0):
            first = prog.last_output
    return (prog.settle(0.05) - prog.start) * 1000


def run_wfalk(binary, idle_s, keys, sequences):
    here = os.path.dirname(os.path.abspath(__file__))
    res = {}
    with tempfile.TemporaryDirectory() as d:
        shutil.copy(os.path.join(here, "..", "lessons", "E5SCHULE.WFK"), d)
        if sequences:
            p = Program([binary], cwd=d)
            p.wait_for(GENERAL_HELP, 60)
            res["opening"] = (p.last_output - p.start) * 1000
            p.settle(0.5)
            t0 = time.monotonic()
            p.send(b"i")
            # The six lines each stand through a pause of at least 1.2 s without output; the
            # output that ends the sixth pause is the menu's help text again.
            gaps = 0
            end = t0 + 40
            while gaps < 6 and time.monotonic() < end:
                before = p.last_output
                if p.read(1.0):
                    if p.last_output - before >= 1.0 and before >= t0:
                        gaps += 1
            res["info"] = (p.last_output - t0) * 1000
            p.stop()
        p = Program([binary], cwd=d)
        res["start"] = first_screen(p)
        p.send(b"\x1b[<35;40;16M")  # a pointer move ends the opening sequence
        p.wait_for(b"\x1b[", 5)
        p.settle(1.0)
        res["idle_menu"] = p.idle(idle_s)
        p.send(b"2")
        p.settle(1.0)
        p.send(b"E5SCHULE\r")
        p.settle(1.0)
        p.send(b"1")
        p.settle(0.8)
        p.send(b"2")
        p.settle(2.0)
        res["idle_field"] = p.idle(idle_s)
        res["echo"] = p.echo(keys, b"\x7f")
        res["key_cpu"] = p.cpu_per_key(keys // 2, b"\x7f")
        res["mouse_cpu"] = p.cpu_per_report(keys, [(30, 20), (31, 20)])
        res["motion_cpu"] = p.cpu_per_report(keys, [(31, 20)])
        res["rss"] = peak_rss_mb(p.pid)
        p.stop()
    return res


def run_dialog(idle_s, keys):
    res = {}
    p = Program(["dialog", "--inputbox", "Eingabe", "10", "40"])
    res["start"] = first_screen(p)
    res["idle_field"] = p.idle(idle_s)
    res["echo"] = p.echo(keys, b"\x7f")
    res["key_cpu"] = p.cpu_per_key(keys // 2, b"\x7f")
    res["rss"] = peak_rss_mb(p.pid)
    p.stop()
    return res


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(here, "..", "build", "wfalk"))
    ap.add_argument("--idle", type=float, default=10.0, help="seconds of each idle window")
    ap.add_argument("--keys", type=int, default=200)
    ap.add_argument("--no-sequences", action="store_true", help="skip the opening and information timings")
    args = ap.parse_args()

    w = run_wfalk(os.path.abspath(args.binary), args.idle, args.keys, not args.no_sequences)
    d = run_dialog(args.idle, args.keys) if shutil.which("dialog") else None

    def ratio(a, b):
        return f"{a / b:.2f}x" if b else ("=" if a == b else "-")

    rows = [
        ("start to first screen (ms)", w["start"], d and d["start"], "{:.1f}"),
        ("idle, main menu (CPU s / 10 s)", w["idle_menu"][0], None, "{:.4f}"),
        ("wakeups/s, main menu", w["idle_menu"][1], None, "{:.1f}"),
        ("idle, answer field (CPU s / 10 s)", w["idle_field"][0], d and d["idle_field"][0], "{:.4f}"),
        ("wakeups/s, answer field", w["idle_field"][1], d and d["idle_field"][1], "{:.1f}"),
        ("key -> echo p50 (ms)", w["echo"][0], d and d["echo"][0], "{:.2f}"),
        ("key -> echo p99 (ms)", w["echo"][1], d and d["echo"][1], "{:.2f}"),
        ("CPU per key, answer field (us)", w["key_cpu"], d and d["key_cpu"], "{:.0f}"),
        ("CPU per mouse report, new cell (us)", w["mouse_cpu"], None, "{:.0f}"),
        ("CPU per mouse report, same cell (us)", w["motion_cpu"], None, "{:.0f}"),
        ("peak RSS (MB)", w["rss"], d and d["rss"], "{:.1f}"),
    ]
    print(f"{'':36} {'wfalk':>10} {'dialog':>10} {'ratio':>8}")
    for name, a, b, fmt in rows:
        bs = fmt.format(b) if b is not None else "-"
        print(f"{name:36} {fmt.format(a):>10} {bs:>10} {ratio(a, b) if b is not None else '-':>8}")
    if "opening" in w:
        # The pauses of the information sequence add up to 14.2 s; its effects add the rest.
        print(f"opening sequence until the menu: {w['opening']:.0f} ms; information sequence: {w['info']:.0f} ms")
    goals = [w["idle_menu"][0] <= 0.005, w["idle_field"][0] <= 0.005, w["idle_menu"][1] <= 0.1,
             w["idle_field"][1] <= 0.1, w["echo"][0] <= 1.0, w["echo"][1] <= 2.0]
    if d:
        goals.append(w["key_cpu"] <= 2 * d["key_cpu"])
    else:
        print("dialog is not installed (apt-get install dialog): no CPU per key to compare with")
    print("goals (idle <= 0.005 CPU s, <= 0.1 wakeups/s, echo p50 <= 1 ms, p99 <= 2 ms,",
          "CPU per key <= 2x dialog's):", "met" if all(goals) else "NOT met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
