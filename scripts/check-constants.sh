#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Bare key codes, attributes and list limits outside their headers (screen/keys.h, screen/attrs.h,
# vocab/vocab_list.h), in the program and its tests. Comments and string literals are blanked
# first. The terminal decoder's switch over escape-sequence numbers holds no PC key codes; tests
# count entries against the list limits with numbers of their own, so those are checked in src/ only.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
mapfile -t files < <(find src tests \( -name "*.cpp" -o -name "*.h" \) -print | sort)

# Code of a file with line numbers, comments and the insides of string and character literals blanked.
code() {
  sed -E -e 's/"([^"\\]|\\.)*"/""/g' -e "s/'([^'\\\\]|\\\\.)+'/' '/g" -e 's://.*$::' "$1" | grep -n '' || true
}

check() {  # description, extended regex[, regex of lines that are fine[, regex of files skipped]]
  local what=$1 pattern=$2 fine=${3:-^$} skip=${4:-^$} f hits
  for f in "${files[@]}"; do
    [[ $f =~ $skip ]] && continue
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
# An out parameter declared before any key came is no code.
check "bare key code (screen/keys.h)" "\\b(LastKey|key|scan|cont_key)\\b *(==|!=|<=|>=|<|>|=) *$num\\b" \
  "^[0-9]+: *std::uint8_t key = 0;"
check "bare key code (screen/keys.h)" "\\bReadKey\\(\\) *(==|!=) *$num\\b"
# A scripted key of the test host given as a number.
check "bare key code (screen/keys.h)" "\\b(Key|ExtKey)\\( *$num *\\)"
check "bare key code (screen/keys.h)" "\\bEXPECT_EQ\\([a-z_.]*\\b(key|LastKey)\\b, *$num\\)"
check "bare key code (screen/keys.h)" "\\bcase +(15|7[1-9]|8[0-4]|103|59|63) *:" "^$" "/term_input\\.cpp$"
# The list's limits: 500 (last entry), 501 (entries), 502 (slots), except where a constant is named.
check "bare list limit (vocab/vocab_list.h)" "\\b50[012]\\b" "constexpr [a-z:_ ]+ k[A-Za-z]+ = 50[012];" "^tests/"

if [[ $status -eq 0 ]]; then echo "check-constants: ${#files[@]} files, no bare key code, attribute or list limit"; fi
exit $status
