// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/cups_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Runs a private cupsd for the tests and drives it through the CUPS command line tools. The
// constructor builds a scratch directory, writes the configuration and a shell-script backend,
// starts the scheduler and polls its socket, which the queue methods then need. Jobs come back as
// files: the backend drops documents and titles into captures, where CapturedFiles polls for them.
// The destructor ends the scheduler before it deletes dir_ and the paths in planted_, which lie
// outside it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, closed before the mode is set. The mode replaces whatever the umask
// gave, so the default is exactly 0644.
void Write(const fs::path& p, const std::string& text,
           fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read) {
  std::ofstream(p, std::ios::binary) << text;
  fs::permissions(p, mode);
}

// A file that cannot be opened reads as an empty string, so a log not yet written is no error.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only connects and hangs up, without sending a request: a successful connect means that the
// scheduler is listening.
bool Answers(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // copy adds no terminator. The structure starts zeroed and one byte is held back, so the path
  // always ends in a null.
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// A driver that takes PDF as it is: no filter runs, the backend gets the document. Its one paper
// size and printable area (lower left and upper right corner, points) are filled in.
std::string PdfPpd(const std::string& size, const std::string& dimension, const std::string& area) {
  // The size is the key that ties the entries together: the three defaults must name the size
  // defined beside them. With "A4" and "0 0 595 842" the area line reads *ImageableArea A4: "0 0
  // 595 842".
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"CAPTURE.PPD\"\n*Manufacturer: \"Test\"\n*Product: "
         "\"(Capture)\"\n"
         "*ModelName: \"Capture PDF\"\n*ShortNickName: \"Capture PDF\"\n*NickName: \"Capture PDF\"\n"
         "*PSVersion: \"(3010.000) 0\"\n*ColorDevice: True\n*cupsVersion: 2.4\n"
         "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 -\"\n"
         "*OpenUI *PageSize: PickOne\n*DefaultPageSize: " +
         size + "\n*PageSize " + size + ": \"\"\n*CloseUI: *PageSize\n*DefaultImageableArea: " + size +
         "\n*ImageableArea " + size + ": \"" + area + "\"\n*DefaultPaperDimension: " + size + "\n*PaperDimension " +
         size + ": \"" + dimension + "\"\n";
}

}  // namespace

// The virtual PDF printer's backend reads its settings from here only: a file per queue.
const char* const kVirtualPdfBackend = "/usr/lib/cups/backend/cups-pdf";
const char* const kVirtualPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// This is the system's directory, not the scratch one, so writing there needs the rights for it
// and the file has to be removed separately.
const char* const kVirtualPdfConfDir = "/etc/cups";

CupsServer::CupsServer(bool systemDrivers) {
  // mkdtemp writes the random letters into this array. OwnName cuts off the same "wfalk_cups_"
  // prefix, so the two must change together.
  char pattern[] = "/tmp/wfalk_cups_XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    why_ = "no scratch directory";
    return;
  }
  // Set before the later early returns, so the destructor also clears the directory when cupsd is
  // missing or fails to start.
  dir_ = pattern;
  fs::path d = dir_;
  for (const char* sub : {"conf", "conf/ppd", "spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend",
                          "bin/filter", "captures"})
    fs::create_directories(d / sub);
  // The scheduler starts backends through its own helpers (cups-exec); those come from the system.
  std::error_code linkError;
  // With the error code given, a failing link does not throw here.
  fs::create_directory_symlink("/usr/lib/cups/daemon", d / "bin" / "daemon", linkError);
  // The scheduler finds its filters when it starts, so they are in place before it does.
  if (systemDrivers) {
    for (const auto& e : fs::directory_iterator("/usr/lib/cups/filter", linkError))
      fs::create_symlink(e.path(), d / "bin" / "filter" / e.path().filename(), linkError);
    // AddVirtualPdfQueue looks for this link, so without systemDrivers it refuses even where the
    // package is installed.
    if (fs::exists(kVirtualPdfBackend))
      fs::create_symlink(kVirtualPdfBackend, d / "bin" / "backend" / "cups-pdf", linkError);
  }
  // mkdtemp creates the directory for its owner alone; processes of other users must pass through
  // it to reach the socket.
  fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                         fs::perms::others_exec);
  fs::permissions(d / "captures", fs::perms::all);
  socket_ = (d / "cups.sock").string();
  // Job and document names are shown to every client, so that the tests can read them back.
  Write(d / "conf" / "cupsd.conf",
        "Listen " + socket_ +
            "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n  <Limit All>\n    Order deny,allow\n  "
            "</Limit>\n</Policy>\n");
  // Every path the scheduler writes to is moved into the scratch directory; only DataDir still
  // points at the system's files.
  Write(d / "conf" / "cups-files.conf", "ServerRoot " + (d / "conf").string() + "\nServerBin " + (d / "bin").string() +
                                            "\nDataDir /usr/share/cups\nRequestRoot " + (d / "spool").string() +
                                            "\nTempDir " + (d / "spool" / "tmp").string() + "\nCacheDir " +
                                            (d / "cache").string() + "\nStateDir " + (d / "state").string() +
                                            "\nAccessLog " + (d / "log" / "access_log").string() + "\nErrorLog " +
                                            (d / "log" / "error_log").string() + "\nPageLog " +
                                            (d / "log" / "page_log").string() + "\nSystemGroup root\n");
  // A4 in points with the whole sheet printable; every queue of AddPdfQueue uses this one file.
  Write(d / "capture.ppd", PdfPpd("A4", "595 842", "0 0 595 842"));
  // The backend keeps each job under its queue's name and job number, written whole and then
  // renamed, and the job's title beside it.
  Write(d / "bin" / "backend" / "capture",
        "#!/bin/sh\n"
        "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
        "out='" +
            (d / "captures").string() +
            "'/\"${PRINTER}-$1\"\n"
            "printf '%s' \"$3\" > \"$out.title\"\n"
            "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
            "mv \"$out.part\" \"$out\"\n",
        fs::perms::owner_all);  // mode 0700: cupsd runs it as root, as its own backends
  // The -f keeps cupsd in the foreground, so the spawned process is the scheduler itself and pid_
  // is the right one to signal and wait for.
  std::vector<std::string> args = {"/usr/sbin/cupsd",
                                   "-f",
                                   "-c",
                                   (d / "conf" / "cupsd.conf").string(),
                                   "-s",
                                   (d / "conf" / "cups-files.conf").string()};
  if (!fs::exists(args[0])) {
    why_ = "cupsd is not installed";
    return;
  }
  // These pointers lead into the strings of args, which must stay unchanged until the spawn. The
  // list ends with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    why_ = "cupsd did not start";
    return;
  }
  // Stored before the wait, so that the destructor also ends a scheduler that never answers.
  pid_ = pid;
  // Up to 200 pauses of 25 ms, about 5 seconds; the loop ends at the first answer.
  for (int i = 0; i < 200 && !Answers(socket_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  started_ = Answers(socket_);
  if (!started_) why_ = "cupsd does not answer: " + ErrorLog();
}

CupsServer::~CupsServer() {
  // The guard matters: pid_ is -1 when nothing was started, and kill with -1 would signal every
  // process it may reach.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // The error code keeps remove_all from throwing out of the destructor.
  std::error_code ec;
  for (const auto& planted : planted_) fs::remove_all(planted, ec);
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

// Looks the program up in PATH, waits for it to end and accepts only exit status 0; death by a
// signal counts as failure. The arguments are copied because the spawn call wants writable char
// pointers.
bool CupsServer::Run(const std::vector<std::string>& args) const {
  std::vector<std::string> a = args;
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The -E must follow -p: there it enables the queue and lets it accept jobs, while before it would
// ask for encryption. The scheme of the capture: URI selects the backend script of that name.
bool CupsServer::AddPdfQueue(const std::string& name) {
  return Run({"lpadmin", "-h", socket_, "-p", name, "-E", "-v", "capture:/" + name, "-P",
              (fs::path(dir_) / "capture.ppd").string()});
}

bool CupsServer::AddRawQueue(const std::string& name) {
  return Run({"lpadmin", "-h", socket_, "-p", name, "-E", "-v", "capture:/" + name, "-m", "raw"});
}

// Turns margins into the corners a PPD wants: left 18, bottom 36, right 20 and top 40 give "18 36
// 592 752". Each queue gets a PPD file under its own name, since the margins differ.
bool CupsServer::AddLetterQueue(const std::string& name, int left, int bottom, int right, int top) {
  fs::path ppd = fs::path(dir_) / (name + ".ppd");
  Write(ppd, PdfPpd("Letter", "612 792",
                    std::to_string(left) + " " + std::to_string(bottom) + " " + std::to_string(612 - right) + " " +
                        std::to_string(792 - top)));
  return Run({"lpadmin", "-h", socket_, "-p", name, "-E", "-v", "capture:/" + name, "-P", ppd.string()});
}

// Appends the random part of the scratch directory's name: "pdf" with /tmp/wfalk_cups_Ab12Cd gives
// "pdf_Ab12Cd". The constructor must have made that directory, as substr throws on an empty name.
std::string CupsServer::OwnName(const std::string& base) const {
  return base + "_" + fs::path(dir_).filename().string().substr(std::string("wfalk_cups_").size());
}

std::string CupsServer::AddVirtualPdfQueue(const std::string& name, const std::string& paper) {
  if (!fs::exists(fs::path(dir_) / "bin" / "backend" / "cups-pdf") || !fs::exists(kVirtualPdfPpd)) {
    why_ = "the virtual PDF printer (package printer-driver-cups-pdf) is not installed";
    return "";
  }
  // The printer keeps the tail of its settings' longest line in the buffer it reads a job's title
  // into: a line longer than the title ends up in the file's name. Short paths keep every line
  // shorter than the printouts' titles.
  char pattern[] = "/tmp/wfpdfXXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    why_ = "no scratch directory";
    return "";
  }
  fs::path own = pattern, out = own / "o";
  // Recorded at once, so the directory is removed even if a later step fails. ErrorLog also
  // searches it for the printer's logs.
  planted_.push_back(own.string());
  fs::create_directories(out);
  fs::create_directories(own / "s");
  fs::permissions(own, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  fs::permissions(out, fs::perms::all);
  // Apart from the paths, the settings the package ships (hex titles decoded), and a full log.
  fs::path conf = fs::path(kVirtualPdfConfDir) / ("cups-pdf-" + name + ".conf");
  std::ofstream file(conf);
  file << "Out " << out.string() << "\nSpool " << (own / "s").string() << "\nLog " << own.string()
       << "\nLogType 7\nGrp root\nDecodeHexStrings 1\n";
  // Closing flushes the text, so the test below catches a failed write as well as a failed open.
  file.close();
  if (!file) {
    why_ = "cannot write " + conf.string() + " (the tests need root for it)";
    return "";
  }
  // Listed only after the write succeeded, so a file that could not be opened for writing is not
  // deleted at the end.
  planted_.push_back(conf.string());
  if (!Run({"lpadmin", "-h", socket_, "-p", name, "-E", "-v", "cups-pdf:/" + name, "-P", kVirtualPdfPpd, "-o",
            "PageSize=" + paper})) {
    why_ = "lpadmin refused the queue: " + ErrorLog();
    return "";
  }
  return out.string();
}

// The constructor creates neither home nor client, so a client looking there finds no settings.
std::vector<std::pair<std::string, std::string>> CupsServer::ClientEnvironment() const {
  return {{"CUPS_SERVER", socket_}, {"HOME", dir_ + "/home"}, {"CUPS_SERVERROOT", dir_ + "/client"}};
}

void IsolateCupsClient(const std::string& server, const std::string& home, const std::string& serverRoot) {
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("CUPS_SERVERROOT", serverRoot.c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
}

void CupsServer::Isolate() const { IsolateCupsClient(socket_, dir_ + "/home", dir_ + "/client"); }

bool CupsServer::SetDefault(const std::string& name) { return Run({"lpadmin", "-h", socket_, "-d", name}); }
// A stopped queue still takes jobs and holds them, whereas Reject turns new ones away.
bool CupsServer::Stop(const std::string& name) { return Run({"cupsdisable", "-h", socket_, name}); }
bool CupsServer::Reject(const std::string& name) { return Run({"cupsreject", "-h", socket_, name}); }

std::vector<std::string> CupsServer::Captured(const std::string& queue, std::size_t count) const {
  return CapturedFiles(queue, "", count);
}

std::vector<std::string> CupsServer::CapturedTitles(const std::string& queue, std::size_t count) const {
  return CapturedFiles(queue, ".title", count);
}

// The backend writes the title first and renames the document last: a finished job has both.
std::vector<std::string> CupsServer::CapturedFiles(const std::string& queue, const std::string& suffix,
                                                   std::size_t count) const {
  std::vector<std::string> found;
  // As at startup, 200 rounds of 25 ms give about 5 seconds.
  for (int round = 0; round < 200; ++round) {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(fs::path(dir_) / "captures")) {
      std::string n = e.path().filename().string();
      // The dot test skips titles and half-written .part files, so a queue's name must not contain
      // a dot. The dash keeps queue "a" from matching "ab-1".
      if (n.starts_with(queue + "-") && n.find('.') == std::string::npos) names.push_back(e.path());
    }
    // More files than asked for are all returned, and a count of 0 returns without waiting.
    if (names.size() >= count) {
      std::sort(names.begin(), names.end());
      for (const auto& p : names) found.push_back(Read(p.string() + suffix));
      return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // On a timeout the result is empty, even if some of the jobs did arrive.
  return found;
}

// The scheduler's log, then what the virtual PDF printer logged of each of its jobs.
std::string CupsServer::ErrorLog() const {
  std::string log = Read(fs::path(dir_) / "log" / "error_log");
  std::error_code ec;
  // planted_ also holds settings files; opening one as a directory only sets ec and yields no
  // entries.
  for (const auto& planted : planted_)
    for (const auto& e : fs::directory_iterator(planted, ec))
      if (e.path().filename().string().starts_with("cups-pdf")) log += "\n" + Read(e.path());
  return log;
}
