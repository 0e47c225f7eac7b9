// SPDX-License-Identifier: GPL-3.0-or-later
// The memory shown and used without a terminal: `wfalk --lernstand` reports the runs and the
// entries of lessons; `--neue-lektion` makes a lesson of a lesson's weakest or due entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "memory/memory.h"

// The report of one lesson (an absolute path) at the moment now: plain UTF-8 text, German
// headings, no line longer than 80 columns. errors gets a line for a lesson that cannot be read.
std::string LessonMemoryReport(std::string_view lesson, Minutes now, std::string& errors);

// Loads the lesson into the list and keeps there its count weakest entries (0: all), weakest
// first (an entry never asked counts as box 1 without a wrong answer); returns how many, or -1
// when the lesson cannot be read.
int WeakestEntriesFirst(std::string_view lesson, int count);
