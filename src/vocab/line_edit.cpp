// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/line_edit.h"

#include "screen/attrs.h"
#include "screen/date.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"

namespace {

constexpr int kClockPolls = 800;  // polls between two refreshes of the clock

// What each mode does on its own, without the caller's hooks.
struct ModeRules {
  bool up_down_end;  // Up and Down end the input
  bool page_ends;  // PgUp and PgDn end the input
  bool empty_enter_ends;  // Enter ends the input on an empty text
  bool clock;  // the window's clock is kept up to date
  bool palette;  // the window's buttons type (the accent palette of a French list)
  bool file_name;  // a pause at the start, and capitals
};

constexpr ModeRules kModes[] = {
    {true, true, false, true, true, false},  // kEditWordMode
    {true, false, true, true, true, false},  // kEditRemarkMode
    {false, false, false, false, false, true},  // kEditFileMode
    {false, false, true, true, true, false},  // kEditQuizMode
};

const ModeRules& RulesOf(int mode) { return kModes[mode]; }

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

enum class PollResult { Key, MouseAction, Return };

MouseOutcome RunHook(MouseHook hook, EditField& f, std::uint8_t& key) {
  return hook ? hook(f, key) : MouseOutcome::None;
}

// The row of the window's clock when this mode keeps one, else 0.
int ClockRow(const ModeRules& rules, const LineEditHooks& hooks) {
  return rules.clock && hooks.clock_row != nullptr ? hooks.clock_row() : 0;
}

// Polls mouse and keyboard until a key waits or a mouse action was handled; Return when a hook
// ended the input.
PollResult Poll(EditField& f, const LineEditHooks& hooks, std::uint8_t& key) {
  const ModeRules& rules = RulesOf(f.mode);
  int polls = 0;
  int clock_row = ClockRow(rules, hooks);
  int minute = TheHost->Now().minute;
  for (;;) {
    bool mouse_action = false;
    MouseRead();
    // An idle host passes this loop far less often than the PC did: a new minute is shown at once.
    if (clock_row != 0 && (++polls == kClockPolls || TheHost->Now().minute != minute)) {
      polls = 0;
      minute = TheHost->Now().minute;
      ShowClock(clock_row);
      f.PlaceCursor();
    }
    if (clock_row != 0) {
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
    if (rules.palette) {
      MouseOutcome typed = RunHook(hooks.window_buttons, f, key);
      if (typed == MouseOutcome::Ended) return PollResult::Return;
      mouse_action |= typed == MouseOutcome::Action;
    }
    MouseOutcome last = RunHook(hooks.after_field, f, key);
    if (last == MouseOutcome::Ended) return PollResult::Return;
    mouse_action |= last == MouseOutcome::Action;

    if (mouse_action) return PollResult::MouseAction;
    if (KeyPressed()) return PollResult::Key;
  }
}

}  // namespace

void EditField::Insert(char c) {
  if (Length() >= width) {
    Beep();
    return;
  }
  text.insert(static_cast<std::size_t>(p - 1), std::string_view(&c, 1));
  ++p;
}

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

void LineEdit(int column, int row, int width, int mode, const CharSet& allowed, Str& text, std::uint8_t& key,
              const LineEditHooks& hooks) {
  const ModeRules& rules = RulesOf(mode);
  EmptyKeyboard(key);
  if (rules.file_name) Delay(400);
  EditField f{column, row, width, mode, text, static_cast<int>(text.size()) + 1, allowed};
  ShowCursor();
  bool done = false;
  while (!done) {
    if (int clock_row = ClockRow(rules, hooks)) ShowClock(clock_row);
    f.Draw();
    PollResult r = Poll(f, hooks, key);
    if (r == PollResult::Return) return;
    if (r == PollResult::Key) key = ReadKey();
    if (rules.file_name) key = UpperCaseForFileName(key);

    if (allowed.Contains(key)) {
      f.Insert(static_cast<char>(key));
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
