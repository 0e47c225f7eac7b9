// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzing the screen-font reader with file contents: the first byte picks whether the rest comes
// after a valid PSF1 or PSF2 header (to reach the glyphs and Unicode tables) or stands alone.
// Whatever it accepts must be self-consistent: every glyph in range, the table sorted and unique.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/vga_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::uint8_t> file;
  switch (data[0] % 3) {
    case 0: file = {0x36, 0x04, static_cast<std::uint8_t>(0x02 | (data[0] & 0x01)), 16}; break;
    case 1: {
      file = {0x72, 0xB5, 0x4A, 0x86};
      std::uint32_t count = 1 + data[0] % 7;
      for (std::uint32_t v : {0u, 32u, 1u, count, 16u, 16u, 8u}) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
      }
      break;
    }
    default: break;
  }
  file.insert(file.end(), data + 1, data + size);
  PsfFont font;
  if (!ParsePsf(file.data(), file.size(), font)) return 0;
  std::size_t expected = static_cast<std::size_t>(font.glyph_count) * static_cast<std::size_t>(font.height) *
                         static_cast<std::size_t>(font.bytes_per_row);
  if (font.bitmaps.size() != expected) std::abort();
  for (std::size_t i = 0; i < font.map.size(); ++i) {
    if (font.map[i].second < 0 || font.map[i].second >= font.glyph_count) std::abort();
    if (i > 0 && font.map[i - 1].first >= font.map[i].first) std::abort();
    if (font.GlyphFor(font.map[i].first) != font.map[i].second) std::abort();
  }
  return 0;
}
