// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/faults.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/strings.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

// The hour defaults to 10, not midnight, so a check on the start of a day has to pass 0, 0 itself,
// as BoxCountsAndDueDay does for the due date.
Minutes At(int year, int month, int day, int hour = 10, int minute = 0) {
  return MinutesAt(year, month, day, hour, minute);
}

// ---------------------------------------------------------------- the rules

struct Step {
  AnswerOutcome outcome;
  // Counts from 1. Only a first attempt moves an entry up a box; a right answer at attempt 2
  // raises asked alone, while an accepted one at attempt 2 still raises accepted.
  int attempt;
};
constexpr Step R1{AnswerOutcome::Right, 1}, R2{AnswerOutcome::Right, 2};
constexpr Step A1{AnswerOutcome::Accepted, 1}, A2{AnswerOutcome::Accepted, 2};
constexpr Step W1{AnswerOutcome::Wrong, 1}, W2{AnswerOutcome::Wrong, 2};

// One row of the rule table: the answers given to a fresh entry and the state they must leave. The
// counts need not add up to asked: {W1, R2} gives asked 2, right 0, wrong 1, because the late
// right answer is in no other count.
struct RuleCase {
  const char* name;
  std::vector<Step> steps;  // one a day, from 2027-01-04 10:00 on
  int box, asked, right, accepted, wrong;
  // Written in the table as the day of the last step plus the wait of the box reached. Five steps
  // end on the 8th, so box 5 is 8 + 16, the 24th. The waits seen here are 1, 2, 4 and 16 days for
  // boxes 1, 2, 3 and 5.
  int dueDay;  // the day of January 2027 the entry is due after the last step
  bool atOnce = false;  // due from the moment of the last step instead (a wrong word in box 1)
};

class AnswerRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(AnswerRuleTest, BoxCountsAndDueDay) {
  const RuleCase& c = GetParam();
  EntryMemory e;
  // Step i is answered at 10:00 on January 4 + i, so a row with four steps ends on the 7th.
  for (std::size_t i = 0; i < c.steps.size(); ++i)
    ApplyAnswer(e, c.steps[i].outcome, c.steps[i].attempt, At(2027, 1, 4 + static_cast<int>(i), 10));
  EXPECT_EQ(e.box, c.box);
  EXPECT_EQ(e.asked, c.asked);
  EXPECT_EQ(e.right, c.right);
  EXPECT_EQ(e.accepted, c.accepted);
  EXPECT_EQ(e.wrong, c.wrong);
  // A wait counted in days ends at midnight, not 24 hours after the answer: a word answered at
  // 10:00 on the 4th with two days to wait is due on the 6th at 00:00. A word due at once is due
  // from the minute of its last answer.
  Minutes due = c.atOnce ? At(2027, 1, c.dueDay, 10) : At(2027, 1, c.dueDay, 0, 0);
  EXPECT_EQ(DueAt(e), due);
  // Due from the first minute of that day on (or from the last answer on), not a minute before.
  EXPECT_TRUE(IsDue(e, due));
  EXPECT_FALSE(IsDue(e, due - 1));
}

// The rows for {W1, R2} and {R2} differ only in the earlier wrong answer. Both end in box 1, but
// the first stays due at once and the second waits a day, so box 1 alone doesn't decide the due
// time.
const RuleCase kRuleCases[] = {
    {"RightOnceMovesToBoxTwo", {R1}, 2, 1, 1, 0, 0, 4 + 2},
    {"RightFiveTimesStopsAtBoxFive", {R1, R1, R1, R1, R1}, 5, 5, 5, 0, 0, 8 + 16},
    {"WrongGoesBackToBoxOneAndIsDueAtOnce", {R1, R1, R1, W2}, 1, 4, 3, 0, 1, 7, true},
    {"WrongAtOnceIsBoxOneAndDueAtOnce", {W1}, 1, 1, 0, 0, 1, 4, true},
    {"RightOnlyAtTheSecondAttemptAfterAWrongStaysDue", {W1, R2}, 1, 2, 0, 0, 1, 5, true},
    {"RightOnlyAtTheSecondAttemptOfANewWordWaitsADay", {R2}, 1, 1, 0, 0, 0, 4 + 1},
    {"RightAtTheSecondAttemptKeepsTheBox", {R1, R2}, 2, 2, 1, 0, 0, 5 + 2},
    {"AcceptedAtTheFirstAttemptMovesUp", {A1, A1}, 3, 2, 0, 2, 0, 5 + 4},
    {"AcceptedAtTheSecondAttemptKeepsTheBox", {R1, A2}, 2, 2, 1, 1, 0, 5 + 2},
    {"UpAgainAfterAWrongAnswer", {R1, R1, W2, R1}, 2, 4, 3, 0, 1, 7 + 2},
};
// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, AnswerRuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerRule, NeverAskedIsDueAndWeakerOrderIsBoxWrongThenAge) {
  EntryMemory never;
  EXPECT_TRUE(IsDue(never, At(1999, 1, 1)));
  EntryMemory lowBox, moreWrong, older, newer;
  // Each pair below is settled by one key: the lower box first, although moreWrong has three wrong
  // answers; then more wrong answers in the same box; then the older last answer.
  lowBox.box = 1;
  moreWrong.box = older.box = newer.box = 2;
  moreWrong.wrong = 3;
  older.last = At(2027, 1, 1);
  newer.last = At(2027, 1, 3);
  EXPECT_TRUE(Weaker(lowBox, moreWrong));
  EXPECT_TRUE(Weaker(moreWrong, older));
  EXPECT_TRUE(Weaker(older, newer));
  EXPECT_FALSE(Weaker(newer, older));
  // An entry is not weaker than itself. A sort needs such a strict order, and true here would
  // break it.
  EXPECT_FALSE(Weaker(older, older));
}

TEST(AnswerRule, MinutesAndDatesRoundTrip) {
  // The dates sit on the edges of the calendar: minute zero, the leap day of 2000, the first hour
  // of a year's last day, and March 2100, which follows a February without a leap day.
  for (Minutes m : {Minutes{0}, At(2000, 2, 29, 23, 59), At(2027, 12, 31, 0, 1), At(2100, 3, 1, 12, 0)}) {
    DateTime t = DateTimeOf(m);
    EXPECT_EQ(MinutesOf(t), m);
  }
  DateTime t = DateTimeOf(At(2027, 1, 4, 14, 30));
  EXPECT_EQ(t.weekday, 1);  // a Monday
  EXPECT_EQ(At(2027, 3, 1) - At(2027, 2, 28), kMinutesPerDay);
}

// ---------------------------------------------------------------- the file's text

LessonMemory& Sample() {
  // One object serves all calls and is filled anew by each, so a reference from an earlier call
  // sees the reset. A test that changes the sample can't spoil it for the next one.
  static LessonMemory m;
  m = LessonMemory{};
  m.path = "/home/anna/vokabeln/LEKTION1.WFK";
  m.header = "Englische Vokabeln.";
  RunMemory run;
  run.when = At(2027, 1, 3, 17, 5);
  run.direction = kMixedDirection;
  run.passes = 3;
  run.gradeCount = 3;
  // Grades are held in halves: 9, 5 and 2 are written as 4.5, 2.5 and 1.
  run.grades[0] = 9;
  run.grades[1] = 5;
  run.grades[2] = 2;
  AddRun(m, run);
  // The second run reuses the first one's date and direction and differs in kind, passes and grade
  // count.
  run.kind = RunKind::Flashcards;
  run.passes = run.gradeCount = 0;
  AddRun(m, run);
  EntryMemory& dog = m.entries[m.entryCount++];
  dog.foreign = "dog";
  // The word goes in through Cp, while the expected line in ReadsBackWhatItWrote spells it as a
  // plain literal, so the conversion on writing is tested too.
  dog.german = VocabText(Cp("Hund, Rüde"));
  dog.box = 3;
  // Must be at least right + accepted + wrong, here 2 + 1 + 1 = 4; the parser refuses a file where
  // it is less.
  dog.asked = 4;
  dog.right = 2;
  dog.accepted = 1;
  dog.wrong = 1;
  dog.last = At(2027, 1, 3, 17, 6);
  // Never asked, so it keeps its defaults and is written with box 1, zero counts and a dash for
  // the date.
  EntryMemory& odd = m.entries[m.entryCount++];
  odd.foreign = "a\tb\\c";  // a tab and a backslash from a file
  odd.german = VocabText(Cp("né"));
  return m;
}

TEST(MemoryText, ReadsBackWhatItWrote) {
  const LessonMemory& m = Sample();
  std::string text = MemoryText(m);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Wortfalke-Lernstand 1");
  EXPECT_NE(text.find("Vokabel\tdog\tHund, Rüde\t3\t4\t2\t1\t1\t2027-01-03 17:06\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Lauf\t2027-01-03 17:05\tAbfrage\t3\t3\t4.5 2.5 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Vokabel\ta\\tb\\\\c\tné\t1\t0\t0\t0\t0\t-\n"), std::string::npos) << text;
  static LessonMemory back;
  ASSERT_TRUE(ParseMemoryText(text, back));
  // Comparing the two texts covers every field that is written, without a field by field
  // comparison of the structs.
  EXPECT_EQ(MemoryText(back), text);
  EXPECT_EQ(back.entries[1].foreign, m.entries[1].foreign);
  EXPECT_EQ(back.runs[1].kind, RunKind::Flashcards);
}

// One edit that turns the sample's valid text into one the parser must refuse as a whole.
struct DamageCase {
  const char* name;
  std::string from, to;  // the first from in the sample's text becomes to
};

class DamagedMemoryTextTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedMemoryTextTest, IsRefused) {
  std::string text = MemoryText(Sample());
  const DamageCase& c = GetParam();
  std::size_t at = text.find(c.from);
  // Guards against a changed sample or format: without a match there would be no damage to test,
  // and replace would throw.
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, c.from.size(), c.to);
  static LessonMemory back;
  EXPECT_FALSE(ParseMemoryText(text, back)) << text;
}

// Each pattern must first match at the place meant. The date with 17:06 hits the entry for dog
// because the runs are at 17:05. In MoreAnswersThanAskings asked drops to 2 while the answers
// still add up to 4. The row Empty only removes the format line.
const DamageCase kDamage[] = {
    {"OtherFormatLine", "Lernstand 1", "Lernstand 2"},
    {"CutShort", "\t-\n", "\t-"},
    {"UnknownLine", "Kopf\t", "Kofp\t"},
    {"BoxOutOfRange", "\t3\t4\t2", "\t6\t4\t2"},
    {"MoreAnswersThanAskings", "\t3\t4\t2\t1\t1", "\t3\t2\t2\t1\t1"},
    {"AskedWithoutADate", "\t1\t1\t2027-01-03 17:06", "\t1\t1\t-"},
    {"BadDate", "2027-01-03 17:06", "2027-13-03 17:06"},
    {"BadGrade", "4.5 2.5", "4.5 7"},
    {"MissingField", "\tAbfrage\t3\t3\t", "\tAbfrage\t3\t"},
    {"BadEscape", "a\\tb", "a\\qb"},
    {"NotANumber", "\t3\t4\t2", "\t3\tvier\t2"},
    {"Empty", "Wortfalke-Lernstand 1\nLektion", "Lektion"},
};
INSTANTIATE_TEST_SUITE_P(Damage, DamagedMemoryTextTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryText, KeepsTheLatestRunsOnly) {
  static LessonMemory m;
  m = LessonMemory{};
  for (int i = 0; i < kMaxRuns + 5; ++i) {
    RunMemory r;
    // The loop index serves as the date, so the first five runs, 0 to 4, are the ones dropped and
    // the oldest kept is 5.
    r.when = i;
    AddRun(m, r);
  }
  EXPECT_EQ(m.runCount, kMaxRuns);
  EXPECT_EQ(m.runs[0].when, 5);
  EXPECT_EQ(m.runs[kMaxRuns - 1].when, kMaxRuns + 4);
}

TEST(MemoryFile, NameKeepsTheLessonNameAndTellsPathsApart) {
  Str a = MemoryFileName("/home/anna/LEKTION1.WFK");
  Str b = MemoryFileName("/home/ben/LEKTION1.WFK");
  // The 13 characters are the lesson's file name and a dash. What follows has to depend on the
  // directory, since both paths end in the same name.
  EXPECT_EQ(a.view().substr(0, 13), "LEKTION1.WFK-");
  EXPECT_TRUE(a.view().ends_with(".lernstand"));
  EXPECT_NE(a, b);
  EXPECT_EQ(a, MemoryFileName("/home/anna/LEKTION1.WFK"));
  // 250 characters, a dash and the ending .lernstand make 261, over the 255 bytes common file
  // systems allow, so the name has to be shortened.
  EXPECT_LE(MemoryFileName("/" + std::string(250, 'x')).size(), 255u);
}

// ---------------------------------------------------------------- sessions on the disk

class MemorySessionTest : public ::testing::Test {
 protected:
  // Points the program's globals at the scratch directory. The state directory itself is not
  // created here: the first save has to do that, and SwitchedOffRecordsNothing relies on its
  // absence.
  MemorySessionTest() {
    MemoryDirectory = Str(std::string_view((dir.path() / "state/wortfalke").string()));
    CurrentFileName = "L.WFK";
    CurrentLanguage = kEnglish;
    WriteFileBytes("L.WFK", "Englische Vokabeln.\r\n");
    // canonical needs an existing file, so L.WFK is written first. The memory file is named after
    // this full path, not after the relative name in CurrentFileName.
    real = fs::canonical("L.WFK").string();
    host.SetDate(2027, 1, 4, 1, 9, 0);
  }
  void Load(int n, const char* prefix = "w") {
    // Clears first, so a shorter list keeps no entries of a longer one. Entry i is the pair "w<i>"
    // and "Wort <i>", which the tests use to look it up.
    ClearVocabList();
    for (int i = 0; i < n; ++i) {
      VocabList.Foreign[i] = VocabText(std::string_view(prefix + std::to_string(i)));
      VocabList.German[i] = VocabText(std::string_view("Wort " + std::to_string(i)));
    }
  }
  std::string File() const { return (dir.path() / "state/wortfalke" / MemoryFileName(real).view()).string(); }
  LessonMemory& Read() {
    // Shared by all calls: a second Read overwrites what an earlier reference shows. A missing
    // file is parsed as empty text and fails both expectations.
    static LessonMemory m;
    auto bytes = ReadFileBytes(File());
    EXPECT_TRUE(bytes.has_value());
    EXPECT_TRUE(ParseMemoryText(bytes.value_or(""), m));
    return m;
  }

  TestHost host;
  ScratchDir dir;
  std::string real;
};

TEST_F(MemorySessionTest, AnswersOfARunAreSavedAndReadBackNextTime) {
  Load(3);
  OpenLessonMemory();
  NoteAnswer(0, AnswerOutcome::Right, 1);
  NoteAnswer(1, AnswerOutcome::Wrong, 2);
  NotePassGrade(6);
  CloseLessonMemory(RunKind::Quiz, kForeignToGerman);
  LessonMemory& m = Read();
  EXPECT_EQ(m.path, real);
  ASSERT_EQ(m.entryCount, 3);
  EXPECT_EQ(FindEntry(m, "w0", "Wort 0")->box, 2);
  EXPECT_EQ(FindEntry(m, "w1", "Wort 1")->wrong, 1);
  // w2 was not asked but is in the file all the same: the whole list is saved, not just the
  // answered entries.
  EXPECT_EQ(FindEntry(m, "w2", "Wort 2")->asked, 0);
  ASSERT_EQ(m.runCount, 1);
  EXPECT_EQ(m.runs[0].direction, 2);
  EXPECT_EQ(m.runs[0].passes, 1);
  EXPECT_EQ(m.runs[0].when, At(2027, 1, 4, 9, 0));

  // The next run goes on from there, whatever order the list is in.
  std::swap(VocabList.Foreign[0], VocabList.Foreign[2]);
  std::swap(VocabList.German[0], VocabList.German[2]);
  OpenLessonMemory();
  NoteAnswer(2, AnswerOutcome::Right, 1);
  CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
  LessonMemory& again = Read();
  EXPECT_EQ(FindEntry(again, "w0", "Wort 0")->box, 3);
  EXPECT_EQ(FindEntry(again, "w0", "Wort 0")->asked, 2);
  EXPECT_EQ(again.runCount, 2);
  EXPECT_EQ(ScratchFilesIn((dir.path() / "state/wortfalke").string()), std::vector<std::string>{});
}

TEST_F(MemorySessionTest, AnEditedEntryStartsAnewAndARemovedOneIsForgotten) {
  Load(3);
  OpenLessonMemory();
  for (int i = 0; i < 3; ++i) NoteAnswer(i, AnswerOutcome::Right, 1);
  CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
  // The editor changed w1's translation and removed w2.
  VocabList.German[1] = "Wort eins";
  VocabList.Foreign[2].clear();
  VocabList.German[2].clear();
  OpenLessonMemory();
  // An answer is needed for the file to be written at all; a run without one saves nothing, and
  // the old entries would still be there.
  NoteAnswer(0, AnswerOutcome::Right, 1);
  CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
  LessonMemory& m = Read();
  EXPECT_EQ(m.entryCount, 2);
  EXPECT_EQ(FindEntry(m, "w0", "Wort 0")->asked, 2);
  // Asserted because the next line dereferences the result; FindEntry gives null for a pair it
  // doesn't hold.
  ASSERT_NE(FindEntry(m, "w1", "Wort eins"), nullptr);
  EXPECT_EQ(FindEntry(m, "w1", "Wort eins")->asked, 0);
  EXPECT_EQ(FindEntry(m, "w1", "Wort 1"), nullptr);
  EXPECT_EQ(FindEntry(m, "w2", "Wort 2"), nullptr);
}

TEST_F(MemorySessionTest, ARunWithoutAnAnswerLeavesNoFile) {
  Load(3);
  OpenLessonMemory();
  CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(MemorySessionTest, SwitchedOffRecordsNothing) {
  // Must come before OpenLessonMemory. The check then looks at the parent directory, so even an
  // empty state directory would fail the test.
  MemoryDirectory.clear();
  Load(3);
  OpenLessonMemory();
  NoteAnswer(0, AnswerOutcome::Right, 1);
  CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
  EXPECT_FALSE(fs::exists(dir.path() / "state"));
}

TEST_F(MemorySessionTest, ADamagedFileIsSetAsideWithANoticeAndStartedAfresh) {
  Load(2);
  fs::create_directories(dir.path() / "state/wortfalke");
  // The format line and the path are valid, but the entry breaks off after a box number that is
  // out of range.
  WriteFileBytes(File(), "Wortfalke-Lernstand 1\nLektion\t" + real + "\nVokabel\tw0\tWort 0\t9\n");
  // The notice is looked for in the captured frames of this row, so capturing has to start before
  // the call that shows it.
  host.capture_row = 25;
  OpenLessonMemory();
  bool told = false;
  for (const std::string& row : host.frames) told = told || row.find(Cp("war beschädigt")) != std::string::npos;
  EXPECT_TRUE(told);
  EXPECT_EQ(ReadFileBytes(File() + ".beschaedigt").value_or("").substr(0, 21), "Wortfalke-Lernstand 1");
  NoteAnswer(1, AnswerOutcome::Right, 1);
  CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
  EXPECT_EQ(FindEntry(Read(), "w1", "Wort 1")->box, 2);
  // Nothing is salvaged from the damaged file: w0 starts again as never asked.
  EXPECT_EQ(FindEntry(Read(), "w0", "Wort 0")->asked, 0);
}

TEST_F(MemorySessionTest, ASaveThatFailsIsToldAndLeavesTheOldFile) {
  Load(2);
  OpenLessonMemory();
  NoteAnswer(0, AnswerOutcome::Right, 1);
  CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
  std::string before = ReadFileBytes(File()).value_or("");
  // Each step of the save in turn fails: a full disk, a failed sync, a rename refused.
  for (FileOp op : {FileOp::Create, FileOp::Write, FileOp::Sync, FileOp::Rename}) {
    SCOPED_TRACE(static_cast<int>(op));
    FaultPlan plan;
    plan.Fail(op, op == FileOp::Write ? 101 : 5, 1, FaultPlan::kPersistent);
    // Drops the frames of the previous round, whose notice would otherwise count for this one.
    host.frames.clear();
    host.capture_row = 25;
    OpenLessonMemory();
    NoteAnswer(1, AnswerOutcome::Right, 1);
    CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
    // Proves that the save really reached the failing step; otherwise the checks below could pass
    // without a fault.
    EXPECT_GT(plan.failures(), 0);
    bool told = false;
    for (const std::string& row : host.frames)
      told = told || row.find("Lernstand nicht gespeichert") != std::string::npos;
    EXPECT_TRUE(told);
    // The failed save must not touch the file of the last good one, so the answer for w1 is lost
    // and the one for w0 stays.
    EXPECT_EQ(ReadFileBytes(File()), before);
    EXPECT_EQ(ScratchFilesIn((dir.path() / "state/wortfalke").string()), std::vector<std::string>{});
  }
}

TEST_F(MemorySessionTest, AThousandQuizzesOfFiveHundredEntriesKeepTheFileBounded) {
  Load(500);
  std::uintmax_t largest = 0;
  for (int quiz = 0; quiz < 1000; ++quiz) {
    OpenLessonMemory();
    // Each quiz answers 72 entries, shifted by one from quiz to quiz, so over the thousand quizzes
    // every entry is asked 144 times. Every third quiz is all wrong.
    for (int i = 0; i < 500; i += 7)
      NoteAnswer((i + quiz) % 500, quiz % 3 ? AnswerOutcome::Right : AnswerOutcome::Wrong, 1);
    for (int pass = 0; pass < 20; ++pass) NotePassGrade(4);
    CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
    largest = std::max(largest, fs::file_size(File()));
  }
  LessonMemory& m = Read();
  EXPECT_EQ(m.entryCount, 500);
  EXPECT_EQ(m.runCount, kMaxRuns);
  // Every line is bounded: each entry's, with its counts of up to four digits, and each run's.
  EXPECT_LT(largest, 500u * 60 + kMaxRuns * 100 + 200);
}

TEST_F(MemorySessionTest, DueEntriesComeFirstWeakestFirstTheRestKeepsItsOrder) {
  Load(6);
  OpenLessonMemory();
  // w1 and w4 were answered wrong ten days ago, w4 twice; w2 is in box 3, asked yesterday.
  host.SetDate(2026, 12, 25, 5, 10, 0);
  NoteAnswer(1, AnswerOutcome::Wrong, 2);
  NoteAnswer(4, AnswerOutcome::Wrong, 2);
  NoteAnswer(4, AnswerOutcome::Wrong, 2);
  host.SetDate(2027, 1, 3, 0, 10, 0);
  // Two right answers bring w2 to box 3, due four days later on January 7, so it is not due on the
  // 4th.
  NoteAnswer(2, AnswerOutcome::Right, 1);
  NoteAnswer(2, AnswerOutcome::Right, 1);
  CloseLessonMemory(RunKind::Quiz, kGermanToForeign);
  host.SetDate(2027, 1, 4, 1, 10, 0);
  OpenLessonMemory();
  PutDueFirst();
  std::vector<std::string> order;
  for (int i = 0; i < 6; ++i) order.emplace_back(VocabList.Foreign[i].view());
  // Due: w4, w1 (asked and wrong), then w0, w3, w5 (never asked), in that order; w2 is not due.
  EXPECT_EQ(order, (std::vector<std::string>{"w4", "w1", "w0", "w3", "w5", "w2"}));
  // Both halves of an entry must move together: "w4" has to stand beside "Wort 4".
  for (int i = 0; i < 6; ++i) EXPECT_EQ(VocabList.German[i], "Wort " + order[static_cast<std::size_t>(i)].substr(1));

  // Starts from the list already reordered, so each entry's memory must have followed it. The
  // order stays the same, since w2 in box 3 is also the strongest.
  PutWeakestFirst();
  order.clear();
  for (int i = 0; i < 6; ++i) order.emplace_back(VocabList.Foreign[i].view());
  EXPECT_EQ(order, (std::vector<std::string>{"w4", "w1", "w0", "w3", "w5", "w2"}));
}

TEST_F(MemorySessionTest, TheLastLessonIsKeptPerDirectory) {
  Str name;
  EXPECT_FALSE(LastLessonHere(name));
  RememberLessonHere("A.WFK");
  RememberLessonHere("unit3_food_and_drink.wfk");  // a long name is kept whole
  ASSERT_TRUE(LastLessonHere(name));
  EXPECT_EQ(name, "unit3_food_and_drink.wfk");
  RememberLessonHere("B.WFK");
  ASSERT_TRUE(LastLessonHere(name));
  EXPECT_EQ(name, "B.WFK");
  fs::create_directories(dir.path() / "other");
  fs::current_path(dir.path() / "other");
  EXPECT_FALSE(LastLessonHere(name));
  // Remembered for the other directory only; back in the first one the answer must still be B.WFK.
  RememberLessonHere("C.WFK");
  fs::current_path(dir.path());
  ASSERT_TRUE(LastLessonHere(name));
  EXPECT_EQ(name, "B.WFK");
}

}  // namespace
