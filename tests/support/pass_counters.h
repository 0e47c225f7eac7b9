// SPDX-License-Identifier: GPL-3.0-or-later
// A pass of 100 entries of which `percent` were answered right: results at a chosen percentage.
#pragma once

#include "training/results.h"

inline PassCounters PassAtPercent(int percent) {
  PassCounters c;
  c.entries = c.toAsk = 100;
  c.right = percent;
  c.wrong = 100 - percent;
  c.rightPercent = percent;
  c.wrongPercent = 100 - percent;
  return c;
}
