// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/line_edit.h"

#include "screen/attrs.h"
#include "screen/date.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "vocab/vocab_list.h"

namespace {

constexpr int kClockPolls = 800;  // polls between two refreshes of the clock

// What each mode does on its own, without the caller's hooks.
struct ModeRules {
  bool up_down_end;  // Up and Down end the input
  bool page_ends;  // PgUp and PgDn end the input
  bool empty_enter_ends;  // Enter ends the input on an empty text
  bool clock;  // the input window's clock is kept up to date
  bool palette;  // the accent palette of a French list types
  bool file_name;  // a pause at the start, and capitals
};

constexpr ModeRules kModes[] = {
    {true, true, false, true, true, false},  // kEditWordMode
    {true, false, true, true, true, false},  // kEditRemarkMode
    {false, false, false, false, false, true},  // kEditFileMode
    {false, false, true, true, true, false},  // kEditQuizMode
};

const ModeRules& RulesOf(int mode) { return kModes[mode]; }

// Inserts c at the cursor, or beeps when the text already fills the field.
void Insert(EditField& f, char c) {
  if (f.Length() >= f.width) {
    Beep();
    return;
  }
  f.text.insert(static_cast<std::size_t>(f.p - 1), std::string_view(&c, 1));
  ++f.p;
}

}  // namespace

std::uint8_t UpperCaseForFileName(std::uint8_t key) {
  if (key >= 'a' && key <= 'z') return static_cast<std::uint8_t>(key - 'a' + 'A');
  switch (key) {
    case 132: return 142;  // ä
    case 148: return 153;  // ö
    case 129: return 154;  // ü
    case 225: return 'S';  // ß
    default: return key;
  }
}

namespace {

// A click on the palette row: inserts the character of the button under the pointer, if any.
void ClickPalette(EditField& f, const CharSet& allowed) {
  char c = AccentAt(PointerColumn());
  if (c == 0 || !allowed.Contains(static_cast<std::uint8_t>(c))) return;
  if (f.Length() >= f.width) {
    Beep();
    return;
  }
  Insert(f, c);
  f.Draw();
  // The pointer blinks three times as a sign that the click was taken; this also paces a held button.
  for (int i = 0; i < 3; ++i) {
    MouseHide();
    Delay(90);
    MouseShow();
  }
  ShowCursor();
  std::uint8_t dropped = 0;
  EmptyKeyboard(dropped);
}

enum class PollResult { Key, MouseAction, Return };

MouseOutcome RunHook(MouseHook hook, EditField& f, std::uint8_t& key) {
  return hook ? hook(f, key) : MouseOutcome::None;
}

// Polls mouse and keyboard until a key waits or a mouse action was handled; Return when a hook
// ended the input.
PollResult Poll(EditField& f, const CharSet& allowed, const LineEditHooks& hooks, std::uint8_t& key) {
  const ModeRules& rules = RulesOf(f.mode);
  int polls = 0;
  int bottom = InputWindowBottomRow();
  int minute = TheHost->Now().minute;
  for (;;) {
    bool mouse_action = false;
    MouseRead();
    // An idle host passes this loop far less often than the PC did: a new minute is shown at once.
    if (rules.clock && (++polls == kClockPolls || TheHost->Now().minute != minute)) {
      polls = 0;
      minute = TheHost->Now().minute;
      ShowClock(bottom);
      f.PlaceCursor();
    }
    if (rules.clock) {
      DateTime now = TheHost->Now();
      TheHost->DueIn(static_cast<unsigned>(60000 - now.second * 1000 - now.hundredths * 10));
    }
    MouseOutcome first = RunHook(hooks.before_field, f, key);
    if (first == MouseOutcome::Ended) return PollResult::Return;
    mouse_action |= first == MouseOutcome::Action;

    bool down = AnyButton();
    int col = PointerColumn(), row = PointerRow();
    // A click into the field places the cursor before the clicked character, or just behind the text.
    if (down && row == f.row && col >= f.column && col <= f.column + f.width) {
      if (col <= f.column + f.Length()) f.p = col - f.column + 1;
      f.Draw();
    }
    // The accent palette, active for every French list.
    if (CurrentLanguage == kFrench && rules.palette && down && row == kAccentPaletteRow) {
      mouse_action = true;
      ClickPalette(f, allowed);
      key = keys::NoKey;
    }
    MouseOutcome last = RunHook(hooks.after_field, f, key);
    if (last == MouseOutcome::Ended) return PollResult::Return;
    mouse_action |= last == MouseOutcome::Action;

    if (mouse_action) return PollResult::MouseAction;
    if (KeyPressed()) return PollResult::Key;
  }
}

}  // namespace

// A text longer than the screen is wide keeps the cursor at the row's last column.
void EditField::PlaceCursor() const { GotoXY(column - 1 + p < 80 ? column - 1 + p : 80, row); }

void EditField::Draw() const {
  MouseHide();
  FillAt(column, row, width, ' ', attr::Normal);
  WriteAt(column, row, text, attr::Normal);
  PlaceCursor();
  MouseShow();
}

int PointerColumn() { return MouseCol + 1; }
int PointerRow() { return MouseRow + 1; }

void EmptyKeyboard(std::uint8_t& key) {
  while (KeyPressed()) key = ReadKey();
}

MouseOutcome InputWindowCloseBox(EditField&, std::uint8_t& key) {
  if ((CurrentLanguage == kEnglish || CurrentLanguage == kFrench) && AnyButton() && PointerRow() == 6 && PointerColumn() >= 5 &&
      PointerColumn() <= 7) {
    key = keys::Esc;
    HideCursor();
    Delay(350);
    return MouseOutcome::Ended;
  }
  return MouseOutcome::None;
}

int InputWindowBottomRow() { return CurrentLanguage == kEnglish ? 14 : 16; }

void LineEdit(int column, int row, int width, int mode, const CharSet& allowed, Str& text, std::uint8_t& key,
              const LineEditHooks& hooks) {
  const ModeRules& rules = RulesOf(mode);
  EmptyKeyboard(key);
  if (rules.file_name) Delay(400);
  EditField f{column, row, width, mode, text, static_cast<int>(text.size()) + 1};
  ShowCursor();
  bool done = false;
  while (!done) {
    if (rules.clock) ShowClock(InputWindowBottomRow());
    f.Draw();
    PollResult r = Poll(f, allowed, hooks, key);
    if (r == PollResult::Return) return;
    if (r == PollResult::Key) key = ReadKey();
    if (rules.file_name) key = UpperCaseForFileName(key);

    if (allowed.Contains(key)) {
      Insert(f, static_cast<char>(key));
    } else if (key == keys::Tab) {  // Tab
      if (f.p + 4 <= f.Length() + 1) f.p += 4;
    } else if (key == keys::Esc) {
      done = true;
    } else if (key == keys::Backspace) {  // Backspace
      if (f.p > 1) {
        text.erase(static_cast<std::size_t>(f.p - 2), 1);
        --f.p;
      }
    } else if (key == keys::Extended) {  // an extended key: its scan code follows
      key = ReadKey();
      switch (key) {
        case keys::ShiftTab:  // Shift-Tab
          if (f.p - 4 >= 1) f.p -= 4;
          break;
        case keys::Home: f.p = 1; break;  // Home
        case keys::End: f.p = f.Length() + 1; break;  // End
        case keys::Left:
          if (f.p > 1) --f.p;
          break;  // Left
        case keys::Right:
          if (f.p <= f.Length()) ++f.p;
          break;  // Right
        case keys::Del: text.erase(static_cast<std::size_t>(f.p - 1), 1); break;  // Del
        case keys::Up:
        case keys::Down:  // Up, Down
          if (rules.up_down_end) done = true;
          break;
        case keys::PgUp:
        case keys::PgDn:  // PgUp, PgDn
          if (rules.page_ends) done = true;
          break;
        default:
          if (hooks.extended && hooks.extended(key)) done = true;
          break;
      }
    } else if (key == keys::Enter) {
      if (rules.empty_enter_ends || !text.empty()) done = true;
    }
  }
  HideCursor();
}

void InputWindow() {
  MouseHide();
  Str top = "╔═[ ]"_cp;
  for (int i = 0; i < 69; ++i) top += '\xCD';
  top += '\xBB';
  WriteAt(3, 6, top, attr::Inverse);
  WriteAt(6, 6, "\xFE", attr::Inverse);
  WriteAt(40 - static_cast<int>(CurrentFileName.size()), 6, " EINGABE - "_cp + CurrentFileName + " ", attr::Inverse);

  Str side = "\xBA";
  side.resize(74, ' ');
  side += '\xBA';
  for (int r = 7; r <= 12; ++r) WriteAt(3, r, side, attr::Inverse);

  if (CurrentLanguage == kFrench) {
    WriteAt(3, 13, side, attr::Inverse);
    WriteAt(3, 14, side, attr::Inverse);
    WriteAt(6, 14, " '    à    â    é    è    ê    ë    î    ï    ô    ù    û    Ç    ç  "_cp, attr::Normal);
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

  for (int r = 7; r <= 14; ++r) FillAt(78, r, 2, '\xB0', attr::Normal);
  if (CurrentLanguage == kFrench) {
    FillAt(78, 15, 2, '\xB0', attr::Normal);
    FillAt(78, 16, 2, '\xB0', attr::Normal);
    FillAt(5, 17, 75, '\xB0', attr::Normal);
  }
  GotoXY(34, 9);
  MouseShow();
}
