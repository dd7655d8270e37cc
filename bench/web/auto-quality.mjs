// Quality auto in the browser: does it keep full resolution while the frames keep their rate?
// Races a few times in headless chromium (software WebGL) at a phone's shape and prints, per
// run, the animation frames' mean and p95 period, the share of frames that missed a display
// interval, and the 3D scale chosen after 20 s.
//   scripts/web && (cd web && npm ci) && node bench/web/auto-quality.mjs [RUNS] [WxH@DPR]
// (default the phone: 844x390@3, its drawable capped as the page caps it).
import { ask, launch, openGame, phone, reachGarage, startServer, tapObject, until } from '../../web/tests/support.mjs';

const runs = Number(process.argv[2] || 6);
const shapeArg = /^(\d+)x(\d+)@([\d.]+)$/.exec(process.argv[3] || '');
const shape = shapeArg
  ? { viewport: { width: Number(shapeArg[1]), height: Number(shapeArg[2]) }, deviceScaleFactor: Number(shapeArg[3]), isMobile: true, hasTouch: true }
  : phone;
const server = await startServer();
const browser = await launch();
let blurredAtRate = 0;
for (let n = 1; n <= runs; n++) {
  const context = await browser.newContext({ ...shape, serviceWorkers: 'block' });
  const game = await openGame(context, server.url);
  await reachGarage(game);
  await tapObject(game, 'RaceButton');
  await until('the race running', async () => (await ask(game, 'print timescale')) === 1, 60000, 250);
  await game.page.waitForTimeout(20000);
  const times = await game.page.evaluate(() => new Promise((resolve) => {
    const t = [];
    let last = performance.now();
    function step(now) {
      t.push(now - last);
      last = now;
      if (t.length < 300) requestAnimationFrame(step);
      else resolve(t.slice(1));
    }
    requestAnimationFrame(step);
  }));
  const scale = await ask(game, 'print renderscale');
  const sorted = [...times].sort((a, b) => a - b);
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  const p95 = sorted[Math.floor(sorted.length * 0.95)];
  const missed = times.filter((t) => t > 1.5 * (1000 / 60)).length / times.length;
  // "Keeps its rate": the frames come at 60 Hz on the whole.
  const atRate = mean <= 1.1 * (1000 / 60);
  if (atRate && scale < 1) blurredAtRate++;
  console.log(`run ${n}: rAF mean ${mean.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, missed ${(missed * 100).toFixed(0)} %, scale ${scale}${atRate && scale < 1 ? '  <- blurred at 60 Hz' : ''}`);
  await context.close();
}
console.log(`blurred while holding 60 Hz: ${blurredAtRate} of ${runs} runs`);
await browser.close();
server.close();
