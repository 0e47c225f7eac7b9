// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_state.h"

#include "memory/memory.h"
#include "pc/host.h"
#include "platform/paper.h"
#include "printing/printing.h"
#include "screen/credits.h"
#include "screen/file_error.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "training/results.h"
#include "training/training.h"
#include "vocab/editor.h"
#include "vocab/file_select.h"
#include "vocab/import_export.h"
#include "vocab/line_edit.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

// Puts the program's globals back to fixed starting values by plain assignment: screen and input
// bytes first, then settings, lesson list and file, memory options and quiz state. The first
// TestHost alive runs it before setting its own date, and a host made while another lives skips
// it. A global without a line here carries its value from one test into the next.
void ResetProgramState() {
  // The sample lesson directories come from the build; the first call keeps them as they are
  // before any test has changed them (they are constant-initialised).
  static const Str kSampleLessonDirs[2] = {SampleLessonDirs[0], SampleLessonDirs[1]};

  // Assigning a fresh object resets every member, so a field added to ScreenState needs no line of
  // its own here.
  Screen = ScreenState{};
  MouseLeft = MouseMiddle = MouseRight = MouseCol = MouseRow = 0;
  LastKey = ClickHandled = MouseInstalled = 0;

  SoundOn = true;
  SchoolTexts = false;
  OpeningMode = IntroMode::Full;
  WindowRequested = false;
  WindowAspect43 = false;
  StartDirectory.clear();
  QuitRequested = 0;
  PrinterFont.clear();
  HelpScreenRequested = false;
  SetPrinterSettings("", "");
  AnswerKeyWanted = false;
  BlackOnly = false;
  SetPaperChoice("");
  SetUnattendedFileError(nullptr);
  UnscrambleCredits();
  // The same year as the date the TestHost constructor sets; change both together.
  SetCreditYear(2026);

  VocabList = VocabColumns{};
  EditorHoldsList = false;
  Remark1.clear();
  Remark2.clear();
  CurrentLanguage = kNoLanguage;
  CurrentFileName.clear();
  CurrentFileHeld = HeldFile{};
  KeptCreditLine.clear();
  CurrentFileEncoding = LessonEncoding::Cp437;
  LoadChangedCharacters = 0;
  for (FileName& name : FileNames) name.clear();
  // Put back from the saved copy, because the starting values come from the build and cannot be
  // written here as constants.
  SampleLessonDirs[0] = kSampleLessonDirs[0];
  SampleLessonDirs[1] = kSampleLessonDirs[1];
  for (ImportNote& note : ImportNotes) note = ImportNote{};
  ImportNoteCount = 0;
  ImportNotesLeftOut = 0;

  MemoryDirectory.clear();
  DueFirstOrder = false;
  HardestTestSheet = false;
  SuggestLastLesson = false;
  LastLessonOfDirectory = nullptr;
  NoteLessonChosen = nullptr;

  QuizDirection = kGermanToForeign;
  AnswerSide = Side::Foreign;
  CurrentEntry = 0;
  ClearGradeHistory(GradeHistory);
}
