// SPDX-License-Identifier: GPL-3.0-or-later
// The printer channel of the real host: device status and the byte stream to the target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"

std::uint8_t HostPrinterStatus(std::string_view target);
bool HostPrinterReachable(std::string_view target);
void HostPrinterTitle(std::string_view title);
bool HostPrinterOpen(std::string_view target);
void HostPrinterWrite(std::string_view bytes);
void HostPrinterClose();
bool HostPrinterPaged();
PrinterFault HostPrinterFault();

// Where a target name leads: "" and PRN (any case) to the first printer device or else a CUPS
// destination, LPT1 to LPT3 to the first to third device, a name ending in ".pdf" to a PDF file,
// anything else to a file of that name.
enum class PrinterRouteKind { Device, Queue, File, Pdf, Missing };
struct PrinterRoute {
  PrinterRouteKind kind = PrinterRouteKind::Missing;
  std::string path;  // device node or file name
  bool usb = false;  // a USB printer device rather than a parallel port
};
PrinterRoute ResolvePrinterTarget(std::string_view target);

// The directory the device nodes are looked up in: /dev unless a test points it elsewhere.
void SetPrinterDeviceDirectory(std::string_view directory);
// How long a write may wait for a FIFO or device that takes nothing (10 s unless a test says).
void SetPrinterStallTimeout(int ms);

// The PC printer status byte for what the line-printer status request returned.
std::uint8_t PcPrinterStatus(int lpStatus, bool usb);

// The CUPS destination that stands for the printer device: the one LPDEST or PRINTER names, else
// the default. Found only when a CUPS server answers and knows it.
struct CupsDestination {
  bool found = false;
  std::string name;
  bool raw = false;  // a queue without a driver: it gets the printer bytes themselves
  bool accepting = false;  // accepts jobs
  bool stopped = false;
};
CupsDestination FindCupsDestination();
