// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the command line, the console messages and the opening sequence.
#include "pc/host.h"
#include "platform/files.h"
#include "screen/attrs.h"
#include "screen/credits.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "vocab/vocab_list.h"

// Carries the program from its first console line to the main menu and ends with an exit code.
// RunWortfalke prepares the credits, insists on a mouse, and then either prints the help screen or
// draws the main screen and stays in the menu until QuitRequested is set. The opening in between
// is a table of steps that OpeningSequence plays against a tick counter, with OpeningText making
// each text. The pointer position set just before it is what it compares with to notice a
// movement.
Str StartDirectory;
// Off keeps RunWortfalke from starting the opening; Short makes it jump to its end at tick 370.
IntroMode OpeningMode = IntroMode::Full;
bool HelpScreenRequested = false;

namespace {

void ConsoleLine(std::string_view text) {
  TheHost->ConsoleWrite(text);
  TheHost->ConsoleWrite("\n");
}

// Clears the console first, so the credit line RunWortfalke has already printed goes away and is
// printed again above the rights line.
void ShowHelpScreen() {
  TheHost->ConsoleClear();
  static constexpr std::string_view kLines[] = {
      "Aufruf:  WFALK [Druckerdatei] [Schriftart]"_cp,
      ""_cp,
      "Der Parameter [Druckerdatei] gibt an, wohin die Druckdaten geschickt werden"_cp,
      "sollen. Standardeinstellung ist hier PRN - die Druckerschnittstelle."_cp,
      "Übergibt man einen Dateinamen als Parameter, so wird in diese Datei gedruckt."_cp,
      "Beispiel: WFALK C:\\VOKABEL.PRN"_cp,
      "(druckt die Vokabeln in die Datei VOKABEL.PRN ins Hauptverzeichnis von C:)"_cp,
      ""_cp,
      "Als [Schriftart] kann man die Nummer einer Druckerschriftart eingeben."_cp,
      "Dann erfolgt der Ausdruck in Wortfalke in der von Dir gewünschten Schrift-"_cp,
      "art. Welche Druckerschriftart welche Zahl hat erfährst Du entweder in"_cp,
      "Deinem Druckerhandbuch oder Du probierst es einfach aus (bei 0 angefangen)."_cp,
      "Beispiel: WFALK PRN 2"_cp,
      "(Vokabeln werden mit Schriftart 2 (z.B. SANSERIF) gedruckt.)"_cp,
      ""_cp,
      "Gibt man als [Schriftart] NO an, so wird die NLQ-Schrift"_cp,
      "ausgeschaltet."_cp,
      "Beispiel: WFALK PRN NO"_cp,
      ""_cp,
      "WFALK /? zeigt diesen Bildschirm an."_cp,
  };
  ConsoleLine(CreditLine());
  ConsoleLine(RightsLine());
  ConsoleLine("");
  for (std::string_view line : kLines) ConsoleLine(line);
}

// The opening sequence is paced by a counter of 10 ms ticks: each step acts on the ticks first ..
// last, in the order listed; a moved pointer, a button or a key jumps to the end tick at once.
enum class OpeningAct : std::uint8_t { Wait, Show, Clear, EndWhenShort };
// Names a text instead of holding it, because the step table is constexpr while the credit strings
// are unscrambled at run time.
enum class OpeningLine : std::uint8_t { None, Name, Credit, Author, Rights, Welcome };
struct OpeningStep {
  int first, last;
  OpeningAct act;
  int value = 0;  // Wait: milliseconds; Show: the message effect
  std::uint8_t attribute = attr::Black;
  OpeningLine line = OpeningLine::None;
};

constexpr int kOpeningEnd = 1000;
// A Wait comes on top of the loop's own 10 ms: 5 to 219 are 215 ticks of 20 ms, 4.3 s. Ticks
// without a step are plain 10 ms pauses, so the credit line shown at 280 stands about 0.9 s until
// 370.
constexpr OpeningStep kOpeningSteps[] = {
    {5, 219, OpeningAct::Wait, 10},
    {220, 220, OpeningAct::Show, 3, attr::Normal, OpeningLine::Name},
    {221, 229, OpeningAct::Wait, 40},
    {230, 230, OpeningAct::Show, 3, attr::Normal, OpeningLine::Name},
    {231, 239, OpeningAct::Wait, 40},
    {238, 238, OpeningAct::Show, 3, attr::Bright, OpeningLine::Name},
    {240, 240, OpeningAct::Show, 4, attr::Bright, OpeningLine::Name},
    {251, 279, OpeningAct::Wait, 10},
    {280, 280, OpeningAct::Show, 5, attr::Bright, OpeningLine::Credit},
    {370, 370, OpeningAct::Clear},
    {370, 370, OpeningAct::EndWhenShort},  // the short opening: product name and credit line only
    {380, 380, OpeningAct::Show, 6, attr::Bright, OpeningLine::Author},
    {547, 547, OpeningAct::Show, 10, attr::Bright, OpeningLine::Author},
    {548, 548, OpeningAct::Show, 9, attr::Bright, OpeningLine::Author},
    {549, 549, OpeningAct::Show, 10, attr::Bright, OpeningLine::Author},
    {550, 550, OpeningAct::Clear},
    {669, 669, OpeningAct::Show, 7, attr::Normal, OpeningLine::Rights},
    {670, 670, OpeningAct::Show, 4, attr::Normal, OpeningLine::Rights},
    {879, 879, OpeningAct::Show, 8, attr::Normal, OpeningLine::Rights},
    {880, 880, OpeningAct::Clear},
    {881, 881, OpeningAct::Show, 7, attr::Bright, OpeningLine::Welcome},
    {883, 979, OpeningAct::Wait, 10},
    {981, 981, OpeningAct::Show, 10, attr::Bright, OpeningLine::Welcome},
    {kOpeningEnd, kOpeningEnd, OpeningAct::Clear},
};

Str OpeningText(OpeningLine line) {
  switch (line) {
    case OpeningLine::Name: return CreditStrings.ProductName + " ";
    case OpeningLine::Credit: return CreditLine();
    case OpeningLine::Author: return CreditStrings.Author;
    case OpeningLine::Rights: return RightsLine();
    case OpeningLine::Welcome: return "Welcome to " + CreditStrings.ProductName;
    case OpeningLine::None: break;
  }
  return Str();
}

}  // namespace

void OpeningSequence() {
  for (int counter = 1;; ++counter) {
    MouseRead();
    // RunWortfalke puts the pointer at column 38, row 14; any other place read here counts as a
    // movement. From the end tick only the last Clear still acts, so the text does not stay
    // behind.
    if (MouseCol != 38 || MouseRow != 14) counter = kOpeningEnd;
    if (AnyButton() || KeyPressed()) counter = kOpeningEnd;
    // Overlapping steps act in the order listed: at tick 238 the 40 ms wait comes before the
    // bright name.
    for (const OpeningStep& step : kOpeningSteps) {
      if (counter < step.first || counter > step.last) continue;
      switch (step.act) {
        case OpeningAct::Wait: Delay(static_cast<unsigned>(step.value)); break;
        case OpeningAct::Show: ShowMessage(25, step.value, step.attribute, OpeningText(step.line)); break;
        case OpeningAct::Clear: ShowMessage(25, 0, attr::Black, ""); break;
        case OpeningAct::EndWhenShort:
          // The counter changes inside the table loop, so the steps after this one are tested
          // against 1000 and the closing Clear acts in this same pass.
          if (OpeningMode == IntroMode::Short) counter = kOpeningEnd;
          break;
      }
    }
    Delay(10);
    if (counter == kOpeningEnd) break;
  }
}

int RunWortfalke() {
  GetCurrentDir(StartDirectory);
  CurrentFileName.clear();
  Remark1.clear();
  Remark2.clear();
  UnscrambleCredits();
  Randomize();
  SetCreditYear(TheHost->Now().year);

  TheHost->ConsoleClear();
  ConsoleLine(CreditLine());
  ConsoleLine("");
  // Without MousePresent there is no reset, and MouseInstalled keeps the value it had for the test
  // below.
  if (MousePresent()) {
    bool installed = false;
    std::uint8_t buttons = 0;
    MouseReset(installed, buttons);
    MouseInstalled = installed ? 1 : 0;
  }
  // This comes before the help screen test, so without a mouse even /? ends here with 0; both
  // later returns give 1.
  if (MouseInstalled == 0) {
    // The console bells are tones too; without sound only the carriage returns stay.
    TheHost->ConsoleWrite(SoundOn ? "\r\a" : "\r");
    TheHost->ConsoleWrite("Sorry, kein Maustreiber vorhanden."_cp);
    TheHost->ConsoleWrite(SoundOn ? "\a\r\n" : "\r\n");
    return 0;
  }
  HideCursor();
  if (HelpScreenRequested) {
    ShowHelpScreen();
    ShowCursor();
    return 1;
  }
  SetPrinterFont(PrinterTypeface());
  DrawMainScreen();
  MouseMoveTo(38, 14);
  MouseTextCursor(0);
  MouseShow();
  if (OpeningMode != IntroMode::Off) OpeningSequence();
  DrawMainMenu();
  while (QuitRequested == 0) MainMenu();
  return 1;
}
