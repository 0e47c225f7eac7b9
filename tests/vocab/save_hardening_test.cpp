// SPDX-License-Identifier: GPL-3.0-or-later
// The save against what a shared lesson directory can hold: planted links, pipes and
// directories on the scratch names, lessons that are links, write-protected or unreadable
// lessons, modes and owners, other programs saving at the same time, and the notice when the
// lesson changed on the disk after it was loaded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "screen/credits.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "support/file_errors.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/strings.h"
#include "support/test_host.h"
#include "vocab/file_select.h"
#include "vocab/input_window.h"
#include "vocab/line_edit.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

const std::string S = "\xFE";
constexpr uid_t kNobody = 65534;

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string Lesson(const std::string& remark, const Entries& e) {
  std::string s =
      Cp("Englische Vokabeln.") + "\r\n" + std::string(CreditLine().view()) + "\r\n\r\n" + remark + "\r\n\r\n";
  for (const auto& [f, g] : e) s += f + S + g + "\r\n";
  return s;
}

void SetList(const std::string& remark, const Entries& e) {
  ClearVocabList();
  for (std::size_t i = 0; i < e.size(); ++i) {
    VocabList.Foreign[i] = std::string_view(e[i].first);
    VocabList.German[i] = std::string_view(e[i].second);
  }
  Remark1 = std::string_view(remark);
  Remark2.clear();
  CurrentLanguage = kEnglish;
}

Entries Words(const std::string& tag, int n) {
  Entries e;
  for (int i = 0; i < n; ++i) e.emplace_back(tag + std::to_string(100 + i), "Wort " + tag + std::to_string(i));
  return e;
}

std::vector<std::string> Listing(const fs::path& dir = ".") {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Runs body in a child process, as an ordinary user when the tests run as root (root reads and
// writes whatever the modes say); the child's failures fail the test.
void AsOrdinaryUser(const fs::path& dir, const std::function<void()>& body) {
  fs::permissions(dir, fs::perms::all);
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(4);
    try {
      body();
    } catch (...) {
      _exit(3);
    }
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

class SaveHardeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFileFaultHook(nullptr);
    CurrentFileName = "L.WFK";
    SetList("neu", Words("n", 3));
    old_ = Lesson("alt", Words("a", 2));
    fresh_ = Lesson("neu", Words("n", 3));
  }
  void TearDown() override { SetFileFaultHook(nullptr); }
  TestHost base_;  // the program state SetUp prepares outlives the hosts the tests make
  std::string old_, fresh_;
  ScratchDir dir_;
};

// ---------------------------------------------------------------- planted scratch entries

TEST_F(SaveHardeningTest, PlantedLinksOnTheFixedScratchNamesLeaveTheirTargetsAlone) {
  fs::create_directory("elsewhere");
  const std::string secret = "nobody else's business\n";
  for (const char* planted : {"WFALK.$$$", "WFALK.$$B", "wfalk.$$$"}) {
    SCOPED_TRACE(planted);
    WriteFileBytes("L.WFK", old_);
    WriteFileBytes("elsewhere/SECRET", secret);
    fs::create_symlink("elsewhere/SECRET", planted);
    RetryHost host;
    SaveVocabFile();
    EXPECT_EQ(host.dialogs, 0);
    EXPECT_EQ(ReadFileBytes("elsewhere/SECRET"), secret);
    EXPECT_FALSE(fs::is_symlink(planted)) << "the planted link is removed";
    EXPECT_EQ(ReadFileBytes("L.WFK"), fresh_);
    EXPECT_EQ(ReadFileBytes("L.BAK"), old_);
    EXPECT_EQ(ScratchFilesIn("."), std::vector<std::string>{});
  }
}

TEST_F(SaveHardeningTest, PipesOnTheFixedScratchNamesDoNotHoldTheSaveUp) {
  ASSERT_EQ(mkfifo("WFALK.$$$", 0666), 0);
  ASSERT_EQ(mkfifo("WFALK.$$B", 0666), 0);
  WriteFileBytes("L.WFK", old_);
  pid_t pid = fork();
  if (pid == 0) {
    RetryHost host;
    try {
      SaveVocabFile();
    } catch (...) {
      _exit(3);
    }
    _exit(host.dialogs == 0 ? 0 : 2);
  }
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the save still waited after a second";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  EXPECT_EQ(ReadFileBytes("L.WFK"), fresh_);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"L.BAK", "L.WFK"}));
}

TEST_F(SaveHardeningTest, DirectoryOnAFixedScratchNameStaysWithItsContent) {
  fs::create_directory("WFALK.$$$");
  WriteFileBytes("WFALK.$$$/INHALT", "bleibt");
  WriteFileBytes("L.WFK", old_);
  RetryHost host;
  SaveVocabFile();
  EXPECT_EQ(host.dialogs, 0);
  EXPECT_EQ(ReadFileBytes("WFALK.$$$/INHALT"), "bleibt");
  EXPECT_EQ(ReadFileBytes("L.WFK"), fresh_);
  EXPECT_EQ(ReadFileBytes("L.BAK"), old_);
}

// Scratch files of this host are removed only when the process named in them has ended.
TEST_F(SaveHardeningTest, StaleScratchFilesGoOnlyWhenTheirProcessHasEnded) {
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  // Names as another process of this host would give them: the same form with its pid.
  auto like = [](pid_t pid, const char* ext) {
    std::string own(ScratchName("", ext).view());
    std::string mine = Cat("-", std::to_string(getpid()), "-");
    return own.replace(own.find(mine), mine.size(), Cat("-", std::to_string(pid), "-"));
  };
  const std::string dead = like(ended, ".$$$"), deadB = like(ended, ".$$B"), alive = like(getppid(), ".$$$");
  const std::string foreign = ".WFALK-anderesgeraet-" + std::to_string(ended) + "-0badf00d.$$$";
  for (const std::string& n : {dead, deadB, alive, foreign}) WriteFileBytes(n, "halb");
  WriteFileBytes("L.WFK", old_);
  RetryHost host;
  SaveVocabFile();
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(deadB));
  EXPECT_EQ(ReadFileBytes(alive), "halb") << "a running process's scratch file is left to it";
  EXPECT_EQ(ReadFileBytes(foreign), "halb") << "another host's processes cannot be asked";
  EXPECT_EQ(ReadFileBytes("L.WFK"), fresh_);
}

TEST_F(SaveHardeningTest, ScratchFilesAreHiddenNewAndNeverListed) {
  Str a = ScratchName("", ".$$$"), b = ScratchName("", ".$$$");
  EXPECT_NE(a, b);
  EXPECT_EQ(a[0], '.');
  EXPECT_TRUE(IsScratchFileName(a));
  EXPECT_FALSE(SameIgnoringCase(a.view().substr(a.size() - 4), ".WFK"));
  FileHandle f;
  Str name;
  ASSERT_EQ(CreateScratchFile(f, "", name), 0);
  EXPECT_EQ(ModeOf(std::string(name.view())), 0600u) << "nobody else reads a lesson while it is written";
  ASSERT_EQ(CloseFile(f), 0);
  FileSearch s;
  Text<12> found;
  EXPECT_EQ(FindFirstFile(s, "*.*", found), kNoMoreFiles);
}

// ---------------------------------------------------------------- the lesson itself

TEST_F(SaveHardeningTest, ModeAndOwnerOfTheLessonAreKept) {
  for (unsigned mode : {0600u, 0640u, 0664u, 0604u, 0660u}) {
    SCOPED_TRACE(mode);
    WriteFileBytes("L.WFK", old_);
    ASSERT_EQ(chmod("L.WFK", mode), 0);
    bool other_owner = geteuid() == 0;
    if (other_owner) {
      ASSERT_EQ(chown("L.WFK", kNobody, kNobody), 0);
    }
    RetryHost host;
    SaveVocabFile();
    EXPECT_EQ(host.dialogs, 0);
    EXPECT_EQ(ReadFileBytes("L.WFK"), fresh_);
    EXPECT_EQ(ModeOf("L.WFK"), mode);
    EXPECT_EQ(ModeOf("L.BAK"), mode);
    if (other_owner) {
      struct stat st {};
      stat("L.WFK", &st);
      EXPECT_EQ(st.st_uid, kNobody);
      EXPECT_EQ(st.st_gid, kNobody);
    }
    fs::remove("L.BAK");
  }
  // A new lesson is made as any new file: 0666 less the umask.
  fs::remove("L.WFK");
  mode_t mask = umask(022);
  RetryHost host;
  SaveVocabFile();
  umask(mask);
  EXPECT_EQ(ModeOf("L.WFK"), 0644u);
}

struct LinkCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
  std::string file;  // where the lesson lies
  std::string backup;
  bool exists = true;
};

TEST_F(SaveHardeningTest, LessonThatIsALinkIsSavedToTheFileItNames) {
  const std::string abs = fs::current_path().string();
  const LinkCase cases[] = {
      {"relative link", {{"L.WFK", "geteilt/ECHT.WFK"}}, "geteilt/ECHT.WFK", "geteilt/ECHT.BAK"},
      {"absolute link", {{"L.WFK", abs + "/geteilt/ECHT.WFK"}}, "geteilt/ECHT.WFK", "geteilt/ECHT.BAK"},
      {"chain of links",
       {{"L.WFK", "geteilt/ZWISCHEN.WFK"}, {"geteilt/ZWISCHEN.WFK", "../weiter/ECHT.WFK"}},
       "weiter/ECHT.WFK",
       "weiter/ECHT.BAK"},
      {"link to a file yet to be made", {{"L.WFK", "geteilt/NEU.WFK"}}, "geteilt/NEU.WFK", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : Listing()) fs::remove_all(e);
    fs::create_directory("geteilt");
    fs::create_directory("weiter");
    if (c.exists) WriteFileBytes(c.file, old_);
    for (const auto& [name, to] : c.links) fs::create_symlink(to, name);
    RetryHost host;
    SaveVocabFile();
    EXPECT_EQ(host.dialogs, 0);
    for (const auto& [name, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(name)) << name << " is no link any more";
      EXPECT_EQ(fs::read_symlink(name).string(), to);
    }
    EXPECT_EQ(ReadFileBytes(c.file), fresh_);
    EXPECT_EQ(ReadFileBytes("L.WFK"), fresh_);
    if (!c.backup.empty()) {
      EXPECT_EQ(ReadFileBytes(c.backup), old_);
    }
    EXPECT_FALSE(fs::exists("L.BAK"));
    for (const char* d : {".", "geteilt", "weiter"}) EXPECT_EQ(ScratchFilesIn(d), std::vector<std::string>{}) << d;
  }
}

// Every retry looks at the disk afresh: once the directory in the lesson's place is gone, the
// next key saves.
TEST_F(SaveHardeningTest, DirectoryInTheLessonsPlaceIsReportedUntilItIsRemoved) {
  fs::create_directory("L.WFK");
  RetryHost host;
  host.After(3001).Key(' ').After(3001).Key(' ');
  host.on_wait = [&] {
    if (host.dialogs == 2) fs::remove("L.WFK");
  };
  SaveVocabFile();
  EXPECT_EQ(host.shown, std::vector<std::string>(2, "Dateizugriff verweigert."));
  EXPECT_EQ(ReadFileBytes("L.WFK"), fresh_);
  EXPECT_EQ(ScratchFilesIn("."), std::vector<std::string>{});
}

TEST_F(SaveHardeningTest, WriteProtectedLessonIsReportedUntilTheProtectionIsLifted) {
  WriteFileBytes("L.WFK", old_);
  ASSERT_EQ(chmod("L.WFK", 0444), 0);
  RetryHost host;
  host.After(3001).Key(' ');
  host.on_wait = [&] {
    EXPECT_EQ(ReadFileBytes("L.WFK"), old_);
    EXPECT_EQ(Listing(), std::vector<std::string>{"L.WFK"});
    chmod("L.WFK", 0644);
  };
  SaveVocabFile();
  EXPECT_EQ(host.shown, std::vector<std::string>{"Dateizugriff verweigert."});
  EXPECT_EQ(ReadFileBytes("L.WFK"), fresh_);
  EXPECT_EQ(ModeOf("L.WFK"), 0644u);
}

// A lesson the user may not write is not replaced behind its owner's back, although the
// directory would let the user replace it.
TEST_F(SaveHardeningTest, LessonOfAnotherUserIsReportedNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a second user: runs as root only";
  WriteFileBytes("L.WFK", old_);
  ASSERT_EQ(chmod("L.WFK", 0644), 0);
  AsOrdinaryUser(dir_.path(), [&] {
    RetryHost host;
    host.After(3001).Key(' ');
    host.on_wait = [&] {
      EXPECT_EQ(ReadFileBytes("L.WFK"), old_);
      EXPECT_EQ(ScratchFilesIn("."), std::vector<std::string>{});
      fs::rename("L.WFK", "ANDERS.WFK");  // the owner takes it away; the name is free now
    };
    SaveVocabFile();
    EXPECT_EQ(host.shown, std::vector<std::string>{"Dateizugriff verweigert."});
    EXPECT_EQ(ReadFileBytes("L.WFK"), fresh_);
  });
  EXPECT_EQ(ReadFileBytes("ANDERS.WFK"), old_);
}

// ---------------------------------------------------------------- a name that cannot be read

TEST_F(SaveHardeningTest, NameThatExistsButCannotBeReadIsNoNewFile) {
  struct Case {
    const char* what;
    std::function<void()> make, mend;
    const char* text;
    bool exists_after;
  };
  static int read_error = 0;
  const Case cases[] = {
      {"a directory", [] { fs::create_directory("X.WFK"); }, [] { fs::remove("X.WFK"); }, "Dateizugriff verweigert.",
       false},
      {"a read error",
       [] {
         WriteFileBytes("X.WFK", "x");
         read_error = 100;
         SetFileFaultHook([](FileOp op, std::string_view) { return op == FileOp::OpenRead ? read_error : 0; });
       },
       [] { read_error = 0; }, "Fehler beim Lesen von der Diskette/Festplatte.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    RetryHost host;
    host.After(3001).Key(' ');
    host.on_wait = c.mend;
    EXPECT_EQ(FileExists("X.WFK"), c.exists_after);
    EXPECT_EQ(host.shown, std::vector<std::string>{c.text});
    SetFileFaultHook(nullptr);
    fs::remove_all("X.WFK");
  }
  // No permission to read, met by an ordinary user (root reads it anyway), who owns the file
  // and gives the permission back while the dialog waits.
  WriteFileBytes("X.WFK", "x");
  ASSERT_EQ(chmod("X.WFK", 0), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown("X.WFK", kNobody, kNobody), 0);
  }
  AsOrdinaryUser(dir_.path(), [] {
    RetryHost host;
    host.After(3001).Key(' ');
    host.on_wait = [] { chmod("X.WFK", 0644); };
    EXPECT_TRUE(FileExists("X.WFK"));
    EXPECT_EQ(host.shown, std::vector<std::string>{"Dateizugriff verweigert."});
  });
}

// The editor's file choice: the name of a directory is reported, not offered as a new lesson;
// once it is gone the name is new and the language is asked.
TEST_F(SaveHardeningTest, EditorsFileChoiceReportsAnUnreadableName) {
  fs::create_directory("X.WFK");
  RetryHost host;
  host.After(5).Keys("x").Key(keys::Enter).After(3401).Key(' ').After(1000).Key('1');
  host.on_wait = [] { fs::remove("X.WFK"); };
  ChooseOrCreateFile();
  EXPECT_EQ(host.shown, std::vector<std::string>{"Dateizugriff verweigert."});
  EXPECT_EQ(CurrentLanguage, kEnglish);
  EXPECT_EQ(std::string(CurrentFileName.view()), "X.WFK");
}

// ---------------------------------------------------------------- a remark longer than its field

TEST_F(SaveHardeningTest, CursorOfATextBeyondColumn80StandsAtColumn80OfItsRow) {
  TestHost host;
  Str first("kurz");
  std::uint8_t key = 0;
  host.After(5).Key(keys::Enter);
  LineEdit(18, 9, 58, kEditRemarkMode, PrintableSet, first, key, InputWindowHooks);
  TestHost h;
  h.After(5);
  Str second(std::string(255, 'r'));
  try {
    LineEdit(18, 11, 58, kEditRemarkMode, PrintableSet, second, key, InputWindowHooks);
  } catch (const HostStopped&) {
  }
  EXPECT_EQ(WhereY(), 11) << "the cursor stayed in the other field";
  EXPECT_EQ(WhereX(), 80);
}

}  // namespace
