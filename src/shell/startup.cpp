// Start-up: the command line, the console messages and the opening sequence.
#include "platform/files.h"
#include "platform/host.h"
#include "screen/attrs.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "screen/credits.h"
#include "shell/shell.h"
#include "vocab/vocab_list.h"

Str StartDirectory;
IntroMode OpeningMode = IntroMode::Full;

namespace {

void ConsoleLine(std::string_view text) {
  TheHost->ConsoleWrite(text);
  TheHost->ConsoleWrite("\n");
}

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

bool IsHelpRequest(const Str& p) { return p == "/?" || p == "/help" || p == "/hilfe"; }

}  // namespace


void OpeningSequence() {
  const Str& name = CreditStrings.ProductName;
  Str nameBlank = name + " ";
  Str welcome = "Welcome to " + name;
  auto clear = [] { ShowMessage(25, 0, attr::Black, ""); };
  int counter = 0;
  for (;;) {
    ++counter;
    MouseRead();
    if (MouseCol != 38 || MouseRow != 14) counter = 1000;
    if (AnyButton() || KeyPressed()) counter = 1000;
    if (counter >= 5 && counter <= 219) Delay(10);
    if (counter == 220) ShowMessage(25, 3, attr::Normal, nameBlank);
    if (counter >= 221 && counter <= 229) Delay(40);
    if (counter == 230) ShowMessage(25, 3, attr::Normal, nameBlank);
    if (counter >= 231 && counter <= 239) Delay(40);
    if (counter == 238) ShowMessage(25, 3, attr::Bright, nameBlank);
    if (counter == 240) ShowMessage(25, 4, attr::Bright, nameBlank);
    if (counter >= 251 && counter <= 279) Delay(10);
    if (counter == 280) ShowMessage(25, 5, attr::Bright, CreditLine());
    if (counter == 370) clear();
    if (counter == 370 && OpeningMode == IntroMode::Short) counter = 1000;
    if (counter == 380) ShowMessage(25, 6, attr::Bright, CreditStrings.Author);
    if (counter == 547) ShowMessage(25, 10, attr::Bright, CreditStrings.Author);
    if (counter == 548) ShowMessage(25, 9, attr::Bright, CreditStrings.Author);
    if (counter == 549) ShowMessage(25, 10, attr::Bright, CreditStrings.Author);
    if (counter == 550) clear();
    if (counter == 669) ShowMessage(25, 7, attr::Normal, RightsLine());
    if (counter == 670) ShowMessage(25, 4, attr::Normal, RightsLine());
    if (counter == 879) ShowMessage(25, 8, attr::Normal, RightsLine());
    if (counter == 880) clear();
    if (counter == 881) ShowMessage(25, 7, attr::Bright, welcome);
    if (counter >= 883 && counter <= 979) Delay(10);
    if (counter == 981) ShowMessage(25, 10, attr::Bright, welcome);
    if (counter == 1000) clear();
    Delay(10);
    if (counter == 1000) break;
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

  Str first = ParamStr(1);
  TheHost->ConsoleClear();
  ConsoleLine(CreditLine());
  ConsoleLine("");
  if (MousePresent()) {
    bool installed = false;
    std::uint8_t buttons = 0;
    MouseReset(installed, buttons);
    MouseInstalled = installed ? 1 : 0;
  }
  if (MouseInstalled == 0) {
    // The console bells are tones too; without sound only the carriage returns stay.
    TheHost->ConsoleWrite(SoundOn ? "\r\a" : "\r");
    TheHost->ConsoleWrite("Sorry, kein Maustreiber vorhanden."_cp);
    TheHost->ConsoleWrite(SoundOn ? "\a\r\n" : "\r\n");
    return 0;
  }
  HideCursor();
  if (IsHelpRequest(first)) {
    ShowHelpScreen();
    ShowCursor();
    return 1;
  }
  SetPrinterFont(ParamStr(2));
  DrawMainScreen();
  MouseMoveTo(38, 14);
  MouseTextCursor(0);
  MouseShow();
  if (OpeningMode != IntroMode::Off) OpeningSequence();
  DrawMainMenu();
  while (QuitRequested == 0) MainMenu();
  return 1;
}
