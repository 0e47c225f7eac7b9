// SPDX-License-Identifier: GPL-3.0-or-later
#include "grammar/grammar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "support/test_host.h"

namespace {

// Checks the grammar viewer at three levels: the static page table, the frame drawn around a page,
// and the keyboard loop that moves between pages. The table tests read GrammarPages directly
// through BodyLines. The others construct a TestHost, which stands in for screen, keyboard, mouse
// and bell although it isn't passed to the viewer functions, so it has to exist before they are
// called. Key tests queue a timed script first, call ReadGrammarKey or ShowGrammar, and then
// inspect page, bell count, remaining script and screen cells.
constexpr std::uint8_t kAltEnter = 28;

// Page numbers start at 1 and the array at 0, so page 57 is element 56. There is no range check: n
// must lie between 1 and kGrammarPageCount.
const GrammarPage& Page(int n) { return GrammarPages[n - 1]; }

// Drops table lines with empty text, so callers may use text.back() and count only lines that put
// something on the screen.
std::vector<GrammarLine> BodyLines(int n) {
  std::vector<GrammarLine> lines;
  for (const GrammarLine& line : Page(n).lines)
    if (!line.text.empty()) lines.push_back(line);
  return lines;
}

// Labels a failure with page and row. The text goes through Utf8 because the table holds code page
// bytes, which would be unreadable in the test log.
std::string Where(int page, const GrammarLine& line) {
  return "page " + std::to_string(page) + " row " + std::to_string(line.row) + ": " + Utf8(line.text);
}

// ---- The page table ----

TEST(GrammarPagesTest, BodyLinesLieInsideTheFrameWithoutOverlapping) {
  for (int n = 1; n <= kGrammarPageCount; ++n) {
    const auto lines = BodyLines(n);
    EXPECT_FALSE(lines.empty()) << "page " << n;
    // Indexed directly by screen row; slot 0 is unused by valid rows, which start at 1.
    bool rowUsed[26] = {};
    for (const GrammarLine& line : lines) {
      const int length = static_cast<int>(line.text.size());
      // The border occupies rows 2 and 23 and columns 3 and 78, which leaves rows 3 to 22 and
      // columns 4 to 77 for text. A line of 73 characters from column 5 ends exactly at 5 + 73 - 1
      // = 77.
      EXPECT_GE(line.row, 3) << Where(n, line);
      EXPECT_LE(line.row, 22) << Where(n, line);
      EXPECT_GE(line.column, 4) << Where(n, line);
      EXPECT_LE(length, 73) << Where(n, line);
      EXPECT_LE(line.column + length - 1, 77) << Where(n, line);
      // A failed EXPECT doesn't end the test, so a bad row still gets here and must not index
      // outside the array.
      if (line.row >= 0 && line.row < 26) {
        EXPECT_FALSE(rowUsed[line.row]) << "two lines in one row, " << Where(n, line);
        rowUsed[line.row] = true;
      }
      EXPECT_NE(line.text.back(), ' ') << "trailing blank, " << Where(n, line);
    }
  }
}

TEST(GrammarPagesTest, OnlyContentsPagesAndPage31LeaveColumnFive) {
  for (int n = 1; n <= kGrammarPageCount; ++n) {
    const bool indented = n == 1 || n == 28 || n == 31;
    for (const GrammarLine& line : BodyLines(n)) {
      if (indented) {
        EXPECT_GE(line.column, 5) << Where(n, line);
        EXPECT_LE(line.column, 10) << Where(n, line);
      } else {
        EXPECT_EQ(line.column, 5) << Where(n, line);
      }
    }
  }
}

// Every byte must show as the letter meant: no control codes, nothing that only exists in
// other languages (an "á" typed for "à" would slip through the code page check).
TEST(GrammarPagesTest, EveryCharacterIsAPrintableGermanOrFrenchGlyph) {
  // Cp turns the UTF-8 literal into one byte per letter, so the single-byte search below compares
  // whole characters.
  const std::string allowed = Cp("äöüÄÖÜßéèêëàâîïôûùçÇÉ°²");
  auto check = [&](int n, std::string_view text, const std::string& where) {
    for (char c : text) {
      // Plain char may be signed, in which case accented letters would be negative and be printed
      // as such in the message.
      const auto byte = static_cast<std::uint8_t>(c);
      const bool ascii = byte >= 32 && byte < 127;
      EXPECT_TRUE(ascii || allowed.find(c) != std::string::npos)
          << "byte " << int(byte) << " on page " << n << ", " << where;
    }
  };
  for (int n = 1; n <= kGrammarPageCount; ++n) {
    check(n, Page(n).title, "title");
    for (const GrammarLine& line : BodyLines(n)) check(n, line.text, Where(n, line));
  }
}

TEST(GrammarPagesTest, TitlesAreAtMost63CharactersAndTheConjugationPagesShareOne) {
  for (int n = 1; n <= kGrammarPageCount; ++n) {
    EXPECT_FALSE(Page(n).title.empty()) << n;
    EXPECT_LE(Page(n).title.size(), 63u) << n;
  }
  // Pins the longest title at the limit itself, so the centring test can use page 16 as its
  // tightest case.
  EXPECT_EQ(Page(16).title.size(), 63u);
  for (int n : {48, 50, 52, 54, 56}) EXPECT_EQ(Page(n).title, "Die Konjugation (le conjugaison)") << n;
  EXPECT_EQ(Page(1).title, "Inhaltsverzeichnis - Table of contents");
  EXPECT_EQ(Page(28).title, Cp("Inhaltsverzeichnis - Table des matières"));
}

// Expected geometry of one contents page. Rows and columns are screen positions, and the last
// rows, end column and last page are inclusive.
struct ContentsLayout {
  int page;
  int headingRow, headingColumn;
  int firstEntryRow, lastEntryRow, entryColumn;
  // The line below the entries that points to the other grammar; crossText is its beginning and
  // crossRange its end.
  int crossRow, crossColumn;
  int endColumn;
  int firstPage, lastPage;  // the range the entries must cover, in order and without gaps
  const char* crossText;
  const char* crossRange;
};

// Entry lines: text, full stops, page range, all of one length and ending in one column.
TEST(GrammarPagesTest, ContentsPagesHaveEqualLinesEndingInTheirColumn) {
  const ContentsLayout layouts[] = {
      {1, 6, 8, 7, 21, 8, 22, 7, 73, 2, 27, "FRANZÖSISCHE GRAMMATIK", "28-57"},
      {28, 8, 10, 9, 20, 10, 21, 9, 69, 29, 57, "ENGLISCHE GRAMMATIK", "1-27"},
  };
  for (const ContentsLayout& c : layouts) {
    SCOPED_TRACE("contents page " + std::to_string(c.page));
    // Lines are filed by screen row so the checks can address them by position. Slots run from 0
    // to 22, so a row may not exceed 22, the limit the frame test above checks. A row without a
    // line stays empty.
    std::string rowText[23];
    int rowColumn[23] = {};
    for (const GrammarLine& line : BodyLines(c.page)) {
      rowText[line.row] = std::string(line.text);
      rowColumn[line.row] = line.column;
    }
    const std::string& heading = rowText[c.headingRow];
    EXPECT_EQ(rowColumn[c.headingRow], c.headingColumn);
    EXPECT_EQ(c.headingColumn + static_cast<int>(heading.size()) - 1, c.endColumn);
    EXPECT_EQ(heading.substr(0, 7), "INHALT ");
    EXPECT_EQ(heading.substr(heading.size() - 6), " Seite");
    // Index 6 is the blank after INHALT and "Seite" takes the last five characters, so this holds
    // only if nothing but blanks lies between the two words.
    EXPECT_EQ(heading.find_first_not_of(' ', 6), heading.size() - 5);

    int expectedFirst = c.firstPage;
    for (int row = c.firstEntryRow; row <= c.lastEntryRow; ++row) {
      const std::string& entry = rowText[row];
      SCOPED_TRACE(Utf8(entry));
      EXPECT_EQ(rowColumn[row], c.entryColumn);
      EXPECT_EQ(c.entryColumn + static_cast<int>(entry.size()) - 1, c.endColumn);
      // The entry is taken apart from the right. For "Abc....2-5" the last character outside
      // digits and hyphen is at 6, so the range starts at 7; the last one before it that is no
      // full stop is at 2, so the stops start at 3 and number four.
      const std::size_t rangeStart = entry.find_last_not_of("0123456789-") + 1;
      const std::size_t dotsStart = entry.find_last_not_of('.', rangeStart - 1) + 1;
      // Ends the test if there is no page range, since std::stoi below would throw on empty text.
      ASSERT_LT(rangeStart, entry.size());
      EXPECT_GE(rangeStart - dotsStart, 2u) << "too few full stops";
      EXPECT_NE(entry[dotsStart - 1], ' ');
      const std::string range = entry.substr(rangeStart);
      const std::size_t dash = range.find('-');
      const int from = std::stoi(range.substr(0, dash));
      // An entry for a single page has no hyphen and ends where it starts.
      const int to = dash == std::string::npos ? from : std::stoi(range.substr(dash + 1));
      EXPECT_EQ(from, expectedFirst);
      EXPECT_GE(to, from);
      // Chains the entries: after "2-5" the next one must start at 6, so a gap or an overlap fails
      // there. The check after the loop makes the last entry end at lastPage.
      expectedFirst = to + 1;
    }
    EXPECT_EQ(expectedFirst, c.lastPage + 1);

    const std::string& cross = rowText[c.crossRow];
    EXPECT_EQ(rowColumn[c.crossRow], c.crossColumn);
    EXPECT_EQ(c.crossColumn + static_cast<int>(cross.size()) - 1, c.endColumn);
    const std::string text = Cp(c.crossText);
    EXPECT_EQ(cross.substr(0, text.size()), text);
    EXPECT_EQ(cross.substr(cross.size() - std::string(c.crossRange).size()), c.crossRange);
    // The first character after the text that is no full stop must be the start of the range, so
    // only full stops fill the space between.
    EXPECT_EQ(cross.find_first_not_of('.', text.size()), cross.size() - std::string(c.crossRange).size());
  }
}

TEST(GrammarPagesTest, PageFiveIsTheDativeExample) {
  // Row and text of each line. The indentation belongs to the text, which is why all the lines
  // start in column 5.
  const std::vector<std::pair<int, std::string>> expected = {
      {4, "* Der Dativ (3. Fall) wird meistens mit TO ausgedrückt."},
      {6, "  Betont man das Dativobjekt nicht, so kann man das TO weglassen."},
      {7, "  Dann steht das Dativobjekt unmittelbar nach dem Verb:"},
      {9, "  She gives the clerk the money"},
      {10, "                        ...anstelle von..."},
      {11, "                                   She gives the money to the clerk."},
  };
  const auto lines = BodyLines(5);
  // Stops here on a different count, because the loop indexes both lists with the same i.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].column, 5);
    EXPECT_EQ(lines[i].row, expected[i].first);
    EXPECT_EQ(std::string(lines[i].text), Cp(expected[i].second));
  }
}

// ---- The frame ----

class GrammarScreenTest : public ::testing::Test {
 protected:
  // Built anew for each test, so no drawing carries over from one test to another.
  TestHost host;
};

TEST_F(GrammarScreenTest, FrameShadowAndMessageLine) {
  DrawGrammarFrame(Page(7).title, 7);
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(host.Char(col, 1), 176) << col;
    EXPECT_EQ(host.Attr(col, 1), 112) << col;
  }
  EXPECT_EQ(host.Char(1, 2), 176);
  EXPECT_EQ(host.Char(2, 2), 176);
  EXPECT_EQ(host.Char(80, 2), 176);
  EXPECT_EQ(host.Char(3, 2), 0xC9);
  EXPECT_EQ(host.Char(78, 2), 0xBB);
  EXPECT_EQ(host.Char(3, 23), 0xC8);
  EXPECT_EQ(host.Char(78, 23), 0xBC);
  // The pieces add up to the frame width: 13 characters with the page label, 56 of border and 7
  // with the arrows make 76, columns 3 to 78.
  std::string bottom = Cp("╚══ Seite: 7 ");
  bottom += std::string(56, '\xCD');
  bottom += Cp(" ▲ ▼ ═╝");
  EXPECT_EQ(host.TextAt(3, 23, 76), bottom);
  EXPECT_EQ(host.Char(4, 2), 0xCD);
  EXPECT_EQ(host.Char(77, 2), 0xCD);
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(host.Char(3, row), 0xBA) << row;
    EXPECT_EQ(host.Char(78, row), 0xBA) << row;
    EXPECT_EQ(host.TextAt(4, row, 74), std::string(74, ' ')) << row;
    EXPECT_EQ(host.Attr(40, row), 112) << row;
    EXPECT_EQ(host.Attr(78, row), 112) << row;
  }
  // The shadow is offset by one cell: it runs down column 79 from row 3 and along row 24 from
  // column 4. The cells at (79, 2) and (3, 24) therefore keep the background attribute 112. Only
  // the attribute changes to 7; the character stays 176.
  for (int row = 3; row <= 23; ++row) {
    EXPECT_EQ(host.Char(79, row), 176) << row;
    EXPECT_EQ(host.Attr(79, row), 7) << row;
    EXPECT_EQ(host.Attr(80, row), 112) << row;
  }
  EXPECT_EQ(host.Attr(79, 2), 112);
  EXPECT_EQ(host.Attr(3, 24), 112);
  for (int col = 4; col <= 79; ++col) {
    EXPECT_EQ(host.Char(col, 24), 176) << col;
    EXPECT_EQ(host.Attr(col, 24), 7) << col;
  }
  EXPECT_EQ(host.Attr(80, 24), 112);
  EXPECT_EQ(host.Attr(6, 23), 112);

  const std::string message = Cp("Wähle mit den Cursortasten die gewünschte Seite, [ESC] zum Abbrechen.");
  // The message has 69 characters, so it starts at 40 - 34 = 6 and ends in column 74, leaving both
  // ends of row 25 blank.
  const int start = 40 - static_cast<int>(message.size()) / 2;
  EXPECT_EQ(host.TextAt(start, 25, static_cast<int>(message.size())), message);
  EXPECT_EQ(host.Attr(start, 25), 7);
  EXPECT_EQ(host.Char(1, 25), ' ');
  EXPECT_EQ(host.Char(80, 25), ' ');
}

TEST_F(GrammarScreenTest, TitlesAreCentredOnTheTopBorderWithABlankEachSide) {
  for (int n = 1; n <= kGrammarPageCount; ++n) {
    DrawGrammarFrame(Page(n).title, n);
    const int length = static_cast<int>(Page(n).title.size());
    // The two blanks count as part of the centred text. Page 1 has 38 characters, giving 41 - 20 =
    // 21; page 16 has 63, giving 41 - 32 = 9, with its closing blank in column 73.
    const int start = 41 - (length + 2) / 2;
    // Keeps the title and its blanks between the corners, with the border cells tested below still
    // on the screen.
    ASSERT_GE(start, 4) << n;
    ASSERT_LE(start + length + 1, 77) << n;
    EXPECT_EQ(host.TextAt(start, 2, length + 2), Cat(" ", Page(n).title, " ")) << n;
    EXPECT_EQ(host.Char(start - 1, 2), 0xCD) << n;
    EXPECT_EQ(host.Char(start + length + 2, 2), 0xCD) << n;
    EXPECT_EQ(host.Attr(start, 2), 112) << n;
  }
  DrawGrammarFrame(Page(1).title, 1);
  EXPECT_EQ(host.TextAt(21, 2, 40), " Inhaltsverzeichnis - Table of contents ");
  DrawGrammarFrame(Page(16).title, 16);
  EXPECT_EQ(host.Char(8, 2), 0xCD);
  EXPECT_EQ(host.Char(9, 2), ' ');
  EXPECT_EQ(host.Char(10, 2), 'D');
  EXPECT_EQ(host.Char(72, 2), 'y');
  EXPECT_EQ(host.Char(73, 2), ' ');
  EXPECT_EQ(host.Char(74, 2), 0xCD);
}

TEST_F(GrammarScreenTest, PageNumberAndArrowsOnTheBottomBorder) {
  struct Case {
    int page;
    const char* number;  // from column 6
    const char* arrows;  // columns 71 to 77
  };
  // Covers both ends, their neighbours and the step from one digit to two, where the number takes
  // one more border cell. A lone arrow stands in column 75 on either end page; with two, the up
  // arrow is in column 73. All cases draw on one host, so page 57 must also overwrite the arrow
  // page 56 left in column 73.
  const Case cases[] = {
      {1, " Seite: 1 ═", "═══ ▼ ═"},   {2, " Seite: 2 ═", "═ ▲ ▼ ═"},   {9, " Seite: 9 ═", "═ ▲ ▼ ═"},
      {10, " Seite: 10 ═", "═ ▲ ▼ ═"}, {56, " Seite: 56 ═", "═ ▲ ▼ ═"}, {57, " Seite: 57 ═", "═══ ▲ ═"},
  };
  for (const Case& c : cases) {
    DrawGrammarFrame(Page(c.page).title, c.page);
    const std::string number = Cp(c.number);
    EXPECT_EQ(host.TextAt(6, 23, static_cast<int>(number.size())), number) << c.page;
    EXPECT_EQ(host.TextAt(71, 23, 7), Cp(c.arrows)) << c.page;
    EXPECT_EQ(host.Char(78, 23), 0xBC) << c.page;
    EXPECT_EQ(host.Attr(75, 23), 112) << c.page;
  }
}

// ---- Navigation ----

struct KeyCase {
  int page;
  // Chooses between ExtKey and Key, so the same number can be sent as a scan code or as a
  // character.
  bool extended;
  std::uint8_t key;
  int expectedPage;
  bool bell;
  bool redraw;  // ReadGrammarKey returned for a new drawing
};

// Every key is followed by ESC: a key that is ignored or only rings lets ReadGrammarKey read
// on and close; a key that pages returns at once and leaves the ESC unread.
TEST(GrammarNavigationTest, KeyTable) {
  // The ends differ by key: Up on page 1 and Down on page 57 ring, Home and End redraw even when
  // already there, and Enter on page 57 does nothing. Esc sent as an extended key must not close;
  // the plain ESC behind it has to be read.
  const KeyCase cases[] = {
      {1, false, keys::Enter, 2, false, true},    {1, true, keys::Down, 2, false, true},
      {1, true, keys::PgDn, 2, false, true},      {1, true, keys::Right, 2, false, true},
      {1, true, keys::Up, 1, true, false},        {1, true, keys::PgUp, 1, true, false},
      {1, true, keys::Left, 1, true, false},      {1, true, keys::Home, 1, false, true},
      {1, true, keys::End, 57, false, true},      {1, false, 'a', 1, false, false},
      {1, false, ' ', 1, false, false},           {1, true, keys::F1, 1, false, false},
      {1, true, kAltEnter, 1, false, false},      {1, true, keys::Esc, 1, false, false},

      {2, false, keys::Enter, 3, false, true},    {2, true, keys::Down, 3, false, true},
      {2, true, keys::PgDn, 3, false, true},      {2, true, keys::Right, 3, false, true},
      {2, true, keys::Up, 1, false, true},        {2, true, keys::PgUp, 1, false, true},
      {2, true, keys::Left, 1, false, true},      {2, true, keys::Home, 1, false, true},
      {2, true, keys::End, 57, false, true},      {2, false, 'x', 2, false, false},

      {56, false, keys::Enter, 57, false, true},  {56, true, keys::Down, 57, false, true},
      {56, true, keys::PgDn, 57, false, true},    {56, true, keys::Right, 57, false, true},
      {56, true, keys::Up, 55, false, true},      {56, true, keys::PgUp, 55, false, true},
      {56, true, keys::Left, 55, false, true},    {56, true, keys::Home, 1, false, true},
      {56, true, keys::End, 57, false, true},     {56, false, '9', 56, false, false},

      {57, false, keys::Enter, 57, false, false}, {57, true, keys::Down, 57, true, false},
      {57, true, keys::PgDn, 57, true, false},    {57, true, keys::Right, 57, true, false},
      {57, true, keys::Up, 56, false, true},      {57, true, keys::PgUp, 56, false, true},
      {57, true, keys::Left, 56, false, true},    {57, true, keys::Home, 1, false, true},
      {57, true, keys::End, 57, false, true},     {57, false, 'q', 57, false, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + (c.extended ? " scan " : " key ") + std::to_string(c.key));
    TestHost host;
    // The pause lets each key arrive after the buffer has been emptied.
    host.After(5);
    if (c.extended)
      host.ExtKey(c.key);
    else
      host.Key(c.key);
    host.After(5).Key(keys::Esc);
    int page = c.page;
    const bool more = ReadGrammarKey(page);
    EXPECT_EQ(page, c.expectedPage);
    EXPECT_EQ(host.bells, c.bell ? 1 : 0);
    EXPECT_EQ(more, c.redraw);
    // An unread ESC shows that the call returned on the tested key itself; a used-up script shows
    // that it read on.
    EXPECT_EQ(host.ScriptDone(), !c.redraw);
    EXPECT_TRUE(host.tones.empty());
  }
}

TEST(GrammarNavigationTest, EscClosesAtOnce) {
  for (int start : {1, 30, 57}) {
    TestHost host;
    // The Enter behind ESC must stay unread, which proves that the read ended at ESC.
    host.After(5).Key(keys::Esc).After(5).Key(keys::Enter);
    int page = start;
    EXPECT_FALSE(ReadGrammarKey(page));
    EXPECT_EQ(page, start);
    EXPECT_FALSE(host.ScriptDone());
    EXPECT_EQ(host.bells, 0);
  }
}

TEST(GrammarNavigationTest, KeysWaitingBeforeTheReadAreDiscarded) {
  TestHost host;
  // Two Enters and an extended End, the latter written as a zero byte and its scan code. The zero
  // is appended as a char, since a string literal would end at it.
  host.TypeAhead(std::string("\r\r") + '\0' + char(keys::End));
  host.After(5).ExtKey(keys::Up).After(5).Key(keys::Esc);
  int page = 1;
  EXPECT_FALSE(ReadGrammarKey(page));
  EXPECT_EQ(page, 1);
  // The Up key rings only on page 1, so one bell confirms that none of the waiting keys had paged
  // before it.
  EXPECT_EQ(host.bells, 1);
  EXPECT_TRUE(host.keys.empty());
}

// ---- The whole viewer ----

void Press(TestHost& host, std::uint8_t key) { host.After(5).Key(key); }
void PressExt(TestHost& host, std::uint8_t scan) { host.After(5).ExtKey(scan); }

// Runs the viewer until the script is used up; the screen then shows the page it waits on.
void RunUntilStopped(int firstPage = 1) { EXPECT_THROW(ShowGrammar(firstPage), HostStopped); }

// Reads the page number back from the bottom border, or gives 0 if no label is there. The label "
// Seite: " is 8 characters long, and std::stoi stops at the blank after the number.
int ShownPage(const TestHost& host) {
  const std::string row = host.Row(23);
  const std::size_t at = row.find(" Seite: ");
  if (at == std::string::npos) return 0;
  return std::stoi(row.substr(at + 8));
}

TEST(GrammarViewerTest, OpensOnThePageGivenAndDrawsEveryBodyLine) {
  for (int n = 1; n <= kGrammarPageCount; ++n) {
    // A new host for each page, so text found on the screen can't stem from an earlier one.
    TestHost host;
    RunUntilStopped(n);
    EXPECT_EQ(ShownPage(host), n);
    for (const GrammarLine& line : BodyLines(n)) {
      EXPECT_EQ(host.TextAt(line.column, line.row, static_cast<int>(line.text.size())), std::string(line.text))
          << Where(n, line);
      EXPECT_EQ(host.Attr(line.column, line.row), 112) << Where(n, line);
    }
    // Nothing of the page before is left over.
    EXPECT_EQ(host.Char(4, 3), ' ') << n;
  }
}

TEST(GrammarViewerTest, HidesThePointerWhilePaging) {
  TestHost host;
  MouseShow();
  // Makes sure the pointer was visible at the start; otherwise the final check would prove
  // nothing.
  ASSERT_TRUE(host.PointerVisible());
  PressExt(host, keys::Down);
  PressExt(host, keys::Down);
  Press(host, keys::Enter);
  PressExt(host, keys::PgUp);
  // The keys lead from page 1 to 2, 3, 4 and back to 3. Without an ESC the viewer is still open
  // when the script runs out, so the pointer must still be hidden.
  RunUntilStopped();
  EXPECT_EQ(ShownPage(host), 3);
  EXPECT_EQ(host.bells, 0);
  EXPECT_FALSE(host.PointerVisible());
  const GrammarLine& first = Page(3).lines[0];
  EXPECT_EQ(host.TextAt(first.column, first.row, static_cast<int>(first.text.size())), std::string(first.text));
}

TEST(GrammarViewerTest, EscClosesAndShowsThePointerAgain) {
  TestHost host;
  MouseShow();
  // End goes to page 57, Enter is ignored there, Down rings once and ESC closes.
  PressExt(host, keys::End);
  Press(host, keys::Enter);
  PressExt(host, keys::Down);
  Press(host, keys::Esc);
  ShowGrammar(1);
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_EQ(host.bells, 1);
  EXPECT_TRUE(host.PointerVisible());
  // Closing leaves the last page on the screen, so it can still be read after ShowGrammar has
  // returned.
  EXPECT_EQ(ShownPage(host), 57);
  EXPECT_EQ(LastKey, keys::Esc);
}

TEST(GrammarViewerTest, TypedAheadKeysDoNotPage) {
  TestHost host;
  // If these keys counted, the viewer would end on page 57 instead of page 1.
  host.TypeAhead(std::string("\r\r") + '\0' + char(keys::End));
  Press(host, keys::Esc);
  ShowGrammar(1);
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_EQ(ShownPage(host), 1);
}

TEST(GrammarViewerTest, TheMouseHasNoFunction) {
  TestHost host;
  // Moves the mouse and presses its button before the viewer opens. Only the Down key may page,
  // and the read counter must stay at zero, so the viewer doesn't even query the mouse.
  host.MoveTo(74, 22).Press(true);
  PressExt(host, keys::Down);
  RunUntilStopped();
  EXPECT_EQ(ShownPage(host), 2);
  EXPECT_EQ(host.mouse_reads, 0);
  EXPECT_FALSE(host.PointerVisible());
}

}  // namespace
