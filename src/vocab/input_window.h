// SPDX-License-Identifier: GPL-3.0-or-later
// The framed input window of the editor and the quiz: its close box, its clock and, for a French
// list, the accent palette; the fields in it get them through InputWindowHooks.
#pragma once

#include <cstdint>

#include "vocab/line_edit.h"

// Draws the input window (rows 6-14 for an English list, 6-16 otherwise, with the accent palette
// on row 14 for a French one), its date and clock, and puts the text cursor at column 34, row 9.
void InputWindow();

// The row of the input window's bottom border, where date and clock stand: 14 English, else 16.
int InputWindowBottomRow();

// The close box [■] of the input window: ends the input with Esc when a list is loaded.
MouseOutcome InputWindowCloseBox(EditField& field, std::uint8_t& key);

// A click on the palette row of a French list: types the character of the button under the pointer.
MouseOutcome ClickAccentPalette(EditField& field, std::uint8_t& key);

// The hooks of a field in the input window with nothing of its own: the clock and the palette.
inline constexpr LineEditHooks InputWindowHooks{nullptr, nullptr, nullptr, ClickAccentPalette, InputWindowBottomRow};

// One button of the accent palette on row 14: it covers columns first .. first + 2.
struct AccentButton {
  int first;
  char character;
};
inline constexpr int kAccentPaletteRow = 14;
inline constexpr AccentButton AccentPalette[14] = {
    {6, '\''},    {11, '\x85'}, {16, '\x83'}, {21, '\x82'}, {26, '\x8A'}, {31, '\x88'}, {36, '\x89'},
    {41, '\x8C'}, {46, '\x8B'}, {51, '\x93'}, {56, '\x97'}, {61, '\x96'}, {66, '\x80'}, {71, '\x87'},
};

// The character of the palette button at a 1-based screen column, or 0 between the buttons.
constexpr char AccentAt(int column) {
  for (const AccentButton& b : AccentPalette)
    if (column >= b.first && column <= b.first + 2) return b.character;
  return 0;
}
