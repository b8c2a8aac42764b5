// The page's frame time in headless Chromium (SwiftShader's software WebGL 2): Level5 at 844x390
// (a phone in landscape, device pixel ratio 1) at the low (0) and high (5) quality presets. After
// a warm-up, the game's own frame figures (sb_frame_stats) are read over a measured stretch: the
// time between frames (what the page shows) and the time spent inside them (the game's work on
// the main thread; the drawing itself runs in Chromium's GPU process). Compare with the desktop's
// Level5Frame benchmark (docs/perf.md).
//
//   node tests/web/bench.mjs [--www build-web/www] [--seconds 10]
import path from 'node:path';

import {
  findChromium, findWebBuild, launch, loadPlaywright, loopbackOnly, option, query, repo, serve, waitForScene,
} from './harness.mjs';

const www = findWebBuild(path.resolve(option('--www', path.join(repo, 'build-web', 'www'))));
const seconds = Number(option('--seconds', '10'));
const playwright = await loadPlaywright();
const { server, url } = await serve(www);
// Frames come at the compositor's pace (at most the display's 60 Hz; software WebGL is far slower).
// Lifting the cap (--disable-frame-rate-limit) only lets the game queue work faster than the GPU
// process draws it, and the main thread then stalls for seconds at a time.
const browser = await launch(playwright, findChromium());
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const rows = [];
try {
  for (const quality of [0, 5]) {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await loopbackOnly(context);
    const page = await context.newPage();
    await page.goto(`${url}?scene=Level5&quality=${quality}`);
    const s = await waitForScene(page, 'Level5');
    if (s.quality !== quality) throw new Error(`the page runs quality ${s.quality}, not ${quality}`);
    await sleep(3000);  // programs built, targets made
    await query(page, 'sb_frame_stats', 1);
    await sleep(seconds * 1000);
    const f = await query(page, 'sb_frame_stats', 1);
    rows.push({ quality, ...f });
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log('quality | frames | frame time (between frames) | longest | work inside a frame');
for (const r of rows)
  console.log(`${r.quality} | ${r.frames} | ${r.intervalMs.toFixed(1)} ms | ${r.maxIntervalMs.toFixed(1)} ms | ${r.workMs.toFixed(1)} ms`);
if (rows.length === 2) console.log(`high : low frame time = ${(rows[1].intervalMs / rows[0].intervalMs).toFixed(2)}`);
