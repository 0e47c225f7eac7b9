// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the command interpreter: what a program that cannot be started reports.
#include "platform/command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_dir.h"

namespace {

void WriteFile(const std::string& name, const std::string& text, mode_t mode) {
  std::ofstream(name, std::ios::binary) << text;
  ASSERT_EQ(::chmod(name.c_str(), mode), 0);
}

TEST(RunProgramTest, DosCodesForProgramsThatCannotStart) {
  ScratchDir dir;
  WriteFile("script", "#!/bin/sh\nexit 7\n", 0755);
  WriteFile("plain", "#!/bin/sh\nexit 0\n", 0644);
  WriteFile("garbage",
            std::string("\x7f"
                        "ELF\x01\x02garbage",
                        13),
            0755);
  ASSERT_EQ(::mkdir("subdir", 0755), 0);
  const std::string here = dir.path().string() + "/";
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {here + "script", 0},  // started; its own exit code is not looked at
      {"/bin/false", 0},      {here + "missing", 2}, {"", 2},
      {here + "subdir", 5},   {here + "plain", 5},  // not executable
      {here + "garbage", 11},  // no format the system can run
  };
  for (const Case& c : cases) EXPECT_EQ(RunProgram(c.path.c_str(), -1), c.code) << c.path;
}

// A bare name (COMSPEC=evil) is searched in PATH as a shell would, but never in the current
// directory, however PATH spells it (an empty entry, ".", a relative one).
TEST(RunProgramTest, BareNamesAreSearchedInPathNeverInTheCurrentDirectory) {
  ScratchDir dir;
  const std::string here = dir.path().string();
  ASSERT_EQ(::mkdir("bin", 0755), 0);
  ASSERT_EQ(::mkdir("other", 0755), 0);
  // Each program leaves a mark in the current directory when it runs.
  WriteFile("evil", "#!/bin/sh\n: > ran-evil\n", 0755);
  WriteFile("bin/evil", "#!/bin/sh\n: > ran-evil\n", 0755);
  WriteFile("other/myshell", "#!/bin/sh\n: > ran-myshell\n", 0755);
  WriteFile("other/plain", "#!/bin/sh\n: > ran-plain\n", 0644);
  const char* old = std::getenv("PATH");
  std::string saved = old != nullptr ? old : "";
  struct Case {
    const char* path;  // PATH, nullptr: unset
    const char* name;
    int code;
    const char* mark;  // the file the run leaves, nullptr: none
  } cases[] = {
      {"", "evil", 2, nullptr},
      {":", "evil", 2, nullptr},
      {".", "evil", 2, nullptr},
      {"bin", "evil", 2, nullptr},
      {"/nonexistent::./bin", "evil", 2, nullptr},
      {"/nonexistent:@/other", "myshell", 0, "ran-myshell"},
      {"@/other/", "myshell", 0, "ran-myshell"},
      {"@/other", "plain", 5, nullptr},
      {"@/other:/usr/bin:/bin", "true", 0, nullptr},
      {nullptr, "true", 0, nullptr},  // the system's default search path
  };
  for (const Case& c : cases) {
    std::string path = c.path != nullptr ? c.path : "";
    for (std::size_t at; (at = path.find('@')) != std::string::npos;) path.replace(at, 1, here);
    if (c.path != nullptr)
      ::setenv("PATH", path.c_str(), 1);
    else
      ::unsetenv("PATH");
    int code = RunProgram(c.name, -1);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(code, c.code) << "PATH=" << path << " " << c.name;
    for (const char* mark : {"ran-evil", "ran-myshell", "ran-plain"}) {
      bool expected = c.mark != nullptr && std::strcmp(mark, c.mark) == 0;
      EXPECT_EQ(::access(mark, F_OK) == 0, expected) << "PATH=" << path << " " << c.name << ": " << mark;
      ::unlink(mark);
    }
  }
}

// The desktop's terminal runs the interpreter in the current directory (the lesson folder), and
// the program waits until it has ended; without a terminal program there is nothing to start.
TEST(RunProgramTest, TheDesktopTerminalRunsTheInterpreterHereAndIsWaitedFor) {
  ScratchDir dir;
  const std::string here = dir.path().string();
  // A terminal that writes what it was asked to run and where, a moment later.
  WriteFile("term", "#!/bin/sh\nsleep 0.2\nprintf '%s|%s|%s' \"$1\" \"$2\" \"$(pwd)\" > ran-term\n", 0755);
  const char* old_terminal = std::getenv("TERMINAL");
  const char* old_path = std::getenv("PATH");
  std::string saved_terminal = old_terminal != nullptr ? old_terminal : "";
  std::string saved_path = old_path != nullptr ? old_path : "";

  ::setenv("TERMINAL", (here + "/term").c_str(), 1);
  EXPECT_EQ(RunInDesktopTerminal("/bin/bash"), 0);
  std::ifstream ran("ran-term");
  std::string line;
  std::getline(ran, line);
  EXPECT_EQ(line, "-e|/bin/bash|" + std::filesystem::canonical(here).string()) << "not waited for, or not here";

  // $TERMINAL unset: x-terminal-emulator, searched in PATH; none there: code 2.
  ::unsetenv("TERMINAL");
  EXPECT_STREQ(DesktopTerminal(), "x-terminal-emulator");
  ::setenv("PATH", here.c_str(), 1);
  EXPECT_EQ(RunInDesktopTerminal("/bin/bash"), 2);
  ::setenv("TERMINAL", "", 1);  // empty counts as unset
  EXPECT_STREQ(DesktopTerminal(), "x-terminal-emulator");
  ::setenv("PATH", saved_path.c_str(), 1);
  if (old_terminal != nullptr)
    ::setenv("TERMINAL", saved_terminal.c_str(), 1);
  else
    ::unsetenv("TERMINAL");
}

}  // namespace
