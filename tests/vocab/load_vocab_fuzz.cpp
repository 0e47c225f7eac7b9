// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the vocabulary file reader: arbitrary bytes are written to a file and loaded. The
// result is compared with a plain model of the reader rules, and a save of it must load back
// as the same list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.h"
#include "support/fuzz_checks.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

// The reader rules, written plainly over the whole input.
struct Model {
  int language = 0;
  std::string remark1, remark2;
  std::vector<std::pair<std::string, std::string>> slots;
};

Model ReadModel(std::string_view in) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < in.size()) {
    std::string line;
    while (i < in.size() && in[i] != '\r' && in[i] != '\n') line += in[i++];
    if (i < in.size()) i += in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n' ? 2 : 1;
    lines.push_back(line.substr(0, 1024));
  }
  Model m;
  auto line = [&](std::size_t n) { return n < lines.size() ? lines[n] : std::string(); };
  std::string header = line(0);
  // Both headers are also taken in UTF-8, with or without its mark.
  if (header == Cp("Englische Vokabeln.") || header ==
                                                 "\xEF\xBB\xBF"
                                                 "Englische Vokabeln.")
    m.language = 1;
  if (header == Cp("Französische Vokabeln.") || header == "Französische Vokabeln." ||
      header ==
          "\xEF\xBB\xBF"
          "Französische Vokabeln.")
    m.language = 2;
  m.remark1 = line(3).substr(0, 255);
  m.remark2 = line(4).substr(0, 255);
  // Blank lines and separators alone are no slot; the entries come first, then the lines with an
  // empty side, each in file order, 501 slots in all.
  std::vector<std::pair<std::string, std::string>> incomplete;
  for (std::size_t n = 5; n < lines.size() && m.slots.size() + incomplete.size() < 501; ++n) {
    const std::string& l = lines[n];
    if (l.find_first_not_of(' ') == std::string::npos) continue;
    std::size_t sep = l.find('\xFE');
    std::string foreign = l.substr(0, sep), german;
    if (sep != std::string::npos)
      for (char c : l.substr(sep + 1))
        if (c != '\xFE') german += c;
    foreign = foreign.substr(0, 49);
    german = german.substr(0, 49);
    if (foreign.empty() && german.empty()) continue;
    (foreign.empty() || german.empty() ? incomplete : m.slots).emplace_back(foreign, german);
  }
  m.slots.insert(m.slots.end(), incomplete.begin(), incomplete.end());
  return m;
}

struct Loaded {
  int language;
  std::string remark1, remark2;
  std::vector<std::pair<std::string, std::string>> entries;
};

Loaded Snapshot() {
  Loaded l{CurrentLanguage, std::string(Remark1.view()), std::string(Remark2.view()), {}};
  for (int i = 0; i < VocabCount(); ++i)
    l.entries.emplace_back(std::string(VocabList.Foreign[i].view()), std::string(VocabList.German[i].view()));
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestHost host;  // a file error would show the dialog; none is expected here
  static ScratchDir dir;  // the files of every run, removed at the end
  FuzzCheck(!dir.path().empty());
  // Files in UTF-8 are read by other rules; their own fuzz target checks them.
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  if (EncodingOfBytes(in) != LessonEncoding::Cp437) return 0;
  // A line with ■ in UTF-8 is read as UTF-8 even here; the UTF-8 target checks those.
  if (in.find("\xE2\x96\xA0") != std::string_view::npos) return 0;
  WriteFileBytes("FUZZ.WFK", std::string_view(reinterpret_cast<const char*>(data), size));

  LoadVocabFile("FUZZ.WFK");
  Model m = ReadModel(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzCheck(CurrentLanguage == m.language);
  FuzzCheck(Remark1.view() == m.remark1 && Remark2.view() == m.remark2);
  for (int i = 0; i < kVocabSlots; ++i) {
    std::string_view f = VocabList.Foreign[i], g = VocabList.German[i];
    if (static_cast<std::size_t>(i) < m.slots.size()) {
      FuzzCheck(f == m.slots[static_cast<std::size_t>(i)].first && g == m.slots[static_cast<std::size_t>(i)].second);
    } else {
      FuzzCheck(f.empty() && g.empty());
    }
    FuzzCheck(f.find('\xFE') == std::string_view::npos && g.find('\xFE') == std::string_view::npos);
  }
  FuzzCheck(VocabCount() <= 501);
  FuzzCheck(LastLoad.incomplete == static_cast<int>(m.slots.size()) - VocabCount());

  // Saved and loaded again, the list is the same; a file of language 0 comes back as French.
  Loaded first = Snapshot();
  CurrentFileName = "ROUND.WFK";
  SaveVocabFile();
  // Text whose code page 437 bytes happen to form UTF-8 reads back as UTF-8; no lesson has it.
  if (EncodingOfBytes(FuzzReadFile("ROUND.WFK")) != LessonEncoding::Cp437) return 0;
  ClearVocabList();
  LoadVocabFile("ROUND.WFK");
  Loaded second = Snapshot();
  FuzzCheck(second.language == (first.language == 1 ? 1 : 2));
  FuzzCheck(second.remark1 == first.remark1 && second.remark2 == first.remark2);
  FuzzCheck(second.entries == first.entries);
  return 0;
}
