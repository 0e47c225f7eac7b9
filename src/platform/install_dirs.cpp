// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/install_dirs.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Follows the /proc link to the running binary, replaces its file name with a relative path to the
// data, and lets realpath and stat confirm a directory; each failed step returns an empty Str.
Str SampleLessonsNextToBinary() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return Str();
  // readlink adds no terminating zero, so n alone bounds the string.
  std::string path(exe, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return Str();
  path.resize(slash);
  path += "/../share/wfalk/lektionen";
  char real[PATH_MAX];
  if (realpath(path.c_str(), real) == nullptr) return Str();
  struct stat st {};
  std::string found(real);
  if (stat(real, &st) != 0 || !S_ISDIR(st.st_mode) || found.size() > Str().capacity()) return Str();
  return Str(found);
}
