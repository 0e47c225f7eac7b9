#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the project carries the licence line in its first lines; with --add, adds it where missing.
set -euo pipefail
cd "$(dirname "$0")/.."
add=0; [ "${1:-}" = "--add" ] && add=1
tag="SPDX-License-Identifier: GPL-3.0-or-later"
missing=0
while IFS= read -r f; do
  head -n 3 "$f" | grep -q "SPDX-License-Identifier:" && continue
  if [ $add -eq 0 ]; then echo "ohne Lizenzzeile / no licence line: $f"; missing=1; continue; fi
  case "$f" in
    *.cpp|*.h|*.c) prefix="// " ;;
    *) prefix="# " ;;
  esac
  if head -n 1 "$f" | grep -q '^#!'; then
    { head -n 1 "$f"; echo "$prefix$tag"; tail -n +2 "$f"; } > "$f.spdx"
  else
    { echo "$prefix$tag"; cat "$f"; } > "$f.spdx"
  fi
  chmod --reference="$f" "$f.spdx"; mv "$f.spdx" "$f"
done < <(git ls-files '*.cpp' '*.h' '*.c' '*.sh' '*.py' 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' 'Makefile' '.ci/run' | grep -v '^debian/')
exit $missing
