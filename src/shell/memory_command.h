// SPDX-License-Identifier: GPL-3.0-or-later
// `wfalk --lernstand [LEKTION ...] [--neue-lektion ZIEL.WFK [--anzahl N] [--ersetzen]]`, without a
// terminal: what the program remembers of lessons, and a lesson of a lesson's weakest entries.
#pragma once

#include <span>
#include <string_view>

// The words after --lernstand. Exit code 0 on success, 2 for a wrong call, a lesson that cannot be
// read or a target refused. Runs on the host without a terminal (RunUnattended).
int RunMemoryCommand(std::span<const std::string_view> args);
