// paper lantern in a page. The show itself is paperlantern.wasm, the same code as the desktop
// program's, drawing on a canvas through WebGL 2; this script owns the page around it: the title's
// first frame and "click to start" (a browser lets a page sound only after a gesture), fullscreen
// at the screen's resolution, the soundtrack in an audio context, Escape and mouse buttons, the
// replay button after the end, and ?t=SECONDS, which draws the frame at that time as
// paperlantern-tool still draws it (no sound; &fps=N for a run of N frames a second, default 60;
// &scale=S at render scale S, default 1, the canvas then fitted to the window).
//
// window.paperLantern reports what the page is doing, for the tests and for anyone curious:
// state ("loading", "ready", "playing", "ended", "still", "failed"), frames, firstFrameMs (the
// title's first frame on the screen, in ms since the page began loading; startup has the steps
// before it: script, loader loaded, module compiled, show started (its context made), frame drawn),
// still (the frame a ?t=
// drew, and the milliseconds it took), note (why the picture is drawn smaller than asked), message (why the page cannot play),
// and log (each live frame: its page time, the milliseconds the show's step took, the music heard as
// the step began and after it, the order and row heard then and the music heard once more (the
// audio clock moves in steps: where the two agree, the order and row are those of that time), the
// frame's showTime).
'use strict';

(function () {
  const stage = document.getElementById('stage');
  const overlay = document.getElementById('overlay');
  const playButton = document.getElementById('play');
  const statusLine = document.getElementById('status');
  const messageBox = document.getElementById('message');
  const report = (window.paperLantern = {
    state: 'loading', frames: 0, firstFrameMs: null, still: null, note: null, message: null, log: [],
    startup: {},
  });
  const mark = (name) => { report.startup[name] = Math.round(performance.now()); };
  mark('script');
  const logLimit = 20000;  // frames of the log kept: more than the whole show at 120 Hz

  let lantern = null;     // the show's module
  let running = false;    // a live run is under way
  let escaped = false;    // Escape, or fullscreen left, since the show last asked
  let clicked = false;    // a mouse button pressed since the show last asked
  let softwareGl = false; // WebGL on a software renderer: the picture is drawn at scale 1 and stretched
  const sound = { ready: null, buffer: null, context: null, source: null, startedAt: 0 };

  const noWebGl = 'paper lantern draws with WebGL 2, which this browser does not offer or has turned off. A current Firefox, Chrome, Edge or Safari plays it, with hardware acceleration on.';

  function fail(text) {
    running = false;
    report.state = 'failed';
    report.message = text;
    messageBox.textContent = text;
    messageBox.classList.remove('hidden');
    overlay.classList.add('hidden');
    leaveFullscreen();
  }

  function setStatus(text) { statusLine.textContent = text; }

  // Whether the show's canvas draws in software (SwiftShader, llvmpipe): asked of the context the
  // show made on it, so that the page makes no context of its own.
  function drawnInSoftware() {
    const canvas = stage.querySelector('canvas');
    const gl = canvas && canvas.getContext('webgl2');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    const renderer = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    return /swiftshader|llvmpipe|softpipe|software/i.test(renderer);
  }

  // The frame a still shows for a time: floor(seconds × fps), from the decimal itself (42.35 at 60
  // frames a second is frame 2541), as paperlantern-tool still counts it.
  function frameAt(text, fps) {
    const m = /^\s*(\d{1,6})(?:\.(\d{0,9}))?\s*$/.exec(text);
    if (!m) return null;
    const digits = m[2] || '';
    const scale = 10n ** BigInt(digits.length);
    const value = BigInt(m[1]) * scale + (digits ? BigInt(digits) : 0n);
    return Number((value * BigInt(fps)) / scale);
  }

  // A fresh canvas #show for every display the show opens: each has the context attributes of its
  // own run (multisampling, kept pictures), which a canvas fixes once.
  function newCanvas() {
    const old = stage.querySelector('canvas');
    if (old) {
      const gl = old.getContext('webgl2');
      const lose = gl && gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      old.remove();
    }
    const canvas = document.createElement('canvas');
    canvas.id = 'show';
    canvas.addEventListener('webglcontextlost', (e) => {
      if (canvas.isConnected && running) {
        e.preventDefault();
        fail('The browser took WebGL away from the page in the middle of the show. Reload the page to watch it again.');
      }
    });
    stage.appendChild(canvas);
    return canvas;
  }

  // The canvas as large as the stage allows at 4:3, letterboxed on black.
  function fitCanvas() {
    const canvas = stage.querySelector('canvas');
    if (!canvas) return;
    const w = stage.clientWidth, h = stage.clientHeight;
    const width = Math.floor(Math.min(w, (h * 4) / 3));
    canvas.style.width = width + 'px';
    canvas.style.height = Math.floor((width * 3) / 4) + 'px';
  }
  window.addEventListener('resize', fitCanvas);

  function startShow(live, scale, samples, fps) {
    const why = lantern._lanternStart(live ? 1 : 0, scale, samples, fps);
    fitCanvas();
    return why ? lantern.UTF8ToString(why) : null;
  }

  // Draws frame n of a still run at fps on a fresh canvas, at render scale s (with 4 samples per
  // pixel from 1.5 on, as the tool draws it); the frame drawn (the show's last one for an n past its
  // end), or -1.
  function drawStill(n, fps, scale = 1) {
    newCanvas();
    const why = startShow(false, scale, scale >= 1.5 ? 4 : 0, fps);
    if (why) {
      fail(/WebGL 2/.test(why) ? noWebGl : 'paper lantern cannot draw here: ' + why + '.');
      return -1;
    }
    softwareGl = drawnInSoftware();
    if (!report.startup.started) mark('started');
    return lantern._lanternStill(n);
  }

  // The render scale of a live run: the one whose 4:3 picture fills the screen (or the window), in
  // device pixels; 1 on a software renderer, as the desktop show does, the picture then stretched.
  function liveScale() {
    const ratio = window.devicePixelRatio || 1;
    const full = !!document.fullscreenElement;
    const w = (full ? screen.width : stage.clientWidth) * ratio;
    const h = (full ? screen.height : stage.clientHeight) * ratio;
    let scale = w * 3 >= h * 4 ? h / 768 : w / 1024;
    if (softwareGl || !(scale > 0)) scale = 1;
    return { scale, samples: scale >= 1.5 ? 4 : 0 };
  }

  function leaveFullscreen() {
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  }

  // The title's first frame under the start (or replay) button.
  function showTitle(label) {
    drawStill(0, 60);
    if (report.state === 'failed') return;
    playButton.textContent = label;
    overlay.classList.remove('hidden');
    if (sound.buffer) {
      playButton.disabled = false;
      playButton.focus();
    }
  }

  // The soundtrack, fetched and decoded while the title waits. An offline context decodes it: the
  // page's own audio context starts with the click.
  async function loadSound() {
    const response = await fetch('paperlantern.opus');
    if (!response.ok) throw new Error('the server answered ' + response.status);
    const total = Number(response.headers.get('Content-Length')) || 0;
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      if (total) setStatus('loading the music, ' + Math.floor((100 * received) / total) + ' %');
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    setStatus('preparing the music');
    sound.buffer = await new OfflineAudioContext(2, 1, 48000).decodeAudioData(bytes.buffer);
  }

  // What the show asks of the page (web/platform_page.cpp, web/music_page.cpp).
  const hooks = {
    takeEscape() { const e = escaped; escaped = false; return e; },
    takeClick() { const c = clicked; clicked = false; return c; },
    startSound() {
      if (!sound.buffer || !sound.context) return false;
      const source = sound.context.createBufferSource();
      source.buffer = sound.buffer;
      source.connect(sound.context.destination);
      sound.startedAt = sound.context.currentTime;
      source.start(sound.startedAt);
      sound.source = source;
      return true;
    },
    stopSound() {
      if (!sound.source) return;
      sound.source.stop();
      sound.source.disconnect();
      sound.source = null;
    },
    // Seconds of the soundtrack heard: the context's clock less what is still on its way to the
    // speakers, since the start; -1 before the first sound is heard.
    heardSeconds() {
      if (!sound.source) return -1;
      const c = sound.context;
      const heard = c.currentTime - (c.outputLatency || 0) - (c.baseLatency || 0) - sound.startedAt;
      return heard >= 0 ? heard : -1;
    },
  };

  function step() {
    if (!running) return;
    const at = performance.now();
    const heardBefore = hooks.heardSeconds();
    const going = lantern._lanternStep();
    report.frames++;
    if (report.log.length < logLimit)
      report.log.push({
        at, cost: performance.now() - at, heardBefore, heard: hooks.heardSeconds(), order: lantern._lanternOrder(),
        row: lantern._lanternRow(), heardAfter: hooks.heardSeconds(), showTime: lantern._lanternShowTime(),
      });
    if (going) requestAnimationFrame(step);
    else finish();
  }

  function finish() {
    running = false;
    lantern._lanternStop();
    leaveFullscreen();
    report.state = 'ended';
    showTitle('replay');
  }

  async function begin() {
    if (running || playButton.disabled) return;
    playButton.disabled = true;
    // Inside the gesture: the audio context may sound from here on.
    if (!sound.context) sound.context = new AudioContext();
    const resumed = sound.context.resume();
    overlay.classList.add('hidden');
    if (stage.requestFullscreen) {
      try {
        await stage.requestFullscreen({ navigationUI: 'hide' });
      } catch (e) {
        // no fullscreen here (a frame that does not allow it): the show plays in the page
      }
    }
    await resumed.catch(() => {});
    newCanvas();
    const { scale, samples } = liveScale();
    const why = startShow(true, scale, samples, 60);
    if (why) {
      fail(why === 'Error initializing output device.' ? 'The page cannot play sound here.' : 'paper lantern cannot play here: ' + why + '.');
      return;
    }
    const note = lantern._lanternNote();
    report.note = note ? lantern.UTF8ToString(note) : null;
    if (report.note) console.info('paper lantern: ' + report.note);
    console.log('jojojo!');
    escaped = clicked = false;
    report.frames = 0;
    report.log = [];
    report.state = 'playing';
    running = true;
    requestAnimationFrame(step);
  }

  overlay.addEventListener('click', begin);
  document.addEventListener('keydown', (e) => {
    if (running && e.key === 'Escape') escaped = true;
  });
  document.addEventListener('mousedown', () => {
    if (running) clicked = true;
  });
  document.addEventListener('fullscreenchange', () => {
    if (running && !document.fullscreenElement) escaped = true;  // the browser's Escape leaves fullscreen first
    fitCanvas();
  });

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('cannot load ' + src));
      document.head.appendChild(s);
    });
  }

  async function main() {
    if (location.protocol === 'file:') {
      fail('paper lantern loads its WebAssembly and its music from the server it comes from, which a page opened as a file does not have. Serve its folder with any web server (python3 -m http.server in the folder, then http://127.0.0.1:8000/).');
      return;
    }
    if (typeof WebAssembly !== 'object') {
      fail('paper lantern runs as WebAssembly, which this browser does not offer. A current Firefox, Chrome, Edge or Safari plays it.');
      return;
    }
    const params = new URLSearchParams(location.search);
    const still = params.get('t');
    const fps = Number(params.get('fps') || 60);
    const scale = Number(params.get('scale') || 1);
    if (still !== null && (frameAt(still, 60) === null || !(Number.isInteger(fps) && fps >= 1 && fps <= 240) ||
                           !(scale >= 0.25 && scale <= 4))) {
      fail('?t= takes the seconds into the show, such as ?t=42.5 (and &fps= a whole number of frames a second, 1 to 240; &scale= the render scale, 0.25 to 4).');
      return;
    }
    try {
      await loadScript('paperlantern.js');
      mark('loader');
      lantern = await createLantern({ page: hooks });
      mark('module');
    } catch (e) {
      fail('paper lantern could not start: ' + (e && e.message ? e.message : e) + '.');
      return;
    }
    if (still !== null) {
      const at = performance.now();
      const drawn = drawStill(frameAt(still, fps), fps, scale);
      if (drawn < 0) return;
      report.still = { frame: drawn, fps, ms: performance.now() - at };
      report.state = 'still';
      return;
    }
    showTitle('click to start');
    mark('drawn');
    requestAnimationFrame(() => { report.firstFrameMs = performance.now(); });
    setStatus('loading the music');
    try {
      await loadSound();
    } catch (e) {
      fail('The music could not be loaded (' + (e && e.message ? e.message : e) + '). Reload the page to try again.');
      return;
    }
    setStatus('');
    report.state = 'ready';
    playButton.disabled = false;
    playButton.focus();
  }

  main();
})();
