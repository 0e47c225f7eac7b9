// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzing the settings file parser with file contents: every entry stands on a line of the file,
// in order, and every key and value, once shown safely, holds nothing a terminal would obey.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/settings_file.h"

namespace {

struct Seen {
  int lines = 0;  // lines of the input
  int last = 0;
};

// No C0 control, no DEL, and well-formed UTF-8 without C1 controls, surrogates or overlong forms.
bool Harmless(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) return false;
    if (b < 0x80) {
      ++i;
      continue;
    }
    int len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) return false;
    char32_t c = b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    char32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && c <= 0x9F)) return false;
    i += static_cast<std::size_t>(len);
  }
  return true;
}

void Check(void* user, int line, std::string_view section, std::string_view key, std::string_view value) {
  auto& seen = *static_cast<Seen*>(user);
  if (line < 1 || line > seen.lines || line < seen.last) std::abort();
  seen.last = line;
  for (std::string_view part : {section, key, value})
    if (!Harmless(ShownSafely(part))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Seen seen;
  for (char c : bytes) seen.lines += c == '\n';
  if (!bytes.empty() && bytes.back() != '\n') ++seen.lines;
  int syntaxLine = 0;
  ParseSettingsText(bytes, Check, &seen, syntaxLine);
  if (syntaxLine < 0 || syntaxLine > seen.lines) std::abort();
  if (!Harmless(ShownSafely(bytes))) std::abort();
  return 0;
}
