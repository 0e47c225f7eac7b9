// SPDX-License-Identifier: GPL-3.0-or-later
#include "training/results.h"

#include "screen/attrs.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "training/training.h"

// Turns the counts of a finished quiz pass into a result screen with two percentage bars, a school
// grade, a comment and a chart of past grades. ShowPassResult drives it all: it draws the frame
// first, looks the grade up from the right percentage, stores it in the caller's history and only
// then draws chart and average from that history. The history outlives the single pass, so
// ClearGradeHistory must run before pass 1: the initial zeros would count as grades and fill their
// columns completely.
GradeHistoryTable GradeHistory;

namespace {

constexpr char kBarCell = '\xB1';  // ▒
constexpr char kFullBlock = '\xDB';  // █
constexpr char kLowerHalf = '\xDC';  // ▄
constexpr char kUpperHalf = '\xDF';  // ▀

// Highest percentages first; together the rows cover 0-100 without a gap. The school comments
// praise what went well and never mock the learner.
constexpr GradeRow kGradeScale[] = {
    {100, 100, "1 (sehr gut)."_cp, 2, "\"Geschafft! Jetzt sitzen die Vokabeln perfekt! Gratulation!\""_cp,
     "\"Perfekt! Alle Vokabeln sitzen. Da kannst Du stolz sein!\""_cp},
    {99, 99, "1-."_cp, 2, "\"Du hast eine echt grandiose Leistung erbracht! Glückwunsch!\""_cp,
     "\"Fast fehlerlos! Eine großartige Leistung! Glückwunsch!\""_cp},
    {95, 98, "1-."_cp, 2, "\"Glückwunsch! Du bist sehr sicher in den Vokabeln!\""_cp,
     "\"Klasse! In diesen Vokabeln bist Du sehr sicher!\""_cp},
    {90, 94, "1-2."_cp, 3, "\"Sehr gut! Du kannst die Vokabeln (fast) komplett! Weiter so!\""_cp,
     "\"Sehr gut! Nur noch wenige Wörter, dann sitzt alles!\""_cp},
    {85, 89, "2+."_cp, 4, "\"Du hast ein sehr lobenswertes Ergebnis erzielt!\""_cp,
     "\"Ein sehr schönes Ergebnis! Weiter so!\""_cp},
    {80, 84, "2 (gut)."_cp, 4, "\"Dieses Ergebnis kann sich sehen lassen!\""_cp,
     "\"Gut gemacht! Darauf kannst Du aufbauen!\""_cp},
    {77, 79, "2-."_cp, 4, "\"Ein gutes Ergebnis, das Du da erzielt hast!\""_cp,
     "\"Ein gutes Ergebnis! Bleib dran!\""_cp},
    {75, 76, "2-."_cp, 4, "\"Das ist ein durchaus akzeptables Ergebnis!\""_cp,
     "\"Drei von vier Wörtern sitzen schon. Prima!\""_cp},
    {70, 74, "2-3."_cp, 5, "\"In Ordnung! Mit ein bißchen mehr Training bist Du ein Champion!\""_cp,
     "\"Gut! Mit ein bisschen mehr Übung wird es noch besser!\""_cp},
    {65, 69, "3+."_cp, 6, "\"Im Großen und Ganzen okay, doch vielleicht mehr trainieren!\""_cp,
     "\"Im Großen und Ganzen gut! Mit etwas Übung klappt es bald!\""_cp},
    {60, 64, "3 (befriedigend)."_cp, 6, "\"Annehmbares Ergebnis! Hoffentlich wird es aber noch besser!\""_cp,
     "\"Befriedigend! Jede Wiederholung bringt Dich weiter!\""_cp},
    {55, 59, "3-."_cp, 6, "\"Immerhin hast Du mehr als die Hälfte richtig! Weiter geht's!\""_cp,
     "\"Mehr als die Hälfte sitzt schon! Weiter geht's!\""_cp},
    {52, 54, "3-4."_cp, 7, "\"Du wirst sehen, bald kannst auch Du die Vokabeln prima!\""_cp,
     "\"Du wirst sehen: Bald kannst Du diese Vokabeln prima!\""_cp},
    {50, 51, "3-4."_cp, 7, "\"Eigentlich hätte ich mehr von Dir erwartet! Aber naja!\""_cp,
     "\"Die Hälfte hast Du geschafft! Nun kommt der Rest dran!\""_cp},
    {45, 49, "4+."_cp, 8, "\"Da müßte man schon zwei Augen zudrücken!\""_cp,
     "\"Fast die Hälfte! Du schaffst noch mehr!\""_cp},
    {40, 44, "4 (ausreichend)."_cp, 8, "\"Es ist noch kein Meister vom Himmel gefallen!\""_cp,
     "\"Übung macht den Meister! Noch eine Runde!\""_cp},
    {35, 39, "4-."_cp, 8, "\"Dieses Ergebnis glänzt nur in Sachen Fehlerzahl! Das ändern wir!\""_cp,
     "\"Ein Anfang ist gemacht! Gemeinsam üben wir weiter!\""_cp},
    {30, 34, "4-5."_cp, 9, "\"Nix gut! Du willst doch nicht so schlecht bleiben, oder?\""_cp,
     "\"Nicht aufgeben! Mit jeder Runde lernst Du dazu!\""_cp},
    {25, 29, "5+."_cp, 10, "\"Schade! Bloß nicht aufgeben! Übung macht den Meister!\""_cp,
     "\"Kopf hoch! Wiederholen hilft, noch eine Runde!\""_cp},
    {21, 24, "5 (mangelhaft)."_cp, 10, "\"Die Letzten werden die Ersten sein! Nur Mut!\""_cp,
     "\"Jeder fängt mal klein an! Nur Mut!\""_cp},
    {20, 20, "5 (mangelhaft)."_cp, 10, "\"Das muß doch nicht so bleiben! Streng Deine Birne mal an!\""_cp,
     "\"Das wird schon! Lies die Wörter in Ruhe noch mal!\""_cp},
    {15, 19, "5-."_cp, 10, "\"Du bist schlechter als FULL HOUSE (5)! Aber wirklich!\""_cp,
     "\"Schwierige Wörter brauchen Zeit. Du schaffst das!\""_cp},
    {13, 14, "5-6."_cp, 11, "\"Kein Kommentar!\""_cp, "\"Nicht aufgeben!\""_cp},
    {10, 12, "5-6."_cp, 11, "\"Sicher nur ein Blackout! Diese kleine Krise bleibt unter uns!\""_cp,
     "\"Nur ein Ausrutscher! In der nächsten Runde klappt es besser!\""_cp},
    {5, 9, "6+."_cp, 12, "\"Du mußt besser (tippen) lernen! Zeig mir, daß Du es kannst!\""_cp,
     "\"Lies die Wörter noch mal und tippe in Ruhe. Du kannst das!\""_cp},
    {4, 4, "6 (ungenügend)."_cp, 12, "\"Ich habe schon größere Trottel erlebt! Trotzdem POWER JETZT REIN!\""_cp,
     "\"Aller Anfang ist schwer! Mit Übung wird es jede Runde besser!\""_cp},
    {3, 3, "6 (ungenügend)."_cp, 12, "\"Einmal könnte ich Dir noch verzeihen!\""_cp,
     "\"Schritt für Schritt kommst Du voran!\""_cp},
    {2, 2, "6 (ungenügend)."_cp, 12, "\"Deine Dummheit ist wirklich nicht zu beneiden!\""_cp,
     "\"Jeder Anfang zählt! Versuch es noch mal!\""_cp},
    {1, 1, "6 (ungenügend)."_cp, 12, "\"Das könnte selbst meine Oma besser machen! Trotzdem nicht aufgeben!\""_cp,
     "\"Ein neuer Versuch, und Du wirst sehen: Es geht bergauf!\""_cp},
    {0, 0, "6 (ungenügend)."_cp, 12, "\"Kleiner Trost: Schlechter kann es nicht mehr werden, Du Depp!\""_cp,
     "\"Kein Problem! Schau Dir die Wörter an, dann geht es weiter!\""_cp},
};

void DrawFrame() {
  DrawDoubleFrame(3, 2, 77, 22, attr::Inverse);
  DrawShadow(3, 2, 77, 22);
  WriteAt(25, 2, " ABFRAGE-BEWERTUNG/STATISTIK "_cp, attr::Inverse);
}

// entries covers the whole list, toAsk only what was not yet marked known when the pass began.
// From the second pass on, right and wrong therefore add up to toAsk at most, not to entries.
void DrawCounts(const PassCounters& c, int pass) {
  WriteAt(5, 3, "Diese Vokabeldatei enthält insgesamt "_cp + IntText(c.entries) + " Vokabel(n).", attr::Inverse);
  WriteAt(5, 4,
          "Du wurdest davon eben "_cp + IntText(c.toAsk) + " Vokabel(n) im " + IntText(pass) + ". Durchgang abgefragt.",
          attr::Inverse);
  WriteAt(5, 5, IntText(c.right) + " Vokabel(n) hast Du richtig übersetzt. Falsch übersetzt hast Du"_cp, attr::Inverse);
  WriteAt(5, 6, IntText(c.wrong) + " Vokabel(n). Als Stabdiagramm sieht das so aus:"_cp, attr::Inverse);
}

// One bar of the diagram: half the percentage in cells, halves upward, then the percentage.
void DrawBar(int row, int percent) {
  // An odd percentage rounds up to a whole cell: 75 gives 38 cells and 25 gives 13, so the two
  // bars may total 51. At 100 the bar has 50 cells and its label starts in column 67, still left
  // of the border in column 74.
  int cells = (percent + 1) / 2;
  FillAt(17, row, cells, kBarCell, attr::Normal);
  WriteAt(17 + cells, row, " " + RightAligned(percent, 4) + "%", attr::Inverse);
}

void DrawBars(const PassCounters& c) {
  WriteAt(6, 7, "┌"_cp, attr::Inverse);
  FillAt(7, 7, 67, '\xC4', attr::Inverse);
  WriteAt(74, 7, "┐"_cp, attr::Inverse);
  WriteAt(6, 10, "└"_cp, attr::Inverse);
  FillAt(7, 10, 67, '\xC4', attr::Inverse);
  WriteAt(74, 10, "┘"_cp, attr::Inverse);
  WriteAt(5, 8, "   Richtig:", attr::Inverse);
  WriteAt(5, 9, "   Falsch :", attr::Inverse);
  // The side borders must follow the labels: each label starts in column 5 with three blanks and
  // would wipe out the border in column 6.
  for (int row = 8; row <= 9; ++row) {
    WriteAt(6, row, "│"_cp, attr::Inverse);
    WriteAt(74, row, "│"_cp, attr::Inverse);
  }
  DrawBar(8, c.rightPercent);
  DrawBar(9, c.wrongPercent);
}

void DrawChartFrame() {
  WriteAt(5, 13, "Note  1 ─┤"_cp, attr::Inverse);
  // Grade g sits in row 12 + g, the same mapping DrawChart uses for its bars; change both
  // together.
  for (int g = 2; g <= 6; ++g) {
    Str line = "      ";
    line += static_cast<char>('0' + g);
    line += " ─┤"_cp;
    WriteAt(5, 12 + g, line, attr::Inverse);
  }
  WriteAt(5, 19, "         └─────────────────────────────────────────── Abfragedurchgänge"_cp, attr::Inverse);
  constexpr std::string_view kExplanation[5] = {
      " Dieses Diagramm "_cp, " zeigt die Noten-"_cp, " bilanz der Ab-  "_cp,
      " fragedurchgänge "_cp, " an.             "_cp,
  };
  for (int i = 0; i < 5; ++i) WriteAt(59, 13 + i, kExplanation[i], attr::Normal);
}

// Bars rise from row 18, half a row per half grade; a whole grade ends in a half block.
void DrawChart(const GradeHistoryTable& history, int shownPasses) {
  for (int s = 1; s <= kGradeSlots; ++s) {
    int halves = history.slots[s - 1];
    // Three columns per slot, two for the bar and one as a gap: slot 1 starts in column 16, slot
    // 14 in column 55, which stays clear of the explanation at column 59.
    int column = 3 * s + 13;
    for (int row = 13; row <= 18; ++row) {
      int g = row - 12;
      // Better grades give taller bars. Half grade 3 (1.5) fills rows 14 to 18, ending halfway
      // between the marks for 1 and 2. kNoGrade is 18 and 2 * g reaches only 12, so an empty slot
      // draws nothing.
      if (2 * g >= halves) FillAt(column, row, 2, kFullBlock, attr::Inverse);
    }
    // A whole grade swaps its top cell for a lower half block, so that the bar ends level with its
    // mark: 4 (grade 2) changes row 14. The upper limit keeps out kNoGrade, which is even too and
    // would land in row 21, on the comment.
    if (halves % 2 == 0 && halves >= 2 && halves <= 12) FillAt(column, 12 + halves / 2, 2, kLowerHalf, attr::Inverse);
  }
  // Joins the bars to the axis by overwriting it in row 19, so the axis has to be drawn before.
  for (int s = 1; s <= shownPasses; ++s) FillAt(3 * s + 13, 19, 2, kUpperHalf, attr::Inverse);
}

}  // namespace

std::string_view GradeComment(const GradeRow& row) { return Wording(row.comment, row.schoolComment); }

void ClearGradeHistory(GradeHistoryTable& history) {
  for (HalfGrades& g : history.slots) g = kNoGrade;
}

const GradeRow& GradeScale(int percent) {
  // Only low is compared, so the rows must stay in descending order: 76 fails at 77 and stops at
  // the row for 75. Values above 100 match the first row; negative ones match none and fall
  // through to the last.
  for (const GradeRow& row : kGradeScale)
    if (percent >= row.low) return row;
  return kGradeScale[sizeof kGradeScale / sizeof kGradeScale[0] - 1];
}

Text<4> AverageText(const GradeHistoryTable& history, int count) {
  // The limits prevent a division by zero and reading past the table. Callers must count filled
  // slots only, since kNoGrade would enter the mean as a 9.
  if (count < 1) count = 1;
  if (count > kGradeSlots) count = kGradeSlots;
  int sum = 0;
  for (int s = 0; s < count; ++s) sum += history.slots[s];
  // sum half grades over count slots: the mean in tenths is sum * 10 / (2 * count), cut off.
  int tenths = sum * 5 / count;
  Text<4> text = " ";
  text += static_cast<char>('0' + tenths / 10 % 10);
  text += '.';
  text += static_cast<char>('0' + tenths % 10);
  return text;
}

void ShowPassResult(const PassCounters& counters, int pass, GradeHistoryTable& history) {
  ShowMessage(25, 3, attr::Normal, "Drücke eine beliebige Taste, nachdem Du diese Bewertung gelesen hast."_cp);
  MouseHide();
  DrawFrame();
  DrawCounts(counters, pass);
  DrawBars(counters);

  const GradeRow& grade = GradeScale(counters.rightPercent);
  WriteAt(5, 11, "Dieses Ergebnis entspricht (ungefähr) der Schulnote "_cp, attr::Inverse);
  // Column 57 directly follows the 52 characters of the sentence begun in column 5; a change to
  // its length must move this too.
  WriteAt(57, 11, grade.text, attr::Inverse);
  DrawChartFrame();
  WriteAt(5, 20, "Und das sagt Wortfalke zu diesem Ergebnis:", attr::Inverse);
  WriteAt(5, 21, GradeComment(grade), attr::Inverse);

  // Passes after the 14th all use the last slot, which the shift below has prepared.
  int slot = pass > kGradeSlots ? kGradeSlots : pass;
  // Must precede chart and average, as both include the current pass.
  if (slot >= 1) history.slots[slot - 1] = grade.halves;
  DrawChart(history, slot);
  if (pass > 1) WriteAt(59, 18, "(Schnitt: φ "_cp + AverageText(history, slot) + ")", attr::Inverse);
  // Shifting comes last, so the screen still shows the unshifted grades. The last slot keeps its
  // old value until the next pass overwrites it, and the oldest grade drops out of later averages.
  if (pass >= kGradeSlots)
    for (int s = 0; s < kGradeSlots - 1; ++s) history.slots[s] = history.slots[s + 1];
  MouseShow();
}
