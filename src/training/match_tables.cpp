// SPDX-License-Identifier: GPL-3.0-or-later
// The constant tables of the answer matcher. Rows are applied in order, each to the output of
// the rows before it, so their order is part of the rules.
#include "training/matching.h"

// Hand-aligned tables: their columns are part of what they say.
// clang-format off
const std::string_view StrippedCharacters = ".\\:!?\"<>«»=&+"_cp;
// The order carries meaning: SplitIntoParts treats a position of 3 or more as a bracket, so the
// three plain separators have to stay in front. PartsMatch also uses the set to see whether an
// expected text lists alternatives at all.
const std::string_view PartSeparators = ",/;([{)]}";
// Brackets are not paired by kind: any of these ends a bracketed text, whichever bracket opened
// it, so "(x]" is closed by the "]".
const std::string_view ClosingBrackets = ")]}";
// Compared with the first character left after the article was dropped. Capitals are listed
// because only the first letter of the whole text has been folded by then: "un Anglais" still
// brings a capital A here and becomes "l'Anglais".
const std::string_view ElidingInitials = "aâeéêiîoôuhAEIOUH"_cp;

// Rows 14, 16, 17 and 19 bring "i have got", "i have", "i've got" and "i've" all to "i got"; with
// row 16 ahead of row 14, "i have got" would become "i got got". Later rows also build on earlier
// results: "someone" turns into "some1" in row 43 and into "so" in row 53. Patterns ending in a
// blank can match the last word too, since EnglishRules appends a blank before the rows run.
const Equivalence EnglishEquivalences[kEnglishEquivalences] = {
    {"it is", "it's"},  // 1
    {"he is", "he's"},  // 2
    {"she is", "she's"},  // 3
    {"I am", "I'm"},  // 4
    {"I will", "I'll"},  // 5
    {"you will", "you'll"},  // 6
    {"he will", "he'll"},  // 7
    {"she will", "she'll"},  // 8
    {"we will", "we'll"},  // 9
    {"they will", "they'll"},  // 10
    {"night", "nite"},  // 11
    {"something", "sth"},  // 12
    {"you are", "you're"},  // 13
    {"have got", "got"},  // 14
    {"has got", "got"},  // 15
    {"have", "got"},  // 16
    {"'ve got", " got"},  // 17
    {"'s got", " got"},  // 18
    {"'ve", " got"},  // 19
    {"can not", "can't"},  // 20
    {"that is", "that's"},  // 21
    {"what is", "what's"},  // 22
    {"where is", "where's"},  // 23
    {"who is", "who's"},  // 24
    {"how is", "howz"},  // 25
    {"how's", "howz"},  // 26
    {"do not", "don't"},  // 27
    {"does not", "doesn't"},  // 28
    {"did not", "didn't"},  // 29
    {"could not", "couldn't"},  // 30
    {"might not", "mightn't"},  // 31
    {"would not", "wouldn't"},  // 32
    {"should not", "shouldn't"},  // 33
    {"you're not", "you aren't"},  // 34
    {"are not", "aren't"},  // 35
    {"is not", "isn't"},  // 36
    {"was not", "wasn't"},  // 37
    {"were not", "weren't"},  // 38
    {"has not", "hasn't"},  // 39
    {"hasn't got", "hasn't"},  // 40
    {"had not", "hadn't"},  // 41
    {"hadn't got", "hadn't"},  // 42
    {"one", "1"},  // 43
    {"two", "2"},  // 44
    {"three", "3"},  // 45
    {"four", "4"},  // 46
    {"five", "5"},  // 47
    {"six", "6"},  // 48
    {"seven", "7"},  // 49
    {"eight", "8"},  // 50
    {"nine", "9"},  // 51
    {"ten", "10"},  // 52
    {"some1", "so"},  // 53
    {"1self", "os"},  // 54
    {"want to", "wanna"},  // 55
    {"wants to", "wanna"},  // 56
    {"you ", "ye "},  // 57
    {"ya ", "ye "},  // 58
    {"because", "cos"},  // 59
    {" cause ", " cos "},  // 60
    {" cuz ", " cos "},  // 61
    {" woz ", " was "},  // 62
    {"got to", "gotta"},  // 63
    {"going to", "gonna"},  // 64
    {"goin' to", "gonna"},  // 65
    {"goin' 2", "gonna"},  // 66
    {"ing", "in'"},  // 67
    {"somethin'", "sth"},  // 68
    {" ta ", " 2 "},  // 69
    {"Christmas", "Xmas"},  // 70
    {"jes'", "just"},  // 71
    {"let you", "letcha"},  // 72
    {"let us", "let's"},  // 73
    {" t' ", " to "},  // 74
    {"your", "yer"},  // 75
    {"this", "dis"},  // 76
    {"'n'", "and"},  // 77
    {"summat", "sth"},  // 78
    {"for ", "4 "},  // 79
    {"too ", "2 "},  // 80
    {"to ", "2 "},  // 81
    {"ye ", "U "},  // 82
    {"be", "B"},  // 83
    {"are ", "R "},  // 84
    {"'re ", " R "},  // 85
    {"tea", "T"},  // 86
};

// Matched as plain substrings, without regard to word ends: "professeurs" becomes "profs".
// Articles are rewritten before these rows run, so "un professeur" reaches them as "le professeur"
// and leaves as "le prof".
const Equivalence FrenchEquivalences[kFrenchEquivalences] = {
    {"cela", "ça"_cp},
    {"quelque chose", "qc"},
    {"quelqu'un", "qn"},
    {"professeur", "prof"},
};

// The texts are folded to lower case before these rows run, so every result must be lower case
// too: "zb" is what "z.B." becomes, and what "zum Beispiel" must become to match it.
const Equivalence GermanEquivalences[kGermanEquivalences] = {
    {"jemandem", "jdm"},       // 1
    {"jemanden", "jdm"},       // 2
    {"jemandes", "jdm"},       // 3
    {"jemand", "jdm"},         // 4
    {"jdn", "jdm"},            // 5
    {"jnd", "jdm"},            // 6
    {"jmd", "jdm"},            // 7
    {"unter anderem", "ua"},   // 8
    {"zum beispiel", "zb"},    // 9
    {"das heißt"_cp, "dh"},    // 10
    {"etwas", "etw"},          // 11
    {"ae", "ä"_cp},            // 12
    {"oe", "ö"_cp},            // 13
    {"ue", "ü"_cp},            // 14
    {"ss", "ß"_cp},            // 15
    {"ein", "1"},              // 16
    {"zwei", "2"},             // 17
    {"drei", "3"},             // 18
    {"vier", "4"},             // 19
    {"fünf"_cp, "5"},          // 20
    {"sechs", "6"},            // 21
    {"sieben", "7"},           // 22
    {"acht", "8"},             // 23
    {"neun", "9"},             // 24
    {"zehn", "10"},            // 25
};
// clang-format on
