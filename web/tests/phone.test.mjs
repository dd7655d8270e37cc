// The browser build played as on a phone: 844x390 landscape, touch, device scale 3.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  ask, events, launch, locate, openGame, phone, run, shot, shotDir, sleep, startServer, touches,
  until,
} from './support.mjs';

let server, browser, context, game;

before(async () => {
  server = await startServer();
  browser = await launch();
  context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function tapObject(name) {
  const at = await until(`${name} on screen`, () => locate(game, name));
  await game.page.touchscreen.tap(at.x, at.y);
}

// To the garage, closing an interstitial ad on the way as a player would.
async function reachGarage(timeoutMs = 60000) {
  await until('the garage', async () => {
    const sc = await ask(game, 'print scene');
    if (process.env.DG_DEBUG) { console.log('# scene', sc); await shot(game, 'last-wait'); }
    if (sc === 1) return true;
    const close = await locate(game, 'CloseButton');
    if (close) await game.page.touchscreen.tap(close.x, close.y);
    return false;
  }, timeoutMs, 500);
}

// What the page sees on an app switch (headless pages are never really hidden).
const setHidden = (hidden) => game.page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

async function raceEvent(name, timeoutMs) {
  return until(`the race's ${name} event`, async () => (await events(game)).find((e) => e.event === name),
    timeoutMs, 250);
}

test('the page reaches the garage', async () => {
  const start = Date.now();
  game = await openGame(context, server.url);
  await reachGarage();
  console.log(`# page load to garage: ${Date.now() - start} ms`);
  assert.deepEqual(game.errors, []);
  assert.ok(game.lines.some((l) => l.includes('WebGL 2')), 'renders with WebGL 2');
  await shot(game, 'garage');
});

test('a touch on RACE starts a race', async () => {
  await run(game, 'set prefs Money int 4321');
  assert.equal(await ask(game, 'print prefs Money int'), 4321);
  await tapObject('RaceButton');
  await until('a track', async () => (await ask(game, 'print scene')) >= 2, 60000, 250);
  await shot(game, 'race-intro');
});

test('two fingers at once: the wheel held and dragged while the gas is held', async () => {
  await raceEvent('start', 60000);
  const gas = await locate(game, 'GasPedal');
  const wheel = await locate(game, 'SteeringWheel');
  const markBefore = await locate(game, 'SteeringWheel/TopMark');
  assert.ok(gas && wheel && markBefore, 'gas pedal and wheel on screen');
  const speedBefore = await ask(game, 'print speed PlayerCar');

  const input = await touches(game.page);
  const pedal = { id: 1, x: gas.x, y: gas.y };
  const grip = { id: 2, x: wheel.x, y: wheel.y - 25 };
  await input.send('touchStart', [pedal]);
  await sleep(1500);
  const speedGas = await ask(game, 'print speed PlayerCar');
  // The second finger on the wheel, dragged clockwise over about a second; the gas stays held.
  await input.send('touchStart', [pedal, grip]);
  for (let i = 1; i <= 20; i++) {
    await input.send('touchMove', [pedal, { ...grip, x: grip.x + i * 2.5, y: grip.y + i * 0.6 }]);
    await sleep(50);
  }
  await sleep(300);
  const markAfter = await locate(game, 'SteeringWheel/TopMark');
  const speedAfter = await ask(game, 'print speed PlayerCar');
  await shot(game, 'race-two-fingers');
  await input.send('touchEnd', []);

  assert.ok(speedGas > speedBefore + 1, `the gas drove the car (${speedBefore} -> ${speedGas} m/s)`);
  assert.ok(Math.hypot(markAfter.x - markBefore.x, markAfter.y - markBefore.y) > 4,
    `the wheel turned with the gas held (${JSON.stringify(markBefore)} -> ${JSON.stringify(markAfter)})`);
  assert.ok(speedAfter > speedBefore + 1, `still driving while steering (${speedAfter} m/s)`);
});

test('the money after a race survives a reload', async () => {
  await run(game, 'key tap H');
  const end = await raceEvent('race_end', 30000);
  assert.ok(end.money >= 4321, `money after the race: ${end.money}`);
  // Home through the pause card, as a player leaves a race.
  await sleep(2000);
  await run(game, 'key tap Escape');
  await until('the pause panel', async () => (await ask(game, 'print active SettingsPanel')) === true, 10000, 250);
  await until('back from the race', async () => {
    if ((await ask(game, 'print scene')) < 2) return true;
    const home = await locate(game, 'SettingsPanel/Card/HomeButton');
    if (home) await game.page.touchscreen.tap(home.x, home.y);
    return false;
  }, 30000, 1000);
  await reachGarage();
  assert.equal(await ask(game, 'print prefs Money int'), end.money);
  await shot(game, 'garage-after-race');
  // The player switches away (which saves), then the page is reloaded.
  const syncs = await game.page.evaluate(() => Module.storeSyncs || 0);
  await setHidden(true);
  await until('the store copied to browser storage', () => game.page.evaluate((n) => Module.storeSyncs > n, syncs));
  await setHidden(false);
  const seen = game.lines.length;
  await game.page.reload();
  await game.page.waitForFunction(() => window.Module && Module.ready === true, null, { timeout: 30000 })
    .catch((e) => {
      throw new Error(`${e.message}\nafter the reload: ${game.lines.slice(seen).join('\n')}\n${game.errors.join('\n')}`);
    });
  await reachGarage();
  assert.equal(await ask(game, 'print prefs Money int'), end.money);
});

test('a hidden page pauses and comes back into the pause panel', async () => {
  await tapObject('RaceButton');
  await until('a track', async () => (await ask(game, 'print scene')) >= 2, 60000, 250);
  await sleep(1000);
  assert.equal(await ask(game, 'print timescale'), 1);
  await setHidden(true);
  await sleep(300);
  await setHidden(false);
  await until('the pause', async () => (await ask(game, 'print timescale')) === 0, 10000, 200);
  assert.equal(await ask(game, 'print active SettingsPanel'), true);
  await shot(game, 'paused-after-hidden');
});

test('portrait shows the turn-your-phone overlay', async () => {
  await context.close();  // the landscape game stops drawing (software GL shares the CPU)
  const portrait = await browser.newContext({ ...phone, viewport: { width: 390, height: 844 }, serviceWorkers: 'block' });
  const page = await portrait.newPage();
  await page.goto(`${server.url}?nosw`, { waitUntil: 'domcontentloaded' });
  const overlay = page.locator('#turn');
  await overlay.waitFor({ state: 'visible', timeout: 10000 });
  assert.match(await overlay.innerText(), /Turn your phone/);
  await page.screenshot({ path: `${shotDir}/portrait.png` });
  await portrait.close();
});
