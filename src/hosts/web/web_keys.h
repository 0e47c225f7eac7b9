// SPDX-License-Identifier: GPL-3.0-or-later
// What a key event of the browser gives the program: its `key` value (the name of a special key or
// the character the user's layout typed) and the modifiers, through the one scan-code table.
#pragma once

#include <string_view>

#include "pc/pc_keys.h"

// mods: kModShift, kModCtrl, kModAlt of platform/pc_keys.h. Ctrl with Alt together is AltGr on
// some systems, so it types the character as it stands.
KeyStroke WebKeyFor(std::string_view key, int mods);
