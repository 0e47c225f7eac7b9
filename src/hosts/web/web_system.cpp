// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser's C library lacks of the system calls the OS layer uses.
#include <unistd.h>

#include <cstddef>

#include "pc/idle_watch.h"
#include "platform/pdf_output.h"
#include "platform/printer.h"

// Random bytes for the scratch files' names: the browser's crypto source, through getentropy
// (at most 256 bytes per call).
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
  auto* p = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < length) {
    size_t n = length - done > 256 ? 256 : length - done;
    if (getentropy(p + done, n) != 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += n;
  }
  return static_cast<ssize_t>(done);
}

// The machine's printer devices and queues are out of a page's reach: the only printer of the
// browser edition is the print view (WebPrinterPort). A batch command that would print finds none.
std::uint8_t SystemPrinterPort::Status(std::string_view) { return 0; }
bool SystemPrinterPort::Reachable(std::string_view) { return false; }
void SystemPrinterPort::Title(std::string_view) {}
PrinterForm SystemPrinterPort::FormOf(std::string_view target, std::string& name) {
  name = std::string(target);
  return PrinterForm::Bytes;
}
void SystemPrinterPort::Heading(std::string_view, bool) {}
bool SystemPrinterPort::Open(std::string_view) { return false; }
void SystemPrinterPort::Write(std::string_view) {
  if (idle_ != nullptr) idle_->Worked();
}
void SystemPrinterPort::Close() {}
bool SystemPrinterPort::Paged() { return false; }
PrinterFault SystemPrinterPort::Fault() { return PrinterFault::NotFound; }

// PDF pages are made with cairo on the machine; the browser prints through its own print dialog
// ("save as PDF" there), so the PDF unit of the OS layer has nothing to draw with here.
bool RenderPdf(const escp::PrintedPages&, std::string_view, std::string& pdf) {
  pdf.clear();
  return false;
}
void ReleasePdfFonts() {}
PrinterFault PrinterFaultOfErrno(int) { return PrinterFault::WriteError; }
PrinterFault WritePdfFile(const std::string&, std::string_view, std::string_view) { return PrinterFault::WriteError; }
PrinterFileState ReadPrinterFile(const std::string&, std::string& bytes, FileStamp& stamp) {
  bytes.clear();
  stamp = FileStamp();
  return PrinterFileState::Unreadable;
}
