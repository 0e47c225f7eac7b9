// SPDX-License-Identifier: GPL-3.0-or-later
// The window host under SDL's offscreen video and dummy audio drivers: the VGA drawing read back
// from the window, the key table, the mouse, the close request; and the console fonts.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "hosts/window/window_host.h"
#include "pc/vga_frame.h"
#include "platform/vga_font.h"
#include "screen/attrs.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/scratch_dir.h"
#include "vocab/input_window.h"
#include "vocab/line_edit.h"
#include "vocab/vocab_list.h"

namespace {

// ---- fonts ----

TEST(VgaFont, EveryCodePage437CharacterHasAVgaGlyph) {
  std::string missing = "unset";
  Cp437Glyphs g = LoadCp437Glyphs(kConsoleFontDir, &missing);
  ASSERT_GE(g.fonts_loaded, 2) << "console-setup-linux fonts not installed in " << kConsoleFontDir;
  EXPECT_EQ(missing, "");
  for (int ch = 0; ch < 256; ++ch) EXPECT_GE(g.font_of[ch], 0) << "character " << ch;
  // Uni2 (the VGA ROM font with Latin-1) carries the letters, digits, accents and the Greek and
  // mathematical signs; it draws the double box lines as single ones and the dark shade as the
  // medium one, so FullGreek gives the box lines, blocks and most PC symbols.
  const int kUni2 = 0, kFullGreek = 2;
  struct {
    int first, last, font;
  } const ranges[] = {
      {0, 0, kUni2},     {1, 3, kFullGreek},     {4, 4, kUni2},     {5, 6, kFullGreek},
      {7, 7, kUni2},     {8, 18, kFullGreek},    {19, 21, kUni2},   {22, 25, kFullGreek},
      {26, 27, kUni2},   {28, 31, kFullGreek},   {32, 126, kUni2},  {127, 127, kFullGreek},
      {128, 177, kUni2}, {178, 218, kFullGreek}, {219, 219, kUni2}, {220, 223, kFullGreek},
      {224, 255, kUni2},
  };
  for (const auto& r : ranges) {
    for (int ch = r.first; ch <= r.last; ++ch) {
      EXPECT_STREQ(kVgaFontFiles[g.font_of[ch]], kVgaFontFiles[r.font]) << "character " << ch;
    }
  }
  // ► is the pointing triangle, not the arrow → that the first font maps to its code point.
  EXPECT_NE(std::memcmp(g.rows[16], g.rows[26], kGlyphHeight), 0);
  // ░ as the VGA draws it, and █ filling the cell.
  for (int y = 0; y < kGlyphHeight; ++y) {
    EXPECT_EQ(g.rows[176][y], y % 2 == 0 ? 0x11 : 0x44) << "row " << y;
    EXPECT_EQ(g.rows[219][y], 0xFF) << "row " << y;
  }
}

// Characters that VGA draws differently are drawn differently: the double and single box lines,
// the shades, the blocks, the arrows and triangles. Only the blanks share a bitmap, as in the ROM.
TEST(VgaFont, NoTwoCharactersShareABitmapThatVgaDrawsApart) {
  Cp437Glyphs g = LoadCp437Glyphs(kConsoleFontDir);
  ASSERT_GE(g.fonts_loaded, 2) << "console-setup-linux fonts not installed in " << kConsoleFontDir;
  for (int a = 0; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      bool same = std::memcmp(g.rows[a], g.rows[b], kGlyphHeight) == 0;
      EXPECT_EQ(same, VgaDrawsAlike(a, b)) << "characters " << a << " and " << b;
    }
  }
}

// A PSF1 font of 256 glyphs: glyph i filled with the byte i, and the code points given per glyph.
std::vector<std::uint8_t> TinyFont(const std::vector<std::pair<int, std::vector<char32_t>>>& glyphs) {
  std::vector<std::uint8_t> psf = {0x36, 0x04, 0x02, 16};
  for (int i = 0; i < 256 * 16; ++i) psf.push_back(static_cast<std::uint8_t>(i / 16));
  for (int i = 0; i < 256; ++i) {
    for (const auto& [glyph, points] : glyphs) {
      if (glyph != i) continue;
      for (char32_t c : points) {
        psf.push_back(static_cast<std::uint8_t>(c & 0xFF));
        psf.push_back(static_cast<std::uint8_t>(c >> 8));
      }
    }
    psf.push_back(0xFF);
    psf.push_back(0xFF);
  }
  return psf;
}

TEST(VgaFont, AGlyphAFontUsesForTwoCharactersIsTakenFromTheNextFont) {
  ScratchDir dir;
  auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    FILE* f = std::fopen((dir.path() / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  // The first font draws ╔ and ┌ with one glyph, as Uni2 does; the second has both apart.
  write(kVgaFontFiles[0], TinyFont({{1, {U'\u2554', U'\u250C'}}, {2, {U'A'}}}));
  write(kVgaFontFiles[1], TinyFont({{3, {U'\u2554'}}, {4, {U'\u250C'}}, {5, {U'A'}}}));
  Cp437Glyphs g = LoadCp437Glyphs(dir.path().string());
  ASSERT_EQ(g.fonts_loaded, 2);
  EXPECT_EQ(g.font_of[0xC9], 1);  // ╔
  EXPECT_EQ(g.rows[0xC9][0], 3);
  EXPECT_EQ(g.font_of[0xDA], 1);  // ┌
  EXPECT_EQ(g.rows[0xDA][0], 4);
  EXPECT_EQ(g.font_of[0x41], 0);  // 'A': a glyph of its own stays with the first font
  EXPECT_EQ(g.rows[0x41][0], 2);
}

TEST(VgaFont, ParsesBothFormatsAndRefusesBrokenFiles) {
  // PSF1 with a Unicode table: glyph 0 for 'A' and U+00C4, a sequence for glyph 1 that is not taken.
  std::vector<std::uint8_t> psf1 = {0x36, 0x04, 0x02, 16};
  for (int i = 0; i < 256 * 16; ++i) psf1.push_back(static_cast<std::uint8_t>(i / 16 == 1 ? 0xAA : 0));
  for (unsigned v : {0x41u, 0xC4u, 0xFFFFu, 0xFFFEu, 0x42u, 0x301u, 0xFFFFu}) {
    psf1.push_back(static_cast<std::uint8_t>(v & 0xFF));
    psf1.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  PsfFont f;
  ASSERT_TRUE(ParsePsf(psf1.data(), psf1.size(), f));
  EXPECT_EQ(f.glyph_count, 256);
  EXPECT_EQ(f.GlyphFor(U'A'), 0);
  EXPECT_EQ(f.GlyphFor(U'\u00C4'), 0);
  EXPECT_EQ(f.GlyphFor(U'B'), -1);

  // PSF2: header of 32 bytes, two 8 x 16 glyphs, UTF-8 table.
  std::vector<std::uint8_t> psf2 = {0x72, 0xB5, 0x4A, 0x86};
  auto le = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) psf2.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  le(0);
  le(32);
  le(1);
  le(2);
  le(16);
  le(16);
  le(8);
  for (int i = 0; i < 32; ++i) psf2.push_back(static_cast<std::uint8_t>(i >= 16 ? 0xFF : 0));
  for (std::uint8_t b : {0x20, 0xFF, 0xE2, 0x96, 0x88, 0xFF}) psf2.push_back(b);  // ' ', then █
  ASSERT_TRUE(ParsePsf(psf2.data(), psf2.size(), f));
  EXPECT_EQ(f.GlyphFor(U' '), 0);
  EXPECT_EQ(f.GlyphFor(U'\u2588'), 1);

  std::vector<std::uint8_t> truncated(psf2.begin(), psf2.begin() + 40);
  EXPECT_FALSE(ParsePsf(truncated.data(), truncated.size(), f));
  std::vector<std::uint8_t> no_table = psf1;
  no_table[2] = 0;  // mode without a Unicode table
  EXPECT_FALSE(ParsePsf(no_table.data(), no_table.size(), f));
  std::uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(ParsePsf(junk, sizeof junk, f));
  EXPECT_FALSE(LoadPsfFile("/nonexistent/font.psf.gz", f));
}

// ---- key table ----

TEST(WindowKeys, SdlKeysGiveThePcCodesOfTheTerminalDecoder) {
  using K = KeyStroke;
  auto ext = [](int c) { return K{K::Extended, static_cast<std::uint8_t>(c)}; };
  auto chr = [](int c) { return K{K::Char, static_cast<std::uint8_t>(c)}; };
  struct Case {
    int sym;
    unsigned mod;
    KeyStroke want;
    const char* what;
  };
  const Case cases[] = {
      {SDLK_F1, 0, ext(59), "F1"},
      {SDLK_F10, 0, ext(68), "F10"},
      {SDLK_F1, KMOD_LSHIFT, ext(84), "Shift-F1"},
      {SDLK_F10, KMOD_LCTRL, ext(103), "Ctrl-F10"},
      {SDLK_F10, KMOD_LALT, ext(113), "Alt-F10"},
      {SDLK_F11, 0, ext(133), "F11"},
      {SDLK_F12, KMOD_RSHIFT, ext(136), "Shift-F12"},
      {SDLK_F12, KMOD_RCTRL, ext(138), "Ctrl-F12"},
      {SDLK_F5, KMOD_LALT | KMOD_LCTRL, ext(108), "Ctrl-Alt-F5 as Alt"},
      {SDLK_UP, 0, ext(72), "Up"},
      {SDLK_DOWN, 0, ext(80), "Down"},
      {SDLK_LEFT, KMOD_LCTRL, ext(115), "Ctrl-Left"},
      {SDLK_RIGHT, KMOD_LSHIFT, ext(77), "Shift-Right"},
      {SDLK_HOME, 0, ext(71), "Home"},
      {SDLK_END, KMOD_LCTRL, ext(117), "Ctrl-End"},
      {SDLK_PAGEUP, 0, ext(73), "PgUp"},
      {SDLK_PAGEDOWN, KMOD_LCTRL, ext(118), "Ctrl-PgDn"},
      {SDLK_INSERT, 0, ext(82), "Ins"},
      {SDLK_DELETE, 0, ext(83), "Del"},
      {SDLK_KP_8, 0, ext(72), "keypad Up without NumLock"},
      {SDLK_KP_8, KMOD_NUM, K{}, "keypad 8 with NumLock comes as text"},
      {SDLK_TAB, 0, chr(9), "Tab"},
      {SDLK_TAB, KMOD_LSHIFT, ext(15), "Shift-Tab"},
      {SDLK_RETURN, 0, chr(13), "Enter"},
      {SDLK_KP_ENTER, 0, chr(13), "keypad Enter"},
      {SDLK_RETURN, KMOD_LCTRL, chr(10), "Ctrl-Enter"},
      {SDLK_ESCAPE, 0, chr(27), "Esc"},
      {SDLK_BACKSPACE, 0, chr(8), "Backspace"},
      {SDLK_BACKSPACE, KMOD_LALT, ext(14), "Alt-Backspace"},
      {'a', 0, K{}, "a plain letter comes as text"},
      {'a', KMOD_LSHIFT, K{}, "a capital comes as text"},
      {'x', KMOD_LALT, ext(45), "Alt-X"},
      {'1', KMOD_LALT, ext(120), "Alt-1"},
      {'c', KMOD_LCTRL, chr(3), "Ctrl-C"},
      {'q', KMOD_RALT, K{}, "AltGr-Q types @ as text"},
  };
  for (const Case& c : cases) {
    KeyStroke got = KeyStrokeForSdl(c.sym, c.mod);
    EXPECT_EQ(got.kind, c.want.kind) << c.what;
    EXPECT_EQ(got.code, c.want.code) << c.what;
  }
}

TEST(WindowGeometry, WholeFactorsOrTheLargestSizeThatFitsCentredAndCellsFromPixels) {
  struct {
    int w, h;
    bool aspect43;
    FrameRect want;
  } const cases[] = {
      {1440, 800, false, {0, 0, 1440, 800}},  // a whole factor that fills the window
      {1600, 900, false, {80, 50, 1440, 800}},  // 2x leaves less than a quarter empty
      {1920, 1080, true, {240, 0, 1440, 1080}},  // 4:3 at 2x: exactly a quarter empty, still whole
      {1920, 1080, false, {0, 7, 1920, 1066}},  // 2x would leave 44 % empty
      {1280, 1024, false, {0, 156, 1280, 711}},  // 1x would leave 78 % empty
      {1280, 1024, true, {0, 32, 1280, 960}},   {800, 1200, false, {0, 378, 800, 444}},  // tall: the width filled
      {500, 300, false, {-110, -50, 720, 400}},  // smaller than one factor: stays at 1
  };
  for (const auto& c : cases) {
    FrameRect r = FitFrame(c.w, c.h, c.aspect43);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h << (c.aspect43 ? " 4:3" : "");
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h << (c.aspect43 ? " 4:3" : "");
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h << (c.aspect43 ? " 4:3" : "");
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h << (c.aspect43 ? " 4:3" : "");
  }
  int col = -1, row = -1;
  FrameRect two = FitFrame(1440, 800, false);
  CellAtPixel(two, 0, 0, col, row);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  CellAtPixel(two, 17, 31, col, row);  // last pixel of cell (0, 0) at factor 2
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  CellAtPixel(two, 18, 32, col, row);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 1);
  CellAtPixel(two, 1439, 799, col, row);
  EXPECT_EQ(col, 79);
  EXPECT_EQ(row, 24);
  CellAtPixel(two, -5, 5000, col, row);  // outside the frame: clamped
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 24);
}

// ---- speaker ----

TEST(WindowSpeaker, TonesAndClicksAtTheirOwnSamples) {
  constexpr int kRate = 48000;
  std::int16_t buf[960];  // 20 ms, ending at 1 s
  SpeakerWave wave;
  // A 1000 Hz tone from 5 ms into the buffer: silence, then half periods of 24 samples.
  SpeakerSwitch tone[] = {{980000 + 5000, 1000}};
  RenderSpeakerSpan(wave, tone, 1, 1000000, kRate, buf, 960);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(buf[i], 0) << i;
  for (int half = 0; half < 30; ++half) ASSERT_EQ(buf[240 + 24 * half + 12] > 0, half % 2 == 0) << half;
  int changes = 0;
  for (int i = 241; i < 960; ++i) changes += (buf[i] > 0) != (buf[i - 1] > 0);
  EXPECT_EQ(changes, 29);

  // A click of 2 ms at 30576 Hz (the typewriter's): one pulse up where it starts, one down where
  // it ends 96 samples later, and silence between and after them once the cone has settled.
  wave = SpeakerWave();
  SpeakerSwitch click[] = {{980000 + 10000, 30576}, {980000 + 12000, 0}};
  RenderSpeakerSpan(wave, click, 2, 1000000, kRate, buf, 960);
  EXPECT_EQ(buf[479], 0);
  EXPECT_GT(buf[480], 10000);
  EXPECT_LT(buf[576], -10000);
  EXPECT_LT(std::abs(buf[570]), 100);  // the pulse has died away; no tone in between
  EXPECT_EQ(buf[959], 0);

  // A switch older than the buffer takes effect at its first sample.
  wave = SpeakerWave();
  SpeakerSwitch late[] = {{100, 567}};
  RenderSpeakerSpan(wave, late, 1, 1000000, kRate, buf, 960);
  EXPECT_GT(buf[0], 0);
}

// ---- the host ----

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Screen = ScreenState();
    SetPointerLevelHidden();
    WindowOptions options;
    options.scale = 1;
    std::string error;
    ASSERT_TRUE(host_.Open(options, error)) << error;
    TheHost = &host_;
    host_.FixBlinkPhase(true);
  }
  void TearDown() override { TheHost = nullptr; }
  void SetPointerLevelHidden() { host_.SetPointerLevel(-1); }

  void Read() {
    host_.PumpForTest();
    ASSERT_TRUE(host_.ReadFrame(pixels_, w_, h_));
    ASSERT_EQ(w_, kFrameWidth);
    ASSERT_EQ(h_, kFrameHeight);
  }
  std::uint32_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * w_ + x] | 0xFF000000u; }
  // Pixel (x, y) of the 9 x 16 cell at 0-based (col, row).
  std::uint32_t CellPixel(int col, int row, int x, int y) const { return Pixel(col * 9 + x, row * 16 + y); }
  void PushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushKey(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
  }
  void PushClose() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  WindowHost host_;
  std::vector<std::uint32_t> pixels_;
  int w_ = 0, h_ = 0;
};

const std::uint32_t kBlack = VgaColour(0), kBlue = VgaColour(1), kGrey = VgaColour(7), kWhite = VgaColour(15);

TEST_F(WindowHostTest, HomeScreenAsTheVgaDrawsIt) {
  RedrawHome();
  MouseMoveTo(38, 14);
  MouseShow();
  Read();

  // The background: ░ in black on light grey, the ninth column blank.
  ASSERT_EQ(Screen.cells[23][1].ch, 176);
  ASSERT_EQ(Screen.cells[23][1].attr, 112);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      bool set = x < 8 && ((y % 2 == 0 ? 0x11 : 0x44) & (0x80 >> x)) != 0;
      ASSERT_EQ(CellPixel(1, 23, x, y), set ? kBlack : kGrey) << "x " << x << " y " << y;
    }
  }
  // A cell of the logo: █ in white, drawn through the ninth column as VGA does for 192-223.
  int logo_col = -1;
  for (int col = 0; col < 80 && logo_col < 0; ++col) {
    if (Screen.cells[2][col].ch == 219 && Screen.cells[2][col].attr == 15) logo_col = col;
  }
  ASSERT_GE(logo_col, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) ASSERT_EQ(CellPixel(logo_col, 2, x, y), kWhite) << "x " << x << " y " << y;
  }
  // The pointer: the cell under it with both colours inverted (112 ^ 0x77 = 7, grey on black).
  const Cell under = Screen.cells[14][38];
  std::uint32_t fg = VgaColour((under.attr ^ 0x77) & 15), bg = VgaColour(((under.attr ^ 0x77) >> 4) & 7);
  ASSERT_NE(fg, bg);
  bool saw_bg = false;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      std::uint32_t p = CellPixel(38, 14, x, y);
      ASSERT_TRUE(p == fg || p == bg);
      saw_bg = saw_bg || p == bg;
    }
  }
  EXPECT_TRUE(saw_bg);
  EXPECT_EQ(CellPixel(38, 14, 8, 0), bg);
  // Once the pointer has moved on, the cell shows its own colours again.
  MouseMoveTo(0, 0);
  Read();
  EXPECT_EQ(CellPixel(38, 14, 8, 0), VgaColour((under.attr >> 4) & 7));
}

// Full screen and a maximised window: the picture fills the screen, every window pixel is the
// frame pixel under it (sharp, no blending), the border is black, and the pointer's cell follows.
TEST_F(WindowHostTest, FullScreenSizesAreFilledSharplyAndThePointerFollows) {
  RedrawHome();
  WriteAt(30, 12, "╔═╗║╚╝┌─┐░▒▓█", 0x1E);
  Read();
  const std::vector<std::uint32_t> frame = pixels_;  // the 720 x 400 frame at 1x
  for (auto [sw, sh] : {std::pair{1280, 1024}, std::pair{1920, 1080}}) {
    host_.ResizeForTest(sw, sh);
    host_.PumpForTest();
    ASSERT_TRUE(host_.ReadFrame(pixels_, w_, h_));
    ASSERT_EQ(w_, sw);
    ASSERT_EQ(h_, sh);
    const FrameRect r = host_.frame_rect();
    EXPECT_GE(r.w * 10, sw * 8) << sw << "x" << sh << ": less than 80 % of the width";
    int wrong = 0;
    for (int y = 0; y < sh; ++y) {
      for (int x = 0; x < sw; ++x) {
        bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        std::uint32_t want = kBlack;
        if (inside) {
          int fx = (x - r.x) * kFrameWidth / r.w, fy = (y - r.y) * kFrameHeight / r.h;
          want = frame[static_cast<std::size_t>(fy) * kFrameWidth + fx] | 0xFF000000u;
        }
        if (Pixel(x, y) != want && ++wrong <= 3) ADD_FAILURE() << sw << "x" << sh << ": pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0) << sw << "x" << sh;
    // The middle pixel of cell (40, 12) points at that cell.
    PushMouse(SDL_MOUSEMOTION, r.x + (2 * 40 + 1) * r.w / 160, r.y + (2 * 12 + 1) * r.h / 50);
    host_.PumpForTest();
    MouseSample m = TheHost->MouseRead();
    EXPECT_EQ(m.col, 40) << sw << "x" << sh;
    EXPECT_EQ(m.row, 12) << sw << "x" << sh;
  }
}

TEST_F(WindowHostTest, BlinkingCellAndCursorInBothPhases) {
  WriteAt(10, 5, "H"_cp, 0x80 | 0x10 | 0x0F);  // blinking white on blue
  GotoXY(20, 5);
  ShowCursor();
  // Column 1 of H is set from row 2 to row 8 in the VGA font.
  auto h_stroke = [&] { return CellPixel(9, 4, 1, 5); };
  host_.FixBlinkPhase(true, BlinkPhase{true, true});
  Read();
  EXPECT_EQ(h_stroke(), kWhite);
  EXPECT_EQ(CellPixel(9, 4, 8, 5), kBlue);
  EXPECT_EQ(CellPixel(19, 4, 0, 13), kGrey);  // the underline cursor in the cell's foreground
  EXPECT_EQ(CellPixel(19, 4, 8, 14), kGrey);
  EXPECT_EQ(CellPixel(19, 4, 0, 12), kBlack);
  EXPECT_EQ(CellPixel(19, 4, 0, 15), kBlack);
  host_.FixBlinkPhase(true, BlinkPhase{false, false});
  Read();
  EXPECT_EQ(h_stroke(), kBlue);
  EXPECT_EQ(CellPixel(19, 4, 0, 13), kBlack);
  // The VGA rates: the cursor changes every 8 frames at 70 Hz, blinking text every 16.
  EXPECT_TRUE(BlinkAt(0).cursor_on);
  EXPECT_FALSE(BlinkAt(8 * 1000000 / 70 + 1000).cursor_on);
  EXPECT_TRUE(BlinkAt(8 * 1000000 / 70 + 1000).attr_on);
  EXPECT_FALSE(BlinkAt(16 * 1000000 / 70 + 1000).attr_on);
  EXPECT_NEAR(static_cast<double>(NextBlinkEdge(1000)), 8e6 / 70, 2);
}

// The window wakes only at the edges of what the screen shows blinking.
TEST(WindowBlink, WakesAtTheEdgesOfWhatBlinksOnly) {
  Cp437Glyphs g = LoadCp437Glyphs(kConsoleFontDir);
  ASSERT_GT(g.fonts_loaded, 0);
  const std::uint64_t cursor_edge = 8 * 1000000 / 70, attr_edge = 16 * 1000000 / 70;
  struct Case {
    const char* what;
    bool cursor;
    int cursor_col;
    std::uint8_t ch, attr;
    bool blinks_cursor, blinks_attrs;
    std::uint64_t next;  // the next edge after 1000 us, 0: none
  } const cases[] = {
      {"nothing blinks", false, 0, 'A', 0x07, false, false, 0},
      {"the cursor alone: its own edges", true, 10, 'A', 0x07, true, false, cursor_edge},
      {"a blinking letter alone: the slower edges", false, 0, 'A', 0x87, false, true, attr_edge},
      {"both: the cursor's edges", true, 10, 'A', 0x87, true, true, cursor_edge},
      {"a blinking blank shows no change", false, 0, ' ', 0x87, false, false, 0},
      {"a blinking no-break space neither", false, 0, 255, 0xF0, false, false, 0},
      {"foreground in the background's colour neither", false, 0, 'A', 0x91, false, false, 0},
      {"a cursor off the screen does not blink", true, kScreenColumns, 'A', 0x07, false, false, 0},
  };
  for (const Case& c : cases) {
    ScreenState s;
    s.cells[3][5] = Cell{c.ch, c.attr};
    s.cursor_shown = c.cursor;
    s.cursor_col = c.cursor_col;
    BlinkShown b = BlinkingOn(s, g);
    EXPECT_EQ(b.cursor, c.blinks_cursor) << c.what;
    EXPECT_EQ(b.attrs, c.blinks_attrs) << c.what;
    EXPECT_NEAR(static_cast<double>(NextShownBlinkEdge(1000, b)), static_cast<double>(c.next), 2) << c.what;
  }
}

TEST_F(WindowHostTest, RedrawsOnlyWhenSomethingChanged) {
  WriteAt(1, 1, "abc"_cp, attr::Normal);
  Read();
  std::uint64_t frames = host_.frames_drawn();
  host_.PumpForTest();
  host_.PumpForTest();
  EXPECT_EQ(host_.frames_drawn(), frames);
  WriteAt(1, 1, "x"_cp, attr::Normal);
  host_.PumpForTest();
  EXPECT_EQ(host_.frames_drawn(), frames + 1);
}

TEST_F(WindowHostTest, ClickIsLatchedAndDragFollowsThePointer) {
  // A quick click at cell (5, 3) that no read saw while the button was down still counts once.
  PushMouse(SDL_MOUSEBUTTONDOWN, 5 * 9 + 4, 3 * 16 + 8);
  PushMouse(SDL_MOUSEBUTTONUP, 5 * 9 + 4, 3 * 16 + 8);
  MouseSample s = host_.MouseRead();
  EXPECT_TRUE(s.left);
  EXPECT_EQ(s.col, 5);
  EXPECT_EQ(s.row, 3);
  s = host_.MouseRead();
  EXPECT_FALSE(s.left);

  // A drag with the right button from (10, 10) to (20, 12).
  PushMouse(SDL_MOUSEBUTTONDOWN, 10 * 9, 10 * 16, SDL_BUTTON_RIGHT);
  s = host_.MouseRead();
  EXPECT_TRUE(s.right);
  EXPECT_FALSE(s.left);
  PushMouse(SDL_MOUSEMOTION, 20 * 9 + 8, 12 * 16 + 15);
  s = host_.MouseRead();
  EXPECT_TRUE(s.right);
  EXPECT_EQ(s.col, 20);
  EXPECT_EQ(s.row, 12);
  PushMouse(SDL_MOUSEBUTTONUP, 20 * 9 + 8, 12 * 16 + 15, SDL_BUTTON_RIGHT);
  s = host_.MouseRead();
  EXPECT_FALSE(s.right);
  // The middle button is the third.
  PushMouse(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_MIDDLE);
  s = host_.MouseRead();
  EXPECT_TRUE(s.middle);
}

// A palette click as the window system gives it (press and release in one go) and an Esc at
// once, while the pointer still blinks: the letter is inserted once and stays in the text, however
// many of the Esc the palette's emptying of the keyboard buffer swallows before one ends the field.
TEST_F(WindowHostTest, PaletteLetterStaysWhenKeysComeDuringThePointersBlinks) {
  CurrentLanguage = kFrench;
  PushMouse(SDL_MOUSEBUTTONDOWN, 21 * 9 + 4, 13 * 16 + 8);  // é
  PushMouse(SDL_MOUSEBUTTONUP, 21 * 9 + 4, 13 * 16 + 8);
  std::atomic<bool> ended{false};
  std::thread keys([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    for (int i = 0; i < 100 && !ended; ++i) {
      PushKey(SDLK_ESCAPE);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  });
  Str text("ab");
  std::uint8_t key = 0;
  LineEdit(27, 9, 49, kEditWordMode, PrintableSet, text, key, InputWindowHooks);
  ended = true;
  keys.join();
  CurrentLanguage = kNoLanguage;
  EXPECT_EQ(std::string(text.view()), "ab\x82");
  EXPECT_EQ(key, keys::Esc);
}

TEST_F(WindowHostTest, TextInputIsMappedToCodePage437) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text,
              "\xC3\xA4\xC3\x9F"
              "e\xE2\x82\xAC");  // ä ß e €
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  ASSERT_TRUE(host_.KeyWaiting());
  EXPECT_EQ(host_.ReadKey(), 0x84);  // ä
  EXPECT_EQ(host_.ReadKey(), 0xE1);  // ß
  EXPECT_EQ(host_.ReadKey(), 'e');
  EXPECT_FALSE(host_.KeyWaiting());  // € has no place in code page 437
}

// Ten Down keys that come in one batch of events: each field the program moves to empties the
// buffer first and still gets the next one; a key that comes alone is emptied away.
TEST_F(WindowHostTest, KeysOfOneBatchSurviveEmptyingTheBufferBeforeEachField) {
  while (host_.KeyWaiting()) (void)host_.ReadKey();  // the first field empties the buffer ...
  for (int i = 0; i < 10; ++i) PushKey(SDLK_DOWN);  // ... and the burst comes while it waits
  int moves = 0;
  for (int field = 0; field < 12; ++field) {
    // The field's loop polls until a key is there.
    bool key = false;
    for (int poll = 0; poll < 5 && !key; ++poll) key = host_.KeyWaiting();
    if (!key) break;
    ASSERT_EQ(host_.ReadKey(), keys::Extended);
    ASSERT_EQ(host_.ReadKey(), keys::Down);
    ++moves;
    WriteAt(1, 1, IntText(field), attr::Normal);  // the move draws the next field
    while (host_.KeyWaiting()) (void)host_.ReadKey();  // which empties the buffer first
  }
  EXPECT_EQ(moves, 10);
  // A key of its own (typed during a pause) is there at once, and emptying the buffer drops it.
  PushKey(SDLK_DOWN);
  host_.PumpForTest();
  int dropped = 0;
  while (host_.KeyWaiting()) dropped += host_.ReadKey() == keys::Down;
  EXPECT_EQ(dropped, 1);
}

TEST_F(WindowHostTest, CloseRequestTurnsIntoTheKeysOfTheScreenShown) {
  // Any screen: Esc, once per pass of a polling loop, until the quit box stands.
  PushClose();
  ASSERT_TRUE(host_.KeyWaiting());
  EXPECT_EQ(host_.ReadKey(), 27);
  EXPECT_FALSE(host_.KeyWaiting());  // emptying the buffer does not run on without end
  host_.MouseRead();  // the next pass
  ASSERT_TRUE(host_.KeyWaiting());
  EXPECT_EQ(host_.ReadKey(), 27);
  // A form that takes no Esc is gone through with Enter.
  host_.SetCloseAnswer(Host::CloseAnswer::Advance);
  host_.MouseRead();
  ASSERT_TRUE(host_.KeyWaiting());
  EXPECT_EQ(host_.ReadKey(), 13);
  // The file-error dialog holds: no key answers it for the user.
  host_.SetCloseAnswer(Host::CloseAnswer::Hold);
  host_.MouseRead();
  EXPECT_FALSE(host_.KeyWaiting());
  // The quit box is reached: the request is answered; only a second one confirms.
  host_.SetCloseAnswer(Host::CloseAnswer::Confirm);
  host_.MouseRead();
  EXPECT_FALSE(host_.KeyWaiting());
  host_.MouseRead();
  EXPECT_FALSE(host_.KeyWaiting());
  PushClose();
  ASSERT_TRUE(host_.KeyWaiting());
  EXPECT_EQ(host_.ReadKey(), 'j');
}

}  // namespace
