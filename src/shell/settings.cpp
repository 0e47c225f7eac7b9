// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of a start. Their messages go to the standard streams before any screen exists
// and carry the paths as the system gives them, so they are UTF-8 text, not code page 437.
#include "shell/settings.h"

#include <algorithm>
#include <string_view>

#include "memory/memory.h"
#include "platform/files.h"
#include "platform/paper.h"
#include "vocab/file_select.h"

// Holds the settings of a start: defaults first, then the settings file over them, with the origin
// of a value kept for the report. One table, KeyRules, gives the key, field, default and allowed
// values, and both DefaultSettings and OnEntry work from it. ReadSettings hands OnEntry to the
// file reader as a callback and collects warnings as text instead of printing them.
// UseMemorySettings and EnterLessonDirectory then carry the values into the program's globals and
// the current directory.
bool WindowRequested = false;
bool WindowAspect43 = false;

namespace {

// One key of the settings file and the values it allows (none listed: any text).
struct KeyRule {
  std::string_view key;
  // A pointer to the member, so that one loop can set or fill the field of whatever key is in
  // hand.
  Setting StartSettings::*field;
  std::string_view defaultValue;
  std::vector<std::string_view> allowed;
};

// Built on the first call and shared after that. Keys and allowed values must be in lower case
// here, because OnEntry lowers what it reads before comparing. A new key also needs its own line
// in SettingsReport and SettingsUsage, which do not use this table.
const std::vector<KeyRule>& KeyRules() {
  static const std::vector<KeyRule> rules = {
      {"lektionen", &StartSettings::lessons, "", {}},
      {"drucker", &StartSettings::printer, "", {}},
      {"schrift", &StartSettings::font, "", {}},
      {"vorspann", &StartSettings::intro, "voll", {"voll", "kurz", "aus"}},
      {"ton", &StartSettings::sound, "an", {"an", "aus"}},
      {"kommentare", &StartSettings::comments, "original", {"original", "schule"}},
      {"lernstand", &StartSettings::memory, "an", {"an", "aus"}},
      {"reihenfolge", &StartSettings::order, "zufall", {"zufall", "faellig"}},
      {"testblatt", &StartSettings::testSheet, "zufall", {"zufall", "schwierige"}},
      {"letzte", &StartSettings::lastLesson, "aus", {"aus", "an"}},
      {"papier", &StartSettings::paper, "", {}},
      {"loesungsblatt", &StartSettings::answerKey, "aus", {"an", "aus"}},
      {"druckfarbe", &StartSettings::printColour, "farbig", {"farbig", "schwarz"}},
  };
  return rules;
}

// Changes A to Z alone; the bytes of UTF-8 letters such as Ä pass through as they are.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string Quoted(std::string_view s) { return "»" + std::string(s) + "«"; }

// What OnEntry needs besides the entry itself, passed through the reader as its untyped user
// pointer.
struct FileReading {
  StartSettings* settings;
  std::string* messages;
  int warnings = 0;
};

// A file of junk would otherwise repeat itself on standard error line by line: the first few
// lines are named, the rest counted; whatever the file holds reaches the terminal only escaped.
constexpr int kWarnedLines = 5;

void Warn(FileReading& r, int line, std::string_view text) {
  // Counts before it compares, so lines past the fifth are still counted though not named. With 8
  // faulty lines, 5 are named and ReadSettings reports the other 3.
  if (++r.warnings > kWarnedLines) return;
  *r.messages +=
      ShownSafely("wfalk: " + r.settings->file + ", Zeile " + std::to_string(line) + ": " + std::string(text)) + "\n";
}

void OnEntry(void* user, int line, std::string_view section, std::string_view key, std::string_view value) {
  auto& r = *static_cast<FileReading*>(user);
  std::string name = Lower(key);
  // No key in the table has a dot, so "ton" inside a section "x" becomes "x.ton", matches nothing
  // and ends in the warning for unknown keys.
  if (!section.empty()) name = std::string(section) + "." + name;  // keys stand outside sections
  for (const KeyRule& rule : KeyRules()) {
    if (rule.key != name) continue;
    Setting& s = r.settings->*rule.field;
    // Keys with a fixed choice ignore case, so "AUS" is stored as "aus" and later comparisons can
    // be exact. Free text such as a path keeps its case.
    std::string v = rule.allowed.empty() ? std::string(value) : Lower(value);
    if (!rule.allowed.empty()) {
      bool ok = false;
      std::string list;
      for (std::string_view a : rule.allowed) {
        ok = ok || a == v;
        list += (list.empty() ? "" : ", ") + std::string(a);
      }
      if (!ok) {
        // The setting is left alone, so the value named in the warning is the one in force: the
        // default, or what an earlier line set.
        Warn(r, line,
             "Schlüssel " + Quoted(rule.key) + ": " + Quoted(value) + " ist kein gültiger Wert (erlaubt: " + list +
                 "); es gilt " + Quoted(s.value) + ".");
        return;
      }
    }
    PaperSize size;
    // An empty value passes without a lookup; it stands for the paper of the printer or system.
    if (rule.field == &StartSettings::paper && !v.empty() && !PaperByName(v, size)) {
      Warn(r, line,
           "Schlüssel »papier«: " + Quoted(value) + " ist kein bekanntes Papierformat (z.B. a4, letter); es gilt " +
               (s.value.empty() ? std::string("das Papier des Druckers oder Systems.") : Quoted(s.value) + "."));
      return;
    }
    // When a key appears twice, the later line wins and its number is the one reported.
    s = Setting{v, SettingOrigin::File, line};
    return;
  }
  Warn(r, line, "unbekannter Schlüssel " + Quoted(name) + " wird übergangen.");
}

// The option's name is used for values from the command line alone, which is why keys without an
// option pass "".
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
  if (!s.lessons.value.empty()) return ExpandHome(s.lessons.value);
  Str dir;
  return GetCurrentDir(dir) == 0 ? std::string(dir.view()) : std::string(".");
}

// Builds the message for a lesson directory that could not be entered. It names the line of the
// file or the option, so the user knows where to correct the path.
std::string DirectoryProblem(DirectoryState state, const std::string& path, const Setting& from) {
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

}  // namespace

// Has to run before ReadSettings, which touches only the fields whose keys the file holds.
void DefaultSettings(StartSettings& s) {
  for (const KeyRule& rule : KeyRules()) s.*rule.field = Setting{std::string(rule.defaultValue)};
  s.file.clear();
  s.fileState = SettingsFileState::Missing;
}

// Reads the file over the values already in s and appends the messages. A missing file is normal
// and says nothing; a file that cannot be read is reported, and the start goes on with what s
// holds.
void ReadSettings(StartSettings& s, const std::string& path, std::string& messages) {
  s.file = path;
  FileReading reading{&s, &messages};
  int syntaxLine = 0;
  s.fileState = ReadSettingsFile(path, OnEntry, &reading, syntaxLine);
  std::string why;
  switch (s.fileState) {
    case SettingsFileState::Unreadable: why = "kann nicht gelesen werden"; break;
    case SettingsFileState::NotAFile: why = "ist keine gewöhnliche Datei"; break;
    case SettingsFileState::TooLarge: why = "ist größer als 64 KB"; break;
    case SettingsFileState::Read:
    case SettingsFileState::Missing: break;
  }
  if (!why.empty())
    messages += ShownSafely("wfalk: Die Einstellungsdatei " + path + " " + why + "; es gelten die Vorgaben.") + "\n";
  // Goes through Warn like a bad key, after the entries, and so counts toward the same limit of
  // five.
  if (syntaxLine > 0) Warn(reading, syntaxLine, "keine Zeile der Form »schlüssel = wert«; sie wird übergangen.");
  if (reading.warnings > kWarnedLines)
    messages += ShownSafely("wfalk: " + path + ": " + std::to_string(reading.warnings - kWarnedLines) +
                            " weitere fehlerhafte Zeilen, nicht einzeln genannt.") +
                "\n";
}

std::string SettingsReport(const StartSettings& s) {
  std::string state = s.fileState == SettingsFileState::Read       ? "gelesen"
                      : s.fileState == SettingsFileState::Missing  ? "nicht vorhanden"
                      : s.fileState == SettingsFileState::NotAFile ? "keine gewöhnliche Datei, nicht gelesen"
                      : s.fileState == SettingsFileState::TooLarge ? "größer als 64 KB, nicht gelesen"
                                                                   : "nicht lesbar";
  std::string r = ShownSafely("Einstellungsdatei: " + s.file + " (" + state + ")") + "\n";
  // Pads the key to 11 columns, or to one more than its length if it is longer: "ton" is filled up
  // to 11, "loesungsblatt" with 13 letters to 14, so a blank always stands before the "=".
  auto line = [&r](std::string_view key, const std::string& value, const std::string& origin) {
    std::string left = std::string(key);
    left.resize(std::max<std::size_t>(11, key.size() + 1), ' ');
    r += ShownSafely(left + "= " + value + "   (" + origin + ")") + "\n";
  };
  // Shows the directory that will be used, with ~ expanded, not the text from the file.
  std::string lessons = LessonPath(s);
  if (s.lessons.value.empty()) lessons += " (das aktuelle Verzeichnis)";
  line("lektionen", lessons, OriginText(s.lessons, "--lektionen"));
  line("drucker", s.printer.value.empty() ? "PRN" : s.printer.value, OriginText(s.printer, "[Druckerdatei]"));
  line("schrift", s.font.value.empty() ? "(die Schrift des Druckers)" : s.font.value,
       OriginText(s.font, "[Schriftart]"));
  line("vorspann", s.intro.value, OriginText(s.intro, ""));
  line("ton", s.sound.value, OriginText(s.sound, ""));
  line("kommentare", s.comments.value, OriginText(s.comments, ""));
  line("lernstand", s.memory.value, OriginText(s.memory, ""));
  line("reihenfolge", s.order.value, OriginText(s.order, ""));
  line("testblatt", s.testSheet.value, OriginText(s.testSheet, ""));
  line("letzte", s.lastLesson.value, OriginText(s.lastLesson, ""));
  line("papier", s.paper.value.empty() ? "(das Papier des Druckers oder Systems)" : s.paper.value,
       OriginText(s.paper, ""));
  line("loesungsblatt", s.answerKey.value, OriginText(s.answerKey, ""));
  line("druckfarbe", s.printColour.value, OriginText(s.printColour, ""));
  return r;
}

std::string SettingsUsage() {
  std::string r;
  r += "Einstellungen: " + SettingsFilePath() + "\n";
  r += "  ($XDG_CONFIG_HOME/wortfalke/wfalk.conf, sonst ~/.config/wortfalke/wfalk.conf)\n";
  r += "  Zeilen »schlüssel = wert«, # leitet Kommentare ein:\n";
  r += "  lektionen = VERZEICHNIS   drucker = DRUCKERDATEI   schrift = SCHRIFTART\n";
  r += "  vorspann = voll|kurz|aus  ton = an|aus   kommentare = original|schule\n";
  r += "  lernstand = an|aus   reihenfolge = zufall|faellig   letzte = aus|an\n";
  r += "  testblatt = zufall|schwierige\n";
  r += "  papier = a4|letter|...    loesungsblatt = an|aus   druckfarbe = farbig|schwarz\n";
  r += "  Optionen gehen der Datei vor, Druckerdatei und Schriftart beiden.\n";
  return r;
}

void UseMemorySettings(const StartSettings& s) {
  // An empty directory is the sign that nothing is to be remembered; the memory command tests for
  // it and refuses to run.
  MemoryDirectory = s.memory.value == "aus" ? Str() : Str(std::string_view(StateDirectoryPath()));
  DueFirstOrder = s.order.value == "faellig";
  HardestTestSheet = s.testSheet.value == "schwierige";
  SuggestLastLesson = s.lastLesson.value == "an";
  // Both hooks are null unless the last lesson is to be suggested. They depend on the flag set
  // just above, so the order has to stay.
  LastLessonOfDirectory = SuggestLastLesson ? LastLessonHere : nullptr;
  NoteLessonChosen = SuggestLastLesson ? RememberLessonHere : nullptr;
}

// Returns 0 or the exit code 2, with the reason appended to err. Without a set directory the
// current one stays. On success relative paths mean something else than before, so names from the
// command line must be resolved first, as RunCall does.
int EnterLessonDirectory(const StartSettings& s, std::string& err) {
  if (s.lessons.value.empty()) return 0;
  std::string path = ExpandHome(s.lessons.value);
  DirectoryState state = EnterDirectory(path);
  if (state == DirectoryState::Entered) return 0;
  err += DirectoryProblem(state, path, s.lessons);
  return 2;
}
