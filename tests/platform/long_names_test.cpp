// SPDX-License-Identifier: GPL-3.0-or-later
// Long file names under DOS-era short aliases: how an alias is made, and that every file
// operation takes it for the real file.
#include "platform/long_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "screen/credits.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/file_select.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

TEST(LongNames, AliasRule) {
  struct Case {
    std::vector<std::string> names;  // the directory
    std::string long_name;
    std::string alias;
  } cases[] = {
      {{"unit1_animals.wfk", "unit1_colours.wfk", "Lektion 3.WFK"}, "unit1_animals.wfk", "UNIT1_~1.WFK"},
      {{"unit1_animals.wfk", "unit1_colours.wfk", "Lektion 3.WFK"}, "unit1_colours.wfk", "UNIT1_~2.WFK"},
      {{"unit1_animals.wfk", "unit1_colours.wfk", "Lektion 3.WFK"}, "Lektion 3.WFK", "LEKTIO~1.WFK"},
      // In the order of the names, whatever order the directory gives them in.
      {{"unit1_colours.wfk", "unit1_animals.wfk"}, "unit1_animals.wfk", "UNIT1_~1.WFK"},
      // A real short name that looks like an alias is skipped, letter case ignored.
      {{"unit1_animals.wfk", "unit1_~1.wfk", "unit1_colours.wfk"}, "unit1_animals.wfk", "UNIT1_~2.WFK"},
      {{"unit1_animals.wfk", "unit1_~1.wfk", "unit1_colours.wfk"}, "unit1_colours.wfk", "UNIT1_~3.WFK"},
      // Each extension counts on its own: a backup beside a lesson does not move its alias.
      {{"unit1_animals.wfk", "unit1_animals.BAK", "unit1_ants.wfk"}, "unit1_ants.wfk", "UNIT1_~2.WFK"},
      {{"unit1_animals.wfk", "unit1_animals.BAK"}, "unit1_animals.BAK", "UNIT1_~1.BAK"},
      // Blanks and dots go, characters a short name cannot hold become "_".
      {{"a+b c.d.wfk"}, "a+b c.d.wfk", "A_BCD~1.WFK"},
      {{"übung eins.wfk"}, "übung eins.wfk", "_BUNGE~1.WFK"},
      {{"x.wfkk"}, "x.wfkk", "X~1.WFK"},
      {{"readme file"}, "readme file", "README~1"},
      {{"toolongname.wfk"}, "toolongname.wfk", "TOOLON~1.WFK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.long_name);
    EXPECT_EQ(AliasAmong(c.long_name, c.names).view(), c.alias);
  }
  // From the tenth on, the number takes a character of the name.
  std::vector<std::string> many;
  for (int k = 0; k < 12; ++k) many.push_back("vokabeln_" + std::to_string(100 + k) + ".wfk");
  EXPECT_EQ(AliasAmong("vokabeln_108.wfk", many).view(), "VOKABE~9.WFK");
  EXPECT_EQ(AliasAmong("vokabeln_109.wfk", many).view(), "VOKAB~10.WFK");
  EXPECT_EQ(AliasAmong("vokabeln_111.wfk", many).view(), "VOKAB~12.WFK");
  // Short names keep their own.
  EXPECT_TRUE(AliasAmong("lektion1.wfk", {"lektion1.wfk"}).empty());
}

// Whether every listed file has an alias of its own, letter case ignored, none of them a real short name.
::testing::AssertionResult AllDistinct(const std::vector<std::string>& names, const LongNameAliases& aliases) {
  std::set<std::string> seen;
  for (const std::string& n : names)
    if (IsShortFileName(n)) seen.insert(Upper(n));
  for (const LongNameAlias& a : aliases) {
    if (a.alias.empty()) return ::testing::AssertionFailure() << a.long_name << " has no alias";
    if (!IsShortFileName(a.alias.view())) return ::testing::AssertionFailure() << a.alias.view() << " is no 8.3 name";
    if (!seen.insert(Upper(std::string(a.alias.view()))).second)
      return ::testing::AssertionFailure() << a.alias.view() << " (" << a.long_name << ") names two files";
  }
  return ::testing::AssertionSuccess();
}

// The numbers of two shapes with the same first five characters meet once the tail takes a
// character of the name (UNIT1A~10 and UNIT1B~10 both cut to UNIT1~10): the second goes on.
TEST(LongNames, NamesWhoseTailsMeetKeepAliasesOfTheirOwn) {
  std::vector<std::string> names;
  for (int k = 1; k <= 12; ++k) {
    names.push_back("unit1a_part_" + std::to_string(k) + ".wfk");
    names.push_back("unit1b_part_" + std::to_string(k) + ".wfk");
  }
  LongNameAliases aliases;
  AssignAliases(names, aliases);
  EXPECT_TRUE(AllDistinct(names, aliases));
  // The long names sort unit1a_part_1, _10, _11, _12, _2, ...: _7 is the tenth.
  EXPECT_EQ(AliasOf(aliases, "unit1a_part_7.wfk").view(), "UNIT1~10.WFK");
  EXPECT_EQ(AliasOf(aliases, "unit1a_part_9.wfk").view(), "UNIT1~12.WFK");
  EXPECT_EQ(AliasOf(aliases, "unit1b_part_1.wfk").view(), "UNIT1B~1.WFK");
  EXPECT_EQ(AliasOf(aliases, "unit1b_part_7.wfk").view(), "UNIT1~13.WFK");
  EXPECT_EQ(AliasOf(aliases, "unit1b_part_9.wfk").view(), "UNIT1~15.WFK");
}

TEST(LongNames, AThousandLongNamesWithOnePrefixAndNamesThatDifferOnlyInCase) {
  std::vector<std::string> names;
  for (int k = 0; k < 1000; ++k) names.push_back("vokabeln_lektion_" + std::to_string(k) + ".wfk");
  // Case twins: two long names, a long and a short name, two short names.
  for (std::string n : {"Vokabeln_Lektion_7.wfk", "VOKABELN_LEKTION_7.WFK", "vokab~12.wfk", "VOKAB~13.WFK",
                        "VOKABE~1.wfk", "vokabe~2.WFK"})
    names.push_back(n);
  LongNameAliases aliases;
  AssignAliases(names, aliases);
  EXPECT_EQ(aliases.size(), 1002u);
  EXPECT_TRUE(AllDistinct(names, aliases));
  EXPECT_NE(AliasOf(aliases, "Vokabeln_Lektion_7.wfk"), AliasOf(aliases, "VOKABELN_LEKTION_7.WFK"));
  // The same aliases whatever order the directory gives the names in.
  std::vector<std::string> reversed(names.rbegin(), names.rend());
  LongNameAliases again;
  AssignAliases(reversed, again);
  ASSERT_EQ(again.size(), aliases.size());
  for (std::size_t k = 0; k < aliases.size(); ++k) EXPECT_EQ(again[k].alias, aliases[k].alias) << aliases[k].long_name;
}

// Where the digits run out, the tail goes on with a letter, which no number can equal.
TEST(LongNames, TailsGoOnInLettersWhenTheNumbersRunOut) {
  std::vector<std::string> names;
  for (int k = 0; k < 40; ++k) names.push_back("vokabeln_" + std::to_string(100 + k) + ".wfk");
  names.push_back("VOKABE~A.WFK");
  LongNameAliases aliases;
  AssignAliases(names, aliases, 12);
  EXPECT_TRUE(AllDistinct(names, aliases));
  EXPECT_EQ(AliasOf(aliases, "vokabeln_111.wfk").view(), "VOKAB~12.WFK");
  EXPECT_EQ(AliasOf(aliases, "vokabeln_112.wfk").view(), "VOKABE~B.WFK");  // ~A is a real short name
  EXPECT_EQ(AliasOf(aliases, "vokabeln_136.wfk").view(), "VOKABE~Z.WFK");
  EXPECT_EQ(AliasOf(aliases, "vokabeln_137.wfk").view(), "VOKAB~A0.WFK");
  EXPECT_EQ(AliasOf(aliases, "vokabeln_139.wfk").view(), "VOKAB~A2.WFK");
}

std::string Lesson(const std::string& foreign, const std::string& german) {
  return "Englische Vokabeln.\r\nWortfalke\r\n\r\n\r\n\r\n" + foreign + "\xFE" + german + "\r\n";
}

class LongNamesDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("unit1_animals.wfk", Lesson("cat", "Katze"));
    WriteFileBytes("unit1_colours.wfk", Lesson("red", "rot"));
    WriteFileBytes("Lektion 3.WFK", Lesson("house", "Haus"));
  }
  std::vector<std::string> Listed() {
    ListVocabFiles("*.WFK");
    std::vector<std::string> names;
    for (int k = 1; !FileNames[k].empty(); ++k) names.emplace_back(FileNames[k].view());
    return names;
  }
  ScratchDir scratch_;
  TestHost host;
};

TEST_F(LongNamesDirTest, ListedOpenedAndSavedUnderTheirAliases) {
  const std::vector<std::string> aliases = {"LEKTIO~1.WFK", "UNIT1_~1.WFK", "UNIT1_~2.WFK"};
  ASSERT_EQ(Listed(), aliases);
  EXPECT_EQ(host.TextAt(3, 2, 27), "LEKTIO~1 UNIT1_~1 UNIT1_~2 ");
  EXPECT_EQ(host.TextAt(3, 24, 14), "   3 Dateien, ");

  const std::pair<std::string, std::string> files[] = {
      {"LEKTIO~1.WFK", "Lektion 3"}, {"unit1_~1.wfk", "unit1_animals"}, {"UNIT1_~2.WFK", "unit1_colours"}};
  for (const auto& [alias, stem] : files) {
    SCOPED_TRACE(alias);
    const std::string real = stem + (stem == "Lektion 3" ? ".WFK" : ".wfk");
    const std::string before = ReadFileBytes(real).value_or("");
    ASSERT_TRUE(FileExists(alias));
    ASSERT_TRUE(IsVocabFile(alias));
    LoadVocabFile(alias);
    ASSERT_EQ(VocabCount(), 1);
    VocabList.Foreign[1] = "zzz";
    VocabList.German[1] = "Z";
    CurrentFileName = Text<12>(std::string_view(alias));
    SaveVocabFile();
    // The real file is written, its backup lies beside it under the long name, nothing else appears.
    EXPECT_EQ(CrLfLines(ReadFileBytes(real).value_or("")).back(), "zzz\xFEZ");
    EXPECT_EQ(ReadFileBytes(stem + ".BAK"), before);
    EXPECT_FALSE(fs::exists(alias));
  }
  // A save adds backups, but the listing and its aliases stay as they were.
  EXPECT_EQ(Listed(), aliases);
}

TEST_F(LongNamesDirTest, AnAliasNeverHidesARealShortName) {
  WriteFileBytes("UNIT1_~1.WFK", Lesson("real", "echt"));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"LEKTIO~1.WFK", "UNIT1_~1.WFK", "UNIT1_~2.WFK", "UNIT1_~3.WFK"}));
  LoadVocabFile("UNIT1_~1.WFK");
  EXPECT_EQ(VocabList.Foreign[0], "real");
  LoadVocabFile("UNIT1_~2.WFK");
  EXPECT_EQ(VocabList.Foreign[0], "cat");
  Str actual;
  EXPECT_EQ(LookupFile("unit1_~3.wfk", actual), 0);
  EXPECT_EQ(actual.view(), "unit1_colours.wfk");
  EXPECT_EQ(LookupFile("UNIT1_~4.WFK", actual), 2);
}

// The preview takes the alias the listing shows.
TEST_F(LongNamesDirTest, PreviewOfAnAlias) {
  host.capture_row = 20;
  FilePreview("UNIT1_~2.WFK");
  bool shown = false;
  for (const auto& f : host.frames) shown |= f.find("Englische Vokabeln. (UNIT1_~2.WFK)") != std::string::npos;
  EXPECT_TRUE(shown);
}

// The listing of *.WFK reads only the names that bear on its aliases; the aliases it shows are
// those of the whole directory all the same, and each one, typed, is that file.
TEST_F(LongNamesDirTest, ListingShowsTheAliasesOfTheWholeDirectory) {
  for (int k = 0; k < 15; ++k) {
    WriteFileBytes("unit1_notes_" + std::to_string(k) + ".txt", "x");
    WriteFileBytes("unit1_extra_" + std::to_string(k) + ".wfk", Lesson("w" + std::to_string(k), "x"));
    WriteFileBytes("unit1_more_" + std::to_string(k) + ".wfkx", "x");
  }
  WriteFileBytes("UNIT1_~3.WFK", Lesson("real", "echt"));
  WriteFileBytes("unit1_~4.txt", "x");
  LongNameAliases all;
  ListLongNameAliases("", all);
  ListVocabFiles("*.WFK");
  int longOnes = 0;
  for (int k = 1; !FileNames[k].empty(); ++k) {
    const std::string onDisk(ListedFiles[k].on_disk.view());
    SCOPED_TRACE(onDisk);
    if (IsShortFileName(onDisk)) {
      EXPECT_EQ(FileNames[k].view(), onDisk);
      continue;
    }
    ++longOnes;
    EXPECT_EQ(FileNames[k], AliasOf(all, onDisk));
    Str actual;
    ASSERT_EQ(LookupFile(FileNames[k].view(), actual), 0);
    EXPECT_EQ(actual.view(), onDisk);
  }
  EXPECT_EQ(longOnes, 18);  // the three of the fixture and fifteen more; no .wfkx
}

}  // namespace
