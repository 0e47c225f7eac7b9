// SPDX-License-Identifier: GPL-3.0-or-later
// The PC key a typed character with modifiers gives, which the terminal decoder and the window
// both go through, and the key buffer both real hosts fill.
#include "pc/pc_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/key_queue.h"
#include "pc/term_input.h"
#include "screen/keys.h"

namespace {

using K = KeyStroke;
constexpr K Ext(int c) { return K{K::Extended, static_cast<std::uint8_t>(c)}; }
constexpr K Chr(int c) { return K{K::Char, static_cast<std::uint8_t>(c)}; }

struct CharCase {
  char32_t c;
  int mods;
  KeyStroke want;
  const char* what;
};

// clang-format off
constexpr CharCase kCharCases[] = {
    {'\t', 0,          Chr(9),     "Tab"},
    {'\t', kModShift,  Ext(15),    "Shift-Tab"},
    {'\t', kModCtrl,   Ext(148),   "Ctrl-Tab"},
    {'\t', kModAlt,    Ext(165),   "Alt-Tab"},
    {'\t', kModMeta,   Ext(165),   "Meta-Tab as Alt"},
    {'\r', 0,          Chr(13),    "Enter"},
    {'\r', kModCtrl,   Chr(10),    "Ctrl-Enter is line feed"},
    {'\r', kModAlt,    Ext(28),    "Alt-Enter"},
    {0x7F, 0,          Chr(8),     "DEL is Backspace"},
    {0x08, 0,          Chr(8),     "Backspace"},
    {0x7F, kModCtrl,   Chr(127),   "Ctrl-Backspace"},
    {0x08, kModAlt,    Ext(14),    "Alt-Backspace"},
    {0x1B, 0,          Chr(27),    "Esc"},
    {0x1B, kModCtrl,   Chr(27),    "Ctrl-Esc is Esc"},
    {0x1B, kModAlt,    K{},        "Alt-Esc has no PC code"},
    {0,    0,          Ext(3),     "NUL is Ctrl-@"},
    {3,    0,          Chr(3),     "a control code stands for itself"},
    {'a',  0,          Chr('a'),   "letter"},
    {'a',  kModShift,  Chr('a'),   "Shift alone changes no character already typed"},
    {'c',  kModCtrl,   Chr(3),     "Ctrl-C"},
    {'C',  kModCtrl,   Chr(3),     "Ctrl with a capital"},
    {'[',  kModCtrl,   Chr(27),    "Ctrl-["},
    {'@',  kModCtrl,   Ext(3),     "Ctrl-@"},
    {' ',  kModCtrl,   Ext(3),     "Ctrl-Space"},
    {'2',  kModCtrl,   Ext(3),     "Ctrl-2"},
    {'5',  kModCtrl,   K{},        "Ctrl-5 has no PC code"},
    {'x',  kModAlt,    Ext(45),    "Alt-X"},
    {'X',  kModAlt,    Ext(45),    "Alt with a capital"},
    {'1',  kModAlt,    Ext(120),   "Alt-1"},
    {'0',  kModAlt,    Ext(129),   "Alt-0"},
    {'=',  kModAlt | kModCtrl, Ext(131), "Alt wins over Ctrl"},
    {U'\u00E4', kModAlt, K{},      "Alt with an umlaut has no PC code"},
    {U'\u00E4', 0,     Chr(0x84),  "umlaut in code page 437"},
    {U'\u2591', 0,     Chr(0xB0),  "a shade glyph"},
    {U'\u263A', 0,     K{},        "a glyph of a control code is not typed"},
    {U'\u20AC', 0,     K{},        "the euro sign has no code"},
};
// clang-format on

TEST(PcKeys, CharacterWithModifiersGivesThePcKey) {
  for (const CharCase& c : kCharCases) {
    KeyStroke got = PcKeyForChar(c.c, c.mods);
    EXPECT_EQ(got.kind, c.want.kind) << c.what;
    EXPECT_EQ(got.code, c.want.code) << c.what;
  }
}

struct Recorder : InputSink {
  std::string keys;
  void OnKey(bool extended, std::uint8_t code) override {
    if (extended) keys += '\0';
    keys += static_cast<char>(code);
  }
  void OnMouse(const MouseReport&) override {}
};

// The terminal's CSI u form of every case gives the same key: both decoders share the mapping.
TEST(PcKeys, TerminalKeyReportsGoThroughTheSameMapping) {
  for (const CharCase& c : kCharCases) {
    std::string seq = "\x1b[" + std::to_string(static_cast<unsigned>(c.c)) + ";" + std::to_string(1 + c.mods) + "u";
    TermDecoder d;
    Recorder r;
    d.Feed(reinterpret_cast<const std::uint8_t*>(seq.data()), seq.size(), 1000, r);
    std::string want;
    if (c.want.kind == K::Extended) want += '\0';
    if (c.want.kind != K::None) want += static_cast<char>(c.want.code);
    EXPECT_EQ(r.keys, want) << c.what;
  }
}

TEST(PcKeys, ProgramKeyNamesAreTheTableCodes) {
  struct {
    std::uint8_t named, pc;
  } const cases[] = {
      {keys::F1, 59},   {keys::F5, 63},      {keys::Home, 71},     {keys::Up, 72},       {keys::PgUp, 73},
      {keys::Left, 75}, {keys::Right, 77},   {keys::End, 79},      {keys::Down, 80},     {keys::PgDn, 81},
      {keys::Del, 83},  {keys::ShiftF1, 84}, {keys::CtrlF10, 103}, {keys::ShiftTab, 15},
  };
  for (const auto& c : cases) EXPECT_EQ(c.named, c.pc);
}

// ---- the key buffer ----

// Keys typed one after another: each in a read of its own.
void Typed(KeyQueue& q, KeyStroke k) {
  q.NewRead();
  q.Push(k);
}

std::string Drain(KeyQueue& q) {
  std::string s;
  while (q.Ready()) s += static_cast<char>(q.Take());
  return s;
}

TEST(KeyQueueTest, KeysComeOutInOrderExtendedAsZeroAndScanCode) {
  KeyQueue q;
  EXPECT_FALSE(q.Ready());
  Typed(q, Chr('a'));
  Typed(q, Ext(72));
  Typed(q, K{});  // nothing
  Typed(q, Chr('b'));
  EXPECT_EQ(q.arrived(), 3u);
  EXPECT_EQ(Drain(q), std::string("a\0\x48"
                                  "b",
                                  4));
}

TEST(KeyQueueTest, AFullBufferLosesTheNewKeyWholeAndWrapsAround) {
  KeyQueue q;
  for (int round = 0; round < 3; ++round) {  // past the end of the ring
    for (int i = 0; i < KeyQueue::kCapacity - 1; ++i) Typed(q, Chr('a' + i % 26));
    Typed(q, Ext(80));  // needs two bytes, one is left: lost whole, no stray 0
    Typed(q, Chr('z'));  // fits the last byte
    Typed(q, Chr('y'));  // full
    std::string s = Drain(q);
    ASSERT_EQ(s.size(), static_cast<std::size_t>(KeyQueue::kCapacity));
    EXPECT_EQ(s.find('\0'), std::string::npos);
    EXPECT_EQ(s.back(), 'z');
  }
}

TEST(KeyQueueTest, KeysOfOneReadAreLetInOneAtATime) {
  KeyQueue q;
  q.NewRead();
  for (int i = 0; i < 3; ++i) q.Push(Ext(80));  // three Down keys in one read
  q.Push(Chr('x'));
  ASSERT_TRUE(q.Ready());
  EXPECT_EQ(q.Take(), 0);
  EXPECT_EQ(q.Take(), 80);
  // The rest waits until the program has taken the first and waits again.
  EXPECT_FALSE(q.Ready());
  EXPECT_TRUE(q.HeldBack());
  std::string got;
  while (q.HeldBack()) {
    q.Release();
    ASSERT_TRUE(q.Ready());
    got += Drain(q);  // an emptying loop takes only what was let in
  }
  EXPECT_EQ(got, std::string("\0\x50\0\x50x", 5));
}

TEST(KeyQueueTest, AKeyOfItsOwnReadIsThereAtOnceUnlessABurstIsStillHeld) {
  KeyQueue q;
  q.NewRead();
  q.Push(Chr('a'));
  q.NewRead();
  q.Push(Chr('b'));  // came alone: there at once, so that emptying the buffer drops it
  EXPECT_EQ(Drain(q), "ab");
  q.NewRead();
  q.Push(Chr('c'));
  q.Push(Chr('d'));
  q.NewRead();
  q.Push(Chr('e'));  // behind a held key: keeps its place
  EXPECT_EQ(Drain(q), "c");
  q.Release();
  EXPECT_EQ(Drain(q), "d");
  q.Release();
  EXPECT_EQ(Drain(q), "e");
  EXPECT_FALSE(q.HeldBack());
  q.Release();  // nothing held: nothing changes
  EXPECT_FALSE(q.Ready());
}

}  // namespace
