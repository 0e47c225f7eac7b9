// SPDX-License-Identifier: GPL-3.0-or-later
// The printer channel of the real host: device status and the byte stream to the target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/paper.h"
#include "platform/printer_port.h"

std::uint8_t HostPrinterStatus(std::string_view target);
bool HostPrinterReachable(std::string_view target);
void HostPrinterTitle(std::string_view title);
void HostPrinterHeading(std::string_view heading, bool numbered);
PrinterForm HostPrinterForm(std::string_view target, std::string& name);
bool HostPrinterOpen(std::string_view target);
void HostPrinterWrite(std::string_view bytes);
void HostPrinterClose();
bool HostPrinterPaged();
PrinterFault HostPrinterFault();

// The printer port of every real host: the functions above. A host that tells a busy loop from an
// idle one hands in its IdleWatch, so that printing counts as work.
class IdleWatch;
class SystemPrinterPort final : public PrinterPort {
 public:
  explicit SystemPrinterPort(IdleWatch* idle = nullptr) : idle_(idle) {}
  std::uint8_t Status(std::string_view target) override;
  bool Reachable(std::string_view target) override;
  void Title(std::string_view title) override;
  PrinterForm FormOf(std::string_view target, std::string& name) override;
  void Heading(std::string_view heading, bool numbered) override;
  bool Open(std::string_view target) override;
  void Write(std::string_view bytes) override;
  void Close() override;
  bool Paged() override;
  PrinterFault Fault() override;

 private:
  IdleWatch* idle_;
};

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
// How long the readiness check may ask a CUPS server in all (3 s), and how long a print job may
// wait for one that stops answering (10 s), unless a test says otherwise.
void SetCupsTimeLimits(int check_ms, int job_stall_ms);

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
  PaperSize media;  // the queue's default media; no size when it names none
  double left = 0, right = 0, top = 0, bottom = 0;  // where it cannot print, in points
};
CupsDestination FindCupsDestination();
