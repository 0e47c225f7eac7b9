// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabulary test sheet: a title, fields for name, date and mark, up to ten words of the
// shuffled list with room for the answers, and a closing wish in the foreign language.
#include "memory/memory.h"
#include "printing/printing.h"
#include "screen/attrs.h"
#include "screen/home.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "vocab/vocab_list.h"

namespace {

constexpr int kBoxColumn = 13;

constexpr std::string_view kAskLines[5] = {
    "║ Bitte bereite Deinen EPSON-kompatiblen      ║"_cp, "║ Drucker jetzt auf den Ausdruck des Vokabel- ║"_cp,
    "║ tests vor. Drücke [ESC] zum Abbrechen       ║"_cp, "║ oder eine andere Taste, um den Ausdruck     ║"_cp,
    "║ zu starten.                                 ║"_cp,
};
constexpr std::string_view kPrintingLines[5] = {
    "║ Es werden 10 willkürliche Vokabeln aus der  ║"_cp, "║ Vokabeldatei ausgewählt und als Vokabeltest ║"_cp,
    "║ ausgedruckt.                                ║"_cp, "║                                             ║"_cp,
    "║ Einen Moment Geduld bitte...                ║"_cp,
};

constexpr int kTestWords = 10;

// The words of the sheet as printed: the slot and the side the pupil is to supply.
struct SheetWord {
  int slot = 0;
  Side answer = Side::Foreign;
};
SheetWord g_words[kTestWords];
int g_wordCount = 0;

void DrawShadowColumns(int fromRow) {
  for (int row = fromRow; row <= 17; ++row) FillAt(60, row, 2, '\xB0', attr::Normal);
}

const VocabText& SideOf(int slot, Side side) {
  return side == Side::Foreign ? VocabList.Foreign[slot] : VocabList.German[slot];
}
Side Other(Side side) { return side == Side::Foreign ? Side::German : Side::Foreign; }

void UnderlinedField(int width) {
  PrinterChannel(escp::UnderlineOn);
  PrinterBlanks(width);
}

// A title in its frame, centred: three lines.
void SendFramedTitle(const std::string_view (&lines)[3]) {
  PrinterChannel(escp::Centred);
  for (std::string_view line : lines) {
    PrinterChannel(line);
    PrinterChannel(escp::NewLine);
  }
}

void SendSheet(int direction) {
  SendOpeningSequence();
  PrinterNewLines(7);
  SendFramedTitle({"╒═════════════╕"_cp, "│ Vokabeltest │"_cp, "╘═════════════╛"_cp});

  ResetPrinter();
  SelectPrinterFont();
  PrinterChannel(escp::DoubleHeightOn);
  PrinterChannel(escp::BoldOn);
  PrinterNewLines(3);

  PrinterChannel("Name: ");
  UnderlinedField(32);
  PrinterChannel(escp::UnderlineOff);
  PrinterChannel("  Datum: ");
  UnderlinedField(17);
  PrinterChannel(escp::UnderlineOff);
  PrinterChannel("  Note: ");
  UnderlinedField(6);
  PrinterChannel(escp::NewLine);
  PrinterNewLines(4);
  PrinterChannel(escp::DoubleHeightOff);
  PrinterChannel(escp::UnderlineOff);
  PrinterChannel(escp::BoldOff);

  // Slot 0 is always printed; the words end at ten or with the entries, counted as everywhere else.
  // The side the pupil sees is German for direction 1, foreign for 2, drawn per word when mixed.
  const int entries = VocabCount();
  int slot = 0;
  g_wordCount = 0;
  do {
    SheetWord& word = g_words[g_wordCount++];
    word = SheetWord{slot, AnswerSideFor(direction)};
    PrinterChannel(SideOf(slot, Other(word.answer)));
    PrinterChannel(" - ");
    PrinterNewLines(3);
    ++slot;
  } while (slot < kTestWords && slot < entries);

  PrinterChannel(escp::Centred);
  PrinterChannel(escp::NewLine);
  PrinterChannel(escp::DoubleHeightOn);
  PrinterChannel(escp::BoldOn);
  PrinterChannel(escp::NewLine);
  PrinterChannel(CurrentLanguage == kEnglish ? "GOOD LUCK!" : "BONNE CHANCE!");
  PrinterChannel(escp::NewLine);

  ResetPrinter();
  PrinterNewLines(18);
}

// The answer key on a sheet of its own: the same words, each with its answer.
void SendAnswerKey() {
  PrinterChannel(escp::FormFeed);
  ResetPrinter();
  SelectPrinterFont();
  PrinterChannel(escp::DoubleHeightOn);
  PrinterChannel(escp::BoldOn);
  PrinterNewLines(7);
  SendFramedTitle({"╒══════════════╕"_cp, "│ Lösungsblatt │"_cp, "╘══════════════╛"_cp});
  PrinterNewLines(2);
  PrinterChannel(LessonName());
  PrinterChannel(escp::NewLine);

  ResetPrinter();
  SelectPrinterFont();
  PrinterNewLines(4);
  for (int i = 0; i < g_wordCount; ++i) {
    const SheetWord& word = g_words[i];
    PrinterChannel(SideOf(word.slot, Other(word.answer)));
    PrinterChannel(" - ");
    PrinterChannel(escp::BoldOn);
    PrinterChannel(SideOf(word.slot, word.answer));
    PrinterChannel(escp::BoldOff);
    PrinterNewLines(3);
  }
  ResetPrinter();
  PrinterNewLines(18);
}

}  // namespace

void PrintTestSheet(int direction) {
  MouseHide();
  ShowMessage(25, 0, attr::Black, "");
  DrawAskBox(kBoxColumn, 11, kAskLines, "Der Vokabeltest"_cp);
  DrawShadowColumns(12);
  FillAt(15, 18, 47, '\xB0', attr::Normal);
  MouseShow();

  if (!PreparePrinter()) return;
  TheHost->Printer().Heading("Vokabeltest aus "_cp + LessonName(), false);
  if (!OpenPrinterChannel("Vokabeltest "_cp + CurrentFileName)) return;

  MouseHide();
  DrawPrintBox(kBoxColumn, 11, kPrintingLines);
  DrawShadowColumns(15);
  ShowMessage(25, 3, attr::Normal, "Vokabeln mischen..."_cp);
  for (int i = 0; i < 3; ++i) ShuffleList();
  if (HardestTestSheet) {
    OpenLessonMemory();
    PutWeakestFirst();
  }
  Str target = PrinterTarget();
  if (!target.empty()) ShowMessage(25, 3, attr::Normal, "Drucken nach: "_cp + target);
  ShowMessage(25, 3, attr::Normal, "Im Druck..."_cp);
  MouseShow();

  SendSheet(direction);
  if (AnswerKeyWanted) SendAnswerKey();
  if (FinishPrinterChannel()) RedrawHome();
}
