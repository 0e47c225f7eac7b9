// SPDX-License-Identifier: GPL-3.0-or-later
// What the program remembers of a lesson from one day to the next: the last runs of the quiz and
// the flashcards, and for every entry its counts and its Leitner box. One small text file per
// lesson in the state directory, keyed by the lesson's real path; never inside the lesson.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/host.h"
#include "pc/text.h"
#include "vocab/vocab_list.h"

// ---- the rules ----

inline constexpr int kBoxCount = 5;
// Days from the last time an entry was asked until it is due again, by box 1 to 5.
inline constexpr int kBoxDays[kBoxCount] = {1, 2, 4, 8, 16};

// Local time in minutes since 1970-01-01 00:00.
using Minutes = std::int64_t;
inline constexpr Minutes kNever = -1;
inline constexpr Minutes kMinutesPerDay = 24 * 60;
Minutes MinutesOf(const DateTime& t);
Minutes MinutesAt(int year, int month, int day, int hour, int minute);
DateTime DateTimeOf(Minutes m);  // weekday and seconds left 0
Minutes MemoryNow();  // the host's clock

struct EntryMemory {
  VocabText foreign;
  VocabText german;
  int box = 1;
  int asked = 0;
  int right = 0;  // right at the first attempt
  int accepted = 0;  // taken as a variant of the stored answer (at either attempt)
  int wrong = 0;  // wrong at the last attempt
  Minutes last = kNever;  // when last asked
};

enum class AnswerOutcome : std::uint8_t { Right, Accepted, Wrong };
// One answer of the typed quiz at attempt 1 or 2: a right or accepted first attempt moves the
// entry up one box (up to 5), a wrong answer moves it to box 1, a right second attempt keeps it.
void ApplyAnswer(EntryMemory& e, AnswerOutcome outcome, int attempt, Minutes now);
// The first minute of the day the entry is due; an entry never asked is due from the start, one in the
// first box that was ever answered wrong from the moment it was last asked.
Minutes DueAt(const EntryMemory& e);
bool IsDue(const EntryMemory& e, Minutes now);
// The weaker of two entries comes first: the lower box, then more wrong answers, then the one
// unseen for longer (never asked before any other).
bool Weaker(const EntryMemory& a, const EntryMemory& b);

// ---- what one lesson's file holds ----

enum class RunKind : std::uint8_t { Quiz, Flashcards };
inline constexpr int kMaxRuns = 20;  // runs kept per lesson, the oldest dropped first
inline constexpr int kMaxRunGrades = 14;  // grades kept per run: those of its last passes

struct RunMemory {
  Minutes when = 0;
  RunKind kind = RunKind::Quiz;
  int direction = kGermanToForeign;  // a QuizWay
  int passes = 0;
  int gradeCount = 0;
  std::uint8_t grades[kMaxRunGrades] = {};  // in half grades: 2 is grade 1, 12 grade 6
};

struct LessonMemory {
  Str path;  // the lesson's real path
  Str header;  // its first line when last used
  int runCount = 0;
  RunMemory runs[kMaxRuns];  // oldest first
  int entryCount = 0;
  EntryMemory entries[kVocabSlots];
};

// The file's text, UTF-8 with tab-separated fields and a first line naming the format.
std::string MemoryText(const LessonMemory& m);
// False for a text that is no memory file of this format or is damaged anywhere.
bool ParseMemoryText(std::string_view bytes, LessonMemory& m);
void AddRun(LessonMemory& m, const RunMemory& run);
// The entry of m with these two sides, or nullptr.
EntryMemory* FindEntry(LessonMemory& m, std::string_view foreign, std::string_view german);

// into gets the path, the runs of from and, for each entry of the list (once), from's memory of
// it or a fresh one: an entry removed from the lesson is forgotten, one edited begins anew.
void MemoryOfList(const Str& path, LessonMemory& from, LessonMemory& into);

// ---- where it lives ----

// The directory of the memory files; "" records nothing (the setting lernstand = aus, and tests).
extern Str MemoryDirectory;
// The name of the memory file of a lesson: its name, a hash of its real path, ".lernstand".
Str MemoryFileName(std::string_view real_path);
enum class MemoryLoad : std::uint8_t { Read, Missing, SetAside, Failed };
// Reads the memory of the lesson at real_path; a damaged or unreadable file is renamed with the
// suffix ".beschaedigt" (aside names it) and m starts empty, as for a missing one.
MemoryLoad LoadLessonMemory(std::string_view real_path, LessonMemory& m, Str& aside);
// Writes m in place of its file, as a lesson is saved: complete under a scratch name, forced onto
// the disk, then renamed over the old one. Returns 0 or the file error.
int SaveLessonMemory(const LessonMemory& m);

// Reads or replaces (crash-safe, as SaveLessonMemory) a file of the memory directory.
int ReadMemoryFile(std::string_view name, std::string& bytes);
int ReplaceMemoryFile(std::string_view name, std::string_view text);

// ---- the last lesson of each directory (letzte = an) ----

extern bool SuggestLastLesson;
// The name on the disk of the lesson last chosen in the current directory; false when none is known.
bool LastLessonHere(Str& on_disk);
// Notes on_disk as the lesson last chosen in the current directory.
void RememberLessonHere(std::string_view on_disk);

// ---- the quiz, the flashcards and the test sheet ----

// Settings: due entries first in the quiz and the flashcards (reihenfolge = faellig), the test
// sheet's words from the weakest (testblatt = schwierige).
extern bool DueFirstOrder;
extern bool HardestTestSheet;

// Begins the memory of the loaded lesson (CurrentFileName in the current directory) for the
// entries now in the list. A damaged file is set aside with one line on row 25.
void OpenLessonMemory();
// The answer given to the entry in slot, before the quiz marks it.
void NoteAnswer(int slot, AnswerOutcome outcome, int attempt);
// A flashcard was turned over.
void NoteCardShown();
// The grade of a pass that ended, in half grades.
void NotePassGrade(std::uint8_t halves);
// Ends the run and saves the memory; a failed save is told on row 25 and the run is lost.
void CloseLessonMemory(RunKind kind, int direction);
// Orders the entries of the list: the due ones first, weakest first, the rest in their order.
void PutDueFirst();
// Orders the entries of the list weakest first; equal ones keep their order.
void PutWeakestFirst();
