// SPDX-License-Identifier: GPL-3.0-or-later
/* Preloaded into wfalk by the kill sweep: counts the file operations that change the lesson
 * directory (creating or opening a file for writing, writes, syncs, mode and owner changes,
 * closes of such files, renames, links, removals) and kills the process with SIGKILL just before
 * or just after the n-th of them.
 *
 *   WFALK_KILL_AT=n         the operation to die at (1-based); 0 or unset: never
 *   WFALK_KILL_AFTER=1      die after the operation has been carried out, not before it
 *   WFALK_KILL_DIR=/path    absolute paths count only below it; relative ones always count
 *   WFALK_KILL_COUNT=file   on every counted operation, its number and name are appended there
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Stands in front of libc's file calls: each exported function carries a libc name, finds the next
// definition with dlsym and hands on calls that do not count. A counted call runs as Begin, real
// call, End; Begin takes the next number from g_ops and may kill before the operation, End may
// kill after it. Opens are judged by flags and path and mark their descriptor in g_tracked, which
// the calls that get just a descriptor consult. The -1 here means that Setup has not yet read the
// environment.
static long g_kill_at = -1;
static int g_after = 0;
static const char* g_dir = NULL;
static const char* g_count_file = NULL;
static long g_ops = 0;
// Indexed by descriptor number, 1 while tracked. Descriptors from 4096 upwards have no slot, so
// OpenCounted leaves them unmarked and later writes to them pass uncounted.
static unsigned char g_tracked[4096]; /* fds opened for writing in the directory */

static void Setup(void) {
  if (g_kill_at >= 0) return;
  const char* at = getenv("WFALK_KILL_AT");
  // Storing 0 when nothing is set also ends the -1 state, so the environment is read once.
  // Operation numbers start at 1, so 0 matches none of them.
  g_kill_at = at != NULL ? atol(at) : 0;
  const char* after = getenv("WFALK_KILL_AFTER");
  g_after = after != NULL && after[0] == '1';
  g_dir = getenv("WFALK_KILL_DIR");
  g_count_file = getenv("WFALK_KILL_COUNT");
}

static int InDir(const char* path) {
  Setup(); /* the directory is known before the first counted operation */
  if (path == NULL) return 0;
  if (path[0] != '/') return 1;
  // Without WFALK_KILL_DIR no absolute path counts.
  return g_dir != NULL && strncmp(path, g_dir, strlen(g_dir)) == 0;
}

static void Note(const char* what) {
  if (g_count_file == NULL) return;
  // The wrappers below must be bypassed here: a counted open of the count file would call Begin,
  // which calls Note again without end.
  static int (*real_open)(const char*, int, ...) = NULL;
  static ssize_t (*real_write)(int, const void*, size_t) = NULL;
  static int (*real_close)(int) = NULL;
  if (real_open == NULL) {
    real_open = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
  }
  // Opened, appended and closed for each operation, so nothing waits in a buffer when SIGKILL
  // strikes. The operation that is about to die is therefore already the last line of the file.
  int fd = real_open(g_count_file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[128];
  int n = snprintf(line, sizeof line, "%ld %s\n", g_ops, what);
  if (n > 0) real_write(fd, line, (size_t)n);
  real_close(fd);
}

/* Called around every counted operation: before (phase 0) and after (phase 1) it. */
static long Begin(const char* what) {
  Setup();
  long n = ++g_ops;
  Note(what);
  // SIGKILL cannot be caught, so no handler, exit function or stdio flush tidies up; the directory
  // stays as the preceding operations left it.
  if (n == g_kill_at && !g_after) kill(getpid(), SIGKILL);
  return n;
}
static void End(long n) {
  if (n == g_kill_at && g_after) kill(getpid(), SIGKILL);
}

// The range test comes first because it guards the array index.
static int Tracked(int fd) { return fd >= 0 && fd < (int)sizeof g_tracked && g_tracked[fd]; }
// Lets the sync calls count directories too, which are opened for reading and so carry no mark in
// g_tracked.
static int IsDirFd(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}
// O_RDONLY is 0 and cannot be tested as a bit. O_CREAT and O_TRUNC are listed because they change
// files even when the access mode is read-only.
static int Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

// Gives each wrapper its own static pointer, filled on the first call. RTLD_NEXT skips this
// library; a plain lookup by name could find the wrapper itself.
#define REAL(ret, name, ...)                                 \
  static ret (*real)(__VA_ARGS__) = NULL;                    \
  if (real == NULL) real = (ret(*)(__VA_ARGS__))dlsym(RTLD_NEXT, name)

// Every open variant ends here and goes out through the real openat, so one open takes one number.
// The last argument is 1 just for openat, where a path under a directory descriptor cannot be
// compared with g_dir and therefore counts when opened for writing.
static int OpenCounted(int dirfd, const char* path, int flags, mode_t mode, int at) {
  REAL(int, "openat", int, const char*, int, ...);
  int counted = Writes(flags) && (InDir(path) || (dirfd != AT_FDCWD && at));
  long n = counted ? Begin("open") : 0;
  int fd = real(dirfd, path, flags, mode);
  if (counted) {
    // A failed open has used up a number but leaves nothing to track.
    if (fd >= 0 && fd < (int)sizeof g_tracked) g_tracked[fd] = 1;
    End(n);
  }
  return fd;
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  // Callers pass a third argument only with flags that need a mode, so it is not fetched otherwise
  // and mode stays 0.
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = (mode_t)va_arg(ap, int);
    va_end(ap);
  }
  return OpenCounted(AT_FDCWD, path, flags, mode, 0);
}
int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = (mode_t)va_arg(ap, int);
    va_end(ap);
  }
  return OpenCounted(AT_FDCWD, path, flags, mode, 0);
}
int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = (mode_t)va_arg(ap, int);
    va_end(ap);
  }
  return OpenCounted(dirfd, path, flags, mode, 1);
}
// glibc's fortified headers send two-argument opens to this name and the next; without them such
// opens would slip past the count.
int __open_2(const char* path, int flags) { return OpenCounted(AT_FDCWD, path, flags, 0, 0); }
int __open64_2(const char* path, int flags) { return OpenCounted(AT_FDCWD, path, flags, 0, 0); }

ssize_t write(int fd, const void* buf, size_t count) {
  REAL(ssize_t, "write", int, const void*, size_t);
  if (!Tracked(fd)) return real(fd, buf, count);
  long n = Begin("write");
  ssize_t r = real(fd, buf, count);
  End(n);
  return r;
}

int fsync(int fd) {
  REAL(int, "fsync", int);
  if (!Tracked(fd) && !IsDirFd(fd)) return real(fd);
  long n = Begin("fsync");
  int r = real(fd);
  End(n);
  return r;
}

int fdatasync(int fd) {
  REAL(int, "fdatasync", int);
  if (!Tracked(fd) && !IsDirFd(fd)) return real(fd);
  long n = Begin("fdatasync");
  int r = real(fd);
  End(n);
  return r;
}

int fchmod(int fd, mode_t mode) {
  REAL(int, "fchmod", int, mode_t);
  if (!Tracked(fd)) return real(fd, mode);
  long n = Begin("fchmod");
  int r = real(fd, mode);
  End(n);
  return r;
}

int fchown(int fd, uid_t uid, gid_t gid) {
  REAL(int, "fchown", int, uid_t, gid_t);
  if (!Tracked(fd)) return real(fd, uid, gid);
  long n = Begin("fchown");
  int r = real(fd, uid, gid);
  End(n);
  return r;
}

int ftruncate(int fd, off_t length) {
  REAL(int, "ftruncate", int, off_t);
  if (!Tracked(fd)) return real(fd, length);
  long n = Begin("ftruncate");
  int r = real(fd, length);
  End(n);
  return r;
}

int close(int fd) {
  REAL(int, "close", int);
  if (!Tracked(fd)) return real(fd);
  // Cleared before the real close, because the kernel may hand the same number to an uncounted
  // open next, whose writes would then be counted.
  g_tracked[fd] = 0;
  long n = Begin("close");
  int r = real(fd);
  End(n);
  return r;
}

int rename(const char* from, const char* to) {
  REAL(int, "rename", const char*, const char*);
  // One end inside the directory is enough, since moving a file in or out changes it as well.
  if (!InDir(from) && !InDir(to)) return real(from, to);
  long n = Begin("rename");
  int r = real(from, to);
  End(n);
  return r;
}

// Counted without a path check, as are linkat and unlinkat: their paths may be relative to a
// descriptor. Begin runs Setup itself, so skipping InDir is fine.
int renameat(int fd1, const char* from, int fd2, const char* to) {
  REAL(int, "renameat", int, const char*, int, const char*);
  long n = Begin("renameat");
  int r = real(fd1, from, fd2, to);
  End(n);
  return r;
}

int link(const char* from, const char* to) {
  REAL(int, "link", const char*, const char*);
  if (!InDir(from) && !InDir(to)) return real(from, to);
  long n = Begin("link");
  int r = real(from, to);
  End(n);
  return r;
}

int linkat(int fd1, const char* from, int fd2, const char* to, int flags) {
  REAL(int, "linkat", int, const char*, int, const char*, int);
  long n = Begin("linkat");
  int r = real(fd1, from, fd2, to, flags);
  End(n);
  return r;
}

int unlink(const char* path) {
  REAL(int, "unlink", const char*);
  if (!InDir(path)) return real(path);
  long n = Begin("unlink");
  int r = real(path);
  End(n);
  return r;
}

int unlinkat(int dirfd, const char* path, int flags) {
  REAL(int, "unlinkat", int, const char*, int);
  long n = Begin("unlinkat");
  int r = real(dirfd, path, flags);
  End(n);
  return r;
}
