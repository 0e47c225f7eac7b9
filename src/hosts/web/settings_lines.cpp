// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build's settings-file parser: the lines of key = value the settings reader hands in
// (it has already dropped leading blanks and comments after a value), with [section] lines and
// comment lines starting with # or ;. Same answers as the system's INI parser for such files.
#include <ini.h>

#include <cstring>
#include <string>

namespace {

std::string Trimmed(std::string s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

extern "C" int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user) {
  char buffer[512];
  std::string section;
  int line = 0, first_error = 0;
  while (reader(buffer, static_cast<int>(sizeof buffer), stream) != nullptr) {
    ++line;
    std::string text = Trimmed(buffer);
    if (line == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text = Trimmed(text.substr(3));
    if (text.empty() || text[0] == '#' || text[0] == ';') continue;
    if (text[0] == '[') {
      std::size_t close = text.find(']');
      if (close == std::string::npos) {
        if (first_error == 0) first_error = line;
        continue;
      }
      section = text.substr(1, close - 1);
      continue;
    }
    std::size_t eq = text.find_first_of("=:");
    if (eq == std::string::npos) {
      if (first_error == 0) first_error = line;
      continue;
    }
    std::string name = Trimmed(text.substr(0, eq)), value = Trimmed(text.substr(eq + 1));
    if (handler(user, section.c_str(), name.c_str(), value.c_str()) == 0 && first_error == 0) first_error = line;
  }
  return first_error;
}
