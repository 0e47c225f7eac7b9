// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering a full list printout (501 entries, the most a lesson holds) from printer bytes to PDF:
// the virtual printer's layout and the cairo pages. Target: under 200 ms. Run: build/wfalk_render_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/escp_layout.h"
#include "platform/pdf_output.h"

namespace {

// The byte stream the list printout sends to a rendered target: header, entries in the two
// coloured columns, a long side split over two lines now and then, a new sheet every 55 lines.
std::string ListPrintout() {
  std::string s = std::string(" \x1B@\x11\x1Bx\x01\x1B\x90", 9) + std::string(1, '\0') +
                  "\x1Bw\x01\x1B"
                  "E";
  s += std::string(36, ' ') + "\x1B-\x01Lektion 12\r\n\x1B-" + std::string(1, '\0') + "\r\n";
  s += std::string(34, ' ') + "\x1B-\x01Thema: Reisen\r\n\x1B-" + std::string(1, '\0');
  s += std::string(
      "\x1B-\0\x1Bw\0\x1B"
      "F\r\n\r\n\x1B@\x13\x11\x1Bx\x01",
      20);
  const std::string magenta = "\x1Br\x01", black = std::string("\x1Br\0", 3), cyan = "\x1Br\x02";
  int lines = 6;
  for (int i = 1; i <= 501; ++i) {
    std::string foreign =
        "le mot fran\x87"
        "ais num\x82ro " +
        std::to_string(i);
    std::string german =
        "die \x9A"
        "bersetzung mit \x84\x94\x81 " +
        std::to_string(i);
    s += magenta + std::string(39 - foreign.size(), ' ') + foreign + black + " - " + cyan + german + "\r\n";
    ++lines;
    if (i % 10 == 0) {  // a continuation line
      s += magenta + std::string(30, ' ') + "und mehr" + "   " + cyan + "noch mehr Text\r\n";
      ++lines;
    }
    if (lines > 60) {
      s += "\f";
      lines = 6;
    }
  }
  s += "\x13\x11\n";
  for (int i = 0; i < 17; ++i) s += "\r\n";
  return s;
}

}  // namespace

int main() {
  const std::string bytes = ListPrintout();
  std::vector<double> ms;
  std::string pdf;
  int pages = 0;
  for (int round = 0; round < 21; ++round) {
    auto start = std::chrono::steady_clock::now();
    escp::PrintedPages laid = escp::LayOutPrintout(bytes);
    if (!RenderPdf(laid, "Vokabelliste BENCH.WFK", pdf)) {
      std::fprintf(stderr, "rendering failed\n");
      return 2;
    }
    pages = laid.pages;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  double median = ms[ms.size() / 2];
  std::printf(
      "501-entry list: %d pages, %zu PDF bytes; render median %.1f ms, best %.1f ms, worst %.1f ms "
      "(target < 200 ms)\n",
      pages, pdf.size(), median, ms.front(), ms.back());
  return median < 200.0 ? 0 : 1;
}
