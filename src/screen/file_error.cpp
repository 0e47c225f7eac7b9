// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/file_error.h"

#include "pc/host.h"
#include "pc/text.h"
#include "platform/files.h"
#include "screen/attrs.h"
#include "screen/screen.h"

// Names file errors for the user and holds a failed step until its cause has been dealt with.
// FileErrorDialog sets ok to true for code 0; for any other code it sets ok to false and either
// calls the installed handler or shows the text from FileErrorText and waits for a key, so that
// the retry loop runs the step again. Codes without a text of their own get a general one.
std::string_view FileErrorText(int code) {
  switch (code) {
    case kDosFileNotFound: return "Dateifehler."_cp;
    case kDosPathNotFound: return "Pfad nicht gefunden."_cp;
    case kDosAccessDenied: return "Dateizugriff verweigert."_cp;
    case kDosReadFault: return "Fehler beim Lesen von der Diskette/Festplatte."_cp;
    case kDosWriteFault: return "Fehler beim Schreiben auf Diskette/Festplatte."_cp;
    case kDosWriteProtected: return "Diskette ist schreibgeschützt."_cp;
    case kDosDriveNotReady: return "Laufwerk nicht betriebsbereit."_cp;
    default: return "Allgemeiner Dateifehler."_cp;
  }
}

namespace {
UnattendedFileError g_unattended = nullptr;
}

void SetUnattendedFileError(UnattendedFileError handler) { g_unattended = handler; }

void FileErrorDialog(int code, bool& ok) {
  ok = true;
  if (code == 0) return;
  ok = false;
  if (g_unattended != nullptr) {
    g_unattended(code);
    return;  // a handler that returns lets the step run again
  }
  Host::CloseAnswer close_answer = TheHost->close_answer();
  // The close answer is Hold while the dialog is up; the earlier answer is saved first and put
  // back at the end.
  TheHost->SetCloseAnswer(Host::CloseAnswer::Hold);
  std::string_view text = FileErrorText(code);
  ConsoleBell();
  ConsoleBell();
  ShowMessage(25, 3, attr::Bright, text);
  Delay(3000);
  ConsoleBell();
  ShowMessage(25, 3, attr::Bright, "Behebe den Fehler und drücke danach eine Taste."_cp);
  // Keys typed before the request do not count; the key that answers it is left for the caller.
  FlushKeyboard();
  while (!KeyPressed()) {
  }
  ShowMessage(25, 0, attr::Black, "");
  TheHost->SetCloseAnswer(close_answer);
}
