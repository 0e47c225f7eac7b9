// SPDX-License-Identifier: GPL-3.0-or-later
// The PC keyboard's extended keys as both hosts deliver them: one table of scan codes for the
// terminal decoder and the window's key events.
#pragma once

#include <cstdint>

// Keys with PC scan codes: plain, Shift, Ctrl, Alt (the BIOS gives Alt, then Ctrl, then Shift
// precedence). Shift on the cursor block keeps the plain code, as on the PC.
enum PcKey {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kPcKeyCount
};

struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

inline constexpr ScanCodes kPcScan[kPcKeyCount] = {
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},  {62, 87, 97, 107},  {63, 88, 98, 108},
    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111}, {67, 92, 102, 112}, {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140}, {71, 71, 119, 151}, {72, 72, 141, 152}, {73, 73, 132, 153},
    {75, 75, 115, 155},   {77, 77, 116, 157},   {79, 79, 117, 159}, {80, 80, 145, 160}, {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},
};

// Modifier bits as xterm numbers them.
inline constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8;

constexpr std::uint8_t PcScanCode(PcKey key, int mods) {
  const ScanCodes& s = kPcScan[key];
  if (mods & (kModAlt | kModMeta)) return s.alt;
  if (mods & kModCtrl) return s.ctrl;
  if (mods & kModShift) return s.shift;
  return s.plain;
}

// Scan codes of Tab with modifiers: Shift-Tab, Ctrl-Tab, Alt-Tab.
inline constexpr std::uint8_t kShiftTabScan = 15, kCtrlTabScan = 148, kAltTabScan = 165;

// PC scan codes of the letter keys a..z (for Alt combinations).
inline constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Alt with a character: the PC's Alt codes for letters, digits, '-' and '='; 0 when there is none.
constexpr std::uint8_t AltCode(char32_t c) {
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  if (c == 0x7F || c == 0x08) return 14;  // Alt-Backspace
  if (c == '\r') return 28;  // Alt-Enter
  if (c == '\t') return kAltTabScan;
  return 0;
}
