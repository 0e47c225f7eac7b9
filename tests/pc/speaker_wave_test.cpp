// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker's synthesis: the square wave of an audible frequency, the click of an ultrasonic
// one, and how both carry on across switches and calls.
#include "pc/speaker_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kSquare = 5000;  // the square wave's amplitude
constexpr int kClick = 14000;  // the height of a click's first sample
constexpr double kDecay = 0.93;

std::vector<int> Render(SpeakerWave& wave, unsigned rate, int count) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(count));
  RenderSpeaker(wave, rate, s.data(), count);
  return {s.begin(), s.end()};
}

// The samples a click leaves from its edge on: a pulse that dies away sample by sample.
std::vector<int> ClickFrom(int sign, int count) {
  std::vector<int> v;
  double c = sign * kClick;
  for (int i = 0; i < count; ++i) {
    v.push_back(static_cast<int>(c));
    c *= kDecay;
    if (std::fabs(c) < 1) c = 0;
  }
  return v;
}

TEST(SoundSynthesis, FrequencyGivesItsSamples) {
  const int H = kSquare, L = -kSquare;
  struct Case {
    unsigned hz, rate;
    std::vector<int> samples;
  } cases[] = {
      {0, 8000, std::vector<int>(8, 0)},  // off: silence
      {1000, 8000, {H, H, H, H, L, L, L, L, H, H}},  // 8 samples a period, half high, half low
      {2000, 8000, {H, H, L, L, H, H, L, L}},
      {4000, 8000, {H, L, H, L}},
      {3000, 8000, {H, H, L, H, L, L, H, L}},  // periods of 8/3 samples: the phase carries on
      {440, 48000, {}},  // checked below by its period
      {20000, 48000, ClickFrom(+1, 200)},  // ultrasonic: no wave, only the click of the cone
      {25000, 8000, ClickFrom(+1, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(c.rate));
    SpeakerWave wave;
    SwitchSpeaker(wave, c.hz);
    if (!c.samples.empty()) {
      EXPECT_EQ(Render(wave, c.rate, static_cast<int>(c.samples.size())), c.samples);
      continue;
    }
    // 440 Hz at 48 kHz: a period of 109.09 samples; a second holds 440 rising edges.
    std::vector<int> s = Render(wave, c.rate, static_cast<int>(c.rate));
    int rises = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
      EXPECT_TRUE(s[i] == H || s[i] == L) << i;
      rises += s[i - 1] == L && s[i] == H;
    }
    EXPECT_EQ(s[0], H);
    EXPECT_EQ(rises, 439);  // the first period starts high, so its edge is not a rise
  }
}

TEST(SoundSynthesis, ClickAtEachEdgeOfAnUltrasonicTone) {
  SpeakerWave wave;
  SwitchSpeaker(wave, 30000);
  EXPECT_EQ(Render(wave, 48000, 200), ClickFrom(+1, 200));
  EXPECT_EQ(Render(wave, 48000, 10), std::vector<int>(10, 0));  // the cone rests while the tone lasts
  SwitchSpeaker(wave, 25000);  // from one ultrasonic tone to another: no edge
  EXPECT_EQ(Render(wave, 48000, 5), std::vector<int>(5, 0));
  SwitchSpeaker(wave, 0);  // off: the cone moves back
  EXPECT_EQ(Render(wave, 48000, 200), ClickFrom(-1, 200));
  EXPECT_EQ(wave.click, 0.0);
}

TEST(SoundSynthesis, SwitchesKeepOrRestartThePhase) {
  const int H = kSquare, L = -kSquare;
  SpeakerWave wave;
  SwitchSpeaker(wave, 1000);
  // Split calls give the same samples as one.
  EXPECT_EQ(Render(wave, 8000, 3), (std::vector<int>{H, H, H}));
  EXPECT_EQ(Render(wave, 8000, 3), (std::vector<int>{H, L, L}));
  // From one audible tone to another the wave goes on where it stands (phase 6/8).
  SwitchSpeaker(wave, 2000);
  EXPECT_EQ(Render(wave, 8000, 4), (std::vector<int>{L, H, H, L}));
  // After silence a tone starts at the beginning of its period.
  SwitchSpeaker(wave, 0);
  EXPECT_EQ(Render(wave, 8000, 3), (std::vector<int>{0, 0, 0}));
  SwitchSpeaker(wave, 4000);
  EXPECT_EQ(Render(wave, 8000, 2), (std::vector<int>{H, L}));
  // From a click to a tone: the wave starts high on top of the cone's way back.
  SwitchSpeaker(wave, 20000);
  Render(wave, 8000, 300);
  SwitchSpeaker(wave, 1000);
  std::vector<int> s = Render(wave, 8000, 5);
  std::vector<int> back = ClickFrom(-1, 5);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(s[i], back[i] + (i < 4 ? H : L)) << i;
}

}  // namespace
