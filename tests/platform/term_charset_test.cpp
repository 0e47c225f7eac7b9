// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's character set when the locale's is not UTF-8: what each code page 437
// character becomes and what each typed byte stands for, through the system's iconv.
#include "platform/term_charset.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

std::string Bytes(const TermGlyph& g) { return std::string(g.bytes, g.len); }

TEST(TermCharsetTest, Utf8AndAsciiLocalesAreWrittenAsUtf8) {
  TermCharset cs;
  for (const char* codeset : {"UTF-8", "utf8", "ANSI_X3.4-1968", "ASCII", ""}) {
    EXPECT_FALSE(BuildTermCharset(codeset, cs)) << codeset;
  }
  EXPECT_FALSE(BuildTermCharset("NO-SUCH-CHARSET-42", cs));
}

// The locale's set as the environment names it; a name without a set (de_DE) is looked up.
TEST(TermCharsetTest, LocaleCodesetFollowsTheEnvironment) {
  const char* vars[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(vars[i]);
    had[i] = v != nullptr;
    if (had[i]) saved[i] = v;
    unsetenv(vars[i]);
  }
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
    std::string codeset;
  } cases[] = {
      {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
      {"C", nullptr, "de_DE.UTF-8", "ANSI_X3.4-1968"},
      {nullptr, nullptr, "de_DE.UTF-8", "UTF-8"},
      {nullptr, "en_US.utf8@euro", "C", "UTF-8"},
      {"", "", "POSIX", "ANSI_X3.4-1968"},
      {nullptr, nullptr, "xx_XX.KOI8-R", "KOI8-R"},  // not installed: the set its name gives
  };
  for (const Case& c : cases) {
    const char* values[] = {c.all, c.ctype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr)
        setenv(vars[i], values[i], 1);
      else
        unsetenv(vars[i]);
    }
    EXPECT_EQ(LocaleCodeset(), c.codeset) << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i])
      setenv(vars[i], saved[i].c_str(), 1);
    else
      unsetenv(vars[i]);
  }
}

TEST(TermCharsetTest, Latin1TextConvertsAndLinesUseTheLineDrawingSet) {
  TermCharset cs;
  ASSERT_TRUE(BuildTermCharset("ISO-8859-1", cs));
  struct Case {
    unsigned char cp437;
    TermGlyph::Kind kind;
    std::string bytes;
  } cases[] = {
      {'A', TermGlyph::Plain, "A"},        {0x94, TermGlyph::Plain, "\xF6"},  // ö
      {0x81, TermGlyph::Plain, "\xFC"},  // ü
      {0xE1, TermGlyph::Plain, "\xDF"},  // ß
      {0x85, TermGlyph::Plain, "\xE0"},  // à
      {218, TermGlyph::LineDrawing, "l"},  // ┌
      {196, TermGlyph::LineDrawing, "q"},  // ─
      {201, TermGlyph::LineDrawing, "l"},  // ╔ as a single corner
      {186, TermGlyph::LineDrawing, "x"},  // ║
      {176, TermGlyph::LineDrawing, "a"},  // ░ as the checkerboard
      {219, TermGlyph::ReverseBlank, " "},  // █
      {220, TermGlyph::ReverseBlank, " "},  // ▄
      {0x01, TermGlyph::Plain, "?"},  // ☺: nothing like it
  };
  for (const Case& c : cases) {
    const TermGlyph& g = cs.out[c.cp437];
    EXPECT_EQ(g.kind, c.kind) << static_cast<int>(c.cp437);
    EXPECT_EQ(Bytes(g), c.bytes) << static_cast<int>(c.cp437);
  }
  // Typed Latin-1 bytes: the umlauts of "schön" and the rest; no-break space has no place.
  EXPECT_EQ(cs.in[0xF6 - 0x80], 0x94);
  EXPECT_EQ(cs.in[0xC4 - 0x80], 0x8E);  // Ä
  EXPECT_EQ(cs.in[0xDF - 0x80], 0xE1);  // ß
  EXPECT_EQ(cs.in[0xE9 - 0x80], 0x82);  // é
  EXPECT_EQ(cs.in[0x85 - 0x80], 0);  // a C1 control
}

TEST(TermCharsetTest, SetsWithBoxCharactersKeepThem) {
  TermCharset cs;
  ASSERT_TRUE(BuildTermCharset("KOI8-R", cs));
  EXPECT_EQ(cs.out[218].kind, TermGlyph::Plain);
  EXPECT_EQ(Bytes(cs.out[218]), "\x82");  // ┌ in KOI8-R
  EXPECT_EQ(cs.out[219].kind, TermGlyph::Plain);
  ASSERT_TRUE(BuildTermCharset("CP1252", cs));
  EXPECT_EQ(Bytes(cs.out[0x94]), "\xF6");
  EXPECT_EQ(cs.out[196].kind, TermGlyph::LineDrawing);
}

TEST(TermCharsetTest, NoticeTextInTheSet) {
  EXPECT_EQ(Utf8ToCodeset("ISO-8859-1", "80 \u00D7 25 vergr\u00F6\u00DFern \u2500"),
            "80 \xD7 25 vergr\xF6\xDF"
            "ern ?");
}

}  // namespace
