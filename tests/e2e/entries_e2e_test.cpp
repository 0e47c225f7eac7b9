// SPDX-License-Identifier: GPL-3.0-or-later
// One scenario per main-menu entry with the real binary in an emulated xterm: a new lesson made
// in the editor and its bytes on disk, a typed quiz over two passes with its result screens,
// flashcards in automatic mode, the grammar viewer from the first page to the last and back,
// the command shell, and the quit box after the file dialog changed the directory.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Number of cells a UTF-8 text takes: one per code point.
int Cells(std::string_view utf8) {
  int n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// One entry line: foreign word, the separator byte 254, translation (code page 437).
std::string E(std::string_view foreign, std::string_view german) {
  return std::string(foreign) + '\xFE' + std::string(german);
}

// A vocabulary file as the program writes it (code page 437 bytes).
std::string Lesson(std::string_view header, std::string_view credit, std::string_view remark1, std::string_view remark2,
                   const std::vector<std::string>& entries) {
  std::string s = std::string(header) + "\r\n" + std::string(credit) + "\r\n\r\n" + std::string(remark1) + "\r\n" +
                  std::string(remark2) + "\r\n";
  for (const auto& e : entries) s += e + "\r\n";
  return s;
}

// The cells at (col, row) that a text of that many characters would cover.
std::string At(const Terminal& t, int col, int row, std::string_view utf8) { return t.Text(col, row, Cells(utf8)); }

// The home screen after an entry: the menu runs again and, with the pointer moved to a cell off
// the panel, every cell of rows 1 to 24 is as the home screen has it.
::testing::AssertionResult BackHome(Terminal& t) {
  if (auto r = WaitForMainMenu(t); !r) return r;
  t.MouseMove(60, 22);
  t.WaitFor([&] { return static_cast<bool>(HomeScreenShown(t, 60, 22)); });
  return HomeScreenShown(t, 60, 22);
}

class EntriesE2ETest : public ::testing::Test {
 protected:
  TempDir dir;
  Options InDir() {
    Options o;
    o.cwd = dir.path();
    return o;
  }
};

// ------------------------------------------------------------------ 1: the vocabulary editor

TEST_F(EntriesE2ETest, EditorCreatesANewFrenchLessonAndSavesItSorted) {
  dir.Write("ALT.WFK", Lesson("Englische Vokabeln.", "Wortfalke", "", "", {E("old", "alt")}));
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("1");
  ASSERT_TRUE(WaitForFileDialog(t));
  EXPECT_EQ(t.Text(22, 18, 58), "║ Wähle einen Dateinamen aus oder tippe einen neuen (max.║");
  EXPECT_EQ(t.Text(3, 2, 8), "ALT     ") << "the lesson in the directory is listed";
  std::string cwd = std::filesystem::canonical(dir.path()).string();
  std::string start = cwd.size() <= 29 ? cwd + "/" : "./";  // a longer path does not fit
  EXPECT_EQ(t.Text(24, 21, Cells(start) + 1), start + " ") << "the field starts with the directory";

  t.Send("reisen\r");
  ASSERT_TRUE(t.WaitForText(19, 15, " Französische Vokabeldatei erstellen  (2) "));
  ASSERT_TRUE(t.WaitForRow(25, "Wähle bitte zwischen Englisch und Französisch aus."));
  EXPECT_EQ(t.Text(19, 13, 42), " Englische Vokabeldatei erstellen     (1) ");
  t.Send("2");

  // The remarks come first; blanks around them are stripped.
  ASSERT_TRUE(t.WaitForText(26, 7, " INFORMATIONEN ZUR VOKABELDATEI "));
  ASSERT_TRUE(t.WaitForRow(25, "Bitte gib eine Bemerkung zur Vokabeldatei ein (z.B. die Lektionsnummer)."));
  ASSERT_TRUE(WaitForCursor(t, 18, 9));
  t.Send("  Lektion 3  \r");
  ASSERT_TRUE(t.WaitForRow(25, "Jetzt bitte das Thema der Lektion oder eine weitere Notiz eingeben."));
  ASSERT_TRUE(WaitForCursor(t, 18, 11));
  t.Send("Thema: Ferien\r");

  // The entries, in the window with the accent palette of a French list.
  ASSERT_TRUE(t.WaitForText(5, 9, "Französische Vokabel:"));
  EXPECT_EQ(t.Text(5, 11, 21), "Deutsche Übersetzung:");
  EXPECT_EQ(t.Text(40 - 10, 6, 22), " EINGABE - REISEN.WFK ");
  EXPECT_EQ(t.Text(6, 14, 20), " ' ▀█ à ▀█ â ▀█ é ▀█");
  const std::string kTranslate = "Gib die deutsche Übersetzung dafür ein. ([ESC]=Speichern/[STRG-F10]=Löschen)";
  auto foreign = [&](int number) -> ::testing::AssertionResult {
    std::string ask =
        "Tippe die " + std::to_string(number) + ". französische Vokabel ein. (Akzente mit der Maus anklicken)";
    if (auto r = t.WaitForRow(25, ask); !r) return r;
    return WaitForCursor(t, 27, 9);
  };
  auto translation = [&]() -> ::testing::AssertionResult {
    if (auto r = t.WaitForRow(25, kTranslate); !r) return r;
    return WaitForCursor(t, 27, 11);
  };

  ASSERT_TRUE(foreign(1));
  t.Send("la plage\r");
  ASSERT_TRUE(translation());
  t.Send("der Strand\r");

  // The é from the palette. The palette empties the keyboard buffer after the pointer's blinks,
  // so Enter is repeated until it arrives; a second Enter in the empty translation does nothing.
  ASSERT_TRUE(foreign(2));
  t.Send("le caf");
  ASSERT_TRUE(t.WaitForText(27, 9, "le caf "));
  t.Click(22, 14);
  ASSERT_TRUE(t.WaitForText(27, 9, "le café "));
  for (int i = 0; i < 20; ++i) {
    t.Send("\r");
    if (t.WaitFor([&] { return t.CursorRow() == 11; }, milliseconds(500))) break;
  }
  ASSERT_TRUE(translation());
  EXPECT_EQ(t.Text(27, 9, 8), "le café ");
  t.Send("der Kaffee\r");

  // Blanks are tidied when the field is left.
  ASSERT_TRUE(foreign(3));
  t.Send("  aller   vite  \r");
  ASSERT_TRUE(translation());
  EXPECT_EQ(t.Text(27, 9, 12), "aller vite  ");
  t.Send("schnell gehen\r");

  ASSERT_TRUE(foreign(4));  // a duplicate, filtered out when saving
  t.Send("la plage\r");
  ASSERT_TRUE(translation());
  t.Send("der Strand\r");

  ASSERT_TRUE(foreign(5));
  t.Send("la gare\r");
  ASSERT_TRUE(translation());
  t.Send("der Bahnhof");
  ASSERT_TRUE(t.WaitForText(27, 11, "der Bahnhof"));
  t.Send(key::kEsc);  // ends the editing and saves

  ASSERT_TRUE(BackHome(t));
  auto saved = dir.Read("REISEN.WFK");
  ASSERT_TRUE(saved.has_value()) << "no REISEN.WFK written";
  EXPECT_EQ(*saved, Lesson("Franz\x94sische Vokabeln.", CreditLine(), "Lektion 3", "Thema: Ferien",
                           {E("aller vite", "schnell gehen"), E("la gare", "der Bahnhof"), E("la plage", "der Strand"),
                            E("le caf\x82", "der Kaffee")}));
  // A new file has no previous version, and the scratch files are gone.
  EXPECT_FALSE(std::filesystem::exists(dir.File("REISEN.BAK")));
  EXPECT_EQ(ScratchFilesIn(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(dir.Read("ALT.WFK").value_or(""), Lesson("Englische Vokabeln.", "Wortfalke", "", "", {E("old", "alt")}));
}

// ------------------------------------------------------------------ 2: the typed quiz

struct Asked {
  std::string shown;  // the English word on the screen
  std::string answer;  // what the user types first
  std::string second;  // the second attempt, for a wrong answer
};

// Accents clicked on the palette belong to the answer the quiz judges. The palette empties the
// keyboard buffer after the pointer's blinks, so typing goes on once they are over, and Enter is
// repeated until the field is left.
TEST_F(EntriesE2ETest, TypedQuizJudgesAccentsClickedOnThePalette) {
  dir.Write("CAFE.WFK", Lesson("Franz\x94sische Vokabeln.", "Wortfalke", "Lektion 2", "Im Caf\x82",
                               {E("la cr\x8Ame du caf\x82", "die Kaffeesahne")}));
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("2");
  ASSERT_TRUE(WaitForFileDialog(t));
  t.Send("cafe\r");
  ASSERT_TRUE(t.WaitForRow(25, "Wähle die gewünschte Abfrage-Richtung mit Maus oder Tastatur aus."));
  t.Send("1");
  ASSERT_TRUE(t.WaitForRow(25, "Wähle eine Abfrage-Option mit Maus oder Tastatur aus."));
  t.Send("2");
  ASSERT_TRUE(t.WaitForText(27, 9, "die Kaffeesahne"));
  ASSERT_TRUE(WaitForCursor(t, 27, 11));
  t.Send("la cr");
  ASSERT_TRUE(t.WaitForText(27, 11, "la cr "));
  t.Click(27, 14);  // è
  ASSERT_TRUE(t.WaitForText(27, 11, "la crè "));
  std::this_thread::sleep_for(milliseconds(600));  // the pointer's blinks are over
  t.Send("me du caf");
  ASSERT_TRUE(t.WaitForText(27, 11, "la crème du caf "));
  t.Click(22, 14);  // é
  ASSERT_TRUE(t.WaitForText(27, 11, "la crème du café "));
  const std::string ask = "Übersetze die Vokabel und drücke dann [ENTER]. Drücke [ESC] zum Abbrechen.";
  for (int i = 0; i < 20 && MessageLine(t) == ask; ++i) {
    t.Send("\r");
    t.WaitFor([&] { return MessageLine(t) != ask; }, milliseconds(500));
  }
  ASSERT_TRUE(t.WaitForText(25, 2, " ABFRAGE-BEWERTUNG/STATISTIK "));
  EXPECT_EQ(Trim(t.Text(5, 5, 72)), "1 Vokabel(n) hast Du richtig übersetzt. Falsch übersetzt hast Du");
}

TEST_F(EntriesE2ETest, TypedQuizOverTwoPassesWithRightAcceptedAndWrongAnswers) {
  const std::string file = Lesson("Englische Vokabeln.", "Wortfalke", "Lektion 4", "Wohnen und Tiere",
                                  {E("house", "Haus, Geb\x84ude"), E("dog", "Hund"), E("cat", "Katze")});
  dir.Write("QUIZ.WFK", file);
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("2");
  ASSERT_TRUE(WaitForFileDialog(t));
  EXPECT_EQ(t.Text(22, 18, 58), "║ Wähle einen Dateinamen mit der Maus aus oder tippe den ║");
  ASSERT_EQ(t.Text(3, 2, 5), "QUIZ ");
  t.Click(5, 2);  // a click on the listed name chooses it

  ASSERT_TRUE(t.WaitForRow(25, "Wähle die gewünschte Abfrage-Richtung mit Maus oder Tastatur aus."));
  EXPECT_EQ(t.Text(4, 4, 28) + t.Text(46, 4, 3), " Abfrage Deutsch → Englisch (1)");
  EXPECT_EQ(t.Text(4, 6, 28) + t.Text(46, 6, 3), " Abfrage Englisch → Deutsch (2)");
  EXPECT_EQ(t.Text(4, 8, 37) + t.Text(46, 8, 3), " Abfrage Deutsch ↔ Englisch gemischt (3)");
  t.Send("2");
  ASSERT_TRUE(t.WaitForRow(25, "Wähle eine Abfrage-Option mit Maus oder Tastatur aus."));
  EXPECT_EQ(t.Text(32, 11, 39), " Abfrage mit Vokabeleingabe        (2) ");
  t.Click(40, 11);

  // Pass 1: the quiz screen with its statistics box.
  ASSERT_TRUE(t.WaitForText(32, 6, " ABFRAGE - QUIZ.WFK "));
  ASSERT_TRUE(t.WaitForText(20, 18, " VOKABEL-STATISTIK (Abfragedurchgang: 1) "));
  ASSERT_TRUE(t.WaitForText(5, 21, "Es werden 3 Vokabeln abgefragt."));
  EXPECT_EQ(At(t, 16, 20, "0%          25%         50%         75%       100%"),
            "0%          25%         50%         75%       100%");

  const std::vector<Asked> plan = {{"dog", "Hund", ""}, {"house", "Haus", ""}, {"cat", "Maus", "Laus"}};
  const std::set<std::string> praise = {" Richtig! ", "   Gut!   ", "  Okay !  ", " Gut so ! ", " Stimmt ! ",
                                        " Superb ! ", "  O.k. !  ", " Klasse ! ", " Korrekt! ", "  Cool !  "};
  std::set<std::string> done;
  int right = 0, wrong = 0;
  auto askedWord = [&] { return Trim(t.Text(27, 9, 49)); };
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(t.WaitUntil(
        [&] {
          std::string w = askedWord();
          return (w == "dog" || w == "house" || w == "cat") && !done.count(w) && t.CursorVisible() &&
                 t.CursorRow() == 11 && t.CursorCol() == 27;
        },
        "the next word asked"));
    EXPECT_EQ(t.Text(5, 9, 21), "Englische Vokabel   :");
    EXPECT_EQ(t.Text(5, 11, 21), "Deine Übersetzung   :");
    EXPECT_EQ(MessageLine(t), "Übersetze die Vokabel und drücke dann [ENTER]. Drücke [ESC] zum Abbrechen.");
    if (n > 0) {
      std::string progress = "Von 3 Vokabeln " + std::to_string(right) + " gewußt und " + std::to_string(wrong) +
                             " nicht gewußt. Noch " + std::to_string(3 - n) + " Vokabel(n).";
      // The field takes the cursor before the line below it is redrawn; a loaded machine can show that moment.
      EXPECT_TRUE(t.WaitUntil([&] { return Trim(t.Text(5, 21, 70)) == progress; }, "the progress line"))
          << Trim(t.Text(5, 21, 70));
    }
    std::string word = askedWord();
    done.insert(word);
    const Asked& a = *std::find_if(plan.begin(), plan.end(), [&](const Asked& p) { return p.shown == word; });
    t.Send(a.answer + "\r");
    if (word == "dog") {
      ASSERT_TRUE(t.WaitUntil([&] { return praise.count(t.Text(36, 2, 10)) != 0; }, "a praise phrase"));
      EXPECT_EQ(t.Attr(36, 2), 240);
      ++right;
    } else if (word == "house") {
      ASSERT_TRUE(t.WaitForText(4, 2, "In der Vokabeldatei steht als Übersetzung hierfür eigentlich:"));
      EXPECT_EQ(At(t, 4, 3, "\"Haus, Gebäude\"█"), "\"Haus, Gebäude\"█");
      EXPECT_EQ(t.Text(4, 4, 54), "Deine Eingabe war aber auch okay! Drücke eine Taste...");
      t.Send(" ");
      ++right;
    } else {
      ASSERT_TRUE(t.WaitForText(4, 2, "Deine Übersetzung stimmt mit der aus der Vokabeldatei noch nicht"));
      EXPECT_EQ(t.Text(4, 3, 50), "überein. Du erhältst einen zweiten Eingabeversuch.");
      ASSERT_TRUE(t.WaitForText(5, 11, "2. Eingabeversuch   :"));
      ASSERT_TRUE(WaitForCursor(t, 31, 11));  // behind the first answer, which stays in the field
      EXPECT_EQ(t.Text(27, 11, 5), "Maus ");
      t.Send(std::string(4, '\x7f') + a.second + "\r");
      ASSERT_TRUE(t.WaitForText(4, 2, "Möglicherweise hast Du dich ja nur vertippt, die richtige Übersetzung"));
      EXPECT_EQ(At(t, 4, 3, "wäre aber: \"Katze\"█"), "wäre aber: \"Katze\"█");
      EXPECT_EQ(t.Text(4, 4, 36), "Drücke bitte eine beliebige Taste...");
      t.Send(" ");
      ++wrong;
    }
  }

  // The result of pass 1: 2 of 3 right, 67 %, the grade 3+.
  ASSERT_TRUE(t.WaitForText(25, 2, " ABFRAGE-BEWERTUNG/STATISTIK "));
  ASSERT_TRUE(t.WaitForRow(25, "Drücke eine beliebige Taste, nachdem Du diese Bewertung gelesen hast."));
  EXPECT_EQ(Trim(t.Text(5, 3, 72)), "Diese Vokabeldatei enthält insgesamt 3 Vokabel(n).");
  EXPECT_EQ(Trim(t.Text(5, 4, 72)), "Du wurdest davon eben 3 Vokabel(n) im 1. Durchgang abgefragt.");
  EXPECT_EQ(Trim(t.Text(5, 5, 72)), "2 Vokabel(n) hast Du richtig übersetzt. Falsch übersetzt hast Du");
  EXPECT_EQ(Trim(t.Text(5, 6, 72)), "1 Vokabel(n). Als Stabdiagramm sieht das so aus:");
  EXPECT_EQ(t.Text(5, 8, 12 + 34 + 6), " │ Richtig: " + Repeat("▒", 34) + "   67%");
  EXPECT_EQ(t.Text(5, 9, 12 + 17 + 6), " │ Falsch : " + Repeat("▒", 17) + "   33%");
  EXPECT_EQ(t.Text(5, 11, 55), "Dieses Ergebnis entspricht (ungefähr) der Schulnote 3+.");
  EXPECT_EQ(Trim(t.Text(5, 21, 72)), "\"Im Großen und Ganzen okay, doch vielleicht mehr trainieren!\"");
  // The chart: grade 3 in column 1, the lower half of row 15 and full blocks below it.
  EXPECT_EQ(t.Text(16, 14, 2), "  ");
  EXPECT_EQ(t.Text(16, 15, 2), "▄▄");
  EXPECT_EQ(t.Text(16, 16, 2) + t.Text(16, 17, 2) + t.Text(16, 18, 2), "██████");
  EXPECT_EQ(t.Text(16, 19, 5), "▀▀───");
  EXPECT_FALSE(t.ScreenContains("Schnitt")) << "an average after the first pass";
  t.Send(" ");

  // Pass 2 asks only the word answered wrong.
  ASSERT_TRUE(t.WaitForText(20, 18, " VOKABEL-STATISTIK (Abfragedurchgang: 2) "));
  ASSERT_TRUE(t.WaitForText(5, 21, "Es wird 1 Vokabel abgefragt."));
  ASSERT_TRUE(
      t.WaitUntil([&] { return askedWord() == "cat" && t.CursorVisible() && t.CursorRow() == 11; }, "cat asked again"));
  t.Send("Katze\r");
  ASSERT_TRUE(t.WaitUntil([&] { return praise.count(t.Text(36, 2, 10)) != 0; }, "a praise phrase"));

  ASSERT_TRUE(t.WaitForText(5, 4, "Du wurdest davon eben 1 Vokabel(n) im 2. Durchgang abgefragt."));
  ASSERT_TRUE(t.WaitForText(5, 11, "Dieses Ergebnis entspricht (ungefähr) der Schulnote 1 (sehr gut)."));
  // The message line says what it said after pass 1: the comment, the lowest row that changes, tells
  // that the whole result has arrived.
  ASSERT_TRUE(t.WaitForRow(21, "Geschafft! Jetzt sitzen die Vokabeln perfekt!"));
  EXPECT_EQ(t.Text(5, 8, 12 + 50 + 6), " │ Richtig: " + Repeat("▒", 50) + "  100%");
  EXPECT_EQ(t.Text(5, 9, 12 + 6), " │ Falsch :     0%");
  EXPECT_EQ(Trim(t.Text(5, 21, 72)), "\"Geschafft! Jetzt sitzen die Vokabeln perfekt! Gratulation!\"");
  EXPECT_EQ(t.Text(16, 15, 5), "▄▄ ██") << "pass 1 (grade 3) and pass 2 (grade 1) side by side";
  EXPECT_EQ(t.Text(19, 13, 2), "▄▄");
  EXPECT_EQ(t.Text(16, 19, 5), "▀▀─▀▀");
  EXPECT_EQ(t.Text(59, 18, 17), "(Schnitt: φ  2.0)");
  t.Send(" ");

  ASSERT_TRUE(t.WaitForText(26, 15, " Okay!? That's all for now. "));
  ASSERT_TRUE(BackHome(t));
  EXPECT_EQ(dir.Read("QUIZ.WFK").value_or(""), file) << "the quiz changed the file";
}

// ------------------------------------------------------------------ 2: flashcards

TEST_F(EntriesE2ETest, FlashcardsInAutomaticModeRunOnTheirOwn) {
  dir.Write("FARBEN.WFK",
            Lesson("Englische Vokabeln.", "Wortfalke", "Farben", "", {E("red", "rot"), E("blue", "blau")}));
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("2");
  ASSERT_TRUE(WaitForFileDialog(t));
  t.Send("farben\r");
  ASSERT_TRUE(ChooseInQuizMenu(t, '1', '1'));

  ASSERT_TRUE(t.WaitForText(20, 7, "║           [A]utomatik: AUS            ║"));
  ASSERT_TRUE(t.WaitForText(27, 22, " Noch   2 Vokabel(n) ... "));
  auto shownGerman = [&] {
    std::string row = t.RowText(12);
    return row.find(" rot ") != std::string::npos    ? std::string("rot")
           : row.find(" blau ") != std::string::npos ? std::string("blau")
                                                     : std::string();
  };
  ASSERT_TRUE(t.WaitUntil([&] { return !shownGerman().empty(); }, "the German side of the first card"));
  std::string first = shownGerman();
  std::string firstAnswer = first == "rot" ? "red" : "blue";
  std::string second = first == "rot" ? "blau" : "rot";
  std::string secondAnswer = first == "rot" ? "blue" : "red";
  EXPECT_FALSE(t.ScreenContains("Die richtige Übersetzung wäre:")) << "revealed before a key";

  // A switches the automatic mode on and also counts as the key: the answer is revealed at once.
  t.Send("a");
  ASSERT_TRUE(t.WaitForText(45, 7, "EIN"));
  EXPECT_EQ(t.Text(22, 4, 37), "Übersetze die Vokabel und warte dann ");
  EXPECT_EQ(t.Text(22, 5, 37), "einen Augenblick. ([ESC]=Abbrechen)  ");
  ASSERT_TRUE(t.WaitForText(24, 14, " Die richtige Übersetzung wäre: "));
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(17).find(" " + firstAnswer + " ") != std::string::npos; },
                          "the answer " + firstAnswer + " on row 17"));
  auto revealed = Clock::now();

  // From here on no key: the next card comes, and is revealed, by itself.
  ASSERT_TRUE(t.WaitForText(27, 22, " Noch   1 Vokabel(n) ... "));
  ASSERT_TRUE(t.WaitUntil([&] { return shownGerman() == second; }, "the second card"));
  auto asked = Clock::now();
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(17).find(" " + secondAnswer + " ") != std::string::npos; },
                          "the answer " + secondAnswer + " on row 17"));
  auto revealedAgain = Clock::now();
  ASSERT_TRUE(t.WaitForText(26, 15, " Okay!? That's all for now. "));
  ASSERT_TRUE(BackHome(t));

  // The pauses grow with the texts: 90 ms per revealed character + 2200 ms, and 88 ms per shown
  // and 60 ms per hidden character + 2100 ms. The screen is read a little late at times, so a
  // pause may look up to one read interval shorter.
  auto ms = [](Clock::duration d) { return std::chrono::duration_cast<milliseconds>(d).count(); };
  const long slack = 100;
  EXPECT_GE(ms(asked - revealed), 90 * static_cast<long>(firstAnswer.size()) + 2200 - slack);
  EXPECT_GE(ms(revealedAgain - asked),
            88 * static_cast<long>(second.size()) + 60 * static_cast<long>(secondAnswer.size()) + 2100 - slack);
}

// ------------------------------------------------------------------ 4: the grammar viewer

const char* const kGrammarTitles[57] = {
    "Inhaltsverzeichnis - Table of contents",
    "Substantive (Nouns)",
    "Fortsetzung: Substantive (Nouns)",
    "Die 4 Fälle: Nominativ/Genitiv/Dativ/Akkusativ",
    "Fortsetzung: Die 4 Fälle (Dativ)",
    "Adjektiv (Adjective)",
    "Fortsetzung Adjektiv (Adjective)",
    "Adverb",
    "Verb",
    "Hilfsverben",
    "Frage und Verneinung mit TO DO",
    "Gerund",
    "Personal- und Possessivpronomen",
    "Demonstrativ- und Reflexivpronomen",
    "Relativ- und Interrogativpronomen",
    "Die indefiniten Pronomen (unbestimmten Fürwörter): some und any",
    "Much und Many",
    "Bedingungssätze (if-clauses)",
    "Die Englischen Zeiten (Aktiv)",
    "Die Englischen Zeiten (Passiv)",
    "Die Englischen Zeiten (Aktiv) - Verlaufsform (Progressive)",
    "Die Englischen Zeiten (Passiv) - Verlaufsform (Progressive)",
    "Verwendung der verschiedenen Zeiten (tenses)",
    "Verwendung von SIMPLE- und CONTINUOUS-/PROGRESSIVE-Form",
    "Die indirekte Rede (Reported Speech)",
    "Anhang: Englische Maße",
    "Anhang: Einfache Kommunikation",
    "Inhaltsverzeichnis - Table des matières",
    "Der Artikel - l'article",
    "Fortsetzung: Der Artikel",
    "Die Wortstellung im Aussagesatz",
    "Frageformen",
    "Die Pronomen (les pronoms) - Personalpronomen",
    "Fortsetzung: Pronomen - Possessivpronomen",
    "Fortsetzung: Pronomen - Demonstrativpronomen",
    "Fortsetzung: Pronomen - Objektpronomen",
    "Fortsetzung: Pronomen - Relativpronomen",
    "Die Adverbialpronomen: y und en",
    "Die Verneinung (la négation)",
    "Die indirekte Rede",
    "Das Gérondif",
    "Das Adjektiv (l'adjectif)",
    "Das Adverb (l'adverbe)",
    "Die französischen Zeiten - Präsens",
    "Die französischen Zeiten - Imperfekt/Perfekt",
    "Die französischen Zeiten - Perfekt/Futur/Konditional",
    "Die französischen Zeiten - Futur II/Konditional II/Subjonctif",
    "Die Konjugation (le conjugaison)",
    "Fortsetzung: avoir",
    "Die Konjugation (le conjugaison)",
    "Fortsetzung: être",
    "Die Konjugation (le conjugaison)",
    "Fortsetzung: Regelmäßige Verben auf -er",
    "Die Konjugation (le conjugaison)",
    "Fortsetzung: finir",
    "Die Konjugation (le conjugaison)",
    "Fortsetzung: rompre",
};

// Page n is shown whole: its title centred on the top border, its number and arrows on the
// bottom border, and some body text inside the frame (the body is drawn last).
bool PageShown(const Terminal& t, int n) {
  std::string title = std::string(" ") + kGrammarTitles[n - 1] + " ";
  int col = 41 - (Cells(kGrammarTitles[n - 1]) + 2) / 2;
  std::string number = " Seite: " + std::to_string(n) + " ";
  if (t.Text(col, 2, Cells(title)) != title || t.Text(6, 23, Cells(number) + 1) != number + "═") return false;
  bool arrows = n == 1    ? t.Text(72, 23, 5) == "══ ▼ "
                : n == 57 ? t.Text(72, 23, 5) == "══ ▲ "
                          : t.Text(72, 23, 5) == " ▲ ▼ ";
  if (!arrows) return false;
  for (int row = 3; row <= 22; ++row)
    if (!Trim(t.Text(4, row, 74)).empty()) return true;
  return false;
}

::testing::AssertionResult WaitForPage(Terminal& t, int n) {
  return t.WaitUntil([&] { return PageShown(t, n); }, "grammar page " + std::to_string(n));
}

TEST_F(EntriesE2ETest, GrammarViewerFromTheFirstPageToTheLastAndBack) {
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("4");
  ASSERT_TRUE(WaitForPage(t, 1));
  EXPECT_EQ(MessageLine(t), "Wähle mit den Cursortasten die gewünschte Seite, [ESC] zum Abbrechen.");
  EXPECT_EQ(t.Text(21, 2, 40), " Inhaltsverzeichnis - Table of contents ");
  EXPECT_EQ(Trim(t.Text(6, 3, 72)), "Es folgen 26 Bildschirmseiten mit einer Kurzübersicht der englischen");
  EXPECT_EQ(t.Text(7, 22, 22), "FRANZÖSISCHE GRAMMATIK");
  EXPECT_EQ(t.Text(68, 22, 6), ".28-57");
  EXPECT_EQ(t.Attr(3, 2), 0x70);
  EXPECT_EQ(t.Attr(79, 3), 0x07);  // the frame's shadow
  EXPECT_FALSE(t.CursorVisible());

  // Backwards on page 1 only rings the bell.
  int bells = t.Bells();
  t.Send(key::kUp);
  ASSERT_TRUE(t.WaitUntil([&] { return t.Bells() == bells + 1; }, "the bell for Up on page 1"));
  EXPECT_TRUE(PageShown(t, 1));

  // End, Home and the page keys.
  t.Send(key::kEnd);
  ASSERT_TRUE(WaitForPage(t, 57));
  t.Send(key::kHome);
  ASSERT_TRUE(WaitForPage(t, 1));
  t.Send(key::kPgDn);
  ASSERT_TRUE(WaitForPage(t, 2));
  t.Send(key::kPgUp);
  ASSERT_TRUE(WaitForPage(t, 1));

  // Every page forwards, with each of the keys that turn forwards.
  const std::string_view forward[] = {key::kDown, key::kPgDn, key::kRight, key::kEnter};
  for (int n = 2; n <= 57; ++n) {
    t.Send(forward[n % 4]);
    ASSERT_TRUE(WaitForPage(t, n));
  }
  // The fixed body of page 5.
  t.Send(key::kHome);
  ASSERT_TRUE(WaitForPage(t, 1));
  for (int n = 2; n <= 5; ++n) {
    t.Send(key::kRight);
    ASSERT_TRUE(WaitForPage(t, n));
  }
  EXPECT_EQ(Trim(t.Text(5, 4, 73)), "* Der Dativ (3. Fall) wird meistens mit TO ausgedrückt.");
  EXPECT_EQ(Trim(t.Text(5, 5, 73)), "");
  EXPECT_EQ(Trim(t.Text(5, 11, 73)), "She gives the money to the clerk.");
  t.Send(key::kEnd);
  ASSERT_TRUE(WaitForPage(t, 57));

  // Forwards on page 57: Down rings, Enter does nothing at all.
  bells = t.Bells();
  t.Send(key::kDown);
  ASSERT_TRUE(t.WaitUntil([&] { return t.Bells() == bells + 1; }, "the bell for Down on page 57"));
  t.Send(key::kEnter);
  // Back again, page by page; the first key after Enter shows that Enter turned nothing.
  const std::string_view backward[] = {key::kUp, key::kPgUp, key::kLeft};
  for (int n = 56; n >= 1; --n) {
    t.Send(backward[n % 3]);
    ASSERT_TRUE(WaitForPage(t, n));
  }
  EXPECT_EQ(t.Bells(), bells + 1) << "Enter on page 57 rang the bell";

  t.Send(key::kEsc);
  ASSERT_TRUE(BackHome(t));
}

// ------------------------------------------------------------------ 5: the command shell

TEST_F(EntriesE2ETest, ShellRunsTheInterpreterOnTheTerminalAndComesBack) {
  TempDir bin;
  const std::string report = dir.File("shell.txt");
  // The interpreter notes what it was given and ends at once; its exit code is not looked at.
  bin.Write("cmd",
            "#!/bin/sh\n{ echo \"args=$#\"; [ -t 0 ] && echo tty; stty -a | tr ' ;' '\\n\\n' | grep -x -- '-*icanon'; "
            "} > '" +
                report + "'\nexit 3\n");
  ::chmod(bin.File("cmd").c_str(), 0700);
  Options o = InDir();
  o.env = {{"COMSPEC", bin.File("cmd")}};
  Terminal t(o);
  ASSERT_TRUE(ReachMainMenu(t));
  t.Watch(1);
  t.Watch(3);
  t.Send("5");
  ASSERT_TRUE(t.WaitUntil([&] { return std::filesystem::exists(report); }, "the interpreter run"));
  ASSERT_TRUE(BackHome(t));
  EXPECT_TRUE(t.AltScreen());
  EXPECT_TRUE(t.MouseReporting());
  EXPECT_FALSE(t.CursorVisible());
  EXPECT_EQ(t.Termios().c_lflag & (ICANON | ECHO), 0u) << "not back in raw mode";

  const std::string shellText = "Bitte tippe EXIT ein, um zum Vokabeltrainer Wortfalke 4.0 zurückzukehren...";
  auto seen = [&](int row, const std::string& text) {
    const auto& h = t.History(row);
    return std::any_of(h.begin(), h.end(), [&](const std::string& r) { return Trim(r) == text; });
  };
  EXPECT_TRUE(seen(1, CreditLine())) << "no credit line before the interpreter ran";
  EXPECT_TRUE(seen(3, shellText)) << "no hint to type EXIT";
  // The interpreter had the terminal, in its ordinary line mode, and an empty command line.
  EXPECT_EQ(dir.Read("shell.txt").value_or(""), "args=0\ntty\nicanon\n");

  // The menu runs on.
  t.MouseMove(home::kEntryCol[4], home::kEntryRow[4]);
  EXPECT_TRUE(t.WaitUntil([&] { return MessageLine(t) == home::kEntryHelp[4]; }, "the help of entry 4"));
}

TEST_F(EntriesE2ETest, ShellWithAMissingInterpreterShowsTheErrorAndGoesOn) {
  Options o = InDir();
  o.env = {{"COMSPEC", "/nonexistent"}};
  Terminal t(o);
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("5");
  const std::string error = "COMMAND.COM konnte nicht aufgerufen werden.";
  ASSERT_TRUE(t.WaitUntil([&] { return MessageLine(t) == error; }, error));
  auto shown = Clock::now();
  int at = 41 - (Cells(error) + 1) / 2;
  EXPECT_EQ(t.Text(at, 25, Cells(error)), error);
  EXPECT_EQ(t.Attr(at, 25), 12);  // light red
  EXPECT_TRUE(HomeScreenShown(t, home::kPointerCol, home::kPointerRow));

  // About 3.7 seconds later the menu takes the line back for its help text.
  ASSERT_TRUE(t.WaitUntil([&] { return MessageLine(t) == home::kGeneralHelp; }, "the menu's help text"));
  EXPECT_GE(std::chrono::duration_cast<milliseconds>(Clock::now() - shown).count(), 3720 - 100);
  t.MouseMove(home::kEntryCol[1], home::kEntryRow[1]);
  EXPECT_TRUE(t.WaitUntil([&] { return MessageLine(t) == home::kEntryHelp[1]; }, "the help of entry 1"));
  EXPECT_TRUE(t.Running());
}

// ------------------------------------------------------------------ 6: the quit box

TEST_F(EntriesE2ETest, QuitBoxAfterTheFileDialogChangedTheDirectory) {
  std::filesystem::create_directory(dir.File("LISTEN"));
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  // A directory typed into the file dialog becomes the current one; Esc leaves the dialog.
  t.Send("3");
  ASSERT_TRUE(WaitForFileDialog(t));
  t.Send("LISTEN/\r");
  ASSERT_TRUE(t.WaitUntil(
      [&] {
        std::error_code ec;
        return std::filesystem::read_symlink("/proc/" + std::to_string(t.pid()) + "/cwd", ec) ==
               std::filesystem::canonical(dir.File("LISTEN"));
      },
      "the program in the directory LISTEN"));
  // The field takes keys again after a pause that empties the keyboard buffer: type until a key
  // shows, then leave with Esc.
  for (int i = 0; i < 20; ++i) {
    t.Send("X");
    if (t.WaitFor([&] { return t.RowText(21).find("LISTEN/X") != std::string::npos; }, milliseconds(500))) break;
  }
  ASSERT_NE(t.RowText(21).find("LISTEN/X"), std::string::npos) << t.Dump();
  t.Send(key::kEsc);
  ASSERT_TRUE(BackHome(t));

  // The box, answered with the mouse on the n: the home screen is whole again.
  t.Click(home::kEntryCol[6], home::kEntryRow[6]);
  ASSERT_TRUE(t.WaitForText(25, 21, home::kQuitBox[1]));
  ASSERT_TRUE(t.WaitForRow(25, home::kQuitPrompt));
  t.Click(48, 21);
  ASSERT_TRUE(t.WaitUntil([&] { return !t.ScreenContains("Wirklich beenden?"); }, "the box gone"));
  ASSERT_TRUE(BackHome(t));
  EXPECT_TRUE(t.Running());

  // The key 6 and j end the program with exit code 1 and give the terminal back.
  t.Send("6");
  ASSERT_TRUE(t.WaitForText(25, 21, home::kQuitBox[1]));
  ASSERT_TRUE(WaitForCursor(t, 51, 21));
  t.Send("j");
  ASSERT_TRUE(t.ExitsWith(1));
  EXPECT_TRUE(TerminalRestored(t));
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("LISTEN")));
}

}  // namespace
}  // namespace e2e
