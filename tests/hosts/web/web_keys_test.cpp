// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's key events as the program receives them: named keys through the scan-code table,
// characters of the user's layout into code page 437, Ctrl and Alt as on the PC.
#include <gtest/gtest.h>

#include "hosts/web/web_keys.h"

namespace {

struct KeyCase {
  const char* key;
  int mods;
  KeyStroke want;
};

constexpr KeyStroke Ext(int code) { return {KeyStroke::Extended, static_cast<std::uint8_t>(code)}; }
constexpr KeyStroke Chr(int code) { return {KeyStroke::Char, static_cast<std::uint8_t>(code)}; }
constexpr KeyStroke None() { return {}; }

// clang-format off
const KeyCase kKeyCases[] = {
    {"F1", 0, Ext(59)},           {"F1", kModShift, Ext(84)},   {"F10", kModCtrl, Ext(103)},
    {"F5", kModAlt, Ext(108)},     {"F10", 0, Ext(68)},          {"F12", 0, Ext(134)},
    {"ArrowUp", 0, Ext(72)},       {"ArrowDown", 0, Ext(80)},    {"ArrowLeft", kModCtrl, Ext(115)},
    {"Home", 0, Ext(71)},          {"End", 0, Ext(79)},          {"PageUp", 0, Ext(73)},
    {"PageDown", 0, Ext(81)},      {"Insert", 0, Ext(82)},       {"Delete", 0, Ext(83)},
    {"Home", kModShift, Ext(71)},  // Shift on the cursor block keeps the plain code, as on the PC
    {"Tab", 0, Chr(9)},            {"Tab", kModShift, Ext(15)},  {"Enter", 0, Chr(13)},
    {"Enter", kModCtrl, Chr(10)},  {"Escape", 0, Chr(27)},       {"Backspace", 0, Chr(8)},
    {"Backspace", kModCtrl, Chr(127)},
    // Characters of the layout, typed directly, into code page 437.
    {"a", 0, Chr('a')},            {"Z", kModShift, Chr('Z')},   {"ä", 0, Chr(132)},
    {"ö", 0, Chr(148)},            {"ü", 0, Chr(129)},           {"Ä", kModShift, Chr(142)},
    {"ß", 0, Chr(225)},            {"é", 0, Chr(130)},           {"è", 0, Chr(138)},
    {"ç", 0, Chr(135)},            {"ê", 0, Chr(136)},           {" ", 0, Chr(32)},
    // Ctrl and Alt combinations; Ctrl with Alt is AltGr and types the character.
    {"a", kModCtrl, Chr(1)},       {"z", kModCtrl, Chr(26)},     {"x", kModAlt, Ext(45)},
    {"1", kModAlt, Ext(120)},      {"@", kModCtrl | kModAlt, Chr('@')},
    {"q", kModCtrl | kModAlt, Chr('q')},
    // Nothing for the program: modifiers alone, dead keys, characters code page 437 lacks.
    {"Shift", kModShift, None()},  {"Dead", 0, None()},          {"Unidentified", 0, None()},
    {"€", 0, None()},              {"ab", 0, None()},            {"", 0, None()},
    {"ä", kModAlt, None()},        {"\xC3", 0, None()},
};
// clang-format on

TEST(WebKeys, EventsBecomeTheProgramsKeys) {
  for (const KeyCase& c : kKeyCases) {
    KeyStroke got = WebKeyFor(c.key, c.mods);
    EXPECT_EQ(got, c.want) << "key \"" << c.key << "\" mods " << c.mods << ": got kind " << int(got.kind) << " code "
                           << int(got.code);
  }
}

TEST(WebKeys, EveryFunctionKeyFollowsTheScanCodeTable) {
  const char* names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  for (int i = 0; i < 12; ++i) {
    for (int mods : {0, kModShift, kModCtrl, kModAlt}) {
      EXPECT_EQ(WebKeyFor(names[i], mods), Ext(PcScanCode(static_cast<PcKey>(kF1 + i), mods)))
          << names[i] << " mods " << mods;
    }
  }
}

}  // namespace
