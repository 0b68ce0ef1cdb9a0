#!/usr/bin/env python3
"""The page in a real browser: Debian's Chromium headless (WebGL 2 on its SwiftShader software
renderer), driven over the DevTools protocol, the page served on 127.0.0.1 by Python's http.server.
One browser for every case.

    page_test.py PAGE STILLS COMPARE SOUNDTRACK MODULE

PAGE is the folder scripts/web made; STILLS the folder stills.py made: paperlantern-tool's frames
at the compared moments, and the module's row timeline, which the live run's heard rows are checked
against; COMPARE the program web_compare, which sets two pictures side by side; SOUNDTRACK the
program paperlantern-soundtrack and MODULE the show's module, from which the test renders the
music the page should play. Without a page (no scripts/web run) the test is skipped (status 77), except in CI.
WEB_TEST_KEEP=DIR keeps the screenshots.
"""

import bisect
import functools
import gzip
import http.server
import math
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

if len(sys.argv) != 6:
    sys.exit(__doc__)
PAGE, STILLS, COMPARE, SOUNDTRACK, MODULE = sys.argv[1:6]
POSITIONS = os.path.join(STILLS, "positions.txt")
WIDTH, HEIGHT = 1024, 768
LIVE_SECONDS = 15


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", "not a PNG"
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def difference(a, b):
    """Mean absolute difference per channel, and the share of pixels within 16 levels on every channel."""
    words = subprocess.run([COMPARE, a, b], check=True, capture_output=True, text=True).stdout.split()
    return float(words[0]), float(words[1])


def read_stills():
    with open(os.path.join(STILLS, "moments.txt")) as f:
        fps = int(f.readline().split()[1])
        moments = [line.split() for line in f if line.strip()]
    return fps, moments


class Quiet(http.server.SimpleHTTPRequestHandler):
    """The page's folder, and /reference.wav: the music as the offline player renders it."""

    reference = None

    def translate_path(self, path):
        if path.split("?")[0] == "/reference.wav" and Quiet.reference:
            return Quiet.reference
        return super().translate_path(path)

    def log_message(self, *args):
        pass


def setUpModule():
    global server, browser, base, scratch
    scratch = tempfile.mkdtemp(prefix="lantern-page-")
    Quiet.reference = os.path.join(scratch, "reference.wav")
    subprocess.run([SOUNDTRACK, MODULE, Quiet.reference, os.path.join(scratch, "rows.cpp")], check=True)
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
    shutil.rmtree(scratch, ignore_errors=True)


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
        keep = os.environ.get("WEB_TEST_KEEP") or tempfile.mkdtemp(prefix="lantern-page-")
        print("\n%-20s %9s %7s %12s %10s" % ("moment", "seconds", "frame", "mean levels", "within 16"))
        failures = []
        for name, seconds, frame, file in moments:
            tab.navigate(base + "?t=%s&fps=%d" % (seconds, fps))
            self.assertEqual(settled(tab, ["still", "failed"]), "still", tab.evaluate("paperLantern.message"))
            self.assertEqual(tab.evaluate("paperLantern.still.frame"), int(frame), name)
            shot = tab.screenshot()
            self.assertEqual(png_size(shot), (WIDTH, HEIGHT))
            taken = os.path.join(keep, name + "-page.png")
            with open(taken, "wb") as f:
                f.write(shot)
            mean, within = difference(taken, file)
            print("%-20s %9s %7s %12.3f %9.2f%%" % (name, seconds, frame, mean, 100 * within))
            if mean > 2 or within < 0.98:
                failures.append("%s: mean %.3f levels, %.2f %% within 16" % (name, mean, 100 * within))
        self.assertEqual(tab.console_errors(), [])
        tab.close()
        if not os.environ.get("WEB_TEST_KEEP"):
            shutil.rmtree(keep, ignore_errors=True)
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
        # The order and row the show reports are those of the music heard, as the row timeline has
        # them: exactly, wherever the audio clock stood still across the reads (it moves in steps).
        starts, rows = [], []
        with open(POSITIONS) as f:
            for line in f:
                seconds, order, row = line.split()
                starts.append(round(float(seconds) * 44100))  # the row's first audio frame
                rows.append((int(order), int(row)))
        steady = [e for e in heard if e["heardAfter"] == e["heard"]]
        wrong = []
        for e in steady:
            i = bisect.bisect_right(starts, math.floor(e["heard"] * 44100)) - 1  # the frame heard, as the page finds it
            if rows[i] != (e["order"], e["row"]):
                wrong.append((e["heard"], rows[i], e["order"], e["row"]))
        print("      %d frames' order and row checked against the timeline, %d distinct rows"
              % (len(steady), len({(e["order"], e["row"]) for e in heard})))
        self.assertGreater(len(steady), len(heard) // 2, "frames read while the audio clock stood still")
        self.assertEqual(wrong, [], "frames whose order and row are not the music's heard then")
        self.assertGreater(len({(e["order"], e["row"]) for e in heard}), 20, "rows on from the first")
        # The picture's clock is the music's: each frame's showTime is the music heard as it began,
        # within the director's tolerance of a frame at 60 Hz (and the audio clock's steps).
        self.assertLess(lag[len(lag) // 2], 0.02)
        self.assertLess(lag[-1], 0.05)

    def test_the_music_decodes_to_the_offline_render(self):
        # The page's soundtrack, decoded by the browser, against the offline player's render of this
        # tree's module: the same length, and no offset (the row table counts from its first sample).
        tab = browser.open_tab(WIDTH, HEIGHT)
        tab.navigate(base + "?t=0")
        settled(tab, ["still", "failed"])
        r = tab.evaluate(
            """(async () => {
              const context = new OfflineAudioContext(2, 1, 44100);
              const load = async (name) => context.decodeAudioData(await (await fetch(name)).arrayBuffer());
              const page = await load('paperlantern.opus'), offline = await load('reference.wav');
              const a = page.getChannelData(0), b = offline.getChannelData(0);
              const from = 44100 * 2, to = 44100 * 8;  // two seconds in, past the first notes
              const at = (lag) => { let s = 0; for (let i = from; i < to; i += 2) s += a[i + lag] * b[i]; return s; };
              let best = 0;
              for (let lag = -1000; lag <= 1000; lag++) if (at(lag) > at(best)) best = lag;
              let aa = 0, bb = 0;
              for (let i = from; i < to; i += 2) { aa += a[i] * a[i]; bb += b[i] * b[i]; }
              return { page: page.length, offline: offline.length, lag: best, correlation: at(0) / Math.sqrt(aa * bb) };
            })()""",
            timeout=120,
        )
        tab.close()
        print("\nmusic: %d frames decoded against %d rendered, offset %d frames, correlation %.4f"
              % (r["page"], r["offline"], r["lag"], r["correlation"]))
        self.assertEqual(r["lag"], 0)
        self.assertLessEqual(abs(r["page"] - r["offline"]), 1)
        self.assertGreater(r["correlation"], 0.98)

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
