// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-8 encoder of platform/text.h, against the decoder and the byte forms at each length.
#include "pc/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Encoded(char32_t c) {
  char buf[4];
  return std::string(buf, static_cast<std::size_t>(EncodeUtf8(c, buf)));
}

TEST(Utf8Encoder, EachLengthAndItsBoundaries) {
  struct Case {
    char32_t c;
    std::string bytes;
  } cases[] = {
      {U'\0', std::string(1, '\0')},
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {U'ä', "\xC3\xA4"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {U'■', "\xE2\x96\xA0"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<unsigned>(k.c));
    EXPECT_EQ(Encoded(k.c), k.bytes);
    std::size_t i = 0;
    char32_t back = 0;
    EXPECT_TRUE(DecodeUtf8(k.bytes, i, back));
    EXPECT_EQ(back, k.c);
    EXPECT_EQ(i, k.bytes.size());
  }
}

// Every code page 437 character comes back through the decoder as itself.
TEST(Utf8Encoder, CodePageRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    char buf[3];
    std::string s(buf, static_cast<std::size_t>(Cp437ToUtf8(static_cast<std::uint8_t>(b), buf)));
    EXPECT_EQ(s, Encoded(kCp437Unicode[b])) << b;
    std::size_t i = 0;
    char32_t c = 0;
    ASSERT_TRUE(DecodeUtf8(s, i, c)) << b;
    EXPECT_EQ(c, kCp437Unicode[b]) << b;
  }
}

}  // namespace
