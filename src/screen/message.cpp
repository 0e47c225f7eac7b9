// SPDX-License-Identifier: GPL-3.0-or-later
// The message line and its animated effects.
#include "pc/host.h"
#include "screen/attrs.h"
#include "screen/mouse.h"
#include "screen/screen.h"

namespace {

// Writes a message on one row, at once for effects 0 to 3 and animated for 4 to 10. ShowMessage
// puts the row, attribute, text, length and centred start into a Line, from which the animations
// draw. An animation returns false as soon as a key is waiting, and leaves that key unread.
// ShowMessage then draws the final state itself: the centred text, or a blank row for the two
// effects that move the text out. Last, it puts the cursor position back.
struct Line {
  int row;
  std::uint8_t attr;
  Str text;
  int n;
  int start;  // the centred start column

  void Blank() const { FillAt(1, row, 80, ' ', attr); }
  void Centred() const { WriteAt(start, row, text, attr); }
  void BlankAndCentre() const {
    Blank();
    Centred();
  }
};

// Every character one after another in white, the whole text restored after each.
bool Spotlight(const Line& m) {
  m.BlankAndCentre();
  for (int i = 0; i < m.n; ++i) {
    if (KeyPressed()) return false;
    WriteAt(m.start + i, m.row, m.text.view().substr(static_cast<std::size_t>(i), 1), attr::Bright);
    Delay(90);
    m.Centred();
  }
  return true;
}

// The cursor runs one cell ahead of the letter being written and is hidden on both ways out.
// Blanks get a different tone and a longer pause than letters.
bool Typewriter(const Line& m) {
  m.Blank();
  ShowCursor();
  for (int i = 0; i < m.n; ++i) {
    if (KeyPressed()) {
      HideCursor();
      return false;
    }
    GotoXY(m.start + i + 1, m.row);
    WriteAt(m.start + i, m.row, m.text.view().substr(static_cast<std::size_t>(i), 1), m.attr);
    bool blank = m.text[static_cast<std::size_t>(i)] == ' ';
    Sound(blank ? 32111 : 30576);
    Delay(blank ? 105 : 75);
    NoSound();
  }
  HideCursor();
  return true;
}

// Letters settle from '@' upwards to their own code, pass by pass.
bool Settle(const Line& m) {
  m.Blank();
  int k = 0;
  do {
    for (int i = 0; i < m.n; ++i) {
      if (KeyPressed()) return false;
      std::uint8_t c = m.text.byte(static_cast<std::size_t>(i));
      // A 'C' (67) shows '@' in pass 0 and 'A' in pass 1, and stands as itself from pass 2 on,
      // when 65 + k reaches its code.
      char shown = c <= 65 + k ? static_cast<char>(c) : static_cast<char>(64 + k);
      WriteAt(m.start + i, m.row, std::string_view(&shown, 1), m.attr);
    }
    ++k;
    // Going from 26 straight to 33 skips the codes 91 to 96 between 'Z' and 'a', so the shown
    // letter passes from 'Z' to 'a'.
    if (k == 27) k = 33;
    Sound(22222 + static_cast<unsigned>(Random(1000)));
    Delay(2);
    NoSound();
    Delay(35);
  } while (k != 58);
  return true;
}

// One frame of a sliding text. The key test comes before the drawing, so a waiting key stops the
// slide without another frame.
bool Step(const Line& m, int column, std::string_view text) {
  if (KeyPressed()) return false;
  WriteAt(column, m.row, text, m.attr);
  Delay(14);
  return true;
}

// First the text grows out of the right edge, then it slides on whole. With 10 characters the
// first loop runs from column 80 to 70 and the second from 69 to 35. The trailing blank wipes the
// cell the text has just left.
bool EnterFromRight(const Line& m) {
  m.Blank();
  Str withBlank = m.text + " ";
  for (int j = 80; j >= 80 - m.n; --j) {
    Str part = m.text.substr(0, static_cast<std::size_t>(81 - j));
    part += ' ';
    if (!Step(m, j, part)) return false;
  }
  for (int j = 79 - m.n; j >= m.start; --j)
    if (!Step(m, j, withBlank)) return false;
  return true;
}

// Slides to column 1, then drops letters from the front: "abc" shows as abc, abc, bc, c. The last
// letter is still there after the loop, so the row is blanked at the end.
bool LeaveToLeft(const Line& m) {
  Str withBlank = m.text + " ";
  for (int j = m.start; j >= 1; --j)
    if (!Step(m, j, withBlank)) return false;
  for (int j = 0; j <= m.n; ++j) {
    Str part = m.text.substr(static_cast<std::size_t>(j == 0 ? 0 : j - 1));
    part += ' ';
    if (!Step(m, 1, part)) return false;
  }
  m.Blank();
  return true;
}

// The end of the text appears first: "abc" shows as c, bc, abc, abc. The leading blank then wipes
// behind it, which is why the slide stops at start - 1: the text itself then stands at start.
bool EnterFromLeft(const Line& m) {
  m.Blank();
  for (int j = 0; j <= m.n; ++j) {
    int take = j + 1 > m.n ? m.n : j + 1;
    if (!Step(m, 1, m.text.substr(static_cast<std::size_t>(m.n - take)))) return false;
  }
  Str withBlank = " " + m.text;
  for (int j = 1; j <= m.start - 1; ++j)
    if (!Step(m, j, withBlank)) return false;
  return true;
}

// WriteAt cuts the text at the right edge. At column 80 only the leading blank is left, and it
// wipes the last letter, so no final blanking is needed.
bool LeaveToRight(const Line& m) {
  Str withBlank = " " + m.text;
  for (int j = m.start - 1; j <= 80; ++j)
    if (!Step(m, j, withBlank)) return false;
  return true;
}

}  // namespace

void ShowMessage(int row, int effect, std::uint8_t attribute, std::string_view text) {
  // An unknown effect leaves the row and the waiting keys untouched.
  if (effect < 0 || effect > 10) return;
  Line m{row, attribute, Str(text), 0, 0};
  m.n = static_cast<int>(m.text.size());
  int half = m.n / 2;
  m.start = 40 - half;
  int savedCol = WhereX();
  int savedRow = WhereY();

  // Only a key pressed during the animation counts; earlier ones are dropped unseen.
  if (effect >= 4)
    while (KeyPressed()) (void)ReadKey();
  switch (effect) {
    case 0: FillAt(1, row, 80, '\xDB', attribute); break;
    case 1:
      WriteAt(1, row, m.text, attribute);
      FillAt(m.n + 1, row, 80 - m.n, ' ', attribute);
      break;
    case 2:
      WriteAt(80 - m.n, row, m.text, attribute);
      FillAt(1, row, 79 - m.n, ' ', attribute);
      break;
    case 3:
      FillAt(1, row, 39 - half, ' ', attribute);
      WriteAt(m.start, row, m.text, attribute);
      // The rest of the row depends on the parity of the length. 11 characters fill columns 35 to
      // 45 and leave 35 cells; 10 characters fill 35 to 44 and leave 36.
      FillAt(m.start + m.n, row, (m.n % 2 == 1) ? 40 - half : 41 - half, ' ', attribute);
      break;
    case 4:
      if (!Spotlight(m)) m.BlankAndCentre();
      break;
    case 5:
      if (!Typewriter(m)) m.BlankAndCentre();
      break;
    case 6:
      if (!Settle(m)) m.BlankAndCentre();
      break;
    case 7:
      if (!EnterFromRight(m)) m.BlankAndCentre();
      break;
    case 8:
      if (!LeaveToLeft(m)) m.Blank();
      break;
    case 9:
      if (!EnterFromLeft(m)) m.BlankAndCentre();
      break;
    case 10:
      if (!LeaveToRight(m)) m.Blank();
      break;
  }
  GotoXY(savedCol, savedRow);
}
