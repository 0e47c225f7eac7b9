// SPDX-License-Identifier: GPL-3.0-or-later
// The codes the file-error dialog names, with their messages in UTF-8; code 4 stands for every
// other code, which gets the general message.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/strings.h"
#include "support/test_host.h"

inline constexpr std::pair<int, const char*> kTabledFileErrors[] = {
    {2, "Dateifehler."},
    {3, "Pfad nicht gefunden."},
    {5, "Dateizugriff verweigert."},
    {100, "Fehler beim Lesen von der Diskette/Festplatte."},
    {101, "Fehler beim Schreiben auf Diskette/Festplatte."},
    {150, "Diskette ist schreibgeschützt."},
    {152, "Laufwerk nicht betriebsbereit."},
    {4, "Allgemeiner Dateifehler."},
};

// A test host that watches the file-error dialogs: it counts them, keeps the first message each
// showed (the one that stands for the 3 s pause), and runs on_wait (the user removing the cause)
// each time one waits for its key.
class RetryHost : public TestHost {
 public:
  bool KeyWaiting() override {
    if (bells != checked_bells_ && Row(25) == Centred(Cp("Behebe den Fehler und drücke danach eine Taste."))) {
      checked_bells_ = bells;
      ++dialogs;
      if (on_wait) on_wait();
    }
    return TestHost::KeyWaiting();
  }
  void Delay(unsigned ms) override {
    if (ms == 3000) shown.push_back(Utf8(Trim(Row(25))));
    TestHost::Delay(ms);
  }
  int dialogs = 0;
  std::vector<std::string> shown;
  std::function<void()> on_wait;

 private:
  int checked_bells_ = 0;
};
