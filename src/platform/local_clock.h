// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's local date and time, as every real host reports it.
#pragma once

#include "platform/host.h"

DateTime LocalDateTime();
