// SPDX-License-Identifier: GPL-3.0-or-later
// The list shuffle of all trainings: entries before the first half-empty slot, in place.
#include "screen/screen.h"
#include "vocab/vocab_list.h"

void ShuffleList() {
  int m = VocabCount();
  // Each slot from the top takes a uniformly drawn one of the slots not yet fixed, itself included.
  for (int i = m - 1; i >= 1; --i) {
    int j = Random(i + 1);
    VocabText foreign = VocabList.Foreign[i];
    VocabText german = VocabList.German[i];
    VocabList.Foreign[i] = VocabList.Foreign[j];
    VocabList.German[i] = VocabList.German[j];
    VocabList.Foreign[j] = foreign;
    VocabList.German[j] = german;
  }
}
