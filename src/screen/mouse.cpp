// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/mouse.h"

#include "pc/host.h"

// Passes mouse requests on to the host and keeps the latest sample in shared bytes. MouseRead
// without arguments refreshes the buttons and the cell there, AnyButton tests them and
// ClearButtons zeroes them, so a button stays set until it is cleared or the next read replaces
// it.
std::uint8_t MouseLeft = 0;
std::uint8_t MouseMiddle = 0;
std::uint8_t MouseRight = 0;
std::uint8_t MouseCol = 0;
std::uint8_t MouseRow = 0;
std::uint8_t LastKey{};
std::uint8_t ClickHandled = 0;
std::uint8_t MouseInstalled = 0;

bool MousePresent() { return TheHost->MousePresent(); }

void MouseReset(bool& installed, std::uint8_t& buttons) {
  installed = TheHost->MouseReset();
  buttons = installed ? 3 : 0;
  // The level is set to -1 even when the host reports no mouse; the button count is then 0.
  TheHost->SetPointerLevel(-1);
}

void MouseShow() { TheHost->MouseShow(); }
void MouseHide() { TheHost->MouseHide(); }

void MouseRead(std::uint8_t& left, std::uint8_t& middle, std::uint8_t& right, std::uint8_t& col, std::uint8_t& row) {
  MouseSample s = TheHost->MouseRead();
  left = s.left ? 1 : 0;
  middle = s.middle ? 1 : 0;
  right = s.right ? 1 : 0;
  col = static_cast<std::uint8_t>(s.col);
  row = static_cast<std::uint8_t>(s.row);
}

void MouseRead() { MouseRead(MouseLeft, MouseMiddle, MouseRight, MouseCol, MouseRow); }

void MouseMoveTo(int col, int row) { TheHost->MouseMoveTo(col, row); }

// The host always draws the pointer as the inverted cell, the form the program selects with 0.
void MouseTextCursor(std::uint8_t) {}

void ClearButtons() { MouseLeft = MouseMiddle = MouseRight = 0; }

bool AnyButton() { return MouseLeft != 0 || MouseMiddle != 0 || MouseRight != 0; }
