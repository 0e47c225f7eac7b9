// SPDX-License-Identifier: GPL-3.0-or-later
// The host of a command that runs without a terminal (an import or an export): no screen, no
// keys, no mouse, the local clock; what it reports goes to the standard streams.
#pragma once

#include "platform/std_streams.h"

#include <string_view>

#include "pc/host.h"
#include "platform/files.h"
#include "platform/printer.h"

class BatchHost : public Host {
 public:
  bool KeyWaiting() override { return false; }
  std::uint8_t ReadKey() override { return 27; }
  bool MousePresent() override { return false; }
  bool MouseReset() override { return false; }
  MouseSample MouseRead() override { return {}; }
  void MouseMoveTo(int, int) override {}
  void SpeakerOn(unsigned) override {}
  void SpeakerOff() override {}
  void Delay(unsigned) override {}
  void DueIn(unsigned) override {}
  void ConsoleBell() override {}
  DateTime Now() override;
  void ConsoleWrite(std::string_view cp437) override;  // to standard output as UTF-8
  void ConsoleClear() override {}
  PrinterPort& Printer() override { return printer_; }
  int RunCommandInterpreter() override { return kDosFileNotFound; }
  [[noreturn]] void Exit(int code) override;

 private:
  SystemPrinterPort printer_;
};
