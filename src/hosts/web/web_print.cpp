// SPDX-License-Identifier: GPL-3.0-or-later
#include "hosts/web/web_print.h"

#include "pc/escp_layout.h"
#include "pc/text.h"

namespace {

// Indexed by the numeric value of a style's colour, so the order here must match that enumeration.
constexpr std::string_view kColourNames[] = {"black", "magenta", "cyan", "violet", "yellow", "red", "green"};

void AppendEscaped(std::string& out, std::string_view cp437) {
  for (char ch : cp437) {
    switch (ch) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: {
        auto b = static_cast<std::uint8_t>(ch);
        // Control characters print nothing; on paper they take no column either.
        if (b < 32 || b == 127) {
          out += ' ';
          break;
        }
        char buf[4];
        // Cp437ToUtf8 returns the number of bytes it wrote, and only that many are appended, since
        // buf is not read as a terminated string.
        out.append(buf, static_cast<std::size_t>(Cp437ToUtf8(b, buf)));
      }
    }
  }
}

std::string Classes(const escp::Style& s) {
  std::string c = "c-" + std::string(kColourNames[static_cast<int>(s.colour)]);
  if (s.bold) c += " b";
  if (s.underline) c += " u";
  if (s.double_height) c += " dh";
  if (s.letter_quality) c += " lq";
  return c;
}

}  // namespace

// One index, next, walks the runs across all sheets and never goes back, so the runs must come
// ordered by page and line; one that came late would be skipped. Lines without runs still get
// their empty div, which keeps the line count of each sheet constant.
std::string PrintoutHtml(std::string_view printer_bytes) {
  escp::PrintedPages pages = escp::LayOutPrintout(printer_bytes);
  std::string out;
  std::size_t next = 0;
  for (int page = 0; page < pages.pages; ++page) {
    out += "<section class=\"sheet\">";
    for (int line = 0; line < escp::kLinesPerPage; ++line) {
      out += "<div class=\"line\">";
      // A run the sheet has no line for (beyond its last) is dropped, as the paper would end there.
      while (next < pages.runs.size() &&
             (pages.runs[next].page < page || (pages.runs[next].page == page && pages.runs[next].line < line)))
        ++next;
      int column = 0;
      while (next < pages.runs.size() && pages.runs[next].page == page && pages.runs[next].line == line) {
        const escp::PrintedRun& run = pages.runs[next++];
        // Gaps become spaces: after a run at column 0 with 5 characters, one at column 12 gets 7.
        if (run.column > column) out.append(static_cast<std::size_t>(run.column - column), ' ');
        out += "<span class=\"" + Classes(run.style) + "\">";
        AppendEscaped(out, run.text);
        out += "</span>";
        // Counted from the code page 437 text, one byte per character; the escaped UTF-8 can be
        // longer, as "&" becomes five bytes.
        column = run.column + static_cast<int>(run.text.size());
      }
      out += "</div>";
    }
    out += "</section>";
  }
  return out;
}
