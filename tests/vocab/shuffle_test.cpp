// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "screen/screen.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace {

class ShuffleTest : public ::testing::Test {
 protected:
  ShuffleTest() { ClearVocabList(); }

  static void Fill(int n) {
    ClearVocabList();
    for (int i = 0; i < n; ++i) {
      VocabList.Foreign[i] = VocabText(Cat("f", std::to_string(i)));
      VocabList.German[i] = VocabText(Cat("g", std::to_string(i)));
    }
  }
  // The original index of the entry now in slot i (both sides must still belong together).
  static int Origin(int i) {
    std::string f(VocabList.Foreign[i].view()), g(VocabList.German[i].view());
    EXPECT_EQ(f.substr(1), g.substr(1)) << "slot " << i << " lost its partner";
    return std::stoi(f.substr(1));
  }

  TestHost host;
};

TEST_F(ShuffleTest, KeepsEveryEntryOnceAndLeavesTheTailInPlace) {
  Fill(10);
  VocabList.Foreign[10] = "half";  // German side empty: the range ends here
  VocabList.Foreign[11] = "tailF";
  VocabList.German[11] = "tailG";
  RandSeed(7);
  bool moved = false;
  for (int run = 0; run < 20; ++run) {
    ShuffleList();
    std::array<int, 10> seen{};
    for (int i = 0; i < 10; ++i) {
      int o = Origin(i);
      ASSERT_GE(o, 0);
      ASSERT_LT(o, 10);
      ++seen[static_cast<std::size_t>(o)];
      moved = moved || o != i;
    }
    for (int count : seen) EXPECT_EQ(count, 1);
    EXPECT_EQ(VocabList.Foreign[10], "half");
    EXPECT_TRUE(VocabList.German[10].empty());
    EXPECT_EQ(VocabList.Foreign[11], "tailF");
    EXPECT_EQ(VocabList.German[11], "tailG");
  }
  EXPECT_TRUE(moved);
}

TEST_F(ShuffleTest, ListsOfNoneOrOneEntryStayAsTheyAre) {
  RandSeed(3);
  ShuffleList();
  EXPECT_TRUE(VocabList.Foreign[0].empty());
  Fill(1);
  VocabList.German[1] = "only German";
  ShuffleList();
  EXPECT_EQ(VocabList.Foreign[0], "f0");
  EXPECT_EQ(VocabList.German[0], "g0");
  EXPECT_TRUE(VocabList.Foreign[1].empty());
  EXPECT_EQ(VocabList.German[1], "only German");
}

// Every entry reaches every position, and every order of four entries is about equally likely.
// The bounds are about ten standard deviations wide: far beyond chance, far below a biased shuffle
// (one that never leaves an entry in place, or draws from a range one too small or too large).
TEST_F(ShuffleTest, EveryOrderIsAboutEquallyLikely) {
  constexpr int kRuns = 48000;
  RandSeed(20261222);
  int position[4][4] = {};
  std::map<std::string, int> orders;
  for (int run = 0; run < kRuns; ++run) {
    Fill(4);
    ShuffleList();
    std::string order;
    for (int i = 0; i < 4; ++i) {
      int o = Origin(i);
      ++position[o][i];
      order += static_cast<char>('0' + o);
    }
    ++orders[order];
  }
  for (int o = 0; o < 4; ++o)
    for (int i = 0; i < 4; ++i) {
      EXPECT_GT(position[o][i], kRuns / 4 - 1000) << "entry " << o << " at " << i;
      EXPECT_LT(position[o][i], kRuns / 4 + 1000) << "entry " << o << " at " << i;
    }
  EXPECT_EQ(orders.size(), 24u);
  for (const auto& [order, count] : orders) {
    EXPECT_GT(count, kRuns / 24 - 450) << order;
    EXPECT_LT(count, kRuns / 24 + 450) << order;
  }
}

TEST_F(ShuffleTest, AFullListIsShuffledUpToItsLastEntry) {
  Fill(kMaxVocabEntries);
  RandSeed(99);
  bool lastMoved = false, firstMoved = false;
  for (int run = 0; run < 5; ++run) {
    ShuffleList();
    lastMoved = lastMoved || Origin(kMaxVocabEntries - 1) != kMaxVocabEntries - 1;
    firstMoved = firstMoved || Origin(0) != 0;
  }
  EXPECT_TRUE(lastMoved);
  EXPECT_TRUE(firstMoved);
  EXPECT_TRUE(VocabList.Foreign[kMaxVocabEntries].empty());
}

}  // namespace
