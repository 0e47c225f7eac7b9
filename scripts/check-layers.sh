#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of src/: which folder may include which, no include cycle between files, operating-system
# and library headers only in platform/ and the hosts, none in pc/. Exits non-zero on the first kind
# of violation found.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each folder and the folders it may include (besides itself). Acyclic: every folder names only
# folders listed before it.
all_features="shell training printing memory vocab grammar screen"
declare -A allowed=(
  [pc]=""
  [platform]="pc"
  [hosts/terminal]="platform pc"
  [hosts/window]="platform pc"
  [hosts/batch]="platform pc"
  [screen]="platform pc"
  [grammar]="screen platform pc"
  [vocab]="screen platform pc"
  [memory]="vocab screen platform pc"
  [printing]="memory vocab screen platform pc"
  [training]="printing memory vocab screen platform pc"
  [shell]="training printing memory vocab grammar screen hosts/terminal hosts/window hosts/batch platform pc"
  [main]="$all_features hosts/terminal hosts/window hosts/batch platform pc"
  [hosts/web]="$all_features hosts/batch platform pc"
)

status=0
fail() { echo "check-layers: $*"; status=1; }

mapfile -t files < <(find src -name '*.cpp' -o -name '*.h' | sort)

# Folder of a path under src/ ("main" for src/main.cpp, "hosts/NAME" for a host's own folder).
folder() {
  local rest=${1#src/}
  if [[ $rest == hosts/*/* ]]; then
    rest=${rest#hosts/}
    echo "hosts/${rest%%/*}"
  elif [[ $rest == */* ]]; then echo "${rest%%/*}"; else echo main; fi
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

  # The OS layer and the hosts talk to the system (the browser's host through emscripten's headers);
  # pc/ and the features use only the C++ standard library: no header with .h or a directory in its name.
  if [[ $from != platform && $from != hosts/* ]]; then
    while IFS= read -r line; do
      fail "$f: $line belongs in src/platform/ or a host"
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
  echo "check-layers: ${#files[@]} files, layers pc < platform < hosts, screen < grammar, vocab < memory < printing < training < shell, no cycle"
fi
exit $status
