// Printing with the real binary in an emulated xterm: the list printout and the test sheet into a
// file named on the command line, the page prompts, Esc at the first prompt and the font settings.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

const std::string kAskReady = "Schalte Deinen Drucker ein und versorge ihn mit Papier.";
const std::string kDone = "Daten vollständig an den Drucker geschickt. Weiterarbeiten möglich.";
const std::string kPagePrompt = "Wenn Du auf Einzelblätter druckst, mußt Du";

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
std::string Blanks(int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }
std::string CrLf(int n = 1) { return Repeat("\r\n", n); }

struct Entry {
  std::string foreign, german;  // code page 437
};

// A lesson of 70 entries: five one-line entries, then two-line ones (long foreign sides split at a
// blank, long German sides, one without any blank), and one with an umlaut in code page 437.
std::vector<Entry> Lesson() {
  std::vector<Entry> e;
  for (int i = 1; i <= 70; ++i) {
    std::string n = std::to_string(i);
    if (i <= 5) e.push_back({"word " + n, "Wort " + n});
    else if (i % 3 == 0) e.push_back({"a rather long foreign expression number " + n, "Ausdruck " + n});
    else if (i % 3 == 1) e.push_back({"phrase " + n, "eine recht lange deutsche \x9A" "bersetzung Nummer " + n});
    else e.push_back({std::string(41, 'x') + n, std::string(40, 'y') + n});
  }
  return e;
}

std::string VocabFile(const std::string& remark1, const std::string& remark2, const std::vector<Entry>& entries) {
  std::string s = "Englische Vokabeln.\r\nWortfalke\r\n\r\n" + remark1 + "\r\n" + remark2 + "\r\n";
  for (const auto& e : entries) s += e.foreign + "\xFE" + e.german + "\r\n";
  return s;
}

// The list printout as its rules give it, with the page prompts answered in turn.
std::string ExpectedList(const std::string& remark1, const std::string& remark2, const std::vector<Entry>& entries,
                         const std::string& font, const std::vector<char>& pageAnswers) {
  const std::string magenta = Bytes({27, 'r', 1}), black = Bytes({27, 'r', 0}), cyan = Bytes({27, 'r', 2});
  std::string s = Cat(" ", Bytes({27, '@', 17})) + font + Bytes({27, 144, 0, 27, 'w', 1, 27, 'E'});
  auto remark = [&](const std::string& r) {
    int n = static_cast<int>(r.size());
    return (n < 80 ? Blanks(40 - n / 2) : "") + Bytes({27, '-', 1}) + r + CrLf() + Bytes({27, '-', 0});
  };
  int count = 0;
  if (!remark1.empty()) s += remark(remark1) + CrLf(), count += 2;
  if (!remark2.empty()) s += remark(remark2), count += 2;
  s += Bytes({27, '-', 0, 27, 'w', 0, 27, 'F'}) + CrLf(2);
  count += 2;
  s += Bytes({27, '@', 19, 17}) + font;
  auto split = [](const std::string& side, std::string& first, std::string& rest) {
    std::size_t blank = side.substr(0, 38).rfind(' ');
    if (blank != std::string::npos) {
      first = side.substr(0, blank);
      rest = side.substr(blank + 1);
    } else {
      first = side.substr(0, side.size() - 14);
      rest = side.substr(side.size() - 14);
    }
  };
  std::size_t answer = 0;
  for (const auto& e : entries) {
    const std::string& a = e.foreign;
    const std::string& b = e.german;
    if (a.size() < 39 && b.size() < 39) {
      s += magenta + Blanks(39 - static_cast<int>(a.size())) + a + black + " - " + cyan + b + CrLf();
      count += 1;
    } else {
      std::string a1 = a, a2, b1 = b, b2;
      if (a.size() >= 39) split(a, a1, a2);
      s += magenta + Blanks(39 - static_cast<int>(a1.size())) + a1 + black + " - ";
      if (b.size() >= 39) split(b, b1, b2);
      s += cyan + b1 + CrLf();
      if (b.size() < 39) {
        if (!a2.empty()) s += magenta + Blanks(39 - static_cast<int>(a2.size())) + a2 + "   " + CrLf();
      } else if (!a2.empty()) {
        s += magenta + Blanks(39 - static_cast<int>(a2.size())) + a2 + "   " + cyan + b2 + CrLf();
      } else {
        s += cyan + Blanks(42) + b2 + CrLf();
      }
      count += 2;
    }
    if (count > 60) {
      char key = answer < pageAnswers.size() ? pageAnswers[answer++] : ' ';
      if (key != ' ') s += CrLf(16);
      count = 6;
    }
  }
  return s + Bytes({19, 17, 10}) + CrLf(17);
}

class PrintingE2ETest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string printFile() const { return dir.File("liste.prn"); }

  Options With(std::vector<std::string> args) {
    Options o;
    o.args = std::move(args);
    o.cwd = dir.path();
    return o;
  }
  // Chooses LEKTION.WFK in the file dialog that the menu entry opened.
  ::testing::AssertionResult ChooseLesson(Terminal& t) {
    if (auto r = t.WaitForRow(25, "Tippe einen Dateinamen ein"); !r) return r;
    t.Send("LEKTION\r");
    return ::testing::AssertionSuccess();
  }
  // From start-up through entry 3 and the lesson's name to the printer prompt.
  ::testing::AssertionResult OpenListPrintout(Terminal& t) {
    if (auto r = ReachMainMenu(t); !r) return r;
    t.Send("3");
    if (auto r = ChooseLesson(t); !r) return r;
    return t.WaitForRow(25, kAskReady);
  }
};

TEST_F(PrintingE2ETest, ListPrintoutIntoAFileWithTwoPagePrompts) {
  std::vector<Entry> lesson = Lesson();
  dir.Write("LEKTION.WFK", VocabFile("Lektion 12", "Thema: Reisen", lesson));
  Terminal t(With({printFile()}));
  ASSERT_TRUE(OpenListPrintout(t));
  t.Send("x");
  ASSERT_TRUE(t.WaitForScreen(kPagePrompt));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Bells() == 1; }, "the bell of the first page change"));
  t.Send(" ");
  // The second prompt follows quickly; its bell tells it from the first.
  ASSERT_TRUE(t.WaitUntil([&] { return t.Bells() == 2 && t.ScreenContains(kPagePrompt); }, "the second page prompt"));
  t.Send("n");
  ASSERT_TRUE(t.WaitForRow(25, kDone));
  ASSERT_TRUE(WaitForMainMenu(t));
  EXPECT_EQ(t.Bells(), 2);
  auto printed = dir.Read("liste.prn");
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ(*printed, ExpectedList("Lektion 12", "Thema: Reisen", lesson, Bytes({27, 'x', 1}), {' ', 'n'}));
}

TEST_F(PrintingE2ETest, EscAtTheFirstPromptCreatesNoFile) {
  dir.Write("LEKTION.WFK", VocabFile("L", "T", Lesson()));
  Terminal t(With({printFile()}));
  ASSERT_TRUE(OpenListPrintout(t));
  t.Send(std::string(key::kEsc));
  ASSERT_TRUE(WaitForMainMenu(t));
  EXPECT_FALSE(dir.Read("liste.prn").has_value());
}

TEST_F(PrintingE2ETest, FontSettingsFromTheCommandLine) {
  struct Case { const char* font; std::string bytes; } cases[] = {{"NO", ""}, {"2", Bytes({27, 'k', '2', 27, 'x', 1})}};
  std::vector<Entry> all = Lesson();
  std::vector<Entry> lesson(all.begin(), all.begin() + 3);
  for (const auto& c : cases) {
    dir.Write("LEKTION.WFK", VocabFile("Lektion", "", lesson));
    Terminal t(With({printFile(), c.font}));
    ASSERT_TRUE(OpenListPrintout(t));
    t.Send("x");
    ASSERT_TRUE(t.WaitForRow(25, kDone));
    auto printed = dir.Read("liste.prn");
    ASSERT_TRUE(printed.has_value());
    EXPECT_EQ(*printed, ExpectedList("Lektion", "", lesson, c.bytes, {})) << c.font;
  }
}

TEST_F(PrintingE2ETest, TestSheetInEachDirection) {
  std::vector<Entry> lesson = Lesson();
  dir.Write("LEKTION.WFK", VocabFile("L", "T", lesson));
  std::set<std::string> german, foreign;
  for (const auto& e : lesson) german.insert(e.german), foreign.insert(e.foreign);
  for (char direction : {'1', '2', '3'}) {
    Terminal t(With({printFile()}));
    ASSERT_TRUE(ReachMainMenu(t));
    t.Send("2");
    ASSERT_TRUE(ChooseLesson(t));
    ASSERT_TRUE(ChooseInQuizMenu(t, direction, '3'));
    ASSERT_TRUE(t.WaitForRow(25, kAskReady));
    t.Send("x");
    ASSERT_TRUE(WaitForMainMenu(t));  // the quiz menus covered the panel until the sheet was done
    auto printed = dir.Read("liste.prn");
    ASSERT_TRUE(printed.has_value());
    const std::string font = Bytes({27, 'x', 1});
    const std::string on = Bytes({27, '-', 1}), off = Bytes({27, '-', 0});
    std::string before = Cat(" ", Bytes({27, '@', 17})) + font + Bytes({27, 144, 0, 27, 'w', 1, 27, 'E'}) + CrLf(7) +
                         Bytes({27, 'a', 1}) + "\xD5" + std::string(13, '\xCD') + "\xB8" + CrLf() +
                         "\xB3 Vokabeltest \xB3" + CrLf() + "\xD4" + std::string(13, '\xCD') + "\xBE" + CrLf() +
                         Bytes({27, '@', 19, 17}) + font + Bytes({27, 'w', 1, 27, 'E'}) + CrLf(3) + "Name: " + on +
                         Blanks(32) + off + "  Datum: " + on + Blanks(17) + off + "  Note: " + on + Blanks(6) +
                         CrLf() + CrLf(4) + Bytes({27, 'w', 0, 27, '-', 0, 27, 'F'});
    std::string after = Bytes({27, 'a', 1}) + CrLf() + Bytes({27, 'w', 1, 27, 'E'}) + CrLf() + "GOOD LUCK!" + CrLf() +
                        Bytes({27, '@', 19, 17}) + CrLf(18);
    ASSERT_TRUE(printed->starts_with(before)) << direction;
    ASSERT_TRUE(printed->ends_with(after)) << direction;
    std::string words = printed->substr(before.size(), printed->size() - before.size() - after.size());
    std::set<std::string> seen;
    for (std::size_t at = 0; at < words.size();) {
      std::size_t end = words.find(" - \r\n\r\n\r\n", at);
      ASSERT_NE(end, std::string::npos) << direction;
      std::string w = words.substr(at, end - at);
      bool isGerman = german.count(w) != 0;
      ASSERT_TRUE(isGerman || foreign.count(w) != 0) << w;
      if (direction != '3') {
        EXPECT_EQ(isGerman, direction == '1') << w;
      }
      seen.insert(w);
      at = end + 9;
    }
    EXPECT_EQ(seen.size(), 10u) << direction;
  }
}

bool PrinterDeviceExists() {
  for (const char* p : {"/dev/usb/lp0", "/dev/lp0"})
    if (std::filesystem::exists(p)) return true;
  return false;
}

// The printer device PRN without a device: the default queue, here stand-in lpstat and lp
// programs on an otherwise empty search path.
class PrintQueueE2ETest : public PrintingE2ETest {
 protected:
  TempDir bin;
  void SetUp() override {
    if (PrinterDeviceExists()) GTEST_SKIP() << "a real printer device is attached";
  }
  void Script(std::string_view name, const std::string& body) {
    bin.Write(name, "#!/bin/sh\n" + body);
    ::chmod(bin.File(name).c_str(), 0700);
  }
  Options Queue(std::vector<std::string> args) {
    Options o = With(std::move(args));
    o.env.emplace_back("PATH", bin.path());
    return o;
  }
};

TEST_F(PrintQueueE2ETest, NoQueueMeansNotReadyUntilTheUserCancels) {
  dir.Write("LEKTION.WFK", VocabFile("L", "T", Lesson()));
  Terminal t(Queue({}));
  ASSERT_TRUE(OpenListPrintout(t));
  t.Send("x");
  ASSERT_TRUE(t.WaitForRow(25, "Drucker konnte nicht angesprochen werden."));
  ASSERT_TRUE(t.WaitForRow(25, kAskReady));  // after the tone and the pause, the prompt again
  t.Send(std::string(key::kEsc));
  ASSERT_TRUE(WaitForMainMenu(t));
}

TEST_F(PrintQueueE2ETest, RawJobToTheDefaultQueue) {
  std::vector<Entry> all = Lesson();
  std::vector<Entry> lesson(all.begin(), all.begin() + 8);
  dir.Write("LEKTION.WFK", VocabFile("Lektion", "Thema", lesson));
  Script("lpstat",
         "case \"$1\" in\n"
         "  -d) echo 'system default destination: nadel' ;;\n"
         "  -a) echo \"$2 accepting requests since Mon 01 Jan 2024 10:00:00\" ;;\n"
         "esac\n");
  Script("lp", "echo \"$@\" > '" + dir.File("lp.args") + "'\n/bin/cat > '" + dir.File("job") + "'\n");
  Terminal t(Queue({"prn"}));
  ASSERT_TRUE(OpenListPrintout(t));
  t.Send("x");
  ASSERT_TRUE(t.WaitForRow(25, kDone));
  ASSERT_TRUE(WaitForMainMenu(t));
  EXPECT_EQ(dir.Read("lp.args").value_or(""), "-o raw\n");
  EXPECT_EQ(dir.Read("job").value_or(""), ExpectedList("Lektion", "Thema", lesson, Bytes({27, 'x', 1}), {}));
}

}  // namespace
}  // namespace e2e
