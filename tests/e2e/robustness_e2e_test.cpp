// SPDX-License-Identifier: GPL-3.0-or-later
// Robustness of the real binary in an emulated xterm: a storm of random keys and mouse events,
// a lesson open in the editor when the program is ended by a signal, and a disk that fills up
// while a lesson is saved.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "support/files.h"
#include "support/strings.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
namespace fs = std::filesystem;

const std::string kSample = "E5SCHULE.WFK";
const std::string kWriteError = "Fehler beim Schreiben auf Diskette/Festplatte.";
const std::string kRemoveCause = "Behebe den Fehler und drücke danach eine Taste.";

void CopySampleLessons(const std::string& to) {
  for (const fs::path& lesson : SampleLessons())
    fs::copy_file(lesson, fs::path(to) / lesson.filename(), fs::copy_options::overwrite_existing);
}

// Control bytes made readable for failure messages.
std::string Visible(std::string_view bytes) {
  std::string s;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0x1b)
      s += "ESC";
    else if (b < 0x20 || b == 0x7f)
      s += Cat("^", std::to_string(b));
    else
      s += c;
  }
  return s;
}

// A program ended by a signal either dies of it or exits after giving the terminal back.
::testing::AssertionResult EndedBy(const ExitStatus& status, int sig) {
  if (status.signalled && status.signal != sig) return ::testing::AssertionFailure() << Describe(status);
  return ::testing::AssertionSuccess();
}

// ------------------------------------------------------------------ the storm

// Random input as a user might produce it by hammering on keyboard and mouse: printable keys
// (some of them umlauts), now and then a menu choice or a lesson's name, Enter, Tab, Backspace,
// Esc, cursor and editing keys, function keys with modifiers, mouse moves, clicks and drags
// anywhere on the 80x25 screen. Left out are what
// would end the program or leave the directory: j and J (the quit box's yes), Alt-F3 (whose scan
// code the quit box reads as j), a click on the j of the quit box, and the slash (a directory in
// the file dialog). Left out too are the keys that start the information sequence in the menu
// (?, i, I, and F5, PgUp and Alt-F2 by their scan codes): it lets no key act for twelve seconds,
// and a storm that kept starting it would hardly ever leave the menu.
class Storm {
 public:
  explicit Storm(unsigned seed) : rng_(seed) {}

  std::string Event() {
    int kind = Below(100);
    if (kind < 4) return Word();
    if (kind < 38) return Printable();
    if (kind < 46) return Pick<std::string>({"\r", "\t", "\x7f"});
    if (kind < 54) return std::string(key::kEsc);
    if (kind < 68) return Editing();
    if (kind < 76) {
      int n = 1 + Below(12), modifier = Pick<int>({1, 1, key::kShift, key::kAlt, key::kCtrl});
      if (n == 3 && modifier == key::kAlt) modifier = key::kCtrl;  // scan code 106, a j to the quit box
      if (n == 2 && modifier == key::kAlt) modifier = key::kCtrl;  // scan code 105, an i to the menu
      if (n == 5 && modifier == 1) modifier = key::kShift;  // scan code 63, a ? to the menu
      return key::F(n, modifier);
    }
    return Mouse();
  }

 private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  template <class T>
  T Pick(std::initializer_list<T> items) {
    return *(items.begin() + Below(static_cast<int>(items.size())));
  }

  // What a user types most: a menu choice, an answer to a box, a lesson's name.
  std::string Word() {
    return Pick<std::string>({"1", "2", "3", "4", "5", "6", "n", "N", "E5SCHULE\r", "F6ESSEN\r", "NEU\r", "f7stadt\r"});
  }

  std::string Printable() {
    if (Below(10) == 0) return Pick<std::string>({"ä", "ö", "ü", "Ä", "ß", "é", "à", "ç", "ô"});
    for (;;) {
      char c = static_cast<char>(0x20 + Below(0x7f - 0x20));
      if (c != '/' && c != 'j' && c != 'J' && c != '?' && c != 'i' && c != 'I') return std::string(1, c);
    }
  }

  std::string Editing() {
    if (Below(8) == 0) {  // a cursor key with Shift, Alt or Ctrl
      return "\x1b[1;" + std::to_string(Pick<int>({key::kShift, key::kAlt, key::kCtrl})) +
             Pick<char>({'A', 'B', 'C', 'D', 'H', 'F'});
    }
    return std::string(Pick<std::string_view>({key::kUp, key::kDown, key::kLeft, key::kRight, key::kHome, key::kEnd,
                                               key::kPgDn, key::kIns, key::kDel, key::kShiftTab}));
  }

  // Reports as a terminal sends them: a button goes down, may be dragged, and comes up again.
  // Half of them go where the screens have something to click.
  std::string Mouse() {
    static constexpr int kSpots[][2] = {
        {10, 13}, {10, 15}, {10, 17}, {50, 13}, {50, 15}, {50, 17},  // the main menu's entries
        {5, 2},   {14, 2},  {23, 2},  {32, 2},  {41, 2},  {50, 2},  // names in the file listing
        {25, 17}, {6, 6},   {48, 21},  // close boxes, the n of the quit box
        {30, 13}, {30, 15},  // the language choice
        {20, 4},  {20, 6},  {20, 8},  {40, 9},  {40, 11}, {40, 13},  // direction and option menus
        {7, 14},  {12, 14}, {22, 14}, {72, 14},  // accent buttons
        {30, 9},  {30, 11}, {30, 21},  // input fields
    };
    int col = 1 + Below(80), row = 1 + Below(25);
    if (Below(2) == 0) {
      const auto& spot = kSpots[Below(static_cast<int>(std::size(kSpots)))];
      col = spot[0];
      row = spot[1];
    }
    if (col == 46 && row == 21) col = 47;  // never the j of the quit box
    auto report = [&](int code, char end) {
      return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col) + ";" + std::to_string(row) + end;
    };
    if (held_ >= 0) {
      int b = held_;
      if (Below(3) == 0) return report(32 + b, 'M');  // a drag step
      held_ = -1;
      return report(b, 'm');
    }
    int button = Pick<int>({0, 0, 0, 0, 0, 0, 0, 1, 2, 2});
    int kind = Below(20);
    if (kind < 13) return report(35, 'M');  // a move
    if (kind < 18) return report(button, 'M') + report(button, 'm');  // a click
    held_ = button;  // pressed and held
    return report(button, 'M');
  }

 public:
  // Lets go of a button still held at the end.
  std::string Release() {
    if (held_ < 0) return {};
    std::string r = "\x1b[<" + std::to_string(held_) + ";1;1m";
    held_ = -1;
    return r;
  }

 private:
  int held_ = -1;
  std::mt19937 rng_;
};

unsigned StormSeed() {
  if (const char* s = std::getenv("WFALK_STORM_SEED")) return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  return 20240613u;
}

bool HomeNow(Terminal& t) {
  return !t.ScreenContains("Wirklich beenden?") && static_cast<bool>(WaitForMainMenu(t, Millis{0}));
}

// Leads the program back to its home screen from wherever the storm left it: Esc leaves every
// screen (n answers the quit box that Esc opens at home; Enter leaves the remark lines, where Esc
// only changes the field), each key after the screen has reacted to the one before.
::testing::AssertionResult ReturnHome(Terminal& t, Clock::duration within) {
  auto deadline = Clock::now() + within;
  std::ostringstream sent;
  while (Clock::now() < deadline && t.Running()) {
    // Keys of the storm may still wait in the program: home counts once nothing more happens.
    if (HomeNow(t)) {
      t.Settle(milliseconds(500));
      if (HomeNow(t)) return ::testing::AssertionSuccess();
    }
    // The menu's panel with another text on the message line: the pointer may stand where the
    // menu writes no help text.
    if (!t.ScreenContains("Wirklich beenden?") && t.Text(4, 13, 20) == " Vokabeln editieren ") {
      t.MouseMove(60, 22);
      if (t.WaitFor([&] { return HomeNow(t); }, milliseconds(300))) continue;
    }
    std::string before = t.ScreenText();
    std::string k = t.ScreenContains("Wirklich beenden?")                     ? "n"
                    : t.Text(26, 7, 32) == " INFORMATIONEN ZUR VOKABELDATEI " ? "\r"
                                                                              : std::string(key::kEsc);
    t.Send(k);
    sent << Visible(k) << ' ';
    t.WaitFor([&] { return t.ScreenText() != before; }, milliseconds(1500));
  }
  return ::testing::AssertionFailure() << "no home screen after the keys " << sent.str() << "\n" << t.Dump();
}

// Chooses a lesson of dir in the file dialog that the menu key opened. The path is typed whole,
// because the storm may have left the program in another directory.
::testing::AssertionResult ChooseLesson(Terminal& t, char menuKey, const std::string& dir, std::string_view name) {
  t.Send(std::string(1, menuKey));
  if (auto r = WaitForFileDialog(t); !r) return r;
  t.Send(std::string(60, '\x7f'));  // the field starts with the current directory
  t.Send(dir + "/" + std::string(name) + "\r");
  return ::testing::AssertionSuccess();
}

// The screens on which the rounds of the storm begin, each reached from the home screen.
struct StormStart {
  const char* name;
  ::testing::AssertionResult (*reach)(Terminal&, const std::string& dir);
};
const StormStart kStormStarts[] = {
    {"the main menu", [](Terminal&, const std::string&) { return ::testing::AssertionSuccess(); }},
    {"the editor with a French lesson",
     [](Terminal& t, const std::string& dir) {
       if (auto r = ChooseLesson(t, '1', dir, "F6ESSEN"); !r) return r;
       if (auto r = t.WaitForText(26, 7, " INFORMATIONEN ZUR VOKABELDATEI "); !r) return r;
       if (auto r = WaitForCursor(t, kAnyColumn, 9); !r) return r;
       t.Send("\r");
       if (auto r = WaitForCursor(t, kAnyColumn, 11); !r) return r;
       t.Send("\r");
       return t.WaitForText(5, 9, "Französische Vokabel:");
     }},
    {"the typed quiz in mixed directions",
     [](Terminal& t, const std::string& dir) {
       if (auto r = ChooseLesson(t, '2', dir, "E6FREIZT"); !r) return r;
       if (auto r = ChooseInQuizMenu(t, '3', '2'); !r) return r;
       return t.WaitForText(5, 11, "Deine Übersetzung   :");
     }},
    {"the flashcards",
     [](Terminal& t, const std::string& dir) {
       if (auto r = ChooseLesson(t, '2', dir, "F5FAMIL"); !r) return r;
       if (auto r = ChooseInQuizMenu(t, '2', '1'); !r) return r;
       return t.WaitForScreen(" Noch ");
     }},
    {"the grammar viewer",
     [](Terminal& t, const std::string&) {
       t.Send("4");
       return t.WaitForText(6, 23, " Seite: 1 ");
     }},
};

TEST(StormE2ETest, TenThousandRandomEventsNeitherCrashNorHang) {
  TempDir root;
  const std::string work = root.File("work");
  fs::create_directory(work);
  Options o;
  o.cwd = work;
  o.args = {work + "/DRUCK.PRN"};  // printouts into a file of the scratch directory
  o.env = {{"COMSPEC", "/bin/true"}, {"SHELL", "/bin/true"}};
  Terminal t(o);
  ASSERT_TRUE(ReachMainMenu(t));

  const unsigned seed = StormSeed();
  Storm storm(seed);
  std::mt19937 chunking(seed ^ 0x5eedu);
  std::deque<std::string> recent;  // the last events, for the failure message
  std::string round;
  auto context = [&] {
    std::ostringstream s;
    s << "seed " << seed << " (set WFALK_STORM_SEED to repeat), round from " << round << ", last events:";
    for (const auto& e : recent) s << " [" << Visible(e) << "]";
    return s.str();
  };
  constexpr int kEvents = 10000;
  constexpr int kRounds = static_cast<int>(std::size(kStormStarts));
  for (int r = 0; r < kRounds; ++r) {
    round = kStormStarts[r].name;
    CopySampleLessons(work);  // every round finds the lessons as shipped
    ASSERT_TRUE(kStormStarts[r].reach(t, work)) << round;
    for (int sent = 0, events = kEvents / kRounds; sent < events;) {
      // Events go in chunks of random size, so that the decoder also meets sequences that follow
      // each other without a pause; an Esc at the end of a chunk arrives as a key of its own.
      int n = std::uniform_int_distribution<int>(1, 12)(chunking);
      std::string chunk;
      for (int i = 0; i < n && sent < events; ++i, ++sent) {
        std::string e = storm.Event();
        chunk += e;
        recent.push_back(e);
        if (recent.size() > 40) recent.pop_front();
      }
      t.Send(chunk);
      t.Settle(milliseconds(4), milliseconds(8));  // a short breath, so that screens get to react
      if (sent % 250 < n) {
        ASSERT_TRUE(t.Running()) << "ended after " << sent << " events: " << context() << "\n" << t.Dump();
      }
    }
    t.Send(storm.Release());
    ASSERT_TRUE(t.Running()) << context() << "\n" << t.Dump();
    // It still answers: back to the home screen.
    ASSERT_TRUE(ReturnHome(t, seconds(60))) << context();
  }

  t.MouseMove(60, 22);
  EXPECT_TRUE(t.WaitUntil([&] { return static_cast<bool>(HomeScreenShown(t, 60, 22)); }, "the complete home screen"))
      << context();
  t.MouseMove(home::kEntryCol[2], home::kEntryRow[2]);
  EXPECT_TRUE(t.WaitUntil([&] { return MessageLine(t) == home::kEntryHelp[2]; }, "the help of entry 2"));

  t.Signal(SIGTERM);
  auto status = t.WaitExit();
  ASSERT_TRUE(status.has_value()) << "still running after SIGTERM\n" << t.Dump();
  EXPECT_TRUE(EndedBy(*status, SIGTERM));
  EXPECT_TRUE(TerminalRestored(t));
  // Nothing was written beside the scratch directory.
  for (const auto& e : fs::directory_iterator(root.path()))
    EXPECT_EQ(e.path().filename(), "work") << "written outside the scratch directory: " << e.path();
}

// ------------------------------------------------------------------ the editor and its file

struct Sample {
  std::string bytes;
  std::vector<std::string> head;  // the five lines before the entries
  std::vector<std::string> entries;  // foreign word, byte 254, translation
};

// Splits a lesson into its lines; false when a line does not end in CR LF.
bool SplitLines(const std::string& bytes, std::vector<std::string>& lines) {
  lines.clear();
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) return false;
    std::string line = bytes.substr(at, end - at);
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    lines.push_back(line);
    at = end + 2;
  }
  return true;
}

Sample LoadSample(const std::string& path) {
  Sample s;
  s.bytes = ReadFileBytes(path).value_or("");
  std::vector<std::string> lines;
  EXPECT_TRUE(SplitLines(s.bytes, lines)) << path;
  EXPECT_GT(lines.size(), 6u) << path;
  s.head.assign(lines.begin(), lines.begin() + std::min<std::size_t>(5, lines.size()));
  if (lines.size() > 5) s.entries.assign(lines.begin() + 5, lines.end());
  return s;
}

std::string SortKey(const std::string& entry) {
  std::string k = entry.substr(0, entry.find('\xFE'));
  if (!k.empty() && k[0] >= 'a' && k[0] <= 'z') k[0] = static_cast<char>(k[0] - 32);
  return k;
}

// A whole version of a lesson as the editor saves it: the given header and remarks, the credit
// line, exactly the given entries, sorted by foreign word, every line ended by CR LF.
::testing::AssertionResult CompleteSave(const std::string& bytes, const Sample& from,
                                        std::vector<std::string> entries) {
  std::vector<std::string> lines;
  if (!SplitLines(bytes, lines)) return ::testing::AssertionFailure() << "a line without CR LF:\n" << Visible(bytes);
  std::vector<std::string> head = {from.head[0], CreditLine(), "", from.head[3], from.head[4]};
  if (lines.size() < 5 || !std::equal(head.begin(), head.end(), lines.begin()))
    return ::testing::AssertionFailure() << "header lines differ:\n" << Visible(bytes);
  std::vector<std::string> got(lines.begin() + 5, lines.end());
  for (std::size_t i = 1; i < got.size(); ++i)
    if (SortKey(got[i]) < SortKey(got[i - 1]))
      return ::testing::AssertionFailure() << "not sorted at \"" << got[i - 1] << "\", \"" << got[i] << "\"";
  std::sort(got.begin(), got.end());
  std::sort(entries.begin(), entries.end());
  if (got != entries)
    return ::testing::AssertionFailure() << got.size() << " entries saved, " << entries.size() << " expected";
  return ::testing::AssertionSuccess();
}

const std::string kAddition = ", Lehranstalt";

// Opens the sample in the editor, passes the remark lines and adds to the first translation;
// the editor then waits in that field with the text typed.
::testing::AssertionResult EditFirstTranslation(Terminal& t, const Sample& s) {
  if (auto r = ReachMainMenu(t); !r) return r;
  t.Send("1");
  if (auto r = WaitForFileDialog(t); !r) return r;
  t.Send(kSample.substr(0, kSample.find('.')) + "\r");
  if (auto r = t.WaitForText(26, 7, " INFORMATIONEN ZUR VOKABELDATEI "); !r) return r;
  // Code page 437 has one byte per character, so the cursor stands behind as many cells.
  if (auto r = WaitForCursor(t, 18 + static_cast<int>(s.head[3].size()), 9); !r) return r;
  t.Send("\r");
  if (auto r = WaitForCursor(t, 18 + static_cast<int>(s.head[4].size()), 11); !r) return r;
  t.Send("\r");
  const std::string& first = s.entries[0];
  std::size_t sep = first.find('\xFE');
  if (auto r = WaitForCursor(t, 27 + static_cast<int>(sep), 9); !r) return r;
  t.Send("\r");
  if (auto r = WaitForCursor(t, 27 + static_cast<int>(first.size() - sep - 1), 11); !r) return r;
  t.Send(kAddition);
  return WaitForCursor(t, 27 + static_cast<int>(first.size() - sep - 1 + kAddition.size()), 11);
}

std::vector<std::string> EditedEntries(const Sample& s) {
  std::vector<std::string> e = s.entries;
  e[0] += kAddition;
  return e;
}

// Two ways to run out of room: a small file system of its own that a filler file fills up
// (writes fail with ENOSPC), and a file-size limit on the program (writes fail with EFBIG).
enum class Disk { SmallFileSystem, FileSizeLimit };

// The scratch directory of a lesson: a copy of the sample, on the host's file system or on a
// small file system of its own.
class LessonDirTest : public ::testing::Test {
 protected:
  TempDir root;
  std::string work = root.File("work");
  bool mounted = false;

  void SetUp() override { fs::create_directory(work); }
  void TearDown() override {
    term.reset();  // the program first, so that nothing holds the file system
    if (mounted) umount2(work.c_str(), MNT_DETACH);
  }
  std::string File(const std::string& name) const { return work + "/" + name; }
  Sample PutSample() {
    fs::copy_file(fs::path(WFALK_SOURCE_DIR) / "lessons" / kSample, File(kSample));
    return LoadSample(File(kSample));
  }
  Terminal& Start() {
    Options o;
    o.cwd = work;
    term = std::make_unique<Terminal>(o);
    return *term;
  }
  std::unique_ptr<Terminal> term;

  Disk disk = Disk::FileSizeLimit;
  // Empty when the way is available here, otherwise why not.
  std::string PrepareDisk(Disk d) {
    disk = d;
    if (d == Disk::FileSizeLimit) return {};
    if (mount("tmpfs", work.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0)
      return std::string("cannot mount a small file system here (") + std::strerror(errno) + ")";
    mounted = true;
    return {};
  }
  // Takes away the room to write.
  ::testing::AssertionResult Fill(pid_t pid) {
    if (disk == Disk::FileSizeLimit) {
      rlimit limit{512, RLIM_INFINITY};
      if (prlimit(pid, RLIMIT_FSIZE, &limit, nullptr) != 0)
        return ::testing::AssertionFailure() << "prlimit: " << std::strerror(errno);
      return ::testing::AssertionSuccess();
    }
    int fd = open(File("FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return ::testing::AssertionFailure() << "filler: " << std::strerror(errno);
    static const char block[4096] = {};
    int err = 0;
    for (;;) {
      ssize_t n = write(fd, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        err = errno;
        break;
      }
    }
    close(fd);
    if (err != ENOSPC) return ::testing::AssertionFailure() << "filling: " << std::strerror(err);
    return ::testing::AssertionSuccess();
  }
  // Gives the room back.
  ::testing::AssertionResult Lift(pid_t pid) {
    if (disk == Disk::FileSizeLimit) {
      rlimit none{RLIM_INFINITY, RLIM_INFINITY};
      if (prlimit(pid, RLIMIT_FSIZE, &none, nullptr) != 0)
        return ::testing::AssertionFailure() << "prlimit: " << std::strerror(errno);
    } else if (unlink(File("FILLER").c_str()) != 0) {
      return ::testing::AssertionFailure() << "filler: " << std::strerror(errno);
    }
    return ::testing::AssertionSuccess();
  }
};

// ------------------------------------------------------------------ a signal while editing

struct SignalCase {
  const char* name;
  int sig;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EditorSignalE2ETest : public LessonDirTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  // Sends the case's signal: the program ends by it, gives the terminal back, and the lesson on
  // disk is byte for byte the one it started with.
  void SignalAndExpectTheLessonKept(Terminal& t, const Sample& s) {
    t.Signal(GetParam().sig);
    auto status = t.WaitExit();
    ASSERT_TRUE(status.has_value()) << "still running after the signal\n" << t.Dump();
    EXPECT_TRUE(EndedBy(*status, GetParam().sig));
    EXPECT_TRUE(TerminalRestored(t));
    EXPECT_EQ(ReadFileBytes(File(kSample)).value_or(""), s.bytes) << "the lesson changed";
  }
};

TEST_P(EditorSignalE2ETest, TheFileStaysAsItWasWhileEditing) {
  Sample s = PutSample();
  Terminal& t = Start();
  ASSERT_TRUE(EditFirstTranslation(t, s));
  t.Send("\r");  // on to the second entry: the change is only in memory
  std::size_t sep = s.entries[1].find('\xFE');
  ASSERT_TRUE(WaitForCursor(t, 27 + static_cast<int>(sep), 9));

  SignalAndExpectTheLessonKept(t, s);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(fs::exists(File("E5SCHULE.BAK")));
  EXPECT_EQ(ScratchFilesIn(File("")), std::vector<std::string>{});
}

TEST_P(EditorSignalE2ETest, TheFileStaysAsItWasWhileTheSaveWaitsForAFullDisk) {
  if (std::string why = PrepareDisk(Disk::SmallFileSystem); !why.empty()) GTEST_SKIP() << why;
  Sample s = PutSample();
  Terminal& t = Start();
  ASSERT_TRUE(EditFirstTranslation(t, s));
  ASSERT_TRUE(Fill(t.pid()));
  t.Send(key::kEsc);
  ASSERT_TRUE(t.WaitForRow(25, kWriteError));

  SignalAndExpectTheLessonKept(t, s);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(fs::exists(File("E5SCHULE.BAK")));
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorSignalE2ETest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ a full disk while saving

void PrintTo(Disk d, std::ostream* os) { *os << (d == Disk::SmallFileSystem ? "SmallFileSystem" : "FileSizeLimit"); }

class FullDiskE2ETest : public LessonDirTest, public ::testing::WithParamInterface<Disk> {};

TEST_P(FullDiskE2ETest, SavingWaitsUntilThereIsRoomAndKeepsBothVersionsWhole) {
  if (std::string why = PrepareDisk(GetParam()); !why.empty()) GTEST_SKIP() << why;
  Sample s = PutSample();
  Terminal& t = Start();
  ASSERT_TRUE(EditFirstTranslation(t, s));
  ASSERT_TRUE(Fill(t.pid()));
  int bells = t.Bells();
  t.Send(key::kEsc);  // ends the editing: sort, save

  // The over-limit write fails like a full disk and goes to the error dialog; the program lives on.
  ASSERT_TRUE(t.WaitUntil([&] { return MessageLine(t) == kWriteError || !t.Running(); }, kWriteError));
  ASSERT_TRUE(t.Running()) << t.Dump();
  ASSERT_TRUE(t.WaitForRow(25, kRemoveCause));
  EXPECT_EQ(t.Bells(), bells + 3);
  EXPECT_EQ(ReadFileBytes(File(kSample)).value_or(""), s.bytes) << "the lesson changed while the disk was full";
  // A key while the disk is still full: the same write fails again and the dialog comes back.
  t.Send(" ");
  ASSERT_TRUE(t.WaitForRow(25, kWriteError));
  ASSERT_TRUE(t.WaitForRow(25, kRemoveCause));
  EXPECT_EQ(ReadFileBytes(File(kSample)).value_or(""), s.bytes);

  ASSERT_TRUE(Lift(t.pid()));
  t.Send(" ");
  ASSERT_TRUE(WaitForMainMenu(t));
  EXPECT_TRUE(CompleteSave(ReadFileBytes(File(kSample)).value_or(""), s, EditedEntries(s)));
  EXPECT_EQ(ReadFileBytes(File("E5SCHULE.BAK")).value_or(""), s.bytes) << "the backup is not the previous version";
  EXPECT_EQ(ScratchFilesIn(File("")), std::vector<std::string>{});

  // The program goes on: the saved lesson loads in the editor again.
  t.Send("1");
  ASSERT_TRUE(WaitForFileDialog(t));
  t.Send("E5SCHULE\r");
  ASSERT_TRUE(t.WaitForText(18, 9, s.head[3]));
}

INSTANTIATE_TEST_SUITE_P(Ways, FullDiskE2ETest, ::testing::Values(Disk::SmallFileSystem, Disk::FileSizeLimit),
                         [](const ::testing::TestParamInfo<Disk>& info) {
                           return std::string(info.param == Disk::SmallFileSystem ? "SmallFileSystem"
                                                                                  : "FileSizeLimit");
                         });

// Interrupt keys typed while the quit takes effect: once the terminal's settings are restored
// they are signals again, and one that comes before the exit must not end the program in its
// place. Many tries, since the moment between the restore and the exit is short.
TEST(ExitSignalE2ETest, InterruptKeysDuringTheQuitNeverReplaceTheExitCode) {
  for (int trial = 0; trial < 12; ++trial) {
    Terminal t;
    ASSERT_TRUE(ReachMainMenu(t));
    t.Send("6");
    ASSERT_TRUE(t.WaitForText(25, 21, home::kQuitBox[1]));
    t.Send("j");
    auto deadline = Clock::now() + seconds(10);
    while (t.Running() && Clock::now() < deadline) t.Send(trial % 2 == 0 ? "\x03" : "\x1c");
    ASSERT_TRUE(t.ExitsWith(1)) << "trial " << trial;
  }
}

// Nobody sees the screen while the notice stands in its place: what is typed or clicked then
// must not act on it. After the resize the screen comes back and takes input again.
TEST(TooSmallE2ETest, InputWhileTheNoticeStandsIsDiscarded) {
  Terminal t;
  ASSERT_TRUE(ReachMainMenu(t));
  t.Resize(60, 20);
  ASSERT_TRUE(t.WaitForScreen("mindestens 80"));
  t.Send("6");  // would open the quit box
  t.Click(home::kEntryCol[4], home::kEntryRow[4]);  // the grammar entry
  t.Settle(milliseconds(300));
  t.Resize(80, 25);
  ASSERT_TRUE(WaitForMainMenu(t));
  t.Settle(milliseconds(300));
  EXPECT_FALSE(t.ScreenContains("Wirklich beenden?")) << t.Dump();
  EXPECT_TRUE(static_cast<bool>(WaitForMainMenu(t, Millis{0}))) << t.Dump();
  t.Send("6");
  EXPECT_TRUE(t.WaitForText(25, 21, home::kQuitBox[1]));
}

}  // namespace
}  // namespace e2e
