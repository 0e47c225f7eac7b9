// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/file_select.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/files.h"
#include "platform/install_dirs.h"
#include "screen/attrs.h"
#include "screen/credits.h"
#include "screen/file_error.h"
#include "screen/home.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "vocab/line_edit.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

FileName FileNames[kMaxFileNames + 2];
FoundFile ListedFiles[kMaxFileNames + 2];
Str ListedDirectory;

#ifndef WFALK_SAMPLES_DIR
#define WFALK_SAMPLES_DIR "/usr/share/wfalk/lektionen"
#endif
namespace {
// An installation's own samples first, found from where the program lies, then the prefix it
// was built for; without the former, that prefix and then the system's.
Str InstalledSamplesFirst() {
  Str near = SampleLessonsNextToBinary();
  return near.empty() ? Str(WFALK_SAMPLES_DIR) : near;
}
Str InstalledSamplesSecond() {
  return SampleLessonsNextToBinary().empty() ? Str("/usr/share/wfalk/lektionen") : Str(WFALK_SAMPLES_DIR);
}
}  // namespace
Str SampleLessonDirs[2] = {InstalledSamplesFirst(), InstalledSamplesSecond()};
LastLessonHook LastLessonOfDirectory = nullptr;
LessonChosenHook NoteLessonChosen = nullptr;

namespace {

constexpr std::string_view kAskForName = "Tippe einen Dateinamen ein oder breche mit der [ESC]-Taste ab."_cp;
constexpr std::string_view kInvalidName = "Ungültiger Dateiname."_cp;

// The input field of the dialog.
constexpr int kFieldColumn = 24, kFieldRow = 21, kFieldWidth = 54;
// A current directory longer than this starts the field as "./" instead.
constexpr std::size_t kLongestStartDirectory = 29;
// Fewer free bytes than this show the free space in white.
constexpr std::uint64_t kLowFreeSpace = 20;

Str Repeat(char c, int n) {
  Str s;
  s.resize(static_cast<std::size_t>(n), c);
  return s;
}

// The prompt of a dialog whose listing is empty while sample lessons are installed: where they lie.
Str SamplesNotice(const Str& dir) {
  Str text = "Beispiel-Lektionen liegen in "_cp + dir;
  constexpr std::string_view kHint = " - [ESC] bricht ab.";
  if (text.size() + kHint.size() <= 80) return text + kHint;
  return text.substr(0, 80);
}

Str NotAVocabFileText() { return "Dies ist keine gültige "_cp + CreditStrings.ProductName + " Vokabeldatei."; }

// The dialog's screen: background, the listing frame and the input box with its prompt.
void DrawDialog(int mode) {
  FillBackground(1, 24);
  WriteAt(1, 1, "\xDA" + Repeat('\xC4', 73) + "\xBF", attr::Normal);
  for (int row = 2; row <= 23; ++row) WriteAt(1, row, "\xB3" + Repeat(' ', 73) + "\xB3", attr::Normal);
  WriteAt(1, 24, "\xC0" + Repeat('\xC4', 73) + "\xD9", attr::Normal);
  for (int row = 2; row <= 16; ++row) FillAt(76, row, 2, '\xB0', attr::Normal);

  DrawDoubleFrame(22, 17, 79, 23, attr::Inverse);
  WriteAt(24, 17, "[\xFE]", attr::Inverse);
  if (mode == 1) {
    WriteAt(22, 18, "║ Wähle einen Dateinamen aus oder tippe einen neuen (max.║"_cp, attr::Inverse);
    WriteAt(22, 19, "║ 8 Buchstaben) zum Erstellen einer neuen Datei ein:     ║"_cp, attr::Inverse);
  } else {
    WriteAt(22, 18, "║ Wähle einen Dateinamen mit der Maus aus oder tippe den ║"_cp, attr::Inverse);
    WriteAt(22, 19, "║ Dateinamen ein und drücke danach die Taste [ENTER]:    ║"_cp, attr::Inverse);
  }

  WriteAt(24, 24, Repeat('\xC4', 51) + "\xD9", attr::Normal);
  FillAt(76, 24, 5, '\xB0', attr::Normal);
  for (int row = 18; row <= 23; ++row) FillAt(80, row, 1, '\xB0', attr::Normal);
}

// The field starts with the current directory and its closing slash. A path too long for it, or
// one that cannot be read, is named "./": an empty text would become "/" and lead to the root.
Str StartingInput() {
  Str dir;
  if (GetCurrentDir(dir) != 0 || dir.empty() || dir.size() > kLongestStartDirectory) dir = "./";
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// Separators and blanks cannot be part of a name; the slash is the directory separator here.
void RemoveStrayCharacters(Str& text) {
  Str kept;
  for (char c : text.view())
    if (c != ' ' && c != ',' && c != '\\' && c != ';') kept += c;
  text = kept;
}

struct SplitName {
  Str directory;  // up to and including the last slash
  Str rest;  // what follows the directory, uncut
  Text<8> name;  // up to the first dot, at most 8 characters
  Text<4> extension;  // the dot and at most 3 characters
};

SplitName Split(const Str& text) {
  SplitName s;
  std::size_t slash = text.view().rfind('/');
  std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  s.directory = text.substr(0, start);
  s.rest = text.substr(start);
  std::size_t dot = s.rest.find('.');
  s.name = s.rest.view().substr(0, dot);
  if (dot != Str::npos) s.extension = s.rest.view().substr(dot);
  return s;
}

// Changes to the typed directory: "dir/" to "dir", "/" to the root; nothing for an empty part.
// Returns whether the current directory changed.
bool ChangeToDirectory(const Str& directory) {
  if (directory.empty()) return false;
  Str path = directory.size() == 1 ? directory : directory.substr(0, directory.size() - 1);
  return ChangeDir(path) == 0;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// Blanks the listing and restores the frame lines before a new listing is drawn.
void ClearListing() {
  for (int row = 2; row <= 16; ++row) FillAt(2, row, 73, ' ', attr::Normal);
  for (int row = 16; row <= 23; ++row) FillAt(2, row, 20, ' ', attr::Normal);
  FillAt(2, 1, 73, '\xC4', attr::Normal);
  FillAt(2, 24, 73, '\xC4', attr::Normal);
}

// Names are shown without their last four characters (LEKTION1.WFK as LEKTION1).
std::string_view ShownName(const FileName& name) {
  std::string_view v = name.view();
  return v.substr(0, v.size() > 4 ? v.size() - 4 : 0);
}

void DrawFileNames() {
  for (int row = 2; row <= 16; ++row) {
    int first = (row - 2) * 8 + 1;
    if (FileNames[first].empty()) return;
    for (int j = 0; j < 8; ++j) WriteAt(9 * j + 3, row, ShownName(FileNames[first + j]), attr::Normal);
  }
  for (int row = 17; row <= 23; ++row) {
    int first = 120 + (row - 17) * 2 + 1;
    if (FileNames[first].empty()) return;
    for (int j = 0; j < 2; ++j) WriteAt(9 * j + 3, row, ShownName(FileNames[first + j]), attr::Normal);
  }
}

constexpr int kPreviewWidth = 54;

void BlankPreviewRow(int row) { FillAt(24, row, kPreviewWidth, ' ', attr::Inverse); }

// The preview's first line: the header and the name, for a long name its alias and the long name
// beside it, cut with "..." to the box.
Str PreviewTitle(const Str& header, std::string_view name, const Str& on_disk) {
  Str title = header + " (" + Str(name);
  if (!SameIgnoringCase(on_disk, name)) {
    Str shown = ScreenFormOfName(on_disk);
    std::size_t room = kPreviewWidth - std::min<std::size_t>(title.size() + 4, kPreviewWidth);
    if (shown.size() > room) shown = room > 3 ? shown.substr(0, room - 3) + "..." : Str();
    if (!shown.empty()) title += " = " + shown;
  }
  title += ")";
  return title.substr(0, kPreviewWidth);
}

// One remark of the preview, cut to the box, shown for a time that grows with its length.
void PreviewRemark(const Str& remark) {
  if (remark.size() < 54) {
    WriteAt(24, 22, remark, attr::Inverse);
  } else {
    WriteAt(24, 22, remark.substr(0, 51) + "...", attr::Inverse);
  }
  if (!remark.empty()) Delay(1000 + 72 * static_cast<unsigned>(remark.size()));
  BlankPreviewRow(22);
}

// Left or middle button on the listing: appends the name under the pointer and ends like Enter.
void PickName(EditField& f, std::uint8_t& key) {
  Str before = f.text;
  f.p = f.Length() + 1;
  key = keys::NoKey;
  Delay(350);
  int slot = NameUnderPointer(MouseCol, MouseRow);
  if (slot != 0) f.text.insert(static_cast<std::size_t>(f.p - 1), FileNames[slot].view());
  if (f.Length() > f.width) f.text.resize(static_cast<std::size_t>(f.width));
  f.Draw();
  if (!(f.text == before)) key = keys::Enter;
}

// Whether the names listed are those of the current directory.
bool ListingIsOfHere() {
  Str dir;
  GetCurrentDir(dir);
  return !ListedDirectory.empty() && dir == ListedDirectory;
}

// The listed file a name stands for, while the listing is of the current directory: the entry of
// that very spelling, else one that differs from it only in letter case; nullptr when none.
const FoundFile* ListedFileNamed(std::string_view name) {
  if (!ListingIsOfHere()) return nullptr;
  const FoundFile* other = nullptr;
  for (int k = 1; k <= kMaxFileNames && !FileNames[k].empty(); ++k) {
    if (FileNames[k].view() == name) return &ListedFiles[k];
    if (other == nullptr && SameIgnoringCase(FileNames[k].view(), name)) other = &ListedFiles[k];
  }
  return other;
}

// The lesson whose long name was typed in full, with or without ".wfk", in any case: its name on
// the disk. False when the text is a short name (typed as such) or names no long-named file.
bool FindTypedLongName(const Str& typed, Str& on_disk) {
  Str name = typed;
  if (!(typed.size() > 4 && SameIgnoringCase(typed.view().substr(typed.size() - 4), ".wfk"))) name += ".wfk";
  if (IsShortFileName(typed) || IsShortFileName(name)) return false;
  Str actual;
  if (LookupFile(name, actual) != 0 || actual.view().find('/') != std::string_view::npos) return false;
  if (IsShortFileName(actual)) return false;
  on_disk = actual;
  return true;
}

// The alias a long name has: as listed, or else among the names the directory has now.
FileName AliasOfLongName(const Str& on_disk) {
  if (ListingIsOfHere()) {
    for (int k = 1; k <= kMaxFileNames && !FileNames[k].empty(); ++k)
      if (ListedFiles[k].on_disk == on_disk) return FileNames[k];
  }
  LongNameAliases aliases;
  ListLongNameAliases("", aliases);
  return AliasOf(aliases, on_disk);
}

// From the choice on, CurrentFileName stands for one file: the one listed under it, else the one
// the disk has under the name now, else a new file of the name as typed.
void HoldChosenFile() {
  if (const FoundFile* f = ListedFileNamed(CurrentFileName)) {
    HoldCurrentFile(f->on_disk);
    return;
  }
  Str actual;
  bool found = LookupFile(CurrentFileName, actual) == 0 && actual.view().find('/') == std::string_view::npos;
  HoldCurrentFile(found ? actual.view() : CurrentFileName.view());
}

MouseOutcome FileNameMouse(EditField& f, std::uint8_t& key) {
  if (FileDialogCloseBox(f, key) == MouseOutcome::Ended) return MouseOutcome::Ended;
  MouseOutcome outcome = MouseOutcome::None;
  int row = PointerRow();
  if ((MouseLeft != 0 || MouseMiddle != 0) && row >= 2 && row <= 23) {
    outcome = MouseOutcome::Action;
    PickName(f, key);
  }
  if (MouseRight != 0 && row >= 2 && row <= 23) {
    outcome = MouseOutcome::Action;
    key = keys::NoKey;
    Delay(100);
    int slot = NameUnderPointer(MouseCol, MouseRow);
    if (slot != 0) FilePreview(FileNames[slot]);
  }
  return outcome;
}

}  // namespace

MouseOutcome FileDialogCloseBox(EditField&, std::uint8_t& key) {
  if (AnyButton() && PointerRow() == 17 && PointerColumn() >= 24 && PointerColumn() <= 26) {
    key = keys::Esc;
    RedrawHome();
    Delay(350);
    HideCursor();
    return MouseOutcome::Ended;
  }
  return MouseOutcome::None;
}

const LineEditHooks FileNameHooks{nullptr, FileNameMouse, nullptr};

// The last lesson's name stands in the field as if typed until the first key or pick: Enter takes
// it, Esc cancels, any other key replaces it (a character with itself), a pick of a name too.
struct Suggestion {
  bool standing = false;
  Str directory;
  Text<12> name;
};
Suggestion g_suggestion;

MouseOutcome SuggestionKey(EditField& f, std::uint8_t& key) {
  if (!g_suggestion.standing) return MouseOutcome::None;
  bool pick = (MouseLeft != 0 || MouseMiddle != 0) && NameUnderPointer(MouseCol, MouseRow) != 0;
  if (!pick && !KeyPressed()) return MouseOutcome::None;
  g_suggestion.standing = false;
  f.text = g_suggestion.directory;
  f.p = f.Length() + 1;
  if (pick) return MouseOutcome::None;  // the pick appends its name to the directory
  std::uint8_t typed = ReadKey();
  if (typed == keys::Enter || typed == keys::Esc) {
    if (typed == keys::Enter) f.text += g_suggestion.name;
    key = typed;
    HideCursor();
    return MouseOutcome::Ended;
  }
  if (typed == keys::Extended) ReadKey();
  typed = UpperCaseForFileName(typed);
  if (PrintableSet.Contains(typed) && f.Length() < f.width) f.text += static_cast<char>(typed);
  f.p = f.Length() + 1;
  key = keys::NoKey;
  f.Draw();
  return MouseOutcome::Action;
}

const LineEditHooks SuggestionHooks{SuggestionKey, FileNameMouse, nullptr};

int NameUnderPointer(int mouse_col, int mouse_row) {
  int col = mouse_col + 1, row = mouse_row + 1;  // screen cell
  int slot = 0;
  if (row >= 2 && row <= 16) {
    int band = (col - 3) / 9;
    if (col >= 3 && band <= 7 && col <= 9 * band + 10) slot = (row - 2) * 8 + band + 1;
  } else if (row >= 17 && row <= 23) {
    int band = col >= 3 && col <= 10 ? 0 : col >= 12 && col <= 19 ? 1 : -1;
    if (band >= 0) slot = 120 + (row - 17) * 2 + band + 1;
  }
  return slot != 0 && !FileNames[slot].empty() ? slot : 0;
}

void SortFileNames(int n) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 1; i <= n; ++i) {
      if (FileNames[i + 1].view() < FileNames[i].view()) {
        std::swap(FileNames[i], FileNames[i + 1]);
        std::swap(ListedFiles[i], ListedFiles[i + 1]);
        swapped = true;
      }
    }
  }
}

void ListVocabFiles(std::string_view pattern) {
  WriteAt(32 - static_cast<int>(pattern.size() / 2), 1, " Dateien: "_cp + Str(pattern) + " ", attr::Normal);
  for (FileName& n : FileNames) n.clear();
  for (FoundFile& f : ListedFiles) f = FoundFile{};
  ListedDirectory.clear();
  if (pattern.find('/') == std::string_view::npos) GetCurrentDir(ListedDirectory);
  int count = 0;
  FileSearch search;
  FileName found;
  int code = FindFirstFile(search, pattern, found);
  while (code == 0 && count < kMaxFileNames) {
    FileNames[++count] = found;
    ListedFiles[count] = search.found;
    code = FindNextFile(search, found);
  }
  EndFileSearch(search);

  if (count > 0) {
    SortFileNames(count - 1);
  } else {
    WriteAt(30, 8, "Keine Dateien gefunden.", attr::Bright);
  }
  DrawFileNames();

  WriteAt(3, 24, " " + RightAligned(count, 3) + " Dateien, ", attr::Normal);
  std::uint64_t free_bytes = 0;
  bool known = FreeSpace(free_bytes) == 0;
  std::uint8_t attr = !known || free_bytes < kLowFreeSpace ? 15 : 7;
  Str kbytes = RightAligned(known ? static_cast<long>(free_bytes / 1024) : 0, 5) + " K";
  WriteAt(17, 24, kbytes, attr);
  // Five digits end in column 23; a longer number pushes " frei " on instead of being overwritten.
  WriteAt(17 + static_cast<int>(kbytes.size()), 24, " frei ", attr);
}

Str InstalledSampleLessons() {
  for (const Str& dir : SampleLessonDirs) {
    if (dir.empty()) continue;
    FileSearch search;
    FileName found;
    int code = FindFirstFile(search, dir + "/*.WFK", found);
    EndFileSearch(search);
    if (code == 0) return dir;
  }
  return Str();
}

void FileDialog(int mode) {
  CurrentFileName.clear();
  MouseHide();
  DrawDialog(mode);
  Str input = StartingInput();
  ListVocabFiles("*.WFK");
  // The last lesson is offered only while it is listed, under the alias it has now: an alias
  // remembered from an earlier listing may name another file by now.
  Str last;
  g_suggestion.standing = false;
  if (LastLessonOfDirectory != nullptr && LastLessonOfDirectory(last) && !last.empty()) {
    for (int k = 1; k <= kMaxFileNames && !FileNames[k].empty() && !g_suggestion.standing; ++k) {
      if (!(ListedFiles[k].on_disk == last)) continue;
      g_suggestion.standing = true;
      g_suggestion.directory = input;
      g_suggestion.name = FileNames[k];
      input += FileNames[k];
    }
  }
  Str samples = FileNames[1].empty() ? InstalledSampleLessons() : Str();
  for (;;) {
    if (!samples.empty() && FileNames[1].empty())
      ShowMessage(25, 3, attr::Normal, SamplesNotice(samples));
    else
      ShowMessage(25, 3, attr::Normal, kAskForName);
    MouseMoveTo(0, 0);
    SplitName split;
    for (;;) {
      bool pointer = !FileNames[1].empty();
      if (pointer) MouseShow();
      LineEdit(kFieldColumn, kFieldRow, kFieldWidth, kEditFileMode, PrintableSet, input, LastKey,
               g_suggestion.standing ? SuggestionHooks : FileNameHooks);
      g_suggestion.standing = false;
      if (pointer) MouseHide();
      RemoveStrayCharacters(input);
      if (LastKey == keys::Esc) {
        RedrawHome();
        CurrentLanguage = kChoiceCancelled;
        MouseMoveTo(38, 14);
        MouseShow();
        return;
      }
      split = Split(input);
      // A relative directory (such as ../) would lead further on every repetition of the input,
      // so once the change is made the field names the directory reached, as it does at the start.
      if (ChangeToDirectory(split.directory) && split.directory[0] != '/') {
        split.directory = StartingInput();
        input = split.directory + split.rest;
      }
      CurrentFileName = split.name + split.extension;
      if (HasWildcard(CurrentFileName)) {
        ClearListing();
        ListVocabFiles(CurrentFileName);
        CurrentFileName.clear();
      }
      if (!CurrentFileName.empty()) break;
      input = split.directory;  // nothing but a directory was typed, or a pattern was listed
    }
    if (split.extension.empty()) split.extension = ".WFK";
    // A lesson's long name typed in full is that lesson, shown under its alias.
    Str longName;
    FileName alias = FindTypedLongName(split.rest, longName) ? AliasOfLongName(longName) : FileName();
    if (!alias.empty()) {
      CurrentFileName = alias;
      HoldCurrentFile(longName);
    } else if (split.rest.size() > 12) {
      ShowMessage(25, 3, attr::Bright, kInvalidName);
      Beep(220, 780);
      continue;
    } else {
      CurrentFileName = split.name + split.extension;
      HoldChosenFile();
    }
    input = split.directory + CurrentFileName;
    FillAt(kFieldColumn, kFieldRow, kFieldWidth, ' ', attr::Normal);
    WriteAt(kFieldColumn, kFieldRow, input, attr::Normal);
    MouseShow();
    return;
  }
}

void FilePreview(std::string_view name) {
  if (name.empty()) return;
  // A listed name is the file listed, whatever the alias names by now.
  const FoundFile* listed = ListedFileNamed(name);
  Str onDisk = listed != nullptr ? listed->on_disk : Str(name);
  LessonReader f;
  RetryLoop([&] { return OpenLesson(f, onDisk); });
  Str header;
  bool got = false;
  ReadLessonLine(f, header, got);
  CurrentLanguage = LanguageOfHeader(header);
  if (CurrentLanguage == kNoLanguage) {
    ShowMessage(25, 3, attr::Bright, NotAVocabFileText());
    Beep(220, 1400);
    ShowMessage(25, 3, attr::Normal, kAskForName);
    CloseLesson(f);
    return;
  }
  Str line, remark1, remark2;
  ReadLessonLine(f, line, got);
  ReadLessonLine(f, line, got);
  ReadLessonLine(f, remark1, got);
  ReadLessonLine(f, remark2, got);

  BlankPreviewRow(20);
  BlankPreviewRow(22);
  WriteAt(24, 20, PreviewTitle(header, name, onDisk), attr::Inverse);
  PreviewRemark(remark1);
  PreviewRemark(remark2);

  long separators = 0;
  for (;;) {
    if (ReadLessonLine(f, line, got) != 0 || !got) break;
    for (char c : line.view()) separators += c == EntrySeparator;
  }
  WriteAt(24, 22, IntText(separators) + " Vokabel(n).", attr::Inverse);
  Delay(1700);
  BlankPreviewRow(20);
  BlankPreviewRow(22);
  CloseLesson(f);
}

void ChooseLanguage() {
  MouseHide();
  Str rule = " " + Repeat('\xC4', 40) + " ";
  WriteAt(19, 12, rule, attr::Inverse);
  WriteAt(19, 13, " Englische Vokabeldatei erstellen     (1) ", attr::Inverse);
  WriteAt(19, 14, rule, attr::Inverse);
  WriteAt(19, 15, " Französische Vokabeldatei erstellen  (2) "_cp, attr::Inverse);
  WriteAt(19, 16, rule, attr::Inverse);
  for (int row = 13; row <= 16; ++row) FillAt(61, row, 2, ' ', attr::Normal);
  WriteAt(21, 17, " ╔═[■]"_cp + Repeat('\xCD', 36), attr::Normal);
  MouseShow();

  CurrentLanguage = kNoLanguage;
  ShowMessage(25, 3, attr::Normal, "Wähle bitte zwischen Englisch und Französisch aus."_cp);
  while (CurrentLanguage == kNoLanguage) {
    ClearButtons();
    MouseRead();
    int col = MouseCol + 1, row = MouseRow + 1;
    if (MouseRight != 0) {
      Delay(290);
      RedrawHome();
      CurrentLanguage = kChoiceCancelled;
      Delay(100);
    } else if ((MouseLeft != 0 || MouseMiddle != 0) && col >= 20 && col <= 57) {
      Delay(290);
      if (row == 13) CurrentLanguage = kEnglish;
      if (row == 15) CurrentLanguage = kFrench;
    } else if (KeyPressed()) {
      LastKey = ReadKey();
      if (LastKey == '1') CurrentLanguage = kEnglish;
      if (LastKey == '2') CurrentLanguage = kFrench;
      if (LastKey == keys::Esc) {
        RedrawHome();
        CurrentLanguage = kChoiceCancelled;
      }
    }
  }
  ShowMessage(25, 0, attr::Black, "");
}

void ChooseOrCreateFile() {
  do {
    CurrentLanguage = kNoLanguage;
    FileDialog(1);
    if (CurrentLanguage == kChoiceCancelled) return;
    const Str onDisk = CurrentFileOnDisk();
    bool exists = FileExists(onDisk);
    SaveTarget target;
    int unusable = exists ? 0 : FindSaveTarget(onDisk, target);
    if (exists && IsVocabFile(onDisk)) {
      LoadVocabFile(onDisk);
      if (NoteLessonChosen != nullptr) NoteLessonChosen(onDisk);
      ShowLoadNotice();
    } else if (exists) {
      ShowMessage(25, 3, attr::Bright, NotAVocabFileText());
      Beep(260, 1600);
      CurrentLanguage = kChoiceCancelled;
    } else if (unusable != 0) {
      // A name that can never be saved (a link that goes round in circles, a missing directory) is
      // refused here, not after the whole lesson has been typed.
      ShowMessage(25, 3, attr::Bright, CurrentFileName + ": " + FileErrorText(unusable));
      Beep(260, 1600);
      CurrentLanguage = kChoiceCancelled;
    } else {
      NoteNewVocabFile(onDisk);
      ChooseLanguage();
    }
  } while (CurrentLanguage == kChoiceCancelled);
}

void ChooseExistingFile() {
  CurrentLanguage = kNoLanguage;
  for (;;) {
    FileDialog(2);
    if (CurrentLanguage == kChoiceCancelled) return;
    bool exists = FileExists(CurrentFileOnDisk());
    bool vocab = exists && IsVocabFile(CurrentFileOnDisk());
    if (exists && !vocab) {
      ShowMessage(25, 3, attr::Bright, NotAVocabFileText());
      Beep(260, 1600);
    }
    if (vocab) break;
  }
  LoadVocabFile(CurrentFileOnDisk());
  if (NoteLessonChosen != nullptr) NoteLessonChosen(CurrentFileOnDisk());
  ShowLoadNotice();
}
