// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "pc/host.h"
#include "screen/attrs.h"
#include "screen/screen.h"
#include "support/test_host.h"
#include "training/matching.h"
#include "vocab/vocab_list.h"

namespace {

constexpr int kEnglish = 1;
constexpr int kFrench = 2;
constexpr Side kForeign = Side::Foreign;
constexpr Side kGerman = Side::German;
constexpr MatchVerdict kRight = MatchVerdict::Right;
constexpr MatchVerdict kAccepted = MatchVerdict::Accepted;
constexpr MatchVerdict kWrong = MatchVerdict::Wrong;

// Serves only the failure message; a value that is neither kRight nor kAccepted is printed as
// Wrong.
const char* Name(MatchVerdict v) { return v == kRight ? "Right" : v == kAccepted ? "Accepted" : "Wrong"; }

// MatchAnswer draws an indicator into the screen cells, so a host must exist before the first
// call. gtest builds a new fixture, and with it a new host, for each test.
class MatchAnswerTest : public ::testing::Test {
 protected:
  TestHost host;
};

// Both texts are views, so the text behind them must outlive the table. The std::string constants
// below are defined ahead of kVerdictCases for that reason: globals of one file are initialised in
// order, and a view of a later string would be taken before that string exists.
struct VerdictCase {
  std::string_view stored;
  std::string_view answer;
  int language;
  // The side the answer is typed in, which picks the rules. On the German side letters fold
  // anywhere, so HAUS matches Haus; on the foreign side only the first does, so House matches
  // house but hOuse does not.
  Side side;
  // kRight means the whole texts agree, literally or after normalising; kAccepted means that only
  // their separate parts do. For "Haus, Gebäude", the answer "haus, gebäude" is therefore kRight
  // and the reordered "Gebäude; Haus" kAccepted.
  MatchVerdict verdict;
};

const std::string kLongBlankRun = Cat("x", std::string(47, ' '), "y");  // the longest run an answer can hold
// 25 + 2 + 23 = 50 characters. The brackets keep the whole texts from being equal, so the verdict
// on the two answers below comes from comparing parts.
const std::string kLongPart = std::string(25, 'x') + "()" + std::string(23, 'y');
// The z is character 25 + 1 + 22 + 1 = 49, just past the 48 that count in a part, so the answer is
// still accepted.
const std::string kLongAnswerCut = std::string(25, 'x') + " " + std::string(22, 'y') + "z";
// Here the z is character 25 + 1 + 21 + 1 = 48, the last one that counts, so it meets a y and the
// answer is wrong.
const std::string kLongAnswerDiffers = std::string(25, 'x') + " " + std::string(21, 'y') + "zy";

// Rows are independent of each other, but several pairs pin the order of the rules. "to the house"
// loses "to " and then "the " and matches "house"; in "the to house" the test for "to " is already
// over when "the " goes, so "to house" is left and the verdict is wrong. Each name in an answer
// must be among the stored alternatives, so "Haus, Hof" fails although Haus is stored. The list
// from a to y has 25 parts: x, the 24th, is found, but y, the 25th, is not.
const VerdictCase kVerdictCases[] = {
    // Literal equality decides before any rule.
    {"Haus!", "Haus!", kEnglish, kGerman, kRight},
    {"?!.", "?!.", kEnglish, kForeign, kRight},
    {"hOuse", "hOuse", kEnglish, kForeign, kRight},
    // Punctuation, backquotes, blanks and case.
    {"Haus", "Haus.", kEnglish, kGerman, kRight},
    {"Haus", "HAUS", kEnglish, kGerman, kRight},
    {"house", "House", kEnglish, kForeign, kRight},
    {"house", "hOuse", kEnglish, kForeign, kWrong},
    {"Hallo", "«Hallo!»"_cp, kEnglish, kGerman, kRight},
    {"don't", "don`t", kEnglish, kForeign, kRight},
    {"good morning", "   good    morning  ", kEnglish, kForeign, kRight},
    {"x y", kLongBlankRun, kEnglish, kForeign, kRight},
    {"Hund", "Katze", kEnglish, kGerman, kWrong},
    // English prefixes, in their order and only when the text is longer than the prefix.
    {"house", "the house", kEnglish, kForeign, kRight},
    {"go", "to go", kEnglish, kForeign, kRight},
    {"to go", "2 go", kEnglish, kForeign, kRight},
    {"a dog", "the dog", kEnglish, kForeign, kRight},
    {"house", "to the house", kEnglish, kForeign, kRight},
    {"house", "the to house", kEnglish, kForeign, kWrong},
    {"house", "a the house", kEnglish, kForeign, kWrong},
    {"the", "", kEnglish, kForeign, kWrong},
    {"a", "", kEnglish, kForeign, kWrong},
    {"end", "the end", kEnglish, kGerman, kWrong},  // only when the foreign side is expected
    // English equivalences, each row working on the output of the rows before it.
    {"do not", "don't", kEnglish, kForeign, kRight},
    {"two", "2", kEnglish, kForeign, kRight},
    {"can not", "can't", kEnglish, kForeign, kRight},
    {"I'm", "I am", kEnglish, kForeign, kWrong},  // the capital I is folded before row 4 runs
    {"so I'm", "so I am", kEnglish, kForeign, kRight},
    {"I'll", "I will", kEnglish, kForeign, kWrong},
    {"so I'll", "so I will", kEnglish, kForeign, kRight},
    {"someone", "so", kEnglish, kForeign, kRight},
    {"someone", "some1", kEnglish, kForeign, kRight},
    {"oneself", "os", kEnglish, kForeign, kRight},
    {"you", "ya", kEnglish, kForeign, kRight},
    {"you", "U", kEnglish, kForeign, kRight},
    {"see you soon", "see U soon", kEnglish, kForeign, kRight},
    {"you're", "you are", kEnglish, kForeign, kRight},
    {"you are not", "you're not", kEnglish, kForeign, kRight},  // rows 13 and 34
    {"you are not", "you aren't", kEnglish, kForeign, kWrong},  // row 13 turns it into "you'ren't"
    {"he has not got a car", "he hasn't a car", kEnglish, kForeign, kRight},
    {"I have a dog", "I've got a dog", kEnglish, kForeign, kRight},
    {"I stay because it rains", "I stay cuz it rains", kEnglish, kForeign, kRight},
    {"going to", "gonna", kEnglish, kForeign, kRight},
    {"gonna", "goin' 2", kEnglish, kForeign, kRight},
    {"nothing", "nothin'", kEnglish, kForeign, kRight},
    {"merry Christmas", "merry Xmas", kEnglish, kForeign, kRight},
    {"Christmas", "Xmas", kEnglish, kForeign, kWrong},  // folded to "christmas" first
    // French articles: un, une, un(e), un,e with the l' test.
    {"l'arbre", "un arbre", kFrench, kForeign, kRight},
    {"la maison", "une maison", kFrench, kForeign, kRight},
    {"le élève"_cp, "un(e) élève"_cp, kFrench, kForeign, kRight},
    {"le élève"_cp, "un,e élève"_cp, kFrench, kForeign, kRight},
    {"le chat", "un chat", kFrench, kForeign, kRight},
    {"un chat", "le chat", kFrench, kForeign, kRight},
    {"Un chat", "la chat", kFrench, kForeign, kWrong},
    {"l'élève"_cp, "un élève"_cp, kFrench, kForeign, kRight},  // é
    {"l'île"_cp, "une île"_cp, kFrench, kForeign, kRight},  // î
    {"l'hôtel"_cp, "un hôtel"_cp, kFrench, kForeign, kRight},  // h
    {"l'Ami", "un Ami", kFrench, kForeign, kRight},
    {"l'ère"_cp, "un ère"_cp, kFrench, kForeign, kWrong},  // è is not among the initials
    {"un", "un ", kFrench, kForeign, kRight},  // not longer than the prefix: kept
    {"une", "une ", kFrench, kForeign, kRight},
    {"ça"_cp, "cela", kFrench, kForeign, kRight},
    {"qn", "quelqu'un", kFrench, kForeign, kRight},
    {"qc", "quelque chose", kFrench, kForeign, kRight},
    {"le prof", "un professeur", kFrench, kForeign, kRight},
    {"l'arbre", "un arbre", kEnglish, kForeign, kWrong},  // French rules only for French files
    // German rules, whatever the file's language.
    {"fünf"_cp, "fuenf", kEnglish, kGerman, kRight},
    {"Email", "E-Mail", kFrench, kGerman, kRight},
    {"jdn", "jemanden", kEnglish, kGerman, kRight},
    {"jemanden", "jemandem", kEnglish, kGerman, kRight},
    {"jmd.", "jemand", kEnglish, kGerman, kRight},
    {"Hund", "der Hund", kFrench, kGerman, kRight},
    {"Katze", "eine Katze", kEnglish, kGerman, kRight},
    {"Katze", "der die Katze", kEnglish, kGerman, kRight},  // each article test sees what the last left
    {"der", "Der ", kEnglish, kGerman, kRight},  // not longer than the article: kept
    {"das", "das ", kFrench, kGerman, kRight},
    {"eine", "eine ", kEnglish, kGerman, kRight},  // "eine " needs more than 5 characters
    {"Katze", "eine  Katze", kEnglish, kGerman, kRight},
    {"Katze", "die der Katze", kEnglish, kGerman, kWrong},
    {"Bär"_cp, "Baer", kEnglish, kGerman, kRight},
    {"Äpfel"_cp, "aepfel", kEnglish, kGerman, kRight},
    {"Übung"_cp, "uebung", kEnglish, kGerman, kRight},
    {"schön"_cp, "SCHOEN", kEnglish, kGerman, kRight},
    {"Straße"_cp, "Strasse", kEnglish, kGerman, kRight},
    {"5", "fünf"_cp, kEnglish, kGerman, kRight},
    {"zwei Hunde", "2 Hunde", kEnglish, kGerman, kRight},
    {"zehn", "10", kFrench, kGerman, kRight},
    {"z.B.", "zum Beispiel", kEnglish, kGerman, kRight},
    {"zum Beispiel", "zB", kEnglish, kGerman, kRight},
    {"u.a.", "unter anderem", kEnglish, kGerman, kRight},
    {"etw.", "etwas", kEnglish, kGerman, kRight},
    {"Hund", "der Hund", kEnglish, kForeign, kWrong},  // German rules only for the German side
    // Alternatives.
    {"Haus, Gebäude"_cp, "Haus", kEnglish, kGerman, kAccepted},
    {"Haus, Gebäude"_cp, "Gebäude; Haus"_cp, kEnglish, kGerman, kAccepted},
    {"Haus, Gebäude"_cp, "haus, gebäude"_cp, kEnglish, kGerman, kRight},
    {"Haus, Gebäude"_cp, "Haus, Hof", kEnglish, kGerman, kWrong},
    {"Haus,", "Haus", kEnglish, kGerman, kWrong},
    {"Haus/Gebäude/Heim"_cp, "Heim, Haus", kEnglish, kGerman, kAccepted},
    {"big; large", "large", kEnglish, kForeign, kAccepted},
    {"big; large", "large/big", kEnglish, kForeign, kAccepted},
    {"big; large", "huge", kEnglish, kForeign, kWrong},
    // Optional text in brackets, with both part matchers.
    {"sich (etwas) merken", "sich merken", kEnglish, kGerman, kAccepted},
    {"sich (etwas) merken", "sich etwas merken", kEnglish, kGerman, kAccepted},
    {"sich [etwas] merken", "sich merken", kFrench, kGerman, kAccepted},
    {"look (at)", "look", kEnglish, kForeign, kAccepted},
    {"look (at)", "look at", kEnglish, kForeign, kAccepted},
    {"Haus (alt", "Haus", kEnglish, kGerman, kAccepted},  // no closing bracket
    {"Haus (alt", "alt", kEnglish, kGerman, kWrong},
    {"Haus) alt", "Haus", kEnglish, kGerman, kAccepted},  // stray closing bracket
    {"Haus) alt", "alt", kEnglish, kGerman, kWrong},
    // The limits of the part lists.
    {"a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y", "x", kEnglish, kGerman, kAccepted},
    {"a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y", "y", kEnglish, kGerman, kWrong},
    {kLongPart, kLongAnswerCut, kEnglish, kGerman, kAccepted},  // the 49th character is dropped
    {kLongPart, kLongAnswerDiffers, kEnglish, kGerman, kWrong},
    // Answers that name nothing.
    {"Haus, Gebäude"_cp, ",", kEnglish, kGerman, kWrong},
    {"Haus, Gebäude"_cp, "()", kEnglish, kGerman, kWrong},
    {"Haus, Gebäude"_cp, " , ; / ", kEnglish, kGerman, kWrong},
    {"Haus", "", kEnglish, kGerman, kWrong},
    {"house", "", kEnglish, kForeign, kWrong},
    {"Haus", "...", kEnglish, kGerman, kWrong},
};

TEST_F(MatchAnswerTest, Verdicts) {
  for (const auto& c : kVerdictCases) {
    // A new copy for each row, because MatchAnswer rewrites its answer argument in place.
    Str answer = c.answer;
    MatchVerdict v = MatchAnswer(c.stored, answer, c.language, c.side);
    // EXPECT_EQ does not end the loop, so one run reports all failing rows. The normalised answer
    // is printed too, as it shows how far the rules got.
    EXPECT_EQ(v, c.verdict) << "stored \"" << Utf8(c.stored) << "\", answer \"" << Utf8(c.answer) << "\", language "
                            << c.language << (c.side == kForeign ? ", foreign" : ", German") << ": got " << Name(v)
                            << ", normalised answer \"" << Utf8(answer.view()) << "\"";
  }
}

// Pins the exact normalised text. The verdict table cannot do that: both of its texts go through
// the same rules, so a change that hits both alike would leave the verdict as it was.
struct NormaliseCase {
  std::string_view text;
  int language;
  Side side;
  std::string_view result;
};

TEST(NormaliseForMatch, Results) {
  // Replacements also work inside words: "Der Fünf-Euro-Schein" loses its article and hyphens,
  // "fünf" becomes 5 and the "ein" in "schein" becomes 1, which gives "5eurosch1". "une  amie"
  // becomes "l'amie" before the vowel, whereas "un(e)  ami" takes "le" even there.
  const NormaliseCase cases[] = {
      {"someone", kEnglish, kForeign, "so"},
      {"you are", kEnglish, kForeign, "you R"},
      {"you R", kEnglish, kForeign, "u R"},  // normalising twice goes on changing the text
      {"I've got a dog", kEnglish, kForeign, "i got a dog"},
      {"To be", kEnglish, kForeign, "b"},
      {"  «Guten»   Tag! "_cp, kEnglish, kGerman, "guten tag"},
      {"Der Fünf-Euro-Schein"_cp, kFrench, kGerman, "5eurosch1"},
      {"Zum Beispiel", kEnglish, kGerman, "zb"},
      {"Un élève"_cp, kFrench, kForeign, "l'élève"_cp},
      {"un  ère"_cp, kFrench, kForeign, "le ère"_cp},
      {"une  amie", kFrench, kForeign, "l'amie"},
      {"un(e)  ami", kFrench, kForeign, "le ami"},
      {"un chat", kFrench, kGerman, "un chat"},
      {"Das Haus", kEnglish, kForeign, "das Haus"},
      {"ÄRGER"_cp, kEnglish, kForeign, "ÄRGER"_cp},  // only A-Z fold on the foreign side
      {"", kEnglish, kForeign, ""},
      {"", kFrench, kGerman, ""},
  };
  for (const auto& c : cases) {
    Str s = c.text;
    NormaliseForMatch(s, c.language, c.side);
    EXPECT_EQ(Utf8(s.view()), Utf8(c.result)) << Utf8(c.text);
  }
}

// Normalised once, "you are" is "you R"; normalised again, it is "u R". Had the first call written
// "you R" back to the stored side, the last call would compare "u R" with the answer's "you R" and
// judge a correct answer wrong.
TEST_F(MatchAnswerTest, SecondAttemptIsJudgedAgainstTheStoredSideLikeTheFirst) {
  // The quiz hands the loaded entry in again; the first attempt must not have changed it.
  const VocabText stored = "you are";
  Str answer = "your";
  EXPECT_EQ(MatchAnswer(stored, answer, kEnglish, kForeign), kWrong);

  // The answer is assigned anew before each call, since the call before left its normalised text
  // there.
  answer = "you are";  // typed exactly as stored
  EXPECT_EQ(MatchAnswer(stored, answer, kEnglish, kForeign), kRight);
  answer = "You are";  // equal only after normalisation
  EXPECT_EQ(MatchAnswer(stored, answer, kEnglish, kForeign), kRight);
}

TEST_F(MatchAnswerTest, AnswerIsLeftNormalisedUnlessLiterallyEqual) {
  Str answer = "Haus!";
  EXPECT_EQ(MatchAnswer("Haus!", answer, kEnglish, kGerman), kRight);
  // The literal comparison comes before any rule, so the exclamation mark is still there.
  EXPECT_EQ(answer, "Haus!");

  answer = "Der HUND.";
  EXPECT_EQ(MatchAnswer("Hund", answer, kEnglish, kGerman), kRight);
  // The full stop is dropped, the letters are folded and the article "der " is removed.
  EXPECT_EQ(answer, "hund");

  // The quiz tells an empty answer by the normalised text.
  answer = "?!";
  // Both characters are punctuation, so nothing is left of the answer, and an empty answer does
  // not match.
  EXPECT_EQ(MatchAnswer("Haus", answer, kEnglish, kGerman), kWrong);
  EXPECT_TRUE(answer.empty());
}

TEST_F(MatchAnswerTest, ProcessingIndicatorOnlyWhileNormalising) {
  // The marker characters make any cell the indicator touches stand out.
  FillAt(1, 10, 80, '#', attr::Normal);
  bool visible = host.PointerVisible();
  Str answer = "house";
  MatchAnswer("house", answer, kEnglish, kForeign);
  EXPECT_EQ(host.Row(10), std::string(80, '#'));

  answer = "House";
  MatchAnswer("house", answer, kEnglish, kForeign);
  // "House" matches only after normalising, so this time the indicator appears and is wiped again.
  // It leaves blanks in its 43 - 29 + 1 = 15 columns and does not bring back the characters below;
  // the # in columns 28 and 44 mark its edges.
  EXPECT_EQ(host.TextAt(28, 10, 17), "#" + std::string(15, ' ') + "#");
  // The wiped cells keep the inverse attribute 112, while column 28 still has the 7 of the fill.
  for (int col = 29; col <= 43; ++col) EXPECT_EQ(host.Attr(col, 10), 112) << col;
  EXPECT_EQ(host.Attr(28, 10), 7);
  // Whatever the drawing does to the mouse pointer must be undone by the time the call returns.
  EXPECT_EQ(host.PointerVisible(), visible);
}

}  // namespace
