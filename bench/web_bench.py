#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmarks of the browser edition in headless chromium (run by hand after make web):

  /usr/bin/python3 bench/web_bench.py [build-web]

- load: navigation start to the first full screen on the canvas (goal under 1 s);
- idle: the main thread's busy time per 10 s in the main menu, beside a blank page in the same run
  (goal: near zero, like the blank page);
- key: a key press to the changed canvas (goal within one frame, 16.7 ms);
- size: what a visit downloads, html + css + js + wasm (goal under 2 MB before compression).
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "hosts", "web"))
import cdp  # noqa: E402

SITE = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web")
MENU = "Gewünschten Menüpunkt bitte mit Maus oder Tastatur auswählen."
menu_js = "(document.getElementById('message-line') || {}).textContent === %r" % MENU


def task_seconds(b, session):
    metrics = b._call(b.ws_browser, "Performance.getMetrics", {}, session)["metrics"]
    return {m["name"]: m["value"] for m in metrics}["TaskDuration"]


def main():
    server = cdp.Server(SITE)
    b = cdp.Browser()
    try:
        # Load: a fresh profile, the page's first frame after navigation start.
        loads = []
        for _ in range(5):
            b.goto(server.url("wortfalke.html?vorspann=aus&bench=%d" % time.time_ns()))
            b.wait_for("window.Module && Module.firstPresentAt", 20)
            loads.append(b.eval("Module.firstPresentAt"))
        b.wait_for(menu_js, 20)
        print("load to first screen: median %.0f ms, max %.0f ms (goal < 1000 ms)" % (statistics.median(loads), max(loads)))

        # Key to canvas: grammar pages turned with PgDn, each a new screen.
        b.eval("addEventListener('keydown', () => { window.keyAt = performance.now(); }, true)")
        b.type_text("4")
        time.sleep(1.0)
        lags = []
        for _ in range(20):
            before = b.eval("Module.framesDrawn")
            b.key("PageDown", code="PageDown", key_code=34)
            b.wait_for("Module.framesDrawn > %d" % before, 5)
            time.sleep(0.15)
            lags.append(b.eval("Module.lastPresentAt - window.keyAt"))
        b.key("Escape", key_code=27)
        print("key to changed canvas: median %.1f ms, max %.1f ms (goal < 16.7 ms)" % (statistics.median(lags), max(lags)))

        # Idle: the main menu beside a blank page, both in this browser.
        b.wait_for("(document.getElementById('screen-text') || {}).textContent.includes('Vokabeln editieren')", 20)
        blank = b._call(b.ws_browser, "Target.createTarget", {"url": "about:blank"})["targetId"]
        blank_session = b._call(b.ws_browser, "Target.attachToTarget", {"targetId": blank, "flatten": True})["sessionId"]
        for s in (b.session, blank_session):
            b._call(b.ws_browser, "Performance.enable", {}, s)
        time.sleep(2)
        a0, z0 = task_seconds(b, b.session), task_seconds(b, blank_session)
        time.sleep(10)
        a1, z1 = task_seconds(b, b.session), task_seconds(b, blank_session)
        print("idle main menu: %.1f ms busy per 10 s; blank page beside it: %.1f ms" % ((a1 - a0) * 1000, (z1 - z0) * 1000))

        # Size: what wortfalke.html loads, and the one-file page.
        parts = ["wortfalke.html", "wortfalke.css", "wortfalke_page.js", "wortfalke.js", "wortfalke.wasm"]
        total = sum(os.path.getsize(os.path.join(SITE, p)) for p in parts)
        offline = os.path.getsize(os.path.join(SITE, "wortfalke-offline.html"))
        print("download: %.2f MB (%s); offline page %.2f MB (goal < 2 MB)" % (total / 1e6, " + ".join(parts), offline / 1e6))
    finally:
        b.close()
        server.close()


if __name__ == "__main__":
    main()
