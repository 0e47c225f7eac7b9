// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the program: canvas, text copy of the screen, keyboard, mouse, speaker, the
// lesson folder in the browser's storage, lessons in and out, print view, settings, leaving.
'use strict';
(function() {
  var HOME = '/home/web_user';
  var STORE = HOME + '/wortfalke';  // kept in the browser's storage (IndexedDB)
  var LESSONS = STORE + '/lektionen';
  var STATE = STORE + '/state';
  var SAMPLES = '/wortfalke/beispiele';
  var SETTINGS_KEY = 'wortfalke.einstellungen';
  var SETTING_NAMES = ['vorspann', 'ton', 'kommentare', 'schrift'];
  var MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4;  // as pc/pc_keys.h numbers them

  var $ = function(id) { return document.getElementById(id); };
  var canvas, ctx, image;
  var wake = null, sleepTimer = 0;
  var running = false, ended = false;
  var filesDirty = false, persistChain = Promise.resolve(), persistFailed = false;
  var jobs = {}, nextJob = 1, capture = null;

  // ---- settings: stored in the browser, the page's address wins for this visit ----
  function storedSettings() {
    try { return JSON.parse(localStorage.getItem(SETTINGS_KEY) || '{}') || {}; } catch (e) { return {}; }
  }
  function visitSettings() {
    var s = storedSettings(), q = new URLSearchParams(location.search);
    SETTING_NAMES.forEach(function(k) { if (q.has(k)) s[k] = q.get(k); });
    return s;
  }
  function settingsFile(s) {
    var text = '# Einstellungen der Browser-Ausgabe\n';
    SETTING_NAMES.forEach(function(k) {
      if (s[k] !== undefined && s[k] !== '') text += k + ' = ' + String(s[k]).replace(/[\r\n#]/g, '') + '\n';
    });
    return text;
  }

  // ---- the program's waits ----
  function wakeNow() {
    if (!wake) return;
    var w = wake;
    wake = null;
    clearTimeout(sleepTimer);
    w();
  }
  function sleep(ms, wakeUp) {
    wake = wakeUp;
    sleepTimer = setTimeout(wakeNow, ms);
  }

  // ---- screen ----
  var lastText = null;
  function present(rgba, w, h, text) {
    image.data.set(rgba);
    ctx.putImageData(image, 0, 0);
    Module.framesDrawn = (Module.framesDrawn || 0) + 1;  // for the benchmarks: when the canvas last changed
    Module.lastPresentAt = performance.now();
    if (!Module.firstPresentAt) Module.firstPresentAt = Module.lastPresentAt;
    if (text !== null && text !== lastText) {
      lastText = text;
      var rows = text.split('\n');
      $('screen-text').textContent = text;
      var message = rows[24].trim();
      if ($('message-line').textContent !== message) $('message-line').textContent = message;
    }
  }
  function fit() {
    var bar = $('bar').offsetHeight + $('messages').offsetHeight;
    var k = Math.floor(Math.min(window.innerWidth / 720, (window.innerHeight - bar) / 400));
    if (document.fullscreenElement) k = Math.floor(Math.min(screen.width / 720, screen.height / 400));
    if (!(k >= 1)) k = 1;
    canvas.style.width = 720 * k + 'px';
    canvas.style.height = 400 * k + 'px';
  }
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if ($('stage').requestFullscreen) $('stage').requestFullscreen().catch(function() {});
  }

  // ---- speaker: the square wave, and clicks for frequencies above hearing ----
  var audio = null, osc = null, gain = null;
  function startAudio() {
    if (audio) { if (audio.state === 'suspended') audio.resume(); return; }
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    audio = new AC();
    gain = audio.createGain();
    gain.gain.value = 0.08;
    gain.connect(audio.destination);
  }
  function click() {
    var n = Math.floor(audio.sampleRate * 0.002), buf = audio.createBuffer(1, n, audio.sampleRate);
    var d = buf.getChannelData(0);
    for (var i = 0; i < n; i++) d[i] = Math.exp(-i / (n / 6));
    var src = audio.createBufferSource();
    src.buffer = buf;
    src.connect(gain);
    src.start();
  }
  function speaker(hz) {
    if (!audio || audio.state !== 'running') return;  // browsers start sound only after a key or click
    if (osc) { osc.stop(); osc.disconnect(); osc = null; }
    if (hz === 0) return;
    if (hz >= 20000) { click(); return; }
    osc = audio.createOscillator();
    osc.type = 'square';
    osc.frequency.value = hz;
    osc.connect(gain);
    osc.start();
  }

  // ---- keyboard and mouse ----
  function onKey(e) {
    if (!running || ended) return;
    var t = e.target;
    if (t && t !== $('touch-input') && t.closest && t.closest('#bar, #print-view')) return;
    startAudio();
    if (e.key === 'Enter' && e.altKey) { e.preventDefault(); toggleFullscreen(); return; }
    if (e.metaKey) return;
    var altGr = e.getModifierState && e.getModifierState('AltGraph');
    var mods = (e.shiftKey ? MOD_SHIFT : 0) | (e.altKey && !altGr ? MOD_ALT : 0) | (e.ctrlKey && !altGr ? MOD_CTRL : 0);
    if (Module.ccall('wf_key', 'number', ['string', 'number'], [e.key, mods])) {
      e.preventDefault();
      wakeNow();
    } else if (e.key === 'F11' || e.key === 'F12') {
      // left to the browser: its own full screen and tools
    }
  }
  function onTouchText(e) {
    // The on-screen keyboard's characters, which come without a usable key event.
    var text = e.target.value;
    e.target.value = '';
    for (var ch of text) Module.ccall('wf_key', 'number', ['string', 'number'], [ch === '\n' ? 'Enter' : ch, 0]);
    wakeNow();
  }
  function framePos(e) {
    var r = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) * 720 / r.width), Math.floor((e.clientY - r.top) * 400 / r.height)];
  }
  function onPointer(e) {
    if (!running || ended) return;
    var p = framePos(e);
    if (e.type === 'pointermove') {
      Module._wf_mouse(p[0], p[1], -1, 0);
    } else {
      var b = e.button === 0 ? 0 : e.button === 1 ? 1 : e.button === 2 ? 2 : -1;
      if (b < 0) return;
      if (e.type === 'pointerdown') {
        startAudio();
        canvas.focus();
        if (e.pointerType === 'touch') $('touch-input').focus();
        try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* a pointer the browser no longer tracks */ }
      }
      Module._wf_mouse(p[0], p[1], b, e.type === 'pointerup' ? 1 : 0);
      e.preventDefault();
    }
    wakeNow();
  }

  // ---- the lesson folder in the browser's storage ----
  function markDirty() { filesDirty = true; }
  function watchFiles() {
    var FS = Module.FS;
    ['write', 'rename', 'unlink', 'rmdir', 'mkdir', 'truncate', 'ftruncate', 'symlink'].forEach(function(name) {
      var original = FS[name];
      FS[name] = function() { markDirty(); return original.apply(this, arguments); };
    });
  }
  function syncfs(populate) {
    return new Promise(function(resolve, reject) {
      Module.FS.syncfs(populate, function(err) { if (err) reject(err); else resolve(); });
    });
  }
  // One storage transaction at a time; a request while one runs gets one of its own after it.
  function persist() {
    filesDirty = false;
    var p = persistChain.then(function() { return syncfs(false); });
    persistChain = p.then(function() { persistFailed = false; }, function(err) {
      persistFailed = true;
      filesDirty = true;
      note('Die Lektionen konnten nicht im Browser gespeichert werden (Speicher voll oder gesperrt): ' + err);
    });
    return p;
  }
  function idle() { if (filesDirty) persist().catch(function() {}); }
  function exists(path) { try { Module.FS.stat(path); return true; } catch (e) { return false; } }
  function lessonNames() {
    return Module.FS.readdir(LESSONS).filter(function(n) { return /\.wfk$/i.test(n); }).sort();
  }

  // ---- jobs: imports and exports through the program's own readers and writers ----
  function runJob(kind, args) {
    return new Promise(function(resolve) {
      var id = nextJob++;
      jobs[id] = {resolve: resolve, output: []};
      Module.ccall('wf_job', null, ['number', 'string', 'string'], [id, kind, args.join('\n')]);
      wakeNow();
    });
  }
  function note(text) {
    var m = $('messages');
    m.textContent = text;
  }
  function readFileBytes(file) {
    return new Promise(function(resolve, reject) {
      var r = new FileReader();
      r.onload = function() { resolve(new Uint8Array(r.result)); };
      r.onerror = function() { reject(r.error); };
      r.readAsArrayBuffer(file);
    });
  }
  function importFiles(files) {
    var chain = Promise.resolve(), lines = [];
    Array.prototype.forEach.call(files, function(file) {
      chain = chain.then(function() { return readFileBytes(file); }).then(function(bytes) {
        var name = file.name.replace(/[\/\\]/g, '_');
        try { Module.FS.mkdir('/tmp/import'); } catch (e) {}
        var source = '/tmp/import/' + name;
        Module.FS.writeFile(source, bytes);
        if (/\.wfk$/i.test(name)) {
          // A lesson as it is, in either encoding: the program's own reader checks it first.
          return runJob('--export', [source, '/tmp/import/check.tsv', '--ersetzen']).then(function(r) {
            if (r.code !== 0) { lines.push(name + ': ' + (r.output.join('\n') || 'keine Vokabeldatei')); return; }
            var target = LESSONS + '/' + name;
            if (exists(target) && !confirm(name + ' gibt es schon. Ersetzen?')) return;
            Module.FS.writeFile(target, bytes);
            lines.push(name + ': in den Lektionsordner gelegt.');
            return persist().catch(function() {});
          });
        }
        var base = (name.replace(/\.[^.]*$/, '') || 'IMPORT').toUpperCase();
        return runJob('--import', [source, base + '.WFK']).then(function(r) {
          lines.push(name + ':\n' + r.output.join('\n'));
        });
      }).catch(function(err) { lines.push(file.name + ': ' + err); });
    });
    return chain.then(function() { note(lines.join('\n')); refreshLessons(); });
  }
  function refreshLessons() {
    var sel = $('download-lesson'), keep = sel.value;
    sel.textContent = '';
    lessonNames().forEach(function(n) {
      var o = document.createElement('option');
      o.textContent = n;
      sel.appendChild(o);
    });
    if (keep) sel.value = keep;
  }
  function offerDownload(bytes, name, type) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], {type: type}));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function() { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }
  function download() {
    var name = $('download-lesson').value, format = $('download-format').value;
    if (!name) return Promise.resolve();
    if (format === 'wfk') {
      offerDownload(Module.FS.readFile(LESSONS + '/' + name), name, 'application/octet-stream');
      return Promise.resolve();
    }
    var out = '/tmp/export.' + format;
    return runJob('--export', [name, out, '--format', format, '--ersetzen']).then(function(r) {
      if (r.code !== 0) { note(r.output.join('\n')); return; }
      offerDownload(Module.FS.readFile(out), name.replace(/\.wfk$/i, '') + '.' + format,
                    format === 'csv' ? 'text/csv' : 'text/tab-separated-values');
    });
  }

  // ---- printouts: A4 sheets in the print view ----
  function printout(html, title) {
    $('printout').innerHTML = html;
    $('print-title').textContent = title;
    $('print-view').hidden = false;
  }

  // ---- leaving ----
  function exitProgram(code) {
    ended = true;
    Module.exitCode = code;
    canvas.hidden = true;
    $('closed').hidden = false;
    speaker(0);
  }

  // ---- start ----
  function start() {
    var FS = Module.FS;
    [HOME, STORE].forEach(function(d) { if (!exists(d)) FS.mkdir(d); });
    FS.mount(Module.IDBFS, {}, STORE);
    return syncfs(true).catch(function(err) {
      note('Der Speicher des Browsers ist nicht zugänglich; Lektionen gehen beim Schließen verloren: ' + err);
    }).then(function() {
      var first = !exists(LESSONS);
      [LESSONS, STATE].forEach(function(d) { if (!exists(d)) FS.mkdir(d); });
      if (first) {
        // The first start: the sample lessons.
        FS.readdir(SAMPLES).forEach(function(n) {
          if (/\.wfk$/i.test(n)) FS.writeFile(LESSONS + '/' + n, FS.readFile(SAMPLES + '/' + n));
        });
      }
      ['/.config', '/.config/wortfalke'].forEach(function(d) { if (!exists(HOME + d)) FS.mkdir(HOME + d); });
      FS.writeFile(HOME + '/.config/wortfalke/wfalk.conf', settingsFile(visitSettings()));
      Module.wfSetEnv('HOME', HOME);
      Module.wfSetEnv('XDG_CONFIG_HOME', HOME + '/.config');
      Module.wfSetEnv('XDG_STATE_HOME', STATE);
      watchFiles();
      refreshLessons();
      var p = first ? persist().catch(function() {}) : Promise.resolve();
      return p;
    }).then(function() {
      running = true;
      Module.callMain(['--lektionen=' + LESSONS]);
    });
  }

  function setUp() {
    canvas = $('screen');
    ctx = canvas.getContext('2d', {alpha: false});
    ctx.imageSmoothingEnabled = false;
    image = ctx.createImageData(720, 400);
    fit();
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
    document.addEventListener('keydown', onKey);
    // Browsers let a page start sound with the user's first key or click, wherever it is.
    document.addEventListener('pointerdown', startAudio, true);
    $('touch-input').addEventListener('input', onTouchText);
    ['pointerdown', 'pointerup', 'pointermove'].forEach(function(t) { canvas.addEventListener(t, onPointer); });
    canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    // The middle button is the program's too: no scrolling or pasting by the browser.
    canvas.addEventListener('mousedown', function(e) { if (e.button === 1) e.preventDefault(); });
    canvas.addEventListener('auxclick', function(e) { e.preventDefault(); });
    window.addEventListener('blur', function() { if (running) Module._wf_focus_lost(); });
    $('btn-fullscreen').onclick = toggleFullscreen;
    $('btn-import').onclick = function() { $('import-file').click(); };
    $('import-file').onchange = function() { importFiles(this.files).then(() => { this.value = ''; }); };
    $('btn-download').onclick = download;
    $('download-lesson').onfocus = refreshLessons;
    $('btn-print').onclick = function() { window.print(); };
    $('btn-print-close').onclick = function() { $('print-view').hidden = true; canvas.focus(); };
    $('btn-restart').onclick = function() { location.reload(); };
    var stage = $('stage');
    stage.addEventListener('dragover', function(e) { e.preventDefault(); stage.classList.add('dragging'); });
    stage.addEventListener('dragleave', function() { stage.classList.remove('dragging'); });
    stage.addEventListener('drop', function(e) {
      e.preventDefault();
      stage.classList.remove('dragging');
      if (e.dataTransfer && e.dataTransfer.files.length) importFiles(e.dataTransfer.files);
    });
    var form = $('settings-form'), stored = storedSettings(), q = new URLSearchParams(location.search);
    SETTING_NAMES.forEach(function(k) { if (stored[k] !== undefined) form.elements[k].value = stored[k]; });
    var fromAddress = SETTING_NAMES.filter(function(k) { return q.has(k); });
    if (fromAddress.length) $('settings-note').textContent = 'Für diesen Besuch gilt aus der Adresse: ' + fromAddress.join(', ');
    form.onsubmit = function(e) {
      e.preventDefault();
      var s = {};
      SETTING_NAMES.forEach(function(k) { s[k] = form.elements[k].value; });
      localStorage.setItem(SETTINGS_KEY, JSON.stringify(s));
      location.reload();
    };
    window.addEventListener('beforeunload', function(e) {
      // The editor saves only when it ends: entries typed since would be lost.
      if (running && !ended && Module._wf_unsaved_entries()) { e.preventDefault(); e.returnValue = ''; }
    });
    window.addEventListener('pagehide', idle);
    canvas.focus();
  }

  window.Module = {
    noInitialRun: true,
    print: function(t) { if (capture) capture.push(t); else console.log(t); },
    printErr: function(t) { if (capture) capture.push(t); else console.warn(t); },
    wfSleep: sleep,
    wfPresent: present,
    wfSpeaker: speaker,
    wfPrintout: printout,
    wfIdle: idle,
    wfPersist: persist,
    wfJobCapture: function(id, on) { capture = on ? jobs[id].output : null; },
    wfJobDone: function(id, code) {
      var j = jobs[id];
      delete jobs[id];
      setTimeout(function() { j.resolve({code: code, output: j.output}); }, 0);
    },
    wfExit: exitProgram,
    onRuntimeInitialized: function() {
      if (canvas) start();
      else document.addEventListener('DOMContentLoaded', function() { start(); });
    },
    lessonsPath: LESSONS,
    wfEnv: {HOME: HOME, XDG_CONFIG_HOME: HOME + '/.config', XDG_STATE_HOME: STATE},
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', setUp);
  else setUp();
})();
