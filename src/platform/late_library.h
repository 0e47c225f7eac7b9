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
// Fills the table from the first soname that opens, the first time it is asked; true while the
// library is there. One try per table type: a missing library is not looked for again.
template <typename Api>
bool LoadLateOnce(Api& api, bool (*fill)(Api&, void*), std::initializer_list<const char*> sonames) {
  static int state = 0;  // 0: not tried yet, 1: there, -1: missing
  if (state == 0) state = fill(api, OpenLateLibrary(sonames)) ? 1 : -1;
  return state > 0;
}

#define WFALK_LATE_POINTER(name) decltype(&::name) name = nullptr;
#define WFALK_LATE_LOAD(name) \
  if ((api.name = reinterpret_cast<decltype(&::name)>(LateSymbol(library, #name))) == nullptr) return false;
