// SPDX-License-Identifier: GPL-3.0-or-later
// The harness itself, proven against the shell: what the scenarios read back and send must be
// what a real terminal shows and sends.
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

// Runs short shell scripts under the harness and checks what comes back through the emulated
// screen, the files a script leaves in its working directory, and the exit status. Shell wraps a
// script as the program of an Options, which goes to a Terminal or, in the last test, to
// RunWithoutTerminal. Where a test must act at a given moment, the script stops at a read until
// Enter is sent, or prints a word that the test waits for. Output is read only during waits, so a
// wait comes before the screen checks.
Options Shell(std::string script) {
  Options o;
  o.program = "/bin/sh";
  o.args = {"-c", std::move(script)};
  return o;
}

TEST(HarnessTest, ReadsColoursModesAndCursorAsTheTerminalShowsThem) {
  // 16-colour SGR, 24-bit VGA colours, blink, reverse; then the modes, split across two writes.
  Terminal t(Shell(R"(printf '\033[?1049h\033[?25l\033[2;3H\033[0;37;44mA\033[1;97;41mB';)"
                   R"(printf '\033[38;2;170;85;0;48;2;0;0;170mC\033[0;5;30;47mD\033[0;7;34;43mE\033[0m\033[4;1H';)"
                   R"(printf '\033[?1000;10'; sleep 0.2; printf '03h\033[?1006h'; read x;)"
                   R"(printf '\033[?1003l\033[?1000l\033[?25h\033[?1049l'; read y)"));
  // Mode 1006 is the last thing written before the script stops at its first read, so once it is
  // seen all the cells and modes checked below have arrived.
  ASSERT_TRUE(t.WaitUntil([&] { return t.ModeOn(1006); }, "mode 1006 set"));
  EXPECT_TRUE(t.AltScreen());
  EXPECT_FALSE(t.CursorVisible());
  EXPECT_TRUE(t.ModeOn(1000));
  // The number comes as "10" and, 0.2 s later, "03h", so the scanner must keep a half-read
  // parameter between reads.
  EXPECT_TRUE(t.ModeOn(1003));
  EXPECT_TRUE(t.MouseReporting());
  EXPECT_FALSE(t.Mode(1002).has_value());
  EXPECT_EQ(t.Text(3, 2, 5), "ABCDE");
  // SGR numbers blue 4 and red 1, the PC attribute the other way round: 37;44 gives foreground 7
  // and background 1, hence 0x17.
  EXPECT_EQ(t.Attr(3, 2), 0x17);  // light grey on blue
  EXPECT_EQ(t.Attr(4, 2), 0x4F);  // bright white on red
  EXPECT_EQ(t.Attr(5, 2), 0x16);  // brown on blue as VGA colours
  // Blink is bit 7: 0x80 + (7 << 4) + 0 = 0xF0.
  EXPECT_EQ(t.Attr(6, 2), 0xF0);  // blinking black on light grey
  EXPECT_EQ(t.Attr(7, 2), 0x16);  // blue on brown, reversed
  EXPECT_EQ(t.Fg(5, 2), (Rgb{0xAA, 0x55, 0x00}));
  EXPECT_TRUE(t.Blink(6, 2));
  EXPECT_EQ(t.Attr(1, 1), 0x07);  // never written: the default colours
  EXPECT_EQ(t.CursorCol(), 1);
  EXPECT_EQ(t.CursorRow(), 4);

  t.Send("\r");
  // Leaving the alternate screen is the last sequence of this step, so the cursor and mouse
  // changes before it have been read too.
  ASSERT_TRUE(t.WaitUntil([&] { return !t.AltScreen(); }, "normal screen"));
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_FALSE(t.MouseReporting());
  // The script never resets 1006, and MouseReporting leaves it out.
  EXPECT_TRUE(t.ModeOn(1006));
  t.Send("\r");
  EXPECT_TRUE(t.ExitsWith(0));
}

TEST(HarnessTest, SendsKeysAndMouseReportsAsExactBytes) {
  const std::string keys = key::F(1) + key::F(1, key::kShift) + key::F(5) + key::F(10, key::kCtrl) +
                           key::F(12, key::kAlt) + std::string(key::kUp) + std::string(key::kCtrlC) + "\xc3\xa4";
  // 35 is 32 for motion plus 3 for no button; a final M is a press or a move, a final m a release.
  const std::string mouse = "\x1b[<35;80;25M\x1b[<2;1;1M\x1b[<2;1;1m";
  const std::string expected = keys + std::string(key::kEsc) + "x" + mouse;
  ASSERT_EQ(key::F(1, key::kShift), "\x1b[1;2P");
  ASSERT_EQ(key::F(10, key::kCtrl), "\x1b[21;5~");
  // head ends only after exactly this many bytes, so a missing byte shows up as a timeout in
  // ExitsWith.
  Terminal t(Shell("stty raw -echo; echo ready; head -c " + std::to_string(expected.size()) + " > got; stty sane"));
  ASSERT_TRUE(t.WaitForRow(1, "ready"));  // bytes sent before raw mode would meet the line discipline
  t.Send(keys);
  t.Send(key::kEsc);
  t.Send("x");
  t.MouseMove(80, 25);
  t.Click(1, 1, 2);
  ASSERT_TRUE(t.ExitsWith(0));
  EXPECT_EQ(ReadFileBytes(t.dir() + "/got").value_or(""), expected);
}

TEST(HarnessTest, HoldsTheByteAfterALoneEscBack) {
  // The reader notes the time between the Esc and the next byte (in milliseconds).
  Terminal t(Shell(R"(stty raw -echo; echo ready; head -c 1 >/dev/null; a=$(date +%s%N); )"
                   R"sh(head -c 1 >/dev/null; b=$(date +%s%N); stty sane; echo "gap $(( (b - a) / 1000000 ))")sh"));
  ASSERT_TRUE(t.WaitForRow(1, "ready"));
  t.Send(key::kEsc);
  t.Send("q");
  ASSERT_TRUE(t.ExitsWith(0));
  // In raw mode the newline after "ready" does not return to column 1, so the text on row 2 starts
  // further right and has to be searched for.
  std::string row = t.RowText(2);
  std::size_t at = row.find("gap ");
  ASSERT_NE(at, std::string::npos) << row;
  EXPECT_GE(std::stoi(row.substr(at + 4)), 60) << row;
}

TEST(HarnessTest, AnswersTerminalQueries) {
  Terminal t(Shell(R"(stty raw -echo; printf '\033[3;7H\033[6n'; head -c 6 > reply; stty sane)"));
  // Nothing is sent here: the emulator's own reply must reach the script while ExitsWith waits.
  // ESC [ 3 ; 7 R is the six bytes head takes.
  ASSERT_TRUE(t.ExitsWith(0));
  EXPECT_EQ(ReadFileBytes(t.dir() + "/reply").value_or(""), "\x1b[3;7R");
}

TEST(HarnessTest, GivesTheProgramTheChosenEnvironmentAndDirectory) {
  // Set in the test's own process to be inherited: the harness must drop COLORTERM by itself,
  // E2E_GONE because the options name it.
  setenv("COLORTERM", "truecolor", 1);
  setenv("E2E_GONE", "1", 1);
  Options o = Shell(R"(printf '%s|%s|%s|%s|' "$TERM" "${COLORTERM-none}" "$E2E_EXTRA" "${E2E_GONE-none}"; pwd)");
  o.env = {{"E2E_EXTRA", "yes"}};
  o.unset = {"E2E_GONE"};
  Terminal t(o);
  ASSERT_TRUE(t.ExitsWith(0));
  EXPECT_EQ(t.Text(1, 1, 30), "xterm-256color|none|yes|none|/");
  EXPECT_TRUE(t.ScreenContains(t.dir()));
  unsetenv("COLORTERM");
  unsetenv("E2E_GONE");

  Options dumb = Shell(R"(printf '%s|' "${TERM-unset}")");
  dumb.term.reset();
  Terminal u(dumb);
  ASSERT_TRUE(u.ExitsWith(0));
  EXPECT_EQ(u.Text(1, 1, 6), "unset|");
}

TEST(HarnessTest, RedirectsStandardStreams) {
  TempDir dir;
  dir.Write("in", "from file\n");
  Options o = Shell(R"(read line; echo "$line"; if [ -t 0 ]; then echo tty; else echo notty; fi; )"
                    R"(echo screen >/dev/tty)");
  o.stdin_file = dir.File("in");
  o.stdout_file = dir.File("out");
  Terminal t(o);
  ASSERT_TRUE(t.ExitsWith(0));
  EXPECT_EQ(dir.Read("out"), "from file\nnotty\n");
  EXPECT_EQ(t.Text(1, 1, 6), "screen");  // the controlling terminal stays
}

TEST(HarnessTest, ReportsExitCodesSignalsAndLineSettings) {
  Terminal code(Shell("stty raw -echo; exit 3"));
  ASSERT_TRUE(code.ExitsWith(3));
  // The terminal keeps what the program left behind.
  EXPECT_EQ(code.Termios().c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(code.InitialTermios().c_lflag & ICANON, 0u);

  // exec puts sleep in the shell's place under the same pid, so the signal ends the very process
  // whose status is read.
  Terminal sig(Shell("echo up; exec sleep 30"));
  ASSERT_TRUE(sig.WaitForRow(1, "up"));
  sig.Signal(SIGTERM);
  auto s = sig.WaitExit();
  ASSERT_TRUE(s.has_value());
  EXPECT_TRUE(s->signalled);
  EXPECT_EQ(s->signal, SIGTERM);
}

TEST(HarnessTest, StopsWaitingWhenNothingMoreCanCome) {
  Terminal t(Shell("echo bye"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(t.WaitFor([&] { return t.ScreenContains("never"); }));
  // Well below kTimeout, so the wait must have ended because the output did.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(t.ScreenContains("bye"));
}

TEST(HarnessTest, KeepsEveryTextAWatchedRowShowed) {
  Terminal t(Shell(R"(printf 'one'; sleep 0.1; printf '\rtwo'; sleep 0.1; printf '\rthree\n'; read x)"));
  // Nothing has been read yet, so the history begins with the blank row.
  t.Watch(1);
  ASSERT_TRUE(t.WaitForRow(1, "three"));
  std::vector<std::string> texts;
  // Rows come with trailing blanks; cutting at the first one turns a blank row into "".
  for (const auto& row : t.History(1)) texts.push_back(row.substr(0, row.find(' ')));
  EXPECT_EQ(texts, (std::vector<std::string>{"", "one", "two", "three"}));
}

TEST(HarnessTest, ResizesLikeAWindow) {
  Terminal t(Shell("read x; stty size"));
  t.Resize(100, 30);
  t.Send("\r");
  ASSERT_TRUE(t.ExitsWith(0));
  // stty prints rows before columns, the reverse of Resize's arguments.
  EXPECT_TRUE(t.ScreenContains("30 100"));
}

TEST(HarnessTest, RunsWithoutAnyTerminal) {
  Captured c = RunWithoutTerminal(
      Shell(
          R"(read line; echo "$line"; tty; echo warn >&2; if (exec 3</dev/tty) 2>/dev/null; then echo ctty; fi; exit 4)"),
      "piped\n");
  ASSERT_TRUE(c.status.has_value());
  EXPECT_TRUE(c.status->Exited(4));
  // The exact match also shows that /dev/tty could not be opened, as "ctty" would follow
  // otherwise. The subshell keeps a failed exec from ending the script before exit 4.
  EXPECT_EQ(c.out, "piped\nnot a tty\n");
  EXPECT_NE(c.err.find("warn"), std::string::npos);
}

}  // namespace
}  // namespace e2e
