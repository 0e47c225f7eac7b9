// SPDX-License-Identifier: GPL-3.0-or-later
// The file system as the program sees it: text files, renames, deletes, directory searches,
// the current directory and the free space. Nothing else in the program touches files.
//
// Every operation returns 0 or a DOS-style error code (2 file not found, 3 path not found,
// 4 too many open files, 5 access denied, 18 no more files, 100 read error, 101 write error,
// 150 write-protected, 152 drive not ready, 999 any other failure).
//
// Names are resolved as on a DOS file system: each path component is taken as given when it
// exists, otherwise an entry of the directory whose name differs only in letter case is meant.
// A file that does not exist yet is created with the name as given.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/text.h"
#include "platform/long_names.h"

inline constexpr int kNoMoreFiles = 18;
inline constexpr int kGeneralFileError = 999;

// The operations a fault hook is asked about.
enum class FileOp {
  Lookup,  // LookupFile
  OpenRead,  // OpenFileForReading
  Create,  // CreateFileForWriting
  Append,  // OpenFileForAppending
  Read,  // each read from the disk (a buffer fill of ReadFileLine)
  Write,  // WriteFileText
  Sync,  // SyncFile
  Close,  // CloseFile
  Rename,  // RenameFile
  Delete,  // DeleteFile
  Link,  // LinkOrCopyFile
  SyncDir,  // SyncDirectory
  Search,  // FindFirstFile, FindNextFile
  GetDir,  // GetCurrentDir
  ChangeDir,  // ChangeDir
  FreeSpace,  // FreeSpace, FreeSpaceK
  Attributes,  // SetOwnerAndMode
};

// Asked first by every operation, with the name the caller gave (for reads, writes, syncs and
// closes the name the file was opened with; for a search the pattern). A non-zero answer makes
// the operation fail with that code without touching the disk. nullptr removes the hook.
using FileFaultHook = int (*)(FileOp op, std::string_view name);
void SetFileFaultHook(FileFaultHook hook);
int AskFileFaultHook(FileOp op, std::string_view name);  // 0 without a hook

// An open file. Lives in the caller; one operation opens, uses and closes it.
struct FileHandle {
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();  // closes a file the caller forgot to close, without a report

  bool IsOpen() const { return fd >= 0; }

  int fd = -1;
  Str name;  // as the caller gave it
  std::int64_t pos = 0;  // where the next write goes
  bool written = false;
  bool at_end = false;  // the last read found the end of the file
  int buf_pos = 0;
  int buf_len = 0;
  unsigned char buf[4096];
  // Writes of a scratch file collect in buf and reach the disk in few large writes.
  bool write_buffered = false;
};

// Opening. Reading needs an existing regular file; creating makes the file or cuts an existing
// one to length 0; appending needs an existing file and writes at its end.
int OpenFileForReading(FileHandle& f, std::string_view name);
// A source that is read once from start to end may also be a pipe (a shell's | or /dev/stdin); a pipe
// with no writer reads as empty.
int OpenSourceForReading(FileHandle& f, std::string_view name);
int CreateFileForWriting(FileHandle& f, std::string_view name);
int OpenFileForAppending(FileHandle& f, std::string_view name);

// Reads one line: at most 255 characters are kept, the rest of a longer line is skipped. A line
// ends with CR LF, LF alone or CR alone. got is false (and line empty) at the end of the file.
int ReadFileLine(FileHandle& f, Str& line, bool& got);
// Reads up to max bytes as they stand, going on where the last read stopped; n is 0 at the end.
int ReadFileChunk(FileHandle& f, char* out, std::size_t max, std::size_t& n);

// Writes all bytes. A write that fails halfway is undone: the file is cut back to where it was.
int WriteFileText(FileHandle& f, std::string_view bytes);

int SyncFile(FileHandle& f);  // forces what was written onto the disk
int CloseFile(FileHandle& f);  // the handle is closed afterwards even when a code is returned

// Directory entries. RenameFile replaces an existing file of the new name in one step (an
// existing spelling of the new name that differs only in case is the one replaced).
// LinkOrCopyFile gives the file a second name; where the file system has no hard links the
// file is copied (and the copy forced onto the disk). The new name must not exist.
int RenameFile(std::string_view from, std::string_view to);
int DeleteFile(std::string_view name);
int LinkOrCopyFile(std::string_view from, std::string_view to);

// 0 when the file exists, with its path as it stands on the disk; 2 or 3 when it does not.
int LookupFile(std::string_view name, Str& actual);
// The absolute path of an existing file with every link followed: one name for one file, however
// it was reached. Asks the fault hook as a lookup.
int RealFilePath(std::string_view name, Str& path);
// Makes the directory and the ones above it that are missing, for the user alone (mode 0700).
int MakeDirectories(std::string_view path);

// Forces the directory's entries (renames, new names) onto the disk; "" is the current one.
int SyncDirectory(std::string_view dir);

// Directory search with a DOS pattern: * and ? in the name (up to 8) and the extension (up to 3),
// letter case ignored. Only regular files are found; no hidden files (leading dot), no
// directories. Names come in the order the system delivers them, 8.3 names as they stand on the
// disk, long names as their short aliases (platform/long_names.h), which the pattern is matched
// against. The directory is read once, when the search begins; each match also tells the file's
// name on the disk, so that what was listed is opened by that name, whatever its alias names later.
// The pattern may start with a directory ("../*.WFK"); else the current directory is searched.
struct FoundFile {
  Text<12> name;  // as listed: the 8.3 name or the alias
  Str on_disk;  // the name in its directory (a long name as it stands)
};
struct FileSearch {
  FileSearch() = default;
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;
  ~FileSearch();

  char mask[11] = {};  // name and extension, blank-padded, ? for any character
  Str pattern;
  FoundFile found;  // the last match
  void* matches = nullptr;  // what the search found, while it runs
  std::size_t next = 0;
  int end_code = kNoMoreFiles;  // what comes after the last match (a read error of the directory)
};
int FindFirstFile(FileSearch& s, std::string_view pattern, Text<12>& name);  // 18: none found
int FindNextFile(FileSearch& s, Text<12>& name);  // 18: no more
void EndFileSearch(FileSearch& s);
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// The current directory, the one way the program reads it (999 when it is longer than a Str).
// ChangeDir resolves every component without regard to case when no exact match exists; "" changes
// nothing, "/" is the root, ".." and trailing slashes work.
int GetCurrentDir(Str& dir);
int ChangeDir(std::string_view path);

// Makes path, taken exactly as given, the current directory when it is a directory the user can
// list and enter (the lesson directory of the settings); the fault hook is asked as for ChangeDir.
enum class DirectoryState { Entered, Missing, NotADirectory, Unreadable };
DirectoryState EnterDirectory(std::string_view path);

// Free space of the current directory's file system available to the user.
int FreeSpace(std::uint64_t& bytes);
int FreeSpaceK(std::uint64_t& kbytes);

// The DOS-style codes every file function returns (0 is success); the file-error dialog and the
// batch commands name them.
enum DosError : int {
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosNotEnoughMemory = 8,  // a program could not be started
  kDosBadFormat = 11,  // nor this one: not a program
  kDosReadFault = 100,
  kDosWriteFault = 101,
  kDosFileNotOpen = 103,
  kDosWriteProtected = 150,
  kDosDriveNotReady = 152,
};
// A host error number as a DOS-style code; writing decides how an I/O error is reported.
int DosErrorCode(int err, bool writing);

// ---- saving a file in place of another (save_files.cpp) ----

// One version of a file on the disk: a file rewritten or replaced since differs in at least
// one of these.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
int StampOfOpenFile(const FileHandle& f, FileStamp& stamp);

// What stands under a name, links followed.
enum class EntryKind : std::uint8_t { Missing, Regular, Directory, Pipe, Device, Socket, Other };

// Where a save of a name goes: the file itself, or for a symbolic link the file it names (links
// followed to the end), so that the link stays a link.
struct SaveTarget {
  Str path;  // the file as it stands or is to be created
  Str dir;  // its directory with a trailing slash; "" for the current one
  Str base;  // its name
  FileStamp stamp;
  unsigned mode = 0;  // of the existing file; for a new one 0666 less the umask
  long uid = -1;  // owner and group of the existing file
  long gid = -1;
  EntryKind kind = EntryKind::Missing;  // known as soon as the entry is found, also on a code 5
};
// 0 for a file that does not exist yet or one the user may write; 3 when a directory is
// missing or the links go round in circles; 5 when the name is no regular file (a directory,
// a pipe, a device) or the file is write-protected for the user; 150 for a read-only medium.
int FindSaveTarget(std::string_view name, SaveTarget& target);

// Scratch files bear names of this process's own, hidden (a leading dot), never ending in
// ".WFK": ".WFALK-host-pid-random.$$$". CreateScratchFile makes a new empty one in dir, only
// readable by the user, exclusively (an entry of that name, whatever it is, is never opened).
// ScratchName gives a fresh name for another scratch entry in dir, for LinkOrCopyFile.
int CreateScratchFile(FileHandle& f, std::string_view dir, Str& name);
Str ScratchName(std::string_view dir, std::string_view extension);
bool IsScratchFileName(std::string_view name);  // also the fixed names "WFALK.$$$" and "WFALK.$$B"
// Gives a file written for target the target's owner and group where permitted and its mode.
int SetOwnerAndMode(FileHandle& f, const SaveTarget& target);
// Keeps the existing file of target as backup as well: a second name is made beside it first and
// then moved onto backup in one step, and the directory is synced before the caller moves a new
// version onto the target's name.
int KeepBackupOf(const SaveTarget& target, const Str& backup);
// Saves bytes as target (from FindSaveTarget) the way a lesson is saved: a scratch file of its
// own in the target's directory, given the old file's owner and mode (a new file 0666 less the
// umask), forced onto the disk and renamed onto the name in one step, the directory synced. With
// backup not empty an existing file is kept under that name. On a failure nothing is left behind
// and the old file is as it was; scratch files of interrupted saves in the directory are removed.
int SaveBytesAs(const SaveTarget& target, std::string_view bytes, const Str& backup);
// Removes what interrupted saves left in dir: entries of the fixed scratch names of any type
// but a directory (never opened), except keep; and scratch files of this host whose process no
// longer runs, or of this very process. Call it only while no save of this process is under way.
// Failures are passed over: a stale entry that cannot go stands in nobody's way.
void RemoveStaleScratchFiles(std::string_view dir, std::string_view keep);
