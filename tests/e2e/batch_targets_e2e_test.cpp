// SPDX-License-Identifier: GPL-3.0-or-later
// Where the batch commands write, with the real binary: --pdf and --export onto every kind of
// target a user can name, a full file system and a standard output that cannot be written.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "support/files.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLesson =
    "Englische Vokabeln.\r\nWortfalke\r\n\r\nR1\r\nR2\r\ndog\xFEHund\r\ncat\xFEKatze\r\n";
constexpr std::string_view kPrinterBytes = "\x1B@\x11Hallo\r\n";
constexpr std::string_view kOld = "alte Fassung\r\n";
constexpr Millis kNoHang{8000};  // a run that blocks on a target ends the test instead

enum class Command { Pdf, Export };
// What stands under the target's name before the run.
enum class Before { Nothing, File, Lesson, Source, Device, Fifo, Directory };
// What the run must leave there.
enum class After { Written, Untouched };

struct Case {
  const char* name;
  Command command;
  Before before;
  bool replace;  // --ersetzen
  int code;
  const char* err;  // part of standard error; "" for none at all
  After after;
  bool backup;  // the old version kept as .BAK
};

// clang-format off
const Case kCases[] = {
    {"PdfNewFile",           Command::Pdf,    Before::Nothing,   false, 0, "",                            After::Written,   false},
    {"PdfOverAFile",         Command::Pdf,    Before::File,      false, 0, "",                            After::Written,   false},
    {"PdfOverALesson",       Command::Pdf,    Before::Lesson,    false, 2, "ist eine Lektion; --ersetzen", After::Untouched, false},
    {"PdfReplacesALesson",   Command::Pdf,    Before::Lesson,    true,  0, "",                            After::Written,   true},
    {"PdfOverItsSource",     Command::Pdf,    Before::Source,    false, 2, "ist die Quelle selbst",       After::Untouched, false},
    {"PdfOverADevice",       Command::Pdf,    Before::Device,    true,  2, "ist ein Gerät",               After::Untouched, false},
    {"PdfIntoAFifo",         Command::Pdf,    Before::Fifo,      true,  2, "ist eine benannte Pipe",      After::Untouched, false},
    {"PdfOverADirectory",    Command::Pdf,    Before::Directory, true,  2, "ist ein Verzeichnis",         After::Untouched, false},
    {"ExportNewFile",        Command::Export, Before::Nothing,   false, 0, "",                            After::Written,   false},
    {"ExportOverAFile",      Command::Export, Before::File,      false, 2, "gibt es schon; --ersetzen",   After::Untouched, false},
    {"ExportReplacesAFile",  Command::Export, Before::File,      true,  0, "",                            After::Written,   false},
    {"ExportReplacesLesson", Command::Export, Before::Lesson,    true,  0, "",                            After::Written,   true},
    {"ExportOverItsSource",  Command::Export, Before::Source,    false, 2, "ist die Quelle selbst",       After::Untouched, false},
    {"ExportReplacesSource", Command::Export, Before::Source,    true,  0, "",                            After::Written,   true},
    {"ExportOverADevice",    Command::Export, Before::Device,    true,  2, "ist ein Gerät",               After::Untouched, false},
    {"ExportIntoAFifo",      Command::Export, Before::Fifo,      true,  2, "ist eine benannte Pipe",      After::Untouched, false},
    {"ExportOverADirectory", Command::Export, Before::Directory, true,  2, "ist ein Verzeichnis",         After::Untouched, false},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string TargetName(const Case& c) {
  switch (c.before) {
    case Before::Lesson: return "ZIEL.WFK";
    case Before::Source: return c.command == Command::Pdf ? "liste.prn" : "L.WFK";
    default: return c.command == Command::Pdf ? "ziel.pdf" : "ziel.txt";
  }
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class BatchTargetE2ETest : public ::testing::TestWithParam<Case> {
 protected:
  // New files get 0666 less this, whatever the program's own idea of a mode.
  BatchTargetE2ETest() : old_umask_(umask(027)) {}
  ~BatchTargetE2ETest() override { umask(old_umask_); }
  mode_t old_umask_;
  TempDir dir;
};

TEST_P(BatchTargetE2ETest, WritesOnlyWhereItMay) {
  const Case& c = GetParam();
  dir.Write("L.WFK", kLesson);
  dir.Write("liste.prn", kPrinterBytes);
  const std::string name = TargetName(c);
  const std::string path = dir.File(name);
  std::string before;  // the bytes of a file that was there
  switch (c.before) {
    case Before::Nothing: break;
    case Before::File:
      dir.Write(name, kOld);
      ASSERT_EQ(chmod(path.c_str(), 0604), 0);
      break;
    case Before::Lesson:
      dir.Write(name, kLesson);
      ASSERT_EQ(chmod(path.c_str(), 0604), 0);
      break;
    case Before::Source: ASSERT_EQ(chmod(path.c_str(), 0604), 0); break;
    case Before::Device:
      // The null device's numbers: were it replaced, a plain file would stand there afterwards.
      if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod needs root (" << std::strerror(errno) << ")";
      break;
    case Before::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    case Before::Directory: ASSERT_TRUE(fs::create_directory(path)); break;
  }
  if (c.before == Before::File || c.before == Before::Lesson || c.before == Before::Source)
    before = dir.Read(name).value_or("");
  struct stat old {};
  lstat(path.c_str(), &old);

  Options o;
  o.cwd = dir.path();
  o.args = c.command == Command::Pdf ? std::vector<std::string>{"--pdf", "liste.prn", name}
                                     : std::vector<std::string>{"--export", "L.WFK", name};
  if (c.replace) o.args.push_back("--ersetzen");
  Captured run = RunWithoutTerminal(o, "", kNoHang);
  ASSERT_TRUE(run.status.has_value()) << "still running: it blocked on the target";
  EXPECT_TRUE(run.status->Exited(c.code)) << Describe(*run.status) << "\n" << run.err;
  if (*c.err == '\0') {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find("wfalk: " + name + " " + c.err), std::string::npos) << run.err;
  }

  struct stat now {};
  ASSERT_EQ(lstat(path.c_str(), &now), 0);
  if (c.after == After::Untouched) {
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_EQ(now.st_ino, old.st_ino);
    if (!before.empty()) {
      EXPECT_EQ(dir.Read(name), before);
    }
  } else {
    ASSERT_TRUE(S_ISREG(now.st_mode));
    std::string bytes = dir.Read(name).value_or("");
    EXPECT_EQ(bytes.substr(0, 5), c.command == Command::Pdf ? "%PDF-" : "#sepa") << bytes.substr(0, 40);
    // A file replaced keeps its mode; a new one has what the umask leaves.
    EXPECT_EQ(now.st_mode & 07777, c.before == Before::Nothing ? 0640u : 0604u);
  }
  std::string bak = name.substr(0, name.rfind('.')) + ".BAK";
  if (c.backup) {
    EXPECT_EQ(dir.Read(bak), before);
  } else {
    EXPECT_FALSE(dir.Read(bak).has_value());
  }
  // Nothing of the run is left beside the target.
  for (const std::string& entry : Entries(dir.path()))
    EXPECT_TRUE(entry == "L.WFK" || entry == "liste.prn" || entry == name || entry == bak) << entry;
}

INSTANTIATE_TEST_SUITE_P(Targets, BatchTargetE2ETest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A file system without room: the old target stays whole, a new one is never made, and no
// scratch file is left behind.
TEST(BatchFullDiskE2ETest, NothingIsCutOrLeftBehind) {
  TempDir dir;
  const std::string disk = dir.File("voll");
  fs::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root (" << std::strerror(errno) << ")";
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  dir.Write("L.WFK", kLesson);
  dir.Write("liste.prn", kPrinterBytes);
  dir.Write("voll/alt.txt", kOld);
  dir.Write("voll/alt.pdf", kOld);
  {
    // Fill what is left.
    std::ofstream filler(disk + "/fueller", std::ios::binary);
    std::string block(4096, 'x');
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
    }
  }
  struct Run {
    std::vector<std::string> args;
    std::string target;
    bool existed;
  } runs[] = {
      {{"--export", "L.WFK", "voll/alt.txt", "--ersetzen"}, "alt.txt", true},
      {{"--export", "L.WFK", "voll/neu.txt"}, "neu.txt", false},
      {{"--pdf", "liste.prn", "voll/alt.pdf"}, "alt.pdf", true},
      {{"--pdf", "liste.prn", "voll/neu.pdf"}, "neu.pdf", false},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.args[0] + " " + r.target);
    Options o;
    o.cwd = dir.path();
    o.args = r.args;
    Captured run = RunWithoutTerminal(o, "", kNoHang);
    ASSERT_TRUE(run.status.has_value());
    EXPECT_TRUE(run.status->Exited(2)) << Describe(*run.status);
    EXPECT_NE(run.err.find("voll/" + r.target), std::string::npos) << run.err;
    if (r.existed) {
      EXPECT_EQ(dir.Read("voll/" + r.target), std::string(kOld));
    } else {
      EXPECT_FALSE(fs::exists(disk + "/" + r.target));
    }
    EXPECT_EQ(Entries(disk), (std::vector<std::string>{"alt.pdf", "alt.txt", "fueller"}));
  }
}

// A standard output that takes nothing is a failure, said on standard error: an export to it,
// and the answers the command line prints there.
TEST(BatchStandardOutputE2ETest, AnOutputThatCannotBeWrittenFails) {
  TempDir dir;
  dir.Write("L.WFK", kLesson);
  constexpr const char* kFull = "wfalk: Die Standardausgabe kann nicht geschrieben werden: Datenträger voll.\n";
  struct Case {
    const char* call;
    const char* err;
  } cases[] = {
      {"--export L.WFK >/dev/full", kFull},
      {"--export L.WFK >&-", "wfalk: Die Standardausgabe ist geschlossen; nichts ausgegeben.\n"},
      {"--help >/dev/full", kFull},
      {"--version >/dev/full", kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Options o;
    o.cwd = dir.path();
    o.program = "/bin/sh";
    o.args = {"-c", std::string("exec \"$0\" ") + c.call, WfalkBinary()};
    Captured run = RunWithoutTerminal(o, "", kNoHang);
    ASSERT_TRUE(run.status.has_value());
    EXPECT_TRUE(run.status->Exited(2)) << Describe(*run.status);
    EXPECT_EQ(run.err, c.err);
  }
}

// The import says the name it wrote, and names the file a refusal is about; its source may be a pipe.
TEST(BatchImportE2ETest, NamesTheFileItWritesOrRefuses) {
  TempDir dir;
  dir.Write("s.txt", "Englisch;Deutsch\nred;rot\n");
  fs::create_directory(dir.File("geraete"));
  const std::string node = dir.File("geraete/voll");
  bool device = mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  ASSERT_EQ(mkfifo(dir.File("P.WFK").c_str(), 0644), 0);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out, err;
    std::string in = "";  // standard input
  } cases[] = {
      {{"--import", "s.txt", "NEU"}, 0, "1 Vokabel(n) nach NEU.WFK geschrieben.\n", ""},
      {{"--import", "/dev/stdin", "ROHR", "--sprache", "englisch"},
       0,
       "2 Vokabel(n) nach ROHR.WFK geschrieben.\n",
       "wfalk: Zeile 1: Nur eine Spalte (kein Trennzeichen gefunden); übersprungen.\n",
       "Vokabeln Unit 1\ndog;Hund\ncat;Katze\n"},
      {{"--import", "s.txt", "geraete/voll", "--ersetzen"}, 0, "1 Vokabel(n) nach geraete/voll.WFK geschrieben.\n", ""},
      {{"--import", "s.txt", "P.WFK", "--ersetzen"},
       2,
       "",
       "wfalk: P.WFK ist eine benannte Pipe (FIFO); dorthin wird nichts geschrieben.\n"},
      // A pipe that nobody writes to is an empty source, not a wait for ever.
      {{"--import", "P.WFK", "X.WFK"}, 2, "", "wfalk: Keine verwendbaren Vokabeln gefunden; nichts geschrieben.\n"},
      {{"--export", "P.WFK"}, 2, "", "wfalk: P.WFK: Dateizugriff verweigert.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    if (std::find(c.args.begin(), c.args.end(), "geraete/voll") != c.args.end() && !device) continue;  // not root
    Options o;
    o.cwd = dir.path();
    o.args = c.args;
    Captured run = RunWithoutTerminal(o, c.in, kNoHang);
    ASSERT_TRUE(run.status.has_value());
    EXPECT_TRUE(run.status->Exited(c.code)) << Describe(*run.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_NE(ReadFileBytes(dir.File("ROHR.WFK")).value_or("").find("cat\xFEKatze\r\ndog\xFEHund\r\n"), std::string::npos);
  if (device) {
    struct stat st {};
    ASSERT_EQ(lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

// The kill sweep of the batch commands: killed (SIGKILL, from the preloaded shim) just before or
// just after each file operation in turn, a command leaves its target with the old or the new
// version whole, a lesson's backup beside it; the next run clears what the killed one left.
struct Sweep {
  const char* name;
  Command command;
  const char* target;
  bool after;
};

void PrintTo(const Sweep& s, std::ostream* os) { *os << s.name; }

class BatchKillSweepE2ETest : public ::testing::TestWithParam<Sweep> {};

TEST_P(BatchKillSweepE2ETest, KilledAtEveryFileOperationTheTargetStaysWhole) {
  const Sweep& sweep = GetParam();
  TempDir root;
  const std::string dir = fs::canonical(root.path()).string();
  const std::string target = sweep.target;
  const bool lesson = target.ends_with(".WFK");
  const std::string bak = target.substr(0, target.rfind('.')) + ".BAK";
  const std::vector<std::string> args = sweep.command == Command::Pdf
                                            ? std::vector<std::string>{"--pdf", "liste.prn", target, "--ersetzen"}
                                            : std::vector<std::string>{"--export", "L.WFK", target, "--ersetzen"};
  auto prepare = [&] {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    root.Write("L.WFK", kLesson);
    root.Write("liste.prn", kPrinterBytes);
    root.Write(target, kOld);
  };
  // A whole new version: the export's bytes are known, a PDF is whole when it ends as one does.
  std::string exported;
  auto whole_new = [&](const std::string& bytes) {
    if (sweep.command == Command::Export) return bytes == exported;
    return bytes.starts_with("%PDF-") && bytes.find("%%EOF", bytes.size() > 16 ? bytes.size() - 16 : 0) != bytes.npos;
  };
  prepare();
  Options plain;
  plain.cwd = dir;
  plain.args = args;
  Captured reference = RunWithoutTerminal(plain, "", kNoHang);
  ASSERT_TRUE(reference.status && reference.status->Exited(0)) << reference.err;
  exported = root.Read(target).value_or("");
  ASSERT_TRUE(sweep.command == Command::Pdf || exported.starts_with("#separator:tab\n"));

  const std::string count_file = dir + ".ops";
  int kills = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed at file operation " + std::to_string(n));
    ASSERT_LT(n, 100) << "the command never ended";
    prepare();
    fs::remove(count_file);
    Options o = plain;
    o.env = {{"LD_PRELOAD", WFALK_KILL_SHIM},
             {"WFALK_KILL_AT", std::to_string(n)},
             {"WFALK_KILL_AFTER", sweep.after ? "1" : "0"},
             {"WFALK_KILL_DIR", dir},
             {"WFALK_KILL_COUNT", count_file},
             {"ASAN_OPTIONS", std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                                  ":verify_asan_link_order=0"}};
    Captured run = RunWithoutTerminal(o, "", kNoHang);
    ASSERT_TRUE(run.status.has_value());
    std::string bytes = root.Read(target).value_or("");
    if (!run.status->signalled) {
      EXPECT_TRUE(run.status->Exited(0)) << Describe(*run.status) << run.err;
      EXPECT_TRUE(whole_new(bytes));
      break;
    }
    ASSERT_EQ(run.status->signal, SIGKILL);
    ++kills;
    ASSERT_TRUE(bytes == kOld || whole_new(bytes)) << "the target is cut: " << bytes.size() << " bytes";
    std::optional<std::string> backup = root.Read(bak);
    if (!lesson) {
      EXPECT_FALSE(backup.has_value());
    } else if (whole_new(bytes)) {
      EXPECT_EQ(backup, std::string(kOld));
    }
    for (const std::string& entry : Entries(dir))
      EXPECT_TRUE(entry == "L.WFK" || entry == "liste.prn" || entry == target || entry == bak ||
                  entry.starts_with(".WFALK-"))
          << entry;
    // Run again, the command writes its target and nothing of the killed run is left.
    Captured again = RunWithoutTerminal(plain, "", kNoHang);
    ASSERT_TRUE(again.status && again.status->Exited(0)) << again.err;
    EXPECT_TRUE(whole_new(root.Read(target).value_or("")));
    EXPECT_EQ(ScratchFilesIn(dir), std::vector<std::string>{});
  }
  EXPECT_GE(kills, 3);
  fs::remove(count_file);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Moments, BatchKillSweepE2ETest, ::testing::Values(
    Sweep{"ExportBefore",       Command::Export, "ziel.txt", false},
    Sweep{"ExportAfter",        Command::Export, "ziel.txt", true},
    Sweep{"ExportLessonBefore", Command::Export, "ZIEL.WFK", false},
    Sweep{"ExportLessonAfter",  Command::Export, "ZIEL.WFK", true},
    Sweep{"PdfBefore",          Command::Pdf,    "ziel.pdf", false},
    Sweep{"PdfAfter",           Command::Pdf,    "ziel.pdf", true}),
    [](const ::testing::TestParamInfo<Sweep>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace e2e
