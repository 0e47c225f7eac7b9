// SPDX-License-Identifier: GPL-3.0-or-later
// The VGA 8 x 16 glyphs of the window host, read at run time from PC screen fonts (PSF1 and PSF2,
// gzip-compressed as the console fonts are installed) through their Unicode tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/vga_glyphs.h"

// One screen font as its file describes it.
struct PsfFont {
  int glyph_count = 0;
  int width = 0, height = 0;
  int bytes_per_row = 0;
  std::vector<std::uint8_t> bitmaps;  // glyph_count * height * bytes_per_row
  std::vector<std::pair<char32_t, int>> map;  // code point -> glyph, sorted by code point
  // The glyph for one code point, or -1 (sequences of several code points are not looked at).
  int GlyphFor(char32_t c) const;
};

// Parses an uncompressed PSF1 or PSF2 file; false on anything malformed or without a Unicode table.
bool ParsePsf(const std::uint8_t* data, std::size_t size, PsfFont& font);
// Reads a font file, gzip-compressed or plain.
bool LoadPsfFile(const std::string& path, PsfFont& font);

// The fonts the glyphs come from, in the order they are asked.
extern const char* const kVgaFontFiles[];
extern const int kVgaFontFileCount;
inline constexpr const char* kConsoleFontDir = "/usr/share/consolefonts";

// Whether the VGA ROM font draws two code page 437 characters with one bitmap: only the blanks
// (0, the space and 255, the no-break space) share theirs.
bool VgaDrawsAlike(int a, int b);

// Takes each character's glyph from the first font of the list that has one for its Unicode
// value and draws no other character of the set with the same bitmap; a character that none has
// is drawn as a framed box, and is named in missing.
Cp437Glyphs LoadCp437Glyphs(const std::string& dir, std::string* missing = nullptr);
