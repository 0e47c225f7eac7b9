// SPDX-License-Identifier: GPL-3.0-or-later
// Lesson files in UTF-8, as a text editor saves them: read, shown and saved back in UTF-8, with
// the characters code page 437 lacks transliterated or replaced and counted.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pc/text.h"
#include "printing/printing.h"
#include "printing/printing_support.h"
#include "screen/credits.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_host.h"
#include "vocab/file_select.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

// The conversion of a tool of its own, so that the program's tables are not checked against
// themselves.
std::string Iconv(const std::string& in, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size(), room = out.size();
  char* dst = out.data();
  EXPECT_NE(iconv(cd, &src, &left, &dst, &room), static_cast<std::size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}
std::string Utf8Of(const std::string& cp437) { return Iconv(cp437, "CP437", "UTF-8"); }

using Entries = std::vector<std::pair<std::string, std::string>>;
Entries ListEntries() {
  Entries e;
  for (int i = 0; i < VocabCount(); ++i)
    e.emplace_back(std::string(VocabList.Foreign[i].view()), std::string(VocabList.German[i].view()));
  return e;
}

class Utf8LessonTest : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  TestHost host;
};

TEST(TextConversion, DecodeUtf8Cases) {
  struct Case {
    std::string bytes;
    bool ok;
    char32_t c;
    std::size_t next;
  } cases[] = {
      {"A", true, U'A', 1},
      {"\xC3\xB6", true, U'ö', 2},
      {"\xE2\x96\xA0", true, U'■', 3},
      {"\xF0\x9F\x98\x80", true, U'\U0001F600', 4},
      {"\xC0\xAF", false, 0, 1},  // overlong
      {"\xE0\x80\xAF", false, 0, 1},  // overlong
      {"\xED\xA0\x80", false, 0, 1},  // a surrogate
      {"\xF4\x90\x80\x80", false, 0, 1},  // beyond U+10FFFF
      {"\xE2\x96", false, 0, 1},  // cut off
      {"\x96", false, 0, 1},  // a lone continuation byte
      {"\xC3(", false, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bytes);
    std::size_t i = 0;
    char32_t c = 0;
    EXPECT_EQ(DecodeUtf8(k.bytes, i, c), k.ok);
    EXPECT_EQ(i, k.next);
    if (k.ok) {
      EXPECT_EQ(c, k.c);
    }
  }
}

TEST(TextConversion, CharactersOfATextInCodePage437) {
  struct Case {
    char32_t c;
    std::string cp437;
    bool exact;
  } cases[] = {
      {U'a', "a", true},         {U'\t', "\t", true}, {U'ö', "\x94", true}, {U'é', "\x82", true}, {U'■', "\xFE", true},
      {U'\u00A0', "\xFF", true}, {U'œ', "oe", false}, {U'Œ', "OE", false},  {U'’', "'", false},   {U'“', "\"", false},
      {U'”', "\"", false},       {U'–', "-", false},  {U'…', "...", false}, {U'€', "EUR", false}, {U'À', "A", false},
      {U'日', "?", false},       {U'☺', "?", false},  // the screen's glyph for byte 1 is no character of a text
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<unsigned>(k.c));
    Cp437Form f = TextCharToCp437(k.c);
    EXPECT_EQ(std::string(f.bytes, f.len), k.cp437);
    EXPECT_EQ(f.exact, k.exact);
  }
  // Back to UTF-8, ASCII stands for itself and the rest takes its Unicode form.
  char buf[3];
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(Cp437TextToUtf8(0x09, buf))), "\t");
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(Cp437TextToUtf8(0xFE, buf))), "■");
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(Cp437TextToUtf8(0x84, buf))), "ä");
  EXPECT_EQ(Windows1252ToUnicode(0x9C), U'œ');
  EXPECT_EQ(Windows1252ToUnicode(0x92), U'’');
  EXPECT_EQ(Windows1252ToUnicode(0xE4), U'ä');
}

TEST(TextConversion, EncodingOfAFile) {
  EXPECT_EQ(EncodingOfBytes("Englische Vokabeln.\r\n"), LessonEncoding::Cp437);  // ASCII alone
  EXPECT_EQ(EncodingOfBytes("a\xE2\x96\xA0"
                            "b"),
            LessonEncoding::Utf8);
  EXPECT_EQ(EncodingOfBytes("\xEF\xBB\xBF"
                            "abc"),
            LessonEncoding::Utf8WithMark);
  EXPECT_EQ(EncodingOfBytes("a\xFE"
                            "b"),
            LessonEncoding::Cp437);  // code page 437
  EXPECT_EQ(EncodingOfBytes("\xC3\xB6 a\xFE"
                            "b"),
            LessonEncoding::Cp437);  // not proper UTF-8 as a whole
}

// Every sample lesson as its owner's text editor would have it: the same list, saved back in
// UTF-8 with the same lines a code page 437 save writes.
TEST_F(Utf8LessonTest, EverySampleLessonInUtf8LoadsAsTheOriginalAndStaysUtf8) {
  for (const fs::path& source : SampleLessons()) {
    for (bool mark : {false, true}) {
      SCOPED_TRACE(source.filename().string() + (mark ? " with byte-order mark" : ""));
      const std::string original = ReadFileBytes(source).value_or("");
      WriteFileBytes("ORIG.WFK", original);
      WriteFileBytes("COPY.WFK", (mark ? "\xEF\xBB\xBF" : "") + Utf8Of(original));

      ASSERT_TRUE(IsVocabFile("ORIG.WFK"));
      const int language = CurrentLanguage;
      LoadVocabFile("ORIG.WFK");
      const Entries expected = ListEntries();
      const std::string r1(Remark1.view()), r2(Remark2.view());
      CurrentFileName = "ORIG.WFK";
      SaveVocabFile();

      ASSERT_TRUE(IsVocabFile("COPY.WFK"));
      EXPECT_EQ(CurrentLanguage, language);
      ClearVocabList();
      LoadVocabFile("COPY.WFK");
      EXPECT_EQ(CurrentFileEncoding, mark ? LessonEncoding::Utf8WithMark : LessonEncoding::Utf8);
      EXPECT_EQ(LoadChangedCharacters, 0);
      EXPECT_EQ(ListEntries(), expected);
      EXPECT_EQ(Remark1.view(), r1);
      EXPECT_EQ(Remark2.view(), r2);
      CurrentFileName = "COPY.WFK";
      SaveVocabFile();
      EXPECT_EQ(ReadFileBytes("COPY.WFK").value_or(""),
                (mark ? "\xEF\xBB\xBF" : "") + Utf8Of(ReadFileBytes("ORIG.WFK").value_or("")));
      EXPECT_EQ(ReadFileBytes("COPY.BAK").value_or(""), (mark ? "\xEF\xBB\xBF" : "") + Utf8Of(original));
      CurrentFileEncoding = LessonEncoding::Cp437;
    }
  }
}

// A sample lesson and its UTF-8 copy give the printer the same bytes.
TEST(Utf8LessonPrintout, SampleAndItsUtf8CopyPrintTheSame) {
  ScratchDir scratch;
  for (const fs::path& source : SampleLessons()) {
    SCOPED_TRACE(source.filename().string());
    const std::string original = ReadFileBytes(source).value_or("");
    WriteFileBytes("ORIG.WFK", original);
    WriteFileBytes("COPY.WFK", Utf8Of(original));
    std::string printed[2];
    for (int k = 0; k < 2; ++k) {
      printing_test::PrintHost host;
      host.page_answers.assign(20, ' ');
      host.After(5).Key('x');
      LoadVocabFile(k == 0 ? "ORIG.WFK" : "COPY.WFK");
      try {
        PrintVocabList();
      } catch (const HostStopped&) {
        FAIL() << "the printout waited for input\n" << host.ScreenDump();
      }
      printed[k] = host.printer.sent;
    }
    EXPECT_GT(printed[0].size(), original.size() / 2);
    EXPECT_EQ(printed[1], printed[0]);
  }
}

TEST_F(Utf8LessonTest, CharactersWithoutAFormAreTransliteratedAndCounted) {
  WriteFileBytes("F.WFK",
                 "Französische Vokabeln.\n\n\nLeçon 1 – Essen\n\n"
                 "l’œuf■das Ei\n"
                 "« très »■„sehr“\n"
                 "寿司■Sushi\n");
  ASSERT_TRUE(IsVocabFile("F.WFK"));
  EXPECT_EQ(CurrentLanguage, kFrench);
  LoadVocabFile("F.WFK");
  EXPECT_EQ(ListEntries(), (Entries{{Cp("l'oeuf"), "das Ei"}, {Cp("« très »"), "\"sehr\""}, {"??", "Sushi"}}));
  EXPECT_EQ(Remark1.view(), Cp("Leçon 1 - Essen"));
  EXPECT_EQ(LoadChangedCharacters, 7);  // – ’ œ „ “ and the two of 寿司

  // The notice before the list is used, in white on the message line.
  host.capture_row = 25;
  ShowLoadNotice();
  ASSERT_FALSE(host.frames.empty());
  EXPECT_EQ(Trim(host.frames.back()), Cp("Hinweis: 7 Zeichen ohne DOS-Form umgeschrieben oder durch ? ersetzt."));
  EXPECT_EQ(host.Attr(40, 25), 15);

  // Saved, the file is UTF-8 still; the backup keeps what the owner wrote.
  const std::string before = ReadFileBytes("F.WFK").value_or("");
  CurrentFileName = "F.WFK";
  SaveVocabFile();
  const std::string after = ReadFileBytes("F.WFK").value_or("");
  EXPECT_NE(after.find("l'oeuf■das Ei\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("Französische Vokabeln.\r\n"), std::string::npos);
  EXPECT_EQ(ReadFileBytes("F.BAK"), before);
}

TEST_F(Utf8LessonTest, ACodePage437FileAndANewFileStayCodePage437) {
  // ö as code page 437 (148) makes the file no proper UTF-8; a pure ASCII file is the same in both.
  const std::string cp = "Englische Vokabeln.\r\nx\r\n\r\n\r\n\r\nsch\x94n\xFEsch\x94n\r\n";
  WriteFileBytes("C.WFK", cp);
  LoadVocabFile("C.WFK");
  EXPECT_EQ(CurrentFileEncoding, LessonEncoding::Cp437);
  EXPECT_EQ(VocabList.Foreign[0], "sch\x94n");
  CurrentFileName = "NEU.WFK";
  CurrentFileEncoding = LessonEncoding::Cp437;  // what the editor sets for a new name
  SaveVocabFile();
  EXPECT_NE(ReadFileBytes("NEU.WFK").value_or("").find("sch\x94n\xFEsch\x94n\r\n"), std::string::npos);
}

TEST_F(Utf8LessonTest, TheReaderRulesCountCharactersNotBytes) {
  // 60 umlauts before the separator: 49 characters are kept, not 24 two-byte sequences.
  std::string many;
  for (int k = 0; k < 60; ++k) many += "ü";
  std::string remark;
  for (int k = 0; k < 300; ++k) remark += "é";
  WriteFileBytes("L.WFK", "Englische Vokabeln.\r\n\r\n\r\n" + remark + "\r\n\r\n" + many + "■x■y\r\n");
  LoadVocabFile("L.WFK");
  EXPECT_EQ(VocabList.Foreign[0].view(), std::string(49, '\x81'));
  EXPECT_EQ(VocabList.German[0].view(), "xy");
  EXPECT_EQ(Remark1.view(), std::string(255, '\x82'));
}

// The preview counts the separators of a UTF-8 file, three bytes each.
TEST_F(Utf8LessonTest, PreviewOfAUtf8File) {
  WriteFileBytes("P.WFK",
                 "\xEF\xBB\xBF"
                 "Französische Vokabeln.\r\n\r\n\r\n\r\n\r\nchat■Katze\r\nchien■Hund\r\n");
  host.capture_row = 22;
  FilePreview("P.WFK");
  bool shown = false;
  for (const auto& f : host.frames) shown |= Trim(f).find("2 Vokabel(n).") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(CurrentLanguage, kFrench);
}

}  // namespace

namespace {

// The evidence decides, line by line: ■ in UTF-8 makes a line UTF-8, byte 254 code page 437;
// the other lines follow the file; a byte that is no UTF-8 in a UTF-8 line is Windows-1252.
struct MixedCase {
  const char* what;
  std::string bytes;
  LessonEncoding encoding;
  Entries entries;
  int not_utf8;
  int controls;
};

TEST_F(Utf8LessonTest, MixedLessonsAreReadByTheEvidenceOfEachLine) {
  const std::string head = "Englische Vokabeln.\r\nx\r\n\r\nR1\r\nR2\r\n";
  const std::string headMark = "\xEF\xBB\xBF" + head;
  const MixedCase cases[] = {
      {"one Latin-1 word in a UTF-8 lesson",
       head + "school■Schule\r\nStra\xDF"
              "e■street\r\n",
       LessonEncoding::Utf8,
       {{"school", "Schule"}, {Cp("Straße"), "street"}},
       1,
       0},
      {"Windows-1252 quotes in a UTF-8 lesson",
       head + "\x93"
              "a\x94■b\r\ngrün■green\r\n",
       LessonEncoding::Utf8,
       {{"\"a\"", "b"}, {Cp("grün"), "green"}},
       2,
       0},
      {"the same with a byte-order mark",
       headMark + "Stra\xDF"
                  "e■street\r\nzwei■two\r\n",
       LessonEncoding::Utf8WithMark,
       {{Cp("Straße"), "street"}, {"zwei", "two"}},
       1,
       0},
      {"a code page 437 line in a UTF-8 lesson",
       head + "gr\x81n\xFEgreen\r\nblau■blue\r\nrot■red\r\n",
       LessonEncoding::Utf8,
       {{Cp("grün"), "green"}, {"blau", "blue"}, {"rot", "red"}},
       0,
       0},
      {"a UTF-8 line in a code page 437 lesson",
       head + "gr\x81n\xFEgreen\r\nweiß■white\r\nrot\xFEred\r\n",
       LessonEncoding::Cp437,
       {{Cp("grün"), "green"}, {Cp("weiß"), "white"}, {"rot", "red"}},
       0,
       0},
      {"a header in code page 437 before UTF-8 entries",
       "Franz\x94sische Vokabeln.\r\nx\r\n\r\n\r\n\r\nchat■Katze\r\n",
       LessonEncoding::Utf8,
       {{"chat", "Katze"}},
       1,
       0},
      {"NUL and DEL in a UTF-8 lesson are blanks",
       head +
           std::string("a\0b■c\x7F"
                       "d\r\n",
                       11) +
           "ü■u\r\n",
       LessonEncoding::Utf8,
       {{"a b", "c d"}, {Cp("ü"), "u"}},
       0,
       2},
      {"NUL and DEL of a code page 437 line in a UTF-8 lesson are blanks too",
       head +
           std::string("a\0b\xFE"
                       "c\x7F"
                       "d\r\n",
                       9) +
           "ü■u\r\nx■y\r\n",
       LessonEncoding::Utf8,
       {{"a b", "c d"}, {Cp("ü"), "u"}, {"x", "y"}},
       0,
       2},
      {"a code page 437 lesson keeps its bytes 0 and 127",
       head + std::string("a\0b\xFE"
                          "c\x7F"
                          "d\r\n",
                          9),
       LessonEncoding::Cp437,
       {{std::string("a\0b", 3),
         "c\x7F"
         "d"}},
       0,
       0},
  };
  for (const MixedCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes("M.WFK", c.bytes);
    EXPECT_TRUE(IsVocabFile("M.WFK"));
    LoadVocabFile("M.WFK");
    EXPECT_EQ(CurrentFileEncoding, c.encoding);
    EXPECT_EQ(EncodingOfBytes(c.bytes), c.encoding);
    EXPECT_EQ(ListEntries(), c.entries);
    EXPECT_EQ(LastLoad.not_utf8, c.not_utf8);
    EXPECT_EQ(LastLoad.controls, c.controls);
    // Saved, every entry is there, all in the file's one encoding.
    CurrentFileName = "M.WFK";
    SaveVocabFile();
    const std::string saved = ReadFileBytes("M.WFK").value_or("");
    bool multibyte = false;
    EXPECT_EQ(IsValidUtf8(saved, multibyte), c.encoding != LessonEncoding::Cp437) << saved;
    ClearVocabList();
    LoadVocabFile("M.WFK");
    EXPECT_EQ(CurrentFileEncoding, c.encoding);
    EXPECT_EQ(LastLoad.not_utf8, 0);
    Entries again = ListEntries(), want = c.entries;
    std::sort(again.begin(), again.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(again, want);
    CurrentFileEncoding = LessonEncoding::Cp437;
  }
}

// The header in either encoding before entries in code page 437; a transliteration is no header.
TEST_F(Utf8LessonTest, TheHeaderIsTakenInEitherEncodingButNeverTransliterated) {
  const struct {
    std::string header;
    int language;
  } cases[] = {
      {"Englische Vokabeln.", 1},
      {"\xEF\xBB\xBF"
       "Englische Vokabeln.",
       1},
      {"Franz\x94sische Vokabeln.", 2},
      {"Französische Vokabeln.", 2},
      {"\xEF\xBB\xBF"
       "Französische Vokabeln.",
       2},
      {"Ènglische Vokabeln.", 0},
      {"Englische Vokabeln. ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    WriteFileBytes("H.WFK", c.header + "\r\nx\r\n\r\n\r\n\r\nrot\xFEred\r\n");
    EXPECT_EQ(IsVocabFile("H.WFK"), c.language != 0);
    LoadVocabFile("H.WFK");
    EXPECT_EQ(CurrentLanguage, c.language);
    EXPECT_EQ(VocabCount(), 1);
  }
  CurrentFileEncoding = LessonEncoding::Cp437;
}

// The notice of a byte read as Windows-1252 names it and its line.
TEST_F(Utf8LessonTest, TheNoticeNamesTheFirstByteThatWasNoUtf8) {
  WriteFileBytes("M.WFK",
                 "Englische Vokabeln.\r\nx\r\n\r\nR1\r\nR2\r\nschool■Schule\r\nStra\xDF"
                 "e■street\r\nweiß■white\r\n");
  LoadVocabFile("M.WFK");
  Str notices[kMaxLoadNotices];
  ASSERT_EQ(LoadNotices(notices), 1);
  EXPECT_EQ(notices[0].view(), Cp("Hinweis: 1 Zeichen kein UTF-8, als Windows-1252 gelesen (Zeile 7: ß)."));
  CurrentFileEncoding = LessonEncoding::Cp437;
}

// A read that cuts says so, naming the limit it cut at: at the load, and again before a save.
TEST_F(Utf8LessonTest, EveryCutOfTheReadIsAnnounced) {
  std::string big = "Englische Vokabeln.\r\nx\r\n\r\n" + std::string(300, 'r') + "\r\n\r\n";
  for (int i = 0; i < 600; ++i) big += "w" + std::string(66, 'o') + "■" + "ü" + std::string(66, 'u') + "\r\n";
  WriteFileBytes("BIG.WFK", big);
  LoadVocabFile("BIG.WFK");
  EXPECT_EQ(VocabCount(), 501);
  EXPECT_EQ(LastLoad.lines_over, 99);
  EXPECT_EQ(LastLoad.sides_cut, 1002);
  EXPECT_EQ(LastLoad.remarks_cut, 1);
  host.capture_row = 25;
  ShowLoadNotice();
  std::vector<std::string> shown;
  for (const auto& f : host.frames) shown.push_back(Trim(f));
  auto said = [&](const std::string& text) { return std::find(shown.begin(), shown.end(), Cp(text)) != shown.end(); };
  EXPECT_TRUE(said("Hinweis: 99 Zeile(n) über der Grenze von 501 Vokabeln abgeschnitten."));
  EXPECT_TRUE(said("Hinweis: 1002 Seite(n) über 49 Zeichen nach 49 Zeichen abgeschnitten."));
  EXPECT_TRUE(said("Hinweis: 1 Anmerkung(en) über 255 Zeichen nach 255 abgeschnitten."));
  host.frames.clear();
  ShowCutNoticeBeforeSave();
  shown.clear();
  for (const auto& f : host.frames) shown.push_back(Trim(f));
  EXPECT_TRUE(said("Beim Speichern: 99 Zeile(n) über der Grenze von 501 Vokabeln abgeschnitten."));
  EXPECT_EQ(shown.size(), 3u);
}

}  // namespace
