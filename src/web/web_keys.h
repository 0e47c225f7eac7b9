// SPDX-License-Identifier: GPL-3.0-or-later
// What a key event of the browser gives the program: its `key` value (the name of a special key or
// the character the user's layout typed) and the modifiers, through the one scan-code table.
#pragma once

#include <cstdint>
#include <string_view>

struct WebKey {
  enum Kind : std::uint8_t { None, Char, Extended } kind = None;
  std::uint8_t code = 0;  // the code page 437 character, or the scan code after the 0
  bool operator==(const WebKey&) const = default;
};

// mods: kModShift, kModCtrl, kModAlt of platform/pc_keys.h. Ctrl with Alt together is AltGr on
// some systems, so it types the character as it stands.
WebKey WebKeyFor(std::string_view key, int mods);
