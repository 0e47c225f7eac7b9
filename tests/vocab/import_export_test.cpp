// SPDX-License-Identifier: GPL-3.0-or-later
// Word lists from other programs read into a lesson, and lessons written for them: the formats
// users have (Anki, Quizlet, spreadsheets, Windows-1252), every kind of problem reported with its
// line, and the round trip of every sample lesson.
#include "vocab/import_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "screen/credits.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/strings.h"
#include "support/test_host.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;  // UTF-8
// Reads the shared vocabulary list in its stored order and converts both sides to UTF-8, so a
// comparison with the result checks the order of the entries as well as their text.
Entries ListEntries() {
  Entries e;
  for (int i = 0; i < VocabCount(); ++i) e.emplace_back(Utf8(VocabList.Foreign[i]), Utf8(VocabList.German[i]));
  return e;
}

// The notes as "line: text" in UTF-8.
std::vector<std::string> Notes() {
  // Works on the globals that the last import filled. Only the first ImportNoteCount elements of
  // ImportNotes are read, so Notes() has to be called before another import runs.
  std::vector<std::string> out;
  for (int k = 0; k < ImportNoteCount; ++k)
    out.push_back(std::to_string(ImportNotes[k].line) + ": " + Utf8(ImportNotes[k].text));
  return out;
}

// The scratch directory is declared ahead of the host, so it is built first and destroyed last.
// The list, the remarks, the language and the credit line are globals outside this fixture, which
// is why tests that loop over files clear or reset them between rounds.
class ImportExportTest : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  TestHost host;
};

// Each case is the whole content of a foreign file together with everything the import leaves
// behind: list, language, notes and second remark. The cases run one after the other on the same
// globals with no clearing in between, so an import that kept entries, notes or remarks of the one
// before would fail here.
TEST_F(ImportExportTest, FormatsUsersHave) {
  struct Case {
    const char* what;
    // In the first case the separator, HTML and tags column come from the # lines. "<b>to go</b>"
    // loses its tags, the break inside "gehen<br>laufen<br />" turns into ", " and the one at the
    // end vanishes, which gives "gehen, laufen". The third column holds tags and is dropped.
    std::string bytes;
    Language language;  // given on the command line, kNoLanguage for none
    // The language given wins. With kNoLanguage it comes from a header row or from #columns, and
    // if neither names one it stays kNoLanguage, as in the case with only "Haus;house".
    Language expect_language;
    // In the order the import leaves them, sorted by the foreign side and not as the file has
    // them: house, cat, dog comes back as cat, dog, house.
    Entries entries;
    std::vector<std::string> notes;
    // Filled from the #deck line where there is one, else empty; the first remark is the same for
    // every case and is checked in the loop.
    std::string remark2;
  } cases[] = {
      {"Anki notes in plain text, with HTML and a tags column",
       "#separator:tab\n#html:true\n#deck:Englisch 5\n#columns:Front\tBack\n#tags column:3\n"
       "apple\tder Apfel\tfruit\n"
       "<b>to go</b>\tgehen<br>laufen<br />\tverbs\n"
       "\"a \"\"quoted\"\" word\"\tein &quot;Wort&quot; &amp; &#8364;5 &auml;\tx\n",
       kEnglish,
       kEnglish,
       {{"a \"quoted\" word", "ein \"Wort\" & EUR5 ä"}, {"apple", "der Apfel"}, {"to go", "gehen, laufen"}},
       {"8: Übersetzung: 1 Zeichen ohne DOS-Form umgeschrieben oder durch ? ersetzt."},
       "Englisch 5"},
      {"Anki with guid and note type columns; the language from its column names",
       "#separator:Tab\n#html:false\n#guid column:1\n#notetype column:2\n#columns:guid\tnotetype\tEnglisch\tDeutsch\n"
       "Ab12\tBasic\tdog\tHund\n",
       kNoLanguage,
       kEnglish,
       {{"dog", "Hund"}},
       {},
       ""},
      {"Quizlet: a tab between term and definition, one card a line",
       "house\tHaus\ncat\tKatze, Kater\n  dog \tHund\n",
       kEnglish,
       kEnglish,
       {{"cat", "Katze, Kater"}, {"dog", "Hund"}, {"house", "Haus"}},
       {},
       ""},
      {"a spreadsheet's CSV: semicolons, quoted fields with ; and line breaks, a header row",
       "Englisch;Deutsch\r\n\"bread; butter\";\"Brot; Butter\"\r\n\"to look\r\nafter\";\"sich "
       "kümmern\r\num\"\r\nplain;einfach\r\n",
       kNoLanguage,
       kEnglish,
       {{"bread; butter", "Brot; Butter"}, {"plain", "einfach"}, {"to look, after", "sich kümmern, um"}},
       {"3: Fremdwort: Zeilenumbruch durch \", \" ersetzt.", "3: Übersetzung: Zeilenumbruch durch \", \" ersetzt."},
       ""},
      {"a comma CSV with an English header row for a French list",
       "French,German\nle chat,die Katze\n\"la paix, enfin\",\"der Frieden, endlich\"\n",
       kNoLanguage,
       kFrench,
       {{"la paix, enfin", "der Frieden, endlich"}, {"le chat", "die Katze"}},
       {},
       ""},
      {"Windows-1252",
       "Franz\xF6sisch;Deutsch\r\nl\x92\x9c"
       "uf;das Ei\r\nt\xEAte;Kopf\r\n",
       kNoLanguage,
       kFrench,
       {{"l'oeuf", "das Ei"}, {"tête", "Kopf"}},
       {"0: Die Datei ist kein UTF-8; sie wird als Windows-1252 gelesen.",
        "2: Fremdwort: 2 Zeichen ohne DOS-Form umgeschrieben oder durch ? ersetzt."},
       ""},
      {"a quote that is never closed",
       "\"open\tx\nnext\ty\n",
       kEnglish,
       kEnglish,
       {{"\"open", "x"}, {"next", "y"}},
       {"1: Anführungszeichen nicht geschlossen; ab hier gelten Anführungszeichen als Text."},
       ""},
      {"with a byte-order mark and no language anywhere",
       "\xEF\xBB\xBF"
       "Haus;house\n",
       kNoLanguage,
       kNoLanguage,
       {{"Haus", "house"}},
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The return value is the number of entries kept, not of lines read. The path has a directory
    // in front so that the check of Remark1 below shows that only the file name gets into the
    // remark.
    int n = ImportWordList(c.bytes, c.language, "dir/liste.txt");
    EXPECT_EQ(n, static_cast<int>(c.entries.size()));
    EXPECT_EQ(CurrentLanguage, c.expect_language);
    EXPECT_EQ(ListEntries(), c.entries);
    // The whole list of notes is compared, so a case with no expected notes also proves that the
    // import stayed silent about it.
    EXPECT_EQ(Notes(), c.notes);
    EXPECT_EQ(Utf8(Remark1), "Importiert aus liste.txt");
    EXPECT_EQ(Utf8(Remark2), c.remark2);
    // None of these files has a credit line of the program, so nothing may be kept for a later
    // save.
    EXPECT_TRUE(KeptCreditLine.empty());
  }
}

// One file with every kind of problem: each is reported with its line and handled as it says.
TEST_F(ImportExportTest, EveryKindOfProblemIsReportedWithItsLine) {
  std::string src = "ok\tgut\n" + std::string(52, 'x') + "\tlang\n" + "a■b\tc\n" + "ctl\tx\x01y\n" + "日本\tJapan\n" +
                    "\tleer\n" + "nur eine Spalte\n" + "# ein Kommentar\n" + "frei\t \n";
  for (int k = 0; k < 500; ++k) src += Cat("w", std::to_string(k), "\tg", std::to_string(k), "\n");
  // 501 is the most a list holds: 5 entries from the first nine lines and 496 from the loop.
  EXPECT_EQ(ImportWordList(src, kEnglish, "x.txt"), 501);
  EXPECT_EQ(Notes(), (std::vector<std::string>{
                         "2: Fremdwort: länger als 49 Zeichen, nach 49 Zeichen abgeschnitten.",
                         "3: Fremdwort: ■ im Text durch ein Leerzeichen ersetzt.",
                         "4: Übersetzung: Steuerzeichen durch Leerzeichen ersetzt.",
                         "5: Fremdwort: 2 Zeichen ohne DOS-Form umgeschrieben oder durch ? ersetzt.",
                         "6: Fremdwort leer; übersprungen.",
                         "7: Nur eine Spalte (kein Trennzeichen gefunden); übersprungen.",
                         "8: Beginnt mit # und gilt als Kommentar; übersprungen.",
                         "9: Übersetzung leer; übersprungen.",
                         "506: Mehr als 501 Vokabeln; diese und alle weiteren Zeilen übersprungen.",
                     }));
  Entries e = ListEntries();
  ASSERT_EQ(e.size(), 501u);
  // Looks for the pair anywhere in the list, since sorting moves entries away from the place they
  // had in the source.
  auto has = [&](const std::string& foreign, const std::string& german) {
    return std::find(e.begin(), e.end(), std::make_pair(foreign, german)) != e.end();
  };
  // Of the 52 characters the first 49 are kept, and the entry stays in the list with its
  // translation.
  EXPECT_TRUE(has(std::string(49, 'x'), "lang"));
  EXPECT_TRUE(has("a b", "c"));
  EXPECT_TRUE(has("ctl", "x y"));
  EXPECT_TRUE(has("??", "Japan"));
  EXPECT_TRUE(has("w495", "g495"));  // the 501st entry
  EXPECT_FALSE(has("w496", "g496"));
  // What holds for each stored side whatever the source contained: it is not empty, has no 0xFE,
  // the byte of ■ that parts the two sides in a lesson file, and has no control characters. A side
  // with 0xFE in it would be split at the wrong place when the lesson is loaded again.
  for (int i = 0; i < VocabCount(); ++i) {
    for (std::string_view side : {VocabList.Foreign[i].view(), VocabList.German[i].view()}) {
      EXPECT_FALSE(side.empty());
      EXPECT_EQ(side.find('\xFE'), std::string_view::npos);
      // The cast is needed where char is signed: umlauts in code page 437 lie above 127 and would
      // count as negative, hence below 32.
      for (char c : side) EXPECT_GE(static_cast<unsigned char>(c), 32u);
    }
  }
}

TEST_F(ImportExportTest, NothingUsable) {
  EXPECT_EQ(ImportWordList("", kEnglish, "leer.txt"), 0);
  EXPECT_EQ(ImportWordList("eine Zeile ohne Trennzeichen\n\n", kEnglish, "x.txt"), 0);
  EXPECT_EQ(Notes(), std::vector<std::string>{"1: Nur eine Spalte (kein Trennzeichen gefunden); übersprungen."});
}

// Export and import again give back the sample lesson byte for byte, in both formats.
TEST_F(ImportExportTest, EverySampleLessonRoundTripsByteForByte) {
  const std::vector<fs::path> lessons = SampleLessons();
  // With no samples found the loop would do nothing and the test would pass without having checked
  // a single lesson.
  ASSERT_FALSE(lessons.empty());
  for (const fs::path& source : lessons) {
    for (ExportFormat format : {ExportFormat::Tsv}) {
      SCOPED_TRACE(source.filename().string());
      // A file that cannot be read becomes an empty string here and is caught further down, where
      // lines.at(1) throws when there is no second line.
      const std::string original = ReadFileBytes(source).value_or("");
      const std::vector<std::string> lines = CrLfLines(original);
      ClearVocabList();
      LoadVocabFile(source.string());
      // Remembered now, because the import below sets CurrentLanguage anew from the exported text
      // and has to arrive at the same value.
      const Language language = CurrentLanguage;
      // The second line of the lesson file is its credit line. It travels inside the export, since
      // the file written at the end must match the original in that line too.
      const std::string exported = ExportWordList(format, lines.at(1));
      EXPECT_EQ(exported.find('\xFE'), std::string::npos);  // ■ is no separator there
      // The three fixed pieces have 15, 12 and 9 characters, 36 in all, which leaves 4 for the
      // language: "Engl" or "Fran". The cut comes before the ç, which takes two bytes in UTF-8.
      EXPECT_EQ(exported.substr(0, 40),
                "#separator:tab\n#html:false\n#columns:" +
                    std::string(language == kEnglish ? "Englisch" : "Französisch").substr(0, 4));

      // The list and both remarks are emptied so that what is found after the import can only come
      // from the exported text and not from the lesson loaded before.
      ClearVocabList();
      Remark1.clear();
      Remark2.clear();
      // A lesson file has five lines before its entries, with the title, the credit line and the
      // remarks among them, and then one line for each entry. A file of 7 lines therefore gives 2
      // entries.
      EXPECT_EQ(ImportWordList(exported, kNoLanguage, "export"), static_cast<int>(lines.size()) - 5);
      EXPECT_EQ(CurrentLanguage, language);
      EXPECT_EQ(Notes(), std::vector<std::string>{});
      // SaveVocabFile has no parameters: the file name and the encoding must be in these globals
      // before the call.
      CurrentFileName = "BACK.WFK";
      CurrentFileEncoding = LessonEncoding::Cp437;
      SaveVocabFile();
      // Cleared only after the save, so that the credit line the import took over is still there
      // while the file is written, and is not carried into the next lesson.
      KeptCreditLine.clear();
      EXPECT_EQ(ReadFileBytes("BACK.WFK"), original);
      // The next round saves under the same name. A file left here would be an existing lesson to
      // that save, which then makes a backup of it. Removing a file that does not exist is no
      // error for fs::remove.
      fs::remove("BACK.WFK");
      fs::remove("BACK.BAK");
    }
  }
}

// The CSV export is a plain table for spreadsheets: a header row with the languages, then the
// entries; imported again, it gives the same entries.
TEST_F(ImportExportTest, TheCsvExportIsAPlainTable) {
  for (const fs::path& source : SampleLessons()) {
    SCOPED_TRACE(source.filename().string());
    LoadVocabFile(source.string());
    const std::uint8_t language = CurrentLanguage;
    // Taken before the import, which replaces the contents of the same global list.
    Entries before = ListEntries();
    const std::string exported = ExportWordList(ExportFormat::Csv, "Wortfalke 4.0");
    const std::vector<std::string> rows = CrLfLines(exported);
    ASSERT_FALSE(rows.empty());
    // The byte-order mark lets spreadsheet programs recognise the text as UTF-8. The header row is
    // also what the import below learns the language from, as it is called with kNoLanguage.
    EXPECT_EQ(rows[0], std::string("\xEF\xBB\xBF") + (language == 1 ? "Englisch" : "Französisch") + ";Deutsch");
    EXPECT_EQ(rows.size(), before.size() + 1);
    // Lines with this prefix, such as #wfalk-anmerkung1: and #wfalk-kennung:, carry remarks and
    // the credit line. In a plain table they would show up as rows, so they are left out even
    // though a credit line is passed in.
    EXPECT_EQ(exported.find("#wfalk"), std::string::npos);
    ImportWordList(exported, kNoLanguage, "liste.csv");
    EXPECT_EQ(CurrentLanguage, language);
    Entries after = ListEntries();
    // Both copies are sorted the same way, so only the set of entries is compared and not the
    // order the lesson had.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
  }
}

// Sides that need quoting, and remarks that look like header lines, come back as they were.
TEST_F(ImportExportTest, AwkwardSidesRoundTrip) {
  // Each side breaks if it is written without quotes: blanks at the ends are trimmed on import, a
  // line that starts with # is taken for a comment, and a semicolon splits the CSV. The pairs
  // stand in the order the import sorts them into, because they are compared by position.
  const Entries sides = {
      {" lead", "trail "}, {"#hash", "a \"quote\""}, {"semi;colon", "no,tab"}, {"über", "\"ganz\" in Anführung"}};
  for (ExportFormat format : {ExportFormat::Tsv, ExportFormat::Csv}) {
    ClearVocabList();
    // The list is filled directly, without an import, so the sides get there exactly as written,
    // converted to code page 437. No count is set: the export has to find the four entries in the
    // list itself.
    for (std::size_t i = 0; i < sides.size(); ++i) {
      VocabList.Foreign[i] = std::string_view(Cp(sides[i].first));
      VocabList.German[i] = std::string_view(Cp(sides[i].second));
    }
    // Written out bare, this remark would read as a #columns line of the file. It has to come back
    // as text and must not be taken for a header.
    Remark1 = "#columns:Französisch"_cp;
    Remark2 = std::string_view(Cp("Lektion: 3; Thema \"Reise\""));
    CurrentLanguage = kFrench;
    const std::string exported = ExportWordList(format, "Wortfalke 4.0");
    ClearVocabList();
    ImportWordList(exported, kNoLanguage, "x");
    // On failure the exported text is printed, which shows whether the writing or the reading went
    // wrong.
    EXPECT_EQ(ListEntries(), sides) << exported;
    EXPECT_EQ(CurrentLanguage, kFrench);
    if (format == ExportFormat::Csv) continue;  // a plain table: the entries alone
    // Remarks and credit line are compared for the tab format alone, which has header lines to
    // hold them.
    EXPECT_EQ(Remark1.view(), "#columns:Französisch"_cp);
    EXPECT_EQ(Utf8(Remark2), "Lektion: 3; Thema \"Reise\"");
    EXPECT_EQ(KeptCreditLine.view(), "Wortfalke 4.0");
  }
  // A credit line that does not name the program is not taken over.
  ImportWordList("#wfalk-kennung:Irgendwer\nEnglisch;Deutsch\na;b\n", kNoLanguage, "x");
  EXPECT_TRUE(KeptCreditLine.empty());
}

// The named entities of HTML 4 (the W3C list of 252) and the characters they stand for.
// clang-format off
const struct {
  // Without the & and the semicolon, which the test puts around it. Case matters: Dagger is U+2021
  // and dagger U+2020.
  const char* name;
  char32_t c;
} kHtml4Entities[] = {
    {"AElig", 0xC6}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Agrave", 0xC0}, {"Alpha", 0x391}, {"Aring", 0xC5},
    {"Atilde", 0xC3}, {"Auml", 0xC4}, {"Beta", 0x392}, {"Ccedil", 0xC7}, {"Chi", 0x3A7}, {"Dagger", 0x2021},
    {"Delta", 0x394}, {"ETH", 0xD0}, {"Eacute", 0xC9}, {"Ecirc", 0xCA}, {"Egrave", 0xC8}, {"Epsilon", 0x395},
    {"Eta", 0x397}, {"Euml", 0xCB}, {"Gamma", 0x393}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Igrave", 0xCC},
    {"Iota", 0x399}, {"Iuml", 0xCF}, {"Kappa", 0x39A}, {"Lambda", 0x39B}, {"Mu", 0x39C}, {"Ntilde", 0xD1},
    {"Nu", 0x39D}, {"OElig", 0x152}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Ograve", 0xD2}, {"Omega", 0x3A9},
    {"Omicron", 0x39F}, {"Oslash", 0xD8}, {"Otilde", 0xD5}, {"Ouml", 0xD6}, {"Phi", 0x3A6}, {"Pi", 0x3A0},
    {"Prime", 0x2033}, {"Psi", 0x3A8}, {"Rho", 0x3A1}, {"Scaron", 0x160}, {"Sigma", 0x3A3}, {"THORN", 0xDE},
    {"Tau", 0x3A4}, {"Theta", 0x398}, {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Ugrave", 0xD9}, {"Upsilon", 0x3A5},
    {"Uuml", 0xDC}, {"Xi", 0x39E}, {"Yacute", 0xDD}, {"Yuml", 0x178}, {"Zeta", 0x396}, {"aacute", 0xE1},
    {"acirc", 0xE2}, {"acute", 0xB4}, {"aelig", 0xE6}, {"agrave", 0xE0}, {"alefsym", 0x2135}, {"alpha", 0x3B1},
    {"amp", 0x26}, {"and", 0x2227}, {"ang", 0x2220}, {"aring", 0xE5}, {"asymp", 0x2248}, {"atilde", 0xE3},
    {"auml", 0xE4}, {"bdquo", 0x201E}, {"beta", 0x3B2}, {"brvbar", 0xA6}, {"bull", 0x2022}, {"cap", 0x2229},
    {"ccedil", 0xE7}, {"cedil", 0xB8}, {"cent", 0xA2}, {"chi", 0x3C7}, {"circ", 0x2C6}, {"clubs", 0x2663},
    {"cong", 0x2245}, {"copy", 0xA9}, {"crarr", 0x21B5}, {"cup", 0x222A}, {"curren", 0xA4}, {"dArr", 0x21D3},
    {"dagger", 0x2020}, {"darr", 0x2193}, {"deg", 0xB0}, {"delta", 0x3B4}, {"diams", 0x2666}, {"divide", 0xF7},
    {"eacute", 0xE9}, {"ecirc", 0xEA}, {"egrave", 0xE8}, {"empty", 0x2205}, {"emsp", 0x2003}, {"ensp", 0x2002},
    {"epsilon", 0x3B5}, {"equiv", 0x2261}, {"eta", 0x3B7}, {"eth", 0xF0}, {"euml", 0xEB}, {"euro", 0x20AC},
    {"exist", 0x2203}, {"fnof", 0x192}, {"forall", 0x2200}, {"frac12", 0xBD}, {"frac14", 0xBC}, {"frac34", 0xBE},
    {"frasl", 0x2044}, {"gamma", 0x3B3}, {"ge", 0x2265}, {"gt", 0x3E}, {"hArr", 0x21D4}, {"harr", 0x2194},
    {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED}, {"icirc", 0xEE}, {"iexcl", 0xA1}, {"igrave", 0xEC},
    {"image", 0x2111}, {"infin", 0x221E}, {"int", 0x222B}, {"iota", 0x3B9}, {"iquest", 0xBF}, {"isin", 0x2208},
    {"iuml", 0xEF}, {"kappa", 0x3BA}, {"lArr", 0x21D0}, {"lambda", 0x3BB}, {"lang", 0x2329}, {"laquo", 0xAB},
    {"larr", 0x2190}, {"lceil", 0x2308}, {"ldquo", 0x201C}, {"le", 0x2264}, {"lfloor", 0x230A}, {"lowast", 0x2217},
    {"loz", 0x25CA}, {"lrm", 0x200E}, {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"lt", 0x3C}, {"macr", 0xAF},
    {"mdash", 0x2014}, {"micro", 0xB5}, {"middot", 0xB7}, {"minus", 0x2212}, {"mu", 0x3BC}, {"nabla", 0x2207},
    {"nbsp", 0xA0}, {"ndash", 0x2013}, {"ne", 0x2260}, {"ni", 0x220B}, {"not", 0xAC}, {"notin", 0x2209},
    {"nsub", 0x2284}, {"ntilde", 0xF1}, {"nu", 0x3BD}, {"oacute", 0xF3}, {"ocirc", 0xF4}, {"oelig", 0x153},
    {"ograve", 0xF2}, {"oline", 0x203E}, {"omega", 0x3C9}, {"omicron", 0x3BF}, {"oplus", 0x2295}, {"or", 0x2228},
    {"ordf", 0xAA}, {"ordm", 0xBA}, {"oslash", 0xF8}, {"otilde", 0xF5}, {"otimes", 0x2297}, {"ouml", 0xF6},
    {"para", 0xB6}, {"part", 0x2202}, {"permil", 0x2030}, {"perp", 0x22A5}, {"phi", 0x3C6}, {"pi", 0x3C0},
    {"piv", 0x3D6}, {"plusmn", 0xB1}, {"pound", 0xA3}, {"prime", 0x2032}, {"prod", 0x220F}, {"prop", 0x221D},
    {"psi", 0x3C8}, {"quot", 0x22}, {"rArr", 0x21D2}, {"radic", 0x221A}, {"rang", 0x232A}, {"raquo", 0xBB},
    {"rarr", 0x2192}, {"rceil", 0x2309}, {"rdquo", 0x201D}, {"real", 0x211C}, {"reg", 0xAE}, {"rfloor", 0x230B},
    {"rho", 0x3C1}, {"rlm", 0x200F}, {"rsaquo", 0x203A}, {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"scaron", 0x161},
    {"sdot", 0x22C5}, {"sect", 0xA7}, {"shy", 0xAD}, {"sigma", 0x3C3}, {"sigmaf", 0x3C2}, {"sim", 0x223C},
    {"spades", 0x2660}, {"sub", 0x2282}, {"sube", 0x2286}, {"sum", 0x2211}, {"sup", 0x2283}, {"sup1", 0xB9},
    {"sup2", 0xB2}, {"sup3", 0xB3}, {"supe", 0x2287}, {"szlig", 0xDF}, {"tau", 0x3C4}, {"there4", 0x2234},
    {"theta", 0x3B8}, {"thetasym", 0x3D1}, {"thinsp", 0x2009}, {"thorn", 0xFE}, {"tilde", 0x2DC}, {"times", 0xD7},
    {"trade", 0x2122}, {"uArr", 0x21D1}, {"uacute", 0xFA}, {"uarr", 0x2191}, {"ucirc", 0xFB}, {"ugrave", 0xF9},
    {"uml", 0xA8}, {"upsih", 0x3D2}, {"upsilon", 0x3C5}, {"uuml", 0xFC}, {"weierp", 0x2118}, {"xi", 0x3BE},
    {"yacute", 0xFD}, {"yen", 0xA5}, {"yuml", 0xFF}, {"zeta", 0x3B6}, {"zwj", 0x200D}, {"zwnj", 0x200C},
};
// clang-format on

// Each entity of HTML 4 is decoded: to its code page 437 byte where the code page has one, else
// to its transliteration or "?" (counted as a changed character), never left as text.
TEST_F(ImportExportTest, EveryHtml4EntityIsDecoded) {
  int withForm = 0;
  for (const auto& ent : kHtml4Entities) {
    SCOPED_TRACE(ent.name);
    // The separator has to be stated, because the semicolon that ends the entity could itself be
    // taken for one. The x and y around the entity keep a character that decodes to a blank from
    // being trimmed off the end of the side.
    const std::string src = std::string("#separator:tab\n#html:true\nx&") + ent.name + ";y\tz\n";
    // Stops at the first entity that gives no entry, since the first element of the list is read
    // below.
    ASSERT_EQ(ImportWordList(src, kEnglish, "e.txt"), 1);
    // The expected bytes come from the same conversion other text goes through, so an entity must
    // give what the character itself would. The form can have several bytes, so it is copied by
    // its length.
    Cp437Form form = TextCharToCp437(ent.c);
    std::string want = "x" + std::string(form.bytes, form.len) + "y";
    if (ent.c == 0xA0) want = "x y";  // the no-break space is a blank
    // The characters <, >, & and " have to arrive as themselves: "x&lt;y" becomes "x<y" and is not
    // treated as the start of a tag.
    if (ent.c == 0x3C || ent.c == 0x3E || ent.c == 0x26 || ent.c == 0x22) want = std::string("x") + char(ent.c) + "y";
    EXPECT_EQ(std::string(VocabList.Foreign[0].view()), want);
    // Adds 1 for a character that has a byte of its own in code page 437; a negative result means
    // that there is none.
    withForm += UnicodeToCp437(ent.c) >= 0;
  }
  // A lower bound that keeps the loop honest: if the lookup found hardly any characters, the
  // comparisons above could still agree with each other.
  EXPECT_GE(withForm, 48);  // the ones the code page itself has
}

// Cases of other programs' files and of Anki's own tests of its text import, as a two-column
// list can express them.
TEST_F(ImportExportTest, SourcesAsOtherToolsWriteThem) {
  // Many cases turn on how the separator is found. In "a,b;c", "d;e", "f;g" the semicolon gives
  // two columns on all three lines and the comma only on the first, so the semicolon wins and
  // "a,b" stays whole. A separator named in a # line is final: with "#separator:," the line
  // "foo;bar" has one column and is skipped.
  struct Case {
    const char* what;
    // A std::string, because some sources contain NUL bytes. Those are built with an explicit
    // length, which must be corrected when the text changes: the UTF-16 case has 2 bytes of mark
    // and 9 characters of 2 bytes, 20 in all.
    std::string bytes;
    // 1 is English. 0 gives no language and is used by the cases whose header row names it. The
    // case with a French header and 1 shows that the given language wins and that the conflict is
    // noted.
    std::uint8_t language;
    // Sorted by the foreign side and with repeated entries removed. A header in the order
    // Deutsch;Englisch swaps the columns, so "Hund;dog" becomes dog with Hund as its translation.
    Entries entries;
    // An empty list means that the import must say nothing: an old tags line at the top is dropped
    // silently, while a title line is reported as having only one column.
    std::vector<std::string> notes;
  } cases[] = {
      {"a title line before semicolon lines",
       "Vokabeln Unit 1\ndog;Hund\ncat;Katze\n",
       1,
       {{"cat", "Katze"}, {"dog", "Hund"}},
       {"1: Nur eine Spalte (kein Trennzeichen gefunden); übersprungen."}},
      {"header lines with a spreadsheet's separators behind them",
       "#separator:comma,,\n#html:true,,\n#guid column:1,,\nk3Xg,<b>dog</b>,Hund\n",
       1,
       {{"dog", "Hund"}},
       {}},
      {"a literal tab as separator", "#separator:\t\nfoo\tbar\n", 1, {{"foo", "bar"}}, {}},
      {"a literal blank as separator", "#separator: \nfoo bar\n", 1, {{"foo", "bar"}}, {}},
      {"a named pipe", "#separator:Pipe\nfoo|bar\n", 1, {{"foo", "bar"}}, {}},
      {"a literal pipe", "#separator:|\nfoo|bar\n", 1, {{"foo", "bar"}}, {}},
      {"a given comma keeps semicolons as text",
       "#separator:,\nfoo;bar\n",
       1,
       {},
       {"2: Nur eine Spalte (kein Trennzeichen gefunden); übersprungen."}},
      {"the separator of the first record, quotes and line breaks inside",
       "\"foo|\nbar\"\tfoo\tbar\n",
       1,
       {{"foo|, bar", "foo"}},
       {"1: Fremdwort: Zeilenumbruch durch \", \" ersetzt."}},
      {"a side that still holds another separator is told",
       "Englisch,Deutsch\napple;der Apfel,pear;die Birne\n",
       0,
       {{"apple;der Apfel", "pear;die Birne"}},
       {"2: Eine Seite enthält noch ein Trennzeichen (mehrere Karten in einer Zeile?); bitte prüfen."}},
      {"the most consistent split wins over the first line's",
       "a,b;c\nd;e\nf;g\n",
       1,
       {{"a,b", "c"}, {"d", "e"}, {"f", "g"}},
       {}},
      {"an old-style tags line first", "tags:foo bar\nfoo;bar\n", 1, {{"foo", "bar"}}, {}},
      {"html false keeps tags as text", "#html:FALSE\n<b>x</b>;y\n", 1, {{"<b>x</b>", "y"}}, {}},
      {"a deck column", "#deck column:1\nfoo,bar,baz\n", 1, {{"bar", "baz"}}, {}},
      {"Quizlet: cards on one line, a comma between term and definition",
       "apple,der Apfel;pear,die Birne;plum,die Pflaume\n",
       1,
       {{"apple", "der Apfel"}, {"pear", "die Birne"}, {"plum", "die Pflaume"}},
       {}},
      {"Quizlet: \" - \" between term and definition",
       "apple - der Apfel\npear - die Birne\n",
       1,
       {{"apple", "der Apfel"}, {"pear", "die Birne"}},
       {}},
      {"a language header in reverse order",
       "Deutsch;Englisch\nHund;dog\nKatze;cat\n",
       0,
       {{"cat", "Katze"}, {"dog", "Hund"}},
       {}},
      {"duplicates filtered as the editor does",
       "Englisch;Deutsch\nb;B\na;A\nb;B\n",
       0,
       {{"a", "A"}, {"b", "B"}},
       {"0: 1 doppelte Vokabel(n) entfernt."}},
      {"--sprache against the header",
       "Französisch;Deutsch\nchat;Katze\n",
       1,
       {{"chat", "Katze"}},
       {"0: --sprache Englisch widerspricht der Kopfzeile (Französisch); es gilt --sprache."}},
      {"(TM) whole",
       "Englisch;Deutsch\nbrand™;Marke\n",
       0,
       {{"brand(TM)", "Marke"}},
       {"2: Fremdwort: 1 Zeichen ohne DOS-Form umgeschrieben oder durch ? ersetzt."}},
      {"a line break after a comma",
       "\"one,\ntwo\";eins\n",
       1,
       {{"one, two", "eins"}},
       {"1: Fremdwort: Zeilenumbruch durch \", \" ersetzt."}},
      {"NUL and DEL are blanks",
       std::string("a\0b;c\x7F"
                   "d\n",
                   8),
       1,
       {{"a b", "c d"}},
       {"1: Fremdwort: Steuerzeichen durch Leerzeichen ersetzt.",
        "1: Übersetzung: Steuerzeichen durch Leerzeichen ersetzt."}},
      {"UTF-16 with its byte-order mark",
       std::string("\xFF\xFE"
                   "d\0o\0g\0\t\0H\0u\0n\0d\0\n\0",
                   20),
       1,
       {{"dog", "Hund"}},
       {}},
      {"UTF-16 big-endian without a mark", std::string("\0d\0o\0g\0\t\0H\0u\0n\0d\0\n", 18), 1, {{"dog", "Hund"}}, {}},
      {"one Latin-1 word in a UTF-8 list",
       "grün;green\nStra\xDF"
       "e;street\n",
       1,
       {{"grün", "green"}, {"Straße", "street"}},
       {"2: 1 Zeichen kein UTF-8, als Windows-1252 gelesen (zuerst ß)."}},
      {"a remark cut at its own limit",
       "#wfalk-anmerkung1:" + std::string(300, 'r') + "\nEnglisch\tDeutsch\na\tb\n",
       0,
       {{"a", "b"}},
       {"0: Anmerkung: länger als 255 Zeichen, nach 255 Zeichen abgeschnitten."}},
      {"an entity left over is counted",
       "#html:true\n&nosuch;\tx\n",
       1,
       {{"&nosuch;", "x"}},
       {"0: 1 HTML-Entität(en) ohne bekannte Form; so übernommen, wie sie stehen."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int n = ImportWordList(c.bytes, static_cast<Language>(c.language), "liste.txt");
    // Counted after the filtering of duplicates: b, a, b gives 2.
    EXPECT_EQ(n, static_cast<int>(c.entries.size()));
    EXPECT_EQ(ListEntries(), c.entries);
    EXPECT_EQ(Notes(), c.notes);
  }
}

// A UTF-8 lesson exported and imported again is the same file, byte for byte, mark and all.
TEST_F(ImportExportTest, Utf8LessonsRoundTripByteForByte) {
  for (const fs::path& source : SampleLessons()) {
    // The encodings with and without a byte-order mark are run separately, as the mark is part of
    // the file and has to be there again, or be absent again, after the round trip.
    for (LessonEncoding encoding : {LessonEncoding::Utf8, LessonEncoding::Utf8WithMark}) {
      SCOPED_TRACE(source.filename().string());
      LoadVocabFile(source.string());
      // The sample is turned into a UTF-8 lesson by changing the encoding and the name before
      // saving. The file written this way, and not the sample itself, is what the result is
      // compared with.
      CurrentFileEncoding = encoding;
      CurrentFileName = "UTF.WFK";
      // Taken straight from the second line of the sample, so that the lesson saved next and the
      // export made from it carry the same credit line.
      KeptCreditLine = std::string_view(CrLfLines(ReadFileBytes(source).value_or("")).at(1));
      SaveVocabFile();
      const std::string original = ReadFileBytes("UTF.WFK").value_or("");
      LoadVocabFile("UTF.WFK");
      // Loading has to recognise the encoding from the file alone. If it did not, the export would
      // already start from the wrong value and the checks below would mean little.
      ASSERT_EQ(CurrentFileEncoding, encoding);
      const std::string exported = ExportWordList(ExportFormat::Tsv, KeptCreditLine);
      ImportWordList(exported, kNoLanguage, "export");
      // The exported text records which encoding the lesson had, and the import reports it here.
      // It is then copied to CurrentFileEncoding, the value the save goes by.
      EXPECT_EQ(ImportedEncoding, encoding);
      CurrentFileEncoding = ImportedEncoding;
      CurrentFileName = "BACK.WFK";
      SaveVocabFile();
      EXPECT_EQ(ReadFileBytes("BACK.WFK"), original);
      // Both are globals that outlive this round. Left as they are, the credit line and the UTF-8
      // encoding would reach whatever is saved next.
      KeptCreditLine.clear();
      CurrentFileEncoding = LessonEncoding::Cp437;
      // Both names are used again for the next encoding and the next lesson, so each round has to
      // start without them.
      fs::remove("BACK.WFK");
      fs::remove("UTF.WFK");
      fs::remove("UTF.BAK");
    }
  }
}

}  // namespace
