// The printer channel of the real host: device status and the byte stream to the target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::uint8_t HostPrinterStatus(std::string_view target);
bool HostPrinterOpen(std::string_view target);
void HostPrinterWrite(std::string_view bytes);
void HostPrinterClose();

// Where a target name leads: "" and PRN (any case) to the first printer device or else the default
// print queue, LPT1 to LPT3 to the first to third device, anything else to a file of that name.
enum class PrinterRouteKind { Device, Queue, File, Missing };
struct PrinterRoute {
  PrinterRouteKind kind = PrinterRouteKind::Missing;
  std::string path;  // device node or file name
  bool usb = false;  // a USB printer device rather than a parallel port
};
PrinterRoute ResolvePrinterTarget(std::string_view target);

// The directory the device nodes are looked up in: /dev unless a test points it elsewhere.
void SetPrinterDeviceDirectory(std::string_view directory);

// The PC printer status byte for what the line-printer status request returned.
std::uint8_t PcPrinterStatus(int lpStatus, bool usb);
