// SPDX-License-Identifier: GPL-3.0-or-later
// The named character references of HTML, for the import's cleanup of HTML fields.
#pragma once

#include <cstddef>

struct HtmlEntity {
  const char* name;  // without "&" and ";", case-sensitive
  char32_t c;
};
extern const HtmlEntity kHtmlEntities[];  // sorted by name, byte by byte
extern const std::size_t kHtmlEntityCount;
