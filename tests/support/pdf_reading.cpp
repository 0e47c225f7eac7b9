// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pdf_reading.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <sstream>

namespace {

// Runs a command line and gives its standard output; ok is false unless it ended with status 0.
std::string Output(const std::string& command, bool& ok) {
  // What was read is returned even when the command fails, so callers must look at ok before using
  // it.
  std::string out;
  ok = false;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[65536];
  // Appends by length, not as a C string, because pdftoppm's image data may contain null bytes.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ok = ::pclose(p) == 0;
  return out;
}

// The document in a scratch file of its own, removed again when done.
class TempPdf {
 public:
  // mkstemp makes the file and so reserves the name; the bytes are then written through a stream.
  // If it fails, path_ stays empty, which tells ReadPdf to stop and the destructor to delete
  // nothing.
  explicit TempPdf(const std::string& bytes) {
    char name[] = "/tmp/wfalk-pdf-read-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd >= 0) {
      ::close(fd);
      path_ = name;
      std::ofstream(path_, std::ios::binary) << bytes;
    }
  }
  ~TempPdf() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The ampersand comes last, so that "&amp;lt;" ends as the text "&lt;" and is not taken for an
// escaped "<".
std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::string(from).size(), to);
  return s;
}

}  // namespace

// Parses pdftotext's listing line by line, as it puts each page and word element on a line of its
// own. If the tool fails, ok is false and no pages or words are filled in.
PdfReading ReadPdf(const std::string& pdf) {
  PdfReading r;
  TempPdf file(pdf);
  if (file.path().empty()) return r;
  std::string html = Output("/usr/bin/pdftotext -bbox '" + file.path() + "' - 2>/dev/null", r.ok);
  if (!r.ok) return r;
  // Static, so the patterns are compiled once and reused by later calls.
  static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex word(
      R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">([^<]*)</word>)re");
  std::istringstream lines(html);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, page)) {
      r.pages.push_back(PdfPageBox{std::stod(m[1]), std::stod(m[2])});
    } else if (std::regex_search(line, m, word) && !r.pages.empty()) {
      // A word belongs to the page opened last, counted from 0. Words before any page are skipped,
      // so every index is valid for the lookup in Closest.
      r.words.push_back(PdfWord{static_cast<int>(r.pages.size()) - 1, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                                std::stod(m[4]), Unescape(m[5])});
    }
  }
  return r;
}

std::string PdfReading::PageText(int page) const {
  // Words whose boxes share a baseline (within a point) form a line; lines from the top down.
  std::map<long, std::vector<const PdfWord*>> byLine;
  for (const PdfWord& w : words)
    if (w.page == page) byLine[std::lround(w.yMax)].push_back(&w);
  std::string text;
  for (auto& [y, ws] : byLine) {
    // Sorted by left edge, because the words' order in the listing need not run from left to
    // right.
    std::sort(ws.begin(), ws.end(), [](const PdfWord* a, const PdfWord* b) { return a->xMin < b->xMin; });
    for (std::size_t i = 0; i < ws.size(); ++i) text += (i > 0 ? " " : "") + ws[i]->text;
    text += "\n";
  }
  return text;
}

namespace {

// The smallest of one distance over every word.
template <class Distance>
double Closest(const PdfReading& r, Distance distance) {
  // Without any words this start value is returned, so the four margins are then huge rather than
  // 0.
  double d = std::numeric_limits<double>::max();
  for (const PdfWord& w : r.words) d = std::min(d, distance(w, r.pages[static_cast<std::size_t>(w.page)]));
  return d;
}

}  // namespace

double PdfReading::Left() const {
  return Closest(*this, [](const PdfWord& w, const PdfPageBox&) { return w.xMin; });
}
double PdfReading::Right() const {
  // Boxes are measured from the left edge, so the right margin is the page width less xMax: 595 -
  // 540 gives 55.
  return Closest(*this, [](const PdfWord& w, const PdfPageBox& p) { return p.width - w.xMax; });
}
double PdfReading::Top() const {
  return Closest(*this, [](const PdfWord& w, const PdfPageBox&) { return w.yMin; });
}
double PdfReading::Bottom() const {
  return Closest(*this, [](const PdfWord& w, const PdfPageBox& p) { return p.height - w.yMax; });
}

// Pages count from 0 here but from 1 in pdftoppm, hence the added 1. Any failure gives an empty
// PdfPixels.
PdfPixels RenderPdfPage(const std::string& pdf, int page, int dpi) {
  PdfPixels px;
  TempPdf file(pdf);
  bool ok = false;
  std::string n = std::to_string(page + 1);
  std::string ppm = Output(
      "/usr/bin/pdftoppm -r " + std::to_string(dpi) + " -f " + n + " -l " + n + " '" + file.path() + "' 2>/dev/null",
      ok);
  int maxval = 0, used = 0;
  // Only the three numbers count towards the result of sscanf; %n merely stores how many
  // characters were read.
  if (!ok || std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &px.width, &px.height, &maxval, &used) != 3) return PdfPixels{};
  // One whitespace byte separates the header from the pixels. For "P6\n2 1\n255\n" used is 10, the
  // data starts at 11 and takes 2 * 1 * 3 = 6 bytes.
  std::size_t at = static_cast<std::size_t>(used) + 1;
  std::size_t size = static_cast<std::size_t>(px.width) * static_cast<std::size_t>(px.height) * 3;
  if (ppm.size() < at + size) return PdfPixels{};
  px.rgb.assign(ppm.begin() + static_cast<long>(at), ppm.begin() + static_cast<long>(at + size));
  return px;
}

// Counts pixels whose strongest and weakest channels differ by more than the tolerance. Grey has a
// spread of 0; (200, 190, 180) has 20 and counts at tolerance 19 but not at 20.
int PdfPixels::Coloured(int tolerance) const {
  int count = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
    if (std::max({r, g, b}) - std::min({r, g, b}) > tolerance) ++count;
  }
  return count;
}

namespace {
// i is the index of a pixel's red byte. The darkest channel decides, so pure yellow (255, 255, 0)
// is ink although it looks light.
bool InkAt(const std::vector<unsigned char>& rgb, std::size_t i) {
  return std::min({rgb[i], rgb[i + 1], rgb[i + 2]}) < 160;
}
}  // namespace

int PdfPixels::Inked() const {
  int count = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (InkAt(rgb, i)) ++count;
  return count;
}

PdfPixels::Blank PdfPixels::BlankEdges() const {
  // The minima start past the far edges and the maxima at -1, so the first inked pixel sets all
  // four.
  int minX = width, minY = height, maxX = -1, maxY = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (InkAt(rgb,
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  // maxX still at -1 means that no pixel was inked.
  if (maxX < 0) return {};
  // In a 100 pixel wide image with ink in columns 10 to 84, the left edge has 10 blank columns and
  // the right 100 - 1 - 84 = 15.
  return {minX, width - 1 - maxX, minY, height - 1 - maxY};
}
