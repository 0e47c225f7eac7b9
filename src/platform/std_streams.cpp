// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/std_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/text.h"

namespace {

void WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void WriteStandardOutput(std::string_view bytes) { WriteAllTo(STDOUT_FILENO, bytes); }
void WriteStandardError(std::string_view bytes) { WriteAllTo(STDERR_FILENO, bytes); }

std::string Utf8OfCp437(std::string_view cp437) {
  std::string out;
  char buf[3];
  for (char c : cp437) out.append(buf, static_cast<std::size_t>(Cp437TextToUtf8(static_cast<std::uint8_t>(c), buf)));
  return out;
}
