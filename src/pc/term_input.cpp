// SPDX-License-Identifier: GPL-3.0-or-later
#include "pc/term_input.h"

#include <cstring>

#include "pc/pc_keys.h"

namespace {

using Key = PcKey;
constexpr int kShift = kModShift, kCtrl = kModCtrl;

// xterm's modifier parameter: 1 + bits.
int ModBits(int param) { return param >= 2 ? (param - 1) & 0x0F : 0; }

void SendKey(InputSink& sink, Key key, int mods) { sink.OnKey(true, PcScanCode(key, mods)); }

// A control character or DEL as typed (Backspace → 8, NUL → Ctrl-@ as on the PC).
// The cursor keys and F1-F4 that CSI and SS3 sequences end with the same letter.
bool SendLetterKey(InputSink& sink, std::uint8_t final_byte, int mods) {
  static constexpr struct {
    char letter;
    Key key;
  } kLetters[] = {
      {'A', kUp},  {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},
      {'F', kEnd}, {'P', kF1},   {'Q', kF2},    {'R', kF3},   {'S', kF4},
  };
  for (const auto& l : kLetters) {
    if (final_byte == l.letter) {
      SendKey(sink, l.key, mods);
      return true;
    }
  }
  return false;
}

// rxvt spells the arrows with Shift as CSI a-d and with Ctrl as SS3 a-d, without parameters.
constexpr Key kRxvtArrows[4] = {kUp, kDown, kRight, kLeft};

// A key as the PC gives it, if it gives one.
void Send(InputSink& sink, KeyStroke k) {
  if (k.kind != KeyStroke::None) sink.OnKey(k.kind == KeyStroke::Extended, k.code);
}

// A control character or DEL as typed (Backspace → 8, NUL → Ctrl-@ as on the PC).
void SendControl(InputSink& sink, std::uint8_t b) { Send(sink, PcKeyForChar(b, 0)); }

// A typed character with xterm modifier bits (CSI u and modifyOtherKeys forms).
void SendCharWithMods(InputSink& sink, int code, int mods) {
  if (code >= 0) Send(sink, PcKeyForChar(static_cast<char32_t>(code), mods));
}

}  // namespace

KeyFlavour FlavourForTerm(const char* term) {
  if (term == nullptr) return KeyFlavour::Xterm;
  if (std::strncmp(term, "linux", 5) == 0 || std::strncmp(term, "rxvt", 4) == 0) return KeyFlavour::Vt220;
  return KeyFlavour::Xterm;
}

bool TermFamilyReportsMouse(const char* term) {
  if (term == nullptr) return false;
  static constexpr const char* kFamilies[] = {
      "xterm",     "screen", "tmux",  "rxvt",    "st",      "putty",   "konsole", "gnome",
      "alacritty", "foot",   "kitty", "wezterm", "ghostty", "contour", "vte",
  };
  for (const char* family : kFamilies) {
    std::size_t n = std::strlen(family);
    if (std::strncmp(term, family, n) == 0 && (term[n] == '\0' || term[n] == '-' || term[n] == '.')) return true;
  }
  return false;
}

void TermDecoder::Reset() {
  state_ = State::Ground;
  len_ = 0;
  utf8_left_ = 0;
}

void TermDecoder::Feed(const std::uint8_t* bytes, std::size_t count, std::uint64_t now_ms, InputSink& sink,
                       std::uint64_t quiet_ms) {
  if (count == 0) return;
  // Bytes that follow a long silence do not continue what was held before it.
  std::uint64_t silent_until = quiet_ms < now_ms ? quiet_ms : now_ms;
  if (Pending() && silent_until >= Deadline()) Tick(silent_until, sink);
  for (std::size_t i = 0; i < count; ++i) Byte(bytes[i], sink);
  last_byte_ms_ = now_ms;
}

void TermDecoder::Tick(std::uint64_t now_ms, InputSink& sink) {
  if (!Pending() || now_ms < Deadline()) return;
  if (state_ == State::Esc) sink.OnKey(false, 27);  // a lone Esc; anything longer is dropped
  EndSequence();
  utf8_left_ = 0;
}

void TermDecoder::Byte(std::uint8_t b, InputSink& sink) {
  switch (state_) {
    case State::Ground: Ground(b, sink); return;

    case State::Utf8:
      if ((b & 0xC0) != 0x80) {  // broken character: drop it, read the byte afresh
        state_ = State::Ground;
        Ground(b, sink);
        return;
      }
      utf8_code_ = (utf8_code_ << 6) | (b & 0x3F);
      if (--utf8_left_ > 0) return;
      state_ = State::Ground;
      if (utf8_code_ < utf8_min_ || utf8_code_ > 0x10FFFF || (utf8_code_ >= 0xD800 && utf8_code_ <= 0xDFFF)) return;
      Send(sink, PcKeyForChar(utf8_code_, 0));
      return;

    case State::Esc:
      if (b == '[') {
        state_ = State::Csi;
        len_ = 0;
        return;
      }
      if (b == 'O') {
        state_ = State::Ss3;
        len_ = 0;
        return;
      }
      if (b == 0x1B) {
        sink.OnKey(false, 27);
        return;
      }  // Esc, then a new sequence
      state_ = State::Ground;
      if (b < 0x80) {
        std::uint8_t a = AltCode(b);
        if (a != 0) sink.OnKey(true, a);
        return;
      }
      // Alt with a non-ASCII character has no PC code: swallow the character.
      if (eight_bit_ != nullptr) return;
      if ((b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0 || (b & 0xF8) == 0xF0) {
        Ground(b, sink);  // start assembling it ...
        if (state_ == State::Utf8) utf8_min_ = 0x7FFFFFFF;  // ... so that it is dropped when complete
      }
      return;

    case State::Csi:
      if (b == 0x1B) {
        state_ = State::Esc;
        len_ = 0;
        return;
      }
      if (b < 0x20 || b >= 0x7F) {  // not part of a sequence: drop what was read, take the byte
        EndSequence();
        if (b < 0x20 || b == 0x7F) Ground(b, sink);
        return;
      }
      if (len_ == 0 && b == 'M') {
        state_ = State::X10;
        return;
      }
      if (len_ == 0 && b == '[') {
        state_ = State::LinuxFn;
        return;
      }
      if (b >= 0x40) {
        FinishCsi(b, sink);
        return;
      }
      // rxvt ends shifted keys with '$', otherwise an intermediate byte; replies that would use it
      // carry a private marker and are never asked for.
      if (b == '$' && (len_ == 0 || seq_[0] < 0x3C)) {
        FinishCsi(b, sink);
        return;
      }
      if (len_ == kMaxSeq) {
        state_ = State::CsiSkip;
        return;
      }
      seq_[len_++] = b;
      return;

    case State::CsiSkip:  // an overlong sequence: read up to its end and drop it
      if (b == 0x1B) {
        state_ = State::Esc;
        len_ = 0;
        return;
      }
      if (b < 0x20 || b >= 0x7F) {
        EndSequence();
        if (b < 0x20 || b == 0x7F) Ground(b, sink);
        return;
      }
      if (b >= 0x40) EndSequence();
      return;

    case State::Ss3:
      if (b == 0x1B) {
        state_ = State::Esc;
        len_ = 0;
        return;
      }
      if ((b >= '0' && b <= '9') || b == ';') {
        if (len_ == kMaxSeq) {
          state_ = State::CsiSkip;
          return;
        }
        seq_[len_++] = b;
        return;
      }
      if (b >= 0x40 && b < 0x7F) {
        FinishSs3(b, sink);
        return;
      }
      EndSequence();
      if (b < 0x20 || b == 0x7F) Ground(b, sink);
      return;

    case State::LinuxFn:  // ESC [ [ A..E: F1-F5 of the Linux console
      if (b == 0x1B) {
        state_ = State::Esc;
        len_ = 0;
        return;
      }
      EndSequence();
      if (b >= 'A' && b <= 'E')
        SendKey(sink, static_cast<Key>(kF1 + (b - 'A')), 0);
      else if (b < 0x20 || b == 0x7F)
        Ground(b, sink);
      return;

    case State::X10:  // ESC [ M and three raw bytes: button, column, row, each + 32
      seq_[len_++] = b;
      if (len_ < 3) return;
      {
        MouseReport r;
        int cb = seq_[0] - 32;
        r.x = seq_[1] - 33;
        r.y = seq_[2] - 33;
        EndSequence();
        if (cb < 0 || r.x < 0 || r.y < 0) return;
        r.button = cb & 3;
        r.motion = (cb & 32) != 0;
        r.wheel = (cb & (64 | 128)) != 0;
        r.release = !r.motion && !r.wheel && r.button == 3;
        sink.OnMouse(r);
      }
      return;
  }
}

void TermDecoder::Ground(std::uint8_t b, InputSink& sink) {
  if (b == 0x1B) {
    state_ = State::Esc;
    len_ = 0;
    return;
  }
  if (b < 0x20 || b == 0x7F) {
    SendControl(sink, b);
    return;
  }
  if (b < 0x80) {
    sink.OnKey(false, b);
    return;
  }
  if (eight_bit_ != nullptr) {
    if (eight_bit_[b - 0x80] >= 32) sink.OnKey(false, eight_bit_[b - 0x80]);
    return;
  }
  if ((b & 0xE0) == 0xC0) {
    utf8_code_ = b & 0x1F;
    utf8_left_ = 1;
    utf8_min_ = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    utf8_code_ = b & 0x0F;
    utf8_left_ = 2;
    utf8_min_ = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    utf8_code_ = b & 0x07;
    utf8_left_ = 3;
    utf8_min_ = 0x10000;
  } else
    return;  // a stray continuation byte or an invalid lead byte
  state_ = State::Utf8;
}

void TermDecoder::ParseParams() {
  param_count_ = 0;
  int value = -1;  // -1: the parameter is empty
  bool sub = false;
  for (int i = 0; i < len_; ++i) {
    std::uint8_t b = seq_[i];
    if (b >= '0' && b <= '9') {
      if (value < 0) value = 0;
      if (value < 100000) value = value * 10 + (b - '0');
    } else if (b == ';' || b == ':') {
      // Only the first value of a group is kept; sub-parameters after ':' are not looked at.
      if (!sub && param_count_ < kMaxParams) params_[param_count_++] = value;
      sub = b == ':';
      value = -1;
    }
  }
  if (!sub && param_count_ < kMaxParams) params_[param_count_++] = value;
}

void TermDecoder::FinishCsi(std::uint8_t final_byte, InputSink& sink) {
  // What stands before the final byte: an optional private marker, parameters, intermediates.
  std::uint8_t marker = 0;
  bool intermediate = false;
  for (int i = 0; i < len_; ++i) {
    std::uint8_t b = seq_[i];
    if (b >= 0x3C && b <= 0x3F) {
      if (i == 0)
        marker = b;
      else {
        EndSequence();
        return;
      }  // malformed
    } else if (b >= 0x20 && b <= 0x2F) {
      intermediate = true;
    } else if (intermediate) {
      EndSequence();
      return;
    }
  }
  if (marker != 0) {
    // Only SGR mouse reports are taken from private sequences (replies are not asked for).
    if (marker == '<' && !intermediate && (final_byte == 'M' || final_byte == 'm')) {
      // skip the marker
      std::memmove(seq_, seq_ + 1, static_cast<std::size_t>(len_ - 1));
      --len_;
      ParseParams();
      EndSequence();
      if (param_count_ < 3 || params_[0] < 0 || params_[1] < 1 || params_[2] < 1) return;
      MouseReport r;
      int cb = params_[0];
      r.x = params_[1] - 1;
      r.y = params_[2] - 1;
      r.button = cb & 3;
      r.motion = (cb & 32) != 0;
      r.wheel = (cb & (64 | 128)) != 0;
      r.release = final_byte == 'm' && !r.wheel;
      sink.OnMouse(r);
      return;
    }
    EndSequence();
    return;
  }
  if (intermediate) {
    EndSequence();
    return;
  }
  ParseParams();
  EndSequence();
  auto param = [this](int i, int fallback) { return i < param_count_ && params_[i] >= 0 ? params_[i] : fallback; };
  int mods = ModBits(param(1, 1));
  if (final_byte >= 'a' && final_byte <= 'd') {
    if (param_count_ == 1 && params_[0] < 0) SendKey(sink, kRxvtArrows[final_byte - 'a'], kShift);
    return;
  }
  if (SendLetterKey(sink, final_byte, mods)) return;
  switch (final_byte) {
    case 'Z': sink.OnKey(true, kShiftTabScan); return;
    case 'u': SendCharWithMods(sink, param(0, 0), mods); return;
    case '~':
    case '^':
    case '$':
    case '@': break;
    default: return;  // focus reports, unknown keys
  }
  int code = param(0, 0);
  if (final_byte == '^')
    mods |= kCtrl;
  else if (final_byte == '$')
    mods |= kShift;
  else if (final_byte == '@')
    mods |= kCtrl | kShift;
  if (code == 27) {  // modifyOtherKeys: CSI 27 ; mods ; char ~
    SendCharWithMods(sink, param(2, 0), mods);
    return;
  }
  Key key;
  switch (code) {
    case 1:
    case 7: key = kHome; break;
    case 2: key = kIns; break;
    case 3: key = kDel; break;
    case 4:
    case 8: key = kEnd; break;
    case 5: key = kPgUp; break;
    case 6: key = kPgDn; break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: key = static_cast<Key>(kF1 + (code - 11)); break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: key = static_cast<Key>(kF6 + (code - 17)); break;
    case 23:
    case 24:
      if (flavour_ == KeyFlavour::Vt220) {  // F11/F12 there are Shift-F1/Shift-F2
        key = static_cast<Key>(kF1 + (code - 23));
        mods |= kShift;
      } else {
        key = static_cast<Key>(kF11 + (code - 23));
      }
      break;
    // F13-F20 of the VT220 convention: Shift-F3 to Shift-F10.
    case 25:
    case 26:
      key = static_cast<Key>(kF3 + (code - 25));
      mods |= kShift;
      break;
    case 28:
    case 29:
      key = static_cast<Key>(kF5 + (code - 28));
      mods |= kShift;
      break;
    case 31:
    case 32:
    case 33:
    case 34:
      key = static_cast<Key>(kF7 + (code - 31));
      mods |= kShift;
      break;
    default: return;  // paste brackets and keys the PC does not have
  }
  SendKey(sink, key, mods);
}

void TermDecoder::FinishSs3(std::uint8_t final_byte, InputSink& sink) {
  ParseParams();
  EndSequence();
  // ESC O 2 P and ESC O 1;2 P: the modifier stands in the last parameter.
  int last = param_count_ > 0 ? params_[param_count_ - 1] : -1;
  int mods = ModBits(last < 0 ? 1 : last);
  if (final_byte >= 'a' && final_byte <= 'd') {
    if (param_count_ == 1 && last < 0) SendKey(sink, kRxvtArrows[final_byte - 'a'], kCtrl);
    return;
  }
  if (SendLetterKey(sink, final_byte, mods)) return;
  switch (final_byte) {
    case 'M': sink.OnKey(false, 13); return;  // keypad Enter
    case 'I': sink.OnKey(false, 9); return;
    case 'X': sink.OnKey(false, '='); return;
    default: break;
  }
  // The keypad in application mode: ESC O j .. y are * + , - . / 0 .. 9.
  if (final_byte >= 'j' && final_byte <= 'y') {
    static constexpr char kKeypad[] = "*+,-./0123456789";
    sink.OnKey(false, static_cast<std::uint8_t>(kKeypad[final_byte - 'j']));
  }
}

// ---- MouseTracker ----

void MouseTracker::Press(int button) {
  Button& b = buttons_[button];
  b.held = true;
  b.unseen = true;
  b.latched = false;
}

void MouseTracker::Release(int button, std::uint64_t now_ms) {
  Button& b = buttons_[button];
  if (!b.held) return;
  b.held = false;
  b.latched = b.unseen;  // a press no read saw stays visible for a moment
  b.unseen = false;
  b.released_ms = now_ms;
}

void MouseTracker::ReleaseAll(std::uint64_t now_ms) {
  for (int i = 0; i < 3; ++i) Release(i, now_ms);
}

// Terminal buttons 0, 1, 2 are left, middle, right; the tracker keeps them in that order.
void MouseTracker::OnReport(const MouseReport& r, int origin_x, int origin_y, std::uint64_t now_ms) {
  int col = r.x - origin_x;
  int row = r.y - origin_y;
  col_ = col < 0 ? 0 : col >= kScreenColumns ? kScreenColumns - 1 : col;
  row_ = row < 0 ? 0 : row >= kScreenRows ? kScreenRows - 1 : row;
  if (r.wheel) return;
  if (r.motion) {
    if (r.button == 3) {
      ReleaseAll(now_ms);  // a move without buttons: a release was missed
    } else if (!buttons_[r.button].held) {
      Press(r.button);
    }
    return;
  }
  if (r.release) {
    if (r.button == 3)
      ReleaseAll(now_ms);  // X10 does not say which
    else
      Release(r.button, now_ms);
    return;
  }
  if (r.button < 3) Press(r.button);
}

MouseSample MouseTracker::Read(std::uint64_t now_ms, bool* changed) {
  bool down[3];
  for (int i = 0; i < 3; ++i) {
    Button& b = buttons_[i];
    if (b.latched && now_ms > b.released_ms + kClickHoldMs) b.latched = false;  // too late: gone
    down[i] = b.held || b.latched;
    b.unseen = false;
    b.latched = false;
  }
  MouseSample s;
  s.left = down[0];
  s.middle = down[1];
  s.right = down[2];
  s.col = col_;
  s.row = row_;
  if (changed != nullptr) {
    *changed = s.left != last_.left || s.middle != last_.middle || s.right != last_.right || s.col != last_.col ||
               s.row != last_.row;
  }
  last_ = s;
  return s;
}

bool MouseTracker::News() const {
  if (col_ != last_.col || row_ != last_.row) return true;
  const bool shown[3] = {last_.left, last_.middle, last_.right};
  for (int i = 0; i < 3; ++i) {
    const Button& b = buttons_[i];
    if (b.latched || b.unseen || b.held != shown[i]) return true;
  }
  return false;
}

void MouseTracker::MoveTo(int col, int row) {
  col_ = col < 0 ? 0 : col >= kScreenColumns ? kScreenColumns - 1 : col;
  row_ = row < 0 ? 0 : row >= kScreenRows ? kScreenRows - 1 : row;
}
