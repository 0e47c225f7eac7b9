// Code page 437 byte strings of fixed capacity, and the code page itself.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The Unicode character each code page 437 byte is drawn as. Byte 0 is a blank.
inline constexpr char32_t kCp437Unicode[256] = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The code page 437 byte for a Unicode character, or -1 when the code page has none.
// Control characters below 32 stand for themselves; the glyphs of bytes 1-31 map back too.
constexpr int UnicodeToCp437(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c == U'\u03B2') return 0xE1;  // Greek beta is drawn as the sharp s
  for (int i = 1; i < 256; ++i) {
    if (i == 32) i = 127;
    if (kCp437Unicode[i] == c) return i;
  }
  return -1;
}

// Appends the UTF-8 form of one code page 437 byte to out (at most 3 bytes); returns the count.
constexpr int Cp437ToUtf8(std::uint8_t byte, char* out) {
  char32_t c = kCp437Unicode[byte];
  if (c < 0x80) { out[0] = static_cast<char>(c); return 1; }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

// A length-prefixed byte string with room for N characters (N at most 255).
// Everything that would make it longer is cut off at its capacity.
template <std::size_t N>
class Text {
  static_assert(N >= 1 && N <= 255, "texts hold at most 255 characters");

 public:
  constexpr Text() = default;
  constexpr Text(std::string_view s) { assign(s); }  // NOLINT: implicit by design
  constexpr Text(const char* s) { assign(std::string_view(s)); }  // NOLINT
  template <std::size_t M>
  constexpr Text(const Text<M>& o) { assign(o.view()); }  // NOLINT

  constexpr Text& assign(std::string_view s) {
    len_ = static_cast<std::uint8_t>(s.size() < N ? s.size() : N);
    for (std::size_t i = 0; i < len_; ++i) buf_[i] = s[i];
    return *this;
  }

  static constexpr std::size_t capacity() { return N; }
  constexpr std::size_t size() const { return len_; }
  constexpr std::size_t length() const { return len_; }
  constexpr bool empty() const { return len_ == 0; }
  constexpr void clear() { len_ = 0; }
  constexpr const char* data() const { return buf_; }
  constexpr std::string_view view() const { return std::string_view(buf_, len_); }
  constexpr operator std::string_view() const { return view(); }  // NOLINT

  // 0-based access; no bounds beyond the capacity.
  constexpr char operator[](std::size_t i) const { return buf_[i]; }
  constexpr char& operator[](std::size_t i) { return buf_[i]; }
  constexpr std::uint8_t byte(std::size_t i) const { return static_cast<std::uint8_t>(buf_[i]); }
  constexpr char back() const { return buf_[len_ - 1]; }

  constexpr Text& operator+=(std::string_view s) {
    for (char c : s) {
      if (len_ == N) break;
      buf_[len_++] = c;
    }
    return *this;
  }
  constexpr Text& operator+=(char c) {
    if (len_ < N) buf_[len_++] = c;
    return *this;
  }
  template <std::size_t M>
  constexpr Text& operator+=(const Text<M>& o) { return *this += o.view(); }
  constexpr void push_back(char c) { *this += c; }
  constexpr void pop_back() { if (len_ > 0) --len_; }

  // New length n (cut to the capacity); new cells are filled with fill.
  constexpr void resize(std::size_t n, char fill = ' ') {
    if (n > N) n = N;
    for (std::size_t i = len_; i < n; ++i) buf_[i] = fill;
    len_ = static_cast<std::uint8_t>(n);
  }

  // Deletes count characters from the 0-based position pos (clipped to the text).
  constexpr void erase(std::size_t pos, std::size_t count = 255) {
    if (pos >= len_) return;
    if (count > len_ - pos) count = len_ - pos;
    for (std::size_t i = pos; i + count < len_; ++i) buf_[i] = buf_[i + count];
    len_ = static_cast<std::uint8_t>(len_ - count);
  }

  // Inserts s before the 0-based position pos; what no longer fits is cut off at the end.
  constexpr void insert(std::size_t pos, std::string_view s) {
    if (pos > len_) pos = len_;
    Text tail(view().substr(pos));
    len_ = static_cast<std::uint8_t>(pos);
    *this += s;
    *this += tail.view();
  }

  constexpr Text substr(std::size_t pos, std::size_t count = 255) const {
    if (pos >= len_) return Text();
    return Text(view().substr(pos, count));
  }

  // 0-based position of s, or npos.
  constexpr std::size_t find(std::string_view s, std::size_t from = 0) const { return view().find(s, from); }
  constexpr std::size_t find(char c, std::size_t from = 0) const { return view().find(c, from); }
  static constexpr std::size_t npos = std::string_view::npos;

  friend constexpr bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
  friend constexpr std::strong_ordering operator<=>(const Text& a, std::string_view b) {
    int c = a.view().compare(b);  // unsigned byte order
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }
  template <std::size_t M>
  friend constexpr bool operator==(const Text& a, const Text<M>& b) { return a.view() == b.view(); }

 private:
  std::uint8_t len_ = 0;
  char buf_[N] = {};
};

using Str = Text<255>;

template <std::size_t N>
constexpr Str operator+(const Text<N>& a, std::string_view b) {
  Str r(a);
  r += b;
  return r;
}
template <std::size_t N, std::size_t M>
constexpr Str operator+(const Text<N>& a, const Text<M>& b) {
  Str r(a);
  r += b.view();
  return r;
}
template <std::size_t N>
constexpr Str operator+(const Text<N>& a, char b) {
  Str r(a);
  r += b;
  return r;
}
template <std::size_t N>
constexpr Str operator+(std::string_view a, const Text<N>& b) {
  Str r(a);
  r += b.view();
  return r;
}

namespace cp437_detail {
template <std::size_t N>
struct Utf8Literal {
  char s[N];
  constexpr Utf8Literal(const char (&a)[N]) {  // NOLINT
    for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
  }
};

template <std::size_t N>
struct Converted {
  std::array<char, N> bytes{};
  std::size_t len = 0;
};

template <std::size_t N>
consteval Converted<N> Convert(const Utf8Literal<N>& lit) {
  Converted<N> out;
  std::size_t i = 0;
  const std::size_t end = N - 1;  // the literal's closing NUL
  while (i < end) {
    auto b = static_cast<unsigned char>(lit.s[i]);
    char32_t c;
    int extra;
    if (b < 0x80) { c = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
    else { c = b & 0x07; extra = 3; }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(lit.s[i]) & 0x3F);
    int cp = UnicodeToCp437(c);
    if (cp < 0) throw "character has no code page 437 form";
    out.bytes[out.len++] = static_cast<char>(cp);
  }
  return out;
}

template <Utf8Literal L>
inline constexpr auto kConverted = Convert(L);
}  // namespace cp437_detail

// "Grüße"_cp: the code page 437 bytes of a UTF-8 source literal, checked at compile time.
template <cp437_detail::Utf8Literal L>
constexpr std::string_view operator""_cp() {
  return std::string_view(cp437_detail::kConverted<L>.bytes.data(), cp437_detail::kConverted<L>.len);
}

// Letter case as DOS saw it: only A-Z and a-z have a second case.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}
