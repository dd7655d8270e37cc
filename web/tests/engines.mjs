// The three browser engines a phone player meets, behind one small driver each, so that one
// list of checks runs in all of them:
//   chromium  Debian's chromium through playwright-core (CDP): real touch points, headless.
//   firefox   Debian's firefox-esr through puppeteer-core over WebDriver BiDi, in a real window
//             (headless Firefox has no WebGL): real touch points, one BiDi source per finger.
//   webkit    WebKitGTK's MiniBrowser through WebKitWebDriver (W3C WebDriver, plain HTTP): the
//             driver sends touch actions as mouse events, so touches are made by the page.
// Everything an engine needs that the others do not lives in this file, with its reason. None is
// downloaded: the browsers are Debian packages, the drivers npm packages in web/package.json.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

export const engineNames = ['chromium', 'firefox', 'webkit'];

const firefoxBinary = process.env.FIREFOX || '/usr/bin/firefox-esr';
const webkitDriver = process.env.WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const miniBrowser = process.env.WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const chromiumBinary = process.env.CHROMIUM || '/usr/bin/chromium';

/// Why an engine cannot run here at all (a missing package or display), or null.
export function unavailable(name) {
  const need = { chromium: chromiumBinary, firefox: firefoxBinary, webkit: webkitDriver }[name];
  if (!fs.existsSync(need)) return `${need} is not installed`;
  if (name === 'webkit' && !fs.existsSync(miniBrowser)) return `${miniBrowser} is not installed`;
  if (name !== 'chromium' && !process.env.DISPLAY) return 'no X display (run under xvfb-run)';
  return null;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Key names as the game's controls know them, in each protocol's words.
const webdriverKeys = { ArrowUp: '\uE013', ArrowDown: '\uE015', ArrowLeft: '\uE012', ArrowRight: '\uE014',
  Escape: '\uE00C', Space: ' ', KeyH: 'h' };
const puppeteerKeys = { Space: 'Space', KeyH: 'KeyH' };

/// Opens an engine. shape: { width, height, scale } in CSS pixels and device scale; pages of the
/// returned browser share one profile (so IndexedDB and the service worker carry over reloads).
export async function openEngine(name, shape) {
  if (name === 'chromium') return ChromiumEngine.open(shape);
  if (name === 'firefox') return FirefoxEngine.open(shape);
  if (name === 'webkit') return WebKitEngine.open(shape);
  throw new Error(`unknown engine ${name}`);
}

// Playwright and puppeteer move and press a page's mouse alike.
async function pageMouse(page, kind, x, y) {
  await page.mouse.move(x, y);
  if (kind === 'down') await page.mouse.down();
  else if (kind === 'up') await page.mouse.up();
}

// What every engine offers the checks:
//   lines, errors               console lines and page errors since the page was opened
//   goto(url), reload()         resolve once the document has loaded
//   evaluate(fn, arg)           fn runs in the page (a promise is awaited)
//   mouse(kind, x, y)           kind: move, down, up (left button), CSS pixels of the viewport
//   touch(points)               the fingers now on the glass, [{ id, x, y }]: fingers new to the
//                               list go down, known ones move, missing ones lift
//   key(name, down)             ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Space, Escape, KeyH
//   screenshot(file), resize(shape), close()
//   can                         what this engine's protocol can do: { realTouch, multiTouch,
//                               coarsePointer, offline }
class ChromiumEngine {
  static async open(shape) {
    const e = new ChromiumEngine();
    e.browser = await chromium.launch({ executablePath: chromiumBinary, headless: true,
      args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
        '--autoplay-policy=user-gesture-required'] });
    e.context = await e.browser.newContext(ChromiumEngine.contextOf(shape));
    await e.#newPage();
    return e;
  }
  static contextOf(s) {
    return { viewport: { width: s.width, height: s.height }, deviceScaleFactor: s.scale, isMobile: true, hasTouch: true };
  }
  name = 'chromium';
  can = { realTouch: true, multiTouch: true, coarsePointer: true, offline: true };
  lines = [];
  errors = [];
  async #newPage() {
    this.page = await this.context.newPage();
    this.page.on('console', (m) => this.lines.push(m.text()));
    this.page.on('pageerror', (err) => this.errors.push(err.message));
    this.cdp = await this.context.newCDPSession(this.page);
    this.fingers = new Map();
  }
  goto(url) { return this.page.goto(url); }
  reload() { this.fingers.clear(); return this.page.reload(); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  mouse(kind, x, y) { return pageMouse(this.page, kind, x, y); }
  async touch(points) {
    const known = new Set(this.fingers.keys());
    const down = points.filter((p) => !known.has(p.id));
    const kept = points.filter((p) => known.has(p.id));
    const lifted = [...known].filter((id) => !points.some((p) => p.id === id));
    const send = (type, list) => this.cdp.send('Input.dispatchTouchEvent', { type,
      touchPoints: list.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })) });
    if (lifted.length) await send('touchEnd', [...this.fingers.values()].filter((p) => !lifted.includes(p.id)));
    for (const id of lifted) this.fingers.delete(id);
    if (kept.length) await send('touchMove', [...kept, ...[...this.fingers.values()].filter((p) => !kept.some((k) => k.id === p.id))]);
    for (const p of kept) this.fingers.set(p.id, p);
    if (down.length) {
      for (const p of down) this.fingers.set(p.id, p);
      await send('touchStart', [...this.fingers.values()]);
    }
  }
  key(name, down) { return down ? this.page.keyboard.down(name === 'Space' ? ' ' : name === 'KeyH' ? 'h' : name) : this.page.keyboard.up(name === 'Space' ? ' ' : name === 'KeyH' ? 'h' : name); }
  screenshot(file) { return this.page.screenshot({ path: file }); }
  async resize(shape) {
    // A device's shape is the context's: a new context, and with it a new page.
    await this.context.close();
    this.context = await this.browser.newContext(ChromiumEngine.contextOf(shape));
    await this.#newPage();
  }
  async setOffline(offline) { await this.context.setOffline(offline); }
  close() { return this.browser.close(); }
}

class FirefoxEngine {
  static async open(shape) {
    const e = new FirefoxEngine();
    e.browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefoxBinary, headless: false,
      protocol: 'webDriverBiDi', args: [`--width=${shape.width}`, `--height=${shape.height + 120}`],
      extraPrefsFirefox: {
        // Mesa's software GL under Xvfb is on Firefox's block list; the game needs WebGL 2.
        'webgl.force-enabled': true,
        // Touch events exist on desktop Firefox only where it sees a touch screen.
        'dom.w3c_touch_events.enabled': 1,
        // A phone's pointer: "(pointer: coarse)" is what shows the turn-your-phone overlay.
        'ui.primaryPointerCapabilities': 1,
        'ui.allPointerCapabilities': 1,
        'media.autoplay.default': 1,
        'full-screen-api.allow-trusted-requests-only': true,
      } });
    e.page = (await e.browser.pages())[0] || (await e.browser.newPage());
    e.page.on('console', (m) => e.lines.push(m.text()));
    e.page.on('pageerror', (err) => e.errors.push(err.message));
    await e.resize(shape);
    return e;
  }
  name = 'firefox';
  can = { realTouch: true, multiTouch: true, coarsePointer: true, offline: true };
  lines = [];
  errors = [];
  fingers = new Map();  // id -> puppeteer touch handle
  goto(url) { return this.page.goto(url); }
  async reload() { this.fingers.clear(); await this.page.reload(); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  mouse(kind, x, y) { return pageMouse(this.page, kind, x, y); }
  async touch(points) {
    for (const [id, h] of [...this.fingers]) {
      if (!points.some((p) => p.id === id)) { await h.end(); this.fingers.delete(id); }
    }
    for (const p of points) {
      const h = this.fingers.get(p.id);
      if (h) await h.move(p.x, p.y);
      else this.fingers.set(p.id, await this.page.touchscreen.touchStart(p.x, p.y));
    }
  }
  key(name, down) {
    const k = puppeteerKeys[name] || name;
    return down ? this.page.keyboard.down(k) : this.page.keyboard.up(k);
  }
  screenshot(file) { return this.page.screenshot({ path: file }); }
  resize(shape) { return this.page.setViewport({ width: shape.width, height: shape.height, deviceScaleFactor: shape.scale }); }
  // BiDi has no network switch in this Firefox: the tests stop their server instead.
  async setOffline() {}
  close() { return this.browser.close(); }
}

// WebKitWebDriver speaks W3C WebDriver over HTTP; a few calls are all the checks need.
class WebKitEngine {
  static async open(shape) {
    const e = new WebKitEngine();
    e.port = await freePort();
    e.driver = spawn(webkitDriver, [`--port=${e.port}`], { stdio: ['ignore', 'ignore', 'pipe'] });
    e.driver.stderr.on('data', () => {});  // MiniBrowser's GTK warnings
    const base = `http://127.0.0.1:${e.port}`;
    for (let i = 0; ; i++) {
      try { await fetch(`${base}/status`); break; } catch (err) { if (i > 100) throw err; await sleep(100); }
    }
    e.base = base;
    const s = await e.#call('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } } });
    e.session = `/session/${s.sessionId}`;
    e.version = s.capabilities.browserVersion;
    await e.resize(shape);
    return e;
  }
  name = 'webkit';
  // WebKitGTK's driver turns touch actions into mouse events and has no pointer or network
  // emulation: touches are page-made TouchEvents, one finger list at a time.
  can = { realTouch: false, multiTouch: true, coarsePointer: false, offline: true };
  lines = [];
  errors = [];
  async #call(method, path, body) {
    const r = await fetch(this.base + path, { method, headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body) });
    const j = await r.json();
    if (j.value && j.value.error) throw new Error(`webkit ${path}: ${j.value.error}: ${j.value.message}`);
    return j.value;
  }
  #s(method, path, body) { return this.#call(method, this.session + path, body); }
  async #capture() {
    // The driver has no console events: the page's console is copied into a list, read on the
    // next call (lines before the copy starts, while the page loads, are not seen).
    await this.#s('POST', '/execute/sync', { script: `
      if (window.dgConsole) return;
      window.dgConsole = [];
      for (const level of ['log', 'info', 'warn', 'error']) {
        const real = console[level].bind(console);
        console[level] = (...a) => { window.dgConsole.push(a.join(' ')); real(...a); };
      }
      window.addEventListener('error', (e) => window.dgConsole.push('PAGEERROR ' + e.message));`, args: [] });
  }
  async #drain() {
    const got = await this.#s('POST', '/execute/sync', {
      script: 'const l = window.dgConsole || []; window.dgConsole = window.dgConsole ? [] : undefined; return l;', args: [] });
    for (const l of got || []) (l.startsWith('PAGEERROR ') ? this.errors : this.lines).push(l.replace(/^PAGEERROR /, ''));
  }
  async goto(url) { await this.#s('POST', '/url', { url }); await this.#capture(); }
  async reload() { await this.#s('POST', '/refresh', {}); await this.#capture(); }
  async evaluate(fn, arg) {
    await this.#capture();
    const v = await this.#s('POST', '/execute/sync', { script: `return (${fn.toString()})(arguments[0]);`, args: [arg === undefined ? null : arg] });
    await this.#drain();
    return v;
  }
  #pointer(actions) {
    return this.#s('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  }
  mouse(kind, x, y) {
    const move = { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 };
    if (kind === 'move') return this.#pointer([move]);
    return this.#pointer([move, { type: kind === 'down' ? 'pointerDown' : 'pointerUp', button: 0 }]);
  }
  touch(points) {
    return this.evaluate((pts) => {
      const canvas = document.getElementById('canvas');
      const before = window.dgFingers || new Map();
      // WebKitGTK has TouchEvent and Touch but constructs neither: the events are plain events
      // carrying the lists a touch event has, which is all the game's handler reads.
      const make = (p) => ({ identifier: p.id, target: canvas, clientX: p.x, clientY: p.y,
        pageX: p.x + scrollX, pageY: p.y + scrollY, screenX: p.x, screenY: p.y, radiusX: 4, radiusY: 4, force: 1 });
      const now = new Map(pts.map((p) => [p.id, make(p)]));
      // touches: the fingers on the glass after the event; changedTouches: those it is about.
      const fire = (type, changed) => {
        const e = new Event(type, { bubbles: true, cancelable: true });
        const list = (l) => Object.assign([...l], { item: (i) => l[i] || null });
        Object.defineProperties(e, { touches: { value: list([...now.values()]) },
          targetTouches: { value: list([...now.values()]) }, changedTouches: { value: list(changed) } });
        canvas.dispatchEvent(e);
      };
      const lifted = [...before.keys()].filter((id) => !now.has(id)).map((id) => before.get(id));
      if (lifted.length) fire('touchend', lifted);
      const moved = pts.filter((p) => before.has(p.id)).map((p) => now.get(p.id));
      if (moved.length) fire('touchmove', moved);
      const started = pts.filter((p) => !before.has(p.id)).map((p) => now.get(p.id));
      if (started.length) fire('touchstart', started);
      window.dgFingers = now;
    }, points);
  }
  key(name, down) {
    const value = webdriverKeys[name];
    return this.#s('POST', '/actions', { actions: [{ type: 'key', id: 'keys', actions: [{ type: down ? 'keyDown' : 'keyUp', value }] }] });
  }
  async screenshot(file) {
    fs.writeFileSync(file, Buffer.from(await this.#s('GET', '/screenshot'), 'base64'));
  }
  async resize(shape) {
    // The window's chrome takes its share: the page gets what is left of the asked-for size.
    await this.#s('POST', '/window/rect', { width: shape.width, height: shape.height });
  }
  async setOffline() {}
  async close() {
    try { await this.#call('DELETE', this.session); } catch { /* already gone */ }
    this.driver.kill();
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => { const { port } = srv.address(); srv.close(() => resolve(port)); });
    srv.on('error', reject);
  });
}

// The game seen through any engine: the same automation commands the phone suite uses.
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

export async function gameReady(engine, timeoutMs = 90000) {
  await until('the game to start', () => engine.evaluate(() => !!(window.Module && Module.ready === true)), timeoutMs, 250)
    .catch(async (err) => {
      const shown = await engine.evaluate(() => document.getElementById('failed').textContent).catch(() => '');
      throw new Error(`${err.message}; the page shows: ${shown || '(nothing)'}; it logged:\n${engine.lines.slice(-20).join('\n')}`);
    });
}

export function run(engine, commands) {
  return engine.evaluate((c) => Module.ccall('dg_web_run', null, ['string'], [c]), commands);
}

export async function ask(engine, command) {
  const [, what] = command.split(/\s+/);
  const from = engine.lines.length;
  await run(engine, command);
  return until(command, async () => {
    if (engine.name === 'webkit') await engine.evaluate(() => 0);  // collects the console
    for (let i = from; i < engine.lines.length; i++) {
      const l = engine.lines[i];
      if (!l.startsWith('{')) continue;
      try {
        const j = JSON.parse(l);
        if (j.print === what) return { value: j.value };
      } catch { /* a log line */ }
    }
    return null;
  }, 20000, 40).then((r) => r.value);
}

export async function locate(engine, name) {
  const s = await engine.evaluate((n) => Module.ccall('dg_web_locate', 'string', ['string'], [n]), name);
  if (!s) return null;
  const [x, y] = s.split(' ').map(Number);
  return { x, y };
}

export async function events(engine) {
  const text = await engine.evaluate(() => {
    try { return FS.readFile('/events.jsonl', { encoding: 'utf8' }); } catch { return ''; }
  });
  return text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
}

export async function click(engine, at) {
  await engine.mouse('move', at.x, at.y);
  await engine.mouse('down', at.x, at.y);
  await sleep(60);
  await engine.mouse('up', at.x, at.y);
}

export async function tap(engine, at) {
  await engine.touch([{ id: 1, x: at.x, y: at.y }]);
  await sleep(60);
  await engine.touch([]);
}

export async function keyTap(engine, name, holdMs = 80) {
  await engine.key(name, true);
  await sleep(holdMs);
  await engine.key(name, false);
}

/// To the garage, closing an interstitial ad on the way by a tap or a click.
export async function reachGarage(engine, press, timeoutMs = 90000) {
  await until('the garage', async () => {
    if ((await ask(engine, 'print scene')) === 1) return true;
    const close = await locate(engine, 'CloseButton');
    if (close) await press(engine, close);
    return false;
  }, timeoutMs, 500);
}

export async function setHidden(engine, hidden) {
  await engine.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
