// Shared by the browser test and the browser benchmark: finds Chromium and playwright-core,
// serves the web build on loopback, and opens the page in headless Chromium with a software
// WebGL 2 device (SwiftShader through ANGLE).
import fs from 'node:fs';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..');
export const SKIP = 77;  // ctest's SKIP_RETURN_CODE for this test

export class Skip extends Error {}

export function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

// Chromium: $CHROMIUM, else chromium or chromium-browser on PATH (Debian's is /usr/bin/chromium).
export function findChromium() {
  if (process.env.CHROMIUM) {
    if (fs.existsSync(process.env.CHROMIUM)) return process.env.CHROMIUM;
    throw new Skip(`CHROMIUM=${process.env.CHROMIUM} does not exist`);
  }
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch { /* next */ }
    }
  }
  throw new Skip('no Chromium on PATH (install Debian\'s chromium, or set CHROMIUM)');
}

export async function loadPlaywright() {
  try {
    return await import(path.join(here, 'node_modules', 'playwright-core', 'index.mjs'));
  } catch {
    throw new Skip('playwright-core is not installed (run: npm ci --prefix tests/web)');
  }
}

export function findWebBuild(www) {
  if (fs.existsSync(path.join(www, 'index.html')) && fs.existsSync(path.join(www, 'index.wasm'))) return www;
  throw new Skip(`no web build in ${www} (./web --build-only installs emscripten and builds it)`);
}

// The web build's folder served on 127.0.0.1 and a free port by the game's own server
// (scripts/web/serve.py, as ./web serves it: the precompressed copies with Content-Encoding);
// resolves to {server, url}, where server.close() stops it.
export async function serve(root) {
  const child = spawn('python3', [path.join(repo, 'scripts', 'web', 'serve.py'), '--directory', root, '--port', '0'], {
    stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, SB_SERVE_QUIET: '1' },
  });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /serving (http:\/\/[^\s]+)/.exec(text);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`scripts/web/serve.py stopped (status ${code}): ${text}`)));
  });
  return { server: { close: () => child.kill() }, url };
}

// Headless Chromium with SwiftShader's WebGL 2 and no network chatter. Playwright passes
// --no-sandbox itself.
export async function launch(playwright, executablePath, extraArgs = []) {
  return playwright.chromium.launch({
    executablePath,
    headless: true,
    args: [
      '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-quic', '--disable-default-apps', ...extraArgs,
    ],
  });
}

// Nothing but the local server is reached: any other request of the context (a page the game
// opens, say) is refused before it leaves the browser.
export async function loopbackOnly(context) {
  await context.route((url) => !['127.0.0.1', 'localhost', '[::1]'].includes(url.hostname), (route) => route.abort());
}

// The game's exported queries, parsed.
export async function query(page, fn, ...args) {
  const text = await page.evaluate(({ fn, args }) => {
    const types = args.map((a) => (typeof a === 'number' ? 'number' : 'string'));
    return Module.ccall(fn, 'string', types, args);
  }, { fn, args });
  return fn === 'sb_pref' ? text : JSON.parse(text);
}

export async function waitFor(what, timeoutMs, probe) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what} (last: ${last})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Resolves once the game runs the named scene (the page loaded, main() started its loop).
export async function waitForScene(page, scene, timeoutMs = 90000) {
  return waitFor(`scene ${scene}`, timeoutMs, async () => {
    const ready = await page.evaluate(() => typeof Module !== 'undefined' && Module.calledRun === true);
    if (!ready) return false;
    const s = await query(page, 'sb_scene');
    return s.running && s.scene === scene ? s : false;
  });
}
