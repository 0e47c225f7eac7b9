// SPDX-License-Identifier: GPL-3.0-or-later
// The kill sweep: the real program saves a lesson of 500 entries in the editor and is killed
// (SIGKILL, from a preloaded shim) just before or just after each file operation of the save in
// turn; then it is started again, opens the lesson and saves it. No lesson may be lost or
// damaged: the lesson holds the old or the new version whole, its backup the version before,
// and the next save leaves no scratch file behind.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The lesson without its credit line, which the program writes anew on every save.
std::string Content(const std::string& bytes) {
  std::size_t first = bytes.find("\r\n");
  if (first == std::string::npos) return bytes;
  std::size_t second = bytes.find("\r\n", first + 2);
  if (second == std::string::npos) return bytes;
  return bytes.substr(0, first + 2) + bytes.substr(second + 2);
}

std::string Lesson(const std::string& remark, int entries) {
  std::string s = "Englische Vokabeln.\r\nWortfalke\r\n\r\n" + remark + "\r\n\r\n";
  char word[16];
  for (int i = 0; i < entries; ++i) {
    std::snprintf(word, sizeof word, "w%03d", i);
    s += std::string(word) + '\xFE' + "Wort " + std::to_string(i) + "\r\n";
  }
  return s;
}

const std::string kOld = Content(Lesson("alt", 500));
const std::string kNew = Content(Lesson("altX", 500));  // the remark gets an X in the editor
const std::string kOlder = Content(Lesson("uralt", 3));

struct Session {
  bool killed = false;
  std::string failure;  // empty when the session went as planned
};

// One editor session on L.WFK: with remark typed (an X behind the first remark) or without.
Session EditAndSave(const std::string& dir, bool type_x, const std::vector<std::pair<std::string, std::string>>& env) {
  Options o;
  o.cwd = dir;
  o.env = env;
  Terminal t(o);
  Session run;
  auto fail = [&](const ::testing::AssertionResult& r) {
    run.failure = std::string(r.message());
    return run;
  };
  if (auto r = ReachMainMenu(t); !r) return fail(r);
  t.Send("1");
  if (auto r = WaitForFileDialog(t); !r) return fail(r);
  t.Send("L\r");
  if (auto r = WaitForCursor(t, kAnyColumn, 9); !r) return fail(r);
  t.Send(type_x ? "X\r" : "\r");
  if (auto r = WaitForCursor(t, 18, 11); !r) return fail(r);
  t.Send("\r");
  if (auto r = WaitForCursor(t, 27 + 4, 9); !r) return fail(r);
  t.Send(key::kEsc);
  if (auto r = WaitForCursor(t, kAnyColumn, 11); !r) return fail(r);
  t.Send(key::kEsc);  // ends the editing: sort, filter, save
  bool ended = t.WaitFor([&] { return !t.Running() || static_cast<bool>(WaitForMainMenu(t, Millis{0})); });
  if (!t.Running()) {
    auto status = t.WaitExit();
    run.killed = status.has_value() && status->signalled && status->signal == SIGKILL;
    if (!run.killed) run.failure = "ended with " + (status ? Describe(*status) : std::string("?"));
    return run;
  }
  if (!ended) run.failure = "the save did not end: " + MessageLine(t);
  return run;
}

std::optional<std::string> ContentOf(const std::string& path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return Content(*bytes);
}

// A sanitizer build must accept the shim loaded ahead of its runtime.
std::string AsanOptions() {
  const char* given = std::getenv("ASAN_OPTIONS");
  std::string s = given != nullptr ? std::string(given) + ":" : std::string();
  return s + "verify_asan_link_order=0";
}

class KillSweepE2ETest : public ::testing::TestWithParam<bool> {};

TEST_P(KillSweepE2ETest, KilledAtEveryFileOperationOfASaveNoLessonIsLostOrDamaged) {
  const bool after = GetParam();
  TempDir root;
  const std::string dir = fs::canonical(root.path()).string();
  const std::string count_file = dir + "/../" + fs::path(dir).filename().string() + ".ops";
  int kills = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(std::string("killed ") + (after ? "after" : "before") + " file operation " + std::to_string(n));
    ASSERT_LT(n, 200) << "the save never ended";
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    fs::remove(count_file);
    root.Write("L.WFK", Lesson("alt", 500));
    root.Write("L.BAK", Lesson("uralt", 3));
    Session run = EditAndSave(dir, true,
                              {{"LD_PRELOAD", WFALK_KILL_SHIM},
                               {"WFALK_KILL_AT", std::to_string(n)},
                               {"WFALK_KILL_AFTER", after ? "1" : "0"},
                               {"WFALK_KILL_DIR", dir},
                               {"WFALK_KILL_COUNT", count_file},
                               {"ASAN_OPTIONS", AsanOptions()}});
    ASSERT_EQ(run.failure, "");
    if (!run.killed) {
      // The save ran through: n is one more than it has file operations.
      std::ifstream ops(count_file);
      int counted = 0;
      for (std::string line; std::getline(ops, line);) ++counted;
      EXPECT_EQ(counted, n - 1);
      RecordProperty("file_operations_of_the_save", counted);
      EXPECT_EQ(ContentOf(dir + "/L.WFK"), kNew);
      EXPECT_EQ(ContentOf(dir + "/L.BAK"), kOld);
      break;
    }
    ++kills;
    // Killed: the lesson holds one whole version, the backup the one before.
    auto lesson = ContentOf(dir + "/L.WFK");
    auto backup = ContentOf(dir + "/L.BAK");
    ASSERT_TRUE(lesson == kOld || lesson == kNew) << "the lesson is lost or damaged";
    if (lesson == kNew) {
      EXPECT_EQ(backup, kOld);
    } else {
      EXPECT_TRUE(backup == kOlder || backup == kOld);
    }
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "L.WFK" || name == "L.BAK" || name.rfind(".WFALK-", 0) == 0) << name;
    }
    // Started again, the program opens the lesson and saves it: whatever the lesson held is
    // there whole, it is its own backup now, and nothing of the killed save is left.
    Session again = EditAndSave(dir, false, {});
    ASSERT_EQ(again.failure, "");
    ASSERT_FALSE(again.killed);
    EXPECT_EQ(ContentOf(dir + "/L.WFK"), lesson);
    EXPECT_EQ(ContentOf(dir + "/L.BAK"), lesson);
    EXPECT_EQ(ScratchFilesIn(dir), std::vector<std::string>{});
  }
  EXPECT_GE(kills, 10);
  fs::remove(count_file);
}

INSTANTIATE_TEST_SUITE_P(Moments, KillSweepE2ETest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "After" : "Before");
                         });

}  // namespace
}  // namespace e2e
