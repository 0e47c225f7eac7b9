// SPDX-License-Identifier: GPL-3.0-or-later
// Where an installation keeps its data, found from the running binary, so that an install under
// any prefix names its own files rather than the prefix it was built for.
#pragma once

#include "pc/text.h"

// <prefix>/share/wfalk/lektionen beside the <prefix>/bin the running program lies in; "" when that
// directory does not exist (a build tree) or its name is too long.
Str SampleLessonsNextToBinary();
