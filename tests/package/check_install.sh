#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks what lands there, then runs the installed program.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/usr" >/dev/null
for want in bin/wfalk share/man/man1/wfalk.1 share/man/de/man1/wfalk.1 share/doc/wfalk/README.md \
            share/wfalk/lektionen/E5SCHULE.WFK share/wfalk/lektionen/F5FAMIL.WFK; do
  [ -f "$scratch/usr/$want" ] || { echo "install lacks $want"; exit 1; }
done
# The English page is the default, the German one is found for German locales.
grep -q '^\.SH SYNOPSIS' "$scratch/usr/share/man/man1/wfalk.1" || { echo "man1/wfalk.1 is not the English page"; exit 1; }
grep -q '^\.SH \\(:UBERSICHT' "$scratch/usr/share/man/de/man1/wfalk.1" || { echo "de/man1/wfalk.1 is not the German page"; exit 1; }
# The installed program names the samples of its own prefix, wherever that is.
help=$("$scratch/usr/bin/wfalk" --help || true)
grep -qF "$scratch/usr/share/wfalk/lektionen" <<<"$help" || { echo "--help does not name $scratch/usr/share/wfalk/lektionen:"; echo "$help"; exit 1; }
# The desktop entry as Debian's validator reads it.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$scratch/usr/share/applications/wfalk.desktop" || { echo "desktop-file-validate failed"; exit 1; }
fi
out=$("$scratch/usr/bin/wfalk" --version)
grep -q "Wortfalke" <<<"$out" || { echo "unexpected --version output: $out"; exit 1; }
echo "ok: $out"
