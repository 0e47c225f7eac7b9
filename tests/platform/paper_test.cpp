// SPDX-License-Identifier: GPL-3.0-or-later
// Which paper a rendered printout gets: the setting, the print queue's media, the system's paper
// (libpaper: PAPERSIZE, the papersize file), the locale's LC_PAPER, and A4 when none names one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/paper.h"
#include "support/scratch_dir.h"

// glibc keeps the search list of a locale it loaded from LOCPATH with the locale's data, for the
// life of the process; the leak checker of the sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

// The environment a test changes, given back as it was.
class SavedEnvironment {
 public:
  SavedEnvironment() {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved_.push_back(v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~SavedEnvironment() {
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      if (saved_[i])
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
  }
  static constexpr const char* kNames[] = {"PAPERSIZE", "PAPERCONF", "LC_ALL", "LC_PAPER", "LANG", "LOCPATH"};

 private:
  std::vector<std::optional<std::string>> saved_;
};

class PaperTest : public ::testing::Test {
 protected:
  SavedEnvironment saved;
  ScratchDir dir;
  void TearDown() override { SetPaperChoice(""); }
};

TEST_F(PaperTest, TheFirstSourceThatNamesASizeGivesIt) {
  // A locale whose paper is US Letter, made in the test's own directory.
  std::filesystem::create_directories(dir.path() / "locales");
  std::string make = "localedef -i en_US -f UTF-8 '" + (dir.path() / "locales" / "en_US.UTF-8").string() + "' 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "localedef (libc-bin) and the en_US source (locales) are needed";
  const PaperSize queueMedia{"custom", 600, 800, PaperOrigin::Printer};
  struct Case {
    const char* choice;  // papier =
    const PaperSize* media;  // the print queue's
    const char* papersize;  // PAPERSIZE
    const char* file;  // the papersize file's text; nullptr: no file
    const char* lcPaper;  // LC_PAPER
    const char* name;
    double width, height;
    PaperOrigin origin;
  } cases[] = {
      {"letter", &queueMedia, "a5", "a4\n", "C", "letter", 612, 792, PaperOrigin::Setting},
      {"LEGAL", nullptr, nullptr, "a4\n", "C", "legal", 612, 1008, PaperOrigin::Setting},
      {"", &queueMedia, "a5", "a4\n", "en_US.UTF-8", "custom", 600, 800, PaperOrigin::Printer},
      {"riesig", &queueMedia, nullptr, nullptr, "C", "custom", 600, 800, PaperOrigin::Printer},
      {"", nullptr, "a5", "letter\n", "en_US.UTF-8", "a5", 419.528, 595.276, PaperOrigin::System},
      {"", nullptr, nullptr, "# Papier\nletter\n", "C", "letter", 612, 792, PaperOrigin::System},
      {"", nullptr, nullptr, nullptr, "en_US.UTF-8", "letter", 612, 792, PaperOrigin::Locale},
      {"", nullptr, nullptr, nullptr, "C", "a4", 595.276, 841.89, PaperOrigin::Default},
      {"", nullptr, nullptr, nullptr, nullptr, "a4", 595.276, 841.89, PaperOrigin::Default},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice) + " / " + (c.papersize ? c.papersize : "-") + " / " + (c.file ? c.file : "-") +
                 " / " + (c.lcPaper ? c.lcPaper : "-"));
    SetPaperChoice(c.choice);
    if (c.papersize)
      ::setenv("PAPERSIZE", c.papersize, 1);
    else
      ::unsetenv("PAPERSIZE");
    std::filesystem::path file = dir.path() / "papersize";
    std::filesystem::remove(file);
    if (c.file) std::ofstream(file) << c.file;
    ::setenv("PAPERCONF", file.c_str(), 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LANG");
    ::setenv("LOCPATH", (dir.path() / "locales").c_str(), 1);
    if (c.lcPaper)
      ::setenv("LC_PAPER", c.lcPaper, 1);
    else
      ::unsetenv("LC_PAPER");
    PaperSize got = ChoosePaper(c.media);
    EXPECT_EQ(got.name, c.name);
    EXPECT_NEAR(got.width, c.width, 0.01);
    EXPECT_NEAR(got.height, c.height, 0.01);
    EXPECT_EQ(got.origin, c.origin);
  }
}

TEST_F(PaperTest, NamesAreLibpapersInAnyLetterCase) {
  PaperSize size;
  EXPECT_TRUE(PaperByName("A4", size));
  EXPECT_NEAR(size.width, 595.276, 0.01);
  EXPECT_TRUE(PaperByName("Letter", size));
  EXPECT_NEAR(size.height, 792, 0.01);
  EXPECT_FALSE(PaperByName("riesig", size));
  EXPECT_FALSE(PaperByName("", size));
}

}  // namespace
