// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the printing tests: a test host that answers the page prompts and presses keys
// while given bytes are sent, and the expected printer bytes written out from the printer rules.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "pc/host.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/test_host.h"
#include "vocab/vocab_list.h"

namespace printing_test {

class PrintHost : public TestHost {
 public:
  // Keys that answer the page prompts, one per bell; each arrives just after the bell's flush.
  std::deque<std::uint8_t> page_answers;
  std::vector<std::size_t> bell_at;  // bytes sent when each bell rang
  std::vector<std::string> box_at_prompt;  // row 17 when each page prompt reads the keyboard
  // A key put into the buffer right after the channel has been sent exactly these bytes.
  std::string key_trigger;
  std::uint8_t trigger_key = 27;
  // Status bytes answered one after the other (the last one stays); empty: printer.status.
  std::deque<std::uint8_t> status_sequence;
  // Screen rows 1 to 25 (index 0 to 24) at the moment the channel was opened.
  std::vector<std::string> rows_at_open;

  PrintHost() {
    printer.on_open = [this] {
      rows_at_open.clear();
      for (int row = 1; row <= 25; ++row) rows_at_open.push_back(RowUtf8(row));
    };
    printer.on_write = [this](std::string_view bytes) { Record(bytes); };
    printer.on_status = [this] {
      if (status_sequence.empty()) return printer.status;
      std::uint8_t s = status_sequence.front();
      if (status_sequence.size() > 1) status_sequence.pop_front();
      return s;
    };
  }

  void ConsoleBell() override {
    TestHost::ConsoleBell();
    bell_at.push_back(printer.sent.size());
    capture_box_ = true;
    if (!page_answers.empty()) {
      At(now_ms + 100).Key(page_answers.front());
      page_answers.pop_front();
    }
  }
  // Each write with the message line and the screen rows at that moment.
  struct Write {
    std::string bytes, message;
    std::vector<std::string> rows;
  };
  std::vector<Write> writes;
  std::string MessageAt(std::string_view bytes) const {
    for (const auto& w : writes)
      if (w.bytes == bytes) return w.message;
    return "(never sent)";
  }
  std::string RowAt(std::string_view bytes, int row) const {
    for (const auto& w : writes)
      if (w.bytes == bytes) return w.rows[static_cast<std::size_t>(row - 1)];
    return "(never sent)";
  }

  bool KeyWaiting() override {
    if (capture_box_) box_at_prompt.push_back(RowUtf8(17));
    capture_box_ = false;
    return TestHost::KeyWaiting();
  }
  // The home screen: the menu panel and the bare background where the printer boxes were.
  bool HomeShown() const {
    return RowUtf8(13).find("Vokabeln editieren") != std::string::npos && Char(17, 22) == 0xB0 && Attr(17, 22) == 112 &&
           Char(40, 21) == 0xB0;
  }

 private:
  // Keeps the write with what the screen showed, and presses the trigger key after it.
  void Record(std::string_view bytes) {
    Write w{std::string(bytes), Trim(RowUtf8(25)), {}};
    for (int row = 1; row <= 25; ++row) w.rows.push_back(RowUtf8(row));
    writes.push_back(std::move(w));
    if (!key_trigger.empty() && bytes == key_trigger) {
      keys.push_back(trigger_key);
      key_trigger.clear();
    }
  }
  bool capture_box_ = false;
};

// An instruction box as the screen rows show it: its borders and five lines (inside the frame)
// from the given indent, with the shadow to the right and below.
inline std::vector<std::string> AskBoxRows(int indent, const std::vector<std::string>& lines) {
  const std::string blanks(static_cast<std::size_t>(indent), ' '), shadow = "░░";
  std::vector<std::string> rows{blanks + "╔═════════════════════════════════════════════╗"};
  for (const std::string& line : lines) rows.push_back(blanks + "║ " + line + " ║" + shadow);
  rows.push_back(blanks + "╚═════════════════════════════════════════════╝" + shadow);
  std::string below = blanks + "  ";
  for (int i = 0; i < 47; ++i) below += "░";
  rows.push_back(below);
  return rows;
}

// Sets the printer target and typeface as the command line gives them and keeps the font as
// start-up does.
inline void SetCommandLine(std::initializer_list<const char*> args) {
  std::vector<const char*> argv(args);
  SetPrinterSettings(argv.size() > 0 ? argv[0] : "", argv.size() > 1 ? argv[1] : "");
  SetPrinterFont(PrinterTypeface());
}

inline void SetEntry(int slot, std::string_view foreign, std::string_view german) {
  VocabList.Foreign[slot] = VocabText(foreign);
  VocabList.German[slot] = VocabText(german);
}

class PrintingTest : public ::testing::Test {
 protected:
  PrintHost host;
  void SetUp() override {
    SetCommandLine({});
    ClearVocabList();
    Remark1.clear();
    Remark2.clear();
    CurrentLanguage = kEnglish;
    RandSeed(1234);
  }
  void TearDown() override { SetCommandLine({}); }
};

// ---- expected bytes, spelled out ----
inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
inline std::string Blanks(int n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }
inline std::string CrLf(int n = 1) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}
// The font commands: ESC k with the whole second parameter unless it is empty or NO, then ESC x 1
// unless the font is NO.
inline std::string Font(std::string_view parameter, bool off) {
  if (off) return "";
  std::string s;
  if (!parameter.empty()) s += Bytes({27, 'k'}) + std::string(parameter);
  return s + Bytes({27, 'x', 1});
}
inline std::string Opening(const std::string& font) {
  return Bytes({27, 64, 17}) + font + Bytes({27, 144, 0, 27, 119, 1, 27, 69});
}

}  // namespace printing_test
