// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/late_library.h"

#include <dlfcn.h>

// Opens libraries at run time, trying names in order; RTLD_NOW makes unresolved symbols fail here.
void* OpenLateLibrary(std::initializer_list<const char*> sonames) {
  for (const char* name : sonames)
    if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
  return nullptr;
}

// glibc's dlsym would take a null handle as RTLD_DEFAULT and search globally.
void* LateSymbol(void* library, const char* name) { return library != nullptr ? dlsym(library, name) : nullptr; }
