// SPDX-License-Identifier: GPL-3.0-or-later
// Every cursor and page rule of the editor's entry loop, on lists of a given length.
#include <gtest/gtest.h>

#include "screen/keys.h"
#include "vocab/editor.h"
#include "vocab/vocab_list.h"

namespace {

using F = EditorField;

// A list whose slots 0 .. length - 1 hold entries.
const VocabColumns& ListOf(int length) {
  static VocabColumns list;
  for (int k = 0; k < kVocabSlots; ++k) {
    list.Foreign[k] = k < length ? "w" : "";
    list.German[k] = k < length ? "t" : "";
  }
  return list;
}

TEST(EditorMoveTest, KeyRulesOfBothFields) {
  constexpr std::uint8_t Enter = keys::Enter, Esc = keys::Esc, Up = keys::Up, Down = keys::Down;
  constexpr std::uint8_t PgUp = keys::PgUp, PgDn = keys::PgDn, Clicked = keys::NoKey;
  struct Case {
    F field;
    int slot, length;
    std::uint8_t key;
    F next;
    int next_slot;
  } cases[] = {
      // Foreign word: every key leads to the translation; Up to the previous one, or the remarks.
      {F::Foreign, 3, 30, Enter, F::German, 3},
      {F::Foreign, 3, 30, Down, F::German, 3},
      {F::Foreign, 3, 30, Esc, F::German, 3},  // also a close box or Ctrl-F10
      {F::Foreign, 3, 3, Clicked, F::German, 3},
      {F::Foreign, 4, 30, Up, F::German, 3},
      {F::Foreign, 0, 30, Up, F::Remarks, 0},
      {F::Remarks, 0, 30, Enter, F::Foreign, 0},
      // Page keys in a foreign word: ten on or back when that entry has a foreign word.
      {F::Foreign, 1, 30, PgDn, F::German, 11},
      {F::Foreign, 19, 30, PgDn, F::German, 29},
      {F::Foreign, 20, 30, PgDn, F::German, 20},  // slot 30 is empty
      {F::Foreign, 491, 501, PgDn, F::German, 491},  // slot 501 never holds one
      {F::Foreign, 490, 501, PgDn, F::German, 500},
      {F::Foreign, 10, 30, PgUp, F::German, 0},
      {F::Foreign, 9, 30, PgUp, F::German, 9},
      // Translation: Enter to the next foreign word, Up to the same one, Esc to the end.
      {F::German, 3, 30, Enter, F::Foreign, 4},
      {F::German, 29, 30, Enter, F::Foreign, 30},  // a new entry behind the list
      {F::German, 3, 30, Clicked, F::Foreign, 4},
      {F::German, 3, 30, Up, F::Foreign, 3},
      {F::German, 0, 30, Up, F::Foreign, 0},
      {F::German, 3, 30, Esc, F::End, 4},
      {F::German, 500, 501, Enter, F::End, 501},  // the list is full
      // Down never leads into the empty entry behind the list.
      {F::German, 3, 30, Down, F::Foreign, 4},
      {F::German, 29, 30, Down, F::German, 29},
      {F::German, 0, 0, Down, F::German, 0},
      {F::German, 499, 501, Down, F::Foreign, 500},
      {F::German, 500, 501, Down, F::End, 501},
      // PgDn in a translation: the foreign word of slot i + 11, or the translation of i + 10 when
      // i + 11 is empty, or Down when i + 10 is; from 490 with slot 500 filled, the end.
      {F::German, 1, 30, PgDn, F::Foreign, 12},
      {F::German, 19, 30, PgDn, F::German, 29},
      {F::German, 20, 30, PgDn, F::Foreign, 21},
      {F::German, 29, 30, PgDn, F::German, 29},
      {F::German, 490, 501, PgDn, F::End, 501},
      {F::German, 491, 501, PgDn, F::Foreign, 492},
      // PgUp in a translation: the foreign word of slot i - 10, else Down from the slot before.
      {F::German, 15, 30, PgUp, F::Foreign, 5},
      {F::German, 10, 30, PgUp, F::Foreign, 0},
      {F::German, 5, 30, PgUp, F::Foreign, 5},
      {F::German, 29, 30, PgUp, F::Foreign, 19},
      {F::German, 0, 30, PgUp, F::Foreign, 0},  // the foreign word of entry 0 when it has one
      {F::German, 0, 0, PgUp, F::German, 0},  // else the same translation again
      {F::German, 3, 3, PgUp, F::German, 2},  // Down from slot 2 stays: slot 3 is empty
  };
  for (const Case& c : cases) {
    EditorCursor next = Move({c.field, c.slot}, c.key, ListOf(c.length));
    EXPECT_EQ(next, (EditorCursor{c.next, c.next_slot}))
        << "field " << int(c.field) << " slot " << c.slot << " length " << c.length << " key " << int(c.key)
        << " -> field " << int(next.field) << " slot " << next.slot;
  }
}

}  // namespace
