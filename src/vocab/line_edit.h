// SPDX-License-Identifier: GPL-3.0-or-later
// The one text input of the program (LineEdit). The window a field stands in (the input window
// of the editor and the quiz, with its clock and accent palette) comes in through the hooks.
#pragma once

#include <cstdint>

#include "pc/text.h"

// A set of the 256 character codes: bit (n mod 8) of byte (n div 8) stands for code n.
struct CharSet {
  std::uint8_t bits[32] = {};

  constexpr bool Contains(std::uint8_t code) const { return (bits[code >> 3] >> (code & 7)) & 1; }
  constexpr void Add(std::uint8_t code) {
    bits[code >> 3] = static_cast<std::uint8_t>(bits[code >> 3] | (1u << (code & 7)));
  }
  // The set of the codes first .. last.
  static constexpr CharSet Range(int first, int last) {
    CharSet s;
    for (int c = first; c <= last; ++c) s.Add(static_cast<std::uint8_t>(c));
    return s;
  }
};

// Codes 31 to 253, the set every caller allows: the entry separator 254 and 255 can never be typed.
inline constexpr CharSet PrintableSet = CharSet::Range(31, 253);

// Behaviour sets of LineEdit: which keys end the input, whether Enter takes an empty text, the
// clock, the accent palette, and the file-name pause and capitals.
inline constexpr int kEditWordMode = 0;  // word fields of the vocabulary editor
inline constexpr int kEditRemarkMode = 1;  // remark lines
inline constexpr int kEditFileMode = 2;  // the file name in the file dialog
inline constexpr int kEditQuizMode = 3;  // answers in the quiz

// The field being edited and its cursor p (1 .. length + 1; the cursor stands before character p).
struct EditField {
  int column, row, width, mode;
  Str& text;
  int p;
  const CharSet& allowed;

  int Length() const { return static_cast<int>(text.size()); }
  // Inserts c at the cursor, or beeps when the text already fills the field.
  void Insert(char c);
  void PlaceCursor() const;
  void Draw() const;
};

// What one look at the mouse by a hook came to.
enum class MouseOutcome { None, Action, Ended };
using MouseHook = MouseOutcome (*)(EditField& field, std::uint8_t& key);
// An extended key the line editor has no use for; true ends the input.
using ExtendedKeyHook = bool (*)(std::uint8_t& scan);

// What the calling screen adds to the editing: its windows' close boxes, clicks on its own parts of
// the screen, its own keys. Ended returns from LineEdit at once; Action ends the poll without a key.
struct LineEditHooks {
  MouseHook before_field = nullptr;  // looked at first on every poll
  MouseHook after_field = nullptr;  // after the clicks into the field and the window's buttons
  ExtendedKeyHook extended = nullptr;
  // The window around the field: its buttons that type (the accent palette), looked at after the
  // clicks into the field in the modes that take them, and the row of its clock, 0 for none.
  MouseHook window_buttons = nullptr;
  int (*clock_row)() = nullptr;
};

// Edits text in a field of width cells at column, row (1-based), insert mode only, until the input
// ends; key receives the ending key: 13 Enter, 27 Esc (or what a hook ends with), 72 Up, 80 Down,
// 73 PgUp, 81 PgDn (which of them end the input depends on mode). Only characters in allowed are
// inserted.
void LineEdit(int column, int row, int width, int mode, const CharSet& allowed, Str& text, std::uint8_t& key,
              const LineEditHooks& hooks = {});

// Mouse position as a 1-based screen column and row.
int PointerColumn();
int PointerRow();

// The file name types in capitals; ß has no capital and becomes S.
std::uint8_t UpperCaseForFileName(std::uint8_t key);

// Reads every waiting key into key.
void EmptyKeyboard(std::uint8_t& key);
