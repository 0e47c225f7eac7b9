// SPDX-License-Identifier: GPL-3.0-or-later
// The one vocabulary list in memory and the vocabulary files it is loaded from and saved to.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

inline constexpr int kVocabSlots = 502;  // slots 0..501; slot 501 is always empty
inline constexpr int kMaxVocabEntries = 501;
inline constexpr char EntrySeparator = '\xFE';  // ■ between foreign word and translation

using VocabText = Text<50>;

struct VocabColumns {
  VocabText Foreign[kVocabSlots];
  VocabText German[kVocabSlots];
};
extern VocabColumns VocabList;

extern Str Remark1;
extern Str Remark2;
// The language of the list in memory. Kept as a byte, as the lesson files and the screens compare it;
// kChoiceCancelled is what the file dialog leaves when the user turned back.
enum Language : std::uint8_t { kNoLanguage = 0, kEnglish = 1, kFrench = 2, kChoiceCancelled = 9 };
extern std::uint8_t CurrentLanguage;
extern Text<12> CurrentFileName;
// When not empty, the credit line saves write instead of the program's own: an import keeps the
// one its source came with, so that a lesson exported and imported again is the same file.
extern Str KeptCreditLine;

int VocabCount();  // the first slot with an empty side
void ClearVocabList();
// kEnglish for the English header line, kFrench for the French one, kNoLanguage for anything else.
std::uint8_t LanguageOfHeader(std::string_view line);
// True for a file that can be read, false for a name that is not there; any other failure goes
// through the file-error dialog until one of the two holds.
bool FileExists(std::string_view name);
// The editor starts a new lesson of this name: a file of the name found at the save was made by
// someone else meanwhile.
void NoteNewVocabFile(std::string_view name);
bool IsVocabFile(std::string_view name);
void LoadVocabFile(std::string_view name);
void WriteVocabHeader(std::string_view name, std::string_view header);
void AppendVocabEntries(std::string_view name);
void SaveVocabFile();
// Saves the list as the lesson base (a name without a directory, long or short) in the current
// directory, as SaveVocabFile saves CurrentFileName. 0, or kDosAccessDenied when no name to save under
// is free.
int SaveVocabFileAs(std::string_view base);

// The two sides of an entry.
enum class Side : std::uint8_t { Foreign, German };
// Which way a quiz asks: the German side given and the foreign word asked, the other way round, or
// either way at random per entry.
enum QuizWay : int { kNoDirection = 0, kGermanToForeign = 1, kForeignToGerman = 2, kMixedDirection = 3 };
// The side to be answered for a quiz direction: drawn anew for each entry when mixed.
Side AnswerSideFor(int direction);
// Shuffles the entries before the first half-empty slot in place.
void ShuffleList();
