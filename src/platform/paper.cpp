// SPDX-License-Identifier: GPL-3.0-or-later
// libpaper knows the paper names and reads the system's choice; the locale's paper is read with
// glibc's LC_PAPER items. libpaper is opened at the first printout that asks for a size. A build
// without them (the browser's) knows A4 only.
#include "platform/paper.h"

#include <langinfo.h>
#include <locale.h>
#if __has_include(<paper.h>)
#include <paper.h>
#define WFALK_HAVE_LIBPAPER 1
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/late_library.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

std::string g_choice;

#ifdef WFALK_HAVE_LIBPAPER
#define WFALK_PAPER_FUNCTIONS(X) \
  X(paperinit)                   \
  X(paperinfo) X(paperpswidth) X(paperpsheight) X(papername) X(systempapername)
struct PaperApi {
  WFALK_PAPER_FUNCTIONS(WFALK_LATE_POINTER)
};
PaperApi g_paper;
bool g_paper_ready = false;

bool LoadPaperApi(PaperApi& api, void* library) {
  WFALK_PAPER_FUNCTIONS(WFALK_LATE_LOAD)
  return true;
}

bool PaperLoaded() {
  if (!LoadLateOnce(g_paper, LoadPaperApi, {"libpaper.so.1"})) return false;
  if (!g_paper_ready) g_paper_ready = g_paper.paperinit() == 0;
  return g_paper_ready;
}

PaperSize FromPaper(const struct paper* p, PaperOrigin origin) {
  return PaperSize{g_paper.papername(p), g_paper.paperpswidth(p), g_paper.paperpsheight(p), origin};
}

// libpaper answers only when PAPERSIZE or a papersize file names a size; its built-in fallback
// is not a choice of the system's, so the locale comes next.
bool SystemPaper(PaperSize& out) {
  if (!PaperLoaded()) return false;
  char* name = g_paper.systempapername();
  if (name == nullptr) return false;
  bool known = PaperByName(name, out);
  std::free(name);
  out.origin = PaperOrigin::System;
  return known;
}

#else
bool PaperLoaded() { return false; }
bool SystemPaper(PaperSize&) { return false; }
#endif

// The locale's paper, when a locale is set for it; C and POSIX name no paper of their own.
bool LocalePaper(PaperSize& out) {
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') {
      name = v;
      break;
    }
  }
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return false;
#ifndef __GLIBC__
  (void)out;
  return false;  // a C library without the paper items
#else
  locale_t locale = ::newlocale(LC_PAPER_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  // Both items are numbers in millimetres, handed out in the place of a string.
  union {
    char* text;
    unsigned int number;
  } height{}, width{};
  height.text = ::nl_langinfo_l(_NL_PAPER_HEIGHT, locale);
  width.text = ::nl_langinfo_l(_NL_PAPER_WIDTH, locale);
  ::freelocale(locale);
  if (width.number == 0 || height.number == 0 || width.number > 2000 || height.number > 2000) return false;
  out = PaperSize{"", width.number * kPointsPerMm, height.number * kPointsPerMm, PaperOrigin::Locale};
  // The locale gives whole millimetres; libpaper's name for the size when it has one.
  if (PaperLoaded()) {
    for (const char* n : {"a4", "letter", "legal", "a5", "a3", "b5", "executive"}) {
      PaperSize known;
      if (PaperByName(n, known) && std::fabs(known.width - out.width) < 3 && std::fabs(known.height - out.height) < 3) {
        out.name = known.name;
        out.width = known.width;
        out.height = known.height;
        return true;
      }
    }
  }
  out.name = std::to_string(width.number) + "x" + std::to_string(height.number) + "mm";
  return true;
#endif
}

}  // namespace

PaperSize A4Paper() { return PaperSize{"a4", 210 * kPointsPerMm, 297 * kPointsPerMm, PaperOrigin::Default}; }

bool PaperByName(std::string_view name, PaperSize& out) {
  if (name.empty() || !PaperLoaded()) return false;
#ifdef WFALK_HAVE_LIBPAPER
  const struct paper* p = g_paper.paperinfo(std::string(name).c_str());
  if (p == nullptr) return false;
  out = FromPaper(p, PaperOrigin::Setting);
  return out.width > 0 && out.height > 0;
#else
  (void)out;
  return false;
#endif
}

void SetPaperChoice(std::string_view name) { g_choice = std::string(name); }
const std::string& PaperChoice() { return g_choice; }

PaperSize ChoosePaper(const PaperSize* printerMedia) {
  PaperSize size;
  if (PaperByName(g_choice, size)) {
    size.origin = PaperOrigin::Setting;
    return size;
  }
  if (printerMedia != nullptr && printerMedia->width > 0 && printerMedia->height > 0) {
    size = *printerMedia;
    size.origin = PaperOrigin::Printer;
    return size;
  }
  if (SystemPaper(size) || LocalePaper(size)) return size;
  return A4Paper();
}
