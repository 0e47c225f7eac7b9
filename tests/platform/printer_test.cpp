// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux printer back end: target names, file, FIFO, device and PDF channels, the faults they
// report, the printer device without a print server, and the status byte mapping. (Printing through
// a real CUPS server: printer_cups_test.cpp.)
#include "platform/printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/faults.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

class PrinterBackEndTest : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path dev;
  fs::path bin;
  std::string saved_path;

  void SetUp() override {
    char pattern[] = "/tmp/wfalk_printer_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    dev = dir / "dev";
    bin = dir / "bin";
    fs::create_directories(dev);
    fs::create_directories(bin);
    SetPrinterDeviceDirectory(dev.string());
    const char* p = std::getenv("PATH");
    saved_path = p ? p : "";
    ::setenv("PATH", bin.c_str(), 1);  // nothing the back end might start by mistake
    ::setenv("CUPS_SERVER", (dir / "no-cups.sock").c_str(), 1);  // no print server answers here
    cupsSetServer(nullptr);
  }
  void TearDown() override {
    HostPrinterClose();
    SetPrinterDeviceDirectory("/dev");
    ::setenv("PATH", saved_path.c_str(), 1);
    ::unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_F(PrinterBackEndTest, TargetNamesWithoutDevices) {
  struct Case {
    const char* target;
    PrinterRouteKind kind;
    const char* path;
  } cases[] = {
      {"", PrinterRouteKind::Queue, ""},
      {"PRN", PrinterRouteKind::Queue, ""},
      {"prn", PrinterRouteKind::Queue, ""},
      {"pRn", PrinterRouteKind::Queue, ""},
      {"LPT1", PrinterRouteKind::Queue, ""},
      {"lpt2", PrinterRouteKind::Missing, ""},
      {"Lpt3", PrinterRouteKind::Missing, ""},
      {"LPT4", PrinterRouteKind::File, "LPT4"},
      {"PRN.TXT", PrinterRouteKind::File, "PRN.TXT"},
      {"liste.prn", PrinterRouteKind::File, "liste.prn"},
      {"/tmp/x.prn", PrinterRouteKind::File, "/tmp/x.prn"},
  };
  for (auto c : cases) {
    PrinterRoute r = ResolvePrinterTarget(c.target);
    EXPECT_EQ(r.kind, c.kind) << c.target;
    EXPECT_EQ(r.path, c.path) << c.target;
  }
}

TEST_F(PrinterBackEndTest, DevicesAreFoundUsbFirst) {
  WriteFileBytes(dev / "lp0", "");
  WriteFileBytes(dev / "lp2", "");
  PrinterRoute r = ResolvePrinterTarget("");
  EXPECT_EQ(r.kind, PrinterRouteKind::Device);
  EXPECT_EQ(r.path, (dev / "lp0").string());
  EXPECT_FALSE(r.usb);
  EXPECT_EQ(ResolvePrinterTarget("LPT3").path, (dev / "lp2").string());
  EXPECT_EQ(ResolvePrinterTarget("LPT2").kind, PrinterRouteKind::Missing);

  fs::create_directories(dev / "usb");
  WriteFileBytes(dev / "usb" / "lp0", "");
  WriteFileBytes(dev / "usb" / "lp1", "");
  for (const char* t : {"", "Prn", "lpt1"}) {
    r = ResolvePrinterTarget(t);
    EXPECT_EQ(r.kind, PrinterRouteKind::Device) << t;
    EXPECT_EQ(r.path, (dev / "usb" / "lp0").string()) << t;
    EXPECT_TRUE(r.usb) << t;
  }
  EXPECT_EQ(ResolvePrinterTarget("LPT2").path, (dev / "usb" / "lp1").string());
}

TEST_F(PrinterBackEndTest, FileTargetIsCreatedOrEmptiedAndGetsEveryByte) {
  fs::path file = dir / "liste.prn";
  const std::string all = std::string("\x20\x1B\x40\x11", 4) + std::string("\0\r\n\xFE\xFF", 5) + "text";
  ASSERT_TRUE(HostPrinterOpen(file.string()));
  HostPrinterWrite(all.substr(0, 4));
  HostPrinterWrite(all.substr(4));
  HostPrinterClose();
  EXPECT_EQ(ReadFileBytes(file).value_or(""), all);

  WriteFileBytes(file, std::string(5000, 'o'));  // an older, longer printout
  ASSERT_TRUE(HostPrinterOpen(file.string()));
  HostPrinterWrite("new");
  HostPrinterClose();
  EXPECT_EQ(ReadFileBytes(file).value_or(""), "new");

  ASSERT_TRUE(HostPrinterOpen(file.string()));  // a printout that sends nothing leaves an empty file
  HostPrinterClose();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
}

// The file target answers the file layer's fault plans as a save does: the failed step names the
// reason, and what was written before it stays, nothing after it.
TEST_F(PrinterBackEndTest, FileTargetFailsWhereAFaultPlanSays) {
  fs::path file = dir / "liste.prn";
  struct Case {
    const char* what;
    FileOp op;
    int code;
    int nth;
    bool opens;
    PrinterFault fault;
    const char* kept;  // the file afterwards; nullptr: not created
  } cases[] = {
      {"create refused", FileOp::Create, 5, 1, false, PrinterFault::Denied, nullptr},
      {"create: path not found", FileOp::Create, 3, 1, false, PrinterFault::NotFound, nullptr},
      {"second write: disk full", FileOp::Write, 101, 2, true, PrinterFault::DiskFull, "one"},
      {"first write: i/o error", FileOp::Write, 29, 1, true, PrinterFault::WriteError, ""},
      {"close fails", FileOp::Close, 101, 1, true, PrinterFault::DiskFull, "onetwothree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove(file, ec);
    FaultPlan plan;
    plan.Fail(c.op, c.code, c.nth);
    EXPECT_EQ(HostPrinterOpen(file.string()), c.opens);
    for (const char* part : {"one", "two", "three"}) HostPrinterWrite(part);
    HostPrinterClose();
    EXPECT_EQ(HostPrinterFault(), c.fault);
    EXPECT_EQ(plan.failures(), 1);
    if (c.kept == nullptr)
      EXPECT_FALSE(fs::exists(file));
    else
      EXPECT_EQ(ReadFileBytes(file).value_or("(missing)"), c.kept);
  }
  // Without a plan the same target takes the whole printout again.
  ASSERT_TRUE(HostPrinterOpen(file.string()));
  HostPrinterWrite("whole");
  HostPrinterClose();
  EXPECT_EQ(HostPrinterFault(), PrinterFault::None);
  EXPECT_EQ(ReadFileBytes(file).value_or(""), "whole");
}

TEST_F(PrinterBackEndTest, UnopenableTargetsFailAndWritesGoNowhere) {
  EXPECT_FALSE(HostPrinterOpen((dir / "no such dir" / "x.prn").string()));
  HostPrinterWrite("lost");
  HostPrinterClose();
  EXPECT_FALSE(HostPrinterOpen("LPT2"));  // no second device
  HostPrinterWrite("lost");
  HostPrinterClose();
  EXPECT_FALSE(HostPrinterOpen(""));  // no device and no lp client on the path
  HostPrinterWrite("lost");
  HostPrinterClose();
}

TEST_F(PrinterBackEndTest, DeviceWritesArePassedOnAtOnce) {
  fs::path device = dev / "lp0";
  WriteFileBytes(device, "");
  ASSERT_TRUE(HostPrinterOpen("PRN"));
  HostPrinterWrite(std::string(" \x1B@", 3));
  EXPECT_EQ(ReadFileBytes(device).value_or(""), " \x1B@");  // before the channel is closed
  HostPrinterWrite(std::string("\0x", 2));
  EXPECT_EQ(ReadFileBytes(device).value_or(""), std::string(" \x1B@\0x", 5));
  HostPrinterClose();
}

// A device given by its path (here the slave side of a pseudo terminal) is no plain file: each write
// must reach it at once, or a page prompt would come while the page's end is still held back.
TEST_F(PrinterBackEndTest, DeviceNamedByItsPathGetsEachWriteAtOnce) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo terminal";
  std::string slavePath = ::ptsname(master);
  int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);

  ASSERT_TRUE(HostPrinterOpen(slavePath));
  const std::string bytes = std::string(" \x1B@\x11\x1Bx\x01", 7);  // no line end that might flush a buffer
  HostPrinterWrite(bytes);
  std::string got;
  while (got.size() < bytes.size()) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;  // a bound against hanging, not a measured time
    char buf[64];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, bytes);  // before the channel is closed
  HostPrinterClose();
  ::close(slave);
  ::close(master);
}

TEST_F(PrinterBackEndTest, DeviceWithoutAStatusIsNotReady) {
  WriteFileBytes(dev / "lp0", "");  // a plain file answers no status request
  EXPECT_EQ(HostPrinterStatus("PRN"), 0);
  EXPECT_EQ(HostPrinterStatus("LPT2"), 0);  // missing
}

TEST_F(PrinterBackEndTest, StatusByteMapping) {
  struct Case {
    int lp;
    bool usb;
    std::uint8_t pc;
  } cases[] = {
      {0xDF, false, 0x90},  // idle parallel printer: not busy, no ack, paper, selected, no error
      {0x5F, false, 0x10},  // busy
      {0xCF, false, 0x80},  // not selected
      {0xFF, false, 0xB0},  // paper out
      {0xD7, false, 0x98},  // error line active
      {0x9F, false, 0xD0},  // acknowledge
      {0x18, true, 0x90},  // USB: selected, no error
      {0x38, true, 0xB0},  // USB: paper empty
      {0x08, true, 0x80},  // USB: not selected
      {0x10, true, 0x98},  // USB: error
  };
  for (auto c : cases) EXPECT_EQ(PcPrinterStatus(c.lp, c.usb), c.pc) << std::hex << c.lp << " usb " << c.usb;
}

// A FIFO without a reader would make a blocking open wait for ever: it is not reachable, and an
// open fails at once. With a reader it takes the bytes; a reader that stops reading is a fault.
TEST_F(PrinterBackEndTest, FifoTargetNeverMakesTheOpenWait) {
  fs::path fifo = dir / "drucker.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(HostPrinterReachable(fifo.string()));
  EXPECT_EQ(HostPrinterStatus(fifo.string()), 0);
  EXPECT_FALSE(HostPrinterOpen(fifo.string()));
  EXPECT_EQ(HostPrinterFault(), PrinterFault::NoAnswer);

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(HostPrinterReachable(fifo.string()));
  ASSERT_TRUE(HostPrinterOpen(fifo.string()));
  HostPrinterWrite(" \x1B@");
  char buf[8] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), " \x1B@");
  SetPrinterStallTimeout(100);
  for (int i = 0; i < 64 && HostPrinterFault() == PrinterFault::None; ++i) HostPrinterWrite(std::string(4096, 'x'));
  EXPECT_EQ(HostPrinterFault(), PrinterFault::NoAnswer);  // the pipe filled and nobody read it
  HostPrinterClose();
  SetPrinterStallTimeout(10000);

  ASSERT_TRUE(HostPrinterOpen(fifo.string()));
  ::close(reader);  // the reader goes away: a failed write, not the end of the program
  HostPrinterWrite("lost");
  EXPECT_EQ(HostPrinterFault(), PrinterFault::WriteError);
  HostPrinterClose();
}

TEST_F(PrinterBackEndTest, FaultsNameWhyATargetTookNothing) {
  fs::path sub = dir / "ordner";
  fs::create_directories(sub);
  struct Case {
    std::string target;
    PrinterFault open;
    PrinterFault after;
  } cases[] = {
      {sub.string(), PrinterFault::IsDirectory, PrinterFault::IsDirectory},
      {(dir / "fehlt" / "x.prn").string(), PrinterFault::NotFound, PrinterFault::NotFound},
      {(dir / "fehlt" / "x.pdf").string(), PrinterFault::NotFound, PrinterFault::NotFound},
      {"/dev/full", PrinterFault::None, PrinterFault::DiskFull},
  };
  for (const auto& c : cases) {
    bool opened = HostPrinterOpen(c.target);
    EXPECT_EQ(opened, c.open == PrinterFault::None) << c.target;
    EXPECT_EQ(HostPrinterFault(), c.open) << c.target;
    HostPrinterWrite("text\r\n");
    HostPrinterClose();
    EXPECT_EQ(HostPrinterFault(), c.after) << c.target;
  }
  ASSERT_TRUE(HostPrinterOpen((dir / "gut.prn").string()));  // a new open starts without a fault
  EXPECT_EQ(HostPrinterFault(), PrinterFault::None);
  HostPrinterClose();
}

// A name ending in .pdf, in any case, gets the rendered printout; other names keep the bytes.
TEST_F(PrinterBackEndTest, PdfTargetIsRenderedAndPaged) {
  for (const char* name : {"liste.pdf", "LISTE.PDF", "Liste.Pdf"}) {
    fs::path file = dir / name;
    EXPECT_EQ(ResolvePrinterTarget(file.string()).kind, PrinterRouteKind::Pdf) << name;
    HostPrinterTitle("Vokabelliste E5SCHULE.WFK");
    ASSERT_TRUE(HostPrinterOpen(file.string()));
    EXPECT_TRUE(HostPrinterPaged());
    HostPrinterWrite(" \x1B@\x11Hallo\r\n");
    HostPrinterClose();
    EXPECT_EQ(HostPrinterFault(), PrinterFault::None);
    EXPECT_TRUE(ReadFileBytes(file).value_or("").starts_with("%PDF-")) << name;
    fs::remove(file);
  }
  EXPECT_EQ(ResolvePrinterTarget("x.pdf.prn").kind, PrinterRouteKind::File);
  EXPECT_EQ(ResolvePrinterTarget(".pdf").kind, PrinterRouteKind::File);
  ASSERT_TRUE(HostPrinterOpen((dir / "x.prn").string()));
  EXPECT_FALSE(HostPrinterPaged());
  HostPrinterClose();
}

// No printer device and no print server: never ready, and an open fails with a reason.
TEST_F(PrinterBackEndTest, PrinterDeviceWithoutAPrintServerIsNotReady) {
  ::setenv("PRINTER", "buero", 1);
  for (const char* target : {"", "PRN", "lpt1"}) {
    EXPECT_EQ(HostPrinterStatus(target), 0) << target;
    EXPECT_FALSE(HostPrinterReachable(target)) << target;
    EXPECT_FALSE(HostPrinterOpen(target)) << target;
    EXPECT_EQ(HostPrinterFault(), PrinterFault::NoAnswer) << target;
  }
  ::unsetenv("PRINTER");
}

}  // namespace
