// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual printer over any bytes (the converter reads whatever file it is given): every run
// stays on the sheet, in page and line order, and no run is empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pc/escp_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  escp::PrintedPages laid = escp::LayOutPrintout(std::string_view(reinterpret_cast<const char*>(data), size));
  int page = 0, line = 0;
  for (const auto& run : laid.runs) {
    if (run.text.empty() || run.column < 0 || run.column + static_cast<int>(run.text.size()) > escp::kColumns)
      std::abort();
    if (run.line < 0 || run.line >= escp::kLinesPerPage || run.page < 0 || run.page >= laid.pages) std::abort();
    if (run.page < page || (run.page == page && run.line < line)) std::abort();
    page = run.page;
    line = run.line;
  }
  if ((laid.pages == 0) != laid.runs.empty()) std::abort();
  return 0;
}
