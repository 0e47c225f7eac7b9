// SPDX-License-Identifier: GPL-3.0-or-later
// The test double of the printer port: keeps what the program sent and answers as a test says,
// failing an open, a write past a given size or the close on request.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/printer_port.h"

class TestPrinter final : public PrinterPort {
 public:
  std::string sent;  // bytes sent to the channel
  std::string target;  // target of the last open
  std::string title;  // title given before the last open
  int opens = 0;
  bool open = false;
  std::uint8_t status = 0x90;  // status byte the printer answers with
  int status_queries = 0;
  bool open_fails = false;
  PrinterFault open_fault = PrinterFault::Denied;  // the reason of a failing open
  bool reachable = true;  // what Reachable answers
  int reachable_queries = 0;
  bool paged = false;  // the target lays out sheets itself (a PDF)
  PrinterForm form = PrinterForm::Bytes;  // what FormOf answers, with this name
  std::string form_name;
  std::string heading;  // heading given before the last open
  bool numbered = false;
  // A write fails once the channel holds this many bytes (-1: never); later writes are lost.
  long fail_at = -1;
  PrinterFault write_fault = PrinterFault::DiskFull;
  bool close_fails = false;  // the close finds a fault (a job refused, a full disk)
  PrinterFault fault = PrinterFault::None;

  // What a test watches or answers beyond that: called before an open, after every write (with
  // the bytes of that write) and at every status request (returning the status byte).
  std::function<void()> on_open;
  std::function<void(std::string_view)> on_write;
  std::function<std::uint8_t()> on_status;

  std::uint8_t Status(std::string_view) override;
  bool Reachable(std::string_view) override;
  void Title(std::string_view text) override { title = std::string(text); }
  PrinterForm FormOf(std::string_view, std::string& name) override {
    name = form_name;
    return form;
  }
  void Heading(std::string_view text, bool with_numbers) override {
    heading = std::string(text);
    numbered = with_numbers;
  }
  bool Open(std::string_view to) override;
  void Write(std::string_view bytes) override;
  void Close() override;
  bool Paged() override { return paged; }
  PrinterFault Fault() override { return fault; }
};
