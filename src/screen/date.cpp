// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/date.h"

#include "screen/attrs.h"
#include "screen/screen.h"

const std::string_view WeekdayNames[7] = {
    "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag",
};

// The trailing blank lets GermanDate append the year directly.
const std::string_view MonthNames[13] = {
    "",      "Januar ", "Februar ",   "März "_cp, "April ",    "Mai ",      "Juni ",
    "Juli ", "August ", "September ", "Oktober ", "November ", "Dezember ",
};

Str GermanDate(const DateTime& date) {
  Str text;
  // The system delivers weekday 0-6 and month 1-12; anything else leaves that word out.
  if (date.weekday >= 0 && date.weekday <= 6) text += WeekdayNames[date.weekday];
  // The punctuation stays even when a word is left out: weekday 9 with 3 March 2027 gives ", 3.
  // März 2027".
  text += ", ";
  text += IntText(date.day);
  text += ". ";
  // Besides choosing the word, the range check keeps the index inside the array.
  if (date.month >= 1 && date.month <= 12) text += MonthNames[date.month];
  text += IntText(date.year);
  return text;
}

void ShowDate(int row) { WriteAt(5, row, GermanDate(TheHost->Now()), attr::Inverse); }
