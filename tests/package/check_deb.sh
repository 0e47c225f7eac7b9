#!/usr/bin/env bash
# Builds the .deb, unpacks it into a scratch root and runs the installed program from there.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/pkg" >/dev/null)
deb=$(ls "$scratch"/pkg/*.deb)
listing=$(dpkg -c "$deb")
for want in ./usr/bin/wfalk ./usr/share/man/man1/wfalk.1 ./usr/share/wfalk/lektionen/E5SCHULE.WFK ./usr/share/wfalk/lektionen/F5FAMIL.WFK; do
  grep -q " $want\$" <<<"$listing" || { echo "package lacks $want"; exit 1; }
done
dpkg -x "$deb" "$scratch/root"
out=$("$scratch/root/usr/bin/wfalk" --version)
grep -q "Wortfalke" <<<"$out" || { echo "unexpected --version output: $out"; exit 1; }
echo "ok: $out"
