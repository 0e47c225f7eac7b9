// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file and the start-up options with the real binary: the school comments after a
// quiz, the opening sequence left out, the lesson directory in the home directory, wrong calls.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A lesson file as the program writes it (code page 437 bytes).
std::string Lesson(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The fixed header is five lines, the third one empty; the entries follow it. Strings are taken
  // byte for byte, without conversion to code page 437, so callers pass plain ASCII words.
  std::string s = "Englische Vokabeln.\r\nWortfalke\r\n\r\nLektion 1\r\nTiere\r\n";
  // One entry per line, the two words parted by the byte 0xFE: {"dog", "Hund"} becomes dog, 0xFE,
  // Hund, CR LF.
  for (const auto& [foreign, german] : entries) s += foreign + '\xFE' + german + "\r\n";
  return s;
}

class SettingsE2ETest : public ::testing::Test {
 protected:
  // The program in the lesson directory, with a settings file of these lines.
  Options WithSettings(const std::string& lines) {
    fs::create_directories(config.path() + "/wortfalke");
    config.Write("wortfalke/wfalk.conf", lines);
    Options o;
    o.cwd = lessons.path();
    o.env = {{"XDG_CONFIG_HOME", config.path()}};
    return o;
  }
  // Members of the fixture, so both directories outlive a Terminal declared in a test body, which
  // still runs the program in them.
  TempDir config, lessons;
};

TEST_F(SettingsE2ETest, SchoolCommentAfterAQuizWithGradeSix) {
  lessons.Write("TIERE.WFK", Lesson({{"dog", "Hund"}}));
  Terminal t(WithSettings("# für die 5b\nkommentare = schule\n"));
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("2");
  ASSERT_TRUE(WaitForFileDialog(t));
  t.Send("TIERE\r");
  ASSERT_TRUE(ChooseInQuizMenu(t, '2', '2'));
  // Waiting for the cursor on row 11 as well as for the word makes sure the answer field is open
  // before the answer is typed.
  ASSERT_TRUE(t.WaitUntil([&] { return Trim(t.Text(27, 9, 49)) == "dog" && t.CursorRow() == 11; }, "dog asked"));
  t.Send("Katze\r");
  ASSERT_TRUE(t.WaitForText(5, 11, "2. Eingabeversuch   :"));
  ASSERT_TRUE(WaitForCursor(t, 32, 11));
  // An empty second try after the wrong "Katze" uses up the lesson's one word, so nothing is right
  // and the result is grade 6.
  t.Send("\r");
  ASSERT_TRUE(t.WaitForText(4, 4, "Drücke bitte eine beliebige Taste..."));
  t.Send(" ");

  ASSERT_TRUE(t.WaitForText(25, 2, " ABFRAGE-BEWERTUNG/STATISTIK "));
  ASSERT_TRUE(t.WaitForText(5, 11, "Dieses Ergebnis entspricht (ungefähr) der Schulnote 6 (ungenügend)."));
  ASSERT_TRUE(t.WaitForText(5, 21, "\"Kein Problem! Schau Dir die Wörter an, dann geht es weiter!\" "));
  // The remark from column 5 is 62 cells long and ends at column 66; the frame's right border at
  // column 77 must still stand on that row.
  EXPECT_EQ(t.Text(77, 21, 1), "║");
  EXPECT_FALSE(t.ScreenContains("Depp"));
  t.Send(key::kEsc);
  ASSERT_TRUE(WaitForMainMenu(t));
}

TEST_F(SettingsE2ETest, WithoutTheOpeningSequenceTheMainMenuComesFirst) {
  Terminal t(WithSettings("vorspann = aus\nton = aus\n"));
  // Watching starts before the wait, so that a text shown for a moment and gone again by the time
  // the menu stands is still in the history.
  t.Watch(12);
  t.Watch(25);
  ASSERT_TRUE(WaitForMainMenu(t));
  t.Settle();
  for (const auto& row : t.History(12)) EXPECT_EQ(row.find("Vokabeltrainer Version"), std::string::npos) << row;
  for (const auto& row : t.History(25)) {
    EXPECT_EQ(row.find("Welcome"), std::string::npos) << row;
    EXPECT_EQ(row.find("Copyright"), std::string::npos) << row;
  }
  EXPECT_EQ(t.Bells(), 0);
  t.Send("6");
  ASSERT_TRUE(t.WaitForRow(25, std::string(home::kQuitPrompt)));
  t.Send("j");
  EXPECT_TRUE(t.ExitsWith(1));
}

TEST_F(SettingsE2ETest, LessonDirectoryInTheHomeDirectory) {
  TempDir home;
  fs::create_directories(home.path() + "/.config/wortfalke");
  fs::create_directories(home.path() + "/vokabeln");
  home.Write(".config/wortfalke/wfalk.conf", "lektionen = ~/vokabeln\n");
  home.Write("vokabeln/ALT.WFK", Lesson({{"cat", "Katze"}}));
  Options o;
  o.env = {{"HOME", home.path()}};
  // With this variable inherited from the caller, the program would not look for its settings
  // below HOME/.config.
  o.unset = {"XDG_CONFIG_HOME"};
  Terminal t(o);
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("1");
  ASSERT_TRUE(WaitForFileDialog(t));
  EXPECT_EQ(t.Text(3, 2, 8), "ALT     ") << "the lesson directory is listed";
  t.Send("NEU\r");
  ASSERT_TRUE(t.WaitForRow(25, "Wähle bitte zwischen Englisch und Französisch aus."));
  t.Send("1");
  ASSERT_TRUE(WaitForCursor(t, 18, 9));
  t.Send("Lektion 2\r");
  ASSERT_TRUE(WaitForCursor(t, 18, 11));
  t.Send("Haus\r");
  ASSERT_TRUE(WaitForCursor(t, 27, 9));
  t.Send("house\r");
  ASSERT_TRUE(WaitForCursor(t, 27, 11));
  t.Send("Haus");
  // The last word is typed without Return, so its echo is awaited before Esc leaves the editor.
  ASSERT_TRUE(t.WaitForText(27, 11, "Haus"));
  t.Send(key::kEsc);  // saves
  ASSERT_TRUE(WaitForMainMenu(t));
  auto saved = ReadFileBytes(home.path() + "/vokabeln/NEU.WFK");
  ASSERT_TRUE(saved.has_value()) << "the new lesson is not in ~/vokabeln";
  // The escape \xFE ends at the H because H is no hex digit. A German word starting with A to F
  // would be read as part of the escape and needs a split literal.
  EXPECT_NE(saved->find("house\xFEHaus\r\n"), std::string::npos) << *saved;
  EXPECT_FALSE(fs::exists(t.dir() + "/NEU.WFK"));
}

TEST_F(SettingsE2ETest, AMissingLessonDirectoryEndsWithCodeTwoBeforeTheScreen) {
  Options o = WithSettings("");
  o.args = {"--lektionen", lessons.path() + "/fehlt"};
  // Without TERM and without a terminal, the error must come from checking the options, before a
  // screen is opened; hence the empty standard output below.
  o.term.reset();
  Captured c = RunWithoutTerminal(o);
  ASSERT_TRUE(c.status.has_value());
  EXPECT_TRUE(c.status->Exited(2)) << Describe(*c.status);
  EXPECT_EQ(c.err, "wfalk: Das Lektionsverzeichnis " + lessons.path() + "/fehlt gibt es nicht (Option --lektionen).\n");
  EXPECT_EQ(c.out, "");

  // Writes the same settings path again, now with a value that "ton" does not know. This is no
  // fatal error: the file and line are named on stderr, the default "an" is listed, and the exit
  // code stays 0.
  Options bad = WithSettings("ton = leise\n");
  bad.args = {"--einstellungen"};
  bad.term.reset();
  Captured s = RunWithoutTerminal(bad);
  ASSERT_TRUE(s.status.has_value());
  EXPECT_TRUE(s.status->Exited(0)) << Describe(*s.status);
  EXPECT_NE(s.err.find("wfalk: " + config.path() + "/wortfalke/wfalk.conf, Zeile 1: Schlüssel »ton«"),
            std::string::npos)
      << s.err;
  EXPECT_NE(s.out.find("ton        = an   (Vorgabe)\n"), std::string::npos) << s.out;
}

// A settings file that is a FIFO nobody writes or a link to an endless device: the start neither
// waits nor reads without end; it says why the file is not read and goes on with the defaults.
TEST_F(SettingsE2ETest, ASettingsFileThatIsNoFileDoesNotHoldTheStart) {
  const std::string file = config.path() + "/wortfalke/wfalk.conf";
  struct Case {
    const char* what;
    const char* target;  // a link to it; nullptr: a FIFO
  } cases[] = {{"FIFO", nullptr}, {"/dev/zero", "/dev/zero"}, {"/dev/urandom", "/dev/urandom"}};
  for (const Case& c : cases) {
    fs::remove(file);  // before the helper writes it: a FIFO left from the case before would hold the write
    Options o = WithSettings("");
    fs::remove(file);
    if (c.target == nullptr)
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    else
      fs::create_symlink(c.target, file);
    o.args = {"--einstellungen"};
    o.term.reset();
    Captured r = RunWithoutTerminal(o);
    ASSERT_TRUE(r.status.has_value()) << c.what << ": the start hangs";
    EXPECT_TRUE(r.status->Exited(0)) << c.what << ": " << Describe(*r.status);
    EXPECT_EQ(r.err, "wfalk: Die Einstellungsdatei " + file + " ist keine gewöhnliche Datei; es gelten die Vorgaben.\n")
        << c.what;
    EXPECT_NE(r.out.find("ton        = an   (Vorgabe)\n"), std::string::npos) << c.what << ": " << r.out;
  }
}

}  // namespace
}  // namespace e2e
