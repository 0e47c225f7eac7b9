#include "platform/command.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>

namespace {

int DosCode(int error) {
  switch (error) {
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: return 5;
    case ENOMEM: case E2BIG: case EAGAIN: return 8;
    case ENOEXEC: return 11;
    default: return 2;
  }
}

}  // namespace

int RunProgram(const char* path, int tty_fd) {
  if (path == nullptr || *path == '\0') return 2;
  // Reports a failed exec from the child; closes by itself when the exec succeeds.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 8;

  // While the program runs, the terminal's interrupt keys are its business, not ours.
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  pid_t pid = fork();
  if (pid == 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE, SIGSEGV, SIGBUS,
                    SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGXCPU, SIGXFSZ}) {
      sigaction(sig, &dfl, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(report[0]);
    char* const argv[] = {const_cast<char*>(path), nullptr};
    execv(path, argv);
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
