// SPDX-License-Identifier: GPL-3.0-or-later
// Small text helpers shared by the unit tests and the end-to-end scenarios.
#pragma once

#include <string>
#include <string_view>

// The text without its leading and trailing blanks.
std::string Trim(std::string_view s);
// The text n times over.
std::string Repeat(std::string_view s, int n);
// The parts one after another. Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict, inside
// libstdc++) about "literal" + a temporary string, so tests join such pieces with Cat.
template <class... Parts>
std::string Cat(const Parts&... parts) {
  std::string s;
  (s.append(std::string_view(parts)), ...);
  return s;
}
