// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: one table of its words (name, what each takes, what it runs), read by the
// parser, by --help and by the dispatch to the batch commands. main only calls RunCommandLine.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/settings.h"

enum class StartRequest : std::uint8_t { Run, Help, Version, ShowSettings, WrongCall };

struct CommandRow;

// The command line taken apart: the request, the options and the positional parameters.
struct CommandLine {
  StartRequest request = StartRequest::Run;
  bool window = false;
  bool aspect43 = false;
  bool helpScreen = false;  // the program's own help screen (/?)
  bool lessonsGiven = false, printerGiven = false, fontGiven = false;
  std::string lessons, printer, font;
  int parameters = 0;  // positional parameters seen
  const CommandRow* batch = nullptr;  // the batch command the line starts with
  std::vector<std::string_view> rest;  // its words
  std::string error;  // why the call is wrong
};

// What a word of the command line takes after it.
enum class Takes : std::uint8_t {
  Nothing,  // a switch: --fenster
  Value,  // one value, the next word or the part after "=": --lektionen DIR, --lektionen=DIR
  Rest,  // every word after it: a command without a terminal, which stands first (--import)
  Parameter,  // a positional parameter, the rows filled in their order ([Druckerdatei])
  Word,  // itself, spelled exactly so, as the first parameter (/?)
};

// The words after a batch command's name; the result is the exit code.
using BatchCommand = int (*)(std::span<const std::string_view> args);

// One word the command line knows. Options, parameters and words set what they stand for in the
// CommandLine; a batch command runs on the host without a terminal instead of the program.
struct CommandRow {
  std::string_view name;
  std::array<std::string_view, 2> aliases;  // further spellings
  Takes takes;
  void (*set)(CommandLine& c, std::string_view value);  // all but Takes::Rest
  BatchCommand run;  // Takes::Rest
  std::string_view missing;  // Takes::Value: the message when the value is missing
  std::string_view synopsis;  // its "Aufruf:" lines in --help, "" for none
  std::string_view help;  // its lines in --help: under "Optionen:", parameters above them
};

std::span<const CommandRow> CommandRows();

CommandLine ParseCommandLine(int argc, const char* const* argv);
// The options over the file, the positional printer target and font over both.
void ApplyCommandLine(StartSettings& s, const CommandLine& c);
// The globals the program's layers read, from the settings and the command line.
void UseStartSettings(const StartSettings& s, const CommandLine& c);

std::string UsageText();  // what --help prints
std::string VersionLine();  // what --version prints

// Everything before a host starts: options, settings file, the lesson directory, the global
// settings and the positional parameters. Returns kStartProgram when the program is to run,
// otherwise the exit code; out and err receive what belongs on the standard streams. A batch
// command runs here to its end and writes to the standard streams itself.
inline constexpr int kStartProgram = -1;
int PrepareStart(int argc, const char* const* argv, std::string& out, std::string& err);
// PrepareStart with its output written to the standard streams.
int StartFromCommandLine(int argc, const char* const* argv);

// The whole program from its command line: a batch command, an answer (--help, --version,
// --einstellungen, a wrong call) or the program in the terminal or a window. The exit code.
int RunCommandLine(int argc, const char* const* argv);
