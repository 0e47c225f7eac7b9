// SPDX-License-Identifier: GPL-3.0-or-later
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include "pc/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Runs the program under test in a pseudo-terminal whose output feeds a libvterm screen, or with
// plain pipes, and lets tests send keys, wait and read cells back. BuildImage prepares arguments
// and environment before the fork, and ExecChild uses them in the child. For a Terminal, PumpOnce
// is the hub: output goes through ReadAvailable and Feed into the emulator, queued input leaves
// through FlushToChild. Screen readback does not pump, so it shows the state as of the last pump.
// The functions at the end build on this to recognise the program's own screens.
extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// How long a lone Esc must stand alone before the program's decoder takes it as the key.
constexpr Millis kEscAlone{80};
// Output is fed to the emulator in pieces of this size, so that watched rows see the states
// between the program's frames even when several frames arrive in one read.
constexpr std::size_t kFeedPiece = 256;

// Inherited values of these names are removed in BuildImage, so terminal type, size and
// directories do not depend on the shell that started the tests. Options can put them back.
const char* const kDroppedEnv[] = {"TERM",    "COLORTERM",       "COMSPEC",       "LINES",
                                   "COLUMNS", "XDG_CONFIG_HOME", "XDG_STATE_HOME"};
// Unless a scenario sets or unsets it, the settings file is looked for where none exists, so that
// the settings of the machine running the tests do not leak in.
constexpr std::string_view kNoSettings = "XDG_CONFIG_HOME=/nonexistent/wfalk-e2e-settings";

// What the program remembers of lessons goes to a directory of the test run's own, never into the
// home directory of the machine running the tests.
const std::string& StateHomeOfTheRun() {
  // Made on first use and removed when the test process ends. Scenarios in one process share it,
  // so one that needs a blank state must choose its own XDG_STATE_HOME.
  static const TempDir dir;
  return dir.path();
}

// WFALK_E2E_SETTINGS runs the scenarios again with a settings file of these lines ("|" between
// them) wherever a scenario chooses no settings of its own; unset, no settings file is found.
std::string SettingsOfTheRun() {
  const char* lines = std::getenv("WFALK_E2E_SETTINGS");
  if (lines == nullptr || lines[0] == '\0') return std::string(kNoSettings);
  static const TempDir dir;
  // The static initialiser writes the file once, on the first call; later calls reuse the
  // directory. For example "a|b" becomes the two lines a and b, with a newline after the last.
  static const bool written = [&] {
    std::filesystem::create_directories(dir.path() + "/wortfalke");
    std::string text(lines);
    std::replace(text.begin(), text.end(), '|', '\n');
    WriteFileBytes(dir.path() + "/wortfalke/wfalk.conf", text + "\n");
    return true;
  }();
  return written ? "XDG_CONFIG_HOME=" + dir.path() : std::string(kNoSettings);
}

std::string ToUtf8(char32_t c) {
  // Four bytes hold the longest UTF-8 character. The string's length comes from the return value
  // of EncodeUtf8, not from a terminator.
  char buf[4];
  return std::string(buf, static_cast<std::size_t>(EncodeUtf8(c, buf)));
}

// argv and envp are built before fork, so that the child only calls exec-safe functions.
struct ExecImage {
  // Owns the text that argv and envp point into. Adding strings later, or copying the struct,
  // would leave those pointers aimed at the wrong storage.
  std::vector<std::string> strings;
  std::vector<char*> argv, envp;
  std::string program;
};

// Builds the environment in layers: what is inherited minus the dropped names, then TERM, the
// settings and state directories, and last the scenario's own variables. Names the scenario sets
// are also dropped from the inherited part, so the old value does not stand in front of the new
// one.
ExecImage BuildImage(const Options& o) {
  ExecImage img;
  img.program = o.program.empty() ? WfalkBinary() : o.program;
  std::vector<std::string> args{img.program};
  args.insert(args.end(), o.args.begin(), o.args.end());
  std::vector<std::string> env;
  auto dropped = [&](std::string_view entry) {
    // "TERM=xterm" is compared as "TERM". An entry without "=" is taken whole, because substr
    // accepts npos as a length.
    std::string_view name = entry.substr(0, entry.find('='));
    for (const char* d : kDroppedEnv)
      if (name == d) return true;
    for (const auto& u : o.unset)
      if (name == u) return true;
    for (const auto& [k, v] : o.env)
      if (name == k) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!dropped(*e)) env.emplace_back(*e);
  if (o.term) env.push_back("TERM=" + *o.term);
  // Unsetting the variable counts as a choice too: the scenario then gets no XDG_CONFIG_HOME at
  // all instead of the run's default. The state directory below follows the same rule.
  bool settingsChosen = std::find(o.unset.begin(), o.unset.end(), "XDG_CONFIG_HOME") != o.unset.end();
  for (const auto& [k, v] : o.env) settingsChosen = settingsChosen || k == "XDG_CONFIG_HOME";
  if (!settingsChosen) env.emplace_back(SettingsOfTheRun());
  bool stateChosen = std::find(o.unset.begin(), o.unset.end(), "XDG_STATE_HOME") != o.unset.end();
  for (const auto& [k, v] : o.env) stateChosen = stateChosen || k == "XDG_STATE_HOME";
  if (!stateChosen) env.push_back("XDG_STATE_HOME=" + StateHomeOfTheRun());
  for (const auto& [k, v] : o.env) env.push_back(k + "=" + v);
  img.strings = args;
  img.strings.insert(img.strings.end(), env.begin(), env.end());
  // Pointers are taken only now that the vector has its final size, since growth would move the
  // strings. With two arguments, indices 0 and 1 go to argv and the rest to envp.
  for (std::size_t i = 0; i < img.strings.size(); ++i)
    (i < args.size() ? img.argv : img.envp).push_back(img.strings[i].data());
  // execve finds the end of both lists by a null pointer.
  img.argv.push_back(nullptr);
  img.envp.push_back(nullptr);
  return img;
}

// In the child after fork: working directory, redirections, exec. Never returns.
[[noreturn]] void ExecChild(ExecImage& img, const std::string& cwd, const Options& o) {
  // Changing directory first makes relative redirection files resolve inside cwd. Failures leave
  // through _exit, so that exit handlers and stdio buffers copied from the test runner do not run
  // twice; 126 means the setup failed, 127 that exec did.
  if (chdir(cwd.c_str()) != 0) _exit(126);
  if (!o.stdin_file.empty()) {
    int fd = open(o.stdin_file.c_str(), O_RDONLY);
    if (fd < 0 || dup2(fd, 0) < 0) _exit(126);
    close(fd);
  }
  if (!o.stdout_file.empty()) {
    int fd = open(o.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
    close(fd);
  }
  // The test runner may ignore or block signals; the program must see them as a shell starts it.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Caught signals fall back to their defaults on exec, but ignored ones stay ignored, as does the
  // blocked mask cleared above.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCHLD}) signal(s, SIG_DFL);
  execve(img.program.c_str(), img.argv.data(), img.envp.data());
  // Goes to descriptor 2, which is the pseudo-terminal or the stderr pipe, so the reason turns up
  // in the screen dump or the captured errors.
  static const char kMsg[] = "e2e harness: exec failed\r\n";
  (void)!write(2, kMsg, sizeof kMsg - 1);
  _exit(127);
}

// Expects a status from a wait without WUNTRACED, so a process that was not killed by a signal has
// exited.
ExitStatus FromWaitStatus(int ws) {
  ExitStatus s;
  if (WIFSIGNALED(ws)) {
    s.signalled = true;
    s.signal = WTERMSIG(ws);
  } else {
    s.code = WEXITSTATUS(ws);
  }
  return s;
}

Millis Remaining(Clock::time_point deadline) {
  // Never negative, because poll takes a negative timeout as "wait for ever". The cast drops
  // fractions, so less than one millisecond left already counts as expired.
  auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now());
  return left.count() > 0 ? left : Millis{0};
}

// The VGA palette in PC colour order, as 24-bit colour shows it.
constexpr Rgb kVga[16] = {{0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
                          {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
                          {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
                          {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// ANSI colour index (1 red, 2 green, 4 blue) to PC colour (1 blue, 2 green, 4 red).
int AnsiToPc(int ansi) { return (ansi & 8) | (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// The PC colour of a cell colour, or -1.
int PcColour(const VTermColor& c, bool foreground) {
  // Default colours are read as light grey on black, so an untouched cell gives 7 and 0.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return foreground ? 7 : 0;
  // ANSI 1 (red) becomes PC 4, and 9 (bright red) becomes 12, as bit 8 is kept. Indices from 16 up
  // have no PC colour.
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx < 16 ? AnsiToPc(c.indexed.idx) : -1;
  Rgb rgb{c.rgb.red, c.rgb.green, c.rgb.blue};
  // Only an exact match counts: AA5500 gives 6, while a shade one step off gives -1.
  for (int i = 0; i < 16; ++i)
    if (kVga[i] == rgb) return i;
  return -1;
}

// Translates the harness's coordinates, which start at 1, to libvterm's, which start at 0 with the
// row first: column 4, row 12 is VTermPos{11, 3}. The cell is cleared before the range check, so
// it holds defined values even when false is returned.
bool GetCell(VTermScreen* screen, int cols, int rows, int col, int row, VTermScreenCell* cell) {
  *cell = VTermScreenCell{};
  if (col < 1 || col > cols || row < 1 || row > rows) return false;
  return vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, cell) != 0;
}

}  // namespace

// Stretches a time limit by a factor fixed at build time. WaitFor, WaitExit and RunWithoutTerminal
// apply it themselves, so callers pass plain times; a limit stretched beforehand would be
// multiplied twice.
Millis Allowing(Millis timeout) { return timeout * WFALK_E2E_SLOWDOWN; }

// Takes over just the path, so the TempDir must outlive the program started with these options:
// its destructor deletes the directory.
Options InDirectory(const TempDir& dir, std::vector<std::string> args) {
  Options o;
  o.cwd = dir.path();
  o.args = std::move(args);
  return o;
}

const char* WfalkBinary() {
#ifdef WFALK_BINARY
  return WFALK_BINARY;
#else
  return "wfalk";
#endif
}

// F1 to F4 use letters, the others a number and a tilde. F(1, 1) gives ESC O P, F(1, 2) gives ESC
// [1;2P, F(5, 1) gives ESC [15~ and F(5, 2) gives ESC [15;2~. A key outside 1 to 12 gives an empty
// string, which Send ignores.
std::string key::F(int n, int modifier) {
  // Indexed by key number; the zeros fill the places of the keys that go through kSs3. The
  // sequence has gaps at 16 and 22, so it cannot be computed from n.
  static constexpr int kTilde[] = {0, 0, 0, 0, 0, 15, 17, 18, 19, 20, 21, 23, 24};
  static constexpr char kSs3[] = {0, 'P', 'Q', 'R', 'S'};
  if (n < 1 || n > 12) return {};
  if (n <= 4) {
    if (modifier <= 1) return std::string("\x1bO") + kSs3[n];
    return "\x1b[1;" + std::to_string(modifier) + kSs3[n];
  }
  std::string s = "\x1b[" + std::to_string(kTilde[n]);
  if (modifier > 1) s += ";" + std::to_string(modifier);
  return s + "~";
}

std::string Describe(const ExitStatus& s) {
  if (s.signalled) return "killed by signal " + std::to_string(s.signal) + " (" + strsignal(s.signal) + ")";
  return "exit code " + std::to_string(s.code);
}

// ---------------------------------------------------------------- TempDir

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "wfalk-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards. On failure path_
  // stays empty and the destructor removes nothing.
  if (!mkdtemp(tmpl.data())) {
    ADD_FAILURE() << "mkdtemp: " << strerror(errno);
    return;
  }
  path_ = tmpl;
}

TempDir::~TempDir() {
  // Takes up removal errors, which would otherwise be thrown out of a destructor.
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(std::string_view name, std::string_view bytes) const { WriteFileBytes(File(name), bytes); }

std::optional<std::string> TempDir::Read(std::string_view name) const { return ReadFileBytes(File(name)); }

// ---------------------------------------------------------------- Terminal

Terminal::Terminal(Options o) : cols_(o.cols), rows_(o.rows) {
  if (o.cwd.empty()) {
    // Held by the Terminal, so this directory lasts as long as the program and is removed along
    // with the object.
    own_dir_.emplace();
    cwd_ = own_dir_->path();
  } else {
    cwd_ = o.cwd;
  }

  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Terminal::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer to this table instead of a copy.
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks cb{};
    // Converts the arguments, so that the signature of OnSetTermProp names no libvterm type.
    cb.settermprop = [](VTermProp prop, VTermValue* val, void* user) { return OnSetTermProp(prop, val, user); };
    cb.bell = &Terminal::OnBell;
    return cb;
  }();
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // Without this the emulator has no second buffer to switch to when the program asks for the
  // alternate screen.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  ExecImage img = BuildImage(o);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(cols_);
  int slave = -1;
  // The size is set as the terminal is created, so the program's first query already sees it.
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
    ADD_FAILURE() << "openpty: " << strerror(errno);
    return;
  }
  // Read before the program runs: it switches to raw mode at once.
  tcgetattr(slave, &initial_termios_);
  pid_ = fork();
  if (pid_ == 0) {
    // A copy of the master left open in the child would keep the terminal alive even after the
    // test closed its own end.
    close(master_);
    if (login_tty(slave) != 0) _exit(126);  // new session, the terminal as controlling terminal
    ExecChild(img, cwd_, o);
  }
  // With the parent's copy still open, reading the master would not report the end of output and
  // eof_ would stay false.
  close(slave);
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << strerror(errno);
    return;
  }
  // ReadAvailable reads until EAGAIN, and FlushToChild stops on it when the terminal's input is
  // full; both would hang on a blocking descriptor.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Terminal::~Terminal() {
  // Skipped once the program has been reaped, because its process number may by then belong to
  // another process. The wait ensures that it is gone before the members, the working directory
  // among them, are destroyed.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int ws = 0;
    waitpid(pid_, &ws, 0);
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
}

int Terminal::OnSetTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<Terminal*>(user);
  auto* val = static_cast<VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = val->boolean;
  return 1;
}

int Terminal::OnBell(void* user) {
  ++static_cast<Terminal*>(user)->bells_;
  return 1;
}

// The emulator's replies (cursor reports, device attributes) go back to the program.
void Terminal::OnOutput(const char* s, std::size_t len, void* user) {
  // Only queued here, because this runs inside vterm_input_write in the middle of Feed. PumpOnce
  // sends the queue at its end.
  static_cast<Terminal*>(user)->to_child_.append(s, len);
}

// Tracks CSI ? Pm h / CSI ? Pm l across read boundaries.
void Terminal::ScanModes(const char* bytes, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) {
    char c = bytes[i];
    // State 0 is plain output, 1 follows ESC, 2 follows ESC [, and 3 collects numbers after the
    // question mark. For ESC [?1000;1006h the semicolon stores 1000, the h adds 1006, and both
    // modes are set to true. The state lives in members, so a sequence may be split anywhere
    // between reads.
    switch (scan_state_) {
      case 0:
        if (c == '\x1b') scan_state_ = 1;
        break;
      case 1: scan_state_ = c == '[' ? 2 : (c == '\x1b' ? 1 : 0); break;
      case 2:
        if (c == '?') {
          scan_state_ = 3;
          scan_params_.clear();
          scan_value_ = 0;
        } else {
          scan_state_ = c == '\x1b' ? 1 : 0;
        }
        break;
      case 3:
        if (c >= '0' && c <= '9') {
          scan_value_ = scan_value_ * 10 + (c - '0');
        } else if (c == ';') {
          scan_params_.push_back(scan_value_);
          scan_value_ = 0;
        } else {
          // Any other character drops the sequence without recording it. An ESC goes straight to
          // state 1, so a sequence that starts right there is not missed.
          if (c == 'h' || c == 'l') {
            scan_params_.push_back(scan_value_);
            for (int p : scan_params_) modes_[p] = c == 'h';
          }
          scan_state_ = c == '\x1b' ? 1 : 0;
        }
        break;
    }
  }
}

// The length of the longest prefix of bytes that ends on a whole UTF-8 character.
static std::size_t WholeCharacters(const char* bytes, std::size_t len) {
  // Looks for the last lead byte and checks that its character is complete. For "a" E2 96, the 96
  // is skipped and E2 needs 3 bytes but has 2, so the result is 1; once 88 follows, all 4 bytes
  // are whole.
  for (std::size_t back = 1; back <= 3 && back <= len; ++back) {
    auto c = static_cast<unsigned char>(bytes[len - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return need > back ? len - back : len;
  }
  // Reached when the last three bytes are all continuation bytes, as at the end of a complete
  // four-byte character, or when shorter input holds nothing else. Malformed bytes are thus passed
  // on and do not wait for ever.
  return len;
}

void Terminal::Feed(const char* bytes, std::size_t len) {
  // The raw output is kept whole: Settle notices new output by its length, and Dump reports it.
  output_.append(bytes, len);
  ScanModes(bytes, len);
  // libvterm garbles a character whose UTF-8 bytes are split between two writes, so every
  // write ends on a whole character and an unfinished one waits for the next read.
  pending_utf8_.append(bytes, len);
  const char* data = pending_utf8_.data();
  std::size_t whole = WholeCharacters(data, pending_utf8_.size());
  std::size_t off = 0;
  while (off < whole) {
    std::size_t end = off + std::min(kFeedPiece, whole - off);
    // An inner cut is moved back to a character boundary: if a three-byte character starts at
    // offset 255, the first piece is 255 bytes, not 256. The minimum of 1 guarantees that the loop
    // advances.
    if (end < whole) end = off + std::max<std::size_t>(1, WholeCharacters(data + off, end - off));
    vterm_input_write(vt_, data + off, end - off);
    off = end;
    // Runs after every piece, and stores a row's text only when it differs from the last one seen,
    // so a history lists changes and not pieces.
    for (auto& [row, seen] : history_) {
      std::string text = RowText(row);
      if (seen.empty() || seen.back() != text) seen.push_back(std::move(text));
    }
  }
  pending_utf8_.erase(0, whole);
}

void Terminal::FlushToChild() {
  while (!to_child_.empty() && master_ >= 0) {
    ssize_t n = write(master_, to_child_.data(), to_child_.size());
    if (n > 0) {
      // The terminal may take just part of the data; the rest stays at the front of the queue, and
      // the order is kept.
      to_child_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && errno != EAGAIN) to_child_.clear();  // the program is gone
      return;
    }
  }
}

void Terminal::ReadAvailable() {
  char buf[4096];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      Feed(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (n < 0 && errno != EAGAIN)) eof_ = true;  // EIO: every slave side closed
    return;
  }
}

bool Terminal::Reap(int wait_flags) {
  // A process can be waited for successfully only once, so the first result is kept and answers
  // all later calls.
  if (status_) return true;
  if (pid_ <= 0) return false;
  int ws = 0;
  pid_t r = waitpid(pid_, &ws, wait_flags);
  if (r == pid_) status_ = FromWaitStatus(ws);
  return status_.has_value();
}

void Terminal::PumpOnce(Millis wait) {
  if (master_ < 0) return;
  if (eof_) {
    FlushToChild();
    // After the end of output poll would return at once with POLLHUP; the short sleep keeps the
    // waiting loops from spinning until the program can be reaped.
    if (wait.count() > 0) std::this_thread::sleep_for(std::min(wait, Millis{5}));
    return;
  }
  // POLLOUT is requested only with input queued. The terminal is nearly always writable, and poll
  // would otherwise return immediately instead of waiting for output.
  pollfd p{master_, static_cast<short>(POLLIN | (to_child_.empty() ? 0 : POLLOUT)), 0};
  int r = poll(&p, 1, static_cast<int>(wait.count()));
  if (r > 0) {
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) ReadAvailable();
    if (p.revents & POLLOUT) FlushToChild();
  }
  // Reading may have made the emulator queue replies, and a program waiting for a cursor report
  // needs them now.
  FlushToChild();
}

void Terminal::Pump(Millis wait) {
  PumpOnce(wait);
  Reap(WNOHANG);
}

bool Terminal::WaitFor(const std::function<bool()>& pred, Millis timeout) {
  auto deadline = Clock::now() + Allowing(timeout);
  for (;;) {
    // Reads before testing, so even a timeout of zero judges the current screen. When the end of
    // output shows up in this read, the predicate still sees the last bytes before the loop gives
    // up below.
    PumpOnce(Millis{0});
    if (pred()) return true;
    Reap(WNOHANG);
    // Nothing more can arrive once the program and every holder of the terminal are gone.
    if (eof_ && status_) return false;
    Millis left = Remaining(deadline);
    if (left.count() == 0) return false;
    // Waits in slices of at most 20 ms, so that a predicate looking at something other than
    // output, and the program's exit, are checked regularly.
    PumpOnce(std::min(left, Millis{20}));
  }
}

::testing::AssertionResult Terminal::WaitUntil(const std::function<bool()>& pred, std::string_view what,
                                               Millis timeout) {
  if (WaitFor(pred, timeout)) return ::testing::AssertionSuccess();
  if (eof_ && status_)
    return ::testing::AssertionFailure() << "the program ended (" << Describe(*status_) << ") without showing " << what
                                         << "\n"
                                         << Dump();
  return ::testing::AssertionFailure() << "timed out after " << Allowing(timeout).count() << " ms waiting for " << what
                                       << "\n"
                                       << Dump();
}

::testing::AssertionResult Terminal::WaitForText(int col, int row, std::string_view utf8, Millis timeout) {
  std::string want(utf8);
  // "Wähle" has 6 bytes but 5 code points, so 5 cells are compared. The match is exact from col
  // on, whereas WaitForRow and WaitForScreen look for a part of a row.
  int cells = 0;  // one cell per code point
  for (char c : want)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++cells;
  return WaitUntil([&] { return Text(col, row, cells) == want; },
                   "\"" + want + "\" at column " + std::to_string(col) + ", row " + std::to_string(row), timeout);
}

::testing::AssertionResult Terminal::WaitForRow(int row, std::string_view utf8_part, Millis timeout) {
  std::string want(utf8_part);
  return WaitUntil([&] { return RowText(row).find(want) != std::string::npos; },
                   "\"" + want + "\" on row " + std::to_string(row), timeout);
}

::testing::AssertionResult Terminal::WaitForScreen(std::string_view utf8_part, Millis timeout) {
  std::string want(utf8_part);
  return WaitUntil([&] { return ScreenContains(want); }, "\"" + want + "\" on the screen", timeout);
}

// Returns once no output has come for the quiet period, each new byte restarting it, or when the
// timeout or the end of output is reached. It reports no failure, so callers that need a certain
// screen should wait for that screen instead.
void Terminal::Settle(Millis quiet, Millis timeout) {
  auto deadline = Clock::now() + timeout;
  auto last = Clock::now();
  std::size_t seen = output_.size();
  while (Clock::now() < deadline && Clock::now() - last < quiet) {
    PumpOnce(std::min(quiet, Millis{20}));
    if (output_.size() != seen) {
      seen = output_.size();
      last = Clock::now();
    }
    if (eof_) break;
  }
  Reap(WNOHANG);
}

::testing::AssertionResult Terminal::WaitUntilWaitingForInput(Millis timeout) {
  // On Linux this file names the kernel function a process sleeps in, which contains "poll" while
  // it is blocked there. If it cannot be read the name is empty and counts as not waiting.
  const std::string wchan_path = "/proc/" + std::to_string(pid_) + "/wchan";
  auto blocked = [&] {
    std::ifstream in(wchan_path);
    std::string where;
    std::getline(in, where);
    return where.find("poll") != std::string::npos;
  };
  // Two looks a little apart: a poll of the busy window returns at once and must not count.
  if (WaitFor(
          [&] {
            if (!blocked()) return false;
            PumpOnce(Millis{20});
            return blocked();
          },
          timeout))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the program never waited for input\n" << Dump();
}

bool Terminal::Running() {
  Pump();
  return pid_ > 0 && !status_;
}

std::optional<ExitStatus> Terminal::WaitExit(Millis timeout) {
  auto deadline = Clock::now() + Allowing(timeout);
  // Keep reading, so that a program blocked on a full terminal can finish its output and end.
  while (!Reap(WNOHANG)) {
    // An empty result means the program is still running; it is not killed here.
    if (Remaining(deadline).count() == 0) return std::nullopt;
    PumpOnce(std::min(Remaining(deadline), Millis{10}));
  }
  // The last output: everything up to the slave side's close.
  while (!eof_ && Remaining(deadline).count() > 0) PumpOnce(std::min(Remaining(deadline), Millis{20}));
  // Returned even if the output has not ended by the deadline, for instance because a process the
  // program started still holds the terminal.
  return status_;
}

::testing::AssertionResult Terminal::ExitsWith(int code, Millis timeout) {
  auto s = WaitExit(timeout);
  if (!s)
    return ::testing::AssertionFailure() << "still running after " << Allowing(timeout).count() << " ms\n" << Dump();
  if (!s->Exited(code))
    return ::testing::AssertionFailure() << "ended with " << Describe(*s) << ", expected exit code " << code << "\n"
                                         << Dump();
  return ::testing::AssertionSuccess();
}

void Terminal::Signal(int sig) {
  // No signal goes out after the program has been reaped, when its number may have been reused.
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

void Terminal::Resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  // The emulator changes size before the kernel announces it, so the program's redraw already
  // meets a screen of the new size. libvterm takes rows first, this method columns.
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the terminal's foreground group
}

void Terminal::HoldAfterEsc() {
  if (!last_was_lone_esc_) return;
  // Bytes that follow an Esc too soon would be decoded with it as one sequence. Pumping during the
  // wait, instead of sleeping, keeps the program's output flowing.
  auto until = esc_sent_ + kEscAlone;
  while (Clock::now() < until) PumpOnce(Remaining(until));
  last_was_lone_esc_ = false;
}

void Terminal::Send(std::string_view bytes) {
  // Also protects bytes.back() below, and leaves a pending Esc wait in place.
  if (bytes.empty()) return;
  HoldAfterEsc();
  to_child_.append(bytes);
  // Bytes not taken by this deadline stay queued, and later pumps go on sending them; no failure
  // is reported here.
  auto deadline = Clock::now() + kTimeout;
  FlushToChild();
  // A program that does not read now must not block the test: read its output meanwhile.
  while (!to_child_.empty() && !eof_ && Remaining(deadline).count() > 0) PumpOnce(Millis{10});
  // Holds for any input that ends in Esc, not just a single one. The time is taken after sending,
  // so the pause is measured from when the Esc went out.
  if (bytes.back() == '\x1b') {
    last_was_lone_esc_ = true;
    esc_sent_ = Clock::now();
  }
}

// SGR mouse report: 32 marks motion and 3 means no button, hence 35. Column 10, row 5 is sent as
// ESC [<35;10;5M; coordinates start at 1, as in the readback methods.
void Terminal::MouseMove(int col, int row) {
  Send("\x1b[<35;" + std::to_string(col) + ";" + std::to_string(row) + "M");
}

void Terminal::MouseDrag(int col, int row, int button) {
  Send("\x1b[<" + std::to_string(32 + button) + ";" + std::to_string(col) + ";" + std::to_string(row) + "M");
}

void Terminal::MousePress(int col, int row, int button) {
  Send("\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) + "M");
}

// Differs from a press by the final small m alone.
void Terminal::MouseRelease(int col, int row, int button) {
  Send("\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) + "m");
}

void Terminal::Click(int col, int row, int button) {
  MousePress(col, row, button);
  MouseRelease(col, row, button);
}

// ---------------------------------------------------------------- screen readback

char32_t Terminal::Char(int col, int row) const {
  VTermScreenCell cell;
  if (!GetCell(screen_, cols_, rows_, col, row, &cell)) return 0;
  char32_t c = cell.chars[0];
  // An empty cell reads as a space, and so does the right half of a double-width character, which
  // libvterm marks with -1. A result of 0 is left to mean a position outside the screen.
  return c == 0 || c == static_cast<char32_t>(-1) ? U' ' : c;
}

std::string Terminal::Text(int col, int row, int len) const {
  std::string s;
  // Stops at the right edge, so the result may have fewer than len characters.
  for (int i = 0; i < len && col + i <= cols_; ++i) s += ToUtf8(Char(col + i, row));
  return s;
}

std::string Terminal::RowText(int row) const { return Text(1, row, cols_); }

std::string Terminal::ScreenText() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) s += RowText(r) + "\n";
  return s;
}

bool Terminal::ScreenContains(std::string_view utf8) const {
  for (int r = 1; r <= rows_; ++r)
    if (RowText(r).find(utf8) != std::string::npos) return true;
  return false;
}

Rgb Terminal::Fg(int col, int row) const {
  VTermScreenCell cell;
  if (!GetCell(screen_, cols_, rows_, col, row, &cell)) return {};
  VTermColor c = cell.fg;
  // The cell's colour may be an index or the default; its rgb fields are meaningful only after
  // this conversion.
  vterm_screen_convert_color_to_rgb(screen_, &c);
  return {c.rgb.red, c.rgb.green, c.rgb.blue};
}

Rgb Terminal::Bg(int col, int row) const {
  VTermScreenCell cell;
  if (!GetCell(screen_, cols_, rows_, col, row, &cell)) return {};
  VTermColor c = cell.bg;
  vterm_screen_convert_color_to_rgb(screen_, &c);
  return {c.rgb.red, c.rgb.green, c.rgb.blue};
}

bool Terminal::Blink(int col, int row) const {
  VTermScreenCell cell;
  return GetCell(screen_, cols_, rows_, col, row, &cell) && cell.attrs.blink;
}

int Terminal::Attr(int col, int row) const {
  VTermScreenCell cell;
  if (!GetCell(screen_, cols_, rows_, col, row, &cell)) return -1;
  int fg = PcColour(cell.fg, true);
  int bg = PcColour(cell.bg, false);
  // libvterm reports reversed cells with their colours unswapped, so the swap is done here:
  // default colours in reverse give 0x70.
  if (cell.attrs.reverse) std::swap(fg, bg);
  // The byte has three bits for the background, so a bright one cannot be expressed and gives -1,
  // as does a colour outside the PC palette.
  if (fg < 0 || bg < 0 || bg > 7) return -1;
  // Blink is bit 7, the background bits 4 to 6, the foreground bits 0 to 3: white 15 on blue 1 is
  // 0x1F, and 0x9F when blinking.
  return (cell.attrs.blink ? 0x80 : 0) | bg << 4 | fg;
}

int Terminal::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int Terminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::optional<bool> Terminal::Mode(int private_mode) const {
  auto it = modes_.find(private_mode);
  // No entry means the program neither set nor reset the mode, which differs from having switched
  // it off.
  if (it == modes_.end()) return std::nullopt;
  return it->second;
}

termios Terminal::Termios() const {
  termios t{};
  // On Linux the master reports the line settings of the slave side, so they can still be read
  // after the program has ended.
  if (master_ >= 0) tcgetattr(master_, &t);
  return t;
}

// Starts the row's history afresh with its present text, so it is not empty even if nothing
// changes. Feed adds the later states.
void Terminal::Watch(int row) {
  auto& seen = history_[row];
  seen.clear();
  seen.push_back(RowText(row));
}

const std::vector<std::string>& Terminal::History(int row) const {
  // A lasting empty list, so that a reference can be returned for a row that is not watched.
  static const std::vector<std::string> kNone;
  auto it = history_.find(row);
  return it == history_.end() ? kNone : it->second;
}

std::string Terminal::Dump() const {
  std::ostringstream s;
  s << "---- screen (" << cols_ << "x" << rows_ << "), cursor " << CursorCol() << "," << CursorRow()
    << (cursor_visible_ ? " shown" : " hidden") << (alt_screen_ ? ", alternate screen" : ", normal screen")
    << ", mouse modes";
  for (int m : {1000, 1002, 1003, 1006})
    if (auto v = Mode(m)) s << " " << m << (*v ? "h" : "l");
  s << ", " << output_.size() << " bytes read";
  if (status_) s << ", " << Describe(*status_);
  s << "\n";
  for (int r = 1; r <= rows_; ++r) {
    char num[16];
    std::snprintf(num, sizeof num, "%2d|", r);
    s << num << RowText(r) << "|\n";
  }
  return s.str();
}

// ---------------------------------------------------------------- without a terminal

Captured RunWithoutTerminal(const Options& o, std::string_view input, Millis timeout) {
  Captured result;
  std::optional<TempDir> own;
  std::string cwd = o.cwd;
  if (cwd.empty()) {
    own.emplace();
    cwd = own->path();
  }
  ExecImage img = BuildImage(o);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The originals are no longer needed after dup2. If the child kept in[1], it would hold its
    // own input open and wait in vain for the end of it.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    ExecChild(img, cwd, o);
  }
  // The parent gives up the child's ends; holding out[1] or err[1] would keep the reads below from
  // seeing the end of output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << strerror(errno);
    for (int fd : {in[1], out[0], err[0]}) close(fd);
    return result;
  }
  // A program that does not read its input must not end the test with SIGPIPE.
  auto old_pipe = signal(SIGPIPE, SIG_IGN);
  (void)!write(in[1], input.data(), input.size());
  // Tells the program that its input is complete.
  close(in[1]);
  signal(SIGPIPE, old_pipe);
  auto deadline = Clock::now() + Allowing(timeout);
  // Both pipes are watched together, so the program cannot get stuck on a full stderr while the
  // test waits for stdout, or the other way round.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  while (open_fds > 0 && Remaining(deadline).count() > 0) {
    // A timeout or an interrupted poll goes back to the loop condition, which decides by the
    // deadline.
    if (poll(fds, 2, static_cast<int>(Remaining(deadline).count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll ignores entries with a negative descriptor, so the other stream can be read on
        // alone until open_fds reaches 0.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int ws = 0;
  while (Remaining(deadline).count() > 0) {
    // Closed outputs do not prove that the program has ended, so its exit is awaited separately,
    // under the same deadline.
    if (waitpid(pid, &ws, WNOHANG) == pid) {
      result.status = FromWaitStatus(ws);
      return result;
    }
    std::this_thread::sleep_for(Millis{5});
  }
  // Out of time: the program is killed and reaped so that no process is left behind, and
  // result.status stays as constructed.
  kill(pid, SIGKILL);
  waitpid(pid, &ws, 0);
  return result;
}

// ---------------------------------------------------------------- wfalk's own screens

namespace {

// Rows 12 to 18 of the panel, columns 4 to 74.
constexpr std::string_view kPanel[7] = {
    " ──────────────────────────────────┬────────────────────────────────── ",
    " Vokabeln editieren           (1)  │  Grammatik                    (4) ",
    " ────────────────────────────────  │  ──────────────────────────────── ",
    " Vokabeln abfragen            (2)  │  DOS-Shell                    (5) ",
    " ────────────────────────────────  │  ──────────────────────────────── ",
    " Vokabelliste ausdrucken      (3)  │  Wortfalke beenden            (6) ",
    " ──────────────────────────────────┴────────────────────────────────── ",
};
constexpr char32_t kShade = U'\u2591';  // ░
constexpr char32_t kBlock = U'\u2588';  // █

std::u32string Decode(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The mask strips the length bits of the lead byte. For E2 96 88, n is 3 and E2 & 0F is 2;
    // appending six bits from each following byte gives 0x96 and then 0x2588, the full block. With
    // one element per character, an index into the result is a column offset.
    char32_t c = n == 1 ? b : b & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < utf8.size(); ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace

std::string MessageLine(const Terminal& t) { return Trim(t.RowText(25)); }

std::string CreditLine() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm_year counts from 1900, so 125 stands for 2025. The year is that of the local clock.
  localtime_r(&now, &local);
  return "Wortfalke 4.0 - Vokabeltrainer - (C) " + std::to_string(local.tm_year + 1900) + " das Wortfalke-Team";
}

::testing::AssertionResult WaitForMainScreen(Terminal& t, Millis timeout) {
  return t.WaitForText(4, 12, home::kTitle, timeout);
}

::testing::AssertionResult WaitForMainMenu(Terminal& t, Millis timeout) {
  return t.WaitUntil(
      [&] {
        // Row 13 is the panel's second line, and 71 cells cover columns 4 to 74. The panel alone
        // is not enough: row 25 must also show the general help or one of the six entry texts.
        if (t.Text(4, 13, 71) != kPanel[1]) return false;
        std::string line = MessageLine(t);
        if (line == home::kGeneralHelp) return true;
        for (int e = 1; e <= 6; ++e)
          if (line == home::kEntryHelp[e]) return true;
        return false;
      },
      "the main menu (panel and a help text)", timeout);
}

::testing::AssertionResult ReachMainMenu(Terminal& t) {
  if (auto r = WaitForMainScreen(t); !r) return r;
  t.Send(" ");
  return WaitForMainMenu(t);
}

::testing::AssertionResult ChooseInQuizMenu(Terminal& t, char direction, char option) {
  // Each key is sent only after its question has appeared, so it cannot answer the wrong one.
  // Nothing is awaited after the second key; the caller must wait for what follows.
  if (auto r = t.WaitForRow(25, "Wähle die gewünschte Abfrage-Richtung mit Maus oder Tastatur aus."); !r) return r;
  t.Send(std::string(1, direction));
  if (auto r = t.WaitForRow(25, "Wähle eine Abfrage-Option mit Maus oder Tastatur aus."); !r) return r;
  t.Send(std::string(1, option));
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult WaitForCursor(Terminal& t, int col, int row) {
  return t.WaitUntil(
      [&] { return t.CursorVisible() && (col == kAnyColumn || t.CursorCol() == col) && t.CursorRow() == row; },
      col == kAnyColumn ? "the text cursor on row " + std::to_string(row)
                        : "the text cursor at " + std::to_string(col) + "," + std::to_string(row));
}

::testing::AssertionResult WaitForFileDialog(Terminal& t) {
  // Over an empty listing the prompt names the installed sample lessons instead, where there are any.
  if (auto r = t.WaitUntil(
          [&] {
            std::string line = MessageLine(t);
            return line == "Tippe einen Dateinamen ein oder breche mit der [ESC]-Taste ab." ||
                   line.rfind("Beispiel-Lektionen liegen in ", 0) == 0;
          },
          "the file dialog's prompt");
      !r)
    return r;
  // The prompt alone does not suffice: the cursor must also be visible on row 21, in whatever
  // column an already filled-in name puts it.
  return WaitForCursor(t, kAnyColumn, 21);
}

::testing::AssertionResult HomeScreenShown(const Terminal& t, int pointer_col, int pointer_row) {
  std::ostringstream bad;
  int faults = 0;
  auto expect = [&](int col, int row, char32_t ch, int attr) {
    // The mouse pointer shows as a cell with swapped colours. Flipping the low three bits of both
    // halves turns 0x70 into 0x07 and 0x0F into 0x78.
    if (col == pointer_col && row == pointer_row) attr ^= 0x77;
    if (t.Char(col, row) == ch && t.Attr(col, row) == attr) return;
    // All faults are counted, but just the first eight are described, to keep the message
    // readable.
    if (++faults <= 8)
      bad << "  cell " << col << "," << row << ": U+" << std::hex << static_cast<unsigned>(t.Char(col, row)) << " attr "
          << t.Attr(col, row) << ", expected U+" << static_cast<unsigned>(ch) << " attr " << attr << std::dec << "\n";
  };
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      bool panel = row >= 12 && row <= 18 && col >= 4 && col <= 74;
      // The shadow is the panel moved two columns right and one row down: two columns beside it
      // from row 13, and row 19 from column 6 to 76.
      bool shadow = (col >= 75 && col <= 76 && row >= 13 && row <= 18) || (row == 19 && col >= 6 && col <= 76);
      if (panel) {
        expect(col, row, Decode(kPanel[row - 12])[static_cast<std::size_t>(col - 4)], 0x70);
      } else if (shadow) {
        expect(col, row, kShade, 0x07);
      } else if (row >= 2 && row <= 10) {
        // The logo: blocks in attribute 15 with shadows in attribute 7 on the background.
        char32_t c = t.Char(col, row);
        // The cell itself decides which expectation applies, so the logo's shape is left open, but
        // a cell that is neither block, shadow nor background fails. The pointer's inversion is
        // undone before classifying.
        int a = t.Attr(col, row);
        if (c == kBlock)
          expect(col, row, kBlock, 0x0F);
        else if ((a ^ (col == pointer_col && row == pointer_row ? 0x77 : 0)) == 0x07)
          expect(col, row, kShade, 0x07);
        else
          expect(col, row, kShade, 0x70);
      } else {
        expect(col, row, kShade, 0x70);
      }
    }
  }
  // A logo area of pure background would pass the cell checks above, so each of these rows must
  // contain at least one block. Row 10 is exempt.
  for (int row = 2; row <= 9; ++row) {
    bool any = false;
    for (int col = 1; col <= 80; ++col) any = any || t.Char(col, row) == kBlock;
    if (!any && ++faults <= 8) bad << "  logo row " << row << " has no block\n";
  }
  if (faults == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << faults << " cells differ from the home screen:\n" << bad.str() << t.Dump();
}

::testing::AssertionResult TerminalRestored(const Terminal& t) {
  std::ostringstream bad;
  if (t.AltScreen()) bad << "  the alternate screen is still shown\n";
  if (!t.CursorVisible()) bad << "  the cursor is hidden\n";
  for (int m : {1000, 1002, 1003})
    if (t.ModeOn(m)) bad << "  mouse reporting mode " << m << " is still on\n";
  // Without any report of either mode the checks above would pass for a program that never got as
  // far as using the mouse, so that counts as a fault.
  if (!t.Mode(1000).has_value() && !t.Mode(1003).has_value()) bad << "  mouse reporting was never switched on\n";
  termios now = t.Termios();
  const termios& before = t.InitialTermios();
  // Compares the four flag words with those read before the fork; control characters and speeds
  // are not checked. This function does not pump, so the program's last output must have been read
  // beforehand, as WaitExit does.
  if (now.c_lflag != before.c_lflag || now.c_iflag != before.c_iflag || now.c_oflag != before.c_oflag ||
      now.c_cflag != before.c_cflag)
    bad << std::hex << "  line settings differ: lflag " << now.c_lflag << " (was " << before.c_lflag << "), iflag "
        << now.c_iflag << " (was " << before.c_iflag << "), oflag " << now.c_oflag << " (was " << before.c_oflag
        << ")\n"
        << std::dec;
  if (bad.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "terminal not restored:\n" << bad.str() << t.Dump();
}

}  // namespace e2e
