// SPDX-License-Identifier: GPL-3.0-or-later
// A file chosen in the dialog stays that file: another program that adds a long-named lesson in
// between moves the aliases on, but preview, load, save and delete still meet the file the
// listing showed, under its long name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "screen/keys.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/editor.h"
#include "vocab/file_select.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

// lesson_b_long.wfk is LESSON~1, lesson_c_long.wfk LESSON~2, until lesson_a_long.wfk comes.
class HeldFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetPointerLevel(0);
    WriteFileBytes("lesson_b_long.wfk", kB);
    WriteFileBytes("lesson_c_long.wfk", kC);
  }
  static std::string Lesson(const std::string& remark, const std::string& entry) {
    return "Englische Vokabeln.\r\nWortfalke\r\n\r\n" + remark + "\r\n\r\n" + entry + "\r\n";
  }
  // What another program does: a new lesson whose name sorts first moves every alias on by one.
  static void AddLessonA() {
    WriteFileBytes("lesson_a_long.wfk", Lesson("A",
                                               "a\xFE"
                                               "a"));
  }
  // Lets another program act at the first file operation of kind op; done tells that it did.
  static void ActAtFirst(FaultPlan& plan, FileOp op, std::function<void()> act, bool& done) {
    plan.FailWhere(
        [op, act, &done](FileOp seen, std::string_view) {
          if (seen == op && !done) {
            done = true;
            act();
          }
          return false;
        },
        0);
  }
  // Runs fn while lesson a is added at the first file operation of kind op.
  template <typename Fn>
  bool RunWithShiftAt(FileOp op, Fn fn) {
    bool shifted = false;
    FaultPlan plan;
    ActAtFirst(plan, op, AddLessonA, shifted);
    try {
      fn();
    } catch (const HostStopped&) {
      return false;
    }
    return shifted;
  }
  // The editor on the alias typed: both remarks kept, one entry added behind the one there, saved.
  void EditAndAddEntry(const std::string& typed) {
    host.After(5).Keys(typed).Key(keys::Enter);
    host.After(5).Key(keys::Enter).After(5).Key(keys::Enter);  // both remark lines
    host.After(5).Key(keys::Enter).After(5).Key(keys::Enter);  // entry 1 as it is
    host.After(5).Keys("added").Key(keys::Enter).After(5).Keys("dazu").Key(keys::Esc);
  }
  bool Saw(const std::string& cp437) const {
    for (const std::string& f : host.frames)
      if (f.find(cp437) != std::string::npos) return true;
    return false;
  }

  const std::string kB = Lesson("B",
                                "b\xFE"
                                "b");
  const std::string kC = Lesson("C",
                                "c\xFE"
                                "c");
  ScratchDir scratch_;
  TestHost host;
};

// The alias typed is the file the listing showed under it, though it names lesson b by the time
// the name is taken.
TEST_F(HeldFileTest, AliasTypedIsTheFileListedEvenAfterTheAliasesMoved) {
  host.After(5).Keys("lesson~2").Key(keys::Enter);
  ASSERT_TRUE(RunWithShiftAt(FileOp::ChangeDir, [] { ChooseExistingFile(); }));
  EXPECT_EQ(VocabList.Foreign[0], "c");
  EXPECT_EQ(Remark1, "C");
  EXPECT_EQ(CurrentFileName, "LESSON~2.WFK");
  EXPECT_EQ(CurrentFileOnDisk(), "lesson_c_long.wfk");
}

// Opened as LESSON~2, saved after lesson a came: the edit goes into lesson c, lesson b is not
// touched and gets no backup.
TEST_F(HeldFileTest, SaveAfterTheAliasesMovedWritesTheFileLoaded) {
  EditAndAddEntry("LESSON~2");
  ASSERT_TRUE(RunWithShiftAt(FileOp::Create, [] { VocabEditor(); })) << host.ScreenDump();
  EXPECT_EQ(ReadFileBytes("lesson_b_long.wfk"), kB);
  EXPECT_FALSE(fs::exists("lesson_b_long.BAK"));
  std::vector<std::string> lines = CrLfLines(ReadFileBytes("lesson_c_long.wfk").value_or(""));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "C");
  EXPECT_EQ(lines[5],
            "added\xFE"
            "dazu");
  EXPECT_EQ(lines[6],
            "c\xFE"
            "c");
  EXPECT_EQ(ReadFileBytes("lesson_c_long.BAK"), kC);
  EXPECT_FALSE(fs::exists("LESSON~2.WFK"));
}

// Ctrl-F10 empties the list and the file is deleted: lesson c, the one opened, never lesson b.
TEST_F(HeldFileTest, EmptiedLessonDeletesTheFileLoaded) {
  host.After(5).Keys("lesson~2").Key(keys::Enter);
  host.After(5).Key(keys::Enter).After(5).Key(keys::Enter);
  host.After(5).Key(keys::Enter).After(5).ExtKey(keys::CtrlF10);
  ASSERT_TRUE(RunWithShiftAt(FileOp::Create, [] { VocabEditor(); })) << host.ScreenDump();
  EXPECT_FALSE(fs::exists("lesson_c_long.wfk"));
  EXPECT_EQ(ReadFileBytes("lesson_c_long.BAK"), kC);
  EXPECT_EQ(ReadFileBytes("lesson_b_long.wfk"), kB);
  EXPECT_TRUE(fs::exists("lesson_a_long.wfk"));
}

// The preview of a listed alias shows the file listed, with its long name beside the alias.
TEST_F(HeldFileTest, PreviewShowsTheFileListedWithItsLongName) {
  ListVocabFiles("*.WFK");
  AddLessonA();
  host.capture_row = 20;
  FilePreview("LESSON~2.WFK");
  EXPECT_TRUE(Saw("Englische Vokabeln. (LESSON~2.WFK = lesson_c_long.wfk)")) << host.ScreenDump();
  TestHost again;
  again.capture_row = 22;
  FilePreview("LESSON~2.WFK");
  bool remarkOfC = false;
  for (const std::string& f : again.frames) remarkOfC |= f.substr(23, 2) == "C ";
  EXPECT_TRUE(remarkOfC);
}

// A long name cut to the box keeps the alias whole.
TEST_F(HeldFileTest, PreviewCutsALongNameToTheBox) {
  const std::string name = "unit3_food_and_drink_with_a_very_long_name_indeed.wfk";
  WriteFileBytes(name, kB);
  ListVocabFiles("*.WFK");
  host.capture_row = 20;
  FilePreview("UNIT3_~1.WFK");
  EXPECT_TRUE(Saw("Englische Vokabeln. (UNIT3_~1.WFK = unit3_food_and...)")) << host.ScreenDump();
}

// The long name typed in full, without .wfk or with it, in any case, opens that lesson.
TEST_F(HeldFileTest, LongNameTypedOpensThatLesson) {
  WriteFileBytes("unit3_food_and_drink.wfk", Lesson("food",
                                                    "bread\xFE"
                                                    "Brot"));
  for (const char* typed :
       {"unit3_food_and_drink", "UNIT3_FOOD_AND_DRINK", "Unit3_Food_And_Drink.WFK", "unit3_food_and_drink.wfk"}) {
    SCOPED_TRACE(typed);
    TestHost h;
    h.After(5).Keys(typed).Key(keys::Enter);
    ChooseExistingFile();
    EXPECT_EQ(Remark1, "food");
    EXPECT_EQ(CurrentFileName, "UNIT3_~1.WFK");
    EXPECT_EQ(CurrentFileOnDisk(), "unit3_food_and_drink.wfk");
  }
}

// A long name that names no lesson is still refused as before, and a short one is not stretched.
TEST_F(HeldFileTest, NamesThatAreNoLongLessonKeepTheirOldMeaning) {
  WriteFileBytes("unit3_food.txt", "text");
  host.After(5).Keys("unit3_food_and_more").Key(keys::Enter).After(1500).Key(keys::Esc);
  ChooseExistingFile();
  EXPECT_EQ(CurrentLanguage, kChoiceCancelled);
  bool refused = false;
  for (const Tone& t : host.tones) refused |= t.hz == 567 && t.length_ms == 220;
  EXPECT_TRUE(refused);

  // Eleven characters of a name that is no long lesson are cut to eight, as always.
  TestHost h;
  h.After(5).Keys("abcdefghijk").Key(keys::Enter);
  FileDialog(1);
  EXPECT_EQ(CurrentFileName, "ABCDEFGH.WFK");
}

// A symbolic link that goes round in circles is no new lesson: refused at once, the dialog comes
// back, no language is asked for.
TEST_F(HeldFileTest, LinkLoopIsRefusedWhenChosenNotWhenSaved) {
  fs::create_symlink("LOOP.WFK", "LOOP.WFK");
  host.capture_row = 25;
  host.After(5).Keys("LOOP").Key(keys::Enter).After(3000).Key(keys::Esc);
  ChooseOrCreateFile();
  EXPECT_EQ(CurrentLanguage, kChoiceCancelled);
  EXPECT_TRUE(Saw(Cp("LOOP.WFK: Pfad nicht gefunden."))) << host.ScreenDump();
  EXPECT_FALSE(Saw(Cp("Wähle bitte zwischen Englisch und Französisch aus.")));
}

// Another program saved over the lesson meanwhile: the save asks nothing, writes under the long
// name and says so by that name; the other version is in the backup.
TEST_F(HeldFileTest, ChangedMeanwhileIsSaidWithTheLongName) {
  EditAndAddEntry("LESSON~2");
  host.capture_row = 25;
  const std::string theirs = Lesson("C2",
                                    "c2\xFE"
                                    "c2");
  bool replaced = false;
  FaultPlan plan;
  ActAtFirst(
      plan, FileOp::Create,
      [&] {
        fs::remove("lesson_c_long.wfk");  // a new file, as a save by rename leaves it
        WriteFileBytes("lesson_c_long.wfk", theirs);
      },
      replaced);
  VocabEditor();
  ASSERT_TRUE(replaced);
  EXPECT_TRUE(Saw(Cp("lesson_c_long.wfk war geändert; die andere Fassung ist in lesson_c_long.BAK.")))
      << host.ScreenDump();
  EXPECT_EQ(ReadFileBytes("lesson_c_long.BAK"), theirs);
  EXPECT_EQ(CrLfLines(ReadFileBytes("lesson_c_long.wfk").value_or("")).back(),
            "c\xFE"
            "c");
  EXPECT_EQ(ReadFileBytes("lesson_b_long.wfk"), kB);
}

// The lesson was taken away meanwhile: saved anew under its name, and row 25 says so.
TEST_F(HeldFileTest, GoneMeanwhileIsSavedAnewAndSaid) {
  EditAndAddEntry("lesson_c_long");
  host.capture_row = 25;
  bool removed = false;
  FaultPlan plan;
  ActAtFirst(
      plan, FileOp::Create, [] { fs::remove("lesson_c_long.wfk"); }, removed);
  VocabEditor();
  ASSERT_TRUE(removed);
  EXPECT_TRUE(Saw(Cp("lesson_c_long.wfk war inzwischen fort und ist neu gespeichert."))) << host.ScreenDump();
  EXPECT_EQ(CrLfLines(ReadFileBytes("lesson_c_long.wfk").value_or("")).size(), 7u);
  EXPECT_FALSE(fs::exists("lesson_c_long.BAK"));
}

}  // namespace

// ---------------------------------------------------------------- a thousand long names

// A second program beside the trainer: it keeps adding and removing long-named lessons with the
// prefix of the others, so that the aliases move on all the time, until it is stopped.
void Churn(const std::string& prefix) {
  const std::string body = "Englische Vokabeln.\r\nWortfalke\r\n\r\nchurn\r\n\r\nx\xFEy\r\n";
  for (long n = 0;; ++n) {
    // Names that sort among the lessons and before them, each written whole under a hidden name.
    std::string name = prefix + (n % 2 == 0 ? "0" : "5") + std::to_string(n % 97) + "_churn.wfk";
    std::string hidden = "." + name;
    int fd = open(hidden.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      if (write(fd, body.data(), body.size()) < 0) _exit(1);
      close(fd);
      rename(hidden.c_str(), name.c_str());
    }
    if (n >= 5) unlink((prefix + (n % 2 == 0 ? "5" : "0") + std::to_string((n - 5) % 97) + "_churn.wfk").c_str());
    usleep(200);
  }
}

// The second program for as long as the object lives.
class ChurnProcess {
 public:
  explicit ChurnProcess(const std::string& prefix) : pid_(fork()) {
    if (pid_ == 0) Churn(prefix);
  }
  ~ChurnProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ChurnProcess(const ChurnProcess&) = delete;
  ChurnProcess& operator=(const ChurnProcess&) = delete;
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_;
};

// In a folder with a thousand long names sharing a prefix, every lesson opens (by its alias or
// its long name), is edited and is saved to itself while the second program works: whatever the
// alias named when the dialog took it is the lesson that gets the edit, and no lesson ever holds
// another one's content.
TEST(HeldFileAtScale, AThousandLessonsEachSavedToItselfWhileAnotherProgramAddsAndRemovesLessons) {
  std::error_code ec;
  const char* shm = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  ScratchDir scratch(shm);
  TestHost host;
  const std::string prefix = "vokabeln_lektion_";
  constexpr int kLessons = 1000;
  std::vector<std::string> names;
  for (int k = 0; k < kLessons; ++k) {
    names.push_back(prefix + std::to_string(1000 + k) + ".wfk");
    WriteFileBytes(names.back(), "Englische Vokabeln.\r\nWortfalke\r\n\r\n" + names.back() +
                                     "\r\n\r\na\xFE"
                                     "b\r\n");
  }
  std::map<std::string, std::vector<std::string>> edits;  // per lesson: the marks its saves added
  std::optional<ChurnProcess> churn(std::in_place, prefix);
  ASSERT_TRUE(churn->Running());
  int byAlias = 0, aliasMoved = 0, vanished = 0;
  for (int k = 0; k < kLessons; ++k) {
    const std::string& name = names[k];
    std::string tried;  // what each attempt typed and what it opened, for the failure message
    for (int attempt = 0; edits[name].empty() && attempt < 20; ++attempt) {
      std::string typed = name.substr(0, name.size() - 4);
      if (k % 2 == 1 && attempt < 3) {
        // The alias as a listing of the folder shows it now; by the time the dialog lists, it may
        // name another lesson, which is then the one opened. After a few such misses the long
        // name is typed, which the moving aliases cannot miss.
        LongNameAliases aliases;
        ListLongNameAliases("", aliases);
        typed = std::string(AliasOf(aliases, name).view());
        ++byAlias;
      }
      TestHost h;
      h.SetPointerLevel(0);
      // Appended to the second entry: the lesson's first save makes it, later ones lengthen it.
      const std::string mark = "#" + std::to_string(k) + "." + std::to_string(attempt) + "#";
      h.After(5).Keys(Cp(typed)).Key(keys::Enter);
      h.After(5).Key(keys::Enter).After(5).Key(keys::Enter);
      h.After(5).Key(keys::Enter).After(5).Key(keys::Enter);
      h.After(5).Keys(mark).Key(keys::Enter).After(5).Keys("z").Key(keys::Esc);
      try {
        VocabEditor();
      } catch (const HostStopped&) {
        // The alias named a lesson of the other program that was gone when the name was taken:
        // the dialog offered it as a new lesson and waits for its language. Nothing was saved.
        ++vanished;
        tried += typed + " -> gone; ";
        continue;
      }
      const std::string opened(Remark1.view());
      tried += typed + " -> " + opened + "; ";
      if (opened == "churn") continue;  // the alias named a lesson of the other program
      ASSERT_EQ(opened.substr(0, prefix.size()), prefix) << typed << "\n" << h.ScreenDump();
      std::string saved = ReadFileBytes(opened).value_or("");
      std::vector<std::string> lines = CrLfLines(saved);
      ASSERT_GE(lines.size(), 6u) << opened;
      ASSERT_EQ(lines[3], opened) << "another lesson's content under " << opened;
      ASSERT_NE(saved.find(mark), std::string::npos) << typed << " opened " << opened << "\n" << h.ScreenDump();
      if (opened != name) ++aliasMoved;
      edits[opened].push_back(mark);
    }
    ASSERT_FALSE(edits[name].empty()) << name << " never opened: " << tried;
  }
  churn.reset();
  // Every lesson holds its own remark, the entry it had and one more with exactly its own marks.
  for (const std::string& name : names) {
    std::string saved = ReadFileBytes(name).value_or("");
    std::vector<std::string> lines = CrLfLines(saved);
    ASSERT_EQ(lines.size(), 7u) << name;
    EXPECT_EQ(lines[3], name);
    std::size_t marks = static_cast<std::size_t>(std::count(saved.begin(), saved.end(), '#')) / 2;
    EXPECT_EQ(marks, edits[name].size()) << name;
    for (const std::string& mark : edits[name]) EXPECT_NE(saved.find(mark), std::string::npos) << name << " " << mark;
  }
  std::cout << byAlias << " openings by alias, " << aliasMoved << " of them met an alias moved on, " << vanished
            << " named a lesson gone meanwhile\n";
}
