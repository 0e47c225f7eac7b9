// SPDX-License-Identifier: GPL-3.0-or-later
// The printer channel: where the bytes go, the readiness dialogue and the font commands.
#include "pc/host.h"
#include "platform/printer_port.h"
#include "printing/printing.h"
#include "screen/attrs.h"
#include "screen/home.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "vocab/vocab_list.h"

namespace {

// Bits 7 (not busy) and 4 (selected) of a parallel-port status byte; the others do not matter.
constexpr std::uint8_t kReadyBits = 0x90;

Str g_target;
Str g_typeface;

}  // namespace

void SetPrinterSettings(std::string_view target, std::string_view typeface) {
  g_target = Str(target);
  g_typeface = Str(typeface);
}

Str PrinterTarget() { return g_target; }
Str PrinterTypeface() { return g_typeface; }

bool AnswerKeyWanted = false;
bool BlackOnly = false;

PrinterForm TargetForm(Str& name) {
  Str target = PrinterTarget();
  std::string found;
  PrinterForm form = TheHost->Printer().FormOf(target.empty() ? std::string_view("PRN") : target.view(), found);
  name = Str(found);
  return form;
}

Str LessonName() {
  Str onDisk = CurrentFileOnDisk();
  if (onDisk == CurrentFileName.view()) return onDisk;
  // Long names are UTF-8 on the disk; what code page 437 lacks becomes a question mark.
  Str name;
  std::size_t i = 0;
  char32_t c = 0;
  while (i < onDisk.size()) {
    int cp = DecodeUtf8(onDisk.view(), i, c) ? UnicodeToCp437(c) : -1;
    name += cp > 0 ? static_cast<char>(cp) : '?';
  }
  return name;
}

Text<47> BoxLine(std::string_view text) {
  Text<47> line = "║ "_cp;
  Text<43> inner(text);
  inner.resize(43);
  line += inner;
  line += " ║"_cp;
  return line;
}

bool PrinterReady() {
  Str target = PrinterTarget();
  // A file or another device has no status; it only has to open without waiting for a reader.
  if (!target.empty() && !SameIgnoringCase(target.view(), "PRN")) return TheHost->Printer().Reachable(target.view());
  std::uint8_t status = TheHost->Printer().Status(target);
  return (status & kReadyBits) == kReadyBits;
}

namespace {

// A check that asks a print server can take a few seconds, and a key ends it early: Esc pressed
// then, or while the complaint stands, leaves the prompt as it would at the prompt itself.
bool EscWhileChecking() {
  if (!KeyPressed()) return false;
  LastKey = ReadKey();
  if (LastKey != keys::Esc) return false;
  RedrawHome();
  return true;
}

}  // namespace

bool PreparePrinter() {
  for (;;) {
    MouseHide();
    ShowMessage(25, 3, attr::Normal, "Schalte Deinen Drucker ein und versorge ihn mit Papier."_cp);
    MouseShow();
    WaitForUser(ClickHandled);
    if (ClickHandled == 0) return false;
    if (!PrinterReady()) {
      if (EscWhileChecking()) return false;
      ShowMessage(25, 3, attr::Bright, "Drucker konnte nicht angesprochen werden."_cp);
      Beep(220, 2200);
      ShowMessage(25, 0, attr::Black, "");
    }
    if (PrinterReady()) break;
    if (EscWhileChecking()) return false;
  }
  Str target = PrinterTarget();
  if (!target.empty()) ShowMessage(25, 3, attr::Bright, "Druckversuch nach: "_cp + target);
  return true;
}

namespace {

constexpr unsigned kFaultShownMs = 3000;

void ReportPrinterFault() {
  ShowMessage(25, 3, attr::Bright, PrinterFaultText(TheHost->Printer().Fault()));
  Delay(kFaultShownMs);
  RedrawHome();
}

}  // namespace

Str PrinterFaultText(PrinterFault fault) {
  Str text = "Ausdruck konnte nicht geschrieben werden: "_cp;
  switch (fault) {
    case PrinterFault::NotFound: text += "Ziel nicht gefunden."_cp; break;
    case PrinterFault::Denied: text += "Zugriff verweigert."_cp; break;
    case PrinterFault::IsDirectory: text += "Ziel ist ein Verzeichnis."_cp; break;
    case PrinterFault::DiskFull: text += "Datenträger voll."_cp; break;
    case PrinterFault::NoAnswer: text += "Drucker antwortet nicht."_cp; break;
    case PrinterFault::Refused: text += "Druckauftrag abgelehnt."_cp; break;
    // None shares the general text, so an open that fails without a recorded fault still gives a
    // complete sentence.
    case PrinterFault::None:
    case PrinterFault::WriteError: text += "Schreibfehler."_cp; break;
  }
  return text;
}

bool OpenPrinterChannel(std::string_view title) {
  Str target = PrinterTarget();
  TheHost->Printer().Title(title);
  if (!TheHost->Printer().Open(target.empty() ? std::string_view("PRN") : target.view())) {
    ReportPrinterFault();
    return false;
  }
  PrinterChannel(" ");
  return true;
}

bool PrinterFailed() { return TheHost->Printer().Fault() != PrinterFault::None; }

bool PrinterPaged() { return TheHost->Printer().Paged(); }

bool FinishPrinterChannel() {
  // Closing comes before the fault check, so that a fault recorded during the close counts too.
  ClosePrinterChannel();
  if (!PrinterFailed()) return true;
  ReportPrinterFault();
  return false;
}

void PrinterChannel(std::string_view bytes) { TheHost->Printer().Write(bytes); }

void PrinterNewLines(int count) {
  for (int i = 0; i < count; ++i) PrinterChannel(escp::NewLine);
}

void PrinterBlanks(int count) {
  static constexpr char kBlanks[] = "                                                                                ";
  // The chunk size follows from the literal without its terminating NUL. Longer runs go out in
  // several writes, the last one holding the remainder.
  constexpr int kChunk = static_cast<int>(sizeof kBlanks) - 1;
  while (count > 0) {
    int n = count < kChunk ? count : kChunk;
    PrinterChannel(std::string_view(kBlanks, static_cast<std::size_t>(n)));
    count -= n;
  }
}

void ClosePrinterChannel() { TheHost->Printer().Close(); }

Text<2> PrinterFont;

void SetPrinterFont(const Str& parameter) {
  PrinterFont = parameter.substr(0, 2);
  // Only two characters were kept, so a parameter such as "normal" becomes "no" and then "NO". N
  // with the digit zero counts as well.
  if (PrinterFont == "no" || PrinterFont == "No" || PrinterFont == "nO" || PrinterFont == "N0") PrinterFont = "NO";
}

void SelectPrinterFont() {
  bool fontsOff = PrinterFont == "NO";
  const Str& typeface = g_typeface;  // the whole setting, not only the two characters kept in PrinterFont
  if (!typeface.empty() && !fontsOff) {
    char command[2 + Str::capacity()];
    command[0] = '\x1B';
    command[1] = 'k';
    for (std::size_t i = 0; i < typeface.size(); ++i) command[2 + i] = typeface[i];
    PrinterChannel(std::string_view(command, 2 + typeface.size()));
  }
  if (!fontsOff) PrinterChannel(escp::LetterQuality);
}

// ESC "@" also drops the font and the print styles, so a caller with more text to format must
// select them again. DC1 has to follow DC3, or the printer would stay deselected.
void ResetPrinter() {
  PrinterChannel(escp::Initialise);
  PrinterChannel(escp::DeselectPrinter);
  PrinterChannel(escp::SelectPrinter);
}

void SendOpeningSequence() {
  PrinterChannel(escp::Initialise);
  PrinterChannel(escp::SelectPrinter);
  // The font comes after the reset, which would otherwise discard it. Double height and bold
  // remain on when this returns; the caller ends them.
  SelectPrinterFont();
  PrinterChannel(escp::AfterFirstFont);
  PrinterChannel(escp::DoubleHeightOn);
  PrinterChannel(escp::BoldOn);
}

namespace {

// The five lines of the box for a rendered target: what becomes of the printout, the target's
// name, then the keys.
void RenderedAskLines(std::string_view what, PrinterForm form, const Str& name, Text<47> (&lines)[5]) {
  bool file = form == PrinterForm::PdfFile;
  Str first(what);
  first += file ? " wird als PDF-Datei"_cp : " wird an den Drucker"_cp;
  // A long path keeps its end, where the file's own name stands.
  Str shown = name.size() <= 43 ? name : Str("...") + name.view().substr(name.size() - 40);
  lines[0] = BoxLine(first);
  lines[1] = BoxLine(shown);
  lines[2] = BoxLine(file ? "gespeichert. Drücke [ESC] zum Abbrechen"_cp : "geschickt. Drücke [ESC] zum Abbrechen"_cp);
  lines[3] = BoxLine("oder eine andere Taste, um den Ausdruck zu"_cp);
  lines[4] = BoxLine("starten."_cp);
}

}  // namespace

void WritePrintBoxLines(int column, int topRow, const BoxText& lines) {
  // The text lines carry their own side borders and are as wide as the box, so new wording fully
  // covers the old without redrawing the frame.
  for (int i = 0; i < 5; ++i) WriteAt(column, topRow + 1 + i, lines[i], attr::Inverse);
}

void DrawPrintBox(int column, int topRow, const BoxText& lines) {
  WriteAt(column, topRow, "╔═════════════════════════════════════════════╗"_cp, attr::Inverse);
  WritePrintBoxLines(column, topRow, lines);
  // Five text rows lie between the borders: with topRow 11 they are rows 12 to 16, and this border
  // is row 17.
  WriteAt(column, topRow + 6, "╚═════════════════════════════════════════════╝"_cp, attr::Inverse);
}

PrinterForm DrawAskBox(int column, int topRow, const BoxText& printerLines, std::string_view what) {
  Str name;
  PrinterForm form = TargetForm(name);
  if (form == PrinterForm::Bytes) {
    DrawPrintBox(column, topRow, printerLines);
    return form;
  }
  Text<47> lines[5];
  RenderedAskLines(what, form, name, lines);
  const BoxText box = {lines[0], lines[1], lines[2], lines[3], lines[4]};
  DrawPrintBox(column, topRow, box);
  return form;
}
