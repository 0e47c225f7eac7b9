// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabulary list printout: a centred header with the remark lines, then the entries in two
// coloured columns, the foreign side right-aligned to column 39 and the German side from column 43.
#include "printing/printing.h"
#include "screen/attrs.h"
#include "screen/date.h"
#include "screen/home.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "vocab/vocab_list.h"

namespace {

constexpr int kBoxColumn = 17;

constexpr std::string_view kAskLines[5] = {
    "║ Bitte bereite Deinen EPSON-kompatiblen      ║"_cp, "║ Drucker jetzt auf den Ausdruck der Vokabeln ║"_cp,
    "║ vor. Drücke die Taste [ESC] zum Abbrechen   ║"_cp, "║ oder eine andere Taste, um den Ausdruck zu  ║"_cp,
    "║ starten.                                    ║"_cp,
};
constexpr std::string_view kPrintingLines[5] = {
    "║ Die Vokabeln werden jetzt ausgedruckt.      ║"_cp, "║ Drücke [ESC], wenn Du den Druckvorgang      ║"_cp,
    "║ stoppen willst.                             ║"_cp, "║                                             ║"_cp,
    "║ Einen Moment Geduld bitte...                ║"_cp,
};
// The first line of the page prompt, in both wordings.
constexpr std::string_view kPageFirstLine = "║ Wenn Du auf Einzelblätter druckst, mußt Du  ║"_cp;
constexpr std::string_view kPageFirstLineToday = "║ Wenn Du auf Einzelblätter druckst, musst Du ║"_cp;
constexpr std::string_view kPageLines[5] = {
    kPageFirstLine,
    "║ jetzt ein neues Blatt einlegen bzw. die     ║"_cp,
    "║ Seite umdrehen. Drücke danach die Leertaste ║"_cp,
    "║ (=[SPACE]). Drücke eine andere Taste, wenn  ║"_cp,
    "║ Du auf Endlospapier druckst.                ║"_cp,
};
// A rendered target starts every page by itself: the page change asks nothing.
constexpr std::string_view kNextSheetLines[5] = {
    "║ Die Seite ist voll; die nächste Seite folgt ║"_cp, "║ von selbst. Um den Druckvorgang zu stoppen, ║"_cp,
    "║ bitte [ESC] drücken.                        ║"_cp, "║                                             ║"_cp,
    "║ Einen Moment Geduld bitte...                ║"_cp,
};
constexpr std::string_view kGoingOnLines[5] = {
    "║ Die restlichen Vokabeln werden nun ausge-   ║"_cp, "║ druckt. Um den Druckvorgang zu stoppen,     ║"_cp,
    "║ bitte [ESC] drücken.                        ║"_cp, "║                                             ║"_cp,
    "║ Einen Moment Geduld bitte...                ║"_cp,
};

// The short side ends before this length; longer sides take two print lines.
constexpr int kLongSide = 39;
// The page is full when the line count passes this; after a change the count starts here.
constexpr int kPageLimit = 60;
constexpr int kNewPageCount = 6;

int Length(const VocabText& s) { return static_cast<int>(s.size()); }

// Splits a long side at its rightmost blank among the first 38 characters; the blank is dropped.
// Without such a blank the last 13 characters or so go to the continuation, starting with the
// character at the split position.
void SplitLongSide(const VocabText& side, VocabText& first, VocabText& rest) {
  int length = Length(side);
  int blank = 0;  // 1-based position of the splitting blank
  for (int p = 1; p <= 38 && p <= length; ++p)
    if (side[static_cast<std::size_t>(p - 1)] == ' ') blank = p;
  if (blank > 0) {
    first = side.substr(0, static_cast<std::size_t>(blank - 1));
    rest = side.substr(static_cast<std::size_t>(blank));
  } else {
    int split = length - 13;
    first = side.substr(0, static_cast<std::size_t>(split - 1));
    rest = side.substr(static_cast<std::size_t>(split - 1));
  }
}

// A colour command, left out when everything is to be printed in black.
void SendColour(std::string_view command) {
  if (!BlackOnly) PrinterChannel(command);
}

// Foreign text right-aligned so that it ends in column 39.
void SendForeign(const VocabText& text) {
  SendColour(escp::ColourMagenta);
  PrinterBlanks(kLongSide - Length(text));
  PrinterChannel(text);
}

void SendSeparator() {
  SendColour(escp::ColourBlack);
  PrinterChannel(" - ");
}

void SendGermanLine(const VocabText& text) {
  SendColour(escp::ColourCyan);
  PrinterChannel(text);
  PrinterChannel(escp::NewLine);
}

// Prints one entry in one or two lines and adds them to the line count.
void PrintEntry(const VocabText& foreign, const VocabText& german, int& lineCount) {
  if (Length(foreign) < kLongSide && Length(german) < kLongSide) {
    SendForeign(foreign);
    SendSeparator();
    SendGermanLine(german);
    ++lineCount;
    return;
  }
  VocabText continuation;
  if (Length(foreign) < kLongSide) {
    SendForeign(foreign);
  } else {
    VocabText first;
    SplitLongSide(foreign, first, continuation);
    SendForeign(first);
  }
  SendSeparator();
  if (Length(german) < kLongSide) {
    SendGermanLine(german);
    ++lineCount;
    if (!continuation.empty()) {
      SendForeign(continuation);
      PrinterBlanks(3);
      PrinterChannel(escp::NewLine);
      ++lineCount;
    }
    return;
  }
  VocabText german1, german2;
  SplitLongSide(german, german1, german2);
  SendGermanLine(german1);
  ++lineCount;
  if (!continuation.empty()) {
    SendForeign(continuation);
    PrinterBlanks(3);
    SendGermanLine(german2);
  } else {
    SendColour(escp::ColourCyan);
    PrinterBlanks(42);
    PrinterChannel(german2);
    PrinterChannel(escp::NewLine);
  }
  ++lineCount;
}

// A remark line, centred when it is shorter than 80 characters, and underlined.
void SendRemark(const Str& remark) {
  int length = static_cast<int>(remark.size());
  if (length < 80) PrinterBlanks(40 - length / 2);
  PrinterChannel(escp::UnderlineOn);
  PrinterChannel(remark);
  PrinterChannel(escp::NewLine);
  PrinterChannel(escp::UnderlineOff);
}

void SendHeader(int& lineCount) {
  SendOpeningSequence();
  ShowMessage(25, 3, attr::Normal, "Lektion und Thema doppelt hoch, unterstrichen und fett zentriert ausdrucken."_cp);
  if (!Remark1.empty()) {
    SendRemark(Remark1);
    PrinterChannel(escp::NewLine);
    lineCount += 2;
  }
  if (!Remark2.empty()) {
    SendRemark(Remark2);
    lineCount += 2;
  }
  PrinterChannel(escp::UnderlineOff);
  PrinterChannel(escp::DoubleHeightOff);
  PrinterChannel(escp::BoldOff);
  PrinterNewLines(2);
  lineCount += 2;
  ResetPrinter();
  SelectPrinterFont();
}

// A rendered target gets a new sheet without a question; Esc still stops the printout.
bool NextSheet(int& lineCount) {
  ShowMessage(25, 3, attr::Normal, "Nächste Seite..."_cp);
  MouseHide();
  WritePrintBoxLines(kBoxColumn, 16, kNextSheetLines);
  MouseShow();
  PrinterChannel(escp::FormFeed);
  lineCount = kNewPageCount;
  if (KeyPressed()) {
    LastKey = ReadKey();
    if (LastKey == keys::Esc) return false;
  }
  MouseHide();
  WritePrintBoxLines(kBoxColumn, 16, kGoingOnLines);
  MouseShow();
  return true;
}

// The page prompt; false when the user stops the printout with Esc.
bool ChangePage(int& lineCount) {
  if (PrinterPaged()) return NextSheet(lineCount);
  ShowMessage(25, 3, attr::Normal, "Seite wechseln..."_cp);
  ConsoleBell();
  MouseHide();
  const BoxText pageLines = {Wording(kPageFirstLine, kPageFirstLineToday), kPageLines[1], kPageLines[2], kPageLines[3],
                             kPageLines[4]};
  WritePrintBoxLines(kBoxColumn, 16, pageLines);
  MouseShow();
  FlushKeyboard();
  LastKey = ReadKey();
  if (LastKey == keys::Esc) return false;
  if (LastKey != ' ') PrinterNewLines(16);  // continuous paper: on to the next page
  lineCount = kNewPageCount;
  MouseHide();
  WritePrintBoxLines(kBoxColumn, 16, kGoingOnLines);
  MouseShow();
  return true;
}

void AbortPrintout() {
  RedrawHome();
  PrinterNewLines(7);
  ClosePrinterChannel();
}

}  // namespace

void PrintVocabList() {
  MouseHide();
  MouseMoveTo(38, 14);
  ShowMessage(25, 0, attr::Black, "");
  DrawAskBox(kBoxColumn, 16, kAskLines, "Die Vokabelliste"_cp);
  DrawShadow(kBoxColumn, 16, kBoxColumn + 46, 22);
  MouseShow();

  if (!PreparePrinter()) return;
  TheHost->Printer().Heading(LessonName() + "   "_cp + GermanDate(TheHost->Now()), true);
  if (!OpenPrinterChannel("Vokabelliste "_cp + CurrentFileName)) return;

  MouseHide();
  DrawPrintBox(kBoxColumn, 16, kPrintingLines);
  Str target = PrinterTarget();
  if (!target.empty())
    ShowMessage(25, 3, attr::Normal, "Drucken nach: "_cp + target);
  else
    ShowMessage(25, 3, attr::Normal, "Im Druck..."_cp);
  MouseShow();

  int lineCount = 0;
  SendHeader(lineCount);

  FlushKeyboard();
  ShowMessage(25, 3, attr::Normal, "Vokabeln passend formatieren und (farbig) ausdrucken."_cp);
  // The entries of the list, counted as everywhere else (lines with an empty side are no entries).
  const int entries = VocabCount();
  for (int i = 0; i < entries; ++i) {
    const VocabText& foreign = VocabList.Foreign[i];
    Str line = IntText(i + 1);
    line += ". Vokabel wird an den Drucker geschickt: "_cp;
    line += foreign.view().substr(0, 30);
    line += "...";
    ShowMessage(25, 1, attr::Normal, line);
    PrintEntry(foreign, VocabList.German[i], lineCount);
    if (PrinterFailed()) {
      FinishPrinterChannel();
      return;
    }
    if (KeyPressed()) {
      LastKey = ReadKey();
      if (LastKey == keys::Esc) {
        AbortPrintout();
        return;
      }
    }
    if (lineCount > kPageLimit && !ChangePage(lineCount)) {
      AbortPrintout();
      return;
    }
  }

  PrinterChannel(escp::DeselectPrinter);
  PrinterChannel(escp::SelectPrinter);
  PrinterChannel(escp::LineFeed);
  PrinterNewLines(17);
  if (!FinishPrinterChannel()) return;
  ShowMessage(25, 3, attr::Normal, "Daten vollständig an den Drucker geschickt. Weiterarbeiten möglich."_cp);
  Delay(2500);
  RedrawHome();
}
