// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file reader: only a regular file of bounded size is read (a FIFO, a device or a
// huge file never holds or floods the start), and text from it reaches the terminal escaped.
#include "platform/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct Entries {
  std::vector<std::string> lines;  // "line: key = value"
};

void Keep(void* user, int line, std::string_view, std::string_view key, std::string_view value) {
  static_cast<Entries*>(user)->lines.push_back(std::to_string(line) + ": " + std::string(key) + " = " +
                                               std::string(value));
}

TEST(SettingsFile, OnlyARegularFileOfBoundedSizeIsRead) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    SettingsFileState state;
    std::size_t entries;
  };
  const std::string entry = "ton = aus\n";
  const Case cases[] = {
      {"a regular file", [&](const std::string& p) { WriteFileBytes(p, entry); }, SettingsFileState::Read, 1},
      {"exactly at the limit",
       [&](const std::string& p) {
         WriteFileBytes(p, entry + std::string(kSettingsFileLimit - entry.size() - 1, '#') + "\n");
       },
       SettingsFileState::Read, 1},
      {"one byte over the limit",
       [&](const std::string& p) {
         WriteFileBytes(p, entry + std::string(kSettingsFileLimit - entry.size(), '#') + "\n");
       },
       SettingsFileState::TooLarge, 0},
      {"a link to a regular file",
       [&](const std::string& p) {
         WriteFileBytes(p + ".real", entry);
         fs::create_symlink(p + ".real", p);
       },
       SettingsFileState::Read, 1},
      {"a FIFO without a writer", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       SettingsFileState::NotAFile, 0},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       SettingsFileState::NotAFile, 0},
      {"a link to /dev/urandom", [](const std::string& p) { fs::create_symlink("/dev/urandom", p); },
       SettingsFileState::NotAFile, 0},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, SettingsFileState::Unreadable, 0},
      {"missing", [](const std::string&) {}, SettingsFileState::Missing, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = (dir.path() / ("wfalk" + std::to_string(++n) + ".conf")).string();
    c.make(path);
    Entries got;
    int syntaxLine = -1;
    EXPECT_EQ(ReadSettingsFile(path, Keep, &got, syntaxLine), c.state) << c.what;
    EXPECT_EQ(got.lines.size(), c.entries) << c.what;
    EXPECT_EQ(syntaxLine, 0) << c.what;
  }
}

// A zero byte ends its own line only; the lines after it are read as before.
TEST(SettingsFile, AZeroByteCutsOnlyItsLine) {
  ScratchDir dir;
  WriteFileBytes("wfalk.conf", std::string("ton = aus\0junk\nvorspann = kurz\n", 31));
  Entries got;
  int syntaxLine = -1;
  ASSERT_EQ(ReadSettingsFile("wfalk.conf", Keep, &got, syntaxLine), SettingsFileState::Read);
  EXPECT_EQ(got.lines, (std::vector<std::string>{"1: ton = aus", "2: vorspann = kurz"}));
}

TEST(SettingsFile, ShownSafelyEscapesWhatATerminalWouldObey) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ton = aus", "ton = aus"},
      {"»schlüssel« Größe € 𝄞", "»schlüssel« Größe € 𝄞"},  // whole UTF-8 characters stay
      {"\x1B[2J\x1B]0;title\x07", "^[[2J^[]0;title^G"},
      {"a\tb\rc\x7F", "a^Ib^Mc^?"},
      {std::string("\0", 1), "^@"},
      {"\x9B"
       "31m",
       "\\x9B31m"},  // a raw C1 byte: no UTF-8
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},  // CSI as a UTF-8 character
      {"\xC2\xA0", "\xC2\xA0"},  // no-break space is no control
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"\xC3", "\\xC3"},  // cut off
      {"\xC3(", "\\xC3("},
      {"\xC0\xAF", "\\xC0\\xAF"},  // overlong
      {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(ShownSafely(c.in), c.out) << c.out;
}

}  // namespace
