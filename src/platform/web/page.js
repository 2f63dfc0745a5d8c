// The page's side of the platform part (web.h): the canvas that shows the surface, the
// page being left, and the pause. Linked into flood.js with --js-library.
mergeInto(LibraryManager.library, {
  $Page: {
    rgbaBytes: 4,   // RgbaBytes of web.h
    opened: 1,      // CanvasOpened, CanvasMissing and CanvasWithout2d of web.h
    missing: 0,
    without2d: -1,
    context: null,  // the canvas's 2D context
    image: null,    // the frame buffer, seen as the canvas's pixels
    quitPending: false,
    onLeave: null,
    port: null,     // posts to itself, to leave a timer's turn before the pause's timer
    wake: null,
    delayMs: 0,
  },

  PageOpenCanvas__deps: ['$Page'],
  PageOpenCanvas: function(width, height, rgba) {
    var canvas = Module['canvas'];
    if (!canvas || typeof canvas.getContext !== 'function') return Page.missing;
    var context = null;
    try {
      context = canvas.getContext('2d');
    } catch (e) {
      context = null;
    }
    if (!context) return Page.without2d;
    canvas.width = width;
    canvas.height = height;
    Page.context = context;
    // The memory never grows (no ALLOW_MEMORY_GROWTH), so this view stays valid.
    var bytes = width * height * Page.rgbaBytes;
    Page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, bytes), width, height);
    return Page.opened;
  },

  PageShowFrame__deps: ['$Page'],
  PageShowFrame: function() {
    Page.context.putImageData(Page.image, 0, 0);
  },

  PageWatchLeaving__deps: ['$Page'],
  PageWatchLeaving: function() {
    Page.onLeave = function() {
      Page.quitPending = true;
    };
    window.addEventListener('pagehide', Page.onLeave);
    window.addEventListener('beforeunload', Page.onLeave);
  },

  PageStopWatching__deps: ['$Page'],
  PageStopWatching: function() {
    window.removeEventListener('pagehide', Page.onLeave);
    window.removeEventListener('beforeunload', Page.onLeave);
    Page.onLeave = null;
  },

  PageTakeQuit__deps: ['$Page'],
  PageTakeQuit: function(take) {
    var pending = Page.quitPending;
    if (take) Page.quitPending = false;
    return pending ? 1 : 0;
  },

  // Browsers stretch a short timer to 4 ms once timers have nested a few deep, and every
  // pause resumes the program from a timer. A message to itself leaves that nesting, so
  // the pause's own timer keeps its delay: at least ms milliseconds, and little more.
  PagePause__deps: ['$Page', '$callUserCallback'],
  PagePause: function(ms) {
    Asyncify.handleSleep(function(wakeUp) {
      if (!Page.port) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() {
          var wake = Page.wake;
          setTimeout(function() {
            callUserCallback(wake);
          }, Page.delayMs);
        };
        Page.port = channel.port2;
      }
      Page.wake = wakeUp;
      Page.delayMs = ms;
      Page.port.postMessage(null);
    });
  },
});
