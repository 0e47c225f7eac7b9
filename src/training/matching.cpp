// SPDX-License-Identifier: GPL-3.0-or-later
#include "training/matching.h"

#include "screen/attrs.h"
#include "screen/mouse.h"
#include "screen/screen.h"

namespace {

// Decides whether a typed answer counts as the stored one. MatchAnswer takes a literal match at
// once; otherwise it puts a copy of the stored text and the answer itself through the same
// NormaliseForMatch and compares again. If they still differ, PartsMatch splits both into
// alternatives, first without the bracketed text and then, through PartsMatchIgnoringBrackets,
// with it kept. The language rules edit the text in place, each on what the one before left, so
// their order is part of the result.
template <std::size_t N>
void StripLeadingBlanks(Text<N>& s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  s.erase(0, n);
}

template <std::size_t N>
void StripTrailingBlanks(Text<N>& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

bool StartsWith(const Str& s, std::string_view prefix) { return s.view().substr(0, prefix.size()) == prefix; }

// Only A-Z: accented capitals keep their case here.
void FoldFirstLetter(Str& s) {
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] + 32);
}

void FoldWhole(Str& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char& c = s[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
    else if (c == '\x8E')
      c = '\x84';  // Ä -> ä
    else if (c == '\x99')
      c = '\x94';  // Ö -> ö
    else if (c == '\x9A')
      c = '\x81';  // Ü -> ü
  }
}

// Each pass halves a run of blanks, rounding up, so times limits the run that ends as one blank:
// two passes manage 4 blanks, three manage 8, while 9 go to 5, 3 and 2.
void CollapseBlanks(Str& s, int times) {
  for (int i = 0; i < times; ++i) ReplaceAll("  ", " ", s);
}

// Deletes prefix when s begins with it and is longer than minLength, then strips leading blanks.
bool DropPrefix(Str& s, std::string_view prefix, std::size_t minLength) {
  if (!StartsWith(s, prefix) || s.size() <= minLength) return false;
  s.erase(0, prefix.size());
  StripLeadingBlanks(s);
  return true;
}

void ApplyTable(const Equivalence* rows, std::size_t count, Str& s) {
  for (std::size_t i = 0; i < count; ++i) ReplaceAll(rows[i].replaced, rows[i].by, s);
}

void EnglishRules(Str& s) {
  // With the added blank a text that is only an article stays: "the" becomes "the ", whose 4
  // characters are not more than minLength. NormaliseForMatch strips the blank at its end.
  s += ' ';
  DropPrefix(s, "to ", 3);
  DropPrefix(s, "2 ", 2);
  DropPrefix(s, "the ", 4);
  DropPrefix(s, "a ", 2);
  if (s.size() > 2) ApplyTable(EnglishEquivalences, kEnglishEquivalences, s);
}

bool TakesElision(const Str& s) { return !s.empty() && ElidingInitials.find(s[0]) != std::string_view::npos; }

void FrenchRules(Str& s) {
  // The indefinite article becomes the definite one, so "un livre" and "le livre" meet as "le
  // livre". The forms un(e) and un,e get "le " without the elision test.
  if (DropPrefix(s, "un ", 3)) s.insert(0, TakesElision(s) ? "l'" : "le ");
  if (DropPrefix(s, "une ", 4)) s.insert(0, TakesElision(s) ? "l'" : "la ");
  if (DropPrefix(s, "un(e) ", 6)) s.insert(0, "le ");
  if (DropPrefix(s, "un,e ", 5)) s.insert(0, "le ");
  CollapseBlanks(s, 2);
  ApplyTable(FrenchEquivalences, kFrenchEquivalences, s);
}

void GermanRules(Str& s) {
  // Each article is tested on the text the previous test left.
  DropPrefix(s, "der ", 4);
  DropPrefix(s, "die ", 4);
  DropPrefix(s, "das ", 4);
  DropPrefix(s, "ein ", 4);
  DropPrefix(s, "eine ", 5);
  CollapseBlanks(s, 2);
  RemoveAll("-", s);
  ApplyTable(GermanEquivalences, kGermanEquivalences, s);
}

bool IsClosingBracket(char c) { return ClosingBrackets.find(c) != std::string_view::npos; }

}  // namespace

void ReplaceAll(std::string_view replaced, std::string_view by, Str& s) {
  if (replaced.empty() || replaced.size() > s.size()) return;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.view().substr(i, replaced.size()) == replaced) {
      s.erase(i, replaced.size());
      s.insert(i, by);
    }
  }
}

// Searches from the start after each deletion, so an occurrence formed by the join goes too:
// removing "ab" from "aabb" leaves nothing.
void RemoveAll(std::string_view pattern, Str& s) {
  if (pattern.empty()) return;
  for (std::size_t at = s.find(pattern); at != Str::npos; at = s.find(pattern)) s.erase(at, pattern.size());
}

bool ContainsAnyOf(std::string_view s, std::string_view set) {
  if (s.empty() || set.empty()) return false;
  return s.find_first_of(set) != std::string_view::npos;
}

void NormaliseForMatch(Str& text, int language, Side answerSide) {
  while (ContainsAnyOf(text, StrippedCharacters))
    for (char c : StrippedCharacters) RemoveAll(std::string_view(&c, 1), text);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '`') text[i] = '\'';
  StripLeadingBlanks(text);
  FoldFirstLetter(text);
  CollapseBlanks(text, 3);

  if (answerSide == Side::Foreign && language == kEnglish) {
    EnglishRules(text);
    // Dropping an article can bring a capital to the front: "The House" is "the House" after the
    // first folding, then "House ", and only here "house ".
    FoldFirstLetter(text);
  }
  if (answerSide == Side::Foreign && language == kFrench) FrenchRules(text);
  if (answerSide == Side::German) {
    // Folding comes first because the articles in GermanRules are written in small letters.
    FoldWhole(text);
    GermanRules(text);
  }

  CollapseBlanks(text, 2);
  StripTrailingBlanks(text);
  CollapseBlanks(text, 2);
}

void SplitIntoParts(Str s, PartList& parts) {
  for (auto& p : parts.part) p.clear();
  int k = 0;
  std::size_t i = 0;
  while (!s.empty() && i < s.size()) {
    char c = s[i];
    if (PartSeparators.find(c) == std::string_view::npos) {
      parts.part[k] += c;  // a full part drops the rest
      ++i;
      continue;
    }
    s.erase(0, i + 1);
    // Positions 0 to 2 of PartSeparators are , / ; and the rest are brackets. The first closing
    // bracket of whatever kind ends the skipped text; without one, the rest of s is dropped.
    bool bracket = PartSeparators.find(c) >= 3;
    if (bracket)
      while (!s.empty() && !IsClosingBracket(s[0])) s.erase(0, 1);
    if (!s.empty() && IsClosingBracket(s[0])) {
      // The bracketed text is left out and the part goes on after it.
      s.erase(0, 1);
      s.insert(0, " ");
      StripLeadingBlanks(parts.part[k]);
    } else {
      // A part that is still empty is used again, so "a,,b" gives the parts a and b.
      if (!parts.part[k].empty()) {
        if (k + 1 == kMatchParts) return;  // no room for another part: the rest is ignored
        ++k;
      }
      StripLeadingBlanks(s);
    }
    CollapseBlanks(s, 2);
    StripTrailingBlanks(parts.part[k]);
    i = 0;
  }
}

bool PartsMatch(const Str& answer, const Str& expected) {
  if (answer == expected) return true;
  if (answer.empty()) return false;
  // A separator in the last position lists no alternative.
  if (expected.size() < 2 || !ContainsAnyOf(expected.view().substr(0, expected.size() - 1), PartSeparators))
    return false;

  PartList expectedParts;
  PartList answerParts;
  SplitIntoParts(expected, expectedParts);
  SplitIntoParts(answer, answerParts);
  bool anyNamed = false;
  // SplitIntoParts can leave blanks at the edges: "big , large" gives "big " as its first part.
  for (int i = 0; i < kMatchParts; ++i) {
    StripLeadingBlanks(expectedParts.part[i]);
    StripTrailingBlanks(expectedParts.part[i]);
    StripLeadingBlanks(answerParts.part[i]);
    StripTrailingBlanks(answerParts.part[i]);
    if (!answerParts.part[i].empty()) anyNamed = true;
  }

  // Answer parts that are listed get cleared, so what is left was not listed. With "big, large"
  // expected, "large" passes and "large, small" fails on small. Expected parts stay, so an
  // alternative may be named twice.
  for (int a = 0; a < kMatchParts && !answerParts.part[a].empty(); ++a)
    for (int e = 0; e < kMatchParts && !expectedParts.part[e].empty() && !answerParts.part[a].empty(); ++e)
      if (answerParts.part[a] == expectedParts.part[e]) answerParts.part[a].clear();

  // An answer of separators alone, such as ",", leaves no part to fail below, so it is turned down
  // here.
  if (!anyNamed) return false;
  for (const auto& p : answerParts.part)
    if (!p.empty()) return false;
  return true;
}

// With "colo(u)r" expected, PartsMatch alone compares "colo r"; without the brackets the text
// equals "colour". Copies are used, so the caller's texts keep their brackets.
bool PartsMatchIgnoringBrackets(const Str& answer, const Str& expected) {
  Str a = answer;
  Str e = expected;
  for (std::string_view b : {"(", ")", "[", "]", "{", "}"}) {
    RemoveAll(b, a);
    RemoveAll(b, e);
  }
  return PartsMatch(a, e);
}

MatchVerdict MatchAnswer(std::string_view stored, Str& answer, int language, Side answerSide) {
  if (answer == stored) return MatchVerdict::Right;

  MouseHide();
  WriteAt(29, 10, "processing...", attr::BlinkInverse);
  MouseShow();
  Str expected(stored);
  NormaliseForMatch(expected, language, answerSide);
  NormaliseForMatch(answer, language, answerSide);
  MouseHide();
  FillAt(29, 10, 15, ' ', attr::Inverse);
  MouseShow();

  if (expected == answer) return MatchVerdict::Right;
  if (PartsMatch(answer, expected) || PartsMatchIgnoringBrackets(answer, expected)) return MatchVerdict::Accepted;
  return MatchVerdict::Wrong;
}
