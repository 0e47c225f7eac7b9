// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/input_window.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/screen.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace {

// Draws the input window on a test host's screen and compares cells and attributes, first for a
// French list and then for an English one. Both windows span columns 3 to 77 from row 6. The
// French one ends in row 16 because the accent buttons take rows 14 and 15; the English one ends
// in row 14.
TEST(InputWindowTest, ForFrenchAndEnglishLists) {
  TestHost host;
  host.SetDate(2027, 3, 3, 3, 9, 7);
  host.SetPointerLevel(0);
  CurrentFileName = "LEKTION1.WFK";
  CurrentLanguage = kFrench;
  InputWindow();
  EXPECT_EQ(host.TextAt(3, 6, 5), Cp("╔═[■]"));
  EXPECT_EQ(host.TextAt(28, 6, 24), " EINGABE - LEKTION1.WFK ");
  EXPECT_EQ(host.TextAt(52, 6, 26), std::string(25, '\xCD') + Cp("╗"));
  for (int r = 7; r <= 15; ++r) {
    EXPECT_EQ(host.TextAt(3, r, 1), Cp("║")) << r;
    EXPECT_EQ(host.TextAt(77, r, 3), Cp("║░░")) << r;
    EXPECT_EQ(host.Attr(78, r), 7) << r;
  }
  EXPECT_EQ(host.TextAt(4, 10, 73), std::string(73, ' '));
  // Each button: its character, a blank, the face "▀█", a blank; beneath it the shadow "▄▄▄".
  std::string faces = "   ", shadows = "   ";
  // Three blanks and five cells per button must fill the 73 inner cells, so the comparison holds
  // only for 14 buttons.
  for (const AccentButton& b : AccentPalette) {
    faces += std::string(1, b.character) + " " + Cp("▀█") + " ";
    shadows += Cp("▄▄▄") + "  ";
  }
  EXPECT_EQ(host.TextAt(4, 14, 73), faces);
  EXPECT_EQ(host.TextAt(4, 15, 73), shadows);
  EXPECT_EQ(host.Attr(5, 14), 112);
  EXPECT_EQ(host.Attr(6, 14), 7);
  // The last button starts at column 7 + 13 * 5 = 72, so its face ends in column 75.
  EXPECT_EQ(host.Attr(75, 14), 7);
  EXPECT_EQ(host.Attr(76, 14), 112);
  EXPECT_EQ(host.Attr(6, 15), 112);
  EXPECT_EQ(host.Attr(7, 15), 7);
  EXPECT_EQ(host.TextAt(3, 16, 2), Cp("╚═"));
  EXPECT_EQ(host.TextAt(5, 16, 23), Cp("Mittwoch, 3. März 2027═"));
  EXPECT_EQ(host.TextAt(70, 16, 10), Cp("═09:07═╝░░"));
  EXPECT_EQ(host.Attr(5, 16), 112);
  // The shadow lies two columns right of the window, in columns 5 to 79.
  EXPECT_EQ(host.TextAt(1, 17, 80), "    " + std::string(75, '\xB0') + " ");
  EXPECT_EQ(host.Attr(5, 17), 7);
  EXPECT_EQ(WhereX(), 34);
  EXPECT_EQ(WhereY(), 9);
  EXPECT_TRUE(host.PointerVisible());

  TestHost h;
  h.SetDate(2027, 3, 3, 3, 9, 7);
  CurrentLanguage = kEnglish;
  CurrentFileName = "A.WFK";
  InputWindow();
  // Both titles end in column 51 (28 + 24 - 1 and 35 + 17 - 1), so a shorter name starts further
  // right.
  EXPECT_EQ(h.TextAt(35, 6, 17), " EINGABE - A.WFK ");
  EXPECT_EQ(h.TextAt(3, 13, 77), Cp("║") + std::string(73, ' ') + Cp("║░░"));
  EXPECT_EQ(h.TextAt(3, 14, 2), Cp("╚═"));
  EXPECT_EQ(h.TextAt(5, 14, 22), Cp("Mittwoch, 3. März 2027"));
  EXPECT_EQ(h.TextAt(70, 14, 10), Cp("═09:07═╝░░"));
  EXPECT_EQ(h.TextAt(1, 15, 80), "    " + std::string(75, '\xB0') + " ");
  EXPECT_EQ(h.Attr(5, 15), 7);
  EXPECT_EQ(h.Row(16), std::string(80, ' '));
}

}  // namespace
