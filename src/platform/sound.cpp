// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound.h"

#include <alsa/asoundlib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "platform/local_clock.h"

namespace {

// Plays frequency changes as sound through ALSA's default output on a separate thread. SoundSet
// stamps each change with MonotonicNs and queues it in a ring; ThreadMain empties the ring and
// renders each change at the sample its time falls on. One mutex guards the ring and the quit and
// finished flags, while the device state is an atomic. SoundStart creates the shared block and the
// thread, and SoundShutdown raises quit and waits a bounded time for finished.
constexpr unsigned kRate = 48000;
constexpr int kPrefillMs = 20;  // silence ahead of the first samples: room against underruns
constexpr std::uint64_t kIdleStopMs = 400;  // the stream closes after this much silence

struct Event {
  std::uint64_t at_ns;
  unsigned hz;
};

// Shared with the thread; never destroyed, so that an exit while it runs destroys nothing under it.
struct Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished_cv;
  static constexpr int kEvents = 1024;
  Event events[kEvents];
  int head = 0, count = 0;
  bool quit = false;
  bool finished = false;
  std::thread* thread = nullptr;
};

Shared* g_shared = nullptr;
std::atomic<SoundDeviceState> g_state{SoundDeviceState::Unknown};
unsigned g_last_hz = 0;

void SilentErrorHandler(const char*, int, const char*, int, const char*, ...) {}

// The caller must hold sh.mutex. An empty ring gives false and leaves e untouched.
bool TakeEvent(Shared& sh, Event& e) {
  if (sh.count == 0) return false;
  e = sh.events[sh.head];
  sh.head = (sh.head + 1) % Shared::kEvents;
  --sh.count;
  return true;
}

// ALSA may accept fewer frames than offered, so the loop continues behind those taken. With one
// channel a frame is one sample. After an error that snd_pcm_recover can clear, such as an
// underrun, the same samples are offered again.
bool WriteAll(snd_pcm_t* pcm, const std::int16_t* samples, int count) {
  while (count > 0) {
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples, static_cast<snd_pcm_uframes_t>(count));
    if (n < 0) {
      if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) return false;
      continue;
    }
    samples += n;
    count -= static_cast<int>(n);
  }
  return true;
}

void Finish(Shared& sh) {
  std::lock_guard<std::mutex> lock(sh.mutex);
  sh.finished = true;
  sh.finished_cv.notify_all();
}

void ThreadMain(Shared* shared) {
  Shared& sh = *shared;
  snd_lib_error_set_handler(SilentErrorHandler);  // the library must never print to the terminal
  snd_pcm_t* pcm = nullptr;
  // Opening without blocking makes a busy device fail at once instead of holding the thread;
  // blocking mode then returns, so that writes wait for room.
  bool ok = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0;
  if (ok) ok = snd_pcm_nonblock(pcm, 0) == 0;
  if (ok) ok = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, 60000) == 0;
  if (!ok) {
    if (pcm != nullptr) snd_pcm_close(pcm);
    g_state = SoundDeviceState::Missing;
    Finish(sh);
    return;
  }
  g_state = SoundDeviceState::Ready;

  SpeakerWave wave;
  static std::int16_t buffer[kRate / 10];
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(sh.mutex);
      sh.wake.wait(lock, [&] { return sh.quit || sh.count > 0; });
      if (sh.quit) break;
    }
    // A stream starts: sample n plays the speaker's state at anchor + n / rate.
    std::uint64_t anchor = MonotonicNs();
    std::uint64_t done = 0;
    std::uint64_t last_event_ns = anchor;
    // 48000 * 20 / 1000 gives 960 zero samples.
    for (int i = 0; i < static_cast<int>(kRate) * kPrefillMs / 1000; ++i) buffer[i] = 0;
    bool alive = WriteAll(pcm, buffer, static_cast<int>(kRate) * kPrefillMs / 1000);
    bool quit = false;
    while (alive) {
      std::uint64_t now = MonotonicNs();
      std::uint64_t target = (now - anchor) * kRate / 1000000000ULL;
      // The cap keeps one round within buffer's 4800 samples: with done at 1000 and target at
      // 10000, done becomes 5200.
      if (target - done > kRate / 10) done = target - kRate / 10;  // fell far behind: skip ahead
      // Events up to now, each applied at its own sample.
      Event pending[Shared::kEvents];
      int n_pending = 0;
      {
        std::lock_guard<std::mutex> lock(sh.mutex);
        quit = sh.quit;
        Event e;
        while (n_pending < Shared::kEvents && TakeEvent(sh, e)) pending[n_pending++] = e;
      }
      if (quit) break;
      std::uint64_t pos = done;
      int filled = 0;
      for (int i = 0; i < n_pending; ++i) {
        // The change that woke the thread is usually stamped before anchor; it counts as sample 0,
        // since the unsigned difference would wrap. A change 5 ms after anchor falls on sample
        // 240.
        std::uint64_t at = pending[i].at_ns < anchor ? 0 : (pending[i].at_ns - anchor) * kRate / 1000000000ULL;
        // A change queued after now was read can lie beyond target and would overrun this round's
        // samples.
        if (at > target) at = target;
        if (at > pos) {
          RenderSpeaker(wave, kRate, buffer + filled, static_cast<int>(at - pos));
          filled += static_cast<int>(at - pos);
          pos = at;
        }
        SwitchSpeaker(wave, pending[i].hz);
        last_event_ns = pending[i].at_ns;
      }
      if (target > pos) {
        RenderSpeaker(wave, kRate, buffer + filled, static_cast<int>(target - pos));
        filled += static_cast<int>(target - pos);
      }
      done = target;
      if (filled > 0) alive = WriteAll(pcm, buffer, filled);
      // Adding to last_event_ns rather than subtracting it from now avoids a wrap when the event
      // is the later one.
      if (wave.hz == 0 && wave.click == 0 && now > last_event_ns + kIdleStopMs * 1000000ULL) break;
      std::unique_lock<std::mutex> lock(sh.mutex);
      // Only quit ends this pause early; a new change waits for the next round, at most about 5
      // ms.
      sh.wake.wait_for(lock, std::chrono::milliseconds(5), [&] { return sh.quit; });
    }
    if (quit) break;
    // Draining plays out what is queued and stops the stream; it must be prepared again before the
    // next write.
    snd_pcm_drain(pcm);
    snd_pcm_prepare(pcm);
  }
  snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
  Finish(sh);
}

}  // namespace

void SoundStart() {
  if (g_shared != nullptr) return;
  g_shared = new Shared;
  // The thread takes no signals: they belong to the program's thread. Faults stay deliverable,
  // so that a crash in the thread still restores the terminal.
  sigset_t all, old;
  sigfillset(&all);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, sig);
  // A new thread inherits its creator's mask, so the mask is set just around the creation.
  pthread_sigmask(SIG_SETMASK, &all, &old);
  g_shared->thread = new std::thread(ThreadMain, g_shared);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void SoundSet(unsigned hz) {
  if (hz == g_last_hz) return;
  g_last_hz = hz;
  if (g_shared == nullptr || g_state == SoundDeviceState::Missing) return;
  Shared& sh = *g_shared;
  std::lock_guard<std::mutex> lock(sh.mutex);
  if (sh.count == Shared::kEvents) return;
  // The slot wraps: head 1020 with count 10 gives 1030 % 1024 = 6.
  sh.events[(sh.head + sh.count) % Shared::kEvents] = Event{MonotonicNs(), hz};
  ++sh.count;
  sh.wake.notify_one();
}

SoundDeviceState SoundDevice() { return g_state; }

void SoundShutdown() {
  g_last_hz = 0;
  if (g_shared == nullptr || g_shared->thread == nullptr) return;
  Shared& sh = *g_shared;
  bool finished;
  {
    std::unique_lock<std::mutex> lock(sh.mutex);
    sh.quit = true;
    sh.wake.notify_all();
    // Waiting releases the mutex, which the thread needs to see quit and to set finished.
    finished = sh.finished_cv.wait_for(lock, std::chrono::milliseconds(300), [&] { return sh.finished; });
  }
  if (finished)
    sh.thread->join();
  else
    sh.thread->detach();  // stuck in the device: leave it, the process ends anyway
  delete sh.thread;
  // A second call returns early on this null. g_shared itself stays, because a detached thread may
  // still use it.
  sh.thread = nullptr;
}
