// SPDX-License-Identifier: GPL-3.0-or-later
// The PC speaker's sound as samples: a square wave, and the click of the cone for frequencies
// above hearing; the hosts hand the samples to their sound device.
#pragma once

#include <cstdint>

// Frequencies from here on sound as clicks.
inline constexpr unsigned kUltrasonicHz = 20000;

// The speaker's waveform between calls.
struct SpeakerWave {
  unsigned hz = 0;
  double phase = 0;  // 0 .. 1 within the square wave's period
  double click = 0;  // the decaying pulse of a switching edge
};
// The speaker switches to hz at the next sample.
void SwitchSpeaker(SpeakerWave& wave, unsigned hz);
// The next count mono samples at the given rate.
void RenderSpeaker(SpeakerWave& wave, unsigned rate, std::int16_t* samples, int count);

// One switch of the speaker: to hz (0: off) at a monotonic time.
struct SpeakerSwitch {
  std::uint64_t at_us;
  unsigned hz;
};
// The speaker's sound for the n samples that end at end_us, with the switches (in time order,
// none after end_us) at their own samples: the buffer is taken to cover the time just past, so
// the switches keep their spacing (a 2 ms click stays 2 ms) at one buffer of latency. Earlier
// switches take effect at the first sample.
void RenderSpeakerSpan(SpeakerWave& wave, const SpeakerSwitch* switches, int count, std::uint64_t end_us, int rate,
                       std::int16_t* samples, int n);
