// SPDX-License-Identifier: GPL-3.0-or-later
// Today's date in German words, for the bottom border of the input window.
#pragma once

#include <string_view>

#include "pc/host.h"
#include "pc/text.h"

// Indexed by the day of the week, 0 = Sunday.
extern const std::string_view WeekdayNames[7];
// Indexed 1 to 12 (slot 0 unused); every name ends with one blank.
extern const std::string_view MonthNames[13];

// "Mittwoch, 3. März 2027": weekday, day without leading zero, month word, four-digit year.
Str GermanDate(const DateTime& date);
// Writes today's German date at column 5 of row in attribute 112, unpadded.
void ShowDate(int row);
