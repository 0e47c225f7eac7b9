// SPDX-License-Identifier: GPL-3.0-or-later
// The idle rule both real hosts wait by: polling in vain for a while counts as idle, work between
// polls does not, and a loop that polls keys and mouse waits once per pass.
#include "platform/idle_watch.h"

#include <gtest/gtest.h>

#include "support/test_host.h"

namespace {

using Poll = IdleWatch::Poll;
constexpr std::uint64_t kStart = 5000000;

TEST(IdleWatchTest, PollingInVainMayWaitOnlyAfterTheBusyWindow) {
  TestHost host;
  IdleWatch w;
  EXPECT_FALSE(w.MayWait(kStart, Poll::Keys));
  EXPECT_FALSE(w.MayWait(kStart + IdleWatch::kBusyPollUs - 1, Poll::Keys));
  EXPECT_TRUE(w.MayWait(kStart + IdleWatch::kBusyPollUs, Poll::Keys));
  // Taking input starts a new stretch.
  w.Busy();
  EXPECT_FALSE(w.MayWait(kStart + 2 * IdleWatch::kBusyPollUs, Poll::Keys));
}

TEST(IdleWatchTest, DrawingOrPrintingBetweenPollsIsWork) {
  TestHost host;
  IdleWatch w;
  std::uint64_t t = kStart;
  EXPECT_FALSE(w.MayWait(t, Poll::Keys));
  for (int i = 0; i < 10; ++i) {
    t += IdleWatch::kBusyPollUs;
    Screen.cells[0][i].ch = static_cast<std::uint8_t>('A' + i);  // a progress display
    EXPECT_FALSE(w.MayWait(t, Poll::Keys)) << i;
  }
  t += IdleWatch::kBusyPollUs;
  w.Worked();  // bytes for the printer
  EXPECT_FALSE(w.MayWait(t, Poll::Keys));
  EXPECT_TRUE(w.MayWait(t + IdleWatch::kBusyPollUs, Poll::Keys));
}

TEST(IdleWatchTest, ALoopOfKeyAndMousePollsWaitsOncePerPass) {
  TestHost host;
  IdleWatch w;
  std::uint64_t t = kStart;
  (void)w.MayWait(t, Poll::Keys);
  (void)w.MayWait(t, Poll::Mouse);
  t += IdleWatch::kBusyPollUs;
  ASSERT_TRUE(w.MayWait(t, Poll::Keys));
  w.Waited(Poll::Keys);
  // The mouse poll of the same pass sees that a wait came since it last ran.
  EXPECT_FALSE(w.MayWait(t, Poll::Mouse));
  // Next pass: the key poll waits again, the mouse poll once more does not.
  EXPECT_TRUE(w.MayWait(t, Poll::Keys));
  w.Waited(Poll::Keys);
  EXPECT_FALSE(w.MayWait(t, Poll::Mouse));
  // A delay is a wait as well: the next poll of either kind goes on without one.
  w.Waited();
  EXPECT_FALSE(w.MayWait(t, Poll::Keys));
  EXPECT_TRUE(w.MayWait(t, Poll::Keys));
}

TEST(IdleWatchTest, TheIdleWaitEndsAtTheDueMomentOrAfterTheLongWait) {
  IdleWatch w;
  EXPECT_EQ(w.WaitEnd(kStart), kStart + IdleWatch::kIdleWaitUs);
  w.DueIn(kStart, 200);
  EXPECT_EQ(w.WaitEnd(kStart), kStart + 201000);  // a millisecond late rather than early
  EXPECT_EQ(w.WaitEnd(kStart + 300000), kStart + 300000 + IdleWatch::kIdleWaitUs);  // passed: forgotten
}

}  // namespace
