// SPDX-License-Identifier: GPL-3.0-or-later
// SaveBytesAs, the save the batch commands write with: a failure at any step leaves the old file
// whole, makes no new one and leaves no scratch file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

// Directory order is unspecified, so the names are sorted to make two listings comparable. Only
// names are returned, so a changed content goes unnoticed here.
std::vector<std::string> Entries() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveBytesAsTest, AFailedStepChangesNothing) {
  // The rows with existing false start without ZIEL.TXT; backup also asks for the old content to
  // be kept as ZIEL.BAK.
  struct Case {
    const char* name;
    FileOp op;
    bool existing;
    bool backup;
  } cases[] = {
      {"CreateNew", FileOp::Create, false, false},  {"WriteNew", FileOp::Write, false, false},
      {"SyncNew", FileOp::Sync, false, false},      {"ModeNew", FileOp::Attributes, false, false},
      {"CloseNew", FileOp::Close, false, false},    {"RenameNew", FileOp::Rename, false, false},
      {"WriteOld", FileOp::Write, true, false},     {"SyncOld", FileOp::Sync, true, false},
      {"RenameOld", FileOp::Rename, true, false},   {"BackupLink", FileOp::Link, true, true},
      {"BackupRename", FileOp::Rename, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    ScratchDir dir;
    if (c.existing) WriteFileBytes("ZIEL.TXT", "alt\n");
    // Taken after the old file is written and before the save, so a leftover scratch file, a new
    // target or a stray ZIEL.BAK shows as a difference. For BackupRename the list must still be
    // just ZIEL.TXT.
    std::vector<std::string> before = Entries();
    SaveTarget t;
    ASSERT_EQ(FindSaveTarget("ZIEL.TXT", t), 0);
    // The fault is planned only after the target is found, so it can strike only the save.
    FaultPlan plan;
    plan.Fail(c.op, kDosWriteFault);
    EXPECT_NE(SaveBytesAs(t, "neu\n", c.backup ? Str("ZIEL.BAK") : Str()), 0);
    // Any error would satisfy the check above; the count shows that the planned step was reached
    // and failed once.
    EXPECT_EQ(plan.failures(), 1);
    EXPECT_EQ(Entries(), before);
    if (c.existing) {
      EXPECT_EQ(ReadFileBytes("ZIEL.TXT"), "alt\n");
    }
  }
}

TEST(SaveBytesAsTest, ReplacesInOneStepKeepingModeAndBackup) {
  TestHost host;
  ScratchDir dir;
  WriteFileBytes("ZIEL.WFK", "alt\n");
  // An unusual mode, so a file created with common defaults such as 0644 or 0600 would not pass
  // the mode check below.
  ASSERT_EQ(chmod("ZIEL.WFK", 0604), 0);
  struct stat old {};
  ASSERT_EQ(stat("ZIEL.WFK", &old), 0);
  SaveTarget t;
  ASSERT_EQ(FindSaveTarget("ZIEL.WFK", t), 0);
  EXPECT_EQ(t.kind, EntryKind::Regular);
  ASSERT_EQ(SaveBytesAs(t, "neu\n", Str("ZIEL.BAK")), 0);
  EXPECT_EQ(ReadFileBytes("ZIEL.WFK"), "neu\n");
  EXPECT_EQ(ReadFileBytes("ZIEL.BAK"), "alt\n");
  struct stat now {};
  ASSERT_EQ(stat("ZIEL.WFK", &now), 0);
  EXPECT_NE(now.st_ino, old.st_ino);  // a new file took the name: no reader ever saw half of it
  // The mask drops the file type bits of st_mode and leaves the permission bits to compare.
  EXPECT_EQ(now.st_mode & 07777, 0604u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ZIEL.BAK", "ZIEL.WFK"}));
}

TEST(SaveBytesAsTest, FindSaveTargetTellsWhatStandsThere) {
  TestHost host;
  ScratchDir dir;
  fs::create_directory("ORDNER");
  ASSERT_EQ(mkfifo("PIPE", 0644), 0);
  WriteFileBytes("DATEI", "x");
  fs::create_symlink("DATEI", "VERWEIS");
  // A missing name is a usable target and gives 0, a link is judged by what it leads to, and a
  // refused entry still reports its kind.
  struct Case {
    const char* name;
    EntryKind kind;
    int code;
  } cases[] = {
      {"FEHLT", EntryKind::Missing, 0},
      {"DATEI", EntryKind::Regular, 0},
      {"VERWEIS", EntryKind::Regular, 0},
      {"ORDNER", EntryKind::Directory, kDosAccessDenied},
      {"PIPE", EntryKind::Pipe, kDosAccessDenied},
  };
  for (const Case& c : cases) {
    // A new target for each row keeps the kind of the row before from satisfying the check.
    SaveTarget t;
    EXPECT_EQ(FindSaveTarget(c.name, t), c.code) << c.name;
    EXPECT_EQ(t.kind, c.kind) << c.name;
  }
}

}  // namespace
