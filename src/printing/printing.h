// SPDX-License-Identifier: GPL-3.0-or-later
// The printer channel and the two printouts.
#pragma once

#include <string_view>

#include "pc/host.h"
#include "pc/text.h"
#include "platform/printer_port.h"

// Where printouts go ("" means the printer device) and the typeface asked for (a font number,
// NO, or "" for the printer's own), as the start settings give them.
void SetPrinterSettings(std::string_view target, std::string_view typeface);
// The target of the settings, read again at every printout.
Str PrinterTarget();
Str PrinterTypeface();

bool PrinterReady();
bool PreparePrinter();
// Opens the channel for the printout named title; on a failure the reason stands on row 25 for a
// while, the main screen is redrawn and the result is false.
bool OpenPrinterChannel(std::string_view title);
// The font choice of the typeface setting: its first two characters, "NO" in any spelling for no
// font commands at all.
extern Text<2> PrinterFont;
void SetPrinterFont(const Str& parameter);
void SelectPrinterFont();
void PrintVocabList();
void PrintTestSheet(int direction);

// The byte stream of the open channel. Each call is one write; nothing is translated.
void PrinterChannel(std::string_view bytes);
void PrinterNewLines(int count);  // count times CR LF
void PrinterBlanks(int count);  // nothing when count is below 1
void ClosePrinterChannel();
// True once a write on the open channel has failed.
bool PrinterFailed();
// Closes the channel; when the printout could not be written, the reason stands on row 25 for a
// while, the main screen is redrawn and the result is false.
bool FinishPrinterChannel();
// Whether the target lays out sheets itself, so that a page change starts a new sheet.
bool PrinterPaged();

// What the printout to PrinterTarget becomes (printer bytes, a PDF file, a PDF job for a queue)
// and the name the user knows the target by.
PrinterForm TargetForm(Str& name);
// The lesson's name for the top of a rendered sheet: its long file name when it has one.
Str LessonName();

// The printing settings: a second page with the answers after the test sheet, and every text in
// black (no colour commands).
extern bool AnswerKeyWanted;
extern bool BlackOnly;
// The message for a printout that could not be written.
Str PrinterFaultText(PrinterFault fault);

// The instruction box of a printout: five text lines between double borders, from topRow.
using BoxText = std::string_view[5];
// Builds a box line "║ text ║" with the text cut or padded to the box's width.
Text<47> BoxLine(std::string_view text);
void DrawPrintBox(int column, int topRow, const BoxText& lines);
void WritePrintBoxLines(int column, int topRow, const BoxText& lines);
// The instruction box before a printout: the printer's own lines when the target gets printer
// bytes, otherwise what becomes of the printout (what names it: "Die Vokabelliste") and where it
// goes. Returns the target's form.
PrinterForm DrawAskBox(int column, int topRow, const BoxText& printerLines, std::string_view what);

// ESC "@", DC3, DC1: the reset between the parts of a printout and at its end.
void ResetPrinter();

// ESC "@", DC1, the font, 27 144 0, ESC "w" 1, ESC "E": the start of every printout.
void SendOpeningSequence();

// The ESC/P control sequences the printouts use.
namespace escp {
inline constexpr std::string_view Initialise = "\x1B@";
inline constexpr std::string_view SelectPrinter = "\x11";  // DC1
inline constexpr std::string_view DeselectPrinter = "\x13";  // DC3, always followed by DC1
inline constexpr std::string_view LetterQuality = "\x1Bx\x01";
inline constexpr std::string_view AfterFirstFont = std::string_view("\x1B\x90\x00", 3);
inline constexpr std::string_view DoubleHeightOn = "\x1Bw\x01";
inline constexpr std::string_view DoubleHeightOff = std::string_view("\x1Bw\x00", 3);
inline constexpr std::string_view BoldOn =
    "\x1B"
    "E";
inline constexpr std::string_view BoldOff =
    "\x1B"
    "F";
inline constexpr std::string_view UnderlineOn = "\x1B-\x01";
inline constexpr std::string_view UnderlineOff = std::string_view("\x1B-\x00", 3);
inline constexpr std::string_view Centred =
    "\x1B"
    "a\x01";
inline constexpr std::string_view ColourBlack = std::string_view("\x1Br\x00", 3);
inline constexpr std::string_view ColourMagenta = "\x1Br\x01";
inline constexpr std::string_view ColourCyan = "\x1Br\x02";
inline constexpr std::string_view LineFeed = "\n";
inline constexpr std::string_view NewLine = "\r\n";
inline constexpr std::string_view FormFeed = "\f";
}  // namespace escp
