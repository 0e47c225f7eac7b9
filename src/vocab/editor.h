// The vocabulary editor and its parts.
#pragma once

#include "platform/text.h"
#include "vocab/vocab_list.h"

void VocabEditor();
// What the word fields add to the line editor: the input window's close box and Ctrl-F10, which
// empties the list (and then ends the input like Esc, leaving the field's text as it was).
struct LineEditHooks;
extern const LineEditHooks WordFieldHooks;
void EditRemarks(Str& remark1, Str& remark2);
void SortVocabList(int first, int last);
void FilterDuplicates();
// Strips leading and trailing blanks and shortens runs of blanks inside (three halving passes).
void TidyText(VocabText& text);
