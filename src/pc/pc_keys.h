// SPDX-License-Identifier: GPL-3.0-or-later
// The PC keyboard as every host delivers it: one table of scan codes for the terminal decoder, the
// window's key events and the program's key names, and the key a typed character with modifiers
// gives. Needs nothing of the machine it runs on.
#pragma once

#include <cstdint>

#include "pc/text.h"

// What one key press gives the program: nothing, a character, or an extended key (0 and the scan
// code).
struct KeyStroke {
  enum Kind : std::uint8_t { None, Char, Extended } kind = None;
  std::uint8_t code = 0;
  bool operator==(const KeyStroke&) const = default;
};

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
// Ctrl-@ (and Ctrl-2, Ctrl-Space): the PC gives NUL as an extended key of its own.
inline constexpr std::uint8_t kCtrlAtScan = 3;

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

// The key a character typed with modifiers gives on the PC. c is a Unicode character or a control
// code as the keyboard sends it (Tab 9, Enter 13, Esc 27, Backspace 8 or 127, Ctrl-letters 1-26).
// Characters outside code page 437 and combinations the PC has no code for give nothing.
constexpr KeyStroke PcKeyForChar(char32_t c, int mods) {
  constexpr auto ext = [](std::uint8_t code) { return KeyStroke{KeyStroke::Extended, code}; };
  constexpr auto chr = [](std::uint32_t code) { return KeyStroke{KeyStroke::Char, static_cast<std::uint8_t>(code)}; };
  const bool alt = (mods & (kModAlt | kModMeta)) != 0, ctrl = (mods & kModCtrl) != 0;
  // A control code as typed: Backspace and DEL are the PC's Backspace, NUL its Ctrl-@.
  constexpr auto control = [](char32_t code) {
    if (code == 0x7F || code == 0x08) return KeyStroke{KeyStroke::Char, 8};
    if (code == 0) return KeyStroke{KeyStroke::Extended, kCtrlAtScan};
    return KeyStroke{KeyStroke::Char, static_cast<std::uint8_t>(code)};
  };
  if (c == '\t') {
    if (alt) return ext(kAltTabScan);
    if (ctrl) return ext(kCtrlTabScan);
    if (mods & kModShift) return ext(kShiftTabScan);
    return chr(c);
  }
  if (c == '\r' || c == 0x1B || c == 0x7F || c == 0x08) {
    if (alt) {
      std::uint8_t a = AltCode(c);
      return a != 0 ? ext(a) : KeyStroke{};
    }
    if (ctrl && c == '\r') return chr('\n');
    if (ctrl && c != 0x1B) return chr(0x7F);  // Ctrl-Backspace
    return control(c);
  }
  if (c < 0x20) return control(c);
  if (alt) {
    std::uint8_t a = AltCode(c);
    return a != 0 ? ext(a) : KeyStroke{};
  }
  if (ctrl) {
    if (c >= '@' && c <= '_') return control(c - '@');
    if (c >= 'a' && c <= 'z') return chr(c - 'a' + 1);
    if (c == ' ' || c == '2') return ext(kCtrlAtScan);
    return {};
  }
  int cp = c < 0x80 ? static_cast<int>(c) : UnicodeToCp437(c);
  return cp >= 0x20 && cp != 0x7F ? chr(static_cast<std::uint32_t>(cp)) : KeyStroke{};
}
