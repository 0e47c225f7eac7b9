// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing, previewing and creating vocabulary files: the file dialog with its listing.
#pragma once

#include <string_view>

#include "pc/text.h"
#include "platform/files.h"
#include "vocab/line_edit.h"

// The names of the last listing, sorted, in slots 1 to 134 (slot 0 is unused; slot 135 stays empty
// as the end marker); the first empty slot ends the table.
inline constexpr int kMaxFileNames = 134;
using FileName = Text<12>;
extern FileName FileNames[kMaxFileNames + 2];
// What each listed name stands for, slot by slot as FileNames: the name on the disk, and the
// directory the listing was made in ("" when it was of a pattern with a directory of its own).
// A name chosen from the listing is opened, previewed and saved by that name on the disk.
extern FoundFile ListedFiles[kMaxFileNames + 2];
extern Str ListedDirectory;

// The slot (1-134) of the listed name under the 0-based mouse cell, or 0 when the pointer is on no
// name: rows 2-16 hold eight names a row, rows 17-23 two (screen rows, 1-based).
int NameUnderPointer(int mouse_col, int mouse_row);

// Where the installed sample lessons may lie: the install prefix's data directory, then the
// system's. An empty listing of "*.WFK" names on the message line the first that holds any.
extern Str SampleLessonDirs[2];
// The first of SampleLessonDirs that holds a "*.WFK", or "" when none does.
Str InstalledSampleLessons();

// The file dialog, mode 1 (choose or create) or 2 (choose existing): sets CurrentFileName, holds the
// file it stands for (HoldCurrentFile) and makes the typed directory current, or sets
// CurrentLanguage to 9 when the user cancelled. A lesson's long name may be typed in full, without
// ".wfk" and in any case; CurrentFileName is then its alias.
void FileDialog(int mode);
// Lists the files matching pattern in the current directory into FileNames and onto the screen.
void ListVocabFiles(std::string_view pattern);
// Bubble-sorts FileNames 1 .. n + 1, byte by byte, a name before every longer name it begins.
void SortFileNames(int n);

// The lesson last used in the current directory, by its name on the disk, offered in the dialog's
// field as if typed under the name the listing gives it now (false: none); and the note of each
// lesson the dialog's flows load. Both unset unless asked for.
using LastLessonHook = bool (*)(Str& on_disk);
using LessonChosenHook = void (*)(std::string_view on_disk);
extern LastLessonHook LastLessonOfDirectory;
extern LessonChosenHook NoteLessonChosen;

// The flows built on the dialog; both leave CurrentLanguage 1 or 2 with the file loaded, or 9.
void ChooseOrCreateFile();
void ChooseExistingFile();
// The language menu for a new file: CurrentLanguage 1, 2 or 9.
void ChooseLanguage();
// Shows header, remarks and entry count of a file in the dialog's box (takes a few seconds).
void FilePreview(std::string_view name);

// The close box [■] of the dialog's box: Esc, back to the home screen.
MouseOutcome FileDialogCloseBox(EditField& field, std::uint8_t& key);
// What the file-name field adds to the line editor: the close box, name picks with the left or
// middle button and previews with the right one.
extern const LineEditHooks FileNameHooks;
