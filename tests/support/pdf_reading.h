// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a PDF back as a user's viewer or printer would, with poppler's tools: every word's box
// on every page (pdftotext -bbox), and the pixels of a page (pdftoppm).
#pragma once

#include <string>
#include <vector>

struct PdfWord {
  int page = 0;  // 0-based
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top left corner
  std::string text;  // UTF-8
};

struct PdfPageBox {
  double width = 0, height = 0;  // points
};

struct PdfReading {
  bool ok = false;  // poppler could read the document
  std::vector<PdfPageBox> pages;
  std::vector<PdfWord> words;
  // The page's words in reading order, joined by blanks, one line per text line of the page.
  std::string PageText(int page) const;
  // The smallest distance of any word's box from each edge over every page.
  double Left() const;
  double Right() const;
  double Top() const;
  double Bottom() const;
};

PdfReading ReadPdf(const std::string& pdf);

// The page (0-based) as pixels at the given resolution: width, height and RGB bytes.
struct PdfPixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Pixels whose red, green and blue differ by more than tolerance: a colour, not a grey.
  int Coloured(int tolerance = 24) const;
  // Pixels with some ink on them, of any colour.
  int Inked() const;
  // How many pixels lie between each edge and the nearest inked pixel; all -1 on a blank page.
  struct Blank {
    int left = -1, right = -1, top = -1, bottom = -1;
  };
  Blank BlankEdges() const;
};
PdfPixels RenderPdfPage(const std::string& pdf, int page, int dpi);
