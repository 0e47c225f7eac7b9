// SPDX-License-Identifier: GPL-3.0-or-later
// The window host: the program's screen as a VGA text screen in a desktop window through SDL2,
// keys and mouse from the window, the speaker through SDL audio, the local clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host.h"
#include "pc/idle_watch.h"
#include "pc/key_queue.h"
#include "pc/pc_keys.h"
#include "pc/term_input.h"
#include "pc/vga_frame.h"
#include "platform/printer.h"
#include "platform/sound.h"
#include "platform/vga_font.h"

struct SDL_Window;
union SDL_Event;

// What one key press gives the program: nothing (its text comes as text input), a character, or
// an extended key. sym is the SDL key code, mod the SDL modifier state.
KeyStroke KeyStrokeForSdl(int sym, unsigned mod);

// Where the 720 x 400 frame stands in a window of the given size: the largest whole factor that
// fits (at least 1), or the largest size that fits when that factor would leave more than a
// quarter of the window empty; the height stretched to 4:3 when aspect43.
struct FrameRect {
  int x = 0, y = 0, w = kFrameWidth, h = kFrameHeight;
};
FrameRect FitFrame(int window_w, int window_h, bool aspect43);
// The 0-based cell under a window pixel, clamped to the screen.
void CellAtPixel(const FrameRect& r, int x, int y, int& col, int& row);

struct WindowOptions {
  bool aspect43 = false;
  int scale = 0;  // initial whole factor; 0: the largest that fits the desktop, at most 2
};

class WindowHost : public Host {
 public:
  WindowHost() = default;
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Opens the (still hidden) window and the sound; false with a German reason when there is no
  // display to open it on.
  bool Open(const WindowOptions& options, std::string& error);
  // Which characters had no glyph in any font (blank-separated codes; empty when all had one).
  const std::string& missing_glyphs() const { return missing_; }
  const Cp437Glyphs& glyphs() const { return glyphs_; }

  // For tests: the window's pixels as last presented (0xAARRGGBB).
  bool ReadFrame(std::vector<std::uint32_t>& pixels, int& w, int& h);
  // For tests: runs the event pump once and draws if anything changed.
  void PumpForTest() {
    Pump(0);
    Flush(true);
  }
  std::uint64_t frames_drawn() const { return frames_drawn_; }
  // For tests: the window resized as full screen or a maximised window resizes it.
  void ResizeForTest(int w, int h);
  const FrameRect& frame_rect() const { return rect_; }
  // For tests: fixes the blink phase instead of the clock.
  void FixBlinkPhase(bool fixed, BlinkPhase phase = {}) {
    blink_fixed_ = fixed;
    fixed_phase_ = phase;
    Flush(true);
  }
  // A close request as the window's close button sends it.
  void RequestClose();

  bool KeyWaiting() override;
  void DueIn(unsigned ms) override;
  std::uint8_t ReadKey() override;
  bool MousePresent() override { return true; }
  bool MouseReset() override { return true; }
  MouseSample MouseRead() override;
  void MouseMoveTo(int col, int row) override;
  void SpeakerOn(unsigned hz) override;
  void SpeakerOff() override;
  void Delay(unsigned ms) override;
  void ConsoleBell() override {}
  DateTime Now() override;
  void ConsoleWrite(std::string_view text) override;
  void ConsoleClear() override {}
  PrinterPort& Printer() override { return printer_; }
  int RunCommandInterpreter() override;
  [[noreturn]] void Exit(int code) override;

 private:
  // Takes the window system's events until deadline_us (monotonic; 0: only those waiting),
  // waking at blink edges to redraw; true when input arrived.
  bool Pump(std::uint64_t deadline_us);
  bool PumpEvents(std::uint64_t deadline_us);
  // Runs a part of the host that talks to the display; when the display goes away meanwhile, the
  // part ends there and the host goes on without it (LoseDisplay).
  template <typename Part>
  void OnDisplay(Part&& part);
  void LoseDisplay();
  void Handle(const SDL_Event& e, bool& input);
  // Redraws when the screen, the pointer or the blink phase differs from what is shown.
  void Flush(bool force);
  void Draw(bool force);
  // Sends the changed cells of the frame (all: the whole window) to the window.
  void PresentCells(const bool (&changed)[kScreenRows][kScreenColumns], bool all);
  void Resized();
  void PauseSilentAudio(std::uint64_t now_us);
  void ToggleFullscreen();
  void IdlePoll(IdleWatch::Poll kind);
  void Busy() { idle_.Busy(); }
  // Offers the next key of a pending close request when the program polls the keyboard.
  void OfferCloseKey();
  BlinkPhase Phase(std::uint64_t now_us) const;
  bool NeedsBlink() const;
  void Close();

  SDL_Window* window_ = nullptr;
  bool shown_window_ = false;
  bool aspect43_ = false;
  bool fullscreen_ = false;
  FrameRect rect_;
  Cp437Glyphs glyphs_;
  std::string missing_;
  std::vector<std::uint32_t> pixels_;

  // What is on the window now.
  bool dirty_ = false;  // the window needs presenting again (exposed, resized)
  ShownFrame shown_;
  bool blink_fixed_ = false;
  BlinkPhase fixed_phase_;
  std::uint64_t last_flush_us_ = 0;
  std::uint64_t frames_drawn_ = 0;

  MouseTracker mouse_;

  KeyQueue keys_;
  std::uint32_t suppress_text_ts_ = 0;  // the text input of a key already taken as Ctrl or Alt
  bool suppress_text_ = false;

  int close_pending_ = 0;  // close requests not yet answered
  bool display_lost_ = false;  // the display went away: the program is being closed without it
  std::uint64_t lost_at_us_ = 0;
  bool close_armed_ = true;  // one close key per pass of a polling loop

  IdleWatch idle_;
  bool reacted_ = false;  // the program took input and has not waited since
  SystemPrinterPort printer_{&idle_};
  DelayTimeline timeline_;
  unsigned speaker_hz_ = 0;
  std::uint32_t audio_ = 0;  // SDL audio device, 0 when there is none
  bool audio_ok_ = false;  // the audio subsystem answered
  std::uint64_t last_sound_us_ = 0;
};
