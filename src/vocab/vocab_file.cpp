// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing vocabulary files. Every step that touches the disk runs in a retry loop
// through the file-error dialog: it is repeated until it succeeds.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/long_names.h"
#include "screen/attrs.h"
#include "screen/credits.h"
#include "screen/file_error.h"
#include "screen/screen.h"
#include "vocab/editor.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

constexpr std::string_view kEnglishHeader = "Englische Vokabeln."_cp;
constexpr std::string_view kFrenchHeader = "Französische Vokabeln."_cp;
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kLastEntrySlot = kMaxVocabEntries - 1;  // slot 500

// The directory part of a path with its trailing slash, "" when there is none.
std::string_view DirOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Closes f and returns the first error of the operation and the close.
int CloseAfter(FileHandle& f, int code) {
  int closed = CloseFile(f);
  return code != 0 ? code : closed;
}

// A file as read, kept apart from the list in memory until the whole read has succeeded.
struct ReadResult {
  Language language = kNoLanguage;
  Str remark1;
  Str remark2;
  FileStamp stamp;
  VocabColumns slots;  // the entries first, then the lines with an empty side
  int filled = 0;
  ReadIncompleteLine incomplete[kMaxVocabEntries];
  int incompleteCount = 0;
  LessonEncoding encoding = LessonEncoding::Cp437;
  LoadReport report;
};
ReadResult g_read;

// The header may stand in the other encoding than the entries (an editor that saved the rest
// anew): a line that names no language as read is tried as code page 437 and as UTF-8.
Language HeaderLanguage(const LessonReader& r, const LessonLine& line) {
  // Only the header's own characters count: a transliteration (È as E) names no language.
  Language language = LanguageOfHeader(line.view());
  int changed = 0;
  if (language == kNoLanguage) language = LanguageOfHeader(LastLineAs(r, LessonEncoding::Cp437, changed));
  if (language != kNoLanguage) return language;
  Str utf8 = LastLineAs(r, LessonEncoding::Utf8, changed);
  return changed == 0 ? LanguageOfHeader(utf8) : kNoLanguage;
}

int ReadHeaderLanguage(std::string_view name, Language& language) {
  LessonReader lesson;
  if (int code = OpenLesson(lesson, name)) return code;
  LessonLine line;
  bool got = false;
  int code = ReadLessonLine(lesson, line, got);
  language = HeaderLanguage(lesson, line);
  return CloseAfter(lesson.file, code);
}

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// The lines with an empty side are put behind the entries, so that every entry of the file is in
// the list however the lines are ordered.
void PutIncompleteBehindEntries(ReadResult& r) {
  static VocabColumns incomplete;
  int entries = 0, others = 0;
  for (int i = 0; i < r.filled; ++i) {
    if (!r.slots.Foreign[i].empty() && !r.slots.German[i].empty()) {
      r.slots.Foreign[entries] = r.slots.Foreign[i];
      r.slots.German[entries] = r.slots.German[i];
      ++entries;
    } else {
      incomplete.Foreign[others] = r.slots.Foreign[i];
      incomplete.German[others] = r.slots.German[i];
      ++others;
    }
  }
  for (int k = 0; k < others; ++k) {
    r.slots.Foreign[entries + k] = incomplete.Foreign[k];
    r.slots.German[entries + k] = incomplete.German[k];
  }
}

int ReadVocabFile(std::string_view name, ReadResult& r) {
  LessonReader lesson;
  if (int code = OpenLesson(lesson, name)) return code;
  FileHandle& f = lesson.file;
  StampOfOpenFile(f, r.stamp);
  r.language = kNoLanguage;
  r.remark1.clear();
  r.remark2.clear();
  r.filled = 0;
  r.incompleteCount = 0;
  r.report = LoadReport{};
  for (int i = 0; i < kVocabSlots; ++i) {
    r.slots.Foreign[i].clear();
    r.slots.German[i].clear();
  }
  LessonLine line;
  bool got = false;
  int code = ReadLessonLine(lesson, line, got);
  r.language = HeaderLanguage(lesson, line);
  for (int n = 2; n <= 5 && code == 0; ++n) {
    code = ReadLessonLine(lesson, line, got);
    Str& remark = n == 4 ? r.remark1 : r.remark2;
    if (n < 4) continue;
    remark = Str(line.view().substr(0, Str::capacity()));
    r.report.remarks_cut += line.cut || line.size > Str::capacity();
  }
  while (code == 0) {
    code = ReadLessonLine(lesson, line, got);
    if (code != 0 || !got) break;
    if (IsBlankLine(line.view())) continue;
    if (r.filled == kMaxVocabEntries) {
      ++r.report.lines_over;  // read on only to say how many
      continue;
    }
    VocabText& foreign = r.slots.Foreign[r.filled];
    VocabText& german = r.slots.German[r.filled];
    r.report.sides_cut += SplitEntryLine(line.view(), foreign, german);
    if (foreign.empty() && german.empty()) continue;  // separators alone hold nothing either
    if (foreign.empty() || german.empty()) {
      ReadIncompleteLine& kept = r.incomplete[r.incompleteCount++];
      kept.foreign = foreign;
      kept.german = german;
      kept.line = Str(line.view().substr(0, Str::capacity()));
      kept.used = false;
    }
    ++r.filled;
  }
  PutIncompleteBehindEntries(r);
  r.encoding = lesson.encoding;
  r.report.changed = lesson.changed;
  r.report.not_utf8 = lesson.not_utf8;
  r.report.first_not_utf8_line = lesson.first_not_utf8_line;
  r.report.first_not_utf8 = lesson.first_not_utf8;
  r.report.controls = lesson.controls;
  r.report.incomplete = r.incompleteCount;
  return CloseAfter(f, code);
}

// One line of up to three parts and the line end, written with one write, in the encoding the
// list came in; the first line of the file begins with that encoding's byte-order mark.
int WriteLine(FileHandle& f, std::string_view a, std::string_view b = {}, std::string_view c = {},
              bool firstLine = false) {
  char buf[3 + 3 * 3 * 255 + 2];
  std::size_t n = 0;
  if (firstLine) {
    std::string_view mark = LessonMark(CurrentFileEncoding);
    if (!mark.empty()) std::memcpy(buf, mark.data(), mark.size());
    n = mark.size();
  }
  for (std::string_view part : {a, b, c}) n += EncodeLessonText(part, CurrentFileEncoding, buf + n);
  std::memcpy(buf + n, kLineEnd.data(), kLineEnd.size());
  n += kLineEnd.size();
  return WriteFileText(f, std::string_view(buf, n));
}

int WriteHeaderLines(FileHandle& f, std::string_view header) {
  int code = WriteLine(f, header, {}, {}, true);
  if (code == 0) code = WriteLine(f, KeptCreditLine.empty() ? CreditLine() : KeptCreditLine);
  if (code == 0) code = WriteLine(f, "");
  if (code == 0) code = WriteLine(f, Remark1);
  if (code == 0) code = WriteLine(f, Remark2);
  return code;
}

bool IsEntry(int slot) {
  return slot <= kLastEntrySlot && !VocabList.Foreign[slot].empty() && !VocabList.German[slot].empty();
}

int WriteEntryLine(FileHandle& f, int slot) {
  return WriteLine(f, VocabList.Foreign[slot], std::string_view(&EntrySeparator, 1), VocabList.German[slot]);
}

// The lines read with an empty side that a slot still holds untouched, as they were read.
int WriteKeptLines(FileHandle& f, int code) {
  ForgetKeptLineUse();
  for (int slot = 0; code == 0 && slot < kMaxVocabEntries; ++slot)
    if (const ReadIncompleteLine* kept = KeptLineOf(slot, true)) code = WriteLine(f, kept->line);
  return code;
}

// What the list was loaded from: the save compares the file on the disk with it, to notice
// when another program changed the lesson in between.
struct LoadedFile {
  bool known = false;
  Str dir;  // the current directory of the load
  Str name;  // as it stands on the disk
  FileStamp stamp;  // exists false: the name was new
};
LoadedFile g_loaded;

bool IsLoadedName(std::string_view name) {
  if (!g_loaded.known || !SameIgnoringCase(g_loaded.name.view(), name)) return false;
  Str dir;
  return GetCurrentDir(dir) == 0 && dir == g_loaded.dir;
}

bool IsBackupName(std::string_view base) {
  std::size_t dot = base.rfind('.');
  return dot != std::string_view::npos && SameIgnoringCase(base.substr(dot), ".BAK");
}

Str BackupNameOf(const SaveTarget& t) {
  std::string_view base = t.base.view();
  std::size_t dot = base.rfind('.');
  return t.dir + base.substr(0, dot == std::string_view::npos ? base.size() : dot) + ".BAK";
}

// A name for row 25: the long name where it is one (an alias can name another file by now).
Str ShownFileName(std::string_view on_disk) {
  Str shown = ScreenFormOfName(on_disk.substr(DirOf(on_disk).size()));
  return SameIgnoringCase(shown, CurrentFileName) ? Str(CurrentFileName) : shown;
}

// The new version, complete under a scratch name in the lesson's directory, with the lesson's
// owner and mode, forced onto the disk. A failed attempt takes its scratch file away again.
int WriteScratchFile(const SaveTarget& t, std::string_view header, Str& scratch) {
  FileHandle f;
  int code = CreateScratchFile(f, t.dir, scratch);
  if (code != 0) {
    scratch.clear();
    return code;
  }
  code = WriteHeaderLines(f, header);
  for (int slot = 0; code == 0 && IsEntry(slot); ++slot) code = WriteEntryLine(f, slot);
  code = WriteKeptLines(f, code);
  if (code == 0) code = SetOwnerAndMode(f, t);
  if (code == 0) code = SyncFile(f);
  code = CloseAfter(f, code);
  if (code != 0) {
    DeleteFile(scratch);
    scratch.clear();
  }
  return code;
}

// Whether the lesson on the disk is still the one loaded: another program may have saved over it
// (its version goes to the backup) or taken it away (the save makes it anew).
enum class FileChange { None, Replaced, Gone };

// The previous version becomes the backup and the new one takes the lesson's name, each in one
// step, the lesson looked up afresh. When the lesson is no longer where the scratch file was
// written for (or the scratch file is gone), redo is set and the writing starts again.
int CommitScratchFile(const Str& name, const SaveTarget& written, const Str& scratch, bool& redo, FileChange& change,
                      Str& backup) {
  redo = false;
  SaveTarget t;
  if (int code = FindSaveTarget(name, t)) return code;
  if (t.path != written.path || t.mode != written.mode || t.uid != written.uid || t.gid != written.gid) {
    DeleteFile(scratch);
    redo = true;
    return 0;
  }
  change = FileChange::None;
  if (IsLoadedName(name) && t.stamp != g_loaded.stamp)
    change = t.stamp.exists ? FileChange::Replaced : FileChange::Gone;
  backup.clear();
  // A file that is itself a backup is replaced without a backup of its own.
  if (t.stamp.exists && !IsBackupName(t.base)) {
    backup = BackupNameOf(t);
    if (int code = KeepBackupOf(t, backup)) return code;
  }
  int code = RenameFile(scratch, t.path);
  if (code == kDosFileNotFound) {
    redo = true;  // someone took the scratch file away
    return 0;
  }
  return code;
}

// Row 25 tells that the lesson on the disk was not the one loaded, and where that one is now,
// naming the file by its real name: the longest wording that leaves the name whole, else the
// shortest with the name cut.
void ShowChangedNotice(const Str& name, FileChange change, const Str& backup) {
  Str shown = ShownFileName(name);
  Str bak = ScreenFormOfName(backup.view().substr(DirOf(backup).size()));
  std::vector<Str> wordings;
  if (change == FileChange::Gone) {
    wordings.push_back(Str(" war inzwischen fort und ist neu gespeichert."_cp));
  } else if (backup.empty()) {
    wordings.push_back(Str(" wurde inzwischen geändert; die andere Fassung ist überschrieben."_cp));
  } else {
    wordings.push_back(" wurde inzwischen geändert; die andere Fassung ist in "_cp + bak + ".");
    wordings.push_back(" war geändert; die andere Fassung ist in "_cp + bak + ".");
    wordings.push_back(Str(" war geändert; die andere Fassung ist in der .BAK."_cp));
  }
  constexpr std::size_t kLine = 80;
  const Str* wording = &wordings.back();
  for (const Str& w : wordings) {
    if (shown.size() + w.size() <= kLine) {
      wording = &w;
      break;
    }
  }
  if (shown.size() + wording->size() > kLine) shown = shown.substr(0, kLine - wording->size() - 3) + "...";
  ShowMessage(25, 3, attr::Bright, shown + *wording);
  Delay(3000);
}

}  // namespace

const ReadIncompleteLine* KeptLineOf(int slot, bool take) {
  const VocabText& f = VocabList.Foreign[slot];
  const VocabText& g = VocabList.German[slot];
  if (f.empty() == g.empty()) return nullptr;  // complete, or no text at all
  for (int k = 0; k < ReadIncompleteCount; ++k) {
    ReadIncompleteLine& r = ReadIncompleteLines[k];
    if (r.used) continue;
    // A field the user only passed through is tidied on the way: still untouched.
    VocabText tf = r.foreign, tg = r.german;
    TidyText(tf);
    TidyText(tg);
    if (!(r.foreign == f && r.german == g) && !(tf == f && tg == g)) continue;
    if (take) r.used = true;
    return &r;
  }
  return nullptr;
}

void ForgetKeptLineUse() {
  for (int k = 0; k < ReadIncompleteCount; ++k) ReadIncompleteLines[k].used = false;
}

int VocabCount() {
  int n = 0;
  while (n < kMaxVocabEntries && !VocabList.Foreign[n].empty() && !VocabList.German[n].empty()) ++n;
  return n;
}

Language LanguageOfHeader(std::string_view line) {
  if (line == kEnglishHeader) return kEnglish;
  if (line == kFrenchHeader) return kFrench;
  return kNoLanguage;
}

// Only a name that is not there is no file: one that is there but cannot be read (no
// permission, a directory, a read error) is reported and tried again until it can be read.
bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  bool exists = false;
  RetryLoop([&] {
    FileHandle f;
    int code = OpenFileForReading(f, name);
    exists = code == 0;
    if (code == kDosFileNotFound || code == kDosPathNotFound) return 0;
    return CloseAfter(f, code);
  });
  return exists;
}

void NoteNewVocabFile(std::string_view name) {
  g_loaded = LoadedFile{};
  // A directory that cannot be read leaves the load's place unknown: no later save is taken for
  // a save of this load.
  g_loaded.known = GetCurrentDir(g_loaded.dir) == 0;
  g_loaded.name = Str(name);
}

void HoldCurrentFile(std::string_view on_disk) {
  CurrentFileHeld = HeldFile{};
  CurrentFileHeld.shown = CurrentFileName;
  GetCurrentDir(CurrentFileHeld.dir);
  CurrentFileHeld.on_disk = Str(on_disk);
}

Str CurrentFileOnDisk() {
  const HeldFile& h = CurrentFileHeld;
  if (h.on_disk.empty() || !(h.shown == CurrentFileName)) return Str(CurrentFileName);
  Str dir;
  GetCurrentDir(dir);
  return dir == h.dir ? h.on_disk : Str(CurrentFileName);
}

bool IsVocabFile(std::string_view name) {
  Language language = kNoLanguage;
  RetryLoop([&] { return ReadHeaderLanguage(name, language); });
  CurrentLanguage = language;
  return language == kEnglish || language == kFrench;
}

void LoadVocabFile(std::string_view name) {
  // A read that fails on the way repeats the whole file, and the list changes only afterwards.
  RetryLoop([&] { return ReadVocabFile(name, g_read); });
  NoteNewVocabFile(name);
  g_loaded.stamp = g_read.stamp;
  CurrentLanguage = g_read.language;
  CurrentFileEncoding = g_read.encoding;
  LastLoad = g_read.report;
  LoadChangedCharacters = LastLoad.changed;
  Remark1 = g_read.remark1;
  Remark2 = g_read.remark2;
  ClearVocabList();
  for (int i = 0; i < g_read.filled; ++i) {
    VocabList.Foreign[i] = g_read.slots.Foreign[i];
    VocabList.German[i] = g_read.slots.German[i];
  }
  ReadIncompleteCount = g_read.incompleteCount;
  for (int k = 0; k < ReadIncompleteCount; ++k) ReadIncompleteLines[k] = g_read.incomplete[k];
}

void WriteVocabHeader(std::string_view name, std::string_view header) {
  RetryLoop([&] {
    FileHandle f;
    if (int code = CreateFileForWriting(f, name)) return code;
    return CloseAfter(f, WriteHeaderLines(f, header));
  });
}

void AppendVocabEntries(std::string_view name) {
  FileHandle f;
  RetryLoop([&] { return OpenFileForAppending(f, name); });
  // A failed line leaves nothing of itself behind, so writing it again gives one whole line.
  for (int slot = 0; IsEntry(slot); ++slot) RetryLoop([&] { return WriteEntryLine(f, slot); });
  ForgetKeptLineUse();
  for (int slot = 0; slot < kMaxVocabEntries; ++slot)
    if (const ReadIncompleteLine* kept = KeptLineOf(slot, true)) RetryLoop([&] { return WriteLine(f, kept->line); });
  CloseFile(f);
}

// The new version is written completely under a scratch name of this program's own in the
// lesson's directory and forced onto the disk; then the previous version becomes the backup and
// the new one takes the file's name, each in one step. At every moment the name holds a whole
// version, old or new, and no other program's save can meet this one's scratch files.
void SaveVocabFile() {
  std::string_view header = CurrentLanguage == kEnglish ? kEnglishHeader : kFrenchHeader;
  const Str name = CurrentFileOnDisk();
  SaveTarget target;
  Str scratch, backup;
  bool redo = false;
  FileChange change = FileChange::None;
  do {
    // Write test: a write-protected disk or lesson is reported before anything is touched.
    RetryLoop([&] {
      if (int code = FindSaveTarget(name, target)) return code;
      RemoveStaleScratchFiles(target.dir, target.base);
      FileHandle f;
      Str name;
      if (int code = CreateScratchFile(f, target.dir, name)) return code;
      int code = CloseFile(f);
      int removed = DeleteFile(name);
      return code != 0 ? code : removed;
    });
    RetryLoop([&] { return WriteScratchFile(target, header, scratch); });
    RetryLoop([&] { return CommitScratchFile(name, target, scratch, redo, change, backup); });
  } while (redo);
  RetryLoop([&] { return SyncDirectory(target.dir); });
  RemoveStaleScratchFiles(target.dir, target.base);
  if (change != FileChange::None) ShowChangedNotice(name, change, backup);
  // What the save wrote is no load: a later save without one compares with nothing.
  g_loaded = LoadedFile{};
}

int SaveVocabFileAs(std::string_view base) {
  Str actual;
  bool exists = LookupFile(base, actual) == 0;
  std::string_view onDisk = exists ? actual.view().substr(actual.view().rfind('/') + 1) : base;
  // Shown under its 8.3 name or its alias, written to the name itself: a long name's backup lies
  // beside it, and no alias is looked up again on the way.
  Text<12> alias;
  if (exists && !IsShortFileName(onDisk)) {
    LongNameAliases aliases;
    ListLongNameAliases("", aliases);
    alias = AliasOf(aliases, onDisk);
  }
  CurrentFileName = alias.empty() ? Text<12>(onDisk) : alias;
  HoldCurrentFile(onDisk);
  SaveVocabFile();
  return 0;
}
