// SPDX-License-Identifier: GPL-3.0-or-later
#include "pc/term_output.h"

#include "pc/vga_palette.h"

namespace {

// Turns a grid of PC cells into escape sequences appended to the caller's string. Render compares
// each cell with the last frame in shown_ and, where they differ, runs MoveTo and then PutCell,
// which sets colours through SetAttr. These helpers write nothing when the tracked cursor, colours
// or character set already match, so the output must reach the terminal complete and in order.
constexpr const std::uint8_t (&kVga)[16][3] = kVgaPalette;

// Digits come out lowest first and are then written backwards; the do loop gives zero its one
// digit.
void AppendInt(std::string& out, int v) {
  char buf[12];
  int n = 0;
  if (v < 0) {
    out += '-';
    v = -v;
  }
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out += buf[--n];
}

// PC colours number blue as bit 0 and red as bit 2; ANSI colours the other way round.
int AnsiIndex(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

void AppendColour(std::string& out, int pc, bool background, bool truecolor) {
  if (truecolor) {
    out += background ? "48;2;" : "38;2;";
    AppendInt(out, kVga[pc][0]);
    out += ';';
    AppendInt(out, kVga[pc][1]);
    out += ';';
    AppendInt(out, kVga[pc][2]);
  } else if (background) {
    AppendInt(out, 40 + AnsiIndex(pc));
  } else {
    // Bit 3 selects the bright range: 12 gives 90 + AnsiIndex(4) = 91.
    AppendInt(out, (pc & 8 ? 90 : 30) + AnsiIndex(pc & 7));
  }
}

// Must agree with the lengths Cp437ToUtf8 writes, as MoveTo weighs costs with it.
int GlyphBytes(std::uint8_t ch) {
  char32_t c = kCp437Unicode[ch];
  return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

}  // namespace

// The leading 0 resets, so blink needs stating only when on: 0x9F gives "0;97;44;5" without true
// colour.
std::string SgrForAttribute(std::uint8_t attr, bool truecolor) {
  std::string s = "0;";
  AppendColour(s, attr & 0x0F, false, truecolor);
  s += ';';
  AppendColour(s, (attr >> 4) & 0x07, true, truecolor);
  if (attr & 0x80) s += ";5";
  return s;
}

void TermRenderer::MoveTo(int col, int row, std::string& out) {
  if (cur_row_ == row && cur_col_ == col) return;
  if (cur_row_ == row && cur_col_ >= 0 && cur_col_ < col) {
    int gap = col - cur_col_;
    // Rewriting a few unchanged cells in the current colours is shorter than a cursor move.
    int move_len = gap == 1 ? 3 : gap < 10 ? 4 : 5;
    int bytes = 0;
    bool same = true;
    for (int c = cur_col_; c < col && same; ++c) {
      const Cell& cell = shown_[row][c];
      same = fg_ == (cell.attr & 0x0F) && bg_ == ((cell.attr >> 4) & 7) && blink_ == (cell.attr >> 7);
      bytes += GlyphBytes(cell.ch);
    }
    // Cells left of col are already up to date in shown_, so rewriting them changes nothing
    // visible. Across a gap of 3, ASCII costs 3 bytes against 4 for the move, while box characters
    // cost 9 and lose. GlyphBytes counts UTF-8, hence the charset test.
    if (same && bytes <= move_len && charset_ == nullptr) {
      for (int c = cur_col_; c < col; ++c) {
        char buf[4];
        out.append(buf, static_cast<std::size_t>(Cp437ToUtf8(shown_[row][c].ch, buf)));
      }
    } else {
      out += "\x1b[";
      if (gap > 1) AppendInt(out, gap);
      out += 'C';
    }
  } else {
    int r = origin_row_ + row + 1, c = origin_col_ + col + 1;
    out += "\x1b[";
    // Terminal positions count from 1, and a bare H already means 1;1.
    if (r != 1 || c != 1) {
      AppendInt(out, r);
      out += ';';
      AppendInt(out, c);
    }
    out += 'H';
  }
  cur_col_ = col;
  cur_row_ = row;
}

void TermRenderer::SetAttr(std::uint8_t attr, std::string& out) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 7, blink = attr >> 7;
  if (fg == fg_ && bg == bg_ && blink == blink_) return;
  out += "\x1b[";
  // With any part unknown a difference cannot be trusted, so the full form is sent.
  if (fg_ < 0 || bg_ < 0 || blink_ < 0) {
    out += SgrForAttribute(attr, truecolor_);
  } else {
    bool first = true;
    // The early return guarantees at least one part, so the list cannot end up empty, which would
    // reset everything.
    auto sep = [&] {
      if (!first) out += ';';
      first = false;
    };
    if (fg != fg_) {
      sep();
      AppendColour(out, fg, false, truecolor_);
    }
    if (bg != bg_) {
      sep();
      AppendColour(out, bg, true, truecolor_);
    }
    if (blink != blink_) {
      sep();
      out += blink ? "5" : "25";
    }
  }
  out += 'm';
  fg_ = fg;
  bg_ = bg;
  blink_ = blink;
}

void TermRenderer::LineDrawing(bool on, std::string& out) {
  if (line_drawing_ == on) return;
  out += on ? "\x1b(0" : "\x1b(B";
  line_drawing_ = on;
}

void TermRenderer::PutCell(const Cell& c, std::string& out) {
  if (charset_ != nullptr) {
    const TermGlyph& g = charset_->out[c.ch];
    // The set must be switched before the glyph's bytes, since the same byte draws differently in
    // each.
    LineDrawing(g.kind == TermGlyph::LineDrawing, out);
    if (g.kind == TermGlyph::ReverseBlank) {
      // A block the set lacks: a blank in the character's colour.
      auto fg = static_cast<std::uint8_t>(c.attr & 0x07), bg = static_cast<std::uint8_t>((c.attr >> 4) & 0x07);
      // Colours swap and blink stays: 0x1E becomes 0x61. Intensity is dropped because a background
      // has three bits.
      SetAttr(static_cast<std::uint8_t>((c.attr & 0x80) | (fg << 4) | bg), out);
    } else {
      SetAttr(c.attr, out);
    }
    out.append(g.bytes, g.len);
    if (++cur_col_ >= kScreenColumns) cur_col_ = -1;
    return;
  }
  SetAttr(c.attr, out);
  char buf[4];
  out.append(buf, static_cast<std::size_t>(Cp437ToUtf8(c.ch, buf)));
  // At the right edge the terminal's cursor may stay or wait to wrap: do not rely on it.
  if (++cur_col_ >= kScreenColumns) cur_col_ = -1;
}

void TermRenderer::Render(const ScreenState& s, bool pointer_visible, int pointer_col, int pointer_row,
                          std::string& out) {
  bool full = !valid_;
  if (full) {
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    if (charset_ != nullptr) out += "\x1b(B";
    line_drawing_ = false;
    // Unknown colours and position force the first cell to send a full attribute and an absolute
    // move.
    fg_ = bg_ = blink_ = -1;
    cur_col_ = cur_row_ = -1;
    cursor_visible_ = 0;
  }
  bool pointer = pointer_visible && pointer_col >= 0 && pointer_col < kScreenColumns && pointer_row >= 0 &&
                 pointer_row < kScreenRows;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      Cell c = s.cells[row][col];
      // Flips the colour bits but not intensity or blink: 0x07 becomes 0x70. Once the pointer
      // leaves, the cell differs from shown_ and is redrawn.
      if (pointer && row == pointer_row && col == pointer_col) c.attr ^= 0x77;
      Cell& shown = shown_[row][col];
      if (!full && c.ch == shown.ch && c.attr == shown.attr) continue;
      MoveTo(col, row, out);
      PutCell(c, out);
      shown = c;
    }
  }
  valid_ = true;
  if (s.cursor_shown) {
    int col = s.cursor_col < 0 ? 0 : s.cursor_col >= kScreenColumns ? kScreenColumns - 1 : s.cursor_col;
    int row = s.cursor_row < 0 ? 0 : s.cursor_row >= kScreenRows ? kScreenRows - 1 : s.cursor_row;
    if (cur_col_ != col || cur_row_ != row) {
      // An unknown row fails both same-row tests in MoveTo.
      cur_row_ = -1;  // always an absolute move for the visible cursor
      MoveTo(col, row, out);
    }
    if (cursor_visible_ != 1) {
      out += "\x1b[3 q\x1b[?25h";  // blinking underline
      cursor_visible_ = 1;
    }
  } else if (cursor_visible_ != 0) {
    out += "\x1b[?25l";
    cursor_visible_ = 0;
  }
}

void TermRenderer::RenderNotice(std::string_view utf8, int columns, std::string& out) {
  out += "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
  if (charset_ != nullptr) out += "\x1b(B";
  line_drawing_ = false;
  // The terminal does not wrap (autowrap is off): each line starts with a cursor move.
  int row = 1, width = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    if (utf8[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = utf8.find(' ', i);
    if (end == std::string_view::npos) end = utf8.size();
    int word = 0;
    for (std::size_t k = i; k < end; ++k) {
      // UTF-8 continuation bytes take no column; in an 8-bit set every byte takes one.
      if (charset_ != nullptr || (static_cast<unsigned char>(utf8[k]) & 0xC0) != 0x80) ++word;
    }
    // With 20 columns, width 15 and a word of 5 need 21, so the word wraps. A word wider than the
    // line is not split.
    if (width > 0 && width + 1 + word > columns) {
      out += "\x1b[";
      AppendInt(out, ++row);
      out += ";1H";
      width = 0;
    }
    if (width > 0) {
      out += ' ';
      ++width;
    }
    out.append(utf8.substr(i, end - i));
    width += word;
    i = end;
  }
  // The screen was overwritten without updating shown_ or the tracked colours, so the next Render
  // must start afresh.
  valid_ = false;
  cursor_visible_ = 0;
}
