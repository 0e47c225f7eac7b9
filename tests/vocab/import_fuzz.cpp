// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the importer: arbitrary bytes are read as a word list. What it reads must be a proper
// list, an export of it must import as the same list (the CSV table with the same entries), and
// the save of it must write the target and nothing else.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/credits.h"
#include "support/fuzz_checks.h"
#include "support/test_host.h"
#include "vocab/import_export.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

struct State {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string remark1, remark2;
  int language;
  bool operator==(const State&) const = default;
};

State Snapshot() {
  State s{{}, std::string(Remark1.view()), std::string(Remark2.view()), CurrentLanguage};
  for (int i = 0; i < VocabCount(); ++i)
    s.entries.emplace_back(std::string(VocabList.Foreign[i].view()), std::string(VocabList.German[i].view()));
  return s;
}

std::vector<std::string> Listing() {
  std::vector<std::string> names;
  DIR* d = opendir(".");
  FuzzCheck(d != nullptr);
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  return names;
}

struct WorkDir {
  char path[32] = "/tmp/wfalk-fuzz-XXXXXX";
  bool ok = mkdtemp(path) != nullptr && chdir(path) == 0;
  ~WorkDir() {
    for (const std::string& name : Listing()) unlink(name.c_str());
    if (chdir("/") == 0) rmdir(path);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestHost host;
  static WorkDir dir;
  static bool once = [] {
    UnscrambleCredits();
    SetCreditYear(2026);
    return true;
  }();
  FuzzCheck(dir.ok && once);
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const Language given = size > 0 ? static_cast<Language>(data[0] % 3) : kNoLanguage;
  const int count = ImportWordList(in, given, "fuzz.txt");
  FuzzCheck(count >= 0 && count <= kMaxVocabEntries && count == VocabCount());
  FuzzCheck(given == kNoLanguage ? CurrentLanguage <= kFrench : CurrentLanguage == given);
  for (int i = 0; i < kVocabSlots; ++i) {
    std::string_view sides[2] = {VocabList.Foreign[i].view(), VocabList.German[i].view()};
    for (std::string_view side : sides) {
      FuzzCheck(i < count ? !side.empty() && side.size() <= 49 : side.empty());
      for (char c : side) FuzzCheck(static_cast<unsigned char>(c) >= 32 && c != '\x7F' && c != '\xFE');
    }
  }
  FuzzCheck(ImportNoteCount <= kMaxImportNotes);
  if (count == 0) return 0;
  if (CurrentLanguage == kNoLanguage) CurrentLanguage = kEnglish;

  // An export of what was read imports as the same list: the TSV one exactly, the plain CSV table
  // with the same entries (sorted, as every import of another program's list is).
  const State read = Snapshot();
  const Str credit = KeptCreditLine;
  ImportWordList(ExportWordList(ExportFormat::Tsv, credit), kNoLanguage, "export");
  FuzzCheck(Snapshot() == read);
  FuzzCheck(ImportNoteCount == 0);
  ImportWordList(ExportWordList(ExportFormat::Csv, credit), kNoLanguage, "export");
  std::set<std::pair<std::string, std::string>> before(read.entries.begin(), read.entries.end());
  const State csv = Snapshot();
  FuzzCheck(std::set<std::pair<std::string, std::string>>(csv.entries.begin(), csv.entries.end()) == before);
  FuzzCheck(csv.language == read.language);
  ImportWordList(ExportWordList(ExportFormat::Tsv, credit), kNoLanguage, "export");

  // The save writes the target (and its backup from the run before) and nothing else.
  CurrentFileName = "ZIEL.WFK";
  CurrentFileEncoding = LessonEncoding::Cp437;
  SaveVocabFile();
  for (const std::string& name : Listing()) FuzzCheck(name == "ZIEL.WFK" || name == "ZIEL.BAK");
  KeptCreditLine.clear();
  return 0;
}
