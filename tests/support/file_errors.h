// SPDX-License-Identifier: GPL-3.0-or-later
// The codes the file-error dialog names, with their messages in UTF-8; code 4 stands for every
// other code, which gets the general message.
#pragma once

#include <utility>

inline constexpr std::pair<int, const char*> kTabledFileErrors[] = {
    {2, "Dateifehler."},
    {3, "Pfad nicht gefunden."},
    {5, "Dateizugriff verweigert."},
    {100, "Fehler beim Lesen von der Diskette/Festplatte."},
    {101, "Fehler beim Schreiben auf Diskette/Festplatte."},
    {150, "Diskette ist schreibgeschützt."},
    {152, "Laufwerk nicht betriebsbereit."},
    {4, "Allgemeiner Dateifehler."},
};
