// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end harness: runs a program in a pseudo-terminal with a libvterm terminal emulator on
// the other side, sends it real key and mouse byte sequences and reads back the emulated screen.
//
// Screen positions are 1-based (column 1-80, row 1-25), as the program's screen and the
// terminal's mouse reports count them. Everything is single-threaded: output is read only
// while the test waits (Pump, WaitFor..., WaitExit, Send).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/strings.h"

struct VTerm;
struct VTermScreen;

namespace e2e {

using Millis = std::chrono::milliseconds;
// Generous, so that a loaded CI machine (or a sanitizer build) does not fail a scenario;
// waits return as soon as the screen shows what they wait for.
inline constexpr Millis kTimeout{10000};
// A deadline as the build under test needs it: the sanitizer build runs the program several times
// slower, so every wait of the harness allows it that much longer (only a failing wait takes it).
Millis Allowing(Millis timeout);

// The wfalk binary under test.
const char* WfalkBinary();

// Key byte sequences as xterm sends them.
namespace key {
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kShiftTab = "\x1b[Z";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kCtrlC = "\x03";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kIns = "\x1b[2~";
inline constexpr std::string_view kDel = "\x1b[3~";
inline constexpr std::string_view kPgUp = "\x1b[5~";
inline constexpr std::string_view kPgDn = "\x1b[6~";

// xterm's modifier parameter: 1 none, 2 Shift, 3 Alt, 5 Ctrl (and their sums plus one).
inline constexpr int kShift = 2;
inline constexpr int kAlt = 3;
inline constexpr int kCtrl = 5;

// Function key n (1-12) with an optional modifier: F(1) "\x1bOP", F(1, kShift) "\x1b[1;2P",
// F(10, kCtrl) "\x1b[21;5~".
std::string F(int n, int modifier = 1);
}  // namespace key

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct ExitStatus {
  bool signalled = false;
  int code = 0;  // the exit code when not signalled
  int signal = 0;  // the signal that ended the process when signalled
  bool Exited(int c) const { return !signalled && code == c; }
};
std::string Describe(const ExitStatus& status);

// A fresh temporary directory, removed with everything in it when destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  void Write(std::string_view name, std::string_view bytes) const;
  std::optional<std::string> Read(std::string_view name) const;

 private:
  std::string path_;
};

struct Options {
  std::vector<std::string> args;  // argv[1...]
  std::string program;  // empty: the wfalk binary under test
  std::optional<std::string> term = "xterm-256color";  // nullopt: TERM unset
  std::vector<std::pair<std::string, std::string>> env;  // added or replaced
  std::vector<std::string> unset;  // removed from the inherited environment
  std::string cwd;  // empty: the terminal's own temporary directory
  std::string stdin_file;  // set: standard input from this file, not the terminal
  std::string stdout_file;  // set: standard output into this file (created)
  int cols = 80;
  int rows = 25;
};

// Options for the program started in dir with these arguments.
Options InDirectory(const TempDir& dir, std::vector<std::string> args = {});

// The program in a pseudo-terminal. The inherited environment loses TERM, COLORTERM,
// COMSPEC, LINES and COLUMNS, so that the machine running the tests does not leak in; XDG_CONFIG_HOME
// names a missing directory and XDG_STATE_HOME a temporary one of the test run unless the options
// set or unset them.
class Terminal {
 public:
  explicit Terminal(Options options = {});
  ~Terminal();  // kills the program if it still runs
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // --- the process ---
  pid_t pid() const { return pid_; }
  const std::string& dir() const { return cwd_; }  // the program's working directory
  bool Running();
  // Waits for the program to end, reading its output meanwhile; nullopt on timeout.
  std::optional<ExitStatus> WaitExit(Millis timeout = kTimeout);
  ::testing::AssertionResult ExitsWith(int code, Millis timeout = kTimeout);
  void Signal(int sig);
  // The terminal's size changes as a window's would (the program gets SIGWINCH).
  void Resize(int cols, int rows);

  // --- input ---
  // Bytes exactly as given. After a lone Esc the next bytes are held back long enough for the
  // program to take the Esc as a key of its own, not as the start of a sequence.
  // Wait for the program's screen before the first key: bytes that arrive before it switches to
  // raw mode meet the line discipline (Ctrl-C would raise SIGINT, Enter would become a line end).
  void Send(std::string_view bytes);
  // SGR mouse reports (1-based cells); button 0 left, 1 middle, 2 right.
  void MouseMove(int col, int row);
  void MouseDrag(int col, int row, int button = 0);
  void MousePress(int col, int row, int button = 0);
  void MouseRelease(int col, int row, int button = 0);
  void Click(int col, int row, int button = 0);

  // --- output ---
  // Reads whatever output is there, waiting up to `wait` for the first bytes.
  void Pump(Millis wait = Millis{0});
  // Reads output until pred() holds; false on timeout or when no more output can come.
  bool WaitFor(const std::function<bool()>& pred, Millis timeout = kTimeout);
  // WaitFor with a description and a screen dump in the failure message.
  ::testing::AssertionResult WaitUntil(const std::function<bool()>& pred, std::string_view what,
                                       Millis timeout = kTimeout);
  ::testing::AssertionResult WaitForText(int col, int row, std::string_view utf8, Millis timeout = kTimeout);
  ::testing::AssertionResult WaitForRow(int row, std::string_view utf8_part, Millis timeout = kTimeout);
  ::testing::AssertionResult WaitForScreen(std::string_view utf8_part, Millis timeout = kTimeout);
  // Reads output until nothing new has come for `quiet` (bounded by timeout).
  void Settle(Millis quiet = Millis{150}, Millis timeout = kTimeout);
  // Reads output until the program sleeps in its input wait (the kernel shows it blocked in poll),
  // so that a key sent next cannot meet the emptying of the keyboard buffer that comes before a wait.
  ::testing::AssertionResult WaitUntilWaitingForInput(Millis timeout = kTimeout);

  // --- the emulated screen ---
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  char32_t Char(int col, int row) const;  // ' ' for an empty cell
  std::string Text(int col, int row, int len) const;  // UTF-8
  std::string RowText(int row) const;  // the whole row, UTF-8
  std::string ScreenText() const;  // all rows, '\n' after each
  bool ScreenContains(std::string_view utf8) const;
  Rgb Fg(int col, int row) const;
  Rgb Bg(int col, int row) const;
  bool Blink(int col, int row) const;
  // The PC text attribute the cell shows (bits 0-3 foreground, 4-6 background, 7 blink),
  // decoded from 16-colour SGR or from the VGA palette as 24-bit colour; the terminal's default
  // colours count as light grey on black. -1 when the colours are not PC colours.
  int Attr(int col, int row) const;
  int CursorCol() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursor_visible_; }
  bool AltScreen() const { return alt_screen_; }
  // Last DECSET (h, true) or DECRST (l, false) seen for a private mode; nullopt if never.
  std::optional<bool> Mode(int private_mode) const;
  bool ModeOn(int private_mode) const { return Mode(private_mode).value_or(false); }
  bool MouseReporting() const { return ModeOn(9) || ModeOn(1000) || ModeOn(1002) || ModeOn(1003); }
  int Bells() const { return bells_; }
  const std::string& Output() const { return output_; }  // every byte the program wrote
  // The line settings of the terminal now, and as they were before the program started.
  termios Termios() const;
  const termios& InitialTermios() const { return initial_termios_; }
  // Every distinct text a row showed after each piece of output since Watch(row).
  void Watch(int row);
  const std::vector<std::string>& History(int row) const;
  // Row, cursor and mode state for failure messages.
  std::string Dump() const;

 private:
  void Feed(const char* bytes, std::size_t len);
  void ScanModes(const char* bytes, std::size_t len);
  void FlushToChild();
  void ReadAvailable();
  bool Reap(int wait_flags);
  void PumpOnce(Millis wait);
  void HoldAfterEsc();

  static int OnSetTermProp(int prop, void* value, void* user);
  static int OnBell(void* user);
  static void OnOutput(const char* s, std::size_t len, void* user);

  std::optional<TempDir> own_dir_;
  std::string cwd_;
  int cols_, rows_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  bool eof_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  int bells_ = 0;
  std::string output_;
  std::string pending_utf8_;  // output not yet fed to the emulator: an unfinished character
  std::string to_child_;  // bytes not yet written to the program (keys, terminal replies)
  std::chrono::steady_clock::time_point esc_sent_{};
  bool last_was_lone_esc_ = false;
  termios initial_termios_{};
  // Private-mode scanner state across reads.
  int scan_state_ = 0;
  std::vector<int> scan_params_;
  int scan_value_ = 0;
  std::map<int, bool> modes_;
  std::map<int, std::vector<std::string>> history_;
};

// The program with no terminal at all (no controlling terminal, pipes for the standard
// streams), as a script or a CI job would run it.
struct Captured {
  std::optional<ExitStatus> status;  // nullopt: killed after the timeout
  std::string out;
  std::string err;
};
Captured RunWithoutTerminal(const Options& options, std::string_view input = "", Millis timeout = kTimeout);

// ---------------------------------------------------------------- wfalk's own screens

// Texts and places of the home screen that scenarios look for (UTF-8).
namespace home {
inline constexpr std::string_view kTitle = "      Vokabeltrainer Version 4.0   ";  // row 12 from column 4
inline constexpr std::string_view kGeneralHelp = "Gewünschten Menüpunkt bitte mit Maus oder Tastatur auswählen.";
// Help texts of entries 1 to 6 (index 0 unused).
inline constexpr std::string_view kEntryHelp[7] = {
    "",
    "Erstellen von Vokabellisten bzw. Ändern bereits vorhandener Vokabeldateien.",
    "Abfragen von Vokabeln nach versch. Kriterien (m./o. Eingabe, Vokabeltestdruck).",
    "Druckt Vokabeln auf einem EPSON-kompatiblen Drucker aus.",
    "Englische und französische Kurzgrammatik als Übersicht.",
    "Sprung auf DOS-Ebene, ohne Wortfalke zu Beenden. Rückkehr mit EXIT.",
    "Beendet die Arbeit von und mit dem Vokabeltrainer Wortfalke.",
};
// A cell inside each entry (column, row), index 0 unused.
inline constexpr int kEntryCol[7] = {0, 10, 10, 10, 50, 50, 50};
inline constexpr int kEntryRow[7] = {0, 13, 15, 17, 13, 15, 17};
// Where start-up puts the pointer.
inline constexpr int kPointerCol = 39;
inline constexpr int kPointerRow = 15;
// The quit box, rows 20 to 22 from column 25, and its prompt on the message line.
inline constexpr std::string_view kQuitBox[3] = {"┌────────────────────────────┐", "│ Wirklich beenden? (j/n)    │",
                                                 "└────────────────────────────┘"};
inline constexpr std::string_view kQuitPrompt = "Drücke die Taste [J] zum Beenden von Wortfalke, sonst die Taste [N].";
}  // namespace home

// The message line (row 25) without its surrounding blanks.
std::string MessageLine(const Terminal& t);
// The credit line of the console and the message line, for the current year.
std::string CreditLine();

// The main screen is drawn and the opening sequence runs: the title bar stands on row 12.
::testing::AssertionResult WaitForMainScreen(Terminal& t, Millis timeout = kTimeout);
// The menu panel stands and the menu reads the pointer (the message line shows a help text).
::testing::AssertionResult WaitForMainMenu(Terminal& t, Millis timeout = kTimeout);
// From start-up to the running main menu: waits for the main screen, ends the opening sequence
// with a key the menu discards (a blank), waits for the menu.
::testing::AssertionResult ReachMainMenu(Terminal& t);
// In the quiz menu: waits for the direction menu and types the direction, then for the option
// menu and types the option.
::testing::AssertionResult ChooseInQuizMenu(Terminal& t, char direction, char option);
// For WaitForCursor: the cursor may stand in any column of the row.
inline constexpr int kAnyColumn = 0;
// The text cursor stands, shown, at (col, row): the line editor has emptied the keyboard buffer
// and takes keys.
::testing::AssertionResult WaitForCursor(Terminal& t, int col, int row);
// The file dialog of entries 1 to 3 is up (its prompt on the message line) and its name field on
// row 21 takes keys.
::testing::AssertionResult WaitForFileDialog(Terminal& t);
// The home screen with its panel, cell by cell (characters and attributes) on rows 1 to 24; the
// pointer, an inverted cell, stands at (pointer_col, pointer_row).
::testing::AssertionResult HomeScreenShown(const Terminal& t, int pointer_col, int pointer_row);
// After the program has ended: normal screen, mouse reporting switched off again, cursor visible,
// the line settings as they were before the program started.
::testing::AssertionResult TerminalRestored(const Terminal& t);

}  // namespace e2e
