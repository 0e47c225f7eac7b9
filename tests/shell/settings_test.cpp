// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "memory/memory.h"
#include "pc/host.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "vocab/file_select.h"

namespace {

namespace fs = std::filesystem;

// Runs the parts of PrepareStart that decide the values: file, then options and parameters.
StartSettings Resolve(const std::string& file, std::vector<const char*> args, std::string& messages) {
  // The word at index 0 stands for the program name, as in a real argv, so the arguments of a case
  // start at index 1.
  args.insert(args.begin(), "wfalk");
  StartSettings s;
  // The order is the precedence: defaults first, then the file, then the command line, each
  // writing over what came before. The defaults must be in place before the file is read, because
  // a rejected value leaves the earlier one standing and the message names it.
  DefaultSettings(s);
  ReadSettings(s, file, messages);
  ApplyCommandLine(s, ParseCommandLine(static_cast<int>(args.size()), args.data()));
  return s;
}

// The value a setting should end up with, and which source it should be credited to.
struct Expected {
  std::string value;
  SettingOrigin origin;
  // Counted from 1, and compared only when the origin is File; in the other rows it stays 0.
  int line = 0;
};

// One row of the table: a settings file, the arguments after the program name, and the six
// settings that must result from them.
struct Case {
  const char* name;
  // Not the same as an empty string, which would create an empty file and give the state Read.
  std::optional<std::string> file;  // nullopt: no settings file
  std::vector<const char*> args;
  Expected lessons, printer, font, intro, sound, comments;
  std::vector<std::string> messages;  // each must appear, in one line of its own
};

// Short names keep the rows of the table below readable.
constexpr auto D = SettingOrigin::Default;
constexpr auto F = SettingOrigin::File;
constexpr auto O = SettingOrigin::Option;
constexpr auto P = SettingOrigin::Parameter;

const Case kCases[] = {
    {"GoodFile",
     "# Einstellungen der Klasse 5b\n"
     "\n"
     "lektionen = ~/vokabeln\n"
     "drucker=klasse.prn   # der Drucker im Raum 12\n"
     "  schrift = 2\n"
     "vorspann = Kurz\t# nur Name und Urheberzeile\n"
     "ton = aus\n"
     "; noch ein Kommentar\n"
     "kommentare = schule\n",
     {},
     {"~/vokabeln", F, 3},
     {"klasse.prn", F, 4},
     {"2", F, 5},
     {"kurz", F, 6},
     {"aus", F, 7},
     {"schule", F, 9},
     {}},
    {"UnknownKeyIsNamedAndPassedOver",
     "ton = aus\nfarbe = blau\n[drucken]\nschrift = 3\n",
     {},
     {"", D},
     {"", D},
     {"", D},
     {"voll", D},
     {"aus", F, 1},
     {"original", D},
     {"Zeile 2: unbekannter Schlüssel »farbe«", "Zeile 4: unbekannter Schlüssel »drucken.schrift«"}},
    {"BadValueKeepsTheDefault",
     "vorspann = lang\nton = leise\nkommentare = frech\n",
     {},
     {"", D},
     {"", D},
     {"", D},
     {"voll", D},
     {"an", D},
     {"original", D},
     {"Zeile 1: Schlüssel »vorspann«: »lang« ist kein gültiger Wert (erlaubt: voll, kurz, aus); es gilt »voll«.",
      "Zeile 2: Schlüssel »ton«: »leise« ist kein gültiger Wert (erlaubt: an, aus); es gilt »an«.",
      "Zeile 3: Schlüssel »kommentare«: »frech« ist kein gültiger Wert (erlaubt: original, schule); es gilt "
      "»original«."}},
    {"LineWithoutAnEqualsSign",
     "ton = aus\nlauter bitte\nvorspann = aus\n",
     {},
     {"", D},
     {"", D},
     {"", D},
     {"aus", F, 3},
     {"aus", F, 1},
     {"original", D},
     {"Zeile 2: keine Zeile der Form »schlüssel = wert«"}},
    {"MissingFileIsNoError", std::nullopt, {}, {"", D}, {"", D}, {"", D}, {"voll", D}, {"an", D}, {"original", D}, {}},
    {"OptionsOverTheFile",
     "lektionen = /srv/lektionen\nvorspann = aus\n",
     {"--lektionen", "/home/lehrer/5b", "--fenster"},
     {"/home/lehrer/5b", O},
     {"", D},
     {"", D},
     {"aus", F, 2},
     {"an", D},
     {"original", D},
     {}},
    {"OptionWithEqualsSign",
     "lektionen = /srv/lektionen\n",
     {"--lektionen=/tmp/5c"},
     {"/tmp/5c", O},
     {"", D},
     {"", D},
     {"voll", D},
     {"an", D},
     {"original", D},
     {}},
    {"PositionalParametersOverBoth",
     "drucker = klasse.prn\nschrift = 2\n",
     {"--lektionen", "/tmp", "test.pdf", "NO"},
     {"/tmp", O},
     {"test.pdf", P},
     {"NO", P},
     {"voll", D},
     {"an", D},
     {"original", D},
     {}},
    {"OnePositionalParameterLeavesTheFontOfTheFile",
     "drucker = klasse.prn\nschrift = 2\n",
     {"liste.prn"},
     {"", D},
     {"liste.prn", P},
     {"2", F, 2},
     {"voll", D},
     {"an", D},
     {"original", D},
     {}},
};

// Takes its cases from kCases through the INSTANTIATE_TEST_SUITE_P below; a new row there becomes
// a new test.
class SettingsTableTest : public ::testing::TestWithParam<Case> {};

// Compares one setting. The key appears in a failure, since the caller checks six settings in a
// row.
void ExpectSetting(const char* key, const Setting& got, const Expected& want) {
  EXPECT_EQ(got.value, want.value) << key;
  // As integers, so that a failure prints two readable numbers for the scoped enum.
  EXPECT_EQ(static_cast<int>(got.origin), static_cast<int>(want.origin)) << key;
  if (want.origin == SettingOrigin::File) {
    EXPECT_EQ(got.line, want.line) << key;
  }
}

TEST_P(SettingsTableTest, FileOptionsAndParameters) {
  const Case& c = GetParam();
  ScratchDir dir;
  std::string file = (dir.path() / "wfalk.conf").string();
  // Without a file in the case the path names nothing, which must give the state Missing and no
  // message.
  if (c.file) WriteFileBytes(file, *c.file);
  std::string messages;
  StartSettings s = Resolve(file, c.args, messages);
  ExpectSetting("lektionen", s.lessons, c.lessons);
  ExpectSetting("drucker", s.printer, c.printer);
  ExpectSetting("schrift", s.font, c.font);
  ExpectSetting("vorspann", s.intro, c.intro);
  ExpectSetting("ton", s.sound, c.sound);
  ExpectSetting("kommentare", s.comments, c.comments);
  EXPECT_EQ(s.fileState, c.file ? SettingsFileState::Read : SettingsFileState::Missing);

  // One line per problem, each naming the file.
  std::vector<std::string> lines;
  // Splits the text at its line ends. A last message without its newline fails here and is not
  // silently dropped.
  for (std::size_t at = 0; at < messages.size();) {
    std::size_t end = messages.find('\n', at);
    ASSERT_NE(end, std::string::npos) << messages;
    lines.push_back(messages.substr(at, end - at));
    at = end + 1;
  }
  // The counts must agree before the loop pairs lines and expected texts by index.
  ASSERT_EQ(lines.size(), c.messages.size()) << messages;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(lines[i].rfind("wfalk: " + file + ", ", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(c.messages[i]), std::string::npos) << lines[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the whole start

// A binary file: its junk lines reach standard error escaped, and only the first few of them.
TEST(SettingsMessages, JunkLinesAreEscapedAndFew) {
  ScratchDir dir;
  std::string junk;
  for (int i = 0; i < 100; ++i)
    junk +=
        "\x1B[2J\x9B"
        "farbe\x07 = \x1B]0;x\x07\n";
  WriteFileBytes("wfalk.conf", "ton = aus\n" + junk + "\x1B[31m kein eintrag\n");
  std::string messages;
  StartSettings s = Resolve("wfalk.conf", {}, messages);
  EXPECT_EQ(s.sound.value, "aus");
  // The cast matters where char is signed: the bytes of an umlaut would be negative there and fail
  // the comparison.
  for (char c : messages) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << messages;
  // 0x9B passes the check above because it is larger than 0x20, yet a terminal can take it as a
  // control code, so it is looked for by itself.
  EXPECT_EQ(messages.find('\x9B'), std::string::npos);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = messages.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(messages.substr(at, end - at));
  // Five messages and one summary line: 101 bad lines less the 5 named leave the 96 of the
  // summary.
  ASSERT_EQ(lines.size(), 6u) << messages;
  // The key is named in lower case, as it is compared.
  EXPECT_EQ(lines[0], "wfalk: wfalk.conf, Zeile 2: unbekannter Schlüssel »^[[2j\\x9Bfarbe^G« wird übergangen.");
  EXPECT_EQ(lines[5], "wfalk: wfalk.conf: 96 weitere fehlerhafte Zeilen, nicht einzeln genannt.");
}

// What --einstellungen shows of the file's values is escaped as well.
TEST(SettingsMessages, TheReportShowsValuesEscaped) {
  ScratchDir dir;
  WriteFileBytes("wfalk.conf", "drucker = \x1B[2Jliste.prn\n");
  std::string messages;
  StartSettings s = Resolve("wfalk.conf", {}, messages);
  EXPECT_EQ(s.printer.value, "\x1B[2Jliste.prn");  // the value itself is kept as written
  std::string report = SettingsReport(s);
  // The value stays raw in the settings, so the escaping has to happen where the report is built.
  EXPECT_EQ(report.find('\x1B'), std::string::npos) << report;
  EXPECT_NE(report.find("drucker    = ^[[2Jliste.prn   (Einstellungsdatei, Zeile 1)\n"), std::string::npos) << report;
}

// A settings file that is no regular file or is too large is not read, and says so.
TEST(SettingsMessages, AFileThatIsNotReadSaysWhy) {
  ScratchDir dir;
  // Opening a FIFO for reading normally blocks until a writer comes, so the kind of file has to be
  // found out without waiting on it.
  ASSERT_EQ(::mkfifo("fifo.conf", 0600), 0);
  // One byte over the limit. The content is a single comment, so nothing but the size can cause
  // the message.
  WriteFileBytes("gross.conf", std::string(kSettingsFileLimit + 1, '#'));
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"fifo.conf", "wfalk: Die Einstellungsdatei fifo.conf ist keine gewöhnliche Datei; es gelten die Vorgaben.\n"},
      {"gross.conf", "wfalk: Die Einstellungsdatei gross.conf ist größer als 64 KB; es gelten die Vorgaben.\n"},
  };
  for (const Case& c : cases) {
    std::string messages;
    StartSettings s = Resolve(c.file, {}, messages);
    // Compared as a whole: the reason is given once and no complaint about a line follows.
    EXPECT_EQ(messages, c.message);
    EXPECT_EQ(s.sound.value, "an");
  }
}

// Runs the whole start against a home directory of the test's own. A test writes the settings
// file, calls Start with the arguments and then looks at the return code, the two texts and the
// globals that PrepareStart sets.
class PrepareStartTest : public ::testing::Test {
 protected:
  PrepareStartTest() {
    home = dir.path() / "home";
    fs::create_directories(home / ".config" / "wortfalke");
    setenv("HOME", home.c_str(), 1);
    // A value from the caller's environment would take precedence over HOME and lead the test to
    // another settings file.
    unsetenv("XDG_CONFIG_HOME");
    // These globals outlive a test, so each one begins from the same known values.
    SoundOn = true;
    SchoolTexts = false;
    OpeningMode = IntroMode::Full;
    WindowRequested = false;
  }
  // Replaces the whole file, so a second call within a test leaves nothing of the first.
  void WriteSettings(std::string_view text) { WriteFileBytes((home / ".config/wortfalke/wfalk.conf").string(), text); }
  // Calls PrepareStart as main would. Both texts are emptied first, so that a test which starts
  // several times sees just the output of the last call.
  int Start(std::vector<const char*> args) {
    args.insert(args.begin(), "wfalk");
    out.clear();
    err.clear();
    return PrepareStart(static_cast<int>(args.size()), args.data(), out, err);
  }
  // The printer target and typeface the program was handed.
  static std::vector<std::string> Params() {
    return {std::string(PrinterTarget().view()), std::string(PrinterTypeface().view())};
  }
  ScratchDir dir;
  fs::path home;
  std::string out, err;
};

TEST_F(PrepareStartTest, OptionsAreTakenOutOfTheParameters) {
  // The directory has to exist, because the start changes into it and refuses a missing one.
  fs::create_directories(dir.path() / "5b");
  std::string lessons = (dir.path() / "5b").string();
  // --lektionen takes the word after it as its value. That leaves "liste.prn", "12" and "drei" as
  // parameters: the first is the printer target, the second the typeface, and the third is
  // ignored.
  EXPECT_EQ(Start({"--fenster", "liste.prn", "--lektionen", lessons.c_str(), "12", "drei"}), kStartProgram);
  EXPECT_EQ(Params(), (std::vector<std::string>{"liste.prn", "12"}));
  EXPECT_TRUE(WindowRequested);
  EXPECT_EQ(fs::current_path(), fs::path(lessons));
  EXPECT_EQ(err, "");

  EXPECT_EQ(Start({"--window", "/?"}), kStartProgram);
  EXPECT_TRUE(HelpScreenRequested);  // the old help screen still answers it
  // After "--" the option name is an ordinary parameter and becomes the printer target. The help
  // request of the call before must be gone as well.
  EXPECT_EQ(Start({"--", "--lektionen"}), kStartProgram);
  EXPECT_FALSE(HelpScreenRequested);
  EXPECT_EQ(Params(), (std::vector<std::string>{"--lektionen", ""}));
}

TEST_F(PrepareStartTest, TheMemorySettingsAndWhereTheMemoryLives) {
  // What a settings text should lead to; "recorded" is false where no memory directory may be set.
  struct Case {
    const char* file;
    bool recorded, dueFirst, hardest, last;
  };
  const Case cases[] = {
      {"", true, false, false, false},
      {"lernstand = aus\n", false, false, false, false},
      {"reihenfolge = faellig\ntestblatt = schwierige\nletzte = an\n", true, true, true, true},
      {"reihenfolge = fällig\n", true, false, false, false},  // no such value: the default holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteSettings(c.file);
    // Without this variable the memory goes to .local/state below HOME.
    unsetenv("XDG_STATE_HOME");
    ASSERT_EQ(Start({}), kStartProgram);
    EXPECT_EQ(MemoryDirectory, c.recorded ? (home / ".local/state/wortfalke").string() : std::string());
    EXPECT_EQ(DueFirstOrder, c.dueFirst);
    EXPECT_EQ(HardestTestSheet, c.hardest);
    EXPECT_EQ(SuggestLastLesson, c.last);
    // The two hooks are installed only with "letzte = an". The last row runs after one that
    // installed them, so a start must also be able to take them away.
    EXPECT_EQ(LastLessonOfDirectory != nullptr, c.last);
    EXPECT_EQ(NoteLessonChosen != nullptr, c.last);
  }
  // When set, the variable replaces the .local/state part, and the program's own directory is
  // added below it.
  setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
  WriteSettings("");
  ASSERT_EQ(Start({}), kStartProgram);
  EXPECT_EQ(MemoryDirectory, (dir.path() / "state/wortfalke").string());
  // The environment and these globals stay as they are after a test, and the paths point into this
  // test's scratch directory, so they are cleared by hand.
  unsetenv("XDG_STATE_HOME");
  MemoryDirectory.clear();
  LastLessonOfDirectory = nullptr;
  NoteLessonChosen = nullptr;
}

TEST_F(PrepareStartTest, TheFileGivesTheParametersAndTheGlobals) {
  fs::create_directories(home / "vokabeln");
  WriteSettings(
      "lektionen = ~/vokabeln\ndrucker = ~/druck.prn\nschrift = no\nvorspann = aus\nton = aus\n"
      "kommentare = schule\n");
  EXPECT_EQ(Start({}), kStartProgram);
  EXPECT_EQ(fs::current_path(), home / "vokabeln");
  // By now "~" has been replaced by the home directory, in the printer target as well as in the
  // lesson directory. The font is handed on as written.
  EXPECT_EQ(Params(), (std::vector<std::string>{(home / "druck.prn").string(), "no"}));
  EXPECT_EQ(OpeningMode, IntroMode::Off);
  EXPECT_FALSE(SoundOn);
  EXPECT_TRUE(SchoolTexts);

  // Only a font: the printer target stays empty, which means PRN.
  WriteSettings("schrift = 3\nvorspann = kurz\n");
  EXPECT_EQ(Start({}), kStartProgram);
  EXPECT_EQ(Params(), (std::vector<std::string>{"", "3"}));
  EXPECT_EQ(OpeningMode, IntroMode::Short);
  // The file no longer mentions sound or comments, so both return to their defaults instead of
  // keeping what the first start set.
  EXPECT_TRUE(SoundOn);
  EXPECT_FALSE(SchoolTexts);

  WriteSettings("");
  EXPECT_EQ(Start({}), kStartProgram);
  EXPECT_EQ(Params(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(OpeningMode, IntroMode::Full);
}

TEST_F(PrepareStartTest, XdgConfigHomeComesFirst) {
  fs::create_directories(dir.path() / "xdg" / "wortfalke");
  WriteFileBytes((dir.path() / "xdg/wortfalke/wfalk.conf").string(), "ton = aus\n");
  // A second file in the usual place. Its "vorspann = aus" must have no effect: the two files are
  // not merged, and the opening stays Full.
  WriteSettings("vorspann = aus\n");
  setenv("XDG_CONFIG_HOME", (dir.path() / "xdg").c_str(), 1);
  EXPECT_EQ(Start({}), kStartProgram);
  EXPECT_FALSE(SoundOn);
  EXPECT_EQ(OpeningMode, IntroMode::Full);
}

TEST_F(PrepareStartTest, AWrongLessonDirectoryEndsWithCodeTwo) {
  WriteFileBytes((dir.path() / "datei").string(), "x");
  // A refused start must leave the working directory as it was.
  fs::path before = fs::current_path();
  struct Wrong {
    std::string dir;
    std::string says;
  } cases[] = {
      {(dir.path() / "fehlt").string(), " gibt es nicht (Option --lektionen)."},
      {(dir.path() / "datei").string(), " ist kein Verzeichnis (Option --lektionen)."},
  };
  for (const auto& w : cases) {
    EXPECT_EQ(Start({"--lektionen", w.dir.c_str()}), 2) << w.dir;
    EXPECT_EQ(err, "wfalk: Das Lektionsverzeichnis " + w.dir + w.says + "\n");
    EXPECT_EQ(fs::current_path(), before);
  }
  WriteSettings("\nlektionen = ~/fehlt\n");
  EXPECT_EQ(Start({}), 2);
  EXPECT_EQ(err, "wfalk: Das Lektionsverzeichnis " + (home / "fehlt").string() +
                     " gibt es nicht (Schlüssel »lektionen« in Zeile 2).\n");
  // The option is the last word here, so there is no value for it to take.
  EXPECT_EQ(Start({"--lektionen"}), 2);
  EXPECT_NE(err.find("--lektionen braucht ein Verzeichnis"), std::string::npos) << err;
}

TEST_F(PrepareStartTest, UnreadableLessonDirectory) {
  // Permission bits do not stop root, so the failure cannot be produced there.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  fs::path locked = dir.path() / "zu";
  fs::create_directories(locked);
  chmod(locked.c_str(), 0);
  EXPECT_EQ(Start({"--lektionen", locked.c_str()}), 2);
  EXPECT_NE(err.find(" kann nicht gelesen werden (Option --lektionen)."), std::string::npos) << err;
  // Gives the owner access again, since a directory of mode 0 cannot be listed, as a recursive
  // removal has to do.
  chmod(locked.c_str(), 0700);
}

TEST_F(PrepareStartTest, EinstellungenShowsEachValueAndWhereItCameFrom) {
  fs::create_directories(home / "vokabeln");
  WriteSettings(
      "lektionen = ~/vokabeln\nschrift = 2\nton = aus\nfarbe = rot\npapier = letter\ndruckfarbe = schwarz\n"
      "papier = riesig\n");
  fs::path before = fs::current_path();
  // The result is 0 and not kStartProgram: the settings are shown and the program does not go on.
  // The parameter still counts, so the report shows the values a real start would use.
  EXPECT_EQ(Start({"--einstellungen", "test.pdf"}), 0);
  std::string file = (home / ".config/wortfalke/wfalk.conf").string();
  EXPECT_EQ(out, "Einstellungsdatei: " + file +
                     " (gelesen)\n"
                     "lektionen  = " +
                     (home / "vokabeln").string() +
                     "   (Einstellungsdatei, Zeile 1)\n"
                     "drucker    = test.pdf   (Befehlszeile, Parameter [Druckerdatei])\n"
                     "schrift    = 2   (Einstellungsdatei, Zeile 2)\n"
                     "vorspann   = voll   (Vorgabe)\n"
                     "ton        = aus   (Einstellungsdatei, Zeile 3)\n"
                     "kommentare = original   (Vorgabe)\n"
                     "lernstand  = an   (Vorgabe)\n"
                     "reihenfolge = zufall   (Vorgabe)\n"
                     "testblatt  = zufall   (Vorgabe)\n"
                     "letzte     = aus   (Vorgabe)\n"
                     "papier     = letter   (Einstellungsdatei, Zeile 5)\n"
                     "loesungsblatt = aus   (Vorgabe)\n"
                     "druckfarbe = schwarz   (Einstellungsdatei, Zeile 6)\n");
  EXPECT_NE(err.find("Zeile 4: unbekannter Schlüssel »farbe«"), std::string::npos) << err;
  // A paper libpaper does not know is refused; the size named before stays.
  EXPECT_NE(err.find("Zeile 7: Schlüssel »papier«: »riesig« ist kein bekanntes Papierformat"), std::string::npos)
      << err;
  EXPECT_EQ(fs::current_path(), before);  // only shown, nothing changed

  // The same report with no file present.
  fs::remove(file);
  EXPECT_EQ(Start({"--lektionen", "/tmp", "--einstellungen"}), 0);
  EXPECT_NE(out.find(" (nicht vorhanden)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("lektionen  = /tmp   (Befehlszeile, --lektionen)\n"), std::string::npos) << out;
  // An empty printer target is shown as PRN, the name it stands for.
  EXPECT_NE(out.find("drucker    = PRN   (Vorgabe)\n"), std::string::npos) << out;
  EXPECT_EQ(err, "");
}

TEST_F(PrepareStartTest, HelpAndVersion) {
  WriteSettings("lektionen = ~/fehlt\n");  // neither reads the settings
  EXPECT_EQ(Start({"-h"}), 0);
  std::string help = out;
  EXPECT_EQ(Start({"--help"}), 0);
  EXPECT_EQ(out, help);
  EXPECT_EQ(err, "");
  // One piece of each part of the help; the exact wording around them is left free.
  for (std::string_view part :
       {"--fenster, --window", "--lektionen VERZEICHNIS", "--einstellungen", "--pdf EINGABE AUSGABE.pdf",
        "--import QUELLE ZIEL.WFK [--sprache englisch|französisch]", "--ersetzen",
        "--export LEKTION.WFK [ZIEL] [--format tsv|csv]", "--version", "-h, --help", "/dev/usb/lp0 oder /dev/lp0",
        "CUPS", "datei.pdf", "vorspann = voll|kurz|aus", "ton = an|aus", "kommentare = original|schule",
        "Rückgabewerte:", "  0  ", "  1  ", "  2  "})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  // The path is worked out from the current HOME, so the help names the file this user would
  // really have to edit.
  EXPECT_NE(help.find((home / ".config/wortfalke/wfalk.conf").string()), std::string::npos) << help;
  EXPECT_NE(help.find("cp " + std::string(SampleLessonDirs[0].view()) + "/*.WFK ~/vokabeln/"), std::string::npos)
      << help;
  // Fits a terminal of 80 columns.
  std::size_t at = 0;
  while (at < help.size()) {
    std::size_t end = help.find('\n', at);
    std::string line = help.substr(at, end - at);
    std::size_t chars = 0;
    // Counts characters, not bytes: in UTF-8 the bytes after the first have the form 10xxxxxx and
    // are skipped, so "ü" with its two bytes counts once.
    for (unsigned char ch : line) chars += (ch & 0xC0) != 0x80;
    EXPECT_LE(chars, 80u) << line;
    at = end + 1;
  }

  // The missing directory would end a normal start with code 2; asking for the version answers
  // before it is looked at.
  EXPECT_EQ(Start({"--version", "--lektionen", "/fehlt"}), 0);
  EXPECT_EQ(out, "Wortfalke (wfalk) " WFALK_VERSION
                 " - freie Software unter der GNU General Public License, Version 3 oder später, ohne jede "
                 "Gewährleistung.\n");
  // The help wins over the version even when it is named second.
  EXPECT_EQ(Start({"--version", "--help"}), 0);
  EXPECT_EQ(out, help);
}

}  // namespace
