// SPDX-License-Identifier: GPL-3.0-or-later
// The 8 x 16 glyphs of the VGA text screen as the frame draws them; the OS layer reads them from
// the console fonts.
#pragma once

#include <cstdint>

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// The 256 glyphs of code page 437, rows of 8 pixels (bit 7 the leftmost).
struct Cp437Glyphs {
  std::uint8_t rows[256][kGlyphHeight] = {};
  int font_of[256] = {};  // index into kVgaFontFiles, or -1: drawn by the fallback
  int fonts_loaded = 0;
};
