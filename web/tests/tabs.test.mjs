// Two tabs of the game on one browser profile share one store in IndexedDB, and each copy writes
// the whole store: only one tab plays, another says so and can take over, and every purchase a
// tab showed is there for the tab that plays next, a third tab and a reload.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  ask, assertHealthy, gameStarted, launch, phone, reachGarage, run, savedToBrowserStorage, shot,
  startServer, until,
} from './support.mjs';

let server, browser;

before(async () => {
  server = await startServer();
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// A tab of the page, its console collected; it may or may not get to play.
async function openTab(context) {
  const page = await context.newPage();
  const tab = { page, lines: [], errors: [] };
  page.on('console', (m) => tab.lines.push(m.text()));
  page.on('pageerror', (e) => tab.errors.push(e.message));
  await page.goto(`${server.url}?events=1`);
  return tab;
}

const coverText = (tab) => tab.page.evaluate(() => {
  const c = document.getElementById('elsewhere');
  return !c || getComputedStyle(c).display === 'none' ? '' : c.innerText;
});

// The value of the first print of `name` after line `from`.
function printed(tab, name, from) {
  for (let i = from; i < tab.lines.length; i++) {
    const l = tab.lines[i];
    if (!l.startsWith('{')) continue;
    try {
      const j = JSON.parse(l);
      if (j.print === 'prefs' && j.name === name) return { value: j.value };
    } catch { /* a log line */ }
  }
  return null;
}

// Buys one level of upgrade u in the garage's market, as a finger would, and returns the level
// and the money the tab shows afterwards.
async function buy(tab, u) {
  const from = tab.lines.length;
  await run(tab, 'tap MenuLeftButton\nwait 0.5\ntap MenuLeftButton\nwait 2.5\n' +
    `tap Upgrade${u}Button\nwait 0.5\ntap BuyButton\nwait 0.5\n` +
    `print prefs 0Upgrade${u} int\nprint prefs Money int\n`);
  const money = await until(`upgrade ${u} bought`, () => printed(tab, 'Money', from), 60000, 100)
    .catch(async (e) => { await shot(tab, `tab-buy-${u}-failed`); throw e; });
  await savedToBrowserStorage(tab);
  return { level: printed(tab, `0Upgrade${u}`, from).value, money: money.value };
}

async function takeOver(tab) {
  const seen = tab.lines.length;
  await tab.page.click('#play-here');
  await gameStarted(tab, seen);
  await reachGarage(tab);
}

test('one tab plays; another says so, takes over, and keeps every purchase', async () => {
  const context = await browser.newContext({ ...phone, serviceWorkers: 'block' });
  try {
    const a = await openTab(context);
    await gameStarted(a);
    await reachGarage(a);
    await run(a, 'set prefs Money int 5000');
    await savedToBrowserStorage(a);

    // Tab B opens while A plays: it does not start a game of its own.
    const b = await openTab(context);
    await until('tab B says the game plays elsewhere', async () =>
      /open in another tab/.test(await coverText(b)), 20000);
    assert.equal(await b.page.evaluate(() => !!(window.Module && Module.ready)), false, 'B runs no game');
    await shot(b, 'tab-open-elsewhere');

    assert.deepEqual(await buy(a, 0), { level: 2, money: 4000 });

    // B takes over: A stops and says so; B finds A's purchase and buys its own.
    await takeOver(b);
    await until('tab A says the game plays elsewhere', async () =>
      /playing in another tab/.test(await coverText(a)), 20000);
    await shot(a, 'tab-taken-over');
    assert.equal(await ask(b, 'print prefs 0Upgrade0 int'), 2, "A's purchase is in B's store");
    assert.deepEqual(await buy(b, 1), { level: 2, money: 3000 });

    // A plays again from its cover: it starts afresh and sees both purchases.
    const seen = a.lines.length;
    await a.page.click('#play-here');
    await gameStarted(a, seen);
    await reachGarage(a);
    assert.equal(await ask(a, 'print prefs 0Upgrade0 int'), 2);
    assert.equal(await ask(a, 'print prefs 0Upgrade1 int'), 2);
    assert.equal(await ask(a, 'print prefs Money int'), 3000);
    await until('tab B stopped', async () => /playing in another tab/.test(await coverText(b)), 20000);

    // With both closed, a third tab, and then its reload, show every purchase.
    for (const t of [a, b]) {
      for (const e of t.errors) assert.fail(`the page threw: ${e}`);
      await t.page.close();
    }
    const c = await openTab(context);
    await gameStarted(c);
    await reachGarage(c);
    const stored = async () => [await ask(c, 'print prefs 0Upgrade0 int'),
      await ask(c, 'print prefs 0Upgrade1 int'), await ask(c, 'print prefs Money int')];
    assert.deepEqual(await stored(), [2, 2, 3000]);
    const seenC = c.lines.length;
    await c.page.reload();
    await gameStarted(c, seenC);
    await reachGarage(c);
    assert.deepEqual(await stored(), [2, 2, 3000]);
    assertHealthy(c);
  } finally {
    await context.close();
  }
});
