// SPDX-License-Identifier: GPL-3.0-or-later
// Libraries that only part of the work needs (the window, PDF pages, print queues) are opened when
// that work first asks for them, so a start in the terminal maps none of them: start-up and memory
// stay those of a small terminal program.
#pragma once

#include <initializer_list>

// The first of the sonames that opens; nullptr when none does.
void* OpenLateLibrary(std::initializer_list<const char*> sonames);
void* LateSymbol(void* library, const char* name);

// A table of function pointers named and typed after the library's own declarations:
//   #define CAIRO_FUNCTIONS(X) X(cairo_create) X(cairo_destroy)
//   struct CairoApi { CAIRO_FUNCTIONS(WFALK_LATE_POINTER) };
//   ... CAIRO_FUNCTIONS(WFALK_LATE_LOAD) with `api` and `library` in scope, in a function returning bool.
#define WFALK_LATE_POINTER(name) decltype(&::name) name = nullptr;
#define WFALK_LATE_LOAD(name) \
  if ((api.name = reinterpret_cast<decltype(&::name)>(LateSymbol(library, #name))) == nullptr) return false;
