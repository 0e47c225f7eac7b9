// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabulary list printout, compared byte for byte with the stream its rules give.
#include <gtest/gtest.h>

#include "printing/printing.h"
#include "printing/printing_support.h"
#include "screen/keys.h"
#include "screen/mouse.h"

namespace printing_test {
namespace {

// A colour stays in force until the next colour command, so a line names one for the foreign side,
// one for the dash and one for the German side. It then ends in cyan, and the next line starts by
// setting its own colour.
const std::string kMagenta = Bytes({27, 'r', 1});
const std::string kBlack = Bytes({27, 'r', 0});
const std::string kCyan = Bytes({27, 'r', 2});

// The blanks go out before the underline is switched on, so the margin stays plain; the underline
// ends only after the line end. The caller passes the number of blanks, which keeps the expected
// margins readable in the tests, such as 32 for a remark of 16 characters.
std::string RemarkLine(const std::string& text, int blanks) {
  return Blanks(blanks) + Bytes({27, '-', 1}) + text + CrLf() + Bytes({27, '-', 0});
}

// Everything before the first entry: the blank, the opening, the remarks, the body reset.
std::string ListHeader(const std::string& remark1Line, const std::string& remark2Line,
                       const std::string& font = Font("", false)) {
  // The single blank comes before any printer command. The opening already contains the font
  // commands once; they follow again after the body reset below.
  std::string s = " " + Opening(font);
  // The first remark gets one more line end than the second, on top of the one inside RemarkLine.
  // An empty remark gives no bytes at all, neither blanks nor underline commands.
  if (!remark1Line.empty()) s += remark1Line + CrLf();
  s += remark2Line;
  // These codes go out even without remarks: they end the underline, the double height and the
  // bold print of the remark lines, so that the entries start plain.
  s += Bytes({27, '-', 0, 27, 'w', 0, 27, 'F'}) + CrLf(2);
  // The reset also drops the typeface chosen in the opening, which is why the font has to be sent
  // a second time before the first entry.
  s += Bytes({27, '@', 19, 17}) + font;
  return s;
}

// Follows the last entry when the printout runs to its end.
const std::string kClosing = Bytes({19, 17, 10}) + CrLf(17);
// What an abort sends in place of the closing: seven line ends and no printer codes, directly
// after the last complete entry or after a form feed.
const std::string kAbort = CrLf(7);

// A line with both sides short: foreign right-aligned to column 39, the dash, German from 43.
std::string OneLine(const std::string& foreign, const std::string& german) {
  // Sizes are counted in bytes, so accented text must already be in code page 437, one byte a
  // character: "la fenêtre" gives 39 - 10 = 29 blanks, while UTF-8 would give 28. The cast keeps
  // the subtraction signed. The foreign text must not exceed 39 characters, as the number of
  // blanks would turn negative.
  return kMagenta + Blanks(39 - static_cast<int>(foreign.size())) + foreign + kBlack + " - " + kCyan + german + CrLf();
}

// A run without a blank, so that a side breaks exactly where a test puts a blank, or by the rule
// for sides that have none. n must not be negative, since the cast would make it a huge length.
std::string Word(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Tests with a single printout use the host of the base class through Run. Tests that loop over
// cases build a PrintHost for each case and call PrintVocabList themselves.
class ListPrintTest : public PrintingTest {
 protected:
  // A printout that asks for more keys than the test supplies ends in HostStopped, which becomes a
  // failure with the screen attached. FAIL returns from Run alone, so the expectations after the
  // call are still checked.
  void Run() {
    try {
      PrintVocabList();
    } catch (const HostStopped& s) {
      FAIL() << "the printout waited for input at " << s.at_ms << " ms\n" << host.ScreenDump();
    }
  }
  // n one-line entries "f<i>" - "g<i>" from slot 0.
  std::string FillShortEntries(int n) {
    // The result is the expected output for these entries. Tests cut it at line ends, which works
    // because each entry here takes exactly one line. Names count from 1, so "f59" stands in slot
    // 58.
    std::string lines;
    for (int i = 0; i < n; ++i) {
      std::string f = Cat("f", std::to_string(i + 1)), g = Cat("g", std::to_string(i + 1));
      SetEntry(i, f, g);
      lines += OneLine(f, g);
    }
    return lines;
  }
};

TEST_F(ListPrintTest, EmptyListWithoutRemarksPrintsHeaderCodesAndClosing) {
  // The first prompt takes any key but Esc as the start signal; 'x' has no meaning of its own.
  host.After(5).Key('x');
  Run();
  EXPECT_EQ(host.printer.sent, ListHeader("", "") + kClosing);
  EXPECT_EQ(host.printer.target, "PRN");
  EXPECT_EQ(host.printer.opens, 1);
  EXPECT_FALSE(host.printer.open);
  // Offset 6 is what centring the 67 characters of this message in 80 columns gives, rounded down.
  EXPECT_EQ(host.RowUtf8(25).find("Daten vollständig an den Drucker geschickt. Weiterarbeiten möglich."), 6u);
  EXPECT_TRUE(host.HomeShown());
  EXPECT_EQ(host.mouse.col, 38);
  EXPECT_EQ(host.mouse.row, 14);
}

// The margin is (81 - length) / 2 in whole numbers, so an odd rest goes to the left: 10 characters
// give 71 / 2 = 35 and 11 give 70 / 2 = 35. From 80 characters on it is zero, and a remark of 200
// characters is still expected in full, not cut.
TEST_F(ListPrintTest, RemarkLinesAreCentredByLength) {
  struct Case {
    int length, blanks;
  } cases[] = {{10, 35}, {11, 35}, {79, 1}, {80, 0}, {200, 0}, {1, 40}};
  for (auto c : cases) {
    for (int which = 1; which <= 2; ++which) {
      // A new host for each case, so that the stream compared below holds one printout only.
      PrintHost h;
      std::string remark = Word('R', c.length);
      (which == 1 ? Remark1 : Remark2) = Str(remark);
      (which == 1 ? Remark2 : Remark1).clear();
      h.After(5).Key('x');
      PrintVocabList();
      std::string line = RemarkLine(remark, c.blanks);
      EXPECT_EQ(h.printer.sent, which == 1 ? ListHeader(line, "") + kClosing : ListHeader("", line) + kClosing)
          << "remark " << which << " of " << c.length;
    }
  }
}

// The margins count characters, not UTF-8 bytes: "Lektion 7: Grüße" has 16 and gets 65 / 2 = 32
// blanks, "Thema: Café" has 11 and gets 70 / 2 = 35. Counted in UTF-8 the first would have 18 and
// move one column to the left.
TEST_F(ListPrintTest, BothRemarksAndTheCodePage437TextPassUnchanged) {
  Remark1 = Str(Cp("Lektion 7: Grüße"));
  Remark2 = Str(Cp("Thema: Café"));
  SetEntry(0, Cp("la fenêtre"), Cp("das Fenster ■"));
  host.After(5).Key('x');
  Run();
  EXPECT_EQ(host.printer.sent, ListHeader(RemarkLine(Cp("Lektion 7: Grüße"), 32), RemarkLine(Cp("Thema: Café"), 35)) +
                                   OneLine(Cp("la fenêtre"), Cp("das Fenster ■")) + kClosing);
}

// Each case: the entry and the print lines it must give.
struct LineCase {
  // Shown when a case fails, as the streams themselves hardly tell which rule was broken.
  const char* name;
  std::string foreign, german;
  std::string lines;
};

// A side of up to 38 characters stays on one line. A longer one breaks at its last blank within
// the first 38 characters, and that blank is dropped. Without such a blank it breaks 13 characters
// before its end. The rest goes on a second line and is not broken again, however long it is.
std::vector<LineCase> LineCases() {
  // 38 is the longest side that fits: German text starts in column 43, so 38 characters end in
  // column 80.
  std::string f38 = Word('a', 38), g38 = Word('b', 38);
  std::string f39 = "abcdefghij klmnopqrstuvwxyz abcdefghijk";  // 39 characters, last blank at 28
  // The first part has 29 characters and gets 39 - 29 = 10 blanks; the remaining 15 are
  // right-aligned to column 39 again, behind 24 blanks.
  std::string f45 = Word('a', 29) + " " + Word('c', 15);  // the blank at position 30
  std::string g45 = Word('d', 20) + " " + Word('e', 5) + " " + Word('f', 18);  // last blank within 38 at 27
  std::string f50 = "abcd " + Word('z', 45);  // continuation of 45 characters
  // With no blank to drop, the character at the split position opens the second part: 31
  // characters, then 14, which add up to the full 45.
  std::string fNoBlank = Word('x', 45);  // split at 45 - 13 = 32
  std::string gNoBlank = Word('y', 39);  // split at 39 - 13 = 26
  // On a second line three blanks take the place of the dash, without a switch to black. If only
  // the German side goes on, the line starts in cyan with 42 blanks instead, which again puts the
  // text in column 43.
  return {
      {"both 38", f38, g38, OneLine(f38, g38)},
      {"foreign 39", f39, "kurz",
       kMagenta + Blanks(12) + "abcdefghij klmnopqrstuvwxyz" + kBlack + " - " + kCyan + "kurz" + CrLf() + kMagenta +
           Blanks(28) + "abcdefghijk" + "   " + CrLf()},
      {"foreign 45, blank at 30", f45, "kurz",
       kMagenta + Blanks(10) + Word('a', 29) + kBlack + " - " + kCyan + "kurz" + CrLf() + kMagenta + Blanks(24) +
           Word('c', 15) + "   " + CrLf()},
      {"german 39 only", "short", Word('g', 10) + " " + Word('h', 28),
       kMagenta + Blanks(34) + "short" + kBlack + " - " + kCyan + Word('g', 10) + CrLf() + kCyan + Blanks(42) +
           Word('h', 28) + CrLf()},
      {"both long", f45, g45,
       kMagenta + Blanks(10) + Word('a', 29) + kBlack + " - " + kCyan + Word('d', 20) + " " + Word('e', 5) + CrLf() +
           kMagenta + Blanks(24) + Word('c', 15) + "   " + kCyan + Word('f', 18) + CrLf()},
      {"continuation longer than 39", f50, "x",
       kMagenta + Blanks(35) + "abcd" + kBlack + " - " + kCyan + "x" + CrLf() + kMagenta + Word('z', 45) + "   " +
           CrLf()},
      {"no blanks to split at", fNoBlank, gNoBlank,
       kMagenta + Blanks(8) + Word('x', 31) + kBlack + " - " + kCyan + Word('y', 25) + CrLf() + kMagenta + Blanks(25) +
           Word('x', 14) + "   " + kCyan + Word('y', 14) + CrLf()},
      {"a blank at position 39 does not count", Word('a', 20) + " " + Word('b', 17) + " " + Word('c', 6), "k",
       kMagenta + Blanks(19) + Word('a', 20) + kBlack + " - " + kCyan + "k" + CrLf() + kMagenta + Blanks(15) +
           Word('b', 17) + " " + Word('c', 6) + "   " + CrLf()},
      {"blank as first character", " " + Word('q', 40), "k",
       kMagenta + Blanks(39) + kBlack + " - " + kCyan + "k" + CrLf() + kMagenta + Word('q', 40) + "   " + CrLf()},
  };
}

// The list is cleared for each case, so the single entry in slot 0 is followed directly by the
// closing. The comparison covers the whole stream, which also catches stray bytes between an entry
// and the closing.
TEST_F(ListPrintTest, EntryLinesFollowTheColumnRules) {
  for (const LineCase& c : LineCases()) {
    PrintHost h;
    ClearVocabList();
    SetEntry(0, c.foreign, c.german);
    h.After(5).Key('x');
    PrintVocabList();
    EXPECT_EQ(h.printer.sent, ListHeader("", "") + c.lines + kClosing) << c.name;
  }
}

// The printout prints the entries the quiz asks and the export writes: a slot with an empty side
// ends them (the loader puts every entry of a file in front of such slots).
TEST_F(ListPrintTest, TheEntriesEndAtAnEmptySideAsEverywhere) {
  // Slot 2 lacks its German side and slot 3 its foreign side. Slot 4 is complete but lies behind
  // the gap, so it must not be printed either.
  SetEntry(0, "one", "eins");
  SetEntry(1, "two", "zwei");
  SetEntry(2, "three", "");
  SetEntry(3, "", "vier");
  SetEntry(4, "after the gap", "nicht gedruckt");
  // Checked first, so that a wrong printout below points to the printing and not to the counting.
  ASSERT_EQ(VocabCount(), 2);
  host.After(5).Key('x');
  Run();
  EXPECT_EQ(host.printer.sent, ListHeader("", "") + OneLine("one", "eins") + OneLine("two", "zwei") + kClosing);
}

// The message names the foreign side, cut to 30 characters. The three dots follow a short word
// too, as "zwei..." shows, so they are no sign of a cut.
TEST_F(ListPrintTest, MessageLineNamesEachEntry) {
  SetEntry(0, Word('w', 45), "x");
  SetEntry(1, "zwei", "two");
  host.After(5).Key('x');
  Run();
  // The 45 characters have no blank and break at 45 - 13 = 32, so the first part sent has 31
  // characters. That part serves as the marker for reading the message shown at that moment.
  EXPECT_EQ(host.MessageAt(Word('w', 31)), "1. Vokabel wird an den Drucker geschickt: " + Word('w', 30) + "...");
  EXPECT_EQ(host.MessageAt("zwei"), "2. Vokabel wird an den Drucker geschickt: zwei...");
  // This message appears while the codes after the remarks are sent, although both remarks are
  // empty here.
  EXPECT_EQ(host.MessageAt(Bytes({27, '-', 0})),
            "Lektion und Thema doppelt hoch, unterstrichen und fett zentriert ausdrucken.");
  EXPECT_EQ(Trim(host.RowUtf8(25)), "Daten vollständig an den Drucker geschickt. Weiterarbeiten möglich.");
  EXPECT_EQ(host.printer.sent, ListHeader("", "") + kMagenta + Blanks(39 - 31) + Word('w', 31) + kBlack + " - " +
                                   kCyan + "x" + CrLf() + kMagenta + Blanks(25) + Word('w', 14) + "   " + CrLf() +
                                   OneLine("zwei", "two") + kClosing);
}

// The 120 entries fill two pages of 55 and leave 10, which bring the count to 6 + 10 = 16, so
// there is no third prompt.
TEST_F(ListPrintTest, PagePromptAfterLineCountPassesSixty) {
  // Both remarks: 6 header lines, so the 55th one-line entry makes 61; after a page change the count
  // starts at 6 again, so the next prompt follows 55 entries later.
  Remark1 = "Lektion";
  Remark2 = "Thema";
  std::string header = ListHeader(RemarkLine("Lektion", 37), RemarkLine("Thema", 38));
  std::string lines = FillShortEntries(120);
  host.After(5).Key('x');
  // The answers are used in order: Space at the first prompt, 'n' at the second.
  host.page_answers = {' ', 'n'};
  Run();
  auto lineEnd = [&](int entries) {  // bytes up to the end of the given number of entries
    std::size_t at = 0;
    // Counting line ends equals counting entries here, because the short entries do not wrap. The
    // 2 steps over the line end itself, so the cut falls in front of the next entry.
    for (int i = 0; i < entries; ++i) at = lines.find("\r\n", at) + 2;
    return at;
  };
  ASSERT_EQ(host.bell_at.size(), 2u);
  // The bell position is the number of bytes sent before it, so the prompt comes after the
  // complete 55th line and not in the middle of an entry.
  EXPECT_EQ(host.bell_at[0], header.size() + lineEnd(55));
  EXPECT_EQ(host.bell_at[1], header.size() + lineEnd(110));
  ASSERT_EQ(host.box_at_prompt.size(), 2u);
  EXPECT_EQ(host.box_at_prompt[1], Blanks(16) + "║ Wenn Du auf Einzelblätter druckst, mußt Du  ║░░");
  // Space: a new sheet, nothing sent. Another key: continuous paper moves on by 16 lines.
  std::string expected = header + lines.substr(0, lineEnd(110)) + CrLf(16) + lines.substr(lineEnd(110)) + kClosing;
  EXPECT_EQ(host.printer.sent, expected);
  EXPECT_EQ(host.RowUtf8(17).find("Daten"), std::string::npos);
}

// A rendered target (a PDF) starts a new sheet at every page change by itself: a form feed, no
// bell and no question; the box says that the next page follows.
TEST_F(ListPrintTest, RenderedTargetStartsANewSheetAtEveryPageChange) {
  Remark1 = "Lektion";
  Remark2 = "Thema";
  std::string header = ListHeader(RemarkLine("Lektion", 37), RemarkLine("Thema", 38));
  std::string lines = FillShortEntries(120);
  host.printer.paged = true;
  host.printer.form = PrinterForm::PdfFile;
  host.printer.form_name = "liste.pdf";
  // This is the only key supplied: a question at a page change would find no answer and fail the
  // test through HostStopped.
  host.After(5).Key('x');
  Run();
  auto lineEnd = [&](int entries) {
    std::size_t at = 0;
    for (int i = 0; i < entries; ++i) at = lines.find("\r\n", at) + 2;
    return at;
  };
  // The form feeds stand where the paper printout asks its question, after entries 55 and 110. The
  // page length does not depend on the kind of target.
  std::string expected = header + lines.substr(0, lineEnd(55)) + "\f" +
                         lines.substr(lineEnd(55), lineEnd(110) - lineEnd(55)) + "\f" + lines.substr(lineEnd(110)) +
                         kClosing;
  EXPECT_EQ(host.printer.sent, expected);
  EXPECT_TRUE(host.bell_at.empty());
  EXPECT_EQ(host.RowAt("\f", 17), Blanks(16) + "║ Die Seite ist voll; die nächste Seite folgt ║░░");
  EXPECT_EQ(host.MessageAt("\f"), "Nächste Seite...");
}

// Esc pressed while a rendered page is full stops the printout there, as the page prompt's Esc does.
TEST_F(ListPrintTest, EscAtARenderedPageChangeAborts) {
  std::string lines = FillShortEntries(120);
  host.printer.paged = true;
  host.printer.form = PrinterForm::PdfFile;
  host.After(5).Key('x');
  // The key is pressed at the moment the form feed is sent. No trigger_key is set, so the host's
  // default, Esc, is used.
  host.key_trigger = "\f";
  Run();
  std::string header = ListHeader("", "");
  std::size_t at = 0;
  for (int i = 0; i < 59; ++i) at = lines.find("\r\n", at) + 2;
  // The form feed has already gone out when Esc is noticed, so it stays in the stream in front of
  // the abort.
  EXPECT_EQ(host.printer.sent, header + lines.substr(0, at) + "\f" + kAbort);
  EXPECT_TRUE(host.HomeShown());
}

// The count starts at 2 without remarks, and each remark adds 2. The prompt comes as soon as it
// exceeds 60: 2 + 59, 4 + 57 and 6 + 55 all make 61.
TEST_F(ListPrintTest, HeaderSizeAndTwoLineEntriesMoveThePagePrompt) {
  struct Case {
    const char* remark1;
    const char* remark2;
    int shortEntries;
  } cases[] = {{"", "", 59}, {"L", "", 57}, {"", "T", 57}, {"L", "T", 55}};
  for (auto c : cases) {
    PrintHost h;
    Remark1 = c.remark1;
    Remark2 = c.remark2;
    std::string lines = FillShortEntries(70);
    h.After(5).Key('x');
    // Esc at the first prompt ends the stream right there, so its end shows after which entry the
    // prompt came.
    h.page_answers = {27};
    PrintVocabList();
    std::size_t at = 0;
    for (int i = 0; i < c.shortEntries; ++i) at = lines.find("\r\n", at) + 2;
    ASSERT_EQ(h.bells, 1) << c.remark1 << "/" << c.remark2;
    EXPECT_TRUE(h.printer.sent.ends_with(lines.substr(0, at) + kAbort)) << c.remark1 << "/" << c.remark2;
  }
  // Two-line entries count twice: with both remarks, 6 + 2 * 27 = 60 is not yet above the limit.
  PrintHost h;
  Remark1 = "L";
  Remark2 = "T";
  ClearVocabList();
  // 40 characters without a blank break at 40 - 13 = 27, giving parts of 26 and 14 and thus two
  // lines for each entry.
  for (int i = 0; i < 40; ++i) SetEntry(i, Word('l', 40), "k");
  h.After(5).Key('x');
  h.page_answers = {27};
  PrintVocabList();
  std::string entry = kMagenta + Blanks(39 - 26) + Word('l', 26) + kBlack + " - " + kCyan + "k" + CrLf() + kMagenta +
                      Blanks(25) + Word('l', 14) + "   " + CrLf();
  std::string body;
  // The 28th entry brings the count to 6 + 2 * 28 = 62. The prompt waits for the complete entry,
  // so the two lines of one entry are not spread over two pages.
  for (int i = 0; i < 28; ++i) body += entry;
  // The reset and the font in front of the body fix its start. As the entries are identical, a
  // check for 28 of them at the end alone would also accept a 29th.
  EXPECT_TRUE(h.printer.sent.ends_with(Bytes({27, '@', 19, 17, 27, 'x', 1}) + body + kAbort));
}

TEST_F(ListPrintTest, EscWhileAnEntryIsSentCompletesItThenAborts) {
  std::string lines = FillShortEntries(6);
  SetEntry(2, Word('f', 45), "drei");  // a two-line entry; Esc comes while its first part is sent
  // The 45 characters break at 32, so this is the first part of entry 3, and its second line is
  // still to come.
  host.key_trigger = Word('f', 31);
  host.After(5).Key('x');
  Run();
  std::string third = kMagenta + Blanks(8) + Word('f', 31) + kBlack + " - " + kCyan + "drei" + CrLf() + kMagenta +
                      Blanks(25) + Word('f', 14) + "   " + CrLf();
  // Both lines of entry 3 are there and entries 4 to 6 are missing: the key takes effect between
  // entries, not between lines.
  EXPECT_EQ(host.printer.sent, ListHeader("", "") + OneLine("f1", "g1") + OneLine("f2", "g2") + third + kAbort);
  EXPECT_FALSE(host.printer.open);
  EXPECT_EQ(host.RowUtf8(25).find("Daten"), std::string::npos);  // no completion message
  EXPECT_TRUE(host.HomeShown());
}

TEST_F(ListPrintTest, OtherKeysDuringThePrintoutAreIgnored) {
  std::string lines = FillShortEntries(4);
  host.key_trigger = "f2";
  host.trigger_key = 'a';
  host.After(5).Key('x');
  Run();
  EXPECT_EQ(host.printer.sent, ListHeader("", "") + lines + kClosing);
  // The key was read and dropped during the printout, so it cannot act on the screen that follows.
  EXPECT_TRUE(host.keys.empty());
}

TEST_F(ListPrintTest, EscAtThePagePromptAborts) {
  std::string lines = FillShortEntries(80);
  host.After(5).Key('x');
  // Unlike 'n', Esc does not move the paper on by 16 lines; the abort follows entry 59 directly.
  host.page_answers = {27};
  Run();
  std::size_t at = 0;
  for (int i = 0; i < 59; ++i) at = lines.find("\r\n", at) + 2;
  EXPECT_EQ(host.printer.sent, ListHeader("", "") + lines.substr(0, at) + kAbort);
  EXPECT_FALSE(host.printer.open);
  EXPECT_TRUE(host.HomeShown());
}

TEST_F(ListPrintTest, KeysTypedBeforeThePagePromptDoNotAnswerIt) {
  std::string lines = FillShortEntries(60);
  host.After(5).Key('x');
  host.key_trigger = "f59";  // a Space typed while entry 59 is sent is read after it and ignored
  host.trigger_key = ' ';
  host.page_answers = {'n'};
  Run();
  std::size_t at = 0;
  for (int i = 0; i < 59; ++i) at = lines.find("\r\n", at) + 2;
  // The 16 line ends show that 'n' answered the prompt. Had the earlier Space been taken, entry 60
  // would follow entry 59 without a gap.
  EXPECT_EQ(host.printer.sent, ListHeader("", "") + lines.substr(0, at) + CrLf(16) + lines.substr(at) + kClosing);
}

// The printer is not opened until the prompt has been answered, so Esc leaves the target
// untouched.
TEST_F(ListPrintTest, EscAtTheFirstPromptSendsNothing) {
  SetEntry(0, "a", "b");
  host.After(5).Key(keys::Esc);
  Run();
  EXPECT_EQ(host.printer.opens, 0);
  EXPECT_TRUE(host.printer.sent.empty());
  EXPECT_TRUE(host.HomeShown());
}

TEST_F(ListPrintTest, BoxesOnScreen) {
  SetEntry(0, "a", "b");
  host.After(5).Key('x');
  Run();
  const std::vector<std::string> ask = AskBoxRows(16, {
                                                          "Bitte bereite Deinen EPSON-kompatiblen     ",
                                                          "Drucker jetzt auf den Ausdruck der Vokabeln",
                                                          "vor. Drücke die Taste [ESC] zum Abbrechen  ",
                                                          "oder eine andere Taste, um den Ausdruck zu ",
                                                          "starten.                                   ",
                                                      });
  // The row copies are taken when the printer is opened. The size is asserted first because the
  // iterators below would run out of range if it had never been opened.
  ASSERT_EQ(host.rows_at_open.size(), 25u);
  EXPECT_EQ(std::vector<std::string>(host.rows_at_open.begin() + 15, host.rows_at_open.begin() + 23), ask);
}

// A rendered target's box says what becomes of the printout, in the same place and size; the
// name of a long path keeps its end.
TEST_F(ListPrintTest, BoxForARenderedTargetNamesIt) {
  // The text area of the box is 43 characters wide. The path of 50 characters is therefore shown
  // as three dots and its last 40 characters, which keeps the file name readable.
  struct Case {
    PrinterForm form;
    std::string name;
    std::vector<std::string> lines;
  } cases[] = {
      {PrinterForm::PdfFile,
       "liste.pdf",
       {"║ Die Vokabelliste wird als PDF-Datei         ║", "║ liste.pdf                                   ║",
        "║ gespeichert. Drücke [ESC] zum Abbrechen     ║"}},
      {PrinterForm::PdfQueue,
       "buero",
       {"║ Die Vokabelliste wird an den Drucker        ║", "║ buero                                       ║",
        "║ geschickt. Drücke [ESC] zum Abbrechen       ║"}},
      {PrinterForm::PdfFile,
       "/home/lehrerin/Schule/Klasse 7b/Vokabeln/Tiere.pdf",
       {"║ Die Vokabelliste wird als PDF-Datei         ║", "║ ...erin/Schule/Klasse 7b/Vokabeln/Tiere.pdf ║",
        "║ gespeichert. Drücke [ESC] zum Abbrechen     ║"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen = ScreenState{};  // a blank screen under the box, as before the first printout
    host.printer.form = c.form;
    host.printer.form_name = c.name;
    SetEntry(0, "a", "b");
    host.After(5).Key('x');
    Run();
    ASSERT_EQ(host.rows_at_open.size(), 25u);
    const std::string shadow = "░░";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(host.rows_at_open[16 + i], Blanks(16) + c.lines[i] + shadow);
    EXPECT_EQ(host.rows_at_open[19], Blanks(16) + "║ oder eine andere Taste, um den Ausdruck zu  ║" + shadow);
    EXPECT_EQ(host.rows_at_open[20], Blanks(16) + "║ starten.                                    ║" + shadow);
    EXPECT_EQ(host.rows_at_open[21], Blanks(16) + "╚═════════════════════════════════════════════╝" + shadow);
    // All rows are searched, so wording meant for a paper printer may not be left anywhere on the
    // screen.
    for (const std::string& row : host.rows_at_open) EXPECT_EQ(row.find("EPSON"), std::string::npos) << row;
  }
}

// Black print: the same lines without a single colour command, on the raw path as well.
TEST_F(ListPrintTest, BlackPrintSendsNoColourCommands) {
  SetEntry(0, "cat", "Katze");
  SetEntry(1, Word('f', 45), Word('g', 45));
  BlackOnly = true;
  host.After(5).Key('x');
  Run();
  std::string expected = ListHeader("", "") + Blanks(36) + "cat" + " - " + "Katze" + CrLf();
  // Only the start is compared as a whole; the second entry, long on both sides, is covered by the
  // searches that follow.
  EXPECT_EQ(host.printer.sent.substr(0, expected.size()), expected);
  for (char colour : {0, 1, 2}) EXPECT_EQ(host.printer.sent.find(Bytes({27, 'r', colour})), std::string::npos);
  EXPECT_NE(host.printer.sent.find(Cat(" - ", Word('g', 31), CrLf())),
            std::string::npos);  // a long side split as before
}

TEST_F(ListPrintTest, BoxWhilePrintingAndAtThePageChange) {
  // Without remarks the prompt comes after entry 59, so entry 60 alone is printed after the page
  // change and shows the changed box text.
  FillShortEntries(60);
  host.After(5).Key('x');
  host.page_answers = {' '};
  Run();
  ASSERT_EQ(host.box_at_prompt.size(), 1u);
  EXPECT_EQ(host.box_at_prompt[0], Blanks(16) + "║ Wenn Du auf Einzelblätter druckst, mußt Du  ║░░");
  EXPECT_EQ(host.RowAt("f60", 17), Blanks(16) + "║ Die restlichen Vokabeln werden nun ausge-   ║░░");
  EXPECT_EQ(host.RowAt("f59", 17), Blanks(16) + "║ Die Vokabeln werden jetzt ausgedruckt.      ║░░");
  EXPECT_EQ(host.MessageAt("f60"), "60. Vokabel wird an den Drucker geschickt: f60...");
}

// The name on the command line is used and shown as typed, so "Prn" keeps its spelling. Without
// arguments the printer "PRN" is opened and the messages name no target.
TEST_F(ListPrintTest, TargetIsNamedOnTheMessageLine) {
  struct Case {
    std::initializer_list<const char*> args;
    const char* target;
    const char* opened;
  } cases[] = {{{"Liste.prn"}, "Liste.prn", "Liste.prn"}, {{"Prn"}, "Prn", "Prn"}, {{}, "", "PRN"}};
  for (const auto& c : cases) {
    PrintHost h;
    SetCommandLine(c.args);
    h.After(5).Key('x');
    PrintVocabList();
    std::string t = c.target;
    EXPECT_EQ(h.printer.target, c.opened);
    // The leading blank goes out while the message still speaks of an attempt; by the first reset
    // it speaks of printing.
    EXPECT_EQ(h.MessageAt(" "),
              t.empty() ? "Schalte Deinen Drucker ein und versorge ihn mit Papier." : "Druckversuch nach: " + t);
    EXPECT_EQ(h.MessageAt(Bytes({27, '@'})), t.empty() ? "Im Druck..." : "Drucken nach: " + t);
    // 64 is the '@' of the reset command. Here 17 follows it directly, while the resets further on
    // send 19 and 17.
    EXPECT_EQ(h.printer.sent.substr(0, 4), Bytes({' ', 27, 64, 17}));
  }
}

// A second argument is sent as the typeface, character by character, followed by the command that
// also stands alone without one. "NO", "nO", "N0" and "Nobel" switch all font commands off, but
// "n0" counts as a typeface: case matters here.
TEST_F(ListPrintTest, FontCommandsFollowEachResetBeforeText) {
  struct Case {
    std::initializer_list<const char*> args;
    std::string font;
  } cases[] = {
      {{"x.prn"}, Bytes({27, 'x', 1})},
      {{"x.prn", "2"}, Bytes({27, 'k', '2', 27, 'x', 1})},
      {{"x.prn", "12345"}, Bytes({27, 'k', '1', '2', '3', '4', '5', 27, 'x', 1})},
      {{"x.prn", "NO"}, ""},
      {{"x.prn", "nO"}, ""},
      {{"x.prn", "N0"}, ""},
      {{"x.prn", "Nobel"}, ""},
      {{"x.prn", "n0"}, Bytes({27, 'k', 'n', '0', 27, 'x', 1})},
  };
  for (const auto& c : cases) {
    PrintHost h;
    SetCommandLine(c.args);
    ClearVocabList();
    SetEntry(0, "a", "b");
    h.After(5).Key('x');
    PrintVocabList();
    EXPECT_EQ(h.printer.sent, ListHeader("", "", c.font) + OneLine("a", "b") + kClosing) << PrinterTypeface().view();
    // The expected stream is partly built by the support helpers, so the absence of font commands
    // is also checked on the sent bytes directly.
    if (c.font.empty()) {
      EXPECT_EQ(h.printer.sent.find(Bytes({27, 'k'})), std::string::npos);
      EXPECT_EQ(h.printer.sent.find(Bytes({27, 'x'})), std::string::npos);
    }
  }
}

TEST_F(ListPrintTest, PagePromptInTodaysSpellingKeepsItsBox) {
  SchoolTexts = true;
  Remark1 = "Lektion";
  Remark2 = "Thema";
  FillShortEntries(60);
  host.After(5).Key('x');
  host.page_answers = {' '};
  Run();
  ASSERT_EQ(host.box_at_prompt.size(), 1u);
  // "musst" is one letter longer than "mußt", so one of the two blanks before the border goes and
  // the box keeps its width.
  EXPECT_EQ(host.box_at_prompt[0], Blanks(16) + "║ Wenn Du auf Einzelblätter druckst, musst Du ║░░");
  // The setting is global, and other tests in this program expect the older spelling.
  SchoolTexts = false;
}

}  // namespace
}  // namespace printing_test
