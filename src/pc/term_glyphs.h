// SPDX-License-Identifier: GPL-3.0-or-later
// How each code page 437 character is written to a terminal that does not speak UTF-8, and which
// character each typed byte stands for; the OS layer fills the tables from the locale's set.
#pragma once

#include <cstdint>

struct TermGlyph {
  enum Kind : std::uint8_t {
    Plain,  // bytes in the terminal's set
    LineDrawing,  // bytes[0] in the DEC special graphics set (ESC ( 0)
    ReverseBlank,  // a blank with foreground and background swapped (full and half blocks)
  };
  char bytes[4] = {};
  std::uint8_t len = 0;
  Kind kind = Plain;
};

struct TermCharset {
  TermGlyph out[256];
  std::uint8_t in[128] = {};  // typed bytes 0x80-0xFF: the code page 437 character, 0 for none
};
