// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzing the terminal decoder. The first input byte picks the mode:
// even: raw bytes cut into reads at random points; the decoder must not crash or hang, must settle
//       after the Esc timeout and must then read a typed character as itself;
// odd:  a random mix of real key sequences, mouse reports, text and sequences that are no keys,
//       cut into reads at random points, some of them read late; exactly the keys of the real
//       sequences must come out, so that no byte of a sequence is ever typed as text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pc/term_input.h"

namespace {

struct Recorder : InputSink {
  std::string keys;
  std::size_t mice = 0;
  void OnKey(bool extended, std::uint8_t code) override {
    if (extended) keys += '\0';
    keys += static_cast<char>(code);
  }
  void OnMouse(const MouseReport&) override { ++mice; }
};

struct Token {
  const char* bytes;
  std::size_t size;  // 0: strlen
  const char* keys;
  std::size_t key_size;
  bool mouse;
  bool needs_pause;  // only a pause ends it
};

#define T(b, k) \
  { b, sizeof(b) - 1, k, sizeof(k) - 1, false, false }
#define M(b) \
  { b, sizeof(b) - 1, "", 0, true, false }
#define P(b, k) \
  { b, sizeof(b) - 1, k, sizeof(k) - 1, false, true }

const Token kTokens[] = {
    T("a", "a"),
    T("Z", "Z"),
    T("[", "["),
    T("O", "O"),
    T("~", "~"),
    T("1", "1"),
    T(";", ";"),
    T("\r", "\r"),
    T("\x7f", "\x08"),
    T("\xC3\xA4", "\x84"),
    T("\xE2\x82\xAC", ""),
    T("\x1b[A", "\0\x48"),
    T("\x1bOP", "\0\x3b"),
    T("\x1b[1;2P", "\0\x54"),
    T("\x1b[21;5~", "\0\x67"),
    T("\x1b[15~", "\0\x3f"),
    T("\x1b[[A", "\0\x3b"),
    T("\x1bO2P", "\0\x54"),
    T("\x1b[Z", "\0\x0f"),
    T("\x1b[3~", "\0\x53"),
    T("\x1b[1;5H", "\0\x77"),
    T("\x1bx", "\0\x2d"),
    T("\x1b\x1b[B", "\x1b\0\x50"),
    T("\x1b[9;2u", "\0\x0f"),
    T("\x1b[27;5;97~", "\x01"),
    // No keys.
    T("\x1b[99~", ""),
    T("\x1b[?1;2c", ""),
    T("\x1b[I", ""),
    T("\x1b[200~", ""),
    T("\x1bOz", ""),
    T("\x1b[1 q", ""),
    T("\x1b[5;5z", ""),
    // Mouse reports.
    M("\x1b[<0;10;5M"),
    M("\x1b[<0;10;5m"),
    M("\x1b[<35;80;25M"),
    M("\x1b[<64;1;1M"),
    M("\x1b[M !!"),
    M("\x1b[M#\xff\xff"),
    // Only a pause ends these.
    P("\x1b", "\x1b"),
    P("\x1b[", ""),
    P("\x1b[1;", ""),
    P("\x1bO", ""),
    P("\x1b[<0;1", ""),
    P("\x1b[M!", ""),
    P("\xC3", ""),
    P("\xF0\x9F\x98", ""),
};
constexpr std::size_t kTokenCount = sizeof kTokens / sizeof kTokens[0];

class Bytes {
 public:
  Bytes(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
  bool empty() const { return i_ >= n_; }
  std::uint8_t next() { return i_ < n_ ? d_[i_++] : 0; }

 private:
  const std::uint8_t* d_;
  std::size_t n_, i_ = 0;
};

void Check(bool ok, const char* what) {
  if (!ok) {
    __builtin_printf("decoder fault: %s\n", what);
    std::abort();
  }
}

void RawMode(Bytes& in) {
  TermDecoder d;
  d.SetFlavour(in.next() & 1 ? KeyFlavour::Vt220 : KeyFlavour::Xterm);
  Recorder r;
  std::uint64_t t = 1000;
  std::uint8_t buf[64];
  while (!in.empty()) {
    std::size_t len = in.next() % sizeof buf;
    for (std::size_t i = 0; i < len; ++i) buf[i] = in.next();
    t += in.next() % 40;
    d.Feed(buf, len, t, r);
    if (in.next() & 1) d.Tick(t, r);
  }
  t += TermDecoder::kEscTimeoutMs;
  d.Tick(t, r);
  Check(!d.Pending(), "still holding bytes after the timeout");
  r.keys.clear();
  const std::uint8_t z = 'z';
  d.Feed(&z, 1, t + 1, r);
  Check(r.keys == "z", "a typed character after garbage is not itself");
}

void TokenMode(Bytes& in) {
  std::string stream, expected;
  std::size_t mice = 0;
  // Pause points: positions in stream after which time runs past the timeout.
  std::size_t pauses[256];
  std::size_t n_pauses = 0;
  int count = in.next() % 40;
  for (int i = 0; i < count && !in.empty(); ++i) {
    const Token& tok = kTokens[in.next() % kTokenCount];
    stream.append(tok.bytes, tok.size);
    expected.append(tok.keys, tok.key_size);
    if (tok.mouse) ++mice;
    if (tok.needs_pause && n_pauses < 256) pauses[n_pauses++] = stream.size();
  }
  TermDecoder d;
  Recorder r;
  std::uint64_t t = 1000;
  std::size_t pos = 0, next_pause = 0;
  while (pos < stream.size()) {
    std::size_t len = 1 + in.next() % 12;
    std::size_t end = pos + len < stream.size() ? pos + len : stream.size();
    if (next_pause < n_pauses && pauses[next_pause] < end) end = pauses[next_pause];
    if (end > pos) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data() + pos);
      if (in.next() % 4 == 0) {
        // The reader was away: the bytes came within the burst but are read much later.
        std::uint64_t read_at = t + in.next() % 200;
        d.Feed(bytes, end - pos, read_at, r, t);
        t = read_at;
      } else {
        d.Feed(bytes, end - pos, t, r);
      }
      pos = end;
    }
    if (next_pause < n_pauses && pauses[next_pause] == pos) {
      ++next_pause;
      t += TermDecoder::kEscTimeoutMs + in.next() % 50;
      if (in.next() & 1) d.Tick(t, r);  // or the next bytes notice the silence themselves
    } else {
      t += in.next() % 10;  // within a burst: always well inside the timeout
    }
  }
  d.Tick(t + TermDecoder::kEscTimeoutMs, r);
  Check(r.keys == expected, "keys differ from the sequences sent");
  Check(r.mice == mice, "mouse reports lost or invented");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Bytes in(data + 1, size - 1);
  if (data[0] & 1)
    TokenMode(in);
  else
    RawMode(in);
  return 0;
}
