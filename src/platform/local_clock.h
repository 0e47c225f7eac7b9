// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's clocks as every real host reads them: the local date and time, and the monotonic
// clock that times waits, delays and the speaker.
#pragma once

#include <cstdint>

#include "pc/host.h"

DateTime LocalDateTime();
std::uint64_t MonotonicNs();
inline std::uint64_t MonotonicUs() { return MonotonicNs() / 1000; }
