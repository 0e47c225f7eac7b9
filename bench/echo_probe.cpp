// SPDX-License-Identifier: GPL-3.0-or-later
// Key-to-pixel time of a window on an X server: sends a key through XTEST and reads the window's
// image back until the key's echo is on it. Run by bench/window_echo.py, which starts the
// program in its own window and in xterm and compares the two.
//
//   wfalk_echo_probe WINDOW-ID ROUNDS
//
// Calibration: the window is read whole with the field erased and with 'a' typed, each state a
// few times over a second; the pixels that differ between the states and hold still within each
// (the cursor and blinking text change on their own) give the region to watch. Then 'BackSpace' and 'a' take turns;
// each round times from the flush of the XTEST events to the first read that shows the expected region. Prints every
// time in microseconds, then the median, the 99th percentile and the mean time of one read (the resolution).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::uint64_t NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

std::vector<unsigned long> Read(Display* d, Window win, const Rect& r) {
  std::vector<unsigned long> px;
  XImage* img = XGetImage(d, win, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
  if (img == nullptr) return px;
  px.reserve(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h));
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) px.push_back(XGetPixel(img, x, y));
  XDestroyImage(img);
  return px;
}

void Tap(Display* d, KeySym sym) {
  KeyCode code = XKeysymToKeycode(d, sym);
  XTestFakeKeyEvent(d, code, True, 0);
  XTestFakeKeyEvent(d, code, False, 0);
  XFlush(d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s WINDOW-ID ROUNDS\n", argv[0]);
    return 2;
  }
  Window win = std::strtoul(argv[1], nullptr, 0);
  int rounds = std::atoi(argv[2]);
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 2;
  int ev, er, maj, min;
  if (!XTestQueryExtension(d, &ev, &er, &maj, &min)) {
    std::fprintf(stderr, "no XTEST\n");
    return 2;
  }
  XWindowAttributes wa;
  XGetWindowAttributes(d, win, &wa);
  Rect whole{0, 0, wa.width, wa.height};

  // Pixels that change on their own (a blinking cursor, blinking text) are left out: each state is
  // read a few times over a second, and only pixels that hold still in both count.
  std::vector<bool> moving(static_cast<std::size_t>(whole.w) * static_cast<std::size_t>(whole.h), false);
  auto settle = [&](KeySym sym) {
    Tap(d, sym);
    usleep(400000);
    std::vector<unsigned long> first = Read(d, win, whole);
    for (int i = 0; i < 8; ++i) {
      usleep(130000);
      std::vector<unsigned long> again = Read(d, win, whole);
      for (std::size_t k = 0; k < first.size(); ++k) moving[k] = moving[k] || again[k] != first[k];
    }
    return first;
  };
  std::vector<unsigned long> before = settle(XK_BackSpace);  // a blank field to start from
  std::vector<unsigned long> after = settle(XK_a);
  int left = whole.w, top = whole.h, right = -1, bottom = -1;
  for (int y = 0; y < whole.h; ++y) {
    for (int x = 0; x < whole.w; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(whole.w) + static_cast<std::size_t>(x);
      if (moving[i] || before[i] == after[i]) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) {
    std::fprintf(stderr, "the key changed nothing on the window\n");
    return 1;
  }
  Rect watch{left, top, right - left + 1, bottom - top + 1};
  // The still pixels of the watched region, as they are with the letter typed and erased.
  std::vector<std::size_t> still;
  std::vector<unsigned long> typed, erased;
  for (int y = watch.y; y < watch.y + watch.h; ++y) {
    for (int x = watch.x; x < watch.x + watch.w; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(whole.w) + static_cast<std::size_t>(x);
      if (moving[i]) continue;
      still.push_back(static_cast<std::size_t>(y - watch.y) * static_cast<std::size_t>(watch.w) +
                      static_cast<std::size_t>(x - watch.x));
      typed.push_back(after[i]);
      erased.push_back(before[i]);
    }
  }
  auto shows = [&](const std::vector<unsigned long>& px, const std::vector<unsigned long>& want) {
    if (px.empty()) return false;
    for (std::size_t k = 0; k < still.size(); ++k)
      if (px[still[k]] != want[k]) return false;
    return true;
  };
  Tap(d, XK_BackSpace);
  usleep(200000);

  std::vector<std::uint64_t> times;
  std::uint64_t reads = 0, read_us = 0;
  bool type_next = true;  // the field is erased now
  for (int r = 0; r < rounds; ++r) {
    const std::vector<unsigned long>& want = type_next ? typed : erased;
    std::uint64_t t0 = NowUs();
    Tap(d, type_next ? XK_a : XK_BackSpace);
    for (;;) {
      std::uint64_t s = NowUs();
      std::vector<unsigned long> now = Read(d, win, watch);
      read_us += NowUs() - s;
      ++reads;
      if (shows(now, want)) break;
      if (NowUs() - t0 > 2000000) {
        std::fprintf(stderr, "no echo within 2 s in round %d\n", r);
        return 1;
      }
    }
    times.push_back(NowUs() - t0);
    type_next = !type_next;
    usleep(60000 + static_cast<useconds_t>(std::rand() % 60000));
  }
  std::sort(times.begin(), times.end());
  std::printf("region %dx%d at %d,%d\n", watch.w, watch.h, watch.x, watch.y);
  std::printf("p50 %llu us\n", static_cast<unsigned long long>(times[times.size() / 2]));
  std::printf("p99 %llu us\n", static_cast<unsigned long long>(times[times.size() * 99 / 100]));
  std::printf("read %.0f us\n", reads > 0 ? static_cast<double>(read_us) / static_cast<double>(reads) : 0.0);
  XCloseDisplay(d);
  return 0;
}
