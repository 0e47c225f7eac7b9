// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser's C library lacks of the system calls the OS layer uses.
#include <unistd.h>

#include <cstddef>

// Random bytes for the scratch files' names: the browser's crypto source, through getentropy
// (at most 256 bytes per call).
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
  auto* p = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < length) {
    size_t n = length - done > 256 ? 256 : length - done;
    if (getentropy(p + done, n) != 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += n;
  }
  return static_cast<ssize_t>(done);
}
