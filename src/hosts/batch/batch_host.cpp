// SPDX-License-Identifier: GPL-3.0-or-later
#include "hosts/batch/batch_host.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/local_clock.h"

DateTime BatchHost::Now() { return LocalDateTime(); }

void BatchHost::ConsoleWrite(std::string_view cp437) { WriteStandardOutput(Utf8OfCp437(cp437)); }

// Static destructors and atexit handlers still run, but locals of the calling functions, a host
// among them, are not destroyed.
void BatchHost::Exit(int code) { std::exit(code); }
