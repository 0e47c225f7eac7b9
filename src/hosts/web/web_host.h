// SPDX-License-Identifier: GPL-3.0-or-later
// The web host: the program in a browser page. The screen is drawn as the window host draws it
// (the VGA frame from the same glyphs) and handed to the page's canvas together with its text;
// keys, mouse and the speaker come and go through the page's own JavaScript (web/). Every wait
// gives control back to the browser (Asyncify), so the page stays alive while the program waits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/idle_watch.h"
#include "pc/key_queue.h"
#include "pc/term_input.h"
#include "pc/vga_frame.h"
#include "platform/printer_port.h"

// The printer of the browser: the page's print view. Always ready, laid out in sheets like a PDF;
// each printout replaces the view's sheets when its channel closes.
class WebPrinterPort : public PrinterPort {
 public:
  explicit WebPrinterPort(IdleWatch* idle) : idle_(idle) {}
  std::uint8_t Status(std::string_view target) override;
  bool Reachable(std::string_view) override { return true; }
  void Title(std::string_view title) override { title_ = std::string(title); }
  // The print view is the browser's own; the printouts keep their boxes and add no heading.
  PrinterForm FormOf(std::string_view target, std::string& name) override {
    name = std::string(target);
    return PrinterForm::Bytes;
  }
  void Heading(std::string_view, bool) override {}
  bool Open(std::string_view target) override;
  void Write(std::string_view bytes) override;
  void Close() override;
  bool Paged() override { return true; }
  PrinterFault Fault() override { return PrinterFault::None; }

 private:
  IdleWatch* idle_;
  std::string bytes_;
  std::string title_;
  bool open_ = false;
};

class WebHost : public Host {
 public:
  WebHost();

  // Input from the page, called between the program's steps.
  bool OnKey(const char* key, int mods);  // true when the key was the program's
  void OnMouse(int frame_x, int frame_y, int button, bool release);  // button -1: a move
  void OnFocusLost();

  // Whether the editor holds entries it has not saved yet that differ from what it opened with.
  bool UnsavedEntries() const;

  // A job the page asks for (an import, an export) runs at the program's next look at its input.
  void QueueJob(int id, std::string kind, std::vector<std::string> args);

  bool KeyWaiting() override;
  std::uint8_t ReadKey() override;
  bool MousePresent() override { return true; }
  bool MouseReset() override { return true; }
  MouseSample MouseRead() override;
  void MouseMoveTo(int col, int row) override;
  void SpeakerOn(unsigned hz) override;
  void SpeakerOff() override;
  void Delay(unsigned ms) override;
  void DueIn(unsigned ms) override;
  void ConsoleBell() override {}
  DateTime Now() override;
  void ConsoleWrite(std::string_view text) override;
  void ConsoleClear() override {}
  PrinterPort& Printer() override { return printer_; }
  // There is no command interpreter in a browser.
  int RunCommandInterpreter() override { return 2; }
  [[noreturn]] void Exit(int code) override;

 private:
  std::uint64_t NowUs() const;
  void Flush(bool force);
  // Waits until deadline_us, input, or a blink edge that needs drawing; gives the browser its turn.
  void Wait(std::uint64_t deadline_us);
  // A loop that works without waiting still lets the browser run now and then.
  void MaybeYield();
  void IdlePoll(IdleWatch::Poll kind);
  void RunJobs();
  // Notes what the editor opened with, the first time the program is seen in the editor.
  void WatchEditor();
  bool NeedsBlink() const;

  std::vector<std::uint32_t> argb_;
  std::vector<std::uint8_t> rgba_;
  std::string text_;
  ShownFrame shown_;
  std::uint64_t last_flush_us_ = 0;
  std::uint64_t last_yield_us_ = 0;

  MouseTracker mouse_;
  KeyQueue keys_;
  bool input_ = false;  // input came since the last wait began

  IdleWatch idle_;
  DelayTimeline timeline_;
  unsigned speaker_hz_ = 0;
  WebPrinterPort printer_{&idle_};

  struct Job {
    int id;
    std::string kind;
    std::vector<std::string> args;
  };
  std::vector<Job> jobs_;
  bool editor_seen_ = false;
  struct EditorStart;
  EditorStart* editor_start_ = nullptr;
  bool in_job_ = false;
};

extern WebHost* TheWebHost;
