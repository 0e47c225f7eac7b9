// SPDX-License-Identifier: GPL-3.0-or-later
// The functions the web host (src/hosts/web/web_host.cpp) calls on the page. They hand over to the
// page's script (wortfalke_page.js), which owns the canvas, the sound and the storage.
mergeInto(LibraryManager.library, {
  // Sleeps until ms have passed or input arrives: the browser runs its events meanwhile.
  wf_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) { Module.wfSleep(ms, wakeUp); });
  },
  wf_present: function(rgba, width, height, text) {
    Module.wfPresent(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                     text ? UTF8ToString(text) : null);
  },
  wf_speaker: function(hz) { Module.wfSpeaker(hz >>> 0); },
  wf_printout: function(html, title) { Module.wfPrintout(UTF8ToString(html), UTF8ToString(title)); },
  wf_idle: function() { Module.wfIdle(); },
  wf_job_capture: function(id, on) { Module.wfJobCapture(id, on); },
  wf_job_done: function(id, code) { Module.wfJobDone(id, code); },
  wf_exit: function(code) { Module.wfExit(code); },
  // A file's or folder's sync puts the lesson folder into the browser's storage and waits for it,
  // so a save that returns has been stored; a refused or full storage reads as a full disk.
  fd_sync: function(fd) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.wfPersist().then(function() { wakeUp(0); },
                              function() { wakeUp({{{ cDefine('ENOSPC') }}}); });
    });
  },
});
