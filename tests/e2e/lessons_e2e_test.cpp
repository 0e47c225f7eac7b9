// SPDX-License-Identifier: GPL-3.0-or-later
// Lessons from anywhere, with the real binary: a sample lesson in UTF-8 as a text editor saves it,
// a lesson whose lines have no separator, files with long names, and import and export on the
// command line without a terminal.
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// UTF-8 of code page 437 text, converted by the C library as iconv -f CP437 -t UTF-8 would.
std::string Utf8Of(const std::string& cp437) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  std::string out(cp437.size() * 3 + 16, '\0');
  char* src = const_cast<char*>(cp437.data());
  char* dst = out.data();
  std::size_t left = cp437.size(), room = out.size();
  EXPECT_NE(iconv(cd, &src, &left, &dst, &room), static_cast<std::size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

std::string Sample(const std::string& name) {
  return ReadFileBytes(std::string(WFALK_SOURCE_DIR) + "/lessons/" + name).value_or("");
}

std::string Lesson(const std::vector<std::string>& entries) {
  std::string s = "Englische Vokabeln.\r\nWortfalke\r\n\r\nR1\r\nR2\r\n";
  for (const auto& e : entries) s += e + "\r\n";
  return s;
}

class LessonsE2ETest : public ::testing::Test {
 protected:
  TempDir dir;
  Options InDir(std::vector<std::string> args = {}) {
    Options o;
    o.cwd = dir.path();
    o.args = std::move(args);
    return o;
  }
  // Entry 1 with the file chosen by typing its name: both remarks kept, the first foreign word
  // and its translation left with Esc, which saves.
  ::testing::AssertionResult OpenAndLeaveEditor(Terminal& t, const std::string& typed, const std::string& title) {
    t.Send("1");
    if (auto r = WaitForFileDialog(t); !r) return r;
    t.Send(typed + "\r");
    if (auto r = t.WaitForRow(25, "Bitte gib eine Bemerkung zur Vokabeldatei ein"); !r) return r;
    if (auto r = WaitForCursor(t, kAnyColumn, 9); !r) return r;
    t.Send("\r");
    if (auto r = t.WaitForRow(25, "Jetzt bitte das Thema der Lektion"); !r) return r;
    if (auto r = WaitForCursor(t, kAnyColumn, 11); !r) return r;
    t.Send("\r");
    if (auto r = t.WaitForRow(25, "Tippe die 1. "); !r) return r;
    if (auto r = t.WaitForScreen(" EINGABE - " + title + " "); !r) return r;
    if (auto r = WaitForCursor(t, kAnyColumn, 9); !r) return r;
    t.Send(std::string(key::kEsc));
    if (auto r = t.WaitForRow(25, "Gib die deutsche Übersetzung dafür ein."); !r) return r;
    if (auto r = WaitForCursor(t, kAnyColumn, 11); !r) return r;
    t.Send(std::string(key::kEsc));
    return WaitForMainMenu(t);
  }
};

// A UTF-8 copy of a sample lesson: previewed with the right count, quizzed over every entry, and
// still UTF-8 with the same entries after the editor was left with Esc.
TEST_F(LessonsE2ETest, Utf8CopyOfASampleLessonIsPreviewedQuizzedAndStaysUtf8) {
  const std::string original = Sample("E5SCHULE.WFK");
  const int entries = static_cast<int>(CrLfLines(original).size()) - 5;
  const std::string copy = Utf8Of(original);
  dir.Write("SCHULE.WFK", copy);
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("2");
  ASSERT_TRUE(WaitForFileDialog(t));
  ASSERT_EQ(t.Text(3, 2, 7), "SCHULE ");
  t.Click(4, 2, 2);  // the right button previews
  ASSERT_TRUE(t.WaitForText(24, 20, "Englische Vokabeln. (SCHULE.WFK)"));
  ASSERT_TRUE(t.WaitForText(24, 22, std::to_string(entries) + " Vokabel(n)."));
  ASSERT_TRUE(t.WaitUntil([&] { return Trim(t.Text(24, 22, 54)).empty(); }, "the end of the preview"));
  t.Send("schule\r");
  ASSERT_TRUE(ChooseInQuizMenu(t, '2', '2'));
  ASSERT_TRUE(t.WaitForRow(6, " ABFRAGE - SCHULE.WFK "));
  ASSERT_TRUE(t.WaitForText(5, 21, "Es werden " + std::to_string(entries) + " Vokabeln abgefragt."));
  ASSERT_TRUE(WaitForCursor(t, 27, 11));
  t.Send(std::string(key::kEsc));
  ASSERT_TRUE(t.WaitFor([&] { return static_cast<bool>(WaitForMainMenu(t, Millis{300})) || (t.Send(" "), false); }));

  ASSERT_TRUE(OpenAndLeaveEditor(t, "schule", "SCHULE.WFK"));
  const std::string saved = dir.Read("SCHULE.WFK").value_or("");
  // The header and remarks as they were, the same entries (the editor sorts them), all in UTF-8.
  std::vector<std::string> savedLines = CrLfLines(saved), copyLines = CrLfLines(copy);
  ASSERT_EQ(savedLines.size(), copyLines.size());
  for (std::size_t n : {0, 2, 3, 4}) EXPECT_EQ(savedLines[n], copyLines[n]) << "line " << n + 1;
  std::sort(savedLines.begin() + 5, savedLines.end());
  std::sort(copyLines.begin() + 5, copyLines.end());
  EXPECT_EQ(std::vector<std::string>(savedLines.begin() + 5, savedLines.end()),
            std::vector<std::string>(copyLines.begin() + 5, copyLines.end()));
  EXPECT_NE(saved.find("pupil■Schüler, Schülerin\r\n"), std::string::npos);
  EXPECT_EQ(dir.Read("SCHULE.BAK"), copy);
}

// Lines without a separator load as half-empty entries: left untouched with Esc, the lesson is
// saved with every one of them as it was read, and a notice says so.
TEST_F(LessonsE2ETest, HalfEmptyLessonIsSavedNeverDeleted) {
  const std::string before = Lesson({"apple Apfel", "pear Birne", "plum Pflaume"});
  dir.Write("HALB.WFK", before);
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Watch(25);
  ASSERT_TRUE(OpenAndLeaveEditor(t, "halb", "HALB.WFK"));
  const auto& history = t.History(25);
  EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const std::string& row) {
    return row.find("Hinweis: 3 Vokabel(n) mit leerer Seite unverändert gespeichert.") != std::string::npos;
  }));
  auto saved = dir.Read("HALB.WFK");
  ASSERT_TRUE(saved.has_value()) << "the lesson was deleted";
  std::vector<std::string> lines = CrLfLines(*saved);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
            (std::vector<std::string>{"apple Apfel", "pear Birne", "plum Pflaume"}));
  EXPECT_EQ(dir.Read("HALB.BAK"), before);
}

// A UTF-8 lesson of 43 entries to which another editor added one word in Latin-1: every entry is
// previewed, quizzed, kept by the editor and exported, the lesson stays UTF-8, and the byte that
// was read as Windows-1252 is told.
TEST_F(LessonsE2ETest, AUtf8LessonWithOneLatin1WordKeepsAllItsEntries) {
  std::vector<std::string> entries;
  for (int i = 1; i <= 43; ++i) entries.push_back("wörd" + std::to_string(i) + "■Wört" + std::to_string(i));
  entries.push_back(
      "Stra\xDF"
      "e■street");
  const std::string before = Lesson(entries);
  dir.Write("MIX.WFK", before);
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("2");
  ASSERT_TRUE(WaitForFileDialog(t));
  t.Click(4, 2, 2);  // the right button previews
  ASSERT_TRUE(t.WaitForText(24, 22, "44 Vokabel(n)."));
  ASSERT_TRUE(t.WaitUntil([&] { return Trim(t.Text(24, 22, 54)).empty(); }, "the end of the preview"));
  t.Watch(25);
  t.Send("mix\r");
  ASSERT_TRUE(t.WaitForRow(25, "Hinweis: 1 Zeichen kein UTF-8, als Windows-1252 gelesen (Zeile 49: ß)."));
  ASSERT_TRUE(ChooseInQuizMenu(t, '2', '2'));
  ASSERT_TRUE(t.WaitForText(5, 21, "Es werden 44 Vokabeln abgefragt."));
  ASSERT_TRUE(WaitForCursor(t, 27, 11));
  t.Send(std::string(key::kEsc));
  ASSERT_TRUE(t.WaitFor([&] { return static_cast<bool>(WaitForMainMenu(t, Millis{300})) || (t.Send(" "), false); }));

  ASSERT_TRUE(OpenAndLeaveEditor(t, "mix", "MIX.WFK"));
  const std::string saved = dir.Read("MIX.WFK").value_or("");
  std::vector<std::string> lines = CrLfLines(saved);
  ASSERT_EQ(lines.size(), 5u + 44u) << saved;
  EXPECT_NE(saved.find("\r\nStraße■street\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nwörd17■Wört17\r\n"), std::string::npos);
  iconv_t cd = iconv_open("UTF-16", "UTF-8");  // the whole file converts: proper UTF-8
  std::string out(saved.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(saved.data());
  char* dst = out.data();
  std::size_t left = saved.size(), room = out.size();
  EXPECT_NE(iconv(cd, &src, &left, &dst, &room), static_cast<std::size_t>(-1));
  iconv_close(cd);
  EXPECT_EQ(dir.Read("MIX.BAK"), before);

  dir.Write("MIX2.WFK", before);
  Captured exported = RunWithoutTerminal(InDir({"--export", "MIX2.WFK"}));
  ASSERT_TRUE(exported.status && exported.status->Exited(0)) << exported.err;
  EXPECT_NE(exported.out.find("\nStraße\tstreet\n"), std::string::npos) << exported.out;
  std::size_t tabs = 0;
  for (char c : exported.out) tabs += c == '\t';
  EXPECT_EQ(tabs, 44u + 1u);  // the entries and the #columns line
  EXPECT_NE(exported.err.find("wfalk: Hinweis: 1 Zeichen kein UTF-8, als Windows-1252 gelesen (Zeile 49: ß).\n"),
            std::string::npos)
      << exported.err;
}

// Three long names: three aliases, each opened by a click or by its typed alias, quizzed, and
// saved back to its own long name with the backup beside it.
TEST_F(LessonsE2ETest, LongNamesAreListedOpenedAndSavedUnderTheirAliases) {
  const std::pair<std::string, std::string> files[] = {
      {"Lektion 3.WFK", "LEKTIO~1.WFK"}, {"unit1_animals.wfk", "UNIT1_~1.WFK"}, {"unit1_colours.wfk", "UNIT1_~2.WFK"}};
  for (const auto& [real, alias] : files) dir.Write(real, Lesson({"w\xFEg " + real.substr(0, 5)}));
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("2");
  ASSERT_TRUE(WaitForFileDialog(t));
  EXPECT_EQ(t.Text(3, 2, 27), "LEKTIO~1 UNIT1_~1 UNIT1_~2 ");
  EXPECT_EQ(t.Text(3, 24, 14), "   3 Dateien, ");
  t.Click(13, 2);  // UNIT1_~1
  ASSERT_TRUE(ChooseInQuizMenu(t, '2', '2'));
  ASSERT_TRUE(t.WaitForRow(6, " ABFRAGE - UNIT1_~1.WFK "));
  ASSERT_TRUE(t.WaitForText(5, 21, "Es wird 1 Vokabel abgefragt."));
  EXPECT_EQ(Trim(t.Text(27, 9, 49)), "w");
  ASSERT_TRUE(WaitForCursor(t, 27, 11));
  t.Send("g unit1\r");
  ASSERT_TRUE(t.WaitFor([&] { return static_cast<bool>(WaitForMainMenu(t, Millis{300})) || (t.Send(" "), false); }));

  for (const auto& [real, alias] : files) {
    SCOPED_TRACE(alias);
    const std::string before = dir.Read(real).value_or("");
    ASSERT_TRUE(OpenAndLeaveEditor(t, alias.substr(0, 8), alias));
    const std::string after = dir.Read(real).value_or("");
    EXPECT_NE(after, before) << "a save writes its own credit line";
    EXPECT_EQ(CrLfLines(after).back(), "w\xFEg " + real.substr(0, 5));
    EXPECT_EQ(dir.Read(fs::path(real).replace_extension(".BAK").string()), before);
    EXPECT_FALSE(fs::exists(dir.File(alias)));
  }
  t.Send("6");
  ASSERT_TRUE(t.WaitForRow(25, home::kQuitPrompt));
  t.Send("j");
  EXPECT_TRUE(t.ExitsWith(1));
}

// ---------------------------------------------------------------- import and export

TEST_F(LessonsE2ETest, ExportAndImportOnTheCommandLine) {
  dir.Write("E5SCHULE.WFK", Sample("E5SCHULE.WFK"));
  Captured out = RunWithoutTerminal(InDir({"--export", "E5SCHULE.WFK"}));
  ASSERT_TRUE(out.status && out.status->Exited(0)) << out.err;
  EXPECT_EQ(out.out.substr(0, 27), "#separator:tab\n#html:false\n");
  EXPECT_NE(out.out.find("\npupil\tSchüler, Schülerin\n"), std::string::npos);

  // The TSV export comes back as the same file; the CSV one is a plain table for spreadsheets.
  Captured tsv = RunWithoutTerminal(InDir({"--export", "E5SCHULE.WFK", "liste.tsv"}));
  ASSERT_TRUE(tsv.status && tsv.status->Exited(0)) << tsv.err;
  Captured in = RunWithoutTerminal(InDir({"--import", "liste.tsv", "NEU"}));
  ASSERT_TRUE(in.status && in.status->Exited(0)) << in.err;
  EXPECT_EQ(in.err, "");
  EXPECT_EQ(dir.Read("NEU.WFK"), Sample("E5SCHULE.WFK"));
  Captured csv = RunWithoutTerminal(InDir({"--export", "E5SCHULE.WFK", "liste.csv", "--format", "csv"}));
  ASSERT_TRUE(csv.status && csv.status->Exited(0)) << csv.err;
  EXPECT_EQ(dir.Read("liste.csv").value_or("").substr(0, 21),
            "\xEF\xBB\xBF"
            "Englisch;Deutsch\r\n");

  // A title line before the entries; a missing source says so.
  dir.Write("titel.txt", "Vokabeln Unit 1\ndog;Hund\ncat;Katze\n");
  Captured titled = RunWithoutTerminal(InDir({"--import", "titel.txt", "T.WFK", "--sprache", "englisch"}));
  ASSERT_TRUE(titled.status && titled.status->Exited(0)) << titled.err;
  EXPECT_EQ(CrLfLines(dir.Read("T.WFK").value_or("")),
            (std::vector<std::string>{"Englische Vokabeln.", CreditLine(), "", "Importiert aus titel.txt", "",
                                      "cat\xFEKatze", "dog\xFEHund"}));
  Captured missing = RunWithoutTerminal(InDir({"--import", "fehlt.txt", "F.WFK", "--sprache", "englisch"}));
  ASSERT_TRUE(missing.status && missing.status->Exited(2));
  EXPECT_EQ(missing.err, "wfalk: fehlt.txt: Datei nicht gefunden.\n");

  // An existing target is kept unless it is to be replaced; then its backup keeps it.
  dir.Write("liste.txt", "Englisch;Deutsch\nred;rot\n");
  Captured kept = RunWithoutTerminal(InDir({"--import", "liste.txt", "NEU.WFK"}));
  ASSERT_TRUE(kept.status && kept.status->Exited(2));
  EXPECT_NE(kept.err.find("NEU.WFK gibt es schon; --ersetzen"), std::string::npos) << kept.err;
  EXPECT_EQ(dir.Read("NEU.WFK"), Sample("E5SCHULE.WFK"));
  Captured replaced = RunWithoutTerminal(InDir({"--import", "liste.txt", "NEU.WFK", "--ersetzen"}));
  ASSERT_TRUE(replaced.status && replaced.status->Exited(0)) << replaced.err;
  EXPECT_EQ(CrLfLines(dir.Read("NEU.WFK").value_or("")).back(), "red\xFErot");
  EXPECT_EQ(dir.Read("NEU.BAK"), Sample("E5SCHULE.WFK"));

  // A new long name is written as it is given, with nothing left beside it.
  Captured longName = RunWithoutTerminal(InDir({"--import", "liste.txt", "unit2_farben.wfk"}));
  ASSERT_TRUE(longName.status && longName.status->Exited(0)) << longName.err;
  EXPECT_EQ(CrLfLines(dir.Read("unit2_farben.wfk").value_or("")).back(), "red\xFErot");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"E5SCHULE.WFK", "NEU.BAK", "NEU.WFK", "T.WFK", "liste.csv", "liste.tsv",
                                             "liste.txt", "titel.txt", "unit2_farben.wfk"}));
}

TEST_F(LessonsE2ETest, ImportReportsProblemsWithTheirLinesAndFailsWithCode2) {
  dir.Write("quiz.txt", "house\tHaus\nnur eins\n" + std::string(55, 'x') + "\tlang\n");
  Captured noLanguage = RunWithoutTerminal(InDir({"--import", "quiz.txt", "Q.WFK"}));
  ASSERT_TRUE(noLanguage.status && noLanguage.status->Exited(2));
  EXPECT_NE(noLanguage.err.find("gib --sprache englisch oder --sprache französisch an"), std::string::npos)
      << noLanguage.err;
  EXPECT_FALSE(dir.Read("Q.WFK").has_value());

  Captured ok = RunWithoutTerminal(InDir({"--import", "quiz.txt", "Q.WFK", "--sprache", "englisch"}));
  ASSERT_TRUE(ok.status && ok.status->Exited(0)) << ok.err;
  EXPECT_EQ(ok.err,
            "wfalk: Zeile 2: Nur eine Spalte (kein Trennzeichen gefunden); übersprungen.\n"
            "wfalk: Zeile 3: Fremdwort: länger als 49 Zeichen, nach 49 Zeichen abgeschnitten.\n");
  EXPECT_EQ(ok.out, "2 Vokabel(n) nach Q.WFK geschrieben.\n");

  dir.Write("leer.txt", "\n\n");
  Captured empty = RunWithoutTerminal(InDir({"--import", "leer.txt", "L.WFK", "--sprache", "fr"}));
  ASSERT_TRUE(empty.status && empty.status->Exited(2));
  EXPECT_NE(empty.err.find("Keine verwendbaren Vokabeln gefunden"), std::string::npos);
  EXPECT_FALSE(dir.Read("L.WFK").has_value());

  Captured noDir = RunWithoutTerminal(InDir({"--import", "quiz.txt", "fehlt/Q.WFK", "--sprache", "en"}));
  ASSERT_TRUE(noDir.status && noDir.status->Exited(2));
  EXPECT_NE(noDir.err.find("Pfad nicht gefunden."), std::string::npos) << noDir.err;

  // A target that cannot be written: the save reports the error instead of waiting for a key.
  ASSERT_EQ(mkdir(dir.File("ORDNER.WFK").c_str(), 0755), 0);
  Captured blocked = RunWithoutTerminal(InDir({"--import", "quiz.txt", "ORDNER.WFK", "--sprache", "en", "--ersetzen"}));
  ASSERT_TRUE(blocked.status && blocked.status->Exited(2)) << blocked.err;
  EXPECT_NE(blocked.err.find("wfalk: ORDNER.WFK ist ein Verzeichnis; dorthin wird nichts geschrieben."),
            std::string::npos)
      << blocked.err;

  Captured wrong = RunWithoutTerminal(InDir({"--export"}));
  ASSERT_TRUE(wrong.status && wrong.status->Exited(2));
  EXPECT_NE(wrong.err.find("Aufruf: wfalk --import"), std::string::npos);
  Captured notLesson = RunWithoutTerminal(InDir({"--export", "quiz.txt"}));
  ASSERT_TRUE(notLesson.status && notLesson.status->Exited(2));
  EXPECT_NE(notLesson.err.find("keine Wortfalke-Vokabeldatei"), std::string::npos);
}

}  // namespace
}  // namespace e2e
