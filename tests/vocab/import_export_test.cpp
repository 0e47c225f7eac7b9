// SPDX-License-Identifier: GPL-3.0-or-later
// Word lists from other programs read into a lesson, and lessons written for them: the formats
// users have (Anki, Quizlet, spreadsheets, Windows-1252), every kind of problem reported with its
// line, and the round trip of every sample lesson.
#include "vocab/import_export.h"

#include <gtest/gtest.h>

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
// Converts both sides from the list's DOS code page to UTF-8, so the expectations below can be
// written as plain UTF-8 literals. It reads the global VocabList, so it shows whatever the last
// import, load or clear left there.
Entries ListEntries() {
  Entries e;
  for (int i = 0; i < VocabCount(); ++i) e.emplace_back(Utf8(VocabList.Foreign[i]), Utf8(VocabList.German[i]));
  return e;
}

// The notes as "line: text" in UTF-8.
std::vector<std::string> Notes() {
  std::vector<std::string> out;
  for (int k = 0; k < ImportNoteCount; ++k)
    out.push_back(std::to_string(ImportNotes[k].line) + ": " + Utf8(ImportNotes[k].text));
  return out;
}

// Members are built in declaration order and destroyed in reverse, so the scratch directory is
// there before the host and outlives it.
class ImportExportTest : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  TestHost host;
};

TEST_F(ImportExportTest, FormatsUsersHave) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint8_t language;  // given on the command line, 0 for none
    // The cases use 1 for English and 2 for French. With no language given, a header row or
    // #columns line has to supply it; if neither does, 0 remains.
    int expect_language;
    Entries entries;
    std::vector<std::string> notes;
    std::string remark2;
  } cases[] = {
      {"Anki notes in plain text, with HTML and a tags column",
       "#separator:tab\n#html:true\n#deck:Englisch 5\n#columns:Front\tBack\n#tags column:3\n"
       "apple\tder Apfel\tfruit\n"
       "<b>to go</b>\tgehen<br>laufen<br />\tverbs\n"
       "\"a \"\"quoted\"\" word\"\tein &quot;Wort&quot; &amp; &#8364;5 &auml;\tx\n",
       1,
       1,
       {{"apple", "der Apfel"}, {"to go", "gehen, laufen"}, {"a \"quoted\" word", "ein \"Wort\" & EUR5 ä"}},
       {"8: Übersetzung: 1 Zeichen ohne DOS-Form umgeschrieben oder durch ? ersetzt."},
       "Englisch 5"},
      {"Anki with guid and note type columns; the language from its column names",
       "#separator:Tab\n#html:false\n#guid column:1\n#notetype column:2\n#columns:guid\tnotetype\tEnglisch\tDeutsch\n"
       "Ab12\tBasic\tdog\tHund\n",
       0,
       1,
       {{"dog", "Hund"}},
       {},
       ""},
      {"Quizlet: a tab between term and definition, one card a line",
       "house\tHaus\ncat\tKatze, Kater\n  dog \tHund\n",
       1,
       1,
       {{"house", "Haus"}, {"cat", "Katze, Kater"}, {"dog", "Hund"}},
       {},
       ""},
      {"a spreadsheet's CSV: semicolons, quoted fields with ; and line breaks, a header row",
       "Englisch;Deutsch\r\n\"bread; butter\";\"Brot; Butter\"\r\n\"to look\r\nafter\";\"sich "
       "kümmern\r\num\"\r\nplain;einfach\r\n",
       0,
       1,
       {{"bread; butter", "Brot; Butter"}, {"to look, after", "sich kümmern, um"}, {"plain", "einfach"}},
       {"3: Fremdwort: Zeilenumbruch durch \", \" ersetzt.", "3: Übersetzung: Zeilenumbruch durch \", \" ersetzt."},
       ""},
      {"a comma CSV with an English header row for a French list",
       "French,German\nle chat,die Katze\n\"la paix, enfin\",\"der Frieden, endlich\"\n",
       0,
       2,
       {{"le chat", "die Katze"}, {"la paix, enfin", "der Frieden, endlich"}},
       {},
       ""},
      {"Windows-1252",
       "Franz\xF6sisch;Deutsch\r\nl\x92\x9c"
       "uf;das Ei\r\nt\xEAte;Kopf\r\n",
       0,
       2,
       {{"l'oeuf", "das Ei"}, {"tête", "Kopf"}},
       {"0: Die Datei ist kein UTF-8; sie wird als Windows-1252 gelesen.",
        "2: Fremdwort: 2 Zeichen ohne DOS-Form umgeschrieben oder durch ? ersetzt."},
       ""},
      {"a quote that is never closed",
       "\"open\tx\nnext\ty\n",
       1,
       1,
       {{"\"open", "x"}, {"next", "y"}},
       {"1: Anführungszeichen nicht geschlossen; ab hier gelten Anführungszeichen als Text."},
       ""},
      {"with a byte-order mark and no language anywhere",
       "\xEF\xBB\xBF"
       "Haus;house\n",
       0,
       0,
       {{"Haus", "house"}},
       {},
       ""},
  };
  // The cases share one set of globals, so their order tests resetting too: the first leaves
  // "Englisch 5" in Remark2 and the second expects it empty, and the last expects language 0 after
  // a French list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The directory part is there so that the Remark1 check below proves only the file name is
    // kept.
    int n = ImportWordList(c.bytes, c.language, "dir/liste.txt");
    EXPECT_EQ(n, static_cast<int>(c.entries.size()));
    EXPECT_EQ(CurrentLanguage, c.expect_language);
    EXPECT_EQ(ListEntries(), c.entries);
    EXPECT_EQ(Notes(), c.notes);
    EXPECT_EQ(Utf8(Remark1), "Importiert aus liste.txt");
    EXPECT_EQ(Utf8(Remark2), c.remark2);
    EXPECT_TRUE(KeptCreditLine.empty());
  }
}

// One file with every kind of problem: each is reported with its line and handled as it says.
TEST_F(ImportExportTest, EveryKindOfProblemIsReportedWithItsLine) {
  std::string src = "ok\tgut\n" + std::string(52, 'x') + "\tlang\n" + "a■b\tc\n" + "ctl\tx\x01y\n" + "日本\tJapan\n" +
                    "\tleer\n" + "nur eine Spalte\n" + "# ein Kommentar\n" + "frei\t \n";
  for (int k = 0; k < 500; ++k) src += Cat("w", std::to_string(k), "\tg", std::to_string(k), "\n");
  EXPECT_EQ(ImportWordList(src, 1, "x.txt"), 501);
  // The whole vector is compared, so order counts too, and the four rows beyond the limit must
  // share a single note.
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
  EXPECT_EQ(e[1].first, std::string(49, 'x'));
  EXPECT_EQ(e[2].first, "a b");
  EXPECT_EQ(e[3].second, "x y");
  // One question mark per character, not per byte: each of the two takes three bytes in UTF-8.
  EXPECT_EQ(e[4].first, "??");
  EXPECT_EQ(e[500].first, "w495");
  for (int i = 0; i < VocabCount(); ++i) {
    for (std::string_view side : {VocabList.Foreign[i].view(), VocabList.German[i].view()}) {
      EXPECT_FALSE(side.empty());
      EXPECT_EQ(side.find('\xFE'), std::string_view::npos);
      // The cast matters where char is signed: ü is 0x81 there and would compare as negative,
      // failing the check.
      for (char c : side) EXPECT_GE(static_cast<unsigned char>(c), 32u);
    }
  }
}

TEST_F(ImportExportTest, NothingUsable) {
  EXPECT_EQ(ImportWordList("", 1, "leer.txt"), 0);
  // The blank second line is passed over silently; only the first earns a note.
  EXPECT_EQ(ImportWordList("eine Zeile ohne Trennzeichen\n\n", 1, "x.txt"), 0);
  EXPECT_EQ(Notes(), std::vector<std::string>{"1: Nur eine Spalte (kein Trennzeichen gefunden); übersprungen."});
}

// Export and import again give back the sample lesson byte for byte, in both formats.
TEST_F(ImportExportTest, EverySampleLessonRoundTripsByteForByte) {
  const std::vector<fs::path> lessons = SampleLessons();
  // Without this an empty sample folder would pass, since the loop would check nothing.
  ASSERT_FALSE(lessons.empty());
  for (const fs::path& source : lessons) {
    for (ExportFormat format : {ExportFormat::Tsv, ExportFormat::Csv}) {
      SCOPED_TRACE(source.filename().string() + (format == ExportFormat::Csv ? " csv" : " tsv"));
      const std::string original = ReadFileBytes(source).value_or("");
      const std::vector<std::string> lines = CrLfLines(original);
      ClearVocabList();
      LoadVocabFile(source.string());
      const std::uint8_t language = CurrentLanguage;
      // The second line of the lesson file is its credit line. at() throws if a sample is too
      // short, instead of reading past the end.
      const std::string exported = ExportWordList(format, lines.at(1));
      EXPECT_EQ(exported.find('\xFE'), std::string::npos);  // ■ is no separator there
      if (format == ExportFormat::Tsv) {
        // 40 is 15 bytes for the separator line, 12 for the html line, 9 for "#columns:" and 4 of
        // the language name. Four letters stop at "Fran", before the two-byte ö.
        EXPECT_EQ(exported.substr(0, 40), "#separator:tab\n#html:false\n#columns:" +
                                              std::string(language == 1 ? "Englisch" : "Französisch").substr(0, 4));
      } else {
        EXPECT_EQ(exported.substr(0, 3), "\xEF\xBB\xBF");
      }

      // List and remarks are emptied so that whatever matches afterwards can only have come from
      // the exported text.
      ClearVocabList();
      Remark1.clear();
      Remark2.clear();
      // Five of the lesson's lines hold no entry, so 25 lines would mean 20 words. Passing 0
      // forces the language to come from the export itself.
      EXPECT_EQ(ImportWordList(exported, 0, "export"), static_cast<int>(lines.size()) - 5);
      EXPECT_EQ(CurrentLanguage, language);
      EXPECT_EQ(Notes(), std::vector<std::string>{});
      // SaveVocabFile takes no arguments: name and encoding come from these globals and must be
      // set before the call.
      CurrentFileName = "BACK.WFK";
      CurrentFileEncoding = LessonEncoding::Cp437;
      SaveVocabFile();
      KeptCreditLine.clear();
      EXPECT_EQ(ReadFileBytes("BACK.WFK"), original);
      // Both names are used again in the next round, which should start without them. remove()
      // merely returns false if a file does not exist.
      fs::remove("BACK.WFK");
      fs::remove("BACK.BAK");
    }
  }
}

// Sides that need quoting, and remarks that look like header lines, come back as they were.
TEST_F(ImportExportTest, AwkwardSidesRoundTrip) {
  // Each side has something the importer would otherwise act on: outer blanks are trimmed, a
  // leading # makes a comment, and quotes, semicolons and commas can be CSV syntax.
  const Entries sides = {
      {" lead", "trail "}, {"#hash", "a \"quote\""}, {"semi;colon", "no,tab"}, {"über", "\"ganz\" in Anführung"}};
  for (ExportFormat format : {ExportFormat::Tsv, ExportFormat::Csv}) {
    ClearVocabList();
    for (std::size_t i = 0; i < sides.size(); ++i) {
      VocabList.Foreign[i] = std::string_view(Cp(sides[i].first));
      VocabList.German[i] = std::string_view(Cp(sides[i].second));
    }
    // Read as a header, this text would be swallowed instead of returning as a remark.
    Remark1 = "#columns:Französisch"_cp;
    Remark2 = std::string_view(Cp("Lektion: 3; Thema \"Reise\""));
    CurrentLanguage = 2;
    const std::string exported = ExportWordList(format, "Wortfalke 4.0");
    ClearVocabList();
    ImportWordList(exported, 0, "x");
    EXPECT_EQ(ListEntries(), sides) << exported;
    EXPECT_EQ(CurrentLanguage, 2);
    EXPECT_EQ(Remark1.view(), "#columns:Französisch"_cp);
    EXPECT_EQ(Utf8(Remark2), "Lektion: 3; Thema \"Reise\"");
    EXPECT_EQ(KeptCreditLine.view(), "Wortfalke 4.0");
  }
  // A credit line that does not name the program is not taken over.
  ImportWordList("#wfalk-kennung:Irgendwer\nEnglisch;Deutsch\na;b\n", 0, "x");
  // The last round above left "Wortfalke 4.0" here, so this also shows that an import drops the
  // previous credit line.
  EXPECT_TRUE(KeptCreditLine.empty());
}

}  // namespace
