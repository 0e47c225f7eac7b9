// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/local_clock.h"

#include <time.h>

// Reads the system clocks: wall time split into local calendar fields, and a nanosecond count that
// setting the date does not move.
DateTime LocalDateTime() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  DateTime d;
  // tm counts years from 1900 and months from 0.
  d.year = local.tm_year + 1900;
  d.month = local.tm_mon + 1;
  d.day = local.tm_mday;
  d.weekday = local.tm_wday;
  d.hour = local.tm_hour;
  d.minute = local.tm_min;
  d.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second shows as :59
  // Cut, not rounded, so it stays within 0 to 99: 987654321 ns gives 98.
  d.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return d;
}

std::uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<std::uint64_t>(ts.tv_nsec);
}
