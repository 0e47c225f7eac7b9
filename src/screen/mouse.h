// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse layer and the shared input state of all menu and dialog loops.
// Hit tests compare the 0-based MouseCol/MouseRow (screen column - 1, row - 1).
#pragma once

#include <cstdint>

extern std::uint8_t MouseLeft;
extern std::uint8_t MouseMiddle;
extern std::uint8_t MouseRight;
extern std::uint8_t MouseCol;
extern std::uint8_t MouseRow;
extern std::uint8_t LastKey;
extern std::uint8_t ClickHandled;
extern std::uint8_t MouseInstalled;

bool MousePresent();
void MouseReset(bool& installed, std::uint8_t& buttons);
void MouseShow();
void MouseHide();
// Reads buttons and cell into the given state; callers pass the shared bytes.
void MouseRead(std::uint8_t& left, std::uint8_t& middle, std::uint8_t& right, std::uint8_t& col, std::uint8_t& row);
void MouseRead();  // into MouseLeft, MouseMiddle, MouseRight, MouseCol, MouseRow
void MouseMoveTo(int col, int row);
void MouseTextCursor(std::uint8_t ch);
void ClearButtons();  // MouseLeft = MouseMiddle = MouseRight = 0
bool AnyButton();
