// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/line_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "support/test_host.h"
#include "training/training.h"
#include "vocab/editor.h"
#include "vocab/file_select.h"
#include "vocab/input_window.h"
#include "vocab/vocab_list.h"

namespace {

// The hooks each mode's screen hands in: the editor's word fields, the remark lines (the input
// window's alone), the file dialog and the quiz.
const LineEditHooks& HooksOf(int mode) {
  switch (mode) {
    case kEditWordMode: return WordFieldHooks;
    case kEditFileMode: return FileNameHooks;
    case kEditQuizMode: return AnswerHooks;
    default: return InputWindowHooks;
  }
}

constexpr std::uint8_t kEnter = keys::Enter, kEsc = keys::Esc, kUp = keys::Up, kDown = keys::Down, kPgUp = keys::PgUp,
                       kPgDn = keys::PgDn;

struct Edit {
  std::string text;
  std::uint8_t key = 0;
  bool stopped = false;  // the script ran out while the input was still going on
};

class LineEditTest : public ::testing::Test {
 protected:
  // The common field of these tests: column 10, row 9, 20 cells.
  Edit Run(int mode, std::string_view text, int width = 20, int column = 10, int row = 9) {
    Edit e;
    Str t(text);
    try {
      LineEdit(column, row, width, mode, PrintableSet, t, e.key, HooksOf(mode));
    } catch (const HostStopped&) {
      e.stopped = true;
    }
    e.text = std::string(t.view());
    return e;
  }
  int Beeps() const {
    int n = 0;
    for (const Tone& t : host.tones) n += t.hz == 567 && t.length_ms == 40;
    return n;
  }
  TestHost host;
};

TEST_F(LineEditTest, PrintableSetHoldsCodes31To253) {
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(PrintableSet.Contains(static_cast<std::uint8_t>(c)), c >= 31 && c <= 253) << c;
  // Byte n is bit n mod 8 of byte n div 8.
  EXPECT_EQ(PrintableSet.bits[3], 0x80);
  EXPECT_EQ(PrintableSet.bits[31], 0x3F);
}

TEST_F(LineEditTest, EndingKeysPerMode) {
  struct Case {
    int mode;
    std::uint8_t scan;
    bool ends;
  } cases[] = {
      {0, kUp, true},    {0, kDown, true},  {0, kPgUp, true},  {0, kPgDn, true},  {1, kUp, true},    {1, kDown, true},
      {1, kPgUp, false}, {1, kPgDn, false}, {2, kUp, false},   {2, kDown, false}, {2, kPgUp, false}, {2, kPgDn, false},
      {3, kUp, false},   {3, kDown, false}, {3, kPgUp, false}, {3, kPgDn, false},
  };
  for (const auto& c : cases) {
    TestHost h;
    h.After(5).ExtKey(c.scan).After(5).Key(kEsc);
    Edit e = Run(c.mode, "abc");
    EXPECT_FALSE(e.stopped);
    EXPECT_EQ(e.key, c.ends ? c.scan : kEsc) << "mode " << c.mode << " scan " << int(c.scan);
    EXPECT_EQ(e.text, "abc");
  }
  // Enter on a text and Esc end the input in every mode.
  for (int mode = 0; mode <= 3; ++mode) {
    for (std::uint8_t k : {kEnter, kEsc}) {
      TestHost h;
      h.After(5).Key(k);
      Edit e = Run(mode, "ABC");
      EXPECT_FALSE(e.stopped);
      EXPECT_EQ(e.key, k) << "mode " << mode;
    }
  }
}

TEST_F(LineEditTest, LettersWithTheCodesOfCursorKeysAreTyped) {
  for (int mode = 0; mode <= 3; ++mode) {
    TestHost h;
    h.After(5).Keys("HPIQ").Key(kEnter);
    Edit e = Run(mode, "X");
    EXPECT_EQ(e.text, "XHPIQ") << "mode " << mode;
    EXPECT_EQ(e.key, kEnter);
  }
}

TEST_F(LineEditTest, EnterOnAnEmptyTextEndsOnlyInModes1And3) {
  for (int mode = 0; mode <= 3; ++mode) {
    TestHost h;
    h.After(5).Key(kEnter);
    Edit e = Run(mode, "");
    bool ends = mode == 1 || mode == 3;
    EXPECT_EQ(e.stopped, !ends) << "mode " << mode;
    if (ends) {
      EXPECT_EQ(e.key, kEnter);
    }
    EXPECT_EQ(e.text, "");
  }
}

TEST_F(LineEditTest, CursorOnWhileEditingAndOffAfterwards) {
  host.After(5).Keys("ab");
  Edit e = Run(0, "xy");
  EXPECT_TRUE(e.stopped);
  EXPECT_TRUE(Screen.cursor_shown);
  EXPECT_EQ(WhereX(), 10 + 4);  // behind "xyab"
  EXPECT_EQ(WhereY(), 9);
  EXPECT_EQ(host.TextAt(10, 9, 20), "xyab" + std::string(16, ' '));
  EXPECT_EQ(host.Attr(29, 9), 7);

  TestHost h;
  h.After(5).Key(kEsc);
  Run(0, "xy");
  EXPECT_FALSE(Screen.cursor_shown);
}

TEST_F(LineEditTest, KeysWaitingBeforeTheInputAreDropped) {
  host.TypeAhead("zz").After(5).Key('a').Key(kEnter);
  Edit e = Run(0, "");
  EXPECT_EQ(e.text, "a");
}

// Cursor movement and deletion; "~" and a character stand for an extended key with that scan code
// (G Home, O End, K Left, M Right, S Del, \x0F Shift-Tab). 'X' typed last shows where the cursor stood.
TEST_F(LineEditTest, EditingKeysAndTheirEdges) {
  struct Case {
    const char* name;
    std::string_view keys;
    const char* start;
    const char* result;
  } cases[] = {
      {"insert at the cursor", "~G12", "abc", "12Xabc"},
      {"backspace at the start", "~G\b", "abc", "Xabc"},
      {"backspace in the middle", "~K\b", "abc", "aXc"},
      {"del at the end", "~S", "abc", "abcX"},
      {"del at the start", "~G~S", "abc", "Xbc"},
      {"left at the start", "~G~K", "abc", "Xabc"},
      {"right at the end", "~M", "abc", "abcX"},
      {"end", "~G~O", "abc", "abcX"},
      {"tab with p = length - 2", "~G~M~M~M\t", "abcdef", "abcXdef"},
      {"tab with p = length - 3", "~G~M~M\t", "abcdef", "abcdefX"},
      {"shift-tab from p = 5", "~G\t~\x0F", "abcdef", "Xabcdef"},
      {"shift-tab from p = 4", "~K~K~K~\x0F", "abcdef", "abcXdef"},
  };
  for (const auto& c : cases) {
    TestHost h;
    h.After(5);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      if (c.keys[i] == '~') {
        h.ExtKey(static_cast<std::uint8_t>(c.keys[++i]));
      } else {
        h.Key(static_cast<std::uint8_t>(c.keys[i]));
      }
    }
    h.Key('X').Key(kEnter);
    Edit e = Run(1, c.start);
    EXPECT_EQ(e.text, c.result) << c.name;
  }
}

TEST_F(LineEditTest, FullFieldRefusesTypedAndClickedCharacters) {
  CurrentLanguage = kFrench;
  std::string full(49, 'w');
  // A letter, a palette click on é, then Backspace and one more letter.
  host.After(5).Key('a').After(5).Click(21, 13).After(400).Key(keys::Backspace).Key('b').Key(kEnter);
  Str t(full);
  std::uint8_t key = 0;
  LineEdit(25, 9, 49, 0, PrintableSet, t, key, HooksOf(0));
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(std::string(t.view()), std::string(48, 'w') + "b");
  EXPECT_EQ(key, kEnter);
}

TEST_F(LineEditTest, LongerTextThanTheFieldIsShownToColumn80AndBeepsOnTyping) {
  host.After(5).Key('a').After(5).Key(keys::Backspace).Key(keys::Backspace).Key('c').Key(kEnter);
  Str t(std::string(60, 'r'));
  std::uint8_t key = 0;
  LineEdit(20, 9, 58, 1, PrintableSet, t, key, InputWindowHooks);
  EXPECT_EQ(Beeps(), 2);  // with 60 and with 58 characters the field is full
  EXPECT_EQ(std::string(t.view()), std::string(58, 'r'));
  TestHost h;
  h.After(5);
  Run(1, std::string(70, 'q'), 58, 20);
  EXPECT_EQ(h.TextAt(20, 9, 61), std::string(61, 'q'));  // cut only by the screen's edge
}

TEST_F(LineEditTest, ClickIntoTheFieldPlacesTheCursor) {
  struct Case {
    int col;
    const char* result;
  } cases[] = {
      {10, "Xabcdef"},  // the first character
      {12, "abXcdef"}, {16, "abcdefX"},  // just behind the text
      {17, "Xabcdef"},  // further right: the cursor stays at Home
      {30, "Xabcdef"},  // column + width still belongs to the field
  };
  for (const auto& c : cases) {
    TestHost h;
    h.After(5).ExtKey(keys::Home).After(5).Click(c.col - 1, 8).After(5).Key('X').Key(kEnter);
    Edit e = Run(1, "abcdef");
    EXPECT_EQ(e.text, c.result) << "column " << c.col;
  }
}

TEST_F(LineEditTest, CtrlF10EmptiesTheListOnlyInMode0) {
  for (int mode = 0; mode <= 3; ++mode) {
    for (int i = 0; i < kVocabSlots; ++i) {
      VocabList.Foreign[i] = "f";
      VocabList.German[i] = "g";
    }
    TestHost h;
    h.After(5).ExtKey(keys::CtrlF10).After(5).Key(kEsc);
    Edit e = Run(mode, "word");
    EXPECT_EQ(e.key, kEsc);
    EXPECT_EQ(e.text, "word");
    int filled = 0;
    for (int i = 0; i < kVocabSlots; ++i) filled += !VocabList.Foreign[i].empty() + !VocabList.German[i].empty();
    EXPECT_EQ(filled, mode == 0 ? 0 : 2 * kVocabSlots) << "mode " << mode;
  }
}

TEST_F(LineEditTest, CloseBoxOfTheInputWindowPerModeAndLanguage) {
  for (Language language : {kNoLanguage, kEnglish, kFrench}) {
    for (int mode = 0; mode <= 3; ++mode) {
      CurrentLanguage = language;
      TestHost h;
      h.At(100).Click(4, 5).After(5).Key('z').Key(kEsc);
      Edit e = Run(mode, "abc");
      bool closes = language != 0 && (mode == 0 || mode == 3);
      EXPECT_EQ(e.key, kEsc);
      EXPECT_EQ(e.text, closes ? "abc" : (mode == 2 ? "abcZ" : "abcz")) << language << " " << mode;
      if (closes) {
        EXPECT_GE(h.now_ms, 100u + 350u);
        EXPECT_LE(h.now_ms, 100u + 360u);
        EXPECT_FALSE(Screen.cursor_shown);
      }
    }
  }
}

TEST_F(LineEditTest, CloseBoxOfTheFileDialogInModes2And3) {
  for (int col : {22, 23, 24, 25, 26, 27}) {
    for (int mode = 0; mode <= 3; ++mode) {
      TestHost h;
      h.After(400).Click(col - 1, 16).After(5).Key('z').Key(kEsc);
      Edit e = Run(mode, "abc", 54, 24, 21);
      bool closes = (mode == 2 || mode == 3) && col >= 24 && col <= 26;
      EXPECT_EQ(e.key, kEsc);
      if (closes) {
        EXPECT_EQ(e.text, "abc") << col << " " << mode;
        EXPECT_EQ(h.Char(1, 1), 0xB0);  // the home screen is back
        EXPECT_EQ(h.TextAt(4, 13, 20), Cp(" Vokabeln editieren ")) << mode;
      } else {
        EXPECT_EQ(e.text.back(), mode == 2 ? 'Z' : 'z') << col << " " << mode;
      }
    }
  }
}

TEST_F(LineEditTest, FileNameModeWritesCapitals) {
  host.After(5).Keys(Cp("müll ßa")).Key(kEnter);
  Edit e = Run(2, "", 54, 24, 21);
  EXPECT_EQ(e.text, Cp("MÜLL SA"));
  TestHost h;
  h.After(5).Keys(Cp("äöü")).Key(kEnter);
  EXPECT_EQ(Run(2, "").text, Cp("ÄÖÜ"));
  TestHost h2;
  h2.After(5).Keys(Cp("müß")).Key(kEnter);
  EXPECT_EQ(Run(0, "").text, Cp("müß"));
}

TEST_F(LineEditTest, FileNameModePausesAtTheStartButKeepsKeysTypedMeanwhile) {
  host.After(5).Key('a').Key(kEnter);
  Edit e = Run(2, "");
  EXPECT_EQ(e.text, "A");
  EXPECT_GE(host.now_ms, 400u);
  TestHost h;
  h.After(5).Key(kEnter);
  Run(0, "x");
  EXPECT_LT(h.now_ms, 400u);
}

TEST_F(LineEditTest, ShiftF1ShowsTheAnswerOnlyInMode3) {
  VocabList.Foreign[3] = "the house";
  VocabList.German[3] = "das Haus";
  CurrentEntry = 3;
  for (int mode = 0; mode <= 3; ++mode) {
    TestHost h;
    h.After(5).ExtKey(keys::ShiftF1);
    Edit e = Run(mode, "abc");
    EXPECT_TRUE(e.stopped);
    bool shown = mode == 3;
    EXPECT_EQ(h.Row(1).find("the house") != std::string::npos, shown) << mode;
    EXPECT_EQ(h.Row(2).find("das Haus") != std::string::npos, shown) << mode;
    if (shown) {
      EXPECT_EQ(h.Char(1, 3), 0xB0);
      EXPECT_EQ(h.Attr(80, 4), 112);
      EXPECT_EQ(h.Attr(40, 1), 112);
    }
  }
  // A key puts the background back and the input goes on.
  TestHost h;
  h.After(5).ExtKey(keys::ShiftF1).After(3000).Key('x').After(3000).Key('d').Key(kEnter);
  Edit e = Run(3, "abc");
  EXPECT_EQ(e.text, "abcd");
  EXPECT_EQ(e.key, kEnter);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(h.Row(r), std::string(80, '\xB0')) << r;
}

TEST_F(LineEditTest, AccentPaletteInsertsAtTheCursor) {
  CurrentLanguage = kFrench;
  // Each button's three cells give its character; the cells between buttons give nothing.
  for (const AccentButton& b : AccentPalette) {
    for (int col = b.first - 1; col <= b.first + 3; ++col) {
      TestHost h;
      h.After(5).ExtKey(keys::Home).After(5).Click(col - 1, 13).After(400).Key(kEnter);
      Edit e = Run(0, "ab");
      bool on = col >= b.first && col <= b.first + 2;
      EXPECT_EQ(e.text, on ? std::string(1, b.character) + "ab" : "ab") << "column " << col;
    }
  }
}

TEST_F(LineEditTest, PaletteOnlyForFrenchListsOutsideTheFileDialog) {
  struct Case {
    Language language;
    int mode;
    bool inserts;
  } cases[] = {{kEnglish, 0, false}, {kNoLanguage, 3, false}, {kFrench, 2, false},
               {kFrench, 0, true},   {kFrench, 1, true},      {kFrench, 3, true}};
  for (const auto& c : cases) {
    CurrentLanguage = c.language;
    TestHost h;
    h.After(5).Click(20, 13).After(400).Key('k').Key(kEnter);
    Edit e = Run(c.mode, "");
    EXPECT_EQ(e.text, c.inserts ? Cp("ék") : (c.mode == 2 ? "K" : "k")) << c.language << " " << c.mode;
  }
}

TEST_F(LineEditTest, HeldPaletteButtonRepeatsEvery270ms) {
  CurrentLanguage = kFrench;
  host.After(5).MoveTo(65, 13).Press(true).After(2000).Release().After(500).Key(kEnter);
  Edit e = Run(0, "", 49);
  EXPECT_EQ(e.text, std::string(8, '\x80'));  // at 0, 270, ... 1890 ms
}

TEST_F(LineEditTest, ClockIsRefreshedWhileWaiting) {
  CurrentLanguage = kFrench;
  host.SetDate(2026, 3, 4, 3, 10, 30);
  host.At(65000).Key(kEsc);
  Run(0, "");
  EXPECT_EQ(host.TextAt(71, 16, 5), "10:31");
  EXPECT_EQ(host.Attr(71, 16), 112);

  CurrentLanguage = kEnglish;
  TestHost h;
  h.SetDate(2026, 3, 4, 3, 10, 30);
  h.At(65000).Key(kEsc);
  Run(1, "");
  EXPECT_EQ(h.TextAt(71, 14, 5), "10:31");

  TestHost h2;  // the file dialog shows no clock
  h2.At(65000).Key(kEsc);
  Run(2, "", 54, 24, 21);
  EXPECT_EQ(h2.TextAt(71, 16, 5), "     ");
}

TEST_F(LineEditTest, ClockShowsANewMinuteAtOnce) {
  // Polls come every virtual millisecond here, so the poll count alone would show the new minute
  // only some hundred milliseconds late; the change itself refreshes it.
  CurrentLanguage = kEnglish;
  for (std::uint64_t at : {60001u, 60002u, 120001u}) {
    TestHost h;
    h.SetDate(2026, 3, 4, 3, 10, 30);
    h.At(at).Key(kEsc);
    Run(1, "");
    EXPECT_EQ(h.TextAt(71, 14, 5), at < 120000 ? "10:31" : "10:32") << at;
  }
}

// A host that sleeps while the program waits must know when the clock turns: the field names
// the moment of the next minute, and only while it shows a clock.
TEST_F(LineEditTest, FieldTellsTheHostWhenTheClockTurns) {
  struct Case {
    int mode;
    int second;
    std::uint64_t due;
  } cases[] = {
      {1, 0, 60000},  // 10:30:00 -> 10:31:00 at 60 s
      {1, 45, 15000},  // 10:30:45 -> 15 s later
      {2, 45, 0},  // the file dialog shows no clock
  };
  for (const Case& c : cases) {
    CurrentLanguage = kEnglish;
    TestHost h;
    h.date = DateTime{2026, 3, 4, 3, 10, 30, c.second, 0};
    h.After(5).Key(kEsc);
    Run(c.mode, "", c.mode == 2 ? 54 : 20, c.mode == 2 ? 24 : 10, c.mode == 2 ? 21 : 9);
    if (c.due == 0) {
      EXPECT_EQ(h.due_ms, 0u) << c.mode;
    } else {
      // Told on every pass, from a clock read in hundredths of a second.
      EXPECT_GE(h.due_ms, c.due) << "second " << c.second;
      EXPECT_LE(h.due_ms, c.due + 10) << "second " << c.second;
    }
  }
}

TEST_F(LineEditTest, FileDialogPicksListedNames) {
  FileNames[1] = "A.WFK";
  FileNames[2] = "LEKTION2.WFK";
  FileNames[121] = "Z.WFK";
  struct Case {
    int col, row;
    std::string result;
    std::uint8_t key;
  } cases[] = {
      {12, 2, "/tmp/LEKTION2.WFK", kEnter},
      {3, 17, "/tmp/Z.WFK", kEnter},
      {21, 2, "/tmp/", kEsc},  // a band without a name
      {11, 2, "/tmp/", kEsc},  // between two bands
  };
  for (const auto& c : cases) {
    TestHost h;
    h.After(400).Click(c.col - 1, c.row - 1).After(500).Key(kEsc);
    Edit e = Run(2, "/tmp/", 54, 24, 21);
    EXPECT_EQ(e.text, c.result) << c.col << "," << c.row;
    EXPECT_EQ(e.key, c.key);
  }
  // A pick goes to the end of the text, wherever the cursor stood, and is cut at the field's width.
  TestHost h;
  h.After(5).ExtKey(keys::Home).After(400).Click(11, 1).After(500).Key(kEsc);
  Edit e = Run(2, "/abcdefgh/", 14, 24, 21);
  EXPECT_EQ(e.text, "/abcdefgh/LEKT");
  EXPECT_EQ(e.key, kEnter);
}

}  // namespace
