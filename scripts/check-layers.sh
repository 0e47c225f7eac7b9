#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of src/: which folder may include which, no include cycle between files, operating-system
# and library headers only in platform/. Exits non-zero on the first kind of violation found.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each folder and the folders it may include (besides itself). Acyclic: every folder names only
# folders listed before it.
declare -A allowed=(
  [platform]=""
  [screen]="platform"
  [grammar]="screen platform"
  [vocab]="screen platform"
  [memory]="vocab screen platform"
  [printing]="memory vocab screen platform"
  [training]="printing memory vocab screen platform"
  [shell]="training printing memory vocab grammar screen platform"
  [main]="shell training printing memory vocab grammar screen platform"
  [web]="shell training printing memory vocab grammar screen platform"
)

status=0
fail() { echo "check-layers: $*"; status=1; }

mapfile -t files < <(find src -name '*.cpp' -o -name '*.h' | sort)

# Folder of a path under src/ ("main" for src/main.cpp).
folder() {
  local rest=${1#src/}
  if [[ $rest == */* ]]; then echo "${rest%%/*}"; else echo main; fi
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for f in "${files[@]}"; do
  from=$(folder "$f")
  [[ -v allowed[$from] ]] || { fail "$f: folder $from has no place in the layers"; continue; }
  unit=${f%.*}
  while IFS= read -r line; do
    inc=${line#*\"}
    inc=${inc%%\"*}
    [[ -f src/$inc ]] || { fail "$f includes $inc, which is not under src/"; continue; }
    to=$(folder "src/$inc")
    if [[ $to != "$from" && " ${allowed[$from]} " != *" $to "* ]]; then
      fail "$f includes $inc: $from may not include $to"
    fi
    # A header and its source are one unit: an include cycle between units is a cycle between files.
    target=src/${inc%.*}
    [[ $target != "$unit" ]] && echo "$unit $target" >>"$edges"
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" || true)

  # web/ is the browser's OS layer: its host talks to the page through emscripten's headers.
  if [[ $from != platform && $from != web ]]; then
    # Outside platform/ and web/ only the C++ standard library: no header with .h or a directory in its name.
    while IFS= read -r line; do
      fail "$f: $line belongs in src/platform/"
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*(\.h|/)[^>]*>' "$f" || true)
  fi
done

if ! tsort <"$edges" >/dev/null 2>"$edges.err"; then
  fail "include cycle between files:"
  sed 's/^tsort: /  /' "$edges.err"
fi
rm -f "$edges.err"


scripts/check-constants.sh || status=1

if [[ $status -eq 0 ]]; then
  echo "check-layers: ${#files[@]} files, layers platform < screen < grammar, vocab < memory < printing < training < shell, no cycle"
fi
exit $status
