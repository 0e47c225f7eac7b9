// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vga_font.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/text.h"

// Uni2 is the VGA ROM font with the Latin-1 repertoire: letters, digits, accents, the Greek and
// mathematical signs (32-177, 224-255). It draws the double box lines as single ones and the dark
// shade as the medium one, so FullGreek, in the same VGA design, gives the box lines, blocks and
// most PC symbols (1-31, 127, 178-223, but for a few Uni2 has apart). Lat15, FullCyrSlav and
// Uni1 stand in where an older console-setup lacks a glyph.
const char* const kVgaFontFiles[] = {
    "Uni2-VGA16.psf.gz",        "Lat15-VGA16.psf.gz", "FullGreek-VGA16.psf.gz",
    "FullCyrSlav-VGA16.psf.gz", "Uni1-VGA16.psf.gz",
};
const int kVgaFontFileCount = static_cast<int>(sizeof kVgaFontFiles / sizeof kVgaFontFiles[0]);

int PsfFont::GlyphFor(char32_t c) const {
  auto it = std::lower_bound(map.begin(), map.end(), std::make_pair(c, -1));
  if (it == map.end() || it->first != c) return -1;
  return it->second;
}

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void AddMapping(PsfFont& font, char32_t c, int glyph) {
  if (c <= 0x10FFFF) font.map.emplace_back(c, glyph);
}

void SortMap(PsfFont& font) {
  // The first glyph a font names for a code point wins.
  std::stable_sort(font.map.begin(), font.map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  font.map.erase(
      std::unique(font.map.begin(), font.map.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      font.map.end());
}

bool ParsePsf1(const std::uint8_t* data, std::size_t size, PsfFont& font) {
  if (size < 4) return false;
  std::uint8_t mode = data[2];
  int height = data[3];
  if (height == 0 || (mode & 0x06) == 0) return false;
  font.glyph_count = (mode & 0x01) ? 512 : 256;
  font.width = 8;
  font.height = height;
  font.bytes_per_row = 1;
  std::size_t glyph_bytes = static_cast<std::size_t>(font.glyph_count) * static_cast<std::size_t>(height);
  if (size < 4 + glyph_bytes) return false;
  font.bitmaps.assign(data + 4, data + 4 + glyph_bytes);
  std::size_t at = 4 + glyph_bytes;
  int glyph = 0;
  bool in_sequence = false;
  while (glyph < font.glyph_count && at + 1 < size) {
    unsigned v = data[at] | (data[at + 1] << 8);
    at += 2;
    if (v == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (v == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      AddMapping(font, v, glyph);
    }
  }
  SortMap(font);
  return true;
}

bool ParsePsf2(const std::uint8_t* data, std::size_t size, PsfFont& font) {
  if (size < 32) return false;
  std::uint32_t header = Le32(data + 8), flags = Le32(data + 12), count = Le32(data + 16);
  std::uint32_t charsize = Le32(data + 20), height = Le32(data + 24), width = Le32(data + 28);
  if ((flags & 1) == 0 || width == 0 || width > 64 || height == 0 || height > 64 || count == 0 || count > 65536) {
    return false;
  }
  std::uint32_t row_bytes = (width + 7) / 8;
  if (charsize != row_bytes * height || header < 32 || header > size) return false;
  std::size_t glyph_bytes = static_cast<std::size_t>(count) * charsize;
  if (size - header < glyph_bytes) return false;
  font.glyph_count = static_cast<int>(count);
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.bytes_per_row = static_cast<int>(row_bytes);
  font.bitmaps.assign(data + header, data + header + glyph_bytes);
  std::size_t at = header + glyph_bytes;
  int glyph = 0;
  bool in_sequence = false;
  while (glyph < font.glyph_count && at < size) {
    std::uint8_t b = data[at];
    if (b == 0xFF) {
      ++glyph;
      in_sequence = false;
      ++at;
      continue;
    }
    if (b == 0xFE) {
      in_sequence = true;
      ++at;
      continue;
    }
    // One UTF-8 character.
    int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || at + static_cast<std::size_t>(len) > size) return false;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int i = 1; i < len; ++i) {
      std::uint8_t cont = data[at + static_cast<std::size_t>(i)];
      if ((cont & 0xC0) != 0x80) return false;
      c = (c << 6) | (cont & 0x3F);
    }
    at += static_cast<std::size_t>(len);
    if (!in_sequence) AddMapping(font, c, glyph);
  }
  SortMap(font);
  return true;
}

// A glyph that no font has: a framed box, visibly not a character of the font.
void FallbackGlyph(std::uint8_t rows[kGlyphHeight]) {
  for (int y = 0; y < kGlyphHeight; ++y) rows[y] = 0;
  for (int y = 3; y <= 12; ++y) rows[y] = 0x42;
  rows[3] = rows[12] = 0x7E;
}

// The console fonts name the PC's pointer triangles 16 and 17 by the neighbouring code points
// U+25B6 and U+25C0. A font that maps those to a glyph it also uses for a character of its own
// (the arrows) only stands in with a look-alike, and is passed over.
int AlternateGlyph(const PsfFont& font, int ch) {
  char32_t alt = ch == 16 ? 0x25B6 : ch == 17 ? 0x25C0 : 0;
  if (alt == 0) return -1;
  int glyph = font.GlyphFor(alt);
  if (glyph < 0) return -1;
  for (const auto& [c, g] : font.map) {
    if (g == glyph && c != alt && c != 0x25B8 && c != 0x25C2 && UnicodeToCp437(c) >= 0) return -1;
  }
  return glyph;
}

}  // namespace

bool VgaDrawsAlike(int a, int b) {
  auto blank = [](int ch) { return ch == 0 || ch == ' ' || ch == 255; };
  return a == b || (blank(a) && blank(b));
}

bool ParsePsf(const std::uint8_t* data, std::size_t size, PsfFont& font) {
  font = PsfFont();
  if (size >= 4 && data[0] == 0x36 && data[1] == 0x04) return ParsePsf1(data, size, font);
  if (size >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86) {
    return ParsePsf2(data, size, font);
  }
  return false;
}

bool LoadPsfFile(const std::string& path, PsfFont& font) {
  // zlib reads gzip and plain files alike.
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<std::uint8_t> data;
  std::uint8_t buf[16384];
  constexpr std::size_t kMaxFont = 4 << 20;
  for (;;) {
    int n = gzread(f, buf, sizeof buf);
    if (n < 0) {
      gzclose(f);
      return false;
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
    if (data.size() > kMaxFont) {
      gzclose(f);
      return false;
    }
  }
  gzclose(f);
  return ParsePsf(data.data(), data.size(), font);
}

Cp437Glyphs LoadCp437Glyphs(const std::string& dir, std::string* missing) {
  Cp437Glyphs g;
  for (int ch = 0; ch < 256; ++ch) g.font_of[ch] = -1;
  for (int f = 0; f < kVgaFontFileCount; ++f) {
    PsfFont font;
    if (!LoadPsfFile(dir + "/" + kVgaFontFiles[f], font)) continue;
    if (font.width != kGlyphWidth || font.height != kGlyphHeight) continue;
    ++g.fonts_loaded;
    // What this font would draw for each character of the set.
    const std::uint8_t* drawn[256] = {};
    for (int ch = 0; ch < 256; ++ch) {
      // Code 0 and 32 are both the blank; 255 is the no-break space.
      int glyph = font.GlyphFor(kCp437Unicode[ch]);
      if (glyph < 0) glyph = AlternateGlyph(font, ch);
      if (glyph >= 0 && glyph < font.glyph_count)
        drawn[ch] = &font.bitmaps[static_cast<std::size_t>(glyph) * kGlyphHeight];
    }
    for (int ch = 0; ch < 256; ++ch) {
      if (g.font_of[ch] >= 0 || drawn[ch] == nullptr) continue;
      // A font that draws two characters of the set alike stands in with a look-alike for one of
      // them (single box lines for double ones): the glyph is taken from a later font instead.
      bool alike = false;
      for (int other = 0; other < 256 && !alike; ++other) {
        alike = other != ch && drawn[other] != nullptr && !VgaDrawsAlike(ch, other) &&
                std::memcmp(drawn[ch], drawn[other], kGlyphHeight) == 0;
      }
      if (alike) continue;
      std::memcpy(g.rows[ch], drawn[ch], kGlyphHeight);
      g.font_of[ch] = f;
    }
  }
  if (missing != nullptr) missing->clear();
  for (int ch = 0; ch < 256; ++ch) {
    if (g.font_of[ch] >= 0) continue;
    FallbackGlyph(g.rows[ch]);
    if (missing != nullptr) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%s%d", missing->empty() ? "" : " ", ch);
      *missing += buf;
    }
  }
  return g;
}
