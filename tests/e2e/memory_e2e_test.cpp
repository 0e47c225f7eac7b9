// SPDX-License-Identifier: GPL-3.0-or-later
// The memory of lessons as a pupil meets it: quizzes in the real program, then `wfalk --lernstand`
// and `--neue-lektion` without a terminal, and the next quiz with the due entries first.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "support/files.h"
#include "support/strings.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Columns a line of UTF-8 text takes on a terminal: one per character.
std::size_t Columns(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Six animals; the pupil never knows the first five.
const std::vector<std::pair<std::string, std::string>> kWords = {{"badger", "Dachs"},     {"beaver", "Biber"},
                                                                 {"ferret", "Frettchen"}, {"otter", "Otter"},
                                                                 {"weasel", "Wiesel"},    {"dog", "Hund"}};
const std::set<std::string> kHard = {"badger", "beaver", "ferret", "otter", "weasel"};

std::string LessonText(const std::vector<std::pair<std::string, std::string>>& words) {
  std::string s = "Englische Vokabeln.\r\nWortfalke\r\n\r\nTiere\r\n\r\n";
  for (const auto& [f, g] : words) s += f + "\xFE" + g + "\r\n";
  return s;
}

class MemoryE2ETest : public ::testing::Test {
 protected:
  MemoryE2ETest() {
    fs::create_directories(config.path() + "/wortfalke");
    lessons.Write("TIERE.WFK", LessonText(kWords));
  }
  Options With(const std::string& settings = "") {
    WriteFileBytes(config.path() + "/wortfalke/wfalk.conf", settings);
    Options o;
    o.cwd = lessons.path();
    o.env = {{"XDG_STATE_HOME", state.path()}, {"XDG_CONFIG_HOME", config.path()}};
    return o;
  }
  Captured Batch(std::vector<std::string> args, const std::string& settings = "") {
    Options o = With(settings);
    o.args = std::move(args);
    return RunWithoutTerminal(o);
  }
  std::vector<std::string> MemoryFiles() const {
    std::vector<std::string> names;
    if (fs::exists(state.path() + "/wortfalke"))
      for (const auto& e : fs::directory_iterator(state.path() + "/wortfalke")) names.push_back(e.path().filename());
    return names;
  }

  // One quiz of TIERE.WFK, English shown: the hard words answered with nothing, the others right;
  // the quiz is left at the first result screen. Returns the words in the order asked.
  std::vector<std::string> QuizOnce(const std::string& settings = "") {
    std::vector<std::string> asked;
    Terminal t(With(settings));
    EXPECT_TRUE(ReachMainMenu(t));
    t.Send("2");
    EXPECT_TRUE(WaitForFileDialog(t));
    t.Send("TIERE\r");
    EXPECT_TRUE(ChooseInQuizMenu(t, '2', '2'));
    std::map<std::string, std::string> german(kWords.begin(), kWords.end());
    for (std::size_t n = 0; n < kWords.size(); ++n) {
      std::string word;
      auto r = t.WaitUntil(
          [&] {
            word = Trim(t.Text(27, 9, 49));
            return german.count(word) != 0 && std::find(asked.begin(), asked.end(), word) == asked.end() &&
                   t.CursorVisible() && t.CursorRow() == 11 && t.CursorCol() == 27;
          },
          "the next word asked");
      if (!r) {
        ADD_FAILURE() << r.message();
        return asked;
      }
      asked.push_back(word);
      if (kHard.count(word)) {
        t.Send("\r");
        EXPECT_TRUE(t.WaitForText(4, 4, "Drücke bitte eine beliebige Taste..."));
        t.Send(" ");
      } else {
        t.Send(german[word] + "\r");
      }
    }
    EXPECT_TRUE(t.WaitForText(25, 2, " ABFRAGE-BEWERTUNG/STATISTIK "));
    t.Send(key::kEsc);
    EXPECT_TRUE(WaitForMainMenu(t));
    t.Send("6j");
    EXPECT_TRUE(t.ExitsWith(1));
    return asked;
  }

  TempDir lessons, state, config;
};

TEST_F(MemoryE2ETest, ThreeQuizzesThenTheReportTheWeakLessonAndTheDueWordsFirst) {
  const std::string lesson = LessonText(kWords);
  for (int quiz = 0; quiz < 3; ++quiz) ASSERT_EQ(QuizOnce().size(), kWords.size());
  // The only new file is the memory; the lesson is untouched.
  EXPECT_EQ(lessons.Read("TIERE.WFK"), lesson);
  std::vector<std::string> here;
  for (const auto& e : fs::directory_iterator(lessons.path())) here.push_back(e.path().filename());
  EXPECT_EQ(here, std::vector<std::string>{"TIERE.WFK"});
  ASSERT_EQ(MemoryFiles().size(), 1u);
  EXPECT_EQ(MemoryFiles()[0].rfind("TIERE.WFK-", 0), 0u);

  // The five words always missed come first, each asked three times and wrong three times.
  Captured report = Batch({"--lernstand", "TIERE"});
  ASSERT_TRUE(report.status && report.status->code == 0) << report.err;
  std::istringstream lines(report.out);
  std::vector<std::string> entries;
  bool table = false;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(Columns(line), 80u) << line;
    if (table) entries.push_back(line);
    table = table || line.find("Fach gefr. richt.") != std::string::npos;
  }
  ASSERT_EQ(entries.size(), 6u) << report.out;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(entries[i].substr(0, 32), "     1     3      0    0      3 ") << entries[i];
    EXPECT_EQ(kHard.count(entries[i].substr(50, entries[i].find(" = ") - 50)), 1u) << entries[i];
  }
  EXPECT_EQ(entries[5].substr(0, 32), "     4     3      3    0      0 ") << entries[5];
  EXPECT_NE(entries[5].find("dog = Hund"), std::string::npos);
  EXPECT_NE(report.out.find(" Abfrage      Englisch → Deutsch     Noten 5\n"), std::string::npos) << report.out;

  // A lesson of exactly those five, sorted, in the source's language, saying where it came from.
  Captured made = Batch({"--lernstand", "TIERE.WFK", "--neue-lektion", "SCHWER.WFK", "--anzahl", "5"});
  ASSERT_TRUE(made.status && made.status->code == 0) << made.err;
  EXPECT_EQ(made.out, "5 Vokabel(n) nach " + lessons.path() + "/SCHWER.WFK geschrieben.\n");
  std::vector<std::string> hard = CrLfLines(lessons.Read("SCHWER.WFK").value_or(""));
  ASSERT_EQ(hard.size(), 10u);
  EXPECT_EQ(hard[0], "Englische Vokabeln.");
  EXPECT_EQ(hard[3],
            "Die schw\x84"
            "chsten Vokabeln aus TIERE.WFK");
  EXPECT_EQ(hard[4].rfind("zusammengestellt am ", 0), 0u) << hard[4];
  EXPECT_EQ(std::vector<std::string>(hard.begin() + 5, hard.end()), (std::vector<std::string>{"badger\xFE"
                                                                                              "Dachs",
                                                                                              "beaver\xFE"
                                                                                              "Biber",
                                                                                              "ferret\xFE"
                                                                                              "Frettchen",
                                                                                              "otter\xFE"
                                                                                              "Otter",
                                                                                              "weasel\xFE"
                                                                                              "Wiesel"}));
  // It is not made twice by mistake.
  Captured again = Batch({"--lernstand", "TIERE.WFK", "--neue-lektion", "SCHWER.WFK"});
  ASSERT_TRUE(again.status);
  EXPECT_EQ(again.status->code, 2);
  EXPECT_NE(again.err.find("SCHWER.WFK gibt es schon; --ersetzen ersetzt es"), std::string::npos) << again.err;
  EXPECT_EQ(CrLfLines(lessons.Read("SCHWER.WFK").value_or("")), hard);

  // The same day, with the due entries first, the next quiz asks those five before the known one.
  std::vector<std::string> sameDay = QuizOnce("reihenfolge = faellig\n");
  ASSERT_EQ(sameDay.size(), 6u);
  EXPECT_EQ(std::set<std::string>(sameDay.begin(), sameDay.begin() + 5), kHard);
  EXPECT_EQ(sameDay[5], "dog");

  // A day later as well.
  std::string file = state.path() + "/wortfalke/" + MemoryFiles()[0];
  std::string memory = ReadFileBytes(file).value_or("");
  for (std::size_t at = memory.find("\t20"); at != std::string::npos; at = memory.find("\t20", at + 1)) {
    std::string day = memory.substr(at + 9, 2);  // \tYYYY-MM-DD: moved back by one day, far from a month's end
    if (day == "01")
      memory.replace(at + 1, 10, "2020-06-15");
    else
      memory.replace(at + 9, 2, (std::stoi(day) < 11 ? "0" : "") + std::to_string(std::stoi(day) - 1));
  }
  WriteFileBytes(file, memory);
  std::vector<std::string> order = QuizOnce("reihenfolge = faellig\n");
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(std::set<std::string>(order.begin(), order.begin() + 5), kHard);
  EXPECT_EQ(order[5], "dog");

  // The new lesson is one like any other: the flashcards take it.
  Terminal t(With());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("2");
  ASSERT_TRUE(WaitForFileDialog(t));
  t.Send("SCHWER\r");
  ASSERT_TRUE(ChooseInQuizMenu(t, '1', '1'));
  EXPECT_TRUE(t.WaitForText(27, 22, " Noch   5 Vokabel(n) ... "));
}

// The report of a prepared history, as text: German headings, the weakest first, every line
// within 80 columns. Its dates lie far back, so that every entry is due whenever the test runs.
TEST_F(MemoryE2ETest, TheReportOfAPreparedHistoryIsThisText) {
  lessons.Write("ZWEITE.WFK", LessonText({{"cat", "Katze"}}));
  Captured first = Batch({"--lernstand", "TIERE.WFK"});
  ASSERT_TRUE(first.status && first.status->code == 0) << first.err;
  const std::string real = fs::canonical(lessons.path() + "/TIERE.WFK").string();
  // Where the memory of the lesson lies: the report looked for it and found none.
  EXPECT_EQ(first.out, "Lektion " + real +
                           "\n  6 Vokabel(n), davon 0 schon abgefragt, 6 fällig.\n"
                           "  Noch kein Lernstand: die Lektion wurde noch nicht abgefragt.\n");
  EXPECT_EQ(MemoryFiles(), std::vector<std::string>{});

  // The history of a quiz in 2020 and a run of cards; the file's name is the program's own.
  for (int quiz = 0; quiz < 1; ++quiz) QuizOnce();
  ASSERT_EQ(MemoryFiles().size(), 1u);
  std::string file = state.path() + "/wortfalke/" + MemoryFiles()[0];
  WriteFileBytes(file,
                 "Wortfalke-Lernstand 1\n"
                 "Lektion\t" +
                     real +
                     "\n"
                     "Kopf\tEnglische Vokabeln.\n"
                     "Lauf\t2020-03-02 16:45\tAbfrage\t1\t3\t4.5 2.5 1\n"
                     "Lauf\t2020-03-03 08:10\tKarteikarten\t3\t0\t\n"
                     "Vokabel\tdog\tHund\t5\t6\t6\t0\t0\t2020-03-02 16:50\n"
                     "Vokabel\tbadger\tDachs\t1\t4\t1\t1\t2\t2020-03-02 16:47\n"
                     "Vokabel\tbeaver\tBiber\t1\t3\t0\t0\t3\t2020-03-01 09:00\n"
                     "Vokabel\totter\tOtter\t2\t1\t1\t0\t0\t2020-03-02 16:46\n"
                     "Vokabel\tweasel\tWiesel\t1\t3\t0\t0\t3\t2020-03-02 16:48\n"
                     "Vokabel\tmole\tMaulwurf\t1\t3\t0\t0\t3\t2020-03-02 16:48\n");
  Captured report = Batch({"--lernstand"});  // every lesson of the lesson folder
  ASSERT_TRUE(report.status && report.status->code == 0) << report.err;
  const std::string real2 = fs::canonical(lessons.path() + "/ZWEITE.WFK").string();
  EXPECT_EQ(report.out, "Lektion " + real +
                            "\n"
                            "  6 Vokabel(n), davon 5 schon abgefragt, 6 fällig.\n"
                            "\n"
                            "Letzte Läufe (die neuesten zuerst):\n"
                            "  03.03.20 08:10 Karteikarten Deutsch ↔ Englisch\n"
                            "  02.03.20 16:45 Abfrage      Deutsch → Englisch     Noten 4,5 2,5 1\n"
                            "\n"
                            "Vokabeln (die schwächsten zuerst):\n"
                            "  Fach gefr. richt. akz. falsch zuletzt  fällig   Vokabel = Übersetzung\n"
                            "     1     3      0    0      3 01.03.20 jetzt    beaver = Biber\n"
                            "     1     3      0    0      3 02.03.20 jetzt    weasel = Wiesel\n"
                            "     1     4      1    1      2 02.03.20 jetzt    badger = Dachs\n"
                            "     1     0      0    0      0 nie      jetzt    ferret = Frettchen\n"
                            "     2     1      1    0      0 02.03.20 jetzt    otter = Otter\n"
                            "     5     6      6    0      0 02.03.20 jetzt    dog = Hund\n"
                            "\n"
                            "Lektion " +
                            real2 +
                            "\n"
                            "  1 Vokabel(n), davon 0 schon abgefragt, 1 fällig.\n"
                            "  Noch kein Lernstand: die Lektion wurde noch nicht abgefragt.\n");

  // Started elsewhere, a lesson named is looked for in the lesson folder of the settings.
  Options elsewhere = With("lektionen = " + lessons.path() + "\n");
  elsewhere.cwd = config.path();
  elsewhere.args = {"--lernstand", "ZWEITE"};
  Captured found = RunWithoutTerminal(elsewhere);
  ASSERT_TRUE(found.status && found.status->code == 0) << found.err;
  EXPECT_EQ(found.out.substr(0, found.out.find('\n')), "Lektion " + real2);
  elsewhere.args = {"--lernstand", "NIRGENDS"};
  Captured missing = RunWithoutTerminal(elsewhere);
  ASSERT_TRUE(missing.status);
  EXPECT_EQ(missing.status->code, 2);
  EXPECT_EQ(missing.err, "wfalk: NIRGENDS: Datei nicht gefunden.\n");
}

TEST_F(MemoryE2ETest, SwitchedOffNothingIsRememberedAndADamagedMemoryIsSetAside) {
  QuizOnce("lernstand = aus\n");
  EXPECT_EQ(MemoryFiles(), std::vector<std::string>{});
  Captured off = Batch({"--lernstand"}, "lernstand = aus\n");
  ASSERT_TRUE(off.status);
  EXPECT_EQ(off.status->code, 2);
  EXPECT_NE(off.err.find("lernstand = aus"), std::string::npos) << off.err;

  QuizOnce();
  ASSERT_EQ(MemoryFiles().size(), 1u);
  std::string name = MemoryFiles()[0];
  WriteFileBytes(state.path() + "/wortfalke/" + name, "kaputt\n");
  // The quiz runs all the same and starts the memory afresh.
  EXPECT_EQ(QuizOnce().size(), kWords.size());
  std::vector<std::string> files = MemoryFiles();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{name, name + ".beschaedigt"}));
  EXPECT_EQ(ReadFileBytes(state.path() + "/wortfalke/" + name + ".beschaedigt"), "kaputt\n");
}

}  // namespace
}  // namespace e2e
