#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Idle CPU and bytes per pointer move of wfalk in an 80 x 25 pseudo-terminal (run by hand).
# Usage: bench/idle_and_sweep.sh [path/to/wfalk] [extra options of pty_bench.py]
# Goals: under 0.05 CPU seconds per 10 idle seconds; a pointer move that changes only the
# message line and two pointer cells writes under 300 bytes.
set -e
here=$(dirname "$0")
binary=${1:-$here/../build/wfalk}
[ $# -gt 0 ] && shift
exec python3 "$here/pty_bench.py" --binary "$binary" "$@"
