// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the program's script: what the page needs of its surroundings.
Module['wfSetEnv'] = function(name, value) { ENV[name] = value; };
// The C library takes its environment once, as the runtime starts: the page's wfEnv goes in before.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  var e = Module['wfEnv'] || {};
  Object.keys(e).forEach(function(k) { ENV[k] = e[k]; });
});
