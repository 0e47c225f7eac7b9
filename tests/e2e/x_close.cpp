// SPDX-License-Identifier: GPL-3.0-or-later
#include "x_close.h"

#include <X11/Xlib.h>

// Opens its own connection to the display for each call and closes it again, so no state outlives
// a call. A display that cannot be opened gives false.
bool SendWindowCloseRequest(const char* display, unsigned long window) {
  Display* d = XOpenDisplay(display);
  if (d == nullptr) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(d, window, False, NoEventMask, &e);
  // Waits until the server has processed the event before disconnecting.
  XSync(d, False);
  XCloseDisplay(d);
  return sent != 0;
}

bool DisplayAnswers(const char* display) {
  Display* d = XOpenDisplay(display);
  if (d == nullptr) return false;
  XCloseDisplay(d);
  return true;
}
