// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/web_keys.h"

#include "platform/pc_keys.h"
#include "platform/text.h"
#include "screen/keys.h"

namespace {

// The browser's names of the keys that have PC scan codes.
constexpr struct {
  std::string_view name;
  PcKey key;
} kNamedKeys[] = {
    {"F1", kF1},
    {"F2", kF2},
    {"F3", kF3},
    {"F4", kF4},
    {"F5", kF5},
    {"F6", kF6},
    {"F7", kF7},
    {"F8", kF8},
    {"F9", kF9},
    {"F10", kF10},
    {"F11", kF11},
    {"F12", kF12},
    {"Home", kHome},
    {"ArrowUp", kUp},
    {"PageUp", kPgUp},
    {"ArrowLeft", kLeft},
    {"ArrowRight", kRight},
    {"End", kEnd},
    {"ArrowDown", kDown},
    {"PageDown", kPgDn},
    {"Insert", kIns},
    {"Delete", kDel},
};

constexpr std::uint8_t kCtrlEnter = 10;  // Ctrl-Enter: line feed
constexpr std::uint8_t kCtrlBackspace = 127;
constexpr std::uint8_t kCtrlAtScan = 3;  // Ctrl-@, the PC's NUL key

// One Unicode character from UTF-8, or 0 when key is not exactly one.
char32_t SingleCharacter(std::string_view key) {
  if (key.empty()) return 0;
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(key[i]); };
  char32_t c = b(0);
  // The lead byte alone fixes the length, so a key name such as "Shift" fails the size check: its
  // "S" promises one byte, but five are there.
  std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || key.size() != len) return 0;
  // Strips the length marker from the lead byte. For "ä" (C3 A4) the mask is 1F, leaving 3; the
  // loop then yields (3 << 6) | 24 hex = E4.
  if (len > 1) c &= 0x7F >> len;
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i) & 0x3F);
  }
  return c;
}

}  // namespace

WebKey WebKeyFor(std::string_view key, int mods) {
  auto ext = [](std::uint8_t code) { return WebKey{WebKey::Extended, code}; };
  auto chr = [](std::uint8_t code) { return WebKey{WebKey::Char, code}; };
  bool alt = (mods & kModAlt) != 0, ctrl = (mods & kModCtrl) != 0, shift = (mods & kModShift) != 0;
  // Named keys go first, with the modifiers resolved by PcScanCode; the keys below choose by
  // modifier here, Alt before Ctrl.
  for (const auto& k : kNamedKeys)
    if (k.name == key) return ext(PcScanCode(k.key, mods));
  if (key == "Tab") {
    if (alt) return ext(kAltTabScan);
    if (ctrl) return ext(kCtrlTabScan);
    if (shift) return ext(kShiftTabScan);
    return chr(keys::Tab);
  }
  if (key == "Enter") {
    if (alt) return ext(AltCode('\r'));
    return chr(ctrl ? kCtrlEnter : keys::Enter);
  }
  if (key == "Escape") return alt ? WebKey{} : chr(keys::Esc);
  if (key == "Backspace") {
    if (alt) return ext(AltCode(keys::Backspace));
    return chr(ctrl ? kCtrlBackspace : keys::Backspace);
  }
  char32_t c = SingleCharacter(key);
  if (c == 0) return {};  // Shift, Dead, Unidentified and the other keys without a character
  // AltGr may arrive as Ctrl plus Alt, so both this branch and the Ctrl one exclude the pair and
  // let it fall through to plain typing.
  if (alt && !ctrl) {
    std::uint8_t a = c < 128 ? AltCode(c) : 0;
    return a != 0 ? ext(a) : WebKey{};
  }
  if (ctrl && !alt) {
    // Both letter cases give the same code: "c" and "C" become 3, with or without Shift.
    if (c >= 'a' && c <= 'z') return chr(static_cast<std::uint8_t>(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return chr(static_cast<std::uint8_t>(c - 'A' + 1));
    // Continues the control codes after Ctrl-Z: "[" gives 27 and "_" gives 31.
    if (c >= '[' && c <= '_') return chr(static_cast<std::uint8_t>(c - '@'));
    // Extended keeps this apart from Ctrl-C, which has the same code 3 but kind Char.
    if (c == ' ' || c == '2' || c == '@') return ext(kCtrlAtScan);
    return {};
  }
  if (c < 32 || c == 127) return {};
  int cp = UnicodeToCp437(c);
  // Results below 32 are dropped because as a Char they would read as control keys; 10, for one,
  // is Ctrl-Enter.
  return cp >= 32 ? chr(static_cast<std::uint8_t>(cp)) : WebKey{};
}
