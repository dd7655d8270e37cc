// The browser build played as on a phone: 844x390 landscape, touch, device scale 3.
import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  ask, assertHealthy, events, gameStarted, launch, locate, openGame, phone, reachGarage, run,
  savedToBrowserStorage, setHidden, shot, shotDir, sleep, startServer, tapObject, touches, until,
} from './support.mjs';

let server, browser, context, game;

before(async () => {
  server = await startServer();
  browser = await launch();
  context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
});

// Every step also checks that the page never failed (a lost GPU context blanks the game).
afterEach(() => { if (game) assertHealthy(game); });

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function raceEvent(name, timeoutMs) {
  return until(`the race's ${name} event`, async () => (await events(game)).find((e) => e.event === name),
    timeoutMs, 250);
}

test('the page reaches the garage', async () => {
  const start = Date.now();
  game = await openGame(context, server.url);
  await reachGarage(game);
  console.log(`# page load to garage: ${Date.now() - start} ms`);
  assert.deepEqual(game.errors, []);
  assert.ok(game.lines.some((l) => l.includes('WebGL 2')), 'renders with WebGL 2');
  await shot(game, 'garage');
});

test('a touch on RACE starts a race', async () => {
  await run(game, 'set prefs Money int 4321');
  assert.equal(await ask(game, 'print prefs Money int'), 4321);
  await tapObject(game, 'RaceButton');
  await until('a track', async () => (await ask(game, 'print scene')) >= 2, 60000, 250);
  await shot(game, 'race-intro');
});

test('two fingers at once: the wheel held and dragged while the gas is held', async () => {
  await raceEvent('start', 90000);
  const gas = await locate(game, 'GasPedal');
  const wheel = await locate(game, 'SteeringWheel');
  const markBefore = await locate(game, 'SteeringWheel/TopMark');
  assert.ok(gas && wheel && markBefore, 'gas pedal and wheel on screen');
  const speedBefore = await ask(game, 'print speed PlayerCar');

  const input = await touches(game.page);
  const pedal = { id: 1, x: gas.x, y: gas.y };
  const grip = { id: 2, x: wheel.x, y: wheel.y - 25 };
  await input.send('touchStart', [pedal]);
  const speedGas = await until('the gas to drive the car', async () => {
    const v = await ask(game, 'print speed PlayerCar');
    return v > speedBefore + 1 && v;
  }, 30000, 200);
  // The second finger on the wheel, dragged clockwise over about a second; the gas stays held.
  await input.send('touchStart', [pedal, grip]);
  for (let i = 1; i <= 20; i++) {
    await input.send('touchMove', [pedal, { ...grip, x: grip.x + i * 2.5, y: grip.y + i * 0.6 }]);
    await sleep(50);
  }
  const moved = (m) => Math.hypot(m.x - markBefore.x, m.y - markBefore.y) > 4;
  const markAfter = await until('the wheel to turn', async () => {
    const m = await locate(game, 'SteeringWheel/TopMark');
    return m && moved(m) && m;
  }, 10000, 100).catch(() => locate(game, 'SteeringWheel/TopMark'));
  const speedAfter = await ask(game, 'print speed PlayerCar');
  await shot(game, 'race-two-fingers');
  await input.send('touchEnd', []);

  assert.ok(speedGas > speedBefore + 1, `the gas drove the car (${speedBefore} -> ${speedGas} m/s)`);
  assert.ok(markAfter && moved(markAfter),
    `the wheel turned with the gas held (${JSON.stringify(markBefore)} -> ${JSON.stringify(markAfter)})`);
  assert.ok(speedAfter > speedBefore + 1, `still driving while steering (${speedAfter} m/s)`);
});

test('the money after a race survives a reload', async () => {
  await run(game, 'key tap H');
  const end = await raceEvent('race_end', 30000);
  assert.ok(end.money >= 4321, `money after the race: ${end.money}`);
  // Home through the pause card, as a player leaves a race. A key press is seen by the frame
  // before the next command's, so each look at the panel follows the last press.
  await until('the pause panel', async () => {
    if ((await ask(game, 'print active SettingsPanel')) === true) return true;
    await run(game, 'key tap Escape');
    return false;
  }, 30000, 1000);
  await until('back from the race', async () => {
    if ((await ask(game, 'print scene')) < 2) return true;
    const home = await locate(game, 'SettingsPanel/Card/HomeButton');
    if (home) await game.page.touchscreen.tap(home.x, home.y);
    return false;
  }, 30000, 1000);
  await reachGarage(game);
  assert.equal(await ask(game, 'print prefs Money int'), end.money);
  await shot(game, 'garage-after-race');
  // The player switches away (which saves), then the page is reloaded.
  await setHidden(game, true);
  await savedToBrowserStorage(game);
  await setHidden(game, false);
  const seen = game.lines.length;
  await game.page.reload();
  await gameStarted(game, seen);
  await reachGarage(game);
  assert.equal(await ask(game, 'print prefs Money int'), end.money);
});

test('a hidden page pauses and comes back into the pause panel', async () => {
  await tapObject(game, 'RaceButton');
  await until('a track', async () => (await ask(game, 'print scene')) >= 2, 60000, 250);
  await until('the race running', async () => (await ask(game, 'print timescale')) === 1, 30000, 250);
  await setHidden(game, true);
  await setHidden(game, false);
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
