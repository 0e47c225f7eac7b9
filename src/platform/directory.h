// The current directory of the process.
#pragma once

#include <string_view>

#include "platform/text.h"

Str CurrentDirectory();                     // empty when it cannot be read
int ChangeDirectory(std::string_view path);  // 0 or a DOS-style error code
