// What the page promises around the game, in the phone context: full screen and a landscape
// lock on the first touch, play without the network once the service worker holds the build, and
// a way back when the GPU is taken away.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  ask, assertHealthy, gameStarted, launch, openGame, phone, reachGarage, run,
  savedToBrowserStorage, shot, startServer, until,
} from './support.mjs';

let server, browser, game;

before(async () => {
  server = await startServer();
  browser = await launch();
});

afterEach(async () => {
  if (!game) return;
  try {
    assertHealthy(game);
  } finally {
    await game.page.context().close();
    game = null;
  }
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

const fullscreen = () => game.page.evaluate(() => document.fullscreenElement === document.documentElement);
// A spot of the garage with no control under it: the rolling door behind the car.
const emptySpot = { x: 422, y: 70 };

test('the first touch enters full screen and asks for landscape; the refusal is handled', async () => {
  const context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
  // Every lock the page asks for, passed on to the browser (headless chromium refuses it).
  await context.addInitScript(() => {
    window.dgLocks = [];
    const real = ScreenOrientation.prototype.lock;
    ScreenOrientation.prototype.lock = function (o) { window.dgLocks.push(o); return real.call(this, o); };
  });
  game = await openGame(context, server.url);
  await reachGarage(game);
  assert.equal(await fullscreen(), false, 'not full screen before a touch');

  await game.page.touchscreen.tap(emptySpot.x, emptySpot.y);
  await until('full screen', fullscreen, 10000);
  assert.deepEqual(await game.page.evaluate(() => window.dgLocks), ['landscape']);
  const outcome = await until('the lock answered', () =>
    game.lines.find((l) => /^DriftGate: (landscape locked|the orientation stays free)/.test(l)), 10000);
  console.log(`# ${outcome}`);
  // The game plays on, filling the screen.
  assert.equal(await ask(game, 'print scene'), 1);
  const size = await game.page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.width, r.height, innerWidth, innerHeight];
  });
  assert.deepEqual(size.slice(0, 2), size.slice(2), 'the canvas covers the screen');
  await shot(game, 'garage-fullscreen');

  // Left full screen (the system's back gesture): the next touch asks again.
  await game.page.evaluate(() => document.exitFullscreen());
  await until('out of full screen', async () => !(await fullscreen()), 10000);
  await game.page.touchscreen.tap(emptySpot.x, emptySpot.y);
  await until('full screen again', fullscreen, 10000);
  assert.equal((await game.page.evaluate(() => window.dgLocks)).length, 2);
});

test('offline: with the service worker installed, a reload without the network reaches the garage', async () => {
  // Its own server, so that it can be stopped: then nothing but the offline copy can answer.
  const own = await startServer();
  const context = await browser.newContext({ ...phone });
  try {
    game = await openGame(context, own.url);
    await game.page.evaluate(() => navigator.serviceWorker.ready);
    await until('the service worker in control', () => game.page.evaluate(() => !!navigator.serviceWorker.controller), 30000);
    const cached = await until('the build cached', () => game.page.evaluate(async () => {
      const key = (await caches.keys()).find((k) => k.startsWith('driftgate-'));
      if (!key) return null;
      const names = (await (await caches.open(key)).keys()).map((r) => new URL(r.url).pathname);
      return ['/driftgate.js', '/driftgate.wasm', '/driftgate.data'].every((f) => names.includes(f)) && names;
    }), 30000, 250);
    assert.ok(cached.includes('/'), `the page itself is cached (${cached.join(' ')})`);
    await reachGarage(game);
    await run(game, 'set prefs Money int 777');
    assert.equal(await ask(game, 'print prefs Money int'), 777);
    await savedToBrowserStorage(game);

    own.close();
    await own.exited;
    await context.setOffline(true);
    assert.equal(await game.page.evaluate(() => navigator.onLine), false);
    const seen = game.lines.length;
    await game.page.reload();
    await gameStarted(game, seen);
    await reachGarage(game);
    assert.equal(await ask(game, 'print prefs Money int'), 777);
    await shot(game, 'garage-offline');
  } finally {
    own.close();
  }
});

test('a lost GPU context: the page says so, and a touch starts the game again', async () => {
  const context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
  game = await openGame(context, server.url);
  await reachGarage(game);
  await run(game, 'set prefs Money int 555');
  assert.equal(await ask(game, 'print prefs Money int'), 555);
  await savedToBrowserStorage(game);
  // What a GPU reset does to the page: the game's own context is lost.
  await game.page.evaluate(() =>
    document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context').loseContext());
  const cover = game.page.locator('#failed');
  await cover.waitFor({ state: 'visible', timeout: 10000 });
  assert.match(await cover.innerText(), /lost its graphics\. Touch to start again/);

  const seen = game.lines.length;
  const loaded = game.page.waitForEvent('load', { timeout: 30000 });
  await game.page.touchscreen.tap(emptySpot.x, emptySpot.y);
  await loaded;
  await gameStarted(game, seen);
  await reachGarage(game);
  assert.equal(await ask(game, 'print prefs Money int'), 555);
  game.lines.splice(0, seen);  // the lost context's own lines were expected
});
