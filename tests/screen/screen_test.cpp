// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "screen/attrs.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "support/test_host.h"

namespace {

// Checks the text screen of 80 columns and 25 rows: clipped writes and fills, the clock, the
// message effects and the random numbers. ShowMessage takes a row, an effect number, an attribute
// and a text: 0 to 3 place the text at once, 4 to 10 animate it, and a higher number does nothing.
// The host counts delays in virtual time, so durations can be compared exactly, and it can record
// a row at each delay. An animation drops keys typed before it, while a key that arrives during it
// cuts it short and stays queued.
class ScreenTest : public ::testing::Test {
 protected:
  TestHost host;
};

TEST_F(ScreenTest, WriteAtOutsideTheScreenWritesNothing) {
  struct Case {
    int col, row;
  } cases[] = {{0, 1}, {81, 1}, {1, 26}, {1, 0}};
  for (auto c : cases) {
    WriteAt(c.col, c.row, "abcdef", attr::Bright);
    // Looks at all 25 rows, since a wrong offset could put the text on a neighbouring row.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(host.Row(r), std::string(80, ' ')) << c.col << "," << c.row;
  }
}

TEST_F(ScreenTest, WriteAtIsCutAtColumn80WithoutWrapping) {
  WriteAt(78, 1, "abcdef", attr::Bright);
  EXPECT_EQ(host.TextAt(78, 1, 3), "abc");
  EXPECT_EQ(host.Attr(80, 1), 15);
  EXPECT_EQ(host.Row(2), std::string(80, ' '));
}

TEST_F(ScreenTest, FillAtCountsAndClips) {
  FillAt(5, 3, 0, 'x', attr::Bright);
  EXPECT_EQ(host.Row(3), std::string(80, ' '));
  // Ten cells are asked for, but only columns 79 and 80 exist.
  FillAt(79, 3, 10, 'x', attr::Inverse);
  EXPECT_EQ(host.TextAt(78, 3, 3), " xx");
  EXPECT_EQ(host.Attr(79, 3), 112);
  EXPECT_EQ(host.Row(4), std::string(80, ' '));
}

TEST_F(ScreenTest, TwoDigitsAndClock) {
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(12), "12");
  EXPECT_EQ(TwoDigits(0), "00");
  // A number of three digits is not cut; the function only pads.
  EXPECT_EQ(TwoDigits(123), "123");
  host.SetDate(2026, 5, 1, 5, 9, 5);
  ShowClock(14);
  EXPECT_EQ(host.TextAt(71, 14, 5), "09:05");
  EXPECT_EQ(host.Attr(75, 14), 112);
}

// Column where a text of n characters starts and ends when centred.
TEST_F(ScreenTest, CentredMessageForOddAndEvenLengths) {
  // The start column is (81 - n) / 2 rounded down: 77 / 2 = 38 for 4 characters, 76 / 2 = 38 for
  // 5. An odd rest therefore puts the extra blank on the right.
  struct Case {
    std::string text;
    int first, last;
  } cases[] = {{"abcd", 38, 41}, {"abcde", 38, 42}, {std::string(79, 'x'), 1, 79}, {std::string(78, 'y'), 1, 78}};
  for (const auto& c : cases) {
    ShowMessage(25, 3, attr::Bright, c.text);
    std::string row = host.Row(25);
    EXPECT_EQ(row.find_first_not_of(' '), static_cast<std::size_t>(c.first - 1)) << c.text.size();
    EXPECT_EQ(row.find_last_not_of(' '), static_cast<std::size_t>(c.last - 1)) << c.text.size();
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(host.Attr(col, 25), 15);
  }
}

TEST_F(ScreenTest, PlainEffectsBlankAndAlign) {
  // The z cells reveal which columns a later effect does not overwrite.
  WriteAt(1, 25, std::string(80, 'z'), attr::Normal);
  ShowMessage(25, 3, attr::Inverse, "");
  EXPECT_EQ(host.Row(25), std::string(80, ' '));
  EXPECT_EQ(host.Attr(80, 25), 112);
  WriteAt(1, 25, std::string(80, 'z'), attr::Normal);
  ShowMessage(25, 1, attr::Normal, "");
  EXPECT_EQ(host.Row(25), std::string(80, ' '));
  ShowMessage(25, 1, attr::Normal, "left");
  EXPECT_EQ(host.Row(25), "left" + std::string(76, ' '));
  ShowMessage(25, 0, attr::Black, "ignored");
  EXPECT_EQ(host.Row(25), std::string(80, '\xDB'));
  EXPECT_EQ(host.Attr(1, 25), 0);
  WriteAt(1, 25, std::string(80, 'z'), attr::Normal);
  ShowMessage(25, 2, attr::Normal, "right");
  // Right alignment ends in column 79: 74 blanks and 5 letters, and column 80 keeps its old z.
  EXPECT_EQ(host.Row(25), std::string(74, ' ') + "right" + "z");
}

TEST_F(ScreenTest, EffectAboveTenChangesNothing) {
  WriteAt(1, 25, "keep", attr::Normal);
  GotoXY(10, 10);
  ShowCursor();
  ShowMessage(25, 11, attr::Bright, "text");
  EXPECT_EQ(host.TextAt(1, 25, 4), "keep");
  EXPECT_EQ(WhereX(), 10);
  EXPECT_TRUE(Screen.cursor_shown);
}

// Each animated effect: its total virtual time without a key, and what stands on the row at its end.
TEST_F(ScreenTest, AnimatedEffectsTakeTheirTimeAndEndCentred) {
  const std::string text = "Hallo Welt";  // n = 10, one blank, S = 35
  // The times are steps times delay. Effect 5 takes 9 letters at 75 ms and one blank at 105 ms,
  // 780 ms in all; effect 7 takes 11 steps to enter and 35 to reach column 35, 46 * 14 = 644 ms.
  struct Case {
    int effect;
    std::uint64_t ms;
    bool textStays;
  } cases[] = {
      {4, 10 * 90, true},
      {5, 9 * 75 + 105, true},
      {6, 52 * 37, true},
      {7, (11 + (69 - 35 + 1)) * 14, true},
      {8, (35 + 11) * 14, false},
      {9, (11 + 34) * 14, true},
      {10, (80 - 34 + 1) * 14, false},
  };
  for (const auto& c : cases) {
    ShowMessage(25, 3, attr::Normal, text);  // the exit effects move a centred text
    std::uint64_t start = host.now_ms;
    // The effect must put the cursor back here, although it writes on row 25.
    GotoXY(3, 4);
    ShowMessage(25, c.effect, attr::Normal, text);
    EXPECT_EQ(host.now_ms - start, c.ms) << "effect " << c.effect;
    std::string expected = c.textStays ? std::string(34, ' ') + text + std::string(36, ' ') : std::string(80, ' ');
    EXPECT_EQ(host.Row(25), expected) << "effect " << c.effect;
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 4);
  }
}

TEST_F(ScreenTest, TypewriterSoundsPerCharacterAndHidesTheCursor) {
  ShowCursor();
  ShowMessage(25, 5, attr::Normal, "a b");
  ASSERT_EQ(host.tones.size(), 3u);
  EXPECT_EQ(host.tones[0].hz, 30576u);
  EXPECT_EQ(host.tones[0].length_ms, 75u);
  EXPECT_EQ(host.tones[1].hz, 32111u);
  EXPECT_EQ(host.tones[1].length_ms, 105u);
  EXPECT_FALSE(Screen.cursor_shown);
}

TEST_F(ScreenTest, SettleDrawsLettersFromTheAtSignUpwards) {
  host.capture_row = 25;
  ShowMessage(25, 6, attr::Normal, "1A BZ");
  // Two delays per pass (2 ms tone, 35 ms pause); the first of each pair shows the pass.
  ASSERT_EQ(host.frames.size(), 104u);
  // A letter shows itself from pass k = code - 65 on and the character 64 + k before that: A from
  // pass 0, B from 1, Z from 25.
  EXPECT_EQ(host.frames[0].substr(37, 5), "1A @@");  // k = 0: digits, blanks and A as they are
  EXPECT_EQ(host.frames[2 * 24].substr(37, 5), "1A BX");  // k = 24: Z still stands as the code 64 + k
  EXPECT_EQ(host.frames[2 * 25].substr(37, 5), "1A BZ");  // k = 25: every capital is itself
  EXPECT_EQ(host.TextAt(38, 25, 5), "1A BZ");
  ASSERT_EQ(host.tones.size(), 52u);
  for (const Tone& t : host.tones) {
    EXPECT_GE(t.hz, 22222u);
    EXPECT_LT(t.hz, 23222u);
    EXPECT_EQ(t.length_ms, 2u);
  }
}

TEST_F(ScreenTest, EnterFromRightMovesInStepsWithATrailingBlank) {
  host.capture_row = 25;
  ShowMessage(25, 7, attr::Normal, "abc");  // n = 3, S = 39
  // Four steps bring in three letters and the blank at the right edge; then the text starts at
  // column 76 and moves to 39, which makes 38 more.
  ASSERT_EQ(host.frames.size(), 4u + (76 - 39 + 1));
  EXPECT_EQ(host.frames[0].substr(79), "a");
  EXPECT_EQ(host.frames[1].substr(78), "ab");
  EXPECT_EQ(host.frames[3].substr(76), "abc ");
  // The trailing blank wipes the last letter of the step before.
  EXPECT_EQ(host.frames[4].substr(75), "abc  ");
  EXPECT_EQ(host.TextAt(39, 25, 4), "abc ");
}

TEST_F(ScreenTest, KeyBeforeAnEffectDoesNotShortenIt) {
  host.TypeAhead("k");
  std::uint64_t start = host.now_ms;
  ShowMessage(25, 4, attr::Normal, "abc");
  EXPECT_EQ(host.now_ms - start, 270u);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(ScreenTest, KeyDuringAnEffectEndsItAndStaysWaiting) {
  for (int effect = 4; effect <= 10; ++effect) {
    // Effects 8 and 10 need a centred text to take away.
    ShowMessage(25, 3, attr::Normal, "abcdefgh");
    host.keys.clear();
    host.After(100).TypeAhead("q");
    std::uint64_t start = host.now_ms;
    ShowMessage(25, effect, attr::Normal, "abcdefgh");
    // The shortest full run here is effect 5 with 8 * 75 = 600 ms, so a time below 200 ms proves
    // that the key at 100 ms cut it.
    EXPECT_LT(host.now_ms - start, 200u) << effect;
    ASSERT_TRUE(KeyPressed()) << effect;
    EXPECT_EQ(ReadKey(), 'q');
    bool exitEffect = effect == 8 || effect == 10;
    EXPECT_EQ(host.Row(25),
              exitEffect ? std::string(80, ' ') : std::string(35, ' ') + "abcdefgh" + std::string(37, ' '))
        << effect;
  }
}

TEST_F(ScreenTest, RandomIsUniformBelowN) {
  // A fixed seed makes the counts the same on each run.
  RandSeed(1234);
  int counts[6] = {};
  for (int i = 0; i < 60000; ++i) {
    int r = Random(6);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 6);
    ++counts[r];
  }
  // 60000 draws over 6 values give 10000 each; the standard deviation is about 91, so 600 leaves
  // ample room.
  for (int c : counts) EXPECT_NEAR(c, 10000, 600);
  EXPECT_EQ(Random(0), 0);
}

}  // namespace
