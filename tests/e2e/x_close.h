// SPDX-License-Identifier: GPL-3.0-or-later
// The close request a window manager sends to a window (WM_DELETE_WINDOW), as a real X message.
#pragma once

bool SendWindowCloseRequest(const char* display, unsigned long window);
