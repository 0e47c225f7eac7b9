// SPDX-License-Identifier: GPL-3.0-or-later
#include "hosts/web/web_keys.h"

#include "pc/text.h"

namespace {

// The browser's names of the keys that have PC scan codes.
// clang-format off
constexpr struct {
  std::string_view name;
  PcKey key;
} kNamedKeys[] = {
    {"F1", kF1},   {"F2", kF2},   {"F3", kF3},   {"F4", kF4},   {"F5", kF5},   {"F6", kF6},
    {"F7", kF7},   {"F8", kF8},   {"F9", kF9},   {"F10", kF10}, {"F11", kF11}, {"F12", kF12},
    {"Home", kHome},      {"ArrowUp", kUp},       {"PageUp", kPgUp},  {"ArrowLeft", kLeft},
    {"ArrowRight", kRight}, {"End", kEnd},        {"ArrowDown", kDown}, {"PageDown", kPgDn},
    {"Insert", kIns},     {"Delete", kDel},
};
// clang-format on

// One Unicode character from UTF-8, or 0 when key is not exactly one.
char32_t SingleCharacter(std::string_view key) {
  if (key.empty()) return 0;
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(key[i]); };
  char32_t c = b(0);
  std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || key.size() != len) return 0;
  if (len > 1) c &= 0x7F >> len;
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  return c;
}

}  // namespace

KeyStroke WebKeyFor(std::string_view key, int mods) {
  for (const auto& k : kNamedKeys)
    if (k.name == key) return KeyStroke{KeyStroke::Extended, PcScanCode(k.key, mods)};
  // The keys that send a control code, with their modifiers as on the PC.
  constexpr struct {
    std::string_view name;
    char32_t code;
  } kControlKeys[] = {{"Tab", '\t'}, {"Enter", '\r'}, {"Escape", 0x1B}, {"Backspace", 0x08}};
  for (const auto& k : kControlKeys)
    if (k.name == key) return PcKeyForChar(k.code, mods);
  char32_t c = SingleCharacter(key);
  if (c < 0x20 || c == 0x7F) return {};  // Shift, Dead, Unidentified and the other keys without a character
  // Ctrl with Alt together is AltGr on some systems: the character is typed as it stands.
  if ((mods & kModCtrl) && (mods & kModAlt)) mods &= ~(kModCtrl | kModAlt);
  return PcKeyForChar(c, mods);
}
