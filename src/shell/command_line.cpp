// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's words in one table. Messages go to the standard streams before any screen
// exists and carry paths as the system gives them, so they are UTF-8 text, not code page 437.
#include "shell/command_line.h"

#include "pc/host.h"
#include "platform/paper.h"
#include "platform/std_streams.h"
#include "printing/printing.h"
#include "screen/screen.h"
#include "shell/batch_commands.h"
#include "shell/memory_command.h"
#include "shell/shell.h"
#include "vocab/file_select.h"

namespace {

// --help wins over --version, and both over --einstellungen, wherever they stand.
int Rank(StartRequest r) {
  // Requests without a rank of their own count 0, so any of the three named here replaces them.
  return r == StartRequest::Help ? 3 : r == StartRequest::Version ? 2 : r == StartRequest::ShowSettings ? 1 : 0;
}

void Ask(CommandLine& c, StartRequest r) {
  // Only a strictly higher rank replaces the request, which makes the order of the words
  // irrelevant: "--version --help" and "--help --version" both end as Help.
  if (Rank(r) > Rank(c.request)) c.request = r;
}

// clang-format off
const CommandRow kCommandRows[] = {
    {"[Druckerdatei]", {}, Takes::Parameter,
     [](CommandLine& c, std::string_view v) { c.printer = v; c.printerGiven = true; }, nullptr, "", "",
     "Druckerdatei: wohin die Ausdrucke gehen. PRN (die Vorgabe) ist der erste\n"
     "  Drucker: /dev/usb/lp0 oder /dev/lp0, sonst die Standard-Warteschlange\n"
     "  von CUPS. Jeder andere Name ist eine Datei; ein Name auf .pdf\n"
     "  (z.B. datei.pdf) bekommt den Ausdruck als PDF.\n"},
    {"[Schriftart]", {}, Takes::Parameter,
     [](CommandLine& c, std::string_view v) { c.font = v; c.fontGiven = true; }, nullptr, "", "",
     "Schriftart: die Nummer einer Druckerschrift (0, 1, 2 ...) oder NO\n"
     "  (NLQ-Schrift aus).\n"},
    {"--fenster", {"--window"}, Takes::Nothing,
     [](CommandLine& c, std::string_view) { c.window = true; }, nullptr, "", "",
     "  --fenster, --window         im eigenen Fenster statt im Terminal\n"},
    {"--4:3", {}, Takes::Nothing,
     [](CommandLine& c, std::string_view) { c.aspect43 = true; }, nullptr, "", "",
     "  --4:3                       das Fenster im Seitenverhältnis 4:3\n"},
    {"--lektionen", {}, Takes::Value,
     [](CommandLine& c, std::string_view v) { c.lessons = v; c.lessonsGiven = true; }, nullptr,
     "--lektionen braucht ein Verzeichnis (wfalk --lektionen VERZEICHNIS).", "",
     "  --lektionen VERZEICHNIS     mit den Lektionen in VERZEICHNIS arbeiten\n"},
    {"--einstellungen", {}, Takes::Nothing,
     [](CommandLine& c, std::string_view) { Ask(c, StartRequest::ShowSettings); }, nullptr, "", "",
     "  --einstellungen             die geltenden Einstellungen und ihre Herkunft\n"},
    {"--pdf", {}, Takes::Rest, nullptr, RunPdfCommand, "",
     "         wfalk --pdf EINGABE AUSGABE.pdf [--ersetzen]\n",
     "  --pdf EINGABE AUSGABE.pdf   eine Druckdatei (was eine Datei als Drucker\n"
     "                              bekam) als PDF setzen;\n"
     "    --ersetzen                auch eine Lektion oder EINGABE selbst ersetzen\n"},
    {"--import", {}, Takes::Rest, nullptr, RunImportCommand, "",
     "         wfalk --import QUELLE ZIEL.WFK [--sprache englisch|französisch]\n"
     "                                         [--ersetzen]\n",
     "  --import QUELLE ZIEL.WFK    eine Wortliste (TSV, CSV, Anki-Export) als\n"
     "                              Lektion speichern;\n"
     "    --sprache englisch|französisch  die Sprache der Lektion\n"
     "    --ersetzen                eine vorhandene ZIEL.WFK ersetzen\n"},
    {"--export", {}, Takes::Rest, nullptr, RunExportCommand, "",
     "         wfalk --export LEKTION.WFK [ZIEL] [--format tsv|csv] [--ersetzen]\n",
     "  --export LEKTION.WFK [ZIEL] eine Lektion als Wortliste ausgeben, ohne\n"
     "                              ZIEL auf die Standardausgabe;\n"
     "    --format tsv|csv          als TSV (die Vorgabe) oder CSV\n"
     "    --ersetzen                ein vorhandenes ZIEL ersetzen\n"},
    {"--lernstand", {}, Takes::Rest, nullptr, RunMemoryCommand, "",
     "         wfalk --lernstand [LEKTION ...]\n"
     "         wfalk --lernstand LEKTION --neue-lektion ZIEL.WFK [--anzahl N]\n"
     "                                                  [--ersetzen]\n",
     "  --lernstand [LEKTION ...]   was Wortfalke sich gemerkt hat: die letzten\n"
     "                              Abfragen und die Vokabeln, die schwächsten\n"
     "                              zuerst (ohne LEKTION: alle im Lektionsverzeichnis)\n"
     "    --neue-lektion ZIEL.WFK   die schwächsten Vokabeln als neue Lektion\n"
     "    --anzahl N                wie viele (Vorgabe 10)\n"
     "    --ersetzen                eine vorhandene ZIEL.WFK ersetzen\n"},
    {"--version", {}, Takes::Nothing,
     [](CommandLine& c, std::string_view) { Ask(c, StartRequest::Version); }, nullptr, "", "",
     "  --version                   Version und Lizenz zeigen\n"},
    {"--help", {"-h"}, Takes::Nothing,
     [](CommandLine& c, std::string_view) { Ask(c, StartRequest::Help); }, nullptr, "", "",
     "  -h, --help                  diese Hilfe zeigen\n"},
    {"/?", {"/help", "/hilfe"}, Takes::Word,
     [](CommandLine& c, std::string_view) { c.helpScreen = true; }, nullptr, "", "",
     "  /?, /help, /hilfe           der Hilfebildschirm des Programms\n"},
};
// clang-format on

bool Names(const CommandRow& row, std::string_view word) {
  if (row.name == word) return true;
  // Empty aliases are skipped, because an empty argument would otherwise match a row through an
  // alias it does not have.
  for (std::string_view alias : row.aliases)
    if (!alias.empty() && alias == word) return true;
  return false;
}

// The option row a word names: itself, an alias, or NAME=VALUE for an option with a value.
const CommandRow* OptionRow(std::string_view word, std::string_view& value) {
  // Parameter rows are passed over because their names, such as "[Schriftart]", are labels for the
  // help and not words to type. Word rows are left to TakeParameter, since they count only as the
  // first parameter. The caller can therefore rely on getting a row that takes Nothing, Value or
  // Rest, or nullptr.
  for (const CommandRow& row : kCommandRows) {
    if (row.takes == Takes::Parameter || row.takes == Takes::Word) continue;
    if (Names(row, word)) return &row;
    // The name must be followed directly by "=": "--lektionen=/x" has a name of 11 characters, so
    // the value starts at position 12 and is "/x". Only rows with a value accept this form;
    // "--fenster=1" finds no row and is refused as unknown. After a match by name alone, value
    // stays untouched.
    if (row.takes == Takes::Value && word.starts_with(row.name) && word.substr(row.name.size()).starts_with('=')) {
      value = word.substr(row.name.size() + 1);
      return &row;
    }
  }
  return nullptr;
}

// A positional parameter: a word of its own as the first, otherwise the parameter row of its
// place; a parameter beyond the rows is ignored, as the program always did.
void TakeParameter(CommandLine& c, std::string_view word) {
  // The place is counted over all positional words, including those beyond the last parameter row,
  // and options between them do not shift it.
  int place = c.parameters++;
  if (place == 0)
    for (const CommandRow& row : kCommandRows)
      if (row.takes == Takes::Word && Names(row, word)) return row.set(c, word);
  // k advances only on Parameter rows, so their order in the table fixes what each place means. In
  // "wfalk datei.pdf 2" place 0 sets the printer and place 1 the font; a third word matches no
  // row. Swapping the two rows would swap the meaning of the arguments.
  int k = 0;
  for (const CommandRow& row : kCommandRows)
    if (row.takes == Takes::Parameter && k++ == place) return row.set(c, word);
}

void Refuse(CommandLine& c, const std::string& why) {
  // Only the first mistake is kept, because later ones often just follow from it.
  if (c.error.empty()) c.error = "wfalk: " + why + "\n";
}

}  // namespace

std::span<const CommandRow> CommandRows() { return kCommandRows; }

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine c;
  bool optionsEnd = false;
  // Starts at 1, past the program's own name.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    std::string_view value;
    // After "--" no word is looked up as an option, so even a name that begins with dashes can be
    // given as a parameter.
    const CommandRow* row = optionsEnd ? nullptr : OptionRow(a, value);
    if (optionsEnd) {
      TakeParameter(c, a);
    } else if (a == "--") {
      optionsEnd = true;
    } else if (row != nullptr && row->takes == Takes::Rest) {
      // A batch command found later is refused but parsing goes on, so that a --help further along
      // can still win. In "wfalk --fenster --pdf a b" the words a and b are then taken as
      // parameters, which does no harm because the recorded error keeps the program from starting.
      if (i != 1) {
        Refuse(c, std::string(a) + " steht nur als Erstes im Aufruf (wfalk --help zeigt ihn).");
        continue;
      }
      c.batch = row;
      // All remaining words belong to the command unexamined, "--help" included; the command
      // checks them itself. Index 2 is the first word after its name.
      for (int k = 2; k < argc; ++k) c.rest.emplace_back(argv[k]);
      return c;
    } else if (row != nullptr && row->takes == Takes::Value) {
      // A word longer than the row's name can only be the "=" form, since the single row that
      // takes a value has no alias. "--lektionen=" therefore sets an empty value and does not
      // reach for the next word.
      if (a.size() > row->name.size()) {  // NAME=VALUE
        row->set(c, value);
      } else if (i + 1 < argc) {
        // The next word is consumed whatever it looks like, so "--lektionen --fenster" names a
        // directory "--fenster". Advancing i keeps that word from being parsed a second time.
        row->set(c, argv[++i]);
      } else {
        Refuse(c, std::string(row->missing));
      }
    } else if (row != nullptr) {
      // Only rows that take Nothing are left here, and each of those has a set function; the Rest
      // rows, whose set is nullptr, were dealt with above.
      row->set(c, "");
    } else if (a.starts_with("--")) {
      // Never a printer target: a mistyped option would otherwise start the program printing to it.
      Refuse(c, "Unbekannte Option " + std::string(a) + " (wfalk --help zeigt alle Optionen).");
    } else {
      // A word with a single dash that no row names, such as "-" or "-x", counts as a parameter.
      TakeParameter(c, a);
    }
  }
  // Help and Version are answered despite a mistake elsewhere in the call. ShowSettings is not:
  // "--foo --einstellungen" ends as WrongCall.
  if (!c.error.empty() && c.request != StartRequest::Help && c.request != StartRequest::Version)
    c.request = StartRequest::WrongCall;
  return c;
}

void ApplyCommandLine(StartSettings& s, const CommandLine& c) {
  // The Given flags are tested and not the texts, so a value given as empty still overrides the
  // settings file. A setting not given keeps both its value and its origin, which UseStartSettings
  // and the settings report go by.
  if (c.lessonsGiven) s.lessons = Setting{c.lessons, SettingOrigin::Option};
  if (c.printerGiven) s.printer = Setting{c.printer, SettingOrigin::Parameter};
  if (c.fontGiven) s.font = Setting{c.font, SettingOrigin::Parameter};
}

void UseStartSettings(const StartSettings& s, const CommandLine& c) {
  // Values other than the ones compared here fall back to a fixed side: the full intro, sound on,
  // the original texts, no answer key and colour printing. Nothing here reports an unknown word.
  OpeningMode = s.intro.value == "kurz" ? IntroMode::Short : s.intro.value == "aus" ? IntroMode::Off : IntroMode::Full;
  SoundOn = s.sound.value != "aus";
  SchoolTexts = s.comments.value == "schule";
  SetPaperChoice(s.paper.value);
  AnswerKeyWanted = s.answerKey.value == "an";
  BlackOnly = s.printColour.value == "schwarz";
  WindowRequested = c.window;
  WindowAspect43 = c.aspect43;
  HelpScreenRequested = c.helpScreen;
  UseMemorySettings(s);
  // A path in the file may start with ~; one typed on the command line the shell has expanded.
  SetPrinterSettings(s.printer.origin == SettingOrigin::File ? ExpandHome(s.printer.value) : s.printer.value,
                     s.font.value);
}

// WFALK_VERSION must expand to a string literal, because it is joined with its neighbours by
// literal concatenation.
std::string VersionLine() {
  return "Wortfalke (wfalk) " WFALK_VERSION
         " - freie Software unter der GNU General Public License, Version 3 oder später, "
         "ohne jede Gewährleistung.\n";
}

// The synopsis, parameter and option parts come from kCommandRows in table order, so a new row
// shows up in the help by itself.
std::string UsageText() {
  Str installed = InstalledSampleLessons();
  // If no installed sample directory is found, the first one in SampleLessonDirs is named, so the
  // copy command below always contains a path.
  std::string samples(installed.empty() ? SampleLessonDirs[0].view() : installed.view());
  std::string r;
  r += "Wortfalke " WFALK_VERSION " - Vokabeltrainer für Englisch und Französisch\n";
  r += "\n";
  r += "Aufruf:  wfalk [OPTIONEN] [Druckerdatei] [Schriftart]\n";
  // Most rows have an empty synopsis and add nothing here; the batch commands bring their complete
  // lines.
  for (const CommandRow& row : kCommandRows) r += row.synopsis;
  r += "\n";
  for (const CommandRow& row : kCommandRows)
    if (row.takes == Takes::Parameter) r += row.help;
  r += "\n";
  r += "Optionen:\n";
  // The positional parameters are left out because their help was already printed above the
  // heading.
  for (const CommandRow& row : kCommandRows)
    if (row.takes != Takes::Parameter) r += row.help;
  r += "\n";
  r += "Lektionen: die Dateien *.WFK im aktuellen Verzeichnis oder in dem von\n";
  r += "  --lektionen bzw. »lektionen«. Beispiel-Lektionen liegen in\n";
  r += "  " + samples + "; zum Ausprobieren:\n";
  r += "  mkdir -p ~/vokabeln && cp " + samples + "/*.WFK ~/vokabeln/\n";
  r += "\n";
  r += SettingsUsage();
  r += "\n";
  // This part is fixed text and not built from the table: a new batch command or a changed exit
  // code has to be entered here by hand, in step with PrepareStart.
  r += "Rückgabewerte:\n";
  r += "  0  ohne Maus beendet; nach --help, --version, --einstellungen;\n";
  r += "     --pdf, --import, --export, --lernstand erfolgreich\n";
  r += "  1  im Programm beendet, nach dem Hilfebildschirm von /?\n";
  r += "  2  falscher Aufruf, Lektionsverzeichnis fehlt oder ist nicht lesbar,\n";
  r += "     kein Fenster möglich, --pdf, --import, --export oder --lernstand\n";
  r += "     gescheitert\n";
  return r;
}

// Returns the exit code, or kStartProgram when the caller should go on and start the program. Text
// for the streams is collected in out and err and not written here, except that a batch command
// writes its own.
int PrepareStart(int argc, const char* const* argv, std::string& out, std::string& err) {
  CommandLine c = ParseCommandLine(argc, argv);
  // Batch commands run before any settings are read, so neither the settings file nor the lesson
  // directory affects them here.
  if (c.batch != nullptr) return RunUnattended(c.batch->run, c.rest);
  switch (c.request) {
    case StartRequest::WrongCall: err += c.error; return 2;
    case StartRequest::Help: out += UsageText(); return 0;
    case StartRequest::Version: out += VersionLine(); return 0;
    default: break;
  }
  StartSettings s;
  // The order sets the precedence: defaults first, then the settings file over them, then the
  // command line over both. Moving one of these calls would let a weaker source win.
  DefaultSettings(s);
  ReadSettings(s, SettingsFilePath(), err);
  ApplyCommandLine(s, c);
  // Answered before the lesson directory is entered, so the settings can be inspected even if that
  // directory is missing.
  if (c.request == StartRequest::ShowSettings) {
    out += SettingsReport(s);
    return 0;
  }
  // The globals in UseStartSettings are set only once the directory has been entered; a failure
  // leaves them untouched.
  if (int code = EnterLessonDirectory(s, err)) return code;
  UseStartSettings(s, c);
  return kStartProgram;
}

int StartFromCommandLine(int argc, const char* const* argv) {
  std::string out, err;
  int code = PrepareStart(argc, argv, out, err);
  // Written whatever the code is, since reading the settings may leave messages there although the
  // start goes on.
  WriteStandardError(err);
  // The output is attempted first in every case. A failure to write turns success into 2, so a
  // script notices lost output, while any other code is passed on as it is.
  if (!WriteStandardOutput(out) && code == 0) {
    WriteStandardError("wfalk: " + StandardOutputProblem() + "\n");
    code = 2;
  }
  return code;
}
