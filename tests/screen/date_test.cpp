// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/date.h"

#include <gtest/gtest.h>

#include "screen/attrs.h"
#include "screen/screen.h"
#include "support/test_host.h"

namespace {

// Checks the German long date first as a string, then as drawn on the screen. GermanDate builds
// weekday, day, month word and year from the fields of a DateTime, and the MonthNames entries each
// carry one trailing blank. ShowDate takes the date set in the host and draws the same text at
// column 5 of the given row, without padding.
TEST(GermanDate, WeekdayDayMonthWordAndYear) {
  struct Case {
    int year, month, day, weekday;
    const char* text;
  } cases[] = {
      {2022, 5, 1, 0, "Sonntag, 1. Mai 2022"},
      {2021, 9, 30, 4, "Donnerstag, 30. September 2021"},  // the longest form, 30 characters
      {2027, 3, 3, 3, "Mittwoch, 3. März 2027"},
      {2026, 1, 5, 1, "Montag, 5. Januar 2026"},
      {2026, 2, 10, 2, "Dienstag, 10. Februar 2026"},
      {2026, 12, 25, 5, "Freitag, 25. Dezember 2026"},
      {2026, 10, 31, 6, "Samstag, 31. Oktober 2026"},
  };
  for (const auto& c : cases) {
    DateTime d;
    d.year = c.year;
    d.month = c.month;
    d.day = c.day;
    d.weekday = c.weekday;
    EXPECT_EQ(std::string(GermanDate(d).view()), Cp(c.text));
  }
  EXPECT_EQ(GermanDate(DateTime{2021, 9, 30, 4}).size(), 30u);
}

TEST(GermanDate, EveryMonthNameEndsWithOneBlank) {
  for (int m = 1; m <= 12; ++m) {
    // The shortest name, "Mai ", has 4 characters. The bound also keeps the index size() - 2 below
    // in range.
    ASSERT_GE(MonthNames[m].size(), 4u);
    EXPECT_EQ(MonthNames[m].back(), ' ') << m;
    EXPECT_NE(MonthNames[m][MonthNames[m].size() - 2], ' ') << m;
  }
  EXPECT_EQ(MonthNames[3], Cp("März "));
}

TEST(ShowDate, WritesUnpaddedAtColumn5InPanelColours) {
  TestHost host;
  // A row full of x shows which cells the date leaves alone.
  for (int c = 1; c <= 80; ++c) WriteAt(c, 14, "x", attr::Normal);
  host.SetDate(2022, 5, 1, 0);
  ShowDate(14);
  EXPECT_EQ(host.TextAt(1, 14, 26), "xxxxSonntag, 1. Mai 2022xx");
  EXPECT_EQ(host.Attr(4, 14), 7);
  // The 20 characters from column 5 end in column 24, so columns 4 and 25 keep attribute 7.
  EXPECT_EQ(host.Attr(5, 14), 112);
  EXPECT_EQ(host.Attr(24, 14), 112);
  EXPECT_EQ(host.Attr(25, 14), 7);
  host.SetDate(2021, 9, 30, 4);
  ShowDate(16);
  EXPECT_EQ(host.TextAt(5, 16, 30), "Donnerstag, 30. September 2021");
  EXPECT_EQ(host.Attr(34, 16), 112);
  EXPECT_EQ(host.Attr(35, 16), 7);
}

}  // namespace
