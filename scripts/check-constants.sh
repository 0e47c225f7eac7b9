#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Bare key codes, attributes and list limits outside their headers (screen/keys.h, screen/attrs.h,
# vocab/vocab_list.h). Comments and string literals are blanked first; the terminal decoder's own
# scan-code table in platform/ is where the codes come from, so platform/ is not searched.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
mapfile -t files < <(find src -path src/platform -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)

# Code of a file with line numbers, comments and the insides of string and character literals blanked.
code() {
  sed -E -e 's/"([^"\\]|\\.)*"/""/g' -e "s/'([^'\\\\]|\\\\.)+'/' '/g" -e 's://.*$::' "$1" | grep -n '' || true
}

check() {  # description, extended regex[, regex of lines that are fine]
  local what=$1 pattern=$2 fine=${3:-^$} f hits
  for f in "${files[@]}"; do
    hits=$(code "$f" | grep -E "^[0-9]+:.*($pattern)" | grep -Ev "$fine" || true)
    if [[ -n $hits ]]; then
      while IFS= read -r line; do echo "check-constants: $f:${line%%:*}: $what"; done <<<"$hits"
      status=1
    fi
  done
}

num='[0-9]+'
# An attribute as the last argument of WriteAt, FillAt, DrawDoubleFrame, or the third of ShowMessage.
check "bare attribute (screen/attrs.h)" "\\b(WriteAt|FillAt|DrawDoubleFrame)\\(.*, *$num\\);"
check "bare attribute (screen/attrs.h)" "\\bShowMessage\\([^,]+, *[^,]+, *$num *,"
# A key variable compared with, or set to, a number; a key read compared with one.
check "bare key code (screen/keys.h)" "\\b(LastKey|key|scan|cont_key)\\b *(==|!=|<=|>=|<|>|=) *$num\\b"
check "bare key code (screen/keys.h)" "\\bReadKey\\(\\) *(==|!=) *$num\\b"
check "bare key code (screen/keys.h)" "\\bcase +(15|7[1-9]|8[0-4]|103|59|63) *:"
# The list's limits: 500 (last entry), 501 (entries), 502 (slots), except where a constant is named.
check "bare list limit (vocab/vocab_list.h)" "\\b50[012]\\b" "constexpr [a-z:_ ]+ k[A-Za-z]+ = 50[012];"

if [[ $status -eq 0 ]]; then echo "check-constants: ${#files[@]} files, no bare key code, attribute or list limit"; fi
exit $status
