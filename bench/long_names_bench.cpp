// SPDX-License-Identifier: GPL-3.0-or-later
// Long names at scale: the file dialog's listing of "*.WFK" in a folder with 30 000 long-named
// files that are no lessons (goal: within 40 ms), and opening a lesson by its alias in a folder
// of 1 000 long and 100 000 short names (goal: within 50 ms), both as picked from the listing and
// as typed where the listing did not show it. Each figure is the median of its runs.
// Run: build/wfalk_long_names_bench [folder to make the test folders in; default /dev/shm or /tmp]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hosts/batch/batch_host.h"
#include "platform/files.h"
#include "vocab/file_select.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

const std::string kLesson = "Englische Vokabeln.\r\nWortfalke\r\n\r\nR1\r\nR2\r\nhouse\xFEHaus\r\ncat\xFEKatze\r\n";

void Write(const std::string& name, const std::string& bytes) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::perror(name.c_str());
  if (fd >= 0) close(fd);
}

std::string Padded(int n, int width) {
  std::string s = std::to_string(n);
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(s.size()))), '0') + s;
}

double MedianMs(int runs, const std::function<void()>& what) {
  std::vector<double> ms;
  for (int k = 0; k < runs; ++k) {
    auto start = std::chrono::steady_clock::now();
    what();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

int Listed() {
  int n = 0;
  while (n < kMaxFileNames && !FileNames[n + 1].empty()) ++n;
  return n;
}

// A goal of 0: the figure is shown for comparison only.
void Report(const char* what, double ms, double goal) {
  if (goal <= 0)
    std::printf("%-62s %8.2f ms\n", what, ms);
  else
    std::printf("%-62s %8.2f ms   goal %5.0f ms  %s\n", what, ms, goal, ms <= goal ? "ok" : "MISSED");
}

// A folder of its own under base, made current; removed again by the destructor.
struct Folder {
  explicit Folder(const fs::path& base, const char* name) : path(base / name) {
    fs::remove_all(path);
    fs::create_directory(path);
    fs::current_path(path);
  }
  ~Folder() {
    fs::current_path("/");
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

}  // namespace

int main(int argc, char** argv) {
  std::error_code ec;
  fs::path base = argc > 1 ? fs::path(argv[1]) : fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
  BatchHost host;
  TheHost = &host;
  bool all = true;

  {
    Folder folder(base, "wfalk-bench-30000");
    for (int k = 0; k < 30000; ++k) Write("notizen_zur_lektion_" + Padded(k, 5) + ".txt", "x");
    for (int k = 0; k < 80; ++k) Write("L" + Padded(k, 3) + ".WFK", kLesson);
    for (int k = 0; k < 20; ++k) Write("lektion_mit_langem_namen_" + Padded(k, 2) + ".wfk", kLesson);
    double ms = MedianMs(21, [] { ListVocabFiles("*.WFK"); });
    std::printf("30 000 long-named other files, 100 lessons: %d listed\n", Listed());
    Report("dialog listing, 30 000 long-named non-lesson files", ms, 40);
    all &= ms <= 40;
  }

  {
    Folder folder(base, "wfalk-bench-101000");
    for (int k = 0; k < 100000; ++k) Write("N" + Padded(k, 7) + ".TXT", "x");
    for (int k = 0; k < 1000; ++k) Write("vokabeln_lektion_" + Padded(k, 4) + ".wfk", kLesson);
    double listing = MedianMs(11, [] { ListVocabFiles("*.WFK"); });
    std::printf("1 000 long lessons, 100 000 short names: %d listed\n", Listed());
    Report("dialog listing, 1 000 long + 100 000 short names", listing, 0);

    // An alias picked from the listing: the dialog holds the listed file and loads it by its name.
    int slot = 1;
    while (slot < Listed() && FileNames[slot].view().find('~') == std::string_view::npos) ++slot;
    const FileName alias = FileNames[slot];
    const Str onDisk = ListedFiles[slot].on_disk;
    double picked = MedianMs(51, [&] {
      CurrentFileName = alias;
      HoldCurrentFile(onDisk);
      if (!FileExists(CurrentFileOnDisk()) || !IsVocabFile(CurrentFileOnDisk())) std::puts("not a lesson?");
      LoadVocabFile(CurrentFileOnDisk());
    });
    std::printf("alias %s is %s, %d entries\n", std::string(alias.view()).c_str(), std::string(onDisk.view()).c_str(),
                VocabCount());
    Report("alias opened as listed", picked, 50);

    // An alias the listing did not show (the 135th file and on, or one given on the command line):
    // one pass over the folder finds it, then the file is held by its name.
    LongNameAliases aliases;
    ListLongNameAliases("", aliases);
    const Text<12> unlisted = aliases.back().alias;
    double typed = MedianMs(11, [&] {
      Str actual;
      if (LookupFile(unlisted, actual) != 0) std::puts("alias not found?");
      CurrentFileName = unlisted;
      HoldCurrentFile(actual);
      LoadVocabFile(CurrentFileOnDisk());
    });
    Report("alias opened that the listing did not show (one folder pass)", typed, 50);
    all &= picked <= 50 && typed <= 50;
  }
  return all ? 0 : 1;
}
