// SPDX-License-Identifier: GPL-3.0-or-later
// Printouts as PDF: the laid-out sheets drawn with cairo in an embedded monospaced font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/escp_layout.h"
#include "platform/files.h"
#include "platform/paper.h"
#include "platform/printer_port.h"

// Every rendered sheet keeps its print this far from the edges, so that any office printer can
// reach it: 12 mm left and right, 10 mm top and bottom (in points).
inline constexpr double kPdfSideMargin = 12 * 72 / 25.4;
inline constexpr double kPdfEndMargin = 10 * 72 / 25.4;

// The sheet a printout is rendered on, beyond what its printer bytes say.
struct PdfSheet {
  PaperSize paper = A4Paper();
  // Where the printer cannot print (its imageable area's distance from each edge, in points);
  // the larger of these and the margins above hold.
  double left = 0, right = 0, top = 0, bottom = 0;
  // The small line at the top of every sheet, in code page 437 (the lesson, the date); with
  // numbered, "Seite N von M" stands at its right.
  std::string heading;
  bool numbered = false;
};

// The PDF of the laid-out sheets; title in code page 437. False when cairo could not draw it.
bool RenderPdf(const escp::PrintedPages& pages, std::string_view title, const PdfSheet& sheet, std::string& pdf);
// The same on the paper the system names (the setting, libpaper, the locale, A4), without a heading.
bool RenderPdf(const escp::PrintedPages& pages, std::string_view title, std::string& pdf);

// Gives back the font caches the rendering filled (RenderPdf does so when it is done).
void ReleasePdfFonts();

// The fault a failed system call of any printer channel stands for, by its errno.
PrinterFault PrinterFaultOfErrno(int err);

// Renders printer bytes into a new PDF file, written whole or not at all; the fault says why not.
PrinterFault WritePdfFile(const std::string& path, std::string_view bytes, std::string_view title);

// A file of printer bytes read whole. Only a regular file is read: a pipe or a device could
// block or never end.
// stamp tells which file it was.
enum class PrinterFileState : std::uint8_t { Read, Missing, Unreadable };
PrinterFileState ReadPrinterFile(const std::string& path, std::string& bytes, FileStamp& stamp);
