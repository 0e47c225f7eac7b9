// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the answer matcher over pairs of texts of up to 50 bytes each.
// Input: one control byte (bit 0 the answer side, bits 1-2 the language), one byte giving the
// length of the stored text, then the stored text and the answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/test_host.h"
#include "training/matching.h"

namespace {

constexpr std::size_t kMaxText = 50;

// Reaching the capacity would mean a rule had cut text off.
void CheckRoom(const Str& s) {
  if (s.size() >= Str::capacity()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestHost host;  // the "processing..." indicator draws into the screen cells
  if (size < 2) return 0;
  const Side side = (data[0] & 1) ? Side::German : Side::Foreign;
  const int language = (data[0] >> 1) & 3;
  const std::size_t storedLength = data[1] % (kMaxText + 1);
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  if (rest.size() < storedLength) return 0;
  std::string_view stored = rest.substr(0, storedLength);
  std::string_view typed = rest.substr(storedLength, kMaxText);

  Str answer(typed);
  MatchVerdict first = MatchAnswer(stored, answer, language, side);
  CheckRoom(answer);
  if (typed == stored && first != MatchVerdict::Right) std::abort();

  Str expected(stored);
  NormaliseForMatch(expected, language, side);
  CheckRoom(expected);
  Str twice(expected);
  NormaliseForMatch(twice, language, side);
  CheckRoom(twice);

  // Judging the same answer again against the same stored text gives the same verdict.
  Str again(typed);
  if (MatchAnswer(stored, again, language, side) != first) std::abort();
  if (first != MatchVerdict::Right && first != MatchVerdict::Accepted && first != MatchVerdict::Wrong) std::abort();
  return 0;
}
