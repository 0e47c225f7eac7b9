// SPDX-License-Identifier: GPL-3.0-or-later
// One rule for which lines of a lesson are entries, whoever reads it: the loader, the editor's
// save, the quiz, the flashcards, both printouts and the export count the same entries, whatever
// gaps, one-sided lines and blank lines stand between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "printing/printing.h"
#include "printing/printing_support.h"
#include "screen/credits.h"
#include "screen/keys.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "training/training.h"
#include "vocab/editor.h"
#include "vocab/import_export.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

const std::string S = "\xFE";
const std::string kHead = "Englische Vokabeln.\r\nWortfalke\r\n\r\nR1\r\nR2\r\n";

struct RuleCase {
  const char* what;
  std::vector<std::string> lines;  // the lines behind the five header lines
  std::vector<std::string> entries;  // foreign■german, in file order
  std::vector<std::string> kept;  // the lines with an empty side, as a save writes them back
};

std::vector<RuleCase> Cases() {
  const std::string a = "apple" + S + "Apfel", b = "bear" + S + "Bär", c = "cat" + S + "Katze";
  return {
      {"entries alone", {a, b, c}, {a, b, c}, {}},
      {"a blank line first", {"", a, b}, {a, b}, {}},
      {"a blank line between", {a, "", b, c}, {a, b, c}, {}},
      {"blank lines at the end", {a, b, "", ""}, {a, b}, {}},
      {"a line of blanks between", {a, "   ", b}, {a, b}, {}},
      {"a line without separator first", {"dog", a, b}, {a, b}, {"dog"}},
      {"a line without separator between", {a, "dog", b}, {a, b}, {"dog"}},
      {"a line without separator last", {a, b, "dog"}, {a, b}, {"dog"}},
      {"a foreign side alone", {a, "dog" + S, b}, {a, b}, {"dog" + S}},
      {"a German side alone", {a, S + "Hund", b}, {a, b}, {S + "Hund"}},
      {"one-sided, blank and one-sided",
       {"dog", "", "cat", "mouse" + S + "Maus"},
       {"mouse" + S + "Maus"},
       {"dog", "cat"}},
      {"gap, one-sided and a lone separator", {a, "", "x", "", S, b, c}, {a, b, c}, {"x"}},
      {"nothing but one-sided lines", {"x", S + "y"}, {}, {"x", S + "y"}},
  };
}

std::vector<std::string> ListedEntries() {
  std::vector<std::string> e;
  for (int i = 0; i < VocabCount(); ++i)
    e.push_back(std::string(VocabList.Foreign[i].view()) + S + std::string(VocabList.German[i].view()));
  return e;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// How many entries a printout sent: each has one black separator " - " of its own.
int PrintedEntries(const std::string& bytes) {
  int n = 0;
  for (std::size_t at = bytes.find("\x1br\x00 - ", 0, 6); at != std::string::npos;
       at = bytes.find("\x1br\x00 - ", at + 1, 6))
    ++n;
  return n;
}

void WriteCase(const RuleCase& c) {
  std::string body;
  for (const auto& l : c.lines) body += l + "\r\n";
  WriteFileBytes("L.WFK", kHead + body);
}

class EntryRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnscrambleCredits();
    SetCreditYear(2026);
  }
  ScratchDir dir;
};

TEST_F(EntryRuleTest, EveryReaderCountsTheSameEntries) {
  for (const RuleCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    WriteCase(c);
    const int n = static_cast<int>(c.entries.size());

    {  // the loader: the entries first, in file order
      TestHost host;
      LoadVocabFile("L.WFK");
      EXPECT_EQ(ListedEntries(), c.entries);
      EXPECT_EQ(LastLoad.incomplete, static_cast<int>(c.kept.size()));
      // the export: the same entries, one line each behind its header lines
      std::string tsv = ExportWordList(ExportFormat::Tsv, "Wortfalke");
      int lines = 0;
      for (std::size_t p = 0; (p = tsv.find('\n', p)) != std::string::npos; ++p) ++lines;
      int header = 0;
      for (std::size_t p = 0; p < tsv.size() && tsv[p] == '#'; p = tsv.find('\n', p) + 1) ++header;
      EXPECT_EQ(lines - header, n);
    }
    if (n > 0) {  // the flashcards: as many cards as entries, told with the first card
      TestHost host;
      LoadVocabFile("L.WFK");
      EXPECT_THROW(Flashcards(kGermanToForeign), HostStopped);  // waits at the first card
      std::string count = std::to_string(n);
      EXPECT_EQ(host.TextAt(27, 22, 25), " Noch " + std::string(3 - count.size(), ' ') + count + " Vokabel(n) ... ");
    }
    {  // the list printout and the test sheet
      printing_test::PrintHost host;
      LoadVocabFile("L.WFK");
      host.After(5).Key('x');
      PrintVocabList();
      EXPECT_EQ(PrintedEntries(host.printer.sent), n);
    }
    {
      printing_test::PrintHost host;
      LoadVocabFile("L.WFK");
      host.After(5).Key('x');
      PrintTestSheet(kForeignToGerman);
      int words = 0;
      for (std::size_t at = host.printer.sent.find(" - \r\n"); at != std::string::npos;
           at = host.printer.sent.find(" - \r\n", at + 1))
        ++words;
      EXPECT_EQ(words, std::max(1, std::min(n, 10)));
    }
    {  // the editor, left at once with Esc Esc: every entry, sorted, then the kept lines as read
      TestHost host;
      host.SetPointerLevel(0);
      host.After(5).Keys("L").Key(keys::Enter).After(3001);
      host.After(5).Key(keys::Enter).After(5).Key(keys::Enter);  // both remark lines
      host.After(5).Key(keys::Enter).After(5).Key(keys::Esc);  // foreign word, translation left with Esc
      for (int k = 0; k < 4; ++k) host.After(3001);
      try {
        VocabEditor();
      } catch (const HostStopped&) {
        ADD_FAILURE() << "the editor still waited\n" << host.ScreenDump();
      }
      std::vector<std::string> saved = CrLfLines(ReadFileBytes("L.WFK").value_or(""));
      ASSERT_GE(saved.size(), 5u);
      std::vector<std::string> rest(saved.begin() + 5, saved.end());
      std::vector<std::string> want = Sorted(c.entries);
      want.insert(want.end(), c.kept.begin(), c.kept.end());
      EXPECT_EQ(rest, want);
    }
  }
}

// The quiz asks as many entries as the list has, wherever gaps and one-sided lines stand.
TEST_F(EntryRuleTest, TheQuizAsksEveryEntry) {
  for (const RuleCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    WriteCase(c);
    const std::size_t n = c.entries.size();
    if (n == 0) continue;
    TestHost host;
    LoadVocabFile("L.WFK");
    EXPECT_THROW(TypedQuiz(kGermanToForeign), HostStopped);  // waits at the first question
    const std::string want =
        n > 1 ? "Es werden " + std::to_string(n) + " Vokabeln abgefragt." : "Es wird 1 Vokabel abgefragt.";
    EXPECT_EQ(host.TextAt(5, 21, static_cast<int>(want.size())), want);
  }
}

}  // namespace
