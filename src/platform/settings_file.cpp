// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings_file.h"

#include <ini.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The file and the number of the line read last; the handler takes its line number from here.
struct LineReader {
  std::FILE* file = nullptr;
  int line = 0;
  SettingsEntryHandler handler = nullptr;
  void* user = nullptr;
};

// inih's reader, one whole line per call: the rest of a line longer than the buffer is skipped,
// so that the line numbers stay those of the file. Leading blanks are dropped, so that an
// indented line is an entry of its own and never the continuation of the one before.
char* ReadLine(char* buffer, int size, void* stream) {
  auto* r = static_cast<LineReader*>(stream);
  if (std::fgets(buffer, size, r->file) == nullptr) return nullptr;
  ++r->line;
  std::size_t n = std::strlen(buffer);
  if (n > 0 && buffer[n - 1] != '\n') {
    int c;
    while ((c = std::fgetc(r->file)) != EOF && c != '\n') {
    }
  }
  std::size_t blanks = std::strspn(buffer, " \t");
  if (blanks > 0) std::memmove(buffer, buffer + blanks, n - blanks + 1);
  // A # after a blank starts a comment behind a value, too.
  for (char* c = buffer; *c != '\0'; ++c)
    if (*c == '#' && c > buffer && (c[-1] == ' ' || c[-1] == '\t')) {
      c[0] = '\n';
      c[1] = '\0';
      break;
    }
  return buffer;
}

int OnEntry(void* user, const char* section, const char* name, const char* value) {
  auto* r = static_cast<LineReader*>(user);
  r->handler(r->user, r->line, section, name, value);
  return 1;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

SettingsFileState ReadSettingsFile(const std::string& path, SettingsEntryHandler handler, void* user, int& syntaxLine) {
  syntaxLine = 0;
  LineReader reader;
  reader.file = std::fopen(path.c_str(), "r");
  if (reader.file == nullptr)
    return errno == ENOENT || errno == ENOTDIR ? SettingsFileState::Missing : SettingsFileState::Unreadable;
  if (IsDirectory(path)) {
    std::fclose(reader.file);
    return SettingsFileState::Unreadable;
  }
  reader.handler = handler;
  reader.user = user;
  int result = ini_parse_stream(ReadLine, &reader, OnEntry, &reader);
  bool failed = std::ferror(reader.file) != 0;
  std::fclose(reader.file);
  if (failed || result < 0) return SettingsFileState::Unreadable;
  syntaxLine = result;
  return SettingsFileState::Read;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "";
}

std::string SettingsFilePath() {
  // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base = xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : HomeDirectory() + "/.config";
  return base + "/wortfalke/wfalk.conf";
}

std::string StateDirectoryPath() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/wortfalke";
  std::string home = HomeDirectory();
  return home.empty() ? std::string() : home + "/.local/state/wortfalke";
}

std::string ExpandHome(std::string_view path) {
  if (path == "~" || path.starts_with("~/")) return HomeDirectory() + std::string(path.substr(1));
  return std::string(path);
}

std::string CurrentDirectoryPath() {
  char buf[4096];
  return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

DirectoryState EnterDirectory(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? DirectoryState::Missing : DirectoryState::Unreadable;
  if (!S_ISDIR(st.st_mode)) return DirectoryState::NotADirectory;
  if (access(path.c_str(), R_OK | X_OK) != 0 || chdir(path.c_str()) != 0) return DirectoryState::Unreadable;
  return DirectoryState::Entered;
}
