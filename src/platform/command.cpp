// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/command.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/files.h"

namespace {

int DosCode(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return kDosAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN: return kDosNotEnoughMemory;
    case ENOEXEC: return kDosBadFormat;
    default: return kDosFileNotFound;
  }
}

// A name without "/" searched as a shell searches PATH, except that only absolute entries
// count: an empty or relative entry would mean the current directory, which the file dialog
// moves through lesson directories that anyone may have filled. 0 and the full path in found,
// or the DOS code of the failure (2 nowhere, 5 found but not executable).
int SearchPath(const char* name, std::string& found) {
  const char* path = std::getenv("PATH");
  std::string fallback;
  if (path == nullptr) {
    std::size_t n = confstr(_CS_PATH, nullptr, 0);
    fallback.resize(n > 0 ? n : 1);
    if (n == 0 || confstr(_CS_PATH, fallback.data(), n) == 0) fallback = "/usr/bin:/bin";
    fallback.resize(std::strlen(fallback.c_str()));
    path = fallback.c_str();
  }
  int result = 2;
  for (const char* p = path;; ++p) {
    const char* end = std::strchr(p, ':');
    std::size_t len = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (len > 0 && p[0] == '/') {
      std::string candidate(p, len);
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      struct stat st {};
      if (stat(candidate.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
          found = candidate;
          return 0;
        }
        result = 5;
      }
    }
    if (end == nullptr) break;
    p = end;
  }
  return result;
}

}  // namespace

const char* CommandInterpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* program = std::getenv(name);
    if (program != nullptr && *program != '\0') return program;
  }
  return nullptr;
}

const char* DesktopTerminal() {
  const char* terminal = std::getenv("TERMINAL");
  return terminal != nullptr && *terminal != '\0' ? terminal : "x-terminal-emulator";
}

int RunInDesktopTerminal(const char* program) {
  // Every terminal Debian offers as x-terminal-emulator takes the program to run after -e.
  const char* const args[] = {"-e", program, nullptr};
  return RunProgram(DesktopTerminal(), -1, args);
}

int RunProgram(const char* path, int tty_fd, const char* const* args) {
  if (path == nullptr || *path == '\0') return kDosFileNotFound;
  std::string searched;
  if (std::strchr(path, '/') == nullptr) {
    if (int error = SearchPath(path, searched); error != 0) return error;
    path = searched.c_str();
  }
  // Reports a failed exec from the child; closes by itself when the exec succeeds.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return kDosNotEnoughMemory;

  // While the program runs, the terminal's interrupt keys are its business, not ours.
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  pid_t pid = fork();
  if (pid == 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE,
                    SIGILL, SIGABRT, SIGSYS, SIGXCPU, SIGXFSZ}) {
      sigaction(sig, &dfl, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(report[0]);
    const char* argv[8] = {path};
    int argc = 1;
    for (int i = 0; args != nullptr && args[i] != nullptr && argc < 7; ++i) argv[argc++] = args[i];
    argv[argc] = nullptr;
    execv(path, const_cast<char* const*>(argv));
    int error = errno;
    ssize_t w = write(report[1], &error, sizeof error);
    (void)w;
    _exit(127);
  }
  close(report[1]);
  int result = 0;
  if (pid < 0) {
    result = DosCode(errno);
  } else {
    int error = 0;
    ssize_t n;
    do {
      n = read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof error)) result = DosCode(error);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(report[0]);

  // An interactive shell may have left its own process group in the foreground.
  pid_t foreground = tty_fd >= 0 ? tcgetpgrp(tty_fd) : -1;
  if (foreground >= 0 && foreground != getpgrp()) {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(tty_fd, getpgrp());
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return result;
}
