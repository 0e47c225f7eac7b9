// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/batch_commands.h"

#include <string>

#include "hosts/batch/batch_host.h"
#include "platform/files.h"
#include "platform/pdf_output.h"
#include "platform/std_streams.h"
#include "screen/credits.h"
#include "screen/file_error.h"
#include "vocab/import_export.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

namespace {

// Carries out the commands that turn a printer file into a PDF, a word list into a lesson and a
// lesson into a word list, with no screen involved. RunUnattended sets up the host and the
// file-error handler and then calls one Run...Command, which sorts its words with ReadBatchArgs,
// reads its source, checks the target and only then writes. Messages go to standard error behind
// "wfalk: ", so standard output carries nothing but results. File errors met on the way reach the
// handler as a bare code, so import and export put the file's name into g_subject before the steps
// that can raise them.
void Say(std::string_view utf8) { WriteStandardError(std::string("wfalk: ") + std::string(utf8) + "\n"); }

// The file the steps that go through the file-error dialog work on, named with their failure.
std::string g_subject;

// Stands in for the file-error dialog while RunUnattended is active. It reaches the host through
// TheHost, so it may only be installed while that pointer is set. With g_subject empty the message
// is the error text alone, without a leading ": ". The text arrives in code page 437 and is
// converted, because the standard streams carry UTF-8.
void EndAfterFileError(int code) {
  Say((g_subject.empty() ? "" : g_subject + ": ") + Utf8OfCp437(FileErrorText(code)));
  TheHost->Exit(2);
}

constexpr std::string_view kWordListUsage =
    "Aufruf: wfalk --import QUELLE ZIEL.WFK [--sprache englisch|französisch] [--ersetzen]\n"
    "        wfalk --export LEKTION.WFK [ZIEL] [--format tsv|csv] [--ersetzen]";

// The result is the constant 2, so a command can say what is wrong and leave in one return
// statement. The usage goes out without the "wfalk: " prefix because its lines are already laid
// out to stand on their own.
int UsageError(std::string_view what, std::string_view usage) {
  Say(what);
  WriteStandardError(std::string(usage) + "\n");
  return 2;
}

bool Exists(std::string_view path, Str& actual) { return LookupFile(path, actual) == 0; }

std::string_view KindText(EntryKind kind) {
  // Missing and Regular would fall into the default text too, but RefusedAsNoFile returns before
  // asking for them.
  switch (kind) {
    case EntryKind::Directory: return "ein Verzeichnis";
    case EntryKind::Pipe: return "eine benannte Pipe (FIFO)";
    case EntryKind::Device: return "ein Gerät";
    case EntryKind::Socket: return "ein Socket";
    default: return "keine gewöhnliche Datei";
  }
}

bool IsLessonName(std::string_view base) {
  // The length test has to come first: for a shorter name base.size() - 4 would wrap around and
  // substr would throw. A name that is just ".WFK" counts as a lesson.
  return base.size() >= 4 && SameIgnoringCase(base.substr(base.size() - 4), ".WFK");
}

// Said and false when name is there and is no regular file: what stands there is never replaced,
// a pipe never opened.
bool RefusedAsNoFile(std::string_view name, const SaveTarget& t) {
  // The result is true when the target was refused, so callers give up on true. Missing and
  // Regular are the two kinds a command may go on with.
  if (t.kind == EntryKind::Missing || t.kind == EntryKind::Regular) return false;
  Say(std::string(name) + " ist " + std::string(KindText(t.kind)) + "; dorthin wird nichts geschrieben.");
  return true;
}

// A target that cannot be written, as each command names it: prefix NAME (why), or NAME: why.
void SayNotWritten(std::string_view prefix, std::string_view name, int code) {
  std::string why = Utf8OfCp437(FileErrorText(code));
  Say(prefix.empty() ? std::string(name) + ": " + why : std::string(prefix) + std::string(name) + " (" + why + ")");
}

// How a command refuses what it must not write.
struct TargetRule {
  std::string_view taken;  // said after the name of any existing file without --ersetzen; "": replaced
  std::string_view prefix;  // said before the name of a target that cannot be written
};

// Where a command writes name. False (said) for anything but a regular file, for a lesson or the
// source itself without --ersetzen, and for any existing file without it when the rule says so.
// A lesson replaced keeps its old version as .BAK, as the editor's save does.
bool ChooseTarget(std::string_view name, const FileStamp& source, bool replace, const TargetRule& rule, SaveTarget& t,
                  Str& backup) {
  // The kind is looked at before the code, so that a directory or pipe is named as such even if
  // the lookup also returned an error.
  int code = FindSaveTarget(name, t);
  if (RefusedAsNoFile(name, t)) return false;
  if (code != 0) {
    SayNotWritten(rule.prefix, name, code);
    return false;
  }
  // With nothing there yet, nothing can be lost: no --ersetzen is needed and backup stays as the
  // caller passed it.
  if (!t.stamp.exists) return true;
  bool lesson = IsLessonName(t.base.view());
  // Device and inode are compared instead of names, so the source is recognised under another path
  // or through a hard link as well.
  bool self = source.exists && source.device == t.stamp.device && source.inode == t.stamp.inode;
  // A lesson or the source needs --ersetzen under every rule. Another existing file needs it only
  // if rule.taken has a text: --export passes one, while --pdf passes "" and so overwrites an old
  // PDF without asking.
  if (!replace && (self || lesson || !rule.taken.empty())) {
    std::string_view why = self     ? " ist die Quelle selbst; --ersetzen ersetzt sie."
                           : lesson ? " ist eine Lektion; --ersetzen ersetzt sie (die alte Fassung bleibt als .BAK)."
                                    : rule.taken;
    Say(std::string(name) + std::string(why));
    return false;
  }
  if (lesson) {
    std::string_view base = t.base.view();
    // The last four characters, the extension in whatever case, are cut off and replaced:
    // "tiere.wfk" gives "tiere.BAK" in the target's own directory. For other files backup is left
    // alone.
    backup = t.dir + base.substr(0, base.size() - 4) + ".BAK";
  }
  return true;
}

// kNoLanguage means the word was not recognised, which the import's take function turns into a
// refusal of the option.
Language LanguageArgument(std::string_view v) {
  Str lower;
  for (char c : v) lower += AsciiLower(c);
  for (std::string_view e : {"englisch", "english", "en"})
    if (lower == e) return kEnglish;
  for (std::string_view f : {"französisch", "franzoesisch", "franzosisch", "french", "fr", "français", "francais"})
    if (lower == f) return kFrench;
  return kNoLanguage;
}

// Returns 0, a file error code, or -1 for a source beyond kMaxWordListBytes. Callers must test for
// -1 before they look up an error text, since it is no file error. After a failure bytes may hold
// the part read so far.
int ReadWholeFile(std::string_view name, std::string& bytes) {
  FileHandle f;
  if (int code = OpenSourceForReading(f, name)) return code;
  char buf[8192];
  for (;;) {
    std::size_t n = 0;
    if (int code = ReadFileChunk(f, buf, sizeof buf, n)) {
      CloseFile(f);
      return code;
    }
    if (n == 0) break;
    bytes.append(buf, n);
    // Checked after each chunk, so memory use stops at most one buffer, 8192 bytes, past the
    // limit, however large the source is.
    if (bytes.size() > kMaxWordListBytes) {
      CloseFile(f);
      return -1;
    }
  }
  // The result of closing counts as well: a failure there makes the whole read fail.
  return CloseFile(f);
}

// The value of the option a command takes besides its names, kept for the command.
Language g_language = kNoLanguage;
// A global like g_language, because take is a plain function pointer and its lambda can capture
// nothing. Each command resets its own before parsing, or a value from an earlier run would
// remain.
ExportFormat g_format = ExportFormat::Tsv;

}  // namespace

int WriteCommandOutput(std::string_view utf8) {
  if (WriteStandardOutput(utf8)) return 0;
  Say(StandardOutputProblem());
  return 2;
}

bool ReadBatchArgs(std::span<const std::string_view> args, std::string_view option, bool (*take)(std::string_view),
                   std::string_view wrong_value, std::string_view usage, BatchArgs& out) {
  // The words may come in any order. The names stay views into the caller's words and must not
  // outlive them.
  for (std::size_t k = 0; k < args.size(); ++k) {
    if (!option.empty() && args[k] == option) {
      // The next word is the value whatever it looks like: "--format --ersetzen" hands
      // "--ersetzen" to take. The size test comes first, so take is not called without a word to
      // look at. A command passing "" as option never gets here, which is why it may pass nullptr
      // for take.
      if (k + 1 == args.size() || !take(args[k + 1])) {
        UsageError(wrong_value, usage);
        return false;
      }
      ++k;
    } else if (args[k] == "--ersetzen") {
      out.replace = true;
    } else if (args[k].substr(0, 2) == "--") {
      UsageError("Unbekannte Angabe " + std::string(args[k]) + ".", usage);
      return false;
    } else {
      out.names.push_back(args[k]);
    }
  }
  return true;
}

int RunUnattended(int (*command)(std::span<const std::string_view>), std::span<const std::string_view> args) {
  // The streams are guarded before anything else here can write to them or open a file.
  GuardStandardStreams();
  BatchHost host;
  // The host lives on this function's stack. TheHost is therefore cleared again before returning,
  // after the error handler that uses it has been taken out.
  TheHost = &host;
  g_subject.clear();
  UnscrambleCredits();
  SetCreditYear(host.Now().year);
  SetUnattendedFileError(EndAfterFileError);
  int code = command(args);
  SetUnattendedFileError(nullptr);
  TheHost = nullptr;
  return code;
}

int RunPdfCommand(std::span<const std::string_view> args) {
  constexpr std::string_view kUsage = "Aufruf: wfalk --pdf EINGABE AUSGABE.pdf [--ersetzen]";
  BatchArgs batch;
  if (!ReadBatchArgs(args, "", nullptr, "", kUsage, batch)) return 2;
  if (batch.names.size() != 2) {
    Say(kUsage);
    return 2;
  }
  std::string input(batch.names[0]), output(batch.names[1]);
  std::string bytes;
  FileStamp source;
  switch (ReadPrinterFile(input, bytes, source)) {
    case PrinterFileState::Missing: Say("Eingabedatei nicht gefunden: " + input); return 2;
    case PrinterFileState::Unreadable: Say("Eingabedatei nicht lesbar: " + input); return 2;
    case PrinterFileState::Read: break;
  }
  if (bytes.empty()) {
    Say("Eingabedatei ist leer: " + input);
    return 2;
  }
  // The part after the last slash: "druck/a.prn" gives "a.prn", and a name without a slash is kept
  // whole.
  std::string name = input.substr(input.rfind('/') == std::string::npos ? 0 : input.rfind('/') + 1);
  std::string title;
  // The title is the input's name; bytes that are not code page 437 text stay out of it.
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127) title += c;
  SaveTarget target;
  Str backup;
  constexpr std::string_view kNotWritten = "Ausgabedatei nicht schreibbar: ";
  // Settled before the PDF is rendered, so a refused target costs no work. The stamp taken while
  // reading lets the check notice an output that is the input itself.
  if (!ChooseTarget(output, source, batch.replace, {"", kNotWritten}, target, backup)) return 2;
  std::string pdf;
  if (!RenderPdf(escp::LayOutPrintout(bytes), title, pdf)) {
    Say(std::string(kNotWritten) + output);
    return 2;
  }
  if (int code = SaveBytesAs(target, pdf, backup)) {
    SayNotWritten(kNotWritten, output, code);
    return 2;
  }
  return 0;
}

int RunImportCommand(std::span<const std::string_view> args) {
  g_language = kNoLanguage;
  auto take = [](std::string_view v) { return (g_language = LanguageArgument(v)) != kNoLanguage; };
  BatchArgs batch;
  if (!ReadBatchArgs(args, "--sprache", take, "--sprache braucht englisch oder französisch.", kWordListUsage, batch))
    return 2;
  const std::vector<std::string_view>& names = batch.names;
  if (names.size() != 2) return UsageError("--import braucht eine Quelle und ein Ziel.", kWordListUsage);
  // The target gets less room because ".WFK" may be appended below: 250 + 4 = 254 bytes, still
  // within the 255 allowed for the source.
  if (names[0].size() > 255 || names[1].size() > 250) return UsageError("Der Dateiname ist zu lang.", kWordListUsage);

  std::string bytes;
  g_subject = names[0];
  int code = ReadWholeFile(names[0], bytes);
  if (code == -1) {
    Say("Die Quelle ist größer als 16 MB und damit keine Wortliste.");
    return 2;
  }
  if (code != 0) {
    Say(std::string(names[0]) + ": " + Utf8OfCp437(ImportSourceErrorText(code)));
    return 2;
  }
  // Besides the count, the import leaves its notes, the language and the encoding in globals that
  // the steps below read. The notes are said before the count is judged, so they also explain an
  // empty result.
  int count = ImportWordList(bytes, g_language, names[0]);
  for (int k = 0; k < ImportNoteCount; ++k) {
    std::string where = ImportNotes[k].line > 0 ? "Zeile " + std::to_string(ImportNotes[k].line) + ": " : "";
    Say(where + Utf8OfCp437(ImportNotes[k].text));
  }
  if (ImportNotesLeftOut > 0) Say("… und " + std::to_string(ImportNotesLeftOut) + " weitere Meldungen.");
  if (count == 0) {
    Say("Keine verwendbaren Vokabeln gefunden; nichts geschrieben.");
    return 2;
  }
  if (CurrentLanguage == kNoLanguage) {
    Say("Die Sprache der Liste ist unbekannt: gib --sprache englisch oder --sprache französisch an "
        "(oder eine Kopfzeile wie \"Englisch;Deutsch\").");
    return 2;
  }

  // The target: its directory becomes the current one, where the save works as always.
  std::string target(names[1]);
  std::size_t slash = target.rfind('/');
  // The slash stays with dir, so dir + base always gives the target back: "a/b" splits into "a/"
  // and "b", and a plain "b" leaves dir empty.
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = target.substr(dir.size());
  if (base.empty() || base == "." || base == "..")
    return UsageError("Das Ziel braucht einen Dateinamen.", kWordListUsage);
  // A name with a dot anywhere keeps its form: "tiere" becomes "tiere.WFK", "tiere.neu" stays.
  if (base.find('.') == std::string::npos) base += ".WFK";
  SaveTarget existing;
  // These lookups take the path as typed and must run before ChangeDir, after which a relative dir
  // would point somewhere else.
  FindSaveTarget(dir + base, existing);
  if (RefusedAsNoFile(dir + base, existing)) return 2;
  Str actual;
  if (Exists(dir + base, actual) && !batch.replace) {
    Say(dir + base + " gibt es schon; --ersetzen ersetzt es (die alte Fassung bleibt als .BAK).");
    return 2;
  }
  // The trailing slash is cut off, "a/b/" to "a/b", except for "/" alone, which would otherwise
  // become empty.
  if (!dir.empty() && ChangeDir(dir.size() == 1 ? dir : dir.substr(0, dir.size() - 1)) != 0) {
    Say(dir + ": " + Utf8OfCp437(FileErrorText(kDosPathNotFound)));
    return 2;
  }
  CurrentFileEncoding = ImportedEncoding;
  // From here on a file error concerns the target, no longer the source.
  g_subject = dir + base;
  if (int failed = SaveVocabFileAs(base)) {
    Say(std::string(base) + ": " + Utf8OfCp437(FileErrorText(failed)));
    return 2;
  }
  // The name written, with the extension the target got.
  return WriteCommandOutput(std::to_string(count) + " Vokabel(n) nach " + dir + base + " geschrieben.\n");
}

int RunExportCommand(std::span<const std::string_view> args) {
  g_format = ExportFormat::Tsv;
  auto take = [](std::string_view v) {
    if (v != "tsv" && v != "csv") return false;
    g_format = v == "csv" ? ExportFormat::Csv : ExportFormat::Tsv;
    return true;
  };
  BatchArgs batch;
  if (!ReadBatchArgs(args, "--format", take, "--format braucht tsv oder csv.", kWordListUsage, batch)) return 2;
  const std::vector<std::string_view>& names = batch.names;
  if (names.empty() || names.size() > 2)
    return UsageError("--export braucht eine Lektion und höchstens ein Ziel.", kWordListUsage);
  if (names[0].size() > 255 || (names.size() == 2 && names[1].size() > 255))
    return UsageError("Der Dateiname ist zu lang.", kWordListUsage);
  g_subject = names[0];
  // An alias given stands for one file from the first look on.
  Str found;
  // If the lookup fails the typed name is kept, and the existence test below reports it.
  const std::string sourceOnDisk(LookupFile(names[0], found) == 0 ? found.view() : names[0]);
  if (!FileExists(sourceOnDisk)) {
    Say(std::string(names[0]) + ": " + Utf8OfCp437(FileErrorText(kDosFileNotFound)));
    return 2;
  }
  if (!IsVocabFile(sourceOnDisk)) {
    Say(std::string(names[0]) + " ist keine Wortfalke-Vokabeldatei.");
    return 2;
  }
  LoadVocabFile(sourceOnDisk);
  Str notices[kMaxLoadNotices];
  // Load notices go to standard error, so they cannot end up inside a word list written to
  // standard output.
  for (int k = 0, n = LoadNotices(notices); k < n; ++k) Say(Utf8OfCp437(notices[k]));
  Str credit;
  // Both reads fill credit, so it ends up with the lesson's second line. Each attempt opens a
  // fresh reader and so starts at the first line again. The reader is closed even after a failed
  // read, whose code then takes precedence over that of closing.
  RetryLoop([&] {
    LessonReader lesson;
    if (int code = OpenLesson(lesson, sourceOnDisk)) return code;
    bool got = false;
    int code = ReadLessonLine(lesson, credit, got);
    if (code == 0) code = ReadLessonLine(lesson, credit, got);
    int closed = CloseLesson(lesson);
    return code != 0 ? code : closed;
  });
  std::string out = ExportWordList(g_format, credit);
  // This returns before any target is examined, so --ersetzen has no effect on standard output.
  if (names.size() == 1 || names[1] == "-") return WriteCommandOutput(out);
  FileStamp source;
  // The stamp is needed only for a file target, where ChooseTarget compares it to detect an export
  // onto its own source.
  RetryLoop([&] {
    FileHandle f;
    if (int code = OpenFileForReading(f, sourceOnDisk)) return code;
    int code = StampOfOpenFile(f, source);
    int closed = CloseFile(f);
    return code != 0 ? code : closed;
  });
  SaveTarget target;
  Str backup;
  if (!ChooseTarget(names[1], source, batch.replace, {" gibt es schon; --ersetzen überschreibt es.", ""}, target,
                    backup))
    return 2;
  if (int code = SaveBytesAs(target, out, backup)) {
    SayNotWritten("", names[1], code);
    return 2;
  }
  return 0;
}
