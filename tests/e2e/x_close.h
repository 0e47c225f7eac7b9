// SPDX-License-Identifier: GPL-3.0-or-later
// Small X client calls for the window tests.
#pragma once

// The close request a window manager sends to a window (WM_DELETE_WINDOW), as a real X message.
bool SendWindowCloseRequest(const char* display, unsigned long window);
// Whether a client can connect to the X server of the display.
bool DisplayAnswers(const char* display);
