/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The INI parser entry point the settings file reader calls, for the browser build, where the
   system's parser library is not at hand; src/web/settings_lines.cpp implements it. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef char* (*ini_reader)(char* str, int num, void* stream);
typedef int (*ini_handler)(void* user, const char* section, const char* name, const char* value);
/* Calls handler for every name = value line; returns 0, or the first line that is no entry. */
int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user);

#ifdef __cplusplus
}
#endif
