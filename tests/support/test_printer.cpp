// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_printer.h"

// Answers the program from fields a test sets, and records what it sends. Open clears the last
// fault, and a fault from Write or Close then stands until the next Open.
std::uint8_t TestPrinter::Status(std::string_view) {
  ++status_queries;
  return on_status ? on_status() : status;
}

bool TestPrinter::Reachable(std::string_view) {
  ++reachable_queries;
  return reachable;
}

bool TestPrinter::Open(std::string_view to) {
  if (on_open) on_open();
  target = std::string(to);
  ++opens;
  fault = PrinterFault::None;
  if (open_fails) {
    fault = open_fault;
    return false;
  }
  open = true;
  return true;
}

void TestPrinter::Write(std::string_view bytes) {
  if (open && fault == PrinterFault::None) {
    // A write that would pass the limit is dropped whole: with fail_at 10 and 8 bytes held, 3 more
    // fail and none is kept.
    if (fail_at >= 0 && static_cast<long>(sent.size() + bytes.size()) > fail_at)
      fault = write_fault;
    else
      sent.append(bytes);
  }
  if (on_write) on_write(bytes);
}

void TestPrinter::Close() {
  if (open && close_fails && fault == PrinterFault::None) fault = PrinterFault::Refused;
  open = false;
}
