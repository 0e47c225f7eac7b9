// SPDX-License-Identifier: GPL-3.0-or-later
// The printer port: the one way the program reaches a printer. Every host hands out one; the real
// hosts all use SystemPrinterPort (platform/printer.h) as it is, so a printout behaves alike whichever screen shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a printout to a target becomes: the printer bytes themselves, or sheets rendered as a PDF
// file or as a job for a print queue that takes PDF.
enum class PrinterForm : std::uint8_t { Bytes, PdfFile, PdfQueue };

// Why the printer channel could not take a printout.
enum class PrinterFault : std::uint8_t { None, NotFound, Denied, IsDirectory, DiskFull, NoAnswer, Refused, WriteError };

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;

  // Targets as given on the command line ("" or PRN for the printer device).
  virtual std::uint8_t Status(std::string_view target) = 0;  // BIOS-style status byte
  // Whether the target can be opened at once: a FIFO without a reader or a silent device cannot.
  virtual bool Reachable(std::string_view target) = 0;
  // The name of the printout the next open starts (the PDF title, the print job's name).
  virtual void Title(std::string_view title) = 0;
  // What the target becomes, and its name as the user knows it (the file, the queue).
  virtual PrinterForm FormOf(std::string_view target, std::string& name) = 0;
  // The small line on top of every rendered sheet of the next printout (code page 437), with
  // "Seite N von M" beside it when numbered.
  virtual void Heading(std::string_view heading, bool numbered) = 0;
  virtual bool Open(std::string_view target) = 0;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Close() = 0;
  // Whether the open channel lays out sheets itself (a PDF): a page change then starts a new sheet.
  virtual bool Paged() = 0;
  // The first fault since the last open, including what the close found.
  virtual PrinterFault Fault() = 0;
};
