#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a clean copy of the tree, checks its contents and runs lintian on it.
# Usage: tests/package/check_deb.sh [output-dir]   (the .deb files and lintian's report stay there)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$(mktemp -d)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy without build trees, so the package is built from the sources alone.
mkdir "$work/wfalk"
tar -C "$src" --exclude='./build*' --exclude='./obj-*' --exclude='./.git' --exclude='./debian/.debhelper' \
    --exclude='./debian/wfalk' -cf - . | tar -C "$work/wfalk" -xf -
(cd "$work/wfalk" && DEB_BUILD_OPTIONS="parallel=${JOBS:-8}" dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1) || {
  tail -50 "$out/build.log"; echo "dpkg-buildpackage failed (log: $out/build.log)"; exit 1; }
cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/

deb=$(ls "$out"/wfalk_*.deb)
ls "$out"/wfalk-dbgsym_*.deb >/dev/null || { echo "no automatic debug package"; exit 1; }
listing=$(dpkg-deb -c "$deb")
for want in ./usr/bin/wfalk ./usr/share/man/man1/wfalk.1.gz ./usr/share/man/de/man1/wfalk.1.gz \
            ./usr/share/doc/wfalk/copyright ./usr/share/doc/wfalk/changelog.gz ./usr/share/doc/wfalk/README.md.gz \
            ./usr/share/wfalk/lektionen/E5SCHULE.WFK ./usr/share/wfalk/lektionen/F5FAMIL.WFK; do
  grep -q " $want\$" <<<"$listing" || { echo "package lacks $want"; exit 1; }
done
info=$(dpkg-deb -I "$deb")
grep -q '^ Depends:.*libasound2' <<<"$info" || { echo "Depends do not come from shlibs:"; echo "$info"; exit 1; }
grep -q '^ Depends:.*libsdl2-2.0-0' <<<"$info" || { echo "the late-opened libraries are missing from Depends:"; echo "$info"; exit 1; }

# The packaged binary runs from an unpacked copy.
dpkg-deb -x "$deb" "$work/root"
v=$("$work/root/usr/bin/wfalk" --version)
grep -q "Wortfalke" <<<"$v" || { echo "unexpected --version output: $v"; exit 1; }

# lintian: no error and no warning; informational and pedantic tags are listed for the reader.
lintian -I --pedantic --tag-display-limit 0 "$out"/wfalk_*.changes | tee "$out/lintian.txt"
if grep -E '^[EW]: ' "$out/lintian.txt"; then echo "lintian reports errors or warnings"; exit 1; fi
echo "ok: $(basename "$deb"), $v"
