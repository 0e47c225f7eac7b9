/*
 * Reads and changes the working directory of the process; failures come back as an empty text or a
 * DOS-style code.
 */
#include "platform/directory.h"

#include <unistd.h>

#include <cerrno>
#include <string>

Str CurrentDirectory() {
  char buf[4096];
  if (getcwd(buf, sizeof buf) == nullptr) return Str();
  return Str(std::string_view(buf));
}

int ChangeDirectory(std::string_view path) {
  std::string p(path);
  if (chdir(p.c_str()) == 0) return 0;
  return errno == ENOENT || errno == ENOTDIR ? 3 : errno == EACCES ? 5 : 999;
}
