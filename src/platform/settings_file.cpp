// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings_file.h"

#include <fcntl.h>
#include <ini.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The file's bytes and the number of the line read last; the handler takes its line number from here.
struct LineReader {
  std::string_view rest;
  int line = 0;
  SettingsEntryHandler handler = nullptr;
  void* user = nullptr;
};

// inih's reader, one whole line per call: the rest of a line longer than the buffer is skipped,
// so that the line numbers stay those of the file. Leading blanks are dropped, so that an
// indented line is an entry of its own and never the continuation of the one before.
char* ReadLine(char* buffer, int size, void* stream) {
  auto* r = static_cast<LineReader*>(stream);
  if (r->rest.empty() || size < 2) return nullptr;
  ++r->line;
  std::size_t end = r->rest.find('\n');
  std::size_t whole = end == std::string_view::npos ? r->rest.size() : end + 1;
  // A zero byte ends the line for inih, as it did for the stream reader before.
  std::size_t n = std::min({whole, static_cast<std::size_t>(size - 1), r->rest.substr(0, whole).find('\0')});
  std::memcpy(buffer, r->rest.data(), n);
  buffer[n] = '\0';
  r->rest.remove_prefix(whole);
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

// Reads the whole of an open regular file, up to limit bytes; false on a read error or when the
// file holds more.
bool ReadBounded(int fd, std::size_t limit, std::string& bytes, bool& tooLarge) {
  bytes.resize(limit + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  tooLarge = got > limit;
  bytes.resize(tooLarge ? 0 : got);
  return !tooLarge;
}

}  // namespace

SettingsFileState ReadSettingsFile(const std::string& path, SettingsEntryHandler handler, void* user, int& syntaxLine) {
  syntaxLine = 0;
  // Without O_NONBLOCK a FIFO would hold the start until someone writes to it; only a regular file
  // is read at all, so neither a FIFO nor a device such as /dev/zero can hold or flood it.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? SettingsFileState::Missing : SettingsFileState::Unreadable;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    bool directory = S_ISDIR(st.st_mode);
    ::close(fd);
    return directory ? SettingsFileState::Unreadable : SettingsFileState::NotAFile;
  }
  std::string bytes;
  bool tooLarge = false;
  bool read = ReadBounded(fd, kSettingsFileLimit, bytes, tooLarge);
  ::close(fd);
  if (tooLarge) return SettingsFileState::TooLarge;
  if (!read) return SettingsFileState::Unreadable;
  return ParseSettingsText(bytes, handler, user, syntaxLine) ? SettingsFileState::Read : SettingsFileState::Unreadable;
}

bool ParseSettingsText(std::string_view bytes, SettingsEntryHandler handler, void* user, int& syntaxLine) {
  syntaxLine = 0;
  LineReader reader;
  reader.rest = bytes;
  reader.handler = handler;
  reader.user = user;
  int result = ini_parse_stream(ReadLine, &reader, OnEntry, &reader);
  if (result < 0) return false;
  syntaxLine = result;
  return true;
}

std::string ShownSafely(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) {
      out += '^';
      out += static_cast<char>(b ^ 0x40);  // ^@ to ^_, and ^? for DEL
      ++i;
      continue;
    }
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A whole UTF-8 character stays, unless it is a C1 control (U+0080 to U+009F); anything else
    // is shown byte by byte.
    std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    bool whole = len > 0 && i + len <= text.size();
    for (std::size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (whole && len == 3) {
      auto b1 = static_cast<unsigned char>(text[i + 1]);
      whole = !(b == 0xE0 && b1 < 0xA0) && !(b == 0xED && b1 >= 0xA0);  // overlong, surrogate
    }
    if (whole && len == 4) {
      auto b1 = static_cast<unsigned char>(text[i + 1]);
      whole = !(b == 0xF0 && b1 < 0x90) && !(b == 0xF4 && b1 >= 0x90);
    }
    if (whole && !(b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
      out.append(text.substr(i, len));
      i += len;
      continue;
    }
    std::size_t shown = whole ? len : 1;
    for (std::size_t k = 0; k < shown; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    i += shown;
  }
  return out;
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
