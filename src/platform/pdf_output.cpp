// SPDX-License-Identifier: GPL-3.0-or-later
// PDF through cairo. The font is DejaVu Sans Mono (fonts-dejavu-core): a monospaced face with
// every code page 437 glyph the printouts use (box lines, umlauts, accents), embedded by cairo.
#include "platform/pdf_output.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/text.h"
#include "platform/late_library.h"

namespace {

// cairo and fontconfig are opened at the first printout that is rendered.
#define WFALK_CAIRO_FUNCTIONS(X)                                                                                 \
  X(cairo_create)                                                                                                \
  X(cairo_debug_reset_static_data)                                                                               \
  X(cairo_destroy)                                                                                               \
  X(cairo_font_face_destroy)                                                                                     \
  X(cairo_line_to)                                                                                               \
  X(cairo_move_to) X(cairo_pdf_surface_create_for_stream) X(cairo_pdf_surface_set_metadata) X(cairo_restore)     \
      X(cairo_save) X(cairo_scale) X(cairo_set_font_face) X(cairo_set_font_size) X(cairo_set_line_width)         \
          X(cairo_set_source_rgb) X(cairo_show_page) X(cairo_show_text) X(cairo_stroke) X(cairo_surface_destroy) \
              X(cairo_surface_finish) X(cairo_surface_status) X(cairo_toy_font_face_create) X(cairo_translate)
// The function list above is expanded here into members and in LoadCairoFunctions into lookups, so
// a newly used cairo function has to join that list. FcFini stands apart because it comes from
// fontconfig and may stay null.
struct CairoApi {
  WFALK_CAIRO_FUNCTIONS(WFALK_LATE_POINTER)
  decltype(&::FcFini) FcFini = nullptr;
};
CairoApi g_cairo;

bool LoadCairoFunctions(CairoApi& api, void* library) {
  WFALK_CAIRO_FUNCTIONS(WFALK_LATE_LOAD)
  // Only for giving the font caches back; printing works without it.
  api.FcFini = reinterpret_cast<decltype(&::FcFini)>(LateSymbol(OpenLateLibrary({"libfontconfig.so.1"}), "FcFini"));
  return true;
}

bool CairoLoaded() { return LoadLateOnce(g_cairo, LoadCairoFunctions, {"libcairo.so.2"}); }

// The print grid of the virtual printer: 80 columns of 1/10 inch, lines of 1/6 inch, with a band
// of two lines above it for the heading; all of it scaled down to fit inside the margins.
constexpr double kColumnWidth = 7.2;
constexpr double kLineHeight = 12.0;
constexpr double kBaseline = 9.5;  // from the top of a print line
constexpr double kHeadingBand = 2 * kLineHeight;
constexpr double kHeadingSize = 0.8;  // of the print font
// Descenders of the sheet's last line reach a little below its line.
constexpr double kGridHeight = kHeadingBand + escp::kLinesPerPage * kLineHeight + 1.0;
constexpr double kGridWidth = escp::kColumns * kColumnWidth;
// The face's advance is 1233/2048 em, so this size gives exactly 10 characters per inch.
constexpr double kFontSize = kColumnWidth * 2048.0 / 1233.0;
constexpr const char* kFontFamily = "DejaVu Sans Mono";

// Each input byte yields one character but possibly several UTF-8 bytes, so columns have to be
// counted on the code page 437 text, not on this result. The reserve is only an estimate; box
// lines take three bytes each.
std::string Utf8(std::string_view cp437) {
  std::string s;
  s.reserve(cp437.size() * 2);
  char buf[4];
  for (char c : cp437) s.append(buf, static_cast<std::size_t>(Cp437ToUtf8(static_cast<std::uint8_t>(c), buf)));
  return s;
}

void SetColour(cairo_t* cr, escp::Colour colour) {
  switch (colour) {
    case escp::Colour::Black: g_cairo.cairo_set_source_rgb(cr, 0, 0, 0); break;
    case escp::Colour::Magenta: g_cairo.cairo_set_source_rgb(cr, 0.85, 0.0, 0.6); break;
    case escp::Colour::Cyan: g_cairo.cairo_set_source_rgb(cr, 0.0, 0.6, 0.85); break;
    case escp::Colour::Violet: g_cairo.cairo_set_source_rgb(cr, 0.45, 0.0, 0.7); break;
    case escp::Colour::Yellow: g_cairo.cairo_set_source_rgb(cr, 0.9, 0.75, 0.0); break;
    case escp::Colour::Red: g_cairo.cairo_set_source_rgb(cr, 0.85, 0.0, 0.0); break;
    case escp::Colour::Green: g_cairo.cairo_set_source_rgb(cr, 0.0, 0.6, 0.0); break;
  }
}

// The closure is the caller's std::string. Cairo may still call this while the surface is being
// finished, so the string has to live until then.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // An interrupted write took nothing, so the same bytes are offered again; a short write
    // instead drops just the part that was taken.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

PrinterFault PrinterFaultOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV: return PrinterFault::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return PrinterFault::Denied;
    case EISDIR: return PrinterFault::IsDirectory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return PrinterFault::DiskFull;
    // Opening a FIFO that has no reader gives ENXIO, and the printer's own write loop sets
    // ETIMEDOUT after a stall.
    case ENXIO:
    case EAGAIN:
    case ETIMEDOUT:
    case EBUSY: return PrinterFault::NoAnswer;
    default: return PrinterFault::WriteError;
  }
}

namespace {

// Where the grid of a sheet stands and how far it is scaled to fit between the margins.
struct Placement {
  double left = 0, top = 0, scale = 1, right = 0;
};

Placement PlaceGrid(const PdfSheet& sheet) {
  auto atLeast = [](double v, double least) { return v > least ? v : least; };
  double left = atLeast(sheet.left, kPdfSideMargin), right = atLeast(sheet.right, kPdfSideMargin);
  double top = atLeast(sheet.top, kPdfEndMargin), bottom = atLeast(sheet.bottom, kPdfEndMargin);
  double width = sheet.paper.width - left - right, height = sheet.paper.height - top - bottom;
  Placement p;
  p.scale = width / kGridWidth < height / kGridHeight ? width / kGridWidth : height / kGridHeight;
  if (p.scale > 1) p.scale = 1;  // never larger than the printer's own pitch
  p.left = left + (width - kGridWidth * p.scale) / 2;
  p.right = p.left + kGridWidth * p.scale;
  p.top = top;
  return p;
}

void ShowAt(cairo_t* cr, double x, double y, const std::string& utf8) {
  g_cairo.cairo_move_to(cr, x, y);
  g_cairo.cairo_show_text(cr, utf8.c_str());
}

// The heading line in the band above the grid, with a hairline under it.
void DrawHeading(cairo_t* cr, const PdfSheet& sheet, int page, int sheets, cairo_font_face_t* face) {
  if (sheet.heading.empty() && !sheet.numbered) return;
  g_cairo.cairo_set_source_rgb(cr, 0, 0, 0);
  g_cairo.cairo_set_font_face(cr, face);
  g_cairo.cairo_set_font_size(cr, kFontSize * kHeadingSize);
  double advance = kColumnWidth * kHeadingSize;
  double baseline = kBaseline;
  ShowAt(cr, 0, baseline, Utf8(sheet.heading));
  if (sheet.numbered) {
    std::string number = "Seite " + std::to_string(page + 1) + " von " + std::to_string(sheets);
    ShowAt(cr, kGridWidth - static_cast<double>(number.size()) * advance, baseline, number);
  }
  g_cairo.cairo_set_line_width(cr, 0.5);
  g_cairo.cairo_move_to(cr, 0, baseline + 4);
  g_cairo.cairo_line_to(cr, kGridWidth, baseline + 4);
  g_cairo.cairo_stroke(cr);
  g_cairo.cairo_set_font_size(cr, kFontSize);
}

}  // namespace

bool RenderPdf(const escp::PrintedPages& pages, std::string_view title, const PdfSheet& sheet, std::string& pdf) {
  pdf.clear();
  if (!CairoLoaded()) return false;
  cairo_surface_t* surface =
      g_cairo.cairo_pdf_surface_create_for_stream(AppendToString, &pdf, sheet.paper.width, sheet.paper.height);
  g_cairo.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, Utf8(title).c_str());
  g_cairo.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Wortfalke " WFALK_VERSION);
  cairo_t* cr = g_cairo.cairo_create(surface);
  cairo_font_face_t* faces[2] = {
      g_cairo.cairo_toy_font_face_create(kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL),
      g_cairo.cairo_toy_font_face_create(kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD)};
  Placement place = PlaceGrid(sheet);
  // An empty printout still makes one blank sheet, so that the file is a valid PDF.
  int sheets = pages.pages > 0 ? pages.pages : 1;
  std::size_t next = 0;
  for (int page = 0; page < sheets; ++page) {
    g_cairo.cairo_save(cr);
    g_cairo.cairo_translate(cr, place.left, place.top);
    g_cairo.cairo_scale(cr, place.scale, place.scale);
    DrawHeading(cr, sheet, page, sheets, faces[0]);
    g_cairo.cairo_translate(cr, 0, kHeadingBand);
    g_cairo.cairo_set_font_size(cr, kFontSize);
    for (; next < pages.runs.size() && pages.runs[next].page == page; ++next) {
      const escp::PrintedRun& run = pages.runs[next];
      double x = run.column * kColumnWidth;
      double y = run.line * kLineHeight + kBaseline;
      SetColour(cr, run.style.colour);
      g_cairo.cairo_set_font_face(cr, faces[run.style.bold ? 1 : 0]);
      g_cairo.cairo_save(cr);
      g_cairo.cairo_translate(cr, x, y);
      if (run.style.double_height) g_cairo.cairo_scale(cr, 1.0, 2.0);  // upwards from the baseline
      ShowAt(cr, 0, 0, Utf8(run.text));
      g_cairo.cairo_restore(cr);
      if (run.style.underline) {
        g_cairo.cairo_set_line_width(cr, 0.7);
        g_cairo.cairo_move_to(cr, x, y + 1.8);
        g_cairo.cairo_line_to(cr, x + static_cast<double>(run.text.size()) * kColumnWidth, y + 1.8);
        g_cairo.cairo_stroke(cr);
      }
    }
    g_cairo.cairo_restore(cr);
    g_cairo.cairo_show_page(cr);
  }
  g_cairo.cairo_font_face_destroy(faces[0]);
  g_cairo.cairo_font_face_destroy(faces[1]);
  g_cairo.cairo_destroy(cr);
  g_cairo.cairo_surface_finish(surface);
  bool ok = g_cairo.cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  g_cairo.cairo_surface_destroy(surface);
  ReleasePdfFonts();
  return ok;
}

bool RenderPdf(const escp::PrintedPages& pages, std::string_view title, std::string& pdf) {
  PdfSheet sheet;
  sheet.paper = ChoosePaper(nullptr);
  return RenderPdf(pages, title, sheet, pdf);
}

// Printouts are rare: the font caches of cairo and fontconfig are given back after each one
// rather than held for the life of the program.
void ReleasePdfFonts() {
  if (!CairoLoaded()) return;
  // Cairo goes first because its cached fonts hold fontconfig objects, which FcFini would
  // otherwise pull away beneath them.
  g_cairo.cairo_debug_reset_static_data();
  if (g_cairo.FcFini != nullptr) g_cairo.FcFini();
}

PrinterFault WritePdfFile(const std::string& path, std::string_view bytes, std::string_view title) {
  std::string pdf;
  // Rendering comes before any file is touched, so a failed drawing leaves an existing target as
  // it was.
  if (!RenderPdf(escp::LayOutPrintout(bytes), title, pdf)) return PrinterFault::WriteError;
  // A scratch file beside the target, renamed over it once complete: never a partial PDF.
  std::string::size_type slash = path.rfind('/');
  // The scratch file needs the target's own directory because rename cannot cross file systems.
  // "a/b.pdf" gives "a", "/b.pdf" gives "/" and "b.pdf" gives ".".
  std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  std::string scratch = dir + "/.wfalk-pdf-XXXXXX";
  // mkostemp replaces the X's in place, so scratch then holds the real name for the rename or
  // unlink.
  int fd = ::mkostemp(scratch.data(), O_CLOEXEC);
  if (fd < 0) return PrinterFaultOfErrno(errno);
  ::fchmod(fd, 0644);
  bool ok = WriteAllTo(fd, pdf);
  // Saved at once, since close and unlink may overwrite errno; the first failure is the one
  // reported.
  int err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  // Reached only after a successful close, so errors reported that late still keep the old target.
  if (ok && ::rename(scratch.c_str(), path.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    ::unlink(scratch.c_str());
    return PrinterFaultOfErrno(err);
  }
  return PrinterFault::None;
}

PrinterFileState ReadPrinterFile(const std::string& path, std::string& bytes, FileStamp& stamp) {
  bytes.clear();
  stamp = FileStamp{};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? PrinterFileState::Missing : PrinterFileState::Unreadable;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return PrinterFileState::Unreadable;
  }
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return PrinterFileState::Unreadable;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return PrinterFileState::Read;
}
