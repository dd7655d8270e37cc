// One list of checks in each browser engine a phone player meets (engines.mjs says how each is
// driven): the garage, RACE by touch and by mouse, the wheel and gas together, keyboard driving,
// the pause by key and by mouse, money kept across a reload, the hidden page, the portrait
// overlay and play without the network. A step an engine's protocol cannot take says so in the
// output and checks what it can. DG_WEB_ENGINES=chromium,firefox picks engines (all three by
// default); a picked engine that is not installed fails, it is never skipped without a word.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  ask, click, engineNames, events, gameReady, keyTap, locate, openEngine, reachGarage, run,
  setHidden, tap, unavailable, until,
} from './engines.mjs';
import { shotDir, startServer } from './support.mjs';

const picked = (process.env.DG_WEB_ENGINES || engineNames.join(',')).split(',').filter(Boolean);
const phone = { width: 844, height: 390, scale: 3 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

for (const name of picked) {
  describe(`in ${name}`, { concurrency: false }, () => {
    let server, engine;
    const cannot = (what) => console.log(`# ${name} cannot ${what}`);
    const shot = async (label) => {
      fs.mkdirSync(shotDir, { recursive: true });
      await engine.screenshot(path.join(shotDir, `${name}-${label}.png`));
    };
    const raceEvent = (event, timeoutMs) => until(`the race's ${event} event`,
      async () => (await events(engine)).find((e) => e.event === event), timeoutMs, 250);
    const healthy = () => {
      const bad = [...engine.errors, ...engine.lines.filter((l) => /^DriftGate (lost its graphics|stopped|could not be loaded|needs WebGL)/.test(l))];
      assert.deepEqual(bad, [], 'the page failed');
    };
    const toTrack = async (press) => {
      const race = await until('RACE on screen', () => locate(engine, 'RaceButton'), 30000);
      await press(engine, race);
      // Every third pass through the loading screen shows an ad, closed as a player would.
      await until('a track', async () => {
        if ((await ask(engine, 'print scene')) >= 2) return true;
        const close = await locate(engine, 'CloseButton');
        if (close) await press(engine, close);
        return false;
      }, 60000, 500);
    };
    const home = async () => {
      // Escape opens the pause card; its HOME button is clicked with the mouse.
      await until('the pause panel', async () => {
        if ((await ask(engine, 'print active SettingsPanel')) === true) return true;
        await keyTap(engine, 'Escape');
        return false;
      }, 30000, 1000);
      await until('back from the race', async () => {
        if ((await ask(engine, 'print scene')) < 2) return true;
        const at = await locate(engine, 'SettingsPanel/Card/HomeButton');
        if (at) await click(engine, at);
        return false;
      }, 30000, 1000);
      await reachGarage(engine, click);
    };

    before(async () => {
      const why = unavailable(name);
      if (why) throw new Error(`${name} cannot run: ${why}`);
      server = await startServer();
      engine = await openEngine(name, phone);
      if (engine.version) console.log(`# ${name} ${engine.version}`);
    });
    after(async () => {
      if (engine) await engine.close();
      if (server) server.close();
    });

    test('the page reaches the garage with WebGL 2', async () => {
      const start = Date.now();
      await engine.goto(`${server.url}?events=1&nosw`);
      await gameReady(engine);
      await reachGarage(engine, click);
      console.log(`# ${name}: page load to garage ${Date.now() - start} ms`);
      assert.equal(await engine.evaluate(() => !!document.createElement('canvas').getContext('webgl2')), true);
      await shot('garage');
      healthy();
    });

    test('the garage by mouse: a difficulty picked, then RACE; Escape and HOME bring it back', async () => {
      const medium = await locate(engine, 'MediumButton');
      assert.ok(medium, 'MEDIUM on screen');
      await click(engine, medium);
      await until('MEDIUM chosen', async () => (await ask(engine, 'print prefs Zorluk int')) === 1, 10000, 200);
      const easy = await locate(engine, 'EasyButton');
      await click(engine, easy);
      await until('EASY chosen', async () => (await ask(engine, 'print prefs Zorluk int')) === 0, 10000, 200);
      await toTrack(click);
      await shot('race-by-mouse');
      await home();
      healthy();
    });

    test('a touch on RACE starts a race', async () => {
      if (!engine.can.realTouch) cannot('send real touch points: the page makes the touch events');
      await run(engine, 'set prefs Money int 4321');
      assert.equal(await ask(engine, 'print prefs Money int'), 4321);
      await toTrack(tap);
      await raceEvent('start', 90000);
      await shot('race-by-touch');
      healthy();
    });

    test('the gas pedal and the wheel held by two fingers at once', async () => {
      const gas = await locate(engine, 'GasPedal');
      const wheel = await locate(engine, 'SteeringWheel');
      const mark = await locate(engine, 'SteeringWheel/TopMark');
      assert.ok(gas && wheel && mark, 'the gas pedal and the wheel on screen');
      const speedBefore = await ask(engine, 'print speed PlayerCar');
      const pedal = { id: 1, x: gas.x, y: gas.y };
      const grip = { id: 2, x: wheel.x, y: wheel.y - 25 };
      await engine.touch([pedal]);
      const speedGas = await until('the gas to drive the car', async () => {
        const v = await ask(engine, 'print speed PlayerCar');
        return v > speedBefore + 1 && v;
      }, 30000, 200);
      await engine.touch([pedal, grip]);
      for (let i = 1; i <= 20; i++) {
        await engine.touch([pedal, { ...grip, x: grip.x + i * 2.5, y: grip.y + i * 0.6 }]);
        await sleep(50);
      }
      const turned = await until('the wheel to turn', async () => {
        const m = await locate(engine, 'SteeringWheel/TopMark');
        return m && Math.hypot(m.x - mark.x, m.y - mark.y) > 4 && m;
      }, 10000, 100);
      const speedAfter = await ask(engine, 'print speed PlayerCar');
      await shot('race-two-fingers');
      await engine.touch([]);
      assert.ok(speedGas > speedBefore + 1, `the gas drove the car (${speedBefore} -> ${speedGas} m/s)`);
      assert.ok(turned, 'the wheel turned with the gas held');
      assert.ok(speedAfter > speedBefore + 1, `still driving while steering (${speedAfter} m/s)`);
      healthy();
    });

    // The wheel springs back once let go: a check starts from where it came to rest.
    const wheelAtRest = () => until('the wheel at rest', async () => {
      const a = await locate(engine, 'SteeringWheel/TopMark');
      const b = await sleep(300).then(() => locate(engine, 'SteeringWheel/TopMark'));
      return a && b && Math.hypot(a.x - b.x, a.y - b.y) < 0.5 && b;
    }, 10000, 100);

    test('the wheel dragged with the mouse', async () => {
      await wheelAtRest();
      const wheel = await locate(engine, 'SteeringWheel');
      const mark = await locate(engine, 'SteeringWheel/TopMark');
      const from = { x: wheel.x, y: wheel.y - 25 };
      await engine.mouse('move', from.x, from.y);
      await engine.mouse('down', from.x, from.y);
      for (let i = 1; i <= 20; i++) {
        await engine.mouse('move', from.x - i * 2.5, from.y + i * 0.6);
        await sleep(40);
      }
      const turned = await until('the wheel to follow the mouse', async () => {
        const m = await locate(engine, 'SteeringWheel/TopMark');
        return m && Math.hypot(m.x - mark.x, m.y - mark.y) > 4 && m;
      }, 10000, 100);
      await engine.mouse('up', from.x - 50, from.y + 12);
      assert.ok(turned, 'the wheel turned under the mouse');
      healthy();
    });

    test('the keyboard drives: Up is the gas, Space the brake, the arrows steer', async () => {
      const mark = await wheelAtRest();
      await engine.key('ArrowUp', true);
      const fast = await until('the car to speed up', async () => {
        const v = await ask(engine, 'print speed PlayerCar');
        return v > 8 && v;
      }, 30000, 200);
      await engine.key('ArrowLeft', true);
      const steered = await until('the arrow to turn the wheel', async () => {
        const m = await locate(engine, 'SteeringWheel/TopMark');
        return m && Math.hypot(m.x - mark.x, m.y - mark.y) > 4 && m;
      }, 10000, 100);
      await engine.key('ArrowLeft', false);
      await engine.key('ArrowUp', false);
      await engine.key('Space', true);
      const slow = await until('the brake to slow the car', async () => {
        const v = await ask(engine, 'print speed PlayerCar');
        return v < fast - 3 && { v };
      }, 20000, 200);
      await engine.key('Space', false);
      assert.ok(steered, 'Left turned the wheel');
      assert.ok(slow.v < fast, `Space braked (${fast} -> ${slow.v} m/s)`);
      healthy();
    });

    test('a hidden page pauses and comes back into the pause panel', async () => {
      await until('the race running', async () => (await ask(engine, 'print timescale')) === 1, 30000, 250);
      await setHidden(engine, true);
      await setHidden(engine, false);
      await until('the pause', async () => (await ask(engine, 'print timescale')) === 0, 10000, 200);
      assert.equal(await ask(engine, 'print active SettingsPanel'), true);
      await shot('paused-after-hidden');
      // Escape closes the card and the race goes on.
      await until('the race again', async () => {
        if ((await ask(engine, 'print timescale')) === 1) return true;
        await keyTap(engine, 'Escape');
        return false;
      }, 10000, 1000);
      healthy();
    });

    test('the money a race pays survives a reload', async () => {
      await keyTap(engine, 'KeyH');
      const end = await raceEvent('race_end', 30000);
      assert.ok(end.money >= 4321, `money after the race: ${end.money}`);
      await home();
      assert.equal(await ask(engine, 'print prefs Money int'), end.money);
      await setHidden(engine, true);  // the player switches away, which saves
      await until('the store copied to browser storage', () => engine.evaluate(() => !Module.storeSaving()), 30000, 100);
      await setHidden(engine, false);
      await engine.reload();
      await gameReady(engine);
      await reachGarage(engine, click);
      assert.equal(await ask(engine, 'print prefs Money int'), end.money);
      healthy();
    });

    test('portrait shows the turn-your-phone overlay', async () => {
      await engine.goto('about:blank');  // the landscape game stops drawing first
      await engine.resize({ width: 390, height: 844, scale: 3 });
      await engine.goto(`${server.url}?nosw`);
      const state = () => engine.evaluate(() => ({
        shown: getComputedStyle(document.getElementById('turn')).display !== 'none',
        coarse: matchMedia('(pointer: coarse)').matches,
        portrait: matchMedia('(orientation: portrait)').matches,
        text: document.getElementById('turn').innerText,
      }));
      if (engine.can.coarsePointer) {
        const s = await until('the overlay', async () => { const v = await state(); return v.shown && v; }, 10000, 200);
        assert.match(s.text, /Turn your phone/);
        await shot('portrait');
      } else {
        // A desktop window has a fine pointer: the overlay must leave it alone.
        cannot('emulate a touch screen\'s coarse pointer: checked that a portrait desktop window is not covered');
        const s = await state();
        assert.equal(s.portrait, true, 'the window is portrait');
        assert.equal(s.coarse, false);
        assert.equal(s.shown, false, 'no overlay over a desktop window');
      }
      await engine.goto('about:blank');
      await engine.resize(phone);
    });

    test('offline: with the service worker installed, a reload without the network reaches the garage', async () => {
      const own = await startServer();
      try {
        await engine.goto(`${own.url}?events=1`);
        await gameReady(engine);
        await until('the service worker in control', () => engine.evaluate(() =>
          navigator.serviceWorker ? navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller) : 'none'), 60000, 500)
          .then((v) => { if (v === 'none') throw new Error('no service worker in this engine'); });
        await until('the build cached', () => engine.evaluate(async () => {
          const key = (await caches.keys()).find((k) => k.startsWith('driftgate-'));
          if (!key) return false;
          const names = (await (await caches.open(key)).keys()).map((r) => new URL(r.url).pathname);
          return ['/', '/driftgate.js', '/driftgate.wasm', '/driftgate.data'].every((f) => names.includes(f));
        }), 60000, 500);
        await reachGarage(engine, click);
        await run(engine, 'set prefs Money int 777');
        assert.equal(await ask(engine, 'print prefs Money int'), 777);
        await until('the store copied to browser storage', () => engine.evaluate(() => !Module.storeSaving()), 30000, 100);
        own.close();
        await own.exited;
        await engine.setOffline(true);
        await engine.reload();
        await gameReady(engine);
        await reachGarage(engine, click);
        assert.equal(await ask(engine, 'print prefs Money int'), 777);
        await shot('garage-offline');
        healthy();
      } finally {
        own.close();
        await engine.setOffline(false);
      }
    });
  });
}
