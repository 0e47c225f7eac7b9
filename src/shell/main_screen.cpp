// SPDX-License-Identifier: GPL-3.0-or-later
// The home screen: background, logo, title bar and the menu panel.
#include "pc/text.h"
#include "screen/attrs.h"
#include "screen/credits.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

// The product name in block letters; every '#' is drawn as a full block.
constexpr std::string_view kLogo[8] = {
    "##   ##  #####  ######  ####### #######  #####  ##      ##   ## #######",
    "##   ## ##   ## ##   ##   ###   ##      ##   ## ##      ##  ##  ##     ",
    "##   ## ##   ## ##   ##   ###   ##      ##   ## ##      ## ##   ##     ",
    "## # ## ##   ## ######    ###   ######  ####### ##      ####    ###### ",
    "## # ## ##   ## ####      ###   ##      ##   ## ##      ####    ##     ",
    "####### ##   ## ## ##     ###   ##      ##   ## ##      ## ##   ##     ",
    "### ### ##   ## ##  ##    ###   ##      ##   ## ##      ##  ##  ##     ",
    "##   ##  #####  ##   ##   ###   ##      ##   ## ####### ##   ## #######",
};

}  // namespace

// Draws the logo, the title bar and their shadows between MouseHide and MouseShow. The logo takes
// two passes, since a shadow lies two columns right of its block and one row below, where a
// neighbouring block may stand.
void DrawMainScreen() {
  MouseHide();
  FillBackground(1, 24);
  // Shadows first, so that the blocks cover them where they meet.
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 1; k <= 8; ++k) {
      std::string_view line = kLogo[k - 1];
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#') continue;
        // Column within the logo, counted from 1. The first '#' of the first line has p = 1 and k
        // = 1: its shadow goes to column 6, row 3, its block to column 4, row 2.
        int p = static_cast<int>(i) + 1;
        if (pass == 0)
          FillAt(p + 5, k + 2, 1, '\xB0', attr::Normal);
        else
          FillAt(p + 3, k + 1, 1, '\xDB', attr::Bright);
      }
    }
  }
  Str credit = "(C) "_cp + CreditStrings.Year + " " + CreditStrings.Author;
  // A fixed 32 characters keep the bar at 35 + 32 + 4 = 71 columns whatever the length of the
  // name. The shadow below is drawn with the same 71.
  credit.resize(32);
  Str bar = "      Vokabeltrainer Version 4.0   "_cp + credit + "    ";
  WriteAt(4, 12, bar, attr::Inverse);
  FillAt(6, 13, 71, '\xB0', attr::Normal);
  MouseShow();
}

// The panel begins in row 12, where DrawMainScreen puts the title bar, and so replaces it. Moving
// it means changing the mouse cells in HoverHelp, ClickColumn and MainMenu as well.
void DrawMainMenu() {
  MouseHide();
  FillBackground(12, 13);
  static constexpr std::string_view kLeft[7] = {
      " ──────────────────────────────────┬─"_cp, " Vokabeln editieren           (1)    "_cp,
      " ────────────────────────────────  │ "_cp, " Vokabeln abfragen            (2)    "_cp,
      " ────────────────────────────────  │ "_cp, " Vokabelliste ausdrucken      (3)    "_cp,
      " ──────────────────────────────────┴─"_cp,
  };
  static constexpr std::string_view kRight[7] = {
      "───────────────────────────────── "_cp, " Grammatik                    (4) "_cp,
      " ──────────────────────────────── "_cp, " DOS-Shell                    (5) "_cp,
      " ──────────────────────────────── "_cp, " Wortfalke beenden            (6) "_cp,
      "───────────────────────────────── "_cp,
  };
  for (int i = 0; i < 7; ++i) {
    WriteAt(4, 12 + i, kLeft[i], attr::Inverse);
    WriteAt(41, 12 + i, kRight[i], attr::Inverse);
  }
  // The entry rows in kLeft end in blanks, so the divider between the two columns is added here;
  // the rule rows carry their own.
  for (int row : {13, 15, 17}) WriteAt(39, row, "│"_cp, attr::Inverse);
  DrawShadow(4, 12, 74, 18);
  MouseShow();
}

namespace {

// The order matters: DrawMainScreen fills the background from row 1 and would wipe out a menu
// drawn before it.
void DrawHome() {
  DrawMainScreen();
  DrawMainMenu();
}

// Named before main runs, so that every screen (and every test of one) finds its way home.
[[maybe_unused]] const bool kHomeNamed = (SetHomeDrawing(DrawHome), true);

}  // namespace
