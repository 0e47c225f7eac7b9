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

// Runs one test-sheet printout from the prompt to the closed channel. PrintTestSheet draws the
// prompt, prepares the printer and opens the channel, and only then mixes the list and lets
// SendSheet write the bytes. SendSheet takes its words from the front of the list, so the order
// has to be final before it starts. Once the channel is open there is no early return, so
// FinishPrinterChannel is reached on every such path.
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

// The box covers columns 13 to 59, so its shadow is the two columns 60 and 61, down to the box's
// last row 17.
void DrawShadowColumns(int fromRow) {
  for (int row = fromRow; row <= 17; ++row) FillAt(60, row, 2, '\xB0', attr::Normal);
}

// The side the pupil sees: German for direction 1, foreign for 2, drawn per word when mixed.
const VocabText& ShownSide(int slot, int direction) {
  // AnswerSideFor names the side to be filled in, so the opposite list is read: Side::Foreign
  // prints the German word. It is asked once per word, which lets a mixed sheet change sides
  // between words.
  return AnswerSideFor(direction) == Side::Foreign ? VocabList.German[slot] : VocabList.Foreign[slot];
}

// The underlined blanks form the line to write on. Underlining stays on afterwards; the caller has
// to switch it off before it prints the next label.
void UnderlinedField(int width) {
  PrinterChannel(escp::UnderlineOn);
  PrinterBlanks(width);
}

void SendSheet(int direction) {
  SendOpeningSequence();
  PrinterNewLines(7);
  PrinterChannel(escp::Centred);
  PrinterChannel("╒═════════════╕"_cp);
  PrinterChannel(escp::NewLine);
  PrinterChannel("│ Vokabeltest │"_cp);
  PrinterChannel(escp::NewLine);
  PrinterChannel("╘═════════════╛"_cp);
  PrinterChannel(escp::NewLine);

  // The reset also drops the centring and the font, so the font, double height and bold have to be
  // sent again after it, not before.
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
  const int entries = VocabCount();
  int slot = 0;
  // With 4 entries slots 0 to 3 are printed, with 25 entries slots 0 to 9.
  do {
    PrinterChannel(ShownSide(slot, direction));
    PrinterChannel(" - ");
    PrinterNewLines(3);
    ++slot;
  } while (slot < kTestWords && slot < entries);

  PrinterChannel(escp::Centred);
  PrinterChannel(escp::NewLine);
  PrinterChannel(escp::DoubleHeightOn);
  PrinterChannel(escp::BoldOn);
  PrinterChannel(escp::NewLine);
  // Any language other than kEnglish gets the French wish.
  PrinterChannel(CurrentLanguage == kEnglish ? "GOOD LUCK!" : "BONNE CHANCE!");
  PrinterChannel(escp::NewLine);

  ResetPrinter();
  PrinterNewLines(18);
}

}  // namespace

void PrintTestSheet(int direction) {
  MouseHide();
  ShowMessage(25, 0, attr::Black, "");
  DrawPrintBox(kBoxColumn, 11, kAskLines);
  DrawShadowColumns(12);
  FillAt(15, 18, 47, '\xB0', attr::Normal);
  MouseShow();

  if (!PreparePrinter()) return;
  if (!OpenPrinterChannel("Vokabeltest "_cp + CurrentFileName)) return;

  MouseHide();
  DrawPrintBox(kBoxColumn, 11, kPrintingLines);
  DrawShadowColumns(15);
  ShowMessage(25, 3, attr::Normal, "Vokabeln mischen..."_cp);
  for (int i = 0; i < 3; ++i) ShuffleList();
  // Reordering has to follow the shuffles, which would mix the list again, and precede SendSheet,
  // which prints ten slots at most.
  if (HardestTestSheet) {
    OpenLessonMemory();
    PutWeakestFirst();
  }
  Str target = PrinterTarget();
  if (!target.empty()) ShowMessage(25, 3, attr::Normal, "Drucken nach: "_cp + target);
  ShowMessage(25, 3, attr::Normal, "Im Druck..."_cp);
  MouseShow();

  SendSheet(direction);
  // On a failure FinishPrinterChannel has already redrawn the main screen, so only success needs
  // it here.
  if (FinishPrinterChannel()) RedrawHome();
}
