// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files as byte strings, for tests that prepare a directory and look at what was written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bytes of a file; nullopt when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::string& path);
// Creates or replaces the file with exactly these bytes.
void WriteFileBytes(const std::string& path, std::string_view bytes);
// The lines of a file with CR LF line ends; a last line without its CR LF shows as a line of its
// own that keeps whatever follows, so that such a file never compares equal to a proper one.
std::vector<std::string> CrLfLines(const std::string& bytes);
// The entries of a directory named like the scratch files of a save (the hidden ".WFALK-..."
// ones and the fixed names of earlier versions), whatever their type.
std::vector<std::string> ScratchFilesIn(const std::string& dir);
// The sample lessons of the source tree (lessons/*.WFK), in name order.
std::vector<std::filesystem::path> SampleLessons();
