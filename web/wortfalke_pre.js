// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the program's script: what the page needs of its surroundings.
Module['wfSetEnv'] = function(name, value) { ENV[name] = value; };
