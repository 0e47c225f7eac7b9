// SPDX-License-Identifier: GPL-3.0-or-later
#include "pc/host.h"

ScreenState Screen;
Host* TheHost = nullptr;
