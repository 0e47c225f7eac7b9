// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in short grammar of English and French: 57 framed text pages.
#pragma once

#include <string_view>

inline constexpr int kGrammarPageCount = 57;
inline constexpr int kGrammarLinesPerPage = 20;  // rows 3 to 22 inside the frame

// One body line: 1-based screen column and row, and its code page 437 text.
struct GrammarLine {
  int column;
  int row;
  std::string_view text;
};

// A page: its title on the top border and its body lines; unused slots have an empty text.
struct GrammarPage {
  std::string_view title;
  GrammarLine lines[kGrammarLinesPerPage];
};

// Page n is GrammarPages[n - 1].
extern const GrammarPage GrammarPages[kGrammarPageCount];

void ShowGrammar(int firstPage);
// Background, frame, shadow, title, page number, arrows and the message line of one page.
void DrawGrammarFrame(std::string_view title, int page);
// Reads keys until the page changes (true) or the viewer is to close (false, on ESC).
bool ReadGrammarKey(int& page);
