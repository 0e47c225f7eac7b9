// The vocabulary editor and its parts.
#pragma once

#include "platform/text.h"
#include "vocab/vocab_list.h"

void VocabEditor();
void EditRemarks(Str& remark1, Str& remark2);
void SortVocabList(int first, int last);
void FilterDuplicates();
// Strips leading and trailing blanks and shortens runs of blanks inside (three halving passes).
void TidyText(VocabText& text);
