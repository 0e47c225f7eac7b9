// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "support/test_host.h"
#include "training/matching.h"

namespace {

TEST(MatchStringUtils, ReplaceAllHalvesARunOfBlanksRoundingUp) {
  for (int n = 1; n <= 9; ++n) {
    std::string text = Cat("a", std::string(static_cast<std::size_t>(n), ' '), "b");
    Str s(text);
    ReplaceAll("  ", " ", s);
    EXPECT_EQ(std::string(s.view()), Cat("a", std::string(static_cast<std::size_t>((n + 1) / 2), ' '), "b")) << n;
  }
}

TEST(MatchStringUtils, ReplaceAllRescansAReplacementFromItsSecondCharacter) {
  // "aaa": the replacement "ba" and the following "a" form a new "aa" that is found.
  Str s = "aaa";
  ReplaceAll("aa", "ba", s);
  EXPECT_EQ(s, "bba");
  // A new match that begins at the first character of the replacement is not seen.
  s = "aabb";
  ReplaceAll("ab", "a", s);
  EXPECT_EQ(s, "aab");
}

TEST(MatchStringUtils, ReplaceAllEdges) {
  struct Case {
    std::string_view replaced, by, text, result;
  } cases[] = {
      {"abc", "x", "ab", "ab"},  // longer than the text
      {"ab", "xyz", "ab", "xyz"},  // the whole text
      {"ab", "x", "abcab", "xcx"},  // at both ends
      {"you ", "ye ", "you you", "ye you"},  // the last one lacks its blank
      {"x", "y", "", ""},
  };
  for (const auto& c : cases) {
    Str s = c.text;
    ReplaceAll(c.replaced, c.by, s);
    EXPECT_EQ(s, c.result) << c.replaced << " in " << c.text;
  }
}

TEST(MatchStringUtils, ReplaceAllStopsAtTheCapacity) {
  // A replacement that keeps creating a new match grows the text until it is full.
  Str s = "ab";
  ReplaceAll("ab", "aab", s);
  EXPECT_EQ(s.size(), Str::capacity());
  EXPECT_EQ(s.view().find('b'), std::string_view::npos);
}

TEST(MatchStringUtils, RemoveAll) {
  struct Case {
    std::string_view pattern, text, result;
  } cases[] = {
      {"-", "E-Mail-Adresse", "EMailAdresse"},
      {"-", "---", ""},
      {"-", "Haus", "Haus"},
      {"(", "(a(b", "ab"},
      {"ab", "xabyab", "xy"},
      {"«"_cp, "«Hallo»"_cp, "Hallo»"_cp},
  };
  for (const auto& c : cases) {
    Str s = c.text;
    RemoveAll(c.pattern, s);
    EXPECT_EQ(s, c.result) << c.pattern << " in " << c.text;
  }
}

TEST(MatchStringUtils, ContainsAnyOf) {
  EXPECT_FALSE(ContainsAnyOf("", ",/;"));
  EXPECT_FALSE(ContainsAnyOf("a,b", ""));
  EXPECT_FALSE(ContainsAnyOf("Haus", PartSeparators));
  EXPECT_TRUE(ContainsAnyOf("Haus}", PartSeparators));
  EXPECT_TRUE(ContainsAnyOf("Hallo»"_cp, StrippedCharacters));
  EXPECT_FALSE(ContainsAnyOf("Hallo╗"_cp, StrippedCharacters));
  EXPECT_TRUE(ContainsAnyOf("a\\b", StrippedCharacters));
  EXPECT_FALSE(ContainsAnyOf("don't-ok", StrippedCharacters));
}

std::string Describe(const PartList& parts) {
  std::string s;
  for (const auto& p : parts.part) s += Cat("[", Utf8(p.view()), "]");
  return s;
}

// The parts a split leaves, up to the first empty one.
std::string NonEmptyParts(const PartList& parts) {
  std::string s;
  for (const auto& p : parts.part) {
    if (p.empty()) break;
    if (!s.empty()) s += "|";
    s += std::string(p.view());
  }
  return s;
}

TEST(MatchStringUtils, SplitIntoParts) {
  struct Case {
    std::string_view text, parts;
  } cases[] = {
      {"Haus, Gebäude"_cp, "Haus|Gebäude"_cp},
      {"a/b;c", "a|b|c"},
      {",,a,,b", "a|b"},  // empty parts do not count
      {"sich (etwas) merken", "sich merken"},  // bracketed text is left out of the part
      {"sich [etwas] merken", "sich merken"},
      {"{etwas} merken, behalten", " merken|behalten"},
      {"Haus(alt", "Haus"},  // no closing bracket: the rest is dropped
      {"Haus)alt, Hof", "Haus"},  // a stray closing bracket drops the rest too
  };
  for (const auto& c : cases) {
    PartList parts;
    SplitIntoParts(c.text, parts);
    EXPECT_EQ(NonEmptyParts(parts), c.parts) << c.text << " -> " << Describe(parts);
  }
}

TEST(MatchStringUtils, SplitIntoPartsKeeps24PartsOf48Characters) {
  PartList parts;
  SplitIntoParts("a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z", parts);
  EXPECT_EQ(parts.part[23], "x");
  for (const auto& p : parts.part) EXPECT_NE(p, "y");

  std::string longPart = std::string(60, 'q') + ",b";
  SplitIntoParts(Str(longPart), parts);
  EXPECT_EQ(parts.part[0], std::string_view(std::string(48, 'q')));
  EXPECT_EQ(parts.part[1], "b");
}

}  // namespace
