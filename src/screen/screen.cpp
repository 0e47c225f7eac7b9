// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/screen.h"

#include "pc/host.h"
#include "screen/attrs.h"
#include "screen/mouse.h"

namespace {

// Draws text, frames and shadows into the cells of Screen and passes keys, sound, time and delays
// to the host. Columns and rows count from 1. WriteAt and FillAt ignore a start that is off the
// screen and cut a run at the right edge, and the frame, shadow and background drawing relies on
// this instead of checking for itself. Random draws from one shared seed, which RandSeed and
// Randomize set.
bool OnScreen(int column, int row) { return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows; }

// Cuts a run that starts at column so that it ends in column 80 at the latest.
int ClipCount(int column, int n) {
  // From column 75 there is room for 81 - 75 = 6 cells, columns 75 to 80. The column must already
  // have passed OnScreen.
  int room = kScreenColumns + 1 - column;
  return n < room ? n : room;
}

}  // namespace

void WriteAt(int column, int row, std::string_view text, std::uint8_t attribute) {
  if (!OnScreen(column, row) || text.empty()) return;
  int n = ClipCount(column, static_cast<int>(text.size()));
  Cell* cells = &Screen.cells[row - 1][column - 1];
  for (int i = 0; i < n; ++i) {
    cells[i].ch = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
    cells[i].attr = attribute;
  }
}

void FillAt(int column, int row, int count, char character, std::uint8_t attribute) {
  if (!OnScreen(column, row) || count <= 0) return;
  int n = ClipCount(column, count);
  Cell* cells = &Screen.cells[row - 1][column - 1];
  for (int i = 0; i < n; ++i) {
    cells[i].ch = static_cast<std::uint8_t>(character);
    cells[i].attr = attribute;
  }
}

void FillBackground(int firstRow, int lastRow) {
  for (int row = firstRow; row <= lastRow; ++row) FillAt(1, row, 80, kShade, attr::Inverse);
}

// The inside is filled with blanks, so a frame has to be drawn before its contents. Between
// columns 10 and 20 there are 9 inner cells.
void DrawDoubleFrame(int left, int top, int right, int bottom, std::uint8_t attribute) {
  int inner = right - left - 1;
  WriteAt(left, top, "╔"_cp, attribute);
  FillAt(left + 1, top, inner, '\xCD', attribute);
  WriteAt(right, top, "╗"_cp, attribute);
  for (int row = top + 1; row < bottom; ++row) {
    WriteAt(left, row, "║"_cp, attribute);
    FillAt(left + 1, row, inner, ' ', attribute);
    WriteAt(right, row, "║"_cp, attribute);
  }
  WriteAt(left, bottom, "╚"_cp, attribute);
  FillAt(left + 1, bottom, inner, '\xCD', attribute);
  WriteAt(right, bottom, "╝"_cp, attribute);
}

// The shadow lies two columns to the right and one row down. For a box in columns 10 to 20 it
// takes columns 21 and 22 and, below the box, columns 12 to 22.
void DrawShadow(int left, int top, int right, int bottom) {
  for (int row = top + 1; row <= bottom; ++row) FillAt(right + 1, row, 2, kShade, attr::Normal);
  FillAt(left + 2, bottom + 1, right - left + 1, kShade, attr::Normal);
}

void HideCursor() { Screen.cursor_shown = false; }
void ShowCursor() { Screen.cursor_shown = true; }

void GotoXY(int column, int row) {
  // A position off the screen leaves the cursor where it was.
  if (!OnScreen(column, row)) return;
  Screen.cursor_col = column - 1;
  Screen.cursor_row = row - 1;
}

int WhereX() { return Screen.cursor_col + 1; }
int WhereY() { return Screen.cursor_row + 1; }

Str IntText(long value) {
  char digits[24];
  int n = 0;
  bool negative = value < 0;
  // Negating in unsigned arithmetic also works for the smallest long, whose positive value does
  // not fit in a long.
  unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  // The body runs at least once, so 0 gives "0". Digits come out last one first and are appended
  // in reverse below.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  Str s;
  if (negative) s += '-';
  while (n > 0) s += digits[--n];
  return s;
}

// 42 in width 5 gets three blanks in front; a number wider than the field is not cut.
Str RightAligned(long value, int width) {
  Str digits = IntText(value);
  Str s;
  for (int i = static_cast<int>(digits.size()); i < width; ++i) s += ' ';
  s += digits;
  return s;
}

Text<8> TwoDigits(int number) {
  Text<8> s;
  // 7 becomes "07"; 12 and negative numbers get no zero.
  if (number >= 0 && number < 10) s += '0';
  s += IntText(number).view();
  return s;
}

void ShowClock(int row) {
  DateTime now = TheHost->Now();
  Text<8> text = TwoDigits(now.hour);
  text += ':';
  text += TwoDigits(now.minute).view();
  WriteAt(71, row, text, attr::Inverse);
}

bool KeyPressed() { return TheHost->KeyWaiting(); }
std::uint8_t ReadKey() { return TheHost->ReadKey(); }

// The last byte dropped stays in LastKey; with no key waiting LastKey keeps its value.
void FlushKeyboard() {
  while (KeyPressed()) LastKey = ReadKey();
}

bool SoundOn = true;
bool SchoolTexts = false;

void Sound(unsigned hz) {
  if (SoundOn) TheHost->SpeakerOn(hz);
}
void NoSound() {
  if (SoundOn) TheHost->SpeakerOff();
}
void Delay(unsigned ms) { TheHost->Delay(ms); }
void ConsoleBell() {
  if (SoundOn) TheHost->ConsoleBell();
}

// With SoundOn false both delays still run, so the timing stays the same.
void Beep(unsigned tone_ms, unsigned pause_ms) {
  Sound(567);
  Delay(tone_ms);
  NoSound();
  Delay(pause_ms);
}

namespace {
std::uint32_t g_rand_seed = 0;
}

void RandSeed(std::uint32_t seed) { g_rand_seed = seed; }

void Randomize() {
  DateTime t = TheHost->Now();
  // Hundredths of a second since midnight, at most 8639999, so the same time of day gives the same
  // sequence.
  RandSeed(static_cast<std::uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths));
}

int Random(int n) {
  if (n <= 0) return 0;
  // The multiplication wraps at 32 bits, which is part of the generator.
  g_rand_seed = g_rand_seed * 134775813u + 1u;
  // The upper half of the 64-bit product scales the seed to 0 to n - 1: a seed of 2147483648 with
  // n = 10 gives 5.
  return static_cast<int>((static_cast<std::uint64_t>(g_rand_seed) * static_cast<std::uint32_t>(n)) >> 32);
}
