// Reading and writing vocabulary files. Every step that touches the disk runs in a retry loop
// through the file-error dialog: it is repeated until it succeeds.
#include <cstring>
#include <initializer_list>

#include "platform/files.h"
#include "screen/file_error.h"
#include "shell/credits.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

constexpr std::string_view kEnglishHeader = "Englische Vokabeln."_cp;
constexpr std::string_view kFrenchHeader = "Französische Vokabeln."_cp;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kSideLength = 49;
constexpr int kLastEntrySlot = kMaxVocabEntries - 1;  // slot 500
// The second name the previous version gets before it replaces the old backup in one step.
constexpr std::string_view kBackupScratchName = "WFALK.$$B";

// Closes f and returns the first error of the operation and the close.
int CloseAfter(FileHandle& f, int code) {
  int closed = CloseFile(f);
  return code != 0 ? code : closed;
}

// A file as read, kept apart from the list in memory until the whole read has succeeded.
struct ReadResult {
  std::uint8_t language = 0;
  Str remark1;
  Str remark2;
  VocabColumns slots;
  int filled = 0;
  LessonEncoding encoding = LessonEncoding::Cp437;
  int changed = 0;  // characters without a code page 437 form of their own
};
ReadResult g_read;

// Foreign side: what stands before the first separator; German side: every other character
// except further separators. Each side keeps its first 49 characters.
void SplitEntryLine(std::string_view line, VocabText& foreign, VocabText& german) {
  foreign.clear();
  german.clear();
  std::size_t i = 0;
  for (; i < line.size() && line[i] != EntrySeparator; ++i)
    if (foreign.size() < kSideLength) foreign += line[i];
  for (; i < line.size(); ++i)
    if (line[i] != EntrySeparator && german.size() < kSideLength) german += line[i];
}

int ReadHeaderLanguage(std::string_view name, std::uint8_t& language) {
  LessonReader lesson;
  if (int code = OpenLesson(lesson, name)) return code;
  Str line;
  bool got = false;
  int code = ReadLessonLine(lesson, line, got);
  language = LanguageOfHeader(line);
  return CloseAfter(lesson.file, code);
}

int ReadVocabFile(std::string_view name, ReadResult& r) {
  LessonReader lesson;
  if (int code = OpenLesson(lesson, name)) return code;
  FileHandle& f = lesson.file;
  r.language = 0;
  r.remark1.clear();
  r.remark2.clear();
  r.filled = 0;
  for (int i = 0; i < kVocabSlots; ++i) {
    r.slots.Foreign[i].clear();
    r.slots.German[i].clear();
  }
  Str line;
  bool got = false;
  int code = ReadLessonLine(lesson, line, got);
  r.language = LanguageOfHeader(line);
  for (int n = 2; n <= 5 && code == 0; ++n) {
    code = ReadLessonLine(lesson, line, got);
    if (n == 4) r.remark1 = line;
    if (n == 5) r.remark2 = line;
  }
  while (code == 0 && r.filled <= kLastEntrySlot) {
    code = ReadLessonLine(lesson, line, got);
    if (code != 0 || !got) break;
    SplitEntryLine(line, r.slots.Foreign[r.filled], r.slots.German[r.filled]);
    ++r.filled;
  }
  r.encoding = lesson.encoding;
  r.changed = lesson.changed;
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

// The whole file in one go, forced onto the disk before it counts as written.
int WriteCompleteFile(std::string_view name, std::string_view header) {
  FileHandle f;
  if (int code = CreateFileForWriting(f, name)) return code;
  int code = WriteHeaderLines(f, header);
  for (int slot = 0; code == 0 && IsEntry(slot); ++slot) code = WriteEntryLine(f, slot);
  if (code == 0) code = SyncFile(f);
  return CloseAfter(f, code);
}

}  // namespace

std::uint8_t LanguageOfHeader(std::string_view line) {
  if (line == kEnglishHeader) return 1;
  if (line == kFrenchHeader) return 2;
  return 0;
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  FileHandle f;
  if (OpenFileForReading(f, name) != 0) return false;
  CloseFile(f);
  return true;
}

bool IsVocabFile(std::string_view name) {
  std::uint8_t language = 0;
  RetryLoop([&] { return ReadHeaderLanguage(name, language); });
  CurrentLanguage = language;
  return language == 1 || language == 2;
}

void LoadVocabFile(std::string_view name) {
  // A read that fails on the way repeats the whole file, and the list changes only afterwards.
  RetryLoop([&] { return ReadVocabFile(name, g_read); });
  CurrentLanguage = g_read.language;
  CurrentFileEncoding = g_read.encoding;
  LoadChangedCharacters = g_read.changed;
  Remark1 = g_read.remark1;
  Remark2 = g_read.remark2;
  ClearVocabList();
  for (int i = 0; i < g_read.filled; ++i) {
    VocabList.Foreign[i] = g_read.slots.Foreign[i];
    VocabList.German[i] = g_read.slots.German[i];
  }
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
  CloseFile(f);
}

// The new version is written completely under the scratch name and forced onto the disk; then
// the previous version becomes the backup and the new one takes the file's name, each in one
// step. At every moment the name holds a whole version, old or new.
void SaveVocabFile() {
  // Write test: a write-protected or full disk is reported before anything is touched.
  RetryLoop([] {
    FileHandle f;
    if (int code = CreateFileForWriting(f, ScratchFileName)) return code;
    if (int code = CloseFile(f)) return code;
    return DeleteFile(ScratchFileName);
  });

  std::string_view header = CurrentLanguage == 1 ? kEnglishHeader : kFrenchHeader;
  RetryLoop([&] { return WriteCompleteFile(ScratchFileName, header); });

  Str actual;
  bool exists = false;
  RetryLoop([&] {
    int code = LookupFile(CurrentFileName, actual);
    exists = code == 0;
    return code == 2 ? 0 : code;
  });

  // The backup's name is formed from the name on the disk: directory, name, ".BAK".
  std::string_view onDisk = exists ? actual.view() : CurrentFileName.view();
  std::size_t slash = onDisk.rfind('/');
  std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = onDisk.rfind('.');
  if (dot == std::string_view::npos || dot < base) dot = onDisk.size();
  Str dir(onDisk.substr(0, base));

  // A file that is itself a backup is replaced without a backup of its own.
  if (exists && !SameIgnoringCase(onDisk.substr(dot), ".BAK")) {
    Str backup = Str(onDisk.substr(0, dot)) + ".BAK";
    Str scratch = dir + kBackupScratchName;
    // A lesson that itself bears the second scratch name goes to the backup name directly.
    bool isScratch = SameIgnoringCase(onDisk.substr(base), kBackupScratchName);
    RetryLoop([&] {
      if (isScratch) return RenameFile(actual, backup);
      int code = DeleteFile(scratch);
      if (code != 0 && code != 2) return code;
      if ((code = LinkOrCopyFile(actual, scratch)) != 0) return code;
      return RenameFile(scratch, backup);
    });
    // The backup must be on the disk before the name moves on, or a power loss could keep the
    // new file with a backup one version too old.
    RetryLoop([&] { return SyncDirectory(dir); });
  }

  Str target(onDisk);
  RetryLoop([&] { return RenameFile(ScratchFileName, target); });
  RetryLoop([&] { return SyncDirectory(dir); });
}
