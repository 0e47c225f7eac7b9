// SPDX-License-Identifier: GPL-3.0-or-later
// The sample lessons shipped with the program: each is a proper vocabulary file that the program
// loads completely and saves back unchanged (but for the credit line, which every save writes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screen/credits.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

class SampleLessonsTest : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  TestHost host;  // a file error would bring up the dialog; the script has no key for it
};

TEST_F(SampleLessonsTest, EachLoadsWholeAndSavesBackUnchanged) {
  const std::vector<fs::path> lessons = SampleLessons();
  ASSERT_FALSE(lessons.empty());
  int english = 0, french = 0;
  for (const fs::path& source : lessons) {
    const std::string name = source.filename().string();
    SCOPED_TRACE(name);
    const std::string original = ReadFileBytes(source).value_or("");
    const std::vector<std::string> lines = CrLfLines(original);
    fs::copy_file(source, name);

    ASSERT_TRUE(IsVocabFile(name));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], CurrentLanguage == kEnglish ? Cp("Englische Vokabeln.") : Cp("Französische Vokabeln."));
    EXPECT_EQ(lines[1], "Wortfalke 4.0 - Vokabeldatei");
    (CurrentLanguage == kEnglish ? english : french)++;

    ClearVocabList();
    LoadVocabFile(name);
    EXPECT_GE(VocabCount(), 30);
    EXPECT_LE(VocabCount(), 60);
    // Every line behind the remarks is an entry of the list: none is cut off by a faulty line.
    EXPECT_EQ(static_cast<std::size_t>(VocabCount()), lines.size() - 5);
    EXPECT_FALSE(Remark1.empty());
    EXPECT_FALSE(Remark2.empty());

    CurrentFileName = Text<12>(name);
    SaveVocabFile();
    std::vector<std::string> saved = CrLfLines(ReadFileBytes(name).value_or(""));
    ASSERT_EQ(saved.size(), lines.size());
    EXPECT_EQ(saved[1], CreditLine().view());
    for (std::size_t n = 0; n < lines.size(); ++n)
      if (n != 1) {
        EXPECT_EQ(saved[n], lines[n]) << "line " << n + 1;
      }
    EXPECT_EQ(ReadFileBytes(fs::path(name).replace_extension(".BAK")).value_or(""), original);
  }
  EXPECT_GT(english, 0);
  EXPECT_GT(french, 0);
}

}  // namespace
