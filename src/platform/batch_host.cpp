// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/batch_host.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

DateTime BatchHost::Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  DateTime d;
  d.year = local.tm_year + 1900;
  d.month = local.tm_mon + 1;
  d.day = local.tm_mday;
  d.weekday = local.tm_wday;
  d.hour = local.tm_hour;
  d.minute = local.tm_min;
  d.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  d.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return d;
}

void BatchHost::ConsoleWrite(std::string_view cp437) {
  std::string out;
  char buf[3];
  for (char c : cp437) out.append(buf, static_cast<std::size_t>(Cp437TextToUtf8(static_cast<std::uint8_t>(c), buf)));
  WriteStandardOutput(out);
}

void BatchHost::Exit(int code) { std::exit(code); }
