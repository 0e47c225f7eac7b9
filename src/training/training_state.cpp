// SPDX-License-Identifier: GPL-3.0-or-later
#include "training/training.h"

#include "screen/attrs.h"
#include "screen/home.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "vocab/vocab_list.h"

// Sets the starting values of the state the trainings share and paints their closing box, choosing
// its wording by the current language and hiding the mouse while cells change.
int QuizDirection = kGermanToForeign;
Side AnswerSide = Side::Foreign;
int CurrentEntry = 0;

void ShowGoodbye(unsigned pauseMs) {
  MouseHide();
  FillBackground(1, 24);
  WriteAt(26, 15, CurrentLanguage == kEnglish ? " Okay!? That's all for now. "_cp : "   D'accord?! C'est tout.   "_cp,
          attr::Inverse);
  FillAt(28, 16, 28, kShade, attr::Normal);
  MouseShow();
  Delay(pauseMs);
  RedrawHome();
}
