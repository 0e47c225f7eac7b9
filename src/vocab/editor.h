// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabulary editor and its parts.
#pragma once

#include <cstdint>

#include "pc/text.h"
#include "vocab/vocab_list.h"

void VocabEditor();
// True while the editor holds a list it has not saved yet: from the file choice to the save at its end.
extern bool EditorHoldsList;

// Where the editor's cursor stands: the foreign word or the translation of a slot, the remark
// screen, or the end of editing.
enum class EditorField : std::uint8_t { Foreign, German, Remarks, End };
struct EditorCursor {
  EditorField field;
  int slot;
  bool operator==(const EditorCursor&) const = default;
};
// Where the key that ended a field leads, on the list as that field left it: every cursor and
// page rule of the entry loop.
EditorCursor Move(EditorCursor at, std::uint8_t key, const VocabColumns& list);
// What the word fields add to the line editor: the input window's close box and Ctrl-F10, which
// empties the list (and then ends the input like Esc, leaving the field's text as it was).
struct LineEditHooks;
extern const LineEditHooks WordFieldHooks;
void EditRemarks(Str& remark1, Str& remark2);
void SortVocabList(int first, int last);
void FilterDuplicates();
// The same two without drawing: for a list made elsewhere (an import) that is to look as the
// editor would save it. The second returns how many entries it removed.
void SortEntries(int first, int last);
int RemoveAdjacentDuplicates();
// Strips leading and trailing blanks and shortens runs of blanks inside (three halving passes).
void TidyText(VocabText& text);
