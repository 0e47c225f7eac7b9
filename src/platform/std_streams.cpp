// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "pc/text.h"

namespace {

// Standard streams the program was started without; their descriptors hold /dev/null instead.
bool g_closed[3] = {};

// 0, or the errno of the write that failed. A reader that went away (EPIPE) is no failure.
int WriteAllTo(int fd, std::string_view bytes) {
  if (fd <= STDERR_FILENO && g_closed[fd]) return bytes.empty() ? 0 : EBADF;
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return 0;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int g_outputError = 0;

}  // namespace

void GuardStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Held by /dev/null, so that no file the program opens later gets the number and the text
    // meant for the stream.
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) continue;
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
    g_closed[fd] = true;
  }
}

bool WriteStandardOutput(std::string_view bytes) {
  int err = WriteAllTo(STDOUT_FILENO, bytes);
  if (err != 0 && g_outputError == 0) g_outputError = err;
  return err == 0;
}

void WriteStandardError(std::string_view bytes) { WriteAllTo(STDERR_FILENO, bytes); }

std::string StandardOutputProblem() {
  switch (g_outputError) {
    case 0: return "";
    case EBADF: return "Die Standardausgabe ist geschlossen; nichts ausgegeben.";
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return "Die Standardausgabe kann nicht geschrieben werden: Datenträger voll.";
    default: return "Die Standardausgabe kann nicht geschrieben werden: Schreibfehler.";
  }
}

std::string Utf8OfCp437(std::string_view cp437) {
  std::string out;
  char buf[3];
  for (char c : cp437) out.append(buf, static_cast<std::size_t>(Cp437TextToUtf8(static_cast<std::uint8_t>(c), buf)));
  return out;
}
