// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of the fuzz targets: a broken rule stops the run at once, so the fuzzer keeps the input.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/files.h"

inline void FuzzCheck(bool ok) {
  if (!ok) std::abort();
}

// A file the run wrote, read back; a file that cannot be read ends the run.
inline std::string FuzzReadFile(const std::string& name) {
  std::optional<std::string> bytes = ReadFileBytes(name);
  FuzzCheck(bytes.has_value());
  return *bytes;
}
