// The page around the game, put at the top of the generated script (emcc --pre-js): the loading
// bar, the command line from the page address, stored files in IndexedDB, audio and fullscreen on
// the first touch, the safe area, and what the page shows when the game stops.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var bar = document.getElementById('bar');
  var barFill = document.getElementById('bar-fill');
  var statusLine = document.getElementById('status');
  var safeProbe = document.getElementById('safe-area');

  function showStatus(text, failed) {
    if (!loading) return;
    loading.classList.remove('hidden');
    if (failed) loading.classList.add('failed');
    statusLine.textContent = text;
  }

  // A few settings of the page address become the game's command line; nothing else does.
  var params = new URLSearchParams(window.location.search);
  var args = [];
  var scene = params.get('scene');
  if (scene && /^[A-Za-z0-9_]{1,64}$/.test(scene)) args.push('--scene', scene);
  var quality = params.get('quality');
  if (quality && /^[0-5]$/.test(quality)) args.push('--quality', quality);
  var seed = params.get('seed');
  if (seed && /^[0-9]{1,9}$/.test(seed)) args.push('--seed', seed);
  if (params.has('touch')) args.push('--touch');
  Module.arguments = args;

  // Loading: the bar counts every file the game waits for, the WebAssembly and the data package,
  // each by its share of the whole (sizes from the build, window.sbBuild). The data package
  // reports "Downloading data... (loaded/total)"; the WebAssembly is fetched here.
  var build = window.sbBuild || {};
  var waitSizes = build.wait || {};
  var progress = {};
  function showProgress() {
    var total = 0, done = 0;
    for (var name in waitSizes) {
      total += waitSizes[name];
      done += waitSizes[name] * Math.min(1, progress[name] || 0);
    }
    if (!total) return;
    bar.classList.remove('indeterminate');
    var share = done / total;
    barFill.style.width = (share * 100).toFixed(1) + '%';
    var mb = (build.download || total) / 1048576;
    statusLine.textContent = 'Downloading… ' + Math.round(share * 100) + '% of ' + mb.toFixed(1) + ' MB';
  }
  Module.setStatus = function (text) {
    if (!text) return;
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
    if (m && +m[2] > 0) {
      if (!waitSizes['index.data']) waitSizes['index.data'] = +m[2];
      progress['index.data'] = +m[1] / +m[2];
      showProgress();
    } else if (/Downloading/.test(text)) {
      statusLine.textContent = 'Downloading…';
    }
  };
  Module.monitorRunDependencies = function (left) {
    if (left === 0 && barFill.style.width) {
      barFill.style.width = '100%';
      statusLine.textContent = 'Starting…';
    }
  };
  // The WebAssembly, read as it arrives so the bar moves, then compiled.
  if (typeof fetch === 'function' && typeof ReadableStream !== 'undefined' && waitSizes['index.wasm']) {
    Module.instantiateWasm = function (imports, done) {
      fetch('index.wasm', { credentials: 'same-origin' }).then(function (response) {
        if (!response.ok) throw new Error('index.wasm: HTTP ' + response.status);
        var reader = response.body.getReader();
        var parts = [], got = 0;
        function pump() {
          return reader.read().then(function (r) {
            if (r.done) return;
            parts.push(r.value);
            got += r.value.length;
            progress['index.wasm'] = got / waitSizes['index.wasm'];
            showProgress();
            return pump();
          });
        }
        return pump().then(function () {
          var bytes = new Uint8Array(got), at = 0;
          parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
          return WebAssembly.instantiate(bytes, imports);
        });
      }).then(function (result) {
        done(result.instance, result.module);
      }).catch(function (e) {
        showStatus('The game could not be downloaded (' + e + '). Reload the page to try again.', true);
      });
      return {};  // instantiated asynchronously
    };
  }

  // Files the game does not wait for (music the menu does not play) are fetched once the menu is
  // up, into the data folder. Until a file has come (or failed), Module.sbFileComing(path) says
  // so, and the game's file requests for it wait instead of failing.
  var coming = {};
  (build.late || []).forEach(function (f) { coming['/data/' + f.path] = f; });
  Module.sbFileComing = function (path) { return Object.prototype.hasOwnProperty.call(coming, path); };
  Module.sbLateFilesDone = false;
  function fetchLateFiles() {
    var list = Object.keys(coming);
    var next = function () {
      var path = list.shift();
      if (!path) { Module.sbLateFilesDone = true; return; }
      fetch(coming[path].url, { credentials: 'same-origin' }).then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.arrayBuffer();
      }).then(function (buffer) {
        var dir = path.substring(0, path.lastIndexOf('/'));
        try { FS.mkdirTree(dir); } catch (e) { /* there already */ }
        FS.writeFile(path, new Uint8Array(buffer));
      }).catch(function (e) {
        console.warn(coming[path].url + ' could not be fetched (' + e + '); the game goes on without it');
      }).then(function () {
        delete coming[path];
        next();
      });
    };
    next();
  }

  // Installable and offline: the service worker caches this build's files (sw.js), registered
  // once the menu is up so that it does not compete with the first download.
  function registerServiceWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('The offline cache is not available (' + e + ')');
    });
  }

  // Stored files: the preferences folder is IndexedDB's, read before the game starts.
  Module.preRun = (Module.preRun || []).concat(function () {
    FS.mkdir('/prefs');
    FS.mount(IDBFS, {}, '/prefs');
    addRunDependency('sb-stored-files');
    FS.syncfs(true, function (err) {
      if (err) console.warn('Stored preferences could not be read from IndexedDB (' + err + '); they last this visit only');
      removeRunDependency('sb-stored-files');
    });
  });
  // Called by the game after every write: one copy to IndexedDB at a time, and one more if
  // something changed while it ran, so the last write always lands.
  var syncing = false, syncAgain = false;
  Module.sbStorageCopies = 0;  // copies finished (the browser test waits on it)
  Module.sbSyncStorage = function () {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('Stored preferences could not be written to IndexedDB: ' + err);
      else Module.sbStorageCopies++;
      if (syncAgain) { syncAgain = false; Module.sbSyncStorage(); }
    });
  };
  Module.sbStorageIdle = function () { return !syncing && !syncAgain; };
  // The WebAssembly heap's size in bytes (it only grows: its peak), for the benchmarks.
  Module.sbHeapBytes = function () { return typeof HEAP8 !== 'undefined' && HEAP8 ? HEAP8.length : 0; };

  // Audio: browsers start Web Audio only from a user's touch, click or key. The OpenAL contexts
  // are resumed on each such gesture until they run, and paused while the page is hidden.
  function audioContexts() {
    var list = [];
    if (typeof AL !== 'undefined' && AL.contexts)
      for (var id in AL.contexts) if (AL.contexts[id] && AL.contexts[id].audioCtx) list.push(AL.contexts[id].audioCtx);
    return list;
  }
  function resumeAudio() {
    if (document.hidden) return;
    audioContexts().forEach(function (ac) { if (ac.state === 'suspended') ac.resume().catch(function () {}); });
  }
  ['touchend', 'mousedown', 'keydown', 'pointerup'].forEach(function (type) {
    document.addEventListener(type, resumeAudio, true);
  });
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) audioContexts().forEach(function (ac) { if (ac.state === 'running') ac.suspend(); });
    else resumeAudio();
  });

  // The first touch asks for fullscreen and a landscape lock, where the browser allows them.
  var askedFullscreen = false;
  function onFirstTouch() {
    if (askedFullscreen) return;
    askedFullscreen = true;
    document.removeEventListener('touchend', onFirstTouch, true);
    var el = document.documentElement;
    var request = el.requestFullscreen || el.webkitRequestFullscreen;
    var lock = function () {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
    };
    if (!request || document.fullscreenElement || document.webkitFullscreenElement) { lock(); return; }
    try {
      Promise.resolve(request.call(el, { navigationUI: 'hide' })).then(lock, function () {});
    } catch (e) { /* not allowed here: play in the page */ }
  }
  document.addEventListener('touchend', onFirstTouch, true);

  // The safe area as insets in the canvas's drawable pixels, for the touch controls.
  function updateSafeArea() {
    if (!Module.calledRun || !Module._sb_set_safe_area || !canvas.clientWidth) return;
    var cs = window.getComputedStyle(safeProbe);
    var k = canvas.width / canvas.clientWidth;
    Module._sb_set_safe_area(parseFloat(cs.paddingLeft) * k, parseFloat(cs.paddingTop) * k,
                             parseFloat(cs.paddingRight) * k, parseFloat(cs.paddingBottom) * k);
  }
  var safeTimer = 0;
  function safeAreaSoon() {
    clearTimeout(safeTimer);
    safeTimer = setTimeout(updateSafeArea, 150);  // after SDL has resized the drawable
  }
  window.addEventListener('resize', safeAreaSoon);
  window.addEventListener('orientationchange', safeAreaSoon);

  Module.postRun = (Module.postRun || []).concat(function () {
    updateSafeArea();
    // The loading screen goes with the game's first frame.
    window.requestAnimationFrame(function () {
      window.requestAnimationFrame(function () {
        if (!loading.classList.contains('failed')) loading.classList.add('hidden');
        updateSafeArea();
        fetchLateFiles();
        registerServiceWorker();
      });
    });
  });

  // The game stopped: Quit from the menu (status 0) or a failed start.
  Module.sbOnExit = function (status) {
    if (status === 0) showStatus('The game has ended. Reload the page to play again.', false);
    else showStatus('The game could not start (status ' + status + '); the browser console tells why.', true);
    bar.style.display = 'none';
  };
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    showStatus('The browser took the graphics away (WebGL context lost). Reload the page to play on.', true);
  }, false);
  window.addEventListener('error', function (e) {
    showStatus('The game stopped with an error: ' + (e.message || e) + '. Reload the page to try again.', true);
  });
})();
