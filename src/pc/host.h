// SPDX-License-Identifier: GPL-3.0-or-later
// The host layer: everything the program needs from the machine it runs on.
// Every method is pure: a host says what each one does on its machine, and none can be forgotten.
// The real hosts are the terminal, the window and the batch host; tests run on the test host.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "pc/text.h"

// One text-screen cell: a code page 437 character and a PC attribute byte.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
};

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// The text screen the program draws into; the host shows it. Rows and columns 0-based here.
struct ScreenState {
  Cell cells[kScreenRows][kScreenColumns];
  int cursor_col = 0;  // 0-based
  int cursor_row = 0;
  bool cursor_shown = false;
};
extern ScreenState Screen;

// Whether two screens look the same: cells, and the cursor where it is shown.
inline bool SameScreen(const ScreenState& a, const ScreenState& b) {
  return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.cursor_shown == b.cursor_shown &&
         (!a.cursor_shown || (a.cursor_col == b.cursor_col && a.cursor_row == b.cursor_row));
}

class PrinterPort;  // platform/printer_port.h

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int weekday = 6;  // 0 = Sunday
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// What a mouse read returns: buttons held and the 0-based cell of the pointer.
struct MouseSample {
  bool left = false, middle = false, right = false;
  int col = 0, row = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Keyboard: extended keys arrive as 0 followed by the PC scan code.
  virtual bool KeyWaiting() = 0;
  virtual std::uint8_t ReadKey() = 0;  // waits for a key

  // Mouse, as the driver provided it.
  virtual bool MousePresent() = 0;
  virtual bool MouseReset() = 0;  // true when a mouse answers; pointer hidden afterwards
  virtual MouseSample MouseRead() = 0;
  virtual void MouseMoveTo(int col, int row) = 0;
  // The driver's show/hide counter: visible when level is 0.
  void MouseShow() {
    if (pointer_level_ < 0) ++pointer_level_;
  }
  void MouseHide() { --pointer_level_; }
  bool PointerVisible() const { return pointer_level_ == 0; }
  void SetPointerLevel(int level) { pointer_level_ = level; }

  // How the screen now shown answers a request of the window system to close the program: with
  // the keys a user would press. Most screens are left with Esc, a form that takes no Esc (the
  // remarks of a list) is gone through with Enter, the quit box confirms with "j", and the
  // file-error dialog waits until the operation it guards has gone through.
  enum class CloseAnswer : std::uint8_t { Leave, Advance, Confirm, Hold };
  void SetCloseAnswer(CloseAnswer answer) { close_answer_ = answer; }
  CloseAnswer close_answer() const { return close_answer_; }

  // Speaker, time and the console bell.
  virtual void SpeakerOn(unsigned hz) = 0;
  virtual void SpeakerOff() = 0;
  virtual void Delay(unsigned ms) = 0;
  // The program's next timed change (its clock turning to a new minute) is due ms from now: a
  // host that waits for input while the program polls ends that wait by then, so the change is
  // shown at once. Holds until that moment or the next call.
  virtual void DueIn(unsigned ms) = 0;
  virtual void ConsoleBell() = 0;
  virtual DateTime Now() = 0;

  // The console before the screen is taken over and after it is left (code page 437 text).
  virtual void ConsoleWrite(std::string_view text) = 0;
  virtual void ConsoleClear() = 0;

  // The printer this host prints on (platform/printer_port.h).
  virtual PrinterPort& Printer() = 0;

  // Runs the command interpreter; 0 when it could be started, otherwise a DOS-style error code.
  virtual int RunCommandInterpreter() = 0;

  // Ends the program with an exit code, restoring the terminal.
  [[noreturn]] virtual void Exit(int code) = 0;

 private:
  int pointer_level_ = -1;
  CloseAnswer close_answer_ = CloseAnswer::Leave;
};

// The host in use; set once by main or by a test.
extern Host* TheHost;
