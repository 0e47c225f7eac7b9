// SPDX-License-Identifier: GPL-3.0-or-later
// The real host: the program's screen on the controlling terminal (termios and escape sequences),
// keys and xterm mouse reports from it, the speaker on the sound device, the local clock.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/host.h"
#include "pc/idle_watch.h"
#include "pc/key_queue.h"
#include "pc/term_input.h"
#include "pc/term_output.h"
#include "platform/printer.h"
#include "platform/term_charset.h"

class TermHost : public Host, private InputSink {
 public:
  // Looks at the terminal and the environment only; the screen is taken at the first flush
  // that finds the program's screen changed.
  TermHost();
  ~TermHost() override;
  TermHost(const TermHost&) = delete;
  TermHost& operator=(const TermHost&) = delete;

  // Standard input and output are both a terminal.
  bool HasTerminal() const { return has_terminal_; }

  bool KeyWaiting() override;
  std::uint8_t ReadKey() override;
  bool MousePresent() override;
  bool MouseReset() override;
  MouseSample MouseRead() override;
  void MouseMoveTo(int col, int row) override;
  void SpeakerOn(unsigned hz) override;
  void SpeakerOff() override;
  void Delay(unsigned ms) override;
  void DueIn(unsigned ms) override;
  void ConsoleBell() override;
  DateTime Now() override;
  void ConsoleWrite(std::string_view text) override;
  void ConsoleClear() override;
  PrinterPort& Printer() override { return printer_; }
  int RunCommandInterpreter() override;
  [[noreturn]] void Exit(int code) override;

 private:
  // InputSink
  void OnKey(bool extended, std::uint8_t code) override;
  void OnMouse(const MouseReport& report) override;

  std::uint64_t NowMs() const;
  // Reads what the terminal has sent so far and decodes it; true when anything arrived.
  // A terminal that has hung up ends the program.
  bool Pump();
  [[noreturn]] void TerminalGone();
  // Waits in poll() until deadline_ms (monotonic) or input, decoding what comes; true on input.
  bool WaitInput(std::uint64_t deadline_ms);
  // A poll that found nothing new: flushes, and once the program has polled in vain for a while,
  // waits until input comes or the next due moment (see the .cpp for which poll of a pass waits).
  void IdlePoll(IdleWatch::Poll kind);
  void Busy() { idle_.Busy(); }

  // Shows the program's screen if it has changed since it was last shown (or was never shown).
  void Flush(bool force);
  void Enter();  // takes the terminal: raw mode, alternate screen, mouse on
  void Leave();  // gives it back
  void RawMode();
  void UpdateSize();
  void HandleSignals();
  void WriteOut(std::string_view bytes);
  bool ScreenChangedSinceLeft() const;

  bool has_terminal_ = false;
  int in_fd_ = 0, out_fd_ = 1;
  bool truecolor_ = false;
  bool entered_ = false;
  bool saved_termios_ok_ = false;
  termios saved_termios_{};

  // The locale's 8-bit character set, when the terminal does not speak UTF-8.
  bool eight_bit_ = false;
  TermCharset charset_;
  std::string notice_;  // the too-small notice in the terminal's character set

  TermDecoder decoder_;
  MouseTracker mouse_;
  TermRenderer renderer_;
  std::string out_;
  // The screen as last rendered, to skip flushes that find nothing new.
  ScreenState shown_;
  bool shown_pointer_ = false;
  int shown_col_ = -1, shown_row_ = -1;

  // What the screen held when the program started or the screen was last left.
  ScreenState left_state_;

  KeyQueue keys_;

  // Terminal size and where the 80 x 25 screen stands in it.
  int term_cols_ = 80, term_rows_ = 25;
  int origin_col_ = 0, origin_row_ = 0;
  bool too_small_ = false;
  bool notice_shown_ = false;
  bool size_asked_ = false;

  IdleWatch idle_;
  SystemPrinterPort printer_{&idle_};
  bool reacted_ = false;  // the program took input and has not waited since
  bool input_quiet_ = false;  // the last wait timed out without input
  std::uint64_t quiet_ms_ = 0;  // when the input was last seen empty (NowMs)
  std::uint64_t last_flush_us_ = 0;
  DelayTimeline timeline_;
  unsigned speaker_hz_ = 0;
};
