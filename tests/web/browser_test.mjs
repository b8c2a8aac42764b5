// The web build played by touch in headless Chromium (a phone-sized landscape page, 844x390, on
// SwiftShader's software WebGL 2): the menu's "Level 0" button is tapped, the move stick held
// forward for two seconds, a drag on the right half turns the view, JUMP is tapped; the game's
// own queries (the page's --print) must show the player ran forward, turned and jumped. Also: the
// loading bar filled, Web Audio starts on the first touch, the page is not blank, a stored
// preference outlives a reload (IndexedDB), and keyboard, mouse and a gamepad play too.
//
//   node tests/web/browser_test.mjs [--www build-web/www] [--shot FILE.png]
//
// Exit status 0 passed, 1 failed, 77 skipped (no Chromium, playwright-core or web build, or
// SB_WEB=0; the reason is printed).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  SKIP, Skip, findChromium, findWebBuild, launch, loadPlaywright, loopbackOnly, option, query, repo, serve,
  waitFor, waitForScene,
} from './harness.mjs';

const failures = [];
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let www;  // the web build's folder

// Touches on the canvas, in CSS pixels. Each list holds {id, x, y}; `touches` are the fingers
// down after the event, `changed` the ones it is about.
async function touch(page, type, touches, changed) {
  await page.evaluate(({ type, touches, changed }) => {
    const canvas = document.getElementById('canvas');
    const make = (t) => new Touch({
      identifier: t.id, target: canvas, clientX: t.x, clientY: t.y, pageX: t.x, pageY: t.y, screenX: t.x,
      screenY: t.y, radiusX: 8, radiusY: 8, force: 1,
    });
    canvas.dispatchEvent(new TouchEvent(type, {
      touches: touches.map(make), targetTouches: touches.map(make), changedTouches: changed.map(make),
      bubbles: true, cancelable: true,
    }));
  }, { type, touches, changed });
}

// Drawable pixels (what the game's queries use) to CSS pixels of the page.
async function toCss(page) {
  const k = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { sx: r.width / c.width, sy: r.height / c.height, left: r.left, top: r.top };
  });
  return (x, y) => ({ x: k.left + x * k.sx, y: k.top + y * k.sy });
}

async function waitFrames(page, n) {
  const first = (await query(page, 'sb_frame_stats', 0)).frames;
  await waitFor(`${n} frames`, 20000, async () => (await query(page, 'sb_frame_stats', 0)).frames >= first + n);
}

function yawDelta(from, to) {
  let d = to - from;
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

// Pixel statistics of a PNG, decoded by the browser itself (a blank page has one colour).
async function pictureStats(browser, png) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = `data:image/png;base64,${b64}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const colours = new Set();
      let sum = 0, sum2 = 0;
      for (let i = 0; i < px.length; i += 4) {
        const l = 0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2];
        sum += l;
        sum2 += l * l;
        if (colours.size < 5000) colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      }
      const n = px.length / 4;
      return { width: c.width, height: c.height, colours: colours.size, lumaStdDev: Math.sqrt(sum2 / n - (sum / n) ** 2) };
    }, png.toString('base64'));
  } finally {
    await page.close();
  }
}

// Keyboard, mouse and a gamepad on a desktop-like page that opens Level0 from its address
// (?scene=Level0). The pad is a stand-in for the browser's Gamepad API with the standard
// mapping; like a real one, its sticks report a little noise at rest.
async function keyboardMouseAndPad(browser, url) {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 1 });
  await loopbackOnly(context);
  await context.addInitScript(() => {
    const pad = {
      id: 'Stand-in pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
      axes: [0.01, 0.01, 0.01, 0.01], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    };
    window.standInPad = pad;
    navigator.getGamepads = () => [pad, null, null, null];
  });
  const page = await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  try {
    await page.goto(`${url}?scene=Level0`);
    await waitForScene(page, 'Level0');
    await sleep(1000);
    check(logs.some((l) => l.includes('Gamepad connected')), 'the gamepad is connected', logs.filter((l) => /Gamepad/.test(l)).join(' | '));
    const where = async () => ({ p: (await query(page, 'sb_query', 'Player')).position, yaw: (await query(page, 'sb_query', 'CameraRig')).rotation[1] });
    const pad = (change) => page.evaluate((c) => {
      Object.assign(window.standInPad.axes, c);
      window.standInPad.timestamp++;
    }, change);

    let before = await where();
    await page.keyboard.down('KeyW');
    await sleep(1000);
    await page.keyboard.up('KeyW');
    await sleep(300);
    let after = await where();
    check(after.p[2] - before.p[2] > 2, 'W runs forward', `${(after.p[2] - before.p[2]).toFixed(2)} m`);

    before = after;
    await page.mouse.move(300, 200);
    for (let i = 1; i <= 10; ++i) {
      await page.mouse.move(300 + i * 20, 200);
      await sleep(40);
    }
    await sleep(300);
    after = await where();
    check(yawDelta(before.yaw, after.yaw) > 5, 'moving the mouse right turns the view right', `${yawDelta(before.yaw, after.yaw).toFixed(1)} degrees`);

    // A resting stick's noise: SDL takes an axis's first reported change as its centre.
    await pad({ 0: 0.02, 1: 0.02, 2: 0.02, 3: 0.02 });
    await sleep(300);
    before = await where();
    await pad({ 1: -1 });  // left stick up
    await sleep(1000);
    await pad({ 1: 0.01, 2: 1 });  // let go; right stick right
    await sleep(500);
    await pad({ 2: 0.01 });
    await sleep(300);
    after = await where();
    const moved = Math.hypot(after.p[0] - before.p[0], after.p[2] - before.p[2]);
    check(moved > 2, 'the gamepad\'s left stick runs', `${moved.toFixed(2)} m`);
    check(yawDelta(before.yaw, after.yaw) > 5, 'the gamepad\'s right stick turns the view', `${yawDelta(before.yaw, after.yaw).toFixed(1)} degrees`);
  } finally {
    await context.close();
  }
}

// A browser without WebGL 2: the page says so, in words a phone player can act on, before it
// downloads the game (no request for the script's WebAssembly or data).
async function withoutWebGL2(playwright, executablePath, url) {
  const plain = await launch(playwright, executablePath, ['--disable-webgl', '--disable-webgl2']);
  try {
    const page = await plain.newPage();
    const asked = [];
    page.on('request', (r) => asked.push(new URL(r.url()).pathname));
    await page.goto(url);
    await sleep(1500);
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    check(/needs WebGL 2/.test(status) && /Chrome|Firefox|Safari/.test(status),
          'without WebGL 2 the page says which browsers work', status);
    const heavy = asked.filter((p) => /\.(wasm|data|js)$/.test(p));
    check(heavy.length === 0, 'without WebGL 2 nothing of the game is downloaded', heavy.join(', ') || 'none');
  } finally {
    await plain.close();
  }
}

// The download on a phone's line (9 Mbit/s down, 60 ms latency, emulated): what reaches the
// browser before the menu plays (bytes on the wire, compressed) is at most 5 MB, the big files come
// compressed, and the music the menu does not play is fetched only after the game's own files
// and lands in the data folder.
async function downloadOnAPhoneLine(browser, url) {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await loopbackOnly(context);
  const page = await context.newPage();
  try {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 60, downloadThroughput: (9e6 / 8), uploadThroughput: (2e6 / 8),
    });
    const requests = new Map();
    cdp.on('Network.requestWillBeSent', (e) => requests.set(e.requestId, { path: new URL(e.request.url).pathname, asked: e.timestamp }));
    cdp.on('Network.responseReceived', (e) => {
      const r = requests.get(e.requestId);
      if (r) r.encoding = Object.entries(e.response.headers).find(([k]) => k.toLowerCase() === 'content-encoding')?.[1] || '';
    });
    cdp.on('Network.loadingFinished', (e) => {
      const r = requests.get(e.requestId);
      if (r) Object.assign(r, { bytes: e.encodedDataLength, finished: e.timestamp });
    });
    const started = Date.now();
    await page.goto(url);
    await waitForScene(page, 'Menu', 120000);
    const seconds = (Date.now() - started) / 1000;
    const late = await page.evaluate(() => window.sbBuild.late.map((f) => `/${f.url}`));
    await waitFor('the music the menu does not play', 60000, () => page.evaluate(() => Module.sbLateFilesDone));
    const all = [...requests.values()];
    const first = all.filter((r) => !late.includes(r.path));
    const weight = first.reduce((n, r) => n + (r.bytes || 0), 0);
    console.log(`on a 9 Mbit/s line with 60 ms latency the menu runs after ${seconds.toFixed(1)} s, ` +
                `${(weight / 1e6).toFixed(2)} MB on the wire before it`);
    check(weight <= 5e6, 'at most 5 MB are downloaded before the menu plays', `${(weight / 1e6).toFixed(2)} MB: ` +
          first.map((r) => `${r.path} ${((r.bytes || 0) / 1e3).toFixed(0)} kB ${r.encoding}`).join(', '));
    const big = first.filter((r) => /\.(wasm|data|js)$/.test(r.path));
    check(big.length >= 3 && big.every((r) => /^(br|gzip)$/.test(r.encoding)), 'the WebAssembly, the script and the data come compressed',
          big.map((r) => `${r.path}: ${r.encoding || 'none'}`).join(', '));
    const data = first.find((r) => r.path.endsWith('/index.data'));
    const lateRequests = all.filter((r) => late.includes(r.path));
    check(late.length > 0 && lateRequests.length === late.length && data && lateRequests.every((r) => r.asked >= data.finished),
          'the other music is fetched after the game\'s files', lateRequests.map((r) => r.path).join(', '));
    const there = await page.evaluate(() => window.sbBuild.late.map((f) => FS.analyzePath(`/data/${f.path}`).exists));
    check(there.length > 0 && there.every(Boolean), 'the fetched music is in the data folder', JSON.stringify(there));
  } finally {
    await context.close();
  }
}

// Installable and offline: the page names its manifest; after a first visit the service worker
// holds the build's files, so that a second visit with no network starts the game from the cache
// and plays a level; a new build's worker replaces the old cache. On a copy of the build, so that
// the new build can be stood in by a changed version.
async function offlineSecondVisit(browser) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'sb-web-offline-'));
  fs.cpSync(www, copy, { recursive: true });
  const { server, url } = await serve(copy);
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await loopbackOnly(context);
  try {
    const page = await context.newPage();
    await page.goto(url);
    await waitForScene(page, 'Menu');
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return link ? (await fetch(link.href)).json() : null;
    });
    check(!!manifest && manifest.display === 'fullscreen' && /landscape/.test(manifest.orientation) &&
          manifest.icons.some((i) => i.sizes === '512x512'), 'the page names an install manifest (fullscreen, landscape, icons)',
          JSON.stringify(manifest));
    const cached = await waitFor('the service worker to take the page', 60000, () => page.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      if (!reg.active || !navigator.serviceWorker.controller) return false;
      return caches.keys();
    }));
    const version = await page.evaluate(() => window.sbBuild.version);
    check(cached.length === 1 && cached[0] === `swiftblade-${version}`, 'the service worker caches the build by its version', cached.join(', '));

    await context.setOffline(true);
    const fromWorker = [];
    page.on('response', (r) => { if (r.fromServiceWorker()) fromWorker.push(new URL(r.url()).pathname); });
    await page.goto(`${url}?scene=Level0`);
    const offline = await waitForScene(page, 'Level0', 60000).then(() => true, () => false);
    check(offline, 'a second visit with no network starts the game');
    if (offline) {
      const before = await query(page, 'sb_frame_stats', 0);
      await sleep(1000);
      const after = await query(page, 'sb_frame_stats', 0);
      check(after.frames > before.frames, 'the level plays offline', `${after.frames - before.frames} frames in 1 s`);
    }
    check(['/index.wasm', '/index.data', '/index.js'].every((p) => fromWorker.includes(p)), 'the offline visit is served by the service worker',
          fromWorker.join(', '));

    // A new build: another version in the worker. It fills its own cache and the old one goes.
    await context.setOffline(false);
    const sw = path.join(copy, 'sw.js');
    fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/const VERSION = "[^"]*"/, 'const VERSION = "next-build"'));
    for (const s of ['.gz', '.br']) fs.rmSync(sw + s, { force: true });
    await page.goto(url);
    const after = await waitFor('the new build\'s cache to replace the old', 60000, () => page.evaluate(async () => {
      (await navigator.serviceWorker.getRegistration())?.update();
      const keys = await caches.keys();
      return keys.length === 1 && keys[0] === 'swiftblade-next-build' ? keys : false;
    })).catch((e) => [e.message]);
    check(after.length === 1 && after[0] === 'swiftblade-next-build', 'a new build replaces the old cache', after.join(', '));
  } finally {
    await context.close();
    server.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

// The settings screen at a small tablet's and the smallest phone's size: every control of every
// page comes into the screen, scrolling with a finger on the page's background where the rows do
// not fit, and the last row's control then works by a tap.
async function settingsReachable(browser, url, width, height) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  await loopbackOnly(context);
  const page = await context.newPage();
  const where = `at ${width}x${height}`;
  try {
    await page.goto(url);
    await waitForScene(page, 'Menu');
    await waitFrames(page, 3);
    const targets = async () => (await query(page, 'sb_ui_targets')).widgets;
    const tapWidget = async (w) => {
      const [x, y, ww, hh] = w.rect;
      const at = (await toCss(page))(x + ww / 2, y + hh / 2);
      await page.touchscreen.tap(at.x, at.y);
      await waitFrames(page, 2);
    };
    const settings = (await targets()).find((w) => w.text === 'Settings');
    if (!settings) {
      check(false, `the menu has a Settings button ${where}`);
      return;
    }
    await tapWidget(settings);
    const inside = (r, screen) => r[0] >= -0.5 && r[1] >= -0.5 && r[0] + r[2] <= screen[0] + 0.5 && r[1] + r[3] <= screen[1] + 0.5;
    for (const tab of ['Game', 'Controls', 'Touch']) {
      const tabButton = (await targets()).find((w) => w.path.endsWith(`Settings Screen/${tab} Tab`));
      if (!tabButton) {
        check(false, `the settings screen has a ${tab} tab ${where}`);
        continue;
      }
      await tapWidget(tabButton);
      const prefix = `Settings Screen/${tab}/`;
      const all = new Set(), seen = new Map();
      for (let drag = 0; drag < 12; ++drag) {
        const t = await query(page, 'sb_ui_targets');
        for (const w of t.widgets.filter((v) => v.path.includes(prefix))) {
          all.add(w.path);
          if (inside(w.rect, t.screen)) seen.set(w.path, w);
        }
        if (seen.size === all.size) break;
        // A finger on the page's left margin, moved up half the screen.
        const from = { x: 4, y: height * 0.8 };
        await touch(page, 'touchstart', [{ id: 9, ...from }], [{ id: 9, ...from }]);
        for (let i = 1; i <= 5; ++i) {
          const at = { x: 4, y: from.y - (height * 0.5 * i) / 5 };
          await touch(page, 'touchmove', [{ id: 9, ...at }], [{ id: 9, ...at }]);
        }
        await touch(page, 'touchend', [], [{ id: 9, x: 4, y: from.y - height * 0.5 }]);
        await waitFrames(page, 2);
      }
      const missing = [...all].filter((p) => !seen.has(p));
      check(all.size > 0 && missing.length === 0, `every control of the settings' ${tab} page can be reached ${where}`,
            missing.length ? `never on screen: ${missing.join(', ')}` : `${all.size} controls`);
      if (tab === 'Game') {
        // The last row (Resolution), reached: a tap changes it.
        const choice = () => targets().then((ws) => ws.find((w) => w.path.endsWith('Game/Resolution/Choice')));
        const before = await choice();
        if (before && inside(before.rect, (await query(page, 'sb_ui_targets')).screen)) {
          const label = () => query(page, 'sb_query', `Canvas/Settings Screen/Game/Resolution/Choice/Label`).then((q) => q.text);
          const was = await label();
          await tapWidget(before);
          const now = await label();
          check(was !== now && /fps|Full/.test(now), `the Resolution setting works by a tap ${where}`, `${was} -> ${now}`);
        } else {
          check(false, `the Resolution row is on screen after scrolling ${where}`);
        }
      }
    }
  } finally {
    await context.close();
  }
}

async function run() {
  if (process.env.SB_WEB === '0') throw new Skip('the web lane is switched off (SB_WEB=0)');
  www = findWebBuild(path.resolve(option('--www', path.join(repo, 'build-web', 'www'))));
  const shot = path.resolve(option('--shot', path.join(path.dirname(www), 'browser-test.png')));
  const executablePath = findChromium();
  const playwright = await loadPlaywright();
  const { server, url } = await serve(www);
  const browser = await launch(playwright, executablePath);
  try {
    const context = await browser.newContext({
      viewport: { width: 844, height: 390 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true,
    });
    await loopbackOnly(context);
    const page = await context.newPage();
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    page.on('pageerror', (e) => logs.push(`page error: ${e.message}`));
    const started = Date.now();
    await page.goto(url);
    await waitForScene(page, 'Menu');
    console.log(`page loaded and the menu runs after ${((Date.now() - started) / 1000).toFixed(1)} s`);

    const gl = await page.evaluate(() => {
      const c = document.createElement('canvas').getContext('webgl2');
      return c ? c.getParameter(c.VERSION) : null;
    });
    check(!!gl, 'the browser offers WebGL 2', gl || 'none');
    check(logs.some((l) => /Window: emscripten, OpenGL OpenGL ES 3\.0/.test(l)), 'the game runs on an OpenGL ES 3.0 (WebGL 2) context');
    const font = await waitFor('the UI font', 15000, () => logs.some((l) => l.includes('UI font: /data/fonts/ui.ttf')))
      .catch(() => false);
    check(font, 'the bundled UI font is used', logs.filter((l) => l.includes('UI font')).join(' | '));
    const loading = await page.evaluate(() => ({
      fill: document.getElementById('bar-fill').style.width,
      hidden: document.getElementById('loading').classList.contains('hidden'),
    }));
    check(loading.fill === '100%' && loading.hidden, 'the loading bar filled and went away', JSON.stringify(loading));
    // Headless Chromium lets Web Audio start without a gesture; a phone's browser does not. Where
    // the menu already made an audio context it is suspended here, as a phone would hold it.
    const audioBefore = await page.evaluate(async () => {
      const contexts = Object.values(AL.contexts || {}).map((c) => c.audioCtx);
      await Promise.all(contexts.map((ac) => ac.suspend()));
      return contexts.map((ac) => ac.state);
    });

    // The menu: the level list's first row ("Level 0", whatever name the level's data gives it) is
    // found by its object's name, tapped with a real (trusted) touch.
    const toPage = await toCss(page);
    const menu = await query(page, 'sb_ui_targets');
    const level0 = menu.widgets.find((w) => w.object === 'Level 0');
    check(!!level0, 'the menu has a "Level 0" row', menu.widgets.map((w) => w.object).join(' | '));
    if (!level0) return;
    const [bx, by, bw, bh] = level0.rect;
    const tapAt = toPage(bx + bw / 2, by + bh / 2);
    await page.touchscreen.tap(tapAt.x, tapAt.y);
    await waitForScene(page, 'Level0', 60000);
    await sleep(1000);  // the player lands and settles

    const audio = await page.evaluate(() => Object.values(AL.contexts || {}).map((c) => c.audioCtx.state));
    check(audio.length > 0 && audio.every((s) => s === 'running'), 'Web Audio runs after the first touch',
          `before ${JSON.stringify(audioBefore)}, after ${JSON.stringify(audio)}`);
    const playing = await page.evaluate(() => Object.values(AL.contexts || {}).some(
      (c) => c.audioCtx.currentTime > 0 && Object.values(c.sources).some((src) => src.state === 0x1012 /* AL_PLAYING */)));
    check(playing, 'the level plays sound through OpenAL on Web Audio');

    const start = await query(page, 'sb_query', 'Player');
    const rigStart = await query(page, 'sb_query', 'CameraRig');
    check(start.position !== undefined, 'the player exists', JSON.stringify(start));
    const yaw0 = rigStart.rotation[1];
    const forward = [Math.sin((yaw0 * Math.PI) / 180), Math.cos((yaw0 * Math.PI) / 180)];

    // Move stick: a finger down in the stick zone, pushed up past the stick's reach, held 2 s.
    let targets = await query(page, 'sb_ui_targets');
    const [zx, zy, zw, zh] = targets.touch.stickZone;
    const stick = toPage(zx + zw * 0.5, zy + zh * 0.6);
    await touch(page, 'touchstart', [{ id: 1, ...stick }], [{ id: 1, ...stick }]);
    await sleep(150);
    const pushed = { id: 1, x: stick.x, y: stick.y - 90 };
    await touch(page, 'touchmove', [pushed], [pushed]);
    await sleep(2000);
    const ran = await query(page, 'sb_query', 'Player');
    await touch(page, 'touchend', [], [pushed]);
    targets = await query(page, 'sb_ui_targets');
    check(targets.touch.shown, 'the on-screen controls show once touched');
    const dx = ran.position[0] - start.position[0], dz = ran.position[2] - start.position[2];
    const along = dx * forward[0] + dz * forward[1];
    check(along > 4, 'holding the stick forward for 2 s ran the player forward', `${along.toFixed(2)} m along the view`);
    await sleep(500);

    // Look: a finger dragged rightwards across the right half.
    const [lx, ly, lw, lh] = targets.touch.lookZone;
    const from = toPage(lx + lw * 0.3, ly + lh * 0.4);
    await touch(page, 'touchstart', [{ id: 2, ...from }], [{ id: 2, ...from }]);
    let at = from;
    for (let i = 1; i <= 8; ++i) {
      await sleep(60);
      at = { x: from.x + i * 20, y: from.y };
      await touch(page, 'touchmove', [{ id: 2, ...at }], [{ id: 2, ...at }]);
    }
    await sleep(300);
    await touch(page, 'touchend', [], [{ id: 2, ...at }]);
    await sleep(300);
    const rigTurned = await query(page, 'sb_query', 'CameraRig');
    const turn = yawDelta(yaw0, rigTurned.rotation[1]);
    check(turn > 10, 'a drag to the right on the right half turned the view right', `${turn.toFixed(1)} degrees`);

    // JUMP: a short tap on its button.
    const jump = targets.touch.buttons.find((b) => b.id === 'jump');
    check(!!jump && jump.shown, 'the JUMP button is on screen', JSON.stringify(jump));
    if (jump) {
      const before = await query(page, 'sb_query', 'Player');
      const j = toPage(jump.centre[0], jump.centre[1]);
      await touch(page, 'touchstart', [{ id: 3, ...j }], [{ id: 3, ...j }]);
      // The player reads Jump as held in a frame: like a real tap, the finger stays down for a
      // few frames (software rendering draws only a few a second).
      await waitFrames(page, 3);
      await touch(page, 'touchend', [], [{ id: 3, ...j }]);
      let highest = before.position[1];
      const until = Date.now() + 1500;
      while (Date.now() < until) {
        highest = Math.max(highest, (await query(page, 'sb_query', 'Player')).position[1]);
        await sleep(50);
      }
      check(highest - before.position[1] > 0.3, 'tapping JUMP made the player jump',
            `rose ${(highest - before.position[1]).toFixed(2)} m from ${JSON.stringify(before)}`);
    }

    // The safe area: the page reads env(safe-area-inset-*) from a probe element on resizes and
    // hands it to the touch controls. A notch on the left and a home bar are stood in for here.
    await page.addStyleTag({ content: '#safe-area { padding: 0 0 21px 47px !important; }' });
    await page.evaluate(() => window.dispatchEvent(new Event('resize')));
    const inset = await waitFor('the touch controls to move inside the safe area', 10000, async () => {
      const t = await query(page, 'sb_ui_targets');
      const [x, y, w, h] = t.touch.stickZone;
      return Math.abs(x - 47) < 1 && Math.abs(y + h - (t.screen[1] - 21)) < 1 ? t.touch.stickZone : false;
    }).catch((e) => e.message);
    check(Array.isArray(inset), 'the touch controls keep inside the safe area', JSON.stringify(inset));

    // The picture: written for people to look at, and checked not to be blank.
    const png = await page.screenshot({ path: shot });
    const stats = await pictureStats(browser, png);
    check(stats.colours > 50 && stats.lumaStdDev > 5, 'the screenshot is not blank',
          `${stats.width}x${stats.height}, ${stats.colours} colours, luma spread ${stats.lumaStdDev.toFixed(1)}; ${shot}`);

    // Stored preferences: written, copied to IndexedDB, read again after a reload.
    const mark = `kept-${Date.now()}`;
    const copies = await page.evaluate(() => Module.sbStorageCopies);
    await page.evaluate((v) => Module.ccall('sb_set_pref', null, ['string', 'string'], ['browserTest', v]), mark);
    // Written at the end of the next frame, then copied to IndexedDB.
    await waitFor('the preference to reach IndexedDB', 20000,
                  () => page.evaluate((n) => Module.sbStorageCopies > n && Module.sbStorageIdle(), copies));
    await page.reload();
    await waitForScene(page, 'Menu');
    const kept = await query(page, 'sb_pref', 'browserTest');
    check(kept === mark, 'a stored preference outlives a page reload', `read back "${kept}"`);

    // A save record nested far deeper than any record (once a crash at every start) is refused and
    // kept aside here too, where the page's stack is much smaller than the desktop's.
    const deep = '<PlayerSave>' + '<a>'.repeat(100000) + '</a>'.repeat(100000) + '</PlayerSave>';
    const before = await page.evaluate(() => Module.sbStorageCopies);
    await page.evaluate((v) => Module.ccall('sb_set_pref', null, ['string', 'string'], ['save', v]), deep);
    await waitFor('the deep record to reach IndexedDB', 20000,
                  () => page.evaluate((n) => Module.sbStorageCopies > n && Module.sbStorageIdle(), before));
    await page.reload();
    await waitForScene(page, 'Menu');
    const fresh = await query(page, 'sb_pref', 'save');
    check(fresh.startsWith('<?xml') && fresh.length < 20000,
          'a save record nested 100,000 deep is kept aside and a new one started in the browser', `${fresh.length} bytes`);

    // The menu's Website button opens its page in a new tab that cannot reach back into the game
    // (the request itself is refused above: nothing leaves the machine).
    await waitFrames(page, 3);  // the menu laid out and drawn
    const website = (await query(page, 'sb_ui_targets')).widgets.find((w) => w.text === 'Website');
    if (website) {
      const [wx, wy, ww, wh] = website.rect;
      const at = (await toCss(page))(wx + ww / 2, wy + wh / 2);
      const popup = context.waitForEvent('page', { timeout: 15000 });
      await page.touchscreen.tap(at.x, at.y);
      const tab = await popup.catch(() => null);
      const opener = tab ? await tab.evaluate(() => window.opener === null).catch(() => 'unknown') : 'no tab';
      check(tab !== null && opener === true, 'Website opens a new tab without a way back to the game',
            tab ? `${tab.url()}, opener cut: ${opener}` : 'no tab opened');
      if (tab) await tab.close();
    }

    await keyboardMouseAndPad(browser, url);
    await downloadOnAPhoneLine(browser, url);
    await settingsReachable(browser, url, 1024, 768);
    await settingsReachable(browser, url, 320, 568);
    await offlineSecondVisit(browser);
    await withoutWebGL2(playwright, executablePath, url);

    const errors = logs.filter((l) => /page error|\[error\]|Aborted|exception/i.test(l));
    check(errors.length === 0, 'no errors in the page', errors.slice(0, 5).join(' | '));
    if (failures.length) console.log(`page log:\n  ${logs.slice(-40).join('\n  ')}`);
  } finally {
    await browser.close();
    server.close();
  }
}

try {
  await run();
} catch (e) {
  if (e instanceof Skip) {
    console.log(`SKIPPED: ${e.message}`);
    process.exit(SKIP);
  }
  console.log(`FAIL ${e.stack || e}`);
  failures.push(String(e));
}
console.log(failures.length ? `${failures.length} check(s) failed: ${failures.join('; ')}` : 'all checks passed');
process.exit(failures.length ? 1 : 0);
