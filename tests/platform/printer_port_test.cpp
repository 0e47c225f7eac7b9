// SPDX-License-Identifier: GPL-3.0-or-later
// Every real host prints through the same port: the list and the test sheet sent through the
// terminal, the window (SDL's dummy video and audio drivers) and the batch host give the same bytes,
// the same PDF title and the same fault message as the printer channel's own record of them.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/batch/batch_host.h"
#include "hosts/terminal/term_host.h"
#include "hosts/window/window_host.h"
#include "platform/printer_port.h"
#include "printing/printing.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace {

// Scripted keys and screen of the test host, the printer of a real host.
class RealPrinterHost : public TestHost {
 public:
  explicit RealPrinterHost(Host& real) : real_(real) {}
  PrinterPort& Printer() override { return real_.Printer(); }

 private:
  Host& real_;
};

struct RealHost {
  const char* name;
  std::function<std::unique_ptr<Host>()> make;
};

std::unique_ptr<Host> MakeWindowHost() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto host = std::make_unique<WindowHost>();
  WindowOptions options;
  options.scale = 1;
  std::string error;
  if (!host->Open(options, error)) ADD_FAILURE() << "window: " << error;
  return host;
}

const RealHost kRealHosts[] = {
    {"terminal", [] { return std::unique_ptr<Host>(std::make_unique<TermHost>()); }},
    {"window", MakeWindowHost},
    {"batch", [] { return std::unique_ptr<Host>(std::make_unique<BatchHost>()); }},
};

enum class Printout { List, Sheet };

void Prepare() {
  SetPrinterSettings("", "");
  ClearVocabList();
  CurrentFileName = Text<12>("E5SCHULE.WFK");
  CurrentLanguage = kEnglish;
  for (int i = 0; i < 70; ++i) {  // past the first page of the list
    VocabList.Foreign[i] = VocabText("word " + std::to_string(i + 1));
    VocabList.German[i] = VocabText("Wort " + std::to_string(i + 1));
  }
  RandSeed(77);
}

// Runs one printout to target on host: the prompt is answered, page prompts too.
void PrintTo(TestHost& host, Printout printout, const std::string& target) {
  SetPrinterSettings(target, "");
  host.capture_row = 25;
  host.After(5).Key('x').After(2000).Key('x').After(2000).Key('x');
  if (printout == Printout::List)
    PrintVocabList();
  else
    PrintTestSheet(kGermanToForeign);
}

bool Showed(const TestHost& host, const std::string& utf8) {
  for (const auto& f : host.frames)
    if (Trim(Utf8(f)) == utf8) return true;
  return false;
}

std::string PdfTitle(const std::string& pdf) {
  std::string cmd = "/usr/bin/pdfinfo '" + pdf + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return "(pdfinfo failed)";
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  std::size_t at = out.find("Title:");
  if (at == std::string::npos) return "(no title)";
  std::size_t end = out.find('\n', at);
  std::string title = out.substr(at + 6, end - at - 6);
  return Trim(title);
}

TEST(PrinterPort, EveryRealHostPrintsAsTheChannelSends) {
  ScratchDir dir;
  const std::string kFault = "Ausdruck konnte nicht geschrieben werden: Datenträger voll.";
  for (Printout printout : {Printout::List, Printout::Sheet}) {
    const char* what = printout == Printout::List ? "list" : "sheet";
    const std::string title = printout == Printout::List ? "Vokabelliste E5SCHULE.WFK" : "Vokabeltest E5SCHULE.WFK";
    std::string expected;  // what the channel sends, recorded by the test printer
    {
      TestHost reference;
      Prepare();
      PrintTo(reference, printout, "druck.prn");
      expected = reference.printer.sent;
      EXPECT_EQ(reference.printer.title, title);
    }
    ASSERT_GT(expected.size(), 300u) << what;
    for (const RealHost& real : kRealHosts) {
      SCOPED_TRACE(std::string(real.name) + " host, " + what);
      std::unique_ptr<Host> made = real.make();
      {
        RealPrinterHost host(*made);
        Prepare();
        PrintTo(host, printout, "druck.prn");
        EXPECT_EQ(ReadFileBytes("druck.prn").value_or("(missing)"), expected);
        EXPECT_FALSE(Showed(host, kFault));
      }
      {
        RealPrinterHost host(*made);
        Prepare();
        PrintTo(host, printout, "Druck.pdf");
        EXPECT_TRUE(ReadFileBytes("Druck.pdf").value_or("").starts_with("%PDF-"));
        EXPECT_EQ(PdfTitle("Druck.pdf"), title);
      }
      {
        RealPrinterHost host(*made);
        Prepare();
        PrintTo(host, printout, "/dev/full");
        EXPECT_TRUE(Showed(host, kFault)) << host.ScreenDump();
        EXPECT_FALSE(Showed(host, "Daten vollständig an den Drucker geschickt. Weiterarbeiten möglich."));
        EXPECT_EQ(made->Printer().Fault(), PrinterFault::DiskFull);
      }
      std::remove("druck.prn");
      std::remove("Druck.pdf");
    }
  }
}

}  // namespace
