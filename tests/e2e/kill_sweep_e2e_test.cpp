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
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "support/files.h"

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

// After the keys that end a session with a save: the program is back in the main menu, or the
// shim killed it on the way.
Session Outcome(Terminal& t) {
  Session run;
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

using Env = std::vector<std::pair<std::string, std::string>>;

// A session on L.WFK in dir: main menu entry `entry`, the name typed into its file dialog, then
// steps (the keys of the work whose end saves), then what came of it.
Session OnLessonL(const std::string& dir, const Env& env, char entry,
                  const std::function<::testing::AssertionResult(Terminal&)>& steps) {
  Options o;
  o.cwd = dir;
  o.env = env;
  Terminal t(o);
  Session run;
  ::testing::AssertionResult r = ReachMainMenu(t);
  if (r) {
    t.Send(std::string(1, entry));
    r = WaitForFileDialog(t);
  }
  if (r) {
    t.Send("L\r");
    r = steps(t);
  }
  if (!r) {
    run.failure = std::string(r.message());
    return run;
  }
  return Outcome(t);
}

// One editor session on L.WFK: with remark typed (an X behind the first remark) or without.
Session EditAndSave(const std::string& dir, bool type_x, const Env& env) {
  return OnLessonL(dir, env, '1', [&](Terminal& t) {
    if (auto r = WaitForCursor(t, kAnyColumn, 9); !r) return r;
    t.Send(type_x ? "X\r" : "\r");
    if (auto r = WaitForCursor(t, 18, 11); !r) return r;
    t.Send("\r");
    if (auto r = WaitForCursor(t, 27 + 4, 9); !r) return r;
    t.Send(key::kEsc);
    if (auto r = WaitForCursor(t, kAnyColumn, 11); !r) return r;
    t.Send(key::kEsc);  // ends the editing: sort, filter, save
    return ::testing::AssertionSuccess();
  });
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

// One quiz of the one-entry lesson L.WFK, its word answered wrong, left at the result screen:
// the memory of the lesson is saved on the way home.
Session QuizAndRemember(const std::string& dir, const Env& env) {
  return OnLessonL(dir, env, '2', [](Terminal& t) {
    if (auto r = ChooseInQuizMenu(t, '2', '2'); !r) return r;
    if (auto r = t.WaitForText(27, 9, "w000"); !r) return r;
    if (auto r = WaitForCursor(t, 27, 11); !r) return r;
    t.Send("\r");
    if (auto r = t.WaitForText(4, 4, "Drücke bitte eine beliebige Taste..."); !r) return r;
    t.Send(" ");
    if (auto r = t.WaitForText(25, 2, " ABFRAGE-BEWERTUNG/STATISTIK "); !r) return r;
    t.Send(key::kEsc);  // home, and the memory is saved
    return ::testing::AssertionSuccess();
  });
}

// The memory's own file is saved the same way: killed at any file operation of its save, it holds
// the memory before the quiz or after it, whole; started again, the program reads it, goes on
// from there and leaves no scratch file behind.
TEST_P(KillSweepE2ETest, KilledAtEveryFileOperationOfTheMemorySaveTheMemoryStaysWhole) {
  const bool after = GetParam();
  TempDir lessons, root;
  const std::string state = fs::canonical(root.path()).string();
  const std::string memory_dir = state + "/wortfalke";
  const std::string count_file = state + "/../" + fs::path(state).filename().string() + ".ops";
  lessons.Write("L.WFK", Lesson("alt", 1));
  const std::string real = fs::canonical(lessons.path() + "/L.WFK").string();
  // Box 2 after one right answer in 2020; the quiz's wrong answer brings it back to box 1.
  const std::string head = "Wortfalke-Lernstand 1\nLektion\t" + real + "\nKopf\tEnglische Vokabeln.\n";
  const std::string oldRun = "Lauf\t2020-01-01 10:00\tAbfrage\t2\t1\t1\n";
  const std::string old = head + oldRun + "Vokabel\tw000\tWort 0\t2\t1\t1\t0\t0\t2020-01-01 10:00\n";
  auto isNew = [&](const std::string& text, int asked, int runs) {
    std::string entry =
        "Vokabel\tw000\tWort 0\t1\t" + std::to_string(asked) + "\t1\t0\t" + std::to_string(asked - 1) + "\t";
    std::size_t at = text.find(entry);
    std::size_t count = 0;
    for (std::size_t r = text.find("\nLauf\t"); r != std::string::npos; r = text.find("\nLauf\t", r + 1)) ++count;
    return text.rfind(head + oldRun, 0) == 0 && at != std::string::npos && text.find('\n', at) == text.size() - 1 &&
           count == static_cast<std::size_t>(runs);
  };
  int kills = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(std::string("killed ") + (after ? "after" : "before") + " file operation " + std::to_string(n));
    ASSERT_LT(n, 100) << "the save never ended";
    fs::remove_all(memory_dir);
    fs::create_directories(memory_dir);
    fs::remove(count_file);
    std::string file;
    {
      // The memory file's name is the program's own: a first quiz without the shim makes it.
      if (n == 1) {
        Session first = QuizAndRemember(lessons.path(), {{"XDG_STATE_HOME", state}});
        ASSERT_EQ(first.failure, "");
      }
    }
    static std::string name;
    if (n == 1) {
      ASSERT_EQ(std::distance(fs::directory_iterator(memory_dir), fs::directory_iterator()), 1);
      name = fs::directory_iterator(memory_dir)->path().filename().string();
    }
    file = memory_dir + "/" + name;
    WriteFileBytes(file, old);
    Session run = QuizAndRemember(lessons.path(), {{"XDG_STATE_HOME", state},
                                                   {"LD_PRELOAD", WFALK_KILL_SHIM},
                                                   {"WFALK_KILL_AT", std::to_string(n)},
                                                   {"WFALK_KILL_AFTER", after ? "1" : "0"},
                                                   {"WFALK_KILL_DIR", state},
                                                   {"WFALK_KILL_COUNT", count_file},
                                                   {"ASAN_OPTIONS", AsanOptions()}});
    ASSERT_EQ(run.failure, "");
    std::string now = ReadFileBytes(file).value_or("(none)");
    if (!run.killed) {
      std::ifstream ops(count_file);
      int counted = 0;
      for (std::string line; std::getline(ops, line);) ++counted;
      EXPECT_EQ(counted, n - 1);
      RecordProperty("file_operations_of_the_memory_save", counted);
      EXPECT_TRUE(isNew(now, 2, 2)) << now;
      break;
    }
    ++kills;
    ASSERT_TRUE(now == old || isNew(now, 2, 2)) << "the memory is lost or damaged:\n" << now;
    for (const auto& e : fs::directory_iterator(memory_dir)) {
      std::string entry = e.path().filename().string();
      EXPECT_TRUE(entry == name || entry.rfind(".WFALK-", 0) == 0) << entry;
    }
    // Started again: the memory goes on from what the file held, and no scratch file is left.
    Session again = QuizAndRemember(lessons.path(), {{"XDG_STATE_HOME", state}});
    ASSERT_EQ(again.failure, "");
    ASSERT_FALSE(again.killed);
    std::string next = ReadFileBytes(file).value_or("(none)");
    EXPECT_TRUE(now == old ? isNew(next, 2, 2) : isNew(next, 3, 3)) << next;
    EXPECT_EQ(ScratchFilesIn(memory_dir), std::vector<std::string>{});
  }
  EXPECT_GE(kills, 4);
  fs::remove(count_file);
}

INSTANTIATE_TEST_SUITE_P(Moments, KillSweepE2ETest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "After" : "Before");
                         });

}  // namespace
}  // namespace e2e
