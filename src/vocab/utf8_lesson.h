// SPDX-License-Identifier: GPL-3.0-or-later
// Lesson files in UTF-8: a file that is proper UTF-8 and holds at least one character of more
// than one byte is read as UTF-8 and mapped to code page 437, and saved back in UTF-8 (with its
// byte-order mark if it had one). Every other file is code page 437, as are new files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"

enum class LessonEncoding : std::uint8_t { Cp437, Utf8, Utf8WithMark };

// The encoding the list in memory is saved in: set by LoadVocabFile, code page 437 for a new list.
extern LessonEncoding CurrentFileEncoding;
// How many characters the last LoadVocabFile had to transliterate or replace by "?".
extern int LoadChangedCharacters;

// Reads a lesson file line by line as code page 437 text, whatever its encoding.
struct LessonReader {
  FileHandle file;
  LessonEncoding encoding = LessonEncoding::Cp437;
  int changed = 0;  // characters of the lines read so far without a form of their own
  bool at_start = true;  // the byte-order mark is taken only before the first line
  std::size_t pos = 0, len = 0;
  char buf[4096];
};

// Tells the file's encoding (one pass over the whole file) and opens it at its start.
int OpenLesson(LessonReader& r, std::string_view name);
// One line as ReadFileLine gives it, at most 255 characters after decoding.
int ReadLessonLine(LessonReader& r, Str& line, bool& got);
int CloseLesson(LessonReader& r);

// The encoding of a file's bytes as a whole: proper UTF-8 with a multibyte character, or not.
LessonEncoding EncodingOfBytes(std::string_view bytes);

// Appends UTF-8 text as code page 437 to out, cut at its capacity; returns how many characters
// were transliterated or replaced. Malformed bytes become "?" and count too.
int AppendUtf8AsCp437(std::string_view utf8, Str& out);

// The bytes code page 437 text is written as in the encoding; out needs 3 bytes a character.
std::size_t EncodeLessonText(std::string_view cp437, LessonEncoding encoding, char* out);
// The byte-order mark a file of the encoding begins with ("" for most).
std::string_view LessonMark(LessonEncoding encoding);

// When the last load changed characters: a notice on the message line before the list is used.
void ShowLoadNotice();
