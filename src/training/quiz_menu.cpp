// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz menu: direction first, then the kind of training, in two boxes drawn one over the other.
#include "pc/text.h"
#include "printing/printing.h"
#include "screen/attrs.h"
#include "screen/home.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "training/training.h"
#include "vocab/vocab_list.h"

namespace {

std::string_view LanguageWord() { return CurrentLanguage == kEnglish ? "Englisch"_cp : "Französisch"_cp; }

void DrawDirectionMenu() {
  MouseHide();
  FillBackground(2, 20);
  Str rule = " ";
  for (int i = 0; i < 44; ++i) rule += '\xC4';
  rule += ' ';
  for (int row : {3, 5, 7, 9}) WriteAt(4, row, rule, attr::Inverse);
  WriteAt(4, 4, " Abfrage Deutsch                          (1) ", attr::Inverse);
  WriteAt(4, 6, " Abfrage                                  (2) ", attr::Inverse);
  WriteAt(4, 8, " Abfrage Deutsch                          (3) ", attr::Inverse);
  WriteAt(21, 4, Str("→ "_cp) + LanguageWord(), attr::Inverse);
  WriteAt(13, 6, Str(LanguageWord()) + " → Deutsch"_cp, attr::Inverse);
  WriteAt(21, 8, Str("↔ "_cp) + LanguageWord() + " gemischt", attr::Inverse);
  DrawShadow(4, 3, 49, 9);
  MouseShow();
  ShowMessage(25, 3, attr::Normal, "Wähle die gewünschte Abfrage-Richtung mit Maus oder Tastatur aus."_cp);
}

void DrawOptionMenu() {
  MouseHide();
  Str rule = " ";
  for (int i = 0; i < 37; ++i) rule += '\xC4';
  rule += ' ';
  for (int row : {8, 10, 12, 14}) WriteAt(32, row, rule, attr::Inverse);
  WriteAt(32, 9, " Mündliche Abfrage (ohne Eingabe)  (1) "_cp, attr::Inverse);
  WriteAt(32, 11, " Abfrage mit Vokabeleingabe        (2) ", attr::Inverse);
  WriteAt(32, 13, " Vokabeltestdruck                  (3) ", attr::Inverse);
  DrawShadow(32, 8, 70, 14);
  MouseShow();
  ShowMessage(25, 3, attr::Normal, "Wähle eine Abfrage-Option mit Maus oder Tastatur aus."_cp);
}

// Polls mouse and keyboard until an item is chosen (1-3) or the user cancels (0). The item lines
// are the 0-based rows firstRow, firstRow + 2 and firstRow + 4 within the 0-based columns given.
int Choose(int firstColumn, int lastColumn, int firstRow) {
  for (;;) {
    ClearButtons();
    ClickHandled = 0;
    MouseRead();
    if (MouseRight != 0) {
      // The caller goes home, whose menu acts on any button it finds down: the flags are cleared
      // and the press is given time to end, so that the cancelling click starts nothing there.
      ClearButtons();
      ClickHandled = 1;
      Delay(290);
      return 0;
    }
    if ((MouseLeft != 0 || MouseMiddle != 0) && MouseCol >= firstColumn && MouseCol <= lastColumn) {
      int offset = MouseRow - firstRow;
      if (offset == 0 || offset == 2 || offset == 4) {
        ClearButtons();
        ClickHandled = 1;
        return offset / 2 + 1;
      }
    }
    if (!KeyPressed()) continue;
    LastKey = ReadKey();
    if (LastKey >= '1' && LastKey <= '3') return LastKey - '0';
    if (LastKey == keys::Esc) return 0;
    // An extended key's scan code is left for the next pass, which takes it as a key of its own.
  }
}

}  // namespace

void QuizMenu() {
  DrawDirectionMenu();
  int direction = Choose(3, 48, 3);
  if (direction == kNoDirection) {
    RedrawHome();
    return;
  }
  DrawOptionMenu();
  int option = Choose(31, 69, 8);
  if (option == 0) {
    RedrawHome();
    return;
  }
  ClearButtons();
  Delay(150);
  QuizDirection = direction;
  switch (option) {
    case 1: Flashcards(direction); break;
    case 2: TypedQuiz(direction); break;
    default: PrintTestSheet(direction); break;
  }
}
