// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/host.h"

#include <string>
#include <vector>

// Holds the shared screen, the host pointer and a copy of the program's arguments, without
// argv[0].
ScreenState Screen;
Host* TheHost = nullptr;

namespace {
std::vector<std::string> g_params;
}

int ParamCount() { return static_cast<int>(g_params.size()); }

Str ParamStr(int index) {
  // Index 0 gives an empty string, not the program's name.
  if (index < 1 || index > ParamCount()) return Str();
  return Str(std::string_view(g_params[static_cast<std::size_t>(index - 1)]));
}

void SetProgramParams(int argc, const char* const* argv) {
  g_params.clear();
  for (int i = 1; i < argc; ++i) g_params.emplace_back(argv[i]);
}
