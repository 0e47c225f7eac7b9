// SPDX-License-Identifier: GPL-3.0-or-later
#include "hosts/terminal/term_host.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/command.h"
#include "platform/files.h"
#include "platform/local_clock.h"
#include "platform/sound.h"

namespace {

constexpr std::uint64_t kFlushIntervalUs = 16000;  // at most about 60 frames a second in busy loops
constexpr unsigned kBellBelowHz = 5000;

const char kNotice[] = "Bitte das Terminal auf mindestens 80 \u00D7 25 Zeichen vergr\u00F6\u00DFern.";

// CAN first: it ends any sequence that an interrupted write left open.
const char kLeaveSeq[] = "\x18\x1b(B\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
const char kEnterSeq[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
const char kMouseOn[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
const char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// ---- state shared with the signal handlers ----
volatile sig_atomic_t g_active = 0;  // raw mode and the alternate screen are on
volatile sig_atomic_t g_mouse = 0;  // mouse reporting belongs to the screen
volatile sig_atomic_t g_winch = 0;
volatile sig_atomic_t g_redraw = 0;
volatile sig_atomic_t g_stopped = 0;  // left the screen for a stop
volatile sig_atomic_t g_woken = 0;  // the wake pipe holds bytes
volatile sig_atomic_t g_child = 0;  // the command interpreter has the terminal
int g_in_fd = 0, g_out_fd = 1;
termios g_saved{};
termios g_raw{};
bool g_saved_ok = false;
int g_wake[2] = {-1, -1};
bool g_handlers = false;

// Async-signal-safe, like everything the handlers call. A terminal that takes nothing for a
// second is given up: a handler must not hang.
void SafeWrite(const char* s, std::size_t n) {
  int stalls = 0;
  while (n > 0) {
    ssize_t w = write(g_out_fd, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w < 0 && errno != EAGAIN) return;
      if (++stalls > 10) return;
      pollfd pfd{g_out_fd, POLLOUT, 0};
      poll(&pfd, 1, 100);
      continue;
    }
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

void Wake() {
  g_woken = 1;
  if (g_wake[1] >= 0) {
    char c = 1;
    ssize_t r = write(g_wake[1], &c, 1);
    (void)r;
  }
}

// Async-signal-safe: gives the terminal back as the program found it.
void RestoreTerminal() {
  if (!g_active) return;
  SafeWrite(kLeaveSeq, sizeof kLeaveSeq - 1);
  if (g_saved_ok) tcsetattr(g_in_fd, TCSANOW, &g_saved);
}

// Async-signal-safe: takes the terminal again after a stop.
void RetakeTerminal() {
  tcsetattr(g_in_fd, TCSANOW, &g_raw);
  SafeWrite(kEnterSeq, sizeof kEnterSeq - 1);
  if (g_mouse) SafeWrite(kMouseOn, sizeof kMouseOn - 1);
  g_redraw = 1;
  Wake();
}

// Async-signal-safe: lets the signal take its default action now, even while it is blocked.
void RaiseWithDefaultAction(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void OnTerminate(int sig) {
  RestoreTerminal();
  g_active = 0;
  raise(sig);  // the handler was reset: the default action follows on return
}

void OnStop(int) {
  int saved_errno = errno;
  if (g_active && !g_child) {
    RestoreTerminal();
    g_stopped = 1;
  }
  RaiseWithDefaultAction(SIGTSTP);
  // Running again.
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  if (g_stopped && g_active && !g_child) {
    g_stopped = 0;
    RetakeTerminal();
  }
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  // After a stop of either kind the terminal may have been changed by the shell.
  if (g_active && !g_child) {
    g_stopped = 0;
    RetakeTerminal();
  }
  errno = saved_errno;
}

void OnWinch(int) {
  int saved_errno = errno;
  g_winch = 1;
  Wake();
  errno = saved_errno;
}

void AtExitRestore() {
  RestoreTerminal();
  g_active = 0;
}

void InstallHandlers() {
  if (g_handlers) return;
  g_handlers = true;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  sa.sa_handler = OnTerminate;
  // A signal the program was started with ignored stays ignored (nohup and the like).
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGXCPU}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
  sa.sa_flags = 0;
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = OnContinue;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = OnWinch;
  sigaction(SIGWINCH, &sa, nullptr);
  std::atexit(AtExitRestore);
}

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Whether the compiled terminfo entry for term has the key_mouse string (kmous).
bool TerminfoHasMouse(const char* term) {
  if (term[0] == '\0' || std::strchr(term, '/') != nullptr) return false;
  const char* dirs[8];
  int n = 0;
  char home_dir[512] = "";
  if (const char* t = std::getenv("TERMINFO"); t != nullptr && *t != '\0') dirs[n++] = t;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
    std::snprintf(home_dir, sizeof home_dir, "%s/.terminfo", h);
    dirs[n++] = home_dir;
  }
  dirs[n++] = "/etc/terminfo";
  dirs[n++] = "/lib/terminfo";
  dirs[n++] = "/usr/share/terminfo";
  dirs[n++] = "/usr/lib/terminfo";
  for (int i = 0; i < n; ++i) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%c/%s", dirs[i], term[0], term);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::snprintf(path, sizeof path, "%s/%02x/%s", dirs[i], static_cast<unsigned char>(term[0]), term);
      fd = open(path, O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) continue;
    static unsigned char data[65536];
    ssize_t size = read(fd, data, sizeof data);
    close(fd);
    if (size < 12) return false;
    auto word = [&](ssize_t at) { return static_cast<int>(data[at] | (data[at + 1] << 8)); };
    int magic = word(0);
    if (magic != 0432 && magic != 01036) return false;
    int number_size = magic == 01036 ? 4 : 2;
    int names = word(2), bools = word(4), numbers = word(6), strings = word(8);
    constexpr int kKeyMouse = 355;
    if (strings <= kKeyMouse) return false;
    ssize_t at = 12 + names + bools;
    if (at % 2 != 0) ++at;
    at += static_cast<ssize_t>(numbers) * number_size + 2 * kKeyMouse;
    if (at + 2 > size) return false;
    int offset = static_cast<std::int16_t>(word(at));
    return offset >= 0;
  }
  return false;
}

bool TerminalReportsMouse(bool has_terminal) {
  if (!has_terminal) return false;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0 || StartsWith(term, "linux")) return false;
  return TermFamilyReportsMouse(term) || TerminfoHasMouse(term);
}

bool g_mouse_present = false;

}  // namespace

TermHost::TermHost() {
  // A write beyond a file-size limit fails like one on a full disk and goes to the file-error
  // dialog, instead of ending the program with the list unsaved.
  signal(SIGXFSZ, SIG_IGN);
  has_terminal_ = isatty(in_fd_) == 1 && isatty(out_fd_) == 1;
  g_in_fd = in_fd_;
  g_out_fd = out_fd_;
  if (has_terminal_) {
    saved_termios_ok_ = tcgetattr(in_fd_, &saved_termios_) == 0;
    g_saved = saved_termios_;
    g_saved_ok = saved_termios_ok_;
    if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  }
  const char* colorterm = std::getenv("COLORTERM");
  truecolor_ =
      colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
  renderer_.SetTrueColor(truecolor_);
  decoder_.SetFlavour(FlavourForTerm(std::getenv("TERM")));
  // UTF-8 for UTF-8 and the C locale alike; another 8-bit set is converted both ways.
  std::string codeset = LocaleCodeset();
  eight_bit_ = BuildTermCharset(codeset.c_str(), charset_);
  notice_ = eight_bit_ ? Utf8ToCodeset(codeset.c_str(), kNotice) : std::string(kNotice);
  if (eight_bit_) {
    renderer_.SetCharset(&charset_);
    decoder_.SetEightBit(charset_.in);
  }
  g_mouse_present = TerminalReportsMouse(has_terminal_);
  left_state_ = Screen;
}

TermHost::~TermHost() {
  SoundShutdown();
  if (entered_) Leave();
}

std::uint64_t TermHost::NowMs() const { return MonotonicUs() / 1000; }

// ---- output ----

void TermHost::WriteOut(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    ssize_t w = write(out_fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN) return;  // the terminal is gone; reading notices it and ends
    if (w <= 0) {  // full: wait until it takes more
      pollfd pfd{out_fd_, POLLOUT, 0};
      poll(&pfd, 1, 100);
      continue;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

bool TermHost::ScreenChangedSinceLeft() const {
  return std::memcmp(Screen.cells, left_state_.cells, sizeof Screen.cells) != 0 ||
         Screen.cursor_shown != left_state_.cursor_shown;
}

void TermHost::RawMode() {
  if (!saved_termios_ok_) return;
  termios raw = saved_termios_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  g_raw = raw;
  tcsetattr(in_fd_, TCSANOW, &raw);
}

void TermHost::Enter() {
  if (!has_terminal_ || entered_) return;
  InstallHandlers();
  RawMode();
  g_mouse = g_mouse_present ? 1 : 0;
  std::string seq = kEnterSeq;
  if (g_mouse) seq += kMouseOn;
  WriteOut(seq);
  entered_ = true;
  g_active = 1;
  renderer_.Invalidate();
  notice_shown_ = false;
  UpdateSize();
  SoundStart();  // opens the sound device now, long before the first tone
}

void TermHost::Leave() {
  if (!entered_) return;
  RestoreTerminal();
  g_active = 0;
  entered_ = false;
  left_state_ = Screen;
  decoder_.Reset();
}

void TermHost::UpdateSize() {
  winsize ws{};
  auto read_size = [&] {
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      term_cols_ = ws.ws_col;
      term_rows_ = ws.ws_row;
    }
  };
  read_size();
  if ((term_cols_ < kScreenColumns || term_rows_ < kScreenRows) && entered_ && !size_asked_) {
    // Ask the terminal once to make itself 80 x 25, and give it a moment to do so.
    size_asked_ = true;
    WriteOut("\x1b[8;25;80t");
    std::uint64_t until = MonotonicUs() + 200000;
    while (!g_winch && g_wake[0] >= 0) {
      std::uint64_t now = MonotonicUs();
      if (now >= until) break;
      pollfd pfd{g_wake[0], POLLIN, 0};
      poll(&pfd, 1, static_cast<int>((until - now + 999) / 1000));
    }
    g_winch = 0;
    read_size();
  }
  too_small_ = term_cols_ < kScreenColumns || term_rows_ < kScreenRows;
  origin_col_ = too_small_ ? 0 : (term_cols_ - kScreenColumns) / 2;
  origin_row_ = too_small_ ? 0 : (term_rows_ - kScreenRows) / 2;
  renderer_.SetOrigin(origin_col_, origin_row_);
  notice_shown_ = false;
}

void TermHost::HandleSignals() {
  if (g_woken && g_wake[0] >= 0) {
    g_woken = 0;
    char buf[64];
    while (read(g_wake[0], buf, sizeof buf) > 0) {
    }
  }
  if (g_winch) {
    g_winch = 0;
    UpdateSize();
  }
  if (g_redraw) {
    g_redraw = 0;
    renderer_.Invalidate();
    notice_shown_ = false;
  }
}

void TermHost::Flush(bool force) {
  if (!has_terminal_) return;
  HandleSignals();
  if (!entered_) {
    if (!ScreenChangedSinceLeft()) return;
    Enter();
    force = true;
  }
  std::uint64_t now = MonotonicUs();
  if (!force && renderer_.valid() && now - last_flush_us_ < kFlushIntervalUs) return;
  last_flush_us_ = now;
  // Most flushes find nothing new: a plain comparison is cheaper than the cell-by-cell diff.
  bool pointer = PointerVisible();
  if (renderer_.valid() && !too_small_ && SameScreen(shown_, Screen) && pointer == shown_pointer_ &&
      (!pointer || (mouse_.col() == shown_col_ && mouse_.row() == shown_row_))) {
    return;
  }
  shown_ = Screen;
  shown_pointer_ = pointer;
  shown_col_ = mouse_.col();
  shown_row_ = mouse_.row();
  out_.clear();
  if (too_small_) {
    if (!notice_shown_) renderer_.RenderNotice(notice_, term_cols_, out_);
    notice_shown_ = true;
  } else {
    renderer_.Render(Screen, pointer, shown_col_, shown_row_, out_);
  }
  if (!out_.empty()) WriteOut(out_);
}

// ---- input ----

void TermHost::OnKey(bool extended, std::uint8_t code) {
  // Keys typed while the notice hides the screen would act unseen.
  if (too_small_ && entered_) return;
  keys_.Push(extended, code);
}

void TermHost::OnMouse(const MouseReport& report) {
  // While the notice stands instead of the screen, a click (if only to focus the window) must
  // not act on a screen nobody can see.
  if (too_small_ && entered_) return;
  mouse_.OnReport(report, origin_col_, origin_row_, NowMs());
}

bool TermHost::Pump() {
  if (!has_terminal_) return false;
  HandleSignals();
  bool any = false;
  std::uint8_t buf[1024];
  // A wait that just timed out has seen the terminal quiet: no need to ask again.
  bool quiet = input_quiet_;
  input_quiet_ = false;
  while (!quiet) {
    pollfd pfd{in_fd_, POLLIN, 0};
    int r = poll(&pfd, 1, 0);
    if (r < 0) break;  // interrupted: the next pump reads on
    if (r == 0) {
      quiet_ms_ = NowMs();
      break;
    }
    if ((pfd.revents & POLLIN) == 0) TerminalGone();  // hung up, nothing left to read
    ssize_t n = read(in_fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (n == 0 && (pfd.revents & (POLLHUP | POLLERR)) == 0) break;  // another reader was quicker
    if (n <= 0) TerminalGone();
    std::uint64_t now = NowMs();
    keys_.NewRead();
    decoder_.Feed(buf, static_cast<std::size_t>(n), now, *this, quiet_ms_);
    any = true;
    if (static_cast<std::size_t>(n) < sizeof buf) {
      quiet_ms_ = now;  // a short read took all there was
      break;
    }
  }
  keys_.NewRead();
  decoder_.Tick(quiet_ms_, *this);
  return any;
}

void TermHost::TerminalGone() {
  // Nobody is left to see the screen or to type. End as the hang-up signal ends the program,
  // with the terminal settings restored as far as the terminal still takes them.
  SpeakerOff();
  SoundShutdown();
  Leave();
  RaiseWithDefaultAction(SIGHUP);
  std::exit(128 + SIGHUP);
}

bool TermHost::WaitInput(std::uint64_t deadline_us) {
  for (;;) {
    std::uint64_t now = MonotonicUs();
    if (decoder_.Pending() && quiet_ms_ >= decoder_.Deadline()) {
      std::uint32_t before = keys_.arrived();
      keys_.NewRead();
      decoder_.Tick(quiet_ms_, *this);
      if (keys_.arrived() != before) return true;
    }
    if (now >= deadline_us) return false;
    // Without a deadline the wait has no end of its own: input, a signal or the hang-up ends it.
    std::uint64_t wait = deadline_us - now;
    if (decoder_.Pending()) {
      // Wake at the Esc timeout; once it is past, one look at the input settles it.
      std::uint64_t esc = decoder_.Deadline() * 1000;
      if (esc > now && esc - now < wait) wait = esc - now;
      if (esc <= now) wait = 0;
    }
    pollfd fds[2];
    int n = 0;
    if (has_terminal_) fds[n++] = pollfd{in_fd_, POLLIN, 0};
    if (g_wake[0] >= 0) fds[n++] = pollfd{g_wake[0], POLLIN, 0};
    timespec ts{static_cast<time_t>(wait / 1000000), static_cast<long>((wait % 1000000) * 1000)};
    bool endless = deadline_us == IdleWatch::kNever && wait == deadline_us - now;
    int r = ppoll(fds, static_cast<nfds_t>(n), endless ? nullptr : &ts, nullptr);
    if (r < 0 && errno != EINTR) return false;
    input_quiet_ = r == 0;
    if (r == 0) quiet_ms_ = NowMs();
    if (g_winch || g_redraw || (n > 1 && (fds[1].revents & POLLIN) != 0)) {
      HandleSignals();
      if (entered_) Flush(true);  // a resize or a return from a stop: redraw while waiting
    }
    // Pump also notices a terminal that has hung up, and ends the program.
    if (r > 0 && has_terminal_ && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
      std::uint32_t keys_before = keys_.arrived();
      // A pointer report within the cell it stood in, buttons as they were, is nothing new for
      // the program: the wait goes on.
      if (Pump() && (keys_.arrived() != keys_before || mouse_.News() || decoder_.Pending())) {
        // The pointer follows the mouse while the program waits, as the driver's did. The
        // screen itself was shown before the wait and has not changed since.
        if (entered_ && PointerVisible() && (mouse_.col() != shown_col_ || mouse_.row() != shown_row_)) {
          Flush(true);
        }
        return true;
      }
    }
  }
}

void TermHost::IdlePoll(IdleWatch::Poll kind) {
  std::uint64_t now = MonotonicUs();
  if (!MaySleep(idle_, now, kind, keys_)) {
    // The program may be stepping through a sequence that has no waits: keep up with it. After
    // it took input, every poll that finds nothing shows what it has made of it so far, until it
    // waits again; otherwise a loop that never waits is shown at most about 60 times a second.
    Flush(reacted_);
    return;
  }
  // Polling in vain: wait until input comes, or the moment the program said something is due.
  std::uint64_t until = idle_.DueEnd(now);
  Flush(true);
  reacted_ = false;
  WaitInput(until);
  idle_.Waited(kind);
}

void TermHost::DueIn(unsigned ms) { idle_.DueIn(MonotonicUs(), ms); }

bool TermHost::KeyWaiting() {
  Pump();
  if (keys_.Ready()) {
    Busy();
    return true;
  }
  IdlePoll(IdleWatch::Poll::Keys);
  return keys_.ReadyAfterPoll(idle_.Settled());
}

std::uint8_t TermHost::ReadKey() {
  Busy();
  for (;;) {
    Pump();
    if (!keys_.Ready()) keys_.Release();  // waiting for a key lets in the next of a burst at once
    if (keys_.Ready()) {
      reacted_ = true;
      return keys_.Take();
    }
    if (!has_terminal_) {
      // Nothing can ever be typed: answer Esc rather than wait for ever.
      timespec pause{0, 50000000};
      nanosleep(&pause, nullptr);
      return 27;
    }
    Flush(true);
    reacted_ = false;
    WaitInput(IdleWatch::kNever);
    idle_.Waited();
  }
}

// ---- mouse ----

bool TermHost::MousePresent() { return g_mouse_present; }

bool TermHost::MouseReset() { return g_mouse_present; }

MouseSample TermHost::MouseRead() {
  Pump();
  bool changed = false;
  MouseSample s = mouse_.Read(NowMs(), &changed);
  if (changed) {
    Busy();
    reacted_ = true;
  } else {
    IdlePoll(IdleWatch::Poll::Mouse);
  }
  return s;
}

void TermHost::MouseMoveTo(int col, int row) { mouse_.MoveTo(col, row); }

// ---- speaker, time, bell ----

void TermHost::SpeakerOn(unsigned hz) {
  if (hz == speaker_hz_) return;
  speaker_hz_ = hz;
  SoundStart();
  SoundSet(hz);
  // Without a sound device the audible tones become the terminal's bell; the clicks are dropped.
  if (hz > 0 && hz < kBellBelowHz && SoundDevice() == SoundDeviceState::Missing && has_terminal_) WriteOut("\a");
}

void TermHost::SpeakerOff() {
  speaker_hz_ = 0;
  SoundSet(0);
}

void TermHost::Delay(unsigned ms) {
  Flush(true);
  reacted_ = false;
  std::uint64_t deadline = timeline_.Deadline(MonotonicUs(), ms);
  while (MonotonicUs() < deadline) WaitInput(deadline);
  idle_.Waited();
  Busy();
}

void TermHost::ConsoleBell() { WriteOut("\a"); }

DateTime TermHost::Now() { return LocalDateTime(); }

// ---- console ----

void TermHost::ConsoleWrite(std::string_view text) {
  if (entered_) Leave();
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    auto b = static_cast<std::uint8_t>(ch);
    if (b == 7 || b == 8 || b == 9 || b == 10 || b == 13) {
      out += ch;  // the console acts on these
    } else {
      if (eight_bit_) {
        const TermGlyph& g = charset_.out[b];
        if (g.kind == TermGlyph::LineDrawing)
          out += "\x1b(0" + std::string(g.bytes, g.len) + "\x1b(B";
        else
          out.append(g.bytes, g.len);
        continue;
      }
      char buf[4];
      out.append(buf, static_cast<std::size_t>(Cp437ToUtf8(b, buf)));
    }
  }
  WriteOut(out);
}

void TermHost::ConsoleClear() {
  if (entered_) Leave();
  if (isatty(out_fd_) == 1) WriteOut("\x1b[0m\x1b[H\x1b[2J");
}

// ---- command interpreter ----

int TermHost::RunCommandInterpreter() {
  const char* program = CommandInterpreter();
  if (program == nullptr) return kDosFileNotFound;
  SpeakerOff();
  bool taken = entered_;
  if (taken) {
    // The screen stays as the program left it; the interpreter writes on from its cursor.
    Flush(true);
    std::string seq = kMouseOff;
    seq += "\x1b(B\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[";
    seq += std::to_string(origin_row_ + Screen.cursor_row + 1);
    seq += ';';
    seq += std::to_string(origin_col_ + Screen.cursor_col + 1);
    seq += 'H';
    WriteOut(seq);
    if (saved_termios_ok_) tcsetattr(in_fd_, TCSADRAIN, &saved_termios_);
  }
  g_child = 1;
  int result = RunProgram(program, has_terminal_ ? in_fd_ : -1);
  g_child = 0;
  if (taken) {
    RawMode();
    std::string seq = "\x1b[?7l\x1b[?25l";
    if (g_mouse) seq += kMouseOn;
    WriteOut(seq);
    decoder_.Reset();
    mouse_.ReleaseAll(NowMs());  // releases went unreported meanwhile
    renderer_.Invalidate();
    notice_shown_ = false;
    g_winch = 1;  // the size may have changed meanwhile
  }
  Busy();
  timeline_.Break();
  return result;
}

// ---- exit ----

void TermHost::Exit(int code) {
  // Once the line settings are back, an interrupt key is a signal again: one that came between
  // the restore and the exit would end the program in place of its own exit code. Blocked
  // signals die with the process.
  sigset_t block;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                  SIGXCPU, SIGWINCH, SIGCONT}) {
    sigaddset(&block, sig);
  }
  sigprocmask(SIG_BLOCK, &block, nullptr);
  SpeakerOff();
  SoundShutdown();
  Leave();
  std::exit(code);
}
