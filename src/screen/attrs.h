// SPDX-License-Identifier: GPL-3.0-or-later
// The text attributes of the screen: background in the high nibble (bit 7 blinks), foreground in
// the low one, as the PC's colour text mode has them.
#pragma once

#include <cstdint>

namespace attr {
inline constexpr std::uint8_t Black = 0;  // black on black: a cleared message line
inline constexpr std::uint8_t Normal = 7;  // light grey on black: fields, shadows
inline constexpr std::uint8_t LightRed = 12;  // light red on black: a warning
inline constexpr std::uint8_t Bright = 15;  // white on black: notices
inline constexpr std::uint8_t Inverse = 112;  // black on light grey: windows, menus, the background
inline constexpr std::uint8_t Alarm = 206;  // blinking yellow on red
inline constexpr std::uint8_t BlinkInverse = 240;  // blinking black on light grey
}  // namespace attr
