// SPDX-License-Identifier: GPL-3.0-or-later
// The printer port: the one way the program reaches a printer. Every host hands out one; the real
// hosts all use SystemPrinterPort (platform/printer.h) as it is, so a printout behaves alike whichever screen shows it.
#pragma once

#include <cstdint>
#include <string_view>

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
  virtual bool Open(std::string_view target) = 0;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Close() = 0;
  // Whether the open channel lays out sheets itself (a PDF): a page change then starts a new sheet.
  virtual bool Paged() = 0;
  // The first fault since the last open, including what the close found.
  virtual PrinterFault Fault() = 0;
};
