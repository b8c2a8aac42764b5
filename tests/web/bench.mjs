// The page's frame time in headless Chromium (SwiftShader's software WebGL 2) at 844x390 (a phone
// in landscape):
//   --what ratio    (default) Level0 at device pixel ratio 1 and 3 with the render scale's default
//                   (Auto 60 fps): the frame at ratio 3 should cost at most 1.3 times the frame at 1;
//   --what quality  Level5 at the low (0) and high (5) quality presets, at ratio 1.
// After a warm-up (programs built, targets made, the dynamic scale settled), the game's own frame
// figures (sb_frame_stats) are read over a measured stretch: the time between frames (what the
// page shows) and the time spent inside them (the game's work on the main thread; the drawing
// itself runs in Chromium's GPU process). Compare with the desktop's Level5Frame benchmark
// (docs/perf.md).
//
// --scale auto60|auto30|full sets the render scale's mode first (the stored setting; default: the
// game's default, auto60).
//
//   node tests/web/bench.mjs [--www build-web/www] [--what ratio|quality] [--scale MODE] [--seconds 10]
import path from 'node:path';

import {
  findChromium, findWebBuild, launch, loadPlaywright, loopbackOnly, option, query, repo, serve, waitForScene,
} from './harness.mjs';

const www = findWebBuild(path.resolve(option('--www', path.join(repo, 'build-web', 'www'))));
const seconds = Number(option('--seconds', '10'));
const what = option('--what', 'ratio');
const scale = option('--scale', '');
const playwright = await loadPlaywright();
const { server, url } = await serve(www);
// Frames come at the compositor's pace (at most the display's 60 Hz; software WebGL is far slower).
// Lifting the cap (--disable-frame-rate-limit) only lets the game queue work faster than the GPU
// process draws it, and the main thread then stalls for seconds at a time.
const browser = await launch(playwright, findChromium());
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const runs = what === 'quality'
  ? [{ label: 'quality 0', scene: 'Level5', quality: 0, dpr: 1 }, { label: 'quality 5', scene: 'Level5', quality: 5, dpr: 1 }]
  : [{ label: 'ratio 1', scene: 'Level0', dpr: 1 }, { label: 'ratio 3', scene: 'Level0', dpr: 3 }];
const rows = [];
try {
  for (const run of runs) {
    const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: run.dpr, isMobile: true, hasTouch: true });
    await loopbackOnly(context);
    const page = await context.newPage();
    await page.goto(`${url}?scene=${run.scene}${run.quality !== undefined ? `&quality=${run.quality}` : ''}`);
    let s = await waitForScene(page, run.scene);
    if (scale) {
      await page.evaluate((v) => Module.ccall('sb_set_pref', null, ['string', 'string'], ['renderScale', v]), scale);
      await sleep(500);
      await page.waitForFunction(() => Module.sbStorageIdle() && Module.sbStorageCopies > 0, null, { timeout: 20000 });
      await page.reload();
      s = await waitForScene(page, run.scene);
    }
    if (run.quality !== undefined && s.quality !== run.quality) throw new Error(`the page runs quality ${s.quality}, not ${run.quality}`);
    await sleep(6000);  // programs built, targets made, the dynamic scale settled
    await query(page, 'sb_frame_stats', 1);
    await sleep(seconds * 1000);
    const f = await query(page, 'sb_frame_stats', 1);
    const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    const heapMB = (await page.evaluate(() => Module.sbHeapBytes())) / 1048576;
    rows.push({ ...run, canvas, heapMB, ...f });
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log('run | drawable | frames | frame time (between frames) | longest | work inside a frame | heap | scene');
for (const r of rows)
  console.log(`${r.label} | ${r.canvas.join('x')} | ${r.frames} | ${r.intervalMs.toFixed(1)} ms | ${r.maxIntervalMs.toFixed(1)} ms | ` +
              `${r.workMs.toFixed(1)} ms | ${r.heapMB.toFixed(0)} MB | ${r.scene}${scale ? `, ${scale}` : ''}`);
if (rows.length === 2) console.log(`${rows[1].label} : ${rows[0].label} frame time = ${(rows[1].intervalMs / rows[0].intervalMs).toFixed(2)}`);
