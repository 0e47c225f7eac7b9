// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/input_window.h"

#include "screen/attrs.h"
#include "screen/date.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "vocab/vocab_list.h"

namespace {

// Inserts the character of the button under the pointer, if any.
void TypeAccent(EditField& f) {
  char c = AccentAt(PointerColumn());
  // Columns between two buttons give 0. A character the field does not allow is dropped silently,
  // without the beep a full field gets.
  if (c == 0 || !f.allowed.Contains(static_cast<std::uint8_t>(c))) return;
  if (f.Length() >= f.width) {
    Beep();  // a full field: no accent, and the pointer does not blink
    return;
  }
  f.Insert(c);
  f.Draw();
  // The pointer blinks three times as a sign that the click was taken; this also paces a held button.
  for (int i = 0; i < 3; ++i) {
    MouseHide();
    Delay(90);
    MouseShow();
  }
  ShowCursor();
  std::uint8_t dropped = 0;
  // Keys pressed during the 270 ms of blinking are discarded, so they do not land in the field
  // after the accent.
  EmptyKeyboard(dropped);
}

}  // namespace

// Claims the whole palette row: a click between buttons, or one TypeAccent refuses, still clears
// key and returns Action. Otherwise key stays as it was.
MouseOutcome ClickAccentPalette(EditField& f, std::uint8_t& key) {
  // The palette is there for every French list.
  if (CurrentLanguage != kFrench || !AnyButton() || PointerRow() != kAccentPaletteRow) return MouseOutcome::None;
  TypeAccent(f);
  key = keys::NoKey;
  return MouseOutcome::Action;
}

// Columns 5 to 7 are the "[ ]" that InputWindow draws on row 6, so the two must move together.
MouseOutcome InputWindowCloseBox(EditField&, std::uint8_t& key) {
  if ((CurrentLanguage == kEnglish || CurrentLanguage == kFrench) && AnyButton() && PointerRow() == 6 &&
      PointerColumn() >= 5 && PointerColumn() <= 7) {
    key = keys::Esc;
    HideCursor();
    Delay(350);
    return MouseOutcome::Ended;
  }
  return MouseOutcome::None;
}

int InputWindowBottomRow() { return CurrentLanguage == kEnglish ? 14 : 16; }

void InputWindow() {
  MouseHide();
  Str top = "╔═[ ]"_cp;
  for (int i = 0; i < 69; ++i) top += '\xCD';
  top += '\xBB';
  WriteAt(3, 6, top, attr::Inverse);
  WriteAt(6, 6, "\xFE", attr::Inverse);
  // The start moves left by the name's length, so the title ends at column 51 whatever the name.
  WriteAt(40 - static_cast<int>(CurrentFileName.size()), 6, " EINGABE - "_cp + CurrentFileName + " ", attr::Inverse);

  Str side = "\xBA";
  // With both edges this makes 75 characters, columns 3 to 77, as wide as the top (5 + 69 + 1) and
  // bottom (1 + 73 + 1) borders.
  side.resize(74, ' ');
  side += '\xBA';
  for (int r = 7; r <= 12; ++r) WriteAt(3, r, side, attr::Inverse);

  if (CurrentLanguage == kFrench) {
    WriteAt(3, 13, side, attr::Inverse);
    WriteAt(3, 14, side, attr::Inverse);
    WriteAt(6, 14, " '    à    â    é    è    ê    ë    î    ï    ô    ù    û    Ç    ç  "_cp, attr::Normal);
    // Button i covers columns 5i + 1 to 5i + 3, which must match AccentPalette: button 1 is 6 to
    // 8, its shadow is in column 9, and column 10 is the gap.
    for (int i = 1; i <= 14; ++i) WriteAt(5 * i + 4, 14, "\xDF\xDB", attr::Normal);
    WriteAt(3, 15, side, attr::Inverse);
    for (int i = 1; i <= 14; ++i) WriteAt(5 * i + 2, 15, "\xDC\xDC\xDC", attr::Normal);
  } else if (CurrentLanguage == kEnglish) {
    WriteAt(3, 13, side, attr::Inverse);
    FillAt(5, 15, 75, '\xB0', attr::Normal);
  }

  int bottom = InputWindowBottomRow();
  Str border = "\xC8";
  for (int i = 0; i < 73; ++i) border += '\xCD';
  border += '\xBC';
  WriteAt(3, bottom, border, attr::Inverse);
  ShowDate(bottom);
  ShowClock(bottom);

  // The window's shadow, two columns wide just right of the frame's last column, 77.
  for (int r = 7; r <= 14; ++r) FillAt(78, r, 2, '\xB0', attr::Normal);
  if (CurrentLanguage == kFrench) {
    FillAt(78, 15, 2, '\xB0', attr::Normal);
    FillAt(78, 16, 2, '\xB0', attr::Normal);
    FillAt(5, 17, 75, '\xB0', attr::Normal);
  }
  GotoXY(34, 9);
  MouseShow();
}
