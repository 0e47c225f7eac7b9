// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/file_error.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screen/attrs.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "support/file_errors.h"
#include "support/test_host.h"

namespace {

// Runs the file error dialog against a host with virtual time and scripted keys. Code 0 sets ok
// and returns at once. Another code clears ok, rings twice, shows its text on row 25 for 3000 ms,
// rings again and asks for a key. Keys that came before the question are flushed, and the key that
// answers it is left in the queue for the caller. DialogHost samples row 25 at each bell and poll,
// so the tests can check this order afterwards.
const std::string kAskForKey = Cp("Behebe den Fehler und drücke danach eine Taste.");

// Records when each bell rang and what the message line showed at that moment, and what the
// message line showed while the dialog polled the keyboard.
class DialogHost : public TestHost {
 public:
  void ConsoleBell() override {
    TestHost::ConsoleBell();
    bell_log.emplace_back(now_ms, Row(25));
  }
  // The dialog blacks the line out before it returns, so what it asked can be seen only from these
  // samples.
  bool KeyWaiting() override {
    polled_rows.push_back(Row(25));
    return TestHost::KeyWaiting();
  }
  std::vector<std::pair<std::uint64_t, std::string>> bell_log;
  std::vector<std::string> polled_rows;
};

class FileErrorTest : public ::testing::Test {
 protected:
  DialogHost host;
};

TEST_F(FileErrorTest, CodeZeroDoesNothing) {
  WriteAt(1, 25, "unchanged", attr::Normal);
  host.keys.push_back('k');
  // Starts as the opposite of the expected result, so the dialog must really set it.
  bool ok = false;
  FileErrorDialog(0, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(host.bells, 0);
  EXPECT_EQ(host.now_ms, 0u);
  EXPECT_EQ(host.TextAt(1, 25, 9), "unchanged");
  EXPECT_EQ(host.keys.size(), 1u);  // the waiting key is not touched either
}

TEST_F(FileErrorTest, EachCodeShowsItsTextThenAsksForAKey) {
  std::vector<std::pair<int, const char*>> cases(std::begin(kTabledFileErrors), std::end(kTabledFileErrors));
  for (int other : {103, 1, 999}) cases.emplace_back(other, "Allgemeiner Dateifehler.");
  for (const auto& [code, utf8] : cases) {
    SCOPED_TRACE(code);
    // A fresh host for each code starts its clock at 0 with empty logs.
    DialogHost h;
    // One millisecond after the pause ends, so the flush does not swallow the key.
    h.After(3001).Key('x');
    const std::string text = Cp(utf8);
    EXPECT_EQ(FileErrorText(code), text);
    bool ok = true;
    FileErrorDialog(code, ok);
    EXPECT_FALSE(ok);
    // Two bells before the first message, one after the pause before the second.
    ASSERT_EQ(h.bell_log.size(), 3u);
    EXPECT_EQ(h.bell_log[0], std::make_pair(std::uint64_t{0}, std::string(80, ' ')));
    EXPECT_EQ(h.bell_log[1], std::make_pair(std::uint64_t{0}, std::string(80, ' ')));
    EXPECT_EQ(h.bell_log[2], std::make_pair(std::uint64_t{3000}, Centred(text)));
    ASSERT_FALSE(h.polled_rows.empty());
    EXPECT_EQ(h.polled_rows.back(), Centred(kAskForKey));
    EXPECT_EQ(h.Attr(40, 25), 0);  // the line is cleared at the end
    // Clearing writes the block character 0xDB in attribute 0, not blanks.
    EXPECT_EQ(h.Row(25), std::string(80, '\xDB'));
    EXPECT_TRUE(h.tones.empty());
    EXPECT_EQ(h.mouse_reads, 0);
  }
}

TEST_F(FileErrorTest, KeyDuringThePauseIsDiscardedAndTheAnsweringKeyStaysWaiting) {
  // The delays add up: 'a' comes at 1000 ms, inside the pause, and 'b' at 3500 ms, during the
  // wait.
  host.After(1000).Key('a').After(2500).Key('b');
  bool ok = true;
  FileErrorDialog(5, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(LastKey, 'a');  // read by the flush
  EXPECT_GE(host.now_ms, 3500u);
  ASSERT_EQ(host.keys.size(), 1u);
  EXPECT_EQ(host.keys.front(), 'b');
  EXPECT_EQ(ReadKey(), 'b');  // the caller's next read gets it
}

TEST_F(FileErrorTest, KeysTypedAheadDoNotEndTheWait) {
  host.TypeAhead("abc");
  // No further key is scheduled, so the wait ends only when the host gives up and throws
  // HostStopped.
  host.idle_budget_ms = 2000;
  bool ok = true;
  EXPECT_THROW(FileErrorDialog(2, ok), HostStopped);
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(LastKey, 'c');
  EXPECT_EQ(host.Row(25), Centred(kAskForKey));
  EXPECT_EQ(host.Attr(40, 25), 15);
}

TEST_F(FileErrorTest, MouseClickDoesNotEndTheWait) {
  host.idle_budget_ms = 1000;
  // The clicks come after the 3000 ms pause, while the dialog is already waiting for a key.
  host.After(3500).Click(10, 10).Click(39, 24, true);
  bool ok = true;
  EXPECT_THROW(FileErrorDialog(150, ok), HostStopped);
  EXPECT_EQ(host.mouse_reads, 0);
  EXPECT_EQ(host.Row(25), Centred(kAskForKey));
  EXPECT_EQ(host.bells, 3);
}

TEST_F(FileErrorTest, ExtendedKeyEndsTheWaitAndBothBytesStay) {
  host.After(3200).ExtKey(keys::F1);
  bool ok = true;
  FileErrorDialog(101, ok);
  ASSERT_EQ(host.keys.size(), 2u);
  // An extended key is queued as a 0 followed by its scan code, 59 for F1.
  EXPECT_EQ(host.keys[0], 0);
  EXPECT_EQ(host.keys[1], 59);
}

TEST_F(FileErrorTest, WithoutSoundTheDialogRingsNoBellAndKeepsItsPauses) {
  // SoundOn is a global that outlives the test, hence the reset in the last line.
  SoundOn = false;
  host.After(3001).Key('x');
  bool ok = true;
  FileErrorDialog(2, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(host.bell_log.empty());
  EXPECT_EQ(host.bells, 0);
  EXPECT_TRUE(host.tones.empty());
  EXPECT_GE(host.now_ms, 3000u);
  ASSERT_FALSE(host.polled_rows.empty());
  EXPECT_EQ(host.polled_rows.back(), Centred(kAskForKey));
  SoundOn = true;
}

}  // namespace
