// SPDX-License-Identifier: GPL-3.0-or-later
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <cstring>

#include "hosts/web/baked_glyphs.h"
#include "hosts/web/web_keys.h"
#include "hosts/web/web_print.h"
#include "pc/pc_keys.h"
#include "platform/files.h"
#include "platform/local_clock.h"
#include "shell/batch_commands.h"
#include "vocab/editor.h"
#include "vocab/import_export.h"
#include "vocab/utf8_lesson.h"
#include "vocab/vocab_list.h"

// The page's side, in web/wortfalke_lib.js.
extern "C" {
void wf_wait(int ms);  // sleeps until ms have passed or input arrives (hands control to the browser)
void wf_present(const std::uint8_t* rgba, int width, int height, const char* text);
void wf_speaker(unsigned hz);
void wf_printout(const char* html, const char* title);
void wf_idle();  // the program waits for the user: the lesson folder goes into storage if it changed
void wf_job_capture(int id, int on);
void wf_job_done(int id, int code);
void wf_exit(int code);
}

WebHost* TheWebHost = nullptr;

namespace {

constexpr std::uint64_t kFlushIntervalUs = 16000;  // at most about 60 frames a second in busy loops
constexpr std::uint64_t kYieldIntervalUs = 16000;  // the browser's turn at least once a frame
constexpr std::uint64_t kForever = ~0ULL;
constexpr std::uint8_t kPrinterReady = 0x90;  // not busy and selected

Cp437Glyphs BakedGlyphs() {
  Cp437Glyphs g;
  std::memcpy(g.rows, kBakedGlyphRows, sizeof g.rows);
  g.fonts_loaded = 1;
  return g;
}
const Cp437Glyphs& Glyphs() {
  static const Cp437Glyphs glyphs = BakedGlyphs();
  return glyphs;
}

// The 25 rows as UTF-8, joined by line breaks, for the page's text copy of the screen.
void ScreenText(const ScreenState& s, std::string& out) {
  out.clear();
  for (int row = 0; row < kScreenRows; ++row) {
    if (row > 0) out += '\n';
    for (int col = 0; col < kScreenColumns; ++col) {
      std::uint8_t ch = s.cells[row][col].ch;
      char buf[4];
      if (ch == 0)
        out += ' ';
      else
        out.append(buf, static_cast<std::size_t>(Cp437ToUtf8(ch, buf)));
    }
  }
}

}  // namespace

WebHost::WebHost() {
  argb_.assign(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0xFF000000u);
  rgba_.assign(argb_.size() * 4, 0);
}

std::uint64_t WebHost::NowUs() const { return MonotonicUs(); }

bool WebHost::NeedsBlink() const {
  if (Screen.cursor_shown) return true;
  for (const auto& row : Screen.cells)
    for (const Cell& c : row)
      if (c.attr & 0x80) return true;
  return false;
}

void WebHost::Flush(bool force) {
  std::uint64_t now = NowUs();
  if (!force && shown_.valid && now - last_flush_us_ < kFlushIntervalUs) return;
  last_flush_us_ = now;
  bool pointer = PointerVisible();
  BlinkPhase phase = BlinkAt(now);
  bool cells_same = shown_.valid && std::memcmp(shown_.screen.cells, Screen.cells, sizeof Screen.cells) == 0;
  bool same = shown_.Same(Screen, pointer, mouse_.col(), mouse_.row(), phase, NeedsBlink());
  if (same) return;
  shown_.Take(Screen, pointer, mouse_.col(), mouse_.row(), phase);
  DrawVgaFrame(Screen, Glyphs(), pointer, shown_.col, shown_.row, phase, argb_.data());
  // The canvas takes bytes in the order red, green, blue, alpha.
  for (std::size_t i = 0; i < argb_.size(); ++i) {
    std::uint32_t p = argb_[i];
    rgba_[4 * i] = static_cast<std::uint8_t>(p >> 16);
    rgba_[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
    rgba_[4 * i + 2] = static_cast<std::uint8_t>(p);
    rgba_[4 * i + 3] = 0xFF;
  }
  const char* text = nullptr;
  if (!cells_same) {
    ScreenText(Screen, text_);
    text = text_.c_str();
  }
  wf_present(rgba_.data(), kFrameWidth, kFrameHeight, text);
}

void WebHost::Wait(std::uint64_t deadline_us) {
  for (;;) {
    if (input_) Flush(true);  // the pointer follows the mouse while the program waits
    std::uint64_t now = NowUs();
    if (input_ || now >= deadline_us) break;
    std::uint64_t until = deadline_us;
    if (NeedsBlink()) {
      std::uint64_t edge = NextBlinkEdge(now);
      if (edge < until) until = edge;
    }
    std::uint64_t ms = (until - now + 999) / 1000;
    if (ms > 1000) ms = 1000;
    last_yield_us_ = now;
    keys_.NewRead();  // the keys that come during one sleep are one read
    wf_wait(static_cast<int>(ms));
    if (NeedsBlink()) Flush(true);
  }
  input_ = false;
}

void WebHost::MaybeYield() {
  std::uint64_t now = NowUs();
  if (now - last_yield_us_ < kYieldIntervalUs) return;
  Flush(false);
  last_yield_us_ = now;
  keys_.NewRead();
  wf_wait(0);
}

void WebHost::IdlePoll(IdleWatch::Poll kind) {
  std::uint64_t now = NowUs();
  if (!MaySleep(idle_, now, kind, keys_)) {
    Flush(false);
    MaybeYield();
    return;
  }
  Flush(true);
  wf_idle();
  Wait(idle_.WaitEnd(now));
  idle_.Waited(kind);
}

bool WebHost::OnKey(const char* key, int mods) {
  KeyStroke k = WebKeyFor(key, mods);
  if (k.kind == KeyStroke::None) return false;
  keys_.Push(k);
  input_ = true;
  return true;
}

void WebHost::OnMouse(int frame_x, int frame_y, int button, bool release) {
  MouseReport r;
  r.x = frame_x < 0 ? 0 : frame_x / kCellWidth;
  r.y = frame_y < 0 ? 0 : frame_y / kCellHeight;
  if (r.x >= kScreenColumns) r.x = kScreenColumns - 1;
  if (r.y >= kScreenRows) r.y = kScreenRows - 1;
  if (button < 0) {
    r.wheel = true;  // a move: only the position counts; the buttons come as their own events
  } else {
    r.button = button;
    r.release = release;
  }
  mouse_.OnReport(r, 0, 0, NowUs() / 1000);
  input_ = true;
}

void WebHost::OnFocusLost() { mouse_.ReleaseAll(NowUs() / 1000); }

void WebHost::QueueJob(int id, std::string kind, std::vector<std::string> args) {
  jobs_.push_back(Job{id, std::move(kind), std::move(args)});
  input_ = true;
}

struct WebHost::EditorStart {
  VocabColumns list;
  Str remark1, remark2;
};

namespace {
bool SameText(const VocabColumns& a, const VocabColumns& b) {
  for (int k = 0; k < kVocabSlots; ++k)
    if (a.Foreign[k].view() != b.Foreign[k].view() || a.German[k].view() != b.German[k].view()) return false;
  return true;
}
}  // namespace

void WebHost::WatchEditor() {
  if (!EditorHoldsList) {
    editor_seen_ = false;
    return;
  }
  if (editor_seen_) return;
  editor_seen_ = true;
  if (editor_start_ == nullptr) editor_start_ = new EditorStart;  // lives as long as the program
  editor_start_->list = VocabList;
  editor_start_->remark1 = Remark1;
  editor_start_->remark2 = Remark2;
}

bool WebHost::UnsavedEntries() const {
  if (!EditorHoldsList || !editor_seen_ || editor_start_ == nullptr) return false;
  return !SameText(VocabList, editor_start_->list) || Remark1.view() != editor_start_->remark1.view() ||
         Remark2.view() != editor_start_->remark2.view();
}

void WebHost::RunJobs() {
  WatchEditor();
  if (in_job_ || jobs_.empty()) return;
  in_job_ = true;
  // An import or export uses the one list and the current directory: whatever the program is
  // doing keeps its own, and its screen comes back as it was.
  struct Saved {
    VocabColumns list;
    Str remark1, remark2, credit;
    Language language;
    Text<12> file;
    LessonEncoding encoding;
    int changed;
    ScreenState screen;
  };
  static Saved saved;
  saved = Saved{VocabList,
                Remark1,
                Remark2,
                KeptCreditLine,
                CurrentLanguage,
                CurrentFileName,
                CurrentFileEncoding,
                LoadChangedCharacters,
                Screen};
  Str dir;
  GetCurrentDir(dir);
  while (!jobs_.empty()) {
    Job job = std::move(jobs_.front());
    jobs_.erase(jobs_.begin());
    std::vector<std::string_view> args(job.args.begin(), job.args.end());
    wf_job_capture(job.id, 1);
    // On this host, so that a file error opens the dialog as for every other file operation.
    int code = job.kind == "--import" ? RunImportCommand(args) : RunExportCommand(args);
    wf_job_capture(job.id, 0);
    ChangeDir(dir.view());
    wf_job_done(job.id, code);
  }
  VocabList = saved.list;
  Remark1 = saved.remark1;
  Remark2 = saved.remark2;
  KeptCreditLine = saved.credit;
  CurrentLanguage = saved.language;
  CurrentFileName = saved.file;
  CurrentFileEncoding = saved.encoding;
  LoadChangedCharacters = saved.changed;
  Screen = saved.screen;
  in_job_ = false;
  wf_idle();
}

void WebHost::DueIn(unsigned ms) { idle_.DueIn(NowUs(), ms); }

bool WebHost::KeyWaiting() {
  RunJobs();
  if (keys_.Ready()) {
    idle_.Busy();
    return true;
  }
  IdlePoll(IdleWatch::Poll::Keys);
  // The program has taken the last key and waits: the next of a burst is typed now.
  return keys_.ReadyAfterPoll(idle_.Settled());
}

std::uint8_t WebHost::ReadKey() {
  idle_.Busy();
  for (;;) {
    RunJobs();
    if (!keys_.Ready()) keys_.Release();  // waiting for a key lets in the next of a burst at once
    if (keys_.Ready()) return keys_.Take();
    Flush(true);
    wf_idle();
    Wait(kForever);
    idle_.Waited();
  }
}

MouseSample WebHost::MouseRead() {
  RunJobs();
  bool changed = false;
  MouseSample s = mouse_.Read(NowUs() / 1000, &changed);
  if (changed)
    idle_.Busy();
  else
    IdlePoll(IdleWatch::Poll::Mouse);
  return s;
}

void WebHost::MouseMoveTo(int col, int row) { mouse_.MoveTo(col, row); }

void WebHost::SpeakerOn(unsigned hz) {
  if (hz == speaker_hz_) return;
  speaker_hz_ = hz;
  wf_speaker(hz);
}

void WebHost::SpeakerOff() { SpeakerOn(0); }

void WebHost::Delay(unsigned ms) {
  Flush(true);
  std::uint64_t deadline = timeline_.Deadline(NowUs(), ms);
  while (NowUs() < deadline) {
    last_yield_us_ = NowUs();
    Wait(deadline);
  }
  idle_.Waited();
  idle_.Busy();
}

DateTime WebHost::Now() { return LocalDateTime(); }

// The console texts (a help text, start-up messages) go to the browser's console.
void WebHost::ConsoleWrite(std::string_view text) {
  std::string out;
  for (char ch : text) {
    auto b = static_cast<std::uint8_t>(ch);
    if (b == 7) continue;
    char buf[4];
    if (b == 10 || b == 13 || b == 9)
      out += ch;
    else
      out.append(buf, static_cast<std::size_t>(Cp437ToUtf8(b, buf)));
  }
  emscripten_log(EM_LOG_CONSOLE, "%s", out.c_str());
}

std::uint8_t WebPrinterPort::Status(std::string_view) { return kPrinterReady; }

bool WebPrinterPort::Open(std::string_view) {
  bytes_.clear();
  open_ = true;
  return true;
}

void WebPrinterPort::Write(std::string_view bytes) {
  idle_->Worked();
  if (open_) bytes_.append(bytes);
}

void WebPrinterPort::Close() {
  if (!open_) return;
  open_ = false;
  std::string html = PrintoutHtml(bytes_);
  wf_printout(html.c_str(), title_.c_str());
}

void WebHost::Exit(int code) {
  SpeakerOff();
  Flush(true);
  wf_idle();
  wf_exit(code);
  // The page shows its closing screen; the program sleeps until the page starts it afresh.
  for (;;) wf_wait(1000000);
}

// ---- what the page calls ----

extern "C" {

EMSCRIPTEN_KEEPALIVE int wf_key(const char* key, int mods) {
  return TheWebHost != nullptr && TheWebHost->OnKey(key, mods) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void wf_mouse(int x, int y, int button, int release) {
  if (TheWebHost != nullptr) TheWebHost->OnMouse(x, y, button, release != 0);
}

// Asked by the page before it is closed or reloaded.
EMSCRIPTEN_KEEPALIVE int wf_unsaved_entries() { return TheWebHost != nullptr && TheWebHost->UnsavedEntries() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void wf_focus_lost() {
  if (TheWebHost != nullptr) TheWebHost->OnFocusLost();
}

// kind: "--import" or "--export"; args: the command's further words, separated by line breaks.
EMSCRIPTEN_KEEPALIVE void wf_job(int id, const char* kind, const char* args) {
  if (TheWebHost == nullptr) return;
  std::vector<std::string> words;
  std::string_view rest = args;
  while (!rest.empty()) {
    std::size_t nl = rest.find('\n');
    words.emplace_back(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  TheWebHost->QueueJob(id, kind, std::move(words));
}

}  // extern "C"
