// SPDX-License-Identifier: GPL-3.0-or-later
// Flashcards: one side shown, the other revealed on a key or, in automatic mode, after a pause
// that grows with the length of the texts.
#include "memory/memory.h"
#include "pc/text.h"
#include "screen/attrs.h"
#include "screen/home.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "training/training.h"
#include "vocab/vocab_list.h"

namespace {

bool AutoMode = false;

void DrawInstructionBox() {
  const std::string_view kBox[6] = {
      "╔═══════════════════════════════════════╗"_cp,
      "║ Übersetze die Vokabel und drücke dann ║"_cp,
      "║ eine Taste ([ESC] zum Abbrechen).     ║"_cp,
      Wording("║ Wußtest Du die richtige Übersetzung?  ║"_cp, "║ Wusstest Du die richtige Übersetzung? ║"_cp),
      "║           [A]utomatik: AUS            ║"_cp,
      "╚═══════════════════════════════════════╝"_cp,
  };
  for (int i = 0; i < 6; ++i) WriteAt(20, 3 + i, kBox[i], attr::Inverse);
  DrawShadow(20, 3, 60, 8);
}

void ShowAutoMode() {
  MouseHide();
  if (AutoMode) {
    WriteAt(22, 4, "Übersetze die Vokabel und warte dann "_cp, attr::Inverse);
    WriteAt(22, 5, "einen Augenblick. ([ESC]=Abbrechen)  ", attr::Inverse);
    WriteAt(45, 7, "EIN", attr::Inverse);
  } else {
    WriteAt(22, 4, "Übersetze die Vokabel und drücke dann"_cp, attr::Inverse);
    WriteAt(22, 5, "eine Taste ([ESC) zum Abbrechen).    ", attr::Inverse);
    WriteAt(45, 7, "AUS", attr::Inverse);
  }
  MouseShow();
}

// Reads one key; an extended key is read with its scan code and reported as 0.
std::uint8_t ReadWholeKey() {
  std::uint8_t key = ReadKey();
  if (key == keys::Extended) ReadKey();
  return key;
}

// The wait after the question and after the answer. In automatic mode only keys already typed
// are taken; otherwise the first key is waited for. False when the user left with Esc.
bool HandleKeys() {
  std::uint8_t key = ' ';
  if (KeyPressed() || !AutoMode) key = ReadWholeKey();
  if (key == 'A' || key == 'a') {
    AutoMode = !AutoMode;
    ShowAutoMode();
  }
  while (KeyPressed()) key = ReadWholeKey();
  LastKey = key;
  if (key == keys::Esc) {
    RedrawHome();
    return false;
  }
  return true;
}

void ShowCounter(int left) {
  MouseHide();
  WriteAt(27, 22, " Noch "_cp + RightAligned(left, 3) + " Vokabel(n) ... ", attr::Inverse);
  FillAt(29, 23, 25, kShade, attr::Normal);
  FillAt(24, 15, 32, kShade, attr::Inverse);
  FillAt(26, 16, 32, kShade, attr::Inverse);
  FillAt(1, 17, 80, '\xDB', attr::Normal);
  MouseShow();
}

void RunCards(int direction) {
  ShowMessage(25, 0, attr::Black, "");
  AutoMode = false;
  ShuffleList();
  if (DueFirstOrder) PutDueFirst();
  int n = VocabCount();
  MouseHide();
  FillBackground(1, 24);
  DrawInstructionBox();
  MouseShow();

  // An empty list has no card to show; it goes straight to the goodbye.
  for (int i = 0; i < n; ++i) {
    CurrentEntry = i;
    AnswerSide = AnswerSideFor(direction);
    bool showGerman = AnswerSide == Side::Foreign;
    const VocabText& shown = showGerman ? VocabList.German[i] : VocabList.Foreign[i];
    const VocabText& hidden = showGerman ? VocabList.Foreign[i] : VocabList.German[i];

    ShowCounter(n - i);
    MouseHide();
    ShowMessage(12, 3, attr::Inverse, shown);
    MouseShow();
    if (AutoMode) Delay(static_cast<unsigned>(88 * shown.size() + 60 * hidden.size() + 2100));
    if (!HandleKeys()) return;

    MouseHide();
    WriteAt(24, 14, " Die richtige Übersetzung wäre: "_cp, attr::Inverse);
    FillAt(26, 15, 32, kShade, attr::Normal);
    ShowMessage(17, 3, attr::Inverse, hidden);
    MouseShow();
    NoteCardShown();
    if (AutoMode) Delay(static_cast<unsigned>(90 * hidden.size() + 2200));
    if (!HandleKeys()) return;

    MouseHide();
    FillAt(24, 14, 32, kShade, attr::Inverse);
    FillAt(26, 15, 32, kShade, attr::Inverse);
    MouseShow();
  }
  ShowGoodbye(1800);
}

}  // namespace

void Flashcards(int direction) {
  OpenLessonMemory();
  RunCards(direction);
  CloseLessonMemory(RunKind::Flashcards, direction);
}
