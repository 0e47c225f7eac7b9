// SPDX-License-Identifier: GPL-3.0-or-later
// Two programs and one lesson folder: saves of different lessons, interleaved at every file
// operation, never cross; a save of a lesson another program changed after the load says so
// and keeps the other version as the backup.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "screen/credits.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

const std::string S = "\xFE";

std::string Lesson(const std::string& remark, const std::string& tag, int n) {
  std::string s =
      Cp("Englische Vokabeln.") + "\r\n" + std::string(CreditLine().view()) + "\r\n\r\n" + remark + "\r\n\r\n";
  for (int i = 0; i < n; ++i) s += tag + std::to_string(10 + i) + S + "Wort " + std::to_string(i) + "\r\n";
  return s;
}

void SetList(const std::string& remark, const std::string& tag, int n) {
  ClearVocabList();
  for (int i = 0; i < n; ++i) {
    VocabList.Foreign[i] = std::string_view(tag + std::to_string(10 + i));
    VocabList.German[i] = std::string_view("Wort " + std::to_string(i));
  }
  Remark1 = std::string_view(remark);
  Remark2.clear();
  CurrentLanguage = kEnglish;
}

// ---------------------------------------------------------------- two programs, two lessons

// The two programs take turns: one token goes back and forth through two pipes. A program
// hands it over at its pause (before that file operation) and when its save has ended.
int g_ops = 0, g_pause_at = 0, g_give = -1, g_take = -1;

void HandOver() {
  char t = 't';
  if (write(g_give, &t, 1) < 0) {
  }
  // Nothing more comes once the other program has ended: then this one goes on alone.
  if (read(g_take, &t, 1) < 0) {
  }
}

int TurnHook(FileOp, std::string_view) {
  if (++g_ops == g_pause_at) HandOver();
  return 0;
}

// Saves lesson tag in a child process that pauses at its pause_at-th file operation; a child
// that waits_first begins only when the other hands over. The child ends with 0 when the save
// needed no dialog.
pid_t SaveInChild(const std::string& tag, int pause_at, bool waits_first, int give, int take,
                  const std::vector<int>& other_fds) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  signal(SIGPIPE, SIG_IGN);
  for (int fd : other_fds) close(fd);
  g_give = give;
  g_take = take;
  g_ops = 0;
  g_pause_at = pause_at;
  char t;
  if (waits_first && read(take, &t, 1) < 0) _exit(5);
  try {
    TestHost host;
    host.idle_budget_ms = 100;
    SetList("neu " + tag, tag == "A" ? "a" : "b", 4);
    CurrentFileName = Text<12>(tag + ".WFK");
    SetFileFaultHook(TurnHook);
    SaveVocabFile();
  } catch (...) {
    _exit(3);  // a file-error dialog came up
  }
  SetFileFaultHook(nullptr);
  if (write(give, &t, 1) < 0) {
  }
  _exit(0);
}

int CountOpsOfOneSave() {
  ScratchDir dir;
  TestHost host;
  WriteFileBytes("A.WFK", Lesson("alt A", "a", 2));
  SetList("neu A", "a", 4);
  CurrentFileName = "A.WFK";
  FaultPlan plan;
  SaveVocabFile();
  return static_cast<int>(plan.ops().size());
}

class ConcurrentSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnscrambleCredits();
    SetCreditYear(2026);
  }
  void TearDown() override { SetFileFaultHook(nullptr); }
};

// The first program pauses before each of its file operations in turn, the second runs up to
// each of its own in turn and pauses there, the first ends, then the second; and the other way
// round.
TEST_F(ConcurrentSaveTest, SavesOfTwoLessonsInOneFolderInterleavedAtEveryFileOperation) {
  const int n = CountOpsOfOneSave();
  ASSERT_GT(n, 10);
  // Over a thousand pairs of saves: in memory where the machine has a memory file system.
  std::error_code ec;
  const char* shm = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  int interleavings = 0;
  for (int first_is_a = 0; first_is_a < 2; ++first_is_a) {
    for (int i = 1; i <= n + 1; ++i) {
      for (int j = 1; j <= n + 1; ++j) {
        SCOPED_TRACE(std::string(first_is_a ? "A" : "B") + " first, paused at " + std::to_string(i) +
                     ", the other at " + std::to_string(j));
        ScratchDir dir(shm);
        WriteFileBytes("A.WFK", Lesson("alt A", "a", 2));
        WriteFileBytes("B.WFK", Lesson("alt B", "b", 3));
        int to_second[2], to_first[2];
        ASSERT_EQ(pipe(to_second), 0);
        ASSERT_EQ(pipe(to_first), 0);
        std::vector<int> all = {to_second[0], to_second[1], to_first[0], to_first[1]};
        auto keep = [&](int a, int b) {
          std::vector<int> rest;
          for (int fd : all)
            if (fd != a && fd != b) rest.push_back(fd);
          return rest;
        };
        const std::string first = first_is_a ? "A" : "B", second = first_is_a ? "B" : "A";
        pid_t p1 = SaveInChild(first, i, false, to_second[1], to_first[0], keep(to_second[1], to_first[0]));
        pid_t p2 = SaveInChild(second, j, true, to_first[1], to_second[0], keep(to_first[1], to_second[0]));
        for (int fd : all) close(fd);
        int s1 = 0, s2 = 0;
        waitpid(p1, &s1, 0);
        waitpid(p2, &s2, 0);
        ASSERT_TRUE(WIFEXITED(s1) && WEXITSTATUS(s1) == 0) << "first status " << s1;
        ASSERT_TRUE(WIFEXITED(s2) && WEXITSTATUS(s2) == 0) << "second status " << s2;
        ASSERT_EQ(ReadFileBytes("A.WFK"), Lesson("neu A", "a", 4));
        ASSERT_EQ(ReadFileBytes("B.WFK"), Lesson("neu B", "b", 4));
        ASSERT_EQ(ReadFileBytes("A.BAK"), Lesson("alt A", "a", 2));
        ASSERT_EQ(ReadFileBytes("B.BAK"), Lesson("alt B", "b", 3));
        ASSERT_EQ(ScratchFilesIn("."), std::vector<std::string>{});
        ++interleavings;
      }
    }
  }
  EXPECT_GE(interleavings, 1000) << "file operations of one save: " << n;
}

// ---------------------------------------------------------------- one lesson changed underneath

const std::string kNoticeOfLWfk = "L.WFK wurde inzwischen geändert; die andere Fassung ist in L.BAK.";

// Another program's whole session: it loads the lesson (or finds it new) and saves its version.
void OtherProgramSaves(const std::string& remark, const std::string& tag, int n) {
  pid_t pid = fork();
  if (pid == 0) {
    try {
      TestHost host;
      host.idle_budget_ms = 100;
      if (fs::exists("L.WFK")) LoadVocabFile("L.WFK");
      SetList(remark, tag, n);
      CurrentFileName = "L.WFK";
      SaveVocabFile();
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "other program's status " << status;
}

struct NoticeCase {
  const char* what;
  std::function<void()> before_load;  // the directory as this program finds it
  bool is_new;  // this program starts L.WFK as a new lesson
  std::function<void()> meanwhile;  // what happens on the disk while it edits
  bool notice;
  std::string backup;  // L.BAK afterwards
};

TEST_F(ConcurrentSaveTest, SaveOfALessonChangedSinceTheLoadTellsSoAndKeepsTheOtherVersion) {
  const std::string v0 = Lesson("Fassung 0", "x", 2);
  const std::string other = Lesson("Fassung des anderen", "y", 5);
  const std::string same_size = Lesson("Fassung 9", "x", 2);  // as long as v0
  ASSERT_EQ(same_size.size(), v0.size());
  const NoticeCase cases[] = {
      {"unchanged", [&] { WriteFileBytes("L.WFK", v0); }, false, [] {}, false, v0},
      {"saved by another program", [&] { WriteFileBytes("L.WFK", v0); }, false,
       [&] { OtherProgramSaves("Fassung des anderen", "y", 5); }, true, other},
      {"rewritten in place with the same size", [&] { WriteFileBytes("L.WFK", v0); }, false,
       [&] {
         timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
         WriteFileBytes("L.WFK", same_size);
         utimensat(AT_FDCWD, "L.WFK", later, 0);
       },
       true, same_size},
      {"only read meanwhile", [&] { WriteFileBytes("L.WFK", v0); }, false, [] { ReadFileBytes("L.WFK"); }, false, v0},
      {"made by another program while this one started it new", [] {}, true,
       [&] { OtherProgramSaves("Fassung des anderen", "y", 5); }, true, other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    c.before_load();
    TestHost host;
    host.capture_row = 25;
    CurrentFileName = "L.WFK";
    if (c.is_new) {
      NoteNewVocabFile("L.WFK");
    } else {
      LoadVocabFile("L.WFK");
    }
    c.meanwhile();
    SetList("meine Fassung", "z", 3);
    std::uint64_t start = host.now_ms;
    host.frames.clear();
    SaveVocabFile();
    EXPECT_EQ(ReadFileBytes("L.WFK"), Lesson("meine Fassung", "z", 3));
    EXPECT_EQ(ReadFileBytes("L.BAK"), c.backup);
    if (c.notice) {
      EXPECT_EQ(host.Row(25), Centred(Cp(kNoticeOfLWfk)));
      EXPECT_EQ(host.Attr(40, 25), 15);
      EXPECT_GE(host.now_ms - start, 3000u);
      EXPECT_LT(host.now_ms - start, 3600u);
    } else {
      EXPECT_EQ(host.now_ms - start, 0u) << host.RowUtf8(25);
      EXPECT_EQ(Trim(host.Row(25)), "");
    }
    EXPECT_EQ(ScratchFilesIn("."), std::vector<std::string>{});
  }
}

// Two programs with one lesson: each loads it, each saves; nothing of the first is lost without
// a word, its version is the second's backup.
TEST_F(ConcurrentSaveTest, TwoProgramsSavingOneLessonLoseNothingWithoutTheNotice) {
  ScratchDir dir;
  WriteFileBytes("L.WFK", Lesson("Anfang", "x", 2));
  TestHost host;
  LoadVocabFile("L.WFK");
  OtherProgramSaves("erstes Programm", "f", 4);  // loads too, saves first
  SetList("zweites Programm", "s", 3);
  CurrentFileName = "L.WFK";
  SaveVocabFile();
  EXPECT_EQ(host.Row(25), Centred(Cp(kNoticeOfLWfk)));
  EXPECT_EQ(ReadFileBytes("L.WFK"), Lesson("zweites Programm", "s", 3));
  EXPECT_EQ(ReadFileBytes("L.BAK"), Lesson("erstes Programm", "f", 4));
}

TEST_F(ConcurrentSaveTest, NoticeFitsTheMessageLineForEveryName) {
  ScratchDir dir;
  for (const char* name : {"ABCDEFGH.WFK", "ABCDEFGH.BAK", "A.WFK"}) {
    SCOPED_TRACE(name);
    TestHost host;
    CurrentFileName = name;
    NoteNewVocabFile(name);
    WriteFileBytes(name, Lesson("anders", "y", 1));
    SetList("meine", "z", 1);
    SaveVocabFile();
    std::string row = host.RowUtf8(25);
    EXPECT_NE(row.find(std::string(name) + " wurde inzwischen geändert; die andere Fassung "), std::string::npos)
        << row;
    if (std::string(name).ends_with(".BAK")) {
      EXPECT_NE(row.find("ist überschrieben."), std::string::npos) << row;
    } else {
      EXPECT_NE(row.find(std::string(name).substr(0, std::string(name).size() - 4) + ".BAK."), std::string::npos)
          << row;
    }
  }
}

}  // namespace
