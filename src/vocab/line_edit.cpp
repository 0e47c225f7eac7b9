#include "vocab/line_edit.h"

#include "screen/date.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "training/training.h"
#include "vocab/file_select.h"
#include "vocab/vocab_list.h"

namespace {

constexpr int kClockPolls = 800;  // polls between two refreshes of the clock

// The field being edited and its cursor p (1 .. length + 1; the cursor stands before character p).
struct Field {
  int column, row, width, mode;
  Str& text;
  int p;

  int Length() const { return static_cast<int>(text.size()); }
  // A text longer than the screen is wide keeps the cursor at the row's last column.
  void PlaceCursor() const { GotoXY(column - 1 + p < 80 ? column - 1 + p : 80, row); }
  void Draw() const {
    MouseHide();
    FillAt(column, row, width, ' ', 7);
    WriteAt(column, row, text, 7);
    PlaceCursor();
    MouseShow();
  }
  // Inserts c at the cursor, or beeps when the text already fills the field.
  void Insert(char c) {
    if (Length() >= width) {
      Beep();
      return;
    }
    text.insert(static_cast<std::size_t>(p - 1), std::string_view(&c, 1));
    ++p;
  }
  bool ClockShown() const { return mode != kEditFileMode; }
};

// Mouse position as a 1-based screen column and row.
int PointerColumn() { return MouseCol + 1; }
int PointerRow() { return MouseRow + 1; }

void EmptyKeyboard(std::uint8_t& key) {
  while (KeyPressed()) key = ReadKey();
}

// Mode 2 types file names in capitals; ß has no capital and becomes S.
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

// Shift-F1 in the quiz: both sides of the entry being asked, until a key is pressed.
void ShowAnswer(std::uint8_t& key) {
  VocabText foreign, german;
  if (CurrentEntry >= 0 && CurrentEntry < kVocabSlots) {
    foreign = VocabList.Foreign[CurrentEntry];
    german = VocabList.German[CurrentEntry];
  }
  FillBackground(1, 4);
  ShowMessage(1, 9, 112, foreign);
  ShowMessage(2, 7, 112, german);
  key = ReadKey();
  EmptyKeyboard(key);
  key = 7;
  ShowMessage(1, 8, 112, foreign);
  ShowMessage(2, 10, 112, german);
  FillBackground(1, 4);
}

// A click on the palette row: inserts the character of the button under the pointer, if any.
void ClickPalette(Field& f, const CharSet& allowed) {
  char c = AccentAt(PointerColumn());
  if (c == 0 || !allowed.Contains(static_cast<std::uint8_t>(c))) return;
  if (f.Length() >= f.width) {
    Beep();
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
  EmptyKeyboard(dropped);
}

// Mode 2, left or middle button on the listing: appends the name under the pointer and ends like Enter.
void PickName(Field& f, std::uint8_t& key) {
  Str before = f.text;
  f.p = f.Length() + 1;
  key = 2;
  Delay(350);
  int slot = NameUnderPointer(MouseCol, MouseRow);
  if (slot != 0) f.text.insert(static_cast<std::size_t>(f.p - 1), FileNames[slot].view());
  if (f.Length() > f.width) f.text.resize(static_cast<std::size_t>(f.width));
  f.Draw();
  if (!(f.text == before)) key = 13;
}

enum class PollResult { Key, MouseAction, Return };

// Polls mouse and keyboard until a key waits or a mouse action was handled; Return when a close box
// ended the input (key is then 27).
PollResult Poll(Field& f, const CharSet& allowed, std::uint8_t& key) {
  int polls = 0;
  int bottom = InputWindowBottomRow();
  int minute = TheHost->Now().minute;
  for (;;) {
    bool mouse_action = false;
    MouseRead();
    // An idle host passes this loop far less often than the PC did: a new minute is shown at once.
    if (f.ClockShown() && (++polls == kClockPolls || TheHost->Now().minute != minute)) {
      polls = 0;
      minute = TheHost->Now().minute;
      ShowClock(bottom);
      f.PlaceCursor();
    }
    if (f.ClockShown()) {
      DateTime now = TheHost->Now();
      TheHost->DueIn(static_cast<unsigned>(60000 - now.second * 1000 - now.hundredths * 10));
    }
    bool down = AnyButton();
    int col = PointerColumn(), row = PointerRow();

    // The close box [■] of the input window.
    if ((CurrentLanguage == 1 || CurrentLanguage == 2) && (f.mode == kEditWordMode || f.mode == kEditQuizMode) &&
        down && row == 6 && col >= 5 && col <= 7) {
      key = 27;
      HideCursor();
      Delay(350);
      return PollResult::Return;
    }
    // A click into the field places the cursor before the clicked character, or just behind the text.
    if (down && row == f.row && col >= f.column && col <= f.column + f.width) {
      if (col <= f.column + f.Length()) f.p = col - f.column + 1;
      f.Draw();
    }
    // The accent palette, active for every French list outside the file dialog.
    if (CurrentLanguage == 2 && f.mode != kEditFileMode && down && row == kAccentPaletteRow) {
      mouse_action = true;
      ClickPalette(f, allowed);
      key = 2;  // no key: nothing treats 2 as one
    }
    // The close box [■] of the file dialog.
    if ((f.mode == kEditFileMode || f.mode == kEditQuizMode) && down && row == 17 && col >= 24 && col <= 26) {
      key = 27;
      RedrawHome();
      Delay(350);
      HideCursor();
      return PollResult::Return;
    }
    if (f.mode == kEditFileMode && (MouseLeft != 0 || MouseMiddle != 0) && row >= 2 && row <= 23) {
      mouse_action = true;
      PickName(f, key);
    }
    if (f.mode == kEditFileMode && MouseRight != 0 && row >= 2 && row <= 23) {
      mouse_action = true;
      key = 2;
      Delay(100);
      int slot = NameUnderPointer(MouseCol, MouseRow);
      if (slot != 0) FilePreview(FileNames[slot]);
    }
    if (mouse_action) return PollResult::MouseAction;
    if (KeyPressed()) return PollResult::Key;
  }
}

}  // namespace

int InputWindowBottomRow() { return CurrentLanguage == 1 ? 14 : 16; }

bool LineEditClearedList = false;

void LineEdit(int column, int row, int width, int mode, const CharSet& allowed, Str& text, std::uint8_t& key) {
  LineEditClearedList = false;
  EmptyKeyboard(key);
  if (mode == kEditFileMode) Delay(400);
  Field f{column, row, width, mode, text, static_cast<int>(text.size()) + 1};
  ShowCursor();
  bool done = false;
  while (!done) {
    if (f.ClockShown()) ShowClock(InputWindowBottomRow());
    f.Draw();
    PollResult r = Poll(f, allowed, key);
    if (r == PollResult::Return) return;
    if (r == PollResult::Key) key = ReadKey();
    if (mode == kEditFileMode) key = UpperCaseForFileName(key);

    if (allowed.Contains(key)) {
      f.Insert(static_cast<char>(key));
    } else if (key == 9) {  // Tab
      if (f.p + 4 <= f.Length() + 1) f.p += 4;
    } else if (key == 27) {
      done = true;
    } else if (key == 8) {  // Backspace
      if (f.p > 1) {
        text.erase(static_cast<std::size_t>(f.p - 2), 1);
        --f.p;
      }
    } else if (key == 0) {  // an extended key: its scan code follows
      key = ReadKey();
      switch (key) {
        case 15:  // Shift-Tab
          if (f.p - 4 >= 1) f.p -= 4;
          break;
        case 71: f.p = 1; break;                    // Home
        case 79: f.p = f.Length() + 1; break;       // End
        case 75: if (f.p > 1) --f.p; break;         // Left
        case 77: if (f.p <= f.Length()) ++f.p; break;  // Right
        case 83: text.erase(static_cast<std::size_t>(f.p - 1), 1); break;  // Del
        case 72:
        case 80:  // Up, Down
          if (mode == kEditWordMode || mode == kEditRemarkMode) done = true;
          break;
        case 73:
        case 81:  // PgUp, PgDn
          if (mode == kEditWordMode) done = true;
          break;
        case 84:  // Shift-F1
          if (mode == kEditQuizMode) ShowAnswer(key);
          break;
        case 103:  // Ctrl-F10: the whole list goes, the field's text stays as it was
          if (mode == kEditWordMode) {
            ClearVocabList();
            LineEditClearedList = true;
            key = 27;
            done = true;
          }
          break;
        default: break;
      }
    } else if (key == 13) {
      if (mode == kEditRemarkMode || mode == kEditQuizMode || !text.empty()) done = true;
    }
  }
  HideCursor();
}

void InputWindow() {
  MouseHide();
  Str top = "╔═[ ]"_cp;
  for (int i = 0; i < 69; ++i) top += '\xCD';
  top += '\xBB';
  WriteAt(3, 6, top, 112);
  WriteAt(6, 6, "\xFE", 112);
  WriteAt(40 - static_cast<int>(CurrentFileName.size()), 6, " EINGABE - "_cp + CurrentFileName + " ", 112);

  Str side = "\xBA";
  side.resize(74, ' ');
  side += '\xBA';
  for (int r = 7; r <= 12; ++r) WriteAt(3, r, side, 112);

  if (CurrentLanguage == 2) {
    WriteAt(3, 13, side, 112);
    WriteAt(3, 14, side, 112);
    WriteAt(6, 14, " '    à    â    é    è    ê    ë    î    ï    ô    ù    û    Ç    ç  "_cp, 7);
    for (int i = 1; i <= 14; ++i) WriteAt(5 * i + 4, 14, "\xDF\xDB", 7);
    WriteAt(3, 15, side, 112);
    for (int i = 1; i <= 14; ++i) WriteAt(5 * i + 2, 15, "\xDC\xDC\xDC", 7);
  } else if (CurrentLanguage == 1) {
    WriteAt(3, 13, side, 112);
    FillAt(5, 15, 75, '\xB0', 7);
  }

  int bottom = InputWindowBottomRow();
  Str border = "\xC8";
  for (int i = 0; i < 73; ++i) border += '\xCD';
  border += '\xBC';
  WriteAt(3, bottom, border, 112);
  ShowDate(bottom);
  ShowClock(bottom);

  for (int r = 7; r <= 14; ++r) FillAt(78, r, 2, '\xB0', 7);
  if (CurrentLanguage == 2) {
    FillAt(78, 15, 2, '\xB0', 7);
    FillAt(78, 16, 2, '\xB0', 7);
    FillAt(5, 17, 75, '\xB0', 7);
  }
  GotoXY(34, 9);
  MouseShow();
}
