// SPDX-License-Identifier: GPL-3.0-or-later
// The one vocabulary list in memory and the vocabulary files it is loaded from and saved to.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/text.h"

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
extern Language CurrentLanguage;
extern Text<12> CurrentFileName;
// The file CurrentFileName stands for, held from the file choice on: its name on the disk (a long
// name where CurrentFileName is its alias) in the directory the choice was made in. Loading,
// saving and deleting go to this name, so an alias is never looked up again once a listing has
// shown it; which file was loaded (device, inode, size, time) the save checks before it writes.
struct HeldFile {
  Text<12> shown;  // the CurrentFileName it was held for
  Str dir;
  Str on_disk;
};
extern HeldFile CurrentFileHeld;
// Holds on_disk (a name in the current directory) for the CurrentFileName now set.
void HoldCurrentFile(std::string_view on_disk);
// The held name while CurrentFileName and the current directory are those it was held for;
// otherwise CurrentFileName itself (a name set without a choice, as the tests and imports do).
Str CurrentFileOnDisk();
// When not empty, the credit line saves write instead of the program's own: an import keeps the
// one its source came with, so that a lesson exported and imported again is the same file.
extern Str KeptCreditLine;

// The one rule for what a lesson's entries are: a line with text on both sides of its first
// separator is an entry, wherever it stands; blank lines are none, and a line with an empty side
// is no entry either, though it is kept. The loader puts the entries first, in file order, then
// the lines with an empty side, so the entries are always slots 0 .. VocabCount() - 1: the
// editor, the quiz, the flashcards, the printouts and the export all count them alike.
int VocabCount();  // the first slot with an empty side
void ClearVocabList();  // also forgets the lines kept as they were read

// A line the loader read with one side empty: kept as it was read, and written back as such by a
// save as long as a slot still holds exactly its sides (nobody touched it).
struct ReadIncompleteLine {
  VocabText foreign, german;
  Str line;
  bool used = false;  // matched to a slot by the save under way
};
extern ReadIncompleteLine ReadIncompleteLines[kMaxVocabEntries];
extern int ReadIncompleteCount;
// The read line whose sides a slot still holds, or nullptr; marks it used when take is set.
const ReadIncompleteLine* KeptLineOf(int slot, bool take);
void ForgetKeptLineUse();

// Splits an entry line: the foreign side is what stands before the first separator, the German
// side every other character but further separators. Each side keeps its first 49 characters;
// returns how many sides were longer.
int SplitEntryLine(std::string_view line, VocabText& foreign, VocabText& german);
// kEnglish for the English header line, kFrench for the French one, kNoLanguage for anything else.
Language LanguageOfHeader(std::string_view line);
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
// directory, as SaveVocabFile saves CurrentFileName: to that name itself, shown under its 8.3 name
// or alias. Returns 0; the save's own failures go through the file-error dialog.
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
