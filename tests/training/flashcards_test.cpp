// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "memory/memory.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "training/training.h"
#include "vocab/vocab_list.h"

namespace {

class FlashcardsTest : public ::testing::Test {
 protected:
  FlashcardsTest() {
    ClearVocabList();
    CurrentLanguage = kEnglish;
    CurrentFileName = "TIERE.WFK";
    RandSeed(4711);
  }

  static void Load(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Cleared first so that a shorter list leaves no entries of a longer one behind.
    ClearVocabList();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      VocabList.Foreign[i] = VocabText(Cp(entries[i].first));
      VocabList.German[i] = VocabText(Cp(entries[i].second));
    }
  }

  // Runs the flashcards; true when they returned, false when they still waited for a key.
  bool Run(int direction) {
    // HostExit is not caught here, so a program that ends itself is not taken for either result.
    try {
      Flashcards(direction);
      return true;
    } catch (const HostStopped&) {
      return false;
    }
  }

  // Keys typed one at a time, 100 ms apart, as a user would: none is read away with the one before.
  void Type(const std::string& keys) {
    for (char c : keys) host.After(100).Key(static_cast<std::uint8_t>(c));
  }

  bool HomeShown() const { return host.RowUtf8(15).find("Vokabeln abfragen            (2)") != std::string::npos; }
  std::string Trimmed(int row) const {
    std::string s = host.Row(row);
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
  }

  TestHost host;
};

TEST_F(FlashcardsTest, QuestionFirstThenTheAnswerOnAKey) {
  Load({{"dog", "Hund"}, {"cat", "Katze"}});
  ASSERT_FALSE(Run(1));  // waits at the first question
  int shown = CurrentEntry;
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Trimmed(12), std::string(VocabList.German[0].view()));
  EXPECT_EQ(host.Attr(1, 12), 112);
  EXPECT_EQ(host.Row(17), std::string(80, '\xDB'));  // the empty band for the answer
  EXPECT_EQ(host.TextAt(27, 22, 25), Cp(" Noch   2 Vokabel(n) ... "));
  EXPECT_EQ(host.TextAt(29, 23, 25), std::string(25, '\xB0'));
  EXPECT_EQ(host.TextAt(20, 3, 41), Cp("╔═══════════════════════════════════════╗"));
  EXPECT_EQ(host.TextAt(20, 7, 41), Cp("║           [A]utomatik: AUS            ║"));
  EXPECT_EQ(host.Char(61, 8), 0xB0);
  EXPECT_EQ(host.Attr(61, 8), 7);
  EXPECT_EQ(AnswerSide, Side::Foreign);
}

TEST_F(FlashcardsTest, AnyKeyRevealsAndTheNextKeyMovesOn) {
  Load({{"dog", "Hund"}, {"cat", "Katze"}});
  host.Key('x');
  ASSERT_FALSE(Run(1));  // waits at the first answer
  EXPECT_EQ(Trimmed(17), std::string(VocabList.Foreign[0].view()));
  EXPECT_EQ(host.Attr(1, 17), 112);
  EXPECT_EQ(host.TextAt(24, 14, 32), Cp(" Die richtige Übersetzung wäre: "));
  EXPECT_EQ(host.TextAt(26, 15, 32), std::string(32, '\xB0'));
  EXPECT_EQ(host.Attr(26, 15), 7);
}

TEST_F(FlashcardsTest, SecondCardClearsTheRevealAndCountsDown) {
  Load({{"dog", "Hund"}, {"cat", "Katze"}});
  Type("xy");
  ASSERT_FALSE(Run(2));
  EXPECT_EQ(CurrentEntry, 1);
  EXPECT_EQ(Trimmed(12), std::string(VocabList.Foreign[1].view()));
  EXPECT_EQ(AnswerSide, Side::German);
  EXPECT_EQ(host.Row(17), std::string(80, '\xDB'));
  EXPECT_EQ(host.TextAt(24, 14, 32), std::string(32, '\xB0'));
  EXPECT_EQ(host.Attr(26, 15), 112);
  EXPECT_EQ(host.TextAt(27, 22, 25), Cp(" Noch   1 Vokabel(n) ... "));
}

TEST_F(FlashcardsTest, OneEntryThenTheGoodbye) {
  Load({{"dog", "Hund"}});
  Type("xy");
  // The home screen overwrites the goodbye before Flashcards returns, so row 15 is caught at the
  // start of each pause.
  host.capture_row = 15;
  host.SetPointerLevel(0);
  EXPECT_TRUE(Run(1));
  EXPECT_TRUE(host.PointerVisible());
  ASSERT_FALSE(host.frames.empty());
  EXPECT_EQ(host.frames.back().substr(25, 28), " Okay!? That's all for now. ");
  EXPECT_TRUE(HomeShown());
}

TEST_F(FlashcardsTest, FrenchGoodbyeLastsEighteenHundredMs) {
  CurrentLanguage = kFrench;
  Load({{"chien", "Hund"}});
  Type("x");
  host.At(5000).Key('y');
  host.capture_row = 15;
  EXPECT_TRUE(Run(1));
  ASSERT_FALSE(host.frames.empty());
  EXPECT_EQ(host.frames.back().substr(25, 28), "   D'accord?! C'est tout.   ");
  EXPECT_EQ(host.now_ms, 5000u + 1800u);
}

TEST_F(FlashcardsTest, SeventhEntryHalfEmptyGivesSixCardsAndNoZeroCounter) {
  Load({{"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}, {"a4", "b4"}, {"a5", "b5"}, {"a6", "b6"}, {"a7", ""}, {"a8", "b8"}});
  // Six full entries come before the gap and take two keys each; eleven keys leave the twelfth,
  // the one that would end the run, outstanding.
  Type(std::string(11, 'k'));
  ASSERT_FALSE(Run(1));  // eleven keys: still at the sixth answer
  EXPECT_EQ(CurrentEntry, 5);
  EXPECT_EQ(host.TextAt(27, 22, 25), Cp(" Noch   1 Vokabel(n) ... "));
  EXPECT_EQ(VocabList.Foreign[6], "a7");  // the half-empty entry and the rest stay behind
  EXPECT_EQ(VocabList.Foreign[7], "a8");

  Load({{"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}, {"a4", "b4"}, {"a5", "b5"}, {"a6", "b6"}, {"a7", ""}, {"a8", "b8"}});
  // The host and its clock carry on from the stopped run, but its script is used up, so these
  // twelve keys are all there is.
  Type(std::string(12, 'k'));
  EXPECT_TRUE(Run(1));
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_TRUE(HomeShown());
}

TEST_F(FlashcardsTest, EmptyListShowsNoCard) {
  host.capture_row = 22;
  EXPECT_TRUE(Run(1));
  for (const std::string& frame : host.frames) EXPECT_EQ(frame.find(" Noch "), std::string::npos);
  EXPECT_EQ(host.now_ms, 1800u);  // nothing but the goodbye
  EXPECT_TRUE(HomeShown());
}

TEST_F(FlashcardsTest, EscAtEitherWaitLeavesAtOnce) {
  Load({{"dog", "Hund"}, {"cat", "Katze"}});
  host.Key(keys::Esc);
  EXPECT_TRUE(Run(1));
  EXPECT_TRUE(HomeShown());

  Load({{"dog", "Hund"}, {"cat", "Katze"}});
  Type("x\x1b");
  EXPECT_TRUE(Run(1));
  EXPECT_TRUE(HomeShown());
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(FlashcardsTest, AnExtendedKeyIsOneKeyPress) {
  Load({{"dog", "Hund"}, {"cat", "Katze"}});
  host.ExtKey(keys::F1);  // F1
  ASSERT_FALSE(Run(1));
  EXPECT_EQ(CurrentEntry, 0);
  EXPECT_EQ(Trimmed(17), std::string(VocabList.Foreign[0].view()));
}

TEST_F(FlashcardsTest, KeysTypedAheadCountAsOne) {
  Load({{"dog", "Hund"}, {"cat", "Katze"}});
  host.TypeAhead("xyz");
  ASSERT_FALSE(Run(1));  // all three taken at the question: waits at the first answer
  EXPECT_EQ(CurrentEntry, 0);
  EXPECT_EQ(Trimmed(17), std::string(VocabList.Foreign[0].view()));
}

TEST_F(FlashcardsTest, AToggleRewritesTheBoxBothWays) {
  Load({{"dog", "Hund"}, {"cat", "Katze"}});
  Type("aA");  // on at the first question, off again at the first answer
  ASSERT_FALSE(Run(1));
  // Both keys also do their usual work, so the second card is on show, and with the mode off it
  // waits for a key.
  EXPECT_EQ(CurrentEntry, 1);
  EXPECT_EQ(host.TextAt(22, 4, 37), Cp("Übersetze die Vokabel und drücke dann"));
  // The trailing blanks matter: the automatic text is longer and has to be wiped.
  EXPECT_EQ(host.TextAt(22, 5, 37), "eine Taste ([ESC) zum Abbrechen).    ");
  EXPECT_EQ(host.TextAt(45, 7, 3), "AUS");
  EXPECT_EQ(host.Attr(45, 7), 112);
}

// The box as the first automatic pause shows it, one row per run.
TEST_F(FlashcardsTest, AutomaticModeBoxTexts) {
  const std::pair<int, std::string> rows[] = {
      {4, Cp("║ Übersetze die Vokabel und warte dann  ║")},
      {5, Cp("║ einen Augenblick. ([ESC]=Abbrechen)   ║")},
      {7, Cp("║           [A]utomatik: EIN            ║")},
  };
  for (const auto& [row, text] : rows) {
    Load({{"dog", "Hund"}, {"cat", "Katze"}});
    // The host lives on through all three runs, so old frames go first; otherwise front would be
    // the row recorded by the run before.
    host.frames.clear();
    host.capture_row = row;
    // One key is enough: from then on pauses replace the waits and the run ends on its own.
    host.Key('a');
    ASSERT_TRUE(Run(1));
    ASSERT_FALSE(host.frames.empty());
    // Index 19 is column 20, the left edge of the box, which is 41 cells wide.
    EXPECT_EQ(host.frames.front().substr(19, 41), text) << row;
  }
}

// Two cards of a ten-letter German and a five-letter foreign side. A at the first question at
// 1000 ms: the answer at once and 90 * 5 + 2200 = 2650 ms, then the second question for
// 88 * 10 + 60 * 5 + 2100 = 3280 ms, its answer for 2650 ms, the goodbye for 1800 ms.
class FlashcardPausesTest : public FlashcardsTest {
 protected:
  FlashcardPausesTest() { Load({{"baths", "Schwimmbad"}, {"spuds", "Kartoffeln"}}); }
  static constexpr std::uint64_t kToggled = 1000;
  // In numbers: 1000 + 2650 = 3650, + 3280 = 6930, + 2650 = 9580, and with the goodbye the run
  // ends at 11380.
  static constexpr std::uint64_t kFirstAnswerEnds = kToggled + 2650;
  static constexpr std::uint64_t kSecondQuestionEnds = kFirstAnswerEnds + 3280;
  static constexpr std::uint64_t kSecondAnswerEnds = kSecondQuestionEnds + 2650;
};

TEST_F(FlashcardPausesTest, WholeRunInVirtualTime) {
  host.At(kToggled).Key('a');
  host.capture_row = 12;
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(host.now_ms, kSecondAnswerEnds + 1800);
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(FlashcardPausesTest, EscDuringTheQuestionPauseIsTakenWhenItEnds) {
  host.At(kToggled).Key('a').At(kFirstAnswerEnds + 100).Key(keys::Esc);
  host.capture_row = 17;
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(host.now_ms, kSecondQuestionEnds);
  EXPECT_TRUE(HomeShown());
  // The second answer was never revealed: the last pause still showed the empty band.
  ASSERT_FALSE(host.frames.empty());
  EXPECT_EQ(host.frames.back(), std::string(80, '\xDB'));
}

TEST_F(FlashcardPausesTest, EscDuringTheAnswerPauseIsTakenWhenItEnds) {
  host.At(kToggled).Key('a').At(kSecondQuestionEnds + 10).Key(keys::Esc);
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(host.now_ms, kSecondAnswerEnds);
  EXPECT_TRUE(HomeShown());
}

TEST_F(FlashcardPausesTest, NoPauseWhileTheAutomaticModeIsOff) {
  // Four keys serve two cards. The last comes at 9000 ms and just the 1800 ms goodbye follows; a
  // pause after it would push the end past 10800.
  host.At(kToggled).Key('x').At(5000).Key('y').At(7000).Key('z').At(9000).Key('w');
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(host.now_ms, 9000u + 1800u);
}

TEST_F(FlashcardsTest, MixedDirectionDrawsTheShownSidePerCard) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 20; ++i) entries.push_back({Cat("f", std::to_string(i)), Cat("g", std::to_string(i))});
  Load(entries);
  host.Key('a');
  host.capture_row = 12;
  ASSERT_TRUE(Run(3));
  int german = 0, foreign = 0;
  for (const std::string& frame : host.frames) {
    std::size_t at = frame.find_first_not_of(' ');
    // Frames whose row 12 is blank or background fill show no card and are left out.
    if (at == std::string::npos || frame[at] == '\xB0') continue;
    (frame[at] == 'g' ? german : foreign) += 1;
  }
  // The fixed seed makes these counts repeat; more than 3 on each side rules out one direction
  // kept for the whole run.
  EXPECT_GT(german, 3);
  EXPECT_GT(foreign, 3);
}

// The memory: a run of cards is noted, and with the setting the due cards come first.
TEST_F(FlashcardsTest, TheRunIsRememberedAndDueCardsComeFirst) {
  ScratchDir dir;
  WriteFileBytes("TIERE.WFK", "Englische Vokabeln.\r\n");
  MemoryDirectory = Str(std::string_view((dir.path() / "state").string()));
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 8; ++i) entries.push_back({Cat("f", std::to_string(i)), Cat("g", std::to_string(i))});
  Load(entries);
  // f5 was answered wrong; every other card is in box 5 and was seen today.
  OpenLessonMemory();
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < (i == 5 ? 1 : 5); ++k) NoteAnswer(i, i == 5 ? AnswerOutcome::Wrong : AnswerOutcome::Right, 1);
  CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
  host.SetDate(host.date.year, host.date.month, host.date.day + 1, (host.date.weekday + 1) % 7);
  DueFirstOrder = true;
  Load(entries);
  host.Key(keys::Esc);
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(VocabList.Foreign[0], "f5");  // the first card shown; the rest stay shuffled behind it
  EXPECT_EQ(CurrentEntry, 0);
  LessonMemory m;
  std::string file = (dir.path() / "state").string() + "/" +
                     std::string(MemoryFileName(std::filesystem::canonical("TIERE.WFK").string()).view());
  ASSERT_TRUE(ParseMemoryText(ReadFileBytes(file).value_or(""), m));
  ASSERT_EQ(m.runCount, 1);  // Esc before the first answer was shown: no run of cards noted

  Load(entries);
  Type("xx");
  host.After(100).Key(keys::Esc);
  ASSERT_TRUE(Run(2));
  ASSERT_TRUE(ParseMemoryText(ReadFileBytes(file).value_or(""), m));
  ASSERT_EQ(m.runCount, 2);
  EXPECT_EQ(m.runs[1].kind, RunKind::Flashcards);
  EXPECT_EQ(m.runs[1].direction, 2);
  EXPECT_EQ(FindEntry(m, "f5", "g5")->box, 1);  // cards judge nothing
}

}  // namespace
