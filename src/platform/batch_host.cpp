// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/batch_host.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/local_clock.h"

DateTime BatchHost::Now() { return LocalDateTime(); }

void BatchHost::ConsoleWrite(std::string_view cp437) {
  std::string out;
  // Three bytes are enough: every code page 437 character lies in the Basic Multilingual Plane,
  // where UTF-8 needs at most three. The text goes out in one write.
  char buf[3];
  for (char c : cp437) out.append(buf, static_cast<std::size_t>(Cp437TextToUtf8(static_cast<std::uint8_t>(c), buf)));
  WriteStandardOutput(out);
}

void BatchHost::Exit(int code) { std::exit(code); }
