// SPDX-License-Identifier: GPL-3.0-or-later
// Printouts into a PDF file through the machine's own printer channel, read back with poppler: the
// paper the system names, margins any office printer can print, the heading with the page numbers,
// the answer key and black print.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/printer.h"
#include "printing/printing.h"
#include "printing/printing_support.h"
#include "screen/date.h"
#include "support/pdf_reading.h"
#include "support/scratch_dir.h"

namespace printing_test {
namespace {

// The test host with the machine's printer channel behind it, as the real hosts have.
class RealPrinterHost : public PrintHost {
 public:
  PrinterPort& Printer() override { return system_; }

 private:
  SystemPrinterPort system_;
};

constexpr double kSide = 12 * 72 / 25.4;  // 12 mm in points
constexpr double kEnd = 10 * 72 / 25.4;
constexpr double kSlack = 0.01;  // pdftotext rounds its boxes

class RenderedPrintoutTest : public ::testing::Test {
 protected:
  RealPrinterHost host;
  ScratchDir dir;

  void SetUp() override {
    host.date = DateTime{2027, 1, 4, 1, 9, 30, 0, 0};
    ClearVocabList();
    CurrentLanguage = kEnglish;
    CurrentFileName = "LEKTION.WFK";
    RandSeed(99);
    SetCommandLine({"blatt.pdf"});
    UsePaper("a4");
  }
  void TearDown() override {
    ::unsetenv("PAPERCONF");
    SetCommandLine({});
  }
  // The system's paper as /etc/papersize names it, in a file of the test's own.
  void UsePaper(const std::string& name) {
    std::ofstream(dir.path() / "papersize") << "# the system's paper\n" << name << "\n";
    ::setenv("PAPERCONF", (dir.path() / "papersize").c_str(), 1);
    ::unsetenv("PAPERSIZE");
  }
  void Entries(int n) {
    for (int i = 0; i < n; ++i) SetEntry(i, Cat("word", std::to_string(i + 1)), Cat("Wort", std::to_string(i + 1)));
  }
  std::string Pdf() const {
    std::ifstream in(dir.path() / "blatt.pdf", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void PrintList() {
    host.After(5).Key('x');
    PrintVocabList();
  }
  void PrintSheet(int direction) {
    host.After(5).Key('x');
    PrintTestSheet(direction);
  }
};

TEST_F(RenderedPrintoutTest, EveryCharacterStaysInsideTheMarginsOnTheSystemsPaper) {
  struct Case {
    const char* paper;
    double width, height;
    bool list;
    int pages;
  } cases[] = {
      {"a4", 595.276, 841.89, true, 3},
      {"letter", 612, 792, true, 3},
      {"a4", 595.276, 841.89, false, 2},
      {"Letter", 612, 792, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paper) + (c.list ? " list" : " test sheet"));
    UsePaper(c.paper);
    ClearVocabList();
    Remark1 = "Lektion 7";
    Remark2 = "Thema: Tiere";
    Entries(120);
    // Sides of 38 characters: the foreign side starts in column 2, the German one ends in 80.
    SetEntry(3, Repeat("f", 38), Repeat("G", 38));
    SetEntry(100, Repeat("h", 38), Repeat("W", 38));
    AnswerKeyWanted = true;
    if (c.list)
      PrintList();
    else
      PrintSheet(2);
    PdfReading pdf = ReadPdf(Pdf());
    ASSERT_TRUE(pdf.ok);
    ASSERT_EQ(pdf.pages.size(), static_cast<std::size_t>(c.pages));
    for (const PdfPageBox& page : pdf.pages) {
      EXPECT_NEAR(page.width, c.width, 0.01);
      EXPECT_NEAR(page.height, c.height, 0.01);
    }
    EXPECT_GE(pdf.Left(), kSide - kSlack);
    EXPECT_GE(pdf.Right(), kSide - kSlack);
    EXPECT_GE(pdf.Top(), kEnd - kSlack);
    EXPECT_GE(pdf.Bottom(), kEnd - kSlack);
    if (c.list) {  // the 80 columns fill the width between the margins, not a shrunk part of it
      EXPECT_LT(pdf.Left(), kSide + 12);
      EXPECT_LT(pdf.Right(), kSide + 12);
    }
  }
}

TEST_F(RenderedPrintoutTest, EveryListPageNamesTheLessonTheDateAndItsNumber) {
  Remark1 = "Lektion 7";
  Remark2 = "Thema: Tiere";
  Entries(120);
  PrintList();
  PdfReading pdf = ReadPdf(Pdf());
  ASSERT_EQ(pdf.pages.size(), 3u);
  for (int page = 0; page < 3; ++page) {
    std::string text = pdf.PageText(page);
    std::string first = text.substr(0, text.find('\n'));
    EXPECT_NE(first.find("LEKTION.WFK"), std::string::npos) << text;
    EXPECT_NE(first.find("Montag, 4. Januar 2027"), std::string::npos) << first;
    EXPECT_NE(first.find(Cat("Seite ", std::to_string(page + 1), " von 3")), std::string::npos) << first;
  }
  EXPECT_EQ(pdf.PageText(1).find("Lektion 7"), std::string::npos);  // the remark lines open page 1 only
  EXPECT_NE(pdf.PageText(1).find("word56 - Wort56"), std::string::npos) << pdf.PageText(1);
}

TEST_F(RenderedPrintoutTest, TheAnswerKeyHoldsTheSheetsWordsWithTheirAnswers) {
  Entries(30);
  AnswerKeyWanted = true;
  PrintSheet(3);  // mixed: each word shows either side
  PdfReading pdf = ReadPdf(Pdf());
  ASSERT_EQ(pdf.pages.size(), 2u);
  EXPECT_NE(pdf.PageText(0).find("Vokabeltest aus LEKTION.WFK"), std::string::npos) << pdf.PageText(0);
  EXPECT_NE(pdf.PageText(1).find("│ Lösungsblatt │"), std::string::npos) << pdf.PageText(1);
  std::vector<std::string> asked, keyed;
  std::istringstream sheet(pdf.PageText(0)), key(pdf.PageText(1));
  for (std::string line; std::getline(sheet, line);)
    if (line.ends_with(" -")) asked.push_back(line.substr(0, line.size() - 2));
  std::set<std::string> pairs;
  for (int i = 0; i < 30; ++i) {
    std::string f(VocabList.Foreign[i].view()), g(VocabList.German[i].view());
    pairs.insert(Cat(f, " - ", g));
    pairs.insert(Cat(g, " - ", f));
  }
  for (std::string line; std::getline(key, line);)
    if (line.find(" - ") != std::string::npos) keyed.push_back(line);
  ASSERT_EQ(asked.size(), 10u) << pdf.PageText(0);
  ASSERT_EQ(keyed.size(), 10u) << pdf.PageText(1);
  bool bothSides = false;
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_TRUE(keyed[i].starts_with(asked[i] + " - ")) << keyed[i];
    EXPECT_EQ(pairs.count(keyed[i]), 1u) << keyed[i];
    bothSides |= asked[i].starts_with("Wort") != asked[0].starts_with("Wort");
  }
  EXPECT_TRUE(bothSides);  // a mixed sheet: the key follows each word's own direction
}

TEST_F(RenderedPrintoutTest, BlackPrintLeavesNoColouredPixel) {
  for (bool black : {false, true}) {
    SCOPED_TRACE(black ? "druckfarbe = schwarz" : "coloured");
    BlackOnly = black;
    ClearVocabList();
    Entries(40);
    PrintList();
    PdfPixels page = RenderPdfPage(Pdf(), 0, 50);
    ASSERT_GT(page.width, 0);
    EXPECT_GT(page.Inked(), 2000);
    if (black)
      EXPECT_EQ(page.Coloured(), 0);
    else
      EXPECT_GT(page.Coloured(), 500);
  }
}

}  // namespace
}  // namespace printing_test
