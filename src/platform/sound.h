// SPDX-License-Identifier: GPL-3.0-or-later
// The PC speaker on the sound device: a square wave generated on a thread of its own, so that
// the program's timing is untouched. Frequencies above hearing sound as the click of the cone.
#pragma once

#include <cstdint>

enum class SoundDeviceState { Unknown, Ready, Missing };

// Starts the sound thread, which opens ALSA's default output. Harmless to call more than once.
void SoundStart();
// Switches the speaker to hz (0: off) now; the thread plays it with a fixed short latency.
void SoundSet(unsigned hz);
SoundDeviceState SoundDevice();
// Stops the thread (waiting briefly for it); the speaker is off afterwards.
void SoundShutdown();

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
