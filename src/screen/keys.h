// SPDX-License-Identifier: GPL-3.0-or-later
// PC key codes as the loops see them: characters, and the scan codes that follow a 0.
#pragma once

#include <cstdint>

#include "pc/pc_keys.h"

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

// Scan codes, from the one table the hosts decode with.
inline constexpr std::uint8_t ShiftTab = kShiftTabScan;
inline constexpr std::uint8_t F1 = kPcScan[kF1].plain;
inline constexpr std::uint8_t F5 = kPcScan[kF5].plain;
inline constexpr std::uint8_t Home = kPcScan[kHome].plain;
inline constexpr std::uint8_t Up = kPcScan[kUp].plain;
inline constexpr std::uint8_t PgUp = kPcScan[kPgUp].plain;
inline constexpr std::uint8_t Left = kPcScan[kLeft].plain;
inline constexpr std::uint8_t Right = kPcScan[kRight].plain;
inline constexpr std::uint8_t End = kPcScan[kEnd].plain;
inline constexpr std::uint8_t Down = kPcScan[kDown].plain;
inline constexpr std::uint8_t PgDn = kPcScan[kPgDn].plain;
inline constexpr std::uint8_t Del = kPcScan[kDel].plain;
inline constexpr std::uint8_t ShiftF1 = kPcScan[kF1].shift;
inline constexpr std::uint8_t CtrlF10 = kPcScan[kF10].ctrl;
}  // namespace keys
