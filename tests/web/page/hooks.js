// Run ahead of the page's own script in the test copy of the page. Its settings come from
// the query string:
//   seed=S       the calendar time reads S seconds, so the program seeds its grid with S
//   early=K      the canvas is captured right after the K-th flip ("early")
//   quiet=MS     flips have stopped once none came for MS milliseconds (default 1000)
//   nocanvas     the canvas gives no 2D context
//   timers       the real length of every 1 ms timer is measured
//   newrun=N     once the flips have stopped, the calendar time moves on by N seconds and
//                New run is pressed; when N is 0 the time moves on by a second only after
//                a wait. The page that the press reloads reads the time where it was left
//                and runs on as below, its findings with those of the run before
//                ("newRun.NAME").
//   report=URL   the server the reports go to; by default the page's own
// Once the flips have stopped it notes how the page is laid out, captures the canvas
// ("final"), sends keys and clicks, captures it again ("later"), then lets the page go
// (pagehide). Every capture is posted to URL/report/NAME as RGBA, and all it found, the
// query it was given included, to URL/report/done as name=value lines.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var pollMs = 50;
  var msPerSecond = 1000;
  var quietMs = Number(params.get('quiet') || 1000);
  var earlyFlip = Number(params.get('early') || 0);
  var reportTo = params.get('report') || '';
  var info = { flips: 0, width: 0, height: 0 };
  var sent = [];
  var lastFlip = null;
  var runningSince = null;

  // What the run before a reload by New run saw, kept across the reload.
  var newRunKey = 'flood-test-new-run';
  var beforeReload = JSON.parse(sessionStorage.getItem(newRunKey) || 'null');
  sessionStorage.removeItem(newRunKey);

  var pinned = null;
  if (params.has('seed')) {
    pinned = beforeReload ? beforeReload.clockMs : Number(params.get('seed')) * msPerSecond;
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
    sent.push(fetch(reportTo + '/report/' + name, { method: 'POST', body: body }));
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

  // How wide the page is against its viewport, what sticks out of it, how the canvas is
  // shown and named (computedRole and computedName where the browser has them; elsewhere
  // the harness asks the browser), and the legend: each swatch's colour and the word that
  // names it ("rgb(255, 0, 0) Red;...").
  function noteLayout() {
    var root = document.documentElement;
    var viewport = root.clientWidth;
    var beyond = Array.prototype.filter.call(document.body.querySelectorAll('*'), function (element) {
      var box = element.getBoundingClientRect();
      return box.width > 0 && (box.left < 0 || box.right > viewport);
    });
    var canvas = document.querySelector('canvas');
    var shown = canvas.getBoundingClientRect();
    info.viewportWidth = viewport;
    info.scrollWidth = root.scrollWidth;
    info.beyondViewport = beyond.length;
    info.firstBeyond = beyond.length ? beyond[0].outerHTML.slice(0, 80) : '';
    info.canvasShownWidth = Math.round(shown.width);
    info.canvasShownHeight = Math.round(shown.height);
    info.canvasRendering = getComputedStyle(canvas).imageRendering;
    info.canvasRole = canvas.computedRole || '';
    info.canvasName = canvas.computedName || '';
    info.title = document.title;
    info.legend = Array.prototype.map.call(document.querySelectorAll('.legend li'), function (item) {
      var swatch = item.querySelector('.swatch');
      var word = item.textContent.trim().split(/[^A-Za-z]/)[0];
      return (swatch ? getComputedStyle(swatch).backgroundColor : 'none') + ' ' + word;
    }).join(';');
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

  // The press of New run, the calendar time `seconds` on. What is kept for the page after
  // the reload holds the time that page reads; a reload before the time moves on leaves
  // it reading the run's own second. A page that may start a new run reloads at once,
  // well within half a second; one that must wait looks at the time again within a
  // second of its moving on.
  async function pressNewRun(seconds) {
    var button = document.getElementById('new-run');
    var seen = { enabledWhenQuiet: button && !button.disabled ? 1 : 0 };
    pinned += seconds * msPerSecond;
    seen.clockMs = pinned;
    sessionStorage.setItem(newRunKey, JSON.stringify(seen));
    if (button) button.click();
    if (seconds === 0) {
      await later(quietMs);
      seen.waitedInTheRunsSecond = 1;
      seen.clockMs = pinned + msPerSecond;
      sessionStorage.setItem(newRunKey, JSON.stringify(seen));
      pinned = seen.clockMs;
      await later(msPerSecond + quietMs);
    } else {
      await later(msPerSecond / 2);
    }
    sessionStorage.removeItem(newRunKey);
    info.newRunStayed = 1;  // still here: New run did not reload the page in time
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
    if (state() === 'running' && params.has('newrun') && !beforeReload) {
      await pressNewRun(Number(params.get('newrun')));
    } else if (state() === 'running') {
      info.flipsWhenQuiet = info.flips;
      noteLayout();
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
    if (beforeReload) {
      Object.keys(beforeReload).forEach(function (key) { info['newRun.' + key] = beforeReload[key]; });
      info.navigation = performance.getEntriesByType('navigation')[0].type;
    }
    info.text = document.body.innerText;
    info.query = location.search.slice(1);
    if (timerMs.length) {
      info.timers = timerMs.length;
      info.timerMedianUs = Math.round(1000 * median(timerMs));
      info.timerMinUs = Math.round(1000 * Math.min.apply(null, timerMs));
    }
    await Promise.all(sent);
    var lines = Object.keys(info).map(function (key) {
      return key + '=' + encodeURIComponent(String(info[key]));
    });
    await fetch(reportTo + '/report/done', { method: 'POST', body: lines.join('\n') + '\n' });
  }

  watch();
})();
