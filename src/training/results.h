// SPDX-License-Identifier: GPL-3.0-or-later
// The result screen after a pass of the typed quiz: counts, bars, school grade, comment and the
// chart of the grades of the last 14 passes.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/text.h"

// The counts of one pass of the typed quiz; the percentages are 0-100, wrong = 100 - right
// once anything was answered, both 0 before.
struct PassCounters {
  int entries = 0;  // VocabCount of the list
  int known = 0;  // entries answered right in earlier passes
  int toAsk = 0;  // entries - known
  int right = 0;
  int wrong = 0;
  int remaining = 0;  // toAsk - right - wrong
  int rightPercent = 0;
  int wrongPercent = 0;
};

// Grades are held in half grades, so that 1.5, 2.5 ... are exact: 2 is grade 1, 12 grade 6.
using HalfGrades = std::uint8_t;
inline constexpr HalfGrades kNoGrade = 18;  // grade value 9: the slot holds no pass yet
inline constexpr int kGradeSlots = 14;

struct GradeHistoryTable {
  HalfGrades slots[kGradeSlots];  // slot s of the chart is slots[s - 1]
};
extern GradeHistoryTable GradeHistory;  // the quiz's history, from its start to its end

void ClearGradeHistory(GradeHistoryTable& history);

// One row of the grading table: right percentages low..high give this grade and comment.
struct GradeRow {
  int low, high;
  std::string_view text;  // as shown after "Schulnote "
  HalfGrades halves;
  std::string_view comment;  // with its enclosing double quotes
  std::string_view schoolComment;  // the encouraging one of the school texts, never longer
};

// The comment the result screen shows for the row in the wording in force.
std::string_view GradeComment(const GradeRow& row);

// The row for a right percentage (values outside 0-100 are taken as the nearest end).
const GradeRow& GradeScale(int percent);

// " 2.9": one blank and the mean of the first count slots with one decimal, further decimals cut off.
Text<4> AverageText(const GradeHistoryTable& history, int count);

// Draws the result screen of pass n, records its grade in the history and, from pass 14 on, shifts
// the history so that the next pass finds slot 14 free. Does not wait.
void ShowPassResult(const PassCounters& counters, int pass, GradeHistoryTable& history);
