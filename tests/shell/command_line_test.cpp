// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "printing/printing.h"
#include "shell/shell.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    setenv("HOME", dir.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  int Start(std::vector<const char*> args) {
    args.insert(args.begin(), "wfalk");
    out.clear();
    err.clear();
    return PrepareStart(static_cast<int>(args.size()), args.data(), out, err);
  }
  TestHost host;
  ScratchDir dir;
  std::string out, err;
};

// A word the table does not know is refused by name and never becomes the printer target, which
// would start the program printing into a file of that name.
TEST_F(CommandLineTest, WordsTheTableDoesNotTakeAreRefused) {
  struct Case {
    std::vector<const char*> args;
    int code;
    std::string err;  // must appear; "" for no message at all
  } cases[] = {
      {{"--lernplan"}, 2, "wfalk: Unbekannte Option --lernplan (wfalk --help zeigt alle Optionen).\n"},
      {{"liste.prn", "--lernplan", "2"}, 2, "Unbekannte Option --lernplan"},
      {{"--fenster=ja"}, 2, "Unbekannte Option --fenster=ja"},
      {{"--lektionenx", "/tmp"}, 2, "Unbekannte Option --lektionenx"},
      {{"--fenster", "--pdf", "a.prn", "a.pdf"}, 2, "wfalk: --pdf steht nur als Erstes im Aufruf"},
      {{"liste.prn", "--import", "a.txt", "A.WFK"}, 2, "wfalk: --import steht nur als Erstes im Aufruf"},
      // --help and --version answer even a wrong call, as they always did.
      {{"--lernplan", "--help"}, 0, ""},
      {{"--version", "--lernplan"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(Start(c.args), c.code);
    if (c.err.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.err), std::string::npos) << err;
      EXPECT_EQ(out, "");
    }
    EXPECT_EQ(PrinterTarget(), "");
  }
}

TEST_F(CommandLineTest, AfterTheEndOfOptionsEveryWordIsAParameter) {
  EXPECT_EQ(Start({"--", "--lernplan", "--fenster"}), kStartProgram);
  EXPECT_EQ(PrinterTarget(), "--lernplan");
  EXPECT_EQ(PrinterTypeface(), "--fenster");
  EXPECT_FALSE(WindowRequested);
  EXPECT_EQ(err, "");
}

TEST_F(CommandLineTest, ParametersFillTheirRowsInOrder) {
  struct Case {
    std::vector<const char*> args;
    std::string target, typeface;
    bool helpScreen;
  } cases[] = {
      {{"liste.prn", "NO", "drei"}, "liste.prn", "NO", false},  // a third parameter is ignored
      {{"/?"}, "", "", true},
      {{"--fenster", "/hilfe"}, "", "", true},
      {{"liste.prn", "/?"}, "liste.prn", "/?", false},  // only the first parameter asks for help
      {{"/HELP"}, "/HELP", "", false},  // spelled exactly, or it is a printer target
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<const char*> argv{"wfalk"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.request, StartRequest::Run);
    EXPECT_EQ(line.printer, c.target);
    EXPECT_EQ(line.font, c.typeface);
    EXPECT_EQ(line.helpScreen, c.helpScreen);
  }
}

TEST_F(CommandLineTest, ABatchCommandTakesEveryWordAfterIt) {
  const char* argv[] = {"wfalk", "--export", "L.WFK", "--fenster", "--", "--lernplan"};
  CommandLine c = ParseCommandLine(6, argv);
  ASSERT_NE(c.batch, nullptr);
  EXPECT_EQ(c.batch->name, "--export");
  EXPECT_EQ(c.rest, (std::vector<std::string_view>{"L.WFK", "--fenster", "--", "--lernplan"}));
  EXPECT_FALSE(c.window);
  EXPECT_EQ(c.error, "");
}

// --help is built from the rows: a row added to the table is known to the parser and shown.
TEST_F(CommandLineTest, EveryRowIsParsedAndShownInTheHelp) {
  std::string help = UsageText();
  for (const CommandRow& row : CommandRows()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_FALSE(row.help.empty());
    EXPECT_NE(help.find(row.help), std::string::npos);
    EXPECT_NE(help.find(row.name), std::string::npos);
    EXPECT_EQ(row.run != nullptr, row.takes == Takes::Rest);
    EXPECT_EQ(row.set != nullptr, row.takes != Takes::Rest);
    if (row.takes == Takes::Value) {
      EXPECT_FALSE(row.missing.empty());
    }
    if (row.takes == Takes::Parameter || row.takes == Takes::Word) continue;
    std::vector<std::string> spellings{std::string(row.name)};
    for (std::string_view alias : row.aliases)
      if (!alias.empty()) spellings.emplace_back(alias);
    for (const std::string& word : spellings) {
      const char* argv[] = {"wfalk", word.c_str(), "x"};
      CommandLine c = ParseCommandLine(3, argv);
      EXPECT_EQ(c.error.find("Unbekannte Option"), std::string::npos) << word << ": " << c.error;
      EXPECT_EQ(c.batch, row.takes == Takes::Rest ? &row : nullptr) << word;
    }
  }
}

}  // namespace
