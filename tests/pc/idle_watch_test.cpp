// SPDX-License-Identifier: GPL-3.0-or-later
// The idle rule the real hosts wait by: a run of polls in vain counts as idle, work between
// polls does not, and a loop that polls keys and mouse waits once per pass.
#include "pc/idle_watch.h"

#include <gtest/gtest.h>

#include "support/test_host.h"

namespace {

using Poll = IdleWatch::Poll;
constexpr std::uint64_t kStart = 5000000;

// Polls in vain until one may wait; how many it took (0: none within limit).
int PollsUntilIdle(IdleWatch& w, Poll kind, int limit = 100) {
  for (int i = 1; i <= limit; ++i) {
    if (w.MayWait(kStart, kind)) return i;
  }
  return 0;
}

TEST(IdleWatchTest, PollingInVainMayWaitOnlyAfterEnoughPolls) {
  TestHost host;
  IdleWatch w;
  EXPECT_EQ(PollsUntilIdle(w, Poll::Keys), IdleWatch::kIdlePolls);
  EXPECT_TRUE(w.MayWait(kStart, Poll::Keys)) << "once idle, every further poll may wait";
  // Taking input starts a new stretch.
  w.Busy();
  EXPECT_EQ(PollsUntilIdle(w, Poll::Keys), IdleWatch::kIdlePolls);
}

// However idle the loop, a host never sleeps while it holds a key: one ready for the program (a mouse
// read took it in) or one a burst holds back.
TEST(IdleWatchTest, NoHostSleepsOnAKeyItHolds) {
  TestHost host;
  IdleWatch w;
  PollsUntilIdle(w, Poll::Mouse);
  KeyQueue keys;
  EXPECT_TRUE(MaySleep(w, kStart, Poll::Mouse, keys));
  keys.NewRead();
  keys.Push(false, 'a');
  EXPECT_FALSE(MaySleep(w, kStart, Poll::Mouse, keys)) << "a key is ready";
  keys.Push(false, 'b');  // same read: held back behind 'a'
  (void)keys.Take();
  ASSERT_FALSE(keys.Ready());
  ASSERT_TRUE(keys.HeldBack());
  EXPECT_FALSE(MaySleep(w, kStart, Poll::Mouse, keys)) << "a key of the burst is held back";
}

TEST(IdleWatchTest, DrawingOrPrintingBetweenPollsIsWork) {
  TestHost host;
  IdleWatch w;
  for (int i = 0; i < 10 * IdleWatch::kIdlePolls; ++i) {
    Screen.cells[0][i % 80].ch = static_cast<std::uint8_t>('A' + i % 26);  // a progress display
    EXPECT_FALSE(w.MayWait(kStart, Poll::Keys)) << i;
  }
  for (int i = 0; i < 10 * IdleWatch::kIdlePolls; ++i) {
    w.Worked();  // bytes for the printer
    EXPECT_FALSE(w.MayWait(kStart, Poll::Keys)) << i;
  }
  for (int i = 0; i < 10 * IdleWatch::kIdlePolls; ++i) {
    Screen.cursor_col = i % 80;  // only the cursor moves
    EXPECT_FALSE(w.MayWait(kStart, Poll::Keys)) << i;
  }
  // The same picture drawn again is no change: the loop is idle after the usual count.
  Screen.cells[0][0].ch = Screen.cells[0][0].ch;
  EXPECT_EQ(PollsUntilIdle(w, Poll::Keys), IdleWatch::kIdlePolls - 1);
}

TEST(IdleWatchTest, AFewPollsInARowBetweenStepsAreNoIdleLoop) {
  // A sequence that looks at the keyboard twice (the key, then a drain of what was typed) and
  // then shows its next step: every step's polls stay short of the idle count.
  TestHost host;
  IdleWatch w;
  for (int step = 0; step < 50; ++step) {
    Screen.cells[12][step].ch = 'x';
    for (int poll = 0; poll < 3; ++poll) EXPECT_FALSE(w.MayWait(kStart, Poll::Keys)) << step << "/" << poll;
  }
}

TEST(IdleWatchTest, TwoPollsInVainSettleABurst) {
  TestHost host;
  IdleWatch w;
  EXPECT_FALSE(w.Settled());
  (void)w.MayWait(kStart, Poll::Keys);
  EXPECT_FALSE(w.Settled());
  (void)w.MayWait(kStart, Poll::Keys);
  EXPECT_TRUE(w.Settled());
  Screen.cells[3][3].ch = 'y';  // the program answered the key: not settled yet
  (void)w.MayWait(kStart, Poll::Keys);
  EXPECT_FALSE(w.Settled());
}

TEST(IdleWatchTest, ALoopOfKeyAndMousePollsWaitsOncePerPass) {
  TestHost host;
  IdleWatch w;
  // Passes of a menu loop: the mouse read, then the key poll; each waits when it may.
  auto pass = [&w] {
    int waits = 0;
    for (Poll kind : {Poll::Mouse, Poll::Keys}) {
      if (w.MayWait(kStart, kind)) {
        w.Waited(kind);
        ++waits;
      }
    }
    return waits;
  };
  int passes = 0;
  while (pass() == 0) ASSERT_LT(++passes, 50) << "never idle";
  EXPECT_LE(passes, IdleWatch::kIdlePolls / 2);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pass(), 1) << "pass " << i << " once idle";
  // A delay is a wait as well: the next poll of either kind goes on without one, and what follows
  // the pause may be a timed sequence, which gets the longer count.
  w.Waited();
  EXPECT_FALSE(w.MayWait(kStart, Poll::Keys));
  EXPECT_GT(PollsUntilIdle(w, Poll::Keys, 1000), IdleWatch::kIdlePolls);
}

TEST(IdleWatchTest, ALongGapBetweenPollsIsUnseenWork) {
  // A check that waits for a print server looks at the keyboard every tenth of a second and
  // shows nothing new: it is working, not idle.
  TestHost host;
  IdleWatch w;
  std::uint64_t t = kStart;
  for (int i = 0; i < 10 * IdleWatch::kIdlePolls; ++i) {
    t += IdleWatch::kPollGapUs;
    EXPECT_FALSE(w.MayWait(t, Poll::Keys)) << i;
  }
  // Polls close together are idle after the usual count.
  int polls = 0;
  while (!w.MayWait(++t, Poll::Keys)) ASSERT_LT(++polls, 100);
  EXPECT_LT(polls, IdleWatch::kIdlePolls);
  // The idle wait itself is no gap: the next pass waits again at once.
  w.Waited(Poll::Keys);
  EXPECT_TRUE(w.MayWait(t + 60000000, Poll::Keys));
}

TEST(IdleWatchTest, AfterAPauseATimedSequenceMayPollALineLongWithoutChange) {
  // An effect that settles letter by letter looks at the keyboard once per letter, and letters
  // already settled are drawn unchanged: after its pause a line's worth of such polls is no idling.
  TestHost host;
  IdleWatch w;
  w.Waited();  // the effect's pause
  w.Busy();
  EXPECT_EQ(PollsUntilIdle(w, Poll::Keys, 1000), IdleWatch::kSteppingPolls);
  EXPECT_GE(IdleWatch::kSteppingPolls, 2 * kScreenColumns);
  // Once it has waited idle, the short count holds again.
  w.Waited(Poll::Keys);
  w.Busy();
  EXPECT_EQ(PollsUntilIdle(w, Poll::Keys), IdleWatch::kIdlePolls);
}

TEST(IdleWatchTest, TheIdleWaitEndsAtTheDueMomentOrNever) {
  IdleWatch w;
  EXPECT_EQ(w.DueEnd(kStart), IdleWatch::kNever);
  EXPECT_EQ(w.WaitEnd(kStart), kStart + IdleWatch::kIdleWaitUs);  // a host that comes round
  w.DueIn(kStart, 200);
  EXPECT_EQ(w.DueEnd(kStart), kStart + 201000);  // a millisecond late rather than early
  EXPECT_EQ(w.WaitEnd(kStart), kStart + 201000);
  EXPECT_EQ(w.DueEnd(kStart + 300000), IdleWatch::kNever);  // passed: forgotten
  w.DueIn(kStart, 5000);
  EXPECT_EQ(w.WaitEnd(kStart), kStart + IdleWatch::kIdleWaitUs);
  EXPECT_EQ(w.DueEnd(kStart), kStart + 5001000);
}

}  // namespace
