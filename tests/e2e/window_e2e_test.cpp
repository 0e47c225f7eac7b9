// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary in its window under a real X server (Xvfb, started here), driven by real X key
// and mouse events (xdotool); the screen is read back from screenshots of the window, cell by
// cell against the VGA glyphs of the console fonts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/text.h"
#include "pc/vga_palette.h"
#include "platform/vga_font.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/strings.h"
#include "x_close.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool OnPath(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// An X server of our own on a display number it picks itself.
class Xvfb {
 public:
  // A server that a client can reach; a start whose display does not answer is tried again.
  bool Start() {
    for (int tries = 0; tries < 3; ++tries) {
      if (StartOnce() && DisplayAnswers(display_.c_str())) return true;
      Stop();
    }
    return false;
  }
  ~Xvfb() { Stop(); }
  const std::string& display() const { return display_; }
  // The server dies at once, as a crashed or killed one does: its clients are not told.
  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  bool StartOnce() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    pollfd ready{fds[0], POLLIN, 0};
    ssize_t n = poll(&ready, 1, 20000) == 1 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    if (n <= 0) return false;
    display_ = Cat(":", std::string_view(buf, static_cast<std::size_t>(n)));
    while (!display_.empty() && (display_.back() == '\n' || display_.back() == ' ')) display_.pop_back();
    return true;
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  pid_t pid_ = -1;
  std::string display_;
};

// Every X tool runs under a time limit: a tool that waits for ever (a window that never comes up,
// a focus that never changes) fails its step with the command named, not the whole test by ctest.
std::string Limited(const std::string& cmd, int seconds = 20) {
  return Cat("timeout ", std::to_string(seconds), " ", cmd);
}
int RunTool(const std::string& cmd, int seconds = 20) { return std::system(Limited(cmd, seconds).c_str()); }

std::string Output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  return out;
}

// A screenshot of the window as 0xRRGGBB pixels.
struct Shot {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  std::uint32_t At(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

bool TakeShot(const std::string& window, const std::string& path, Shot& shot) {
  if (RunTool("import -window " + window + " -depth 8 ppm:" + path + " 2>/dev/null", 10) != 0) return false;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> shot.w >> shot.h >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || shot.w <= 0 || shot.h <= 0) return false;
  std::vector<unsigned char> raw(static_cast<std::size_t>(shot.w) * shot.h * 3);
  in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  if (!in) return false;
  shot.px.resize(static_cast<std::size_t>(shot.w) * shot.h);
  for (std::size_t i = 0; i < shot.px.size(); ++i) {
    shot.px[i] = static_cast<std::uint32_t>(raw[3 * i]) << 16 | raw[3 * i + 1] << 8 | raw[3 * i + 2];
  }
  return true;
}

// Code page 437 bytes of UTF-8 test text.
std::string Cp(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len && i + static_cast<std::size_t>(k) < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    i += static_cast<std::size_t>(len);
    int cp = UnicodeToCp437(c);
    out += static_cast<char>(cp < 0 ? '?' : cp);
  }
  return out;
}

// Bytes as text for a failure message, the non-ASCII ones as their codes.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b >= 32 && b < 127)
      out += static_cast<char>(b);
    else
      out += Cat("<", std::to_string(b), ">");
  }
  return out;
}

std::uint32_t Rgb(int pc) {
  const std::uint8_t* c = kVgaPalette[pc & 15];
  return static_cast<std::uint32_t>(c[0]) << 16 | c[1] << 8 | c[2];
}

class WindowE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is missing";
    ASSERT_TRUE(OnPath("import")) << "imagemagick is missing";
    ASSERT_TRUE(x_.Start()) << "Xvfb did not start";
    setenv("DISPLAY", x_.display().c_str(), 1);
    glyphs_ = LoadCp437Glyphs(kConsoleFontDir);
    ASSERT_GT(glyphs_.fonts_loaded, 0);
    shot_path_ = (dir_.path() / "shot.ppm").string();
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts the program in its window. A start the X server turned away (seen only on a heavily
  // loaded machine: the program ends with its message) is tried again; all failing, the test
  // shows what the program said. args follow --fenster on the command line.
  void Start(const std::vector<std::string>& args = {}) {
    const std::string log = (dir_.path() / "wfalk-stderr.txt").string();
    const std::string state = (dir_.path() / "state").string();  // the memory of lessons, not the tester's
    std::string said;
    for (int tries = 0; tries < 3 && window_.empty(); ++tries) {
      pid_ = fork();
      if (pid_ == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);  // the X server's own answer, not a fall-back to memory
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        int null = open("/dev/null", O_RDWR);
        int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, 0);
        dup2(null, 1);
        if (err >= 0) dup2(err, 2);
        std::vector<const char*> argv{WFALK_BINARY, "--fenster"};
        for (const auto& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execv(WFALK_BINARY, const_cast<char* const*>(argv.data()));
        _exit(127);
      }
      auto until = std::chrono::steady_clock::now() + 30s;
      while (std::chrono::steady_clock::now() < until) {
        window_ = Output(Limited("xdotool search --onlyvisible --name '^Wortfalke$'", 5) + " 2>/dev/null | head -1");
        while (!window_.empty() && window_.back() == '\n') window_.pop_back();
        if (!window_.empty()) break;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        std::this_thread::sleep_for(100ms);
      }
      if (window_.empty()) {
        said += ReadFileBytes(log).value_or("");
        std::fprintf(stderr, "window start %d did not come up: %s\n", tries + 1, said.c_str());
        if (pid_ > 0) {
          kill(pid_, SIGKILL);
          waitpid(pid_, nullptr, 0);
          pid_ = -1;
        }
      }
    }
    ASSERT_FALSE(window_.empty()) << "no window titled Wortfalke; the program said: " << said;
    // The focus can be refused while the window is still being mapped: asked again until it sticks.
    bool focused = false;
    for (int tries = 0; tries < 5 && !focused; ++tries)
      focused = RunTool("xdotool windowfocus --sync " + window_, 5) == 0;
    ASSERT_TRUE(focused) << "the window never took the focus";
  }

  void Key(const std::string& keys) { ASSERT_EQ(RunTool("xdotool key --delay 30 " + keys), 0) << keys; }
  void Type(const std::string& utf8) { ASSERT_EQ(RunTool("xdotool type --delay 40 '" + utf8 + "'"), 0) << utf8; }
  // A click of the left button on a 0-based cell, through the pointer.
  void Click(int col, int row) {
    std::string cmd = "xdotool mousemove --window " + window_ + " " + std::to_string(col * 9 + 4) + " " +
                      std::to_string(row * 16 + 8) + " sleep 0.1 click 1";
    ASSERT_EQ(RunTool(cmd), 0) << cmd;
  }
  // Sends the window manager's close request, as a desktop's close button does.
  void CloseWindow() { ASSERT_TRUE(SendWindowCloseRequest(x_.display().c_str(), std::stoul(window_))); }

  // Whether the 1-based cell of the last screenshot shows ch, in some pair of VGA colours
  // (fg, bg) that, when attr >= 0, are the colours of attr.
  bool CellShows(int col, int row, std::uint8_t ch, int attr = -1) const {
    int x0 = (col - 1) * 9, y0 = (row - 1) * 16;
    if (x0 + 9 > shot_.w || y0 + 16 > shot_.h) return false;
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        if (attr >= 0 && (fg != (attr & 15) || bg != ((attr >> 4) & 7))) continue;
        bool ok = true;
        for (int y = 0; y < 16 && ok; ++y) {
          std::uint8_t bits = glyphs_.rows[ch][y];
          for (int x = 0; x < 9 && ok; ++x) {
            bool set = x < 8 ? (bits & (0x80 >> x)) != 0 : (ch >= 192 && ch <= 223 && (bits & 1) != 0);
            ok = shot_.At(x0 + x, y0 + y) == Rgb(set ? fg : bg);
          }
        }
        if (ok) return true;
      }
    }
    return false;
  }
  bool Shows(int col, int row, const std::string& utf8, int attr = -1) const {
    std::string cp = Cp(utf8);
    for (std::size_t i = 0; i < cp.size(); ++i) {
      if (!CellShows(col + static_cast<int>(i), row, static_cast<std::uint8_t>(cp[i]), attr)) return false;
    }
    return true;
  }
  ::testing::AssertionResult WaitShows(int col, int row, const std::string& utf8, int attr = -1,
                                       std::chrono::milliseconds timeout = 20s) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (TakeShot(window_, shot_path_, shot_) && Shows(col, row, utf8, attr)) return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() > until) {
        return ::testing::AssertionFailure() << "\"" << utf8 << "\" not shown at " << col << "," << row << KeepShot();
      }
      std::this_thread::sleep_for(150ms);
    }
  }
  // Whether the row shows the text from some column on (the message line centres its texts).
  bool RowShows(int row, const std::string& utf8, int attr) const {
    for (int col = 1; col <= 80; ++col) {
      if (Shows(col, row, utf8, attr)) return true;
    }
    return false;
  }
  ::testing::AssertionResult WaitRow(int row, const std::string& utf8, int attr,
                                     std::chrono::milliseconds timeout = 20s) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (TakeShot(window_, shot_path_, shot_) && RowShows(row, utf8, attr)) return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() > until) {
        return ::testing::AssertionFailure() << "\"" << utf8 << "\" not shown on row " << row << KeepShot();
      }
      std::this_thread::sleep_for(150ms);
    }
  }
  ::testing::AssertionResult WaitMessage(const std::string& utf8, std::chrono::milliseconds timeout = 20s) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (TakeShot(window_, shot_path_, shot_) && RowShows(25, utf8, 7)) return ::testing::AssertionSuccess();
      if (std::chrono::steady_clock::now() > until) {
        return ::testing::AssertionFailure() << "message \"" << utf8 << "\" not shown" << KeepShot();
      }
      std::this_thread::sleep_for(150ms);
    }
  }
  // Sends a key again and again, half a second apart, until the screen answers it.
  ::testing::AssertionResult KeyUntil(const std::string& key, const std::function<bool()>& answered) {
    for (int i = 0; i < 20; ++i) {
      Key(key);
      auto until = std::chrono::steady_clock::now() + 500ms;
      while (std::chrono::steady_clock::now() < until) {
        if (TakeShot(window_, shot_path_, shot_) && answered()) return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(100ms);
      }
    }
    return ::testing::AssertionFailure() << "no answer to " << key << KeepShot();
  }
  // Keeps the screenshot that failed a check where it can be looked at.
  std::string KeepShot() const {
    std::error_code ec;
    fs::path kept = fs::temp_directory_path() / ("wfalk-window-" + std::to_string(getpid()) + ".ppm");
    fs::copy_file(shot_path_, kept, fs::copy_options::overwrite_existing, ec);
    return ec ? std::string() : " (screenshot: " + kept.string() + ")";
  }
  // The pointer away from the menu, onto the background (0-based cell 1, 21).
  void PointerAside() {
    std::string cmd =
        "xdotool mousemove --window " + window_ + " " + std::to_string(1 * 9 + 4) + " " + std::to_string(21 * 16 + 8);
    ASSERT_EQ(RunTool(cmd), 0) << cmd;
  }
  ::testing::AssertionResult ReachMainMenu() {
    PointerAside();
    return WaitMessage("Gewünschten Menüpunkt bitte mit Maus oder Tastatur auswählen.", 30s);
  }
  // In the file dialog the menu opened: CAFE.WFK into a typed quiz, German to foreign.
  void QuizCafeFromTheFileDialog() {
    ASSERT_TRUE(WaitMessage("Tippe einen Dateinamen ein oder breche mit der [ESC]-Taste ab."));
    Type("cafe");
    Key("Return");
    ASSERT_TRUE(WaitMessage("Wähle die gewünschte Abfrage-Richtung mit Maus oder Tastatur aus."));
    Key("1");
    ASSERT_TRUE(WaitMessage("Wähle eine Abfrage-Option mit Maus oder Tastatur aus."));
    Key("2");
  }
  // From the main menu to the first entry of CAFE.WFK in the editor, its remark lines kept.
  void EditCafe() {
    Key("1");
    ASSERT_TRUE(WaitMessage("Tippe einen Dateinamen ein oder breche mit der [ESC]-Taste ab."));
    Type("cafe");
    Key("Return");
    ASSERT_TRUE(WaitShows(26, 7, " INFORMATIONEN ZUR VOKABELDATEI ", 112));
    Key("Return Return");  // the two remark lines as they are
    ASSERT_TRUE(WaitShows(5, 9, "Französische Vokabel:"));
  }
  // Exit status of the program, once it has ended within the timeout; -1 otherwise.
  int WaitExit(std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }

  ScratchDir dir_;
  Xvfb x_;
  Cp437Glyphs glyphs_;
  std::string shot_path_;
  Shot shot_;
  pid_t pid_ = -1;
  std::string window_;
};

TEST(WindowWithoutDisplay, EndsWithAGermanMessageAndCode2) {
  std::string out = Output("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=/nonexistent " +
                           std::string(WFALK_BINARY) + " --fenster 2>&1 </dev/null; echo \"rc=$?\"");
  EXPECT_NE(out.find("Das Fenster kann nicht ge\xC3\xB6"
                     "ffnet werden"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
}

const std::string kLesson =
    Cp("Französische Vokabeln.\r\nWortfalke 4.0 - Vokabeldatei\r\n\r\nLektion 2\r\nIm Café\r\n"
       "la crème du café■die Kaffeesahne\r\n");

TEST_F(WindowE2ETest, FromTheMainMenuIntoATypedQuizWithAnAccentAndBack) {
  WriteFileBytes("CAFE.WFK", kLesson);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReachMainMenu());
  // The home screen at chosen pixels: the ░ background, the logo's █, the menu panel.
  EXPECT_TRUE(CellShows(2, 24, 0xB0, 112));
  EXPECT_EQ(shot_.At(1 * 9 + 8, 23 * 16), Rgb(7));  // the ninth column of ░ stays blank
  EXPECT_TRUE(Shows(5, 13, "Vokabeln editieren", 112));
  EXPECT_TRUE(Shows(39, 13, "│", 112));

  Click(10, 14);  // "Vokabeln abfragen (2)" with the mouse
  ASSERT_NO_FATAL_FAILURE(QuizCafeFromTheFileDialog());
  ASSERT_TRUE(WaitShows(32, 6, " ABFRAGE - CAFE.WFK "));
  // The quiz window's frame in double lines, as the VGA draws them, not in the single ones.
  EXPECT_TRUE(Shows(3, 6, "╔"));  // under the pointer, in its colours
  EXPECT_TRUE(Shows(4, 6, "═", 112));
  EXPECT_TRUE(Shows(77, 6, "╗", 112));
  EXPECT_TRUE(Shows(3, 7, "║", 112));
  EXPECT_FALSE(CellShows(3, 6, 0xDA)) << "╔ drawn as ┌";
  EXPECT_FALSE(CellShows(3, 7, 0xB3)) << "║ drawn as │";
  ASSERT_TRUE(WaitShows(5, 21, "Es wird 1 Vokabel abgefragt.") || Shows(5, 21, "Es werden 1 Vokabeln abgefragt."));
  ASSERT_TRUE(WaitShows(27, 9, "die Kaffeesahne"));
  // Shift-F1 reaches the program: the answer slides in on the top rows until a key is pressed.
  Key("shift+F1");
  ASSERT_TRUE(WaitRow(1, "la crème du café", 112));
  ASSERT_TRUE(WaitRow(2, "die Kaffeesahne", 112));
  std::this_thread::sleep_for(300ms);  // the second line has come to rest: the key now answers the display
  Key("space");
  ASSERT_TRUE(WaitShows(1, 1, "░░░░", 112));
  // è and é typed directly, as a French layout or a compose key gives them.
  Type("la crème du café");
  ASSERT_TRUE(WaitShows(27, 11, "la crème du café"));
  EXPECT_TRUE(CellShows(32, 11, 0x8A));  // è as the VGA draws it
  Key("Return");
  ASSERT_TRUE(WaitShows(25, 2, " ABFRAGE-BEWERTUNG/STATISTIK ", -1, 30s));
  Key("space");
  // Back home, and the main menu answers again.
  PointerAside();
  ASSERT_TRUE(WaitMessage("Gewünschten Menüpunkt bitte mit Maus oder Tastatur auswählen.", 30s));
  EXPECT_TRUE(CellShows(2, 24, 0xB0, 112));
  Key("Escape");
  ASSERT_TRUE(WaitShows(27, 21, "Wirklich beenden? (j/n)", 112));
  Key("j");
  EXPECT_EQ(WaitExit(10s), 1);
}

// Alt+Enter on a 1280 x 1024 screen: the picture fills the width (at 1x it took 56 % of it), in the
// middle of the screen, and a click still lands on the cell under the pointer.
TEST_F(WindowE2ETest, FullScreenFillsTheScreenAndClicksFollow) {
  // Full screen is the window manager's to grant, as on a desktop.
  ASSERT_TRUE(OnPath("openbox")) << "openbox is missing";
  pid_t wm = fork();
  if (wm == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  struct WmStop {
    pid_t pid;
    ~WmStop() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } wm_stop{wm};
  bool managed = false;
  for (int i = 0; i < 100 && !managed; ++i) {
    managed = RunTool("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'", 5) == 0;
    if (!managed) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(managed) << "the window manager did not come up";
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReachMainMenu());
  Key("alt+Return");
  // The frame: 1280 x 711 from row 156 on, the rest black.
  auto filled = [&] {
    if (!TakeShot(window_, shot_path_, shot_) || shot_.w != 1280 || shot_.h != 1024) return false;
    bool edges = false, border_black = true;
    for (int y = 160; y < 860; ++y) edges |= shot_.At(1, y) != 0 && shot_.At(1278, y) != 0;
    for (int x = 0; x < 1280; x += 7) border_black &= shot_.At(x, 100) == 0 && shot_.At(x, 900) == 0;
    return edges && border_black;
  };
  bool done = false;
  for (int i = 0; i < 100 && !done; ++i) {
    done = filled();
    if (!done) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(done) << "full screen does not fill 1280 x 1024" << KeepShot();
  // "Vokabeln abfragen (2)" on 0-based row 14, clicked where it now stands.
  std::string cmd = "xdotool mousemove --window " + window_ + " " + std::to_string(10 * 1280 / 80 + 8) + " " +
                    std::to_string(156 + 14 * 711 / 25 + 14) + " sleep 0.1 click 1";
  ASSERT_EQ(RunTool(cmd), 0) << cmd;
  Key("alt+Return");  // back to the window, where the screenshots read cells at 1x
  bool back = false;
  for (int i = 0; i < 100 && !back; ++i) {
    back = TakeShot(window_, shot_path_, shot_) && shot_.w == 720;
    if (!back) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(back);
  ASSERT_TRUE(WaitMessage("Tippe einen Dateinamen ein oder breche mit der [ESC]-Taste ab.") ||
              RowShows(25, "Beispiel-Lektionen liegen in ", 7))
      << "the click on entry 2 did not reach it";
  Key("Escape");
}

// Started from the desktop (no terminal to lend), entry 5 opens a terminal window running the
// user's shell in the lesson folder; the program waits, and "exit" there brings it back.
TEST_F(WindowE2ETest, EntryFiveOpensTheDesktopTerminalInTheLessonFolder) {
  ASSERT_TRUE(OnPath("xterm")) << "xterm is missing";
  // The environment the program starts with, given back to the scenarios after this one.
  struct SavedEnv {
    std::vector<std::pair<std::string, std::optional<std::string>>> vars;
    explicit SavedEnv(std::initializer_list<const char*> names) {
      for (const char* n : names) {
        const char* v = getenv(n);
        vars.emplace_back(n, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
      }
    }
    ~SavedEnv() {
      for (const auto& [n, v] : vars) v ? setenv(n.c_str(), v->c_str(), 1) : unsetenv(n.c_str());
    }
  } saved{"TERMINAL", "SHELL", "COMSPEC"};
  setenv("TERMINAL", "xterm", 1);
  setenv("SHELL", "/bin/sh", 1);
  unsetenv("COMSPEC");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReachMainMenu());
  Key("5");
  std::string term;
  for (int i = 0; i < 100 && term.empty(); ++i) {
    term = Output(Limited("xdotool search --onlyvisible --class '^xterm$'", 5) + " 2>/dev/null | head -1");
    while (!term.empty() && term.back() == '\n') term.pop_back();
    if (term.empty()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(term.empty()) << "no terminal window came up";
  ASSERT_TRUE(WaitShows(1, 3, "Bitte tippe EXIT ein, um zum Vokabeltrainer"));
  bool focused = false;
  for (int tries = 0; tries < 5 && !focused; ++tries) focused = RunTool("xdotool windowfocus --sync " + term, 5) == 0;
  ASSERT_TRUE(focused);
  ASSERT_EQ(RunTool("xdotool type --delay 20 'pwd > shell-was-here.txt'"), 0);
  ASSERT_EQ(RunTool("xdotool key Return"), 0);
  ASSERT_EQ(RunTool("xdotool type --delay 20 'exit'"), 0);
  ASSERT_EQ(RunTool("xdotool key Return"), 0);
  // The terminal has closed: the program's window takes the keys again.
  for (int i = 0; i < 100 && RunTool("xdotool getwindowname " + term + " >/dev/null 2>&1", 5) == 0; ++i) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_EQ(RunTool("xdotool windowfocus --sync " + window_, 5), 0);
  ASSERT_TRUE(ReachMainMenu());
  EXPECT_EQ(ReadFileBytes("shell-was-here.txt").value_or(""), fs::canonical(dir_.path()).string() + "\n");
  Key("Escape");
  ASSERT_TRUE(WaitShows(27, 21, "Wirklich beenden? (j/n)", 112));
  Key("j");
  EXPECT_EQ(WaitExit(10s), 1);
}

TEST_F(WindowE2ETest, ClosingTheWindowInTheEditorSavesTheLessonThenAsksInTheQuitBox) {
  WriteFileBytes("CAFE.WFK", kLesson);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReachMainMenu());
  ASSERT_NO_FATAL_FAILURE(EditCafe());
  Key("End");
  Type("X");
  ASSERT_TRUE(WaitShows(27, 9, "la crème du caféX"));
  CloseWindow();
  // The editor is left with Esc, which saves; the close goes on to the quit box.
  ASSERT_TRUE(WaitShows(27, 21, "Wirklich beenden? (j/n)", 112));
  auto saved = ReadFileBytes("CAFE.WFK");
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(saved->find(Cp("la crème du caféX■die Kaffeesahne")), std::string::npos) << Printable(*saved);
  EXPECT_TRUE(fs::exists("CAFE.BAK"));
  // A second close ends the program as "j" does.
  CloseWindow();
  EXPECT_EQ(WaitExit(10s), 1);
}

// The X server dies while an entry is being typed: the program saves it, as a close request would,
// and ends promptly, instead of hanging in the X library's exit (or leaking on the way out, which
// the sanitizer build would report in the exit code).
TEST_F(WindowE2ETest, WhenTheDisplayDiesTheEntryBeingTypedIsSavedAndTheProgramEnds) {
  WriteFileBytes("CAFE.WFK", kLesson);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReachMainMenu());
  ASSERT_NO_FATAL_FAILURE(EditCafe());
  Key("End");
  Type("X");
  ASSERT_TRUE(WaitShows(27, 9, "la crème du caféX"));
  x_.Kill();
  EXPECT_EQ(WaitExit(std::chrono::seconds(15 * WFALK_E2E_SLOWDOWN)), 1);
  auto saved = ReadFileBytes("CAFE.WFK");
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(saved->find(Cp("la crème du caféX■die Kaffeesahne")), std::string::npos) << Printable(*saved);
  EXPECT_TRUE(fs::exists("CAFE.BAK"));
  std::string said = ReadFileBytes((dir_.path() / "wfalk-stderr.txt").string()).value_or("");
  EXPECT_NE(said.find("Die Verbindung zum Bildschirm ist abgebrochen"), std::string::npos) << said;
}

// An accent clicked on the palette is part of the text, not only of the screen: the editor saves
// it and the quiz judges it. The palette empties the keyboard buffer once the pointer has blinked,
// so a key sent at once is swallowed; the ending key is repeated until it arrives.
TEST_F(WindowE2ETest, AnAccentClickedOnThePaletteIsSavedByTheEditor) {
  WriteFileBytes("CAFE.WFK", kLesson);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReachMainMenu());
  ASSERT_NO_FATAL_FAILURE(EditCafe());
  Key("End");
  Click(21, 13);  // é, the fourth button
  ASSERT_TRUE(WaitShows(27, 9, "la crème du caféé"));
  const std::string translate = " Gib die deutsche Übersetzung dafür ein. ([ESC]=Speichern/[STRG-F10]=Löschen)";
  ASSERT_TRUE(KeyUntil("Escape", [&] { return RowShows(25, translate, 7); }));
  Click(26, 13);  // è
  ASSERT_TRUE(WaitShows(27, 11, "die Kaffeesahneè"));
  PointerAside();
  ASSERT_TRUE(KeyUntil(
      "Escape", [&] { return RowShows(25, "Gewünschten Menüpunkt bitte mit Maus oder Tastatur auswählen.", 7); }));
  auto saved = ReadFileBytes("CAFE.WFK");
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(saved->find(Cp("la crème du caféé■die Kaffeesahneè")), std::string::npos) << Printable(*saved);
}

// The window prints through the same printer port as the terminal: the list of a lesson as a PDF
// named after the printout, and the printout's own message when all of it was written.
TEST_F(WindowE2ETest, TheListPrintedToAPdfCarriesItsTitle) {
  WriteFileBytes("CAFE.WFK", kLesson);
  ASSERT_NO_FATAL_FAILURE(Start({"Liste.pdf"}));
  ASSERT_TRUE(ReachMainMenu());
  Key("3");
  ASSERT_TRUE(WaitMessage("Tippe einen Dateinamen ein oder breche mit der [ESC]-Taste ab."));
  Type("cafe");
  Key("Return");
  ASSERT_TRUE(WaitMessage("Schalte Deinen Drucker ein und versorge ihn mit Papier."));
  Key("x");
  ASSERT_TRUE(WaitMessage("Daten vollständig an den Drucker geschickt. Weiterarbeiten möglich.", 30s));
  std::string info = Output(Limited("pdfinfo " + (dir_.path() / "Liste.pdf").string()) + " 2>&1");
  std::size_t title = info.find("Title:");
  ASSERT_NE(title, std::string::npos) << info;
  EXPECT_EQ(Trim(info.substr(title + 6, info.find('\n', title) - title - 6)), "Vokabelliste CAFE.WFK") << info;
  std::string text = Output(Limited("pdftotext " + (dir_.path() / "Liste.pdf").string() + " -") + " 2>&1");
  EXPECT_NE(text.find("la crème du café"), std::string::npos) << text;
}

TEST_F(WindowE2ETest, AnAnswerWithAccentsClickedOnThePaletteIsJudgedRight) {
  WriteFileBytes("CAFE.WFK", kLesson);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ReachMainMenu());
  Key("2");
  ASSERT_NO_FATAL_FAILURE(QuizCafeFromTheFileDialog());
  ASSERT_TRUE(WaitShows(27, 9, "die Kaffeesahne"));
  Type("la cr");
  ASSERT_TRUE(WaitShows(27, 11, "la cr "));
  Click(26, 13);  // è
  ASSERT_TRUE(WaitShows(27, 11, "la crè "));
  std::this_thread::sleep_for(600ms);  // the pointer's blinks are over: typing counts again
  Type("me du caf");
  ASSERT_TRUE(WaitShows(27, 11, "la crème du caf "));
  Click(21, 13);  // é
  ASSERT_TRUE(WaitShows(27, 11, "la crème du café "));
  // Until the field is left: the judgement clears the message line.
  ASSERT_TRUE(KeyUntil("Return", [&] { return !RowShows(25, "Übersetze die Vokabel", 7); }));
  ASSERT_TRUE(WaitShows(25, 2, " ABFRAGE-BEWERTUNG/STATISTIK ", -1, 30s));
  EXPECT_TRUE(RowShows(5, "1 Vokabel(n) hast Du richtig übersetzt.", -1)) << KeepShot();
}

}  // namespace
