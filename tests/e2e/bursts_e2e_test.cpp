// SPDX-License-Identifier: GPL-3.0-or-later
// Keys that arrive together, with the real binary in a pseudo-terminal: ten Down keys in one write
// move the editor ten fields (also as tmux sends them), a pasted answer is taken whole, and a key
// typed on its own during the praise pause is still dropped, as the program always did.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

std::string Entry(int n) { return "word" + std::to_string(n) + '\xFE' + "Wort" + std::to_string(n); }

std::string Lesson(int entries) {
  std::string s = "Englische Vokabeln.\r\nWortfalke\r\n\r\nR1\r\nR2\r\n";
  for (int n = 1; n <= entries; ++n) s += Entry(n) + "\r\n";
  return s;
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class BurstsE2ETest : public ::testing::Test {
 protected:
  TempDir dir;
  Options InDir() {
    Options o;
    o.cwd = dir.path();
    return o;
  }
  // Entry 1 with LISTE.WFK, through both remarks to the first foreign word.
  ::testing::AssertionResult ToFirstEntry(Terminal& t) {
    if (auto r = ReachMainMenu(t); !r) return r;
    t.Send("1");
    if (auto r = WaitForFileDialog(t); !r) return r;
    t.Send("liste\r");
    if (auto r = t.WaitForRow(25, "Bitte gib eine Bemerkung zur Vokabeldatei ein"); !r) return r;
    if (auto r = WaitForCursor(t, kAnyColumn, 9); !r) return r;
    t.Send("\r");
    if (auto r = t.WaitForRow(25, "Jetzt bitte das Thema der Lektion"); !r) return r;
    if (auto r = WaitForCursor(t, kAnyColumn, 11); !r) return r;
    t.Send("\r");
    if (auto r = t.WaitForRow(25, "Tippe die 1. englische Vokabel"); !r) return r;
    return WaitForCursor(t, kAnyColumn, 9);
  }
};

// Down goes from a foreign word to its translation and from there to the next entry's word: ten
// of them lead from the first word to the sixth.
TEST_F(BurstsE2ETest, TenDownKeysInOneWriteMoveTheEditorTenFields) {
  dir.Write("LISTE.WFK", Lesson(12));
  Terminal t(InDir());
  ASSERT_TRUE(ToFirstEntry(t));
  t.Send(Repeat(key::kDown, 10));
  ASSERT_TRUE(t.WaitForRow(25, "Tippe die 6. englische Vokabel"));
  ASSERT_TRUE(WaitForCursor(t, kAnyColumn, 9));
  EXPECT_EQ(t.Text(27, 9, 5), "word6");
  // Nothing of the burst is left over: Up goes back one field, to the fifth translation.
  t.Settle();
  t.Send(std::string(key::kUp));
  ASSERT_TRUE(t.WaitForRow(25, "Gib die deutsche Übersetzung dafür ein."));
  EXPECT_EQ(t.Text(27, 11, 5), "Wort5");
}

TEST_F(BurstsE2ETest, APastedAnswerIsTakenWholeAndAKeyAloneInThePraisePauseIsDropped) {
  dir.Write("LISTE.WFK", "Englische Vokabeln.\r\nWortfalke\r\n\r\nR1\r\nR2\r\ndog\xFEHund\r\ncat\xFEKatze\r\n");
  Terminal t(InDir());
  ASSERT_TRUE(ReachMainMenu(t));
  t.Send("2");
  ASSERT_TRUE(WaitForFileDialog(t));
  t.Send("liste\r");
  ASSERT_TRUE(ChooseInQuizMenu(t, '2', '2'));
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(t.WaitUntil(
        [&] {
          std::string w = t.Text(27, 9, 3);
          return (w == "dog" || w == "cat") && t.CursorVisible() && t.CursorRow() == 11 && t.CursorCol() == 27 &&
                 t.Text(27, 11, 6) == "      ";
        },
        "an empty answer field"));
    std::string answer = t.Text(27, 9, 3) == "dog" ? "Hund" : "Katze";
    t.Send(answer);  // pasted: one write
    ASSERT_TRUE(WaitForCursor(t, 27 + static_cast<int>(answer.size()), 11));
    EXPECT_EQ(t.Text(27, 11, static_cast<int>(answer.size()) + 1), answer + " ");
    t.Send("\r");
    ASSERT_TRUE(t.WaitUntil([&] { return t.Attr(36, 2) == 240; }, "the praise"));
    if (n == 0) t.Send("x");  // on its own, while the praise stands
  }
  ASSERT_TRUE(t.WaitForText(25, 2, " ABFRAGE-BEWERTUNG/STATISTIK "));
  EXPECT_EQ(Trim(t.Text(5, 5, 72)).rfind("2 Vokabel(n) hast Du richtig übersetzt.", 0), 0u)
      << "the x typed during the praise went into the next answer";
}

// tmux sends the keys of one send-keys call in one write to the program's terminal.
TEST_F(BurstsE2ETest, TmuxSendKeysWithTenDownKeysMovesTenFields) {
  if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
  dir.Write("LISTE.WFK", Lesson(12));
  dir.Write("tmux.conf", "set -g status off\n");
  const std::string socket = "wfalk-bursts-" + std::to_string(getpid());
  Options o = InDir();
  o.program = "/usr/bin/tmux";
  o.args = {"-L", socket, "-f", dir.File("tmux.conf"), "new-session", "-x", "80", "-y", "25", WFALK_BINARY};
  Terminal t(o);
  ASSERT_TRUE(ToFirstEntry(t));
  std::string send = "tmux -L " + socket + " send-keys" + Repeat(" Down", 10);
  ASSERT_EQ(std::system(send.c_str()), 0);
  EXPECT_TRUE(t.WaitForRow(25, "Tippe die 6. englische Vokabel"));
  std::string kill = "tmux -L " + socket + " kill-server";
  EXPECT_EQ(std::system(kill.c_str()), 0);
}

}  // namespace
}  // namespace e2e
