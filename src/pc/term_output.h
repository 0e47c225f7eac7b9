// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal output without I/O: the escape sequences that bring the terminal from the frame it
// shows to the program's screen, touching only the cells that changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/host.h"
#include "pc/term_glyphs.h"

// The SGR parameters for a PC attribute, e.g. "0;97;44;5" (no CSI, no final m).
// Full form: every part is stated; used after a reset and by the tests.
std::string SgrForAttribute(std::uint8_t attr, bool truecolor);

class TermRenderer {
 public:
  void SetTrueColor(bool truecolor) {
    truecolor_ = truecolor;
    Invalidate();
  }
  // The terminal's 8-bit character set; nullptr (the default) writes UTF-8.
  void SetCharset(const TermCharset* charset) {
    charset_ = charset;
    Invalidate();
  }
  // Terminal cell (0-based) where screen cell (0, 0) is drawn.
  void SetOrigin(int col, int row) {
    origin_col_ = col;
    origin_row_ = row;
    Invalidate();
  }
  // The terminal's contents are unknown: the next Render clears it and draws every cell.
  void Invalidate() { valid_ = false; }
  bool valid() const { return valid_; }

  // Appends what brings the terminal to screen s, with the pointer drawn as the inverted cell
  // (attribute XOR 0x77) at (pointer_col, pointer_row) when pointer_visible.
  void Render(const ScreenState& s, bool pointer_visible, int pointer_col, int pointer_row, std::string& out);
  // Clears the terminal and writes a notice from its top left instead of the screen, broken
  // between words to fit a terminal of the given width. The notice is UTF-8, or in the 8-bit
  // character set when one is set.
  void RenderNotice(std::string_view text, int columns, std::string& out);

 private:
  void MoveTo(int col, int row, std::string& out);  // screen cell
  void SetAttr(std::uint8_t attr, std::string& out);
  void PutCell(const Cell& c, std::string& out);
  void LineDrawing(bool on, std::string& out);

  bool truecolor_ = false;
  const TermCharset* charset_ = nullptr;
  bool line_drawing_ = false;  // G0 holds the DEC special graphics set
  int origin_col_ = 0, origin_row_ = 0;
  bool valid_ = false;
  Cell shown_[kScreenRows][kScreenColumns];  // what the terminal shows, pointer included
  // Terminal state as far as it is known: -1 unknown.
  int cur_col_ = -1, cur_row_ = -1;  // screen cells
  int fg_ = -1, bg_ = -1, blink_ = -1;
  int cursor_visible_ = -1;
};
