// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabulary test sheet, compared byte for byte with the stream its rules give.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "memory/memory.h"
#include "printing/printing.h"
#include "printing/printing_support.h"
#include "screen/keys.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "training/training.h"

namespace printing_test {
namespace {

// Builds the expected stream from the first blank to the point where the words start. The title is
// centred by a printer command, whereas the list printout pads its remarks with blanks.
std::string SheetBefore(const std::string& font = Font("", false)) {
  std::string s = Cat(" ", Opening(font), CrLf(7));
  s += Bytes({27, 'a', 1}) + Cp("╒═════════════╕") + CrLf() + Cp("│ Vokabeltest │") + CrLf() + Cp("╘═════════════╛") +
       CrLf();
  // The reset ends the centring of the title, but it also clears the font, which is therefore sent
  // again before double height and bold are switched on for the name line.
  s += Bytes({27, '@', 19, 17}) + font + Bytes({27, 'w', 1, 27, 'E'}) + CrLf(3);
  const std::string on = Bytes({27, '-', 1}), off = Bytes({27, '-', 0});
  // The fields to fill in are underlined blanks. Labels and fields add up to 6 + 32 + 9 + 17 + 8 +
  // 6 = 78 columns, which fits a line of 80. The last field leaves the underline on.
  s += "Name: " + on + Blanks(32) + off + "  Datum: " + on + Blanks(17) + off + "  Note: " + on + Blanks(6) + CrLf();
  // The underline left on above ends here, after the line ends, together with double height and
  // bold.
  s += CrLf(4) + Bytes({27, 'w', 0, 27, '-', 0, 27, 'F'});
  return s;
}

// The three line ends after the dash leave room to write the answer. Unlike the list, the sheet
// has no colour commands.
std::string SheetWords(const std::vector<std::string>& words) {
  std::string s;
  for (const auto& w : words) s += w + " - " + CrLf(3);
  return s;
}

// The wish is centred, double height and bold. No font follows the reset, since no more text is
// printed.
std::string SheetAfter(const std::string& wish) {
  return Bytes({27, 'a', 1}) + CrLf() + Bytes({27, 'w', 1, 27, 'E'}) + CrLf() + wish + CrLf() +
         Bytes({27, '@', 19, 17}) + CrLf(18);
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// The sides are copied into strings, so a result keeps its order when the list is shuffled or
// loaded again afterwards.
Entries ListNow(int slots) {
  Entries e;
  for (int i = 0; i < slots; ++i)
    e.emplace_back(std::string(VocabList.Foreign[i].view()), std::string(VocabList.German[i].view()));
  return e;
}

// Clearing first matters when a shorter list follows a longer one, whose last entries would
// otherwise stay behind it.
void Load(const Entries& entries) {
  ClearVocabList();
  for (std::size_t i = 0; i < entries.size(); ++i) SetEntry(static_cast<int>(i), entries[i].first, entries[i].second);
}

// Slot i holds "word" and "Wort" with the number i + 1.
Entries Numbered(int n) {
  Entries e;
  for (int i = 1; i <= n; ++i) e.emplace_back("word" + std::to_string(i), "Wort" + std::to_string(i));
  return e;
}

// Direction 1 shows the German side and 2 the foreign side. The shuffle changes the list itself,
// so the tests read the printed order from VocabList after the call.
class TestSheetTest : public PrintingTest {
 protected:
  void Run(int direction) {
    try {
      PrintTestSheet(direction);
    } catch (const HostStopped& s) {
      FAIL() << "the printout waited for input at " << s.at_ms << " ms\n" << host.ScreenDump();
    }
  }
};

TEST_F(TestSheetTest, FewerThanTenEntriesAllPrintedInShuffledOrder) {
  Entries original = Numbered(6);
  Load(original);
  // A fixed seed makes the order repeatable, so the shuffles can be run again at the end and
  // compared.
  RandSeed(77);
  host.After(5).Key('x');
  Run(1);
  Entries after = ListNow(6);
  // The shuffle may change the order but must not lose, double or mismatch a pair.
  EXPECT_TRUE(std::is_permutation(after.begin(), after.end(), original.begin(), original.end()));
  std::vector<std::string> german;
  for (const auto& e : after) german.push_back(e.second);
  EXPECT_EQ(host.printer.sent, SheetBefore() + SheetWords(german) + SheetAfter("GOOD LUCK!"));
  EXPECT_FALSE(host.printer.open);
  EXPECT_TRUE(host.HomeShown());

  // The order printed is that of three shuffles from the same seed.
  Load(original);
  RandSeed(77);
  for (int i = 0; i < 3; ++i) ShuffleList();
  EXPECT_EQ(ListNow(6), after);
}

TEST_F(TestSheetTest, TenWordsAtMostAndTheShownSideByDirection) {
  for (int direction : {kGermanToForeign, kForeignToGerman}) {
    PrintHost h;
    Load(Numbered(14));
    h.After(5).Key('x');
    PrintTestSheet(direction);
    std::vector<std::string> words;
    // The ten words are the first ten slots after the shuffle; the other four entries do not
    // appear.
    for (int i = 0; i < 10; ++i)
      words.emplace_back(direction == kGermanToForeign ? VocabList.German[i].view() : VocabList.Foreign[i].view());
    EXPECT_EQ(h.printer.sent, SheetBefore() + SheetWords(words) + SheetAfter("GOOD LUCK!")) << direction;
  }
}

// With a single entry the shuffle changes nothing, so the words can be written down in advance. An
// empty list still gives one line, a dash with an empty word in front.
TEST_F(TestSheetTest, OneEntryAndEmptyList) {
  struct Case {
    Entries list;
    int direction;
    std::vector<std::string> words;
  } cases[] = {
      {{{"the only one", "das einzige"}}, 1, {"das einzige"}},
      {{{"the only one", "das einzige"}}, 2, {"the only one"}},
      {{}, 1, {""}},
      {{}, 2, {""}},
  };
  for (const auto& c : cases) {
    PrintHost h;
    Load(c.list);
    h.After(5).Key('x');
    PrintTestSheet(c.direction);
    EXPECT_EQ(h.printer.sent, SheetBefore() + SheetWords(c.words) + SheetAfter("GOOD LUCK!"))
        << c.list.size() << " entries, direction " << c.direction;
  }
}

// The words are the entries the quiz asks: the slots from the first empty side on are none.
TEST_F(TestSheetTest, WordsEndWithTheEntries) {
  Load({{"a", "A"}, {"b", "B"}, {"c", "C"}, {"only foreign", ""}, {"", "nur deutsch"}, {"", ""}, {"never", "nie"}});
  host.After(5).Key('x');
  Run(1);
  std::vector<std::string> words;
  // Read after the run, because the first three slots have been shuffled among themselves by then.
  for (int i = 0; i < 3; ++i) words.emplace_back(VocabList.German[i].view());
  EXPECT_EQ(VocabList.Foreign[3], "only foreign");  // not shuffled in among the entries
  EXPECT_EQ(host.printer.sent, SheetBefore() + SheetWords(words) + SheetAfter("GOOD LUCK!"));
}

// The sheet uses the same random generator for the order and for the sides, so the expected words
// follow from repeating its draws in the same sequence.
TEST_F(TestSheetTest, MixedDirectionDrawsTheSideForEachWord) {
  bool mixedSheet = false;
  // One seed could draw the same side ten times, which is no error. It is enough that one of the
  // six sheets shows both sides.
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    PrintHost h;
    Entries original = Numbered(10);
    Load(original);
    RandSeed(seed);
    h.After(5).Key('x');
    PrintTestSheet(kMixedDirection);
    Entries printedOrder = ListNow(10);
    // The same generator run again: three shuffles, then one draw per word (0 German, 1 foreign).
    Load(original);
    RandSeed(seed);
    for (int i = 0; i < 3; ++i) ShuffleList();
    // Equal order confirms that the generator has been brought to the point where the printout
    // began drawing sides; otherwise the draws below would mean nothing.
    ASSERT_EQ(ListNow(10), printedOrder);
    std::vector<std::string> words;
    int german = 0;
    for (const auto& e : printedOrder) {
      bool g = Random(2) == 0;
      german += g ? 1 : 0;
      words.push_back(g ? e.second : e.first);
    }
    mixedSheet |= german > 0 && german < 10;
    EXPECT_EQ(h.printer.sent, SheetBefore() + SheetWords(words) + SheetAfter("GOOD LUCK!")) << "seed " << seed;
  }
  EXPECT_TRUE(mixedSheet);
}

// Only English has its own wish among these cases; with no language set the sheet falls back to
// the French one.
TEST_F(TestSheetTest, ClosingWishByLanguage) {
  struct Case {
    Language language;
    const char* wish;
  } cases[] = {{kEnglish, "GOOD LUCK!"}, {kFrench, "BONNE CHANCE!"}, {kNoLanguage, "BONNE CHANCE!"}};
  for (auto c : cases) {
    PrintHost h;
    Load({{"x", "y"}});
    CurrentLanguage = c.language;
    h.After(5).Key('x');
    PrintTestSheet(kForeignToGerman);
    EXPECT_EQ(h.printer.sent, SheetBefore() + SheetWords({"x"}) + SheetAfter(c.wish)) << int(c.language);
  }
}

TEST_F(TestSheetTest, FileTargetAndFonts) {
  struct Case {
    std::initializer_list<const char*> args;
    std::string font;
  } cases[] = {
      {{"/tmp/test.prn"}, Bytes({27, 'x', 1})},
      {{"/tmp/test.prn", "NO"}, ""},
      {{"/tmp/test.prn", "2"}, Bytes({27, 'k', '2', 27, 'x', 1})},
  };
  for (const auto& c : cases) {
    PrintHost h;
    SetCommandLine(c.args);
    Load({{"x", "y"}});
    h.After(5).Key('x');
    PrintTestSheet(kForeignToGerman);
    EXPECT_EQ(h.printer.target, "/tmp/test.prn");
    EXPECT_EQ(h.printer.sent, SheetBefore(c.font) + SheetWords({"x"}) + SheetAfter("GOOD LUCK!"))
        << PrinterTypeface().view();
    EXPECT_EQ(h.MessageAt(" "), "Druckversuch nach: /tmp/test.prn");
    // Unlike the list printout, the sheet does not name its target again once printing has begun.
    EXPECT_EQ(h.MessageAt(Bytes({27, '@'})), "Im Druck...");
  }
}

TEST_F(TestSheetTest, EscAtTheFirstPromptSendsAndShufflesNothing) {
  Entries original = Numbered(8);
  Load(original);
  host.After(5).Key(keys::Esc);
  Run(1);
  EXPECT_EQ(host.printer.opens, 0);
  EXPECT_TRUE(host.printer.sent.empty());
  // The shuffle comes after the prompt, so Esc leaves the order of the list as it was.
  EXPECT_EQ(ListNow(8), original);
  EXPECT_TRUE(host.HomeShown());
}

TEST_F(TestSheetTest, BoxesOnScreen) {
  Load(Numbered(3));
  host.After(5).Key('x');
  Run(1);
  const std::vector<std::string> ask = AskBoxRows(12, {
                                                          "Bitte bereite Deinen EPSON-kompatiblen     ",
                                                          "Drucker jetzt auf den Ausdruck des Vokabel-",
                                                          "tests vor. Drücke [ESC] zum Abbrechen      ",
                                                          "oder eine andere Taste, um den Ausdruck    ",
                                                          "zu starten.                                ",
                                                      });
  ASSERT_EQ(host.rows_at_open.size(), 25u);
  EXPECT_EQ(std::vector<std::string>(host.rows_at_open.begin() + 10, host.rows_at_open.begin() + 18), ask);
  // By the first reset the question in the box has given way to the text shown during printing.
  EXPECT_EQ(host.RowAt(Bytes({27, '@'}), 14), Blanks(12) + "║ ausgedruckt.                                ║░░");
}

// A rendered target's box names the file or the queue, where and as large as the printer's box.
TEST_F(TestSheetTest, BoxForARenderedTargetNamesIt) {
  Load(Numbered(3));
  CurrentFileName = "LEKTION.WFK";
  host.printer.form = PrinterForm::PdfQueue;
  host.printer.form_name = "buero";
  host.After(5).Key('x');
  Run(1);
  const std::vector<std::string> ask = AskBoxRows(12, {
                                                          "Der Vokabeltest wird an den Drucker        ",
                                                          "buero                                      ",
                                                          "geschickt. Drücke [ESC] zum Abbrechen      ",
                                                          "oder eine andere Taste, um den Ausdruck zu ",
                                                          "starten.                                   ",
                                                      });
  ASSERT_EQ(host.rows_at_open.size(), 25u);
  EXPECT_EQ(std::vector<std::string>(host.rows_at_open.begin() + 10, host.rows_at_open.begin() + 18), ask);
  EXPECT_EQ(host.printer.heading, "Vokabeltest aus LEKTION.WFK");
  EXPECT_FALSE(host.printer.numbered);
}

// A lesson chosen under the alias of a long name is named by the long name, in code page 437.
TEST_F(TestSheetTest, HeadingNamesTheLessonByItsLongName) {
  Load(Numbered(3));
  CurrentFileName = "LEKTIO~1.WFK";
  HoldCurrentFile("Lektion fünf – Schule.wfk");
  host.printer.form = PrinterForm::PdfFile;
  host.After(5).Key('x');
  Run(1);
  // The ü exists in code page 437 and is kept; the long dash does not and becomes a question mark.
  // The alias in CurrentFileName does not appear.
  EXPECT_EQ(host.printer.heading, Cp("Vokabeltest aus Lektion fünf ? Schule.wfk"));
}

// The answer key follows the sheet after a form feed: the same words in the same order, each with
// its answer in bold; without the setting the sheet ends as before.
TEST_F(TestSheetTest, AnswerKeyAfterAFormFeed) {
  Load(Numbered(3));
  CurrentFileName = "LEKTION.WFK";
  AnswerKeyWanted = true;
  host.After(5).Key('x');
  Run(2);
  // Sheet and key are both built from this one order, so a further shuffle between them would show
  // up as a difference.
  Entries shuffled = ListNow(3);
  std::vector<std::string> shown;
  for (const auto& e : shuffled) shown.push_back(e.first);
  std::string sheet = SheetBefore() + SheetWords(shown) + SheetAfter("GOOD LUCK!");
  // After the form feed the page sets itself up from scratch, with reset, font, double height and
  // bold, and does not rely on the state the sheet left behind.
  std::string key = Cat("\f", Bytes({27, '@', 19, 17, 27, 'x', 1, 27, 'w', 1, 27, 'E'}), CrLf(7), Bytes({27, 'a', 1}));
  key += Cp("╒══════════════╕") + CrLf() + Cp("│ Lösungsblatt │") + CrLf() + Cp("╘══════════════╛") + CrLf();
  // The lesson's file name stands under the title, still centred, double height and bold; the
  // reset after it ends all three for the answers.
  key += CrLf(2) + "LEKTION.WFK" + CrLf() + Bytes({27, '@', 19, 17, 27, 'x', 1}) + CrLf(4);
  for (const auto& e : shuffled) key += e.first + " - " + Bytes({27, 'E'}) + e.second + Bytes({27, 'F'}) + CrLf(3);
  key += Bytes({27, '@', 19, 17}) + CrLf(18);
  EXPECT_EQ(host.printer.sent, sheet + key);
}

// testblatt = schwierige: the ten words are the weakest of the lesson's memory.
TEST_F(TestSheetTest, WithTheSettingTheWeakestWordsArePrinted) {
  ScratchDir dir;
  WriteFileBytes("L.WFK", "Englische Vokabeln.\r\n");
  CurrentFileName = "L.WFK";
  MemoryDirectory = Str(std::string_view((dir.path() / "state").string()));
  Load(Numbered(30));
  OpenLessonMemory();
  // All 30 words are first answered correctly, so the wrong answers that follow are the only
  // difference between them. Index 17 is wrong twice, 4 and 25 once; as the names count from 1,
  // these are word18, word5 and word26.
  for (int i = 0; i < 30; ++i) NoteAnswer(i, AnswerOutcome::Right, 1);
  for (int i : {4, 17, 25}) NoteAnswer(i, AnswerOutcome::Wrong, 2);
  NoteAnswer(17, AnswerOutcome::Wrong, 2);
  CloseLessonMemory(RunKind::Quiz, kGermanToForeign);

  for (bool hardest : {false, true}) {
    SCOPED_TRACE(hardest);
    HardestTestSheet = hardest;
    PrintHost h;
    // Loaded again because the previous sheet has changed the order of the list.
    Load(Numbered(30));
    h.After(5).Key('x');
    PrintTestSheet(kForeignToGerman);
    std::size_t w18 = h.printer.sent.find("word18 - "), w5 = h.printer.sent.find("word5 - "),
                w26 = h.printer.sent.find("word26 - ");
    // Without the setting the ten words are drawn by chance, so nothing can be expected of these
    // three.
    if (hardest) {
      // word18 was wrong twice; word5 and word26 once; all other words were right.
      ASSERT_NE(w18, std::string::npos);
      ASSERT_NE(w5, std::string::npos);
      ASSERT_NE(w26, std::string::npos);
      // word5 and word26 have the same record, so their order is left open; only word18 must come
      // before both.
      EXPECT_LT(w18, w5);
      EXPECT_LT(w18, w26);
      EXPECT_EQ(VocabList.Foreign[0], "word18");
    }
    // Ten words either way.
    std::size_t count = 0;
    // A dash between two blanks occurs only after a word: in the underline commands the dash
    // follows the escape byte. The number of matches is thus the number of words.
    for (std::size_t at = h.printer.sent.find(" - "); at != std::string::npos; at = h.printer.sent.find(" - ", at + 1))
      ++count;
    EXPECT_EQ(count, 10u);
  }
}

}  // namespace
}  // namespace printing_test
