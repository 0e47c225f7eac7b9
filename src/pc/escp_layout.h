// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual ESC/P printer with A4 single sheets: lays out the byte stream of a printout in print
// lines and columns (10 characters per inch, 6 lines per inch, 80 columns), as such a printer
// would put it on paper. Portable: it only reads bytes and fills a table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace escp {

inline constexpr int kColumns = 80;
// Print lines on one A4 sheet at 6 lines per inch (the page length of an ESC/P printer for A4).
inline constexpr int kLinesPerPage = 65;

// The print colours of ESC "r" n.
enum class Colour : std::uint8_t { Black, Magenta, Cyan, Violet, Yellow, Red, Green };

struct Style {
  bool bold = false;
  bool underline = false;
  bool double_height = false;  // upwards from the baseline, over the line above
  bool letter_quality = false;
  Colour colour = Colour::Black;
  bool operator==(const Style&) const = default;
};

// A stretch of characters in one style on one print line.
struct PrintedRun {
  int page = 0;  // 0-based, counting only sheets that carry something
  int line = 0;  // 0-based print line on the sheet
  int column = 0;  // 0-based print column of the first character
  std::string text;  // code page 437
  Style style;
  bool operator==(const PrintedRun&) const = default;
};

struct PrintedPages {
  int pages = 0;
  std::vector<PrintedRun> runs;  // in page, line and column order
};

PrintedPages LayOutPrintout(std::string_view bytes);

}  // namespace escp
