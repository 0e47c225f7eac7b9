// SPDX-License-Identifier: GPL-3.0-or-later
// PC key codes as the loops see them: characters, and the scan codes that follow a 0.
#pragma once

#include <cstdint>

namespace keys {
inline constexpr std::uint8_t Extended = 0;  // an extended key: its scan code follows
// What a mouse action leaves in the key byte: a code no loop takes as a key.
inline constexpr std::uint8_t NoKey = 2;
// Left in the key byte after the answer was shown: nothing acts on it.
inline constexpr std::uint8_t NoAction = 7;
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t Esc = 27;

// Scan codes.
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = 59;
inline constexpr std::uint8_t F5 = 63;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Del = 83;
inline constexpr std::uint8_t ShiftF1 = 84;
inline constexpr std::uint8_t CtrlF10 = 103;
}  // namespace keys
