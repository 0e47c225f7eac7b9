// SPDX-License-Identifier: GPL-3.0-or-later
// The school texts: encouraging grade comments and today's spelling on every screen the learner
// reads, each box and field as wide as in the original wording.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "grammar/grammar.h"
#include "screen/screen.h"
#include "support/pass_counters.h"
#include "support/strings.h"
#include "support/test_host.h"
#include "training/results.h"
#include "training/training.h"
#include "vocab/vocab_list.h"

namespace {

// The school comments, transcribed independently of the program's table (without the quotes).
struct SchoolComment {
  // Percentages, both ends included.
  int low, high;
  const char* comment;
};
// The ranges run from 100 down to 0 without gap or overlap, so the loops below check each of the
// 101 marks once. A gap would fail no test; its marks would just go unchecked.
const SchoolComment kSchoolComments[] = {
    {100, 100, "Perfekt! Alle Vokabeln sitzen. Da kannst Du stolz sein!"},
    {99, 99, "Fast fehlerlos! Eine großartige Leistung! Glückwunsch!"},
    {95, 98, "Klasse! In diesen Vokabeln bist Du sehr sicher!"},
    {90, 94, "Sehr gut! Nur noch wenige Wörter, dann sitzt alles!"},
    {85, 89, "Ein sehr schönes Ergebnis! Weiter so!"},
    {80, 84, "Gut gemacht! Darauf kannst Du aufbauen!"},
    {77, 79, "Ein gutes Ergebnis! Bleib dran!"},
    {75, 76, "Drei von vier Wörtern sitzen schon. Prima!"},
    {70, 74, "Gut! Mit ein bisschen mehr Übung wird es noch besser!"},
    {65, 69, "Im Großen und Ganzen gut! Mit etwas Übung klappt es bald!"},
    {60, 64, "Befriedigend! Jede Wiederholung bringt Dich weiter!"},
    {55, 59, "Mehr als die Hälfte sitzt schon! Weiter geht's!"},
    {52, 54, "Du wirst sehen: Bald kannst Du diese Vokabeln prima!"},
    {50, 51, "Die Hälfte hast Du geschafft! Nun kommt der Rest dran!"},
    {45, 49, "Fast die Hälfte! Du schaffst noch mehr!"},
    {40, 44, "Übung macht den Meister! Noch eine Runde!"},
    {35, 39, "Ein Anfang ist gemacht! Gemeinsam üben wir weiter!"},
    {30, 34, "Nicht aufgeben! Mit jeder Runde lernst Du dazu!"},
    {25, 29, "Kopf hoch! Wiederholen hilft, noch eine Runde!"},
    {21, 24, "Jeder fängt mal klein an! Nur Mut!"},
    {20, 20, "Das wird schon! Lies die Wörter in Ruhe noch mal!"},
    {15, 19, "Schwierige Wörter brauchen Zeit. Du schaffst das!"},
    {13, 14, "Nicht aufgeben!"},
    {10, 12, "Nur ein Ausrutscher! In der nächsten Runde klappt es besser!"},
    {5, 9, "Lies die Wörter noch mal und tippe in Ruhe. Du kannst das!"},
    {4, 4, "Aller Anfang ist schwer! Mit Übung wird es jede Runde besser!"},
    {3, 3, "Schritt für Schritt kommst Du voran!"},
    {2, 2, "Jeder Anfang zählt! Versuch es noch mal!"},
    {1, 1, "Ein neuer Versuch, und Du wirst sehen: Es geht bergauf!"},
    {0, 0, "Kein Problem! Schau Dir die Wörter an, dann geht es weiter!"},
};

// Spellings the 1996 reform replaced; none may be shown in the school texts.
const char* const kOldSpellings[] = {"daß",     "muß",    "mußt", "müßt", "gewußt", "Gewußt", "wußt", "Wußt",
                                     "bißchen", "Schluß", "läßt", "paßt", "faßt",   "müßte",  "Kuß",  "Fluß"};
// Words that mock the learner.
const char* const kMocking[] = {"Depp",           "Trottel", "Dummheit",       "Birne",     "Oma",
                                "schlechter als", "Nix gut", "Kein Kommentar", "verzeihen", "Blackout"};

// The newline keeps the end of one row and the start of the next from forming a word that is not
// on the screen.
std::string Utf8Screen(const TestHost& h) {
  std::string s;
  for (int row = 1; row <= 25; ++row) s += h.RowUtf8(row) + "\n";
  return s;
}

// A case-sensitive substring search: "muß" also finds "mußte", while "Gewußt" needs its own entry
// beside "gewußt". The list is in UTF-8, so callers must convert text from the screen or the
// program's tables first, or an old spelling would go unnoticed.
void ExpectTodaysSpelling(std::string_view utf8, const std::string& where) {
  for (const char* old : kOldSpellings) EXPECT_EQ(utf8.find(old), std::string_view::npos) << old << " in " << where;
}

// SchoolTexts is a global that outlives the test. The constructor body sets it after the host
// member has been built, and the destructor switches it off again even when a test has failed.
class SchoolTextsTest : public ::testing::Test {
 protected:
  SchoolTextsTest() { SchoolTexts = true; }
  ~SchoolTextsTest() override { SchoolTexts = false; }
  TestHost host;
};

TEST_F(SchoolTextsTest, EveryMarkHasItsEncouragingCommentInTheOriginalsRoom) {
  for (const auto& e : kSchoolComments) {
    for (int p = e.low; p <= e.high; ++p) {
      SCOPED_TRACE(p);
      const GradeRow& row = GradeScale(p);
      // The transcription is UTF-8 and leaves out the quotes that belong to the program's comment,
      // hence Cp and Cat.
      EXPECT_EQ(std::string(GradeComment(row)), Cat("\"", Cp(e.comment), "\""));
      EXPECT_EQ(GradeComment(row), row.schoolComment);
      // A school comment no longer than the original one fits wherever the original did.
      EXPECT_LE(row.schoolComment.size(), row.comment.size());
      // Checking the transcription is enough, since the comparison above ties it to the program's
      // text.
      for (const char* word : kMocking) EXPECT_EQ(std::string_view(e.comment).find(word), std::string_view::npos);
      ExpectTodaysSpelling(e.comment, "comment");
    }
  }
  // The original wording is untouched while the school texts are off.
  SchoolTexts = false;
  for (int p = 0; p <= 100; ++p) EXPECT_EQ(GradeComment(GradeScale(p)), GradeScale(p).comment) << p;
}

TEST_F(SchoolTextsTest, ResultScreenOfEveryMarkKeepsItsFrame) {
  for (int p = 0; p <= 100; ++p) {
    SCOPED_TRACE(p);
    // A new screen for each mark, so that the rest of a longer comment cannot linger; the flag is
    // set once the host is built, as in the fixture.
    TestHost h;
    SchoolTexts = true;
    GradeHistoryTable history;
    ClearGradeHistory(history);
    ShowPassResult(PassAtPercent(p), 1, history);
    std::string comment(GradeScale(p).schoolComment);
    EXPECT_EQ(h.TextAt(5, 21, static_cast<int>(comment.size())), comment);
    // The field is 72 columns wide, 5 to 76. For marks 13 and 14 the quoted comment takes 15 + 2 =
    // 17 of them, 5 to 21, and the other 55 must be blank. A comment may not exceed 72, as the
    // unsigned subtraction below would wrap round.
    EXPECT_EQ(h.TextAt(5 + static_cast<int>(comment.size()), 21, 72 - static_cast<int>(comment.size())),
              std::string(72 - comment.size(), ' '));
    // 0xBA is the double vertical line of code page 437. Row 21 matters most: a comment running
    // past column 76 would overwrite the frame in column 77.
    for (int row = 3; row <= 21; ++row) {
      EXPECT_EQ(h.Char(3, row), 0xBA) << row;
      EXPECT_EQ(h.Char(77, row), 0xBA) << row;
    }
    EXPECT_EQ(h.TextAt(25, 2, 29), " ABFRAGE-BEWERTUNG/STATISTIK ");
    ExpectTodaysSpelling(Utf8Screen(h), "result screen");
  }
}

TEST_F(SchoolTextsTest, FlashcardBoxInTodaysSpellingKeepsItsWidth) {
  ClearVocabList();
  VocabList.Foreign[0] = "dog";
  VocabList.German[0] = "Hund";
  CurrentLanguage = kEnglish;
  CurrentFileName = "TIERE.WFK";
  // No input is scripted, so the host throws once the flashcards wait for a key, and the screen
  // stays as the first card left it.
  EXPECT_THROW(Flashcards(kGermanToForeign), HostStopped);  // waits at the first card
  EXPECT_EQ(host.TextAt(20, 6, 41), Cp("║ Wusstest Du die richtige Übersetzung? ║"));
  for (int row = 3; row <= 8; ++row) {
    EXPECT_EQ(host.Attr(20, row), 112) << row;
    // The box covers columns 20 to 60, so its shadow stands in column 61, one row lower than the
    // box: rows 4 to 9.
    EXPECT_EQ(host.Char(61, row + 1), 0xB0) << row;  // the shadow where it always stood
  }
  ExpectTodaysSpelling(Utf8Screen(host), "flashcards");
}

// The pages are read straight from their table, so this test needs neither a screen nor the
// SchoolTexts flag.
TEST(GrammarSpellingTest, EveryPageUsesTodaysSpelling) {
  for (int n = 1; n <= kGrammarPageCount; ++n) {
    const GrammarPage& page = GrammarPages[n - 1];
    ExpectTodaysSpelling(Utf8(page.title), "title of page " + std::to_string(n));
    for (const GrammarLine& line : page.lines)
      ExpectTodaysSpelling(Utf8(line.text), "page " + std::to_string(n) + ": " + Utf8(line.text));
  }
}

}  // namespace
