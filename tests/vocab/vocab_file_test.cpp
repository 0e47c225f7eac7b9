// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "screen/credits.h"
#include "screen/file_error.h"
#include "screen/screen.h"
#include "support/faults.h"
#include "support/file_errors.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

// Being a std::string and not a literal, it makes "chat" + S + "Katze" a string concatenation; two
// literals with a plus between them would not compile.
const std::string S = "\xFE";  // the separator, kept apart so that no hex escape swallows a letter
// In this namespace the plain names kEnglish and kFrench mean these header texts, which is why the
// language values are written Language::kEnglish and Language::kFrench below. The texts are in
// code page 437, so ö is one byte, as the file holds it.
const std::string kEnglish = Cp("Englische Vokabeln.");
const std::string kFrench = Cp("Französische Vokabeln.");

// Each test runs in a fresh directory of its own.
using TempDir = ScratchDir;

// A directory is iterated in no particular order, so the names are sorted before they are
// compared. Expected lists must follow byte order: "LEKTION1.bak" comes before "lektion1.wfk",
// since capitals sort before small letters.
std::vector<std::string> Listing(const fs::path& dir = ".") {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The line end follows the last line too, so CrLf({kEnglish, "c", "", "", ""}) is five finished
// lines, and text appended to it starts the sixth line, the first one for entries.
std::string CrLf(std::initializer_list<std::string> lines, const std::string& end = "\r\n") {
  std::string s;
  for (const auto& l : lines) s += l + end;
  return s;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// The bytes a save must write.
std::string VocabBytes(const std::string& header, const std::string& r1, const std::string& r2, const Entries& e) {
  // The head is five lines: header, credit, an empty line and the two remarks. With no entries
  // that is the whole file. The credit line is read at the time of the call, so the credits must
  // be set up before a test builds its expected bytes.
  std::string s = header + "\r\n" + std::string(CreditLine().view()) + "\r\n\r\n" + r1 + "\r\n" + r2 + "\r\n";
  for (const auto& [f, g] : e) s += f + S + g + "\r\n";
  return s;
}

// Clearing first matters when the new list is shorter than the old one, whose later entries would
// otherwise still count. The index is not checked here, so callers stay within the slots. Remarks,
// language and file name are left as they are.
void SetList(const Entries& e) {
  ClearVocabList();
  for (std::size_t i = 0; i < e.size(); ++i) {
    VocabList.Foreign[i] = std::string_view(e[i].first);
    VocabList.German[i] = std::string_view(e[i].second);
  }
}

// Reads up to VocabCount(), so slots with one empty side, which lie behind the complete entries,
// are not returned; tests that care about those look at VocabList directly.
Entries ListEntries() {
  Entries e;
  for (int i = 0; i < VocabCount(); ++i)
    e.emplace_back(std::string(VocabList.Foreign[i].view()), std::string(VocabList.German[i].view()));
  return e;
}

class VocabFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // VocabBytes() and the tested save both use the credit line, so it is put in order before the
    // body of a test runs.
    UnscrambleCredits();
    SetCreditYear(2026);
  }
  TempDir dir;
};

// ---------------------------------------------------------------- reading

struct Slot {
  // May lie at or beyond the count of entries, to check a half-empty slot or that a slot is empty.
  int index;
  std::string foreign, german;
};
// One file and the state the loader must leave behind. The language is 0 where the header is not
// recognised, and then IsVocabFile must refuse the file although its lines still load. The count
// covers complete entries alone, and the slots are samples, not the whole list.
struct ReaderCase {
  const char* what;
  std::string bytes;
  int language;
  std::string remark1, remark2;
  int count;
  std::vector<Slot> slots;
};

std::vector<ReaderCase> ReaderCases() {
  std::string a60(60, 'a'), a49(49, 'a'), b60(60, 'b'), b49(49, 'b');
  // Slots 0 to 500 take w1 to w501; the remaining 99 lines must be dropped, and slot 501 must stay
  // empty.
  std::string six_hundred = CrLf({kEnglish, "c", "", "", ""});
  for (int i = 1; i <= 600; ++i) six_hundred += Cat("w", std::to_string(i), S, "W", std::to_string(i), "\r\n");
  std::string two = CrLf(
      {kFrench, "credit", "junk on line 3", "Lektion 4", "Thema", "chat" + S + "Katze", "chien" + S + "Hund"}, "\n");
  // Some results follow from the order of the reader's steps. For 40 b, a separator and 20 c,
  // dropping the separator first leaves 60 characters, cut to 40 b and 9 c; cutting first would
  // leave only 8 c. In "A\r\r\nb" the first CR ends the entry and CR LF ends an empty line, which
  // takes no slot. A line with one empty side goes behind the complete entries: "abc" is read
  // before "d" but lands in slot 1. Strings with a byte 0 are given their length, as the
  // constructor would otherwise stop there.
  return {
      {"five lines, English",
       CrLf({kEnglish, "credit", "", "Lektion 1", "Thema"}),
       1,
       "Lektion 1",
       "Thema",
       0,
       {{0, "", ""}}},
      {"French, LF only", two, 2, "Lektion 4", "Thema", 2, {{0, "chat", "Katze"}, {1, "chien", "Hund"}, {2, "", ""}}},
      {"French, CR only",
       CrLf({kFrench, "credit", "junk", "Lektion 4", "Thema", "chat" + S + "Katze", "chien" + S + "Hund"}, "\r"),
       2,
       "Lektion 4",
       "Thema",
       2,
       {{1, "chien", "Hund"}}},
      {"CR CR is two line ends, CR LF one",
       kEnglish + "\r\nc\r\n\r\nr1\rr2\r\n" + "a" + S + "A\r\r\nb" + S + "B\r\n",
       1,
       "r1",
       "r2",
       2,
       {{0, "a", "A"}, {1, "b", "B"}, {2, "", ""}}},
      {"header with a trailing blank",
       CrLf({kEnglish + " ", "c", "", "", "", "x" + S + "y"}),
       0,
       "",
       "",
       1,
       {{0, "x", "y"}}},
      {"header with a small first letter", CrLf({Cp("englische Vokabeln.")}), 0, "", "", 0, {}},
      {"French header without its dot", CrLf({Cp("Französische Vokabeln")}), 0, "", "", 0, {}},
      {"empty file", "", 0, "", "", 0, {{0, "", ""}}},
      {"header alone without a line end", kEnglish, 1, "", "", 0, {}},
      {"two lines: remarks stay empty", CrLf({kFrench, "c"}), 2, "", "", 0, {}},
      {"x■y■z", CrLf({kEnglish, "c", "", "", "", "x" + S + "y" + S + "z"}), 1, "", "", 1, {{0, "x", "yz"}}},
      {"double separator", CrLf({kEnglish, "c", "", "", "", "x" + S + S + "y"}), 1, "", "", 1, {{0, "x", "y"}}},
      {"60 characters before the separator",
       CrLf({kEnglish, "c", "", "", "", a60 + S + "b"}),
       1,
       "",
       "",
       1,
       {{0, a49, "b"}}},
      {"60 characters after the separator",
       CrLf({kEnglish, "c", "", "", "", "a" + S + b60}),
       1,
       "",
       "",
       1,
       {{0, "a", b49}}},
      {"separators dropped before the German side is cut",
       CrLf({kEnglish, "c", "", "", "", "a" + S + std::string(40, 'b') + S + std::string(20, 'c')}),
       1,
       "",
       "",
       1,
       {{0, "a", std::string(40, 'b') + std::string(9, 'c')}}},
      {"an empty line after the third entry is no gap",
       CrLf({kEnglish, "c", "", "", "", "a" + S + "A", "b" + S + "B", "c" + S + "C", "", "d" + S + "D"}),
       1,
       "",
       "",
       4,
       {{2, "c", "C"}, {3, "d", "D"}, {4, "", ""}}},
      {"line without separator",
       CrLf({kEnglish, "c", "", "", "", "abc", "d" + S + "D"}),
       1,
       "",
       "",
       1,
       {{0, "d", "D"}, {1, "abc", ""}}},
      {"line beginning with the separator", CrLf({kEnglish, "c", "", "", "", S + "x"}), 1, "", "", 0, {{0, "", "x"}}},
      {"line ending with the separator", CrLf({kEnglish, "c", "", "", "", "x" + S}), 1, "", "", 0, {{0, "x", ""}}},
      {"600 entry lines load 501",
       six_hundred,
       1,
       "",
       "",
       501,
       {{0, "w1", "W1"}, {500, "w501", "W501"}, {501, "", ""}}},
      {"remark longer than 255 characters",
       CrLf({kEnglish, "c", "", std::string(300, 'r'), "zwei"}),
       1,
       std::string(255, 'r'),
       "zwei",
       0,
       {}},
      {"separator beyond the 255th character still splits the line",
       CrLf({kEnglish, "c", "", "", "", std::string(260, 'a') + S + "b", "x" + S + "y"}),
       1,
       "",
       "",
       2,
       {{0, a49, "b"}, {1, "x", "y"}}},
      {"long line: each side cut at 49",
       CrLf({kEnglish, "c", "", "", "", std::string(200, 'a') + S + std::string(100, 'b')}),
       1,
       "",
       "",
       1,
       {{0, a49, b49}}},
      {"bytes 0 and 255 inside a line",
       CrLf({kEnglish, "c", "", std::string("r\0m", 3), "",
             std::string("a\0b", 3) + S +
                 "c\xFF"
                 "d"}),
       1,
       std::string("r\0m", 3),
       "",
       1,
       {{0, std::string("a\0b", 3),
         "c\xFF"
         "d"}}},
      {"separator inside a remark stays", CrLf({kEnglish, "c", "", "a" + S + "b", ""}), 1, "a" + S + "b", "", 0, {}},
      {"last entry without a line end",
       CrLf({kEnglish, "c", "", "", "", "a" + S + "A"}) + "b" + S + "B",
       1,
       "",
       "",
       2,
       {{1, "b", "B"}}},
      {"empty lines at the end", CrLf({kEnglish, "c", "", "", "", "a" + S + "A", "", ""}), 1, "", "", 1, {{1, "", ""}}},
  };
}

// Every case starts from a list, remarks and a language that are all wrong for it, so a value the
// loader forgets to set shows up as a leftover rather than passing by chance.
TEST_F(VocabFileTest, ReaderCases) {
  for (const auto& c : ReaderCases()) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("CASE.WFK", c.bytes);
    // A new host for each case, so that the dialogs counted below belong to this case alone.
    RetryHost host;
    // Whatever was in memory before is replaced completely.
    SetList({{"old", "alt"}, {"old2", "alt2"}, {"old3", "alt3"}});
    // The slot behind the last of the 501 loadable entries. SetList() has just emptied it, so it
    // is filled by hand to prove that a load clears it too.
    VocabList.Foreign[501] = "stale";
    Remark1 = "stale";
    Remark2 = "stale";
    // No case expects 7. A loader that left the language alone would therefore fail even where 0
    // is the right answer.
    CurrentLanguage = static_cast<Language>(7);
    LoadVocabFile("CASE.WFK");
    EXPECT_EQ(host.dialogs, 0);
    EXPECT_EQ(CurrentLanguage, c.language);
    EXPECT_EQ(Remark1.view(), c.remark1);
    EXPECT_EQ(Remark2.view(), c.remark2);
    EXPECT_EQ(VocabCount(), c.count);
    for (const auto& s : c.slots) {
      EXPECT_EQ(VocabList.Foreign[s.index].view(), s.foreign) << "slot " << s.index;
      EXPECT_EQ(VocabList.German[s.index].view(), s.german) << "slot " << s.index;
    }
    EXPECT_TRUE(VocabList.Foreign[501].empty());
    EXPECT_TRUE(VocabList.German[501].empty());
    // Goes over all slots, not just the counted ones, because the limit of 49 characters holds for
    // half-empty entries as well.
    for (int i = 0; i < kVocabSlots; ++i) {
      EXPECT_LE(VocabList.Foreign[i].size(), 49u);
      EXPECT_LE(VocabList.German[i].size(), 49u);
    }
    // IsVocabFile agrees with the loader about the header.
    CurrentLanguage = static_cast<Language>(7);
    // The call also sets CurrentLanguage as a side effect, which the next line checks, so the two
    // must stay in this order.
    EXPECT_EQ(IsVocabFile("CASE.WFK"), c.language != 0);
    EXPECT_EQ(CurrentLanguage, c.language);
  }
}

// A missing file is an ordinary answer here and not an error: an empty name, a path that goes
// through a regular file and a missing directory all give false without a dialog.
TEST_F(VocabFileTest, FileExists) {
  RetryHost host;
  WriteFileBytes("lektion1.wfk", "x");
  EXPECT_TRUE(FileExists("lektion1.wfk"));
  EXPECT_TRUE(FileExists("LEKTION1.WFK"));  // letter case does not matter, as on DOS
  EXPECT_FALSE(FileExists("LEKTION2.WFK"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("lektion1.wfk/x"));
  EXPECT_FALSE(FileExists("NICHTDA/X.WFK"));
  EXPECT_EQ(host.dialogs, 0);
}

// Needs a file system that tells capitals from small letters, since both names must exist side by
// side. The two files differ in their header language, which shows which of them was opened.
TEST_F(VocabFileTest, NamesDifferingOnlyInCase) {
  RetryHost host;
  WriteFileBytes("A.WFK", CrLf({kEnglish}));
  WriteFileBytes("a.wfk", CrLf({kFrench}));
  fs::create_directory("sub");
  WriteFileBytes("sub/lektion1.wfk", CrLf({kFrench, "", "", "unten"}));
  // An exact match wins over one that differs in case.
  EXPECT_TRUE(IsVocabFile("A.WFK"));
  EXPECT_EQ(CurrentLanguage, Language::kEnglish);
  EXPECT_TRUE(IsVocabFile("a.wfk"));
  EXPECT_EQ(CurrentLanguage, Language::kFrench);
  // Directory components are resolved the same way.
  LoadVocabFile("SUB/LEKTION1.WFK");
  // The unusual fourth line "unten" proves that the file in the subdirectory was read and not one
  // of the two above it.
  EXPECT_EQ(CurrentLanguage, Language::kFrench);
  EXPECT_EQ(Remark1.view(), "unten");
}

// ---------------------------------------------------------------- writing

TEST_F(VocabFileTest, SaveWritesExactBytesAndLoadsBackTheSameList) {
  RetryHost host;
  // The last pair has 49 characters a side and the second remark has 255, the longest the reader
  // keeps, so nothing may be cut on the way out and back. The é checks that a byte above 127 is
  // written unchanged.
  const Entries e = {
      {"cat", "Katze"}, {"dog", "Hund"}, {Cp("café"), Cp("Café")}, {std::string(49, 'f'), std::string(49, 'g')}};
  SetList(e);
  Remark1 = std::string_view(Cp("Lektion 1 - Tiere"));
  Remark2 = std::string_view(std::string(255, 'z'));
  CurrentLanguage = Language::kEnglish;
  CurrentFileName = "LEKTION1.WFK";
  SaveVocabFile();
  EXPECT_EQ(ReadFileBytes("LEKTION1.WFK"), VocabBytes(kEnglish, Cp("Lektion 1 - Tiere"), std::string(255, 'z'), e));
  EXPECT_EQ(Listing(), std::vector<std::string>{"LEKTION1.WFK"});  // no backup of a new file, no scratch file

  // Everything the file carries is wiped from memory first, so that what is compared afterwards
  // can only come from the load.
  ClearVocabList();
  Remark1.clear();
  Remark2.clear();
  CurrentLanguage = kNoLanguage;
  LoadVocabFile("LEKTION1.WFK");
  EXPECT_EQ(ListEntries(), e);
  EXPECT_EQ(Remark1.view(), Cp("Lektion 1 - Tiere"));
  EXPECT_EQ(Remark2.view(), std::string(255, 'z'));
  EXPECT_EQ(CurrentLanguage, Language::kEnglish);
  EXPECT_EQ(host.dialogs, 0);
}

TEST_F(VocabFileTest, HeaderByLanguage) {
  RetryHost host;
  // Only Language::kEnglish gives the English header; the two values that stand for no chosen
  // language fall to the French one, so a saved file has a header the loader recognises.
  const std::pair<Language, std::string> cases[] = {{Language::kEnglish, kEnglish},
                                                    {Language::kFrench, kFrench},
                                                    {kNoLanguage, kFrench},
                                                    {kChoiceCancelled, kFrench}};
  for (const auto& [lang, header] : cases) {
    CurrentLanguage = lang;
    CurrentFileName = "H.WFK";
    SaveVocabFile();
    EXPECT_EQ(ReadFileBytes("H.WFK"), VocabBytes(header, "", "", {})) << lang;  // an empty list: five lines
  }
}

TEST_F(VocabFileTest, LoadThenSaveNormalisesTheFile) {
  RetryHost host;
  // x■y■z comes back as x■yz; an empty line goes, the entries behind it stay; LF becomes CR LF.
  WriteFileBytes(
      "N.WFK",
      CrLf({kEnglish, "alt", "zeile 3", "r1", "r2", "x" + S + "y" + S + "z", "a" + S + "b", "", "c" + S + "d"}, "\n"));
  LoadVocabFile("N.WFK");
  CurrentFileName = "N.WFK";
  SaveVocabFile();
  EXPECT_EQ(ReadFileBytes("N.WFK"), VocabBytes(kEnglish, "r1", "r2", {{"x", "yz"}, {"a", "b"}, {"c", "d"}}));
  // 600 lines come back as 501.
  std::string big = CrLf({kFrench, "", "", "", ""});
  // Built beside the file with the same numbering: f501 is the last pair kept and f502 the first
  // one lost, which fixes the limit from both sides.
  Entries first501;
  for (int i = 1; i <= 600; ++i) {
    big += Cat("f", std::to_string(i), S, "g", std::to_string(i), "\r\n");
    if (i <= 501) first501.emplace_back(Cat("f", std::to_string(i)), Cat("g", std::to_string(i)));
  }
  WriteFileBytes("BIG.WFK", big);
  LoadVocabFile("BIG.WFK");
  CurrentFileName = "BIG.WFK";
  SaveVocabFile();
  EXPECT_EQ(ReadFileBytes("BIG.WFK"), VocabBytes(kFrench, "", "", first501));
}

TEST_F(VocabFileTest, BackupRules) {
  RetryHost host;
  // Three versions that differ in remark and entries, so the bytes found under a name tell which
  // generation it holds.
  const std::string older = VocabBytes(kEnglish, "older", "", {{"o", "O"}});
  const std::string old = VocabBytes(kEnglish, "old", "", {{"a", "A"}});
  const Entries e = {{"n", "N"}};
  const std::string fresh = VocabBytes(kEnglish, "new", "", e);
  // Gives each scenario an empty directory with just the named files and the same new list in
  // memory. It does not set CurrentFileName, so every scenario has to do so before it saves.
  auto prepare = [&](std::initializer_list<std::pair<const char*, std::string>> files) {
    // Listing() returns a finished list, so removing files in the loop does not disturb a running
    // directory iteration.
    for (const auto& p : Listing()) fs::remove(p);
    for (const auto& [name, bytes] : files) WriteFileBytes(name, bytes);
    SetList(e);
    Remark1 = "new";
    Remark2.clear();
    CurrentLanguage = Language::kEnglish;
  };

  // The old backup goes, the old file becomes the backup, the new version takes the name.
  prepare({{"LEKTION1.WFK", old}, {"LEKTION1.BAK", older}});
  CurrentFileName = "LEKTION1.WFK";
  SaveVocabFile();
  EXPECT_EQ(Listing(), (std::vector<std::string>{"LEKTION1.BAK", "LEKTION1.WFK"}));
  EXPECT_EQ(ReadFileBytes("LEKTION1.WFK"), fresh);
  EXPECT_EQ(ReadFileBytes("LEKTION1.BAK"), old);

  // A backup file saved under its own name is written anew without a backup.
  prepare({{"LEKTION1.WFK", old}, {"LEKTION1.BAK", older}});
  // The backup name formed from LEKTION1.BAK would be the file itself, so there is no room for a
  // previous version, and the lesson LEKTION1.WFK must not be touched.
  CurrentFileName = "LEKTION1.BAK";
  SaveVocabFile();
  EXPECT_EQ(Listing(), (std::vector<std::string>{"LEKTION1.BAK", "LEKTION1.WFK"}));
  EXPECT_EQ(ReadFileBytes("LEKTION1.BAK"), fresh);
  EXPECT_EQ(ReadFileBytes("LEKTION1.WFK"), old);

  // The names on the disk are kept; the backup's name is formed from the name on the disk
  // and replaces a backup whose name differs only in case.
  prepare({{"lektion1.wfk", old}, {"LEKTION1.bak", older}});
  CurrentFileName = "LEKTION1.WFK";
  SaveVocabFile();
  EXPECT_EQ(Listing(), (std::vector<std::string>{"LEKTION1.bak", "lektion1.wfk"}));
  EXPECT_EQ(ReadFileBytes("lektion1.wfk"), fresh);
  EXPECT_EQ(ReadFileBytes("LEKTION1.bak"), old);

  // Without an existing backup to replace, the new one takes the stem as spelt on the disk and an
  // ending in capitals: lektion1.wfk gives lektion1.BAK.
  prepare({{"lektion1.wfk", old}});
  CurrentFileName = "LEKTION1.WFK";
  SaveVocabFile();
  EXPECT_EQ(Listing(), (std::vector<std::string>{"lektion1.BAK", "lektion1.wfk"}));
  EXPECT_EQ(ReadFileBytes("lektion1.BAK"), old);

  // A backup of a new file's name that lies around is left alone.
  prepare({{"NEU.BAK", older}});
  CurrentFileName = "NEU.WFK";
  SaveVocabFile();
  EXPECT_EQ(Listing(), (std::vector<std::string>{"NEU.BAK", "NEU.WFK"}));
  EXPECT_EQ(ReadFileBytes("NEU.BAK"), older);

  // Scratch files left by an interrupted save are cleaned up by the next one.
  prepare({{"X.WFK", old}, {"WFALK.$$$", "half"}, {"WFALK.$$B", "stale"}});
  // The stale contents "half" and "stale" must end up neither in the lesson nor in its backup, and
  // both scratch names must be gone.
  CurrentFileName = "X.WFK";
  SaveVocabFile();
  EXPECT_EQ(Listing(), (std::vector<std::string>{"X.BAK", "X.WFK"}));
  EXPECT_EQ(ReadFileBytes("X.BAK"), old);
  EXPECT_EQ(host.dialogs, 0);
}

// Lessons that bear the names of the save's own scratch files are saved like any other.
TEST_F(VocabFileTest, LessonNamedLikeAScratchFile) {
  RetryHost host;
  const std::string old = VocabBytes(kEnglish, "old", "", {{"a", "A"}});
  const Entries e = {{"n", "N"}};
  // Each name is tried in a directory emptied of the other's files, because both lessons share the
  // backup name WFALK.BAK.
  for (const char* name : {"WFALK.$$B", "WFALK.$$$"}) {
    SCOPED_TRACE(name);
    for (const auto& p : Listing()) fs::remove(p);
    WriteFileBytes(name, old);
    SetList(e);
    Remark1 = "new";
    Remark2.clear();
    CurrentLanguage = Language::kEnglish;
    CurrentFileName = name;
    SaveVocabFile();
    EXPECT_EQ(ReadFileBytes(name), VocabBytes(kEnglish, "new", "", e));
    EXPECT_EQ(host.dialogs, 0);
    // The save's own scratch files bear other names: each keeps its previous version as the backup.
    EXPECT_EQ(ReadFileBytes("WFALK.BAK"), old);
    // The lesson comes first in the sorted listing because '$' sorts before 'B'.
    EXPECT_EQ(Listing(), (std::vector<std::string>{name, "WFALK.BAK"}));
  }
}

TEST_F(VocabFileTest, WriteVocabHeaderAndAppendVocabEntries) {
  RetryHost host;
  // Longer than what replaces it, so a write that did not shorten the file would leave a tail of
  // this text behind the header.
  WriteFileBytes("W.WFK", "previous content that is longer than the header lines together, to be cut away");
  Remark1 = "r1";
  Remark2 = "r2";
  SetList({{"a", "A"}, {"b", "B"}});
  // Takes the header text itself, not a language, and writes the five head lines with the current
  // remarks. The entries are left to AppendVocabEntries, which adds them at the end; the check
  // between the two calls shows where one stops and the other begins.
  WriteVocabHeader("W.WFK", kFrench);
  EXPECT_EQ(ReadFileBytes("W.WFK"), VocabBytes(kFrench, "r1", "r2", {}));
  AppendVocabEntries("W.WFK");
  EXPECT_EQ(ReadFileBytes("W.WFK"), VocabBytes(kFrench, "r1", "r2", {{"a", "A"}, {"b", "B"}}));
}

// ---------------------------------------------------------------- failures and retries

// Where "not found" is a proper answer (the file to save does not exist yet; the finished
// scratch file was taken away, so the save writes it anew), a fault of code 2 cannot be told
// from the truth; and the search for scratch files that interrupted saves left behind passes
// over its failures, for a stale entry that cannot go stands in nobody's way.
bool PassedOver(FileOp op, const std::string& name, int code) {
  // Limited to renaming a scratch file that ends in .$$$, where the save has an answer to "not
  // found". Code 2 on another rename, such as one involving the other scratch name, must still
  // raise the dialog.
  bool scratchGone = op == FileOp::Rename && IsScratchFileName(name) && name.ends_with(".$$$");
  // The current directory only tells whether a save is one of the lesson loaded (tested below).
  return (code == 2 && (op == FileOp::Lookup || scratchGone)) || op == FileOp::Search || op == FileOp::GetDir;
}

// Runs the operation once without faults to learn its file operations, then once for every
// operation and every tabled code with that operation failing once.
void ForEachSingleFault(const std::function<void()>& prepare, const std::function<void()>& operation,
                        const std::function<void(RetryHost&)>& while_waiting,
                        const std::function<void(int, const std::string&)>& check_after) {
  // Filled by the clean run below. It decides how many fault runs follow, so operations added to
  // the program later are covered without a change here.
  std::vector<std::pair<FileOp, std::string>> ops;
  {
    RetryHost clean;
    prepare();
    // Created after prepare(), so that the recorded list starts with the first file operation of
    // the tested call.
    FaultPlan plan;
    operation();
    ASSERT_EQ(clean.dialogs, 0);
    ops = plan.ops();
  }
  // An empty list would skip both loops and let the caller pass with nothing tested. An ASSERT
  // here leaves this helper only, not the test that called it.
  ASSERT_FALSE(ops.empty());
  for (std::size_t i = 0; i < ops.size(); ++i) {
    for (const auto& [code, text] : kTabledFileErrors) {
      if (PassedOver(ops[i].first, ops[i].second, code)) continue;
      std::ostringstream what;
      what << "operation " << i + 1 << " (" << static_cast<int>(ops[i].first) << " " << ops[i].second << "), code "
           << code;
      SCOPED_TRACE(what.str());
      RetryHost host;
      // Repeated for every fault, since the run before has already changed the files and the lists
      // in memory.
      prepare();
      FaultPlan plan;
      // Calls are counted from 1 while the list is indexed from 0, so entry 0 is failed as call 1.
      // The fault strikes once, and the retry after the dialog must succeed.
      plan.FailCall(static_cast<int>(i + 1), code);
      host.capture_row = 25;
      host.After(3001).Key(' ');
      // Runs while the dialog waits for its key, the moment at which the caller can check what a
      // failed attempt has left in memory and on the disk.
      host.on_wait = [&] { while_waiting(host); };
      operation();
      // Exactly one: none would mean that the fault was swallowed, two that the retry failed as
      // well.
      EXPECT_EQ(host.dialogs, 1);
      EXPECT_EQ(host.bells, 3);
      // An ASSERT, because the next line reads the first frame.
      ASSERT_EQ(host.frames.size(), 1u);
      EXPECT_EQ(host.frames[0], Centred(Cp(text)));
      EXPECT_EQ(host.Attr(40, 25), 0);  // the message line is cleared again
      EXPECT_EQ(host.keys.size(), 1u);  // the answering key is left for the caller
      check_after(static_cast<int>(i + 1), what.str());
    }
  }
}

// A current directory that cannot be read at the load is no file error: the lesson loads without a
// dialog, and its save writes as always, only without the notice of a change since the load, for
// the load's place is unknown.
TEST_F(VocabFileTest, AnUnreadableCurrentDirectoryAtTheLoadAsksNothing) {
  const Entries loaded = {{"chat", "Katze"}, {"chien", "Hund"}};
  const std::string other = VocabBytes(kFrench, "anders", "", {{"x", "y"}});
  WriteFileBytes("L.WFK", VocabBytes(kFrench, "R1", "R2", loaded));
  RetryHost host;
  {
    // Lives in a block of its own, so the current directory can be read again when the save runs;
    // only the place of the load remains unknown.
    FaultPlan plan;
    plan.Fail(FileOp::GetDir, 999, 1, FaultPlan::kPersistent);
    LoadVocabFile("L.WFK");
    // Makes sure that the load did ask for the directory. Otherwise the fault would never have
    // struck, and the checks below would prove nothing.
    EXPECT_GE(
        std::count_if(plan.ops().begin(), plan.ops().end(), [](const auto& op) { return op.first == FileOp::GetDir; }),
        1);
  }
  EXPECT_EQ(host.dialogs, 0);
  EXPECT_EQ(ListEntries(), loaded);
  WriteFileBytes("L.WFK", other);  // another program's version meanwhile
  CurrentFileName = "L.WFK";
  host.capture_row = 25;
  SaveVocabFile();
  // The backup takes what was on the disk at the time of the save, the other program's version, so
  // that version is not lost although no notice was shown.
  EXPECT_EQ(ReadFileBytes("L.BAK"), other);
  EXPECT_EQ(ReadFileBytes("L.WFK"), VocabBytes(kFrench, "R1", "R2", loaded));
  for (const auto& f : host.frames) EXPECT_EQ(Utf8(f).find("inzwischen"), std::string::npos);
}

TEST_F(VocabFileTest, IsVocabFileRetriesEveryFailedOperation) {
  // The value set beforehand must still be there while the dialog waits: the language is stored
  // once the header has been read, not during a failed attempt.
  ForEachSingleFault(
      [] {
        WriteFileBytes("L.WFK", CrLf({kFrench, "c", "", "", ""}));
        CurrentLanguage = kChoiceCancelled;
      },
      [] { EXPECT_TRUE(IsVocabFile("L.WFK")); }, [](RetryHost&) { EXPECT_EQ(CurrentLanguage, kChoiceCancelled); },
      [](int, const std::string&) { EXPECT_EQ(CurrentLanguage, Language::kFrench); });
}

TEST_F(VocabFileTest, LoadVocabFileRetriesEveryFailedOperationAndKeepsTheListUntilItSucceeds) {
  const Entries loaded = {{"chat", "Katze"}, {"chien", "Hund"}, {"oiseau", "Vogel"}};
  // One entry against the three in the file, so even a partly taken-over list would differ while
  // the dialog waits.
  const Entries before = {{"old", "alt"}};
  ForEachSingleFault(
      [&] {
        WriteFileBytes("L.WFK", VocabBytes(kFrench, "R1", "R2", loaded));
        SetList(before);
        Remark1 = "alt1";
        Remark2 = "alt2";
        CurrentLanguage = kChoiceCancelled;
      },
      [] { LoadVocabFile("L.WFK"); },
      [&](RetryHost&) {
        EXPECT_EQ(ListEntries(), before);
        EXPECT_EQ(Remark1.view(), "alt1");
        EXPECT_EQ(Remark2.view(), "alt2");
        EXPECT_EQ(CurrentLanguage, kChoiceCancelled);
      },
      [&](int, const std::string&) {
        EXPECT_EQ(ListEntries(), loaded);
        EXPECT_EQ(Remark1.view(), "R1");
        EXPECT_EQ(Remark2.view(), "R2");
        EXPECT_EQ(CurrentLanguage, Language::kFrench);
      });
}

TEST_F(VocabFileTest, SaveVocabFileRetriesEveryFailedOperationAndEndsWithNewFileAndPreviousBackup) {
  const Entries e = {{"cat", "Katze"}, {"dog", "Hund"}, {"bird", "Vogel"}};
  const std::string older = VocabBytes(kEnglish, "older", "", {{"o", "O"}});
  const std::string old = VocabBytes(kEnglish, "old", "", {{"a", "A"}, {"b", "B"}});
  const std::string fresh = VocabBytes(kEnglish, "new", "zwei", e);
  ForEachSingleFault(
      [&] {
        // Clears away the lesson, backup and possible scratch files of the previous fault, so each
        // run begins with the same two files.
        for (const auto& p : Listing()) fs::remove(p);
        WriteFileBytes("LEKTION1.WFK", old);
        WriteFileBytes("LEKTION1.BAK", older);
        SetList(e);
        Remark1 = "new";
        Remark2 = "zwei";
        CurrentLanguage = Language::kEnglish;
        CurrentFileName = "LEKTION1.WFK";
      },
      [] { SaveVocabFile(); },
      [&](RetryHost&) {
        // While the dialog waits the name holds a whole version, and the backup one too.
        auto now = ReadFileBytes("LEKTION1.WFK");
        auto bak = ReadFileBytes("LEKTION1.BAK");
        // Three states are allowed for name and backup: old and older, old and old, new and old.
        // New beside older is not among them, for the version just replaced would then be nowhere
        // on the disk.
        EXPECT_TRUE(now == old || now == fresh);
        if (now == fresh) {
          EXPECT_EQ(bak, old);
        } else {
          EXPECT_TRUE(bak == older || bak == old);
        }
        EXPECT_EQ(ListEntries(), e);
      },
      [&](int, const std::string&) {
        EXPECT_EQ(ReadFileBytes("LEKTION1.WFK"), fresh);
        EXPECT_EQ(ReadFileBytes("LEKTION1.BAK"), old);
        // No scratch file may be left, whichever operation failed.
        EXPECT_EQ(Listing(), (std::vector<std::string>{"LEKTION1.BAK", "LEKTION1.WFK"}));
        EXPECT_EQ(ListEntries(), e);
      });
}

// Each directory sync fixes what the directory holds at that moment: the backup is made durable
// while the name still holds the old version, before the new one takes the name.
TEST_F(VocabFileTest, BackupReachesTheDiskBeforeTheNewVersionTakesTheName) {
  RetryHost host;
  const std::string older = VocabBytes(kEnglish, "older", "", {{"o", "O"}});
  const std::string old = VocabBytes(kEnglish, "old", "", {{"a", "A"}});
  const Entries e = {{"n", "N"}};
  WriteFileBytes("LEKTION1.WFK", old);
  WriteFileBytes("LEKTION1.BAK", older);
  SetList(e);
  Remark1 = "new";
  CurrentLanguage = Language::kEnglish;
  CurrentFileName = "LEKTION1.WFK";
  // Static, so that the hook below can reach it without a capture.
  static std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>
      synced;  // (name, backup) at each sync
  // A static keeps its contents if the test is repeated within one process.
  synced.clear();
  // Looks at both files at the moment of each directory sync and returns 0, so the save goes on
  // undisturbed.
  SetFileFaultHook([](FileOp op, std::string_view) {
    if (op == FileOp::SyncDir) synced.emplace_back(ReadFileBytes("LEKTION1.WFK"), ReadFileBytes("LEKTION1.BAK"));
    return 0;
  });
  SaveVocabFile();
  // Taken out before the checks, since a failing ASSERT would return from the test and leave the
  // hook in place for later ones.
  SetFileFaultHook(nullptr);
  // The first sync must see the old version under both names, the second the new one with the old
  // as its backup. The count is asserted because both elements are read below.
  ASSERT_EQ(synced.size(), 2u);
  EXPECT_EQ(synced[0].first, old);
  EXPECT_EQ(synced[0].second, old);
  EXPECT_EQ(synced[1].first, VocabBytes(kEnglish, "new", "", e));
  EXPECT_EQ(synced[1].second, old);
}

TEST_F(VocabFileTest, WriteProtectedDiskIsReportedUntilTheProtectionIsRemoved) {
  RetryHost host;
  const std::string old = VocabBytes(kEnglish, "old", "", {{"a", "A"}});
  WriteFileBytes("LEKTION1.WFK", old);
  SetList({{"n", "N"}});
  CurrentLanguage = Language::kEnglish;
  CurrentFileName = "LEKTION1.WFK";
  FaultPlan plan;
  // Creating the scratch file fails three times, matching the three keys queued below: three
  // dialogs, then the fourth attempt goes through.
  plan.FailWhere([](FileOp op, std::string_view name) { return op == FileOp::Create && IsScratchFileName(name); }, 150,
                 3);
  host.capture_row = 25;
  host.After(3001).Key(' ').After(3001).Key(' ').After(3001).Key(' ');
  // At each of the three waits the lesson is unchanged and no backup exists yet, so nothing is
  // moved before the scratch file could be created.
  host.on_wait = [&] {
    EXPECT_EQ(ReadFileBytes("LEKTION1.WFK"), old);
    EXPECT_EQ(Listing(), std::vector<std::string>{"LEKTION1.WFK"});
  };
  SaveVocabFile();
  EXPECT_EQ(host.dialogs, 3);
  EXPECT_EQ(host.frames, std::vector<std::string>(3, Centred(Cp("Diskette ist schreibgeschützt."))));
  EXPECT_EQ(ReadFileBytes("LEKTION1.WFK"), VocabBytes(kEnglish, "", "", {{"n", "N"}}));
  EXPECT_EQ(ReadFileBytes("LEKTION1.BAK"), old);
}

TEST_F(VocabFileTest, MissingFileIsReportedUntilTheUserPutsItThere) {
  RetryHost host;
  host.capture_row = 25;
  host.After(3001).Key(' ');
  // The file appears under a name in small letters while capitals were asked for, so the retry has
  // to search for the name again and not just reopen the old path.
  host.on_wait = [] { WriteFileBytes("lektion9.wfk", CrLf({kEnglish, "", "", "da", ""})); };
  LoadVocabFile("LEKTION9.WFK");
  EXPECT_EQ(host.dialogs, 1);
  EXPECT_EQ(host.frames[0], Centred(Cp("Dateifehler.")));
  EXPECT_EQ(Remark1.view(), "da");
}

TEST_F(VocabFileTest, DirectoryInPlaceOfTheFileIsAccessDenied) {
  fs::create_directory("ORDNER.WFK");
  RetryHost host;
  host.capture_row = 25;
  host.After(3001).Key(' ');
  // Replaces the directory by a proper file while the dialog waits, so the same call can finish
  // and return true.
  host.on_wait = [] {
    fs::remove("ORDNER.WFK");
    WriteFileBytes("ORDNER.WFK", CrLf({kFrench}));
  };
  EXPECT_TRUE(IsVocabFile("ORDNER.WFK"));
  EXPECT_EQ(host.frames, std::vector<std::string>{Centred(Cp("Dateizugriff verweigert."))});
}

// A real disk-full failure halfway through the file: the file size limit cuts the scratch file.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so files the test itself writes are subject to it until
  // Lift() is called.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that the program can report.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit l = saved_;
    // Only the soft limit is lowered. The hard limit stays, so Lift() can raise the soft one again
    // without special rights.
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  // Called from the wait callback, after the operation and by the destructor; the flag makes each
  // call after the first do nothing. The limit goes back before the signal handler, so the signal
  // is still ignored while the low limit applies.
  void Lift() {
    if (lifted_) return;
    lifted_ = true;
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  ~FileSizeLimit() { Lift(); }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
  bool lifted_ = false;
};

TEST_F(VocabFileTest, WriteFailingHalfwayRepeatsTheWholeFileAndNeverTouchesTheOldOne) {
  RetryHost host;
  const std::string old = VocabBytes(kEnglish, "old", "", {{"a", "A"}});
  WriteFileBytes("LEKTION1.WFK", old);
  Entries e;
  // Ten lines of 13 bytes and thirty of 15 make 580 bytes of entries, against 5 for the single
  // entry of the old file.
  for (int i = 0; i < 40; ++i) e.emplace_back("word" + std::to_string(i), "Wort" + std::to_string(i));
  SetList(e);
  Remark1 = "new";
  CurrentLanguage = Language::kEnglish;
  CurrentFileName = "LEKTION1.WFK";
  const std::string fresh = VocabBytes(kEnglish, "new", "", e);
  ASSERT_GT(fresh.size(), 400u);
  host.capture_row = 25;
  host.After(3001).Key(' ');
  // The heads of both versions are equally long, so the limit falls 155 bytes into the new
  // entries: 130 for the first ten lines, 15 for the eleventh and 10 into the twelfth. The write
  // thus breaks off within a line.
  FileSizeLimit limit(old.size() + 150);
  host.on_wait = [&] {
    EXPECT_EQ(ReadFileBytes("LEKTION1.WFK"), old);
    // The cut scratch file was taken away; the next attempt writes the whole file anew.
    EXPECT_EQ(Listing(), std::vector<std::string>{"LEKTION1.WFK"});
    limit.Lift();  // the user makes room
  };
  SaveVocabFile();
  // Lifts the limit even if the callback never ran, so the checks that follow do not work under
  // it.
  limit.Lift();
  EXPECT_EQ(host.dialogs, 1);
  EXPECT_EQ(host.frames, std::vector<std::string>{Centred(Cp("Fehler beim Schreiben auf Diskette/Festplatte."))});
  EXPECT_EQ(ReadFileBytes("LEKTION1.WFK"), fresh);
  EXPECT_EQ(ReadFileBytes("LEKTION1.BAK"), old);
}

TEST_F(VocabFileTest, AppendRetriesTheFailedLineWithoutLeavingAPartOfIt) {
  RetryHost host;
  Remark1 = "r";
  Entries e;
  for (int i = 0; i < 30; ++i) e.emplace_back("word" + std::to_string(i), "Wort" + std::to_string(i));
  SetList(e);
  WriteVocabHeader("A.WFK", kEnglish);
  host.After(3001).Key(' ');
  // Leaves room for 100 bytes of entries: seven lines of 13 bytes make 91, and the eighth,
  // "word7", is cut after 9. Its retry must first remove those 9 bytes, or the comparison at the
  // end would find them before the repeated line.
  FileSizeLimit limit(VocabBytes(kEnglish, "r", "", {}).size() + 100);
  host.on_wait = [&] { limit.Lift(); };
  AppendVocabEntries("A.WFK");
  limit.Lift();
  EXPECT_EQ(host.dialogs, 1);
  // Compares the whole file, so a repeated line, a lost one or a leftover fragment would all show.
  EXPECT_EQ(ReadFileBytes("A.WFK"), VocabBytes(kEnglish, "r", "", e));
}

}  // namespace
