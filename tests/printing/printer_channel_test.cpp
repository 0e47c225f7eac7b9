// SPDX-License-Identifier: GPL-3.0-or-later
// Printer readiness, the readiness dialogue and the channel's first bytes.
#include <gtest/gtest.h>

#include "printing/printing.h"
#include "printing/printing_support.h"
#include "screen/keys.h"
#include "screen/mouse.h"

namespace printing_test {
namespace {

class PrinterChannelTest : public PrintingTest {
 protected:
  bool Prepare() {
    try {
      return PreparePrinter();
    } catch (const HostStopped& s) {
      ADD_FAILURE() << "the dialogue waited for input at " << s.at_ms << " ms\n" << host.ScreenDump();
      return false;
    }
  }
};

TEST_F(PrinterChannelTest, ReadyNeedsNotBusyAndSelected) {
  struct Case {
    std::uint8_t status;
    bool ready;
  } cases[] = {
      {0x90, true},  {0xB0, true},  {0xFF, true},  {0xD8, true},  // paper out, ack, error bits are not consulted
      {0x80, false}, {0x10, false}, {0x00, false}, {0x6F, false}, {0xA8, false}};
  for (const char* target : {"", "PRN", "prn", "Prn", "pRn"}) {
    SetCommandLine(target[0] ? std::initializer_list<const char*>{target} : std::initializer_list<const char*>{});
    for (auto c : cases) {
      host.printer.status = c.status;
      int before = host.printer.status_queries;
      EXPECT_EQ(PrinterReady(), c.ready) << "target '" << target << "' status " << int(c.status);
      EXPECT_EQ(host.printer.status_queries, before + 1);
    }
  }
}

TEST_F(PrinterChannelTest, OtherTargetsAreReadyWithoutAQuery) {
  host.printer.status = 0;
  // LPT1 leads to the same host device as PRN, but only the PRN forms are asked for a status.
  for (const char* target : {"liste.prn", "LPT1", "lpt1", "LPT2", "Lpt3", "PRN.TXT", "PR", "PRNX", "/dev/usb/lp0"}) {
    SetCommandLine({target});
    EXPECT_TRUE(PrinterReady()) << target;
  }
  EXPECT_EQ(host.printer.status_queries, 0);
}

TEST_F(PrinterChannelTest, PromptThenReady) {
  host.SetPointerLevel(0);
  host.After(5).Key('x');
  EXPECT_TRUE(Prepare());
  EXPECT_EQ(host.printer.status_queries, 2);  // once in step 3, once in step 4
  EXPECT_TRUE(host.tones.empty());
  EXPECT_EQ(Trim(host.RowUtf8(25)), "Schalte Deinen Drucker ein und versorge ihn mit Papier.");
  EXPECT_EQ(host.Attr(40, 25), 7);
  EXPECT_EQ(host.printer.opens, 0);  // the dialogue itself opens nothing
  EXPECT_TRUE(host.PointerVisible());
}

TEST_F(PrinterChannelTest, NamedTargetIsShownAfterTheDialogue) {
  SetCommandLine({"Prn"});
  host.After(5).Key('x');
  EXPECT_TRUE(Prepare());
  EXPECT_EQ(Trim(host.RowUtf8(25)), "Druckversuch nach: Prn");
  EXPECT_EQ(host.Attr(40, 25), 15);
  EXPECT_EQ(host.printer.status_queries, 2);
}

TEST_F(PrinterChannelTest, NotReadyComplainsRetestsAndPromptsAgain) {
  host.status_sequence = {0x10, 0x80, 0x90};  // not ready, still not ready after the pause, then ready
  host.After(5).Key('x').At(5000).Key('y');  // the second key after the tone and the pause
  host.capture_row = 25;
  EXPECT_TRUE(Prepare());
  EXPECT_EQ(host.printer.status_queries, 4);
  ASSERT_EQ(host.tones.size(), 1u);
  EXPECT_EQ(host.tones[0].hz, 567u);
  EXPECT_EQ(host.tones[0].length_ms, 220u);
  // The complaint stands during the tone and the pause, then the line is cleared and the prompt returns.
  ASSERT_GE(host.frames.size(), 2u);
  EXPECT_EQ(Trim(Utf8(host.frames[host.frames.size() - 2])), "Drucker konnte nicht angesprochen werden.");
  EXPECT_EQ(Trim(Utf8(host.frames.back())), "Drucker konnte nicht angesprochen werden.");
  EXPECT_EQ(Trim(host.RowUtf8(25)), "Schalte Deinen Drucker ein und versorge ihn mit Papier.");
}

TEST_F(PrinterChannelTest, PauseAfterTheToneAndSilentRetest) {
  // Ready again at the silent re-test: no second prompt (the script has only one key).
  host.status_sequence = {0x00, 0x90};
  host.After(5).Key('x');
  std::uint64_t start = 0;
  EXPECT_TRUE(Prepare());
  ASSERT_EQ(host.tones.size(), 1u);
  start = host.tones[0].start_ms;
  EXPECT_EQ(host.now_ms, start + 220 + 2200);
  EXPECT_EQ(host.printer.status_queries, 2);
  EXPECT_EQ(host.Char(1, 25), 0xDB);  // cleared with effect 0 in attribute 0
  EXPECT_EQ(host.Attr(1, 25), 0);
}

TEST_F(PrinterChannelTest, CancelWithEscOrTheRightButton) {
  for (bool rightButton : {false, true}) {
    PrintHost h;
    h.printer.status = 0;
    if (rightButton)
      h.After(5).Key('x').At(5000).Click(10, 10, true);
    else
      h.After(5).Key('x').At(5000).Key(keys::Esc);
    bool ok = true;
    try {
      ok = PreparePrinter();
    } catch (const HostStopped&) {
      ADD_FAILURE() << "waited for more input";
    }
    EXPECT_FALSE(ok) << rightButton;
    EXPECT_EQ(h.tones.size(), 1u);  // the first round found the printer not ready
    EXPECT_EQ(h.printer.opens, 0);
    EXPECT_TRUE(h.HomeShown());
  }
}

TEST_F(PrinterChannelTest, OpenWritesOneBlankToTheTarget) {
  struct Case {
    std::initializer_list<const char*> args;
    const char* opened;
  } cases[] = {{{}, "PRN"}, {{"prn"}, "prn"}, {{"C:\\VOKABEL.PRN"}, "C:\\VOKABEL.PRN"}};
  for (const auto& c : cases) {
    PrintHost h;
    SetCommandLine(c.args);
    EXPECT_TRUE(OpenPrinterChannel(""));
    EXPECT_EQ(h.printer.target, c.opened);
    EXPECT_EQ(h.printer.sent, " ");
    EXPECT_TRUE(h.printer.open);
    ClosePrinterChannel();
    EXPECT_FALSE(h.printer.open);
  }
}

// A printout that cannot be written says so and why, instead of the completion message.
TEST_F(PrinterChannelTest, FailedPrintoutIsReportedNotClaimedDone) {
  struct Case {
    const char* what;
    bool openFails;
    long failAt;  // bytes after which a write fails, -1 never
    bool closeFails;
    PrinterFault fault;
    const char* reason;
  } cases[] = {
      {"open: directory", true, -1, false, PrinterFault::IsDirectory, "Ziel ist ein Verzeichnis."},
      {"open: denied", true, -1, false, PrinterFault::Denied, "Zugriff verweigert."},
      {"open: missing directory", true, -1, false, PrinterFault::NotFound, "Ziel nicht gefunden."},
      {"open: no reader", true, -1, false, PrinterFault::NoAnswer, "Drucker antwortet nicht."},
      {"write: disk full", false, 200, false, PrinterFault::DiskFull, "Datenträger voll."},
      {"write: i/o error", false, 40, false, PrinterFault::WriteError, "Schreibfehler."},
      {"close: job refused", false, -1, true, PrinterFault::Refused, "Druckauftrag abgelehnt."},
  };
  for (bool list : {true, false}) {
    for (const auto& c : cases) {
      PrintHost h;
      SetCommandLine({"liste.prn"});
      for (int i = 0; i < 30; ++i) SetEntry(i, "word" + std::to_string(i), "Wort" + std::to_string(i));
      h.printer.open_fails = c.openFails;
      h.printer.open_fault = c.fault;
      h.printer.fail_at = c.failAt;
      h.printer.write_fault = c.fault;
      h.printer.close_fails = c.closeFails;
      h.capture_row = 25;
      h.After(5).Key('x');
      try {
        if (list)
          PrintVocabList();
        else
          PrintTestSheet(kGermanToForeign);
      } catch (const HostStopped& s) {
        ADD_FAILURE() << c.what << ": waited for input at " << s.at_ms << " ms\n" << h.ScreenDump();
        continue;
      }
      std::string expected = std::string("Ausdruck konnte nicht geschrieben werden: ") + c.reason;
      std::size_t shown = 0;  // the frame recorded at the wait that keeps the reason on screen
      for (std::size_t i = 0; i < h.frames.size(); ++i)
        if (Trim(Utf8(h.frames[i])) == expected) shown = i + 1;
      ASSERT_NE(shown, 0u) << c.what << (list ? " (list)" : " (sheet)");
      for (const auto& f : h.frames) EXPECT_EQ(Utf8(f).find("Daten vollständig"), std::string::npos) << c.what;
      EXPECT_TRUE(h.HomeShown()) << c.what;
      EXPECT_EQ(h.bells, 0) << c.what;  // a list stopped by the fault does not reach a page prompt
      if (c.openFails) {
        EXPECT_TRUE(h.printer.sent.empty()) << c.what;
      }
      if (c.failAt >= 0 && list) {
        EXPECT_LT(h.printer.sent.size(), 400u) << c.what << ": the list went on after the fault";
      }
    }
  }
}

TEST_F(PrinterChannelTest, FaultReasonStandsAboutThreeSecondsInAttribute15) {
  SetCommandLine({"liste.prn"});
  struct Probe : PrintHost {
    std::uint64_t shown_ms = 0, gone_ms = 0;
    std::uint8_t attr = 0;
    void Delay(unsigned ms) override {
      bool showing = RowUtf8(25).find("Ausdruck konnte nicht") != std::string::npos;
      if (showing && shown_ms == 0) shown_ms = now_ms, attr = Attr(40, 25);
      PrintHost::Delay(ms);
      if (showing) gone_ms = now_ms;
    }
  } probe;
  probe.printer.open_fails = true;
  probe.printer.open_fault = PrinterFault::IsDirectory;
  SetEntry(0, "a", "b");
  probe.After(5).Key('x');
  PrintVocabList();
  EXPECT_EQ(probe.attr, 15);
  EXPECT_GE(probe.gone_ms - probe.shown_ms, 2500u);
  EXPECT_LE(probe.gone_ms - probe.shown_ms, 4000u);
  EXPECT_TRUE(probe.HomeShown());
}

// A target that would make the open wait (a FIFO without a reader) is not ready: the complaint,
// the tone, the pause and the prompt again, and Esc leaves without opening anything.
TEST_F(PrinterChannelTest, UnreachableTargetGivesTheNotReadyLoop) {
  SetCommandLine({"fifo"});
  host.printer.reachable = false;
  host.capture_row = 25;
  host.After(5).Key('x').At(5000).Key(keys::Esc);
  EXPECT_FALSE(Prepare());
  EXPECT_EQ(host.printer.reachable_queries, 2);
  ASSERT_EQ(host.tones.size(), 1u);
  bool complained = false;
  for (const auto& f : host.frames) complained |= Trim(Utf8(f)) == "Drucker konnte nicht angesprochen werden.";
  EXPECT_TRUE(complained);
  EXPECT_EQ(host.printer.opens, 0);
  EXPECT_EQ(host.printer.status_queries, 0);
}

TEST_F(PrinterChannelTest, PrintoutsNameThemselvesToTheTarget) {
  CurrentFileName = Text<12>("E5SCHULE.WFK");
  SetEntry(0, "a", "b");
  host.After(5).Key('x');
  PrintVocabList();
  EXPECT_EQ(host.printer.title, "Vokabelliste E5SCHULE.WFK");
  PrintHost h;
  h.After(5).Key('x');
  PrintTestSheet(kForeignToGerman);
  EXPECT_EQ(h.printer.title, "Vokabeltest E5SCHULE.WFK");
}

TEST_F(PrinterChannelTest, SelectPrinterFontSendsTheWholeParameter) {
  struct Case {
    std::initializer_list<const char*> args;
    std::string bytes;
  } cases[] = {
      {{}, Bytes({27, 'x', 1})},
      {{"PRN"}, Bytes({27, 'x', 1})},
      {{"PRN", "1"}, Bytes({27, 'k', '1', 27, 'x', 1})},
      {{"PRN", "SANSERIF"}, Bytes({27, 'k'}) + "SANSERIF" + Bytes({27, 'x', 1})},
      {{"PRN", "no"}, ""},
      {{"PRN", "NOW"}, ""},
  };
  for (const auto& c : cases) {
    PrintHost h;
    SetCommandLine(c.args);
    h.printer.Open("PRN");
    SelectPrinterFont();
    EXPECT_EQ(h.printer.sent, c.bytes) << PrinterTypeface().view();
    // Each command is one piece: the typeface command whole, then letter quality.
    if (c.bytes.size() > 3) {
      ASSERT_EQ(h.writes.size(), 2u);
      EXPECT_EQ(h.writes[0].bytes, c.bytes.substr(0, c.bytes.size() - 3));
    }
  }
}

}  // namespace
}  // namespace printing_test
