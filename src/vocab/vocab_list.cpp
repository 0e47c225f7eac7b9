// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/vocab_list.h"

#include "screen/screen.h"

VocabColumns VocabList;
Str Remark1;
Str Remark2;
std::uint8_t CurrentLanguage = kNoLanguage;
Text<12> CurrentFileName;
Str KeptCreditLine;

int VocabCount() {
  int n = 0;
  while (n < kMaxVocabEntries && !VocabList.Foreign[n].empty() && !VocabList.German[n].empty()) ++n;
  return n;
}

void ClearVocabList() {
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
