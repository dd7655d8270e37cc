// Browser build figures in headless chromium on software WebGL (SwiftShader): download size,
// page load to the garage, race frame times at phone and laptop sizes, and peak memory.
//   scripts/web && (cd web && npm ci) && node bench/web/frame-time.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { ask, buildDir, launch, openGame, phone, startServer, until } from '../../web/tests/support.mjs';

const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(buildDir, f)), { level: 9 }).length;
const files = ['driftgate.wasm', 'driftgate.data', 'driftgate.js', 'index.html'];
const sizes = Object.fromEntries(files.map((f) => [f, gz(f)]));
const total = Object.values(sizes).reduce((a, b) => a + b, 0);
console.log(`download, gzip -9: ${(total / 1048576).toFixed(2)} MB (${files.map((f) => `${f} ${(sizes[f] / 1024).toFixed(0)} KB`).join(', ')})`);

const server = await startServer();
const browser = await launch();
const sizesToRun = [
  { name: '844x390 phone (x3, drawable capped)', options: { ...phone } },
  { name: '1280x720 (x1)', options: { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, hasTouch: true } },
];
for (const { name, options } of sizesToRun) {
  const context = await browser.newContext({ ...options, serviceWorkers: 'block' });
  const start = Date.now();
  const game = await openGame(context, server.url);
  await until('the garage', async () => (await ask(game, 'print scene')) === 1, 60000, 50);
  const toGarage = Date.now() - start;
  // Straight into a race with the autopilot-free player car standing on the grid, bots driving.
  await game.page.evaluate(() => Module.ccall('dg_web_run', null, ['string'], ['set prefs SelectedMap int 2']));
  const race = await game.page.locator('canvas').boundingBox();
  const at = await game.page.evaluate(() => Module.ccall('dg_web_locate', 'string', ['string'], ['RaceButton']));
  const [x, y] = at.split(' ').map(Number);
  await game.page.touchscreen.tap(x || race.width - 50, y || race.height - 30);
  await until('the race', async () => (await ask(game, 'print scene')) >= 2, 60000, 250);
  await game.page.waitForTimeout(8000);
  const result = await game.page.evaluate(() => new Promise((resolve) => {
    const times = [];
    let last = performance.now();
    let peak = 0;
    function step(now) {
      times.push(now - last);
      last = now;
      if (performance.memory) peak = Math.max(peak, performance.memory.usedJSHeapSize);
      if (times.length < 300) requestAnimationFrame(step);
      else resolve({ times, peak, wasm: Module.HEAPU8.length, canvas: [Module.canvas.width, Module.canvas.height] });
    }
    requestAnimationFrame(step);
  }));
  const t = result.times.slice(1).sort((a, b) => a - b);
  const mean = t.reduce((a, b) => a + b, 0) / t.length;
  const p95 = t[Math.floor(t.length * 0.95)];
  console.log(`${name}: drawable ${result.canvas.join('x')}, load to garage ${toGarage} ms, race frame mean ${mean.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, peak JS heap ${(result.peak / 1048576).toFixed(1)} MB, wasm memory ${(result.wasm / 1048576).toFixed(0)} MB`);
  const audio = game.lines.filter((l) => /Audio|voices/.test(l));
  if (audio.length) console.log(`  audio log: ${audio.join(' | ')}`);
  await context.close();
}
await browser.close();
server.close();
