// SPDX-License-Identifier: GPL-3.0-or-later
// The PC speaker on the sound device: a square wave generated on a thread of its own, so that
// the program's timing is untouched. Frequencies above hearing sound as the click of the cone.
#pragma once

#include <cstdint>

#include "pc/speaker_wave.h"

enum class SoundDeviceState { Unknown, Ready, Missing };

// Starts the sound thread, which opens ALSA's default output. Harmless to call more than once.
void SoundStart();
// Switches the speaker to hz (0: off) now; the thread plays it with a fixed short latency.
void SoundSet(unsigned hz);
SoundDeviceState SoundDevice();
// Stops the thread (waiting briefly for it); the speaker is off afterwards.
void SoundShutdown();
