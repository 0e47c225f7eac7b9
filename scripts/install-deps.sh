#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build needs, when they are missing (needs root or sudo).
set -euo pipefail
packages=(cmake make g++ clang pkg-config libgtest-dev libgmock-dev libvterm-dev libasound2-dev
          libcairo2-dev libcups2-dev cups-daemon cups-client poppler-utils fonts-dejavu-core libinih-dev
          libsdl2-dev zlib1g-dev console-setup-linux xvfb xdotool imagemagick tmux xterm desktop-file-utils
          openbox x11-utils libxtst-dev xfonts-base
          libpaper-dev libpaper1 locales)
# The virtual PDF printer desktop users have, with the filters and the PostScript interpreter it
# needs; its tests run it in their own print server, whatever the package does to the system's.
packages+=(printer-driver-cups-pdf cups-filters ghostscript)
# The browser edition: its compiler, and the browser its tests drive through the DevTools protocol.
packages+=(emscripten nodejs chromium python3-websocket)
# The Debian package build and its checks (dpkg-buildpackage wants every Build-Depends installed).
packages+=(build-essential debhelper dpkg-dev fakeroot lintian libcairo2-dev libcups2-dev libinih-dev libsdl2-dev
           libpaper-dev locales poppler-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installiere / installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq || true
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
