# SPDX-License-Identifier: GPL-3.0-or-later
"""Debian's chromium, headless, driven through the DevTools protocol; and a local file server.

Used by the browser tests and benchmarks of the browser edition. Nothing is downloaded: the
browser is /usr/bin/chromium (or $CHROMIUM), started with a fresh profile on a closed network.
"""
import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time

import websocket  # python3-websocket

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")


class Server:
    """Serves a folder on 127.0.0.1 at a free port, quietly, in a thread of its own."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


class Browser:
    """One headless chromium with one page; profile kept until close() (so storage survives reloads)."""

    def __init__(self, profile=None, width=1200, height=900):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="wfalk-chromium-")
        args = [CHROMIUM, "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-default-browser-check", "--disable-dev-shm-usage", "--user-data-dir=" + self.profile,
                "--remote-debugging-port=0", "--window-size=%d,%d" % (width, height),
                "--autoplay-policy=no-user-gesture-required", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # chromium refuses to run as root inside its sandbox
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        time.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        self.ws_browser = websocket.create_connection("ws://127.0.0.1:%d%s" % (port, open(port_file).read().split()[1]),
                                                      timeout=60)
        self.next_id = 0
        self.events = []
        target = self._call(self.ws_browser, "Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self._call(self.ws_browser, "Target.attachToTarget", {"targetId": target, "flatten": True})
        self.session = session["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")

    def _call(self, ws, method, params=None, session=None):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        ws.send(json.dumps(msg))
        while True:
            reply = json.loads(ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)

    def call(self, method, params=None):
        return self._call(self.ws_browser, method, params, self.session)

    def eval(self, expression, await_promise=False):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": await_promise})
        if "exceptionDetails" in r:
            raise RuntimeError("page: %s" % json.dumps(r["exceptionDetails"])[:500])
        return r["result"].get("value")

    def goto(self, url):
        self.call("Page.navigate", {"url": url})

    def wait_for(self, expression, timeout=20, what=None):
        deadline = time.time() + timeout
        while True:
            try:
                value = self.eval(expression)
            except RuntimeError:
                value = None
            if value:
                return value
            if time.time() > deadline:
                raise AssertionError("timed out waiting for %s" % (what or expression))
            time.sleep(0.05)

    def key(self, key, code=None, text=None, modifiers=0, key_code=0):
        """One key press as the browser's input pipeline gets it (keydown with text, keyup)."""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "modifiers": modifiers,
                "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code}
        if code:
            down["code"] = code
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.call("Input.dispatchKeyEvent", down)
        up = {"type": "keyUp", "key": key, "modifiers": modifiers, "windowsVirtualKeyCode": key_code}
        if code:
            up["code"] = code
        self.call("Input.dispatchKeyEvent", up)

    def type_text(self, text):
        for ch in text:
            self.key(ch, text=ch)

    def mouse(self, kind, x, y, button="left", clicks=1):
        self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                               "clickCount": clicks, "buttons": 1 if kind == "mousePressed" else 0})

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.ws_browser.close()
        except Exception:
            pass
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
