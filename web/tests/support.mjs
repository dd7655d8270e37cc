// Browser test support: a local server for build-web/, Debian's chromium through playwright-core
// (never a downloaded browser), a phone context, and ways to read and drive the game.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..');
export const buildDir = process.env.DG_WEB_BUILD || path.join(repo, 'build-web');
export const shotDir = process.env.DG_WEB_SHOTS || path.join(repo, 'build-web', 'test-shots');

export const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export async function startServer(root = buildDir, script = path.join(repo, 'web', 'serve.mjs')) {
  const child = spawn(process.execPath, [script, '--root', root,
    '--host', '127.0.0.1', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the server did not start')), 10000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /at (http:\/\/\S+)/.exec(out);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on('exit', (code) => reject(new Error(`the server exited with ${code}`)));
  });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  return { url, exited, close: () => child.kill() };
}

export async function launch() {
  const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
  if (!fs.existsSync(executablePath)) throw new Error(`no chromium at ${executablePath} (apt-get install chromium)`);
  // Software WebGL 2 (SwiftShader): these machines have no GPU.
  return chromium.launch({ executablePath, headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=user-gesture-required', '--enable-precise-memory-info'] });
}

/// A page of the game with its console collected: log lines, and the JSON prints of commands.
export async function openGame(context, url, query = 'events=1') {
  const page = await context.newPage();
  const game = { page, lines: [], errors: [] };
  page.on('console', (m) => game.lines.push(m.text()));
  page.on('pageerror', (e) => game.errors.push(e.message));
  await page.goto(`${url}?${query}`);
  await gameStarted(game);
  return game;
}

/// Waits for the game's runtime (after a load or a reload); says what the page showed if not.
export async function gameStarted(game, from = 0, timeoutMs = 60000) {
  await game.page.waitForFunction(() => window.Module && Module.ready === true, null, { timeout: timeoutMs })
    .catch(async (e) => {
      const shown = await game.page.evaluate(() => document.getElementById('failed').textContent).catch(() => '');
      throw new Error(`${e.message}\nthe page shows: ${shown || '(nothing)'}\nit logged: ` +
        `${game.lines.slice(from).join('\n')}\n${game.errors.join('\n')}`);
    });
}

/// The page's own failure lines (the GPU context lost, the runtime stopped, files missing), the
/// browser's reports of WebGL calls that failed (it logs them to the page's console), and a letter
/// the page's cut-down fonts lack.
const failureLine = /^DriftGate (lost its graphics|stopped|could not be loaded|needs WebGL)|GL_[A-Z_]+:|^WebGL: |Font: no glyph/;

/// Fails when the page threw, failed a WebGL call or showed a failure since it was opened.
export function assertHealthy(game) {
  const bad = [...game.errors, ...game.lines.filter((l) => failureLine.test(l))];
  if (bad.length) throw new Error(`the page failed:\n${bad.slice(0, 10).join('\n')}`);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// Polls fn until it returns a truthy value; the last value is in the error otherwise.
export async function until(what, fn, timeoutMs = 30000, everyMs = 100) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await fn();
    if (last) return last;
    await sleep(everyMs);
  }
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}

/// Runs commands of the automation language in the game (from its next frame).
export async function run(game, commands) {
  await game.page.evaluate((c) => Module.ccall('dg_web_run', null, ['string'], [c]), commands);
}

/// One print command's value, e.g. ask(game, 'print scene').
export async function ask(game, command) {
  const [, what] = command.split(/\s+/);
  const from = game.lines.length;
  await run(game, command);
  return until(command, () => {
    for (let i = from; i < game.lines.length; i++) {
      const l = game.lines[i];
      if (!l.startsWith('{')) continue;
      try {
        const j = JSON.parse(l);
        if (j.print === what) return { value: j.value };
      } catch { /* a log line */ }
    }
    return null;
  }, 20000, 20).then((r) => r.value);
}

export async function events(game) {
  const text = await game.page.evaluate(() => {
    try { return FS.readFile('/events.jsonl', { encoding: 'utf8' }); } catch { return ''; }
  });
  return text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
}

/// Where the active UI object is on the page (CSS pixels), or null.
export async function locate(game, name) {
  const s = await game.page.evaluate((n) => Module.ccall('dg_web_locate', 'string', ['string'], [n]), name);
  if (!s) return null;
  const [x, y] = s.split(' ').map(Number);
  return { x, y };
}

/// Waits until every write so far has been copied to the browser's storage. Writes copy
/// themselves when they commit, so after a command that writes call this with nothing between.
export async function savedToBrowserStorage(game) {
  await until('the store copied to browser storage', () => game.page.evaluate(() => !Module.storeSaving()), 30000, 50);
}

/// Touches an active UI object where a player would.
export async function tapObject(game, name, timeoutMs = 30000) {
  const at = await until(`${name} on screen`, () => locate(game, name), timeoutMs);
  await game.page.touchscreen.tap(at.x, at.y);
}

/// To the garage, closing an interstitial ad on the way as a player would.
export async function reachGarage(game, timeoutMs = 90000) {
  await until('the garage', async () => {
    const sc = await ask(game, 'print scene');
    if (sc === 1) return true;
    const close = await locate(game, 'CloseButton');
    if (close) await game.page.touchscreen.tap(close.x, close.y);
    return false;
  }, timeoutMs, 500);
}

/// What the page sees on an app switch (headless pages are never really hidden).
export function setHidden(game, hidden) {
  return game.page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

export async function waitForScene(game, index, timeoutMs = 30000) {
  return until(`scene ${index}`, async () => (await ask(game, 'print scene')) === index, timeoutMs, 200);
}

export async function shot(game, name) {
  fs.mkdirSync(shotDir, { recursive: true });
  await game.page.screenshot({ path: path.join(shotDir, `${name}.png`) });
}

/// Real touch points through the browser's input pipeline (several fingers at once).
export async function touches(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })) });
  return { send };
}
