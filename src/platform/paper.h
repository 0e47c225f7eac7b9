// SPDX-License-Identifier: GPL-3.0-or-later
// The paper a rendered printout is laid out on: the size the user set, the print queue's media, the
// system's paper (libpaper: PAPERSIZE, /etc/papersize) or the locale's (LC_PAPER), A4 otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class PaperOrigin : std::uint8_t { Setting, Printer, System, Locale, Default };

struct PaperSize {
  std::string name;  // as libpaper names it ("a4", "letter") or as the print queue does
  double width = 0;  // points (1/72 inch), portrait
  double height = 0;
  PaperOrigin origin = PaperOrigin::Default;
};

// A4, the size when nothing names another.
PaperSize A4Paper();
// The size libpaper knows by that name (letter case ignored); false for a name it does not know.
bool PaperByName(std::string_view name, PaperSize& out);

// The `papier` setting; "" when the user set none.
void SetPaperChoice(std::string_view name);
const std::string& PaperChoice();

// The first source that names a size: the setting, then the printer's media (when there is one),
// libpaper's configuration, LC_PAPER, and A4.
PaperSize ChoosePaper(const PaperSize* printerMedia);
