// The printer on Linux: a line-printer device, the default print queue through the lp client, or a file.
#include "platform/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/text.h"

extern char** environ;

namespace {

std::string g_device_directory = "/dev";

enum class Channel { Closed, Device, File, Queue };
Channel g_channel = Channel::Closed;
int g_fd = -1;                  // device or pipe to the lp client
std::FILE* g_file = nullptr;    // file target, buffered until closed
pid_t g_queue_client = -1;
struct sigaction g_saved_sigpipe {};

constexpr std::uint8_t kReady = 0x90;  // not busy and selected

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Writes everything, going on after interruptions; stops silently at the first real error.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A child process started directly (no shell) with stdin from in, stdout to out (-1: /dev/null)
// and stderr to /dev/null. Returns its pid, or -1 when the program could not be started.
pid_t Spawn(const char* const argv[], char* const envp[], int in, int out) {
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devnull < 0) return -1;
  int report[2];  // the child reports a failed exec here; a successful exec closes it
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(devnull);
    return -1;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    ::dup2(in >= 0 ? in : devnull, 0);
    ::dup2(out >= 0 ? out : devnull, 1);
    ::dup2(devnull, 2);
    ::execvpe(argv[0], const_cast<char* const*>(argv), envp);
    int err = errno;
    ssize_t ignored = ::write(report[1], &err, sizeof err);
    (void)ignored;
    ::_exit(127);
  }
  ::close(devnull);
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return -1;
  }
  int err = 0;
  ssize_t n;
  do n = ::read(report[0], &err, sizeof err); while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n > 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    return -1;
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The environment with messages in the C locale, so that lpstat's answers can be read.
struct CLocaleEnvironment {
  std::vector<std::string> strings;
  std::vector<char*> pointers;
  CLocaleEnvironment() {
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
      std::string_view v(*e);
      if (v.starts_with("LC_ALL=") || v.starts_with("LC_MESSAGES=") || v.starts_with("LANG=") ||
          v.starts_with("LANGUAGE="))
        continue;
      strings.emplace_back(v);
    }
    strings.emplace_back("LC_ALL=C");
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
};

// Runs lpstat with the given arguments; false when it could not run, did not answer within a few
// seconds or failed. Its standard output lands in out.
bool RunLpstat(const char* const argv[], std::string& out) {
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return false;
  CLocaleEnvironment env;
  pid_t pid = Spawn(argv, env.pointers.data(), -1, pipefd[1]);
  ::close(pipefd[1]);
  if (pid < 0) {
    ::close(pipefd[0]);
    return false;
  }
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  bool timedOut = false;
  char buf[512];
  for (;;) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    long elapsedMs = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    constexpr long kLimitMs = 10000;
    if (elapsedMs >= kLimitMs) {
      timedOut = true;
      break;
    }
    pollfd p{pipefd[0], POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(kLimitMs - elapsedMs));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      timedOut = r == 0;
      break;
    }
    ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (out.size() < 65536) out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipefd[0]);
  if (timedOut) ::kill(pid, SIGKILL);
  int code = WaitFor(pid);
  return !timedOut && code == 0;
}

// The default queue counts as ready when lpstat names a default destination and reports that
// destination as accepting requests.
bool QueueReady() {
  std::string answer;
  const char* const askDefault[] = {"lpstat", "-d", nullptr};
  if (!RunLpstat(askDefault, answer)) return false;
  constexpr std::string_view kPrefix = "system default destination: ";
  std::size_t at = answer.find(kPrefix);
  if (at == std::string::npos) return false;
  std::string name = answer.substr(at + kPrefix.size());
  name = name.substr(0, name.find_first_of("\r\n"));
  name = name.substr(0, name.find('/'));  // an instance shares its queue's state
  if (name.empty()) return false;
  std::string state;
  const char* const askAccepting[] = {"lpstat", "-a", name.c_str(), nullptr};
  if (!RunLpstat(askAccepting, state)) return false;
  std::string accepting = name + " accepting requests";
  for (std::size_t line = 0; line < state.size();) {
    if (state.compare(line, accepting.size(), accepting) == 0) return true;
    std::size_t end = state.find('\n', line);
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return false;
}

// Starts "lp -o raw" on the default queue with a pipe as its input.
bool OpenQueue() {
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return false;
  const char* const argv[] = {"lp", "-o", "raw", nullptr};
  pid_t pid = Spawn(argv, environ, pipefd[0], -1);
  ::close(pipefd[0]);
  if (pid < 0) {
    ::close(pipefd[1]);
    return false;
  }
  // A client that ends early must not end the program with SIGPIPE; the write just fails.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &g_saved_sigpipe);
  g_fd = pipefd[1];
  g_queue_client = pid;
  g_channel = Channel::Queue;
  return true;
}

}  // namespace

void SetPrinterDeviceDirectory(std::string_view directory) { g_device_directory = std::string(directory); }

PrinterRoute ResolvePrinterTarget(std::string_view target) {
  PrinterRoute route;
  int port = -1;  // 0-based device number
  if (target.empty() || SameIgnoringCase(target, "PRN") || SameIgnoringCase(target, "LPT1")) port = 0;
  else if (SameIgnoringCase(target, "LPT2")) port = 1;
  else if (SameIgnoringCase(target, "LPT3")) port = 2;
  if (port < 0) {
    route.kind = PrinterRouteKind::File;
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
    route.kind = PrinterRouteKind::Queue;  // the system's default printer stands for the first port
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
      int fd = ::open(route.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return 0;
      int status = 0;
      int r = ::ioctl(fd, LPGETSTATUS, &status);
      ::close(fd);
      return r < 0 ? 0 : PcPrinterStatus(status, route.usb);
    }
    case PrinterRouteKind::Queue: return QueueReady() ? kReady : 0;
    case PrinterRouteKind::File: return kReady;
    case PrinterRouteKind::Missing: return 0;
  }
  return 0;
}

bool HostPrinterOpen(std::string_view target) {
  HostPrinterClose();
  PrinterRoute route = ResolvePrinterTarget(target);
  switch (route.kind) {
    case PrinterRouteKind::Device:
      // Unbuffered: every write goes to the driver before the printout goes on.
      g_fd = ::open(route.path.c_str(), O_WRONLY | O_CLOEXEC);
      if (g_fd < 0) return false;
      g_channel = Channel::Device;
      return true;
    case PrinterRouteKind::File:
      g_file = std::fopen(route.path.c_str(), "wbe");
      if (g_file == nullptr) return false;
      // A path naming a device (a printer port given as /dev/...) gets each write at once, as PRN does.
      if (struct stat st; ::fstat(::fileno(g_file), &st) == 0 && S_ISCHR(st.st_mode))
        std::setvbuf(g_file, nullptr, _IONBF, 0);
      g_channel = Channel::File;
      return true;
    case PrinterRouteKind::Queue: return OpenQueue();
    case PrinterRouteKind::Missing: return false;
  }
  return false;
}

void HostPrinterWrite(std::string_view bytes) {
  switch (g_channel) {
    case Channel::Device:
    case Channel::Queue: WriteAll(g_fd, bytes); break;
    case Channel::File: std::fwrite(bytes.data(), 1, bytes.size(), g_file); break;
    case Channel::Closed: break;
  }
}

void HostPrinterClose() {
  switch (g_channel) {
    case Channel::Device: ::close(g_fd); break;
    case Channel::File: std::fclose(g_file); break;
    case Channel::Queue:
      ::close(g_fd);  // end of input: lp submits the job
      WaitFor(g_queue_client);
      ::sigaction(SIGPIPE, &g_saved_sigpipe, nullptr);
      break;
    case Channel::Closed: break;
  }
  g_channel = Channel::Closed;
  g_fd = -1;
  g_file = nullptr;
  g_queue_client = -1;
}
