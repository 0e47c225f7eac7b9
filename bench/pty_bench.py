#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Idle cost and pointer-move cost of wfalk in an 80 x 25 pseudo-terminal.

Starts the program, ends the opening sequence (or waits it out with --full-opening), leaves it
idle and reports the CPU seconds it used, then sweeps the pointer across the screen with SGR
mouse reports and reports the bytes the program wrote for each move.
"""
import argparse
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time


def cpu_seconds(pid):
    """User + system time of all threads of pid, from /proc."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def sched(pid):
    """(CPU ns, times scheduled) summed over the threads of pid (finer than /proc/pid/stat)."""
    cpu = runs = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                fields = f.read().split()
            cpu += int(fields[0])
            runs += int(fields[2])
        except OSError:
            pass
    return cpu, runs


def cpu_ns(pid):
    """Time on the CPU in nanoseconds, summed over the threads."""
    return sched(pid)[0]


class Program:
    """A program in a pseudo-terminal of its own, of cols x rows cells."""

    def __init__(self, argv, env, cols=80, rows=25, cwd=None):
        pid, fd = pty.fork()
        if pid == 0:
            if cwd:
                os.chdir(cwd)
            os.execvpe(argv[0], argv, env)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.received = bytearray()

    def read_for(self, seconds, quiet=None):
        """Reads output for up to seconds; with quiet, stops after that long without output."""
        got = 0
        end = time.monotonic() + seconds
        last = time.monotonic()
        while True:
            now = time.monotonic()
            if now >= end or (quiet is not None and now - last >= quiet):
                return got
            timeout = end - now
            if quiet is not None:
                timeout = min(timeout, quiet - (now - last))
            r, _, _ = select.select([self.fd], [], [], max(timeout, 0))
            if not r:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return got
            if not data:
                return got
            self.received += data
            got += len(data)
            last = time.monotonic()

    def send(self, data):
        os.write(self.fd, data)

    def stop(self):
        try:
            os.kill(self.pid, 15)
            os.waitpid(self.pid, 0)
        except OSError:
            pass


def mouse_move(col, row):
    """SGR report of a move without buttons to the 1-based cell."""
    return f"\x1b[<35;{col};{row}M".encode()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--binary", default=os.path.join(here, "..", "build", "wfalk"))
    ap.add_argument("--idle", type=float, default=10.0, help="idle seconds to measure")
    ap.add_argument("--full-opening", action="store_true", help="wait for the opening sequence to end by itself")
    ap.add_argument("--truecolor", action="store_true")
    args = ap.parse_args()

    env = dict(os.environ)
    env["TERM"] = "xterm-256color"
    env.pop("COLORTERM", None)
    if args.truecolor:
        env["COLORTERM"] = "truecolor"
    prog = Program([os.path.abspath(args.binary)], env)
    try:
        prog.read_for(1.5)
        if args.full_opening:
            prog.read_for(40, quiet=3.0)
        else:
            # A move of the pointer ends the opening sequence; then let the screen settle.
            prog.send(mouse_move(40, 16))
            prog.read_for(2.0, quiet=1.0)
        prog.send(mouse_move(1, 1))
        prog.read_for(1.0, quiet=0.5)

        before_s, before_ns = cpu_seconds(prog.pid), cpu_ns(prog.pid)
        written = prog.read_for(args.idle)
        used_s, used_ns = cpu_seconds(prog.pid) - before_s, (cpu_ns(prog.pid) - before_ns) / 1e9
        print(f"idle {args.idle:.0f} s: {used_ns:.4f} CPU s (from /proc/stat: {used_s:.2f}), "
              f"{written} bytes written; goal < {0.05 * args.idle / 10:.3f}")

        # The sweep: along every fourth row, and down two columns, one cell per move.
        path = []
        for row in range(1, 26, 4):
            cols = range(1, 81) if (row // 4) % 2 == 0 else range(80, 0, -1)
            path += [(c, row) for c in cols]
        path += [(25, r) for r in range(1, 26)] + [(55, r) for r in range(25, 0, -1)]
        sizes = []
        for col, row in path:
            prog.send(mouse_move(col, row))
            sizes.append(prog.read_for(0.5, quiet=0.03))
        sizes.sort()
        n = len(sizes)
        print(f"sweep: {n} moves, bytes per move: median {sizes[n // 2]}, 90% {sizes[n * 9 // 10]}, "
              f"max {sizes[-1]}, total {sum(sizes)}; moves of 300 bytes or more: "
              f"{sum(1 for s in sizes if s >= 300)}")
    finally:
        prog.stop()


if __name__ == "__main__":
    sys.exit(main())
