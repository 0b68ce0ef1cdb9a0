#!/usr/bin/env python3
"""The page in a real browser: Debian's Chromium headless (WebGL 2 on its SwiftShader software
renderer), driven over the DevTools protocol, the page served on 127.0.0.1 by Python's http.server.
One browser for every case.

    page_test.py PAGE STILLS

PAGE is the folder scripts/web made; STILLS the folder stills.py made: paperlantern-tool's frames
at the compared moments, and the module's row timeline, which the live run's heard rows are checked
against. Without a page (no scripts/web run) the test is skipped (status 77), except in CI.
WEB_TEST_KEEP=DIR keeps the screenshots.
"""

import bisect
import functools
import gzip
import http.server
import os
import sys
import threading
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

if len(sys.argv) != 3:
    sys.exit(__doc__)
PAGE, STILLS = sys.argv[1], sys.argv[2]
POSITIONS = os.path.join(STILLS, "positions.txt")
WIDTH, HEIGHT = 1024, 768
LIVE_SECONDS = 15


def png_rgb(data):
    """An 8-bit RGB or RGBA PNG's pixels as RGB bytes, rows top first, and its size."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length = int.from_bytes(data[pos : pos + 4], "big")
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            assert depth == 8 and colour in (2, 6) and interlace == 0, "an 8-bit RGB(A) PNG"
        elif kind == b"IDAT":
            idat += body
    channels = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for x in range(channels, stride):
                line[x] = (line[x] + line[x - channels]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, previous))
        elif kind == 3:
            for x in range(stride):
                left = line[x - channels] if x >= channels else 0
                line[x] = (line[x] + (left + previous[x]) // 2) & 255
        elif kind == 4:
            for x in range(stride):
                a = line[x - channels] if x >= channels else 0
                b, c = previous[x], previous[x - channels] if x >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    pixels = b"".join(rows)
    if channels == 4:
        pixels = bytes(v for i, v in enumerate(pixels) if i % 4 != 3)
    return pixels, width, height


def difference(a, b):
    """Mean absolute difference per channel, and the share of pixels within 16 levels on every channel."""
    total, within, pixels = 0, 0, len(a) // 3
    for i in range(0, len(a), 3):
        d0, d1, d2 = abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])
        total += d0 + d1 + d2
        within += d0 <= 16 and d1 <= 16 and d2 <= 16
    return total / (3 * pixels), within / pixels


def read_stills():
    with open(os.path.join(STILLS, "moments.txt")) as f:
        fps = int(f.readline().split()[1])
        moments = [line.split() for line in f if line.strip()]
    return fps, moments


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def setUpModule():
    global server, browser, base
    handler = functools.partial(Quiet, directory=PAGE)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    # the sound allowed by flag, as a click would allow it; muted, so that a test run is not heard
    browser = devtools.Browser(["--autoplay-policy=no-user-gesture-required"])


def tearDownModule():
    browser.close()
    server.shutdown()
    server.server_close()


def settled(tab, states, timeout=60):
    return tab.wait_for(
        "window.paperLantern && %r.includes(window.paperLantern.state) && window.paperLantern.state" % list(states),
        timeout,
    )


class Page(unittest.TestCase):
    def test_frames_match_the_tools_stills(self):
        fps, moments = read_stills()
        self.assertEqual(len(moments), 12)
        tab = browser.open_tab(WIDTH, HEIGHT)
        keep = os.environ.get("WEB_TEST_KEEP")
        print("\n%-20s %9s %7s %12s %10s" % ("moment", "seconds", "frame", "mean levels", "within 16"))
        failures = []
        for name, seconds, frame, file in moments:
            tab.navigate(base + "?t=%s&fps=%d" % (seconds, fps))
            self.assertEqual(settled(tab, ["still", "failed"]), "still", tab.evaluate("paperLantern.message"))
            self.assertEqual(tab.evaluate("paperLantern.still.frame"), int(frame), name)
            shot = tab.screenshot()
            page, width, height = png_rgb(shot)
            self.assertEqual((width, height), (WIDTH, HEIGHT))
            with open(file, "rb") as f:
                reference, _, _ = png_rgb(f.read())
            mean, within = difference(page, reference)
            print("%-20s %9s %7s %12.3f %9.2f%%" % (name, seconds, frame, mean, 100 * within))
            if keep:
                with open(os.path.join(keep, name + "-page.png"), "wb") as f:
                    f.write(shot)
            if mean > 2 or within < 0.98:
                failures.append("%s: mean %.3f levels, %.2f %% within 16" % (name, mean, 100 * within))
        self.assertEqual(tab.console_errors(), [])
        tab.close()
        self.assertEqual(failures, [], "targets: mean at most 2 levels, at least 98 % of pixels within 16")

    def test_live_run_plays_in_step_with_the_music_heard(self):
        tab = browser.open_tab(WIDTH, HEIGHT)
        tab.navigate(base)
        self.assertEqual(settled(tab, ["ready", "failed"]), "ready", tab.evaluate("paperLantern.message"))
        first = tab.evaluate("paperLantern.firstFrameMs")
        self.assertEqual(tab.evaluate("document.getElementById('play').textContent"), "click to start")
        tab.click(WIDTH // 2, HEIGHT // 2)
        settled(tab, ["playing", "failed"], 10)
        self.assertTrue(tab.evaluate("!!document.fullscreenElement"), "fullscreen while it plays")
        time.sleep(LIVE_SECONDS)
        log = tab.evaluate("paperLantern.log")
        state = tab.evaluate("paperLantern.state")
        tab.press("Escape", "Escape", 27)
        settled(tab, ["ended"], 10)
        self.assertFalse(tab.evaluate("!!document.fullscreenElement"), "Escape leaves fullscreen")
        self.assertEqual(tab.evaluate("document.getElementById('play').textContent"), "replay")
        self.assertFalse(tab.evaluate("document.getElementById('overlay').classList.contains('hidden')"))
        errors = tab.console_errors()
        tab.close()

        self.assertEqual(state, "playing")
        self.assertEqual(errors, [])
        heard = [e for e in log if e["heard"] >= 0]
        span = (log[-1]["at"] - log[0]["at"]) / 1000
        rate = (len(log) - 1) / span
        music = heard[-1]["heard"] - heard[0]["heard"]
        lag = sorted(abs(e["heardBefore"] - e["showTime"]) for e in heard if e["heardBefore"] >= 0)
        print("\nlive: %d frames in %.1f s (%.1f a second); %.2f s of music heard; the title's first frame"
              " %.0f ms after the page began loading; showTime off the music heard as the frame began: median"
              " %.0f ms, at most %.0f ms" % (len(log), span, rate, music, first, 1000 * lag[len(lag) // 2],
                                          1000 * lag[-1]))
        self.assertGreater(len(lag), 10, "frames drawn while the music is heard")
        self.assertTrue(all(b["showTime"] >= a["showTime"] for a, b in zip(log, log[1:])), "showTime never goes back")
        self.assertGreater(log[-1]["showTime"], LIVE_SECONDS - 3, "frames advancing with the clock")
        self.assertGreater(music, LIVE_SECONDS - 3, "the music heard advancing with the clock")
        # The order and row the show drew are those of the music heard (the row timeline at the heard
        # time, read at the same moment), except within a millisecond of a row's start.
        starts, rows = [], []
        with open(POSITIONS) as f:
            for line in f:
                seconds, order, row = line.split()
                starts.append(float(seconds))
                rows.append((int(order), int(row)))
        wrong = []
        for e in heard:
            i = bisect.bisect_right(starts, e["heard"]) - 1
            near = min(abs(e["heard"] - starts[j]) for j in (i, i + 1) if 0 <= j < len(starts))
            if rows[i] != (e["order"], e["row"]) and near > 0.001:
                wrong.append((e["heard"], rows[i], e["order"], e["row"]))
        self.assertEqual(wrong, [], "frames whose order and row are not the music's heard then")
        self.assertGreater(len({(e["order"], e["row"]) for e in heard}), 20, "rows on from the first")
        # The picture's clock is the music's: each frame's showTime is the music heard as it began,
        # within the director's tolerance of a frame at 60 Hz (and the audio clock's steps).
        self.assertLess(lag[len(lag) // 2], 0.02)
        self.assertLess(lag[-1], 0.05)

    def test_no_webgl2_says_so(self):
        tab = browser.open_tab(
            WIDTH,
            HEIGHT,
            before_load="const real = HTMLCanvasElement.prototype.getContext;"
            "HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {"
            " return kind === 'webgl2' ? null : real.call(this, kind, ...rest); };",
        )
        tab.navigate(base)
        self.assertEqual(settled(tab, ["failed", "ready", "still"]), "failed")
        message = tab.evaluate("document.getElementById('message').textContent")
        self.assertIn("WebGL 2", message)
        self.assertTrue(tab.evaluate("!document.getElementById('message').classList.contains('hidden')"))
        tab.close()

    def test_a_time_that_is_not_one_is_refused(self):
        tab = browser.open_tab(WIDTH, HEIGHT)
        for bad in ("abc", "-3", "1e3", "12.5&fps=0"):
            tab.navigate(base + "?t=" + bad)
            self.assertEqual(settled(tab, ["failed", "still"]), "failed", bad)
            self.assertIn("?t=", tab.evaluate("paperLantern.message"))
        tab.navigate(base + "?t=100000")  # past the end: the show's last frame
        self.assertEqual(settled(tab, ["failed", "still"]), "still")
        self.assertGreater(tab.evaluate("paperLantern.still.frame"), 6000)
        tab.close()

    def test_the_whole_transfer_is_at_most_3_mb_gzipped(self):
        files = sorted(os.listdir(PAGE))
        sizes = {}
        for name in files:
            with open(os.path.join(PAGE, name), "rb") as f:
                sizes[name] = len(gzip.compress(f.read(), 9))
        print("\n" + "  ".join("%s %.0f kB" % (f, s / 1000) for f, s in sizes.items()))
        print("gzipped in all: %.2f MB" % (sum(sizes.values()) / 1e6))
        for needed in ("index.html", "page.js", "paperlantern.js", "paperlantern.wasm", "paperlantern.opus"):
            self.assertIn(needed, files)
        self.assertLessEqual(sum(sizes.values()), 3e6)


if __name__ == "__main__":
    if not os.path.exists(os.path.join(PAGE, "index.html")):
        print("no page in %s: scripts/web makes it" % PAGE)
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
