// SPDX-License-Identifier: GPL-3.0-or-later
// Aliases with the real binary and a second program in the same folder: names whose aliases
// would meet get aliases of their own, and a lesson opened under an alias is saved to itself
// though another program's new lesson moves every alias on meanwhile.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A lesson that names itself in its first remark, so that a screen or a file shows which it is.
std::string Lesson(const std::string& name) {
  return "Englische Vokabeln.\r\nWortfalke\r\n\r\n" + name + "\r\n\r\nw\xFE" + name.substr(0, 12) + "\r\n";
}

class AliasesE2ETest : public ::testing::Test {
 protected:
  TempDir dir;
  Options InDir(std::vector<std::string> args = {}) { return InDirectory(dir, std::move(args)); }
  void WriteLessons(const std::vector<std::string>& names) {
    for (const std::string& n : names) dir.Write(n, Lesson(n));
  }
  // The second program: an import into the folder, as a script beside the open editor would run it.
  ::testing::AssertionResult ImportBeside(const std::string& target, bool replace) {
    dir.Write("quelle.txt", "Englisch;Deutsch\nred;rot\n");
    std::vector<std::string> args = {"--import", "quelle.txt", target};
    if (replace) args.push_back("--ersetzen");
    Captured c = RunWithoutTerminal(InDir(args));
    if (c.status && c.status->Exited(0)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "import into " << target << ": " << c.err;
  }
  // The names the dialog lists on its first rows, as shown (without the extension).
  static std::vector<std::string> Listed(const Terminal& t, int count) {
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k) names.push_back(Trim(t.Text(9 * (k % 8) + 3, 2 + k / 8, 8)));
    return names;
  }
  // Entry 1 of the home screen, the alias typed: the remarks must name the lesson expected; the
  // first entry kept, a second one typed behind it, saved with Esc. between runs while the
  // editor shows the first entry.
  ::testing::AssertionResult EditAddingEntry(Terminal& t, const std::string& typed, const std::string& title,
                                             const std::string& lesson, const std::function<void()>& between = {}) {
    t.Send("1");
    if (auto r = WaitForFileDialog(t); !r) return r;
    t.Send(typed + "\r");
    if (auto r = t.WaitForRow(25, "Bitte gib eine Bemerkung zur Vokabeldatei ein"); !r) return r;
    if (auto r = t.WaitForText(18, 9, lesson); !r) return r;
    if (auto r = WaitForCursor(t, kAnyColumn, 9); !r) return r;
    t.Send("\r");
    if (auto r = WaitForCursor(t, kAnyColumn, 11); !r) return r;
    t.Send("\r");
    if (auto r = t.WaitForScreen(" EINGABE - " + title + " "); !r) return r;
    if (auto r = t.WaitForRow(25, "Tippe die 1. "); !r) return r;
    if (auto r = WaitForCursor(t, kAnyColumn, 9); !r) return r;
    if (between) between();
    t.Send("\r");
    if (auto r = WaitForCursor(t, kAnyColumn, 11); !r) return r;
    t.Send("\r");
    if (auto r = t.WaitForRow(25, "Tippe die 2. "); !r) return r;
    if (auto r = WaitForCursor(t, kAnyColumn, 9); !r) return r;
    t.Send("added\r");
    if (auto r = WaitForCursor(t, kAnyColumn, 11); !r) return r;
    t.Send("dazu" + std::string(key::kEsc));
    return WaitForMainMenu(t);
  }
  static ::testing::AssertionResult QuitThroughTheBox(Terminal& t) {
    t.Send("6");
    if (auto r = t.WaitForRow(25, home::kQuitPrompt); !r) return r;
    t.Send("j");
    return t.ExitsWith(1);
  }
  bool HasAddedEntry(const std::string& name) const {
    return dir.Read(name).value_or("").find(
               "added\xFE"
               "dazu\r\n") != std::string::npos;
  }
};

// unit1a_part_7 and unit1b_part_7 are the tenth of their six characters each, where the tail
// takes a character of the name: both would be UNIT1~10. The listing shows 24 aliases of their
// own; the editor saves the one typed to its own file, and an import of the other, run by a
// second program, replaces only that one.
TEST_F(AliasesE2ETest, AliasesThatWouldMeetStayApartInTheListingTheEditorAndAnImport) {
  std::vector<std::string> names;
  for (int k = 1; k <= 12; ++k)
    for (const char* group : {"unit1a_part_", "unit1b_part_"}) names.push_back(group + std::to_string(k) + ".wfk");
  WriteLessons(names);
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("1");
  ASSERT_TRUE(WaitForFileDialog(t));
  ASSERT_TRUE(t.WaitForText(3, 24, "  24 Dateien, "));
  std::vector<std::string> listed = Listed(t, 24);
  std::set<std::string> distinct(listed.begin(), listed.end());
  EXPECT_EQ(distinct.size(), 24u) << t.ScreenText();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "UNIT1~10"), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "UNIT1~13"), 1);
  t.Send(std::string(key::kEsc));
  ASSERT_TRUE(WaitForMainMenu(t));

  const std::string aBefore = Lesson("unit1a_part_7.wfk");
  ASSERT_TRUE(EditAddingEntry(t, "unit1~13", "UNIT1~13.WFK", "unit1b_part_7.wfk"));
  EXPECT_TRUE(HasAddedEntry("unit1b_part_7.wfk"));
  EXPECT_EQ(dir.Read("unit1a_part_7.wfk"), aBefore);
  EXPECT_FALSE(fs::exists(dir.File("unit1a_part_7.BAK")));

  const std::string bAfterEdit = dir.Read("unit1b_part_7.wfk").value_or("");
  ASSERT_TRUE(ImportBeside("unit1a_part_7.wfk", true));
  EXPECT_NE(dir.Read("unit1a_part_7.wfk").value_or("").find("red\xFErot"), std::string::npos);
  EXPECT_EQ(dir.Read("unit1a_part_7.BAK"), aBefore);
  EXPECT_EQ(dir.Read("unit1b_part_7.wfk"), bAfterEdit);
  EXPECT_TRUE(QuitThroughTheBox(t));
}

// LESSON~2 is lesson_c_long until a second program imports lesson_a_long. The editor opened on
// LESSON~2 saves into lesson c all the same; opened again, LESSON~2 is lesson b, as the listing
// then shows, and its save keeps b's own backup. No lesson is lost, none written into another.
TEST_F(AliasesE2ETest, AliasesMovedByASecondProgramNeverMoveTheFileOpen) {
  WriteLessons({"lesson_b_long.wfk", "lesson_c_long.wfk"});
  const std::string b = Lesson("lesson_b_long.wfk"), c = Lesson("lesson_c_long.wfk");
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  ASSERT_TRUE(EditAddingEntry(t, "lesson~2", "LESSON~2.WFK", "lesson_c_long.wfk",
                              [&] { EXPECT_TRUE(ImportBeside("lesson_a_long.wfk", false)); }));
  EXPECT_TRUE(HasAddedEntry("lesson_c_long.wfk"));
  EXPECT_EQ(dir.Read("lesson_c_long.BAK"), c);
  EXPECT_EQ(dir.Read("lesson_b_long.wfk"), b);
  EXPECT_FALSE(fs::exists(dir.File("lesson_b_long.BAK")));

  // The preview names the file an alias stands for now.
  t.Send("2");
  ASSERT_TRUE(WaitForFileDialog(t));
  ASSERT_EQ(Listed(t, 3), (std::vector<std::string>{"LESSON~1", "LESSON~2", "LESSON~3"}));
  t.Click(13, 2, 2);
  ASSERT_TRUE(t.WaitForText(24, 20, "Englische Vokabeln. (LESSON~2.WFK = lesson_b_long.wfk)"));
  ASSERT_TRUE(t.WaitUntil([&] { return Trim(t.Text(24, 20, 54)).empty(); }, "the end of the preview"));
  t.Send(std::string(key::kEsc));
  ASSERT_TRUE(WaitForMainMenu(t));

  const std::string cAfterEdit = dir.Read("lesson_c_long.wfk").value_or("");
  ASSERT_TRUE(EditAddingEntry(t, "lesson~2", "LESSON~2.WFK", "lesson_b_long.wfk"));
  EXPECT_TRUE(HasAddedEntry("lesson_b_long.wfk"));
  EXPECT_EQ(dir.Read("lesson_b_long.BAK"), b);
  EXPECT_EQ(dir.Read("lesson_c_long.wfk"), cAfterEdit);
  EXPECT_EQ(dir.Read("lesson_c_long.BAK"), c);
  EXPECT_TRUE(QuitThroughTheBox(t));
}

}  // namespace
}  // namespace e2e
