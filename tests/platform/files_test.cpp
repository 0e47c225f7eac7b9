// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer itself: DOS error codes and patterns, directory searches, the current
// directory, renames, and the fault hook that tests fail operations through.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "support/faults.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using TempDir = ScratchDir;

// The flag is the second value of each row and says whether the failed operation was writing. EIO
// is the one error listed with both settings, because its code depends on the flag: 100 when
// reading, 101 when writing.
TEST(FileLayer, ErrorCodes) {
  const std::tuple<int, bool, int> cases[] = {
      {0, false, 0},        {ENOENT, false, 2},  {ENOTDIR, false, 3}, {EACCES, true, 5},  {EPERM, false, 5},
      {EROFS, true, 150},   {ENOSPC, true, 101}, {EFBIG, true, 101},  {EIO, false, 100},  {EIO, true, 101},
      {ENXIO, false, 152},  {ENODEV, true, 152}, {EBUSY, false, 152}, {EMFILE, false, 4}, {ENFILE, true, 4},
      {EINVAL, false, 999}, {EAGAIN, true, 999},
  };
  for (const auto& [err, writing, code] : cases) EXPECT_EQ(DosErrorCode(err, writing), code) << err << " " << writing;
}

TEST(FileLayer, DosPatterns) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"*.WFK", "lektion1.wfk", true},
      {"*.WFK", "A.WFK", true},
      {"*.WFK", "A.WF", false},
      {"*.WFK", "AWFK", false},
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"*", "README", true},
      {"*", "A.WFK", false},
      {"L*.W?K", "LEKTION2.WAK", true},
      {"L*X.WFK", "LAB.WFK", true},
      {"?.WFK", "A.WFK", true},
      {"?.WFK", "AB.WFK", false},
      {"??.WFK", "A.WFK", true},
      {"A?C.*", "abc.txt", true},
      {"A?C.*", "ac.txt", false},
      {"LEKTION1.WFK", "lektion1.wfk", true},
      {"*.", "README", true},
      {"*.", "A.B", false},
  };
  for (const auto& [pattern, name, match] : cases)
    EXPECT_EQ(MatchesDosPattern(pattern, name), match) << pattern << " " << name;
  // At most eight characters, then at most one dot and three more, without blanks: LEKTION12 fails
  // with nine, WFKX with four. An empty extension as in "A." is allowed, an empty name before the
  // dot is not.
  const std::pair<const char*, bool> names[] = {
      {"A.WFK", true},    {"LEKTION1.WFK", true}, {"LEKTION12.WFK", false}, {"A.WFKX", false}, {"README", true},
      {".hidden", false}, {"A.B.C", false},       {"MIT LEER.WFK", false},  {"", false},       {"12345678", true},
      {"A.", true}};
  for (const auto& [name, ok] : names) EXPECT_EQ(IsShortFileName(name), ok) << name;
}

// Runs a whole search and returns the names it found. The loop ends on the first code other than
// 0, and last_code receives it, so a caller can tell an exhausted search from a failed one.
std::vector<std::string> Search(std::string_view pattern, int* last_code = nullptr) {
  std::vector<std::string> found;
  FileSearch s;
  // Twelve characters hold the longest short name: eight, the dot and three.
  Text<12> name;
  int code = FindFirstFile(s, pattern, name);
  while (code == 0) {
    found.emplace_back(name.view());
    code = FindNextFile(s, name);
  }
  if (last_code != nullptr) *last_code = code;
  // A directory gives its entries in no fixed order. Sorting goes by byte value, so the expected
  // lists have capitals before small letters.
  std::sort(found.begin(), found.end());
  return found;
}

TEST(FileLayer, DirectorySearch) {
  TempDir dir;
  for (const char* n : {"lektion1.wfk", "LEKTION2.WFK", "a.wfk", "notes.txt", "README", ".hidden.wfk",
                        "toolongname.wfk", "x.wfkk", "MIT LEER.WFK"})
    WriteFileBytes(n, "x");
  // Fits *.WFK by name but must not be listed, since only files are.
  fs::create_directory("dir.wfk");
  fs::create_directory("Sub");
  WriteFileBytes("Sub/inner.wfk", "x");
  // A link to a file is listed like the file; the next one, whose target does not exist, must be
  // left out.
  fs::create_symlink("a.wfk", "link.wfk");
  fs::create_symlink("nowhere", "dangle.wfk");
  int code = 0;
  // Long names come as their aliases; one whose extension is longer only fits a pattern of any
  // extension.
  EXPECT_EQ(Search("*.WFK", &code), (std::vector<std::string>{"LEKTION2.WFK", "MITLEE~1.WFK", "TOOLON~1.WFK", "a.wfk",
                                                              "lektion1.wfk", "link.wfk"}));
  EXPECT_EQ(code, kNoMoreFiles);
  EXPECT_EQ(Search("*.*"), (std::vector<std::string>{"LEKTION2.WFK", "MITLEE~1.WFK", "README", "TOOLON~1.WFK",
                                                     "X~1.WFK", "a.wfk", "lektion1.wfk", "link.wfk", "notes.txt"}));
  EXPECT_EQ(Search("L*.W?K"), (std::vector<std::string>{"LEKTION2.WFK", "lektion1.wfk", "link.wfk"}));
  // The directory part is found without regard to case (it was created as "Sub"), and the result
  // is the bare name without that part.
  EXPECT_EQ(Search("sub/*.wfk"), std::vector<std::string>{"inner.wfk"});
  // Nothing matches, so the very first call already ends the search, with the same code as a
  // search that has run out.
  EXPECT_EQ(Search("*.XYZ", &code), std::vector<std::string>{});
  EXPECT_EQ(code, kNoMoreFiles);
  EXPECT_EQ(Search("nichtda/*.*", &code), std::vector<std::string>{});
  // A missing directory is an error of its own, path not found, and not an empty result.
  EXPECT_EQ(code, 3);
}

TEST(FileLayer, CurrentDirectoryAndFreeSpace) {
  TempDir dir;
  fs::create_directories("vokabeln/Lektionen");
  Str start;
  ASSERT_EQ(GetCurrentDir(start), 0);
  EXPECT_EQ(fs::path(std::string(start.view())), fs::current_path());
  // An empty path succeeds and leaves the directory as it is.
  EXPECT_EQ(ChangeDir(""), 0);
  EXPECT_EQ(fs::current_path(), fs::path(std::string(start.view())));
  EXPECT_EQ(ChangeDir("VOKABELN/"), 0);  // typed in capitals, found without regard to case
  EXPECT_EQ(fs::current_path().filename(), "vokabeln");
  EXPECT_EQ(ChangeDir("../VOKABELN/LEKTIONEN"), 0);
  EXPECT_EQ(fs::current_path().filename(), "Lektionen");
  EXPECT_EQ(ChangeDir("../../nichtda/"), 3);
  EXPECT_EQ(fs::current_path().filename(), "Lektionen");  // unchanged
  WriteFileBytes("datei", "x");
  // A path that exists but names a file gets the same code as a missing one.
  EXPECT_EQ(ChangeDir("datei"), 3);
  EXPECT_EQ(ChangeDir(std::string(start.view()) + "/"), 0);
  EXPECT_EQ(fs::current_path(), fs::path(std::string(start.view())));
  // Here the slash is the whole path. If it were dropped like the trailing ones above, the path
  // would be empty and the call would change nothing.
  EXPECT_EQ(ChangeDir("/"), 0);
  EXPECT_EQ(fs::current_path(), fs::path("/"));
  ASSERT_EQ(ChangeDir(start), 0);

  std::uint64_t bytes = 0, k = 0;
  ASSERT_EQ(FreeSpace(bytes), 0);
  ASSERT_EQ(FreeSpaceK(k), 0);
  EXPECT_GT(bytes, 0u);
  // The two values come from separate calls, so they may differ by up to 1024 K, one megabyte.
  EXPECT_NEAR(static_cast<double>(k), static_cast<double>(bytes / 1024), 1024.0);  // other processes write too
}

// The lesson directory of the settings: entered as named exactly, else the reason; the fault
// hook is asked first, as for ChangeDir.
TEST(FileLayer, EnterDirectoryNamesWhyNot) {
  TempDir dir;
  fs::create_directories("vokabeln");
  WriteFileBytes("datei", "x");
  const std::string here = dir.path().string();
  struct Case {
    std::string path;
    DirectoryState state;
    int fault;  // the hook's answer; 0: none
  } cases[] = {
      {here + "/vokabeln", DirectoryState::Entered, 0},
      {here + "/VOKABELN", DirectoryState::Missing, 0},  // exactly as named: no other letter case
      {here + "/fehlt", DirectoryState::Missing, 0},
      {here + "/datei", DirectoryState::NotADirectory, 0},
      {here + "/datei/unter", DirectoryState::Missing, 0},
      {here + "/vokabeln", DirectoryState::Unreadable, 5},
      {here + "/vokabeln", DirectoryState::Missing, 3},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ChangeDir(here), 0);
    FaultPlan plan;
    if (c.fault != 0) plan.Fail(FileOp::ChangeDir, c.fault, 1);
    EXPECT_EQ(EnterDirectory(c.path), c.state) << c.path << " " << c.fault;
    EXPECT_EQ(plan.CallsOf(FileOp::ChangeDir), 1) << c.path;
    EXPECT_EQ(fs::current_path(), c.state == DirectoryState::Entered ? fs::path(here) / "vokabeln" : fs::path(here))
        << c.path;
  }
  ASSERT_EQ(ChangeDir(here), 0);
}

TEST(FileLayer, RenameToTheSameNameKeepsTheFile) {
  TempDir dir;
  fs::create_directory("sub");
  WriteFileBytes("A.WFK", "inhalt");
  WriteFileBytes("sub/B.WFK", "unten");
  const std::pair<const char*, const char*> same[] = {
      {"A.WFK", "A.WFK"}, {"A.WFK", "a.wfk"}, {"A.WFK", "./A.WFK"}, {"sub/B.WFK", "sub/../sub/B.WFK"}};
  // The pairs run one after another on the same two files, so both are read again after each
  // rename: a loss shows at the pair that caused it.
  for (const auto& [from, to] : same) {
    EXPECT_EQ(RenameFile(from, to), 0) << from << " " << to;
    EXPECT_EQ(ReadFileBytes("A.WFK"), "inhalt");
    EXPECT_EQ(ReadFileBytes("sub/B.WFK"), "unten");
  }
  // A second name of the same file is given up, the file stays under the new one.
  ASSERT_EQ(link("A.WFK", "C.WFK"), 0);
  // POSIX rename() reports success and does nothing when both names are links to one file, so
  // C.WFK would still be there if the call were merely passed on.
  EXPECT_EQ(RenameFile("C.WFK", "A.WFK"), 0);
  EXPECT_EQ(ReadFileBytes("A.WFK"), "inhalt");
  EXPECT_FALSE(fs::exists("C.WFK"));
}

// The hook is asked before the disk is touched; a plan fails the nth call of an operation once
// or from then on, and counts every call it saw.
TEST(FileLayer, FaultHookComesFirst) {
  TempDir dir;
  WriteFileBytes("A.WFK", "x");
  WriteFileBytes("B.WFK", "y");
  {
    // The plan lives only in this block; the deletes after it must reach the disk again.
    FaultPlan plan;
    // ChangeDir fails from its first call on, Delete only at its second.
    plan.Fail(FileOp::ChangeDir, 152, 1, FaultPlan::kPersistent).Fail(FileOp::Delete, 5, 2);
    EXPECT_EQ(ChangeDir("/"), 152);
    EXPECT_EQ(ChangeDir("/"), 152);
    EXPECT_EQ(DeleteFile("A.WFK"), 0);  // the first delete passes
    EXPECT_EQ(DeleteFile("B.WFK"), 5);  // the second fails, once
    // The file is still there, so the failing call never got as far as the disk.
    EXPECT_TRUE(fs::exists("B.WFK"));
    EXPECT_EQ(DeleteFile("B.WFK"), 0);
    EXPECT_EQ(plan.CallsOf(FileOp::Delete), 3);
    // Two directory changes and one delete; the deletes that passed count as calls but not as
    // failures.
    EXPECT_EQ(plan.failures(), 3);
    EXPECT_EQ(plan.ops().front(), std::make_pair(FileOp::ChangeDir, std::string("/")));
  }
  // Neither ChangeDir("/") above took effect.
  EXPECT_EQ(fs::current_path(), dir.path());
  // Without a plan the disk answers.
  WriteFileBytes("A.WFK", "x");
  EXPECT_EQ(DeleteFile("a.wfk"), 0);
  EXPECT_FALSE(fs::exists("A.WFK"));
  EXPECT_EQ(DeleteFile("A.WFK"), 2);
}

// A fault counted over every operation hits whatever the nth call is.
TEST(FileLayer, FaultPlanCountsOverEveryOperation) {
  TempDir dir;
  WriteFileBytes("A.WFK", "x");
  FaultPlan plan;
  // From the second call on, two calls fail with 101: the lookup passes, the rename and the delete
  // fail, the last lookup passes again.
  plan.FailCall(2, 101, 2);
  Str actual;
  EXPECT_EQ(LookupFile("A.WFK", actual), 0);
  EXPECT_EQ(RenameFile("A.WFK", "B.WFK"), 101);
  EXPECT_EQ(DeleteFile("A.WFK"), 101);
  // Also shows that the failed rename and delete left A.WFK in place.
  EXPECT_EQ(LookupFile("A.WFK", actual), 0);
  EXPECT_EQ(plan.failures(), 2);
}

}  // namespace
