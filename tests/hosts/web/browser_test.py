#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser edition in Debian's chromium, headless, driven through the DevTools protocol.

Usage: tests/hosts/web/browser_test.py [BUILD_WEB_DIR] [TEST_NAME...]   (default build-web; make web first)
The page is served from 127.0.0.1 and opened from file:// (the offline page), as users open it.
Ends with the line "N passed, N failed".
"""
import json
import os
import re
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SITE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 and os.path.isdir(sys.argv[1]) else
                       os.path.join(ROOT, "build-web"))
MENU_PROMPT = "Gewünschten Menüpunkt bitte mit Maus oder Tastatur auswählen."
CELL_W, CELL_H = 9, 16


def read_glyphs():
    """The 256 glyphs as the build baked them from the console fonts with the window host's code."""
    text = open(os.path.join(SITE, ".cmake", "baked_glyphs.cpp")).read()
    rows = [[int(v, 16) for v in m.group(1).split(",")] for m in re.finditer(r"\{(0x[0-9a-f]{2}(?:,0x[0-9a-f]{2}){15})\}", text)]
    assert len(rows) == 256, len(rows)
    return rows


def read_palette():
    text = open(os.path.join(ROOT, "src", "pc", "vga_palette.h")).read()
    return [tuple(int(v, 16) for v in m.groups()) for m in
            re.finditer(r"\{0x([0-9A-Fa-f]{2}), 0x([0-9A-Fa-f]{2}), 0x([0-9A-Fa-f]{2})\}", text)]


def read_lesson(name):
    lines = open(os.path.join(ROOT, "lessons", name), encoding="cp437", newline="").read().split("\r\n")
    return [tuple(line.split("■", 1)) for line in lines[5:] if "■" in line]


class Page:
    """The page in one browser: keys, clicks, and what the screen shows."""

    def __init__(self, browser):
        self.b = browser

    def text(self):
        return self.b.eval("document.getElementById('screen-text').textContent")

    def row(self, n):  # 1-based
        return self.text().split("\n")[n - 1]

    def message(self):
        return self.b.eval("(document.getElementById('message-line') || {}).textContent")

    def wait_message(self, part, timeout=20):
        js = "document.getElementById('message-line').textContent.includes(%r)" % part
        try:
            return self.b.wait_for(js, timeout, "message %r" % part)
        except AssertionError as e:
            raise AssertionError("%s; the screen:\n%s" % (e, self.text())) from None

    def wait_text(self, part, timeout=20):
        js = "document.getElementById('screen-text').textContent.includes(%r)" % part
        return self.b.wait_for(js, timeout, "screen text %r" % part)

    def enter(self):
        self.b.key("Enter", text="\r", key_code=13)

    def escape(self):
        self.b.key("Escape", key_code=27)

    def type(self, text):
        self.b.type_text(text)

    def cell_point(self, col, row):
        """The page coordinates of the middle of a 1-based cell on the scaled canvas."""
        r = self.b.eval("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                        " return [r.left, r.top, r.width, r.height]; })()")
        return (r[0] + ((col - 1) * CELL_W + CELL_W / 2) * r[2] / 720,
                r[1] + ((row - 1) * CELL_H + CELL_H / 2) * r[3] / 400)

    def click_cell(self, col, row):  # 1-based
        x, y = self.cell_point(col, row)
        self.b.mouse("mouseMoved", x, y)
        self.b.mouse("mousePressed", x, y)
        time.sleep(0.15)
        self.b.mouse("mouseReleased", x, y)

    def cell_pixels(self, col, row):
        js = ("Array.from(document.getElementById('screen').getContext('2d')"
              ".getImageData(%d, %d, %d, %d).data)" % ((col - 1) * CELL_W, (row - 1) * CELL_H, CELL_W, CELL_H))
        return self.b.eval(js)

    def right_click(self, col, row):
        x, y = self.cell_point(col, row)
        self.b.mouse("mouseMoved", x, y)
        for kind, buttons in (("mousePressed", 2), ("mouseReleased", 0)):
            self.b.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "right",
                                                     "clickCount": 1, "buttons": buttons})
            time.sleep(0.15)

    def put_file(self, path):
        """A file chosen with the page's "Lektion hinzufügen", until the page reports on it."""
        node = self.b.call("Runtime.evaluate", {"expression": "document.getElementById('import-file')"})
        self.b.call("DOM.setFileInputFiles", {"files": [path], "objectId": node["result"]["objectId"]})
        self.b.wait_for("document.getElementById('messages').textContent.includes(%r)" % os.path.basename(path), 20)

    def choose_lesson(self, entry, name):
        """A main menu entry, then a lesson picked by name in its file dialog."""
        self.type(entry)
        self.wait_text(name)
        self.type(name)
        self.enter()

    def lessons(self):
        return self.b.eval("Module.FS.readdir(Module.lessonsPath).filter(n => /\\.wfk$/i.test(n)).sort()")


class BrowserTest(unittest.TestCase):
    glyphs = None
    palette = None

    @classmethod
    def setUpClass(cls):
        cls.server = cdp.Server(SITE)
        cls.glyphs = read_glyphs()
        cls.palette = read_palette()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.browser = cdp.Browser()
        self.page = Page(self.browser)

    def tearDown(self):
        self.browser.close()

    def open(self, query="?vorspann=aus"):
        self.browser.goto(self.server.url("wortfalke.html" + query))
        self.page.wait_message(MENU_PROMPT, 30)

    def cell_shows(self, col, row, ch, attr):
        """Whether the canvas cell shows code page 437 character ch in the colours of attr, as the VGA draws it."""
        fg, bg = self.palette[attr & 15], self.palette[(attr >> 4) & 7]
        px = self.page.cell_pixels(col, row)
        for y in range(CELL_H):
            bits = self.glyphs[ch][y]
            for x in range(CELL_W):
                on = bits & (0x80 >> x) if x < 8 else (192 <= ch <= 223 and bits & 1)
                want = fg if on else bg
                at = (y * CELL_W + x) * 4
                if tuple(px[at:at + 3]) != want:
                    return False
        return True

    def shows(self, col, row, text, attr):
        return all(self.cell_shows(col + i, row, b, attr) for i, b in enumerate(text.encode("cp437")))

    # ---- the tests ----

    def test_home_screen_from_the_server(self):
        self.open("?vorspann=kurz")
        self.assertEqual(self.browser.eval("document.title"), "Wortfalke")
        rows = self.page.text().split("\n")
        self.assertEqual(len(rows), 25)
        self.assertTrue(all(len(r) == 80 for r in rows), [len(r) for r in rows])
        self.assertIn("Vokabeln editieren           (1)  │  Grammatik                    (4)", rows[12])
        self.assertIn("Vokabelliste ausdrucken      (3)  │  Wortfalke beenden            (6)", rows[16])
        self.assertEqual(rows[24].strip(), MENU_PROMPT)
        self.assertEqual(self.page.message(), MENU_PROMPT)
        live = self.browser.eval("document.getElementById('message-line').getAttribute('aria-live')")
        self.assertEqual(live, "polite")
        # Hidden from the eye, never from assistive technology.
        for el in ("screen-text", "message-line"):
            self.assertNotEqual(self.browser.eval("getComputedStyle(document.getElementById(%r)).display" % el), "none")

    def test_canvas_cells_are_the_vga_glyphs(self):
        self.open()
        self.assertTrue(self.cell_shows(2, 24, 0xB0, 112))  # the ░ background
        self.assertTrue(self.shows(5, 13, "Vokabeln editieren", 112))
        self.assertTrue(self.shows(39, 13, "│", 112))
        self.assertTrue(self.cell_shows(4, 2, 0xDB, 15) or self.cell_shows(4, 2, 0xDB, 0x7F))  # the logo's █
        # Scaled by a whole factor, never smoothed.
        size = self.browser.eval("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                                 " return [r.width, r.height]; })()")
        self.assertEqual(size[0] % 720, 0)
        self.assertEqual(size[0] / 720, size[1] / 400)
        self.assertEqual(self.browser.eval("getComputedStyle(document.getElementById('screen')).imageRendering"),
                         "pixelated")

    def test_offline_page_from_a_file_keeps_its_lessons(self):
        url = "file://" + os.path.join(SITE, "wortfalke-offline.html") + "?vorspann=aus"
        self.browser.goto(url)
        self.page.wait_message(MENU_PROMPT, 30)
        self.assertEqual(self.browser.eval("performance.getEntriesByType('resource').filter(r => r.name.startsWith('http')).length"), 0)
        self.assertEqual(len(self.page.lessons()), 6)
        self.start_new_lesson("OFFLINE")
        self.make_lesson_after_name()
        self.browser.goto(url)
        self.page.wait_message(MENU_PROMPT, 30)
        self.assertIn("OFFLINE.WFK", self.page.lessons())

    def test_typed_quiz_over_a_sample_lesson(self):
        entries = read_lesson("F5FAMIL.WFK")
        self.open()
        self.page.choose_lesson("2", "F5FAMIL")
        self.page.wait_message("Richtung")
        self.page.type("2")  # French to German: the German answers hold umlauts, and one an accent
        self.page.wait_message("Option")
        self.page.type("2")
        typed = []
        while True:
            self.browser.wait_for("document.getElementById('message-line').textContent.includes('Übersetze die Vokabel')"
                                  " || document.getElementById('screen-text').textContent.includes('BEWERTUNG')", 30)
            if "BEWERTUNG" in self.page.text():
                break
            asked = self.page.row(9).split(": ", 1)[1].split("║")[0].strip()
            answer = dict(entries)[asked]
            typed.append(answer)
            self.page.type(answer)
            self.page.enter()
            self.browser.wait_for("!document.getElementById('message-line').textContent.includes('Übersetze die Vokabel')")
        screen = self.page.text()
        self.assertEqual(len(typed), len(entries))
        self.assertTrue(any(c in "".join(typed) for c in "äöü"), typed)
        self.assertIn("é", "".join(typed))
        self.assertIn("%d Vokabel(n) hast Du richtig übersetzt" % len(entries), screen)
        self.assertIn("Schulnote 1", screen)
        # What the quiz taught is kept in the browser's storage, as the lessons are.
        self.page.escape()
        self.page.wait_message(MENU_PROMPT, 30)
        self.open()
        state = "'/home/web_user/wortfalke/state/wortfalke'"
        names = self.browser.eval("Module.FS.readdir(%s).filter(n => n.endsWith('.lernstand'))" % state)
        self.assertEqual(len(names), 1, names)
        self.assertTrue(names[0].startswith("F5FAMIL.WFK-"), names)
        memory = bytes(self.browser.eval("Array.from(Module.FS.readFile(%s + '/' + %r))" % (state, names[0])))
        self.assertTrue(memory.startswith(b"Wortfalke-Lernstand 1\n"), memory[:80])
        self.assertEqual(memory.count(b"\nVokabel\t"), len(entries))
        self.assertIn(b"\tAbfrage\t2\t1\t1\n", memory)  # French to German, one pass, grade 1

    def test_a_click_on_a_menu_item(self):
        self.open()
        self.page.click_cell(45, 13)  # "Grammatik (4)"
        self.browser.wait_for("!document.getElementById('screen-text').textContent.includes('Vokabeln editieren')", 10)
        self.page.escape()
        self.page.wait_text("Vokabeln editieren")
        # Home again, with the pointer still over the item: its help text stands on the message line.
        self.page.wait_message("Kurzgrammatik")

    def test_a_tap_is_a_left_click_and_brings_up_the_keyboard(self):
        self.browser.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.open()
        x, y = self.page.cell_point(45, 13)  # "Grammatik (4)"
        self.browser.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        time.sleep(0.15)
        self.browser.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        self.browser.wait_for("!document.getElementById('screen-text').textContent.includes('Vokabeln editieren')", 10)
        # The text field that holds the on-screen keyboard has the focus; what it types reaches the program.
        self.assertEqual(self.browser.eval("document.activeElement.id"), "touch-input")
        self.page.escape()
        self.page.wait_text("Vokabeln editieren")
        self.browser.call("Input.insertText", {"text": "2"})  # as an on-screen keyboard types, without key events
        self.page.wait_message("Tippe einen Dateinamen ein")

    def make_lesson_after_name(self, saved=True):
        """From a new name in the editor's file dialog: an English lesson of one entry, saved."""
        self.type_entry_after_name()
        self.page.escape()
        self.page.wait_message("[ESC]=Speichern")
        self.page.escape()
        if saved:
            self.page.wait_message(MENU_PROMPT, 30)

    def type_entry_after_name(self):
        self.page.wait_message("zwischen Englisch und Französisch")
        self.page.type("1")
        self.page.wait_message("Bemerkung zur Vokabeldatei")
        self.page.type("Lektion 9")
        self.page.enter()
        self.page.wait_message("Thema der Lektion")
        self.page.type("Zuhause")
        self.page.enter()
        self.page.wait_message("englische Vokabel ein")
        self.page.type("the kitchen")
        self.page.enter()
        self.page.wait_message("deutsche Übersetzung")
        self.page.type("die Küche")
        self.page.enter()
        self.page.wait_message("2. englische Vokabel")

    def start_new_lesson(self, name):
        self.page.type("1")
        self.page.wait_message("Tippe einen Dateinamen ein")
        self.page.type(name)
        self.page.enter()

    def test_a_lesson_made_in_the_editor_is_there_after_a_reload(self):
        self.open()
        self.start_new_lesson("KUECHE")
        self.make_lesson_after_name()
        self.open()
        self.assertIn("KUECHE.WFK", self.page.lessons())
        data = bytes(self.browser.eval("Array.from(Module.FS.readFile(Module.lessonsPath + '/KUECHE.WFK'))"))
        self.assertIn("the kitchen■die Küche".encode("cp437"), data)
        self.page.type("2")
        self.page.wait_text("KUECHE")

    def unload_asks(self):
        return self.browser.eval("(() => { const e = new Event('beforeunload', {cancelable: true});"
                                 " dispatchEvent(e); return e.defaultPrevented; })()")

    def test_leaving_while_the_editor_holds_unsaved_entries_asks_first(self):
        self.open()
        self.assertFalse(self.unload_asks())
        self.start_new_lesson("OFFEN")
        self.page.wait_message("zwischen Englisch und Französisch")
        self.assertFalse(self.unload_asks())  # nothing typed yet
        self.page.type("1")
        self.page.wait_message("Bemerkung zur Vokabeldatei")
        self.page.type("Lektion 1")
        self.page.enter()
        self.page.wait_message("Thema der Lektion")
        self.assertTrue(self.unload_asks())
        self.page.enter()
        self.page.wait_message("englische Vokabel ein")
        self.page.escape()
        self.page.wait_message("[ESC]=Speichern")
        self.page.escape()
        self.page.wait_message(MENU_PROMPT, 30)
        self.assertFalse(self.unload_asks())

    def test_full_storage_is_a_file_error_and_loses_nothing(self):
        self.open()
        # The browser's storage refuses every write, as when it is full or in a private window.
        self.browser.eval("Module.FS.keptSyncfs = Module.FS.syncfs; Module.FS.syncfs = function(populate, done) {"
                          " setTimeout(() => done(new DOMException('full', 'QuotaExceededError')), 0); }")
        self.start_new_lesson("VOLL")
        self.make_lesson_after_name(saved=False)
        self.page.wait_message("Behebe den Fehler und drücke danach eine Taste.", 30)
        self.assertIn("Speicher voll", self.browser.eval("document.getElementById('messages').textContent"))
        # Room again: a key lets the save run again, and it goes through.
        self.browser.eval("Module.FS.syncfs = Module.FS.keptSyncfs")
        self.page.type(" ")
        self.page.wait_message(MENU_PROMPT, 30)
        self.open()
        self.assertIn("VOLL.WFK", self.page.lessons())

    def test_a_lesson_downloads_as_wfk_and_csv(self):
        self.open()
        with tempfile.TemporaryDirectory() as d:
            self.browser._call(self.browser.ws_browser, "Browser.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": d})
            for fmt, name in (("wfk", "F5FAMIL.WFK"), ("csv", "F5FAMIL.csv")):
                self.browser.eval("document.getElementById('download-lesson').value = 'F5FAMIL.WFK';"
                                  "document.getElementById('download-format').value = %r;"
                                  "document.getElementById('btn-download').click()" % fmt)
                deadline = time.time() + 20
                while not os.path.exists(os.path.join(d, name)) and time.time() < deadline:
                    time.sleep(0.1)
                time.sleep(0.3)
                self.assertTrue(os.path.exists(os.path.join(d, name)), os.listdir(d))
            with open(os.path.join(d, "F5FAMIL.WFK"), "rb") as f:
                self.assertEqual(f.read(), open(os.path.join(ROOT, "lessons", "F5FAMIL.WFK"), "rb").read())
            with open(os.path.join(d, "F5FAMIL.csv"), encoding="utf-8-sig") as f:
                csv = f.read()
            self.assertIn("la grand-mère", csv)
            self.assertIn("die Großmutter, die Oma", csv)
        self.assertEqual(self.page.message(), MENU_PROMPT)

    def test_a_csv_through_the_file_input_becomes_a_lesson(self):
        self.open()
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "tiere.csv")
            with open(path, "w", encoding="utf-8") as f:
                f.write("Englisch;Deutsch\nthe dog;der Hund\nthe cat;die Katze\nthe bird;der Vogel\n")
            self.page.put_file(path)
        messages = self.browser.eval("document.getElementById('messages').textContent")
        self.assertIn("3 Vokabel(n)", messages)
        self.assertIn("TIERE.WFK", [n.upper() for n in self.page.lessons()])
        self.assertEqual(self.page.message(), MENU_PROMPT)  # the program went on where it was
        self.page.type("2")
        self.page.wait_text("TIERE")

    def test_a_lesson_dropped_on_the_page_in_utf8_joins_the_folder(self):
        self.open()
        lesson = ("Englische Vokabeln.\r\nWortfalke 4.0 - Vokabeldatei\r\n\r\nLektion 3\r\nIm Café\r\n"
                  "the coffee■der Kaffee\r\nthe cake■der Kuchen\r\n")
        self.browser.eval("(() => { const dt = new DataTransfer();"
                          " dt.items.add(new File([%s], 'CAFE.WFK'));"
                          " document.getElementById('stage').dispatchEvent(new DragEvent('drop',"
                          " {dataTransfer: dt, bubbles: true, cancelable: true})); })()" % json.dumps(lesson))
        self.browser.wait_for("document.getElementById('messages').textContent.includes('CAFE.WFK')", 20)
        self.assertIn("in den Lektionsordner gelegt", self.browser.eval("document.getElementById('messages').textContent"))
        self.assertIn("CAFE.WFK", self.page.lessons())
        self.page.choose_lesson("2", "CAFE")
        self.page.wait_message("Richtung")  # the program's own reader took it

    def test_keys_the_browser_would_take_go_to_the_program(self):
        self.open()
        for key, ctrl in (("F1", False), ("F5", False), ("F10", False), ("Backspace", False), ("F10", True)):
            kept = self.browser.eval("(() => { const e = new KeyboardEvent('keydown', {key: %r, ctrlKey: %s,"
                                     " bubbles: true, cancelable: true}); document.dispatchEvent(e);"
                                     " return e.defaultPrevented; })()" % (key, "true" if ctrl else "false"))
            self.assertTrue(kept, key)
        # They reached the program: the main menu answers one of them with the information sequence.
        self.page.wait_text("das Wortfalke-Team")

    def test_the_test_sheet_in_the_print_view(self):
        self.open()
        self.page.choose_lesson("2", "E5SCHULE")
        self.page.wait_message("Richtung")
        self.page.type("1")
        self.page.wait_message("Option")
        self.page.type("3")
        self.page.wait_message("Schalte Deinen Drucker ein")
        self.page.type(" ")
        self.browser.wait_for("!document.getElementById('print-view').hidden", 20)
        sheets = self.browser.eval("document.querySelectorAll('#printout > .sheet').length")
        self.assertEqual(sheets, 1)
        printed = self.browser.eval("document.getElementById('printout').innerText")
        self.assertIn("GOOD LUCK!", printed)
        german = {g for _, g in read_lesson("E5SCHULE.WFK")}
        words = [line[:-2] for line in printed.split("\n") if line.endswith(" -")]
        self.assertEqual(len(words), 10, words)
        self.assertTrue(all(w in german for w in words), words)
        self.assertTrue(self.browser.eval("!!document.getElementById('btn-print')"))
        self.page.wait_message(MENU_PROMPT, 30)

    def test_a_long_list_prints_as_several_sheets(self):
        self.open()
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "lang.csv")
            with open(path, "w", encoding="utf-8") as f:
                f.write("Englisch;Deutsch\n" + "".join("word%03d;Wort%03d\n" % (i, i) for i in range(120)))
            self.page.put_file(path)
        self.page.choose_lesson("3", "LANG")
        self.page.wait_message("Schalte Deinen Drucker ein")
        self.page.type(" ")
        # Laid out in sheets as for a PDF: no prompt between pages, one element per sheet.
        self.browser.wait_for("!document.getElementById('print-view').hidden", 30)
        self.assertEqual(self.browser.eval("document.querySelectorAll('#printout > .sheet').length"), 3)
        printed = self.browser.eval("document.getElementById('printout').innerText")
        self.assertIn("word000 - Wort000", printed)
        self.assertIn("word119 - Wort119", printed)

    def test_the_right_button_cancels_a_printout_at_its_prompt(self):
        self.open()
        self.page.choose_lesson("3", "E5SCHULE")
        self.page.wait_message("Schalte Deinen Drucker ein")
        self.page.right_click(60, 20)
        self.page.wait_text("Vokabeln editieren")
        self.assertTrue(self.browser.eval("document.getElementById('print-view').hidden"))
        self.assertEqual(self.browser.eval("document.getElementById('printout').children.length"), 0)
        # The context menu stays away from the canvas.
        self.assertTrue(self.browser.eval("(() => { const e = new MouseEvent('contextmenu', {cancelable: true});"
                                          " document.getElementById('screen').dispatchEvent(e);"
                                          " return e.defaultPrevented; })()"))

    SOUND_SPY = ("window.sounds = [];"
                 "const osc = AudioContext.prototype.createOscillator;"
                 "AudioContext.prototype.createOscillator = function() { sounds.push('tone'); return osc.call(this); };"
                 "const src = AudioContext.prototype.createBufferSource;"
                 "AudioContext.prototype.createBufferSource = function() { sounds.push('click'); return src.call(this); };")

    def sounds_of_the_opening(self, query):
        self.browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": self.SOUND_SPY})
        self.browser.goto(self.server.url("wortfalke.html" + query))
        self.browser.wait_for("window.Module && Module.framesDrawn > 0", 20)
        # Browsers start sound with the first click: one below the screen, which the program does not see.
        bottom = self.browser.eval("document.getElementById('screen').getBoundingClientRect().bottom")
        self.browser.mouse("mousePressed", 20, bottom + 30)
        self.browser.mouse("mouseReleased", 20, bottom + 30)
        self.page.wait_message("Wortfalke 4.0 - Vokabeltrainer", 30)  # typed out with the speaker's clicks
        return self.browser.eval("window.sounds")

    def test_the_speaker_through_web_audio(self):
        self.assertGreaterEqual(self.sounds_of_the_opening("").count("click"), 10)

    def test_no_sound_with_ton_aus(self):
        self.assertEqual(self.sounds_of_the_opening("?ton=aus"), [])

    def test_the_shell_entry_and_leaving(self):
        self.open()
        self.page.type("5")
        self.page.wait_message("COMMAND.COM konnte nicht aufgerufen werden.")
        self.page.wait_message(MENU_PROMPT, 30)
        self.page.escape()
        self.page.wait_text("Wirklich beenden? (j/n)")
        self.page.type("j")
        self.browser.wait_for("!document.getElementById('closed').hidden", 10)
        self.assertTrue(self.browser.eval("document.getElementById('screen').hidden"))
        self.browser.eval("document.getElementById('btn-restart').click()")
        self.page.wait_message(MENU_PROMPT, 30)

    def settings_file(self):
        return self.browser.eval("new TextDecoder().decode(Module.FS.readFile('/home/web_user/.config/wortfalke/wfalk.conf'))")

    def test_settings_from_the_panel_and_the_address(self):
        self.open("?vorspann=aus&kommentare=schule")
        conf = self.settings_file()
        self.assertIn("vorspann = aus", conf)
        self.assertIn("kommentare = schule", conf)
        # The panel keeps its settings in the browser; the address still wins for its visit.
        self.browser.eval("(() => { const f = document.getElementById('settings-form');"
                          " f.elements.ton.value = 'aus'; f.elements.kommentare.value = 'original';"
                          " f.requestSubmit(); })()")
        self.page.wait_message(MENU_PROMPT, 30)
        conf = self.settings_file()
        self.assertIn("ton = aus", conf)
        self.assertIn("kommentare = schule", conf)
        self.open("?vorspann=aus")
        conf = self.settings_file()
        self.assertIn("ton = aus", conf)
        self.assertIn("kommentare = original", conf)


class Result(unittest.TextTestResult):
    pass


def main():
    names = [a for a in sys.argv[1:] if not os.path.isdir(a)]
    loader = unittest.TestLoader()
    suite = (unittest.TestSuite(loader.loadTestsFromName(n, BrowserTest) for n in names) if names
             else loader.loadTestsFromTestCase(BrowserTest))
    result = unittest.TextTestRunner(verbosity=2, resultclass=Result).run(suite)
    failed = len(result.failures) + len(result.errors)
    print("%d passed, %d failed" % (result.testsRun - failed, failed))
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
