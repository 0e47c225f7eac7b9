// SPDX-License-Identifier: GPL-3.0-or-later
#include "training/results.h"

#include <gtest/gtest.h>

#include <string>

#include "support/pass_counters.h"
#include "support/test_host.h"

namespace {

// Checks the way from a percentage to a grade and on to the result screen shown after a quiz pass.
// GradeScale turns the percentage into a grade text, a remark and the grade counted in halves, and
// ShowPassResult puts those halves into a history from which it draws the chart and the average.
// The screen tests read characters and colours back from the test host. Host and history last for
// one test, so successive calls build on each other and pass numbers must rise from 1 as in a real
// quiz.
struct ExpectedGrade {
  // Both ends belong to the range. Together the rows cover 0 to 100 without a gap or an overlap.
  int low, high;
  const char* text;
  // Twice the numeric grade, so that in-between grades stay whole numbers: "2-3." is 5. A plus or
  // minus does not count, so "3+.", "3 (befriedigend)." and "3-." are all 6.
  int halves;
  const char* comment;  // without the enclosing quotes
};

// The grading table as the users know it, transcribed independently of the program's copy.
const ExpectedGrade kExpected[] = {
    {100, 100, "1 (sehr gut).", 2, "Geschafft! Jetzt sitzen die Vokabeln perfekt! Gratulation!"},
    {99, 99, "1-.", 2, "Du hast eine echt grandiose Leistung erbracht! Glückwunsch!"},
    {95, 98, "1-.", 2, "Glückwunsch! Du bist sehr sicher in den Vokabeln!"},
    {90, 94, "1-2.", 3, "Sehr gut! Du kannst die Vokabeln (fast) komplett! Weiter so!"},
    {85, 89, "2+.", 4, "Du hast ein sehr lobenswertes Ergebnis erzielt!"},
    {80, 84, "2 (gut).", 4, "Dieses Ergebnis kann sich sehen lassen!"},
    {77, 79, "2-.", 4, "Ein gutes Ergebnis, das Du da erzielt hast!"},
    {75, 76, "2-.", 4, "Das ist ein durchaus akzeptables Ergebnis!"},
    {70, 74, "2-3.", 5, "In Ordnung! Mit ein bißchen mehr Training bist Du ein Champion!"},
    {65, 69, "3+.", 6, "Im Großen und Ganzen okay, doch vielleicht mehr trainieren!"},
    {60, 64, "3 (befriedigend).", 6, "Annehmbares Ergebnis! Hoffentlich wird es aber noch besser!"},
    {55, 59, "3-.", 6, "Immerhin hast Du mehr als die Hälfte richtig! Weiter geht's!"},
    {52, 54, "3-4.", 7, "Du wirst sehen, bald kannst auch Du die Vokabeln prima!"},
    {50, 51, "3-4.", 7, "Eigentlich hätte ich mehr von Dir erwartet! Aber naja!"},
    {45, 49, "4+.", 8, "Da müßte man schon zwei Augen zudrücken!"},
    {40, 44, "4 (ausreichend).", 8, "Es ist noch kein Meister vom Himmel gefallen!"},
    {35, 39, "4-.", 8, "Dieses Ergebnis glänzt nur in Sachen Fehlerzahl! Das ändern wir!"},
    {30, 34, "4-5.", 9, "Nix gut! Du willst doch nicht so schlecht bleiben, oder?"},
    {25, 29, "5+.", 10, "Schade! Bloß nicht aufgeben! Übung macht den Meister!"},
    {21, 24, "5 (mangelhaft).", 10, "Die Letzten werden die Ersten sein! Nur Mut!"},
    {20, 20, "5 (mangelhaft).", 10, "Das muß doch nicht so bleiben! Streng Deine Birne mal an!"},
    {15, 19, "5-.", 10, "Du bist schlechter als FULL HOUSE (5)! Aber wirklich!"},
    {13, 14, "5-6.", 11, "Kein Kommentar!"},
    {10, 12, "5-6.", 11, "Sicher nur ein Blackout! Diese kleine Krise bleibt unter uns!"},
    {5, 9, "6+.", 12, "Du mußt besser (tippen) lernen! Zeig mir, daß Du es kannst!"},
    {4, 4, "6 (ungenügend).", 12, "Ich habe schon größere Trottel erlebt! Trotzdem POWER JETZT REIN!"},
    {3, 3, "6 (ungenügend).", 12, "Einmal könnte ich Dir noch verzeihen!"},
    {2, 2, "6 (ungenügend).", 12, "Deine Dummheit ist wirklich nicht zu beneiden!"},
    {1, 1, "6 (ungenügend).", 12, "Das könnte selbst meine Oma besser machen! Trotzdem nicht aufgeben!"},
    {0, 0, "6 (ungenügend).", 12, "Kleiner Trost: Schlechter kann es nicht mehr werden, Du Depp!"},
};

// Returns the first row whose range holds p.
const ExpectedGrade& ExpectedFor(int p) {
  for (const auto& e : kExpected)
    if (p >= e.low && p <= e.high) return e;
  // ADD_FAILURE marks the test as failed but does not leave the function, and a reference has to
  // be returned, so the first row stands in.
  ADD_FAILURE() << "no expected row for " << p;
  return kExpected[0];
}

// Runs through all 101 percentages, so a boundary moved by one is noticed on either side.
TEST(GradeScaleTest, EveryPercentageGivesItsGradeValueAndComment) {
  for (int p = 0; p <= 100; ++p) {
    const ExpectedGrade& e = ExpectedFor(p);
    const GradeRow& row = GradeScale(p);
    // The table here is written in UTF-8 while the program holds its texts in the screen's code
    // page, hence the conversion before comparing.
    EXPECT_EQ(std::string(row.text), Cp(e.text)) << "p=" << p;
    EXPECT_EQ(row.halves, e.halves) << "p=" << p;
    // The program's remark includes its quotation marks, the expected one does not, so they are
    // added here.
    EXPECT_EQ(std::string(row.comment), Cat("\"", Cp(e.comment), "\"")) << "p=" << p;
  }
}

// These are the places where two ranges share a grade but not a remark. Merging such rows because
// their grades agree would lose a remark.
TEST(GradeScaleTest, NeighboursThatDifferOnlyInTheComment) {
  // Naming std::pair in the first item gives the list its element type; with bare braces
  // throughout, the compiler could not deduce one.
  for (auto [a, b] : {std::pair{98, 99}, {76, 77}, {51, 52}, {12, 13}, {20, 21}}) {
    EXPECT_EQ(GradeScale(a).text, GradeScale(b).text) << a;
    EXPECT_EQ(GradeScale(a).halves, GradeScale(b).halves) << a;
    EXPECT_NE(GradeScale(a).comment, GradeScale(b).comment) << a;
  }
}

TEST(GradeScaleTest, AverageIsCutToOneDecimal) {
  GradeHistoryTable h;
  ClearGradeHistory(h);
  // Slots hold halves, so 6 is grade 3. The sum becomes 13 * 6 + 5 = 83 halves, and 83 / 14 / 2 =
  // 2.964, which rounding would turn into 3.0.
  for (int s = 0; s < 13; ++s) h.slots[s] = 6;  // 13 times grade 3
  h.slots[13] = 5;  // once 2.5: mean 2.964...
  EXPECT_EQ(AverageText(h, 14), " 2.9");
  // Slots 2 to 13 still hold their old values. The count of 2 passed below must keep them out of
  // the mean: (4 + 4) / 2 = 4 halves, grade 2.0.
  h.slots[0] = 4;
  h.slots[1] = 4;
  EXPECT_EQ(AverageText(h, 2), " 2.0");
  h.slots[1] = 6;
  EXPECT_EQ(AverageText(h, 2), " 2.5");
  h.slots[0] = 12;
  h.slots[1] = 11;
  h.slots[2] = 11;  // (6 + 5.5 + 5.5) / 3 = 5.666...
  EXPECT_EQ(AverageText(h, 3), " 5.6");
}

// Draws result screens for made-up passes and reads them back cell by cell. GoogleTest builds a
// new fixture for each test, so no grades carry over from one test to the next.
class PassResultTest : public ::testing::Test {
 protected:
  PassResultTest() { ClearGradeHistory(history); }

  // Builds a pass from its right and wrong answers, plus two known entries that were not asked.
  static PassCounters Counters(int right, int wrong) {
    PassCounters c;
    c.entries = right + wrong + 2;
    c.known = 2;
    c.toAsk = right + wrong;
    c.right = right;
    c.wrong = wrong;
    // Without answers the division below would be by zero; the percentages then keep their
    // defaults.
    if (right + wrong > 0) {
      // Rounds to the nearest whole percent in integer arithmetic, halves upwards. With 2 right
      // and 1 wrong, (400 + 3) / 6 gives 67.
      c.rightPercent = (right * 200 + right + wrong) / (2 * (right + wrong));
      // Taken as the remainder so that both add up to 100. Rounded separately, 1 right and 7 wrong
      // would give 13 and 88.
      c.wrongPercent = 100 - c.rightPercent;
    }
    return c;
  }

  // Height of chart column s in half rows, read from the screen.
  int ColumnHeight(int s) {
    // Slots count from 1 here and are three columns apart: two cells of column and one gap. Slot 1
    // starts at screen column 16, slot 14 at 55.
    int column = 3 * s + 13;
    int height = 0;
    // Six rows of two halves each. A grade of h halves is expected to be 13 - h high, so grade 1
    // reaches 11 and grade 6 still shows 1.
    for (int row = 13; row <= 18; ++row) {
      std::uint8_t left = host.Char(column, row), right = host.Char(column + 1, row);
      EXPECT_EQ(left, right) << "slot " << s << " row " << row;
      // 0xDB is the full block and counts as two half rows; 0xDC is the lower half block and
      // counts as one.
      if (left == 0xDB)
        height += 2;
      else if (left == 0xDC)
        height += 1;
      else
        EXPECT_EQ(left, ' ') << "slot " << s << " row " << row;
    }
    return height;
  }
  int Ticks() {
    int n = 0;
    // Each used slot has an upper half block (0xDF) on the axis in row 19. The left cell of the
    // slot is enough to count it.
    for (int s = 1; s <= 14; ++s) n += host.Char(3 * s + 13, 19) == 0xDF ? 1 : 0;
    return n;
  }
  // Number of cells of ▒ from column 17 of a bar row.
  int BarCells(int row) {
    int n = 0;
    // Stops at the first cell that is not ▒, so a bar with a hole counts as shorter and a missing
    // bar gives 0.
    while (host.Char(17 + n, row) == 0xB1) {
      EXPECT_EQ(host.Attr(17 + n, row), 7);
      ++n;
    }
    return n;
  }

  TestHost host;
  GradeHistoryTable history;
};

TEST_F(PassResultTest, LayoutOfCountsGradeAndComment) {
  PassCounters c = Counters(3, 1);  // 75 %
  // Makes all four counts on the screen different (9, 4, 3 and 1), so that two swapped numbers
  // cannot go unnoticed.
  c.entries = 9;
  c.toAsk = 4;
  // The pointer starts out at level 0; the last check wants it visible once the screen stands.
  host.SetPointerLevel(0);
  ShowPassResult(c, 2, history);
  EXPECT_EQ(host.RowUtf8(25),
            std::string(5, ' ') + "Drücke eine beliebige Taste, nachdem Du diese Bewertung gelesen hast.");
  EXPECT_EQ(host.Row(2), Cp("  ╔") + std::string(21, '\xCD') + " ABFRAGE-BEWERTUNG/STATISTIK " +
                             std::string(23, '\xCD') + Cp("╗") + "   ");
  EXPECT_TRUE(host.Shows(3, 3, "║ Diese Vokabeldatei enthält insgesamt 9 Vokabel(n). "));
  EXPECT_TRUE(host.Shows(5, 4, "Du wurdest davon eben 4 Vokabel(n) im 2. Durchgang abgefragt. "));
  EXPECT_TRUE(host.Shows(5, 5, "3 Vokabel(n) hast Du richtig übersetzt. Falsch übersetzt hast Du "));
  EXPECT_TRUE(host.Shows(5, 6, "1 Vokabel(n). Als Stabdiagramm sieht das so aus: "));
  EXPECT_TRUE(host.Shows(5, 11, "Dieses Ergebnis entspricht (ungefähr) der Schulnote 2-. "));
  EXPECT_TRUE(host.Shows(5, 20, "Und das sagt Wortfalke zu diesem Ergebnis: "));
  EXPECT_TRUE(host.Shows(5, 21, "\"Das ist ein durchaus akzeptables Ergebnis!\" "));
  EXPECT_TRUE(host.Shows(3, 13, "║ Note  1 ─┤ "));
  EXPECT_TRUE(host.Shows(3, 17, "║       5 ─┤ "));
  EXPECT_TRUE(host.Shows(3, 18, "║       6 ─┤ "));
  EXPECT_TRUE(host.Shows(5, 19, "         └─"));
  EXPECT_TRUE(host.Shows(55, 19, "─── Abfragedurchgänge ║"));
  EXPECT_TRUE(host.Shows(59, 13, " Dieses Diagramm "));
  EXPECT_TRUE(host.Shows(59, 16, " fragedurchgänge "));
  EXPECT_TRUE(host.Shows(59, 17, " an.              ║"));
  EXPECT_EQ(host.Attr(59, 14), 7);
  EXPECT_EQ(host.Attr(58, 14), 112);
  // Frame, its shadow and the colours.
  EXPECT_EQ(host.Char(78, 22), 0xB0);
  EXPECT_EQ(host.Attr(79, 3), 7);
  // The frame covers columns 3 to 77 and rows 2 to 22. Its shadow lies two columns to the right
  // and one row down, in columns 78 and 79 and in row 23 from column 5, and recolours the
  // background pattern without replacing it.
  EXPECT_EQ(host.TextAt(5, 23, 75), std::string(75, '\xB0'));
  EXPECT_TRUE(host.Shows(3, 22, "╚═"));
  EXPECT_TRUE(host.Shows(76, 22, "═╝"));
  EXPECT_EQ(host.Char(77, 21), 0xBA);
  EXPECT_EQ(host.Attr(40, 11), 112);
  EXPECT_TRUE(host.PointerVisible());
}

TEST_F(PassResultTest, ThirtyThreePercentGivesBarsOf17And34Cells) {
  ShowPassResult(PassAtPercent(33), 1, history);
  // One cell stands for two percent, rounded up: 33 gives 17 cells and 67 gives 34. The label
  // follows directly behind the bar, hence the column 17 + 17 below.
  EXPECT_EQ(BarCells(8), 17);
  EXPECT_TRUE(host.Shows(17 + 17, 8, "   33% "));
  EXPECT_EQ(BarCells(9), 34);
  EXPECT_TRUE(host.Shows(17 + 34, 9, "   67% "));
  // The frame line stands in column 6, over the second blank of the label.
  EXPECT_TRUE(host.Shows(5, 8, " │ Richtig: ▒"));
  EXPECT_TRUE(host.Shows(5, 9, " │ Falsch : ▒"));
  EXPECT_TRUE(host.Shows(6, 7, "┌──"));
  EXPECT_TRUE(host.Shows(73, 7, "─┐"));
  EXPECT_TRUE(host.Shows(73, 8, " │"));
  EXPECT_TRUE(host.Shows(6, 10, "└──"));
  EXPECT_TRUE(host.Shows(73, 10, "─┘"));
  EXPECT_TRUE(host.Shows(57, 11, "4-5. "));
}

TEST_F(PassResultTest, FullAndOddPercentagesRoundTheBarUp) {
  ShowPassResult(PassAtPercent(100), 1, history);
  EXPECT_EQ(BarCells(8), 50);
  EXPECT_TRUE(host.Shows(67, 8, "  100% "));
  EXPECT_EQ(BarCells(9), 0);
  EXPECT_TRUE(host.Shows(17, 9, "    0% "));
  ShowPassResult(PassAtPercent(1), 2, history);
  // The first screen left 50 cells in this row. Finding 1 shows that the redraw also clears the
  // longer bar of the pass before.
  EXPECT_EQ(BarCells(8), 1);
  EXPECT_EQ(BarCells(9), 50);
}

// With nothing asked, both percentages stay at 0 and do not add up to 100. The pass still counts:
// it enters the history as grade 6 and gets a column one half row high.
TEST_F(PassResultTest, EmptyPassShowsZerosNoBarsAndTheLowestGrade) {
  ShowPassResult(PassCounters{}, 1, history);
  EXPECT_TRUE(host.Shows(5, 3, "Diese Vokabeldatei enthält insgesamt 0 Vokabel(n). "));
  EXPECT_TRUE(host.Shows(5, 4, "Du wurdest davon eben 0 Vokabel(n) im 1. Durchgang"));
  EXPECT_TRUE(host.Shows(5, 5, "0 Vokabel(n) hast"));
  EXPECT_TRUE(host.Shows(5, 6, "0 Vokabel(n). Als"));
  EXPECT_TRUE(host.Shows(16, 8, "     0% "));
  EXPECT_TRUE(host.Shows(16, 9, "     0% "));
  EXPECT_TRUE(host.Shows(57, 11, "6 (ungenügend). "));
  EXPECT_TRUE(host.Shows(5, 21, "\"Kleiner Trost: Schlechter kann es nicht mehr werden, Du Depp!\" "));
  EXPECT_EQ(history.slots[0], 12);
  EXPECT_EQ(ColumnHeight(1), 1);
}

// 100 % is 2 halves and 92 % is 3, so the columns are 11 and 10 half rows high. Both fill rows 14
// to 18, and only the first has a half block on top in row 13.
TEST_F(PassResultTest, GradeOneAddsTheHalfBlockThatOneAndAHalfLacks) {
  ShowPassResult(PassAtPercent(100), 1, history);  // grade 1 in column 1
  ShowPassResult(PassAtPercent(92), 2, history);  // grade 1.5 in column 2
  for (int row = 14; row <= 18; ++row) {
    EXPECT_EQ(host.TextAt(16, row, 2), "\xDB\xDB") << row;
    EXPECT_EQ(host.TextAt(19, row, 2), "\xDB\xDB") << row;
    EXPECT_EQ(host.Attr(19, row), 112);
  }
  EXPECT_EQ(host.TextAt(16, 13, 2), "\xDC\xDC");
  EXPECT_EQ(host.TextAt(19, 13, 2), "  ");
  EXPECT_EQ(ColumnHeight(3), 0);
}

TEST_F(PassResultTest, FirstPassShowsNoAverageSecondShowsIt) {
  ShowPassResult(PassAtPercent(80), 1, history);
  EXPECT_EQ(host.TextAt(59, 18, 17), std::string(17, ' '));
  ShowPassResult(PassAtPercent(60), 2, history);
  // 80 % and 60 % are 4 and 6 halves, a mean of 5 halves or grade 2.5.
  EXPECT_EQ(host.TextAt(59, 18, 17), Cp("(Schnitt: φ  2.5)"));
  EXPECT_EQ(host.Attr(59, 18), 112);
}

TEST_F(PassResultTest, AverageOf296IsShownAs29) {
  // Thirteen times 60 % (6 halves) and once 72 % (5 halves) give the mean of 2.964 again, this
  // time through the history and the screen.
  for (int n = 1; n <= 14; ++n) ShowPassResult(PassAtPercent(n == 7 ? 72 : 60), n, history);
  EXPECT_EQ(host.TextAt(59, 18, 17), Cp("(Schnitt: φ  2.9)"));
}

TEST_F(PassResultTest, FifteenPassesFillTheChartThenShiftIt) {
  // A grade per pass that differs from its neighbours, so that a shift is visible.
  const int percents[15] = {0, 100, 50, 80, 30, 92, 60, 10, 72, 40, 20, 96, 55, 85, 45};
  for (int n = 1; n <= 14; ++n) {
    ShowPassResult(PassAtPercent(percents[n - 1]), n, history);
    for (int s = 1; s <= 14; ++s) {
      // Pass n has filled slots 1 to n in order; those after it must still be empty.
      int expected = s <= n ? 13 - GradeScale(percents[s - 1]).halves : 0;
      EXPECT_EQ(ColumnHeight(s), expected) << "pass " << n << " slot " << s;
    }
    EXPECT_EQ(Ticks(), n);
  }
  ShowPassResult(PassAtPercent(percents[14]), 15, history);
  int sum = 0;
  for (int s = 1; s <= 14; ++s) {
    // After the shift slot s shows pass s + 1, which is percents[s] because the array counts from
    // 0.
    EXPECT_EQ(ColumnHeight(s), 13 - GradeScale(percents[s]).halves) << "slot " << s;
    sum += GradeScale(percents[s]).halves;
  }
  EXPECT_EQ(Ticks(), 14);
  // The mean of passes 2 to 15 only, cut to tenths.
  int tenths = sum * 5 / 14;
  // The sum is in halves, so tenths are sum * 10 / 2 / 14, or sum * 5 / 14. Here 85 * 5 / 14 = 30,
  // shown as 3.0.
  std::string average = Cp("(Schnitt: φ  ") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + ")";
  EXPECT_EQ(host.TextAt(59, 18, 17), average);
  EXPECT_EQ(average, Cp("(Schnitt: φ  3.0)"));  // with pass 1's grade 6 instead of pass 15's it would be 3.1
}

}  // namespace
