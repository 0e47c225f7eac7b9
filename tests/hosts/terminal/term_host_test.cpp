// SPDX-License-Identifier: GPL-3.0-or-later
// The real terminal host on a pseudo-terminal: hang-ups in every kind of wait, the pointer, the
// too-small notice, sequences split across a busy moment, working loops that poll, idle loops that
// sleep until input or their moment, and 8-bit locales.
#include "hosts/terminal/term_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// In the child: the end of a pipe on which the parent says when to go on.
int g_go_fd = -1;

// Blocks the child until the parent calls Go(), without touching the terminal.
void WaitForParent() {
  char c;
  while (read(g_go_fd, &c, 1) < 0 && errno == EINTR) {
  }
}

// Runs body with a TermHost on a fresh pseudo-terminal in a child process. The terminal is not
// the child's controlling terminal, so no hang-up signal ever comes from it.
class HostOnPty {
 public:
  explicit HostOnPty(const std::function<void(TermHost&)>& body, int cols = 80, int rows = 25) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    winsize ws{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
    ioctl(master_, TIOCSWINSZ, &ws);
    int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0 || pipe(go_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(slave, 0);
      dup2(slave, 1);
      close(slave);
      close(master_);
      close(go_[1]);
      g_go_fd = go_[0];
      setenv("TERM", "xterm", 1);
      TermHost host;
      if (!host.HasTerminal()) _exit(3);
      body(host);
      _exit(2);
    }
    close(slave);
    close(go_[0]);
  }
  ~HostOnPty() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (go_[1] >= 0) close(go_[1]);
  }
  void Go() {
    ssize_t w = write(go_[1], "g", 1);
    (void)w;
  }
  bool started() const { return pid_ > 0; }
  const std::string& output() const { return output_; }
  // Reads what the child writes until text has come; false after 10 s.
  bool WaitFor(const std::string& text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      pollfd pfd{master_, POLLIN, 0};
      if (poll(&pfd, 1, 100) > 0) {
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) output_.append(buf, static_cast<std::size_t>(n));
      }
    }
    return true;
  }
  void Send(const std::string& bytes) {
    ssize_t w = write(master_, bytes.data(), bytes.size());
    (void)w;
  }
  void HangUp() {
    close(master_);
    master_ = -1;
  }
  // The child's wait status, or -1 when it is still running after 5 s.
  int Wait() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ended_ = true;
    return status;
  }

 private:
  int master_ = -1;
  int go_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string output_;
};

void Say(const char* text) {
  ssize_t w = write(1, text, std::strlen(text));
  (void)w;
}

TEST(TermHostTest, TerminalThatHangsUpEndsTheProgramInEveryKindOfWait) {
  struct Case {
    const char* what;
    bool take_screen;  // draw first, so that the host takes the terminal
    std::function<void(TermHost&)> wait;
  };
  const Case cases[] = {
      {"waiting for a key", false, [](TermHost& h) { h.ReadKey(); }},
      {"polling the keyboard", false,
       [](TermHost& h) {
         for (;;) h.KeyWaiting();
       }},
      {"polling the mouse", false,
       [](TermHost& h) {
         for (;;) h.MouseRead();
       }},
      {"in a long delay", false, [](TermHost& h) { h.Delay(20000); }},
      {"with the screen taken", true, [](TermHost& h) { h.ReadKey(); }},
  };
  for (const Case& c : cases) {
    HostOnPty pty([&](TermHost& h) {
      if (c.take_screen) Screen.cells[0][0].ch = 'x';
      Say("@");
      c.wait(h);
    });
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.WaitFor("@")) << c.what;
    if (c.take_screen) {
      ASSERT_TRUE(pty.WaitFor("\x1b[?1049h")) << c.what;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.HangUp();
    int status = pty.Wait();
    EXPECT_NE(status, -1) << c.what << ": still running 5 s after the hang-up";
    if (status != -1) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << c.what << ": " << status;
    }
  }
}

// A loop that works between its looks at the keyboard (a printout announcing every entry) is not
// idle, however long its steps take: no step may wait for input. Stalled, 20 steps took 19 s.
TEST(TermHostTest, ALoopThatWorksBetweenItsPollsNeverWaitsForInput) {
  char scratch[] = "/tmp/wfalk-idle-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const std::string printout = std::string(scratch) + "/druck.prn";
  struct Case {
    const char* what;
    std::function<void(TermHost&, int)> step;
  };
  // Each step changes a cell: a new letter for every round along the row.
  auto draw = [](int i) { Screen.cells[24][i % 80].ch = static_cast<std::uint8_t>('A' + i / 80 % 26); };
  const Case cases[] = {
      {"drawing each step", [&](TermHost&, int i) { draw(i); }},
      {"printing each step", [](TermHost& h, int) { h.Printer().Write("Vokabel\r\n"); }},
      // A readiness check awaiting a print server: nothing to see, a while between polls.
      {"working unseen for a while each step",
       [](TermHost&, int) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }},
      // An effect after its pause: a line redrawn letter by letter, most letters unchanged,
      // the keyboard looked at before each.
      {"pausing, then polling a line long with little new",
       [&](TermHost& h, int i) {
         h.Delay(1);
         for (int col = 0; col < 80; ++col) {
           if (col == 79) draw(i);
           h.KeyWaiting();
         }
       }},
      // A drain of typed keys, then the next step drawn.
      {"polling a few times in a row before each drawing",
       [&](TermHost& h, int i) {
         h.KeyWaiting();
         h.KeyWaiting();
         draw(i);
       }},
      {"mouse and keys polled between drawings",
       [&](TermHost& h, int i) {
         h.MouseRead();
         draw(i);
       }},
  };
  for (const Case& c : cases) {
    HostOnPty pty([&](TermHost& h) {
      Screen.cells[0][0].ch = 'x';
      h.KeyWaiting();  // takes the terminal
      if (!h.Printer().Open(printout)) _exit(4);
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < 200; ++i) {
        c.step(h, i);
        h.KeyWaiting();
      }
      h.Printer().Close();
      auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      char text[32];
      std::snprintf(text, sizeof text, "<took %lld>", static_cast<long long>(took.count()));
      Say(text);
      h.ReadKey();
    });
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.WaitFor("<took ")) << c.what;
    ASSERT_TRUE(pty.WaitFor(">")) << c.what;
    std::size_t at = pty.output().find("<took ") + 6;
    EXPECT_LT(std::stoll(pty.output().substr(at)), 5000) << c.what << ": some steps waited for input";
  }
  std::remove(printout.c_str());
  rmdir(scratch);
}

// A menu loop that named its next moment: it polls a few times, sleeps until then, and then
// sleeps again until a key comes, without waking in between.
TEST(TermHostTest, AnIdleLoopSleepsUntilItsDueMomentOrInputAndNoLonger) {
  HostOnPty pty([](TermHost& h) {
    Screen.cells[0][0].ch = 'x';
    h.KeyWaiting();  // takes the terminal
    auto start = std::chrono::steady_clock::now();
    h.DueIn(300);  // as the clock names its next minute
    int passes = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300)) {
      h.MouseRead();
      h.KeyWaiting();
      ++passes;
    }
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    int until_key = 1;
    while (!h.KeyWaiting()) ++until_key;
    char text[64];
    std::snprintf(text, sizeof text, "<due %d %lld key %d>", passes, static_cast<long long>(took.count()), until_key);
    Say(text);
    h.ReadKey();
  });
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.WaitFor("\x1b[?1049h"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the moment, and a while more
  pty.Send("k");
  ASSERT_TRUE(pty.WaitFor("<due ")) << "the loop never woke at its due moment";
  ASSERT_TRUE(pty.WaitFor(">"));
  int passes = 0, until_key = 0;
  long long took = 0;
  ASSERT_EQ(std::sscanf(pty.output().c_str() + pty.output().find("<due "), "<due %d %lld key %d>", &passes, &took,
                        &until_key),
            3);
  EXPECT_LE(passes, IdleWatch::kIdlePolls) << "polled on instead of sleeping until the moment";
  EXPECT_LT(took, 1000) << "slept past the moment it named";
  EXPECT_EQ(until_key, 1) << "woke up while nothing was due and nothing typed";
}

TEST(TermHostTest, PointerMovesWithinOneCellDoNotWakeTheLoop) {
  HostOnPty pty([](TermHost& h) {
    Screen.cells[0][0].ch = 'x';
    h.KeyWaiting();  // takes the terminal
    Say("@");
    int passes = 0;
    for (;;) {
      h.MouseRead();
      if (h.KeyWaiting()) break;
      ++passes;
    }
    char text[32];
    std::snprintf(text, sizeof text, "<passes %d>", passes);
    Say(text);
    h.ReadKey();
  });
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.WaitFor("@"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int reports = 20;
  for (int i = 0; i < reports; ++i) {
    pty.Send("\x1b[<35;10;5M");  // the same cell every time
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pty.Send("k");
  ASSERT_TRUE(pty.WaitFor("<passes "));
  ASSERT_TRUE(pty.WaitFor(">"));
  int passes = std::stoi(pty.output().substr(pty.output().find("<passes ") + 8));
  // The first report moves the pointer and counts as input; the others bring nothing new.
  EXPECT_LE(passes, 2 * IdleWatch::kIdlePolls) << "reports within one cell woke the loop";
}

TEST(TermHostTest, AKeyThatAMouseReadTookInIsNeverSleptOn) {
  HostOnPty pty([](TermHost& h) {
    Screen.cells[0][0].ch = 'x';
    h.KeyWaiting();  // takes the terminal
    // One poll short of idle, then a key typed just before the mouse read of the next pass.
    for (int i = 1; i < IdleWatch::kIdlePolls - 1; ++i) h.KeyWaiting();
    char key = 'k';
    if (ioctl(0, TIOCSTI, &key) != 0) {
      Say("<no TIOCSTI>");
      h.ReadKey();
      return;
    }
    h.MouseRead();
    Say("<mouse read returned>");
    h.ReadKey();
  });
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.WaitFor("<")) << "the mouse read slept with a key waiting";
  if (pty.output().find("<no TIOCSTI>") != std::string::npos) GTEST_SKIP() << "this kernel refuses TIOCSTI";
  EXPECT_TRUE(pty.WaitFor("<mouse read returned>"));
}

TEST(TermHostTest, PointerFollowsTheMouseWhileTheProgramWaits) {
  HostOnPty pty([](TermHost& h) {
    Screen.cells[0][0].ch = 'x';
    h.SetPointerLevel(0);
    h.Delay(10000);
    Say("#");
    h.ReadKey();
  });
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.WaitFor("\x1b[?1049h"));
  pty.Send("\x1b[<35;10;5M");  // to screen column 10, row 5
  EXPECT_TRUE(pty.WaitFor("\x1b[5;10H")) << "the pointer was never drawn at its new cell";
  EXPECT_EQ(pty.output().find('#'), std::string::npos) << "drawn only after the delay";
}

TEST(TermHostTest, TooSmallTerminalShowsTheNoticeAndInputOnItDoesNothing) {
  HostOnPty pty(
      [](TermHost& h) {
        Screen.cells[0][0].ch = 'x';
        h.KeyWaiting();  // takes the terminal, asks for 80 x 25 in vain, shows the notice
        Say("@");
        bool clicked = false, typed = false;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        h.DueIn(600);  // a loop that ends at a moment says so, as the clock does, or it sleeps on
        while (std::chrono::steady_clock::now() < until) {
          MouseSample m = h.MouseRead();
          clicked = clicked || m.left || m.middle || m.right;
          typed = typed || h.KeyWaiting();
        }
        Say(clicked ? "<clicked>" : typed ? "<typed>" : "<nothing>");
        h.ReadKey();
      },
      40, 10);
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.WaitFor("@"));
  EXPECT_NE(pty.output().find("\x1b[8;25;80t"), std::string::npos) << "asks for the size";
  EXPECT_NE(pty.output().find("Bitte das Terminal"), std::string::npos);
  pty.Send("\x1b[<0;3;1Mk");  // a press held down, then a key
  ASSERT_TRUE(pty.WaitFor("<"));
  EXPECT_TRUE(pty.WaitFor("<nothing>"));
}

TEST(TermHostTest, SequenceSplitAcrossABusyMomentIsStillOneKey) {
  // The host reads the first half of an arrow, is then busy for 200 ms without reading, and
  // finds the second half waiting: an arrow, not Esc and a typed "A".
  HostOnPty pty([](TermHost& h) {
    Screen.cells[0][0].ch = 'x';
    h.KeyWaiting();  // takes the terminal: raw mode
    Say("@");
    WaitForParent();  // the first half is on its way
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A step of the program reads it, and the poll right after finds nothing more. (A poll of an
    // idle loop would wait there and rightly see the silence that ends a lone Esc.)
    h.Delay(1);
    h.KeyWaiting();
    Say("@");
    WaitForParent();  // the second half is on its way
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    char text[16];
    int a = h.ReadKey();
    int b = h.KeyWaiting() ? h.ReadKey() : -1;
    std::snprintf(text, sizeof text, "<%d,%d>", a, b);
    Say(text);
    h.ReadKey();
  });
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.WaitFor("\x1b[?1049h"));
  ASSERT_TRUE(pty.WaitFor("@"));
  pty.Send("\x1b[");
  pty.Go();
  ASSERT_TRUE(pty.WaitFor("@@"));
  pty.Send("A");
  pty.Go();
  EXPECT_TRUE(pty.WaitFor("<0,72>")) << pty.output();
}

// A terminal in a Latin-1 locale: text in Latin-1, box lines in the DEC line-drawing set, and
// typed Latin-1 bytes as their characters. The locale is compiled for the test.
TEST(TermHostTest, EightBitLocaleIsWrittenAndReadInItsCharacterSet) {
  char dir[] = "/tmp/wfalk-locale-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string command = std::string("localedef -i de_DE -f ISO-8859-1 ") + dir + "/de_DE.ISO-8859-1 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::system((std::string("rm -rf ") + dir).c_str());
    GTEST_SKIP() << "localedef cannot compile a Latin-1 locale here";
  }
  const char* old_all = std::getenv("LC_ALL");
  std::string saved_all = old_all != nullptr ? old_all : "";
  setenv("LOCPATH", dir, 1);
  setenv("LC_ALL", "de_DE.ISO-8859-1", 1);
  {
    HostOnPty pty([](TermHost& h) {
      Screen.cells[0][0].ch = 0x94;  // ö
      Screen.cells[0][1].ch = 218;  // ┌
      Screen.cells[0][2].ch = 'x';
      h.KeyWaiting();
      Say("@");
      char text[16];
      std::snprintf(text, sizeof text, "<%d>", h.ReadKey());
      Say(text);
      h.ReadKey();
    });
    unsetenv("LOCPATH");
    if (old_all != nullptr)
      setenv("LC_ALL", saved_all.c_str(), 1);
    else
      unsetenv("LC_ALL");
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.WaitFor("@"));
    const std::string& out = pty.output();
    EXPECT_NE(out.find("\xF6\x1b(0l\x1b(Bx"), std::string::npos) << out;
    EXPECT_EQ(out.find("\xC3\xB6"), std::string::npos) << "UTF-8 written to a Latin-1 terminal";
    pty.Send("\xF6");
    EXPECT_TRUE(pty.WaitFor("<148>")) << pty.output();
  }
  std::system((std::string("rm -rf ") + dir).c_str());
}

}  // namespace
