"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe, for the page's tests.

    with Browser() as b:
        tab = b.open_tab(1024, 768)
        tab.navigate("http://127.0.0.1:8000/?t=30")
        tab.wait_for("window.paperLantern && window.paperLantern.state === 'still'")
        png = tab.screenshot()

One headless Chromium, found on PATH (or in $CHROMIUM), with WebGL on its SwiftShader software
renderer; CHROMIUM_LOG=FILE keeps what it prints. Commands go to fd 3 of the browser and answers come from its fd 4, one JSON message each,
ended by a NUL byte. Every wait has a deadline: nothing here hangs.
"""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


class DevToolsError(Exception):
    pass


def chromium_path():
    path = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not path:
        raise DevToolsError("no chromium on PATH (Debian's package chromium; or set CHROMIUM)")
    return path


class Browser:
    def __init__(self, extra_flags=(), timeout=60):
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="lantern-chromium-")
        flags = [
            "--headless",
            "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader",
            "--disable-quic",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--mute-audio",
            "--user-data-dir=" + self.profile,
            "--remote-debugging-pipe",
        ]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to start as root without it
        flags.extend(extra_flags)
        commands_read, self._commands = os.pipe()
        self._answers, answers_write = os.pipe()

        def pipes_as_3_and_4():
            # through copies above 4 first: a pipe may already be 3 or 4 (and close on exec)
            commands, answers = os.dup(commands_read), os.dup(answers_write)
            while commands <= 4 or answers <= 4:
                commands, answers = os.dup(commands), os.dup(answers)
            os.dup2(commands, 3)
            os.dup2(answers, 4)

        with open(os.environ.get("CHROMIUM_LOG", os.devnull), "w") as log:  # its own chatter
            self.process = subprocess.Popen(
                [chromium_path(), *flags, "about:blank"],
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=log,
                preexec_fn=pipes_as_3_and_4,
                close_fds=False,
            )
        os.close(commands_read)
        os.close(answers_write)
        self._next_id = 0
        self._lock = threading.Condition()
        self._answered = {}
        self._events = []
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.send("Browser.getVersion")

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._answers, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    self._closed = True
                    self._lock.notify_all()
                return
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                m = json.loads(message)
                with self._lock:
                    if "id" in m:
                        self._answered[m["id"]] = m
                    else:
                        self._events.append(m)
                    self._lock.notify_all()

    def send(self, method, params=None, session=None, timeout=None):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._commands, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + (timeout or self.timeout)
        with self._lock:
            while ident not in self._answered:
                if self._closed:
                    raise DevToolsError("the browser closed while %s was asked" % method)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise DevToolsError("no answer to %s in %s s" % (method, timeout or self.timeout))
                self._lock.wait(left)
            answer = self._answered.pop(ident)
        if "error" in answer:
            raise DevToolsError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def events(self, session=None, method=None):
        """The events so far (of one tab, of one kind), oldest first."""
        with self._lock:
            return [
                e
                for e in self._events
                if (session is None or e.get("sessionId") == session) and (method is None or e["method"] == method)
            ]

    def open_tab(self, width, height, before_load=None):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        tab = Tab(self, target, session)
        for domain in ("Page", "Runtime", "Log"):
            tab.send(domain + ".enable")
        tab.send(
            "Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False},
        )
        if before_load:
            tab.send("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})
        return tab

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("Browser.close", timeout=10)
            except DevToolsError:
                pass
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for fd in (self._commands, self._answers):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Tab:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session

    def send(self, method, params=None, timeout=None):
        return self.browser.send(method, params, self.session, timeout)

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def evaluate(self, expression, timeout=None):
        """The value of a JavaScript expression in the page (promises awaited)."""
        r = self.send(
            "Runtime.evaluate",
            {"expression": expression, "returnByValue": True, "awaitPromise": True},
            timeout,
        )
        if "exceptionDetails" in r:
            raise DevToolsError("%s: %s" % (expression, r["exceptionDetails"].get("text")))
        return r["result"].get("value")

    def wait_for(self, condition, timeout=60, every=0.05):
        """Waits until the expression is true in the page; its value, or DevToolsError after timeout s."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate("(%s)" % condition)
            if value:
                return value
            if time.monotonic() > deadline:
                raise DevToolsError("not within %s s: %s" % (timeout, condition))
            time.sleep(every)

    def screenshot(self):
        """The page as shown, a PNG's bytes."""
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def press(self, key, code, key_code):
        for kind in ("keyDown", "keyUp"):
            self.send(
                "Input.dispatchKeyEvent",
                {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code},
            )

    def console_errors(self):
        """What the page reported as errors: console.error, exceptions, failed loads."""
        errors = []
        for e in self.browser.events(self.session):
            p = e.get("params", {})
            if e["method"] == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
                errors.append(" ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", [])))
            elif e["method"] == "Runtime.exceptionThrown":
                errors.append(p.get("exceptionDetails", {}).get("text", "exception"))
            elif e["method"] == "Log.entryAdded" and p.get("entry", {}).get("level") == "error":
                errors.append(p["entry"].get("text", ""))
        return errors

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})
