// SPDX-License-Identifier: GPL-3.0-or-later
// Printing with the real binary in an emulated xterm: the list printout and the test sheet into a
// file named on the command line, the page prompts, Esc at the first prompt and the font settings;
// PDF files read back with poppler, print queues of a CUPS server the tests start, and targets
// that cannot take a printout.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "support/cups_server.h"
#include "support/pdf_reading.h"
#include "support/silent_server.h"

namespace e2e {
namespace {

// Row 25 texts are compared as UTF-8, as the terminal shows them, unlike the printer bytes further
// down, which stay in code page 437.
const std::string kAskReady = "Schalte Deinen Drucker ein und versorge ihn mit Papier.";
const std::string kDone = "Daten vollständig an den Drucker geschickt. Weiterarbeiten möglich.";
// Only the beginning of the page prompt. It is searched for on the whole screen, since it does not
// stand on row 25 like the two messages above.
const std::string kPagePrompt = "Wenn Du auf Einzelblätter druckst, mußt Du";

// Printer bytes are built from numbers because many sequences contain a zero: a plain literal
// turned into a std::string would end there, while Bytes({27, 'r', 0}) keeps its three bytes.
// Values above 127, such as 144, keep their bit pattern through the cast.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
// Zero and negative counts give an empty string; cast to an unsigned size, a negative count would
// ask for a gigantic one.
std::string Blanks(int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }
std::string CrLf(int n = 1) { return Repeat("\r\n", n); }

// In code page 437 a character is one byte, so size() of either side is also its width in columns,
// which the layout arithmetic in ExpectedList relies on.
struct Entry {
  std::string foreign, german;  // code page 437
};

// A lesson of 70 entries: five one-line entries, then two-line ones (long foreign sides split at a
// blank, long German sides, one without any blank), and one with an umlaut in code page 437.
std::vector<Entry> Lesson() {
  std::vector<Entry> e;
  // The number at the end makes the entries distinct, so a printed word can be traced back to its
  // side. No foreign side equals a German one either, which the test sheet checks need.
  for (int i = 1; i <= 70; ++i) {
    std::string n = std::to_string(i);
    // From 6 on the remainder by 3 picks the kind: 6 has a long foreign side (41 characters), 7 a
    // long German side (46), and 8 two long sides without a blank (42 and 41). The literal with
    // \x9A is cut in two because the following "be" would otherwise be read as further hex digits.
    if (i <= 5)
      e.push_back({"word " + n, "Wort " + n});
    else if (i % 3 == 0)
      e.push_back({"a rather long foreign expression number " + n, "Ausdruck " + n});
    else if (i % 3 == 1)
      e.push_back({"phrase " + n,
                   "eine recht lange deutsche \x9A"
                   "bersetzung Nummer " +
                       n});
    else
      e.push_back({std::string(41, 'x') + n, std::string(40, 'y') + n});
  }
  return e;
}

std::string VocabFile(const std::string& remark1, const std::string& remark2, const std::vector<Entry>& entries) {
  std::string s = "Englische Vokabeln.\r\nWortfalke\r\n\r\n" + remark1 + "\r\n" + remark2 + "\r\n";
  for (const auto& e : entries) s += e.foreign + "\xFE" + e.german + "\r\n";
  return s;
}

// The list printout as its rules give it, with the page prompts answered in turn.
std::string ExpectedList(const std::string& remark1, const std::string& remark2, const std::vector<Entry>& entries,
                         const std::string& font, const std::vector<char>& pageAnswers) {
  // The colour switches go in front of each printed piece, so a row carries magenta, black and
  // cyan in the order of its foreign word, separator and translation.
  const std::string magenta = Bytes({27, 'r', 1}), black = Bytes({27, 'r', 0}), cyan = Bytes({27, 'r', 2});
  std::string s = Cat(" ", Bytes({27, '@', 17})) + font + Bytes({27, 144, 0, 27, 'w', 1, 27, 'E'});
  // Centres a remark on column 40: "Lektion 12" has 10 characters and gets 40 - 5 = 35 blanks. The
  // indent goes out before the switch is turned on, and the line break before it is turned off
  // again; the order counts because the result is compared byte by byte.
  auto remark = [&](const std::string& r) {
    int n = static_cast<int>(r.size());
    return (n < 80 ? Blanks(40 - n / 2) : "") + Bytes({27, '-', 1}) + r + CrLf() + Bytes({27, '-', 0});
  };
  // Counts towards the page change. Two remarks and the gap below them bring it to 6, the same
  // value a new page starts from further down.
  int count = 0;
  // The comma keeps both additions under the one condition, so an empty remark adds neither bytes
  // nor lines.
  if (!remark1.empty()) s += remark(remark1) + CrLf(), count += 2;
  if (!remark2.empty()) s += remark(remark2), count += 2;
  s += Bytes({27, '-', 0, 27, 'w', 0, 27, 'F'}) + CrLf(2);
  count += 2;
  s += Bytes({27, '@', 19, 17}) + font;
  // Splits a side of 39 or more characters. The blank is sought in the first 38, so the first part
  // has at most 37: "a rather long foreign expression number 6" becomes "a rather long foreign
  // expression" and "number 6", and the blank itself is dropped. Without a blank the last 14
  // characters move down: 42 become 28 and 14.
  auto split = [](const std::string& side, std::string& first, std::string& rest) {
    std::size_t blank = side.substr(0, 38).rfind(' ');
    if (blank != std::string::npos) {
      first = side.substr(0, blank);
      rest = side.substr(blank + 1);
    } else {
      first = side.substr(0, side.size() - 14);
      rest = side.substr(side.size() - 14);
    }
  };
  std::size_t answer = 0;
  for (const auto& e : entries) {
    const std::string& a = e.foreign;
    const std::string& b = e.german;
    // Up to 38 characters on both sides fit one row. The foreign word is set flush right to column
    // 39, the separator takes columns 40 to 42 and the translation starts in column 43; "word 1"
    // therefore gets 33 blanks.
    if (a.size() < 39 && b.size() < 39) {
      s += magenta + Blanks(39 - static_cast<int>(a.size())) + a + black + " - " + cyan + b + CrLf();
      count += 1;
    } else {
      // A side that is short keeps its whole text in the first part and leaves the second empty,
      // which the branches below use to tell the cases apart.
      std::string a1 = a, a2, b1 = b, b2;
      if (a.size() >= 39) split(a, a1, a2);
      s += magenta + Blanks(39 - static_cast<int>(a1.size())) + a1 + black + " - ";
      if (b.size() >= 39) split(b, b1, b2);
      s += cyan + b1 + CrLf();
      // A short German side here means the foreign one was long, so the second row carries only
      // the foreign rest, with three blanks in place of the separator.
      if (b.size() < 39) {
        if (!a2.empty()) s += magenta + Blanks(39 - static_cast<int>(a2.size())) + a2 + "   " + CrLf();
      } else if (!a2.empty()) {
        s += magenta + Blanks(39 - static_cast<int>(a2.size())) + a2 + "   " + cyan + b2 + CrLf();
      } else {
        // Only the German side was long: 39 columns for the foreign word and 3 for the separator
        // make 42 blanks, which puts the rest under the start of the translation.
        s += cyan + Blanks(42) + b2 + CrLf();
      }
      count += 2;
    }
    // Tested after a complete entry, so a two-row entry is not torn apart and the count may reach
    // 62. With the 70 entries of Lesson() and both remarks: 6 + 5 + 25 * 2 = 61 after entry 30,
    // then 6 + 28 * 2 = 62 after entry 58, and the last 12 entries end at 30. That makes two
    // prompts.
    if (count > 60) {
      // Answers are used up in order, and a missing one counts as a blank. A blank adds no bytes,
      // while another key adds 16 line breaks; the count restarts at 6 in both cases.
      char key = answer < pageAnswers.size() ? pageAnswers[answer++] : ' ';
      if (key != ' ') s += CrLf(16);
      count = 6;
    }
  }
  return s + Bytes({19, 17, 10}) + CrLf(17);
}

// A poppler tool's standard output; empty when it failed.
std::string Tool(const std::string& program, std::vector<std::string> args) {
  Options o;
  o.program = program;
  o.args = std::move(args);
  Captured c = RunWithoutTerminal(o);
  // A failure shows up as empty text, so a check that two outputs are equal needs another check
  // beside it that one of them has content.
  return c.status && c.status->Exited(0) ? c.out : std::string();
}
// With -layout the columns of the page survive as blanks, which the tests need to compare
// positions; the lone dash sends the text to standard output.
std::string PdfText(const std::string& pdf) { return Tool("/usr/bin/pdftotext", {"-layout", pdf, "-"}); }
std::string PdfInfo(const std::string& pdf) { return Tool("/usr/bin/pdfinfo", {pdf}); }

class PrintingE2ETest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string printFile() const { return dir.File("liste.prn"); }

  // The system's paper is A4 unless a scenario names another: what /etc/papersize says on
  // this machine does not count.
  Options With(std::vector<std::string> args, const std::string& paper = "a4") {
    Options o;
    o.args = std::move(args);
    o.cwd = dir.path();
    dir.Write("papersize", paper + "\n");
    o.env.emplace_back("PAPERCONF", dir.File("papersize"));
    o.unset.push_back("PAPERSIZE");
    return o;
  }
  // Chooses LEKTION.WFK in the file dialog that the menu entry opened.
  ::testing::AssertionResult ChooseLesson(Terminal& t) {
    if (auto r = t.WaitForRow(25, "Tippe einen Dateinamen ein"); !r) return r;
    t.Send("LEKTION\r");
    return ::testing::AssertionSuccess();
  }
  // From start-up through entry 3 and the lesson's name to the printer prompt.
  ::testing::AssertionResult OpenListPrintout(Terminal& t) {
    if (auto r = ReachMainMenu(t); !r) return r;
    t.Send("3");
    if (auto r = ChooseLesson(t); !r) return r;
    return t.WaitForRow(25, kAskReady);
  }
  // The list printout from start-up to its last page, back home.
  ::testing::AssertionResult PrintList(Terminal& t) {
    if (auto r = OpenListPrintout(t); !r) return r;
    t.Send("x");
    if (auto r = t.WaitForRow(25, kDone, Millis{60000}); !r) return r;
    return WaitForMainMenu(t);
  }
  // Printing starts on a target that cannot be reached: the message, the ready prompt again, and
  // Esc back to the main menu.
  ::testing::AssertionResult NotReadyUntilEsc(Terminal& t) {
    t.Send("x");
    if (auto r = t.WaitForRow(25, "Drucker konnte nicht angesprochen werden."); !r) return r;
    if (auto r = t.WaitForRow(25, kAskReady); !r) return r;
    t.Send(std::string(key::kEsc));
    return WaitForMainMenu(t);
  }
  // From start-up through entry 2, the lesson and quiz option 3 to the printed test sheet, back home.
  ::testing::AssertionResult PrintTestSheet(Terminal& t) {
    if (auto r = ReachMainMenu(t); !r) return r;
    t.Send("2");
    if (auto r = ChooseLesson(t); !r) return r;
    if (auto r = ChooseInQuizMenu(t, '1', '3'); !r) return r;
    if (auto r = t.WaitForRow(25, kAskReady); !r) return r;
    t.Send("x");
    return WaitForMainMenu(t);
  }
};

TEST_F(PrintingE2ETest, ListPrintoutIntoAFileWithTwoPagePrompts) {
  std::vector<Entry> lesson = Lesson();
  dir.Write("LEKTION.WFK", VocabFile("Lektion 12", "Thema: Reisen", lesson));
  Terminal t(With({printFile()}));
  ASSERT_TRUE(OpenListPrintout(t));
  t.Send("x");
  ASSERT_TRUE(t.WaitForScreen(kPagePrompt));
  // The bell count is what tells the prompts apart, as their text is the same; the key goes out
  // only once the program is waiting for input.
  ASSERT_TRUE(t.WaitUntil([&] { return t.Bells() == 1; }, "the bell of the first page change"));
  ASSERT_TRUE(t.WaitUntilWaitingForInput());
  t.Send(" ");
  // The second prompt follows quickly; its bell tells it from the first.
  ASSERT_TRUE(t.WaitUntil([&] { return t.Bells() == 2 && t.ScreenContains(kPagePrompt); }, "the second page prompt"));
  ASSERT_TRUE(t.WaitUntilWaitingForInput());
  t.Send("n");
  ASSERT_TRUE(t.WaitForRow(25, kDone));
  ASSERT_TRUE(WaitForMainMenu(t));
  // A third bell would mean one page change more than the line count allows.
  EXPECT_EQ(t.Bells(), 2);
  auto printed = dir.Read("liste.prn");
  ASSERT_TRUE(printed.has_value());
  // The answers passed here must be the keys sent above, in the same order, since the 'n' alone
  // accounts for 16 of the line breaks.
  EXPECT_EQ(*printed, ExpectedList("Lektion 12", "Thema: Reisen", lesson, Bytes({27, 'x', 1}), {' ', 'n'}));
}

TEST_F(PrintingE2ETest, EscAtTheFirstPromptCreatesNoFile) {
  dir.Write("LEKTION.WFK", VocabFile("L", "T", Lesson()));
  Terminal t(With({printFile()}));
  ASSERT_TRUE(OpenListPrintout(t));
  t.Send(std::string(key::kEsc));
  ASSERT_TRUE(WaitForMainMenu(t));
  // The target may be opened only after the prompt has been answered with a key other than Esc, so
  // no empty file is left behind.
  EXPECT_FALSE(dir.Read("liste.prn").has_value());
}

TEST_F(PrintingE2ETest, FontSettingsFromTheCommandLine) {
  // The font bytes occur twice in a printout, after each reset, and "NO" leaves both places empty.
  struct Case {
    const char* font;
    std::string bytes;
  } cases[] = {{"NO", ""}, {"2", Bytes({27, 'k', '2', 27, 'x', 1})}};
  std::vector<Entry> all = Lesson();
  // The first three entries take one row each, so no page prompt comes up and the list of answers
  // can stay empty.
  std::vector<Entry> lesson(all.begin(), all.begin() + 3);
  for (const auto& c : cases) {
    dir.Write("LEKTION.WFK", VocabFile("Lektion", "", lesson));
    Terminal t(With({printFile(), c.font}));
    ASSERT_TRUE(OpenListPrintout(t));
    t.Send("x");
    ASSERT_TRUE(t.WaitForRow(25, kDone));
    auto printed = dir.Read("liste.prn");
    ASSERT_TRUE(printed.has_value());
    // Both cases print into the same file, so the exact comparison in the second one also shows
    // that the earlier printout was replaced and not added to.
    EXPECT_EQ(*printed, ExpectedList("Lektion", "", lesson, c.bytes, {})) << c.font;
  }
}

TEST_F(PrintingE2ETest, TestSheetInEachDirection) {
  std::vector<Entry> lesson = Lesson();
  dir.Write("LEKTION.WFK", VocabFile("L", "T", lesson));
  // Looking a word up in these sets tells which side of the lesson it came from, and hence whether
  // the direction was respected.
  std::set<std::string> german, foreign;
  for (const auto& e : lesson) german.insert(e.german), foreign.insert(e.foreign);
  for (char direction : {'1', '2', '3'}) {
    Terminal t(With({printFile()}));
    ASSERT_TRUE(ReachMainMenu(t));
    t.Send("2");
    ASSERT_TRUE(ChooseLesson(t));
    ASSERT_TRUE(ChooseInQuizMenu(t, direction, '3'));
    ASSERT_TRUE(t.WaitForRow(25, kAskReady));
    t.Send("x");
    ASSERT_TRUE(WaitForMainMenu(t));  // the quiz menus covered the panel until the sheet was done
    auto printed = dir.Read("liste.prn");
    ASSERT_TRUE(printed.has_value());
    const std::string font = Bytes({27, 'x', 1});
    const std::string on = Bytes({27, '-', 1}), off = Bytes({27, '-', 0});
    // The sheet is checked in three parts: this fixed head, a fixed tail, and the drawn words
    // between them, which differ from run to run. The frame is 13 wide because " Vokabeltest "
    // with its two blanks has 13 characters.
    std::string before = Cat(" ", Bytes({27, '@', 17})) + font + Bytes({27, 144, 0, 27, 'w', 1, 27, 'E'}) + CrLf(7) +
                         Bytes({27, 'a', 1}) + "\xD5" + std::string(13, '\xCD') + "\xB8" + CrLf() +
                         "\xB3 Vokabeltest \xB3" + CrLf() + "\xD4" + std::string(13, '\xCD') + "\xBE" + CrLf() +
                         Bytes({27, '@', 19, 17}) + font + Bytes({27, 'w', 1, 27, 'E'}) + CrLf(3) + "Name: " + on +
                         Blanks(32) + off + "  Datum: " + on + Blanks(17) + off + "  Note: " + on + Blanks(6) + CrLf() +
                         CrLf(4) + Bytes({27, 'w', 0, 27, '-', 0, 27, 'F'});
    std::string after = Bytes({27, 'a', 1}) + CrLf() + Bytes({27, 'w', 1, 27, 'E'}) + CrLf() + "GOOD LUCK!" + CrLf() +
                        Bytes({27, '@', 19, 17}) + CrLf(18);
    ASSERT_TRUE(printed->starts_with(before)) << direction;
    ASSERT_TRUE(printed->ends_with(after)) << direction;
    std::string words = printed->substr(before.size(), printed->size() - before.size() - after.size());
    std::set<std::string> seen;
    // Each word ends in a blank, a dash, a blank and three line breaks, 3 + 6 = 9 bytes, and the
    // position moves past them by hand. A remainder without that ending fails the test and so also
    // ends the loop.
    for (std::size_t at = 0; at < words.size();) {
      std::size_t end = words.find(" - \r\n\r\n\r\n", at);
      ASSERT_NE(end, std::string::npos) << direction;
      std::string w = words.substr(at, end - at);
      bool isGerman = german.count(w) != 0;
      ASSERT_TRUE(isGerman || foreign.count(w) != 0) << w;
      // Direction '1' allows German words only and '2' foreign words only; '3' mixes them, so
      // there a word merely has to belong to the lesson.
      if (direction != '3') {
        EXPECT_EQ(isGerman, direction == '1') << w;
      }
      seen.insert(w);
      at = end + 9;
    }
    // The set drops repetitions, so ten means ten different words.
    EXPECT_EQ(seen.size(), 10u) << direction;
  }
}

// ---- rendered printouts, read back with poppler ----

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // The comparison includes the end of the text, so a final line break yields one more empty line,
  // and empty text yields a single empty line.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> Pages(const std::string& text) {
  std::vector<std::string> pages;
  std::size_t at = 0;
  // pdftotext ends each page with a form feed, so the pieces before the form feeds are the pages;
  // text without one gives no page at all.
  for (std::size_t ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1)
    pages.push_back(text.substr(at, ff - at));
  return pages;
}

TEST_F(PrintingE2ETest, TestSheetIntoAPdf) {
  dir.Write("LEKTION.WFK", VocabFile("L", "T", Lesson()));
  Terminal t(With({"test.pdf"}));
  ASSERT_TRUE(PrintTestSheet(t));
  std::string pdf = dir.File("test.pdf");
  std::string info = PdfInfo(pdf);
  // The line break belongs to the search text: without it, a count of 10 or more pages beginning
  // with 1 would match as well.
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Vokabeltest LEKTION.WFK\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         Wortfalke"), std::string::npos) << info;
  std::string fonts = Tool("/usr/bin/pdffonts", {pdf});
  bool embedded = false;
  for (const auto& line : Lines(fonts))
    embedded |= line.find("DejaVuSansMono") != std::string::npos && line.find(" yes ") != std::string::npos;
  EXPECT_TRUE(embedded) << fonts;

  std::string text = PdfText(pdf);
  std::vector<std::string> lines = Lines(text);
  // Gives the index of the first line containing the text, or -1. Comparing indexes then checks
  // the order from top to bottom, and a missing line fails those comparisons.
  auto lineWith = [&](const std::string& part) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  // The frame bytes of code page 437 must come out as the matching Unicode characters, on three
  // consecutive lines.
  int top = lineWith("╒═════════════╕");
  ASSERT_GE(top, 0) << text;
  EXPECT_EQ(lineWith("│ Vokabeltest │"), top + 1) << text;
  EXPECT_EQ(lineWith("╘═════════════╛"), top + 2) << text;
  int fields = lineWith("Name:");
  ASSERT_GT(fields, top) << text;
  EXPECT_NE(lines[static_cast<std::size_t>(fields)].find("Datum:"), std::string::npos);
  EXPECT_NE(lines[static_cast<std::size_t>(fields)].find("Note:"), std::string::npos);
  std::set<std::string> german;
  for (const auto& e : Lesson()) {
    std::string g;  // code page 437 to UTF-8: the lesson's only non-ASCII letter is Ü
    for (char ch : e.german) g += ch == '\x9A' ? std::string("Ü") : std::string(1, ch);
    german.insert(g);
  }
  int words = 0;
  for (const auto& line : lines) {
    // The sheet puts " - " behind each word, and the extracted line loses the last blank. This
    // ending picks out the word lines, and cutting two characters leaves the word alone.
    if (!line.ends_with(" -")) continue;
    std::string w = line.substr(0, line.size() - 2);
    EXPECT_EQ(german.count(w), 1u) << w;
    ++words;
  }
  EXPECT_EQ(words, 10) << text;
  EXPECT_GT(lineWith("GOOD LUCK!"), fields);
  EXPECT_EQ(Pages(text).size(), 1u);
}

// Pixels of one page at a low resolution (a binary PPM from pdftoppm): how many are magenta and
// cyan, and on which side of the page's middle they lie.
struct ColourCount {
  int magenta_left = 0, magenta_right = 0, cyan_left = 0, cyan_right = 0;
};
ColourCount CountColours(const std::string& ppm) {
  ColourCount c;
  int width = 0, height = 0, maxval = 0, used = 0;
  // sscanf returns 3 because %n is not counted as a conversion; it stores how many characters the
  // header took. One whitespace byte follows the header in a binary PPM, hence the + 1 below.
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &used) != 3) return c;
  std::size_t at = static_cast<std::size_t>(used) + 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, at += 3) {
      // Image data that ends early gives the counts so far, and empty output from a failed tool
      // gives zeros, which the lower limits in the test then reject.
      if (at + 2 >= ppm.size()) return c;
      // Through unsigned char, because a plain char may be signed and would turn a bright 255 into
      // -1.
      int r = static_cast<unsigned char>(ppm[at]), g = static_cast<unsigned char>(ppm[at + 1]),
          b = static_cast<unsigned char>(ppm[at + 2]);
      bool left = x < width / 2;
      // The limits are wide because edges blend with the paper at this resolution. White (255,
      // 255, 255) fails on green here and on red below, and black fails on blue in both, so
      // neither is counted.
      if (r > 150 && g < 110 && b > 90) (left ? c.magenta_left : c.magenta_right)++;
      if (r < 110 && g > 100 && b > 150) (left ? c.cyan_left : c.cyan_right)++;
    }
  return c;
}

TEST_F(PrintingE2ETest, ListOf120EntriesIntoAPdf) {
  std::vector<Entry> lesson;
  for (int i = 1; i <= 120; ++i)
    lesson.push_back({std::string(static_cast<std::size_t>(1 + i % 23), 'a' + i % 26) + std::to_string(i),
                      "Wort " + std::string(static_cast<std::size_t>(i % 7), 'y') + std::to_string(i)});
  dir.Write("LEKTION.WFK", VocabFile("Lektion 7", "Thema: Tiere", lesson));
  Terminal t(With({"Liste.PDF"}));
  ASSERT_TRUE(OpenListPrintout(t));
  t.Send("x");
  // Every entry is announced on row 25 as it goes out; under the sanitizers 120 of them take a while.
  // A PDF starts its pages by itself: no page prompt and no bell on the way.
  const Millis slow{60000};
  ASSERT_TRUE(t.WaitForRow(25, kDone, slow));
  ASSERT_TRUE(WaitForMainMenu(t));
  EXPECT_EQ(t.Bells(), 0);
  EXPECT_FALSE(t.ScreenContains(kPagePrompt));
  std::string pdf = dir.File("Liste.PDF");
  EXPECT_NE(PdfInfo(pdf).find("Pages:           3\n"), std::string::npos) << PdfInfo(pdf);
  EXPECT_NE(PdfInfo(pdf).find("Title:           Vokabelliste LEKTION.WFK\n"), std::string::npos);
  std::vector<std::string> pages = Pages(PdfText(pdf));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0].find("Lektion 7"), std::string::npos);
  EXPECT_NE(pages[0].find("Thema: Tiere"), std::string::npos);
  int entries = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    std::vector<std::string> lines = Lines(pages[p]);
    // The heading: the lesson, the date, the page of how many.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("LEKTION.WFK"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Seite " + std::to_string(p + 1) + " von 3"), std::string::npos) << lines[0];
    if (p > 0) {
      EXPECT_EQ(pages[p].find("Lektion 7"), std::string::npos) << "remark lines again on page " << p + 1;
    }
    std::size_t dash = std::string::npos;
    for (const auto& line : lines) {
      std::size_t at = line.find(" - ");
      if (at == std::string::npos) continue;
      ++entries;
      if (dash == std::string::npos) dash = at;
      EXPECT_EQ(at, dash) << "page " << p + 1 << ": " << line;
      EXPECT_EQ(line.substr(at + 3, 5), "Wort ") << line;  // the translation right after the separator
    }
  }
  EXPECT_EQ(entries, 120);
  for (int page = 1; page <= 3; ++page) {
    ColourCount c = CountColours(
        Tool("/usr/bin/pdftoppm", {"-r", "40", "-f", std::to_string(page), "-l", std::to_string(page), pdf}));
    EXPECT_GT(c.magenta_left, 100) << page;  // the foreign words, ending in column 39
    EXPECT_GT(c.cyan_right, 100) << page;  // the translations, from column 43
    EXPECT_LT(c.magenta_right, c.magenta_left / 20) << page;
    EXPECT_LT(c.cyan_left, c.cyan_right / 20) << page;
  }
}

TEST_F(PrintingE2ETest, ConverterGivesTheTextOfTheDirectPdf) {
  std::vector<Entry> all = Lesson();
  std::vector<Entry> lesson(all.begin(), all.begin() + 20);  // one page: no page prompt
  dir.Write("LEKTION.WFK", VocabFile("Lektion 3", "Thema: Schule", lesson));
  for (const char* target : {"liste.prn", "direkt.pdf"}) {
    Terminal t(With({dir.File(target)}));
    ASSERT_TRUE(OpenListPrintout(t));
    t.Send("x");
    ASSERT_TRUE(t.WaitForRow(25, kDone));
    ASSERT_TRUE(WaitForMainMenu(t));
  }
  Options convert;
  convert.args = {"--pdf", dir.File("liste.prn"), dir.File("umgewandelt.pdf")};
  convert.env.emplace_back("PAPERCONF", dir.File("papersize"));
  Captured c = RunWithoutTerminal(convert);
  ASSERT_TRUE(c.status && c.status->Exited(0)) << c.err;
  // The printout's own PDF has the lesson's heading above what the printer bytes give.
  std::string direct = PdfText(dir.File("direkt.pdf"));
  EXPECT_NE(direct.find("Lektion 3"), std::string::npos);
  std::string heading = direct.substr(0, direct.find('\n') + 1);
  EXPECT_NE(heading.find("LEKTION.WFK"), std::string::npos) << heading;
  EXPECT_EQ(PdfText(dir.File("umgewandelt.pdf")).find("LEKTION.WFK"), std::string::npos);
  // Below the heading both are the same words in the same places.
  PdfReading d = ReadPdf(dir.Read("direkt.pdf").value_or("")), u = ReadPdf(dir.Read("umgewandelt.pdf").value_or(""));
  ASSERT_TRUE(d.ok && u.ok);
  ASSERT_GT(d.words.size(), u.words.size());
  std::size_t skip = d.words.size() - u.words.size();
  EXPECT_EQ(d.words[skip - 1].text, "1");  // "Seite 1 von 1" ends the heading
  for (std::size_t i = 0; i < u.words.size(); ++i) {
    const PdfWord &a = d.words[skip + i], &b = u.words[i];
    EXPECT_EQ(a.text, b.text);
    EXPECT_NEAR(a.xMin, b.xMin, 0.01) << a.text;
    EXPECT_NEAR(a.yMin, b.yMin, 0.01) << a.text;
  }
}

TEST_F(PrintingE2ETest, ConverterRefusesWhatItCannotUse) {
  dir.Write("leer.prn", "");
  dir.Write("gut.prn", " \x1B@\x11Hallo\r\n");
  std::filesystem::create_directories(dir.File("ordner"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string output;
  } cases[] = {
      {{"--pdf", dir.File("fehlt.prn"), dir.File("a.pdf")}, "Eingabedatei nicht gefunden", dir.File("a.pdf")},
      {{"--pdf", dir.File("leer.prn"), dir.File("b.pdf")}, "Eingabedatei ist leer", dir.File("b.pdf")},
      {{"--pdf", dir.File("ordner"), dir.File("c.pdf")}, "Eingabedatei nicht lesbar", dir.File("c.pdf")},
      {{"--pdf", dir.File("gut.prn"), dir.File("fehlt/d.pdf")},
       "Ausgabedatei nicht schreibbar",
       dir.File("fehlt/d.pdf")},
      {{"--pdf", dir.File("gut.prn"), dir.File("ordner")}, "ordner ist ein Verzeichnis", ""},
      {{"--pdf", dir.File("gut.prn")}, "Aufruf: wfalk --pdf EINGABE AUSGABE.pdf", ""},
  };
  for (const auto& k : cases) {
    Options o;
    o.args = k.args;
    Captured c = RunWithoutTerminal(o);
    ASSERT_TRUE(c.status.has_value());
    EXPECT_TRUE(c.status->Exited(2)) << k.message << ": " << Describe(*c.status);
    EXPECT_NE(c.err.find(k.message), std::string::npos) << c.err;
    if (!k.output.empty()) {
      EXPECT_FALSE(std::filesystem::exists(k.output)) << k.output;
    }
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".wfalk")) << "scratch file left: " << e.path();
}

// A FIFO without a reader would block the open: not ready, and Esc still leaves. A directory cannot
// take a printout: the reason stands on the message line instead of the completion message.
TEST_F(PrintingE2ETest, TargetsThatCannotTakeThePrintout) {
  dir.Write("LEKTION.WFK", VocabFile("L", "T", Lesson()));
  ASSERT_EQ(::mkfifo(dir.File("drucker").c_str(), 0600), 0);
  {
    Terminal t(With({dir.File("drucker")}));
    ASSERT_TRUE(OpenListPrintout(t));
    ASSERT_TRUE(NotReadyUntilEsc(t));
  }
  std::filesystem::create_directories(dir.File("ordner"));
  // The list and the test sheet reach the printer through different menus, so both have to show
  // the reason.
  for (bool sheet : {false, true}) {
    Terminal t(With({dir.File("ordner")}));
    if (sheet) {
      ASSERT_TRUE(ReachMainMenu(t));
      t.Send("2");
      ASSERT_TRUE(ChooseLesson(t));
      ASSERT_TRUE(ChooseInQuizMenu(t, '2', '3'));
      ASSERT_TRUE(t.WaitForRow(25, kAskReady));
    } else {
      ASSERT_TRUE(OpenListPrintout(t));
    }
    t.Send("x");
    ASSERT_TRUE(t.WaitForRow(25, "Ausdruck konnte nicht geschrieben werden: Ziel ist ein Verzeichnis."));
    ASSERT_TRUE(WaitForMainMenu(t));
    EXPECT_FALSE(t.ScreenContains("Daten vollständig"));
  }
}

// The sample lessons printed to PDF show every letter of their words (umlauts, French accents):
// each entry that fits one line stands as "foreign - German" in the PDF's text. With
// WFALK_KEEP_PRINTOUTS set to a directory, the PDFs are kept there (scripts/make-print-pictures.sh
// turns them into the manual's pictures).
TEST_F(PrintingE2ETest, SampleLessonsPrintWithEveryLetter) {
  const char* keep = std::getenv("WFALK_KEEP_PRINTOUTS");
  for (const char* lesson : {"F6ESSEN.WFK", "E5SCHULE.WFK"}) {
    std::filesystem::copy_file(std::filesystem::path(WFALK_SOURCE_DIR) / "lessons" / lesson, dir.File("LEKTION.WFK"),
                               std::filesystem::copy_options::overwrite_existing);
    std::string pdf = dir.File("liste.pdf");
    {
      Terminal t(With({pdf}));
      ASSERT_TRUE(OpenListPrintout(t));
      t.Send("x");
      ASSERT_TRUE(t.WaitForRow(25, kDone));
      ASSERT_TRUE(WaitForMainMenu(t));
    }
    std::string text = PdfText(pdf);
    std::vector<std::string> entries =
        Lines(Tool("/usr/bin/iconv", {"-f", "CP437", "-t", "UTF-8", dir.File("LEKTION.WFK")}));
    int checked = 0;
    for (std::size_t i = 5; i < entries.size(); ++i) {
      std::string line = entries[i];
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t mark = line.find("■");
      if (mark == std::string::npos) continue;
      std::string foreign = line.substr(0, mark), german = line.substr(mark + std::string("■").size());
      if (foreign.size() > 30 || german.size() > 30) continue;  // may be split over two lines
      EXPECT_NE(text.find(foreign + " - " + german), std::string::npos) << lesson << ": " << line;
      ++checked;
    }
    EXPECT_GT(checked, 20) << lesson;
    if (keep != nullptr)
      std::filesystem::copy_file(pdf, std::filesystem::path(keep) / (std::string(lesson) + "-liste.pdf"),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  if (keep == nullptr) return;
  // For the pictures: the test sheet of the English lesson with its answer key, and the three
  // English lessons as one list of several pages.
  std::filesystem::create_directories(std::filesystem::path(dir.path()) / "wortfalke");
  dir.Write("wortfalke/wfalk.conf", "loesungsblatt = an\n");
  {
    Options o = With({dir.File("test.pdf")});
    o.env.emplace_back("XDG_CONFIG_HOME", dir.path());
    Terminal t(o);
    ASSERT_TRUE(PrintTestSheet(t));
  }
  std::filesystem::copy_file(dir.File("test.pdf"), std::filesystem::path(keep) / "E5SCHULE.WFK-test.pdf",
                             std::filesystem::copy_options::overwrite_existing);
  std::vector<Entry> all;
  for (const char* lesson : {"E5SCHULE.WFK", "E6FREIZT.WFK", "E7REISEN.WFK"}) {
    std::ifstream in(std::filesystem::path(WFALK_SOURCE_DIR) / "lessons" / lesson, std::ios::binary);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t mark = line.find('\xFE');
      if (++number > 5 && mark != std::string::npos) all.push_back({line.substr(0, mark), line.substr(mark + 1)});
    }
  }
  dir.Write("LEKTION.WFK", VocabFile("Englisch, Klassen 5 bis 7", "Schule, Freizeit, Reisen", all));
  {
    Terminal t(With({dir.File("liste.pdf")}));
    ASSERT_TRUE(OpenListPrintout(t));
    t.Send("x");
    ASSERT_TRUE(t.WaitForRow(25, kDone, Millis{60000}));
    ASSERT_TRUE(WaitForMainMenu(t));
  }
  std::filesystem::copy_file(dir.File("liste.pdf"), std::filesystem::path(keep) / "ENGLISCH.WFK-liste.pdf",
                             std::filesystem::copy_options::overwrite_existing);
}

bool PrinterDeviceExists() {
  for (const char* p : {"/dev/usb/lp0", "/dev/lp0"})
    if (std::filesystem::exists(p)) return true;
  return false;
}

// The printer device PRN without a device: a CUPS destination. Without a server it is never ready.
class PrintQueueE2ETest : public PrintingE2ETest {
 protected:
  void SetUp() override {
    if (PrinterDeviceExists()) GTEST_SKIP() << "a real printer device is attached";
  }
  // A client of the given server alone: a HOME and CUPS_SERVERROOT without lpoptions of the user's.
  Options Queue(std::vector<std::string> args, const std::string& server = "/nonexistent/cups.sock") {
    Options o = With(std::move(args));
    o.env.emplace_back("CUPS_SERVER", server);
    o.env.emplace_back("HOME", "/nonexistent/wfalk-cups-home");
    o.env.emplace_back("CUPS_SERVERROOT", "/nonexistent/wfalk-cups-root");
    o.unset.insert(o.unset.end(), {"LPDEST", "PRINTER"});
    return o;
  }
};

TEST_F(PrintQueueE2ETest, NoQueueMeansNotReadyUntilTheUserCancels) {
  dir.Write("LEKTION.WFK", VocabFile("L", "T", Lesson()));
  Terminal t(Queue({}));
  ASSERT_TRUE(OpenListPrintout(t));
  ASSERT_TRUE(NotReadyUntilEsc(t));  // after the tone and the pause, the prompt again
}

// A print server that takes the connection and never answers (on TCP or on its socket): the check
// gives up within a few seconds and the not-ready loop runs as without a server; Esc pressed while
// the check still waits leaves for the main menu at once.
TEST_F(PrintQueueE2ETest, ASilentServerHoldsNeitherTheProgramNorItsEsc) {
  dir.Write("LEKTION.WFK", VocabFile("L", "T", Lesson()));
  {
    SilentServer silent(SilentServer::Kind::Tcp);
    ASSERT_TRUE(silent.listening());
    Terminal t(Queue({}, silent.address()));
    ASSERT_TRUE(OpenListPrintout(t));
    ASSERT_TRUE(NotReadyUntilEsc(t));
  }
  SilentServer silent(SilentServer::Kind::Unix);
  ASSERT_TRUE(silent.listening());
  Terminal t(Queue({}, silent.address()));
  ASSERT_TRUE(OpenListPrintout(t));
  t.Send("x");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the check is asking the server
  t.Send(std::string(key::kEsc));
  ASSERT_TRUE(WaitForMainMenu(t));
  EXPECT_FALSE(t.ScreenContains("Drucker konnte nicht angesprochen werden."));
}

// One CUPS server for the scenarios: "buero" (a driver, the default), "nadel" (raw), "aus" (stopped).
class CupsE2ETest : public PrintQueueE2ETest {
 protected:
  static inline CupsServer* server = nullptr;
  static void SetUpTestSuite() {
    server = new CupsServer();
    if (server->started() &&
        !(server->AddPdfQueue("buero") && server->AddRawQueue("nadel") && server->AddPdfQueue("aus") &&
          server->SetDefault("buero") && server->Stop("aus") && server->AddLetterQueue("brief", 54, 40, 60, 45)))
      ADD_FAILURE() << "queues not set up:\n" << server->ErrorLog();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    PrintQueueE2ETest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(server->started()) << server->why();
  }
  // The program as a client of the test's server alone: its own HOME and CUPS_SERVERROOT, so that
  // neither ~/.cups/lpoptions nor /etc/cups/lpoptions of the machine picks a queue.
  Options OnServer(std::vector<std::string> args, const char* printer = nullptr) {
    Options o = Queue(std::move(args), server->socket());
    for (const auto& [key, value] : server->ClientEnvironment())
      for (auto& e : o.env)
        if (e.first == key) e.second = value;
    if (printer != nullptr) o.env.emplace_back("PRINTER", printer);
    return o;
  }
};

// A desktop user's `lpoptions -d nadel` leaves "Default nadel" in ~/.cups/lpoptions. Planted where
// the program would find the user's file, it picks the queue; the scenarios' own client settings
// leave the server's default in charge, and the job carries the printout's title.
TEST_F(CupsE2ETest, UsersOwnDefaultQueueHasNoSay) {
  dir.Write("LEKTION.WFK", VocabFile("L", "T", Lesson()));
  std::filesystem::path user = std::filesystem::path(dir.path()) / "nutzer";
  std::filesystem::create_directories(user / ".cups");
  std::ofstream(user / ".cups" / "lpoptions") << "Default nadel\n";
  // The home the user's session hands down to every program started from it.
  const char* home = std::getenv("HOME");
  std::string ownHome = home != nullptr ? home : "";
  ::setenv("HOME", user.c_str(), 1);
  struct RestoreHome {
    std::string home;
    ~RestoreHome() { ::setenv("HOME", home.c_str(), 1); }
  } restore{ownHome};
  {
    Options o = Queue({}, server->socket());
    std::erase_if(o.env, [](const auto& e) { return e.first == "HOME" || e.first == "CUPS_SERVERROOT"; });
    Terminal t(o);  // the home the session handed down
    ASSERT_TRUE(PrintTestSheet(t));
    EXPECT_EQ(server->Captured("nadel", 1).size(), 1u) << server->ErrorLog();
  }
  {
    Terminal t(OnServer({}));
    ASSERT_TRUE(PrintTestSheet(t));
    auto titles = server->CapturedTitles("buero", 1);
    ASSERT_EQ(titles.size(), 1u) << server->ErrorLog();
    EXPECT_EQ(titles[0], "Vokabeltest LEKTION.WFK");
    EXPECT_EQ(server->Captured("nadel", 1).size(), 1u);  // no second job there
  }
}

TEST_F(CupsE2ETest, RawQueueGetsTheExactPrinterBytes) {
  std::vector<Entry> all = Lesson();
  // Eight entries cover each kind once beyond the short ones: 6 has a long foreign side, 7 a long
  // German side, 8 both. They come to 17 lines, so no page prompt appears.
  std::vector<Entry> lesson(all.begin(), all.begin() + 8);
  dir.Write("LEKTION.WFK", VocabFile("Lektion", "Thema", lesson));
  Terminal t(OnServer({"prn"}, "nadel"));
  ASSERT_TRUE(OpenListPrintout(t));
  t.Send("x");
  ASSERT_TRUE(t.WaitForRow(25, kDone));
  ASSERT_TRUE(WaitForMainMenu(t));
  auto jobs = server->Captured("nadel", 1);
  ASSERT_EQ(jobs.size(), 1u) << server->ErrorLog();
  // A raw queue must receive the same bytes as a printout into a .prn file, so the same expected
  // text serves for both.
  EXPECT_EQ(jobs[0], ExpectedList("Lektion", "Thema", lesson, Bytes({27, 'x', 1}), {}));
}

TEST_F(CupsE2ETest, DefaultQueueGetsThePdf) {
  dir.Write("LEKTION.WFK", VocabFile("L", "T", Lesson()));
  // No printer is named, so the job has to go to the server's default queue, "buero".
  Terminal t(OnServer({}));
  ASSERT_TRUE(PrintTestSheet(t));
  auto jobs = server->Captured("buero", 1);
  ASSERT_EQ(jobs.size(), 1u) << server->ErrorLog();
  ASSERT_TRUE(jobs[0].starts_with("%PDF-"));
  // poppler reads from a file, so the captured job is written to the test's directory first.
  dir.Write("job.pdf", jobs[0]);
  std::string text = PdfText(dir.File("job.pdf"));
  EXPECT_NE(text.find("│ Vokabeltest │"), std::string::npos) << text;
  EXPECT_NE(text.find("GOOD LUCK!"), std::string::npos) << text;
}

// The margins every printout keeps (points), and a lesson of 120 entries up to 38 letters wide on
// either side: three pages of a list.
constexpr double kSide = 12 * 72 / 25.4, kEnd = 10 * 72 / 25.4;
void WriteWideLesson(TempDir& dir) {
  std::vector<Entry> lesson;
  for (int i = 1; i <= 120; ++i)
    lesson.push_back({std::string(static_cast<std::size_t>(10 + i % 29), 'a' + i % 26),
                      std::string(static_cast<std::size_t>(10 + i % 29), 'A' + i % 26)});
  dir.Write("LEKTION.WFK", VocabFile("Lektion 7", "Thema: Tiere", lesson));
}

// What a teacher hands out, printed by the program: every character at least 12 mm from the sides
// and 10 mm from the top and bottom (further in where a queue's printable area says so), on the
// paper the system names for a file and the queue's own for a queue.
TEST_F(CupsE2ETest, PrintoutsKeepInsideTheMarginsOnA4AndLetter) {
  WriteWideLesson(dir);
  struct Case {
    const char* target;  // a PDF file, or "" for the queue
    const char* paper;  // what /etc/papersize says
    const char* queue;
    bool list;
    double width, height, left, right, top, bottom;
  } cases[] = {
      {"blatt.pdf", "a4", nullptr, false, 595.276, 841.89, kSide, kSide, kEnd, kEnd},
      {"liste.pdf", "letter", nullptr, true, 612, 792, kSide, kSide, kEnd, kEnd},
      {"", "letter", "buero", true, 595.276, 841.89, kSide, kSide, kEnd, kEnd},
      {"", "a4", "brief", false, 612, 792, 54, 60, 45, kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.paper + " " + (c.queue ? c.queue : "") +
                 (c.list ? " list" : " sheet"));
    std::vector<std::string> args;
    if (*c.target != '\0') args.push_back(c.target);
    Options o = c.queue != nullptr ? OnServer(args, c.queue) : With(args, c.paper);
    if (c.queue != nullptr) {
      dir.Write("papersize", std::string(c.paper) + "\n");
      o.env.emplace_back("PAPERCONF", dir.File("papersize"));
    }
    {
      Terminal t(o);
      ASSERT_TRUE(c.list ? PrintList(t) : PrintTestSheet(t));
    }
    std::string pdf;
    if (c.queue != nullptr) {  // each queue gets one job here
      auto got = server->Captured(c.queue, 1);
      ASSERT_EQ(got.size(), 1u) << server->ErrorLog();
      pdf = got[0];
    } else {
      pdf = dir.Read(c.target).value_or("");
    }
    PdfReading r = ReadPdf(pdf);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.pages.size(), c.list ? 3u : 1u);
    // A queue's media comes in hundredths of a millimetre, as its driver rounded them.
    EXPECT_NEAR(r.pages[0].width, c.width, 0.5);
    EXPECT_NEAR(r.pages[0].height, c.height, 0.5);
    EXPECT_GE(r.Left(), c.left - 0.01);
    EXPECT_GE(r.Right(), c.right - 0.01);
    EXPECT_GE(r.Top(), c.top - 0.01);
    EXPECT_GE(r.Bottom(), c.bottom - 0.01);
  }
}

TEST_F(CupsE2ETest, StoppedQueueGivesTheNotReadyLoop) {
  dir.Write("LEKTION.WFK", VocabFile("L", "T", Lesson()));
  Terminal t(OnServer({}, "aus"));
  ASSERT_TRUE(OpenListPrintout(t));
  ASSERT_TRUE(NotReadyUntilEsc(t));
  // The refusal must come before a job is sent: nothing may have reached the stopped queue.
  EXPECT_TRUE(server->Captured("aus", 1).empty());
}

// The virtual PDF printer desktop users have, as a queue of the test's own server writing into a
// directory of its own: what it makes of a printout is what the user finds in the file.
class VirtualPdfPrinterE2ETest : public CupsE2ETest {
 protected:
  static inline std::string a4Queue, letterQueue, a4Out, letterOut, missing;
  static void SetUpTestSuite() {
    server = new CupsServer(true);
    if (!server->started()) return;
    a4Queue = server->OwnName("pdfa4");
    letterQueue = server->OwnName("pdfletter");
    a4Out = server->AddVirtualPdfQueue(a4Queue, "A4");
    letterOut = a4Out.empty() ? "" : server->AddVirtualPdfQueue(letterQueue, "Letter");
    if (letterOut.empty()) missing = server->why();
  }
  void SetUp() override {
    CupsE2ETest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
  // The one PDF the printer wrote into out, once poppler reads all its pages; taken away from there.
  static std::pair<std::string, std::string> TakeOutput(const std::string& out, std::size_t pages) {
    namespace fs = std::filesystem;
    for (int round = 0; round < 600; ++round) {
      for (const auto& e : fs::directory_iterator(out)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (ReadPdf(pdf).pages.size() != pages) continue;
        std::string name = e.path().filename().string();
        fs::remove(e.path());
        return {name, pdf};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }
};

// The test sheet and a three-page list on A4 and Letter: every word inside the margins, on the
// queue's paper, and the file named after the printout's title (blanks as underscores; the printer
// takes ".WFK" for a file type, drops it and adds the job's number).
TEST_F(VirtualPdfPrinterE2ETest, PrintoutsKeepTheMarginsAndTheFileTheTitle) {
  WriteWideLesson(dir);
  struct Case {
    const std::string* queue;
    const std::string* out;
    bool list;
    double width, height;
    const char* fileStart;
  } cases[] = {
      {&a4Queue, &a4Out, false, 595, 842, "Vokabeltest_LEKTION-job_"},
      {&a4Queue, &a4Out, true, 595, 842, "Vokabelliste_LEKTION-job_"},
      {&letterQueue, &letterOut, false, 612, 792, "Vokabeltest_LEKTION-job_"},
      {&letterQueue, &letterOut, true, 612, 792, "Vokabelliste_LEKTION-job_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.queue + (c.list ? " list" : " sheet"));
    {
      Terminal t(OnServer({}, c.queue->c_str()));
      ASSERT_TRUE(c.list ? PrintList(t) : PrintTestSheet(t));
    }
    auto [name, pdf] = TakeOutput(*c.out, c.list ? 3 : 1);
    ASSERT_FALSE(pdf.empty()) << server->ErrorLog();
    EXPECT_TRUE(name.starts_with(c.fileStart) && name.ends_with(".pdf")) << name << server->ErrorLog();
    std::string number = name.substr(std::string(c.fileStart).size());
    number = number.substr(0, number.size() > 4 ? number.size() - 4 : 0);
    EXPECT_TRUE(!number.empty() && std::all_of(number.begin(), number.end(), [](unsigned char ch) {
      return std::isdigit(ch) != 0;
    })) << name;
    // The printer's file keeps no text for poppler to read, so its ink shows where the letters are.
    PdfReading r = ReadPdf(pdf);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.pages[0].width, c.width, 1);
    EXPECT_NEAR(r.pages[0].height, c.height, 1);
    constexpr int kDpi = 144;
    constexpr double kPixel = 72.0 / kDpi;
    for (int page = 0; page < static_cast<int>(r.pages.size()); ++page) {
      PdfPixels px = RenderPdfPage(pdf, page, kDpi);
      ASSERT_GT(px.Inked(), 1000) << "page " << page + 1;
      PdfPixels::Blank blank = px.BlankEdges();
      // One pixel of leeway for where a glyph's edge falls between pixels.
      EXPECT_GE((blank.left + 1) * kPixel, kSide) << "page " << page + 1;
      EXPECT_GE((blank.right + 1) * kPixel, kSide) << "page " << page + 1;
      EXPECT_GE((blank.top + 1) * kPixel, kEnd) << "page " << page + 1;
      EXPECT_GE((blank.bottom + 1) * kPixel, kEnd) << "page " << page + 1;
    }
  }
}

}  // namespace
}  // namespace e2e
