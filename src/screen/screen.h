// SPDX-License-Identifier: GPL-3.0-or-later
// Screen primitives, the message line, cursor, clock, keyboard, speaker and timing.
// Positions are 1-based: column 1-80, row 1-25.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/text.h"

void WriteAt(int column, int row, std::string_view text, std::uint8_t attribute);
void FillAt(int column, int row, int count, char character, std::uint8_t attribute);
void HideCursor();
void ShowCursor();
void GotoXY(int column, int row);  // places the text cursor
int WhereX();
int WhereY();
void ShowClock(int row);
Text<8> TwoDigits(int number);
void ShowMessage(int row, int effect, std::uint8_t attribute, std::string_view text);

// The patterned background of every screen and the shadows: ░ (176).
inline constexpr char kShade = '\xB0';
void FillBackground(int firstRow, int lastRow);  // whole rows of ░ in attribute 112
// A double-lined frame from column left to right and row top to bottom, blank inside.
void DrawDoubleFrame(int left, int top, int right, int bottom, std::uint8_t attribute);
// The shadow of the box from (left, top) to (right, bottom): two columns of ░ in attribute 7 to its
// right from its second row down, and a row of ░ under it, shifted two columns to the right.
void DrawShadow(int left, int top, int right, int bottom);

// Keyboard: extended keys arrive as 0 followed by the scan code.
bool KeyPressed();
std::uint8_t ReadKey();
void FlushKeyboard();  // reads and drops every waiting character into LastKey

// Speaker, timing and the console bell. With SoundOn false, tones and bells stay silent on every
// host; the waits between them still take their time.
extern bool SoundOn;
void Sound(unsigned hz);
void NoSound();
void Delay(unsigned ms);
// The refusal tone: 567 Hz for tone_ms, then silence for pause_ms.
void Beep(unsigned tone_ms = 40, unsigned pause_ms = 10);
void ConsoleBell();

// The wording the learner reads: the original texts, or with SchoolTexts today's spelling and
// encouraging grade comments. Where the two differ, a text names both forms.
extern bool SchoolTexts;
inline std::string_view Wording(std::string_view original, std::string_view school) {
  return SchoolTexts ? school : original;
}

// Decimal text of a number.
Str IntText(long value);
// The number right-aligned in width characters (longer numbers are not cut).
Str RightAligned(long value, int width);

// The program's one random generator.
void Randomize();  // seeds from the time of day
void RandSeed(std::uint32_t seed);  // for reproducible runs
int Random(int n);  // uniform in 0 .. n-1 (0 when n <= 0)
