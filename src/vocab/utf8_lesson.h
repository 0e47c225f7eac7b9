// SPDX-License-Identifier: GPL-3.0-or-later
// Lesson files in code page 437 or UTF-8, told apart by evidence: a line whose separator is the
// UTF-8 form of ■ is UTF-8 and one with byte 254 is code page 437, whatever the rest of the file
// holds; other lines follow the file as a whole. A UTF-8 lesson is read with any byte that is no
// UTF-8 taken as Windows-1252 and saved back in UTF-8 (with its byte-order mark if it had one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/text.h"
#include "platform/files.h"

enum class LessonEncoding : std::uint8_t { Cp437, Utf8, Utf8WithMark };

// The encoding the list in memory is saved in: set by LoadVocabFile, code page 437 for a new list.
extern LessonEncoding CurrentFileEncoding;

// What the last LoadVocabFile had to change, leave out or cut, told on row 25 after the load
// and again before a save makes it final (on standard error for the batch commands).
struct LoadReport {
  int changed = 0;  // characters transliterated or replaced by "?"
  int not_utf8 = 0;  // bytes of a UTF-8 lesson that are no UTF-8, read as Windows-1252
  int first_not_utf8_line = 0;  // the line of the first of them (1 for the header)
  Text<4> first_not_utf8;  // and what it was read as
  int controls = 0;  // NUL and DEL (and C1 controls in UTF-8) made blanks
  int lines_over = 0;  // entry lines behind the 501st, not loaded
  int sides_cut = 0;  // sides of more than 49 characters
  int remarks_cut = 0;  // remark lines of more than 255 characters
  int incomplete = 0;  // entries read with one side empty (kept as they were read)
};
extern LoadReport LastLoad;
// LastLoad.changed, for callers that only tell the characters that changed.
extern int LoadChangedCharacters;

// One decoded line of a lesson, long enough to find the separator behind any remark-sized text.
inline constexpr std::size_t kLessonLineChars = 1024;
struct LessonLine {
  char text[kLessonLineChars];
  std::size_t size = 0;
  bool cut = false;  // the line went on beyond kLessonLineChars characters (or its raw bytes)
  std::string_view view() const { return {text, size}; }
};

// Reads a lesson file line by line as code page 437 text, whatever its encoding.
struct LessonReader {
  FileHandle file;
  LessonEncoding encoding = LessonEncoding::Cp437;
  int changed = 0;  // characters of the lines read so far without a form of their own
  int not_utf8 = 0;  // bytes of UTF-8 lines read as Windows-1252
  int first_not_utf8_line = 0;
  Text<4> first_not_utf8;
  int line = 0;  // lines read so far
  int controls = 0;  // control characters made blanks
  bool at_start = true;  // the byte-order mark is taken only before the first line
  std::size_t pos = 0, len = 0;
  char buf[4096];
  char raw[kLessonLineChars * 4];  // the bytes of the last line read, as they stand
  std::size_t raw_len = 0;
};

// Tells the file's encoding (one pass over the whole file) and opens it at its start.
int OpenLesson(LessonReader& r, std::string_view name);
// One line, decoded by the rules above.
int ReadLessonLine(LessonReader& r, LessonLine& line, bool& got);
// The same, cut at 255 characters.
int ReadLessonLine(LessonReader& r, Str& line, bool& got);
// The last line read, decoded as code page 437 (as = Cp437) or as UTF-8 (any other value);
// changed counts the characters UTF-8 had to transliterate or replace.
Str LastLineAs(const LessonReader& r, LessonEncoding as, int& changed);
int CloseLesson(LessonReader& r);

// The encoding of a file's bytes as a whole, by the rules above.
LessonEncoding EncodingOfBytes(std::string_view bytes);

// Appends UTF-8 text as code page 437 to out, cut at its capacity; returns how many characters
// were transliterated or replaced. Malformed bytes become "?" and count too.
int AppendUtf8AsCp437(std::string_view utf8, Str& out);

// The bytes code page 437 text is written as in the encoding; out needs 3 bytes a character.
std::size_t EncodeLessonText(std::string_view cp437, LessonEncoding encoding, char* out);
// The byte-order mark a file of the encoding begins with ("" for most).
std::string_view LessonMark(LessonEncoding encoding);

// The notices LastLoad calls for, one row-25 text each; returns how many were written to out.
inline constexpr int kMaxLoadNotices = 7;
int LoadNotices(Str (&out)[kMaxLoadNotices]);
// Only those about what was cut, said again before a save makes the cut final.
int CutNotices(Str (&out)[kMaxLoadNotices]);
// When the last load changed or cut anything: its notices on the message line, one by one.
void ShowLoadNotice();
// Before a save: the cuts of the load once more, as the save is about to make them final.
void ShowCutNoticeBeforeSave();
