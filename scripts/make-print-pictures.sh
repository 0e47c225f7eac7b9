#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the manual's pictures of a printed test sheet, its answer key and list pages from the
# program's own printouts: the real binary prints the sample lessons into PDFs, pdftoppm turns the
# pages into PNG files in doc/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"${JOBS:-4}" --target wfalk wfalk_e2e
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
WFALK_KEEP_PRINTOUTS="$out" "$BUILD"/tests/e2e/wfalk_e2e --gtest_filter=PrintingE2ETest.SampleLessonsPrintWithEveryLetter
pdftoppm -r 50 -png -f 1 -l 1 -singlefile "$out/E5SCHULE.WFK-test.pdf" doc/testblatt
pdftoppm -r 50 -png -f 2 -l 2 -singlefile "$out/E5SCHULE.WFK-test.pdf" doc/loesungsblatt
pdftoppm -r 50 -png -f 1 -l 1 -singlefile "$out/F6ESSEN.WFK-liste.pdf" doc/vokabelliste
pdftoppm -r 50 -png -f 2 -l 2 -singlefile "$out/ENGLISCH.WFK-liste.pdf" doc/vokabelliste-seite2
echo "doc/testblatt.png doc/loesungsblatt.png doc/vokabelliste.png doc/vokabelliste-seite2.png"
