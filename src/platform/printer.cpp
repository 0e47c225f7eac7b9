// SPDX-License-Identifier: GPL-3.0-or-later
// The printer on Linux: a line-printer device, a CUPS destination (through libcups), a PDF file
// or any other file. Opening never waits for a reader; every failure is kept for the program.
#include "platform/printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/host.h"
#include "pc/idle_watch.h"
#include "pc/text.h"
#include "platform/files.h"
#include "platform/late_library.h"
#include "platform/pdf_output.h"

namespace {

// libcups is opened the first time a print queue is asked for.
#define WFALK_CUPS_FUNCTIONS(X)                                                                           \
  X(cupsCancelJob2)                                                                                       \
  X(cupsCopyDestInfo)                                                                                     \
  X(cupsCreateJob)                                                                                        \
  X(cupsFinishDocument)                                                                                   \
  X(cupsFreeDestInfo)                                                                                     \
  X(cupsFreeDests)                                                                                        \
  X(cupsGetDestMediaDefault)                                                                              \
  X(cupsGetNamedDest)                                                                                     \
  X(cupsGetOption)                                                                                        \
  X(cupsStartDocument) X(cupsWriteRequestData) X(cupsServer) X(cupsEncryption) X(ippPort) X(httpConnect2) \
      X(httpSetTimeout) X(httpClose)
struct CupsApi {
  WFALK_CUPS_FUNCTIONS(WFALK_LATE_POINTER)
};
CupsApi g_cups;

bool LoadCupsApi(CupsApi& api, void* library) {
  WFALK_CUPS_FUNCTIONS(WFALK_LATE_LOAD)
  return true;
}

bool CupsLoaded() { return LoadLateOnce(g_cups, LoadCupsApi, {"libcups.so.2"}); }

std::string g_device_directory = "/dev";
std::string g_file_path;  // the file target open now, as the fault hook names it
int g_stall_timeout_ms = 10000;
int g_check_limit_ms = 3000;
int g_job_stall_ms = 10000;

enum class Channel { Closed, Stream, File, Pdf, Queue };
Channel g_channel = Channel::Closed;
int g_fd = -1;  // device, FIFO or PDF file
bool g_fd_nonblocking = false;  // a FIFO: writes wait with a time limit
std::FILE* g_file = nullptr;  // a regular file, buffered until closed
std::string g_pdf_path;
std::string g_buffer;  // what a PDF or a CUPS job will hold
std::string g_title;  // code page 437
std::string g_heading;  // code page 437, on top of every rendered sheet
bool g_numbered = false;
CupsDestination g_queue;
PrinterFault g_fault = PrinterFault::None;
bool g_sigpipe_ignored = false;
struct sigaction g_saved_sigpipe {};

constexpr std::uint8_t kReady = 0x90;  // not busy and selected

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

void Fail(PrinterFault fault) {
  if (g_fault == PrinterFault::None) g_fault = fault;
}

// A file target answers the file layer's fault hook too, so that tests can fail its steps the
// way they fail a save's; the DOS code becomes the reason the message names.
PrinterFault FaultOfDosCode(int code) {
  switch (code) {
    case 2:
    case 3: return PrinterFault::NotFound;
    case 5: return PrinterFault::Denied;
    case 101: return PrinterFault::DiskFull;
    default: return PrinterFault::WriteError;
  }
}

// A reader that goes away must not end the program with SIGPIPE; the write just fails.
void IgnoreSigpipe() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  g_sigpipe_ignored = ::sigaction(SIGPIPE, &ignore, &g_saved_sigpipe) == 0;
}

void RestoreSigpipe() {
  if (g_sigpipe_ignored) ::sigaction(SIGPIPE, &g_saved_sigpipe, nullptr);
  g_sigpipe_ignored = false;
}

// Writes everything, going on after interruptions. A FIFO or device that takes nothing for the
// stall time counts as not answering.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      int r = ::poll(&p, 1, g_stall_timeout_ms);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) {
        errno = ETIMEDOUT;
        return false;
      }
      if (r < 0 || (p.revents & (POLLERR | POLLHUP)) != 0) {
        errno = EPIPE;
        return false;
      }
      continue;
    }
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string Utf8(std::string_view cp437) {
  std::string s;
  char buf[4];
  for (char c : cp437) s.append(buf, static_cast<std::size_t>(Cp437ToUtf8(static_cast<std::uint8_t>(c), buf)));
  return s;
}

bool EndsWithPdf(std::string_view name) {
  return name.size() > 4 && SameIgnoringCase(name.substr(name.size() - 4), ".pdf");
}

// Opens a named target without waiting: a FIFO without a reader fails with ENXIO at once.
int OpenTargetFile(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
}

// Every CUPS request runs on a connection of our own with a time limit: a server that accepts and
// never answers would otherwise hold the program for a minute per request. A readiness check also
// gives up at once when a key comes, so that the printer prompt's Esc is never kept waiting.
struct CupsWait {
  std::uint64_t deadline_ms = 0;  // monotonic; 0: none
  std::uint64_t silence_limit_ms = 0;  // how long the server may keep quiet, added up over the requests
  std::uint64_t silence_ms = 0;
  bool key_ends = false;
};

std::uint64_t MonotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

constexpr double kCupsPollSeconds = 0.1;

// Called by libcups after each kCupsPollSeconds without an answer: 1 waits on, 0 gives up.
int CupsWaitOn(http_t*, void* data) {
  auto& wait = *static_cast<CupsWait*>(data);
  wait.silence_ms += static_cast<std::uint64_t>(kCupsPollSeconds * 1000);
  bool late = (wait.deadline_ms != 0 && MonotonicMs() >= wait.deadline_ms) || wait.silence_ms >= wait.silence_limit_ms;
  if (late || (wait.key_ends && TheHost != nullptr && TheHost->KeyWaiting())) return 0;
  return 1;
}

// A connection to the server CUPS_SERVER (or the client configuration) names; nullptr when it
// cannot be reached within the wait's limits.
http_t* ConnectCups(CupsWait& wait) {
  std::uint64_t now = MonotonicMs();
  std::uint64_t limit = wait.deadline_ms > now ? wait.deadline_ms - now : wait.silence_limit_ms;
  const char* server = g_cups.cupsServer();  // first: it reads the port a CUPS_SERVER names too
  int port = g_cups.ippPort();
  http_t* http = g_cups.httpConnect2(server, port, nullptr, AF_UNSPEC, g_cups.cupsEncryption(), 1,
                                     static_cast<int>(limit), nullptr);
  if (http != nullptr) g_cups.httpSetTimeout(http, kCupsPollSeconds, CupsWaitOn, &wait);
  return http;
}

// The sheet of a rendered printout: the queue's media and printable area when it is for a queue.
PdfSheet SheetFor(const CupsDestination* dest) {
  PdfSheet sheet;
  sheet.paper = ChoosePaper(dest != nullptr ? &dest->media : nullptr);
  if (dest != nullptr && sheet.paper.origin == PaperOrigin::Printer) {
    sheet.left = dest->left;
    sheet.right = dest->right;
    sheet.top = dest->top;
    sheet.bottom = dest->bottom;
  }
  sheet.heading = g_heading;
  sheet.numbered = g_numbered;
  return sheet;
}

// Hands the printout to CUPS as one job: the printer bytes to a raw queue, the PDF to any other.
bool SubmitJob(http_t* http, const CupsDestination& dest, std::string_view title, std::string_view bytes) {
  std::string document;
  const char* format = CUPS_FORMAT_RAW;
  if (!dest.raw) {
    if (!RenderPdf(escp::LayOutPrintout(bytes), title, SheetFor(&dest), document)) return false;
    bytes = document;
    format = CUPS_FORMAT_PDF;
  }
  std::string name = Utf8(title);
  // The PDF is laid out inside the printable area already. Left to scale it, the PDF filters
  // enlarge a page that is a fraction of a point wider than the driver's paper (A4 as 595.276 pt
  // against 595) to fill the page and cut it, which brings the text within 7 mm of the edges.
  char scaling[] = "print-scaling", none[] = "none";
  cups_option_t noScaling{scaling, none};
  int job =
      g_cups.cupsCreateJob(http, dest.name.c_str(), name.c_str(), dest.raw ? 0 : 1, dest.raw ? nullptr : &noScaling);
  if (job <= 0) return false;
  if (g_cups.cupsStartDocument(http, dest.name.c_str(), job, name.c_str(), format, 1) != HTTP_STATUS_CONTINUE) {
    g_cups.cupsCancelJob2(http, dest.name.c_str(), job, 0);
    return false;
  }
  bool ok = g_cups.cupsWriteRequestData(http, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  ok = g_cups.cupsFinishDocument(http, dest.name.c_str()) == IPP_STATUS_OK && ok;
  return ok;
}

bool SubmitJob(const CupsDestination& dest, std::string_view title, std::string_view bytes) {
  if (!CupsLoaded()) return false;
  CupsWait wait;
  wait.silence_limit_ms = static_cast<std::uint64_t>(g_job_stall_ms);
  http_t* http = ConnectCups(wait);
  if (http == nullptr) return false;
  bool ok = SubmitJob(http, dest, title, bytes);
  g_cups.httpClose(http);
  return ok;
}

}  // namespace

void SetPrinterDeviceDirectory(std::string_view directory) { g_device_directory = std::string(directory); }
void SetPrinterStallTimeout(int ms) { g_stall_timeout_ms = ms; }
void SetCupsTimeLimits(int check_ms, int job_stall_ms) {
  g_check_limit_ms = check_ms;
  g_job_stall_ms = job_stall_ms;
}

CupsDestination FindCupsDestination() {
  CupsDestination found;
  const char* name = std::getenv("LPDEST");
  if (name == nullptr || *name == '\0') name = std::getenv("PRINTER");
  if (name != nullptr && *name == '\0') name = nullptr;
  if (!CupsLoaded()) return found;  // no libcups: no queue to print to
  CupsWait wait;
  wait.deadline_ms = MonotonicMs() + static_cast<std::uint64_t>(g_check_limit_ms);
  wait.silence_limit_ms = static_cast<std::uint64_t>(g_check_limit_ms);
  wait.key_ends = true;
  http_t* http = ConnectCups(wait);
  if (http == nullptr) return found;
  cups_dest_t* dest = g_cups.cupsGetNamedDest(http, name, nullptr);
  if (dest == nullptr) {
    g_cups.httpClose(http);
    return found;
  }
  found.found = true;
  found.name = dest->name;
  auto option = [&](const char* key) {
    const char* v = g_cups.cupsGetOption(key, dest->num_options, dest->options);
    return std::string(v != nullptr ? v : "");
  };
  found.raw = option("printer-make-and-model") == "Local Raw Printer";
  found.accepting = option("printer-is-accepting-jobs") != "false";
  found.stopped = option("printer-state") == "5";
  // The queue's default media and the margins it cannot print on (hundredths of a millimetre).
  if (!found.raw) {
    if (cups_dinfo_t* info = g_cups.cupsCopyDestInfo(http, dest)) {
      cups_size_t size{};
      if (g_cups.cupsGetDestMediaDefault(http, dest, info, 0, &size) && size.width > 0 && size.length > 0) {
        constexpr double kPoints = 72.0 / 2540.0;
        found.media = PaperSize{size.media, size.width * kPoints, size.length * kPoints, PaperOrigin::Printer};
        found.left = size.left * kPoints;
        found.right = size.right * kPoints;
        found.top = size.top * kPoints;
        found.bottom = size.bottom * kPoints;
      }
      g_cups.cupsFreeDestInfo(info);
    }
  }
  g_cups.httpClose(http);
  g_cups.cupsFreeDests(1, dest);
  return found;
}

PrinterRoute ResolvePrinterTarget(std::string_view target) {
  PrinterRoute route;
  int port = -1;  // 0-based device number
  if (target.empty() || SameIgnoringCase(target, "PRN") || SameIgnoringCase(target, "LPT1"))
    port = 0;
  else if (SameIgnoringCase(target, "LPT2"))
    port = 1;
  else if (SameIgnoringCase(target, "LPT3"))
    port = 2;
  if (port < 0) {
    route.kind = EndsWithPdf(target) ? PrinterRouteKind::Pdf : PrinterRouteKind::File;
    route.path = std::string(target);
    return route;
  }
  std::string usbPath = g_device_directory + "/usb/lp" + std::to_string(port);
  std::string parallelPath = g_device_directory + "/lp" + std::to_string(port);
  if (Exists(usbPath)) {
    route.kind = PrinterRouteKind::Device;
    route.path = usbPath;
    route.usb = true;
  } else if (Exists(parallelPath)) {
    route.kind = PrinterRouteKind::Device;
    route.path = parallelPath;
  } else if (port == 0) {
    route.kind = PrinterRouteKind::Queue;  // the system's printer stands for the first port
  }
  return route;
}

// The parallel lp driver answers with the port's status register (bit 7 not busy, 6 /ACK, 5 paper
// out, 4 selected, 3 /ERROR); the PC printer service reports it with bits 6 and 3 inverted and bits
// 0-2 cleared, so bits 7 and 4 pass unchanged. The USB printer driver answers with the class's port
// status (5 paper empty, 4 selected, 3 no error, no busy line): an answering USB printer is not
// busy, so bit 7 is set, 5 and 4 are kept and bit 3 is inverted into the error bit.
std::uint8_t PcPrinterStatus(int lpStatus, bool usb) {
  auto raw = static_cast<std::uint8_t>(lpStatus);
  if (usb) return static_cast<std::uint8_t>(0x80 | (raw & 0x30) | (~raw & 0x08));
  return static_cast<std::uint8_t>((raw ^ 0x48) & 0xF8);
}

std::uint8_t HostPrinterStatus(std::string_view target) {
  PrinterRoute route = ResolvePrinterTarget(target);
  switch (route.kind) {
    case PrinterRouteKind::Device: {
      // O_NONBLOCK lets the lp driver open an offline printer just for the status request.
      int fd = ::open(route.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) return 0;
      int status = 0;
      int r = ::ioctl(fd, LPGETSTATUS, &status);
      ::close(fd);
      return r < 0 ? 0 : PcPrinterStatus(status, route.usb);
    }
    case PrinterRouteKind::Queue: {
      CupsDestination dest = FindCupsDestination();
      return dest.found && dest.accepting && !dest.stopped ? kReady : 0;
    }
    case PrinterRouteKind::File:
    case PrinterRouteKind::Pdf: return HostPrinterReachable(target) ? kReady : 0;
    case PrinterRouteKind::Missing: return 0;
  }
  return 0;
}

// A FIFO is reachable while something reads it; a device while it opens without waiting. Anything
// else is tried at the open, which then names what went wrong.
bool HostPrinterReachable(std::string_view target) {
  PrinterRoute route = ResolvePrinterTarget(target);
  if (route.kind == PrinterRouteKind::Queue || route.kind == PrinterRouteKind::Missing)
    return HostPrinterStatus(target) == kReady;
  struct stat st;
  if (::stat(route.path.c_str(), &st) != 0) return true;
  if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) return true;
  int fd = ::open(route.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void HostPrinterTitle(std::string_view title) { g_title = std::string(title); }

void HostPrinterHeading(std::string_view heading, bool numbered) {
  g_heading = std::string(heading);
  g_numbered = numbered;
}

PrinterForm HostPrinterForm(std::string_view target, std::string& name) {
  PrinterRoute route = ResolvePrinterTarget(target);
  name = route.path;
  if (route.kind == PrinterRouteKind::Pdf) return PrinterForm::PdfFile;
  if (route.kind != PrinterRouteKind::Queue) return PrinterForm::Bytes;
  CupsDestination dest = FindCupsDestination();
  name = dest.name;
  return dest.found && !dest.raw ? PrinterForm::PdfQueue : PrinterForm::Bytes;
}

bool HostPrinterOpen(std::string_view target) {
  HostPrinterClose();
  g_fault = PrinterFault::None;
  g_buffer.clear();
  PrinterRoute route = ResolvePrinterTarget(target);
  switch (route.kind) {
    case PrinterRouteKind::Device:
      // Unbuffered: every write goes to the driver before the printout goes on.
      g_fd = ::open(route.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (g_fd < 0) break;
      g_fd_nonblocking = false;
      g_channel = Channel::Stream;
      IgnoreSigpipe();
      return true;
    case PrinterRouteKind::File: {
      if (int code = AskFileFaultHook(FileOp::Create, route.path)) {
        g_fault = FaultOfDosCode(code);
        return false;
      }
      int fd = OpenTargetFile(route.path);
      if (fd < 0) break;
      struct stat st;
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        g_file = ::fdopen(fd, "wb");
        if (g_file == nullptr) {
          ::close(fd);
          break;
        }
        g_channel = Channel::File;
        g_file_path = route.path;
        return true;
      }
      // A device or FIFO named by its path gets each write at once, as PRN does. A device may
      // wait in its own driver; a FIFO keeps the time limit.
      g_fd_nonblocking = S_ISFIFO(st.st_mode);
      if (!g_fd_nonblocking) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      g_fd = fd;
      g_channel = Channel::Stream;
      IgnoreSigpipe();
      return true;
    }
    case PrinterRouteKind::Pdf:
      g_fd = OpenTargetFile(route.path);
      if (g_fd < 0) break;
      ::fcntl(g_fd, F_SETFL, ::fcntl(g_fd, F_GETFL) & ~O_NONBLOCK);
      g_pdf_path = route.path;
      g_channel = Channel::Pdf;
      IgnoreSigpipe();
      return true;
    case PrinterRouteKind::Queue:
      g_queue = FindCupsDestination();
      if (!g_queue.found) {
        g_fault = PrinterFault::NoAnswer;
        return false;
      }
      g_channel = Channel::Queue;
      return true;
    case PrinterRouteKind::Missing: g_fault = PrinterFault::NotFound; return false;
  }
  g_fault = PrinterFaultOfErrno(errno);
  return false;
}

void HostPrinterWrite(std::string_view bytes) {
  if (g_fault != PrinterFault::None) return;  // after a failure the rest of the printout is lost
  switch (g_channel) {
    case Channel::Stream:
      if (!WriteAll(g_fd, bytes)) Fail(PrinterFaultOfErrno(errno));
      break;
    case Channel::File:
      if (int code = AskFileFaultHook(FileOp::Write, g_file_path))
        Fail(FaultOfDosCode(code));
      else if (std::fwrite(bytes.data(), 1, bytes.size(), g_file) != bytes.size())
        Fail(PrinterFaultOfErrno(errno));
      break;
    case Channel::Pdf:
    case Channel::Queue: g_buffer.append(bytes); break;
    case Channel::Closed: break;
  }
}

bool HostPrinterPaged() { return g_channel == Channel::Pdf || (g_channel == Channel::Queue && !g_queue.raw); }

PrinterFault HostPrinterFault() { return g_fault; }

void HostPrinterClose() {
  switch (g_channel) {
    case Channel::Stream:
      if (::close(g_fd) != 0 && errno != EINTR) Fail(PrinterFaultOfErrno(errno));
      break;
    case Channel::File:
      if (std::fclose(g_file) != 0)
        Fail(PrinterFaultOfErrno(errno));
      else if (int code = AskFileFaultHook(FileOp::Close, g_file_path))
        Fail(FaultOfDosCode(code));
      break;
    case Channel::Pdf: {
      std::string pdf;
      if (g_fault == PrinterFault::None) {
        if (!RenderPdf(escp::LayOutPrintout(g_buffer), g_title, SheetFor(nullptr), pdf))
          Fail(PrinterFault::WriteError);
        else if (!WriteAll(g_fd, pdf))
          Fail(PrinterFaultOfErrno(errno));
      }
      if (::close(g_fd) != 0 && errno != EINTR) Fail(PrinterFaultOfErrno(errno));
      if (g_fault != PrinterFault::None) ::unlink(g_pdf_path.c_str());  // no partial PDF stays
      break;
    }
    case Channel::Queue:
      if (g_fault == PrinterFault::None && !SubmitJob(g_queue, g_title, g_buffer)) Fail(PrinterFault::Refused);
      break;
    case Channel::Closed: break;
  }
  if (g_channel != Channel::Closed) RestoreSigpipe();
  g_channel = Channel::Closed;
  g_fd = -1;
  g_file = nullptr;
  g_buffer.clear();
  g_buffer.shrink_to_fit();
}

std::uint8_t SystemPrinterPort::Status(std::string_view target) { return HostPrinterStatus(target); }
bool SystemPrinterPort::Reachable(std::string_view target) { return HostPrinterReachable(target); }
void SystemPrinterPort::Title(std::string_view title) { HostPrinterTitle(title); }
PrinterForm SystemPrinterPort::FormOf(std::string_view target, std::string& name) {
  return HostPrinterForm(target, name);
}
void SystemPrinterPort::Heading(std::string_view heading, bool numbered) { HostPrinterHeading(heading, numbered); }
bool SystemPrinterPort::Open(std::string_view target) { return HostPrinterOpen(target); }

void SystemPrinterPort::Write(std::string_view bytes) {
  if (idle_ != nullptr) idle_->Worked();
  HostPrinterWrite(bytes);
}

void SystemPrinterPort::Close() { HostPrinterClose(); }
bool SystemPrinterPort::Paged() { return HostPrinterPaged(); }
PrinterFault SystemPrinterPort::Fault() { return HostPrinterFault(); }
