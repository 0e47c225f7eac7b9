// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal renderer: its output, played on a small terminal model, shows the program's screen
// with the pointer, and it writes only what changed.
#include "pc/term_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Checks the renderer by playing its bytes on TermModel, a strict little terminal, and comparing
// the cells that result with the program's screen. RendererTest holds the screen, the pointer, one
// renderer and one model; a test changes the screen, calls Render, and then looks at the model, at
// the number of glyphs or at the bytes themselves. Renderer and model both carry state from frame
// to frame, so the model has to play every frame in order. This table is indexed by PC colour
// number, and the model uses it to turn true colours back into attributes.
constexpr std::uint8_t kVgaRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// A terminal that understands just what the renderer may send; anything else is a failure.
class TermModel {
 public:
  static constexpr int kInvalid = 0x100;  // a cell written without both colours set
  // An attribute of -1 marks a cell not written since the start or the last clear. Real attributes
  // are 0 to 255, so neither -1 nor kInvalid can pass for one.
  TermModel(int cols, int rows) : cols_(cols), rows_(rows), ch_(cols * rows, ' '), attr_(cols * rows, -1) {}

  // Only the glyph count starts afresh here. Position, colours and cells stay as the last call
  // left them, since a later frame builds on them.
  void Play(const std::string& bytes) {
    glyphs_ = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
      // Where char is signed, bytes above 127 would be negative and be taken for control bytes
      // below.
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = Escape(bytes, i + 1);
      } else if (b < 0x20) {
        ADD_FAILURE() << "control byte " << int(b);
        ++i;
      } else {
        char32_t c = 0;
        // The loop counts on DecodeUtf8 to move i forward, on failure too, as neither branch here
        // does.
        if (!DecodeUtf8(bytes, i, c)) {
          ADD_FAILURE() << "malformed UTF-8 at byte " << i - 1;
          continue;
        }
        Put(c);
      }
    }
  }

  int Ch(int col, int row) const { return ch_[row * cols_ + col]; }
  int Attr(int col, int row) const { return attr_[row * cols_ + col]; }
  int glyphs() const { return glyphs_; }
  bool cursor_visible = false;
  bool underline_shape = false;
  int col = 0, row = 0;
  // Counts over the whole life of the model, unlike glyphs(), which covers the last Play only.
  int clears = 0;

 private:
  void Put(char32_t c) {
    int cp = UnicodeToCp437(c);
    EXPECT_GE(cp, 1) << "glyph U+" << std::hex << static_cast<unsigned>(c);
    // A failed ASSERT leaves only Put, before the write, so a glyph out of range never touches the
    // arrays.
    ASSERT_LT(col, cols_);
    ASSERT_LT(row, rows_);
    ch_[row * cols_ + col] = cp;
    // Builds a PC attribute: foreground 14, background 1 and blink give 14 + 16 + 128 = 0x9E.
    attr_[row * cols_ + col] = (fg_ < 0 || bg_ < 0) ? kInvalid : fg_ | (bg_ << 4) | (blink_ ? 0x80 : 0);
    ++glyphs_;
    // At the last column the cursor stays, so a further glyph would overwrite that cell. The
    // renderer has to move to the next row itself.
    if (col < cols_ - 1) ++col;  // no autowrap
  }

  // ANSI and PC colours differ in that red and blue, bits 0 and 2, are swapped. ANSI 4 (blue)
  // becomes 1, ANSI 1 (red) becomes 4, and ANSI 3 becomes 6.
  static int PcFromAnsi(int ansi) { return (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

  // Takes exact matches only, so a colour that is off by one step fails the test.
  static int PcFromRgb(int r, int g, int b) {
    for (int i = 0; i < 16; ++i) {
      if (kVgaRgb[i][0] == r && kVgaRgb[i][1] == g && kVgaRgb[i][2] == b) return i;
    }
    ADD_FAILURE() << "colour not in the VGA palette";
    return 0;
  }

  // Takes the index just after the Esc byte and returns the index just after the sequence, where
  // Play goes on.
  std::size_t Escape(const std::string& s, std::size_t i) {
    if (i >= s.size() || s[i] != '[') {
      ADD_FAILURE() << "escape not CSI";
      return i;
    }
    ++i;
    std::string params;
    // The range 0x20 to 0x3F covers digits and semicolons as well as ? and the blank, so Esc [3 q
    // arrives as params "3 " with the final byte q.
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) < 0x40) {
      params += s[i++];
    }
    if (i >= s.size()) {
      ADD_FAILURE() << "sequence cut off";
      return i;
    }
    char final_byte = s[i++];
    std::vector<int> p;
    // Private sequences such as ?25 are not split into numbers but compared as text below.
    if (!params.empty() && params[0] != '?') {
      int v = -1;
      for (char c : params) {
        if (c >= '0' && c <= '9')
          v = (v < 0 ? 0 : v * 10) + (c - '0');
        else if (c == ';') {
          p.push_back(v);
          v = -1;
        }
      }
      p.push_back(v);
    }
    // An omitted number is kept as -1 and takes the fallback. Esc [11;41H goes to row 10, column
    // 40, and Esc [H to the top left cell.
    auto at = [&](std::size_t k, int fallback) { return k < p.size() && p[k] >= 0 ? p[k] : fallback; };
    if (final_byte == 'H') {
      row = at(0, 1) - 1;
      col = at(1, 1) - 1;
    } else if (final_byte == 'C') {
      col += at(0, 1);
    } else if (final_byte == 'J' && params == "2") {
      for (int& a : attr_) a = -1;
      for (int& c : ch_) c = ' ';
      ++clears;
    } else if (final_byte == 'h' && params == "?25") {
      cursor_visible = true;
    } else if (final_byte == 'l' && params == "?25") {
      cursor_visible = false;
    } else if (final_byte == 'q' && params == "3 ") {
      underline_shape = true;
    } else if (final_byte == 'm') {
      // The numbers act from left to right. For 0;93;44 the colours are cleared, then 93 gives 6 |
      // 8 = 14 and 44 gives 1, which together are attribute 0x1E.
      for (std::size_t k = 0; k < p.size(); ++k) {
        int v = p[k] < 0 ? 0 : p[k];
        if (v == 0) {
          // After a reset both colours count as unset, so a glyph that relies on the terminal's
          // default colours is stored as kInvalid.
          fg_ = bg_ = -1;
          blink_ = false;
        } else if (v >= 30 && v <= 37)
          fg_ = PcFromAnsi(v - 30);
        else if (v >= 90 && v <= 97)
          fg_ = PcFromAnsi(v - 90) | 8;
        else if (v >= 40 && v <= 47)
          bg_ = PcFromAnsi(v - 40);
        else if (v == 5)
          blink_ = true;
        else if (v == 25)
          blink_ = false;
        else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
          int c = PcFromRgb(p[k + 2], p[k + 3], p[k + 4]);
          // The background has only three bits; a value of 8 or more, shifted by 4, would run into
          // the blink bit 0x80.
          EXPECT_TRUE(v == 38 || c < 8) << "bright background";
          (v == 38 ? fg_ : bg_) = c;
          // Skips the 2 and the three colour parts; the loop's own step then moves past the 38 or
          // 48.
          k += 4;
        } else {
          ADD_FAILURE() << "SGR " << v;
        }
      }
    } else {
      ADD_FAILURE() << "unexpected sequence CSI " << params << final_byte;
    }
    return i;
  }

  int cols_, rows_;
  std::vector<int> ch_, attr_;
  int fg_ = -1, bg_ = -1;
  bool blink_ = false;
  int glyphs_ = 0;
};

// What the terminal should show for a screen cell: NUL is drawn as a blank.
int Shown(std::uint8_t ch) { return ch == 0 ? ' ' : ch; }

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& row : screen.cells) {
      // A shaded glyph on a non-default colour, so that a cell the renderer left out does not look
      // right by chance.
      for (Cell& c : row) c = Cell{176, 112};
    }
  }
  std::string Render() {
    std::string out;
    renderer.Render(screen, pointer, pcol, prow, out);
    term.Play(out);
    return out;
  }
  void ExpectTerminalShowsScreen(int ox = 0, int oy = 0) {
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenColumns; ++c) {
        int attr = screen.cells[r][c].attr;
        // Swaps the colours by flipping their bits, 0x70 to 0x07, and leaves the bright bit 3 and
        // the blink bit 7 alone.
        if (pointer && c == pcol && r == prow) attr ^= 0x77;
        ASSERT_EQ(term.Ch(c + ox, r + oy), Shown(screen.cells[r][c].ch)) << "cell " << c << "," << r;
        ASSERT_EQ(term.Attr(c + ox, r + oy), attr) << "cell " << c << "," << r;
      }
    }
  }
  ScreenState screen;
  TermRenderer renderer;
  TermModel term{80, 25};
  bool pointer = false;
  int pcol = 0, prow = 0;
};

TEST_F(RendererTest, FirstFrameClearsAndDrawsEverything) {
  screen.cells[3][4] = Cell{'A', 0x1E};
  screen.cells[24][79] = Cell{219, 0x8C};
  Render();
  EXPECT_EQ(term.clears, 1);
  EXPECT_EQ(term.glyphs(), kScreenRows * kScreenColumns);
  ExpectTerminalShowsScreen();
  EXPECT_FALSE(term.cursor_visible);
}

TEST_F(RendererTest, UnchangedFrameWritesNothing) {
  Render();
  EXPECT_EQ(Render(), "");
}

TEST_F(RendererTest, OneChangedCellWritesOneCell) {
  Render();
  screen.cells[10][40] = Cell{'X', 112};
  std::string out = Render();
  EXPECT_EQ(term.glyphs(), 1);
  // Esc [11;41H takes 8 bytes and X one, 9 in all. A colour sequence would not fit, so the
  // renderer has to know that the last colour sent still holds.
  EXPECT_LT(out.size(), 12u) << "a cursor move and one character";
  ExpectTerminalShowsScreen();
}

TEST_F(RendererTest, PointerIsTheInvertedCellAndNeverStored) {
  Render();
  pointer = true;
  pcol = 38;
  prow = 14;
  Render();
  EXPECT_EQ(term.Attr(38, 14), 112 ^ 0x77);
  EXPECT_EQ(term.Ch(38, 14), 176);
  EXPECT_EQ(screen.cells[14][38].attr, 112);
  ExpectTerminalShowsScreen();
  // Moving it repaints the cell it left and the one it enters.
  pcol = 39;
  std::string out = Render();
  EXPECT_EQ(term.glyphs(), 2);
  // One cursor move of 8 bytes, two colour changes of 10 and two glyphs of 3 bytes each make 34.
  EXPECT_LT(out.size(), 40u);
  ExpectTerminalShowsScreen();
  // Hidden: the cell is itself again.
  pointer = false;
  Render();
  EXPECT_EQ(term.Attr(39, 14), 112);
}

TEST_F(RendererTest, PointerMoveWithANewMessageLineStaysSmall) {
  for (int c = 0; c < kScreenColumns; ++c) screen.cells[24][c] = Cell{' ', 7};
  const char* first = "Hier kann eine neue Vokabelliste angelegt oder eine alte bearbeitet werden.";
  const char* second = "Abfrage der Vokabeln einer Liste in einer der drei Richtungen starten.";
  auto put = [&](const char* text) {
    for (int c = 0; c < kScreenColumns; ++c) screen.cells[24][c] = Cell{' ', 7};
    // Text starts at column 2, so it may have at most 78 characters. It must be ASCII, because
    // each byte is stored as one cell.
    for (int i = 0; text[i] != '\0'; ++i) screen.cells[24][2 + i] = Cell{static_cast<std::uint8_t>(text[i]), 7};
  };
  put(first);
  pointer = true;
  pcol = 30;
  prow = 8;
  Render();
  put(second);
  prow = 9;
  std::string out = Render();
  // Leaves room for the message line and the two pointer cells, but not for redrawing the 2000
  // cells of the screen.
  EXPECT_LT(out.size(), 300u);
  ExpectTerminalShowsScreen();
}

TEST_F(RendererTest, ArbitraryChangesAlwaysLeaveTheTerminalRight) {
  // A fixed seed makes each run the same, so a failing step can be repeated.
  std::mt19937 rng(12345);
  Render();
  for (int step = 0; step < 300; ++step) {
    int changes = static_cast<int>(rng() % 40);
    for (int k = 0; k < changes; ++k) {
      int r = static_cast<int>(rng() % kScreenRows), c = static_cast<int>(rng() % kScreenColumns);
      // Runs along a row, as the program writes them, and lone cells.
      int len = static_cast<int>(rng() % 6) + 1;
      auto ch = static_cast<std::uint8_t>(rng() % 256);
      auto attr = static_cast<std::uint8_t>(rng() % 256);
      for (int i = 0; i < len && c + i < kScreenColumns; ++i) screen.cells[r][c + i] = Cell{ch, attr};
    }
    pointer = rng() % 4 != 0;
    pcol = static_cast<int>(rng() % kScreenColumns);
    prow = static_cast<int>(rng() % kScreenRows);
    screen.cursor_shown = rng() % 2 == 0;
    screen.cursor_col = static_cast<int>(rng() % kScreenColumns);
    screen.cursor_row = static_cast<int>(rng() % kScreenRows);
    Render();
    ExpectTerminalShowsScreen();
    // The ASSERTs in the helper leave only the helper; without this check the loop would go on
    // after a wrong cell.
    if (HasFatalFailure()) return;
    EXPECT_EQ(term.cursor_visible, screen.cursor_shown);
    if (screen.cursor_shown) {
      EXPECT_EQ(term.col, screen.cursor_col);
      EXPECT_EQ(term.row, screen.cursor_row);
    }
    // Also shows that pointer and cursor are remembered: a cursor state sent again would not be an
    // empty frame.
    EXPECT_EQ(Render(), "") << "step " << step;
  }
}

TEST_F(RendererTest, TextCursorIsABlinkingUnderlineWhenShown) {
  Render();
  screen.cursor_shown = true;
  screen.cursor_col = 33;
  screen.cursor_row = 8;
  std::string out = Render();
  EXPECT_NE(out.find("\x1b[3 q"), std::string::npos);
  EXPECT_TRUE(term.cursor_visible);
  EXPECT_TRUE(term.underline_shape);
  EXPECT_EQ(term.col, 33);
  EXPECT_EQ(term.row, 8);
  // Drawing elsewhere puts it back.
  screen.cells[0][0] = Cell{'Z', 7};
  Render();
  // Drawing Z at the top left moves the terminal's cursor there, so the renderer has to send it
  // back to (33, 8) though the program never moved it.
  EXPECT_EQ(term.col, 33);
  EXPECT_EQ(term.row, 8);
  screen.cursor_shown = false;
  Render();
  EXPECT_FALSE(term.cursor_visible);
}

TEST_F(RendererTest, CentredInALargerTerminal) {
  TermModel big(100, 30);
  // The margins are (100 - 80) / 2 = 10 columns and 5 / 2 = 2 rows, so the last cell (79, 24)
  // lands on (89, 26).
  renderer.SetOrigin(10, 2);
  screen.cells[0][0] = Cell{'a', 0x1F};
  screen.cells[24][79] = Cell{'z', 0x4E};
  std::string out;
  renderer.Render(screen, false, 0, 0, out);
  // Played on the larger model, not through the fixture's Render, which would use the 80 x 25 one.
  big.Play(out);
  EXPECT_EQ(big.Ch(10, 2), 'a');
  EXPECT_EQ(big.Attr(10, 2), 0x1F);
  EXPECT_EQ(big.Ch(89, 26), 'z');
  EXPECT_EQ(big.Attr(89, 26), 0x4E);
  EXPECT_EQ(big.Attr(9, 2), -1) << "the margin is left alone";
  EXPECT_EQ(big.Attr(90, 26), -1);
}

TEST_F(RendererTest, NoticeReplacesTheScreenAndTheScreenComesBackWhole) {
  Render();
  std::string out;
  // The literal is split after \x9F because the e that follows is a hex digit and would become
  // part of the escape.
  renderer.RenderNotice(
      "Bitte gr\xC3\xB6\xC3\x9F"
      "er.",
      80, out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("Bitte gr\xC3\xB6\xC3\x9F"
                     "er."),
            std::string::npos);
  term.Play(out);
  // The screen itself has not changed since the first frame, so the full redraw shows that the
  // notice made the renderer forget what it had drawn.
  Render();
  EXPECT_EQ(term.glyphs(), kScreenRows * kScreenColumns);
  ExpectTerminalShowsScreen();
}

TEST(NoticeTest, NoticeIsBrokenBetweenWordsToFitANarrowTerminal) {
  // The terminal does not wrap: a line longer than it is would lose its end.
  const std::string notice =
      "Bitte das Terminal auf mindestens 80 x 25 Zeichen vergr\xC3\xB6\xC3\x9F"
      "ern.";
  // 61 is the length of the notice in characters and 11 that of its longest word, the last one. In
  // UTF-8 both are 2 bytes longer, so widths counted in bytes would break the lines wrongly.
  for (int cols : {80, 61, 40, 24, 11}) {
    TermModel term(cols, 10);
    TermRenderer renderer;
    std::string out;
    renderer.RenderNotice(notice, cols, out);
    term.Play(out);
    std::string shown;  // the rows read back, in code page 437, joined by blanks
    for (int r = 0; r < 10; ++r) {
      std::string line;
      for (int c = 0; c < cols; ++c) line += static_cast<char>(term.Ch(c, r));
      // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
      // erased. Leading blanks stay, so an indented row would fail the comparison.
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty()) continue;
      if (!shown.empty()) shown += ' ';
      shown += line;
    }
    EXPECT_EQ(shown,
              "Bitte das Terminal auf mindestens 80 x 25 Zeichen vergr\x94\xE1"
              "ern.")
        << cols << " columns";
  }
}

TEST_F(RendererTest, GlyphsOfTheWholeCodePage) {
  // 256 codes fill three rows and 16 cells of a fourth; code 127 lands in row 1, column 47.
  for (int i = 0; i < 256; ++i) screen.cells[i / 80][i % 80] = Cell{static_cast<std::uint8_t>(i), 7};
  Render();
  ExpectTerminalShowsScreen();
  EXPECT_EQ(term.Ch(1, 0), 1) << "a face, not a control character";
  EXPECT_EQ(term.Ch(127 % 80, 1), 127);
}

TEST_F(RendererTest, TrueColourUsesTheVgaPalette) {
  renderer.SetTrueColor(true);
  screen.cells[0][0] = Cell{'b', 0x06};  // brown
  screen.cells[0][1] = Cell{'c', 0x9E};  // yellow on blue, blinking
  std::string out = Render();
  EXPECT_NE(out.find("38;2;170;85;0"), std::string::npos);
  ExpectTerminalShowsScreen();
}

// Bits 0 to 3 are the foreground, 4 to 6 the background and 7 blinks, so 0xF0 has background 7,
// not 15. Each result starts with 0, which also ends the blinking of a cell drawn before.
TEST(SgrTest, AttributesToColours) {
  struct Case {
    std::uint8_t attr;
    const char* sixteen;
    const char* truecolor;
  };
  const Case cases[] = {
      {0x07, "0;37;40", "0;38;2;170;170;170;48;2;0;0;0"},
      {0x70, "0;30;47", "0;38;2;0;0;0;48;2;170;170;170"},
      {0x0F, "0;97;40", "0;38;2;255;255;255;48;2;0;0;0"},
      {0x1E, "0;93;44", "0;38;2;255;255;85;48;2;0;0;170"},  // PC blue is ANSI 4
      {0x0C, "0;91;40", "0;38;2;255;85;85;48;2;0;0;0"},  // light red: PC 12 is ANSI 9
      {0x41, "0;34;41", "0;38;2;0;0;170;48;2;170;0;0"},
      {0x06, "0;33;40", "0;38;2;170;85;0;48;2;0;0;0"},  // brown
      {0x63, "0;36;43", "0;38;2;0;170;170;48;2;170;85;0"},
      {0x8F, "0;97;40;5", "0;38;2;255;255;255;48;2;0;0;0;5"},  // bit 7 blinks
      {0xF0, "0;30;47;5", "0;38;2;0;0;0;48;2;170;170;170;5"},
  };
  for (const Case& c : cases) {
    // The cast prints the attribute as a number; a std::uint8_t would be printed as a character.
    EXPECT_EQ(SgrForAttribute(c.attr, false), c.sixteen) << int(c.attr);
    EXPECT_EQ(SgrForAttribute(c.attr, true), c.truecolor) << int(c.attr);
  }
}

}  // namespace
