// SPDX-License-Identifier: GPL-3.0-or-later
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <setjmp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pc_keys.h"
#include "platform/command.h"
#include "platform/files.h"
#include "platform/late_library.h"
#include "platform/local_clock.h"
#include "platform/sound.h"

namespace {

// SDL is opened when a window is asked for.
#define WFALK_SDL_FUNCTIONS(X)                                                                                         \
  X(SDL_CloseAudioDevice)                                                                                              \
  X(SDL_ConvertPixels)                                                                                                 \
  X(SDL_CreateWindow)                                                                                                  \
  X(SDL_DestroyWindow)                                                                                                 \
  X(SDL_FillRect)                                                                                                      \
  X(SDL_GetCurrentVideoDriver)                                                                                         \
  X(SDL_GetDisplayUsableBounds)                                                                                        \
  X(SDL_GetError)                                                                                                      \
  X(SDL_GetWindowFlags)                                                                                                \
  X(SDL_GetWindowSize) X(SDL_GetWindowSurface) X(SDL_Init) X(SDL_InitSubSystem) X(SDL_LockAudioDevice)                 \
      X(SDL_LockSurface) X(SDL_MapRGB) X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_PollEvent) X(SDL_Quit)     \
          X(SDL_SetHint) X(SDL_SetWindowFullscreen) X(SDL_SetWindowMinimumSize) X(SDL_SetWindowSize) X(SDL_ShowCursor) \
              X(SDL_ShowWindow) X(SDL_StartTextInput) X(SDL_UnlockAudioDevice) X(SDL_UnlockSurface)                    \
                  X(SDL_UpdateWindowSurfaceRects) X(SDL_WaitEventTimeout) X(SDL_WarpMouseInWindow)
struct SdlApi {
  WFALK_SDL_FUNCTIONS(WFALK_LATE_POINTER)
};
SdlApi g_sdl;

bool LoadSdlApi(SdlApi& api, void* library) {
  WFALK_SDL_FUNCTIONS(WFALK_LATE_LOAD)
  return true;
}

bool SdlLoaded() { return LoadLateOnce(g_sdl, LoadSdlApi, {"libSDL2-2.0.so.0"}); }

// ---- the display going away ----
// The X library ends the program from inside the call that found its server gone, and what runs
// on the way out (this host's destructor among it) would call into the dead connection again and
// hang there. Its fatal-error handler returns to the host call that was talking to the display
// instead; nothing talks to it after that.
struct _XDisplay;
using XIoErrorHandler = int (*)(_XDisplay*);
sigjmp_buf* g_display_jump = nullptr;

int OnDisplayGone(_XDisplay*) {
  if (g_display_jump != nullptr) siglongjmp(*g_display_jump, 1);
  // Gone outside any call of this host: the program ends at once, without another X call.
  static const char kGone[] = "wfalk: Die Verbindung zum Bildschirm ist abgebrochen.\n";
  ssize_t ignored = ::write(2, kGone, sizeof kGone - 1);
  (void)ignored;
  ::_exit(1);
}

void WatchDisplay() {
  const char* driver = g_sdl.SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // SDL has the X library loaded already; this only finds it.
  using SetHandler = XIoErrorHandler (*)(XIoErrorHandler);
  auto set = reinterpret_cast<SetHandler>(LateSymbol(OpenLateLibrary({"libX11.so.6"}), "XSetIOErrorHandler"));
  if (set != nullptr) set(OnDisplayGone);
}

// After the display went away, the close answers have this long to end the program.
constexpr std::uint64_t kLostDisplayGraceUs = 5000000;

constexpr std::uint64_t kFlushIntervalUs = 16000;  // at most about 60 frames a second in busy loops
constexpr int kAudioRate = 48000;
constexpr int kAudioSamples = 512;
constexpr std::uint64_t kAudioIdleStopUs = 400000;  // the device closes after this much silence
const char kTitle[] = "Wortfalke";

// ---- speaker ----
// The speaker's switches as the program made them, waiting for the audio callback.
struct AudioState {
  static constexpr int kEvents = 1024;
  SpeakerSwitch events[kEvents];
  int head = 0, count = 0;
  SpeakerWave wave;
};
AudioState g_audio;

void AudioCallback(void*, Uint8* stream, int len) {
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  int n = len / static_cast<int>(sizeof(std::int16_t));
  // The queue is a ring: hand over its oldest part in one piece, then the rest.
  std::uint64_t now = MonotonicUs();
  int first = g_audio.count < AudioState::kEvents - g_audio.head ? g_audio.count : AudioState::kEvents - g_audio.head;
  int due = 0;
  while (due < g_audio.count && g_audio.events[(g_audio.head + due) % AudioState::kEvents].at_us <= now) ++due;
  if (due <= first) {
    RenderSpeakerSpan(g_audio.wave, g_audio.events + g_audio.head, due, now, kAudioRate, samples, n);
  } else {
    SpeakerSwitch joined[AudioState::kEvents];
    for (int i = 0; i < due; ++i) joined[i] = g_audio.events[(g_audio.head + i) % AudioState::kEvents];
    RenderSpeakerSpan(g_audio.wave, joined, due, now, kAudioRate, samples, n);
  }
  g_audio.head = (g_audio.head + due) % AudioState::kEvents;
  g_audio.count -= due;
}

void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

int ModBitsForSdl(unsigned mod) {
  int bits = 0;
  if (mod & KMOD_SHIFT) bits |= kModShift;
  if (mod & KMOD_CTRL) bits |= kModCtrl;
  // Only the left Alt is Alt: the right one is AltGr on many layouts and types characters.
  if (mod & KMOD_LALT) bits |= kModAlt;
  return bits;
}

}  // namespace

KeyStroke KeyStrokeForSdl(int sym, unsigned mod) {
  int mods = ModBitsForSdl(mod);
  auto ext = [](std::uint8_t code) { return KeyStroke{KeyStroke::Extended, code}; };
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return ext(PcScanCode(static_cast<PcKey>(kF1 + (sym - SDLK_F1)), mods));
  static constexpr struct {
    int sym;
    PcKey key;
    bool keypad;
  } kBlock[] = {
      {SDLK_HOME, kHome, false},  {SDLK_UP, kUp, false},         {SDLK_PAGEUP, kPgUp, false},
      {SDLK_LEFT, kLeft, false},  {SDLK_RIGHT, kRight, false},   {SDLK_END, kEnd, false},
      {SDLK_DOWN, kDown, false},  {SDLK_PAGEDOWN, kPgDn, false}, {SDLK_INSERT, kIns, false},
      {SDLK_DELETE, kDel, false}, {SDLK_KP_7, kHome, true},      {SDLK_KP_8, kUp, true},
      {SDLK_KP_9, kPgUp, true},   {SDLK_KP_4, kLeft, true},      {SDLK_KP_6, kRight, true},
      {SDLK_KP_1, kEnd, true},    {SDLK_KP_2, kDown, true},      {SDLK_KP_3, kPgDn, true},
      {SDLK_KP_0, kIns, true},    {SDLK_KP_PERIOD, kDel, true},
  };
  for (const auto& b : kBlock) {
    if (b.sym != sym) continue;
    if (b.keypad && (mod & KMOD_NUM) != 0) return {};  // a digit: it comes as text
    return ext(PcScanCode(b.key, mods));
  }
  // Keys that stand for a character, and characters typed with Ctrl or Alt (plain ones come as
  // text input).
  char32_t c;
  switch (sym) {
    case SDLK_TAB: c = '\t'; break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: c = '\r'; break;
    case SDLK_ESCAPE: c = 0x1B; break;
    case SDLK_BACKSPACE: c = 0x08; break;
    default:
      if ((mods & (kModAlt | kModCtrl)) == 0 || sym < 0x20 || sym >= 0x80) return {};
      c = static_cast<char32_t>(sym);
      break;
  }
  return PcKeyForChar(c, mods);
}

FrameRect FitFrame(int window_w, int window_h, bool aspect43) {
  // The frame's height per unit of scale: 400, or 540 when the 720 x 400 pixels fill 4:3.
  int unit_h = aspect43 ? kFrameWidth * 3 / 4 : kFrameHeight;
  int k = window_w / kFrameWidth;
  if (window_h / unit_h < k) k = window_h / unit_h;
  if (k < 1) k = 1;
  FrameRect r;
  r.w = kFrameWidth * k;
  r.h = unit_h * k;
  // A whole factor that leaves more than a quarter of the window empty (1280 x 1024 at 1x, 1920 x
  // 1080 at 2x) gives way to the largest size that fits: each frame pixel then covers one or the
  // other of two neighbouring widths, spread evenly, and stays sharp.
  long long area = static_cast<long long>(window_w) * window_h;
  if (window_w >= kFrameWidth && window_h >= unit_h && 4LL * r.w * r.h < 3 * area) {
    if (static_cast<long long>(window_w) * unit_h <= static_cast<long long>(window_h) * kFrameWidth) {
      r.w = window_w;
      r.h = static_cast<int>(static_cast<long long>(window_w) * unit_h / kFrameWidth);
    } else {
      r.h = window_h;
      r.w = static_cast<int>(static_cast<long long>(window_h) * kFrameWidth / unit_h);
    }
  }
  r.x = (window_w - r.w) / 2;
  r.y = (window_h - r.h) / 2;
  return r;
}

void CellAtPixel(const FrameRect& r, int x, int y, int& col, int& row) {
  int dx = x - r.x, dy = y - r.y;
  col = dx < 0 ? 0 : static_cast<int>(static_cast<long long>(dx) * kScreenColumns / r.w);
  row = dy < 0 ? 0 : static_cast<int>(static_cast<long long>(dy) * kScreenRows / r.h);
  if (col >= kScreenColumns) col = kScreenColumns - 1;
  if (row >= kScreenRows) row = kScreenRows - 1;
}

// ---- window ----

WindowHost::~WindowHost() { Close(); }

void WindowHost::Close() {
  if (audio_ != 0) {
    g_sdl.SDL_CloseAudioDevice(audio_);
    audio_ = 0;
  }
  if (window_ != nullptr) g_sdl.SDL_DestroyWindow(window_);
  bool had = window_ != nullptr;
  window_ = nullptr;
  if (had) g_sdl.SDL_Quit();
}

bool WindowHost::Open(const WindowOptions& options, std::string& error) {
  aspect43_ = options.aspect43;
  if (!SdlLoaded()) {
    error = "Das Fenster kann nicht geöffnet werden: SDL2 fehlt (Paket libsdl2-2.0-0).";
    return false;
  }
  // Signals keep their usual meaning; only the window's close button asks the program to close.
  g_sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  g_sdl.SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  g_sdl.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The software renderer presents straight through the window system, not through a GL context.
  g_sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (g_sdl.SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("Das Fenster kann nicht geöffnet werden: ") + g_sdl.SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to drawing into memory: nobody would see that window.
  const char* driver = g_sdl.SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      (asked == nullptr || std::strstr(asked, driver) == nullptr)) {
    error = "Das Fenster kann nicht geöffnet werden: kein Bildschirm erreichbar (DISPLAY oder WAYLAND_DISPLAY).";
    g_sdl.SDL_Quit();
    return false;
  }
  int scale = options.scale;
  int unit_h = aspect43_ ? kFrameWidth * 3 / 4 : kFrameHeight;
  if (scale <= 0) {
    scale = 2;
    SDL_Rect usable;
    if (g_sdl.SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      while (scale > 1 && (kFrameWidth * scale > usable.w || unit_h * scale + 40 > usable.h)) --scale;
    }
  }
  window_ = g_sdl.SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFrameWidth * scale,
                                   unit_h * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = std::string("Das Fenster kann nicht geöffnet werden: ") + g_sdl.SDL_GetError();
    g_sdl.SDL_Quit();
    return false;
  }
  WatchDisplay();
  g_sdl.SDL_SetWindowMinimumSize(window_, kFrameWidth / 2, unit_h / 2);
  // The frame goes straight into the window's surface, and only the cells that changed are sent
  // to the window system: between changes nothing is drawn at all.
  if (g_sdl.SDL_GetWindowSurface(window_) == nullptr) {
    error = std::string("Das Fenster kann nicht gezeichnet werden: ") + g_sdl.SDL_GetError();
    Close();
    return false;
  }
  glyphs_ = LoadCp437Glyphs(kConsoleFontDir, &missing_);
  if (glyphs_.fonts_loaded == 0) {
    std::fprintf(stderr, "wfalk: Keine VGA-Schrift in %s gefunden (Paket console-setup-linux).\n", kConsoleFontDir);
  }
  if (glyphs_.fonts_loaded > 0 && !missing_.empty()) {
    std::fprintf(stderr, "wfalk: Diese Zeichen fehlen in den VGA-Schriften und erscheinen als Kästchen: %s\n",
                 missing_.c_str());
  }
  pixels_.assign(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0xFF000000u);
  Resized();
  g_sdl.SDL_ShowCursor(SDL_DISABLE);  // the pointer is the inverted cell, as the text-mode driver drew it
  g_sdl.SDL_StartTextInput();

  // The speaker; without an audio device it stays silent. The device is opened for the first
  // sound and closed again after a while of silence, so that an idle program plays nothing.
  snd_lib_error_set_handler(SilentAlsaErrors);  // the sound library must not write into the user's terminal
  audio_ok_ = g_sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return true;
}

bool WindowHost::ReadFrame(std::vector<std::uint32_t>& pixels, int& w, int& h) {
  SDL_Surface* surface = window_ != nullptr ? g_sdl.SDL_GetWindowSurface(window_) : nullptr;
  if (surface == nullptr) return false;
  w = surface->w;
  h = surface->h;
  pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  return g_sdl.SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                                 SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
}

void WindowHost::ResizeForTest(int w, int h) {
  g_sdl.SDL_SetWindowSize(window_, w, h);
  Pump(0);
  Resized();
  Flush(true);
}

void WindowHost::Resized() {
  int w = 0, h = 0;
  SDL_Surface* surface = g_sdl.SDL_GetWindowSurface(window_);
  if (surface != nullptr) {
    w = surface->w;
    h = surface->h;
  } else {
    g_sdl.SDL_GetWindowSize(window_, &w, &h);
  }
  rect_ = FitFrame(w, h, aspect43_);
  dirty_ = true;
}

BlinkPhase WindowHost::Phase(std::uint64_t now_us) const { return blink_fixed_ ? fixed_phase_ : BlinkAt(now_us); }

bool WindowHost::NeedsBlink() const { return !blink_fixed_ && BlinkingOn(Screen, glyphs_).any(); }

void WindowHost::PresentCells(const bool (&changed)[kScreenRows][kScreenColumns], bool all) {
  SDL_Surface* surface = g_sdl.SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
  if (SDL_MUSTLOCK(surface)) g_sdl.SDL_LockSurface(surface);
  bool direct =
      surface->format->format == SDL_PIXELFORMAT_ARGB8888 || surface->format->format == SDL_PIXELFORMAT_RGB888;
  auto put = [&](std::uint32_t* row, int x, std::uint32_t argb) {
    row[x] = direct ? argb : g_sdl.SDL_MapRGB(surface->format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  };
  SDL_Rect rects[kScreenRows * kScreenColumns + 1];
  int n = 0;
  if (all) {
    g_sdl.SDL_FillRect(surface, nullptr, g_sdl.SDL_MapRGB(surface->format, 0, 0, 0));
    rects[n++] = SDL_Rect{0, 0, surface->w, surface->h};
  }
  for (int row = 0; row < kScreenRows; ++row) {
    // The window pixels of this row of cells: each maps back to a frame pixel (nearest).
    int y0 = rect_.y + row * rect_.h / kScreenRows, y1 = rect_.y + (row + 1) * rect_.h / kScreenRows;
    for (int col = 0; col < kScreenColumns; ++col) {
      if (!all && !changed[row][col]) continue;
      int x0 = rect_.x + col * rect_.w / kScreenColumns, x1 = rect_.x + (col + 1) * rect_.w / kScreenColumns;
      for (int y = y0 < 0 ? 0 : y0; y < y1 && y < surface->h; ++y) {
        int fy = static_cast<int>(static_cast<long long>(y - rect_.y) * kFrameHeight / rect_.h);
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * surface->pitch);
        const std::uint32_t* src = pixels_.data() + static_cast<std::size_t>(fy) * kFrameWidth;
        for (int x = x0 < 0 ? 0 : x0; x < x1 && x < surface->w; ++x) {
          put(dst, x, src[static_cast<long long>(x - rect_.x) * kFrameWidth / rect_.w]);
        }
      }
      if (!all) rects[n++] = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
  }
  if (SDL_MUSTLOCK(surface)) g_sdl.SDL_UnlockSurface(surface);
  if (n > 0) g_sdl.SDL_UpdateWindowSurfaceRects(window_, rects, n);
  dirty_ = false;
  ++frames_drawn_;
}

template <typename Part>
void WindowHost::OnDisplay(Part&& part) {
  sigjmp_buf here;
  sigjmp_buf* outer = g_display_jump;
  if (sigsetjmp(here, 0) != 0) {
    g_display_jump = outer;
    LoseDisplay();
    return;
  }
  g_display_jump = &here;
  part();
  g_display_jump = outer;
}

void WindowHost::LoseDisplay() {
  window_ = nullptr;  // given up, never destroyed: every call on it would go to the dead server
  if (display_lost_) return;
  display_lost_ = true;
  lost_at_us_ = MonotonicUs();
  std::fputs("wfalk: Die Verbindung zum Bildschirm ist abgebrochen; das Programm endet.\n", stderr);
  // The program is closed as a close request closes it: the screen shown is left the way it is
  // left (the entry being edited is saved) and the quit box confirmed, with nobody to ask.
  close_pending_ = 1000;
  keys_.NewRead();
}

void WindowHost::Flush(bool force) {
  if (window_ != nullptr) OnDisplay([&] { Draw(force); });
}

void WindowHost::Draw(bool force) {
  if (window_ == nullptr) return;
  if (!shown_window_) {
    // The window appears once the program draws, not for the help text or an early end.
    if (std::memcmp(Screen.cells, shown_.screen.cells, sizeof Screen.cells) == 0 && !Screen.cursor_shown && shown_.valid)
      return;
    g_sdl.SDL_ShowWindow(window_);
    shown_window_ = true;
  }
  std::uint64_t now = MonotonicUs();
  if (!force && shown_.valid && now - last_flush_us_ < kFlushIntervalUs) return;
  last_flush_us_ = now;
  bool pointer = PointerVisible();
  BlinkPhase phase = Phase(now);
  bool same = shown_.Same(Screen, pointer, mouse_.col(), mouse_.row(), phase);
  bool all = dirty_ || !shown_.valid;
  if (same && !all) return;
  bool changed[kScreenRows][kScreenColumns] = {};
  bool any = false;
  {
    // Which cells look different now: contents, the pointer, the cursor, the blink phase.
    auto looks = [&](const ScreenState& st, bool ptr, int pc, int pr, BlinkPhase ph, int row, int col) {
      Cell c = st.cells[row][col];
      if (ptr && row == pr && col == pc) c.attr ^= 0x77;
      int key = c.ch | c.attr << 8;
      if ((c.attr & 0x80) && !ph.attr_on) key |= 1 << 16;
      if (st.cursor_shown && ph.cursor_on && st.cursor_col == col && st.cursor_row == row) key |= 1 << 17;
      return key;
    };
    for (int row = 0; row < kScreenRows; ++row) {
      for (int col = 0; col < kScreenColumns; ++col) {
        changed[row][col] = looks(Screen, pointer, mouse_.col(), mouse_.row(), phase, row, col) !=
                            looks(shown_.screen, shown_.pointer, shown_.col, shown_.row, shown_.phase, row, col);
        any = any || changed[row][col];
      }
    }
  }
  shown_.Take(Screen, pointer, mouse_.col(), mouse_.row(), phase);
  if (!any && !all) return;
  DrawVgaFrame(Screen, glyphs_, pointer, shown_.col, shown_.row, phase, pixels_.data());
  PresentCells(changed, all);
}

void WindowHost::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  g_sdl.SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void WindowHost::RequestClose() {
  keys_.NewRead();
  if (close_answer() == CloseAnswer::Confirm && close_pending_ == 0) {
    keys_.Push(false, 'j');  // the quit box stands: a second close ends as "j" does
    return;
  }
  ++close_pending_;
}

void WindowHost::OfferCloseKey() {
  if (display_lost_ && MonotonicUs() - lost_at_us_ > kLostDisplayGraceUs) Exit(1);  // a screen that holds
  if (close_pending_ == 0) return;
  keys_.NewRead();  // a close key is no part of a burst
  switch (close_answer()) {
    case CloseAnswer::Hold: return;
    case CloseAnswer::Confirm:
      // The quit box is reached: that answers one request; a further one confirms it.
      --close_pending_;
      if (close_pending_ > 0) {
        close_pending_ = 0;
        keys_.Push(false, 'j');
      }
      return;
    case CloseAnswer::Leave:
    case CloseAnswer::Advance:
      if (!close_armed_ || keys_.Ready() || keys_.HeldBack()) return;
      close_armed_ = false;
      keys_.Push(false, close_answer() == CloseAnswer::Leave ? 27 : 13);
      return;
  }
}

void WindowHost::Handle(const SDL_Event& e, bool& input) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      SDL_Keycode sym = e.key.keysym.sym;
      unsigned mod = e.key.keysym.mod;
      if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0) {
        if (e.key.repeat == 0) ToggleFullscreen();
        suppress_text_ = true;
        suppress_text_ts_ = e.key.timestamp;
        return;
      }
      KeyStroke k = KeyStrokeForSdl(sym, mod);
      if (k.kind == KeyStroke::None) return;
      keys_.Push(k);
      if (mod & (KMOD_CTRL | KMOD_LALT)) {
        // The same press may also come as text: it is taken already.
        suppress_text_ = true;
        suppress_text_ts_ = e.key.timestamp;
      }
      input = true;
      return;
    }
    case SDL_TEXTINPUT: {
      if (suppress_text_ && e.text.timestamp - suppress_text_ts_ < 50) return;
      suppress_text_ = false;
      // UTF-8 as the user's layout typed it, one character after the other, into code page 437.
      std::string_view text(e.text.text);
      for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (!DecodeUtf8(text, i, c) || c < 0x20 || c == 0x7F) continue;
        KeyStroke k = PcKeyForChar(c, 0);
        if (k.kind == KeyStroke::Char) keys_.Push(k);
      }
      input = true;
      return;
    }
    case SDL_MOUSEMOTION: {
      MouseReport r;
      CellAtPixel(rect_, e.motion.x, e.motion.y, r.x, r.y);
      r.wheel = true;  // a move: only the position counts; the buttons come as their own events
      mouse_.OnReport(r, 0, 0, MonotonicUs() / 1000);
      input = true;
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                   : e.button.button == SDL_BUTTON_MIDDLE ? 1
                   : e.button.button == SDL_BUTTON_RIGHT  ? 2
                                                          : -1;
      if (button < 0) return;
      MouseReport r;
      CellAtPixel(rect_, e.button.x, e.button.y, r.x, r.y);
      r.button = button;
      r.release = e.type == SDL_MOUSEBUTTONUP;
      mouse_.OnReport(r, 0, 0, MonotonicUs() / 1000);
      input = true;
      return;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          RequestClose();
          input = true;
          return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: Resized(); return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: dirty_ = true; return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Releases outside the window go unreported.
          mouse_.ReleaseAll(MonotonicUs() / 1000);
          return;
        default: return;
      }
    default: return;
  }
}

bool WindowHost::Pump(std::uint64_t deadline_us) {
  if (window_ == nullptr) return false;
  bool input = false;
  OnDisplay([&] { input = PumpEvents(deadline_us); });
  return input || display_lost_;
}

bool WindowHost::PumpEvents(std::uint64_t deadline_us) {
  bool input = false;
  SDL_Event e;
  keys_.NewRead();
  for (;;) {
    while (g_sdl.SDL_PollEvent(&e) != 0) Handle(e, input);
    if (input || dirty_) Flush(true);  // the pointer follows the mouse while the program waits
    std::uint64_t now = MonotonicUs();
    if (input || now >= deadline_us) return input;
    std::uint64_t until = deadline_us;
    // Woken only at the edges of what blinks on the screen: the cursor's, or the slower ones of
    // blinking characters alone.
    if (!blink_fixed_) {
      std::uint64_t edge = NextShownBlinkEdge(now, BlinkingOn(Screen, glyphs_));
      if (edge != 0 && edge < until) until = edge;
    }
    int ms = static_cast<int>((until - now + 999) / 1000);
    if (ms > 1000) ms = 1000;
    if (g_sdl.SDL_WaitEventTimeout(&e, ms) != 0) {
      keys_.NewRead();  // the events that woke the wait and those queued behind it are one read
      Handle(e, input);
    }
    // A blink edge is drawn now; input goes to the program first, whose answer is drawn with it.
    if (!input && NeedsBlink()) Flush(true);
  }
}

void WindowHost::IdlePoll(IdleWatch::Poll kind) {
  std::uint64_t now = MonotonicUs();
  if (!MaySleep(idle_, now, kind, keys_)) {
    // After the program took input, every poll that finds nothing shows what it has made of it so
    // far, until it waits again: a typed key's echo is drawn at once, not at the next frame.
    Flush(reacted_);
    return;
  }
  Flush(true);
  reacted_ = false;
  PauseSilentAudio(now);
  // Polling in vain: wait until input comes, a blink edge, or the moment the program said is due.
  std::uint64_t until = idle_.WaitEnd(now);
  Pump(until);
  close_armed_ = true;
  idle_.Waited(kind);
}

void WindowHost::DueIn(unsigned ms) { idle_.DueIn(MonotonicUs(), ms); }

bool WindowHost::KeyWaiting() {
  Pump(0);
  OfferCloseKey();
  if (keys_.Ready()) {
    Busy();
    return true;
  }
  IdlePoll(IdleWatch::Poll::Keys);
  keys_.ReadyAfterPoll(idle_.Settled());
  OfferCloseKey();
  return keys_.Ready();
}

std::uint8_t WindowHost::ReadKey() {
  Busy();
  for (;;) {
    Pump(0);
    if (!keys_.Ready()) keys_.Release();  // waiting for a key lets in the next of a burst at once
    OfferCloseKey();
    if (keys_.Ready()) {
      reacted_ = true;
      return keys_.Take();
    }
    if (window_ == nullptr) return 27;  // nothing can ever be typed
    Flush(true);
    reacted_ = false;
    PauseSilentAudio(MonotonicUs());
    Pump(~0ULL);
    close_armed_ = true;
    idle_.Waited();
  }
}

MouseSample WindowHost::MouseRead() {
  Pump(0);
  close_armed_ = true;  // a new pass of a polling loop
  bool changed = false;
  MouseSample s = mouse_.Read(MonotonicUs() / 1000, &changed);
  if (changed) {
    Busy();
    reacted_ = true;
  } else
    IdlePoll(IdleWatch::Poll::Mouse);
  return s;
}

void WindowHost::MouseMoveTo(int col, int row) {
  mouse_.MoveTo(col, row);
  if (window_ == nullptr || !shown_window_) return;
  OnDisplay([&] {
    if ((g_sdl.SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0)
      g_sdl.SDL_WarpMouseInWindow(window_, rect_.x + (2 * col + 1) * rect_.w / (2 * kScreenColumns),
                                  rect_.y + (2 * row + 1) * rect_.h / (2 * kScreenRows));
  });
}

// ---- speaker, time ----

void WindowHost::SpeakerOn(unsigned hz) {
  if (hz == speaker_hz_) return;
  speaker_hz_ = hz;
  if (audio_ == 0 && hz > 0 && audio_ok_) {
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kAudioSamples;
    want.callback = AudioCallback;
    g_audio = AudioState();
    audio_ = g_sdl.SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0)
      audio_ok_ = false;  // no device: silence from now on
    else
      g_sdl.SDL_PauseAudioDevice(audio_, 0);
  }
  if (audio_ == 0) return;
  std::uint64_t now = MonotonicUs();
  last_sound_us_ = now;
  g_sdl.SDL_LockAudioDevice(audio_);
  if (g_audio.count < AudioState::kEvents) {
    g_audio.events[(g_audio.head + g_audio.count) % AudioState::kEvents] = {now, hz};
    ++g_audio.count;
  }
  g_sdl.SDL_UnlockAudioDevice(audio_);
}

void WindowHost::PauseSilentAudio(std::uint64_t now_us) {
  if (audio_ == 0 || speaker_hz_ != 0 || now_us - last_sound_us_ < kAudioIdleStopUs) return;
  g_sdl.SDL_LockAudioDevice(audio_);
  bool silent = g_audio.count == 0 && g_audio.wave.click == 0;
  g_sdl.SDL_UnlockAudioDevice(audio_);
  if (!silent) return;
  g_sdl.SDL_CloseAudioDevice(audio_);
  audio_ = 0;
}

void WindowHost::SpeakerOff() { SpeakerOn(0); }

void WindowHost::Delay(unsigned ms) {
  if (display_lost_) {  // nobody sees the pause any more
    close_armed_ = true;
    OfferCloseKey();
    return;
  }
  Flush(true);
  reacted_ = false;
  std::uint64_t deadline = timeline_.Deadline(MonotonicUs(), ms);
  while (!display_lost_ && MonotonicUs() < deadline) Pump(deadline);
  close_armed_ = true;
  idle_.Waited();
  Busy();
}

DateTime WindowHost::Now() { return LocalDateTime(); }

// ---- console: the program's console texts (help, start-up) go to standard output ----

void WindowHost::ConsoleWrite(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    auto b = static_cast<std::uint8_t>(ch);
    if (b == 7) continue;
    if (b == 8 || b == 9 || b == 10 || b == 13) {
      out += ch;
    } else {
      char buf[4];
      out.append(buf, static_cast<std::size_t>(Cp437ToUtf8(b, buf)));
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

int WindowHost::RunCommandInterpreter() {
  const char* program = CommandInterpreter();
  if (program == nullptr) return kDosFileNotFound;
  SpeakerOff();
  Flush(true);
  // A window started from a terminal lends the interpreter that terminal; one started from the
  // desktop opens a terminal window of the desktop for it, in the lesson folder.
  int result = isatty(0) == 1 ? RunProgram(program, 0) : RunInDesktopTerminal(program);
  // Keys typed into the window meanwhile belong to no one.
  SDL_Event e;
  while (g_sdl.SDL_PollEvent(&e) != 0) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_TEXTINPUT) {
      bool input = false;
      Handle(e, input);
    }
  }
  mouse_.ReleaseAll(MonotonicUs() / 1000);
  Busy();
  timeline_.Break();
  return result;
}

void WindowHost::Exit(int code) {
  SpeakerOff();
  Close();
  std::fflush(stdout);
  std::exit(code);
}
