// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_host.h"

#include "screen/mouse.h"
#include "screen/screen.h"
#include "support/program_state.h"

namespace {
// How many TestHost objects are alive: the constructor raises it, the destructor lowers it, and
// only a host that finds it at 0 resets the whole program.
int g_live_hosts = 0;
}  // namespace

TestHost::TestHost() {
  if (g_live_hosts++ == 0) {
    ResetProgramState();
  } else {
    // A new script starts on a clear screen with the input state at rest, as on a fresh host.
    Screen = ScreenState{};
    MouseLeft = MouseMiddle = MouseRight = MouseCol = MouseRow = 0;
    LastKey = ClickHandled = MouseInstalled = 0;
  }
  // The newest host takes over, even from one that still lives.
  TheHost = this;
  SetDate(2026, 12, 22, 2);
}

TestHost::~TestHost() {
  --g_live_hosts;
  // A host that a newer one has replaced leaves the newer one installed when it goes.
  if (TheHost == this) TheHost = nullptr;
}

void TestHost::SetDate(int year, int month, int day, int weekday, int hour, int minute) {
  date = DateTime{year, month, day, weekday, hour, minute, 0, 0};
}

TestHost& TestHost::Key(std::uint8_t ch) {
  Step s{Step::KeyByte};
  s.a = ch;
  // Holds each key back until the program has taken the one before, so a routine that empties the
  // buffer cannot swallow several scripted keys at once.
  s.gate = Gate::KeyBufferEmpty;
  Add(s);
  return *this;
}

TestHost& TestHost::Keys(std::string_view cp437) {
  for (char c : cp437) Key(static_cast<std::uint8_t>(c));
  return *this;
}

TestHost& TestHost::ExtKey(std::uint8_t scan) {
  // One step for both bytes: as two gated steps, the scan code would wait until the program had
  // read the 0.
  Step s{Step::KeyPair};
  s.a = 0;
  s.b = scan;
  s.gate = Gate::KeyBufferEmpty;
  Add(s);
  return *this;
}

TestHost& TestHost::TypeAhead(std::string_view cp437) {
  for (char c : cp437) {
    Step s{Step::KeyByte};
    s.a = static_cast<std::uint8_t>(c);
    // Without a gate, one Deliver call puts all these bytes into the buffer together.
    Add(s);
  }
  return *this;
}

TestHost& TestHost::MoveTo(int col, int row) {
  Step s{Step::Move};
  s.col = col;
  s.row = row;
  Add(s);
  return *this;
}

TestHost& TestHost::Press(bool left, bool middle, bool right) {
  Step s{Step::Buttons};
  s.left = left;
  s.middle = middle;
  s.right = right;
  Add(s);
  return *this;
}

TestHost& TestHost::Release() {
  Step s{Step::Buttons};
  // Without this gate press and release would be delivered in the same pass, and the program would
  // never read the button as down.
  s.gate = Gate::MouseSeen;
  Add(s);
  return *this;
}

TestHost& TestHost::Click(int col, int row, bool right) {
  MoveTo(col, row);
  Press(!right, false, right);
  return Release();
}

TestHost& TestHost::After(std::uint64_t ms) {
  // Counted from the previous step's delivery, or from now when nothing is pending.
  if (steps_.empty()) last_delivery_ms_ = now_ms;
  Step s{Step::Wait};
  s.ms = ms;
  Add(s);
  return *this;
}

TestHost& TestHost::At(std::uint64_t ms) {
  Step s{Step::WaitUntil};
  s.ms = ms;
  Add(s);
  return *this;
}

TestHost& TestHost::WhenIdle() {
  Step s{Step::Wait};
  s.ms = 0;
  s.gate = Gate::Idle;
  Add(s);
  return *this;
}

// Works strictly from the front: the first step whose gate or time is not met stops the pass, even
// if later steps could go. Only Poll passes idle as true, so WhenIdle steps are not delivered from
// Delay or before a poll.
void TestHost::Deliver(bool idle) {
  while (!steps_.empty()) {
    Step& s = steps_.front();
    if (s.gate == Gate::KeyBufferEmpty && !keys.empty()) return;
    if (s.gate == Gate::MouseSeen && !mouse_seen_) return;
    if (s.gate == Gate::Idle && !(idle && keys.empty())) return;
    switch (s.kind) {
      case Step::Wait:
      case Step::WaitUntil:
        // The end of a wait is fixed once, when the step first comes up. With the last delivery at
        // 400 ms, After(100) ends at 500 ms however often the program polls until then.
        if (!waiting_) {
          waiting_ = true;
          wait_until_ms_ = s.kind == Step::Wait ? last_delivery_ms_ + s.ms : s.ms;
          // WhenIdle is a wait of 0 ms counted from now, so it ends in this same pass once its
          // gate opens.
          if (s.kind == Step::Wait && s.gate == Gate::Idle) wait_until_ms_ = now_ms;
        }
        if (now_ms < wait_until_ms_) return;
        waiting_ = false;
        break;
      case Step::KeyByte: keys.push_back(s.a); break;
      case Step::KeyPair:
        keys.push_back(s.a);
        keys.push_back(s.b);
        break;
      case Step::Move:
        mouse.col = s.col;
        mouse.row = s.row;
        break;
      case Step::Buttons:
        mouse.left = s.left;
        mouse.middle = s.middle;
        mouse.right = s.right;
        // Stays false until MouseRead has returned this button state, which is what a Release
        // waits for.
        mouse_seen_ = false;
        break;
    }
    // A finished wait counts as a delivery too, so After steps in a row add up.
    last_delivery_ms_ = now_ms;
    steps_.pop_front();
  }
}

// found means the program got something new, which restarts both the idle time and the count of
// polls in a row.
void TestHost::Poll(bool found) {
  ++polls;
  if (found) {
    idle_since_ms_ = now_ms;
    polls_in_a_row_ = 0;
    return;
  }
  // A busy loop (many polls without a wait in between) lets time run on, so that it makes progress;
  // a poll between two waits costs no time, so timed sequences stay exact.
  if (++polls_in_a_row_ < 100) {
    Deliver(true);
    return;
  }
  // From the hundredth fruitless poll in a row on, each one costs 1 ms, until input, a key read or
  // a Delay resets the count.
  now_ms += 1;
  Deliver(true);
  // The script is used up (or stuck) and the program keeps waiting: stop the run.
  std::uint64_t quiet = now_ms - (idle_since_ms_ > last_delivery_ms_ ? idle_since_ms_ : last_delivery_ms_);
  // With the default budget the run stops after 60000 quiet ms when the script is used up, and
  // after 600000 ms when a step is still pending.
  if (steps_.empty() ? quiet > idle_budget_ms : quiet > 10 * idle_budget_ms) throw HostStopped{now_ms};
}

bool TestHost::KeyWaiting() {
  Deliver(false);
  // A key that stays unread is no progress: a loop that only tests for it still lets time run.
  Poll(false);
  // Asked after Poll, which may just have delivered a key.
  return !keys.empty();
}

std::uint8_t TestHost::ReadKey() {
  Deliver(false);
  while (keys.empty()) {
    // A blocking read with no steps left can never be served, so it stops at once without using up
    // the idle budget.
    if (steps_.empty()) throw HostStopped{now_ms};
    Poll(false);
  }
  std::uint8_t k = keys.front();
  keys.pop_front();
  polls_in_a_row_ = 0;
  idle_since_ms_ = now_ms;
  return k;
}

MouseSample TestHost::MouseRead() {
  Deliver(false);
  ++mouse_reads;
  // Copied before Poll, which may deliver the next mouse step; that one is left for the next read
  // to report.
  MouseSample seen = mouse;
  // Only button steps count as a change; a mere move leaves the poll fruitless.
  bool changed = !mouse_seen_;
  mouse_seen_ = true;
  Poll(changed);
  return seen;
}

void TestHost::MouseMoveTo(int col, int row) {
  mouse.col = col;
  mouse.row = row;
}

void TestHost::SpeakerOn(unsigned hz) {
  // Ends the tone still sounding, so that it is recorded with its own length.
  if (speaker_on_) SpeakerOff();
  speaker_on_ = true;
  speaker_hz_ = hz;
  speaker_start_ = now_ms;
}

void TestHost::SpeakerOff() {
  if (!speaker_on_) return;
  speaker_on_ = false;
  tones.push_back(Tone{speaker_hz_, speaker_start_, now_ms - speaker_start_});
}

void TestHost::Delay(unsigned ms) {
  std::uint64_t target = now_ms + ms;
  // Recorded before any step is delivered, so the frame is what the user sees as the pause begins.
  // Rows count from 1, which leaves 0 free to mean off.
  if (capture_row != 0) frames.push_back(Row(capture_row));
  Deliver(false);
  while (!steps_.empty() && now_ms < target) {
    // Let the clock run to the next due step (or the end of the delay) and deliver it.
    ++now_ms;
    Deliver(false);
  }
  // With no steps left nothing can happen during the rest of the delay, so the clock jumps to its
  // end.
  if (now_ms < target) now_ms = target;
  polls_in_a_row_ = 0;
  // A program that only waits, pass after pass, without input to come, is stopped as well.
  std::uint64_t quiet = now_ms - (idle_since_ms_ > last_delivery_ms_ ? idle_since_ms_ : last_delivery_ms_);
  if (steps_.empty() && keys.empty() && quiet > 10 * idle_budget_ms) throw HostStopped{now_ms};
}

DateTime TestHost::Now() {
  DateTime t = date;
  // The start time in ms plus the virtual clock: 10:30 gives 37800000, and at now_ms 5000 the
  // result is 10:30:05.
  std::uint64_t total = static_cast<std::uint64_t>(((t.hour * 60 + t.minute) * 60 + t.second)) * 1000 + now_ms;
  std::uint64_t days = total / 86400000;
  total %= 86400000;
  t.hour = static_cast<int>(total / 3600000);
  t.minute = static_cast<int>(total / 60000 % 60);
  t.second = static_cast<int>(total / 1000 % 60);
  t.hundredths = static_cast<int>(total / 10 % 100);
  t.weekday = static_cast<int>((static_cast<std::uint64_t>(t.weekday) + days) % 7);
  t.day += static_cast<int>(days);  // tests stay within one month
  return t;
}

int TestHost::RunCommandInterpreter() {
  ++interpreter_runs;
  return interpreter_result;
}

void TestHost::Exit(int code) { throw HostExit{code}; }

std::string TestHost::Row(int row) const {
  std::string s;
  for (int c = 0; c < kScreenColumns; ++c) s += static_cast<char>(Screen.cells[row - 1][c].ch);
  return s;
}

std::string TestHost::RowUtf8(int row) const {
  std::string s = Utf8(Row(row));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string TestHost::TextAt(int column, int row, int count) const {
  return Row(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count));
}

::testing::AssertionResult TestHost::Shows(int column, int row, const std::string& utf8) const {
  std::string want = Cp(utf8);
  // The size is taken from the converted text, where each character is one byte, as in a screen
  // cell.
  std::string got = TextAt(column, row, static_cast<int>(want.size()));
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at column " << column << ", row " << row << ": \"" << Utf8(got)
                                       << "\" instead of \"" << utf8 << "\"";
}

std::uint8_t TestHost::Char(int column, int row) const { return Screen.cells[row - 1][column - 1].ch; }
std::uint8_t TestHost::Attr(int column, int row) const { return Screen.cells[row - 1][column - 1].attr; }

std::string TestHost::ScreenDump() const {
  std::string s;
  for (int r = 1; r <= kScreenRows; ++r) {
    s += RowUtf8(r);
    s += '\n';
  }
  return s;
}

std::string Cp(std::string_view utf8) {
  std::string out;
  // The loop has no step of its own: it relies on DecodeUtf8 to move i on.
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    int cp = DecodeUtf8(utf8, i, c) ? UnicodeToCp437(c) : -1;
    // A character that does not decode or has no code page 437 byte becomes a question mark and
    // still fills one cell.
    out += static_cast<char>(cp < 0 ? '?' : cp);
  }
  return out;
}

std::string Utf8(std::string_view cp437) {
  std::string out;
  char buf[4];
  for (char c : cp437) out.append(buf, static_cast<std::size_t>(Cp437ToUtf8(static_cast<std::uint8_t>(c), buf)));
  return out;
}

std::string Centred(std::string_view text) {
  std::string row(80, ' ');
  // A text of 28 bytes starts at index 39 - 14 = 25, which is column 26. At most 79 bytes fit;
  // from 80 on the start is negative and replace throws.
  row.replace(static_cast<std::size_t>(39 - static_cast<int>(text.size()) / 2), text.size(), text);
  return row;
}
