// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment leaves a whole version under the file's name: a child process
// saves and is killed, the parent looks at what is on the disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "screen/credits.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

const std::string S = "\xFE";

// Each test runs in a fresh directory of its own.
using TempDir = ScratchDir;

using Files = std::map<std::string, std::string>;

Files ReadDirectory() {
  Files files;
  for (const auto& e : fs::directory_iterator("."))
    files[e.path().filename().string()] = ReadFileBytes(e.path()).value_or("");
  return files;
}

void WriteFiles(const Files& files) {
  for (const auto& p : fs::directory_iterator(".")) fs::remove(p.path());
  for (const auto& [name, bytes] : files) WriteFileBytes(name, bytes);
}

bool IsScratch(const std::string& name) { return IsScratchFileName(name); }

std::optional<std::string> Get(const Files& f, const std::string& name) {
  auto it = f.find(name);
  if (it == f.end()) return std::nullopt;
  return it->second;
}

// Version v of a list: its size changes from version to version, so that a cut file shows.
int EntryCount(int v) { return 150 + (v * 37) % 300; }

void SetVersion(int v, int n) {
  ClearVocabList();
  for (int i = 0; i < n; ++i) {
    VocabList.Foreign[i] = std::string_view(Cat("v", std::to_string(v), "w", std::to_string(i)));
    VocabList.German[i] = std::string_view(Cat("Wort ", std::to_string(i)));
  }
  Remark1 = std::string_view(Cat("Version ", std::to_string(v)));
  Remark2.clear();
  CurrentLanguage = kEnglish;
}

std::string VersionBytes(int v, int n) {
  std::string s = Cp("Englische Vokabeln.") + "\r\n" + std::string(CreditLine().view()) + "\r\n\r\nVersion " +
                  std::to_string(v) + "\r\n\r\n";
  for (int i = 0; i < n; ++i)
    s += Cat("v", std::to_string(v), "w", std::to_string(i), S, "Wort ", std::to_string(i), "\r\n");
  return s;
}

int g_kill_at = 0;
int g_ops_seen = 0;
int KillingHook(FileOp, std::string_view) {
  if (++g_ops_seen == g_kill_at) raise(SIGKILL);
  return 0;
}

// Runs SaveVocabFile in a child process; true when the child was killed before it ended.
bool SaveInChild(int kill_at) {
  pid_t pid = fork();
  if (pid == 0) {
    g_kill_at = kill_at;
    g_ops_seen = 0;
    SetFileFaultHook(KillingHook);
    try {
      SaveVocabFile();
    } catch (...) {
      _exit(3);  // a dialog came up: no file operation was meant to fail
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return false;
}

struct Scenario {
  const char* what;
  Files before;
  const char* target;
  Files after;
  const char* backup;  // where the previous version goes, nullptr for none
};

class SaveInterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnscrambleCredits();
    SetCreditYear(2026);
    host.idle_budget_ms = 100;
  }
  void TearDown() override { SetFileFaultHook(nullptr); }
  TestHost host;
};

TEST_F(SaveInterruptTest, KilledBeforeAnyFileOperationLeavesWholeVersions) {
  // Small lists, so that the child is killed before every single write too.
  const std::string older = VersionBytes(1, 2), old = VersionBytes(2, 4), fresh = VersionBytes(3, 6);
  const Scenario scenarios[] = {
      {"file and backup",
       {{"LEKTION1.WFK", old}, {"LEKTION1.BAK", older}},
       "LEKTION1.WFK",
       {{"LEKTION1.WFK", fresh}, {"LEKTION1.BAK", old}},
       "LEKTION1.BAK"},
      {"file without backup",
       {{"LEKTION1.WFK", old}},
       "LEKTION1.WFK",
       {{"LEKTION1.WFK", fresh}, {"LEKTION1.BAK", old}},
       "LEKTION1.BAK"},
      {"new file",
       {{"LEKTION1.BAK", older}},
       "LEKTION1.WFK",
       {{"LEKTION1.WFK", fresh}, {"LEKTION1.BAK", older}},
       "LEKTION1.BAK"},
      {"saving the backup itself",
       {{"LEKTION1.WFK", old}, {"LEKTION1.BAK", older}},
       "LEKTION1.BAK",
       {{"LEKTION1.WFK", old}, {"LEKTION1.BAK", fresh}},
       nullptr},
      {"name on the disk in small letters",
       {{"lektion1.wfk", old}},
       "LEKTION1.WFK",
       {{"lektion1.wfk", fresh}, {"lektion1.BAK", old}},
       "lektion1.BAK"},
  };
  for (const auto& sc : scenarios) {
    TempDir dir;
    int kills = 0;
    for (int k = 1;; ++k) {
      SCOPED_TRACE(std::string(sc.what) + ", killed before file operation " + std::to_string(k));
      WriteFiles(sc.before);
      SetVersion(3, 6);
      CurrentFileName = sc.target;
      std::string target_on_disk = sc.after.count(sc.target) != 0 ? sc.target : "lektion1.wfk";
      bool killed = SaveInChild(k);
      Files now = ReadDirectory();
      if (!killed) {
        for (const auto& [name, bytes] : now) {
          EXPECT_FALSE(IsScratch(name)) << name;
          EXPECT_EQ(Get(sc.after, name), bytes) << name;
        }
        EXPECT_EQ(now.size(), sc.after.size());
        break;
      }
      ++kills;
      // Every file is as before or as after; once the name holds the new version, everything
      // else is as after too.
      bool target_new = Get(now, target_on_disk) == Get(sc.after, target_on_disk);
      for (const auto& [name, bytes] : now) {
        if (IsScratch(name)) continue;
        auto b = Get(sc.before, name), a = Get(sc.after, name);
        EXPECT_TRUE(bytes == b || bytes == a) << name << " holds " << bytes.size() << " bytes";
        if (target_new) {
          EXPECT_EQ(bytes, a) << name;
        }
      }
      for (const auto& [name, bytes] : sc.before)
        if (now.count(name) == 0) {
          EXPECT_EQ(Get(sc.after, name), std::nullopt) << name << " vanished";
        }
      // The next save cleans up after the interrupted one.
      Files before_recovery = now;
      SetFileFaultHook(nullptr);
      SaveVocabFile();
      Files recovered = ReadDirectory();
      for (const auto& [name, bytes] : recovered) EXPECT_FALSE(IsScratch(name)) << name;
      EXPECT_EQ(Get(recovered, target_on_disk), fresh);
      // A name that held nothing before the recovery leaves the old backup as it was.
      if (sc.backup != nullptr) {
        EXPECT_EQ(Get(recovered, sc.backup), before_recovery.count(target_on_disk) != 0
                                                 ? Get(before_recovery, target_on_disk)
                                                 : Get(before_recovery, sc.backup));
      }
      ASSERT_LT(k, 100) << "the save never ended";
    }
    EXPECT_GE(kills, 8) << sc.what;
  }
}

TEST_F(SaveInterruptTest, KilledAtRandomMomentsOfRepeatedSavesLeavesWholeVersions) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> pause_us(0, 40000);
  int saw_later_version = 0;
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    TempDir dir;
    WriteFiles({{"X.WFK", VersionBytes(0, EntryCount(0))}});
    CurrentFileName = "X.WFK";
    pid_t pid = fork();
    if (pid == 0) {
      for (int v = 1;; ++v) {
        SetVersion(v, EntryCount(v));
        SaveVocabFile();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    Files now = ReadDirectory();
    auto wfk = Get(now, "X.WFK");
    ASSERT_TRUE(wfk.has_value()) << "the name is gone";
    // Which version the name holds, from its remark line; it must be that version whole.
    std::size_t at = wfk->find("Version ");
    ASSERT_NE(at, std::string::npos);
    int v = std::stoi(wfk->substr(at + 8));
    EXPECT_EQ(*wfk, VersionBytes(v, EntryCount(v)));
    auto bak = Get(now, "X.BAK");
    if (v == 0) {
      EXPECT_TRUE(!bak.has_value() || *bak == VersionBytes(0, EntryCount(0)));
    } else {
      EXPECT_TRUE(bak == VersionBytes(v - 1, EntryCount(v - 1)) || bak == VersionBytes(v, EntryCount(v)))
          << "backup of version " << v;
    }
    if (v > 0) ++saw_later_version;
  }
  EXPECT_GT(saw_later_version, 0);
}

}  // namespace
