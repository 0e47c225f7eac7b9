// SPDX-License-Identifier: GPL-3.0-or-later
// Word lists from and for other programs: `wfalk --import` reads tab-separated text (Anki's
// "Notes in Plain Text" with its # header lines, Quizlet's export) and CSV with ";" or "," and
// RFC 4180 quoting, in UTF-8 or Windows-1252; `wfalk --export` writes a lesson as UTF-8 TSV with
// Anki's header lines or as CSV for spreadsheets. An export imported again gives the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/text.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

// What an import found that does not fit a lesson, and what it did about it (German, code page
// 437). line is the line of the source the record begins on.
struct ImportNote {
  int line = 0;
  Str text;
};
inline constexpr int kMaxImportNotes = 500;
extern ImportNote ImportNotes[kMaxImportNotes];
extern int ImportNoteCount;  // notes in the table
extern int ImportNotesLeftOut;  // further notes that did not fit in it

// A word list larger than this is no word list; 501 entries fit many times over.
inline constexpr std::size_t kMaxWordListBytes = std::size_t{16} << 20;

// Reads the bytes of a word list into VocabList, Remark1, Remark2 and KeptCreditLine. language 1
// or 2 is taken as given; 0 takes it from the source's header row or column names, and stays 0
// when the source names none. Sets CurrentLanguage; returns the number of entries read.
int ImportWordList(std::string_view bytes, Language language, std::string_view source_name);
// What a source that cannot be read is told by: a missing one says so ("Datei nicht gefunden."),
// where the file-error dialog's own text for the code is the older "Dateifehler.".
Str ImportSourceErrorText(int code);
// The encoding the last import's lesson is to be saved in: what an export of ours named, else
// code page 437.
extern LessonEncoding ImportedEncoding;

enum class ExportFormat { Tsv, Csv };
// The list in memory as a UTF-8 word list; credit is the lesson's second line.
std::string ExportWordList(ExportFormat format, std::string_view credit);
