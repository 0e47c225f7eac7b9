// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal decoder: real byte sequences of today's terminals to PC key codes and mouse reports;
// and the polled mouse. The real host on a pseudo-terminal is tested in term_host_test.cpp.
#include "pc/term_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/strings.h"

namespace {

// Checks the terminal decoder and the polled mouse tracker, with made-up millisecond times in
// place of a clock. Bytes go into the decoder through Feed, Tick lets held bytes time out, and
// Recorder, as the sink, collects what comes out for comparison. The table from KeyCases is run
// whole, then cut in two at every position, then byte by byte. The tracker tests skip the decoder:
// they build reports by hand, pass them to OnReport and compare what Read returns. Both classes
// hold state between calls, so each case gets a new object.
struct Recorder : InputSink {
  std::string keys;  // characters; extended keys as 0 and the scan code
  std::vector<MouseReport> mouse;
  void OnKey(bool extended, std::uint8_t code) override {
    // The leading zero keeps an extended key apart from a character with the same number: Up is
    // scan code 72 and is recorded as 0, 72, while a typed H is 72 alone.
    if (extended) keys += '\0';
    keys += static_cast<char>(code);
  }
  void OnMouse(const MouseReport& r) override { mouse.push_back(r); }
};

// The count-and-character constructor is needed because a string built from the literal "\0" would
// be empty. Codes above 127, such as 141 for Ctrl-Up, go through the same cast to char as in
// OnKey, so both sides agree whether char is signed or not.
std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Leaves out the last argument of TermDecoder::Feed, the time at which the input was last seen
// empty; the test that needs it calls the decoder directly.
void Feed(TermDecoder& d, const std::string& bytes, std::uint64_t at, Recorder& r) {
  d.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), at, r);
}

// Everything at once, then time enough for the decoder to settle.
std::string Decode(const std::string& bytes, KeyFlavour flavour = KeyFlavour::Xterm) {
  TermDecoder d;
  // Set before any byte arrives, as the same bytes can mean different keys: Esc [23~ is F11 (133)
  // in the Xterm flavour and Shift-F1 (84) in Vt220.
  d.SetFlavour(flavour);
  Recorder r;
  Feed(d, bytes, 1000, r);
  // The tick falls exactly on the deadline, which already counts as expired. Without it a trailing
  // Esc, as in "Esc Esc", would stay held and be missing from the result.
  d.Tick(1000 + TermDecoder::kEscTimeoutMs, r);
  return r.keys;
}

// The flavour stands last and has a default, so a row names it only where it needs Vt220.
struct KeyCase {
  const char* what;
  std::string bytes;
  std::string expected;
  KeyFlavour flavour = KeyFlavour::Xterm;
};

// Joined with + instead of written into each literal, because a hex escape takes in every hex
// digit that follows: "\x1b1" would be one oversized character, not Esc and 1.
const std::string E = "\x1b";

// In the xterm forms the modifier number is 1 plus a bit set: Shift 1, Alt 2, Ctrl 4, Meta 8. So 5
// is Ctrl, 6 is Ctrl with Shift and gives the Ctrl code, 7 is Alt with Ctrl and gives the Alt
// code, and 9 is Meta, which counts as Alt. Esc [21;6~ is thus F10 with Ctrl-Shift, expected as
// 103. Rows that expect an empty string check that a sequence is swallowed whole; those with text
// after it also check that decoding resumes at the right byte.
std::vector<KeyCase> KeyCases() {
  return {
      // Typed characters.
      {"letter", "a", "a"},
      {"umlaut as UTF-8", "\xC3\xA4", "\x84"},
      {"sharp s", "\xC3\x9F", "\xE1"},
      {"e acute", "\xC3\xA9", "\x82"},
      {"capital umlaut", "\xC3\x96", "\x99"},
      {"block glyph pasted", "\xE2\x96\x91", "\xB0"},
      {"euro sign has no form and is dropped", "x\xE2\x82\xACy", "xy"},
      {"emoji dropped", "\xF0\x9F\x98\x80z", "z"},
      {"invalid UTF-8 dropped", "\xC3(\xFF\x80k", "(k"},
      {"Enter", "\r", "\r"},
      {"Ctrl-J", "\n", "\n"},
      {"Tab", "\t", "\t"},
      {"Backspace as DEL", "\x7f", "\x08"},
      {"Backspace as BS", "\x08", "\x08"},
      {"Ctrl-C is a character", "\x03", "\x03"},
      {"Ctrl-Space", std::string(1, '\0'), Ext(3)},
      // Cursor block.
      {"Up", E + "[A", Ext(72)},
      {"Down", E + "[B", Ext(80)},
      {"Right", E + "[C", Ext(77)},
      {"Left", E + "[D", Ext(75)},
      {"Up, application mode", E + "OA", Ext(72)},
      {"Shift-Up keeps the plain code", E + "[1;2A", Ext(72)},
      {"Ctrl-Up", E + "[1;5A", Ext(141)},
      {"Ctrl-Left", E + "[1;5D", Ext(115)},
      {"Alt-Left", E + "[1;3D", Ext(155)},
      {"Shift-Up rxvt keeps the plain code", E + "[a", Ext(72)},
      {"Shift-Left rxvt keeps the plain code", E + "[d", Ext(75)},
      {"Ctrl-Down rxvt", E + "Ob", Ext(145)},
      {"Ctrl-Right rxvt", E + "Oc", Ext(116)},
      {"Home xterm", E + "[H", Ext(71)},
      {"Home application", E + "OH", Ext(71)},
      {"Home screen/tmux/Linux", E + "[1~", Ext(71)},
      {"Home rxvt", E + "[7~", Ext(71)},
      {"Ctrl-Home", E + "[1;5H", Ext(119)},
      {"End xterm", E + "[F", Ext(79)},
      {"End application", E + "OF", Ext(79)},
      {"End screen/tmux/Linux", E + "[4~", Ext(79)},
      {"End rxvt", E + "[8~", Ext(79)},
      {"Ctrl-End", E + "[1;5F", Ext(117)},
      {"PgUp", E + "[5~", Ext(73)},
      {"PgDn", E + "[6~", Ext(81)},
      {"Ctrl-PgUp", E + "[5;5~", Ext(132)},
      {"Ins", E + "[2~", Ext(82)},
      {"Del", E + "[3~", Ext(83)},
      {"Ctrl-Del", E + "[3;5~", Ext(147)},
      // F1 and F10 as the common terminals send them.
      {"F1 xterm/VTE/Konsole/kitty/tmux/screen", E + "OP", Ext(59)},
      {"F1 rxvt and old xterm", E + "[11~", Ext(59)},
      {"F1 Linux console", E + "[[A", Ext(59)},
      {"F1 as CSI P", E + "[P", Ext(59)},
      {"F2", E + "OQ", Ext(60)},
      {"F3 kitty", E + "[13~", Ext(61)},
      {"F4", E + "OS", Ext(62)},
      {"F5", E + "[15~", Ext(63)},
      {"F5 Linux console", E + "[[E", Ext(63)},
      {"F6", E + "[17~", Ext(64)},
      {"F9", E + "[20~", Ext(67)},
      {"F10", E + "[21~", Ext(68)},
      {"F11 xterm", E + "[23~", Ext(133)},
      {"F12 xterm", E + "[24~", Ext(134)},
      // Shift.
      {"Shift-F1 xterm/VTE/kitty/tmux", E + "[1;2P", Ext(84)},
      {"Shift-F1 old Konsole", E + "O2P", Ext(84)},
      {"Shift-F1 old VTE", E + "O1;2P", Ext(84)},
      {"Shift-F1 VT220 modifier form", E + "[11;2~", Ext(84)},
      {"Shift-F1 Linux console", E + "[23~", Ext(84), KeyFlavour::Vt220},
      {"Shift-F1 rxvt", E + "[23~", Ext(84), KeyFlavour::Vt220},
      {"Shift-F2 Linux console", E + "[24~", Ext(85), KeyFlavour::Vt220},
      {"Shift-F3 Linux console", E + "[25~", Ext(86), KeyFlavour::Vt220},
      {"Shift-F3 kitty", E + "[13;2~", Ext(86)},
      {"Shift-F5 Linux console", E + "[28~", Ext(88), KeyFlavour::Vt220},
      {"Shift-F10 xterm", E + "[21;2~", Ext(93)},
      {"Shift-F10 Linux console", E + "[34~", Ext(93), KeyFlavour::Vt220},
      {"Shift-F11", E + "[23;2~", Ext(135)},
      // Ctrl and Alt (Alt before Ctrl before Shift, as the BIOS reads them).
      {"Ctrl-F1 xterm", E + "[1;5P", Ext(94)},
      {"Ctrl-F1 rxvt", E + "[11^", Ext(94), KeyFlavour::Vt220},
      {"Ctrl-F10 xterm/VTE/Konsole/kitty/tmux", E + "[21;5~", Ext(103)},
      {"Ctrl-F10 rxvt", E + "[21^", Ext(103), KeyFlavour::Vt220},
      {"Ctrl-Shift-F10 counts as Ctrl-F10", E + "[21;6~", Ext(103)},
      {"Shift-F10 rxvt", E + "[21$", Ext(93), KeyFlavour::Vt220},
      {"Ctrl-F12", E + "[24;5~", Ext(138)},
      {"Alt-F1", E + "[1;3P", Ext(104)},
      {"Alt-F10", E + "[21;3~", Ext(113)},
      {"Alt-Ctrl-F10 counts as Alt-F10", E + "[21;7~", Ext(113)},
      {"Meta-F1 counts as Alt", E + "[1;9P", Ext(104)},
      // Tab, Esc and Alt with characters.
      {"Shift-Tab", E + "[Z", Ext(15)},
      {"Alt-x", E + "x", Ext(45)},
      {"Alt-Q", E + "Q", Ext(16)},
      {"Alt-1", E + "1", Ext(120)},
      {"Alt with a symbol has no PC code", E + "#", ""},
      {"Alt with an umlaut has no PC code", E + "\xC3\xA4" + "b", "b"},
      {"Esc Esc", E + E, "\x1b\x1b"},
      {"Esc then an arrow", E + E + "[A", Cat("\x1b", Ext(72))},
      // Keys in the forms of extended keyboard protocols.
      {"CSI u Esc", E + "[27u", "\x1b"},
      {"CSI u Shift-Tab", E + "[9;2u", Ext(15)},
      {"CSI u Enter", E + "[13u", "\r"},
      {"CSI u Backspace", E + "[127u", "\x08"},
      {"CSI u Ctrl-a", E + "[97;5u", "\x01"},
      {"CSI u letter with sub-parameters", E + "[97:65;2u", "a"},
      {"modifyOtherKeys Ctrl-a", E + "[27;5;97~", "\x01"},
      {"modifyOtherKeys Shift-Tab", E + "[27;2;9~", Ext(15)},
      // The keypad in application mode.
      {"keypad Enter", E + "OM", "\r"},
      {"keypad 0", E + "Op", "0"},
      {"keypad minus", E + "Om", "-"},
      // Sequences that are no keys leave nothing behind.
      {"unknown tilde key", E + "[99~", ""},
      {"paste brackets around text", E + "[200~hi" + E + "[201~", "hi"},
      {"device attributes reply", E + "[?1;2c", ""},
      {"focus in and out", E + "[I" + E + "[O", ""},
      {"unknown final", E + "[5;5z", ""},
      {"unknown SS3", E + "Oz", ""},
      {"intermediate byte", E + "[1 q", ""},
      {"overlong sequence dropped whole", E + "[" + std::string(200, '1') + "~x", "x"},
      {"control byte cuts a sequence short", E + "[1;\r", "\r"},
      {"text around keys", "a" + E + "[Ab", Cat("a", Ext(72), "b")},
  };
}

TEST(TermDecoderTest, SequencesGiveTheirPcCodes) {
  for (const KeyCase& c : KeyCases()) {
    // std::string compares by length, so the zero bytes of extended keys count and do not end the
    // comparison.
    EXPECT_EQ(Decode(c.bytes, c.flavour), c.expected) << c.what;
  }
}

TEST(TermDecoderTest, SplitReadsGiveTheSameKeys) {
  // Terminals and pseudo-terminals cut sequences anywhere; bytes within the Esc timeout belong together.
  for (const KeyCase& c : KeyCases()) {
    // Cuts run from 1 to size - 1, so neither part is empty; a one-byte case has no cut and goes
    // through the byte-by-byte part only.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      TermDecoder d;
      d.SetFlavour(c.flavour);
      Recorder r;
      Feed(d, c.bytes.substr(0, cut), 1000, r);
      d.Tick(1000 + TermDecoder::kEscTimeoutMs - 5, r);  // not yet due
      // Comes at the same moment as the tick, 5 ms inside the timeout, so the second part must
      // still join the first. With Up cut after one byte, Esc is held, [A follows, and the result
      // is one arrow, not Esc and two characters.
      Feed(d, c.bytes.substr(cut), 1000 + TermDecoder::kEscTimeoutMs - 5, r);
      d.Tick(2000, r);
      EXPECT_EQ(r.keys, c.expected) << c.what << ", cut after " << cut;
    }
    // One byte per read.
    TermDecoder d;
    d.SetFlavour(c.flavour);
    Recorder r;
    std::uint64_t t = 1000;
    // Each byte comes 1 ms after the one before. The overlong row takes more than 200 ms this way,
    // so the timeout has to count from the latest byte, not from the start of the sequence.
    for (char ch : c.bytes) Feed(d, std::string(1, ch), t++, r);
    // t is already one past the last byte, so this is 101 ms after it. A row that ends in a held
    // Esc counts on kEscTimeoutMs being no longer than that.
    d.Tick(t + 100, r);
    EXPECT_EQ(r.keys, c.expected) << c.what << ", byte by byte";
  }
}

TEST(TermDecoderTest, LoneEscIsTheKeyOnlyAfterTheTimeout) {
  TermDecoder d;
  Recorder r;
  Feed(d, E, 1000, r);
  EXPECT_TRUE(d.Pending());
  EXPECT_EQ(d.Deadline(), 1000 + TermDecoder::kEscTimeoutMs);
  // The deadline is inclusive: one millisecond before it nothing is given, and at the deadline
  // itself the Esc is.
  d.Tick(1000 + TermDecoder::kEscTimeoutMs - 1, r);
  EXPECT_EQ(r.keys, "");
  d.Tick(1000 + TermDecoder::kEscTimeoutMs, r);
  EXPECT_EQ(r.keys, "\x1b");
  EXPECT_FALSE(d.Pending());
}

TEST(TermDecoderTest, BytesAfterTheTimeoutDoNotContinueTheEsc) {
  // The Esc key, and then the user types "[A": an Esc and two characters, not an arrow.
  TermDecoder d;
  Recorder r;
  Feed(d, E, 1000, r);
  // No Tick runs in between, so Feed itself has to settle the expired Esc before it looks at the
  // new bytes.
  Feed(d, "[A", 1000 + TermDecoder::kEscTimeoutMs + 5, r);
  EXPECT_EQ(r.keys, "\x1b[A");
}

TEST(TermDecoderTest, BytesWaitingWhileTheReaderWasAwayContinueTheSequence) {
  // The first half of an arrow was read at 1000; the reader was busy (a long write to a slow
  // terminal) and found the rest at 1100, having last seen the input empty at 1002.
  TermDecoder d;
  Recorder r;
  Feed(d, E + "[", 1000, r);
  // Silence is measured up to 1002, when the input was last seen empty, not up to 1100. That is 2
  // ms after Esc [ was read, so the sequence is still open and A completes Up.
  d.Feed(reinterpret_cast<const std::uint8_t*>("A"), 1, 1100, r, 1002);
  EXPECT_EQ(r.keys, Ext(72));
  // Silence seen for the whole timeout still ends the Esc before the next bytes.
  TermDecoder e;
  Recorder s;
  Feed(e, E, 1000, s);
  // Here the input was still empty at the deadline, so the Esc is a key of its own and x a plain
  // character. Joined, the two would be Alt-x, Ext(45).
  e.Feed(reinterpret_cast<const std::uint8_t*>("x"), 1, 1100, s, 1000 + TermDecoder::kEscTimeoutMs);
  EXPECT_EQ(s.keys, "\x1bx");
}

TEST(TermDecoderTest, HalfReadSequencesAreDroppedNeverTyped) {
  // The entries stop after an introducer, among the parameters, in a mouse report short of its
  // last byte, or inside a UTF-8 character. A lone Esc is not among them, since its timeout gives
  // a key.
  const char* partial[] = {"\x1b[",      "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1bO1;", "\x1b[[",
                           "\x1b[<0;12", "\x1b[M",  "\x1b[M !", "\xC3",  "\xE2\x96"};
  for (const char* p : partial) {
    TermDecoder d;
    Recorder r;
    Feed(d, p, 1000, r);
    d.Tick(1000 + TermDecoder::kEscTimeoutMs, r);
    EXPECT_EQ(r.keys, "") << p;
    EXPECT_TRUE(r.mouse.empty()) << p;
    EXPECT_FALSE(d.Pending()) << p;
    // An ordinary key afterwards shows that the decoder is back in its starting state; a leftover
    // Esc [ would take k as the end of its sequence.
    Feed(d, "k", 2000, r);
    EXPECT_EQ(r.keys, "k") << p;
  }
}

TEST(TermDecoderTest, ResetForgetsAHeldSequence) {
  TermDecoder d;
  Recorder r;
  Feed(d, "\x1b[2", 1000, r);
  d.Reset();
  // This comes only one millisecond later, so it is Reset that ended the sequence; otherwise the ~
  // would complete Esc [2~ and give Ins, Ext(82).
  Feed(d, "~", 1001, r);
  EXPECT_EQ(r.keys, "~");
}

TEST(TermDecoderTest, FlavourFollowsTerm) {
  EXPECT_EQ(FlavourForTerm("linux"), KeyFlavour::Vt220);
  EXPECT_EQ(FlavourForTerm("rxvt-unicode-256color"), KeyFlavour::Vt220);
  EXPECT_EQ(FlavourForTerm("xterm-256color"), KeyFlavour::Xterm);
  EXPECT_EQ(FlavourForTerm("tmux-256color"), KeyFlavour::Xterm);
  // A null pointer, which getenv returns when TERM is unset, falls back to Xterm.
  EXPECT_EQ(FlavourForTerm(nullptr), KeyFlavour::Xterm);
}

// A family name must be the whole of TERM or be followed by a separator: st and st-256color match,
// stv52 does not. The row screen.xterm-256color shows that a dot separates as well as a hyphen.
TEST(TermDecoderTest, MouseByTerminalFamily) {
  struct Case {
    const char* term;
    bool mouse;
  } cases[] = {
      {"xterm", true},
      {"xterm-256color", true},
      {"xterm-kitty", true},
      {"st-256color", true},
      {"st", true},
      {"putty", true},
      {"putty-256color", true},
      {"konsole-256color", true},
      {"gnome-256color", true},
      {"screen", true},
      {"screen.xterm-256color", true},
      {"tmux-256color", true},
      {"rxvt-unicode-256color", true},
      {"alacritty", true},
      {"foot-direct", true},
      {"kitty", true},
      {"wezterm", true},
      {"ghostty", true},
      {"contour", true},
      {"vte-256color", true},
      {"linux", false},
      {"vt100", false},
      {"dumb", false},
      {nullptr, false},
      {"", false},
      {"stv52", false},
      {"puttyish", false},
      {"ansi", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TermFamilyReportsMouse(c.term), c.mouse) << (c.term ? c.term : "(unset)");
  }
}

// ---- mouse reports ----

struct MouseCase {
  const char* what;
  std::string bytes;
  // Cells are counted from 0, while the reports count from 1. The button is 0 for left, 1 for
  // middle, 2 for right and 3 for none.
  int x, y, button;
  bool release, motion, wheel;
};

// Each value is one byte with 32 added to keep it out of the control characters, and the cell gets
// 1 more as it counts from 1. Column 9 is sent as 42 and column 150 as 183. One byte reaches no
// further than column 222, so the wide-terminal case uses the SGR form.
std::string X10(int cb, int x, int y) {
  return E + "[M" + static_cast<char>(32 + cb) + static_cast<char>(33 + x) + static_cast<char>(33 + y);
}

TEST(TermDecoderTest, MouseReportsInSgrAndX10Form) {
  // The button number carries flags: 16 is Ctrl, 32 is motion, 64 is the wheel, and the low two
  // bits are the button. So 35 is 32 + 3, a move with no button; 16 is a left press with Ctrl
  // ignored; 64 is a wheel step, given with button 0. SGR marks a release by a final m and keeps
  // the button, while X10 sends 3 for it and does not say which button was let go.
  const MouseCase cases[] = {
      {"SGR left press", E + "[<0;10;5M", 9, 4, 0, false, false, false},
      {"SGR left release", E + "[<0;10;5m", 9, 4, 0, true, false, false},
      {"SGR right press", E + "[<2;80;25M", 79, 24, 2, false, false, false},
      {"SGR middle press", E + "[<1;1;1M", 0, 0, 1, false, false, false},
      {"SGR move without button", E + "[<35;40;12M", 39, 11, 3, false, true, false},
      {"SGR drag with left", E + "[<32;41;12M", 40, 11, 0, false, true, false},
      {"SGR with Ctrl held", E + "[<16;3;3M", 2, 2, 0, false, false, false},
      {"SGR wheel", E + "[<64;3;4M", 2, 3, 0, false, false, true},
      {"SGR far right in a wide terminal", E + "[<0;300;60M", 299, 59, 0, false, false, false},
      {"X10 left press", X10(0, 9, 4), 9, 4, 0, false, false, false},
      {"X10 release", X10(3, 9, 4), 9, 4, 3, true, false, false},
      {"X10 move", X10(35, 70, 20), 70, 20, 3, false, true, false},
      {"X10 beyond column 95 (bytes above 127)", X10(2, 150, 3), 150, 3, 2, false, false, false},
  };
  for (const MouseCase& c : cases) {
    TermDecoder d;
    Recorder r;
    // The q in the same read shows where the report ended: if the decoder took too few bytes the
    // rest would be typed, and if it took one too many the q would be missing.
    Feed(d, c.bytes + "q", 1000, r);
    // Must end the test on failure, as the next line indexes the first report.
    ASSERT_EQ(r.mouse.size(), 1u) << c.what;
    const MouseReport& m = r.mouse[0];
    EXPECT_EQ(m.x, c.x) << c.what;
    EXPECT_EQ(m.y, c.y) << c.what;
    EXPECT_EQ(m.button, c.button) << c.what;
    EXPECT_EQ(m.release, c.release) << c.what;
    EXPECT_EQ(m.motion, c.motion) << c.what;
    EXPECT_EQ(m.wheel, c.wheel) << c.what;
    EXPECT_EQ(r.keys, "q") << c.what << ": nothing of the report is typed";
  }
}

TEST(TermDecoderTest, MalformedSgrReportsAreDropped) {
  // In order: a column of 0 although columns count from 1, one number too few, an empty button,
  // and a final byte that is neither M nor m.
  for (std::string bad : {E + "[<0;0;5M", E + "[<0;5M", E + "[<;1;1M", E + "[<0;1;1x"}) {
    TermDecoder d;
    Recorder r;
    Feed(d, bad, 1000, r);
    d.Tick(2000, r);
    // Printed without the leading Esc, which a terminal showing the message would act on.
    EXPECT_TRUE(r.mouse.empty()) << bad.substr(1);
    EXPECT_EQ(r.keys, "") << bad.substr(1);
  }
}

// ---- the polled mouse ----

MouseReport Report(int x, int y, int button, bool release = false, bool motion = false) {
  // The wheel flag is not set here and keeps the default of MouseReport; Wheel turns it on.
  MouseReport r;
  r.x = x;
  r.y = y;
  r.button = button;
  r.release = release;
  r.motion = motion;
  return r;
}

TEST(MouseTrackerTest, QuickClickIsSeenByTheNextReadWithin100Ms) {
  MouseTracker m;
  // The two zeros are the origin of the program's screen in the terminal, so terminal cells and
  // screen cells are the same here. The last number is the time.
  m.OnReport(Report(5, 5, 0), 0, 0, 1000);
  m.OnReport(Report(5, 5, 0, true), 0, 0, 1010);
  // The time allowed runs from the release at 1010, not from the press at 1000, and its last
  // millisecond still counts.
  EXPECT_TRUE(m.Read(1010 + MouseTracker::kClickHoldMs).left);
  EXPECT_FALSE(m.Read(1010 + MouseTracker::kClickHoldMs + 1).left) << "seen once, then up";
}

TEST(MouseTrackerTest, ClickNoReadSawInTimeIsGone) {
  MouseTracker m;
  m.OnReport(Report(5, 5, 2), 0, 0, 1000);
  m.OnReport(Report(5, 5, 2, true), 0, 0, 1010);
  // One millisecond past the last moment at which the click would still be shown, with no read
  // before it.
  EXPECT_FALSE(m.Read(1010 + MouseTracker::kClickHoldMs + 1).right);
}

// Has button 0, just as the decoder gives a wheel step, so only the flag sets it apart from a left
// press.
MouseReport Wheel(int x, int y) {
  MouseReport r = Report(x, y, 0);
  r.wheel = true;
  return r;
}

TEST(MouseTrackerTest, NewsIsWhatTheNextReadWouldShowDifferently) {
  struct Case {
    const char* what;
    std::vector<MouseReport> after_read;  // reports that come after a read at (5, 5), no button
    bool news;
  };
  // News compares with the state of the last read and does not count reports: a pointer that went
  // to (6, 5) and back to (5, 5) is no news. A finished click is news although the button is up
  // again, because its press has not been shown yet.
  const Case cases[] = {
      {"nothing", {}, false},
      {"a move within the same cell", {Report(5, 5, 3, false, true), Report(5, 5, 3, false, true)}, false},
      {"a move to another cell", {Report(6, 5, 3, false, true)}, true},
      {"a move away and back", {Report(6, 5, 3, false, true), Report(5, 5, 3, false, true)}, false},
      {"a press", {Report(5, 5, 0)}, true},
      {"a click pressed and released", {Report(5, 5, 2), Report(5, 5, 2, true)}, true},
      {"the wheel turned over the same cell", {Wheel(5, 5)}, false},
  };
  for (const Case& c : cases) {
    MouseTracker m;
    // Puts the pointer at (5, 5) with no button down; the read that follows makes this the state
    // to compare with.
    m.OnReport(Report(5, 5, 3, false, true), 0, 0, 1000);
    (void)m.Read(1001);
    EXPECT_FALSE(m.News()) << c.what << ": just read";
    for (const MouseReport& r : c.after_read) m.OnReport(r, 0, 0, 1002);
    EXPECT_EQ(m.News(), c.news) << c.what;
    // A click shows down once, then up: two reads take in everything.
    (void)m.Read(1003);
    (void)m.Read(1004);
    EXPECT_FALSE(m.News()) << c.what << ": read again";
  }
}

TEST(MouseTrackerTest, ButtonsArePolledState) {
  MouseTracker m;
  m.OnReport(Report(1, 1, 0), 0, 0, 1000);
  EXPECT_TRUE(m.Read(1001).left);
  EXPECT_TRUE(m.Read(1500).left) << "still held";
  m.OnReport(Report(1, 1, 0, true), 0, 0, 1600);
  // The press was read at 1001, so the release shows at once. Only a press that no read has seen
  // is held on.
  EXPECT_FALSE(m.Read(1601).left) << "a press a read saw does not linger after the release";
}

TEST(MouseTrackerTest, BothButtonsTogether) {
  MouseTracker m;
  m.OnReport(Report(1, 1, 0), 0, 0, 1000);
  // A second press adds to the first and does not replace it.
  m.OnReport(Report(1, 1, 2), 0, 0, 1000);
  MouseSample s = m.Read(1001);
  EXPECT_TRUE(s.left);
  EXPECT_TRUE(s.right);
  EXPECT_FALSE(s.middle);
}

TEST(MouseTrackerTest, MoveWithoutButtonsEndsAMissedRelease) {
  MouseTracker m;
  m.OnReport(Report(1, 1, 0), 0, 0, 1000);
  EXPECT_TRUE(m.Read(1001).left);
  // Motion with button 3 says that no button is down, so left has to end although its own release
  // never came.
  m.OnReport(Report(2, 1, 3, false, true), 0, 0, 1100);
  EXPECT_FALSE(m.Read(1101).left);
}

TEST(MouseTrackerTest, X10ReleaseEndsEveryButton) {
  MouseTracker m;
  m.OnReport(Report(1, 1, 0), 0, 0, 1000);
  m.OnReport(Report(1, 1, 1), 0, 0, 1000);
  // Both presses must be read first. Unread, they would be held on as clicks after the release and
  // could still show as down at 1101.
  m.Read(1001);
  m.OnReport(Report(1, 1, 3, true), 0, 0, 1100);
  MouseSample s = m.Read(1101);
  EXPECT_FALSE(s.left);
  EXPECT_FALSE(s.middle);
}

TEST(MouseTrackerTest, CellsAreRelativeToTheCentredScreenAndClamped) {
  MouseTracker m;
  // The screen starts at terminal column 10, row 5, so terminal cell (89, 29) is 89 - 10 = 79 and
  // 29 - 5 = 24, the last cell. (200, 100) would give (190, 95) and (2, 1) would give (-8, -4);
  // both are pulled back to the nearest edge.
  m.OnReport(Report(10, 5, 3, false, true), 10, 5, 1000);
  MouseSample s = m.Read(1000);
  EXPECT_EQ(s.col, 0);
  EXPECT_EQ(s.row, 0);
  m.OnReport(Report(89, 29, 3, false, true), 10, 5, 1000);
  s = m.Read(1000);
  EXPECT_EQ(s.col, 79);
  EXPECT_EQ(s.row, 24);
  m.OnReport(Report(200, 100, 3, false, true), 10, 5, 1000);
  s = m.Read(1000);
  EXPECT_EQ(s.col, 79);
  EXPECT_EQ(s.row, 24);
  m.OnReport(Report(2, 1, 3, false, true), 10, 5, 1000);
  s = m.Read(1000);
  EXPECT_EQ(s.col, 0);
  EXPECT_EQ(s.row, 0);
}

TEST(MouseTrackerTest, MoveToIsReadBackAndChangesAreReported) {
  MouseTracker m;
  m.MoveTo(38, 14);
  bool changed = false;
  // Read writes the flag both ways: a MoveTo that has not been read counts as a change, and
  // reading the same state again sets it to false.
  MouseSample s = m.Read(1000, &changed);
  EXPECT_EQ(s.col, 38);
  EXPECT_EQ(s.row, 14);
  EXPECT_TRUE(changed);
  m.Read(1001, &changed);
  EXPECT_FALSE(changed);
  m.OnReport(Report(39, 14, 3, false, true), 0, 0, 1002);
  m.Read(1003, &changed);
  EXPECT_TRUE(changed);
  // Same cell as before, so the button alone has to raise the flag.
  m.OnReport(Report(39, 14, 0), 0, 0, 1004);
  m.Read(1005, &changed);
  EXPECT_TRUE(changed) << "a press is news too";
}

TEST(MouseTrackerTest, WheelMovesThePointerButPressesNothing) {
  MouseTracker m;
  MouseReport r = Report(7, 8, 0);
  r.wheel = true;
  m.OnReport(r, 0, 0, 1000);
  MouseSample s = m.Read(1001);
  EXPECT_FALSE(s.left);
  EXPECT_EQ(s.col, 7);
  EXPECT_EQ(s.row, 8);
}

}  // namespace
