// SPDX-License-Identifier: GPL-3.0-or-later
// The file operations of a save that replaces a file: where the new version goes, scratch files
// no other process and no planted entry can interfere with, the old file's owner and mode, and
// the removal of what interrupted saves left behind.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/files.h"
#include "platform/local_clock.h"

namespace {

constexpr std::string_view kScratchPrefix = ".WFALK-";
// The fixed scratch names of earlier versions; an entry of such a name is only ever removed.
constexpr std::string_view kFixedScratchNames[] = {"WFALK.$$$", "WFALK.$$B"};
constexpr int kMaxLinkHops = 40;

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.exists = true;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::int64_t>(st.st_size);
  s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

// The host's name reduced to letters and digits, so that it can stand between the dashes.
std::string_view HostPart() {
  static char host[33] = {};
  if (host[0] == '\0') {
    char raw[256] = {};
    gethostname(raw, sizeof raw - 1);
    std::size_t n = 0;
    for (std::size_t i = 0; raw[i] != '\0' && n + 1 < sizeof host; ++i) {
      char c = raw[i];
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) host[n++] = c;
    }
    if (n == 0) host[n++] = 'x';
    host[n] = '\0';
  }
  return host;
}

std::uint32_t RandomWord() {
  std::uint32_t r = 0;
  if (getrandom(&r, sizeof r, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof r)) return r;
  static std::uint32_t counter = 0;
  return static_cast<std::uint32_t>(MonotonicNs()) ^ (static_cast<std::uint32_t>(getpid()) << 16) ^
         ++counter * 2654435761u;
}

void AppendNumber(Str& s, unsigned long v, int base, int width) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[v % static_cast<unsigned long>(base)];
    v /= static_cast<unsigned long>(base);
  } while (v != 0 || n < width);
  while (n > 0) s += digits[--n];
}

// The pid in a scratch name of this host, or -1 when the name is none of this host's.
long PidOfOwnScratch(std::string_view name) {
  if (name.substr(0, kScratchPrefix.size()) != kScratchPrefix) return -1;
  std::string_view rest = name.substr(kScratchPrefix.size());
  std::string_view host = HostPart();
  if (rest.substr(0, host.size()) != host || rest.size() <= host.size() || rest[host.size()] != '-') return -1;
  rest = rest.substr(host.size() + 1);
  long pid = 0;
  std::size_t i = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && i < 10; ++i) pid = pid * 10 + (rest[i] - '0');
  if (i == 0 || i >= rest.size() || rest[i] != '-') return -1;
  return pid;
}

bool ProcessRuns(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH); }

// The directory part of a path with its trailing slash, "" when there is none.
std::string_view DirOf(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

const char* DirForCalls(const Str& dir, char (&buf)[512]) {
  if (dir.empty()) return ".";
  std::memcpy(buf, dir.data(), dir.size());
  buf[dir.size()] = '\0';
  return buf;
}

// Whether the user may change the file. Root may write any file, but one without a single
// write permission bit counts as write-protected, as a read-only file did on the old systems.
int WriteAccess(const char* path, const struct stat& st) {
  if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return DosErrorCode(errno, true);
  if (geteuid() == 0 && (st.st_mode & 0222) == 0) return kDosAccessDenied;
  return 0;
}

}  // namespace

int StampOfOpenFile(const FileHandle& f, FileStamp& stamp) {
  stamp = FileStamp{};
  struct stat st;
  if (!f.IsOpen()) return kDosFileNotOpen;
  if (fstat(f.fd, &st) != 0) return DosErrorCode(errno, false);
  stamp = StampOf(st);
  return 0;
}

int FindSaveTarget(std::string_view name, SaveTarget& t) {
  t = SaveTarget{};
  Str actual;
  int code = LookupFile(name, actual);
  if (code == kDosFileNotFound) {
    // A new file: its directory must be there (found without regard to case, like the name).
    std::string_view dir = DirOf(name);
    Str dirOnDisk;
    if (!dir.empty()) {
      code = LookupFile(dir, dirOnDisk);
      if (code != 0) return code == kDosFileNotFound ? kDosPathNotFound : code;
      if (!dirOnDisk.view().ends_with('/')) dirOnDisk += '/';
    }
    actual = dirOnDisk + name.substr(dir.size());
  } else if (code != 0) {
    return code;
  }
  // Links are followed exactly as the system follows them, to the file they end in.
  char path[512];
  if (actual.size() >= sizeof path) return kDosPathNotFound;
  std::memcpy(path, actual.data(), actual.size());
  path[actual.size()] = '\0';
  struct stat st;
  bool exists = false;
  for (int hops = 0;; ++hops) {
    if (lstat(path, &st) != 0) {
      if (errno != ENOENT) return DosErrorCode(errno, false);
      break;  // a link to a file yet to be made: the file is made
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      break;
    }
    if (hops == kMaxLinkHops) return kDosPathNotFound;
    char to[512];
    ssize_t n = readlink(path, to, sizeof to - 1);
    if (n <= 0) return DosErrorCode(n < 0 ? errno : ENOENT, false);
    std::string_view link(to, static_cast<std::size_t>(n));
    std::size_t keep = link.front() == '/' ? 0 : DirOf(std::string_view(path)).size();
    if (keep + link.size() >= sizeof path) return kDosPathNotFound;
    std::memmove(path + keep, to, link.size());
    path[keep + link.size()] = '\0';
  }
  std::string_view p(path);
  if (p.size() > Str::capacity()) return kDosPathNotFound;
  t.path = Str(p);
  t.dir = Str(DirOf(p));
  t.base = Str(p.substr(t.dir.size()));
  char dirbuf[512];
  struct stat dst;
  if (stat(DirForCalls(t.dir, dirbuf), &dst) != 0)
    return errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : DosErrorCode(errno, false);
  if (!S_ISDIR(dst.st_mode)) return kDosPathNotFound;
  if (!exists) {
    mode_t mask = umask(0);
    umask(mask);
    t.mode = 0666u & ~static_cast<unsigned>(mask);
    return 0;
  }
  t.kind = S_ISREG(st.st_mode)                          ? EntryKind::Regular
           : S_ISDIR(st.st_mode)                        ? EntryKind::Directory
           : S_ISFIFO(st.st_mode)                       ? EntryKind::Pipe
           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? EntryKind::Device
           : S_ISSOCK(st.st_mode)                       ? EntryKind::Socket
                                                        : EntryKind::Other;
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;  // a directory, a pipe or a device is no lesson
  if (int code = WriteAccess(path, st)) return code;
  t.stamp = StampOf(st);
  t.mode = static_cast<unsigned>(st.st_mode & 07777);
  t.uid = static_cast<long>(st.st_uid);
  t.gid = static_cast<long>(st.st_gid);
  return 0;
}

Str ScratchName(std::string_view dir, std::string_view extension) {
  Str name(dir);
  name += kScratchPrefix;
  name += HostPart();
  name += '-';
  AppendNumber(name, static_cast<unsigned long>(getpid()), 10, 1);
  name += '-';
  AppendNumber(name, RandomWord(), 16, 8);
  name += extension;
  return name;
}

bool IsScratchFileName(std::string_view name) {
  for (std::string_view fixed : kFixedScratchNames)
    if (SameIgnoringCase(name, fixed)) return true;
  return name.substr(0, kScratchPrefix.size()) == kScratchPrefix && (name.ends_with(".$$$") || name.ends_with(".$$B"));
}

int CreateScratchFile(FileHandle& f, std::string_view dir, Str& name) {
  if (f.IsOpen()) CloseFile(f);
  f.pos = 0;
  f.written = false;
  f.at_end = false;
  f.buf_pos = f.buf_len = 0;
  f.write_buffered = false;
  if (dir.size() + 64 > Str::capacity()) return kDosPathNotFound;  // the name would not fit behind the directory
  for (int attempt = 0;; ++attempt) {
    name = ScratchName(dir, ".$$$");
    f.name = name;
    if (int code = AskFileFaultHook(FileOp::Create, name)) return code;
    char path[512];
    if (name.size() >= sizeof path) return kDosPathNotFound;
    std::memcpy(path, name.data(), name.size());
    path[name.size()] = '\0';
    // Never through a link, never onto a pipe, never into an entry that is already there.
    int fd;
    do fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST && attempt < 8) continue;
    if (fd < 0) return DosErrorCode(errno, true);
    f.fd = fd;
    f.write_buffered = true;
    return 0;
  }
}

int SetOwnerAndMode(FileHandle& f, const SaveTarget& t) {
  if (!f.IsOpen()) return kDosFileNotOpen;
  if (int code = AskFileFaultHook(FileOp::Attributes, f.name)) return code;
  bool sameOwner = true;
  if (t.uid >= 0) {
    // The owner can only be given away by root; the group by a member of it.
    if (fchown(f.fd, static_cast<uid_t>(t.uid), static_cast<gid_t>(t.gid)) != 0) {
      sameOwner = false;
      if (fchown(f.fd, static_cast<uid_t>(-1), static_cast<gid_t>(t.gid)) != 0) {
      }
    }
  }
  // Set-id bits stay only on a file of the same owner and group.
  mode_t mode = static_cast<mode_t>(sameOwner ? t.mode & 07777 : t.mode & 0777);
  if (fchmod(f.fd, mode) != 0) return DosErrorCode(errno, true);
  return 0;
}

int KeepBackupOf(const SaveTarget& t, const Str& backup) {
  Str second = ScratchName(t.dir, ".$$B");
  if (int code = LinkOrCopyFile(t.path, second)) return code;
  if (int code = RenameFile(second, backup)) {
    DeleteFile(second);
    return code;
  }
  // The backup must be on the disk before the name moves on, or a power loss could keep the
  // new file with a backup one version too old.
  return SyncDirectory(t.dir);
}

int SaveBytesAs(const SaveTarget& t, std::string_view bytes, const Str& backup) {
  // What an interrupted save of any program here left behind goes first, as for lessons.
  RemoveStaleScratchFiles(t.dir, t.base);
  FileHandle f;
  Str scratch;
  if (int code = CreateScratchFile(f, t.dir, scratch)) return code;
  int code = WriteFileText(f, bytes);
  if (code == 0) code = SetOwnerAndMode(f, t);
  if (code == 0) code = SyncFile(f);
  int closed = CloseFile(f);
  if (code == 0) code = closed;
  if (code == 0 && t.stamp.exists && !backup.empty()) code = KeepBackupOf(t, backup);
  if (code == 0) code = RenameFile(scratch, t.path);
  if (code != 0) {
    DeleteFile(scratch);
    return code;
  }
  return SyncDirectory(t.dir);
}

void RemoveStaleScratchFiles(std::string_view dirName, std::string_view keep) {
  if (AskFileFaultHook(FileOp::Search, dirName) != 0) return;
  Str dir(dirName);
  char dirbuf[512];
  DIR* d = opendir(DirForCalls(dir, dirbuf));
  if (d == nullptr) return;
  long self = static_cast<long>(getpid());
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    bool stale = false;
    for (std::string_view fixed : kFixedScratchNames)
      stale |= SameIgnoringCase(entry, fixed) && !SameIgnoringCase(entry, keep);
    if (!stale && IsScratchFileName(entry)) {
      long pid = PidOfOwnScratch(entry);
      stale = pid == self || (pid > 0 && !ProcessRuns(pid));
    }
    if (!stale) continue;
    if (AskFileFaultHook(FileOp::Delete, dir + entry) != 0) continue;
    // unlink removes a link, a pipe or a file without opening it; a directory stays.
    unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}
