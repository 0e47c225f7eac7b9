// SPDX-License-Identifier: GPL-3.0-or-later
// Printouts as PDF: the laid-out sheets drawn with cairo in an embedded monospaced font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/escp_layout.h"
#include "platform/files.h"
#include "platform/printer_port.h"

// The PDF of the laid-out sheets; title in code page 437. False when cairo could not draw it.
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
