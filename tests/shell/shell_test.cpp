// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "screen/attrs.h"
#include "screen/credits.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "shell/command_line.h"
#include "shell/shell.h"
#include "support/test_host.h"

namespace {

const std::string kGeneral = Cp("Gewünschten Menüpunkt bitte mit Maus oder Tastatur auswählen.");
const std::string kHelp1 = Cp("Erstellen von Vokabellisten bzw. Ändern bereits vorhandener Vokabeldateien.");
const std::string kHelp2 = Cp("Abfragen von Vokabeln nach versch. Kriterien (m./o. Eingabe, Vokabeltestdruck).");
const std::string kHelp3 = Cp("Druckt Vokabeln auf einem EPSON-kompatiblen Drucker aus.");
const std::string kHelp4 = Cp("Englische und französische Kurzgrammatik als Übersicht.");
const std::string kHelp5 = Cp("Sprung auf DOS-Ebene, ohne Wortfalke zu Beenden. Rückkehr mit EXIT.");
const std::string kHelp6 = Cp("Beendet die Arbeit von und mit dem Vokabeltrainer Wortfalke.");

// Runs the real screen and menu code against a simulated host. A test queues mouse and key events
// on the host, calls a function of the program, and then reads the screen, tones and clock from
// the host and further state from globals such as QuitRequested. When the queued input runs out
// while the program still waits, HostStopped is thrown, which is how a test gets out of the
// endless menu.
class ShellTest : public ::testing::Test {
 protected:
  // Runs the menu until the script is used up.
  void RunMenu() {
    // MainMenu is entered with a freshly drawn home screen on each call, so a test can run several
    // scripts in a row on the same host.
    RedrawHome();
    EXPECT_THROW(MainMenu(), HostStopped);
  }
  // Message texts stand centred on the 80-column line, so the padding is trimmed before comparing.
  std::string Message() const { return Trim(host.Row(25)); }
  // The exit code the quit box ended the program with; -1 when it returned.
  static int QuitDialogExitCode() {
    // The host reports the end of the program as a HostExit exception, which keeps the test
    // process alive. HostStopped is not caught here: a box still waiting for an answer fails the
    // test instead of passing as -1.
    try {
      QuitDialog();
    } catch (const HostExit& e) {
      return e.code;
    }
    return -1;
  }
  // The program's functions take no host argument and talk to the host built last. A test that
  // declares its own TestHost or a subclass therefore drives that one, while this one stays idle.
  TestHost host;
};

TEST_F(ShellTest, HomeScreenPanelAndShadows) {
  // Sets a known pointer level first, so the check of PointerVisible below tells what RedrawHome
  // did to it.
  host.SetPointerLevel(0);
  RedrawHome();
  // Screen reads are 1-based. The 37 cells from column 4 reach column 40, so the divider at index
  // 35 is checked at column 39, in line with the junctions in rows 12 and 18.
  EXPECT_EQ(host.TextAt(4, 13, 37), Cp(" Vokabeln editieren           (1)  │ "));
  EXPECT_EQ(host.TextAt(41, 17, 34), Cp(" Wortfalke beenden            (6) "));
  EXPECT_EQ(host.TextAt(4, 12, 37), Cp(" ──────────────────────────────────┬─"));
  EXPECT_EQ(host.TextAt(39, 15, 1), Cp("│"));
  EXPECT_EQ(host.TextAt(39, 18, 1), Cp("┴"));
  EXPECT_EQ(host.Attr(39, 15), 112);
  // This cell lies in the panel's shadow: the shadow changes the attribute and leaves the
  // background pattern 0xB0 in place.
  EXPECT_EQ(host.Char(75, 13), 0xB0);
  EXPECT_EQ(host.Attr(76, 18), 7);
  EXPECT_EQ(host.Attr(6, 19), 7);
  // The panel covers columns 4 to 74, and its shadow lies two columns right and one row down, thus
  // columns 6 to 76. Columns 5 and 77 are the neighbours on either side that must keep the
  // background's attribute.
  EXPECT_EQ(host.Attr(5, 19), 112);
  EXPECT_EQ(host.Attr(77, 19), 112);
  EXPECT_TRUE(host.PointerVisible());
  // The logo: blocks in white, their shadows two columns right and one row down.
  int blocks = 0;
  for (int row = 2; row <= 9; ++row)
    for (int col = 4; col <= 78; ++col)
      if (host.Char(col, row) == 0xDB) {
        ++blocks;
        EXPECT_EQ(host.Attr(col, row), 15);
      }
  // Guards the loops: without a minimum number of blocks, an empty logo would pass all the checks
  // made per block.
  EXPECT_GT(blocks, 100);
  EXPECT_EQ(host.Char(4, 2), 0xDB);
  // A block covers a shadow where they meet.
  for (int row = 2; row <= 9; ++row)
    for (int col = 4; col <= 78; ++col)
      if (host.Char(col, row) == 0xDB && host.Char(col + 2, row + 1) != 0xDB) {
        // For the block at (4,2) this looks at (6,3). Stopping the loop at column 78 keeps col + 2
        // within the 80 columns.
        EXPECT_EQ(host.Char(col + 2, row + 1), 0xB0);
        EXPECT_EQ(host.Attr(col + 2, row + 1), 7) << col << "," << row;
      }
  EXPECT_EQ(host.Row(25), std::string(80, ' '));
}

// DrawMainScreen alone leaves the title in row 12, the row where RedrawHome later puts the menu's
// upper border. The shadow is then one row below the bar, in row 13, again from column 6 to 76.
TEST_F(ShellTest, TitleBarShowsUntilTheMenuIsDrawn) {
  DrawMainScreen();
  EXPECT_EQ(host.TextAt(4, 12, 35), "      Vokabeltrainer Version 4.0   ");
  EXPECT_EQ(host.TextAt(71, 12, 4), "    ");
  EXPECT_EQ(host.Attr(74, 12), 112);
  EXPECT_EQ(host.Attr(6, 13), 7);
  EXPECT_EQ(host.Attr(76, 13), 7);
  EXPECT_EQ(host.Attr(77, 13), 112);
}

// The help text for each cell under the pointer, as (0-based column, row) → text.
TEST_F(ShellTest, HoverHelpTable) {
  // Mouse cells count from 0 and screen cells from 1, so (3,12) is the first cell of entry 1,
  // shown at column 4, row 13. The entries take rows 12, 14 and 16, with columns 3 to 37 on the
  // left and 39 to 73 on the right; the table tests cells at these edges and just beyond them.
  struct Case {
    int col, row;
    const std::string* text;
  } cases[] = {
      {3, 12, &kHelp1},    {37, 14, &kHelp2},   {20, 16, &kHelp3},   {39, 12, &kHelp4},   {73, 14, &kHelp5},
      {50, 16, &kHelp6},   {10, 11, &kGeneral}, {10, 13, &kGeneral}, {60, 15, &kGeneral}, {40, 17, &kGeneral},
      {38, 12, &kGeneral}, {38, 16, &kGeneral}, {2, 12, &kGeneral},  {74, 12, &kGeneral}, {20, 10, &kGeneral},
      {20, 18, &kGeneral}, {0, 0, &kGeneral},
  };
  for (const auto& c : cases) {
    // Overwrites the line so that the text of the previous case cannot pass for this one, and so
    // that remains of a longer text would show up as x.
    WriteAt(1, 25, std::string(80, 'x'), attr::Normal);
    host.MoveTo(c.col, c.row).After(5);
    RunMenu();
    EXPECT_EQ(Message(), *c.text) << c.col << "," << c.row;
  }
}

// The two cells are the junctions of the divider, (38,11) and (38,17) counted from 0. Unlike the
// divider cells between them, which give the general text, they leave the message line alone. The
// pointer visits entry 1 first so that there is a text to keep.
TEST_F(ShellTest, DividerEndsKeepTheLastHelpText) {
  for (int row : {11, 17}) {
    host.MoveTo(10, 12).After(5).MoveTo(38, row).After(5);
    RunMenu();
    EXPECT_EQ(Message(), kHelp1) << row;
  }
}

TEST_F(ShellTest, ClickOnARuleLineStartsNothingAndReadsNoKey) {
  RedrawHome();
  // Opening the shell writes the credit line to row 1, so an unchanged row is a second sign that
  // entry 5 did not start.
  std::string row1 = host.Row(1);
  // While the button is held on the rule line, every pass handles the click and reads no key.
  host.MoveTo(10, 13).Press(true).After(1).TypeAhead("5").After(50);
  RunMenu();
  EXPECT_EQ(host.interpreter_runs, 0);
  // The typed 5 must still be waiting in the queue, which shows that no pass of the menu took it.
  EXPECT_EQ(host.keys.size(), 1u);
  EXPECT_EQ(host.Row(1), row1);
  EXPECT_EQ(host.Row(21).find(Cp("Wirklich")), std::string::npos);
  // Released, the waiting key is read and starts its entry.
  host.Release().After(50);
  EXPECT_THROW(MainMenu(), HostStopped);
}

TEST_F(ShellTest, EntriesStartByClickNumberAndEsc) {
  // Zero means the interpreter ran, so DosShell goes back to the menu without its error message.
  // The run counter belongs to the host and adds up over the calls below: 1 after the click, 2
  // after the key.
  host.interpreter_result = 0;
  host.Click(50, 14).After(50);  // entry 5: the shell
  RunMenu();
  EXPECT_EQ(host.interpreter_runs, 1);
  host.After(5).Key('5');
  RunMenu();
  EXPECT_EQ(host.interpreter_runs, 2);
  host.After(5).Key(keys::Esc);
  RunMenu();
  // The script ends with the quit box open, so its question is still on the screen when
  // HostStopped arrives.
  EXPECT_NE(host.Row(21).find(Cp("Wirklich beenden? (j/n)")), std::string::npos);
}

TEST_F(ShellTest, ExtendedKeysTakeTheScanCodeAsACharacter) {
  // An extended key has no character of its own and the menu uses its scan code as one: 63 is the
  // ASCII code of "?", 73 that of "I". Both start the info sequence, recognised by its address
  // line.
  for (std::uint8_t scan : {63, 73}) {  // F5 is "?", PgUp is "I"
    host.capture_row = 25;
    // Frames collect over the host's lifetime. Without clearing them, the second key would pass on
    // the address line the first one produced.
    host.frames.clear();
    host.After(5).ExtKey(scan);
    RunMenu();
    bool address = false;
    // Later texts replace the address on the message line, so it has to be looked for in the
    // recorded frames instead of on the final screen.
    for (const auto& f : host.frames) address |= Trim(f) == "DIE ADRESSE:";
    EXPECT_TRUE(address) << int(scan);
  }
  host.frames.clear();
  host.After(5).ExtKey(keys::F1);  // F1: scan code 59 is ";", which the menu ignores
  RunMenu();
  for (const auto& f : host.frames) EXPECT_NE(Trim(f), "DIE ADRESSE:");
}

TEST_F(ShellTest, InfoSequenceShowsSixLinesWithTheirPauses) {
  host.capture_row = 25;
  InfoSequence();
  std::vector<std::string> lines;
  for (const auto& f : host.frames) {
    std::string t = Trim(f);
    // A text that stands still gives many equal frames, which shrink to one entry here. Half-drawn
    // stages of an effect remain in the list, so the checks below search for complete texts and do
    // not compare the whole list.
    if (!t.empty() && (lines.empty() || lines.back() != t)) lines.push_back(t);
  }
  EXPECT_EQ(Message(), "(Verwendete Marken- und Firmennamen unterliegen dem gesetzlichen Schutz)");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "DIE ADRESSE:"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), Cp("Dankeschön für die Benutzung von Wortfalke!")), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      Cp("Viel Spaß, Glück und Erfolg mit Wortfalke wünscht Dir das Wortfalke-Team!")),
            lines.end());
  // The pauses add up to 12200 ms. The clock must be beyond that because the text effects take
  // time as well.
  std::uint64_t pauses = 1400 + 1700 + 1400 + 1200 + 3600 + 2900;
  EXPECT_GT(host.now_ms, pauses);
}

TEST_F(ShellTest, QuitBoxIgnoresEscAndTheSlash) {
  // The question starts at column 25 with the box's border, which puts j, / and n at columns 46,
  // 47 and 48, or 45, 46 and 47 for the mouse. The click therefore lands on the slash between the
  // two answers.
  host.Key(keys::Esc).Click(46, 20).After(20).Keys("xq");
  EXPECT_THROW(QuitDialog(), HostStopped);
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_EQ(host.TextAt(25, 21, 30), Cp("│ Wirklich beenden? (j/n)    │"));
  // The answer field begins at column 51; an ignored key must not leave its letter there.
  EXPECT_EQ(host.TextAt(51, 21, 2), "  ");
  EXPECT_TRUE(Screen.cursor_shown);
}

TEST_F(ShellTest, QuitBoxIgnoresEscAndSlashAndQuitsWithSmallJ) {
  char start[PATH_MAX];
  ASSERT_NE(getcwd(start, sizeof start), nullptr);
  StartDirectory = Str(std::string_view(start));
  // Moves away from the start directory, so that the final comparison shows that quitting changed
  // back to it.
  ASSERT_EQ(ChangeDir("/tmp"), 0);
  host.Key(keys::Esc).Click(46, 20).After(20).Key('J');
  host.capture_row = 21;
  EXPECT_EQ(QuitDialogExitCode(), 1);
  // Stops the test here if nothing was recorded, since back() on an empty vector is undefined.
  ASSERT_FALSE(host.frames.empty());
  // Index 50 of the row is column 51, the answer field. The capital J typed above is shown as its
  // small form.
  EXPECT_EQ(host.frames.back()[50], 'j');  // the small letter stands during the last pause
  EXPECT_EQ(QuitRequested, 1);
  Str now;
  GetCurrentDir(now);
  EXPECT_EQ(now, std::string_view(start));
}

TEST_F(ShellTest, QuitBoxNoRestoresTheHomeScreen) {
  RedrawHome();
  // Remembers the home screen in rows the box may draw over, to compare after the box has closed.
  std::string row21 = host.Row(21), row23 = host.Row(23);
  host.Click(47, 20);
  // Returning at all is part of the check: had the click on n counted as yes, HostExit would leave
  // the test here as an uncaught exception.
  QuitDialog();
  EXPECT_EQ(host.Row(21), row21);
  EXPECT_EQ(host.Row(23), row23);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(host.Attr(col, 25), 0);  // cleared to black
  EXPECT_FALSE(Screen.cursor_shown);
  EXPECT_EQ(QuitRequested, 0);
}

TEST_F(ShellTest, QuitBoxClickOnJQuitsWithCodeOne) {
  host.Click(45, 20);
  EXPECT_EQ(QuitDialogExitCode(), 1);
  EXPECT_EQ(host.Row(12), std::string(80, ' '));  // the screen was cleared for the terminal
  EXPECT_EQ(WhereY(), 24);
}

TEST_F(ShellTest, QuitBoxCapitalNDeclines) {
  host.Key('N');
  QuitDialog();
  EXPECT_EQ(QuitRequested, 0);
}

TEST_F(ShellTest, ShellFailureShowsTheErrorWithItsTone) {
  host.interpreter_result = 2;
  std::uint64_t start = host.now_ms;
  DosShell();
  EXPECT_EQ(Message(), "COMMAND.COM konnte nicht aufgerufen werden.");
  EXPECT_EQ(host.Attr(40, 25), 12);
  ASSERT_EQ(host.tones.size(), 1u);
  EXPECT_EQ(host.tones[0].hz, 567u);
  EXPECT_EQ(host.tones[0].length_ms, 220u);
  // Time is the host's own clock and moves without real waiting, so the duration of the whole call
  // can be checked to the millisecond.
  EXPECT_EQ(host.now_ms - start, 3720u);
  EXPECT_EQ(host.TextAt(4, 13, 20), Cp(" Vokabeln editieren "));
}

TEST_F(ShellTest, ShellShowsItsLinesWhileTheInterpreterRuns) {
  // DosShell redraws the home screen before it returns, so its own lines can be read just while
  // the interpreter runs. The override copies them at that moment and reports success with 0.
  struct Probe : TestHost {
    std::string row1, row3;
    int RunCommandInterpreter() override {
      row1 = Row(1);
      row3 = Row(3);
      return 0;
    }
  };
  Probe probe;
  DosShell();
  EXPECT_EQ(Trim(probe.row1), Trim(std::string(CreditLine().view())));
  EXPECT_EQ(Trim(probe.row3), Cp("Bitte tippe EXIT ein, um zum Vokabeltrainer Wortfalke 4.0 zurückzukehren..."));
  EXPECT_EQ(probe.TextAt(4, 13, 20), Cp(" Vokabeln editieren "));
  EXPECT_TRUE(probe.tones.empty());
}

TEST_F(ShellTest, WaitForUserAnswers) {
  // The answer is returned in cont: 1 to go on, 0 to stop, and stopping also redraws the home
  // screen. The scripts are lambdas without captures, which convert to plain function pointers and
  // get the fixture's host passed in.
  struct Case {
    const char* name;
    void (*script)(TestHost&);
    std::uint8_t cont;
    bool homeRedrawn;
  } cases[] = {
      {"right button", [](TestHost& h) { h.Click(5, 5, true); }, 0, true},
      {"left button", [](TestHost& h) { h.Click(5, 5); }, 1, false},
      {"Esc", [](TestHost& h) { h.After(5).Key(keys::Esc); }, 0, true},
      {"other key", [](TestHost& h) { h.After(5).Key('x'); }, 1, false},
  };
  for (const auto& c : cases) {
    // Blanks the screen so that the pattern 0xB0 at (1,1) can come from nothing but a redraw in
    // this pass.
    for (int r = 1; r <= 24; ++r) FillAt(1, r, 80, ' ', attr::Normal);
    c.script(host);
    std::uint64_t start = host.now_ms;
    // Starts with a value that is neither answer, so a call that leaves cont untouched is noticed.
    std::uint8_t cont = 9;
    WaitForUser(cont);
    EXPECT_EQ(cont, c.cont) << c.name;
    EXPECT_EQ(host.Char(1, 1) == 0xB0, c.homeRedrawn) << c.name;
    if (std::string(c.name) == "left button") {
      EXPECT_GE(host.now_ms - start, 290u);
    }
    if (std::string(c.name) == "other key") {
      EXPECT_EQ(LastKey, 'x');
    }
  }
}

TEST_F(ShellTest, PrinterFontForms) {
  // Two letters decide: anything that starts with "no" in either case becomes "NO", as "nobel" and
  // "Normal" show. "N0" with a zero and a capital N also counts, while "n0" is kept as given, like
  // the numbers and the empty string.
  struct Case {
    const char* param;
    const char* font;
  } cases[] = {
      {"no", "NO"},    {"No", "NO"}, {"nO", "NO"}, {"N0", "NO"}, {"NO", "NO"},     {"n0", "n0"},
      {"nobel", "NO"}, {"12", "12"}, {"", ""},     {"3", "3"},   {"Normal", "NO"},
  };
  for (const auto& c : cases) {
    SetPrinterFont(Str(c.param));
    EXPECT_EQ(PrinterFont, std::string_view(c.font)) << c.param;
  }
}

// Tests the program from its command line on. Run parses the words, sets the globals and starts
// RunWortfalke on the host the test has built, so that host must exist before the call.
class StartupTest : public ShellTest {
 protected:
  // The words of a command line reach the program as the front hands them over; the intro and
  // sound a test chose stay as they are.
  int Run(std::initializer_list<const char*> args) {
    std::vector<const char*> argv{"wfalk"};
    argv.insert(argv.end(), args);
    CommandLine c = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    HelpScreenRequested = c.helpScreen;
    SetPrinterSettings(c.printer, c.font);
    try {
      return RunWortfalke();
    } catch (const HostExit& e) {
      // Keeps an exit through HostExit apart from a normal return: the help screen returns 1,
      // whereas the quit box, which ends with code 1, would give 1001.
      return 1000 + e.code;
    } catch (const HostStopped&) {
      // The program reached a point where it waits for input and the script had none left, which
      // for a normal start is the menu.
      return -1;
    }
  }
};

TEST_F(StartupTest, WithoutAMouseTheProgramEndsWithCodeZero) {
  // A driver that does not answer ends the program in the same way whether or not the host reports
  // a mouse as present.
  for (bool present : {false, true}) {
    TestHost h;
    h.mouse_present = present;
    h.mouse_answers = false;
    EXPECT_EQ(Run({"/?"}), 0);
    EXPECT_NE(h.console.find("\r\aSorry, kein Maustreiber vorhanden.\a\r\n"), std::string::npos);
    // Help was requested with /? but is not shown: the mouse check comes before the help screen.
    EXPECT_EQ(h.console.find("Aufruf:"), std::string::npos);
    EXPECT_EQ(h.Row(1), std::string(80, ' '));
  }
}

TEST_F(StartupTest, HelpRequestsAreCaseSensitive) {
  for (const char* p : {"/?", "/help", "/hilfe"}) {
    TestHost h;
    EXPECT_EQ(Run({p}), 1) << p;
    EXPECT_NE(h.console.find("Aufruf:  WFALK [Druckerdatei] [Schriftart]\n"), std::string::npos);
    EXPECT_NE(h.console.find("WFALK /? zeigt diesen Bildschirm an.\n"), std::string::npos);
    EXPECT_TRUE(Screen.cursor_shown);
  }
  for (const char* p : {"/HELP", "/Hilfe"}) {
    TestHost h;
    EXPECT_EQ(Run({p}), -1) << p;  // started normally: the menu waits for input
    EXPECT_EQ(h.console.find("Aufruf:"), std::string::npos);
    EXPECT_EQ(h.Char(1, 1), 0xB0);
  }
}

// A distribution ships the program only with its licence stated: the help screen names it under the
// credit line, and the version text says the same in one line.
TEST_F(StartupTest, HelpScreenAndVersionTextStateTheLicence) {
  TestHost h;
  EXPECT_EQ(Run({"/?"}), 1);
  const std::string rights = Cp("Wortfalke ist freie Software: GNU GPL, Version 3 oder später, ohne Gewähr.");
  EXPECT_EQ(std::string(RightsLine().view()), rights);
  // Since Cp gives one byte per character, the length in bytes is also the width in columns.
  EXPECT_LE(rights.size(), 78u) << "the line is centred on the 80-column message line";
  EXPECT_NE(h.console.find(std::string(CreditLine().view()) + "\n" + rights + "\n\n"), std::string::npos) << h.console;

  const std::string version = VersionLine();
  EXPECT_EQ(version.find("Wortfalke (wfalk) " WFALK_VERSION " - "), 0u) << version;
  // These parts are compared without Cp, unlike the help screen above: the version text keeps the
  // encoding of the source.
  for (const char* part : {"freie Software", "Version 3 oder später", "ohne jede Gewährleistung"})
    EXPECT_NE(version.find(part), std::string::npos) << part;
  EXPECT_EQ(version.find('\n'), version.size() - 1) << "one line";
}

TEST_F(StartupTest, LinuxHelpAndVersionNeedNoMouse) {
  // Answered by the option parser before any host exists: no mouse, no console, no clearing.
  Host* none = nullptr;
  // Takes the host away so that PrepareStart has to answer without one, and the swap below puts it
  // back. Between the two stand EXPECT checks; an ASSERT would leave the function early with
  // TheHost still null.
  std::swap(TheHost, none);
  for (const char* option : {"--version", "--help", "-h"}) {
    std::vector<const char*> argv{"wfalk", option};
    std::string out, err;
    EXPECT_EQ(PrepareStart(static_cast<int>(argv.size()), argv.data(), out, err), 0) << option;
    EXPECT_NE(out.find("Wortfalke"), std::string::npos) << option;
    EXPECT_EQ(err, "") << option;
  }
  std::swap(TheHost, none);
}

TEST_F(StartupTest, ConsoleCreditLineThenOpeningSequenceInOrder) {
  TestHost h;
  h.capture_row = 25;
  EXPECT_EQ(Run({"out.prn", "no"}), -1);
  // Position 0 means the credit line is the first thing written to the console.
  EXPECT_EQ(h.console.find(std::string(CreditLine().view()) + "\n\n"), 0u);
  EXPECT_EQ(PrinterFont, "NO");
  std::vector<std::string> lines;
  for (const auto& f : h.frames) {
    std::string t = Trim(f);
    if (!t.empty() && (lines.empty() || lines.back() != t)) lines.push_back(t);
  }
  std::vector<std::string> expected = {"Wortfalke", std::string(CreditLine().view()), "das Wortfalke-Team",
                                       std::string(RightsLine().view()), "Welcome to Wortfalke"};
  // The position carries over from one expected text to the next, so each is searched from the
  // last match onwards and a wrong order fails. Frames in between, such as half-drawn texts, are
  // skipped.
  std::size_t at = 0;
  for (const auto& e : expected) {
    while (at < lines.size() && lines[at] != e) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << e;
  }
  // Without interruption the sequence takes its fixed waits plus the effects.
  EXPECT_GT(h.now_ms, 12000u);
  EXPECT_EQ(h.TextAt(4, 13, 20), Cp(" Vokabeln editieren "));
}

// Notes rows 12, 13 and 25 at every mouse read: the opening sequence and the menu read the mouse
// in every pass.
class ScreenWatchHost : public TestHost {
 public:
  MouseSample MouseRead() override {
    // Records the rows before TestHost handles the read, so an entry shows what the program had
    // drawn when it asked for the mouse.
    seen.push_back({Trim(Row(12)), Trim(Row(13)), Trim(Row(25))});
    return TestHost::MouseRead();
  }
  struct Seen {
    std::string row12, row13, row25;
  };
  std::vector<Seen> seen;
};

TEST_F(StartupTest, OpeningModesFullShortAndOff) {
  const std::string title = "Vokabeltrainer Version 4.0";
  const std::string menu = Cp("Vokabeln editieren           (1)  │");
  // titleFirst tells what stands on the panel at the first mouse read: the title bar if an opening
  // sequence runs, the menu if it is off. Parts in notShown are matched at the start of the
  // message line.
  struct Case {
    IntroMode mode;
    bool titleFirst;
    std::vector<std::string> shown;  // the texts the message line shows, in this order
    std::vector<std::string> notShown;  // parts that never appear on it
  } cases[] = {
      {IntroMode::Full,
       true,
       {"Wortfalke", std::string(CreditLine().view()), "das Wortfalke-Team", std::string(RightsLine().view()),
        "Welcome to Wortfalke"},
       {}},
      {IntroMode::Short, true, {"Wortfalke", std::string(CreditLine().view())}, {"Copyright", "Welcome", "das "}},
      {IntroMode::Off, false, {}, {"Wortfalke", "Copyright", "Welcome"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    ScreenWatchHost h;
    OpeningMode = c.mode;
    EXPECT_EQ(Run({}), -1);
    ASSERT_FALSE(h.seen.empty());
    EXPECT_EQ(h.seen.front().row12.find(title) != std::string::npos, c.titleFirst) << h.seen.front().row12;
    if (!c.titleFirst) {
      EXPECT_NE(h.seen.front().row13.find(menu), std::string::npos) << h.seen.front().row13;
    }
    std::size_t at = 0;
    // Becomes the first read at which the menu is drawn and marks the end of the opening. Texts
    // found from there on do not count; if the menu never shows, the whole record is searched.
    std::size_t menuAt = h.seen.size();
    for (std::size_t i = 0; i < h.seen.size(); ++i)
      if (h.seen[i].row13.find(menu) != std::string::npos) {
        menuAt = i;
        break;
      }
    for (const auto& e : c.shown) {
      while (at < menuAt && h.seen[at].row25 != e) ++at;
      EXPECT_LT(at, menuAt) << "missing or out of order: " << e;
    }
    // Effects draw a text piece by piece: no piece of a text left out may show.
    for (std::size_t i = 0; i < menuAt; ++i)
      for (const auto& n : c.notShown) EXPECT_NE(h.seen[i].row25.rfind(n, 0), 0u) << h.seen[i].row25;
    EXPECT_EQ(h.TextAt(4, 13, 20), Cp(" Vokabeln editieren "));
  }
}

TEST_F(StartupTest, WithoutSoundTheNoDriverMessageHasNoBells) {
  TestHost h;
  SoundOn = false;
  h.mouse_answers = false;
  EXPECT_EQ(Run({}), 0);
  // Matching from the carriage return through the line end shows that the bells are left out and
  // the rest of the message stays the same.
  EXPECT_NE(h.console.find("\rSorry, kein Maustreiber vorhanden.\r\n"), std::string::npos) << h.console;
  EXPECT_EQ(h.console.find('\a'), std::string::npos);
}

TEST_F(StartupTest, OpeningSequenceEndsOnKeyClickAndMove) {
  // Each script acts at 3000 ms, well inside a full sequence, which takes more than 12000 ms. The
  // key is 6, the number of the quit entry: if it were passed on to the menu, the quit question
  // would appear in row 21.
  struct Case {
    const char* name;
    void (*script)(TestHost&);
  } cases[] = {
      {"key", [](TestHost& h) { h.At(3000).TypeAhead("6"); }},
      {"click", [](TestHost& h) { h.At(3000).Press(true).After(5).Release(); }},
      {"move", [](TestHost& h) { h.At(3000).MoveTo(39, 14); }},
  };
  for (const auto& c : cases) {
    TestHost h;
    c.script(h);
    EXPECT_EQ(Run({}), -1) << c.name;
    // The menu followed at once; the key that ended the sequence chose nothing.
    EXPECT_EQ(h.Row(21).find(Cp("Wirklich")), std::string::npos) << c.name;
    EXPECT_EQ(h.TextAt(4, 13, 20), Cp(" Vokabeln editieren ")) << c.name;
    EXPECT_LT(h.now_ms, 3000u + 60000u + 1500u) << c.name;
  }
}

}  // namespace
