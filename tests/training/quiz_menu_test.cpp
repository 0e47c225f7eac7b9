// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "screen/attrs.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "support/test_host.h"
#include "training/training.h"
#include "vocab/vocab_list.h"

namespace {

class QuizMenuTest : public ::testing::Test {
 protected:
  QuizMenuTest() {
    ClearVocabList();
    VocabList.Foreign[0] = "dog";
    VocabList.German[0] = "Hund";
    CurrentLanguage = kEnglish;
    CurrentFileName = "TIERE.WFK";
    for (int row = 1; row <= 24; ++row) FillAt(1, row, 80, '\xB0', attr::Inverse);
    RandSeed(1);
  }

  // Runs the menu; true when it returned, false when something still waited for input.
  bool Run() {
    try {
      QuizMenu();
      return true;
    } catch (const HostStopped&) {
      return false;
    }
  }

  bool HomeShown() const { return host.RowUtf8(15).find("Vokabeln abfragen            (2)") != std::string::npos; }
  bool OptionMenuShown() const { return host.RowUtf8(11).find("Abfrage mit Vokabeleingabe") != std::string::npos; }
  // The flashcards run and wait at their first question.
  bool FlashcardsShown() const { return host.RowUtf8(7).find("[A]utomatik: AUS") != std::string::npos; }

  TestHost host;
};

TEST_F(QuizMenuTest, DirectionMenuForAnEnglishList) {
  EXPECT_FALSE(Run());
  const std::string line = Cat(" ", Repeat("─", 44), " ");
  for (int row : {3, 5, 7, 9}) EXPECT_TRUE(host.Shows(4, row, line)) << row;
  EXPECT_TRUE(host.Shows(4, 4, " Abfrage Deutsch → Englisch               (1) "));
  EXPECT_TRUE(host.Shows(4, 6, " Abfrage Englisch → Deutsch               (2) "));
  EXPECT_TRUE(host.Shows(4, 8, " Abfrage Deutsch ↔ Englisch gemischt      (3) "));
  EXPECT_EQ(host.Char(21, 4), 26);
  EXPECT_EQ(host.Char(21, 8), 29);
  EXPECT_EQ(host.Attr(21, 4), 112);
  EXPECT_TRUE(host.Shows(50, 4, "░░"));
  EXPECT_EQ(host.Attr(51, 9), 7);
  EXPECT_TRUE(host.Shows(6, 10, std::string("░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░")));
  EXPECT_EQ(host.Attr(6, 10), 7);
  EXPECT_EQ(host.Attr(52, 4), 112);
  EXPECT_EQ(host.Attr(1, 20), 112);
  EXPECT_EQ(host.RowUtf8(25),
            std::string(7, ' ') + "Wähle die gewünschte Abfrage-Richtung mit Maus oder Tastatur aus.");
  EXPECT_FALSE(OptionMenuShown());
}

TEST_F(QuizMenuTest, DirectionMenuForAFrenchList) {
  CurrentLanguage = kFrench;
  EXPECT_FALSE(Run());
  EXPECT_TRUE(host.Shows(4, 4, " Abfrage Deutsch → Französisch            (1) "));
  EXPECT_TRUE(host.Shows(4, 6, " Abfrage Französisch → Deutsch            (2) "));
  EXPECT_TRUE(host.Shows(4, 8, " Abfrage Deutsch ↔ Französisch gemischt   (3) "));
}

TEST_F(QuizMenuTest, OptionMenuIsDrawnOverTheDirectionMenu) {
  host.Key('1');
  EXPECT_FALSE(Run());
  const std::string line = Cat(" ", Repeat("─", 37), " ");
  for (int row : {8, 10, 12, 14}) EXPECT_TRUE(host.Shows(32, row, line)) << row;
  EXPECT_TRUE(host.Shows(32, 9, " Mündliche Abfrage (ohne Eingabe)  (1) "));
  EXPECT_TRUE(host.Shows(32, 11, " Abfrage mit Vokabeleingabe        (2) "));
  EXPECT_TRUE(host.Shows(32, 13, " Vokabeltestdruck                  (3) "));
  EXPECT_TRUE(host.Shows(71, 9, "░░"));
  EXPECT_EQ(host.Attr(72, 14), 7);
  EXPECT_EQ(host.Attr(73, 14), 112);
  EXPECT_EQ(host.Attr(34, 15), 7);
  EXPECT_EQ(host.Attr(72, 15), 7);
  EXPECT_EQ(host.Attr(73, 15), 112);
  // The direction menu stays visible around it.
  EXPECT_TRUE(host.Shows(4, 4, " Abfrage Deutsch → Englisch    "));
  EXPECT_EQ(host.RowUtf8(25), std::string(13, ' ') + "Wähle eine Abfrage-Option mit Maus oder Tastatur aus.");
}

TEST_F(QuizMenuTest, EscOrRightButtonInEitherMenuGoesHome) {
  struct Case {
    const char* name;
    void (*script)(TestHost&);
  } cases[] = {
      {"Esc in the direction menu", [](TestHost& h) { h.Key(keys::Esc); }},
      {"right click in the direction menu", [](TestHost& h) { h.Click(70, 22, true); }},
      {"right click on a direction item", [](TestHost& h) { h.Click(10, 3, true); }},
      {"Esc in the option menu", [](TestHost& h) { h.Key('3').After(50).Key(keys::Esc); }},
      {"right click in the option menu", [](TestHost& h) { h.Key('2').After(50).Click(40, 10, true); }},
  };
  for (const Case& c : cases) {
    for (int row = 1; row <= 24; ++row) FillAt(1, row, 80, '\xB0', attr::Inverse);
    c.script(host);
    host.SetPointerLevel(0);
    EXPECT_TRUE(Run()) << c.name;
    EXPECT_TRUE(host.PointerVisible()) << c.name;
    EXPECT_TRUE(HomeShown()) << c.name;
    EXPECT_EQ(VocabList.Foreign[0], "dog") << c.name;
  }
}

// The main menu goes on with the shared button flags after an entry returns and acts on any button
// it finds down in the right-hand column (entries 4-6 on 0-based rows 12, 14, 16). A right click
// that cancels the quiz menu over such a cell must start nothing there: the flags are cleared, and
// the press of an ordinary click (200 ms here) has ended before the home screen takes input again.
TEST_F(QuizMenuTest, ARightClickCancelLeavesNoClickForTheMainMenu) {
  struct Case {
    const char* name;
    void (*script)(TestHost&);
  } cases[] = {
      {"direction menu", [](TestHost& h) { h.MoveTo(59, 14).Press(false, false, true).After(200).Release(); }},
      {"option menu",
       [](TestHost& h) { h.Key('1').After(50).MoveTo(59, 12).Press(false, false, true).After(200).Release(); }},
  };
  for (const Case& c : cases) {
    for (int row = 1; row <= 24; ++row) FillAt(1, row, 80, '\xB0', attr::Inverse);
    ClickHandled = 0;
    c.script(host);
    ASSERT_TRUE(Run()) << c.name;
    EXPECT_TRUE(HomeShown()) << c.name;
    EXPECT_FALSE(AnyButton()) << c.name << ": the main menu would act on the cancelling click";
    EXPECT_EQ(ClickHandled, 1) << c.name;
    // The main menu's next pass.
    ClearButtons();
    MouseRead();
    EXPECT_FALSE(AnyButton()) << c.name << ": the cancelling press is still down at the home screen";
    EXPECT_TRUE(host.ScriptDone()) << c.name;
  }
}

TEST_F(QuizMenuTest, AChoiceByKeyIsNoClick) {
  ClickHandled = 1;  // as left by the main menu's click on entry 2
  host.Key('1').After(50).Key(keys::Esc);
  ASSERT_TRUE(Run());
  EXPECT_EQ(ClickHandled, 0);
}

TEST_F(QuizMenuTest, ClicksBesideTheItemsDoNothing) {
  // Separator lines, beside the box, the left and right ends just outside the hit area.
  host.Click(10, 2).Click(10, 4).Click(2, 3).Click(49, 5).Click(20, 9).Click(30, 1);
  host.Key('x').ExtKey(keys::Up).ExtKey(keys::PgDn);  // Up ("H") and PgDn ("Q") are no choice either
  EXPECT_FALSE(Run());
  EXPECT_FALSE(OptionMenuShown());
  EXPECT_TRUE(host.ScriptDone());
}

// As in every menu loop, the scan code of an extended key is read as a key of its own:
// Alt-N (49) and Alt-M (50) carry the codes of "1" and "2".
TEST_F(QuizMenuTest, ScanCodeOfAnExtendedKeyCountsAsAKey) {
  host.ExtKey('2').After(50).ExtKey('1');  // Alt-M, then Alt-N: direction 2, then flashcards
  EXPECT_FALSE(Run());
  EXPECT_TRUE(FlashcardsShown());
  EXPECT_EQ(QuizDirection, kForeignToGerman);
}

TEST_F(QuizMenuTest, ClickOnAnItemLineChoosesIt) {
  host.Click(48, 5);  // direction 2, last column of the item line
  host.Click(31, 8);  // flashcards, first column of the item line
  EXPECT_FALSE(Run());
  EXPECT_TRUE(FlashcardsShown());
  EXPECT_EQ(host.RowUtf8(12).find("dog"), 38u);  // direction 2 shows the foreign side
}

TEST_F(QuizMenuTest, ClicksBesideTheOptionsDoNothing) {
  host.Key('1');
  host.After(50).Click(50, 9).After(50).Click(30, 8).After(50).Click(70, 10).After(50).Click(50, 14);
  EXPECT_FALSE(Run());
  EXPECT_TRUE(OptionMenuShown());
  EXPECT_FALSE(FlashcardsShown());
}

TEST_F(QuizMenuTest, MiddleButtonChoosesAndTheDirectionIsHandedOn) {
  host.MoveTo(20, 3).Press(false, true).Release();  // direction 1
  host.MoveTo(60, 8).Press(false, true).Release();  // flashcards
  EXPECT_FALSE(Run());
  EXPECT_TRUE(FlashcardsShown());
  EXPECT_EQ(host.RowUtf8(12).find("Hund"), 37u);
  EXPECT_EQ(QuizDirection, kGermanToForeign);
}

TEST_F(QuizMenuTest, KeysChooseDirectionAndOption) {
  host.Key('3').After(50).Key('1');
  EXPECT_FALSE(Run());
  EXPECT_TRUE(FlashcardsShown());
  EXPECT_EQ(QuizDirection, kMixedDirection);
}

TEST_F(QuizMenuTest, OptionTwoStartsTheTypedQuiz) {
  host.Key('1').After(50).Key('2');
  EXPECT_FALSE(Run());
  EXPECT_TRUE(host.Shows(5, 9, "Deutsche Vokabel    :"));
  EXPECT_TRUE(host.Shows(27, 9, "Hund"));
}

}  // namespace
