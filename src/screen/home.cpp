// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/home.h"
#include "screen/keys.h"

#include "screen/mouse.h"
#include "screen/screen.h"

namespace {
constinit HomeDrawing Drawing = nullptr;
}  // namespace

// Until this is called, RedrawHome does nothing.
void SetHomeDrawing(HomeDrawing draw) { Drawing = draw; }

void RedrawHome() {
  if (Drawing != nullptr) Drawing();
}

void WaitForUser(std::uint8_t& cont) {
  cont = 1;
  // Keys typed before the wait must not answer it.
  FlushKeyboard();
  ClearButtons();
  bool clicked = false;
  bool right = false;
  for (;;) {
    ClearButtons();
    MouseRead();
    if (AnyButton()) {
      // The button is noted before ClearButtons wipes its state.
      right = MouseRight != 0;
      Delay(290);
      ClearButtons();
      clicked = true;
    }
    if (KeyPressed() || clicked) break;
  }
  // After a click this also takes a key that arrived during the delay, so Esc still cancels.
  if (KeyPressed()) {
    LastKey = ReadKey();
    if (LastKey == keys::Esc) {
      RedrawHome();
      cont = 0;
    }
  }
  if (clicked && right) {
    RedrawHome();
    cont = 0;
  }
}
