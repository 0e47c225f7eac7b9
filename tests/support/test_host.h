// SPDX-License-Identifier: GPL-3.0-or-later
// The test host: a virtual clock, scripted keyboard and mouse, and inspection of everything
// the program sent to the machine. Every wait is instant and advances virtual time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"
#include "support/strings.h"
#include "support/test_printer.h"

// Thrown when the program waits for input that the script no longer supplies.
struct HostStopped {
  std::uint64_t at_ms;
};

// Thrown by Exit: the program ended with this code.
struct HostExit {
  int code;
};

struct Tone {
  unsigned hz;
  std::uint64_t start_ms;
  std::uint64_t length_ms;
};

class TestHost : public Host {
 public:
  // Installs itself as TheHost. The first host alive resets every global of the program
  // (ResetProgramState); one made while another lives (a fixture's host and a test's own) is a
  // new script for the same run: it clears only the screen and the mouse and key bytes, and keeps
  // what the test prepared.
  TestHost();
  ~TestHost() override;

  // ---- script ----
  // Each step is delivered in order. Key steps wait until the key buffer is empty (the program has
  // taken the previous key) unless typed ahead with TypeAhead. Mouse steps apply at the next poll;
  // a Release waits until the program's mouse reads have seen the press.
  TestHost& Key(std::uint8_t ch);
  TestHost& Keys(std::string_view cp437);  // one Key step per byte
  TestHost& ExtKey(std::uint8_t scan);  // 0 then the scan code, delivered together
  TestHost& TypeAhead(std::string_view cp437);  // into the buffer at once, without waiting
  TestHost& MoveTo(int col, int row);  // 0-based cell
  TestHost& Press(bool left, bool middle = false, bool right = false);
  TestHost& Release();
  TestHost& Click(int col, int row, bool right = false);  // move, press, release
  TestHost& After(std::uint64_t ms);  // next step no earlier than ms after the previous one
  TestHost& At(std::uint64_t ms);  // next step no earlier than virtual time ms
  TestHost& WhenIdle();  // next step once the program polls with an empty buffer
  bool ScriptDone() const { return steps_.empty(); }

  // Virtual time the program may wait for input after the script is used up.
  std::uint64_t idle_budget_ms = 60000;

  // ---- clock ----
  std::uint64_t now_ms = 0;
  DateTime date;  // the date and time at virtual time 0
  void SetDate(int year, int month, int day, int weekday, int hour = 10, int minute = 30);

  // ---- inspection ----
  std::string Row(int row) const;  // 80 code page 437 bytes of a 1-based row
  std::string RowUtf8(int row) const;  // the same as UTF-8, trailing blanks removed
  std::string TextAt(int column, int row, int count) const;
  // Whether the UTF-8 text stands from (column, row); the failure names the text found there.
  ::testing::AssertionResult Shows(int column, int row, const std::string& utf8) const;
  std::uint8_t Char(int column, int row) const;
  std::uint8_t Attr(int column, int row) const;
  std::string ScreenDump() const;  // all rows as UTF-8, for failure messages
  std::vector<Tone> tones;
  int bells = 0;
  std::string console;  // code page 437 bytes written to the console
  int console_clears = 0;
  TestPrinter printer;  // what the program sent to the printer, and how the printer answers
  int interpreter_runs = 0;
  int interpreter_result = 0;  // what RunCommandInterpreter returns
  bool mouse_present = true;
  bool mouse_answers = true;
  MouseSample mouse;  // the physical mouse now
  int mouse_reads = 0;
  std::uint64_t polls = 0;
  std::uint64_t due_ms = 0;  // virtual time of the program's next timed change (DueIn)
  std::deque<std::uint8_t> keys;  // the key buffer
  int capture_row = 0;  // when set, every Delay first records this row
  std::vector<std::string> frames;

  // ---- Host ----
  bool KeyWaiting() override;
  std::uint8_t ReadKey() override;
  bool MousePresent() override { return mouse_present; }
  bool MouseReset() override { return mouse_answers; }
  MouseSample MouseRead() override;
  void MouseMoveTo(int col, int row) override;
  void SpeakerOn(unsigned hz) override;
  void SpeakerOff() override;
  void Delay(unsigned ms) override;
  void DueIn(unsigned ms) override { due_ms = now_ms + ms; }
  void ConsoleBell() override { ++bells; }
  DateTime Now() override;
  void ConsoleWrite(std::string_view text) override { console.append(text); }
  void ConsoleClear() override { ++console_clears; }
  PrinterPort& Printer() override { return printer; }
  int RunCommandInterpreter() override;
  [[noreturn]] void Exit(int code) override;

 private:
  enum class Gate { None, KeyBufferEmpty, MouseSeen, Idle };
  struct Step {
    enum Kind { KeyByte, KeyPair, Move, Buttons, Wait, WaitUntil } kind;
    std::uint8_t a = 0, b = 0;
    int col = 0, row = 0;
    bool left = false, middle = false, right = false;
    std::uint64_t ms = 0;
    Gate gate = Gate::None;
  };
  void Add(Step s) { steps_.push_back(s); }
  // Delivers every step that is due; idle says the program is polling with nothing to do.
  void Deliver(bool idle);
  void Poll(bool found);  // a poll: delivers and lets time run on when nothing is due
  std::deque<Step> steps_;
  std::uint64_t last_delivery_ms_ = 0;
  std::uint64_t wait_until_ms_ = 0;
  bool waiting_ = false;
  bool mouse_seen_ = true;
  std::uint64_t idle_since_ms_ = 0;
  int polls_in_a_row_ = 0;
  bool speaker_on_ = false;
  unsigned speaker_hz_ = 0;
  std::uint64_t speaker_start_ = 0;
};

// The code page 437 text of a UTF-8 test string, converted at run time.
std::string Cp(std::string_view utf8);
// UTF-8 of code page 437 bytes.
std::string Utf8(std::string_view cp437);
// An 80-column row of blanks with the text centred as the message line centres it.
std::string Centred(std::string_view text);
