// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/vocab_list.h"

#include "screen/screen.h"

// Holds the one list in memory as two parallel columns, where the same index in Foreign and German
// is one entry. Splitting fills both sides of such an entry from a line of text. Clearing empties
// the slots but leaves remarks, language and file name as they were.
VocabColumns VocabList;
Str Remark1;
Str Remark2;
Language CurrentLanguage = kNoLanguage;
Text<12> CurrentFileName;
HeldFile CurrentFileHeld;
Str KeptCreditLine;
ReadIncompleteLine ReadIncompleteLines[kMaxVocabEntries];
int ReadIncompleteCount = 0;

namespace {
constexpr std::size_t kSideLength = 49;
}

int SplitEntryLine(std::string_view line, VocabText& foreign, VocabText& german) {
  foreign.clear();
  german.clear();
  int cut = 0;
  bool foreignCut = false, germanCut = false;
  std::size_t i = 0;
  for (; i < line.size() && line[i] != EntrySeparator; ++i) {
    if (foreign.size() < kSideLength)
      foreign += line[i];
    else
      foreignCut = true;
  }
  for (; i < line.size(); ++i) {
    // Also skips the separator that ended the first loop; with ■ as separator, "a■b■c" gives "a"
    // and "bc".
    if (line[i] == EntrySeparator) continue;
    if (german.size() < kSideLength)
      german += line[i];
    else
      germanCut = true;
  }
  cut = int{foreignCut} + int{germanCut};
  return cut;
}

void ClearVocabList() {
  // Resetting the count is enough: old elements stay in the array.
  ReadIncompleteCount = 0;
  for (int i = 0; i < kVocabSlots; ++i) {
    VocabList.Foreign[i].clear();
    VocabList.German[i].clear();
  }
}

Side AnswerSideFor(int direction) {
  if (direction == kGermanToForeign) return Side::Foreign;
  if (direction == kForeignToGerman) return Side::German;
  return Random(2) == 0 ? Side::Foreign : Side::German;
}
