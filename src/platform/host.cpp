// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host.h"

// Defines the program-wide screen state and the host pointer, which starts null.
ScreenState Screen;
Host* TheHost = nullptr;
