// SPDX-License-Identifier: GPL-3.0-or-later
#include "pc/vga_frame.h"

#include "pc/vga_palette.h"

namespace {
// Turns a text screen into 32-bit pixels and works out the times at which its blinking parts
// change. Time is counted in whole refresh frames since zero, and both blink phases come from that
// count alone, so no state is kept between calls. A host can ask BlinkingOn what blinks, pass the
// answer to NextShownBlinkEdge for its next wake-up, and draw with the phase from BlinkAt at that
// time.
constexpr int kCursorFirstLine = 13, kCursorLastLine = 14;  // the BIOS default for 16-line cells
constexpr std::uint64_t kUsPerFrame = 1000000 / kVgaRefreshHz;

std::uint64_t FrameAt(std::uint64_t us) { return us * kVgaRefreshHz / 1000000; }
}  // namespace

BlinkPhase BlinkAt(std::uint64_t us) {
  std::uint64_t frame = FrameAt(us);
  BlinkPhase p;
  p.cursor_on = (frame / kCursorBlinkFrames) % 2 == 0;
  p.attr_on = (frame / kAttrBlinkFrames) % 2 == 0;
  return p;
}

std::uint64_t NextBlinkEdge(std::uint64_t us) {
  // Every attribute edge is a cursor edge too.
  return NextShownBlinkEdge(us, BlinkShown{true, true});
}

BlinkShown BlinkingOn(const ScreenState& s, const Cp437Glyphs& glyphs) {
  BlinkShown b;
  b.cursor = s.cursor_shown && s.cursor_col >= 0 && s.cursor_col < kScreenColumns && s.cursor_row >= 0 &&
             s.cursor_row < kScreenRows;
  for (const auto& row : s.cells) {
    for (const Cell& c : row) {
      // Equal colours hide the blink: 0x91 has foreground 1 on background 1 and is skipped, while
      // 0x97 goes on to the glyph test.
      if ((c.attr & 0x80) == 0 || (c.attr & 15) == ((c.attr >> 4) & 7)) continue;
      for (std::uint8_t line : glyphs.rows[c.ch]) {
        if (line != 0) return b.attrs = true, b;
      }
    }
  }
  return b;
}

std::uint64_t NextShownBlinkEdge(std::uint64_t us, BlinkShown shown) {
  if (!shown.any()) return 0;
  int period = shown.cursor ? kCursorBlinkFrames : kAttrBlinkFrames;
  // Counting from the period's start gives the edge strictly after the current frame: frame 8 with
  // period 8 yields 16.
  std::uint64_t next = (FrameAt(us) / static_cast<std::uint64_t>(period) + 1) * static_cast<std::uint64_t>(period);
  // Rounded up, so that FrameAt of the result is already the new frame: frame 8 starts at 114286,
  // while 114285 still gives 7.
  std::uint64_t at = (next * 1000000 + kVgaRefreshHz - 1) / kVgaRefreshHz;
  return at > us ? at : us + kUsPerFrame;
}

std::uint32_t VgaColour(int pc) {
  const std::uint8_t* c = kVgaPalette[pc & 15];
  return 0xFF000000u | static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
}

void DrawVgaFrame(const ScreenState& s, const Cp437Glyphs& glyphs, bool pointer, int pointer_col, int pointer_row,
                  BlinkPhase phase, std::uint32_t* pixels) {
  bool cursor = s.cursor_shown && phase.cursor_on && s.cursor_col >= 0 && s.cursor_col < kScreenColumns &&
                s.cursor_row >= 0 && s.cursor_row < kScreenRows;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      Cell c = s.cells[row][col];
      // Inverts the three colour bits of both halves but keeps intensity and blink: 0x1F becomes
      // 0x68. The cell is a copy, so the screen itself stays unchanged.
      if (pointer && row == pointer_row && col == pointer_col) c.attr ^= 0x77;
      std::uint32_t bg = VgaColour((c.attr >> 4) & 7);
      // Bit 7 is blink: in the off phase the foreground takes the background's colour.
      std::uint32_t fg = (c.attr & 0x80) != 0 && !phase.attr_on ? bg : VgaColour(c.attr & 15);
      // The line-drawing characters continue into the ninth column; the others leave it blank.
      bool line_char = c.ch >= 192 && c.ch <= 223;
      bool cursor_here = cursor && row == s.cursor_row && col == s.cursor_col;
      std::uint32_t* cell = pixels + static_cast<std::size_t>(row) * kCellHeight * kFrameWidth + col * kCellWidth;
      for (int y = 0; y < kCellHeight; ++y) {
        std::uint32_t* p = cell + static_cast<std::size_t>(y) * kFrameWidth;
        if (cursor_here && y >= kCursorFirstLine && y <= kCursorLastLine) {
          // Takes the foreground from the attribute, not from fg, so the cursor stays visible
          // while a blinking character is in its off phase.
          for (int x = 0; x < kCellWidth; ++x) p[x] = VgaColour(c.attr & 15);
          continue;
        }
        std::uint8_t bits = glyphs.rows[c.ch][y];
        for (int x = 0; x < 8; ++x) p[x] = (bits & (0x80 >> x)) != 0 ? fg : bg;
        p[8] = line_char && (bits & 1) != 0 ? fg : bg;
      }
    }
  }
}
