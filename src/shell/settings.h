// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of a start: the settings file, the command-line options and the positional
// parameters, in this order of strength; and the option parser that main calls first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings_file.h"

// Set by --fenster or --window: the program is to run in a window of its own.
extern bool WindowRequested;
extern bool WindowAspect43;  // --4:3: the window keeps the 4:3 shape of a monitor

enum class SettingOrigin : std::uint8_t { Default, File, Option, Parameter };

struct Setting {
  std::string value;
  SettingOrigin origin = SettingOrigin::Default;
  int line = 0;  // the settings file's line the value stands on
};

struct StartSettings {
  Setting lessons;  // "" is the current directory
  Setting printer;  // "" is PRN
  Setting font;
  Setting intro;  // voll, kurz, aus
  Setting sound;  // an, aus
  Setting comments;  // original, schule
  std::string file;  // the settings file looked for
  SettingsFileState fileState = SettingsFileState::Missing;
};

enum class StartRequest : std::uint8_t { Run, Help, Version, ShowSettings, WrongCall };

// The command line taken apart: the request, the options and the positional parameters.
struct CommandLine {
  StartRequest request = StartRequest::Run;
  bool window = false;
  bool aspect43 = false;
  bool lessonsGiven = false;
  std::string lessons;
  std::vector<std::string> positional;  // the parameters without the options, in their order
  std::string error;  // why the call is wrong
};

void DefaultSettings(StartSettings& s);
// Reads the settings file at path into s. Every unknown key, bad value or line that is no entry
// adds one German line naming the file, the line and the key to messages; the value stays.
void ReadSettings(StartSettings& s, const std::string& path, std::string& messages);
CommandLine ParseCommandLine(int argc, const char* const* argv);
// The options over the file, the positional printer target and font over both.
void ApplyCommandLine(StartSettings& s, const CommandLine& c);

std::string SettingsReport(const StartSettings& s);  // what --einstellungen prints
std::string UsageText();  // what --help prints
std::string VersionLine();  // what --version prints

// Everything before a host starts: options, settings file, the lesson directory, the global
// settings and the positional parameters. Returns kStartProgram when the program is to run,
// otherwise the exit code; out and err receive what belongs on the standard streams.
inline constexpr int kStartProgram = -1;
int PrepareStart(int argc, const char* const* argv, std::string& out, std::string& err);
// PrepareStart with its output written to the standard streams.
int StartFromCommandLine(int argc, const char* const* argv);
