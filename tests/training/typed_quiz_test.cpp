// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "memory/memory.h"
#include "screen/screen.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "training/matching.h"
#include "training/results.h"
#include "training/training.h"
#include "vocab/vocab_list.h"

namespace {

// A test host with a learner at the keyboard: whenever the quiz waits with nothing typed, the
// learner looks at the screen and reacts as a user would, and notes what it saw.
class LearnerHost : public TestHost {
 public:
  // The keys typed for a shown word at attempt 1 or 2 of a pass (Enter included). By default the
  // learner knows every word and types the other side of the entry exactly.
  std::function<std::string(int pass, const std::string& shown, int attempt)> answer;
  std::string noticeKeys = " ";  // typed at a notice that waits for a key
  bool noticeRightClick = false;  // or a right click there instead
  std::string resultKeys = " ";  // typed at the result screen
  bool stop = false;  // set to let the quiz wait for good (it then stops the run)

  // One record per first attempt. The strings in box are whole screen rows, so index i is column i
  // + 1: box[1].substr(5, 5) reads columns 6 to 10 of row 20. barAttr[0] belongs to column 16,
  // where the bar begins.
  struct Question {
    int pass;
    std::string shown;  // code page 437, as on row 9
    std::string label;  // row 9's label
    std::string box[3];  // rows 19 to 21 of the statistics box when the question was asked
    std::uint8_t barAttr[50];
    std::string top;  // row 2, where the praise of the entry before stood
  };
  // A question is appended before its answer is asked for, so inside the answer callback size()
  // already counts the current one: size() == 2 means that the second question is on the screen.
  std::vector<Question> questions;
  std::vector<std::string> secondAttemptFields;  // what the field held when attempt 2 began
  std::vector<std::string> notices;  // rows 2 to 4 of every notice, joined by '|'
  std::vector<std::string> results;  // row 4 of every result screen
  std::vector<std::string> resultGrades;  // the grade text of every result screen
  std::vector<unsigned> delays;
  struct Praise {
    std::string text;
    std::uint8_t attr;
    std::string shadow;
    std::uint8_t shadowAttr;
  };
  std::vector<Praise> praises;  // what the 1100 ms pauses showed at column 36, row 2

  // Read with operator[], which adds an empty string for a text it does not hold; the default
  // learner then types nothing but Enter, which is an empty answer.
  std::map<std::string, std::string> otherSide;  // every side of the list as loaded -> the other

  // Has to run before the quiz, because a right answer overwrites both sides of its entry with
  // KnownMarker and the pair could no longer be read back. Load calls it after filling the list.
  // The map is not cleared, so pairs from an earlier Load remain.
  void Learn() {
    for (int i = 0; i < kVocabSlots; ++i) {
      std::string f(VocabList.Foreign[i].view()), g(VocabList.German[i].view());
      // An entry with one empty side has no answer to learn.
      if (f.empty() || g.empty()) continue;
      otherSide[f] = g;
      otherSide[g] = f;
    }
  }

  bool KeyWaiting() override {
    // React runs at the 51st poll in a row that finds nothing typed or scripted. ReadKey and Delay
    // set the count back to zero, so a few stray polls while the quiz is still working do not make
    // the learner answer a screen that is only half drawn.
    if (keys.empty() && ScriptDone() && !stop && ++idle_polls_ > 50) {
      idle_polls_ = 0;
      React();
    }
    // The base class is asked after React, so keys that were just typed can be reported by this
    // same poll.
    return TestHost::KeyWaiting();
  }
  std::uint8_t ReadKey() override {
    idle_polls_ = 0;
    return TestHost::ReadKey();
  }
  void Delay(unsigned ms) override {
    idle_polls_ = 0;
    delays.push_back(ms);
    // Taken before the base class handles the pause, while the praise is still up: its text starts
    // at column 36 of row 2, its shadow two columns further right and one row lower.
    if (ms == 1100) praises.push_back({TextAt(36, 2, 10), Attr(36, 2), TextAt(38, 3, 10), Attr(38, 3)});
    TestHost::Delay(ms);
  }

  int Pass() const {
    std::string title = Row(18);
    // The searched text is 18 characters long, so the number starts at at + 18, and stoi stops at
    // the bracket behind it: "(Abfragedurchgang: 2)" gives 2. Without the title the pass is 0.
    std::size_t at = title.find("Abfragedurchgang: ");
    return at == std::string::npos ? 0 : std::stoi(title.substr(at + 18));
  }

 private:
  // Tells the screens apart by fixed positions: the result screen by row 2, a notice by the key
  // prompt on row 4, a question by its label on row 11. The notice is tested before the label
  // because it lies on other rows, so the label may still be visible below it. A screen that fits
  // none of these gets no keys, and the polls are counted anew.
  void React() {
    if (Row(2).find("ABFRAGE-BEWERTUNG/STATISTIK") != std::string::npos) {
      results.push_back(Trim(TextAt(5, 4, 70)));
      resultGrades.push_back(Trim(TextAt(57, 11, 20)));
      Keys(resultKeys);
      return;
    }
    // The panel that offers a second attempt covers just rows 2 and 3, so it has no prompt here
    // and the code goes on to the label on row 11.
    std::string row4 = Row(4);
    if (row4.find(Cp("Drücke eine Taste...")) != std::string::npos ||
        row4.find(Cp("Drücke bitte eine beliebige Taste...")) != std::string::npos) {
      notices.push_back(PanelLine(2) + "|" + PanelLine(3) + "|" + PanelLine(4));
      if (noticeRightClick)
        Click(40, 10, true);
      else
        Keys(noticeKeys);
      return;
    }
    std::string label = TextAt(5, 11, 21);
    std::string shown = Trim(TextAt(27, 9, 49));
    if (label == "2. Eingabeversuch   :") {
      // The field still holds the first answer at this moment. Keys returned for attempt 2 are
      // therefore added to it and do not replace it.
      secondAttemptFields.push_back(Trim(TextAt(27, 11, 49)));
      Keys(Answer(Pass(), shown, 2));
      return;
    }
    if (label == Cp("Deine Übersetzung   :")) {
      Question q{Pass(), shown, TextAt(5, 9, 21), {}, {}, {}};
      // Copied now because the quiz redraws the box as answers come in; the tests look at these
      // copies after the run has ended.
      for (int r = 0; r < 3; ++r) q.box[r] = Row(19 + r);
      for (int c = 0; c < 50; ++c) q.barAttr[c] = Attr(16 + c, 19);
      q.top = Row(2);
      // Must come before the call to Answer, since several callbacks choose their reply by
      // questions.size().
      questions.push_back(q);
      Keys(Answer(q.pass, shown, 1));
    }
  }
  // A text line of a notice panel, without the panel's blocks behind it.
  std::string PanelLine(int row) const {
    // The panel fills the rest of a line with the block character 0xDB. Cutting it off at the end
    // lets a test compare the wording alone.
    std::string s = TextAt(4, row, 74);
    while (!s.empty() && s.back() == '\xDB') s.pop_back();
    return s;
  }
  std::string Answer(int pass, const std::string& shown, int attempt) {
    if (answer) return answer(pass, shown, attempt);
    return otherSide[shown] + "\r";
  }

  int idle_polls_ = 0;
};

class TypedQuizTest : public ::testing::Test {
 protected:
  // The list, the language and the file name are globals shared with the other tests, so they are
  // set afresh here. The fixed seed makes the order of the entries and the other random draws
  // repeatable.
  TypedQuizTest() {
    ClearVocabList();
    CurrentLanguage = kEnglish;
    CurrentFileName = "TIERE.WFK";
    RandSeed(2024);
  }

  void Load(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Removes what the last run left, including entries that were replaced by KnownMarker, so one
    // test can load and run several times.
    ClearVocabList();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      VocabList.Foreign[i] = VocabText(Cp(entries[i].first));
      VocabList.German[i] = VocabText(Cp(entries[i].second));
    }
    host.Learn();
  }
  // Runs the quiz; true when it returned, false when it still waited.
  bool Run(int direction) {
    try {
      // Direction 1 shows the German side and wants the foreign one, 2 is the reverse, and 3 draws
      // the side for each entry.
      TypedQuiz(direction);
      return true;
    } catch (const HostStopped&) {
      // The exception leaves TypedQuiz in the middle of its wait, which is how a test with stop
      // set gets to examine the question screen.
      return false;
    }
  }
  // Row 15 of the home screen carries this menu line, so finding it means that the quiz has gone
  // back there.
  bool HomeShown() const { return host.RowUtf8(15).find("Vokabeln abfragen            (2)") != std::string::npos; }
  // The pauses serve as events: 1100 ms is one praise, 1500 ms is the goodbye.
  int Count(unsigned ms) const { return static_cast<int>(std::count(host.delays.begin(), host.delays.end(), ms)); }
  // Sorted, because the quiz shuffles its entries: tests compare which words were asked in a pass
  // and not in what order.
  std::vector<std::string> Shown(int pass) const {
    std::vector<std::string> v;
    for (const auto& q : host.questions)
      if (q.pass == pass) v.push_back(q.shown);
    std::sort(v.begin(), v.end());
    return v;
  }

  LearnerHost host;
};

const std::vector<std::pair<std::string, std::string>> kAnimals = {
    {"dog", "Hund"}, {"cat", "Katze"}, {"horse", "Pferd"}, {"cow", "Kuh"}, {"bird", "Vogel"},
};

TEST_F(TypedQuizTest, QuizScreenLayout) {
  Load(kAnimals);
  host.stop = true;
  ASSERT_FALSE(Run(1));
  EXPECT_EQ(host.TextAt(3, 6, 5), Cp("╔═[■]"));
  EXPECT_EQ(Utf8(host.TextAt(31, 6, 21)), " ABFRAGE - TIERE.WFK ");
  EXPECT_EQ(host.Attr(31, 6), 112);
  EXPECT_EQ(host.TextAt(5, 15, 75), std::string(75, '\xB0'));
  EXPECT_EQ(host.Attr(5, 15), 7);
  // The row adds up to 80 columns: 2 + 1 + 16 + 41 for the title + 16 + 1 + 3. The frame thus
  // stands at columns 3 and 77.
  EXPECT_EQ(Utf8(host.Row(18)), Utf8(Cp("░░╔") + std::string(16, '\xCD') + " VOKABEL-STATISTIK (Abfragedurchgang: 1) " +
                                     std::string(16, '\xCD') + Cp("╗░░░")));
  // "Richtig" ends at column 12 and three blanks follow, so the 50 cells of the bar take columns
  // 16 to 65; three more blanks put "Falsch" at column 69.
  EXPECT_EQ(Utf8(host.Row(19)), Utf8(Cp("░░║") + "  Richtig" + std::string(3 + 50 + 3, ' ') + "Falsch  " + Cp("║░░░")));
  EXPECT_EQ(host.TextAt(16, 19, 50), std::string(50, ' '));
  EXPECT_EQ(host.Attr(16, 19), 7);
  // Column 66 is the first cell behind the bar and already has the colour of the box.
  EXPECT_EQ(host.Attr(66, 19), 112);
  EXPECT_EQ(host.TextAt(9, 20, 2), "0%");
  EXPECT_EQ(host.TextAt(16, 20, 50), "0%          25%         50%         75%       100%");
  EXPECT_EQ(host.TextAt(72, 20, 2), "0%");
  EXPECT_EQ(host.TextAt(5, 21, 32), "Es werden 5 Vokabeln abgefragt. ");
  EXPECT_EQ(Utf8(host.Row(22)), Utf8(Cp("░░╚") + std::string(73, '\xCD') + Cp("╝░░░")));
  EXPECT_EQ(host.TextAt(5, 23, 75), std::string(75, '\xB0'));
  EXPECT_EQ(host.Attr(79, 19), 7);
  // The question.
  EXPECT_EQ(host.TextAt(5, 9, 21), "Deutsche Vokabel    :");
  EXPECT_EQ(host.TextAt(5, 11, 21), Cp("Deine Übersetzung   :"));
  // Compared with slot 0 as the quiz left it and not with "Hund", because the shuffle decides
  // which entry is asked first.
  EXPECT_EQ(Trim(host.TextAt(27, 9, 49)), std::string(VocabList.German[0].view()));
  EXPECT_EQ(host.Attr(27, 9), 7);
  EXPECT_EQ(host.Attr(75, 11), 7);
  EXPECT_NE(host.RowUtf8(25).find("Übersetze die Vokabel und drücke dann [ENTER]. Drücke [ESC] zum Abbrechen."),
            std::string::npos);
  EXPECT_EQ(host.Attr(40, 25), 7);
  EXPECT_EQ(CurrentEntry, 0);
  EXPECT_EQ(AnswerSide, Side::Foreign);
}

TEST_F(TypedQuizTest, ForeignToGermanShowsTheForeignLabel) {
  Load(kAnimals);
  host.stop = true;
  ASSERT_FALSE(Run(2));
  EXPECT_EQ(host.TextAt(5, 9, 21), "Englische Vokabel   :");
  EXPECT_EQ(Trim(host.TextAt(27, 9, 49)), std::string(VocabList.Foreign[0].view()));
  EXPECT_EQ(AnswerSide, Side::German);

  CurrentLanguage = kFrench;
  Load(kAnimals);
  // stop is still set from the first half, so this run also ends at its first question.
  ASSERT_FALSE(Run(2));
  // Labels are 21 cells wide with the colon in the last one. "Französische Vokabel" fills the
  // other 20 by itself, while "Englische Vokabel" needs three blanks.
  EXPECT_EQ(host.TextAt(5, 9, 21), Cp("Französische Vokabel:"));
}

TEST_F(TypedQuizTest, AllRightInOnePassThenTheGoodbye) {
  Load(kAnimals);
  // The goodbye appears on row 15, where the home screen later puts its menu line. By the time Run
  // returns it is gone, so it has to be read from the frames captured for that row.
  host.capture_row = 15;
  host.SetPointerLevel(0);
  ASSERT_TRUE(Run(1));
  EXPECT_TRUE(host.PointerVisible());
  EXPECT_EQ(Shown(1).size(), 5u);
  EXPECT_EQ(Shown(2).size(), 0u);
  EXPECT_TRUE(host.notices.empty());
  ASSERT_EQ(host.results.size(), 1u);
  EXPECT_EQ(host.results[0], "Du wurdest davon eben 5 Vokabel(n) im 1. Durchgang abgefragt.");
  EXPECT_EQ(host.resultGrades[0], "1 (sehr gut).");
  EXPECT_EQ(Count(1100), 5);  // one praise per right answer
  EXPECT_EQ(host.delays.back(), 1500u);
  ASSERT_FALSE(host.frames.empty());
  EXPECT_EQ(host.frames.back().substr(25, 28), " Okay!? That's all for now. ");
  EXPECT_TRUE(HomeShown());
  for (int i = 0; i < 5; ++i) {
    // A right answer replaces both sides of the entry in the list itself; the marker is what keeps
    // it out of later passes.
    EXPECT_EQ(VocabList.Foreign[i], KnownMarker);
    EXPECT_EQ(VocabList.German[i], KnownMarker);
  }
}

TEST_F(TypedQuizTest, PraiseIsOneOfTheTenPhrasesInInverseColours) {
  const std::string phrases[] = {" Richtig! ", "   Gut!   ", "  Okay !  ", " Gut so ! ", " Stimmt ! ",
                                 " Superb ! ", "  O.k. !  ", " Klasse ! ", " Korrekt! ", "  Cool !  "};
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 40; ++i) many.push_back({Cat("w", std::to_string(i)), Cat("W", std::to_string(i))});
  Load(many);
  ASSERT_TRUE(Run(1));
  ASSERT_EQ(host.praises.size(), 40u);
  std::map<std::string, int> seen;
  for (const auto& p : host.praises) {
    EXPECT_NE(std::find(std::begin(phrases), std::end(phrases), p.text), std::end(phrases)) << p.text;
    EXPECT_EQ(p.attr, 240);
    EXPECT_EQ(p.shadow, std::string(10, '\xB0'));
    EXPECT_EQ(p.shadowAttr, 7);
    ++seen[p.text];
  }
  EXPECT_GE(seen.size(), 5u);  // drawn at random, not always the same
  ASSERT_GE(host.questions.size(), 2u);
  EXPECT_EQ(host.questions[1].top, std::string(80, '\xB0'));  // erased after the pause
}

TEST_F(TypedQuizTest, OneEntryAsksOneVocabulary) {
  Load({{"dog", "Hund"}});
  host.stop = true;
  ASSERT_FALSE(Run(1));
  EXPECT_EQ(host.TextAt(5, 21, 29), "Es wird 1 Vokabel abgefragt. ");
}

TEST_F(TypedQuizTest, EmptyListGivesAResultAtZeroAndTheGoodbye) {
  // Nothing was loaded, so the quiz meets the empty list from the constructor. It still closes
  // pass 1 with a result screen, and zero words asked gives the worst grade.
  ASSERT_TRUE(Run(1));
  ASSERT_EQ(host.results.size(), 1u);
  EXPECT_EQ(host.results[0], "Du wurdest davon eben 0 Vokabel(n) im 1. Durchgang abgefragt.");
  EXPECT_EQ(host.resultGrades[0], Cp("6 (ungenügend)."));
  EXPECT_TRUE(host.questions.empty());
  EXPECT_EQ(host.delays.back(), 1500u);
  EXPECT_TRUE(HomeShown());
}

TEST_F(TypedQuizTest, SeventhEntryHalfEmptyAsksSix) {
  // The first entry with an empty side ends the list for the quiz: a7 stops it at six words, and
  // a8 is not asked although both its sides are filled.
  Load({{"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}, {"a4", "b4"}, {"a5", "b5"}, {"a6", "b6"}, {"a7", ""}, {"a8", "b8"}});
  host.answer = [](int pass, const std::string& shown, int) {
    // The sides differ in their first letter only, so "b5" is answered with "a5". Enter alone for
    // b2 in pass 1 makes it the one word left for pass 2.
    return pass == 1 && shown == "b2" ? "\r" : "a" + shown.substr(1) + "\r";
  };
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(Shown(1), (std::vector<std::string>{"b1", "b2", "b3", "b4", "b5", "b6"}));
  EXPECT_EQ(Shown(2), (std::vector<std::string>{"b2"}));
  ASSERT_EQ(host.results.size(), 2u);
  EXPECT_EQ(host.results[0], "Du wurdest davon eben 6 Vokabel(n) im 1. Durchgang abgefragt.");
  EXPECT_EQ(host.results[1], "Du wurdest davon eben 1 Vokabel(n) im 2. Durchgang abgefragt.");
  EXPECT_EQ(VocabList.Foreign[6], "a7");
  EXPECT_EQ(VocabList.Foreign[7], "a8");
  EXPECT_EQ(VocabList.German[7], "b8");
}

TEST_F(TypedQuizTest, LaterPassesAskExactlyTheWrongOnes) {
  Load(kAnimals);
  // Wrong in pass 1: Hund and Kuh; in pass 2: Kuh again; pass 3 gets everything right.
  host.answer = [this](int pass, const std::string& shown, int) {
    bool wrong = (pass == 1 && (shown == "Hund" || shown == "Kuh")) || (pass == 2 && shown == "Kuh");
    return wrong ? std::string("\r") : host.otherSide[shown] + "\r";
  };
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(Shown(1).size(), 5u);
  EXPECT_EQ(Shown(2), (std::vector<std::string>{"Hund", "Kuh"}));
  EXPECT_EQ(Shown(3), (std::vector<std::string>{"Kuh"}));
  EXPECT_EQ(Shown(4).size(), 0u);
  ASSERT_EQ(host.results.size(), 3u);
  // Grades follow the share of right answers within the pass: 3 of 5 is 60 %, then 1 of 2 is 50 %,
  // then 1 of 1 is 100 %.
  EXPECT_EQ(host.resultGrades[0], "3 (befriedigend).");
  EXPECT_EQ(host.resultGrades[1], "3-4.");
  EXPECT_EQ(host.resultGrades[2], "1 (sehr gut).");
  // Pass 2 announces the wrong count of pass 1, pass 3 shows it in the title.
  for (const auto& q : host.questions) {
    if (q.pass != 2) continue;
    EXPECT_EQ(q.box[2].substr(4, 31), "Es werden 2 Vokabeln abgefragt.");
    // Only the first question of a pass shows this announcement. After an answer the line changes
    // to the running count that starts with "Von".
    break;
  }
  for (const auto& q : host.questions) {
    if (q.pass != 3) continue;
    EXPECT_EQ(q.box[2].substr(4, 29), "Es wird 1 Vokabel abgefragt. ");
  }
  EXPECT_EQ(host.delays.back(), 1500u);
}

TEST_F(TypedQuizTest, StatisticsAfterARightAndAWrongAnswer) {
  Load({{"dog", "Hund"}, {"cat", "Katze"}, {"horse", "Pferd"}});
  std::string wrongOne;
  host.answer = [&](int, const std::string& shown, int) {
    if (host.questions.size() == 2) {
      // Noted here because the shuffle decides which word comes second; pass 2 must then ask
      // exactly this one.
      wrongOne = shown;
      return std::string("\r");
    }
    return host.otherSide[shown] + "\r";
  };
  ASSERT_TRUE(Run(1));
  ASSERT_GE(host.questions.size(), 3u);
  // Before the second question: one right.
  const auto& second = host.questions[1].box;
  // Percentages are set flush right in five columns: " 100%", "  50%", "   0%".
  EXPECT_EQ(second[1].substr(5, 5), " 100%");
  EXPECT_EQ(second[1].substr(68, 5), "   0%");
  // The number still to come includes the question now on the screen: 3 words less 1 answered
  // leaves 2.
  EXPECT_EQ(second[2].substr(4, 62), Cp("Von 3 Vokabeln 1 gewußt und 0 nicht gewußt. Noch 2 Vokabel(n)."));
  // The bar consists of the same character from end to end, whatever the result. Its two parts
  // differ in the attribute alone, which is why barAttr is recorded as well.
  EXPECT_EQ(second[0].substr(15, 50), std::string(50, '\xB0'));
  // Before the third: one right, one wrong: 50 %, a bar half light, half inverse.
  const auto& third = host.questions[2].box;
  EXPECT_EQ(third[1].substr(5, 5), "  50%");
  EXPECT_EQ(third[1].substr(68, 5), "  50%");
  EXPECT_EQ(third[2].substr(4, 62), Cp("Von 3 Vokabeln 1 gewußt und 1 nicht gewußt. Noch 1 Vokabel(n)."));
  EXPECT_EQ(Shown(2), std::vector<std::string>{wrongOne});
}

TEST_F(TypedQuizTest, TheStatisticsBarHasALightAndAnInversePart) {
  Load({{"dog", "Hund"}, {"cat", "Katze"}, {"horse", "Pferd"}, {"cow", "Kuh"}});
  host.answer = [&](int, const std::string& shown, int) {
    return host.questions.size() == 1 ? std::string("\r") : host.otherSide[shown] + "\r";
  };
  ASSERT_TRUE(Run(1));
  ASSERT_GE(host.questions.size(), 4u);
  // Before the fourth question: one wrong, two right: 67 %, 33 light cells and 17 inverse ones.
  const auto& fourth = host.questions[3];
  // 2 of 3 is 66.7 % and is rounded to 67; 1 of 3 becomes 33.
  EXPECT_EQ(fourth.box[1].substr(5, 5), "  67%");
  EXPECT_EQ(fourth.box[1].substr(68, 5), "  33%");
  EXPECT_EQ(fourth.box[0].substr(15, 50), std::string(50, '\xB0'));
  // The right part covers columns 16 to 48 and the wrong part 49 to 65, that is 33 + 17 = 50
  // cells.
  for (int c = 16; c < 66; ++c) EXPECT_EQ(fourth.barAttr[c - 16], c < 16 + 33 ? 7 : 112) << c;
}

TEST_F(TypedQuizTest, AcceptedAnswerShowsTheStoredTextAndCountsAsRight) {
  Load({{"house", "Haus, Gebäude"}});
  // "Haus" is one of the two parts that the comma separates in the stored text. It is accepted
  // without being equal to that text, and this difference is what brings up the notice.
  host.answer = [](int, const std::string&, int) { return std::string("Haus\r"); };
  ASSERT_TRUE(Run(2));
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0], Cp("In der Vokabeldatei steht als Übersetzung hierfür eigentlich:|\"Haus, Gebäude\"|"
                                "Deine Eingabe war aber auch okay! Drücke eine Taste..."));
  ASSERT_EQ(host.results.size(), 1u);
  EXPECT_EQ(host.resultGrades[0], "1 (sehr gut).");
  EXPECT_EQ(VocabList.Foreign[0], KnownMarker);
  EXPECT_EQ(VocabList.German[0], KnownMarker);
}

TEST_F(TypedQuizTest, EmptyAnswerGetsNoSecondAttempt) {
  Load({{"dog", "Hund"}});
  host.answer = [](int pass, const std::string&, int) { return pass == 1 ? std::string("\r") : std::string("dog\r"); };
  ASSERT_TRUE(Run(1));
  // After an empty answer there is nothing to correct, so the quiz goes straight to the
  // wrong-answer notice.
  EXPECT_TRUE(host.secondAttemptFields.empty());
  ASSERT_GE(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0], Cp("Die richtige Übersetzung dieser Vokabel, wie sie in der Vokabeldatei|"
                                "steht, ist:\"dog\"|Drücke bitte eine beliebige Taste..."));
  EXPECT_EQ(host.resultGrades[0], Cp("6 (ungenügend)."));
  EXPECT_EQ(host.results.size(), 2u);
}

TEST_F(TypedQuizTest, SecondAttemptStartsFromTheFirstAnswer) {
  Load({{"horse", "Pferd"}});
  std::vector<std::string> panel;
  host.answer = [&](int pass, const std::string&, int attempt) {
    // The run cannot end while a word is still wrong, so pass 2 has to give the right answer.
    if (pass == 2) return std::string("horse\r");
    if (attempt == 1) return std::string("hors\r");
    // Read inside the callback, while the panel is up; the notice that follows uses the same rows.
    for (int row = 2; row <= 4; ++row) panel.push_back(host.TextAt(3, row, 77));
    return std::string("x\r");  // the field then holds "horsx": wrong again
  };
  ASSERT_TRUE(Run(1));
  ASSERT_EQ(host.secondAttemptFields.size(), 1u);
  EXPECT_EQ(host.secondAttemptFields[0], "hors");
  ASSERT_EQ(panel.size(), 3u);
  std::string line2 = Cp("Deine Übersetzung stimmt mit der aus der Vokabeldatei noch nicht");
  std::string line3 = Cp("überein. Du erhältst einen zweiten Eingabeversuch.");
  // The 77 cells from column 3 are one block, 74 cells of text and filling, and two of background.
  // Row 4 is background throughout, so the panel is two rows high.
  EXPECT_EQ(panel[0], "\xDB" + line2 + std::string(74 - line2.size(), '\xDB') + "\xB0\xB0");
  EXPECT_EQ(panel[1], "\xDB" + line3 + std::string(74 - line3.size(), '\xDB') + "\xB0\xB0");
  EXPECT_EQ(panel[2], "\xB0\xB0" + std::string(75, '\xB0'));
  ASSERT_GE(host.notices.size(), 1u);
  // The wording differs from the notice after an empty answer: here something was typed, so a slip
  // of the keys is assumed.
  EXPECT_EQ(host.notices[0], Cp("Möglicherweise hast Du dich ja nur vertippt, die richtige Übersetzung|"
                                "wäre aber: \"horse\"|Drücke bitte eine beliebige Taste..."));
  EXPECT_EQ(host.resultGrades[0], Cp("6 (ungenügend)."));
}

TEST_F(TypedQuizTest, SecondAttemptCompletedToTheStoredTextIsRight) {
  Load({{"horse", "Pferd"}});
  // "hors" stays in the field and "e" completes it to "horse". For the grade this counts as fully
  // right, and since the text equals the stored one no notice appears.
  host.answer = [](int, const std::string&, int attempt) { return std::string(attempt == 1 ? "hors\r" : "e\r"); };
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(host.secondAttemptFields.size(), 1u);
  EXPECT_TRUE(host.notices.empty());
  ASSERT_EQ(host.results.size(), 1u);
  EXPECT_EQ(host.resultGrades[0], "1 (sehr gut).");
}

// Normalising "you are" twice gives another text than normalising it once, so a second attempt
// judged against the normalised first-attempt text would refuse the stored text typed exactly.
TEST_F(TypedQuizTest, StoredTextTypedExactlyOnTheSecondAttemptIsRight) {
  Str once = "you are", twice = "you are";
  NormaliseForMatch(once, 1, Side::Foreign);
  NormaliseForMatch(twice, 1, Side::Foreign);
  NormaliseForMatch(twice, 1, Side::Foreign);
  // Guards the premise of this test: if normalising twice gave the same text as once, the run
  // below could not tell the two ways of judging apart.
  ASSERT_NE(once.view(), twice.view());

  Load({{"you are", "du bist"}});
  host.answer = [](int, const std::string&, int attempt) {
    // The field holds "you arr"; the backspace removes the last r and e makes it "you are". The
    // literal is split after \x08 because e is a hex digit and would otherwise be read as part of
    // the escape.
    return attempt == 1 ? std::string("you arr\r")
                        : std::string(
                              "\x08"
                              "e\r");
  };
  ASSERT_TRUE(Run(1));
  ASSERT_EQ(host.secondAttemptFields.size(), 1u);
  EXPECT_TRUE(host.notices.empty());
  ASSERT_EQ(host.results.size(), 1u);
  EXPECT_EQ(host.resultGrades[0], "1 (sehr gut).");
}

TEST_F(TypedQuizTest, EscAtEveryWaitLeavesWithoutAResult) {
  struct Case {
    const char* name;
    std::function<void(LearnerHost&)> setup;
  } cases[] = {
      {"Esc at the first attempt",
       [](LearnerHost& h) { h.answer = [](int, const std::string&, int) { return std::string("\x1b"); }; }},
      {"Esc at the second attempt",
       [](LearnerHost& h) {
         // The first answer must be wrong but not empty, as an empty one would skip the second
         // attempt.
         h.answer = [](int, const std::string&, int a) { return std::string(a == 1 ? "xyz\r" : "\x1b"); };
       }},
      {"Esc at the wrong-answer notice",
       [](LearnerHost& h) {
         h.answer = [](int, const std::string&, int) { return std::string("\r"); };
         h.noticeKeys = "\x1b";
       }},
      {"right button at the wrong-answer notice",
       [](LearnerHost& h) {
         h.answer = [](int, const std::string&, int) { return std::string("\r"); };
         h.noticeRightClick = true;
       }},
      {"Esc at the accepted notice",
       [](LearnerHost& h) {
         // Direction 2 shows "house", and "Haus" is accepted as a part of the stored text, so Esc
         // falls on the accepted notice and not on the wrong-answer one.
         h.answer = [](int, const std::string& shown, int) { return std::string(shown == "house" ? "Haus\r" : "\r"); };
         h.noticeKeys = "\x1b";
       }},
  };
  for (const Case& c : cases) {
    // All cases share one host, so the behaviour and the records of the case before are reset
    // first. setup has to come after this or its settings would be lost.
    host.answer = nullptr;
    host.noticeKeys = " ";
    host.noticeRightClick = false;
    host.results.clear();
    host.questions.clear();
    Load({{"house", "Haus, Gebäude"}});
    c.setup(host);
    ASSERT_TRUE(Run(2)) << c.name;
    EXPECT_TRUE(host.results.empty()) << c.name;
    // One question in total means that Esc did not lead on to a further pass, although the word
    // may still be unanswered.
    EXPECT_EQ(host.questions.size(), 1u) << c.name;
    EXPECT_TRUE(HomeShown()) << c.name;
    host.noticeRightClick = false;
    host.Release();
  }
}

TEST_F(TypedQuizTest, EscAtTheResultEndsTheQuizWithoutGoodbye) {
  Load(kAnimals);
  // This learner is wrong each time, so without Esc at the result screen one pass would follow
  // another without end.
  host.answer = [](int, const std::string&, int) { return std::string("\r"); };
  host.resultKeys = "\x1b";
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(host.results.size(), 1u);
  EXPECT_EQ(Count(1500), 0);
  EXPECT_TRUE(HomeShown());
}

TEST_F(TypedQuizTest, EntriesAnsweredRightBeforeEscKeepTheirMarker) {
  Load(kAnimals);
  host.answer = [this](int, const std::string& shown, int) {
    // Esc falls on the third question, after two right answers, hence the two markers counted
    // below.
    return host.questions.size() == 3 ? std::string("\x1b") : host.otherSide[shown] + "\r";
  };
  ASSERT_TRUE(Run(1));
  int known = 0;
  for (int i = 0; i < 5; ++i) known += VocabList.Foreign[i] == KnownMarker ? 1 : 0;
  EXPECT_EQ(known, 2);
}

TEST_F(TypedQuizTest, MixedDirectionDrawsTheSidePerEntry) {
  std::vector<std::pair<std::string, std::string>> many;
  // The sides differ only in the case of the first letter, which is enough to see from a shown
  // word which side it came from.
  for (int i = 0; i < 30; ++i) many.push_back({Cat("w", std::to_string(i)), Cat("W", std::to_string(i))});
  Load(many);
  ASSERT_TRUE(Run(3));
  int german = 0, foreign = 0;
  for (const auto& q : host.questions) {
    if (q.label == "Deutsche Vokabel    :") {
      ++german;
      EXPECT_EQ(q.shown[0], 'W');
    } else {
      ++foreign;
      EXPECT_EQ(q.label, "Englische Vokabel   :");
      EXPECT_EQ(q.shown[0], 'w');
    }
  }
  // More than five of each among 30 entries shows that the side is drawn per entry and not once
  // for the whole run.
  EXPECT_GT(german, 5);
  EXPECT_GT(foreign, 5);
  EXPECT_EQ(host.results.size(), 1u);
}

TEST_F(TypedQuizTest, SchoolTextsInTheStatisticsAndTheResult) {
  SchoolTexts = true;
  Load({{"dog", "Hund"}, {"cat", "Katze"}, {"horse", "Pferd"}});
  host.answer = [&](int pass, const std::string& shown, int) {
    return pass == 1 && host.questions.size() == 2 ? std::string("\r") : host.otherSide[shown] + "\r";
  };
  ASSERT_TRUE(Run(1));
  ASSERT_GE(host.questions.size(), 3u);
  const auto& third = host.questions[2].box;
  // Both "gewusst" are one character longer than "gewußt", so the line grows from 62 to 64
  // characters and reaches column 68. Eight blanks remain before the frame at column 77.
  EXPECT_EQ(third[2].substr(4, 64), Cp("Von 3 Vokabeln 1 gewusst und 1 nicht gewusst. Noch 1 Vokabel(n)."));
  EXPECT_EQ(third[2].substr(68, 9), std::string(8, ' ') + "\xBA");  // the frame stands
  ASSERT_EQ(host.resultGrades.size(), 2u);
  // The flag is a global that the fixture's constructor does not set, so the test puts it back
  // itself.
  SchoolTexts = false;
}

TEST_F(TypedQuizTest, WithoutSoundWrongAnswersRingNothing) {
  for (bool sound : {true, false}) {
    SCOPED_TRACE(sound);
    LearnerHost h;
    SoundOn = sound;
    ClearVocabList();
    VocabList.Foreign[0] = "dog";
    VocabList.German[0] = "Hund";
    VocabList.Foreign[1] = "cat";
    VocabList.German[1] = "Katze";
    // One character more than the field holds is refused with a tone; both attempts are wrong.
    h.answer = [](int, const std::string&, int attempt) {
      // The field takes 49 characters, so the 50th x is refused and 49 remain. Enter alone at
      // attempt 2 sends those again, which is wrong but not empty.
      return attempt == 1 ? std::string(50, 'x') + "\r" : std::string("\r");
    };
    // Both words stay wrong, so Esc at the first result is what ends the run.
    h.resultKeys = "\x1b";
    try {
      TypedQuiz(kGermanToForeign);
    } catch (const HostStopped&) {
      FAIL() << h.ScreenDump();
    }
    ASSERT_EQ(h.secondAttemptFields.size(), 2u);
    EXPECT_EQ(h.secondAttemptFields[0], std::string(49, 'x'));
    EXPECT_EQ(h.results.size(), 1u);
    EXPECT_EQ(h.tones.empty(), !sound);
    EXPECT_EQ(h.bells, 0);
  }
  SoundOn = true;
}

// ---------------------------------------------------------------- the memory of the lesson

class TypedQuizMemoryTest : public TypedQuizTest {
 protected:
  TypedQuizMemoryTest() {
    // The file has to exist on disk: the name of the memory file is made from its canonical path,
    // and canonical fails for a missing file.
    WriteFileBytes("TIERE.WFK", "Englische Vokabeln.\r\n");
    MemoryDirectory = Str(std::string_view((dir.path() / "state").string()));
    host.SetDate(2027, 1, 4, 1, 9, 0);
  }
  // Reads the file anew into one static object at each call. References and entry pointers from an
  // earlier call stay usable but then show the newly read contents.
  LessonMemory& Memory() {
    static LessonMemory m;
    std::string file = (dir.path() / "state").string() + "/" +
                       std::string(MemoryFileName(std::filesystem::canonical("TIERE.WFK").string()).view());
    EXPECT_TRUE(ParseMemoryText(ReadFileBytes(file).value_or(""), m)) << file;
    return m;
  }
  // Unlike Shown this keeps the order of asking, which is what the tests below are about.
  std::vector<std::string> Asked(int pass) const {
    std::vector<std::string> v;
    for (const auto& q : host.questions)
      if (q.pass == pass) v.push_back(q.shown);
    return v;
  }
  ScratchDir dir;
};

TEST_F(TypedQuizMemoryTest, EveryAnswerAndTheRunAreRemembered) {
  Load(kAnimals);
  // Kuh wrong at both attempts in pass 1, Pferd right only at the second attempt.
  host.answer = [this](int pass, const std::string& shown, int attempt) {
    // Given at both attempts, so the field holds "oxox" the second time; either way it is wrong.
    if (shown == "Kuh" && pass == 1) return std::string("ox\r");
    if (shown == "Pferd") return std::string(attempt == 1 ? "hors\r" : "e\r");
    return host.otherSide[shown] + "\r";
  };
  ASSERT_TRUE(Run(1));
  LessonMemory& m = Memory();
  ASSERT_EQ(m.entryCount, 5);
  const EntryMemory* cow = FindEntry(m, "cow", "Kuh");
  ASSERT_NE(cow, nullptr);
  EXPECT_EQ(cow->asked, 2);  // wrong in pass 1, right in pass 2
  EXPECT_EQ(cow->wrong, 1);
  EXPECT_EQ(cow->right, 1);
  // The right answer in pass 2 leaves cow in the same box as dog, which was right at once. The
  // earlier mistake survives in the wrong count.
  EXPECT_EQ(cow->box, 2);
  const EntryMemory* horse = FindEntry(m, "horse", "Pferd");
  // Right only at the second attempt is neutral for the memory: the entry stays in box 1 and
  // neither count goes up.
  EXPECT_EQ(horse->box, 1);
  EXPECT_EQ(horse->right, 0);
  EXPECT_EQ(horse->wrong, 0);
  EXPECT_EQ(FindEntry(m, "dog", "Hund")->box, 2);
  ASSERT_EQ(m.runCount, 1);
  EXPECT_EQ(m.runs[0].kind, RunKind::Quiz);
  EXPECT_EQ(m.runs[0].passes, 2);
  ASSERT_EQ(m.runs[0].gradeCount, 2);
  // The word that needed two attempts is among the 4 right ones, so the grade treats it as right
  // while the memory does not.
  EXPECT_EQ(m.runs[0].grades[0], GradeScale(80).halves);  // 4 of 5 right
  EXPECT_EQ(m.runs[0].grades[1], GradeScale(100).halves);
}

TEST_F(TypedQuizMemoryTest, DueFirstAsksTheDueEntriesFirstWeakestFirst) {
  Load(kAnimals);
  ASSERT_TRUE(Run(1));  // everything right: box 2, due in two days
  // Two days later Kuh and Vogel are due; Kuh was answered wrong before, so it comes first.
  LessonMemory& m = Memory();
  // From here on m is edited by hand. Memory() must not be called again in this test, as it would
  // load the file over these values.
  FindEntry(m, "cow", "Kuh")->wrong = 2;
  FindEntry(m, "cow", "Kuh")->asked = 3;
  FindEntry(m, "cow", "Kuh")->box = 1;
  FindEntry(m, "bird", "Vogel")->box = 1;
  for (const char* side : {"dog", "cat", "horse"}) {
    for (int i = 0; i < m.entryCount; ++i)
      if (m.entries[i].foreign == side) m.entries[i].box = 4;
  }
  ASSERT_EQ(SaveLessonMemory(m), 0);
  host.SetDate(2027, 1, 5, 2, 9, 0);
  DueFirstOrder = true;
  // The random numbers run on from round to round, so the shuffle can differ while the two due
  // words must still lead.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    host.questions.clear();
    Load(kAnimals);
    // The quiz moves them up; the file keeps what the test prepared for the next round.
    ASSERT_EQ(SaveLessonMemory(m), 0);
    ASSERT_TRUE(Run(1));
    std::vector<std::string> asked = Asked(1);
    ASSERT_EQ(asked.size(), 5u);

    // Kuh and Vogel are both in box 1; Kuh has 2 wrong out of 3 and Vogel none, so Kuh is the
    // weaker. The order of the other three is left open.
    EXPECT_EQ(asked[0], "Kuh");
    EXPECT_EQ(asked[1], "Vogel");
  }
}

TEST_F(TypedQuizMemoryTest, WithoutTheSettingTheOrderIsTheShuffleAsBefore) {
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 12; ++i) many.push_back({Cat("w", std::to_string(i)), Cat("W", std::to_string(i))});
  auto run = [&](bool memory) {
    // An empty directory turns the memory off, which gives the order to compare with.
    MemoryDirectory = memory ? Str(std::string_view((dir.path() / "state").string())) : Str();
    // With the same seed before each run, one extra random number drawn by the memory code would
    // shift the later draws and show up as a different order.
    RandSeed(77);
    host.questions.clear();
    Load(many);
    host.answer = [](int pass, const std::string& shown, int) {
      return pass == 1 && shown == "W3" ? std::string("\r") : "w" + shown.substr(1) + "\r";
    };
    EXPECT_TRUE(Run(3));
    return std::make_pair(Asked(1), Asked(2));
  };
  auto plain = run(false);
  auto remembered = run(true);
  EXPECT_EQ(remembered, plain);
  // The run before has written its answers by now, so this one starts with a memory that already
  // holds entries.
  EXPECT_EQ(run(true), plain);  // a memory with a history changes nothing either
}

}  // namespace
