// SPDX-License-Identifier: GPL-3.0-or-later
// The grammar viewer: draws one page at a time and pages with the cursor keys.
#include "grammar/grammar.h"

#include <cstdint>

#include "screen/attrs.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"

namespace {

// Attributes passed to the drawing calls: kPanel for frame and text, kShadow for the shade cells
// beside and below it.
constexpr std::uint8_t kPanel = 112;
constexpr std::uint8_t kShadow = 7;

void DrawBody(const GrammarPage& page) {
  for (const GrammarLine& line : page.lines)
    if (!line.text.empty()) WriteAt(line.column, line.row, line.text, kPanel);
}

}  // namespace

void DrawGrammarFrame(std::string_view title, int page) {
  FillBackground(1, 24);
  ShowMessage(25, 0, attr::Black, "");
  DrawDoubleFrame(3, 2, 78, 23, kPanel);
  // The frame covers columns 3 to 78 and rows 2 to 23. The shadow lies one column right and one
  // row down, so the bottom strip runs from column 4 through 79.
  for (int row = 3; row <= 23; ++row) FillAt(79, row, 1, kShade, kShadow);
  FillAt(4, 24, 76, kShade, kShadow);

  Str framedTitle(" ");
  framedTitle += title;
  framedTitle += ' ';
  // Centres the title with its two blanks: 10 characters make 12 cells, which start at 41 - 6 = 35
  // and end at 46.
  WriteAt(41 - (static_cast<int>(title.size()) + 2) / 2, 2, framedTitle, kPanel);

  Str number(" Seite: ");
  number += IntText(page);
  number += ' ';
  WriteAt(6, 23, number, kPanel);

  // The two-arrow form starts two columns further left, so that both forms end at column 76.
  if (page <= 1)
    WriteAt(74, 23, " \x1F ", kPanel);
  else if (page >= kGrammarPageCount)
    WriteAt(74, 23, " \x1E ", kPanel);
  else
    WriteAt(72, 23, " \x1E \x1F ", kPanel);

  ShowMessage(25, 3, attr::Normal, "Wähle mit den Cursortasten die gewünschte Seite, [ESC] zum Abbrechen."_cp);
}

bool ReadGrammarKey(int& page) {
  // Keys typed while the page was drawn must not page on unseen.
  FlushKeyboard();
  for (;;) {
    LastKey = ReadKey();
    if (LastKey == keys::Esc) return false;
    // Enter pages forward like the cursor keys, but on the last page it is ignored without a bell.
    if (LastKey == keys::Enter) {
      if (page < kGrammarPageCount) {
        ++page;
        return true;
      }
      continue;
    }
    // An extended key arrives as two reads: the prefix, then the code examined below.
    if (LastKey != keys::Extended) continue;
    LastKey = ReadKey();
    switch (LastKey) {
      case keys::Up:
      case keys::PgUp:
      case keys::Left:
        if (page > 1) {
          --page;
          return true;
        }
        ConsoleBell();
        break;
      case keys::Down:
      case keys::PgDn:
      case keys::Right:
        if (page < kGrammarPageCount) {
          ++page;
          return true;
        }
        ConsoleBell();
        break;
      // Home and End return true even when that page is already shown; it is then simply drawn
      // again.
      case keys::Home: page = 1; return true;
      case keys::End: page = kGrammarPageCount; return true;
      default: break;
    }
  }
}

void ShowGrammar(int firstPage) {
  // Clamped because page - 1 indexes GrammarPages: 0 becomes 1, and 60 becomes 57.
  int page = firstPage < 1 ? 1 : firstPage > kGrammarPageCount ? kGrammarPageCount : firstPage;
  MouseHide();
  do {
    const GrammarPage& shown = GrammarPages[page - 1];
    DrawGrammarFrame(shown.title, page);
    DrawBody(shown);
  } while (ReadGrammarKey(page));
  MouseShow();
}
