// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "screen/credits.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace {

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { host.SetPointerLevel(0); }
  static void WriteLesson(const std::string& name, int entries) {
    std::string s = "Englische Vokabeln.\r\nWortfalke\r\n\r\nR1\r\nR2\r\n";
    for (int k = 0; k < entries; ++k)
      s += Cat("w", std::to_string(100 + k),
               "\xFE"
               "g",
               std::to_string(100 + k), "\r\n");
    WriteFileBytes(name, s);
  }
  // One field: what is typed, then the key that ends it. Every field empties the keyboard first.
  TestHost& Field(std::string_view text, std::uint8_t end = 13, bool extended = false) {
    host.After(5).Keys(text);
    return extended ? host.ExtKey(end) : host.Key(end);
  }
  TestHost& Ext(std::uint8_t scan) { return Field("", scan, true); }
  void OpenLesson(const std::string& name, int noticeMs = 0) {
    host.After(5).Keys(name).Key(keys::Enter);  // the file dialog
    if (noticeMs > 0) host.After(noticeMs);  // the notices of the load on row 25
    Field("").After(5).Key(keys::Enter);  // both remark lines
  }
  // Runs the editor; false when it was still waiting for input at the end of the script.
  bool Run() {
    try {
      VocabEditor();
      return true;
    } catch (const HostStopped&) {
      return false;
    }
  }
  bool InForeignField() const { return Screen.cursor_row == 8; }
  bool InTranslationField() const { return Screen.cursor_row == 10; }
  std::string ForeignShown() const { return Trim(host.TextAt(27, 9, 49)); }
  std::string GermanShown() const { return Trim(host.TextAt(27, 11, 49)); }
  std::string Message() const { return Trim(host.Row(25)); }

  ScratchDir scratch_;
  TestHost host;
};

TEST_F(EditorTest, NewLessonIsTidiedSortedFilteredAndSaved) {
  host.After(5).Keys("neu").Key(keys::Enter).After(50).Key('1');  // new name, English
  Field("Lektion 1").After(5);
  Field("Tiere");
  Field("zebra");
  Field("Zebra");
  Field("  house   boat  ");
  Field("Hausboot");
  Field("Apfel");
  Field("Apfel");
  Field("apfel");
  Field("Apfel (klein)");
  Field("house");
  Field("Haus");
  Field("house");
  Field("Haus", 27);
  ASSERT_TRUE(Run()) << host.ScreenDump();
  std::vector<std::string> lines = CrLfLines(ReadFileBytes("NEU.WFK").value_or(""));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Englische Vokabeln.");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Lektion 1");
  EXPECT_EQ(lines[4], "Tiere");
  std::vector<std::string> apples = {lines[5], lines[6]};
  std::sort(apples.begin(), apples.end());
  EXPECT_EQ(apples, (std::vector<std::string>{"Apfel\xFE"
                                              "Apfel",
                                              "apfel\xFE"
                                              "Apfel (klein)"}));
  EXPECT_EQ(lines[7],
            "house\xFE"
            "Haus");
  EXPECT_EQ(lines[8],
            "house boat\xFE"
            "Hausboot");
  EXPECT_EQ(lines[9],
            "zebra\xFE"
            "Zebra");
  EXPECT_EQ(host.Char(1, 1), 0xB0);  // home screen again
  EXPECT_EQ(CurrentLanguage, kNoLanguage);
  EXPECT_EQ(LastKey, keys::NoKey);
  EXPECT_FALSE(std::filesystem::exists("NEU.BAK"));
}

// The save at the end of editing goes through the file-error dialog like every other: a failed
// write of the new version is reported, retried after the key, and leaves the old one whole.
TEST_F(EditorTest, SaveThatFailsOnceIsReportedAndRetried) {
  WriteLesson("ALT.WFK", 2);
  const auto old = ReadFileBytes("ALT.WFK");
  FaultPlan plan;
  plan.Fail(FileOp::Write, 101);
  OpenLesson("ALT");
  Field("neu");
  Field("new", 27);
  host.capture_row = 25;
  host.After(3001).Key(' ');
  ASSERT_TRUE(Run()) << host.ScreenDump();
  EXPECT_EQ(plan.failures(), 1);
  EXPECT_NE(
      std::find(host.frames.begin(), host.frames.end(), Centred(Cp("Fehler beim Schreiben auf Diskette/Festplatte."))),
      host.frames.end());
  std::vector<std::string> lines = CrLfLines(ReadFileBytes("ALT.WFK").value_or(""));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5],
            "w100neu\xFE"
            "g100new");  // typed behind the first entry's texts
  EXPECT_EQ(lines[6],
            "w101\xFE"
            "g101");
  EXPECT_EQ(ReadFileBytes("ALT.BAK"), old);
  EXPECT_EQ(ScratchFilesIn("."), std::vector<std::string>{});
}

TEST_F(EditorTest, RemarksComeFirstAndEscMovesToTheSecond) {
  host.After(5).Keys("neu").Key(keys::Enter).After(50).Key('1');
  Field("eins", 27);
  Field("zwei");
  ASSERT_FALSE(Run());
  EXPECT_TRUE(InForeignField());
  EXPECT_EQ(Message(), Cp("Tippe die 1. englische Vokabel ein und drücke dann [ENTER]."));
  EXPECT_EQ(Remark1, "eins");
  EXPECT_EQ(Remark2, "zwei");
}

// Where each key leads from a given field and slot, in a lesson of 30 entries.
TEST_F(EditorTest, KeyRulesOfBothFields) {
  struct Case {
    bool fromForeign;
    int slot;
    std::uint8_t key;
    bool extended;
    bool toForeign;
    int toSlot;
  } cases[] = {
      {false, 1, 81, true, true, 12},  // PgDn in a translation
      {true, 1, 81, true, false, 11},  // PgDn in a foreign word
      {true, 12, 73, true, false, 2},  // PgUp in a foreign word
      {false, 12, 73, true, true, 2},  // PgUp in a translation
      {true, 4, 72, true, false, 3},  // Up in a foreign word
      {false, 5, 72, true, true, 5},  // Up in a translation
      {false, 29, 80, true, false, 29},  // Down in the last translation stays there
      {false, 3, 80, true, true, 4},  // Down in a translation
      {true, 3, 27, false, false, 3},  // Esc in a foreign word goes on to its translation
      {true, 6, 80, true, false, 6},  // Down in a foreign word
      {false, 0, 73, true, true, 0},  // PgUp in the first translation
      {false, 5, 73, true, true, 5},  // PgUp in a translation below slot 10: its own foreign word
      {true, 5, 73, true, false, 5},  // PgUp in a foreign word below slot 10
      {true, 25, 81, true, false, 25},  // PgDn in a foreign word with no entry 10 further on
      {false, 25, 81, true, true, 26},  // PgDn in a translation with no entry 10 further on: as Down
      // PgDn in the translation of slot 19: entry 30 is empty, so the translation of slot 29,
      // with the foreign word of slot 29 beside it.
      {false, 19, 81, true, false, 29},
      {true, 7, 13, false, false, 7},  // Enter in a foreign word
      {false, 7, 13, false, true, 8},  // Enter in a translation
  };
  for (const auto& c : cases) {
    TestHost h;
    h.SetPointerLevel(0);
    WriteLesson("L30.WFK", 30);
    h.After(5).Keys("L30").Key(keys::Enter);
    auto field = [&](std::uint8_t end, bool ext) {
      h.After(5);
      if (ext)
        h.ExtKey(end);
      else
        h.Key(end);
    };
    field(13, false);
    field(13, false);
    for (int k = 0; k < c.slot; ++k) {
      field(13, false);
      field(13, false);
    }
    if (!c.fromForeign) field(13, false);
    field(c.key, c.extended);
    EXPECT_FALSE(Run());
    int number = c.toSlot + 1;
    std::string label = "slot " + std::to_string(c.slot) + " key " + std::to_string(c.key);
    if (c.toForeign) {
      EXPECT_TRUE(InForeignField()) << label;
      EXPECT_EQ(Message(),
                Cp("Tippe die " + std::to_string(number) + ". englische Vokabel ein und drücke dann [ENTER]."))
          << label;
    } else {
      EXPECT_TRUE(InTranslationField()) << label;
    }
    EXPECT_EQ(ForeignShown(), Cat("w", std::to_string(100 + c.toSlot))) << label;
    EXPECT_EQ(GermanShown(), Cat("g", std::to_string(100 + c.toSlot))) << label;
    std::filesystem::remove("L30.WFK");
  }
}

TEST_F(EditorTest, UpInTheFirstForeignWordReturnsToTheRemarks) {
  WriteLesson("L5.WFK", 5);
  OpenLesson("L5");
  Ext(72);
  EXPECT_FALSE(Run());
  EXPECT_EQ(host.TextAt(26, 7, 32), " INFORMATIONEN ZUR VOKABELDATEI ");
  EXPECT_EQ(Trim(host.TextAt(18, 9, 58)), "R1");
}

TEST_F(EditorTest, AnEntryEmptiedOnBothSidesIsRemoved) {
  WriteLesson("L5.WFK", 5);
  OpenLesson("L5");
  Field("");
  Field("");
  Field("");
  Field("");
  // Slot 2 emptied on both sides; Enter does not end an empty field, Down does.
  Field("\b\b\b\b", 80, true);
  Field("\b\b\b\b", 80, true);
  Field("", 27);
  Field("", 27);  // Down led to the foreign word of w104, which moved up
  host.capture_row = 25;
  ASSERT_TRUE(Run());
  for (const auto& f : host.frames) EXPECT_EQ(Trim(f).find(Cp("unvollständige")), std::string::npos);
  std::vector<std::string> lines = CrLfLines(ReadFileBytes("L5.WFK").value_or(""));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[6],
            "w101\xFE"
            "g101");
  EXPECT_EQ(lines[7],
            "w103\xFE"
            "g103");
  EXPECT_EQ(lines[8],
            "w104\xFE"
            "g104");
  EXPECT_EQ(CrLfLines(ReadFileBytes("L5.BAK").value_or("")).size(), 10u);
}

TEST_F(EditorTest, HalfEmptyEntriesAreDroppedWithANoticeAndTheRestIsKept) {
  WriteLesson("L5.WFK", 5);
  OpenLesson("L5");
  Field("");
  Field("");
  Field("\b\b\b\b", 80, true);
  Field("", 27);  // slot 1 keeps only its translation
  host.capture_row = 25;
  ASSERT_TRUE(Run());
  std::vector<std::string> lines = CrLfLines(ReadFileBytes("L5.WFK").value_or(""));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[5],
            "w100\xFE"
            "g100");
  EXPECT_EQ(lines[6],
            "w102\xFE"
            "g102");
  EXPECT_EQ(lines[8],
            "w104\xFE"
            "g104");
  bool notice = false;
  for (const auto& f : host.frames) notice |= Trim(f) == Cp("Hinweis: 1 unvollständige Vokabel(n) nicht gespeichert.");
  EXPECT_TRUE(notice);
}

// Lines without the separator load as half-empty entries. Read so and left untouched, they are
// no typing of the user's: the save keeps them as they were read, and says so.
TEST_F(EditorTest, ALessonOfOnlyIncompleteEntriesKeepsThemAsRead) {
  const std::string before = "Englische Vokabeln.\r\nWortfalke\r\n\r\nR1\r\nR2\r\napple\tApfel\r\npear\tBirne\r\n";
  WriteFileBytes("HALB.WFK", before);
  OpenLesson("HALB", 3001);
  Field("");
  Field("", 27);
  host.capture_row = 25;
  ASSERT_TRUE(Run()) << host.ScreenDump();
  std::vector<std::string> lines = CrLfLines(ReadFileBytes("HALB.WFK").value_or("(deleted)"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Englische Vokabeln.");
  EXPECT_EQ(lines[3], "R1");
  EXPECT_EQ(lines[5], "apple\tApfel");
  EXPECT_EQ(lines[6], "pear\tBirne");
  EXPECT_EQ(ReadFileBytes("HALB.BAK").value_or(""), before);
  bool notice = false;
  for (const auto& f : host.frames)
    notice |= Trim(f) == Cp("Hinweis: 2 Vokabel(n) mit leerer Seite unverändert gespeichert.");
  EXPECT_TRUE(notice);
}

// A read half-empty entry the user changes is the user's own again: left incomplete, it goes.
TEST_F(EditorTest, AReadIncompleteEntryTheUserChangedIsDropped) {
  WriteFileBytes("HALB.WFK", "Englische Vokabeln.\r\nWortfalke\r\n\r\nR1\r\nR2\r\napple\r\npear\r\n");
  OpenLesson("HALB", 3001);
  Field("s");  // apples: changed, translation still empty
  Field("", 27);
  host.capture_row = 25;
  ASSERT_TRUE(Run()) << host.ScreenDump();
  std::vector<std::string> lines = CrLfLines(ReadFileBytes("HALB.WFK").value_or("(deleted)"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5], "pear");
  bool dropped = false, kept = false;
  for (const auto& f : host.frames) {
    dropped |= Trim(f) == Cp("Hinweis: 1 unvollständige Vokabel(n) nicht gespeichert.");
    kept |= Trim(f) == Cp("Hinweis: 1 Vokabel(n) mit leerer Seite unverändert gespeichert.");
  }
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(kept);
}

TEST_F(EditorTest, CtrlF10InAForeignWordKeepsThatFieldsText) {
  WriteLesson("L5.WFK", 5);
  OpenLesson("L5");
  Field("");
  Field("");
  Field("");
  Field("");
  Ext(103);  // in the foreign word of slot 2
  EXPECT_FALSE(Run());
  EXPECT_TRUE(InTranslationField());
  EXPECT_EQ(VocabList.Foreign[2], "w102");
  for (int k = 0; k < kVocabSlots; ++k) {
    EXPECT_TRUE(VocabList.German[k].empty()) << k;
    if (k != 2) {
      EXPECT_TRUE(VocabList.Foreign[k].empty()) << k;
    }
  }
}

TEST_F(EditorTest, CtrlF10InATranslationDeletesTheFileAndKeepsItsBackup) {
  WriteLesson("L5.WFK", 5);
  std::string before = ReadFileBytes("L5.WFK").value_or("");
  OpenLesson("L5");
  Field("");
  Ext(103);
  host.capture_row = 25;
  ASSERT_TRUE(Run());
  EXPECT_FALSE(std::filesystem::exists("L5.WFK"));
  EXPECT_EQ(ReadFileBytes("L5.BAK").value_or(""), before);
  for (const auto& f : host.frames) EXPECT_EQ(Trim(f).find(Cp("unvollständige")), std::string::npos);
}

// A translation emptied first and then its foreign word, left upwards: the empty slot stays in
// the middle of the list, and the entries behind it must not be lost.
TEST_F(EditorTest, AnEntryEmptiedFromItsForeignWordDoesNotCutTheListOff) {
  WriteLesson("L5.WFK", 5);
  OpenLesson("L5");
  Field("");
  Field("");
  Field("");
  Field("");
  Field("");  // foreign word of slot 2
  Field("\b\b\b\b", 72, true);  // its translation emptied, Up
  Field("\b\b\b\b", 72, true);  // its foreign word emptied, Up: translation of slot 1
  Field("", 27);
  host.capture_row = 25;
  ASSERT_TRUE(Run());
  for (const auto& f : host.frames) EXPECT_EQ(Trim(f).find(Cp("unvollständige")), std::string::npos);
  std::vector<std::string> lines = CrLfLines(ReadFileBytes("L5.WFK").value_or(""));
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[5],
            "w100\xFE"
            "g100");
  EXPECT_EQ(lines[6],
            "w101\xFE"
            "g101");
  EXPECT_EQ(lines[7],
            "w103\xFE"
            "g103");
  EXPECT_EQ(lines[8],
            "w104\xFE"
            "g104");
}

// Ctrl-F10 in the foreign word of slot 3 keeps that word in slot 3; what is typed from there on
// is saved although slots 0-2 are empty.
TEST_F(EditorTest, EntriesTypedAfterCtrlF10InAForeignWordAreSaved) {
  WriteLesson("L5.WFK", 5);
  OpenLesson("L5");
  for (int k = 0; k < 3; ++k) {
    Field("");
    Field("");
  }
  Ext(103);
  Field("Neu");
  Field("x");
  Field("X", 27);
  host.capture_row = 25;
  ASSERT_TRUE(Run());
  for (const auto& f : host.frames) EXPECT_EQ(Trim(f).find(Cp("unvollständige")), std::string::npos);
  std::vector<std::string> lines = CrLfLines(ReadFileBytes("L5.WFK").value_or(""));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5],
            "w103\xFE"
            "Neu");
  EXPECT_EQ(lines[6],
            "x\xFE"
            "X");
  EXPECT_EQ(CrLfLines(ReadFileBytes("L5.BAK").value_or("")).size(), 10u);
}

// After Ctrl-F10 in the foreign word of slot 3 the user goes up into the emptied slot 2 and leaves
// it with Down: slot 2 goes, the kept word moves up into it and its translation is edited.
class CtrlF10SlotTest : public EditorTest {
 protected:
  void Script() {
    WriteLesson("L5.WFK", 5);
    OpenLesson("L5");
    for (int k = 0; k < 3; ++k) {
      Field("");
      Field("");
    }
    Ext(103);  // foreign word of slot 3: on to its translation
    Ext(72);  // Up: its foreign word
    Ext(72);  // Up: the translation of slot 2, empty on both sides
    Ext(80);  // Down: slot 2 is removed, its translation is edited again
  }
};

TEST_F(CtrlF10SlotTest, TheFieldsShowTheEntryThatMovedUp) {
  Script();
  ASSERT_FALSE(Run());
  EXPECT_TRUE(InTranslationField());
  EXPECT_EQ(VocabList.Foreign[2], "w103");
  EXPECT_EQ(ForeignShown(), "w103");  // the entry whose translation is edited now
}

TEST_F(CtrlF10SlotTest, TheKeptSlotIsNoIncompleteEntry) {
  Script();
  Field("", 27);
  host.capture_row = 25;
  ASSERT_TRUE(Run());
  for (const auto& f : host.frames) EXPECT_EQ(Trim(f).find(Cp("unvollständige")), std::string::npos);
  // No foreign word was left in an entry: the file is deleted, its backup stays.
  EXPECT_FALSE(std::filesystem::exists("L5.WFK"));
  EXPECT_TRUE(std::filesystem::exists("L5.BAK"));
}

// The translation of entry 500 ends the editing, and so does PgDn from the translation of
// entry 490 when entry 500 has a foreign word.
TEST_F(EditorTest, EditingEndsBehindEntry500) {
  for (bool page : {false, true}) {
    SCOPED_TRACE(page ? "PgDn from 490" : "Enter in 500");
    TestHost h;
    h.SetPointerLevel(0);
    WriteLesson("FULL.WFK", 501);
    h.After(5).Keys("FULL").Key(keys::Enter);
    h.After(5).Key(keys::Enter).After(5).Key(keys::Enter);
    int slots = page ? 490 : 500;
    for (int k = 0; k < slots; ++k) h.After(5).Key(keys::Enter).After(5).Key(keys::Enter);
    h.After(5).Key(keys::Enter);  // foreign word of the last slot reached
    if (page)
      h.After(5).ExtKey(keys::PgDn);
    else
      h.After(5).Key(keys::Enter);
    ASSERT_TRUE(Run());
    std::vector<std::string> lines = CrLfLines(ReadFileBytes("FULL.WFK").value_or(""));
    ASSERT_EQ(lines.size(), 506u);
    EXPECT_EQ(lines[505],
              "w600\xFE"
              "g600");
    std::filesystem::remove("FULL.WFK");
    std::filesystem::remove("FULL.BAK");
  }
}

TEST_F(EditorTest, RemarkFieldMoves) {
  WriteLesson("L5.WFK", 5);
  host.After(5).Keys("L5").Key(keys::Enter);
  Field("\b\b  eins  ", 80, true);  // Down in the first: to the second, blanks stripped
  Field("\b\bzwei   drei ", 72, true);  // Up in the second: back to the first, inner blanks kept
  Field("", 72, true);  // Up in the first stays there
  Field("", 27);  // Esc in the first: to the second
  Field("", 27);  // Esc in the second: back to the first
  Field("");  // Enter in the first
  Field("", 80, true);  // Down in the second ends the remarks
  ASSERT_FALSE(Run());
  EXPECT_TRUE(InForeignField());
  EXPECT_EQ(Remark1, "eins");
  EXPECT_EQ(Remark2, "zwei   drei");
  EXPECT_EQ(ForeignShown(), "w100");
}

TEST_F(EditorTest, TidyingTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  house   boat  ", "house boat"},
      {"a         b", "a  b"},  // nine blanks keep two after three halving passes
      {"a        b", "a b"},  // eight become one
      {"   ", ""},
      {"x", "x"},
  };
  for (const auto& c : cases) {
    VocabText t(c.in);
    TidyText(t);
    EXPECT_EQ(t, std::string_view(c.out)) << "[" << c.in << "]";
  }
}

TEST_F(EditorTest, SortFoldsOnlyTheFirstLetter) {
  ClearVocabList();
  const char* words[] = {"zebra", "Apfel", "aBc", "Abc", "apfel", "Zebra", "\x84rger", "1x"};
  for (int k = 0; k < 8; ++k) {
    VocabList.Foreign[k] = words[k];
    VocabList.German[k] = VocabText(std::string("g") + std::to_string(k));
  }
  SortVocabList(0, 7);
  std::vector<std::string> got;
  for (int k = 0; k < 8; ++k) got.emplace_back(VocabList.Foreign[k].view());
  EXPECT_EQ(got[0], "1x");
  EXPECT_EQ(got[1], "aBc");
  EXPECT_EQ(got[2], "Abc");
  std::vector<std::string> apples = {got[3], got[4]}, zebras = {got[5], got[6]};
  std::sort(apples.begin(), apples.end());
  std::sort(zebras.begin(), zebras.end());
  EXPECT_EQ(apples, (std::vector<std::string>{"Apfel", "apfel"}));
  EXPECT_EQ(zebras, (std::vector<std::string>{"Zebra", "zebra"}));
  EXPECT_EQ(got[7], "\x84rger");  // umlauts after Z
  for (int k = 0; k < 8; ++k)  // both columns moved together
    EXPECT_EQ(VocabList.German[k].view().substr(1), std::to_string(std::find(words, words + 8, got[k]) - words));
  EXPECT_EQ(host.TextAt(24, 3, 31), " Vokabelliste wird sortiert... ");
}

TEST_F(EditorTest, DuplicateFilterComparesNeighboursOnly) {
  ClearVocabList();
  const char* entries[][2] = {{"cat", "Katze"},  {"cat", "Katze"}, {"cat", "Katze"}, {"dog", "Hund"},
                              {"dog", "Hündin"}, {"dog", "Hund"},  {"Dog", "Hund"}};
  for (int k = 0; k < 7; ++k) {
    VocabList.Foreign[k] = entries[k][0];
    VocabList.German[k] = entries[k][1];
  }
  FilterDuplicates();
  ASSERT_EQ(VocabCount(), 5);
  EXPECT_EQ(VocabList.Foreign[0], "cat");
  EXPECT_EQ(VocabList.Foreign[1], "dog");
  EXPECT_EQ(VocabList.German[3], "Hund");
  EXPECT_EQ(VocabList.Foreign[4], "Dog");
  EXPECT_EQ(host.Char(24, 3), 0xB0);
}

}  // namespace
