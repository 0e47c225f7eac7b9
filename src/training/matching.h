// SPDX-License-Identifier: GPL-3.0-or-later
// Judging a typed quiz answer against the stored side of a vocabulary entry: forgiving about
// form (punctuation, case, articles, contractions, abbreviations, umlaut spellings, number
// words, listed alternatives), strict about content.
#pragma once

#include <cstddef>
#include <string_view>

#include "pc/text.h"
#include "training/training.h"

enum class MatchVerdict { Right, Accepted, Wrong };

// Judges answer against stored (the entry's side as loaded). stored is never changed: it is
// copied and the copy normalised, so every attempt at an entry is judged alike. answer is left
// normalised unless it equals stored literally (then it is Right and untouched).
MatchVerdict MatchAnswer(std::string_view stored, Str& answer, int language, Side answerSide);

// The normalisation of one text in place. The rules never look at the other text, so the stored
// copy and the answer are each normalised on their own.
void NormaliseForMatch(Str& text, int language, Side answerSide);

// ---- string utilities ----

// Replaces replaced by by wherever it starts at a position 1, 2, ... of s, rescanning a
// replacement from its second character on; one call turns a run of n blanks into ceil(n/2).
void ReplaceAll(std::string_view replaced, std::string_view by, Str& s);
// Deletes every occurrence of pattern from s.
void RemoveAll(std::string_view pattern, Str& s);
// True when s and set are both non-empty and some character of s is in set.
bool ContainsAnyOf(std::string_view s, std::string_view set);

// The alternatives of a text: 24 parts of at most 48 characters.
inline constexpr int kMatchParts = 24;
using MatchPart = Text<48>;
struct PartList {
  MatchPart part[kMatchParts];
};
// Splits s (a working copy, consumed) into parts at , / ; and leaves bracketed text out.
void SplitIntoParts(Str s, PartList& parts);
// True when every alternative named in answer is one of the alternatives listed in expected.
bool PartsMatch(const Str& answer, const Str& expected);
// PartsMatch after removing every bracket character (the text between them stays).
bool PartsMatchIgnoringBrackets(const Str& answer, const Str& expected);

// ---- tables ----

struct Equivalence {
  std::string_view replaced;
  std::string_view by;
};

extern const std::string_view StrippedCharacters;  // removed from both texts first
extern const std::string_view PartSeparators;  // , / ; then ( [ { ) ] }
extern const std::string_view ClosingBrackets;  // ) ] }
extern const std::string_view ElidingInitials;  // French initials that take l' instead of le/la
inline constexpr std::size_t kEnglishEquivalences = 86;
inline constexpr std::size_t kFrenchEquivalences = 4;
inline constexpr std::size_t kGermanEquivalences = 25;
extern const Equivalence EnglishEquivalences[kEnglishEquivalences];
extern const Equivalence FrenchEquivalences[kFrenchEquivalences];
extern const Equivalence GermanEquivalences[kGermanEquivalences];
