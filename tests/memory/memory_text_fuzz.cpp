// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the reader of the memory files: whatever it accepts must be within the rules (boxes 1-5,
// counts that add up, no more entries than a lesson holds) and must be written back as a text
// that reads as the same memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "memory/memory.h"
#include "support/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LessonMemory m, again;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  if (!ParseMemoryText(in, m)) return 0;
  FuzzCheck(m.entryCount >= 0 && m.entryCount <= kVocabSlots && m.runCount >= 0 && m.runCount <= kMaxRuns);
  FuzzCheck(!m.path.empty());
  for (int i = 0; i < m.entryCount; ++i) {
    const EntryMemory& e = m.entries[i];
    FuzzCheck(e.box >= 1 && e.box <= kBoxCount);
    FuzzCheck(static_cast<long long>(e.right) + e.accepted + e.wrong <= e.asked);
    FuzzCheck(!e.foreign.empty() && !e.german.empty());
  }
  for (int i = 0; i < m.runCount; ++i) {
    const RunMemory& r = m.runs[i];
    FuzzCheck(r.gradeCount >= 0 && r.gradeCount <= kMaxRunGrades && r.gradeCount <= r.passes);
    for (int g = 0; g < r.gradeCount; ++g) FuzzCheck(r.grades[g] >= 2 && r.grades[g] <= 12);
  }
  const std::string text = MemoryText(m);
  FuzzCheck(ParseMemoryText(text, again));
  FuzzCheck(MemoryText(again) == text);
  return 0;
}
