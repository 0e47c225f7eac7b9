// Starting the command interpreter: what a program that cannot be started reports.
#include "platform/command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
  WriteFile("garbage", std::string("\x7f" "ELF\x01\x02garbage", 13), 0755);
  ASSERT_EQ(::mkdir("subdir", 0755), 0);
  const std::string here = dir.path().string() + "/";
  struct Case { std::string path; int code; } cases[] = {
      {here + "script", 0},    // started; its own exit code is not looked at
      {"/bin/false", 0},
      {here + "missing", 2},
      {"", 2},
      {here + "subdir", 5},
      {here + "plain", 5},     // not executable
      {here + "garbage", 11},  // no format the system can run
  };
  for (const Case& c : cases) EXPECT_EQ(RunProgram(c.path.c_str(), -1), c.code) << c.path;
}

}  // namespace
