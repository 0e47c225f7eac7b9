// SPDX-License-Identifier: GPL-3.0-or-later
#include "grammar/grammar.h"
#include "pc/text.h"
#include "printing/printing.h"
#include "screen/attrs.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "training/training.h"
#include "vocab/editor.h"
#include "vocab/file_select.h"
#include "vocab/vocab_list.h"

// Polls mouse and keyboard for the home screen and turns a click or a key into an entry number
// from 1 to 6. Both routes meet in RunEntry, which calls the chosen part of the program; the file
// chooser answers through CurrentLanguage. ClickHandled tells the loop that the mouse has used up
// a pass, and QuitRequested ends the loop.
std::uint8_t QuitRequested = 0;

namespace {

constexpr std::string_view kGeneralHelp = "Gewünschten Menüpunkt bitte mit Maus oder Tastatur auswählen."_cp;
constexpr std::string_view kEntryHelp[6] = {
    "Erstellen von Vokabellisten bzw. Ändern bereits vorhandener Vokabeldateien."_cp,
    "Abfragen von Vokabeln nach versch. Kriterien (m./o. Eingabe, Vokabeltestdruck)."_cp,
    "Druckt Vokabeln auf einem EPSON-kompatiblen Drucker aus."_cp,
    "Englische und französische Kurzgrammatik als Übersicht."_cp,
    "Sprung auf DOS-Ebene, ohne Wortfalke zu Beenden. Rückkehr mit EXIT."_cp,
    "Beendet die Arbeit von und mit dem Vokabeltrainer Wortfalke."_cp,
};

void Help(std::string_view text) { ShowMessage(25, 3, attr::Normal, text); }

// The help text for the cell under the pointer; some cells keep what the line shows.
void HoverHelp() {
  // Mouse cells count from 0, screen cells from 1: the panel drawn in rows 12 to 18 and columns 4
  // to 74 is tested here as rows 11 to 17 and columns 3 to 73.
  int col = MouseCol, row = MouseRow;
  bool entryRow = row == 12 || row == 14 || row == 16;
  bool ruleRow = row == 11 || row == 13 || row == 15 || row == 17;
  if (col >= 3 && col <= 37) {
    if (entryRow)
      Help(kEntryHelp[(row - 12) / 2]);
    else if (ruleRow)
      Help(kGeneralHelp);
  }
  if (col >= 39 && col <= 73) {
    if (entryRow)
      Help(kEntryHelp[3 + (row - 12) / 2]);
    else if (ruleRow)
      Help(kGeneralHelp);
  }
  if (col == 38 && row >= 12 && row <= 16) Help(kGeneralHelp);
  if (col < 3 || col > 73) Help(kGeneralHelp);
  if (row < 11 || row > 17) Help(kGeneralHelp);
}

// The chooser's result is in CurrentLanguage. A cancelled choice goes straight home; after a quiz
// the value is reset, so that the choice does not outlive it.
void QuizEntry() {
  ShowMessage(25, 0, attr::Black, "");
  ChooseExistingFile();
  FillBackground(1, 24);
  if (CurrentLanguage == kChoiceCancelled) {
    RedrawHome();
    return;
  }
  QuizMenu();
  CurrentLanguage = kNoLanguage;
}

void ListPrintEntry() {
  ShowMessage(25, 0, attr::Black, "");
  ChooseExistingFile();
  RedrawHome();
  if (CurrentLanguage == kChoiceCancelled) return;
  PrintVocabList();
  CurrentLanguage = kNoLanguage;
}

void RunEntry(int entry) {
  switch (entry) {
    case 1: VocabEditor(); break;
    case 2: QuizEntry(); break;
    case 3: ListPrintEntry(); break;
    case 4:
      ShowGrammar(1);
      RedrawHome();
      break;
    case 5: DosShell(); break;
    case 6: QuitDialog(); break;
    default: break;
  }
}

// A click inside one column of the panel: only the entry rows start something.
void ClickColumn(int firstEntry) {
  // ClickHandled is set on a rule row too, so the loop does not go on to wait for a key. Row 14 of
  // the right column gives 4 + (14 - 12) / 2 = 5, the DOS shell.
  ClearButtons();
  ClickHandled = 1;
  if (MouseRow == 12 || MouseRow == 14 || MouseRow == 16) RunEntry(firstEntry + (MouseRow - 12) / 2);
}

}  // namespace

void MainMenu() {
  FlushKeyboard();
  QuitRequested = 0;
  ClickHandled = 0;
  LastKey = keys::NoKey;
  ClearVocabList();
  for (;;) {
    ClearButtons();
    ClickHandled = 0;
    MouseRead();
    HoverHelp();
    if (AnyButton() && MouseCol >= 3 && MouseCol <= 37) ClickColumn(1);
    if (AnyButton() && MouseCol >= 39 && MouseCol <= 73) ClickColumn(4);
    // Neither a click nor a key: poll again, which keeps the help line following the pointer.
    // After a click, a waiting key stays unread until the next pass.
    if (ClickHandled == 0 && !KeyPressed()) continue;
    if (ClickHandled == 0) {
      LastKey = ReadKey();
      if (LastKey >= '1' && LastKey <= '6')
        RunEntry(LastKey - '0');
      else if (LastKey == keys::Esc)
        RunEntry(6);
      else if (LastKey == '?' || LastKey == 'i' || LastKey == 'I')
        InfoSequence();
    }
    if (QuitRequested != 0) return;
  }
}
