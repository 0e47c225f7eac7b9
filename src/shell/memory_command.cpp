// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/memory_command.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "memory/memory.h"
#include "memory/report.h"
#include "platform/files.h"
#include "platform/std_streams.h"
#include "screen/file_error.h"
#include "shell/batch_commands.h"
#include "shell/settings.h"
#include "vocab/editor.h"
#include "vocab/file_select.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

// Reports what is remembered of lessons, or writes a new lesson from the weakest entries of one.
// ReadCall checks the words, then RunCall resolves the names, reads the settings, enters the
// lesson directory and chooses between the report and WriteNewLesson. Names are made absolute
// before the directory changes, because they are meant from where the command was started. The new
// lesson is built in the global vocabulary list and remarks, which SaveVocabFileAs then writes
// out.
constexpr int kDefaultNewLessonSize = 10;
constexpr std::size_t kRemarkWidth = 58;  // what the editor's remark field holds

constexpr std::string_view kUsage =
    "Aufruf: wfalk --lernstand [LEKTION ...]\n"
    "        wfalk --lernstand LEKTION --neue-lektion ZIEL.WFK [--anzahl N] [--ersetzen]\n";

void Say(std::string_view utf8) { WriteStandardError("wfalk: " + std::string(utf8) + "\n"); }

// Returns the exit code for a wrong call, so that a caller can report and leave in one statement.
int UsageError(std::string_view what) {
  Say(what);
  WriteStandardError(std::string(kUsage));
  return 2;
}

struct MemoryCall {
  std::vector<std::string> lessons;
  std::string target;  // --neue-lektion
  int count = kDefaultNewLessonSize;
  bool replace = false;
};

// A name as the user gave it, made absolute against the directory the command was started in;
// a name without an extension gets ".WFK" unless a file of that very name exists.
std::string Absolute(const std::string& start, std::string name) {
  if (name.empty() || name[0] != '/') name = start + "/" + name;
  std::size_t slash = name.rfind('/');
  Str found;
  // The search for a dot starts at the last slash, so a dot in a directory name does not pass for
  // an extension: "/a.b/kap1" becomes "/a.b/kap1.WFK" unless a file "kap1" exists there.
  if (name.find('.', slash) == std::string::npos && LookupFile(name, found) != 0) name += ".WFK";
  return name;
}

// Fills c from the words; on false, error holds the message and c may be half filled.
bool ReadCall(std::span<const std::string_view> args, MemoryCall& c, std::string& error) {
  bool target = false, count = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    std::string_view a = args[k];
    if (a == "--neue-lektion" || a == "--anzahl") {
      if (k + 1 == args.size()) {
        error = std::string(a) + " braucht einen Wert.";
        return false;
      }
      // The next word is taken as the value whatever it looks like, even when it starts with "--".
      std::string_view v = args[++k];
      if (a == "--anzahl") {
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), c.count);
        // The number must fill the whole word: "12x" stops before its end and is refused, as are 0
        // and -3.
        if (ec != std::errc() || end != v.data() + v.size() || c.count < 1 || c.count > kMaxVocabEntries) {
          error = "--anzahl braucht eine Zahl von 1 bis 501.";
          return false;
        }
        count = true;
      } else {
        c.target = std::string(v);
        target = true;
      }
    } else if (a == "--ersetzen") {
      c.replace = true;
    } else if (a.starts_with("--")) {
      error = "Unbekannte Angabe " + std::string(a) + ".";
      return false;
    } else {
      c.lessons.emplace_back(a);
    }
  }
  // The local flag count is needed because c.count holds the default of 10 and cannot show whether
  // --anzahl was given.
  if ((count || c.replace) && !target) {
    error = "--anzahl und --ersetzen gehören zu --neue-lektion.";
    return false;
  }
  if (target && c.lessons.size() != 1) {
    error = "--neue-lektion braucht genau eine Lektion.";
    return false;
  }
  return true;
}

// Every lesson of the current directory (the lesson folder), by name.
std::vector<std::string> LessonsHere() {
  std::vector<std::string> names;
  FileSearch search;
  Text<12> found;
  for (int code = FindFirstFile(search, "*.WFK", found); code == 0; code = FindNextFile(search, found))
    names.emplace_back(found.view());
  EndFileSearch(search);
  std::sort(names.begin(), names.end());
  // The names found are bare, so the current directory is put before them. This has to run after
  // EnterLessonDirectory, or it would list the wrong folder.
  Str dir;
  GetCurrentDir(dir);
  for (std::string& n : names) n = std::string(dir.view()) + "/" + n;
  return names;
}

// Takes code page 437, one byte per character, so the cut at 58 cannot split a character as it
// could in UTF-8.
Str RemarkText(std::string_view cp437) { return Str(cp437.substr(0, std::min(cp437.size(), kRemarkWidth))); }

int WriteNewLesson(const std::string& source, const MemoryCall& c) {
  std::string target = c.target;
  std::size_t slash = target.rfind('/');
  std::string dir = target.substr(0, slash + 1), base = target.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return UsageError("Das Ziel braucht einen Dateinamen.");
  // Absolute leaves a name without an extension alone when such a file exists; here it gets ".WFK"
  // all the same, so the old file "liste" is not the target, but "liste.WFK" is.
  if (base.find('.') == std::string::npos) base += ".WFK";
  Str actual;
  // The target is checked before the list is loaded, so a refusal leaves the vocabulary list
  // untouched.
  if (LookupFile(dir + base, actual) == 0 && !c.replace) {
    Say(dir + base + " gibt es schon; --ersetzen ersetzt es (die alte Fassung bleibt als .BAK).");
    return 2;
  }
  int n = WeakestEntriesFirst(source, c.count);
  // Below zero the source is no vocabulary file, zero means it has no entries. From here on n is
  // at least 1 and 0 to n - 1 is a valid range.
  if (n <= 0) {
    Say(n < 0 ? source + " ist keine Wortfalke-Vokabeldatei." : source + " hat keine Vokabeln; nichts geschrieben.");
    return 2;
  }
  std::string_view from = std::string_view(source).substr(source.rfind('/') + 1);
  Str name;
  AppendUtf8AsCp437(from, name);
  Remark1 = RemarkText(("Die schwächsten Vokabeln aus "_cp + name).view());
  DateTime now = TheHost->Now();
  char when[40];
  std::snprintf(when, sizeof when, "%02d.%02d.%04d um %02d:%02d Uhr", now.day, now.month, now.year, now.hour,
                now.minute);
  Remark2 = RemarkText(("zusammengestellt am "_cp + Str(when)).view());
  KeptCreditLine.clear();
  SortVocabList(0, n - 1);
  // The file is saved under its bare name, so its directory is entered first. The closing slash is
  // dropped, "/a/b/" becoming "/a/b", but the root "/" stays as it is.
  if (!dir.empty() && ChangeDir(dir.size() == 1 ? dir : dir.substr(0, dir.size() - 1)) != 0) {
    Say(dir + ": " + Utf8OfCp437(FileErrorText(kDosPathNotFound)));
    return 2;
  }
  if (int failed = SaveVocabFileAs(base)) {
    Say(base + ": " + Utf8OfCp437(FileErrorText(failed)));
    return 2;
  }
  return WriteCommandOutput(std::to_string(n) + " Vokabel(n) nach " + dir + base + " geschrieben.\n");
}

int RunCall(const MemoryCall& given) {
  MemoryCall c = given;
  Str cwd;
  GetCurrentDir(cwd);
  std::string start(cwd.view());
  // Must come before EnterLessonDirectory, which changes the current directory.
  for (std::string& lesson : c.lessons) lesson = Absolute(start, lesson);
  if (!c.target.empty()) c.target = Absolute(start, c.target);
  // The settings file: the lesson folder and whether anything is remembered at all.
  StartSettings s;
  DefaultSettings(s);
  std::string err;
  ReadSettings(s, SettingsFilePath(), err);
  int code = EnterLessonDirectory(s, err);
  WriteStandardError(err);
  if (code != 0) return code;
  UseMemorySettings(s);
  if (MemoryDirectory.empty()) {
    Say("Es wird kein Lernstand geführt (lernstand = aus in der Einstellungsdatei).");
    return 2;
  }
  if (c.lessons.empty()) c.lessons = LessonsHere();

  std::vector<std::string> real;
  int status = 0;
  Str folder;
  GetCurrentDir(folder);
  for (std::size_t k = 0; k < c.lessons.size(); ++k) {
    const std::string& lesson = c.lessons[k];
    Str path;
    // A name not found where the command was started is looked for in the lesson folder.
    bool relative = k < given.lessons.size() && !given.lessons[k].starts_with('/');
    // The second try goes to names the user gave without a leading slash. The bound on k matters
    // when LessonsHere filled the list and given.lessons is empty.
    if (RealFilePath(lesson, path) != 0 &&
        (!relative || RealFilePath(Absolute(std::string(folder.view()), given.lessons[k]), path) != 0)) {
      Say((given.lessons.empty() ? lesson : given.lessons[k]) + ": Datei nicht gefunden.");
      status = 2;
      continue;
    }
    real.emplace_back(path.view());
  }
  // If the one source lesson was not found, the message is already out and the exit code is 2.
  if (!c.target.empty()) return real.size() == 1 ? WriteNewLesson(real[0], c) : 2;

  std::string report, errors;
  for (const std::string& lesson : real) {
    std::string one = LessonMemoryReport(lesson, MemoryNow(), errors);
    if (one.empty()) continue;
    if (!report.empty()) report += "\n";
    report += one;
  }
  WriteStandardError(errors);
  if (!errors.empty()) status = 2;
  // Only an empty folder gets this text; names that were not found have been reported one by one.
  if (real.empty() && c.lessons.empty()) report = "Keine Lektionen (*.WFK) im Lektionsverzeichnis.\n";
  int written = WriteCommandOutput(report);
  // An earlier failure outranks the result of writing: with one lesson missing, the others are
  // still reported but the exit code is 2.
  return status != 0 ? status : written;
}

}  // namespace

int RunMemoryCommand(std::span<const std::string_view> args) {
  MemoryCall c;
  std::string error;
  if (!ReadCall(args, c, error)) return UsageError(error);
  return RunCall(c);
}
