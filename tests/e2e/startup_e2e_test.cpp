// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the opening sequence, the home screen, the quit box and the ways the program ends,
// with the real binary in an emulated xterm.
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

// Starts the program afresh for a scenario, waits until its screen reaches a known state, sends
// keys, mouse events or signals, and compares cells, terminal modes and the exit status with what
// is expected. Options carries arguments, environment and redirections into a Terminal, or into
// RunWithoutTerminal where no terminal may exist. Scenarios share only constants and small
// helpers, so their order is free. Within one, order matters: a row must be watched before a text
// passes over it, and a screen must be reached before input meant for it is sent. Columns and rows
// count from 1, and attributes hold the background in the high digit and the foreground in the low
// one.
const std::string kNoDriver = "Sorry, kein Maustreiber vorhanden.";
const std::string kRightsLine = "Wortfalke ist freie Software: GNU GPL, Version 3 oder später, ohne Gewähr.";

// The year comes from local time, not UTC, and tm_year counts from 1900: a value of 125 gives
// "2025".
std::string Year() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900);
}

// The help screen after its two credit lines and the empty line.
const std::vector<std::string> kHelpLines = {
    "Aufruf:  WFALK [Druckerdatei] [Schriftart]",
    "",
    "Der Parameter [Druckerdatei] gibt an, wohin die Druckdaten geschickt werden",
    "sollen. Standardeinstellung ist hier PRN - die Druckerschnittstelle.",
    "Übergibt man einen Dateinamen als Parameter, so wird in diese Datei gedruckt.",
    "Beispiel: WFALK C:\\VOKABEL.PRN",
    "(druckt die Vokabeln in die Datei VOKABEL.PRN ins Hauptverzeichnis von C:)",
    "",
    "Als [Schriftart] kann man die Nummer einer Druckerschriftart eingeben.",
    "Dann erfolgt der Ausdruck in Wortfalke in der von Dir gewünschten Schrift-",
    "art. Welche Druckerschriftart welche Zahl hat erfährst Du entweder in",
    "Deinem Druckerhandbuch oder Du probierst es einfach aus (bei 0 angefangen).",
    "Beispiel: WFALK PRN 2",
    "(Vokabeln werden mit Schriftart 2 (z.B. SANSERIF) gedruckt.)",
    "",
    "Gibt man als [Schriftart] NO an, so wird die NLQ-Schrift",
    "ausgeschaltet.",
    "Beispiel: WFALK PRN NO",
    "",
    "WFALK /? zeigt diesen Bildschirm an.",
};

// Only the arguments are set here; the other members keep the defaults of Options, and callers
// change them before handing the result to a Terminal.
Options Wfalk(std::vector<std::string> args = {}) {
  Options o;
  o.args = std::move(args);
  return o;
}

// Finds the topmost row whose whole text, without surrounding blanks, equals the given one, so a
// centred line is found but a longer line that merely contains the text is not. Rows count from 1,
// which leaves 0 free for "not found"; callers must rule out 0 before they calculate with the
// result.
int RowOf(const Terminal& t, std::string_view text) {
  for (int r = 1; r <= t.rows(); ++r)
    if (Trim(t.RowText(r)) == text) return r;
  return 0;
}

// ------------------------------------------------------------------ start-up and opening sequence

TEST(StartupE2ETest, OpeningSequencePlaysOnRow25AndHandsOverToTheMenu) {
  Terminal t;
  // Watching has to begin before the wait below, because messages replace each other on this row
  // and the final screen holds only the last one.
  t.Watch(25);
  ASSERT_TRUE(WaitForMainScreen(t));
  auto shown = Clock::now();
  EXPECT_TRUE(t.AltScreen());
  EXPECT_FALSE(t.CursorVisible());
  // Three xterm modes have to be on together: 1000 reports buttons, 1003 reports movement without
  // a button held, and 1006 sends coordinates in the SGR form.
  EXPECT_TRUE(t.ModeOn(1000) && t.ModeOn(1003) && t.ModeOn(1006)) << t.Dump();
  // With these flags cleared, keys arrive one by one, are not echoed over the picture, and Ctrl-C
  // comes in as an ordinary byte.
  EXPECT_EQ(t.Termios().c_lflag & (ICANON | ECHO | ISIG), 0u) << "not in raw mode";
  // The title bar and its shadow, the background, and the pointer as an inverted cell at 39,15.
  std::string credit = "(C) " + Year() + " das Wortfalke-Team";
  // The credit is 27 characters with a four-digit year and is padded to 32. With the 35 cells of
  // the title and 4 closing blanks that makes the 71 cells compared below. Being plain ASCII, its
  // bytes and cells agree, so resize counts correctly.
  credit.resize(32, ' ');
  EXPECT_EQ(t.Text(4, 12, 71), std::string(home::kTitle) + credit + "    ");
  EXPECT_EQ(t.Attr(4, 12), 0x70);
  EXPECT_EQ(t.Attr(74, 12), 0x70);
  // The shadow is as wide as the bar but starts two columns further right: the bar covers columns
  // 4 to 74, the shadow 6 to 76. Column 77 must therefore have the background's colours again.
  EXPECT_EQ(t.Text(6, 13, 71), Repeat("░", 71));
  EXPECT_EQ(t.Attr(6, 13), 0x07);
  EXPECT_EQ(t.Attr(76, 13), 0x07);
  EXPECT_EQ(t.Attr(77, 13), 0x70);
  EXPECT_EQ(t.Text(1, 1, 3), "░░░");
  EXPECT_EQ(t.Attr(1, 1), 0x70);
  EXPECT_EQ(t.Char(home::kPointerCol, home::kPointerRow), U'░');
  // The pointer swaps the two colours and leaves the character alone: 0x70 becomes 0x07 while the
  // cell still holds its ░.
  EXPECT_EQ(t.Attr(home::kPointerCol, home::kPointerRow), 0x07);

  ASSERT_TRUE(WaitForMainMenu(t, seconds(90)));  // the whole sequence takes about half a minute
  auto took = Clock::now() - shown;
  // A lower bound far below the usual length, so that only a sequence that was cut short fails,
  // not a somewhat faster run.
  EXPECT_GE(took, seconds(12)) << "the opening sequence ended early";

  // Each message of the sequence appeared whole on the message line, in this order.
  const std::vector<std::string> order = {"Wortfalke", CreditLine(),           "das Wortfalke-Team",
                                          kRightsLine, "Welcome to Wortfalke", std::string(home::kGeneralHelp)};
  const auto& seen = t.History(25);
  std::size_t from = 0;
  // Each search starts at the row where the previous text was found, which enforces the order
  // while letting other rows lie in between. Comparing whole trimmed rows keeps "Wortfalke" from
  // matching "Welcome to Wortfalke". The assertion has to come before the new start is calculated,
  // since a missing text leaves no valid position to go on from.
  for (const auto& text : order) {
    auto it = std::find_if(seen.begin() + static_cast<long>(from), seen.end(),
                           [&](const std::string& row) { return Trim(row) == text; });
    ASSERT_NE(it, seen.end()) << "\"" << text << "\" not seen on row 25 after the message before it";
    from = static_cast<std::size_t>(it - seen.begin());
  }
  EXPECT_TRUE(HomeScreenShown(t, home::kPointerCol, home::kPointerRow));
}

// One way to end the opening sequence and the state it must leave behind. The action is a plain
// function pointer, so its lambda cannot capture anything. The message is only a view, so its text
// must live as long as the registered tests. Only the column is stored because none of the cases
// leaves the pointer's starting row.
struct EndingCase {
  const char* name;
  void (*act)(Terminal&);
  int pointer_col;  // where the pointer stands afterwards
  std::string_view message;  // the menu's help text for that cell
};

// GoogleTest picks this up by argument type and prints the case's name in its reports instead of
// the raw bytes of the struct.
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class OpeningEndE2ETest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(OpeningEndE2ETest, EndsTheOpeningSequenceAtOnceAndChoosesNothing) {
  const EndingCase& c = GetParam();
  Terminal t;
  ASSERT_TRUE(WaitForMainScreen(t));
  // A report for the cell the pointer already stands on is no movement.
  t.MouseMove(home::kPointerCol, home::kPointerRow);
  t.Settle(std::chrono::milliseconds(300));
  // The title bar on row 12 belongs to the opening screen, so finding it still there shows that
  // the sequence runs on. Without this check, the action below could get the credit for an end
  // that had already happened.
  ASSERT_EQ(t.Text(4, 12, 35), home::kTitle) << "the opening sequence ended without a movement\n" << t.Dump();

  // The clock starts before the action, so the limit covers the reaction and the building of the
  // menu. Eight seconds are well short of the half minute the whole sequence needs.
  auto start = Clock::now();
  c.act(t);
  ASSERT_TRUE(WaitForMainMenu(t));
  EXPECT_LT(Clock::now() - start, seconds(8)) << "the sequence ran on";
  ASSERT_TRUE(t.WaitUntil([&] { return MessageLine(t) == c.message; }, std::string(c.message)));
  // "6" ended the sequence: the menu must not take it as its entry 6.
  t.Settle(std::chrono::milliseconds(300));
  // A box opened by the same key would appear only after the menu, hence the pause before looking
  // for it.
  EXPECT_FALSE(t.ScreenContains("Wirklich beenden?")) << t.Dump();
  EXPECT_TRUE(HomeScreenShown(t, c.pointer_col, home::kPointerRow));
  EXPECT_TRUE(t.Running());
}

// The starting cell lies on the divider, where the general help applies. One column to the right
// is already the right half of the panel, on the row of entry 5, so the one-cell move expects that
// entry's text.
INSTANTIATE_TEST_SUITE_P(
    Ways, OpeningEndE2ETest,
    ::testing::Values(EndingCase{"Key", [](Terminal& t) { t.Send("6"); }, home::kPointerCol, home::kGeneralHelp},
                      EndingCase{"OneCellMove",
                                 [](Terminal& t) { t.MouseMove(home::kPointerCol + 1, home::kPointerRow); },
                                 home::kPointerCol + 1, home::kEntryHelp[5]},
                      EndingCase{"Click", [](Terminal& t) { t.Click(home::kPointerCol, home::kPointerRow); },
                                 home::kPointerCol, home::kGeneralHelp}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ no mouse driver

struct NoDriverCase {
  const char* name;
  // No value means that TERM is missing from the environment altogether, which is a different case
  // from a terminal type without a mouse.
  std::optional<std::string> term;
  bool stdin_null;
  std::vector<std::string> args;
};

void PrintTo(const NoDriverCase& c, std::ostream* os) { *os << c.name; }

class NoDriverE2ETest : public ::testing::TestWithParam<NoDriverCase> {};

TEST_P(NoDriverE2ETest, PrintsTheNoticeAndExitsWith0) {
  const NoDriverCase& c = GetParam();
  Options o = Wfalk(c.args);
  o.term = c.term;
  if (c.stdin_null) o.stdin_file = "/dev/null";
  Terminal t(o);
  ASSERT_TRUE(t.ExitsWith(0));
  int notice = RowOf(t, kNoDriver);
  // Both rows must be found before their order means anything: a missing credit line gives row 0,
  // which would pass as standing above the notice.
  ASSERT_GT(notice, 0) << t.Dump();
  int credit = RowOf(t, CreditLine());
  EXPECT_GT(credit, 0) << t.Dump();
  EXPECT_LT(credit, notice);
  // One bell sounds before the notice and one after it; the redirected run below checks the exact
  // bytes.
  EXPECT_EQ(t.Bells(), 2);
  // The modes must have no value at all. Asking only whether they are off would also accept a
  // program that switched them on and back again. 1049, 47 and 1047 are the three ways to reach
  // the alternate screen.
  EXPECT_FALSE(t.Mode(1049).has_value() || t.Mode(47).has_value() || t.Mode(1047).has_value()) << t.Dump();
  EXPECT_FALSE(t.Mode(1000).has_value() || t.Mode(1003).has_value()) << t.Dump();
  EXPECT_FALSE(t.ScreenContains("Aufruf:")) << "help shown without a mouse";
  EXPECT_TRUE(t.CursorVisible());
}

// The last case shows which check wins: with a mouse "/?" prints the help and ends with 1, but
// without one the notice comes first and the exit code is 0.
INSTANTIATE_TEST_SUITE_P(Terminals, NoDriverE2ETest,
                         ::testing::Values(NoDriverCase{"Dumb", "dumb", false, {}},
                                           NoDriverCase{"TermUnset", std::nullopt, false, {}},
                                           NoDriverCase{"LinuxConsole", "linux", false, {}},
                                           NoDriverCase{"StdinNotATerminal", "xterm-256color", true, {}},
                                           NoDriverCase{"HelpRequestedWithoutMouse", "dumb", false, {"/?"}}),
                         [](const ::testing::TestParamInfo<NoDriverCase>& info) {
                           return std::string(info.param.name);
                         });

// A plain TEST may share its suite name with the parameterised tests, because those are registered
// under the prefix "Terminals/".
TEST(NoDriverE2ETest, RedirectedStreamsGetThePlainNotice) {
  TempDir out;
  Options o = Wfalk();
  o.stdin_file = "/dev/null";
  o.stdout_file = out.File("out");
  Terminal t(o);
  ASSERT_TRUE(t.ExitsWith(0));
  // A missing output file becomes an empty text, which fails the searches below instead of
  // stopping the test with an exception.
  std::string text = out.Read("out").value_or("");
  EXPECT_NE(text.find(CreditLine()), std::string::npos) << text;
  EXPECT_NE(text.find("\r\a" + kNoDriver + "\a\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "terminal controls in a file: " << text;
  // The emulated terminal exists beside the redirected streams, so this notices mouse controls
  // that reach it by another way than standard output.
  EXPECT_FALSE(t.Mode(1000).has_value()) << t.Dump();
}

TEST(NoDriverE2ETest, WithoutAnyTerminal) {
  Captured c = RunWithoutTerminal(Wfalk());
  // An empty status means that the program did not end, so it must be ruled out before the status
  // is read.
  ASSERT_TRUE(c.status.has_value()) << "did not end: " << c.out;
  EXPECT_TRUE(c.status->Exited(0)) << Describe(*c.status);
  EXPECT_NE(c.out.find(kNoDriver), std::string::npos) << c.out << c.err;
}

// Terminals of these families report the mouse like xterm even where the machine has no
// terminfo entry for them (this one has none for putty or st).
TEST(MouseFamilyE2ETest, FamiliesWithoutTerminfoEntryGetTheMouse) {
  for (const char* term : {"putty", "st-256color"}) {
    Options o = Wfalk();
    o.term = term;
    o.env.push_back({"TERMINFO", "/nonexistent"});
    Terminal t(o);
    ASSERT_TRUE(WaitForMainScreen(t)) << term;
    EXPECT_TRUE(t.MouseReporting()) << term;
    EXPECT_FALSE(t.ScreenContains(kNoDriver)) << term;
  }
}

// ------------------------------------------------------------------ help and version

class HelpE2ETest : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpE2ETest, ShowsTheHelpScreenAndExitsWith1) {
  Terminal t(Wfalk({GetParam()}));
  ASSERT_TRUE(t.ExitsWith(1));
  int first = RowOf(t, kHelpLines[0]);
  // Three rows above the first help line are read next, so it must stand on row 4 or lower. That
  // also rules out the 0 of a line that was not found.
  ASSERT_GT(first, 3) << t.Dump();
  EXPECT_EQ(Trim(t.RowText(first - 3)), CreditLine());
  EXPECT_EQ(Trim(t.RowText(first - 2)), kRightsLine);
  EXPECT_EQ(Trim(t.RowText(first - 1)), "");
  for (std::size_t i = 0; i < kHelpLines.size(); ++i)
    EXPECT_EQ(Trim(t.RowText(first + static_cast<int>(i))), kHelpLines[i]) << "help line " << i + 4;
  EXPECT_FALSE(t.AltScreen());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_FALSE(t.MouseReporting());
  // Help must leave the line settings as they were at the start; comparing with the initial flags
  // avoids assuming what those were.
  EXPECT_EQ(t.Termios().c_lflag, t.InitialTermios().c_lflag);
}

INSTANTIATE_TEST_SUITE_P(Words, HelpE2ETest, ::testing::Values("/?", "/help", "/hilfe"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Test names may not contain "/" or "?", so they are chosen by position
                           // instead of taken from the word. A fourth word would need its own
                           // branch, because it would otherwise be named "Hilfe" a second time,
                           // and names must be unique.
                           return std::string(info.index == 0 ? "Slash" : info.index == 1 ? "Help" : "Hilfe");
                         });

// The help words are matched with their letter case, so "/HELP" is no request for help and the
// program starts normally.
TEST(HelpE2ETest, OtherLetterCaseStartsTheProgram) {
  Terminal t(Wfalk({"/HELP"}));
  EXPECT_TRUE(WaitForMainScreen(t));
  EXPECT_FALSE(t.ScreenContains("Aufruf:"));
}

TEST(HelpE2ETest, LinuxHelpAndVersionNeedNoTerminal) {
  // The Linux option ends with 0, while the help screen of "/?" ends with 1. TERM is removed as
  // well, so the answer cannot depend on a terminal type.
  Options help = Wfalk({"--help"});
  help.term.reset();
  Captured h = RunWithoutTerminal(help);
  ASSERT_TRUE(h.status.has_value());
  EXPECT_TRUE(h.status->Exited(0)) << Describe(*h.status);
  // The Linux usage text, not the help screen of /?.
  EXPECT_EQ(h.out.find(kHelpLines[0]), std::string::npos) << h.out;
  for (std::string_view line : {"Aufruf:  wfalk [OPTIONEN] [Druckerdatei] [Schriftart]\n",
                                "  -h, --help                  diese Hilfe zeigen\n", "Rückgabewerte:\n"})
    EXPECT_NE(h.out.find(line), std::string::npos) << line << "\n" << h.out;
  EXPECT_EQ(h.out.find('\x1b'), std::string::npos) << "terminal controls in piped output";

  Options version = Wfalk({"--version"});
  version.term.reset();
  Captured v = RunWithoutTerminal(version);
  ASSERT_TRUE(v.status.has_value());
  EXPECT_TRUE(v.status->Exited(0)) << Describe(*v.status);
  EXPECT_NE(v.out.find("Wortfalke"), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("4.0.0"), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("GNU General Public License, Version 3 oder später"), std::string::npos) << v.out;
  // Exactly one line break: the version, the name and the licence have to fit on a single line
  // that scripts can read.
  EXPECT_EQ(std::count(v.out.begin(), v.out.end(), '\n'), 1) << v.out;
  EXPECT_EQ(v.out.find('\x1b'), std::string::npos) << "terminal controls in piped output";
}

// A mistyped or not yet known option ends the call with its name, instead of starting the
// program with it as the printer target.
TEST(CommandLineE2ETest, AnUnknownOptionIsNamedAndNothingStarts) {
  Terminal t(Wfalk({"--lernplan", "E5SCHULE.WFK"}));
  ASSERT_TRUE(t.ExitsWith(2)) << t.Dump();
  EXPECT_TRUE(t.ScreenContains("wfalk: Unbekannte Option --lernplan (wfalk --help zeigt alle Optionen).")) << t.Dump();
  EXPECT_FALSE(t.AltScreen());
  // The credit line must be missing too, which shows that the option was refused before the normal
  // start-up output.
  EXPECT_FALSE(t.ScreenContains(CreditLine())) << t.Dump();
}

// ------------------------------------------------------------------ home screen and menu

TEST(HomeE2ETest, HoverOverThePanelShowsTheHelpTexts) {
  Terminal t;
  ASSERT_TRUE(ReachMainMenu(t));
  struct Hover {
    int col, row;
    std::string_view text;
  };
  // Alternating, so that every move changes the line.
  const Hover hovers[] = {
      {home::kEntryCol[1], home::kEntryRow[1], home::kEntryHelp[1]},
      {10, 14, home::kGeneralHelp},  // a rule inside the left column
      {home::kEntryCol[2], home::kEntryRow[2], home::kEntryHelp[2]},
      {39, 14, home::kGeneralHelp},  // the divider
      {home::kEntryCol[3], home::kEntryRow[3], home::kEntryHelp[3]},
      {2, 13, home::kGeneralHelp},  // left of the panel
      {4, 13, home::kEntryHelp[1]},  // the panel's first column
      {60, 5, home::kGeneralHelp},  // above the panel
      {home::kEntryCol[4], home::kEntryRow[4], home::kEntryHelp[4]},
      {75, 13, home::kGeneralHelp},  // right of the panel
      {74, 13, home::kEntryHelp[4]},  // the panel's last column
      {home::kEntryCol[5], home::kEntryRow[5], home::kEntryHelp[5]},
      {50, 19, home::kGeneralHelp},  // below the panel
      {home::kEntryCol[6], home::kEntryRow[6], home::kEntryHelp[6]},
      {39, 17, home::kGeneralHelp},  // the divider on an entry's row
      {38, 17, home::kEntryHelp[3]},  // left of the divider
      {40, 17, home::kEntryHelp[6]},  // right of the divider
  };
  // The wait needs a text that differs from the one before, or it would succeed before the move
  // was handled. The entry arrays are indexed by entry number. The list must end on entry 6,
  // because the loop after this one expects its text to be still there.
  for (const Hover& h : hovers) {
    t.MouseMove(h.col, h.row);
    ASSERT_TRUE(t.WaitUntil(
        [&] { return MessageLine(t) == h.text; },
        "\"" + std::string(h.text) + "\" for the pointer at " + std::to_string(h.col) + "," + std::to_string(h.row)));
  }
  // Above and below the divider no rule applies: the line keeps its text.
  for (int row : {12, 18}) {
    t.MouseMove(39, row);
    // Here nothing is supposed to change, so there is no event to wait for; the program gets time
    // to do the wrong thing instead.
    t.Settle(std::chrono::milliseconds(300));
    EXPECT_EQ(MessageLine(t), home::kEntryHelp[6]) << "pointer at 39," << row;
    // The inverted cell, 0x70 ^ 0x77 = 0x07, proves that the movement arrived. Otherwise an
    // ignored mouse event would look the same as a message line that rightly kept its text.
    EXPECT_EQ(t.Attr(39, row), 0x70 ^ 0x77) << "pointer not drawn at 39," << row << "\n" << t.Dump();
  }
  EXPECT_TRUE(HomeScreenShown(t, 39, 18));
}

TEST(HomeE2ETest, TrueColourTerminalShowsTheSameAttributes) {
  Options o = Wfalk();
  o.env = {{"COLORTERM", "truecolor"}};
  Terminal t(o);
  ASSERT_TRUE(ReachMainMenu(t));
  EXPECT_TRUE(HomeScreenShown(t, home::kPointerCol, home::kPointerRow));
  EXPECT_EQ(t.Bg(1, 1), (Rgb{0xAA, 0xAA, 0xAA}));  // light grey of the VGA palette
  // This sequence begins a 24-bit foreground colour. It is looked for in the raw output, which
  // shows how the colours were sent and not only how they look.
  EXPECT_NE(t.Output().find("\x1b[38;2;"), std::string::npos) << "no 24-bit colours sent";
}

TEST(HomeE2ETest, CtrlCIsAKeyAndEndsNothing) {
  Terminal t;
  ASSERT_TRUE(ReachMainMenu(t));
  EXPECT_EQ(t.Termios().c_lflag & ISIG, 0u) << "Ctrl-C would raise a signal";
  t.Send(key::kCtrlC);
  t.Settle(std::chrono::milliseconds(400));
  ASSERT_TRUE(t.Running()) << t.Dump();
  EXPECT_TRUE(HomeScreenShown(t, home::kPointerCol, home::kPointerRow));
  // The program still reads keys.
  t.Send("6");
  // The "j" may be sent only once the box is open, or the menu would receive it.
  ASSERT_TRUE(t.WaitForText(25, 21, home::kQuitBox[1]));
  t.Send("j");
  EXPECT_TRUE(t.ExitsWith(1));
}

// ------------------------------------------------------------------ quit box

TEST(QuitE2ETest, JEndsTheProgramWithCode1AndRestoresTheTerminal) {
  Terminal t;
  ASSERT_TRUE(ReachMainMenu(t));
  // The typed letter stands in the box only for a moment before the program ends, so it can be
  // checked only in the row's history.
  t.Watch(21);
  t.Send("6");
  ASSERT_TRUE(t.WaitForText(25, 20, home::kQuitBox[0]));
  ASSERT_TRUE(t.WaitForText(25, 21, home::kQuitBox[1]));
  ASSERT_TRUE(t.WaitForText(25, 22, home::kQuitBox[2]));
  ASSERT_TRUE(t.WaitUntil([&] { return MessageLine(t) == home::kQuitPrompt; }, home::kQuitPrompt));
  // The box spans columns 25 to 54. Its "(j/n)" takes columns 45 to 49, so j is at 46, the slash
  // at 47 and the answer field at 51. The mouse test below clicks by the same columns.
  ASSERT_TRUE(WaitForCursor(t, 51, 21));  // the answer field
  EXPECT_EQ(t.Attr(25, 21), 0x70);
  EXPECT_EQ(t.Attr(51, 21), 0x07);  // the answer field
  EXPECT_EQ(t.Text(55, 21, 2), "░░");  // the box's shadow
  EXPECT_EQ(t.Attr(55, 22), 0x07);
  EXPECT_EQ(t.Text(27, 23, 30), Repeat("░", 30));
  EXPECT_EQ(t.Attr(56, 23), 0x07);

  // A capital letter is accepted and shown as a small one, which the history check below relies
  // on.
  t.Send("J");
  ASSERT_TRUE(t.ExitsWith(1));
  EXPECT_TRUE(TerminalRestored(t));
  const auto& seen = t.History(21);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& row) {
    return row.find("(j/n) j  │") != std::string::npos;
  })) << "the small j was not shown in the answer field";
}

TEST(QuitE2ETest, MouseChoosesEntry6AndTheJOfTheBox) {
  Terminal t;
  ASSERT_TRUE(ReachMainMenu(t));
  t.Click(home::kEntryCol[6], home::kEntryRow[6]);
  ASSERT_TRUE(t.WaitForText(25, 21, home::kQuitBox[1]));
  // The slash between j and n answers nothing.
  t.Click(47, 21);
  t.Settle(std::chrono::milliseconds(300));
  ASSERT_TRUE(t.Running());
  EXPECT_EQ(t.Text(25, 21, 30), home::kQuitBox[1]);
  // Column 46 is the j itself, one cell left of the slash that was just ignored.
  t.Click(46, 21);
  ASSERT_TRUE(t.ExitsWith(1));
  EXPECT_TRUE(TerminalRestored(t));
}

TEST(QuitE2ETest, EscOpensTheBoxIgnoresEscInsideAndNRestoresTheHomeScreen) {
  Terminal t;
  ASSERT_TRUE(ReachMainMenu(t));
  t.Watch(21);
  t.Send(key::kEsc);
  ASSERT_TRUE(t.WaitForText(25, 21, home::kQuitBox[1]));
  t.Send(key::kEsc);
  t.Send("x");
  // Neither key may have an effect, so the test waits a fixed time and then checks that box,
  // prompt and program are all unchanged.
  t.Settle(std::chrono::milliseconds(300));
  ASSERT_TRUE(t.Running());
  EXPECT_EQ(t.Text(25, 21, 30), home::kQuitBox[1]) << t.Dump();
  EXPECT_EQ(MessageLine(t), home::kQuitPrompt);

  t.Send("N");
  // The box has to be gone before the menu is checked, as the rest of the home screen stays
  // visible around it.
  ASSERT_TRUE(t.WaitUntil([&] { return !t.ScreenContains("Wirklich beenden?"); }, "the box gone"));
  ASSERT_TRUE(WaitForMainMenu(t));
  EXPECT_TRUE(HomeScreenShown(t, home::kPointerCol, home::kPointerRow));
  EXPECT_FALSE(t.CursorVisible());
  const auto& seen = t.History(21);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& row) {
    return row.find("(j/n) n  │") != std::string::npos;
  })) << "the small n was not shown in the answer field";
  // The menu runs on.
  t.MouseMove(home::kEntryCol[1], home::kEntryRow[1]);
  EXPECT_TRUE(t.WaitUntil([&] { return MessageLine(t) == home::kEntryHelp[1]; }, "the help of entry 1"));
}

// ------------------------------------------------------------------ signals

class SignalE2ETest : public ::testing::TestWithParam<int> {};

// The signal is sent only from the main menu, when raw mode, mouse reporting and the alternate
// screen are in use and there is something to restore.
TEST_P(SignalE2ETest, RestoresTheTerminalAndEnds) {
  const int sig = GetParam();
  Terminal t;
  ASSERT_TRUE(ReachMainMenu(t));
  t.Signal(sig);
  auto status = t.WaitExit();
  ASSERT_TRUE(status.has_value()) << "still running after signal " << sig << "\n" << t.Dump();
  // Two endings are accepted: death by the very signal that was sent, or an exit of the program's
  // own with any code. Only death by a different signal fails here.
  if (status->signalled) {
    EXPECT_EQ(status->signal, sig) << Describe(*status);
  }
  EXPECT_TRUE(TerminalRestored(t));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalE2ETest, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // The GNU function returns the name without its prefix, "TERM" for
                           // SIGTERM, which is valid in a test name. It returns null for an
                           // unknown number, and std::string must not be built from that, so only
                           // real signals belong in the list.
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace e2e
