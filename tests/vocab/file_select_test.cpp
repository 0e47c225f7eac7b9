// SPDX-License-Identifier: GPL-3.0-or-later
#include "vocab/file_select.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "memory/memory.h"
#include "platform/files.h"
#include "screen/credits.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/screen.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace {

// Cp turns the UTF-8 literal into the one-byte characters the screen cells hold, so the constant
// compares equal to trimmed text read back from row 25.
const std::string kAsk = Cp("Tippe einen Dateinamen ein oder breche mit der [ESC]-Taste ab.");
const std::string kRefused = Cp("Dies ist keine gültige Wortfalke Vokabeldatei.");

// Every test runs in a fresh temporary directory, which is removed afterwards.
class FileSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetPointerLevel(0);  // shown, as on the home screen
  }

  // A vocabulary file: header (1 English, 2 French), the remarks and the entries as written.
  static void WriteVocab(const std::string& name, int language, const std::string& r1, const std::string& r2,
                         const std::vector<std::string>& entries) {
    std::string s = language == 1 ? "Englische Vokabeln." : Cp("Französische Vokabeln.");
    // Five header lines always stand before the entries: the language, the program name, an empty
    // line and the two remarks. An empty remark still takes up its line, so the entries begin at
    // line six in either case.
    s += "\r\nWortfalke 4.0\r\n\r\n" + r1 + "\r\n" + r2 + "\r\n";
    for (const auto& e : entries) s += e + "\r\n";
    WriteFileBytes(name, s);
  }
  static std::string Cwd() {
    char buf[PATH_MAX];
    // When getcwd fails this gives an empty string, which no expected directory equals, so the
    // comparison fails in the calling test.
    return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
  }
  // TextAt counts columns and rows from one, while Click and NameUnderPointer count from zero. The
  // input field is 54 cells wide from column 24; trimming removes the blank cells behind the text.
  std::string Field() const { return Trim(host.TextAt(24, 21, 54)); }
  std::string Message() const { return Trim(host.Row(25)); }
  // Tells a dialog that finished from one still waiting: when the scripted input runs out, the
  // host throws HostStopped and this returns false. The screen stays as it was at that moment, so
  // tests can go on to check the waiting dialog.
  bool Dialog(int mode) {
    try {
      FileDialog(mode);
    } catch (const HostStopped&) {
      return false;
    }
    return true;
  }
  int Tones(unsigned hz, std::uint64_t ms) const {
    int n = 0;
    // The frequency and the length must both match. The length matters, because refusals at 567 Hz
    // last 220 ms in the dialog but 260 ms in the functions that load the chosen file.
    for (const Tone& t : host.tones) n += t.hz == hz && t.length_ms == ms;
    return n;
  }

  TestHost host;
  ScratchDir scratch_;
  // Members are built in the order they are declared, so dir_ has to stay below scratch_, whose
  // path it reads.
  std::string dir_ = scratch_.path().string();
};

// Rows 2 to 16 hold eight names each, rows 17 to 23 only two, which gives 15 * 8 + 7 * 2 = 134
// slots. A band is eight cells wide with one gap column behind it, starting at columns 3, 12, 21
// and so on. Column 12 in row 20 is therefore slot 121 + 3 * 2 + 1 = 128.
TEST_F(FileSelectTest, NameUnderPointerFollowsTheListingLayout) {
  // Every slot is filled first, so a result of 0 in the table can come only from the position and
  // not from an empty entry.
  for (int i = 1; i <= kMaxFileNames; ++i) FileNames[i] = "N" + IntText(i) + ".WFK";
  struct Case {
    int col, row, slot;
  } cases[] = {
      {2, 2, 0},     {3, 2, 1},     {10, 2, 1},  {11, 2, 0},   {12, 2, 2},    {19, 2, 2},
      {20, 2, 0},    {66, 2, 8},    {73, 2, 8},  {74, 2, 0},   {80, 2, 0},    {3, 16, 113},
      {10, 16, 113}, {73, 16, 120}, {74, 16, 0}, {3, 17, 121}, {10, 17, 121}, {11, 17, 0},
      {12, 17, 122}, {19, 17, 122}, {20, 17, 0}, {21, 17, 0},  {30, 17, 0},   {3, 23, 133},
      {12, 23, 134}, {19, 23, 134}, {20, 23, 0}, {3, 1, 0},    {3, 24, 0},    {12, 20, 128},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NameUnderPointer(c.col - 1, c.row - 1), c.slot) << "column " << c.col << ", row " << c.row;
  // A band whose entry is empty holds no name.
  for (int i = 6; i <= kMaxFileNames; ++i) FileNames[i].clear();
  // Zero-based column 39 is screen column 40, inside the fifth band, which still has its name. The
  // next two positions fall on slots 6 and 121, both just cleared.
  EXPECT_EQ(NameUnderPointer(39, 1), 5);
  EXPECT_EQ(NameUnderPointer(48, 1), 0);
  EXPECT_EQ(NameUnderPointer(2, 16), 0);
}

TEST_F(FileSelectTest, SortIsBytewiseWithTheShorterNameFirst) {
  const char* unsorted[] = {"AB.WFK", "b.wfk", "A.WFK", "\x90X.WFK", "AB", "Z.WFK", "A1.WFK", "A"};
  // The name starting with \x90 belongs at the end, so bytes compare as unsigned values; as signed
  // characters it would come first. Capitals go before small letters for the same reason.
  const char* sorted[] = {"A", "A.WFK", "A1.WFK", "AB", "AB.WFK", "Z.WFK", "b.wfk", "\x90X.WFK"};
  for (int i = 0; i < 8; ++i) FileNames[i + 1] = unsorted[i];
  FileNames[9] = "0.WFK";  // beyond n + 1: untouched
  // The argument is one less than the number of names sorted: 7 covers slots 1 to 8. Slot 9 holds
  // a name that would sort to the front, which shows that the sort stops before it.
  SortFileNames(7);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(std::string(FileNames[i + 1].view()), sorted[i]) << i;
  EXPECT_EQ(FileNames[9], "0.WFK");
}

TEST_F(FileSelectTest, DialogScreenAndStartingText) {
  // The script waits but sends no key, so the dialog stops at its input and the untouched starting
  // screen can be checked.
  host.After(5);
  EXPECT_FALSE(Dialog(2));
  EXPECT_EQ(host.TextAt(1, 1, 3), Cp("┌──"));
  EXPECT_EQ(Utf8(host.TextAt(75, 1, 1)), "┐");
  // The frame ends at column 75 and the remaining five cells are background: 1 + 73 + 1 + 5 = 80.
  EXPECT_EQ(host.RowUtf8(10), "│" + std::string(73, ' ') + "│░░░░░");
  EXPECT_EQ(host.Attr(76, 10), 7);
  EXPECT_EQ(host.Attr(78, 10), 112);
  EXPECT_EQ(Utf8(host.TextAt(22, 17, 58)), "╔═[■]" + Utf8(std::string(52, '\xCD')) + "╗");
  EXPECT_EQ(Utf8(host.TextAt(22, 18, 59)), "║ Wähle einen Dateinamen mit der Maus aus oder tippe den ║░");
  EXPECT_EQ(Utf8(host.TextAt(22, 19, 58)), "║ Dateinamen ein und drücke danach die Taste [ENTER]:    ║");
  EXPECT_EQ(Utf8(host.TextAt(22, 23, 59)), "╚" + Utf8(std::string(56, '\xCD')) + "╝░");
  EXPECT_EQ(host.Attr(22, 23), 112);
  EXPECT_EQ(Utf8(host.TextAt(70, 24, 11)), "─────┘░░░░░");
  EXPECT_EQ(host.Attr(80, 18), 7);
  EXPECT_EQ(Field(), dir_ + "/");
  EXPECT_EQ(Message(), kAsk);
  EXPECT_EQ(host.TextAt(30, 8, 23), "Keine Dateien gefunden.");
  EXPECT_EQ(host.Attr(30, 8), 15);
  EXPECT_EQ(host.TextAt(30, 1, 16), " Dateien: *.WFK ");

  // A second host gives mode 1 a screen and script of its own. This mode also accepts names for
  // new files, so the two lines of instruction differ.
  TestHost h;
  h.After(5);
  EXPECT_FALSE(Dialog(1));
  EXPECT_EQ(Utf8(h.TextAt(22, 18, 58)), "║ Wähle einen Dateinamen aus oder tippe einen neuen (max.║");
  EXPECT_EQ(Utf8(h.TextAt(22, 19, 58)), "║ 8 Buchstaben) zum Erstellen einer neuen Datei ein:     ║");
}

TEST_F(FileSelectTest, LongCurrentDirectoryStartsTheFieldAsDot) {
  std::string deep = dir_ + "/abcdefghijklmnopqrstuvwxyz";
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  ASSERT_EQ(chdir(deep.c_str()), 0);
  // States the precondition of the test: the directory must be longer than 29 characters for the
  // field to fall back to the short form. The added part alone is 27 characters long.
  ASSERT_GT(deep.size(), 29u);
  host.After(5);
  EXPECT_FALSE(Dialog(2));
  EXPECT_EQ(Field(), "./");
}

// Hidden files, other extensions and directories stay out; a long name is listed under its alias.
TEST_F(FileSelectTest, ListingOfVocabularyFilesWithLongNamesUnderTheirAliases) {
  WriteVocab("lektion1.wfk", 1, "", "", {});
  WriteVocab("B.WFK", 2, "", "", {});
  WriteFileBytes("NOTES.TXT", "x");
  WriteFileBytes("toolongname.wfk", "x");
  WriteFileBytes(".HID.WFK", "x");
  // The directory's name matches the pattern, so it is its kind that must keep it out of the list.
  ASSERT_EQ(mkdir("SUB.WFK", 0700), 0);
  ListVocabFiles("*.WFK");
  EXPECT_EQ(FileNames[1], "B.WFK");
  // The stem has eleven characters, over the eight allowed, so the alias takes its first six in
  // capitals and adds ~1. The lower-case lektion1.wfk fits and keeps its spelling; its small first
  // letter sorts it last.
  EXPECT_EQ(FileNames[2], "TOOLON~1.WFK");
  EXPECT_EQ(FileNames[3], "lektion1.wfk");
  EXPECT_TRUE(FileNames[4].empty());
  // Each name is shown without its extension in eight cells plus a blank, so three names fill 3 *
  // 9 = 27 cells.
  EXPECT_EQ(host.TextAt(3, 2, 27), "B        TOOLON~1 lektion1 ");
  EXPECT_EQ(host.TextAt(3, 24, 14), "   3 Dateien, ");
  // The free space: kilobytes right-aligned in five cells from column 17, then " K" and " frei ".
  std::string bottom = host.Row(24).substr(16);
  std::size_t k = bottom.find(" K frei ");
  ASSERT_NE(k, std::string::npos) << bottom;
  std::string digits = Trim(bottom.substr(0, k));
  ASSERT_FALSE(digits.empty());
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << bottom;
  // The amount free depends on the machine, so only its form is checked: fewer than five digits
  // are padded to five cells, and a longer number pushes the text behind it to the right.
  EXPECT_EQ(k, digits.size() < 5 ? 5u : digits.size()) << bottom;
  EXPECT_EQ(host.Attr(17, 24), 7);
}

TEST_F(FileSelectTest, ListedNamesLoseTheirLastFourCharacters) {
  WriteFileBytes("README", "x");
  WriteFileBytes("NOTES.TX", "x");
  WriteFileBytes("AB.C", "x");
  WriteFileBytes("LEKTION1.WFK", "x");
  ListVocabFiles("*.*");
  // The band checks below depend on this order, so a different sort result stops the test here.
  ASSERT_EQ(FileNames[3], "NOTES.TX");
  // AB.C, LEKTION1.WFK, NOTES.TX, README in bands 0-3; AB.C leaves its band blank but pickable.
  EXPECT_EQ(host.TextAt(3, 2, 36), "         LEKTION1 NOTE     RE       ");
  // The pick goes by the stored name and not by what is visible, so the blank first band still
  // answers with slot 1.
  EXPECT_EQ(NameUnderPointer(2, 1), 1);
}

TEST_F(FileSelectTest, UnreadableCurrentDirectoryStartsTheFieldAsDot) {
  // An empty start would give "/", and the name typed behind it would lead to the root.
  FaultPlan plan;
  plan.Fail(FileOp::GetDir, 999, 1, FaultPlan::kPersistent);
  host.After(5).Keys("x").Key(keys::Enter);
  EXPECT_TRUE(Dialog(2));
  EXPECT_EQ(Field(), "./X.WFK");
  // The working directory must not have moved: the "./" in the field leads back to where the
  // dialog started.
  EXPECT_EQ(Cwd(), dir_);
}

TEST_F(FileSelectTest, FreeSpaceThatCannotBeReadIsShownInWhite) {
  FaultPlan plan;
  plan.Fail(FileOp::FreeSpace, 152, 1, FaultPlan::kPersistent);
  ListVocabFiles("*.WFK");
  EXPECT_EQ(host.TextAt(3, 24, 27), "   0 Dateien,     0 K frei ");
  EXPECT_EQ(host.Attr(3, 24), 7);
  // The colour changes at column 17, where the number starts, and holds to the end of the text at
  // column 29. The file count before it keeps the normal attribute 7.
  EXPECT_EQ(host.Attr(17, 24), 15);
  EXPECT_EQ(host.Attr(29, 24), 15);
}

TEST_F(FileSelectTest, AtMost134NamesInTheirLayout) {
  // 134 files fill the list exactly, and 135 go one past it. The second round must show the same
  // count and leave slot 135 empty.
  for (int n : {134, 135}) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    // The directory just deleted was the working directory, so the new one must be entered again
    // before files can be written by relative name.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    for (int i = 0; i < n; ++i) {
      char name[16];
      // Zero-padding makes the order by name the same as the order by number, so file F119 is sure
      // to land in slot 120.
      std::snprintf(name, sizeof name, "F%03d.WFK", i);
      WriteFileBytes(name, "x");
    }
    TestHost h;
    ListVocabFiles("*.WFK");
    EXPECT_EQ(h.TextAt(3, 24, 14), " 134 Dateien, ") << n;
    for (int i = 1; i <= kMaxFileNames; ++i) {
      EXPECT_FALSE(FileNames[i].empty()) << i;
      if (i > 1) {
        // Strictly less, so this checks for duplicates as well as for order.
        EXPECT_LT(FileNames[i - 1].view(), FileNames[i].view());
      }
    }
    EXPECT_TRUE(FileNames[135].empty());
    // With 135 files one name is left out, and which one is not asserted. The fixed positions are
    // therefore checked only for 134.
    if (n == 134) {
      EXPECT_EQ(h.TextAt(3, 2, 8), "F000    ");
      EXPECT_EQ(h.TextAt(66, 16, 8), "F119    ");
      // F120 is slot 121, the first of the two-column part in row 17; F133 fills the last slot,
      // 134, in row 23.
      EXPECT_EQ(h.TextAt(3, 17, 17), "F120     F121    ");
      EXPECT_EQ(h.TextAt(3, 23, 17), "F132     F133    ");
    }
  }
}

// Blanks, commas, semicolons and backslashes are dropped, letters become capitals, the stem is cut
// to eight characters and the extension to three, and a name without an extension gets .WFK.
// ABCDEFGHI.W is eleven characters long, so it is cut and not refused.
TEST_F(FileSelectTest, TypedNamesAreCleanedCutAndCompleted) {
  struct Case {
    const char* typed;
    const char* file;
  } cases[] = {
      {"lektion 2", "LEKTION2.WFK"},
      {"ABCDEFGHIJK", "ABCDEFGH.WFK"},
      {"NAME.TEXT", "NAME.TEX"},
      {"a,b;c\\d", "ABCD.WFK"},
      {"x.y", "X.Y"},
      {"ABCDEFGHI.W", "ABCDEFGH.W"},
      {"abcdefgh.wfk", "ABCDEFGH.WFK"},
  };
  for (const auto& c : cases) {
    TestHost h;
    h.SetPointerLevel(0);
    h.After(5).Keys(c.typed).Key(keys::Enter);
    // Called directly and not through Dialog, so a dialog that keeps waiting throws HostStopped
    // out of the test and fails it.
    FileDialog(2);
    EXPECT_EQ(std::string(CurrentFileName.view()), c.file) << c.typed;
    EXPECT_EQ(Trim(h.TextAt(24, 21, 54)), dir_ + "/" + c.file) << c.typed;
    EXPECT_EQ(Cwd(), dir_);
    EXPECT_TRUE(h.PointerVisible());
  }
}

TEST_F(FileSelectTest, NameLongerThan12IsRefusedAndCanBeCorrected) {
  host.After(5).Keys("ABCDEFGHIJ.WFK").Key(keys::Enter).After(1500);
  // The refused name has 14 characters and stays in the field. Six backspaces leave ABCDEFGH,
  // which is then accepted and completed with .WFK.
  for (int i = 0; i < 6; ++i) host.Key(keys::Backspace);
  host.Key(keys::Enter);
  EXPECT_TRUE(Dialog(2));
  EXPECT_EQ(Tones(567, 220), 1);
  EXPECT_EQ(std::string(CurrentFileName.view()), "ABCDEFGH.WFK");
  EXPECT_EQ(Field(), dir_ + "/ABCDEFGH.WFK");

  TestHost h;  // the message, and the field kept as typed while it shows
  h.After(5).Keys("ABCDEFGHIJ.WFK").Key(keys::Enter);
  EXPECT_FALSE(Dialog(2));
  // By the time the dialog waits again the refusal has given way to the prompt, so the message
  // itself has to be caught in captured frames.
  EXPECT_EQ(Trim(h.Row(25)), kAsk);
  EXPECT_EQ(Trim(h.TextAt(24, 21, 54)), dir_ + "/ABCDEFGHIJ.WFK");
  ASSERT_EQ(h.tones.size(), 1u);
  EXPECT_EQ(h.tones[0].hz, 567u);
  EXPECT_EQ(h.tones[0].length_ms, 220u);
}

TEST_F(FileSelectTest, RefusalMessageStandsForItsPauses) {
  host.After(5).Keys("ABCDEFGHIJ.WFK").Key(keys::Enter);
  // The host keeps a copy of this row in frames while the dialog pauses, which is the only trace
  // of a message replaced before the dialog stops.
  host.capture_row = 25;
  EXPECT_FALSE(Dialog(2));
  ASSERT_GE(host.frames.size(), 2u);
  bool seen = false;
  for (const auto& f : host.frames) seen = seen || Trim(f) == Cp("Ungültiger Dateiname.");
  EXPECT_TRUE(seen);
}

TEST_F(FileSelectTest, PatternListsAnotherDirectory) {
  WriteVocab("TOP.WFK", 1, "", "", {});
  WriteFileBytes("README.TXT", "x");
  ASSERT_EQ(mkdir("sub", 0700), 0);
  ASSERT_EQ(chdir("sub"), 0);
  WriteVocab("INNER.WFK", 1, "", "", {});
  host.After(5);
  // The field holds dir_ + "/sub/", five characters more than dir_, and the loop runs dir_.size()
  // + 5 times to empty it.
  for (std::size_t i = 0; i <= dir_.size() + 4; ++i) host.Key(keys::Backspace);
  host.Keys("../*.*").Key(keys::Enter);
  // A pattern does not choose a file. It changes to the directory, lists it again and goes back to
  // the input, so the dialog is still waiting.
  EXPECT_FALSE(Dialog(2));
  EXPECT_EQ(Cwd(), dir_);
  EXPECT_EQ(host.TextAt(31, 1, 14), " Dateien: *.* ");
  EXPECT_EQ(host.TextAt(3, 2, 18), "README   TOP      ");
  EXPECT_EQ(host.TextAt(3, 24, 14), "   2 Dateien, ");
  // The frame line is back where the longer title stood before.
  EXPECT_EQ(host.TextAt(30, 1, 1), "\xC4");
  EXPECT_EQ(host.TextAt(45, 1, 1), "\xC4");
  EXPECT_EQ(Field(), dir_ + "/");
}

TEST_F(FileSelectTest, PickAfterARelativePatternStaysInThatDirectory) {
  WriteVocab("TOP.WFK", 1, "", "", {});
  ASSERT_EQ(mkdir("sub", 0700), 0);
  ASSERT_EQ(chdir("sub"), 0);
  host.After(5);
  for (std::size_t i = 0; i <= dir_.size() + 4; ++i) host.Key(keys::Backspace);
  // Zero-based cell (3, 1) is column 4 in row 2, inside the first band, where TOP is the only
  // name.
  host.Keys("../*.*").Key(keys::Enter).After(600).Click(3, 1);
  EXPECT_TRUE(Dialog(2));
  EXPECT_EQ(std::string(CurrentFileName.view()), "TOP.WFK");
  // The relative ../ has been used up by the listing. Applied once more on the pick, it would lead
  // above dir_.
  EXPECT_EQ(Cwd(), dir_);
  EXPECT_EQ(Field(), dir_ + "/TOP.WFK");
}

TEST_F(FileSelectTest, DirectoryChanges) {
  ASSERT_EQ(mkdir("vokabeln", 0700), 0);
  struct Case {
    const char* typed;
    std::string cwd;
    const char* file;
  } cases[] = {
      {"VOKABELN/X", dir_ + "/vokabeln", "X.WFK"},  // found without regard to letter case
      {"NODIR/X", dir_, "X.WFK"},  // a missing directory changes nothing
      {"VOKABELN/../Y", dir_, "Y.WFK"},
  };
  for (const auto& c : cases) {
    // A case may leave the process in another directory, so each one starts again from dir_.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    TestHost h;
    h.After(5).Keys(c.typed).Key(keys::Enter);
    FileDialog(2);
    EXPECT_EQ(Cwd(), c.cwd) << c.typed;
    EXPECT_EQ(std::string(CurrentFileName.view()), c.file) << c.typed;
  }
  // The root: "/" alone is a directory part; nothing but a directory goes back to the input.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  TestHost h;
  h.After(5);
  for (std::size_t i = 0; i <= dir_.size(); ++i) h.Key(keys::Backspace);
  h.Keys("/").Key(keys::Enter);
  // The stop is expected here, because a bare directory sends the dialog back to its input. The
  // two checks after it show that the directory was changed all the same.
  try {
    FileDialog(2);
  } catch (const HostStopped&) {
  }
  EXPECT_EQ(Cwd(), "/");
  // The root already ends in a slash, so none is added; other directories are shown with one
  // behind them.
  EXPECT_EQ(Trim(h.TextAt(24, 21, 54)), "/");
}

TEST_F(FileSelectTest, LeftClickPicksANameLikeEnter) {
  WriteVocab("LEKTION1.WFK", 1, "", "", {});
  WriteVocab("LEKTION2.WFK", 1, "", "", {});
  // Zero-based column 12 is screen column 13, in the second band, and so picks the second name in
  // sorted order.
  host.After(600).Click(12, 1);
  EXPECT_TRUE(Dialog(2));
  EXPECT_EQ(std::string(CurrentFileName.view()), "LEKTION2.WFK");
  EXPECT_EQ(Field(), dir_ + "/LEKTION2.WFK");
}

TEST_F(FileSelectTest, EscReturnsHomeWithLanguage9) {
  host.After(5).Key(keys::Esc);
  EXPECT_TRUE(Dialog(2));
  // FileDialog returns in the same way for a chosen file and for a cancel. CurrentLanguage carries
  // the difference, and callers have to look at it.
  EXPECT_EQ(CurrentLanguage, kChoiceCancelled);
  EXPECT_EQ(host.TextAt(4, 13, 20), Cp(" Vokabeln editieren "));
  EXPECT_EQ(host.mouse.col, 38);
  EXPECT_EQ(host.mouse.row, 14);
  EXPECT_TRUE(host.PointerVisible());
  EXPECT_FALSE(Screen.cursor_shown);
}

TEST_F(FileSelectTest, PreviewTimingWithEmptyAndLongRemarks) {
  // The literals are split after \xFE because a hex escape takes in every hex digit that follows:
  // written in one piece, the b or e would become part of the number.
  WriteVocab("EMPTY.WFK", 1, "", "",
             {"a\xFE"
              "b",
              "c\xFE"
              "d\xFE"
              "e",
              "f\xFE"
              "g"});
  host.capture_row = 22;
  FilePreview("EMPTY.WFK");
  // Empty remarks cost no time and give no frame. Only the closing pause of 1700 ms for the count
  // is left.
  EXPECT_EQ(host.now_ms, 1700u);
  ASSERT_EQ(host.frames.size(), 1u);
  // Three lines give a count of four: the middle one holds two separators, and the total follows
  // the separators, 1 + 2 + 1.
  EXPECT_EQ(host.frames[0].substr(23, 13), "4 Vokabel(n).");
  EXPECT_EQ(CurrentLanguage, kEnglish);
  EXPECT_EQ(host.TextAt(24, 20, 54), std::string(54, ' '));
  EXPECT_EQ(host.TextAt(24, 22, 54), std::string(54, ' '));
  EXPECT_EQ(host.Attr(77, 22), 112);

  TestHost h;
  std::string long_remark(60, 'L');
  WriteVocab("LONG.WFK", 2, long_remark, "kurz",
             {"x\xFE"
              "y"});
  h.capture_row = 22;
  FilePreview("LONG.WFK");
  // Each remark that is not empty stays for 1000 ms plus 72 ms per character, reckoned from its
  // full length and not from the shortened display: 5320 + 1288 + 1700 = 8308 ms.
  EXPECT_EQ(h.now_ms, 1000u + 72u * 60u + 1000u + 72u * 4u + 1700u);
  ASSERT_EQ(h.frames.size(), 3u);
  // The field has 54 cells, so a longer remark keeps 51 characters and ends in three dots.
  EXPECT_EQ(h.frames[0].substr(23, 54), std::string(51, 'L') + "...");
  EXPECT_EQ(h.frames[1].substr(23, 5), "kurz ");
  EXPECT_EQ(h.frames[2].substr(23, 14), "1 Vokabel(n). ");
  EXPECT_EQ(CurrentLanguage, kFrench);
}

// A lesson the preview cannot open at first is reported on the message line and opened again
// after the key; the preview then runs as usual.
TEST_F(FileSelectTest, PreviewRetriesALessonItCouldNotOpen) {
  WriteVocab("A.WFK", 1, "", "",
             {"a\xFE"
              "b",
              "c\xFE"
              "d"});
  FaultPlan plan;
  // Only one open fails, so the second attempt after the key succeeds. The code 5 is what produces
  // the message about denied access.
  plan.Fail(FileOp::OpenRead, 5);
  host.capture_row = 25;
  host.After(3001).Key(' ');
  FilePreview("A.WFK");
  EXPECT_EQ(plan.failures(), 1);
  EXPECT_GE(plan.CallsOf(FileOp::OpenRead), 2);  // opened again after the key
  ASSERT_FALSE(host.frames.empty());
  EXPECT_EQ(host.frames[0], Centred(Cp("Dateizugriff verweigert.")));
  EXPECT_EQ(CurrentLanguage, kEnglish);
  EXPECT_TRUE(host.keys.empty() || host.keys.front() == ' ');
}

TEST_F(FileSelectTest, PreviewShowsHeaderAndNameWhileItRuns) {
  WriteVocab("A.WFK", 2, "Lektion 3", "", {});
  host.capture_row = 20;
  FilePreview("A.WFK");
  // One frame belongs to the first remark and one to the count; the empty second remark adds none.
  // The time agrees: 1000 + 72 * 9 + 1700 = 3348 ms.
  ASSERT_EQ(host.frames.size(), 2u);
  EXPECT_EQ(host.frames[0].substr(23, 31), Cp("Französische Vokabeln. (A.WFK) "));
  EXPECT_EQ(host.now_ms, 1000u + 72u * 9u + 1700u);
}

TEST_F(FileSelectTest, RightClickOnANonVocabularyFileIsRefused) {
  WriteFileBytes("JUNK.WFK", "hello\r\n");
  WriteVocab("GOOD.WFK", 1, "", "", {});
  host.After(600).Click(11, 1, true);  // JUNK, second in the listing
  EXPECT_FALSE(Dialog(2));
  EXPECT_EQ(Tones(567, 220), 1);
  EXPECT_EQ(Message(), kAsk);
  EXPECT_EQ(host.TextAt(3, 2, 13), "GOOD     JUNK");
  EXPECT_EQ(Field(), dir_ + "/");
  // The refusal must leave nothing behind: no language is set and no file name is taken over, so
  // the next choice starts clean.
  EXPECT_EQ(CurrentLanguage, kNoLanguage);
  EXPECT_TRUE(CurrentFileName.empty());

  TestHost h;
  h.capture_row = 25;
  h.After(600).Click(11, 1, true);
  EXPECT_FALSE(Dialog(2));
  bool seen = false;
  for (const auto& f : h.frames) seen = seen || Trim(f) == kRefused;
  EXPECT_TRUE(seen);
}

TEST_F(FileSelectTest, ChooseExistingFileComesBackSilentlyForAMissingName) {
  // The Esc is meant for the second dialog. Had the missing name ended the choice, the key would
  // be left over and ScriptDone would fail.
  host.After(5).Keys("NOFILE").Key(keys::Enter).After(1000).Key(keys::Esc);
  ChooseExistingFile();
  EXPECT_EQ(CurrentLanguage, kChoiceCancelled);
  EXPECT_TRUE(host.tones.empty());
  EXPECT_TRUE(host.ScriptDone());
}

TEST_F(FileSelectTest, ChooseExistingFileRefusesThenLoads) {
  // The blank behind the full stop is enough to make the file invalid, so the header line has to
  // match exactly.
  WriteFileBytes("JUNK.WFK", "Englische Vokabeln. \r\n");
  WriteVocab("GOOD.WFK", 2, "R1", "R2",
             {"maison\xFE"
              "Haus",
              "chat\xFE"
              "Katze"});
  host.After(5).Keys("junk").Key(keys::Enter).After(2500).Keys("good").Key(keys::Enter);
  ChooseExistingFile();
  EXPECT_EQ(Tones(567, 260), 1);
  EXPECT_EQ(CurrentLanguage, kFrench);
  EXPECT_EQ(std::string(CurrentFileName.view()), "GOOD.WFK");
  EXPECT_EQ(VocabCount(), 2);
  EXPECT_EQ(VocabList.German[1], "Katze");
  EXPECT_EQ(Remark1, "R1");
}

// letzte = an: the lesson last used here stands in the field as if typed.
bool OfferTiere(Str& name) {
  // The name goes back through the argument, and true tells the dialog that there is one to offer.
  name = "TIERE.WFK";
  return true;
}

TEST_F(FileSelectTest, TheLastLessonStandsInTheFieldUntilTheFirstKey) {
  WriteVocab("B.WFK", 1, "", "",
             {"b\xFE"
              "B"});
  WriteVocab("TIERE.WFK", 1, "", "",
             {"t\xFE"
              "T"});
  struct Case {
    const char* name;
    std::function<void(TestHost&)> script;
    const char* chosen;  // "" for a cancel
  };
  // An offered name counts as untouched until the first key. Enter accepts it, a letter replaces
  // it, and Backspace or an arrow key clears it whole; the directory before it stays in each case.
  const Case cases[] = {
      {"EnterTakesIt", [](TestHost& h) { h.After(5).Key(keys::Enter); }, "TIERE.WFK"},
      {"ALetterReplacesIt", [](TestHost& h) { h.After(5).Keys("lek").Key(keys::Enter); }, "LEK.WFK"},
      {"BackspaceEmptiesIt", [](TestHost& h) { h.After(5).Key(keys::Backspace).Keys("a").Key(keys::Enter); }, "A.WFK"},
      {"AnArrowKeyEmptiesIt", [](TestHost& h) { h.After(5).ExtKey(keys::Left).Keys("c").Key(keys::Enter); }, "C.WFK"},
      {"APickTakesTheListedName", [](TestHost& h) { h.After(5).Click(4, 1); }, "B.WFK"},
      {"EscCancels", [](TestHost& h) { h.After(5).Key(keys::Esc); }, ""},
  };
  LastLessonOfDirectory = OfferTiere;
  // Before any key the field shows the directory and the name, the cursor behind it.
  host.After(5);
  EXPECT_FALSE(Dialog(2));
  EXPECT_EQ(Field(), dir_ + "/TIERE.WFK");
  // cursor_col counts from zero and the field starts at column 24, so the cursor must stand in the
  // cell right behind the last character.
  EXPECT_EQ(Screen.cursor_col + 1, 24 + static_cast<int>(Field().size()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost h;
    // The choice lives in a global. Without this reset a cancel left by one case could make a
    // later one pass.
    CurrentLanguage = kNoLanguage;
    c.script(h);
    ASSERT_TRUE(Dialog(2)) << h.ScreenDump();
    if (std::string(c.chosen).empty()) {
      EXPECT_EQ(CurrentLanguage, kChoiceCancelled);
    } else {
      EXPECT_EQ(std::string(CurrentFileName.view()), c.chosen);
      EXPECT_EQ(Trim(h.TextAt(24, 21, 54)), dir_ + "/" + c.chosen);
    }
  }
  // The hook is global too and is cleared here, so that later tests do not find TIERE.WFK in their
  // field.
  LastLessonOfDirectory = nullptr;
}

TEST_F(FileSelectTest, TheLessonChosenIsOfferedNextTimeInThisDirectoryOnly) {
  // The memory is kept inside the scratch directory, apart from the lessons. The two hooks below
  // belong together: one writes the choice there, the other reads it back for the field.
  MemoryDirectory = Str(std::string_view(dir_ + "/state"));
  LastLessonOfDirectory = LastLessonHere;
  NoteLessonChosen = RememberLessonHere;
  WriteVocab("GOOD.WFK", 1, "", "",
             {"a\xFE"
              "A"});
  host.After(5).Keys("good").Key(keys::Enter);
  ChooseExistingFile();
  ASSERT_EQ(std::string(CurrentFileName.view()), "GOOD.WFK");
  {
    TestHost h;
    // Enter alone is enough only if the field already holds the remembered name.
    h.After(5).Key(keys::Enter);
    ChooseExistingFile();
    EXPECT_EQ(std::string(CurrentFileName.view()), "GOOD.WFK");
    EXPECT_TRUE(h.ScriptDone());
  }
  // A long-named lesson is remembered by its own name: when a new name moves the aliases on, the
  // field offers the alias it has now, and a lesson gone is offered no more.
  WriteVocab("lesson_c_long.wfk", 1, "", "",
             {"c\xFE"
              "C"});
  WriteVocab("lesson_b_long.wfk", 1, "", "",
             {"b\xFE"
              "B"});
  {
    TestHost h;
    // The typed stem has 13 characters, more than a plain name may have. It is matched to the
    // long-named file and comes back as that file's alias.
    h.After(5).Keys("lesson_c_long").Key(keys::Enter);
    ChooseExistingFile();
    // Alias numbers follow the sorted long names and not the order of creation: b takes ~1 and c
    // takes ~2, although c was written first. Adding a later moves c on to ~3.
    ASSERT_EQ(std::string(CurrentFileName.view()), "LESSON~2.WFK");
  }
  WriteVocab("lesson_a_long.wfk", 1, "", "",
             {"a\xFE"
              "A"});
  {
    TestHost h;
    h.After(5).Key(keys::Enter);
    ChooseExistingFile();
    EXPECT_EQ(std::string(CurrentFileName.view()), "LESSON~3.WFK");
    // The content shows that the right lesson was opened: an alias remembered as ~2 would by now
    // lead to lesson b.
    EXPECT_EQ(VocabList.Foreign[0], "c");
  }
  std::filesystem::remove(dir_ + "/lesson_c_long.wfk");
  {
    TestHost h;
    h.After(5);
    EXPECT_FALSE(Dialog(2));
    EXPECT_EQ(Field(), dir_ + "/");
  }
  // Another directory has no last lesson of its own.
  std::filesystem::create_directories(dir_ + "/other");
  std::filesystem::current_path(dir_ + "/other");
  TestHost h;
  h.After(5);
  EXPECT_FALSE(Dialog(2));
  EXPECT_EQ(Field(), dir_ + "/other/");
  std::filesystem::current_path(dir_);
}

TEST_F(FileSelectTest, ChooseLanguageByKeyClickAndRightButton) {
  struct Case {
    const char* name;
    std::uint8_t key;  // keys::NoKey for a click
    int col, row;
    bool right;
    Language language;
  } cases[] = {
      {"key 1", '1', 0, 0, false, kEnglish},
      {"key 2", '2', 0, 0, false, kFrench},
      {"esc", keys::Esc, 0, 0, false, kChoiceCancelled},
      {"click row 13", keys::NoKey, 20, 13, false, kEnglish},
      {"click row 15 at column 57", keys::NoKey, 57, 15, false, kFrench},
      {"right button anywhere", keys::NoKey, 70, 3, true, kChoiceCancelled},
  };
  for (const auto& c : cases) {
    TestHost h;
    h.SetPointerLevel(0);
    h.After(5).Key('x');  // ignored
    if (c.key != keys::NoKey) {
      h.After(5).Key(c.key);
    } else {
      // The table counts cells from one as they appear on screen, Click from zero.
      h.After(5).Click(c.col - 1, c.row - 1, c.right);
    }
    ChooseLanguage();
    EXPECT_EQ(CurrentLanguage, c.language) << c.name;
    // Once a choice is made the message row is wiped with 80 full blocks in attribute 0, black on
    // black.
    EXPECT_EQ(h.Row(25), std::string(80, '\xDB')) << c.name;
    EXPECT_EQ(h.Attr(1, 25), 0);
    if (c.language == kChoiceCancelled) {
      EXPECT_EQ(h.TextAt(4, 13, 20), Cp(" Vokabeln editieren ")) << c.name;
    } else {
      EXPECT_EQ(h.TextAt(19, 13, 42), " Englische Vokabeldatei erstellen     (1) ");
      EXPECT_EQ(h.TextAt(19, 15, 42), Cp(" Französische Vokabeldatei erstellen  (2) "));
      EXPECT_EQ(Utf8(h.TextAt(19, 14, 44)), Cat(" ", Utf8(std::string(40, '\xC4')), "   "));
      EXPECT_EQ(h.Attr(61, 14), 7);
      EXPECT_EQ(Utf8(h.TextAt(21, 17, 8)), " ╔═[■]══");
      EXPECT_EQ(h.Attr(22, 17), 7);
    }
  }
  // Clicks beside the entries or on the rules between them do nothing.
  for (auto [col, row] : {std::pair{19, 13}, std::pair{58, 13}, std::pair{30, 14}, std::pair{30, 12}}) {
    TestHost h;
    // The key that follows picks French, so a click wrongly taken as the entry in row 13 would
    // show up as English.
    h.After(5).Click(col - 1, row - 1).After(500).Key('2');
    ChooseLanguage();
    EXPECT_EQ(CurrentLanguage, kFrench) << col << "," << row;
  }
}

TEST_F(FileSelectTest, ChooseOrCreateAsksTheLanguageForANewName) {
  // Esc at the language question goes back to the file dialog and does not cancel the whole
  // choice, so the name has to be typed a second time before the language key counts.
  host.After(5)
      .Keys("neu")
      .Key(keys::Enter)
      .After(1000)
      .Key(keys::Esc)
      .After(1000)
      .Keys("neu")
      .Key(keys::Enter)
      .After(1000)
      .Key('1');
  ChooseOrCreateFile();
  EXPECT_EQ(CurrentLanguage, kEnglish);
  EXPECT_EQ(std::string(CurrentFileName.view()), "NEU.WFK");
  // Choosing a new name only sets the name and language; nothing has been written to disk yet.
  EXPECT_FALSE(std::filesystem::exists("NEU.WFK"));
  EXPECT_TRUE(host.ScriptDone());

  TestHost h;  // Esc in the dialog itself leaves with 9
  h.After(5).Key(keys::Esc);
  ChooseOrCreateFile();
  EXPECT_EQ(CurrentLanguage, kChoiceCancelled);
}

TEST_F(FileSelectTest, ChooseOrCreateLoadsAnExistingFileAndRefusesOthers) {
  // Only the small first letter differs from a valid header, so the comparison minds letter case.
  WriteFileBytes("JUNK.WFK", "englische Vokabeln.\r\n");
  WriteVocab("OLD.WFK", 1, "", "",
             {"dog\xFE"
              "Hund"});
  host.After(5).Keys("junk").Key(keys::Enter).After(2500).Keys("old").Key(keys::Enter);
  ChooseOrCreateFile();
  EXPECT_EQ(Tones(567, 260), 1);
  EXPECT_EQ(CurrentLanguage, kEnglish);
  EXPECT_EQ(VocabCount(), 1);
  EXPECT_EQ(VocabList.Foreign[0], "dog");
}

TEST_F(FileSelectTest, EmptyListingNamesTheInstalledSampleLessons) {
  // The sample directories are globals shared with other tests. They are kept here and put back at
  // the end.
  Str saved[2] = {SampleLessonDirs[0], SampleLessonDirs[1]};
  for (const char* d : {"/s", "/share/wfalk/lektionen", "/leer", "/klasse"})
    std::filesystem::create_directories(dir_ + d);
  WriteVocab(dir_ + "/s/E5SCHULE.WFK", 1, "", "", {});
  WriteVocab(dir_ + "/share/wfalk/lektionen/E5SCHULE.WFK", 1, "", "", {});
  SampleLessonDirs[0] = Str(dir_ + "/fehlt");  // the prefix's directory may be missing
  SampleLessonDirs[1] = Str(dir_ + "/s");
  ASSERT_EQ(chdir((dir_ + "/leer").c_str()), 0);
  // No script is needed: the dialog stops at its first wait, with the hint already on the message
  // line.
  EXPECT_FALSE(Dialog(2));
  EXPECT_EQ(host.Row(25), Centred("Beispiel-Lektionen liegen in " + dir_ + "/s - [ESC] bricht ab."));
  EXPECT_EQ(host.TextAt(30, 8, 23), "Keine Dateien gefunden.");

  // A longer directory: the hint on Esc gives way, the line stays within 80 columns.
  SampleLessonDirs[0] = Str(dir_ + "/share/wfalk/lektionen");
  {
    TestHost h;
    EXPECT_FALSE(Dialog(2));
    // The full line would need 29 + 22 + 19 = 70 characters besides dir_, and so passes 80 once
    // dir_ has more than ten.
    EXPECT_EQ(h.Row(25), Centred("Beispiel-Lektionen liegen in " + dir_ + "/share/wfalk/lektionen"));
  }
  // A lesson of one's own: the usual prompt.
  WriteVocab(dir_ + "/klasse/EIGENE.WFK", 1, "", "", {});
  ASSERT_EQ(chdir((dir_ + "/klasse").c_str()), 0);
  {
    TestHost h;
    EXPECT_FALSE(Dialog(2));
    EXPECT_EQ(h.Row(25), Centred(kAsk));
  }
  // No samples installed: the usual prompt over the empty listing.
  SampleLessonDirs[0] = Str("");
  SampleLessonDirs[1] = Str(dir_ + "/leer");
  ASSERT_EQ(chdir((dir_ + "/leer").c_str()), 0);
  {
    TestHost h;
    EXPECT_FALSE(Dialog(2));
    EXPECT_EQ(h.Row(25), Centred(kAsk));
  }
  SampleLessonDirs[0] = saved[0];
  SampleLessonDirs[1] = saved[1];
}

}  // namespace
