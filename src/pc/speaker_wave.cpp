// SPDX-License-Identifier: GPL-3.0-or-later
#include "pc/speaker_wave.h"

namespace {

constexpr double kSquareAmplitude = 5000;
constexpr double kClickAmplitude = 14000;
constexpr double kClickDecay = 0.93;  // per sample: the pulse is gone after about a millisecond

}  // namespace

void SwitchSpeaker(SpeakerWave& wave, unsigned hz) {
  bool was_click = wave.hz >= kUltrasonicHz;
  bool is_click = hz >= kUltrasonicHz;
  // The cone cannot follow an ultrasonic wave: it moves once when the speaker switches on
  // and once back when it switches off.
  if (is_click && !was_click)
    wave.click = kClickAmplitude;
  else if (was_click && !is_click)
    wave.click = -kClickAmplitude;
  // Phase restarts only when a tone follows silence or an ultrasonic frequency; going from one
  // tone to another keeps it, so the wave runs on without an extra jump.
  if (hz > 0 && hz < kUltrasonicHz && (wave.hz == 0 || wave.hz >= kUltrasonicHz)) wave.phase = 0;
  wave.hz = hz;
}

void RenderSpeaker(SpeakerWave& wave, unsigned rate, std::int16_t* samples, int count) {
  bool tone = wave.hz > 0 && wave.hz < kUltrasonicHz;
  // Fraction of a period per sample: 480 Hz at 48000 gives 0.01, so 100 samples make one period.
  double step = tone ? static_cast<double>(wave.hz) / rate : 0;
  for (int i = 0; i < count; ++i) {
    double v = wave.click;
    if (tone) {
      v += wave.phase < 0.5 ? kSquareAmplitude : -kSquareAmplitude;
      wave.phase += step;
      // Subtracting 1 instead of zeroing keeps the overshoot, so the pitch does not drift.
      if (wave.phase >= 1) wave.phase -= 1;
    }
    wave.click *= kClickDecay;
    // Ends the decay at exactly zero, 132 samples after a full click.
    if (wave.click > -1 && wave.click < 1) wave.click = 0;
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    samples[i] = static_cast<std::int16_t>(v);
  }
}

void RenderSpeakerSpan(SpeakerWave& wave, const SpeakerSwitch* switches, int count, std::uint64_t end_us, int rate,
                       std::int16_t* samples, int n) {
  std::uint64_t span = static_cast<std::uint64_t>(n) * 1000000 / static_cast<std::uint64_t>(rate);
  // Times are unsigned: without this test a clock younger than the buffer would wrap.
  std::uint64_t start = end_us > span ? end_us - span : 0;
  int pos = 0;
  for (int i = 0; i < count; ++i) {
    std::uint64_t at_us = switches[i].at_us;
    // At 48000 Hz a switch 2000 us after start lands on sample 96.
    int at = at_us <= start ? 0 : static_cast<int>((at_us - start) * static_cast<std::uint64_t>(rate) / 1000000);
    if (at > n) at = n;
    // The samples before the switch are rendered with the old state first; switches on the same
    // sample render nothing between them.
    if (at > pos) {
      RenderSpeaker(wave, static_cast<unsigned>(rate), samples + pos, at - pos);
      pos = at;
    }
    // Runs even when at equals n, so the change is heard from the next buffer.
    SwitchSpeaker(wave, switches[i].hz);
  }
  if (pos < n) RenderSpeaker(wave, static_cast<unsigned>(rate), samples + pos, n - pos);
}
