// SPDX-License-Identifier: GPL-3.0-or-later
// The way back to the home screen for every screen below the shell, and the wait for the user
// that ends a screen: the shell names its home drawing once, before anything is shown.
#pragma once

#include <cstdint>

using HomeDrawing = void (*)();
void SetHomeDrawing(HomeDrawing draw);

// Draws the home screen (the main screen with its menu).
void RedrawHome();

// Waits for a key or a click; cont becomes 0 (and the home screen is back) for Esc or the right
// button, 1 for anything else. The key read is left in LastKey.
void WaitForUser(std::uint8_t& cont);
