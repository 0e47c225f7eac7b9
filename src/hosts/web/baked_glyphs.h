// SPDX-License-Identifier: GPL-3.0-or-later
// The code page 437 glyphs of the console fonts, baked into the browser edition at build time.
#pragma once

#include <cstdint>

#include "platform/vga_font.h"

extern const std::uint8_t kBakedGlyphRows[256][kGlyphHeight];
