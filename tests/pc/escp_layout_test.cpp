// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual ESC/P printer: byte streams and the lines they lay out on A4 sheets.
#include "pc/escp_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/printing_support.h"
#include "support/strings.h"

namespace printing_test {
namespace {

using escp::Colour;
using escp::PrintedRun;
using escp::Style;

// The defaults give plain black text with every mode off, so a case names just what differs. The
// arguments are positional: S(false, true) is underlined, and letter quality alone needs all five.
Style S(bool bold = false, bool underline = false, bool tall = false, Colour colour = Colour::Black, bool lq = false) {
  Style s;
  s.bold = bold;
  s.underline = underline;
  s.double_height = tall;
  s.colour = colour;
  s.letter_quality = lq;
  return s;
}

// Writes one text line per run with its place, text and all five style fields. Comparing these
// strings checks two lists at once, including their length and order, and a mismatch prints
// readably.
std::string Describe(const std::vector<PrintedRun>& runs) {
  std::string s;
  for (const auto& r : runs)
    s += Cat("p", std::to_string(r.page), " l", std::to_string(r.line), " c", std::to_string(r.column), " '", r.text,
             "' b", std::to_string(r.style.bold), " u", std::to_string(r.style.underline), " h",
             std::to_string(r.style.double_height), " q", std::to_string(r.style.letter_quality), " r",
             std::to_string(static_cast<int>(r.style.colour)), "\n");
  return s;
}

// Each expected run is {page, line, column, text, style}, counted from 0. Plain blanks at the edge
// of a run are dropped but still move the column: after "fo " the text " - " starts at column 3,
// so its dash is expected at 4. Underlined blanks stay, as they are a visible field. Centring on
// 80 columns rounds down: four characters start at (80 - 4) / 2 = 38, and three also at 38.
TEST(EscpLayoutTest, StreamsLayOutAsTheReferencePrinterPutsThemOnPaper) {
  // Kept as a separate string because a hex escape in a literal takes in every hex digit after it:
  // "\x1BE" would be one escape, not ESC and E. Zero bytes are added as std::string(1, '\0'),
  // since a plain literal converted to a string ends at the first one.
  const std::string esc = "\x1B";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<PrintedRun> runs;
    // Counts the sheets that carry text: form feeds around a single "a" still give 1, and line
    // ends alone give 0.
    int pages;
  } cases[] = {
      {"plain text and CR LF", "ab\r\ncd", {{0, 0, 0, "ab", S()}, {0, 1, 0, "cd", S()}}, 1},
      {"LF alone returns the carriage", "ab\ncd", {{0, 0, 0, "ab", S()}, {0, 1, 0, "cd", S()}}, 1},
      {"leading blanks place the text", "   x", {{0, 0, 3, "x", S()}}, 1},
      {"bold on and off", esc + "Ebold" + esc + "F plain", {{0, 0, 0, "bold", S(true)}, {0, 0, 5, "plain", S()}}, 1},
      {"underlined blanks are a field",
       "Name: " + esc + "-\x01   " + esc + "-" + std::string(1, '\0') + "x",
       {{0, 0, 0, "Name:", S()}, {0, 0, 6, "   ", S(false, true)}, {0, 0, 9, "x", S()}},
       1},
      {"underline by ASCII digit", esc + "-1u" + esc + "-0v", {{0, 0, 0, "u", S(false, true)}, {0, 0, 1, "v", S()}}, 1},
      {"colours of ESC r",
       esc +
           "r\x01"
           "fo " +
           esc + "r" + std::string(1, '\0') + " - " + esc +
           "r\x02"
           "de",
       {{0, 0, 0, "fo", S(false, false, false, Colour::Magenta)},
        {0, 0, 4, "-", S()},
        {0, 0, 6, "de", S(false, false, false, Colour::Cyan)}},
       1},
      {"more colours",
       esc + "r\x04y" + esc + "r\x05r" + esc + "r\x06g" + esc + "r\x07k",
       {{0, 0, 0, "y", S(false, false, false, Colour::Yellow)},
        {0, 0, 1, "r", S(false, false, false, Colour::Red)},
        {0, 0, 2, "gk", S(false, false, false, Colour::Green)}},
       1},
      {"centred line",
       esc + "a\x01"
             "abcd\r\n",
       {{0, 0, 38, "abcd", S()}},
       1},
      {"centred odd width",
       esc + "a\x01"
             "abc",
       {{0, 0, 38, "abc", S()}},
       1},
      {"right-aligned line",
       esc + "a\x02"
             "abcd",
       {{0, 0, 76, "abcd", S()}},
       1},
      {"double height after the first line",
       "\r\n" + esc +
           "w\x01"
           "T\r\n" +
           esc + "w" + std::string(1, '\0') + "n",
       {{0, 1, 0, "T", S(false, false, true)}, {0, 2, 0, "n", S()}},
       1},
      {"double height sent on the first line is not applied there",
       esc + "w\x01"
             "a\r\nb",
       {{0, 0, 0, "a", S()}, {0, 1, 0, "b", S(false, false, true)}},
       1},
      {"letter quality",
       esc + "x\x01q" + esc + "x0d",
       {{0, 0, 0, "q", S(false, false, false, Colour::Black, true)}, {0, 0, 1, "d", S()}},
       1},
      {"ESC @ ends every mode",
       esc + "E" + esc + "-\x01" + esc + "r\x01" + esc + "a\x01" + esc + "@x",
       {{0, 0, 0, "x", S()}},
       1},
      {"DC3 ignores everything up to DC1",
       "a\x13zz" + esc +
           "E\x11"
           "b",
       {{0, 0, 0, "ab", S()}},
       1},
      {"the opening sequence prints nothing",
       " " + esc + "@\x11" + esc + "k2" + esc + "x\x01" + esc + "\x90" + std::string(1, '\0') + esc + "w\x01" + esc +
           "E" + "H",
       {{0, 0, 1, "H", S(true, false, false, Colour::Black, true)}},
       1},
      {"unknown commands and control bytes are skipped",
       std::string("a\x01\x02\x0E\x0F\x07\x7F") + esc + "Mb" + esc +
           "3\x18"
           "c" +
           esc + Bytes({'$', 0x10, 0}) + "d" + esc + Bytes({'(', 'U', 1, 0, 10}) + "e",
       {{0, 0, 0, "abcde", S()}},
       1},
      {"graphics data is not text",
       "a" + esc + "*" + std::string(1, '\0') + "\x03" + std::string(1, '\0') + "XYZb",
       {{0, 0, 0, "ab", S()}},
       1},
      {"tab stops every eight columns", "a\tb", {{0, 0, 0, "a       b", S()}}, 1},
      {"code page 437 passes unchanged",
       "\xC9\xCD\xBB \x84\x94\x81\xE1 \x82\x85\x87",
       {{0, 0, 0, "\xC9\xCD\xBB \x84\x94\x81\xE1 \x82\x85\x87", S()}},
       1},
      {"overprinted blanks keep the text", "abc\r  X", {{0, 0, 0, "abX", S()}}, 1},
      {"a full line wraps",
       std::string(80, 'x') + "yz",
       {{0, 0, 0, std::string(80, 'x'), S()}, {0, 1, 0, "yz", S()}},
       1},
      {"form feed starts a sheet", "a\fb", {{0, 0, 0, "a", S()}, {1, 0, 0, "b", S()}}, 2},
      {"empty sheets are dropped", "\f\f\fa\f\f\r\n\r\n\f", {{0, 0, 0, "a", S()}}, 1},
      {"blank lines and trailing line ends carry nothing", "\r\n\r\nx" + CrLf(30), {{0, 2, 0, "x", S()}}, 1},
      {"an empty stream has no sheet", CrLf(100), {}, 0},
      {"line 66 is on the next sheet",
       CrLf(64) + "last" + CrLf() + "next",
       {{0, 64, 0, "last", S()}, {1, 0, 0, "next", S()}},
       2},
  };
  for (const auto& c : cases) {
    escp::PrintedPages laid = escp::LayOutPrintout(c.bytes);
    // The case's label is printed on failure, and the loop goes on to the remaining cases.
    EXPECT_EQ(Describe(laid.runs), Describe(c.runs)) << c.what;
    EXPECT_EQ(laid.pages, c.pages) << c.what;
  }
}

// The test sheet as the printout sends it: the framed title centred, the field line, the words.
TEST(EscpLayoutTest, TestSheetStreamFitsOneSheet) {
  const std::string font = Bytes({27, 'x', 1});
  // Built from byte values because the code that ends underlining contains a zero byte.
  std::string on = Bytes({27, '-', 1}), off = Bytes({27, '-', 0});
  // Thirteen is the width of " Vokabeltest " between its side bars, so all three title rows are 15
  // wide and centre at the same column, (80 - 15) / 2 = 32 rounded down.
  const std::string rule(13, '\xCD');
  std::string sheet =
      Cat(" ", Opening(font), CrLf(7), Bytes({27, 'a', 1}), "\xD5", rule, "\xB8", CrLf(), "\xB3 Vokabeltest \xB3",
          CrLf(), "\xD4", rule, "\xBE", CrLf(), Bytes({27, '@', 19, 17}), font, Bytes({27, 'w', 1, 27, 'E'}), CrLf(3),
          "Name: ", on, Blanks(32), off, "  Datum: ", on, Blanks(17), off, "  Note: ", on, Blanks(6), CrLf(), CrLf(4),
          Bytes({27, 'w', 0, 27, '-', 0, 27, 'F'}));
  for (int i = 0; i < 10; ++i) sheet += Cat("word", std::to_string(i), " - ", CrLf(3));
  sheet += Bytes({27, 'a', 1}) + CrLf() + Bytes({27, 'w', 1, 27, 'E'}) + CrLf() + "GOOD LUCK!" + CrLf() +
           Bytes({27, '@', 19, 17}) + CrLf(18);
  escp::PrintedPages laid = escp::LayOutPrintout(sheet);
  ASSERT_EQ(laid.pages, 1);
  // The field line expects this style too, since its modes are set again after the reset.
  Style title = S(true, false, true, Colour::Black, true);
  ASSERT_GE(laid.runs.size(), 3u);
  EXPECT_EQ(Describe({laid.runs[0], laid.runs[1], laid.runs[2]}),
            Describe({{0, 7, 32, Cat("\xD5", rule, "\xB8"), title},
                      {0, 8, 32, "\xB3 Vokabeltest \xB3", title},
                      {0, 9, 32, Cat("\xD4", rule, "\xBE"), title}}));
  Style field = title;
  field.underline = true;
  // "Name: " fills columns 0 to 5 and the underlined field 6 to 37. Two plain blanks follow, which
  // belong to no run, so "Datum:" starts at 40.
  EXPECT_EQ(Describe({laid.runs[3], laid.runs[4], laid.runs[5]}),
            Describe({{0, 13, 0, "Name:", title}, {0, 13, 6, Blanks(32), field}, {0, 13, 40, "Datum:", title}}));
  // Three title rows and six runs on the field line (three labels, three underlined fields) come
  // first, so index 9 is the first word.
  const PrintedRun& word = laid.runs[9];
  // The blank sent after the dash is not underlined and so is not in the run.
  EXPECT_EQ(word.text, "word0 -");
  // The field line is 13, and 1 + 4 line ends follow it.
  EXPECT_EQ(word.line, 18);
  EXPECT_EQ(word.column, 0);
  const PrintedRun& luck = laid.runs.back();
  EXPECT_EQ(luck.text, "GOOD LUCK!");
  // Ten characters centred on 80 columns: (80 - 10) / 2 = 35.
  EXPECT_EQ(luck.column, 35);
  EXPECT_TRUE(luck.style.double_height);
  EXPECT_LT(luck.line, escp::kLinesPerPage);
}

}  // namespace
}  // namespace printing_test
