// How the page reaches a phone: compressed, under 2 MB for a whole first visit with its offline
// copy, and then from the offline copy, with a new build fetched behind the game. The bytes are
// counted by a proxy on loopback (it also sees the service worker's own downloads).
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { assertHealthy, buildDir, gameStarted, launch, phone, reachGarage, startServer, until } from './support.mjs';
import { throttle } from '../tools/throttle.mjs';

let browser, game;
const cleanups = [];

before(async () => { browser = await launch(); });

afterEach(async () => {
  try {
    if (game) assertHealthy(game);
  } finally {
    if (game) await game.page.context().close();
    game = null;
    while (cleanups.length) await cleanups.pop()();
  }
});

after(async () => { if (browser) await browser.close(); });

/// The server on ROOT behind a counting proxy that does not slow anything.
async function countedServer(root = buildDir) {
  const server = await startServer(root);
  const proxy = await throttle(Number(new URL(server.url).port), { rttMs: 0, bytesPerSecond: 1e10, upBytesPerSecond: 1e10 });
  cleanups.push(async () => { proxy.close(); server.close(); });
  return { url: `http://127.0.0.1:${proxy.port}/`, moved: proxy.moved };
}

async function open(context, url) {
  const page = await context.newPage();
  const g = { page, lines: [], errors: [], responses: [] };
  page.on('console', (m) => g.lines.push(m.text()));
  page.on('pageerror', (e) => g.errors.push(e.message));
  page.on('response', (r) => g.responses.push(r));
  await page.goto(`${url}?events=1`);
  await gameStarted(g);
  return g;
}

const offlineCopy = (page) => page.evaluate(async () => {
  const keys = (await caches.keys()).filter((k) => k.startsWith('driftgate-'));
  const files = keys.length === 1 ? (await (await caches.open(keys[0])).keys()).map((r) => new URL(r.url).pathname) : [];
  return { keys, complete: ['/', '/driftgate.js', '/driftgate.wasm', '/driftgate.data'].every((f) => files.includes(f)) };
});

test('a first visit comes compressed, with the offline copy, in under 2 MB', async () => {
  const net = await countedServer();
  const context = await browser.newContext({ ...phone });
  game = await open(context, net.url);
  await reachGarage(game);
  await until('the offline copy', async () => (await offlineCopy(game.page)).complete, 60000, 250);
  await until('the worker in control', () => game.page.evaluate(() => !!navigator.serviceWorker.controller), 30000);
  const wrong = [];
  for (const [file, type] of [['driftgate.js', 'text/javascript'], ['driftgate.wasm', 'application/wasm'],
    ['driftgate.data', 'application/octet-stream']]) {
    const r = game.responses.find((x) => new URL(x.url()).pathname === `/${file}`);
    if (!r) { wrong.push(`${file}: not loaded`); continue; }
    const h = await r.allHeaders();
    if (h['content-encoding'] !== 'br') wrong.push(`${file}: Content-Encoding ${h['content-encoding']}`);
    if (!String(h['content-type']).startsWith(type)) wrong.push(`${file}: Content-Type ${h['content-type']}`);
  }
  assert.deepEqual(wrong, []);
  const moved = net.moved();
  console.log(`# a first visit with its offline copy moved ${moved} bytes`);
  assert.ok(moved < 2e6, `${moved} bytes`);
});

test('a returning visit plays from the offline copy; a new build comes behind it and plays next', async () => {
  // A copy of the build that can be given a new build stamp.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dg-build-'));
  cleanups.push(async () => fs.rmSync(dir, { recursive: true, force: true }));
  for (const f of fs.readdirSync(buildDir)) {
    if (fs.statSync(path.join(buildDir, f)).isFile()) fs.copyFileSync(path.join(buildDir, f), path.join(dir, f));
  }
  const net = await countedServer(dir);
  const context = await browser.newContext({ ...phone });
  game = await open(context, net.url);
  await until('the offline copy', async () => (await offlineCopy(game.page)).complete, 60000, 250);
  const [first] = (await offlineCopy(game.page)).keys;
  await game.page.close();

  const stamp = fs.readFileSync(path.join(dir, 'build-stamp.js'), 'utf8');
  const build = /DG_BUILD = '([^']*)'/.exec(stamp)[1];
  fs.writeFileSync(path.join(dir, 'build-stamp.js'), stamp.replace(build, `${build}-next`));
  const before = net.moved();
  game = await open(context, net.url);
  await reachGarage(game);
  // Nothing of the game came over the network: the worker answered.
  for (const r of game.responses.filter((x) => x.url().startsWith('http'))) {
    assert.ok(r.fromServiceWorker(), `${r.url()} from the network`);
  }
  // The new build, fetched behind the game: only what changed moves (the rest answers 304).
  await until('the new build cached', async () => {
    const { keys, complete } = await offlineCopy(game.page);
    return complete && keys[0] === `driftgate-${build}-next`;
  }, 60000, 250);
  const update = net.moved() - before;
  console.log(`# a returning visit and the new build behind it moved ${update} bytes`);
  assert.ok(update < 200e3, `${update} bytes: an unchanged wasm or content was fetched again`);
  assert.notEqual(first, `driftgate-${build}-next`);

  const seen = game.lines.length;
  await game.page.reload();
  await gameStarted(game, seen);
  // The next start is the new build's (its stamp, from the worker's new copy).
  const served = await game.page.evaluate(async () => (await (await fetch('build-stamp.js')).text()));
  assert.match(served, new RegExp(`${build}-next`));
});
