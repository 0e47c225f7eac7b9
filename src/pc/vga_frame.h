// SPDX-License-Identifier: GPL-3.0-or-later
// The text screen as the VGA draws it in 80 x 25 mode: 9 x 16 pixel cells, 720 x 400 pixels.
#pragma once

#include <cstdint>

#include "pc/host.h"
#include "pc/vga_glyphs.h"

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kFrameWidth = kScreenColumns * kCellWidth;  // 720
inline constexpr int kFrameHeight = kScreenRows * kCellHeight;  // 400

// The VGA's blink rates at its 70 Hz refresh: the cursor changes every 8 frames, blinking
// characters every 16.
inline constexpr int kVgaRefreshHz = 70;
inline constexpr int kCursorBlinkFrames = 8;
inline constexpr int kAttrBlinkFrames = 16;

struct BlinkPhase {
  bool attr_on = true;  // blinking characters visible
  bool cursor_on = true;  // the cursor visible
};
// The phase at a monotonic time, and when it changes next (microseconds).
BlinkPhase BlinkAt(std::uint64_t us);
std::uint64_t NextBlinkEdge(std::uint64_t us);

// What blinks on a screen as the VGA would draw it: the cursor (shown, on the screen) and
// characters with the blink bit whose glyph and colours show a change (not blanks, not a
// foreground in the background's colour).
struct BlinkShown {
  bool cursor = false, attrs = false;
  bool any() const { return cursor || attrs; }
};
BlinkShown BlinkingOn(const ScreenState& s, const Cp437Glyphs& glyphs);
// The next moment after us at which what blinks changes its look: the cursor's edges, or only
// the slower ones of blinking characters; 0 when nothing blinks.
std::uint64_t NextShownBlinkEdge(std::uint64_t us, BlinkShown shown);

// The frame a pixel host last put on its screen: the text screen, the pointer and the blink phase it
// was drawn with. Nothing is shown before the first Take.
struct ShownFrame {
  bool valid = false;
  ScreenState screen;
  bool pointer = false;
  int col = -1, row = -1;
  BlinkPhase phase;

  // Whether drawing now would show what is shown already; blink is whether the phase matters.
  bool Same(const ScreenState& s, bool pointer_now, int col_now, int row_now, BlinkPhase phase_now,
            bool blink = true) const {
    return valid && SameScreen(screen, s) && pointer == pointer_now &&
           (!pointer_now || (col == col_now && row == row_now)) &&
           (!blink || (phase.attr_on == phase_now.attr_on && phase.cursor_on == phase_now.cursor_on));
  }
  void Take(const ScreenState& s, bool pointer_now, int col_now, int row_now, BlinkPhase phase_now) {
    screen = s;
    pointer = pointer_now;
    col = col_now;
    row = row_now;
    phase = phase_now;
    valid = true;
  }
};

// 0xAARRGGBB of a PC colour.
std::uint32_t VgaColour(int pc);

// Draws the screen into pixels (kFrameWidth x kFrameHeight, 0xAARRGGBB, rows top down), with the
// pointer as the inverted cell and the cursor as the underline on scan lines 13 and 14.
void DrawVgaFrame(const ScreenState& s, const Cp437Glyphs& glyphs, bool pointer, int pointer_col, int pointer_row,
                  BlinkPhase phase, std::uint32_t* pixels);
