// SPDX-License-Identifier: GPL-3.0-or-later
// The import's bounds: a source within the 16 MB cap costs no more than a small multiple of what
// the lesson keeps. Each source of 15.9 MB is built and imported in a process of its own, whose
// peak memory is read afterwards: one that gives 501 entries early (the read stops there), one
// field of nothing but "<", one of "&" (the HTML cleanup), one of tabs. Goals: every peak under
// 32 MB, the source itself included; a field's time linear in its length (400 000 characters
// at most 8 times 100 000). Run: build/wfalk_import_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "vocab/import_export.h"
#include "vocab/vocab_list.h"

namespace {

constexpr std::size_t kSize = 15900000;
constexpr long kGoalKilobytes = 32 * 1024;

double Seconds(const std::string& source) {
  auto start = std::chrono::steady_clock::now();
  ImportWordList(source, kEnglish, "bench.txt");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds and imports one source in a child; false when its peak memory missed the goal.
bool InAProcessOfItsOwn(const char* what, const std::function<std::string()>& make) {
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    std::string source = make();
    double t = Seconds(source);
    std::printf("%-44s %8.1f ms, %3d entries\n", what, t * 1000, VocabCount());
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  rusage u{};
  wait4(child, &status, 0, &u);
  std::printf("%-44s peak %.1f MB\n", "", u.ru_maxrss / 1024.0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && u.ru_maxrss < kGoalKilobytes;
}

}  // namespace

int main() {
  bool ok = true;
  ok &= InAProcessOfItsOwn("15.9 MB list, 501 entries kept", [] {
    std::string s;
    s.reserve(kSize + 64);  // one buffer: the source is what is measured, not its making
    for (int i = 0; s.size() < kSize; ++i) s += "word" + std::to_string(i) + "\tWort" + std::to_string(i) + "\n";
    return s;
  });
  for (const char* c : {"<", "&"}) {
    std::string what = std::string("15.9 MB HTML field of ") + c;
    ok &= InAProcessOfItsOwn(what.c_str(), [c] {
      std::string s;
      s.reserve(kSize + 64);
      s += "#html:true\n";
      s.append(kSize, *c);
      s += "\tx\n";
      return s;
    });
  }
  ok &= InAProcessOfItsOwn("15.9 MB of tabs", [] { return std::string(kSize, '\t'); });

  for (char c : {'<', '&'}) {
    double times[2] = {};
    for (int k = 0; k < 2; ++k) {
      std::string field = "#html:true\n" + std::string(k == 0 ? 100000 : 400000, c) + "\tx\n";
      times[k] = Seconds(field);
    }
    std::printf("HTML field of %c: 100 000 in %.2f ms, 400 000 in %.2f ms (ratio %.1f)\n", c, times[0] * 1000,
                times[1] * 1000, times[1] / times[0]);
    ok &= times[1] < 8 * times[0] + 0.002;
  }
  std::printf("%s\n", ok ? "ok" : "GOAL MISSED");
  return ok ? 0 : 1;
}
