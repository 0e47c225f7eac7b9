// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal input without I/O: bytes from the terminal in, PC key codes and mouse reports out,
// and the polled button state that the program's mouse reads see.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/host.h"

// How the terminal spells F11/F12 versus Shift-F1/Shift-F2: the VT220 family (the Linux console,
// rxvt) sends the same sequences for both, so there they are read as the shifted keys.
enum class KeyFlavour { Xterm, Vt220 };

// The flavour for a TERM value.
KeyFlavour FlavourForTerm(const char* term);

// Whether a TERM value (nullptr when unset) names a terminal family that reports the mouse as
// xterm does, so that no terminfo entry is needed: the family name alone or followed by "-" or
// "." (st-256color, screen.xterm-256color, putty).
bool TermFamilyReportsMouse(const char* term);

// One mouse report as the terminal sent it, in 0-based terminal cells.
struct MouseReport {
  int x = 0, y = 0;
  int button = 0;  // 0 left, 1 middle, 2 right, 3 none (motion without a button, X10 release)
  bool release = false;  // the button went up
  bool motion = false;  // a move, with the button held (or 3: none)
  bool wheel = false;  // wheel or extra buttons: only the position counts
};

class InputSink {
 public:
  virtual ~InputSink() = default;
  // A character (extended == false) or an extended key given by its PC scan code.
  virtual void OnKey(bool extended, std::uint8_t code) = 0;
  virtual void OnMouse(const MouseReport& report) = 0;
};

class TermDecoder {
 public:
  // Time without a further byte after which a lone Esc counts as the key and a half-read
  // sequence is dropped.
  static constexpr std::uint64_t kEscTimeoutMs = 25;

  void SetFlavour(KeyFlavour flavour) { flavour_ = flavour; }
  // Typed bytes 0x80-0xFF in an 8-bit character set: the code page 437 character of each (0 for
  // none), instead of UTF-8. nullptr: UTF-8.
  void SetEightBit(const std::uint8_t* cp437_for_high_bytes) { eight_bit_ = cp437_for_high_bytes; }
  // Decodes bytes read at now_ms (a monotonic millisecond clock). quiet_ms: when the input was
  // last seen empty before them. Bytes found waiting after the reader was away may have come
  // right after that, so only the silence seen until then can end what is held.
  void Feed(const std::uint8_t* bytes, std::size_t count, std::uint64_t now_ms, InputSink& sink,
            std::uint64_t quiet_ms = ~std::uint64_t{0});
  // Settles what is still held once the timeout has passed since the last byte. now_ms must be a
  // moment at which the input was seen empty: a byte waiting unread might continue the sequence.
  void Tick(std::uint64_t now_ms, InputSink& sink);
  // True while bytes of an unfinished sequence or character are held.
  bool Pending() const { return state_ != State::Ground; }
  // When Tick must run at the latest while Pending().
  std::uint64_t Deadline() const { return last_byte_ms_ + kEscTimeoutMs; }
  void Reset();

 private:
  enum class State { Ground, Esc, Csi, CsiSkip, Ss3, LinuxFn, X10, Utf8 };
  void Byte(std::uint8_t b, InputSink& sink);
  void Ground(std::uint8_t b, InputSink& sink);
  void FinishCsi(std::uint8_t final_byte, InputSink& sink);
  void FinishSs3(std::uint8_t final_byte, InputSink& sink);
  void ParseParams();
  void EndSequence() {
    state_ = State::Ground;
    len_ = 0;
  }

  KeyFlavour flavour_ = KeyFlavour::Xterm;
  const std::uint8_t* eight_bit_ = nullptr;
  State state_ = State::Ground;
  std::uint64_t last_byte_ms_ = 0;
  // The bytes of the sequence after its introducer (parameters and intermediates).
  static constexpr int kMaxSeq = 48;
  std::uint8_t seq_[kMaxSeq] = {};
  int len_ = 0;
  // Parsed numeric parameters.
  static constexpr int kMaxParams = 8;
  int params_[kMaxParams] = {};
  int param_count_ = 0;
  // UTF-8 character being assembled.
  char32_t utf8_code_ = 0;
  int utf8_left_ = 0;
  char32_t utf8_min_ = 0;
};

// The mouse as a polled device: the buttons held when it is read, and a quick click that no read
// saw still shown to the first read within kClickHoldMs of its release.
class MouseTracker {
 public:
  static constexpr std::uint64_t kClickHoldMs = 100;

  // A report at terminal cell (x, y); origin is the terminal cell of screen cell (0, 0).
  void OnReport(const MouseReport& report, int origin_x, int origin_y, std::uint64_t now_ms);
  // The state a read sees at now_ms; changed tells whether it differs from the previous read.
  MouseSample Read(std::uint64_t now_ms, bool* changed = nullptr);
  // Whether the next read would differ from the last one: a new cell or a button's change.
  bool News() const;
  void MoveTo(int col, int row);
  int col() const { return col_; }
  int row() const { return row_; }
  void ReleaseAll(std::uint64_t now_ms);

 private:
  void Press(int button);
  void Release(int button, std::uint64_t now_ms);
  struct Button {
    bool held = false;
    bool unseen = false;  // pressed, and no read has shown it yet
    bool latched = false;  // released before any read saw it
    std::uint64_t released_ms = 0;
  };
  Button buttons_[3];
  int col_ = 0, row_ = 0;
  MouseSample last_;
};
