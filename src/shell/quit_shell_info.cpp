// SPDX-License-Identifier: GPL-3.0-or-later
// The quit box, the command shell and the information sequence.
#include "pc/host.h"
#include "platform/files.h"
#include "screen/attrs.h"
#include "screen/credits.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "vocab/vocab_list.h"

// Asks whether to quit, runs the command interpreter and plays the information lines, each as a
// blocking sequence on the full screen. The quit box loops until it has j or n, from a key or a
// click; n redraws the home screen and returns to the menu, while j sets QuitRequested, clears the
// screen, goes back to the start directory and ends through the host. The command shell gives up
// the whole screen and has to rebuild it afterwards.
void QuitDialog() {
  MouseHide();
  WriteAt(25, 20, "┌────────────────────────────┐"_cp, attr::Inverse);
  WriteAt(25, 21, "│ Wirklich beenden? (j/n)    │"_cp, attr::Inverse);
  WriteAt(25, 22, "└────────────────────────────┘"_cp, attr::Inverse);
  FillAt(51, 21, 2, ' ', attr::Normal);
  DrawShadow(25, 20, 54, 22);
  ShowMessage(25, 3, attr::Normal, "Drücke die Taste [J] zum Beenden von Wortfalke, sonst die Taste [N]."_cp);
  MouseShow();
  ShowCursor();
  GotoXY(51, 21);
  ClickHandled = 0;
  LastKey = keys::NoKey;
  char answer = 0;
  ClearButtons();
  // The host's close answer is Confirm only while the question stands; it goes back to Leave as
  // soon as there is an answer.
  TheHost->SetCloseAnswer(Host::CloseAnswer::Confirm);
  while (answer == 0) {
    ClickHandled = 0;
    ClearButtons();
    MouseRead();
    // Mouse cells count from 0, so 45 and 47 are the j and the n drawn in screen columns 46 and
    // 48. Cell 46 is the slash: that click counts as handled but leaves answer at 0, and the loop
    // goes on.
    if (AnyButton() && MouseRow == 20 && MouseCol >= 45 && MouseCol <= 47) {
      ClickHandled = 1;
      ClearButtons();
      if (MouseCol == 45) answer = 'j';
      if (MouseCol == 47) answer = 'n';
    }
    if (ClickHandled == 0 && !KeyPressed()) continue;
    if (ClickHandled == 0) {
      LastKey = ReadKey();
      if (LastKey == 'j' || LastKey == 'J') answer = 'j';
      if (LastKey == 'n' || LastKey == 'N') answer = 'n';
    }
  }
  TheHost->SetCloseAnswer(Host::CloseAnswer::Leave);
  WriteAt(51, 21, std::string_view(&answer, 1), attr::Normal);
  HideCursor();
  ShowMessage(25, 0, attr::Black, "");
  Delay(100);
  if (answer == 'n') {
    RedrawHome();
    return;
  }
  QuitRequested = 1;
  MouseHide();
  ShowCursor();
  for (int row = 1; row <= 25; ++row) FillAt(1, row, 80, ' ', attr::Normal);
  GotoXY(1, 24);
  // A failed change back to the start directory is ignored; the program ends anyway.
  ChangeDir(StartDirectory);
  TheHost->Exit(1);
}

void DosShell() {
  MouseHide();
  for (int row = 1; row <= 25; ++row) FillAt(1, row, 80, ' ', attr::Normal);
  WriteAt(1, 1, CreditLine(), attr::Normal);
  ShowCursor();
  WriteAt(1, 3,
          "Bitte tippe EXIT ein, um zum Vokabeltrainer "_cp + CreditStrings.ProductName2 + " zurückzukehren..."_cp,
          attr::Bright);
  GotoXY(1, 5);
  int error = TheHost->RunCommandInterpreter();
  // Wipes what the interpreter left on the screen before the home screen is drawn again.
  for (int row = 1; row <= 25; ++row) FillAt(1, row, 80, ' ', attr::Normal);
  HideCursor();
  if (error != 0) {
    Sound(567);
    RedrawHome();
    MouseShow();
    ShowMessage(25, 3, attr::LightRed, "COMMAND.COM konnte nicht aufgerufen werden."_cp);
    // The tone stops after the first delay, while the message stays up for the second, longer one.
    Delay(220);
    NoSound();
    Delay(3500);
    return;
  }
  RedrawHome();
  MouseShow();
}

// Shows six messages in the bottom line with fixed delays that add up to 12200. No key is tested
// in between, so the menu waits until the last one is over.
void InfoSequence() {
  const CreditTexts& c = CreditStrings;
  ShowMessage(25, 4, attr::Normal, CreditLine());
  Delay(1400);
  ShowMessage(25, 5, attr::Normal,
              "Viel Spaß, Glück und Erfolg mit "_cp + c.ProductName + " wünscht Dir "_cp + c.Author + "!");
  Delay(1700);
  ShowMessage(25, 5, attr::Normal, "Dankeschön für die Benutzung von "_cp + c.ProductName + "!");
  Delay(1400);
  ShowMessage(25, 5, attr::Normal, "DIE ADRESSE:");
  Delay(1200);
  ShowMessage(25, 5, attr::Bright, c.Author + ", " + c.Address1 + ", " + c.Address2);
  Delay(3600);
  ShowMessage(25, 3, attr::Normal, "(Verwendete Marken- und Firmennamen unterliegen dem gesetzlichen Schutz)");
  Delay(2900);
  CurrentLanguage = kNoLanguage;
}
