// SPDX-License-Identifier: GPL-3.0-or-later
// The standard output and error streams of the commands that run without the screen.
#pragma once

#include <string>
#include <string_view>

// Bytes as they are; a closed pipe ends the writing quietly, since nobody reads any more.
void WriteStandardOutput(std::string_view bytes);
void WriteStandardError(std::string_view bytes);
// Program text (code page 437) as the UTF-8 the streams carry.
std::string Utf8OfCp437(std::string_view cp437);
