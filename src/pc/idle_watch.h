// SPDX-License-Identifier: GPL-3.0-or-later
// How the real hosts time their waits. IdleWatch tells a loop that waits for the user from one that
// works and looks at the keyboard between its steps (both poll the same way; only the first may be
// put to sleep until input comes); DelayTimeline keeps consecutive delays on one timeline.
#pragma once

#include <cstdint>
#include <cstring>

#include "pc/host.h"
#include "pc/key_queue.h"

class IdleWatch {
 public:
  // This many polls in vain in a row, close together and with nothing drawn, printed or waited
  // for between them, count as idle. A loop that waits for the user gets there within a few
  // passes; the steps of a sequence that looks at the keyboard (a drain of typed keys, a check
  // between two moves) make fewer polls in a row before they draw or wait again.
  static constexpr int kIdlePolls = 8;
  // After a pause of the program's own it is stepping through a timed sequence, which may look at
  // the keyboard once per character of a line with nothing new to show: it gets this many.
  static constexpr int kSteppingPolls = 4 * kScreenColumns;
  // A poll this long after the one before follows work the host cannot see (a print server's
  // answer awaited, a long computation): it starts the count afresh. Idle passes are far quicker.
  static constexpr std::uint64_t kPollGapUs = 1000;
  // An idle wait of a host that has to come round now and then ends after this at the latest.
  static constexpr std::uint64_t kIdleWaitUs = 1000000;
  // A wait without end: only input, a signal or the due moment end it.
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};

  // A poll that found no input. True once the program has done nothing but poll, kIdlePolls
  // times in a row: a change on the screen, bytes for the printer or a long gap since the last
  // poll start the count afresh, so a printout that announces every entry never waits between
  // entries, however slow it is. Passes, not time: a key costs the few passes it takes to see
  // that the program waits again.
  bool PollingInVain(std::uint64_t now_us) {
    bool gap = last_poll_us_ != 0 && now_us - last_poll_us_ >= kPollGapUs;
    last_poll_us_ = now_us;
    if (worked_ || gap || ScreenMoved()) {
      worked_ = false;
      Remember();
      still_polls_ = 1;
      return false;
    }
    int limit = stepping_ ? kSteppingPolls : kIdlePolls;
    if (still_polls_ < limit) ++still_polls_;
    return still_polls_ >= limit;
  }
  // The program took input or waited: what follows is a new stretch of polling.
  void Busy() {
    still_polls_ = 0;
    last_poll_us_ = 0;
  }
  // The program has come to wait for input since it last took some: two polls in vain in a row
  // with nothing drawn or printed between them. A burst's next key is let in then.
  bool Settled() const { return still_polls_ >= 2; }

  // The kinds of polls a loop makes; a loop that reads mouse and keys waits once per pass, not twice.
  enum class Poll : std::uint8_t { Keys, Mouse };
  // A poll of this kind found nothing: true when it may wait for input. That is when the program
  // is polling in vain and no wait has come since this kind of poll last ran (one wait per pass).
  bool MayWait(std::uint64_t now_us, Poll kind) {
    std::uint32_t& seen = seen_waits_[static_cast<int>(kind)];
    bool waited_meanwhile = seen != waits_;
    if (!PollingInVain(now_us) || waited_meanwhile) {
      seen = waits_;
      return false;
    }
    return true;
  }
  // The program waited: a delay or a wait for a key (a timed sequence may follow), or the idle
  // wait of a poll of that kind (the time it took is no gap between the loop's polls).
  void Waited() {
    ++waits_;
    stepping_ = true;
  }
  void Waited(Poll kind) {
    seen_waits_[static_cast<int>(kind)] = ++waits_;
    stepping_ = false;
    last_poll_us_ = 0;
  }
  // Output that shows no change on the screen (the printer channel) is work as well.
  void Worked() { worked_ = true; }

  // The program's next timed change is due ms after now_us (a millisecond late rather than early,
  // so that the change has happened when the wait ends).
  void DueIn(std::uint64_t now_us, unsigned ms) { due_us_ = now_us + static_cast<std::uint64_t>(ms) * 1000 + 1000; }
  // Where an idle wait that starts now ends: at the due moment, or kNever when nothing is due.
  std::uint64_t DueEnd(std::uint64_t now_us) {
    if (due_us_ != 0 && due_us_ <= now_us) due_us_ = 0;  // passed: forgotten
    return due_us_ != 0 ? due_us_ : kNever;
  }
  // The same for a host that comes round after kIdleWaitUs at the latest.
  std::uint64_t WaitEnd(std::uint64_t now_us) {
    std::uint64_t due = DueEnd(now_us);
    return due - now_us < kIdleWaitUs ? due : now_us + kIdleWaitUs;
  }

 private:
  bool ScreenMoved() const {
    return std::memcmp(shown_, Screen.cells, sizeof shown_) != 0 || col_ != Screen.cursor_col ||
           row_ != Screen.cursor_row || cursor_ != Screen.cursor_shown;
  }
  void Remember() {
    std::memcpy(shown_, Screen.cells, sizeof shown_);
    col_ = Screen.cursor_col;
    row_ = Screen.cursor_row;
    cursor_ = Screen.cursor_shown;
  }

  Cell shown_[kScreenRows][kScreenColumns]{};
  int col_ = -1, row_ = -1;
  bool cursor_ = false;
  bool worked_ = false;
  int still_polls_ = 0;  // polls in vain in a row with no work between them (up to the limit)
  bool stepping_ = false;  // a delay or key wait came since the last idle wait
  std::uint64_t last_poll_us_ = 0;  // the last poll in vain (monotonic), 0 after input or a wait
  std::uint64_t due_us_ = 0;  // the program's next timed change (monotonic), 0 when none
  std::uint32_t waits_ = 0;  // waits so far (delays, key waits, idle polls)
  std::uint32_t seen_waits_[2] = {};  // waits_ as each kind of poll last saw it
};

// Whether a host's poll that found nothing may sleep: the program polls in vain, and no key is there
// already, neither one a burst still holds back nor one this poll's read took in (a mouse read reads
// the keys too). Every host asks this one question, so none sleeps on a key it holds.
inline bool MaySleep(IdleWatch& idle, std::uint64_t now_us, IdleWatch::Poll kind, const KeyQueue& keys) {
  return idle.MayWait(now_us, kind) && !keys.HeldBack() && !keys.Ready();
}

// Consecutive delays run on one timeline, so that drawing between them does not stretch an effect:
// a delay that starts soon after the last one ended counts from where that one ended.
class DelayTimeline {
 public:
  static constexpr std::uint64_t kSlackUs = 20000;  // "soon after"

  // The moment a delay of ms that starts now_us ends; remembered as the timeline's end.
  std::uint64_t Deadline(std::uint64_t now_us, unsigned ms) {
    std::uint64_t base = now_us;
    if (end_us_ != 0 && now_us >= end_us_ && now_us - end_us_ <= kSlackUs) base = end_us_;
    std::uint64_t deadline = base + static_cast<std::uint64_t>(ms) * 1000;
    end_us_ = deadline > now_us ? deadline : now_us;
    return deadline;
  }
  // After a pause of the program's own (a command run), the next delay starts afresh.
  void Break() { end_us_ = 0; }

 private:
  std::uint64_t end_us_ = 0;
};
