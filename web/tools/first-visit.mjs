// The page on a slow phone network (1.6 Mbit/s down, 150 ms round trip, through a throttling
// proxy on loopback): how long a first visit takes to reach the garage and how many bytes it
// moves (with the service worker's offline copy made), then the same for a returning visit.
//
//   node web/tools/first-visit.mjs [--build DIR] [--server SCRIPT] [--shots DIR] [--json]
//
// --shots DIR keeps screenshots of the loading cover at 1 s and half way, and of the garage.
import fs from 'node:fs';
import path from 'node:path';
import { launch, phone, startServer, buildDir, sleep } from '../tests/support.mjs';
import { throttle } from './throttle.mjs';

const args = process.argv.slice(2);
const opt = (name, dflt = null) => { const i = args.indexOf(name); return i >= 0 && args[i + 1] ? args[i + 1] : dflt; };
const build = path.resolve(opt('--build', buildDir));
const shots = opt('--shots', null);
const json = args.includes('--json');
const say = (line) => { if (!json) console.log(line); };

const server = await startServer(build, ...(opt('--server') ? [path.resolve(opt('--server'))] : []));
const net = await throttle(Number(new URL(server.url).port));
const url = `http://127.0.0.1:${net.port}/`;
const browser = await launch();
const result = {};
try {
  const context = await browser.newContext({ ...phone });
  if (shots) fs.mkdirSync(shots, { recursive: true });

  // inGarage: the game's own answer to "print scene" is 1 (the garage).
  async function visit(name, page) {
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    const bytes0 = net.moved();
    const t0 = performance.now();
    await page.goto(`${url}?events=1`, { waitUntil: 'commit' });
    const barAt = {};
    let half = false;
    for (;;) {
      const t = (performance.now() - t0) / 1000;
      const state = await page.evaluate(() => {
        const bar = document.querySelector('#loading .bar div');
        return { ready: !!(window.Module && Module.ready), bar: bar ? parseFloat(bar.style.width) || 0 : 0 };
      }).catch(() => ({ ready: false, bar: 0 }));
      if (state.ready) break;
      if (t >= 1 && barAt['1s'] === undefined) {
        barAt['1s'] = state.bar;
        if (shots && name === 'first') await page.screenshot({ path: path.join(shots, 'first-visit-1s.png') });
      }
      if (!half && state.bar >= 50) {
        half = true;
        barAt[`${t.toFixed(1)}s`] = state.bar;
        if (shots && name === 'first') await page.screenshot({ path: path.join(shots, 'first-visit-half.png') });
      }
      if (t > 120) throw new Error(`${name} visit: no game after 120 s; it logged:\n${lines.join('\n')}`);
      await sleep(50);
    }
    const started = (performance.now() - t0) / 1000;
    // The garage: the game says so itself (its prints are JSON lines).
    for (;;) {
      const from = lines.length;
      await page.evaluate(() => Module.ccall('dg_web_run', null, ['string'], ['print scene']));
      await sleep(50);
      if (lines.slice(from).some((l) => /"print":\s*"scene".*"value":\s*1\b/.test(l))) break;
      if (performance.now() - t0 > 180e3) throw new Error(`${name} visit: no garage`);
    }
    const garage = (performance.now() - t0) / 1000;
    if (shots) await page.screenshot({ path: path.join(shots, `${name}-visit-garage.png`) });
    return { started, garage, barAt, bytes0, lines };
  }

  const page = await context.newPage();
  const first = await visit('first', page);
  const firstBytes = net.moved() - first.bytes0;
  // The offline copy, made behind the game: then the whole visit's bytes are counted.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 120e3 });
  await sleep(500);
  result.first = { garageSeconds: first.garage, runtimeSeconds: first.started, bar: first.barAt,
    bytesToGarage: firstBytes, bytesWithOfflineCopy: net.moved() - first.bytes0 };
  say(`first visit: the game runs after ${first.started.toFixed(2)} s, the garage after ${first.garage.toFixed(2)} s; ` +
    `${firstBytes} bytes to the garage, ${result.first.bytesWithOfflineCopy} with the offline copy; ` +
    `bar ${JSON.stringify(first.barAt)}`);
  await page.close();

  const again = await context.newPage();
  const back = await visit('returning', again);
  await sleep(1000);  // the browser's update check of the worker, behind the game
  result.returning = { garageSeconds: back.garage, runtimeSeconds: back.started, bytes: net.moved() - back.bytes0 };
  say(`returning visit: the game runs after ${back.started.toFixed(2)} s, the garage after ${back.garage.toFixed(2)} s; ` +
    `${result.returning.bytes} bytes`);
  const sizes = {};
  for (const f of ['driftgate.js', 'driftgate.wasm', 'driftgate.data']) {
    const packed = path.join(build, f + '.br');
    sizes[f] = { file: fs.statSync(path.join(build, f)).size, br: fs.existsSync(packed) ? fs.statSync(packed).size : null };
  }
  result.sizes = sizes;
  await context.close();
} finally {
  await browser.close();
  net.close();
  server.close();
}
if (json) console.log(JSON.stringify(result));
