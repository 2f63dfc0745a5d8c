// Run ahead of the page's own script in the test copy of the page. Its settings come from
// the query string:
//   seed=S       the calendar time reads S seconds, so the program seeds its grid with S
//   early=K      the canvas is captured right after the K-th flip ("early")
//   quiet=MS     flips have stopped once none came for MS milliseconds (default 1000)
//   nocanvas     the canvas gives no 2D context
//   timers       the real length of every 1 ms timer is measured
// Once the flips have stopped it captures the canvas ("final"), sends keys and clicks,
// captures it again ("later"), then lets the page go (pagehide). Every capture is posted
// to /report/NAME as RGBA, and all it found to /report/done as name=value lines.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var pollMs = 50;
  var quietMs = Number(params.get('quiet') || 1000);
  var earlyFlip = Number(params.get('early') || 0);
  var info = { flips: 0, width: 0, height: 0 };
  var sent = [];
  var lastFlip = null;
  var runningSince = null;

  if (params.has('seed')) {
    var pinned = Number(params.get('seed')) * 1000;
    Date.now = function () { return pinned; };
  }
  if (params.has('nocanvas')) {
    HTMLCanvasElement.prototype.getContext = function () { return null; };
  }

  var timerMs = [];
  var schedule = window.setTimeout;
  if (params.has('timers')) {
    window.setTimeout = function (callback, delay) {
      if (delay !== 1) return schedule.apply(window, arguments);
      var armed = performance.now();
      return schedule(function () {
        timerMs.push(performance.now() - armed);
        callback();
      }, delay);
    };
  }

  function later(ms) {
    return new Promise(function (resolve) { schedule(resolve, ms); });
  }

  function post(name, body) {
    sent.push(fetch('/report/' + name, { method: 'POST', body: body }));
  }

  // The page's visible canvas, as it is now.
  function capture(name) {
    var canvas = document.querySelector('canvas');
    info.width = canvas.width;
    info.height = canvas.height;
    post(name, canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  }

  var put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    put.apply(this, arguments);
    lastFlip = performance.now();
    info.flips += 1;
    if (info.flips === 1) info.firstFlipAt = Math.round(lastFlip);
    info.lastFlipAt = Math.round(lastFlip);
    if (info.flips === earlyFlip) capture('early');
  };

  function state() {
    return document.body.dataset.state;
  }

  function sendInput() {
    var canvas = document.querySelector('canvas');
    ['Escape', 'q', ' ', 'Enter'].forEach(function (key) {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: key, bubbles: true }));
      window.dispatchEvent(new KeyboardEvent('keyup', { key: key, bubbles: true }));
    });
    ['mousedown', 'mouseup', 'click'].forEach(function (type) {
      canvas.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX: 400, clientY: 300 }));
    });
  }

  function median(values) {
    var sorted = values.slice().sort(function (a, b) { return a - b; });
    return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
  }

  async function watch() {
    for (;;) {
      await later(pollMs);
      var now = performance.now();
      if (state() !== 'running' && state() !== 'loading') break;
      if (state() !== 'running') continue;
      if (runningSince === null) runningSince = now;
      if (now - (lastFlip === null ? runningSince : lastFlip) >= quietMs) break;
    }
    info.stateWhenQuiet = state();
    if (state() === 'running') {
      info.flipsWhenQuiet = info.flips;
      capture('final');
      sendInput();
      await later(quietMs);
      info.stateAfterInput = state();
      info.flipsAfterInput = info.flips;
      capture('later');
      window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }));
      await later(quietMs);
      info.stateAfterLeaving = state();
    }
    info.text = document.body.innerText;
    info.isolated = window.crossOriginIsolated ? 1 : 0;
    if (timerMs.length) {
      info.timers = timerMs.length;
      info.timerMedianUs = Math.round(1000 * median(timerMs));
      info.timerMinUs = Math.round(1000 * Math.min.apply(null, timerMs));
    }
    await Promise.all(sent);
    var lines = Object.keys(info).map(function (key) {
      return key + '=' + encodeURIComponent(String(info[key]));
    });
    await fetch('/report/done', { method: 'POST', body: lines.join('\n') + '\n' });
  }

  watch();
})();
