// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through a real CUPS server that the test starts: a queue with a driver gets the
// rendered PDF, a raw queue the printer bytes themselves; stopped, rejecting, missing queues and
// a missing server are not ready.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/printer.h"
#include "printing/printing.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "support/cups_server.h"
#include "support/pdf_reading.h"
#include "support/silent_server.h"
#include "support/test_host.h"

namespace {

// What the server keeps of a queue's last job: its name and the document's name (the test's server
// shows both to everyone; a stock one keeps them private to the job's owner).
struct JobNames {
  std::string job, document;
};
JobNames LastJobNames(const char* queue) {
  JobNames names;
  cups_job_t* jobs = nullptr;
  int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
  if (count <= 0) return names;
  int id = jobs[count - 1].id;
  cupsFreeJobs(count, jobs);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
               ("ipp://localhost/jobs/" + std::to_string(id)).c_str());
  // job-name is asked for by name: "all" leaves it out.
  const char* wanted[] = {"all", "job-name"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (response == nullptr) return names;
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-name", IPP_TAG_NAME))
    names.job = ippGetString(a, 0, nullptr);
  if (ipp_attribute_t* a = ippFindAttribute(response, "document-name-supplied", IPP_TAG_ZERO))
    names.document = ippGetString(a, 0, nullptr);
  ippDelete(response);
  return names;
}

class CupsPrintingTest : public ::testing::Test {
 protected:
  static inline CupsServer* server = nullptr;

  static void SetUpTestSuite() {
    server = new CupsServer();
    if (!server->started()) return;
    bool ok = server->AddPdfQueue("buero") && server->AddRawQueue("nadel") && server->AddPdfQueue("aus") &&
              server->AddPdfQueue("voll") && server->SetDefault("buero") && server->Stop("aus") &&
              server->Reject("voll") && server->AddLetterQueue("brief", 54, 40, 60, 45);
    if (!ok) ADD_FAILURE() << "queues not set up:\n" << server->ErrorLog();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server->started()) << server->why();
    SetPrinterDeviceDirectory("/nonexistent");  // no printer device: PRN means the CUPS destination
    // libcups reads HOME once, at its first call in the process: before any call, this process
    // stops seeing the user's ~/.cups and /etc/cups/lpoptions.
    server->Isolate();
    cupsSetServer(nullptr);
    // The paper comes from the queue's media; no papersize file of the machine's may name another.
    ::setenv("PAPERCONF", "/nonexistent/papersize", 1);
    ::unsetenv("PAPERSIZE");
  }
  void TearDown() override {
    HostPrinterClose();
    SetPrinterDeviceDirectory("/dev");
    ::unsetenv("CUPS_SERVER");
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    ::unsetenv("PAPERCONF");
    cupsSetServer(nullptr);
  }
  static void Print(const std::string& bytes) {
    HostPrinterTitle("Vokabeltest E5SCHULE.WFK");
    ASSERT_TRUE(HostPrinterOpen("PRN"));
    HostPrinterWrite(bytes);
    HostPrinterClose();
  }
};

// LPDEST goes before PRINTER, and PRINTER before the server's default. An empty LPDEST counts as
// not set, as the last row shows.
TEST_F(CupsPrintingTest, DestinationFromLpdestPrinterOrTheDefault) {
  struct Case {
    const char* lpdest;
    const char* printer;
    const char* found;
    bool raw;
  } cases[] = {
      {nullptr, nullptr, "buero", false},
      {nullptr, "nadel", "nadel", true},
      {"nadel", "buero", "nadel", true},
      {"", "nadel", "nadel", true},
  };
  for (const auto& c : cases) {
    if (c.lpdest)
      ::setenv("LPDEST", c.lpdest, 1);
    else
      ::unsetenv("LPDEST");
    if (c.printer)
      ::setenv("PRINTER", c.printer, 1);
    else
      ::unsetenv("PRINTER");
    CupsDestination d = FindCupsDestination();
    EXPECT_TRUE(d.found) << c.found;
    EXPECT_EQ(d.name, c.found);
    EXPECT_EQ(d.raw, c.raw) << c.found;
  }
}

// 0x90 is the status byte of an idle, selected printer. A stopped, a rejecting and an unknown
// queue all give 0.
TEST_F(CupsPrintingTest, ReadyOnlyWhenTheDestinationExistsAcceptsAndRuns) {
  struct Case {
    const char* printer;
    std::uint8_t status;
  } cases[] = {{"buero", 0x90}, {"nadel", 0x90}, {"aus", 0}, {"voll", 0}, {"gibtsnicht", 0}};
  for (const auto& c : cases) {
    ::setenv("PRINTER", c.printer, 1);
    EXPECT_EQ(HostPrinterStatus("PRN"), c.status) << c.printer;
    // With no printer device, LPT1 leads to the same queue as PRN.
    EXPECT_EQ(HostPrinterReachable("LPT1"), c.status == 0x90) << c.printer;
  }
}

TEST_F(CupsPrintingTest, DefaultQueueGetsThePdf) {
  Print(
      " \x1B@\x11\x1B"
      "EVokabeltest\r\nWort - \r\n");
  EXPECT_EQ(HostPrinterFault(), PrinterFault::None) << server->ErrorLog();
  auto jobs = server->Captured("buero", 1);
  ASSERT_EQ(jobs.size(), 1u) << server->ErrorLog();
  EXPECT_TRUE(jobs[0].starts_with("%PDF-"));
  EXPECT_NE(jobs[0].find("Vokabeltest E5SCHULE.WFK"), std::string::npos);  // the title
  auto titles = server->CapturedTitles("buero", 1);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "Vokabeltest E5SCHULE.WFK");  // the job's name, as the backend sees it
  JobNames kept = LastJobNames("buero");  // as lpstat and the server's job list show them
  EXPECT_EQ(kept.job, "Vokabeltest E5SCHULE.WFK");
  EXPECT_EQ(kept.document, "Vokabeltest E5SCHULE.WFK");
  PdfReading pdf = ReadPdf(jobs[0]);
  ASSERT_EQ(pdf.pages.size(), 1u);
  EXPECT_NEAR(pdf.pages[0].width, 595.28, 0.5);  // the queue's A4
}

// A queue that prints on Letter and cannot reach further than its printable area: the PDF has its
// paper, and the print keeps to the area where that is wider than the usual margins.
TEST_F(CupsPrintingTest, QueueMediaAndPrintableAreaShapeThePdf) {
  ::setenv("PRINTER", "brief", 1);
  CupsDestination d = FindCupsDestination();
  EXPECT_NEAR(d.media.width, 612, 0.5);
  EXPECT_NEAR(d.media.height, 792, 0.5);
  EXPECT_NEAR(d.left, 54, 0.5);
  EXPECT_NEAR(d.top, 45, 0.5);
  Print(" \x1B@\x11" + std::string(80, 'X') + "\r\nzweite Zeile\r\n" + std::string(70, '\n') + "letzte Zeile\r\n");
  EXPECT_EQ(HostPrinterFault(), PrinterFault::None) << server->ErrorLog();
  auto jobs = server->Captured("brief", 1);
  ASSERT_EQ(jobs.size(), 1u) << server->ErrorLog();
  PdfReading pdf = ReadPdf(jobs[0]);
  ASSERT_EQ(pdf.pages.size(), 2u);
  EXPECT_NEAR(pdf.pages[0].width, 612, 0.01);
  EXPECT_NEAR(pdf.pages[0].height, 792, 0.01);
  EXPECT_GE(pdf.Left(), 54 - 0.01);
  EXPECT_GE(pdf.Right(), 60 - 0.01);
  EXPECT_GE(pdf.Top(), 45 - 0.01);
  EXPECT_GE(pdf.Bottom(), 12 * 72 / 25.4 - 0.01);  // 40 points are less than the 10 mm kept anyway
  EXPECT_LT(pdf.Right(), 62);  // the 80 columns reach the area's right edge
}

TEST_F(CupsPrintingTest, RawQueueGetsTheExactBytes) {
  ::setenv("PRINTER", "nadel", 1);
  // The length is given because the sequence contains a zero byte, at which a plain C string would
  // end.
  std::string bytes = std::string(
                          " \x1B@\x11\x1Bx\x01\x1B\x90\0\x1Bw\x01\x1B"
                          "E",
                          15) +
                      "\xD5\xCD\xB8\r\n\x84\x94\x81\xE1\f" + std::string(100000, 'z') + "\r\n";
  HostPrinterTitle("Vokabelliste E5SCHULE.WFK");
  ASSERT_TRUE(HostPrinterOpen("prn"));
  EXPECT_FALSE(HostPrinterPaged());
  // Cuts the data between two control sequences; both writes must arrive as one job, without a gap
  // or an addition.
  HostPrinterWrite(bytes.substr(0, 7));
  HostPrinterWrite(bytes.substr(7));
  HostPrinterClose();
  EXPECT_EQ(HostPrinterFault(), PrinterFault::None);
  auto jobs = server->Captured("nadel", 1);
  ASSERT_EQ(jobs.size(), 1u) << server->ErrorLog();
  EXPECT_EQ(jobs[0], bytes);
}

TEST_F(CupsPrintingTest, RefusedJobIsAFault) {
  ::setenv("PRINTER", "voll", 1);  // the queue was ready when asked, then rejects the job
  ASSERT_TRUE(HostPrinterOpen("PRN"));
  HostPrinterWrite("text\r\n");
  HostPrinterClose();
  // The refusal is known only once the job has been handed over, so the fault is checked after the
  // close.
  EXPECT_EQ(HostPrinterFault(), PrinterFault::Refused);
}

TEST(CupsWithoutServerTest, NoServerMeansNotReady) {
  SetPrinterDeviceDirectory("/nonexistent");
  IsolateCupsClient("/nonexistent/cups.sock");
  cupsSetServer(nullptr);
  EXPECT_EQ(HostPrinterStatus("PRN"), 0);
  EXPECT_EQ(HostPrinterStatus(""), 0);
  EXPECT_FALSE(HostPrinterOpen("PRN"));
  EXPECT_NE(HostPrinterFault(), PrinterFault::None);
  ::unsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
  SetPrinterDeviceDirectory("/dev");
}

// A server that takes the connection and never answers, on TCP and on a UNIX socket.
class CupsSilentServerTest : public ::testing::TestWithParam<SilentServer::Kind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(silent.listening());
    SetPrinterDeviceDirectory("/nonexistent");
    IsolateCupsClient(silent.address());
    cupsSetServer(nullptr);
  }
  void TearDown() override {
    SetCupsTimeLimits(3000, 10000);
    ::unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    SetPrinterDeviceDirectory("/dev");
  }
  SilentServer silent{GetParam()};
};

// The check and the open give up at their limits and say the printer does not answer; the bound
// below only tells a limit from the minute a request waited before.
TEST_P(CupsSilentServerTest, TheCheckAndTheOpenGiveUp) {
  SetCupsTimeLimits(300, 300);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HostPrinterStatus("PRN"), 0);
  EXPECT_FALSE(HostPrinterOpen("PRN"));
  EXPECT_EQ(HostPrinterFault(), PrinterFault::NoAnswer);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Esc typed while the check waits ends the check and the prompt: home again, no complaint, no
// second check. The limits are long, so only the key can have ended it.
TEST_P(CupsSilentServerTest, EscDuringTheCheckLeavesThePrompt) {
  SetCupsTimeLimits(600000, 600000);
  struct RealPrinter : TestHost {
    SystemPrinterPort port;
    PrinterPort& Printer() override { return port; }
  } host;
  SetPrinterSettings("", "");
  host.capture_row = 25;
  host.After(5).Key('x').Key(keys::Esc);  // Esc comes once the check has taken the x
  EXPECT_FALSE(PreparePrinter());
  EXPECT_TRUE(host.ScriptDone());
  for (const auto& f : host.frames) EXPECT_EQ(Utf8(f).find("Drucker konnte nicht"), std::string::npos);
  EXPECT_TRUE(host.tones.empty());
  EXPECT_NE(host.RowUtf8(13).find("Vokabeln editieren"), std::string::npos) << host.ScreenDump();
}

INSTANTIATE_TEST_SUITE_P(Listeners, CupsSilentServerTest,
                         ::testing::Values(SilentServer::Kind::Tcp, SilentServer::Kind::Unix),
                         [](const auto& info) { return info.param == SilentServer::Kind::Tcp ? "Tcp" : "Unix"; });

}  // namespace
