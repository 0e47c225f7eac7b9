// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

// Moves whole files in binary mode, so line ends and control bytes reach a test unchanged, and
// breaks what was written into lines or directory listings. The functions share no state; each
// opens what it needs and closes it on return.
std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    // A text of a, CR LF, b gives "a" and "b<no line end>"; a text that ends in CR LF adds no
    // empty last line.
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(at) + "<no line end>");
      break;
    }
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::vector<std::string> ScratchFilesIn(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  // With ec passed, a directory that cannot be opened gives an empty list instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(".WFALK-", 0) == 0 || name == "WFALK.$$$" || name == "WFALK.$$B") found.push_back(name);
  }
  return found;
}

std::vector<std::filesystem::path> SampleLessons() {
  std::vector<std::filesystem::path> found;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(WFALK_SOURCE_DIR) / "lessons"))
    if (e.is_regular_file() && e.path().extension() == ".WFK") found.push_back(e.path());
  // Directory iteration has no defined order.
  std::sort(found.begin(), found.end());
  return found;
}
