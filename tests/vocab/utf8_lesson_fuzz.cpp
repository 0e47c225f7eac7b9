// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the reader of lesson files in UTF-8: arbitrary bytes are loaded as a lesson. A file that
// is UTF-8 must load as the reader rules give it on the decoded lines, and whatever was loaded
// must be saved in its encoding and load back as the same list.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/fuzz_checks.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

using Slots = std::vector<std::pair<std::string, std::string>>;

// The reader rules over the decoded lines of a UTF-8 file, written plainly.
Slots ModelSlots(std::string_view in, std::string& remark1, std::string& remark2, int& language) {
  if (in.substr(0, 3) == "\xEF\xBB\xBF") in.remove_prefix(3);
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < in.size()) {
    std::string raw;
    while (i < in.size() && in[i] != '\r' && in[i] != '\n') raw += in[i++];
    if (i < in.size()) i += in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n' ? 2 : 1;
    std::string line;
    std::size_t k = 0;
    while (k < raw.size() && line.size() < 1024) {
      char32_t c = 0;
      FuzzCheck(DecodeUtf8(raw, k, c));  // the whole file is proper UTF-8
      if (c == 0 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
        line += ' ';  // a stray control character
        continue;
      }
      Cp437Form f = TextCharToCp437(c);
      line.append(f.bytes, f.len);
    }
    lines.push_back(line.substr(0, 1024));
  }
  auto line = [&](std::size_t n) { return n < lines.size() ? lines[n] : std::string(); };
  language = line(0) == Cp("Englische Vokabeln.") ? 1 : line(0) == Cp("Französische Vokabeln.") ? 2 : 0;
  remark1 = line(3).substr(0, 255);
  remark2 = line(4).substr(0, 255);
  // Blank lines and separators alone are no slot; the entries come first, then the lines with an
  // empty side, each in file order, 501 slots in all.
  Slots slots, incomplete;
  for (std::size_t n = 5; n < lines.size() && slots.size() + incomplete.size() < 501; ++n) {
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
    (foreign.empty() || german.empty() ? incomplete : slots).emplace_back(foreign, german);
  }
  slots.insert(slots.end(), incomplete.begin(), incomplete.end());
  return slots;
}

Slots Loaded() {
  Slots s;
  for (int i = 0; i < kVocabSlots; ++i)
    s.emplace_back(std::string(VocabList.Foreign[i].view()), std::string(VocabList.German[i].view()));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestHost host;  // a file error would show the dialog; none is expected here
  static ScratchDir dir;  // the files of every run, removed at the end
  FuzzCheck(!dir.path().empty());
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  WriteFileBytes("FUZZ.WFK", in);
  LoadVocabFile("FUZZ.WFK");
  const LessonEncoding encoding = EncodingOfBytes(in);
  FuzzCheck(CurrentFileEncoding == encoding);
  const Slots first = Loaded();
  bool valid_multibyte = false;
  if (encoding != LessonEncoding::Cp437 && IsValidUtf8(in, valid_multibyte)) {
    std::string r1, r2;
    int language = 0;
    Slots model = ModelSlots(in, r1, r2, language);
    FuzzCheck(CurrentLanguage == language);
    FuzzCheck(Remark1.view() == r1 && Remark2.view() == r2);
    for (std::size_t i = 0; i < first.size(); ++i)
      FuzzCheck(i < model.size() ? first[i] == model[i] : first[i].first.empty() && first[i].second.empty());
  }
  for (const auto& [f, g] : first)
    FuzzCheck(f.find('\xFE') == std::string::npos && g.find('\xFE') == std::string::npos);

  // Saved in its encoding and loaded again, the entries and the remarks are the same.
  const int count = VocabCount();
  const std::string r1(Remark1.view()), r2(Remark2.view());
  CurrentFileName = "ROUND.WFK";
  SaveVocabFile();
  const std::string saved = FuzzReadFile("ROUND.WFK");
  bool multibyte = false;
  if (encoding != LessonEncoding::Cp437) FuzzCheck(IsValidUtf8(saved, multibyte));
  if (encoding == LessonEncoding::Utf8WithMark) FuzzCheck(saved.substr(0, 3) == "\xEF\xBB\xBF");
  // Code page 437 text whose bytes happen to form UTF-8 (box-drawing characters before letters,
  // as no lesson has them) reads back as UTF-8: the rule cannot tell, so the round trip is moot.
  if (encoding == LessonEncoding::Cp437 && EncodingOfBytes(saved) != LessonEncoding::Cp437) return 0;
  ClearVocabList();
  LoadVocabFile("ROUND.WFK");
  FuzzCheck(VocabCount() == count);
  const Slots second = Loaded();
  for (int i = 0; i < count; ++i) FuzzCheck(second[static_cast<std::size_t>(i)] == first[static_cast<std::size_t>(i)]);
  FuzzCheck(Remark1.view() == r1 && Remark2.view() == r2);
  CurrentFileEncoding = LessonEncoding::Cp437;
  return 0;
}
