// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of a start. Their messages go to the standard streams before any screen exists
// and carry the paths as the system gives them, so they are UTF-8 text, not code page 437.
#include "shell/settings.h"

#include <string_view>

#include "platform/host.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "vocab/file_select.h"

// Works out how the program starts from built-in defaults, the settings file and the command line,
// each overriding the one before. PrepareStart parses the arguments, answers help, version and
// wrong calls at once, and otherwise fills a StartSettings from the three sources in that order.
// It then prints a report, or enters the lesson directory and lets UseSettings hand the values to
// the globals and program parameters. Messages are collected in strings, which
// StartFromCommandLine writes out at the end.
bool WindowRequested = false;
bool WindowAspect43 = false;

namespace {

// One key of the settings file and the values it allows (none listed: any text).
struct KeyRule {
  std::string_view key;
  // Pointer to the member of StartSettings this key fills, so that one table serves both the
  // defaults and the reading of the file.
  Setting StartSettings::*field;
  std::string_view defaultValue;
  std::vector<std::string_view> allowed;
};

// The keys and allowed values must be in lower case, because OnEntry lowers what it reads before
// comparing.
const std::vector<KeyRule>& KeyRules() {
  static const std::vector<KeyRule> rules = {
      {"lektionen", &StartSettings::lessons, "", {}},
      {"drucker", &StartSettings::printer, "", {}},
      {"schrift", &StartSettings::font, "", {}},
      {"vorspann", &StartSettings::intro, "voll", {"voll", "kurz", "aus"}},
      {"ton", &StartSettings::sound, "an", {"an", "aus"}},
      {"kommentare", &StartSettings::comments, "original", {"original", "schule"}},
  };
  return rules;
}

// Changes ASCII letters only, whatever the locale; the bytes of UTF-8 umlauts pass through
// unchanged.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string Quoted(std::string_view s) { return "»" + std::string(s) + "«"; }

// Carried through the untyped user pointer of ReadSettingsFile to OnEntry. It owns neither object,
// so both must outlive that call.
struct FileReading {
  StartSettings* settings;
  std::string* messages;
};

void Warn(const FileReading& r, int line, std::string_view text) {
  *r.messages += "wfalk: " + r.settings->file + ", Zeile " + std::to_string(line) + ": " + std::string(text) + "\n";
}

// Called for an entry of the settings file. A known key with an allowed value is stored; otherwise
// a warning is added and the settings stay as they were.
void OnEntry(void* user, int line, std::string_view section, std::string_view key, std::string_view value) {
  const auto& r = *static_cast<FileReading*>(user);
  std::string name = Lower(key);
  // A key "Ton" in section "druck" becomes "druck.ton", which matches no rule and is reported as
  // unknown.
  if (!section.empty()) name = std::string(section) + "." + name;  // keys stand outside sections
  for (const KeyRule& rule : KeyRules()) {
    if (rule.key != name) continue;
    Setting& s = r.settings->*rule.field;
    // Free text such as a path keeps its case. A value from a list is lowered, so "AUS" is stored
    // as the "aus" that UseSettings compares with.
    std::string v = rule.allowed.empty() ? std::string(value) : Lower(value);
    if (!rule.allowed.empty()) {
      bool ok = false;
      std::string list;
      for (std::string_view a : rule.allowed) {
        ok = ok || a == v;
        list += (list.empty() ? "" : ", ") + std::string(a);
      }
      if (!ok) {
        // Names the value that stays in force: after an accepted "ton = aus", a later "ton = laut"
        // is refused and "aus" remains.
        Warn(r, line,
             "Schlüssel " + Quoted(rule.key) + ": " + Quoted(value) + " ist kein gültiger Wert (erlaubt: " + list +
                 "); es gilt " + Quoted(s.value) + ".");
        return;
      }
    }
    // A key given twice is simply stored again, so the last accepted entry counts. The line number
    // is kept for SettingsReport and DirectoryProblem.
    s = Setting{v, SettingOrigin::File, line};
    return;
  }
  Warn(r, line, "unbekannter Schlüssel " + Quoted(name) + " wird übergangen.");
}

// The option text is used only for values from the command line, and the line number only for
// those from the file.
std::string OriginText(const Setting& s, std::string_view option) {
  switch (s.origin) {
    case SettingOrigin::Default: return "Vorgabe";
    case SettingOrigin::File: return "Einstellungsdatei, Zeile " + std::to_string(s.line);
    case SettingOrigin::Option: return "Befehlszeile, " + std::string(option);
    case SettingOrigin::Parameter: return "Befehlszeile, Parameter " + std::string(option);
  }
  return "";
}

// The lesson directory with ~ expanded; the current directory when none is set.
std::string LessonPath(const StartSettings& s) {
  return s.lessons.value.empty() ? CurrentDirectoryPath() : ExpandHome(s.lessons.value);
}

std::string DirectoryProblem(DirectoryState state, const std::string& path, const Setting& from) {
  // Only the file or --lektionen can set a lesson directory, so anything not from the file is put
  // down to the option.
  std::string where = from.origin == SettingOrigin::File
                          ? " (Schlüssel »lektionen« in Zeile " + std::to_string(from.line) + ")"
                          : " (Option --lektionen)";
  std::string text = "wfalk: Das Lektionsverzeichnis " + path;
  switch (state) {
    case DirectoryState::Missing: text += " gibt es nicht"; break;
    case DirectoryState::NotADirectory: text += " ist kein Verzeichnis"; break;
    case DirectoryState::Unreadable: text += " kann nicht gelesen werden"; break;
    case DirectoryState::Entered: break;
  }
  return text + where + ".\n";
}

// The global settings the program's layers read.
void UseSettings(const StartSettings& s, const CommandLine& c) {
  // OnEntry lets only the listed words through, so the last branch stands for "voll".
  OpeningMode = s.intro.value == "kurz" ? IntroMode::Short : s.intro.value == "aus" ? IntroMode::Off : IntroMode::Full;
  SoundOn = s.sound.value != "aus";
  SchoolTexts = s.comments.value == "schule";
  WindowRequested = c.window;
  WindowAspect43 = c.aspect43;

  // The printer target and font become parameters 1 and 2, as if typed; further ones stay.
  std::string printer = s.printer.origin == SettingOrigin::File ? ExpandHome(s.printer.value) : s.printer.value;
  // Positions matter here: a font without a printer still needs an empty parameter 1 before it.
  // With only "schrift = 2" in the file, count becomes 2 and the parameters are "wfalk", "" and
  // "2".
  std::size_t count = c.positional.size();
  if (count < 2 && !s.font.value.empty()) count = 2;
  if (count < 1 && !printer.empty()) count = 1;
  std::vector<std::string> params{"wfalk"};
  if (count >= 1) params.push_back(printer);
  if (count >= 2) params.push_back(s.font.value);
  // Starts at 2 because ApplyCommandLine has already moved the first two words into s.printer and
  // s.font.
  for (std::size_t i = 2; i < c.positional.size(); ++i) params.push_back(c.positional[i]);
  std::vector<const char*> argv;
  // The pointers are taken only once params is complete; a later push_back could move the strings
  // and leave them dangling.
  for (const std::string& p : params) argv.push_back(p.c_str());
  SetProgramParams(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

// Has to run before ReadSettings, which touches only the keys the file names.
void DefaultSettings(StartSettings& s) {
  for (const KeyRule& rule : KeyRules()) s.*rule.field = Setting{std::string(rule.defaultValue)};
  s.file.clear();
  s.fileState = SettingsFileState::Missing;
}

void ReadSettings(StartSettings& s, const std::string& path, std::string& messages) {
  // Set before reading, because Warn puts this name into its messages.
  s.file = path;
  FileReading reading{&s, &messages};
  int syntaxLine = 0;
  s.fileState = ReadSettingsFile(path, OnEntry, &reading, syntaxLine);
  // A missing file is no error and gives no message; the defaults simply stay.
  if (s.fileState == SettingsFileState::Unreadable)
    messages += "wfalk: Die Einstellungsdatei " + path + " kann nicht gelesen werden; es gelten die Vorgaben.\n";
  // There is a single line number to report, so at most one such warning appears, after those from
  // OnEntry. Zero means no malformed line.
  if (syntaxLine > 0) Warn(reading, syntaxLine, "keine Zeile der Form »schlüssel = wert«; sie wird übergangen.");
}

// Only sorts the words into a CommandLine; it reads no file and changes no global. argv[0] is
// skipped.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine c;
  bool optionsEnd = false;
  // --help wins over --version, and both over --einstellungen, wherever they stand.
  auto rank = [](StartRequest r) {
    return r == StartRequest::Help ? 3 : r == StartRequest::Version ? 2 : r == StartRequest::ShowSettings ? 1 : 0;
  };
  auto request = [&](StartRequest r) {
    // A request can only be raised, so "--help --version" and "--version --help" both end as Help.
    if (rank(r) > rank(c.request)) c.request = r;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Tested first, so that after "--" every word is a parameter, even one that looks like an
    // option or a second "--".
    if (optionsEnd) {
      c.positional.emplace_back(a);
    } else if (a == "--") {
      optionsEnd = true;
    } else if (a == "--help" || a == "-h") {
      request(StartRequest::Help);
    } else if (a == "--version") {
      request(StartRequest::Version);
    } else if (a == "--einstellungen") {
      request(StartRequest::ShowSettings);
    } else if (a == "--fenster" || a == "--window") {
      c.window = true;
    } else if (a == "--4:3") {
      c.aspect43 = true;
    } else if (a == "--lektionen" || a.starts_with("--lektionen=")) {
      if (a == "--lektionen") {
        if (i + 1 >= argc) {
          c.error = "wfalk: --lektionen braucht ein Verzeichnis (wfalk --lektionen VERZEICHNIS).\n";
          // Parsing goes on after the error, so that --help or --version can still take over.
          continue;
        }
        // Takes the next word as it stands and skips it in the loop, even when it begins with
        // "--".
        c.lessons = argv[++i];
      } else {
        // 12 is the length of "--lektionen=".
        c.lessons = std::string(a.substr(12));
      }
      c.lessonsGiven = true;
    } else {
      // Every other word is a parameter, as the command line always took it.
      c.positional.emplace_back(a);
    }
  }
  // Decided after the loop, when all requests are known. Help and Version win over the error,
  // while ShowSettings gives way to it.
  if (!c.error.empty() && c.request != StartRequest::Help && c.request != StartRequest::Version)
    c.request = StartRequest::WrongCall;
  return c;
}

// Must follow ReadSettings, so that the command line replaces what the file set.
void ApplyCommandLine(StartSettings& s, const CommandLine& c) {
  // Asks for the flag, not for a non-empty value: "--lektionen=" overrides the file with an empty
  // text, which means the current directory.
  if (c.lessonsGiven) s.lessons = Setting{c.lessons, SettingOrigin::Option};
  // One parameter changes the printer only; the font then keeps its value from the file or the
  // default.
  if (c.positional.size() >= 1) s.printer = Setting{c.positional[0], SettingOrigin::Parameter};
  if (c.positional.size() >= 2) s.font = Setting{c.positional[1], SettingOrigin::Parameter};
}

std::string SettingsReport(const StartSettings& s) {
  std::string state = s.fileState == SettingsFileState::Read      ? "gelesen"
                      : s.fileState == SettingsFileState::Missing ? "nicht vorhanden"
                                                                  : "nicht lesbar";
  std::string r = "Einstellungsdatei: " + s.file + " (" + state + ")\n";
  auto line = [&r](std::string_view key, const std::string& value, const std::string& origin) {
    std::string left = std::string(key);
    // One more than the longest key, "kommentare" with 10 letters, so the equals signs line up.
    left.resize(11, ' ');
    r += left + "= " + value + "   (" + origin + ")\n";
  };
  // Shows the path after expansion, not the text as it was entered.
  std::string lessons = LessonPath(s);
  if (s.lessons.value.empty()) lessons += " (das aktuelle Verzeichnis)";
  line("lektionen", lessons, OriginText(s.lessons, "--lektionen"));
  // An empty value is shown by what it stands for; the setting itself stays empty.
  line("drucker", s.printer.value.empty() ? "PRN" : s.printer.value, OriginText(s.printer, "[Druckerdatei]"));
  line("schrift", s.font.value.empty() ? "(die Schrift des Druckers)" : s.font.value,
       OriginText(s.font, "[Schriftart]"));
  line("vorspann", s.intro.value, OriginText(s.intro, ""));
  line("ton", s.sound.value, OriginText(s.sound, ""));
  line("kommentare", s.comments.value, OriginText(s.comments, ""));
  return r;
}

// The literals around WFALK_VERSION are joined by the compiler, so the macro has to be a string
// literal.
std::string VersionLine() {
  return "Wortfalke (wfalk) " WFALK_VERSION
         " - freie Software unter der GNU General Public License, Version 3 oder später, "
         "ohne jede Gewährleistung.\n";
}

// Keys, options, defaults and return codes are written out by hand here, so a change in KeyRules,
// ParseCommandLine or PrepareStart needs its counterpart in this text.
std::string UsageText() {
  Str installed = InstalledSampleLessons();
  // Without an installed sample directory the first entry of SampleLessonDirs is named, so the
  // copy command below still has a path.
  std::string samples(installed.empty() ? SampleLessonDirs[0].view() : installed.view());
  std::string r;
  r += "Wortfalke " WFALK_VERSION " - Vokabeltrainer für Englisch und Französisch\n";
  r += "\n";
  r += "Aufruf:  wfalk [OPTIONEN] [Druckerdatei] [Schriftart]\n";
  r += "         wfalk --pdf EINGABE AUSGABE.pdf\n";
  r += "         wfalk --import QUELLE ZIEL.WFK [--sprache englisch|französisch]\n";
  r += "                                         [--ersetzen]\n";
  r += "         wfalk --export LEKTION.WFK [ZIEL] [--format tsv|csv]\n";
  r += "\n";
  r += "Druckerdatei: wohin die Ausdrucke gehen. PRN (die Vorgabe) ist der erste\n";
  r += "  Drucker: /dev/usb/lp0 oder /dev/lp0, sonst die Standard-Warteschlange\n";
  r += "  von CUPS. Jeder andere Name ist eine Datei; ein Name auf .pdf\n";
  r += "  (z.B. datei.pdf) bekommt den Ausdruck als PDF.\n";
  r += "Schriftart: die Nummer einer Druckerschrift (0, 1, 2 ...) oder NO\n";
  r += "  (NLQ-Schrift aus).\n";
  r += "\n";
  r += "Optionen:\n";
  r += "  --fenster, --window         im eigenen Fenster statt im Terminal\n";
  r += "  --4:3                       das Fenster im Seitenverhältnis 4:3\n";
  r += "  --lektionen VERZEICHNIS     mit den Lektionen in VERZEICHNIS arbeiten\n";
  r += "  --einstellungen             die geltenden Einstellungen und ihre Herkunft\n";
  r += "  --pdf EINGABE AUSGABE.pdf   eine Druckdatei (was eine Datei als Drucker\n";
  r += "                              bekam) als PDF setzen\n";
  r += "  --import QUELLE ZIEL.WFK    eine Wortliste (TSV, CSV, Anki-Export) als\n";
  r += "                              Lektion speichern;\n";
  r += "    --sprache englisch|französisch  die Sprache der Lektion\n";
  r += "    --ersetzen                eine vorhandene ZIEL.WFK ersetzen\n";
  r += "  --export LEKTION.WFK [ZIEL] eine Lektion als Wortliste ausgeben, ohne\n";
  r += "                              ZIEL auf die Standardausgabe;\n";
  r += "    --format tsv|csv          als TSV (die Vorgabe) oder CSV\n";
  r += "  --version                   Version und Lizenz zeigen\n";
  r += "  -h, --help                  diese Hilfe zeigen\n";
  r += "  /?, /help, /hilfe           der Hilfebildschirm des Programms\n";
  r += "\n";
  r += "Lektionen: die Dateien *.WFK im aktuellen Verzeichnis oder in dem von\n";
  r += "  --lektionen bzw. »lektionen«. Beispiel-Lektionen liegen in\n";
  r += "  " + samples + "; zum Ausprobieren:\n";
  r += "  mkdir -p ~/vokabeln && cp " + samples + "/*.WFK ~/vokabeln/\n";
  r += "\n";
  r += "Einstellungen: " + SettingsFilePath() + "\n";
  r += "  ($XDG_CONFIG_HOME/wortfalke/wfalk.conf, sonst ~/.config/wortfalke/wfalk.conf)\n";
  r += "  Zeilen »schlüssel = wert«, # leitet Kommentare ein:\n";
  r += "  lektionen = VERZEICHNIS   drucker = DRUCKERDATEI   schrift = SCHRIFTART\n";
  r += "  vorspann = voll|kurz|aus  ton = an|aus   kommentare = original|schule\n";
  r += "  Optionen gehen der Datei vor, Druckerdatei und Schriftart beiden.\n";
  r += "\n";
  r += "Rückgabewerte:\n";
  r += "  0  ohne Maus beendet; nach --help, --version, --einstellungen;\n";
  r += "     --pdf, --import, --export erfolgreich\n";
  r += "  1  im Programm beendet, nach dem Hilfebildschirm von /?\n";
  r += "  2  falscher Aufruf, Lektionsverzeichnis fehlt oder ist nicht lesbar,\n";
  r += "     kein Fenster möglich, --pdf, --import oder --export gescheitert\n";
  return r;
}

// Returns kStartProgram when the program is to run, otherwise the exit code: 0 after an answered
// request, 2 after a failure. Texts are only appended to out and err, never printed here.
int PrepareStart(int argc, const char* const* argv, std::string& out, std::string& err) {
  CommandLine c = ParseCommandLine(argc, argv);
  // Answered before the settings file is opened, so a faulty file cannot get in the way of help or
  // version.
  switch (c.request) {
    case StartRequest::WrongCall: err += c.error; return 2;
    case StartRequest::Help: out += UsageText(); return 0;
    case StartRequest::Version: out += VersionLine(); return 0;
    default: break;
  }
  StartSettings s;
  DefaultSettings(s);
  ReadSettings(s, SettingsFilePath(), err);
  ApplyCommandLine(s, c);
  // Comes before the directory is entered, so the report also works when the lesson directory does
  // not exist.
  if (c.request == StartRequest::ShowSettings) {
    out += SettingsReport(s);
    return 0;
  }
  if (!s.lessons.value.empty()) {
    std::string path = ExpandHome(s.lessons.value);
    // On success the lesson directory is the current one from here on, so later relative names are
    // looked up there.
    DirectoryState state = EnterDirectory(path);
    if (state != DirectoryState::Entered) {
      err += DirectoryProblem(state, path, s.lessons);
      return 2;
    }
  }
  // The globals change only now, so a report or a failed start leaves them untouched.
  UseSettings(s, c);
  return kStartProgram;
}

int StartFromCommandLine(int argc, const char* const* argv) {
  std::string out, err;
  int code = PrepareStart(argc, argv, out, err);
  // Warnings go out first, so in a terminal they stand above the report or help text.
  WriteStandardError(err);
  WriteStandardOutput(out);
  return code;
}
