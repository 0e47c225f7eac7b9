// SPDX-License-Identifier: GPL-3.0-or-later
// Long file names under DOS-era short aliases: how an alias is made, and that every file
// operation takes it for the real file.
#include "platform/long_names.h"

#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
