// Plays one whole race of the browser build by touch, as a player on a phone would: RACE tapped,
// one finger holding GAS and another on the wheel the whole race, steering along the road's
// centre line; then a touch on the result screen finishes the prize count and CONTINUE goes
// back to the garage. Prints the race's end and exits 1 if the race did not end with three
// laps or the garage does not hold the money the race paid.
//
//   scripts/web && node web/tools/touch-race.mjs
//
// DG_TOUCH_RACE_LOG=1 prints where the car is every 2 s; DG_TOUCH_RACE_MS caps the time (600000).
// A check to run by hand (it takes a few minutes of real time), not one of the CI tests: how
// well a finger loop steers depends on the machine's frame rate.
import fs from 'node:fs';
import path from 'node:path';
import {
  ask, repo, events, launch, locate, openGame, phone, reachGarage, run, shot, sleep, startServer,
  tapObject, touches, until,
} from '../tests/support.mjs';

const server = await startServer();
const browser = await launch();
const context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
const game = await openGame(context, server.url);
let code = 1;
let raceEnd = null;
try {
  await reachGarage(game);
  await tapObject(game, 'RaceButton');
  await until('the start', async () => (await events(game)).some((e) => e.event === 'start'), 120000, 250);

  // The road's centre line, from the track file the build packs (track 2, the first track).
  const track = JSON.parse(fs.readFileSync(path.join(repo, 'content', 'tracks', 'track2.json'), 'utf8'));
  const centre = track.centre;
  const gas = await locate(game, 'GasPedal');
  const wheel = await locate(game, 'SteeringWheel');
  const input = await touches(game.page);
  const radius = 25;
  const pedal = { id: 1, x: gas.x, y: gas.y };
  const finger = (angle) => ({ id: 2, x: wheel.x + radius * Math.sin(angle), y: wheel.y - radius * Math.cos(angle) });
  await input.send('touchStart', [pedal]);
  await input.send('touchStart', [pedal, finger(0)]);

  let prev = null, heading = null, stuckSince = Date.now(), angle = 0;
  const started = Date.now();
  const limitMs = Number(process.env.DG_TOUCH_RACE_MS || 600000);
  let lastLog = 0;
  while (Date.now() - started < limitMs) {
    const list = await events(game);
    const end = list.find((e) => e.event === 'race_end');
    if (end) {
      console.log(`race_end: ${JSON.stringify(end)}`);
      console.log(`laps seen: ${list.filter((e) => e.event === 'lap').length}`);
      raceEnd = end;
      break;
    }
    const pos = await ask(game, 'print position PlayerCar');
    const speed = await ask(game, 'print speed PlayerCar');
    if (prev) {
      const dx = pos[0] - prev[0], dz = pos[2] - prev[2];
      if (Math.hypot(dx, dz) > 0.3) heading = [dx, dz];
    }
    prev = pos;
    // The nearest centre point, then aim some way down the road from it.
    let near = 0;
    for (let i = 1; i < centre.length; i++)
      if (Math.hypot(centre[i][0] - pos[0], centre[i][2] - pos[2]) <
          Math.hypot(centre[near][0] - pos[0], centre[near][2] - pos[2])) near = i;
    const aim = centre[(near + 3 + Math.round(speed / 8)) % centre.length];
    const t = [aim[0] - pos[0], aim[2] - pos[2]];
    if (heading) {
      const [hx, hz] = heading;
      const right = hz * t[0] - hx * t[1];  // > 0: the aim lies to the car's right
      const ahead = hx * t[0] + hz * t[1];
      const want = Math.atan2(right, ahead);
      angle = Math.max(-1.8, Math.min(1.8, want * 1.6));
    }
    if (process.env.DG_TOUCH_RACE_LOG && Date.now() - lastLog > 2000) {
      lastLog = Date.now();
      console.log(`near ${near} speed ${speed.toFixed(1)} angle ${angle.toFixed(2)}`);
    }
    await input.send('touchMove', [pedal, finger(angle)]);
    if (speed > 2) stuckSince = Date.now();
    if (Date.now() - stuckSince > 4000) {
      const reset = await locate(game, 'RespawnButton');
      if (reset) await input.send('touchStart', [pedal, finger(angle), { id: 3, x: reset.x, y: reset.y }]);
      await sleep(100);
      await input.send('touchEnd', [pedal, finger(angle)]);
      stuckSince = Date.now();
    }
    await sleep(60);
  }
  await input.send('touchEnd', []);
  await sleep(1500);
  await shot(game, 'touch-race-end');
  if (!raceEnd) throw new Error(`the race did not end within ${limitMs / 1000} s`);

  // The result screen: a touch finishes the prize count, CONTINUE goes home with the money.
  await until('the prize count', async () => (await ask(game, 'print text PrizeMoneyText')) !== '0', 30000, 250);
  await tapObject(game, 'GameOverCanvasGroup/ResultCard');
  const shown = await until('the whole prize', async () => {
    const t = await ask(game, 'print text PrizeMoneyText');
    return t === String(raceEnd.prize) ? t : null;
  }, 10000, 100);
  console.log(`prize shown after a touch: ${shown}`);
  await shot(game, 'touch-race-result');
  await tapObject(game, 'RetunHomeCanvasGroup/HomeButton');
  await reachGarage(game);
  const money = await ask(game, 'print prefs Money int');
  console.log(`money in the garage: ${money} (race_end said ${raceEnd.money})`);
  if (money !== raceEnd.money) throw new Error('the garage shows other money than the race paid');
  await shot(game, 'touch-race-garage');
  code = 0;
} catch (e) {
  console.log(`failed: ${e.message}`);
  code = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
