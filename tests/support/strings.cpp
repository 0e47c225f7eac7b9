// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/strings.h"

// Trims blanks only, so tabs and line ends stay, and repeats text by appending, giving empty for n
// below one.
std::string Trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string Repeat(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}
