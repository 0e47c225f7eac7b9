#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz target over its seed corpus, then for a bounded time on a scratch corpus.
set -euo pipefail
build=$1
seconds=${2:-30}
status=0
for target in "$build"/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  source=$(find tests -name "$name.cpp" | head -n 1)
  dir=$(dirname "${source:-tests/none}")
  corpus=""
  if [ -d "$dir/corpus/$name" ]; then corpus="$dir/corpus/$name"; elif [ -d "$dir/corpus" ]; then corpus="$dir/corpus"; fi
  # Tokens of the input format (escape sequences, header lines, printer codes) lie beside the target.
  dict=()
  if [ -n "$source" ] && [ -f "${source%.cpp}.dict" ]; then dict=(-dict="${source%.cpp}.dict"); fi
  scratch=$(mktemp -d)
  [ -n "$corpus" ] && cp -r "$corpus"/. "$scratch"/
  echo "== $name (${corpus:-no seed corpus}${dict:+, ${dict[0]#-dict=}}, ${seconds}s)"
  if ! "$target" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$scratch" >"$scratch.log" 2>&1; then
    tail -n 40 "$scratch.log"
    status=1
  fi
  rm -rf "$scratch" "$scratch.log"
done
exit $status
