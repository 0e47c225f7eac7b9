// SPDX-License-Identifier: GPL-3.0-or-later
// Printouts in the browser's print view: the ESC/P layout as A4 sheets of HTML.
#include <gtest/gtest.h>

#include <string>

#include "hosts/web/web_print.h"
#include "printing/printing.h"
#include "printing/printing_support.h"

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// A row with 0 sheets leaves contains empty, because the loop looks for text only when a sheet is
// expected.
struct HtmlCase {
  const char* name;
  std::string bytes;
  int sheets;
  std::string contains;
};

TEST(WebPrint, SheetsLinesAndText) {
  using printing_test::Bytes;
  // The literal after \xE1 is split because a hex escape takes in every hex digit that follows,
  // and the "e" of "Grüße" is one.
  const HtmlCase cases[] = {
      {"nothing printed", "", 0, ""},
      {"one line", " Hallo\r\n", 1, ">Hallo</span>"},
      {"form feed starts a sheet",
       "eins\r\n\x0c"
       "zwei\r\n",
       2, ">zwei</span>"},
      {"markup characters escaped", "a<b>&\"c\r\n", 1, ">a&lt;b&gt;&amp;&quot;c</span>"},
      {"code page 437 as UTF-8",
       "Gr\x81\xE1"
       "e \x84\r\n",
       1, ">Grüße ä</span>"},
      {"bold run", Bytes({27, 'E'}) + "fett" + Bytes({27, 'F'}) + "\r\n", 1, "b\">fett</span>"},
      {"colour run", Bytes({27, 'r', 2}) + "blau\r\n", 1, "c-cyan\">blau</span>"},
      {"columns kept", "a   b\r\n", 1, ">a   b</span>"},
  };
  for (const HtmlCase& c : cases) {
    std::string html = PrintoutHtml(c.bytes);
    EXPECT_EQ(Count(html, "<section class=\"sheet\">"), c.sheets) << c.name << "\n" << html.substr(0, 400);
    if (c.sheets > 0) {
      // A sheet has 65 line elements however little is printed on it, so the two-sheet case
      // expects 130.
      EXPECT_EQ(Count(html, "<div class=\"line\">"), 65 * c.sheets) << c.name;
      EXPECT_NE(html.find(c.contains), std::string::npos) << c.name << "\n" << html.substr(0, 2000);
    }
  }
}

class WebPrintSheet : public printing_test::PrintingTest {};

TEST_F(WebPrintSheet, TestSheetHoldsItsTenWordsAndTheWish) {
  // Fourteen entries, word10 to word23, are more than the ten the sheet takes, so printing the
  // whole list would fail the count below.
  for (int i = 0; i < 14; ++i)
    printing_test::SetEntry(i, "word" + std::to_string(i + 10), "Wort" + std::to_string(i + 10));
  host.After(5).Key('x');
  PrintTestSheet(kForeignToGerman);  // the foreign words are printed, the German ones asked for
  std::string html = PrintoutHtml(host.printer.sent);
  EXPECT_EQ(Count(html, "<section class=\"sheet\">"), 1);
  EXPECT_NE(html.find("GOOD LUCK!"), std::string::npos);
  EXPECT_NE(html.find("Vokabeltest"), std::string::npos);
  // The ">" ties each match to the start of an element's text, and the lower-case "w" keeps the
  // German "Wort" entries out.
  EXPECT_EQ(Count(html, ">word"), 10) << html;
}

}  // namespace
