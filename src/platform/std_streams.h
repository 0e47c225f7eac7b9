// SPDX-License-Identifier: GPL-3.0-or-later
// The standard output and error streams of the commands that run without the screen.
#pragma once

#include <string>
#include <string_view>

// A standard stream the program was started without (wfalk >&-) is held open on /dev/null, so
// that no file opened later takes its number; writing to it still fails. Call it first.
void GuardStandardStreams();

// Bytes as they are. A reader that went away ends the writing quietly, since nobody reads any
// more; any other failure (a full disk, a closed stream) makes WriteStandardOutput false and is
// kept for StandardOutputProblem.
bool WriteStandardOutput(std::string_view bytes);
void WriteStandardError(std::string_view bytes);
// The first failure of standard output in German, "" while there was none.
std::string StandardOutputProblem();

// Program text (code page 437) as the UTF-8 the streams carry.
std::string Utf8OfCp437(std::string_view cp437);
