// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 437 byte strings of fixed capacity, and the code page itself.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The Unicode character each code page 437 byte is drawn as. Byte 0 is a blank.
// clang-format off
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
// clang-format on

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

// Writes the UTF-8 form of a Unicode character (at most U+10FFFF) to out, at most 4 bytes;
// returns the count.
constexpr int EncodeUtf8(char32_t c, char* out) {
  assert(c <= 0x10FFFF);
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Appends the UTF-8 form of one code page 437 byte to out (at most 3 bytes); returns the count.
constexpr int Cp437ToUtf8(std::uint8_t byte, char* out) {
  char32_t c = kCp437Unicode[byte];
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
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

// ---- text in files: UTF-8 and Windows-1252 to code page 437 and back ----
//
// In a file's text the bytes below 128 are ASCII, control characters included; the glyphs the
// screen draws for bytes 1-31 and 127 are not characters of a text.

// The length of the UTF-8 sequence a byte begins: 1 to 4, or 0 for a byte that begins none.
constexpr int Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes the UTF-8 sequence at s[i] into c and moves i behind it. A malformed, overlong,
// surrogate or cut-off sequence gives false, and i moves one byte on. i must lie within s.
constexpr bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& c) {
  assert(i < s.size());
  auto b = static_cast<unsigned char>(s[i]);
  const std::size_t len = static_cast<std::size_t>(Utf8SequenceLength(b));
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (len == 0 || i + len > s.size()) {
    ++i;
    return false;
  }
  c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    c = (c << 6) | (t & 0x3F);
  }
  if (c < kLeast[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += len;
  return true;
}

// The Unicode character of a Windows-1252 byte; U+FFFD for the five bytes the code page leaves out.
constexpr char32_t Windows1252ToUnicode(std::uint8_t b) {
  constexpr char16_t kHigh[32] = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
  };
  return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
}

// Standard transliterations of characters code page 437 lacks, as far as lessons meet them.
struct Transliteration {
  char32_t from;
  const char* to;
};
// clang-format off
inline constexpr Transliteration kTransliterations[] = {
    {U'\u0152', "OE"}, {U'\u0153', "oe"}, {U'\u2018', "'"},  {U'\u2019', "'"},   {U'\u201A', "'"},
    {U'\u201B', "'"},  {U'\u2032', "'"},  {U'\u00B4', "'"},  {U'\u201C', "\""},  {U'\u201D', "\""},
    {U'\u201E', "\""}, {U'\u201F', "\""}, {U'\u2033', "\""}, {U'\u2039', "<"},   {U'\u203A', ">"},
    {U'\u2010', "-"},  {U'\u2011', "-"},  {U'\u2012', "-"},  {U'\u2013', "-"},   {U'\u2014', "-"},
    {U'\u2212', "-"},  {U'\u2026', "..."}, {U'\u20AC', "EUR"}, {U'\u2122', "(TM)"}, {U'\u00A9', "(C)"},
    {U'\u00AE', "(R)"}, {U'\u00D7', "x"}, {U'\u02C6', "^"},  {U'\u02DC', "~"},   {U'\u2022', "*"},
    {U'\u00C0', "A"},  {U'\u00C1', "A"},  {U'\u00C2', "A"},  {U'\u00C3', "A"},   {U'\u00C8', "E"},
    {U'\u00CA', "E"},  {U'\u00CB', "E"},  {U'\u00CC', "I"},  {U'\u00CD', "I"},   {U'\u00CE', "I"},
    {U'\u00CF', "I"},  {U'\u00D2', "O"},  {U'\u00D3', "O"},  {U'\u00D4', "O"},   {U'\u00D5', "O"},
    {U'\u00D8', "O"},  {U'\u00D9', "U"},  {U'\u00DA', "U"},  {U'\u00DB', "U"},   {U'\u00DD', "Y"},
    {U'\u0178', "Y"},  {U'\u00E3', "a"},  {U'\u00F5', "o"},  {U'\u00F8', "o"},   {U'\u00FD', "y"},
    {U'\u0160', "S"},  {U'\u0161', "s"},  {U'\u017D', "Z"},  {U'\u017E', "z"},   {U'\u1E9E', "SS"},
    {U'\u03B2', "\xE1"}, {U'\uFB01', "fi"}, {U'\uFB02', "fl"}, {U'\u00B3', "3"},  {U'\u00B9', "1"},
    {U'\u00BE', "3/4"},
};
// clang-format on

// The code page 437 form of one character of a text: its own byte where the code page has it,
// else a standard transliteration (œ -> oe), else "?". exact tells whether it kept its form.
struct Cp437Form {
  char bytes[4] = {};  // a transliteration of up to four characters ("(TM)")
  std::uint8_t len = 0;
  bool exact = false;
};
constexpr Cp437Form TextCharToCp437(char32_t c) {
  Cp437Form f;
  if (c < 0x80) {
    f.bytes[0] = static_cast<char>(c);
    f.len = 1;
    f.exact = true;
    return f;
  }
  for (int i = 128; i < 256; ++i) {
    if (kCp437Unicode[i] == c) {
      f.bytes[0] = static_cast<char>(i);
      f.len = 1;
      f.exact = true;
      return f;
    }
  }
  for (const Transliteration& t : kTransliterations) {
    if (t.from != c) continue;
    for (const char* p = t.to; *p != '\0' && f.len < sizeof f.bytes; ++p) f.bytes[f.len++] = *p;
    return f;
  }
  f.bytes[0] = '?';
  f.len = 1;
  return f;
}

// Appends the UTF-8 form of one code page 437 byte of a text (ASCII as itself) to out, at most
// 3 bytes; returns the count.
constexpr int Cp437TextToUtf8(std::uint8_t byte, char* out) {
  if (byte < 0x80) {
    out[0] = static_cast<char>(byte);
    return 1;
  }
  return Cp437ToUtf8(byte, out);
}

// True when every sequence of the bytes is proper UTF-8; multibyte tells whether one of them
// is longer than one byte.
constexpr bool IsValidUtf8(std::string_view s, bool& multibyte) {
  multibyte = false;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t at = i;
    char32_t c = 0;
    if (!DecodeUtf8(s, i, c)) return false;
    multibyte |= i - at > 1;
  }
  return true;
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
  constexpr Text(const Text<M>& o) {
    assign(o.view());
  }  // NOLINT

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

  // 0-based access within the capacity (cells behind the length hold whatever was there).
  constexpr char operator[](std::size_t i) const {
    assert(i < N);
    return buf_[i];
  }
  constexpr char& operator[](std::size_t i) {
    assert(i < N);
    return buf_[i];
  }
  constexpr std::uint8_t byte(std::size_t i) const {
    assert(i < N);
    return static_cast<std::uint8_t>(buf_[i]);
  }
  // The last character; the text must not be empty.
  constexpr char back() const {
    assert(len_ > 0);
    return buf_[len_ - 1];
  }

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
  constexpr Text& operator+=(const Text<M>& o) {
    return *this += o.view();
  }
  constexpr void push_back(char c) { *this += c; }
  constexpr void pop_back() {
    if (len_ > 0) --len_;
  }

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
    if (count == 0) return;  // also keeps GCC 12's vectoriser from seeing a copy onto itself
    std::copy(buf_ + pos + count, buf_ + len_, buf_ + pos);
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
  friend constexpr bool operator==(const Text& a, const Text<M>& b) {
    return a.view() == b.view();
  }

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
  const std::string_view text(lit.s, end);
  while (i < end) {
    char32_t c = 0;
    if (!DecodeUtf8(text, i, c)) throw "the literal is no proper UTF-8";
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
