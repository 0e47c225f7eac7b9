// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/long_names.h"

namespace {

// Offers DOS-style file operations on top of POSIX calls, with 0 for success and DOS codes for
// failures. An operation that goes to the disk by name asks the fault hook before it looks there,
// and a nonzero answer ends it as a real failure would. Names usually pass through ResolvePath,
// which finds the spelling used on the disk. A FileHandle has one buffer for both directions, so
// its buffer counters serve either reading or buffered writing. A directory search reads and
// filters the whole directory in FindFirstFile; FindNextFile then hands out the stored list.
FileFaultHook g_hook = nullptr;

// Without a hook the answer is 0, which means go ahead. A nonzero answer is returned to the caller
// as it stands, without passing through DosErrorCode.
int Injected(FileOp op, std::string_view name) { return g_hook != nullptr ? g_hook(op, name) : 0; }

constexpr std::size_t kPathMax = 4096;

// A path in a fixed buffer that needs no allocation. The bytes of s are not set at construction,
// so read an untouched path through CStr, which gives "." for the empty one.
struct Path {
  char s[kPathMax];
  std::size_t n = 0;
  bool Append(std::string_view part) {
    // The extra byte is for the terminating zero, so a path holds at most 4095 characters. A
    // refused part leaves the path as it was.
    if (n + part.size() + 1 > kPathMax) return false;
    std::memcpy(s + n, part.data(), part.size());
    n += part.size();
    s[n] = '\0';
    return true;
  }
  std::string_view View() const { return std::string_view(s, n); }
  const char* CStr() const { return n == 0 ? "." : s; }
};

enum class Resolve { Existing, MayCreate };

// Turns a name as the program gives it into the path on the disk. Directory components must
// exist (3 otherwise); the last one must exist for Resolve::Existing (2 otherwise).
int ResolvePath(std::string_view given, Resolve mode, Path& out) {
  out.n = 0;
  out.s[0] = '\0';
  if (given.empty()) return kDosFileNotFound;
  if (given.front() == '/' && !out.Append("/")) return kDosPathNotFound;
  std::size_t i = 0;
  bool first = true;
  while (i < given.size()) {
    std::size_t slash = given.find('/', i);
    std::size_t end = slash == std::string_view::npos ? given.size() : slash;
    std::string_view comp = given.substr(i, end - i);
    i = end + (slash == std::string_view::npos ? 0 : 1);
    if (comp.empty()) continue;
    // Trailing slashes do not count as a further component: in "a/b//" the last one is b.
    bool last = given.find_first_not_of('/', end) == std::string_view::npos;
    // Copied before the slash is added, so that it names the directory to search if the component
    // is not found as typed; while empty it stands for the current directory.
    Path parent = out;
    if (!first && !(out.n == 1 && out.s[0] == '/') && !out.Append("/")) return kDosPathNotFound;
    first = false;
    std::size_t before = out.n;
    if (!out.Append(comp)) return kDosPathNotFound;
    // Left for the system to follow. Cancelling ".." against the component before it would go
    // wrong where that component is a symbolic link.
    if (comp == "." || comp == "..") continue;
    struct stat st;
    // lstat does not follow a link, so a link whose target is missing still counts as an existing
    // name.
    if (lstat(out.s, &st) == 0) continue;
    int err = errno;
    if (err != ENOENT) return DosErrorCode(err, false);
    // Another spelling of the name, or the short alias of a long name, found in one pass.
    if (std::string found; FindEntryOrAlias(parent.CStr(), comp, found)) {
      // Takes back the spelling as typed but keeps the slash before it, then puts the name from
      // the disk in its place.
      out.n = before;
      out.s[before] = '\0';
      if (!out.Append(found)) return kDosPathNotFound;
      continue;
    }
    if (!last) return kDosPathNotFound;
    // With MayCreate the loop ends here normally, and out keeps the last component as it was
    // typed, ready for the new file.
    if (mode == Resolve::Existing) return kDosFileNotFound;
  }
  if (out.n == 0) out.Append(".");
  return 0;
}

// Call this before anything else that can change errno, including close.
int ErrnoCode(bool writing) { return DosErrorCode(errno, writing); }

int OpenResolved(FileHandle& f, std::string_view name, FileOp op, Resolve mode, int flags, bool pipes_too = false) {
  // The handle is closed and reset before the name is looked at, so after any failure below it is
  // not open but already carries the new name.
  if (f.IsOpen()) {
    close(f.fd);
    f.fd = -1;
  }
  f.name = Str(name);
  f.pos = 0;
  f.written = false;
  f.at_end = false;
  f.buf_pos = f.buf_len = 0;
  if (int code = Injected(op, name)) return code;
  Path p;
  if (int code = ResolvePath(name, mode, p)) return code;
  int fd;
  // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY keeps a terminal
  // opened by name from becoming the controlling one.
  do fd = open(p.s, flags | O_CLOEXEC | O_NOCTTY, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return ErrnoCode(op != FileOp::OpenRead);
  struct stat st;
  bool pipe = pipes_too && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
  // The check uses the open descriptor, not the path, so it concerns the very file that will be
  // used. It also fills st, whose size is needed for appending.
  if (!pipe && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return kDosAccessDenied;  // a directory or a device is no file
  }
  // Opened without waiting for a writer; reading a pipe waits for its data.
  if (pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  f.fd = fd;
  // Starts pos at the present end, because WriteFileText cuts the file back to pos when a write
  // fails.
  if (op == FileOp::Append) f.pos = st.st_size;
  return 0;
}

// Refills the read buffer; at the end of the file it stays empty and at_end is set.
int Fill(FileHandle& f) {
  f.buf_pos = f.buf_len = 0;
  // Once the end has been seen, no further read is made on this handle until it is opened again.
  if (f.at_end) return 0;
  if (int code = Injected(FileOp::Read, f.name)) return code;
  ssize_t n;
  do n = read(f.fd, f.buf, sizeof f.buf);
  while (n < 0 && errno == EINTR);
  if (n < 0) return ErrnoCode(false);
  if (n == 0) f.at_end = true;
  f.buf_len = static_cast<int>(n);
  return 0;
}

// write may take only part of the bytes, so the loop goes on with the rest. On -1 errno is still
// that of the failed write, and the bytes sent before it stay in the file.
int WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

// The copy that stands in for a hard link: written completely and forced onto the disk.
int CopyFile(const char* from, const char* to) {
  int in = open(from, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return ErrnoCode(false);
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return kDosAccessDenied;
  }
  // O_EXCL makes an existing target an error, as link does. It also means that the unlink after a
  // failure removes only a file created here.
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, st.st_mode & 07777);
  if (out < 0) {
    // The code is fetched before close, which may overwrite errno.
    int code = ErrnoCode(true);
    close(in);
    return code;
  }
  int code = 0;
  char buf[8192];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      code = ErrnoCode(false);
      break;
    }
    if (n == 0) break;
    if (WriteAll(out, buf, static_cast<std::size_t>(n)) != 0) {
      code = ErrnoCode(true);
      break;
    }
  }
  // EINVAL means that this file cannot be synced at all, which is not counted as a failed copy.
  if (code == 0 && fsync(out) != 0 && errno != EINVAL) code = ErrnoCode(true);
  if (close(out) != 0 && code == 0 && errno != EINTR) code = ErrnoCode(true);
  close(in);
  if (code != 0) unlink(to);
  return code;
}

// The 11-character form of a DOS name or pattern: name and extension blank-padded, where a *
// stands for ? up to the end of its part and whatever follows a * in that part is ignored.
void DosMask(std::string_view pattern, char (&mask)[11]) {
  std::memset(mask, ' ', sizeof mask);
  std::size_t dot = pattern.rfind('.');
  std::string_view name = dot == std::string_view::npos ? pattern : pattern.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  auto fill = [](std::string_view part, char* out, std::size_t width) {
    for (std::size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        for (std::size_t j = i; j < width; ++j) out[j] = '?';
        return;
      }
      out[i] = AsciiLower(part[i]);
    }
  };
  fill(name, mask, 8);
  fill(ext, mask + 8, 3);
}

// The name goes through DosMask too, so both sides are lower-case and blank-padded. A ? also
// matches a blank, which is why "*.*" accepts a name without an extension.
bool MaskMatches(const char (&mask)[11], std::string_view name) {
  char form[11];
  DosMask(name, form);
  for (int i = 0; i < 11; ++i)
    if (mask[i] != '?' && mask[i] != form[i]) return false;
  return true;
}

// The type in the directory entry saves a stat for plain files. Links are followed, so a link to a
// regular file counts, and DT_UNKNOWN comes from file systems that do not report a type.
bool IsRegularEntry(DIR* d, const dirent* e) {
  if (e->d_type == DT_REG) return true;
  if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return false;
  struct stat st;
  return fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// True when both paths name one and the same directory entry: the same last component in the
// same directory.
bool SameEntry(const Path& a, const Path& b) {
  auto split = [](const Path& p, Path& dir) {
    std::string_view v = p.View();
    std::size_t slash = v.rfind('/');
    dir.n = 0;
    dir.s[0] = '\0';
    // Without a slash dir stays empty and CStr makes it the current directory. A slash at the very
    // front is kept, since the directory is then the root.
    if (slash != std::string_view::npos) dir.Append(slash == 0 ? std::string_view("/") : v.substr(0, slash));
    return slash == std::string_view::npos ? v : v.substr(slash + 1);
  };
  Path da, db;
  std::string_view na = split(a, da), nb = split(b, db);
  if (na != nb) return false;
  struct stat sa, sb;
  if (stat(da.CStr(), &sa) != 0 || stat(db.CStr(), &sb) != 0) return false;
  // Device and inode identify the directory however its path is written, so "a/x" and "./a/x" are
  // one entry. Two hard links with different names are not.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

void SetFileFaultHook(FileFaultHook hook) { g_hook = hook; }
int AskFileFaultHook(FileOp op, std::string_view name) { return Injected(op, name); }

int DosErrorCode(int err, bool writing) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY: return kDosAccessDenied;
    case EROFS: return kDosWriteProtected;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return kDosWriteFault;
    // The only error whose code depends on the direction of the transfer.
    case EIO: return writing ? kDosWriteFault : kDosReadFault;
    case ENXIO:
    case ENODEV:
    case EBUSY:
    case ENOMEDIUM: return kDosDriveNotReady;
    default: return kGeneralFileError;
  }
}

// Only releases the descriptor. Text still in the write buffer is sent by SyncFile or CloseFile,
// which also report errors.
FileHandle::~FileHandle() {
  if (fd >= 0) close(fd);
}

int OpenFileForReading(FileHandle& f, std::string_view name) {
  // Non-blocking, so that a pipe of that name cannot stop the program; it is refused anyway.
  return OpenResolved(f, name, FileOp::OpenRead, Resolve::Existing, O_RDONLY | O_NONBLOCK);
}

// Accepts a pipe as well as a regular file. O_NONBLOCK applies to the opening alone, as
// OpenResolved clears it again for a pipe.
int OpenSourceForReading(FileHandle& f, std::string_view name) {
  return OpenResolved(f, name, FileOp::OpenRead, Resolve::Existing, O_RDONLY | O_NONBLOCK, true);
}

// An existing file is emptied as soon as it is opened. If the name exists under another spelling,
// ResolvePath supplies that one, so no second file appears beside it.
int CreateFileForWriting(FileHandle& f, std::string_view name) {
  return OpenResolved(f, name, FileOp::Create, Resolve::MayCreate, O_WRONLY | O_CREAT | O_TRUNC);
}

int OpenFileForAppending(FileHandle& f, std::string_view name) {
  return OpenResolved(f, name, FileOp::Append, Resolve::Existing, O_WRONLY | O_APPEND);
}

// Lines may end in LF, CR or CR LF, and the ending is not stored. At the end of the file the
// result is 0 with got false, which tells it from an empty line; a last line without an ending
// still sets got.
int ReadFileLine(FileHandle& f, Str& line, bool& got) {
  line.clear();
  got = false;
  if (!f.IsOpen()) return kDosFileNotOpen;
  for (;;) {
    if (f.buf_pos == f.buf_len) {
      if (int code = Fill(f)) return code;
      if (f.buf_len == 0) return 0;
    }
    char c = static_cast<char>(f.buf[f.buf_pos++]);
    got = true;
    if (c == '\n') return 0;
    if (c == '\r') {
      // The CR may be the last byte in the buffer, so the next block is fetched to see whether an
      // LF belongs to it. Otherwise that LF would be read as an extra empty line.
      if (f.buf_pos == f.buf_len) {
        if (int code = Fill(f)) return code;
      }
      if (f.buf_pos < f.buf_len && f.buf[f.buf_pos] == '\n') ++f.buf_pos;
      return 0;
    }
    line += c;  // a full text drops the rest of the line
  }
}

// Delivers at most what is left in the buffer, so n below max does not mean the end. The end is a
// result of 0 with n at 0 when max was not 0.
int ReadFileChunk(FileHandle& f, char* out, std::size_t max, std::size_t& n) {
  n = 0;
  if (!f.IsOpen()) return kDosFileNotOpen;
  if (max == 0) return 0;
  if (f.buf_pos == f.buf_len) {
    if (int code = Fill(f)) return code;
  }
  std::size_t have = static_cast<std::size_t>(f.buf_len - f.buf_pos);
  n = have < max ? have : max;
  std::memcpy(out, f.buf + f.buf_pos, n);
  f.buf_pos += static_cast<int>(n);
  return 0;
}

namespace {

// Sends what a buffered handle has collected; a scratch file that fails is given up whole.
int FlushWrites(FileHandle& f) {
  int n = f.buf_len;
  // Emptied before the write, so a failed block is not sent a second time by a later flush or by
  // CloseFile.
  f.buf_len = 0;
  if (n > 0 && WriteAll(f.fd, reinterpret_cast<const char*>(f.buf), static_cast<std::size_t>(n)) != 0)
    return ErrnoCode(true);
  return 0;
}

int WriteBuffered(FileHandle& f, std::string_view bytes) {
  // Collected text goes out first when the new bytes do not fit, which keeps the order in the
  // file, even for a piece too large for the buffer that is written directly.
  if (static_cast<std::size_t>(f.buf_len) + bytes.size() > sizeof f.buf) {
    if (int code = FlushWrites(f)) return code;
  }
  if (bytes.size() > sizeof f.buf) {
    if (WriteAll(f.fd, bytes.data(), bytes.size()) != 0) return ErrnoCode(true);
  } else {
    std::memcpy(f.buf + f.buf_len, bytes.data(), bytes.size());
    f.buf_len += static_cast<int>(bytes.size());
  }
  // Counts bytes accepted, some of which may still be in the buffer.
  f.pos += static_cast<std::int64_t>(bytes.size());
  f.written = true;
  return 0;
}

}  // namespace

int WriteFileText(FileHandle& f, std::string_view bytes) {
  if (!f.IsOpen()) return kDosFileNotOpen;
  if (int code = Injected(FileOp::Write, f.name)) return code;
  if (f.write_buffered) return WriteBuffered(f, bytes);
  if (WriteAll(f.fd, bytes.data(), bytes.size()) != 0) {
    // Kept now because ftruncate and lseek may change errno. The value of pos is the length after
    // the last complete write.
    int code = ErrnoCode(true);
    // Undo a partial write, so that a retry does not leave a broken line behind.
    if (ftruncate(f.fd, f.pos) == 0) lseek(f.fd, f.pos, SEEK_SET);
    return code;
  }
  f.pos += static_cast<std::int64_t>(bytes.size());
  f.written = true;
  return 0;
}

int SyncFile(FileHandle& f) {
  if (!f.IsOpen()) return kDosFileNotOpen;
  if (int code = Injected(FileOp::Sync, f.name)) return code;
  // The buffer must reach the system before fsync, which can only force out what has been written.
  if (f.write_buffered) {
    if (int code = FlushWrites(f)) return code;
  }
  if (fsync(f.fd) != 0 && errno != EINVAL) return ErrnoCode(true);
  return 0;
}

int CloseFile(FileHandle& f) {
  if (!f.IsOpen()) return kDosFileNotOpen;
  // An injected failure does not stop the closing: the buffer is still flushed and the descriptor
  // released. The first error found is the one returned.
  int code = Injected(FileOp::Close, f.name);
  if (f.write_buffered) {
    int flushed = FlushWrites(f);
    if (code == 0) code = flushed;
    // A handle used again after closing starts unbuffered until its owner sets this anew.
    f.write_buffered = false;
  }
  int fd = f.fd;
  f.fd = -1;
  // The descriptor is given up in any case: a failed close cannot be repeated.
  if (close(fd) != 0 && errno != EINTR && code == 0) code = ErrnoCode(f.written);
  return code;
}

int RenameFile(std::string_view from, std::string_view to) {
  if (int code = Injected(FileOp::Rename, from)) return code;
  Path a, b;
  if (int code = ResolvePath(from, Resolve::Existing, a)) return code;
  if (int code = ResolvePath(to, Resolve::MayCreate, b)) return code;
  // A file renamed to its own name (however it is spelt) stays as it is.
  if (SameEntry(a, b)) return 0;
  // An existing target is replaced without a question; a caller that wants to keep it must look
  // first.
  if (rename(a.s, b.s) != 0) return ErrnoCode(true);
  // Two names of one file: rename leaves both, but the old name is to be gone afterwards.
  struct stat st;
  if (lstat(a.s, &st) == 0 && unlink(a.s) != 0) return ErrnoCode(true);
  return 0;
}

int DeleteFile(std::string_view name) {
  if (int code = Injected(FileOp::Delete, name)) return code;
  Path p;
  if (int code = ResolvePath(name, Resolve::Existing, p)) return code;
  if (unlink(p.s) != 0) return ErrnoCode(true);
  return 0;
}

int LinkOrCopyFile(std::string_view from, std::string_view to) {
  if (int code = Injected(FileOp::Link, from)) return code;
  Path a, b;
  if (int code = ResolvePath(from, Resolve::Existing, a)) return code;
  if (int code = ResolvePath(to, Resolve::MayCreate, b)) return code;
  if (link(a.s, b.s) == 0) return 0;
  int err = errno;
  // These errors say that a link is not possible here, for example across file systems, so a copy
  // is made. Others, such as an existing target, are reported and nothing is copied.
  if (err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS || err == EXDEV) return CopyFile(a.s, b.s);
  return DosErrorCode(err, true);
}

int LookupFile(std::string_view name, Str& actual) {
  actual.clear();
  if (int code = Injected(FileOp::Lookup, name)) return code;
  Path p;
  if (int code = ResolvePath(name, Resolve::Existing, p)) return code;
  // Refused rather than cut short, since a shortened path would name something else.
  if (p.n > Str::capacity()) return kGeneralFileError;
  actual = Str(p.View());
  return 0;
}

int RealFilePath(std::string_view name, Str& path) {
  path.clear();
  Str actual;
  if (int code = LookupFile(name, actual)) return code;
  // With a null buffer realpath allocates the result, which must be freed on each way out below.
  char* real = realpath(std::string(actual.view()).c_str(), nullptr);
  if (real == nullptr) return ErrnoCode(false);
  std::string_view v(real);
  int code = v.size() <= Str::capacity() ? 0 : 3;
  if (code == 0) path = Str(v);
  std::free(real);
  return code;
}

int MakeDirectories(std::string_view path) {
  if (int code = Injected(FileOp::Create, path)) return code;
  if (path.empty() || path.size() > Str::capacity()) return kDosPathNotFound;
  std::string p(path);
  // Creates one level after the other: for "/a/b" the parts are "/a" and then "/a/b". Starting at
  // 1 passes over the slash of the root.
  for (std::size_t i = 1; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '/') continue;
    std::string part = p.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return ErrnoCode(true);
  }
  struct stat st {};
  // mkdir also reports EEXIST when the name belongs to a file, so only this check shows that the
  // path ended as a directory.
  if (stat(p.c_str(), &st) != 0) return ErrnoCode(false);
  return S_ISDIR(st.st_mode) ? 0 : 3;
}

// Forces the directory's entries onto the disk, so that a file just created or renamed keeps its
// name after a crash; syncing the file alone does not promise that. An empty dir means the current
// one.
int SyncDirectory(std::string_view dir) {
  if (int code = Injected(FileOp::SyncDir, dir)) return code;
  Path p;
  if (!dir.empty()) {
    if (int code = ResolvePath(dir, Resolve::Existing, p)) return code == kDosFileNotFound ? kDosPathNotFound : code;
  }
  int fd = open(p.CStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ErrnoCode(false);
  int code = 0;
  if (fsync(fd) != 0 && errno != EINVAL) code = ErrnoCode(true);
  close(fd);
  return code;
}

// ---- directory search ----

namespace {

using FoundFiles = std::vector<FoundFile>;

// Whether a listed name fits the search: the mask, and for an alias the real extension, since the
// alias keeps three characters of a longer one and x.wfkk is no *.WFK.
bool Fits(const FileSearch& s, std::string_view entry, const Text<12>& shown) {
  if (shown.view() != entry) {
    std::size_t dot = entry.rfind('.');
    // A search for any extension, such as "*.*", does accept names with a longer one.
    bool anyExtension = s.mask[8] == '?' && s.mask[9] == '?' && s.mask[10] == '?';
    if (dot != std::string_view::npos && entry.size() - dot - 1 > 3 && !anyExtension) return false;
  }
  return MaskMatches(s.mask, shown);
}

// Whether an alias of this extension can fit the mask's extension.
bool ExtensionFits(const FileSearch& s, std::string_view ext) {
  for (std::size_t i = 0; i < 3; ++i) {
    // Missing characters count as blanks, so "*.c" fits the extension "c" but not "cpp".
    char c = i < ext.size() ? AsciiLower(ext[i]) : ' ';
    if (s.mask[8 + i] != '?' && s.mask[8 + i] != c) return false;
  }
  return true;
}

// One pass over the directory. The aliases come from one sort and a hash of the names taken, over
// only the names that bear on the aliases the mask can match (those of its extensions), so that
// thousands of other files cost no more than reading their names.
int ReadMatches(FileSearch& s, const Path& dir, FoundFiles& out) {
  DIR* d = opendir(dir.CStr());
  if (d == nullptr) return errno == ENOENT ? kDosPathNotFound : ErrnoCode(false);
  std::vector<std::string> names;  // for the aliases: long names of files, short names with a "~"
  struct Candidate {
    std::string name;
    bool isShort;
  };
  std::vector<Candidate> candidates;  // in the order the system gives them
  int code = kNoMoreFiles;
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    dirent* e = readdir(d);
    if (e == nullptr) {
      if (errno != 0) code = ErrnoCode(false);
      break;
    }
    std::string_view entry(e->d_name);
    // Leaves out "." and "..", hidden files, and names too long for a Str.
    if (entry.empty() || entry.front() == '.' || entry.size() > Str::capacity()) continue;
    if (IsShortFileName(entry)) {
      bool fits = MaskMatches(s.mask, entry);
      bool tilde = entry.find('~') != std::string_view::npos;
      // Collected even when it does not fit the mask, because an alias given to a long name must
      // not equal a short name already there.
      if (tilde) names.emplace_back(entry);
      // The mask is tested first, so the possible stat is spent only on names that fit.
      if (fits && IsRegularEntry(d, e)) candidates.push_back({std::string(entry), true});
    } else if (ExtensionFits(s, AliasExtensionOf(entry)) && IsRegularEntry(d, e)) {
      names.emplace_back(entry);
      candidates.push_back({std::string(entry), false});
    }
  }
  closedir(d);
  LongNameAliases aliases;
  AssignAliases(names, aliases);
  // Runs only after the whole directory has been read, since the aliases are worked out over all
  // collected names together.
  for (const Candidate& c : candidates) {
    Text<12> shown = c.isShort ? Text<12>(std::string_view(c.name)) : AliasOf(aliases, c.name);
    if (shown.empty() || !Fits(s, c.name, shown)) continue;
    out.push_back({shown, Str(std::string_view(c.name))});
  }
  // A read error does not discard the matches found before it; the caller gets both.
  return code;
}

int NextMatch(FileSearch& s, Text<12>& name) {
  auto* matches = static_cast<FoundFiles*>(s.matches);
  if (matches == nullptr) return kNoMoreFiles;
  if (s.next == matches->size()) {
    // Fetched before EndFileSearch, which resets it to kNoMoreFiles.
    int code = s.end_code;
    EndFileSearch(s);
    return code;
  }
  s.found = (*matches)[s.next++];
  name = s.found.name;
  return 0;
}

}  // namespace

FileSearch::~FileSearch() { EndFileSearch(*this); }

// May be called repeatedly, since deleting a null pointer does nothing. The cast back to
// FoundFiles is needed for the vector's destructor to run.
void EndFileSearch(FileSearch& s) {
  delete static_cast<FoundFiles*>(s.matches);
  s.matches = nullptr;
  s.next = 0;
  s.end_code = kNoMoreFiles;
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  char mask[11];
  DosMask(pattern, mask);
  return MaskMatches(mask, name);
}

int FindFirstFile(FileSearch& s, std::string_view pattern, Text<12>& name) {
  EndFileSearch(s);
  name.clear();
  s.found = FoundFile{};
  s.pattern = Str(pattern);
  if (int code = Injected(FileOp::Search, pattern)) return code;
  std::size_t slash = pattern.rfind('/');
  std::string_view dir = slash == std::string_view::npos ? std::string_view() : pattern.substr(0, slash + 1);
  Path p;
  if (!dir.empty()) {
    if (int code = ResolvePath(dir, Resolve::Existing, p)) return code == kDosFileNotFound ? kDosPathNotFound : code;
  }
  DosMask(pattern.substr(dir.size()), s.mask);
  auto* matches = new FoundFiles;
  s.matches = matches;
  s.end_code = ReadMatches(s, p, *matches);
  // With no match the error is reported at once. Otherwise it waits in end_code until NextMatch
  // has handed out the last file.
  if (matches->empty() && s.end_code != kNoMoreFiles && s.end_code != 0) {
    int code = s.end_code;
    EndFileSearch(s);
    return code;
  }
  return NextMatch(s, name);
}

int FindNextFile(FileSearch& s, Text<12>& name) {
  name.clear();
  // Also the answer to each further call after the end, until FindFirstFile starts a new search.
  if (s.matches == nullptr) return kNoMoreFiles;
  if (int code = Injected(FileOp::Search, s.pattern)) return code;
  return NextMatch(s, name);
}

// ---- current directory and free space ----

int GetCurrentDir(Str& dir) {
  dir.clear();
  if (int code = Injected(FileOp::GetDir, "")) return code;
  char buf[kPathMax];
  if (getcwd(buf, sizeof buf) == nullptr) return ErrnoCode(false);
  std::string_view cwd(buf);
  if (cwd.size() > Str::capacity()) return kGeneralFileError;
  dir = Str(cwd);
  return 0;
}

int ChangeDir(std::string_view path) {
  if (int code = Injected(FileOp::ChangeDir, path)) return code;
  // An empty path succeeds and leaves the current directory alone.
  if (path.empty()) return 0;
  Path p;
  if (ResolvePath(path, Resolve::Existing, p) != 0) return kDosPathNotFound;  // a missing directory is "path not found"
  if (chdir(p.s) != 0) return errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : ErrnoCode(false);
  return 0;
}

// Takes the path exactly as given, without ResolvePath, so neither another spelling nor an alias
// is found here.
DirectoryState EnterDirectory(std::string_view path) {
  if (int code = Injected(FileOp::ChangeDir, path))
    return code == kDosFileNotFound || code == kDosPathNotFound ? DirectoryState::Missing : DirectoryState::Unreadable;
  std::string p(path);
  struct stat st;
  if (stat(p.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? DirectoryState::Missing : DirectoryState::Unreadable;
  if (!S_ISDIR(st.st_mode)) return DirectoryState::NotADirectory;
  // chdir needs only search permission; the access test also demands that the directory can be
  // listed.
  if (access(p.c_str(), R_OK | X_OK) != 0 || chdir(p.c_str()) != 0) return DirectoryState::Unreadable;
  return DirectoryState::Entered;
}

int FreeSpace(std::uint64_t& bytes) {
  bytes = 0;
  if (int code = Injected(FileOp::FreeSpace, ".")) return code;
  struct statvfs fs;
  if (statvfs(".", &fs) != 0) return ErrnoCode(false);
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Widening both first
  // keeps the product from overflowing a narrower type.
  bytes = static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
  return 0;
}

int FreeSpaceK(std::uint64_t& kbytes) {
  int code = FreeSpace(kbytes);
  // Rounds down, so 2047 bytes give 1. After a failure the value is 0.
  kbytes /= 1024;
  return code;
}
