// The dev server against requests a phone on the same network, or anyone else there, may send:
// only the page's own files, by GET and HEAD, never through a link out of the folder, the packed
// copies with their encoding, 304s for what the browser has, and a 400 (not a dead server) for a
// path that names nothing. A fixture folder stands in for build-web/ (no browser build needed).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { startServer } from './support.mjs';

let server, dir, port;
const wasm = Buffer.from('\0asm' + 'game code '.repeat(2000));
const files = {
  'index.html': '<!doctype html><title>DriftGate</title>',
  'driftgate.js': 'var Module;',
  'driftgate.data': 'packed content',
  'build-stamp.js': "self.DG_BUILD = 'x';",
  // The build's own files, which share the folder with the page.
  'CMakeCache.txt': 'CMAKE_HOME_DIRECTORY:INTERNAL=/home/someone/driftgate',
  'compile_commands.json': '[{"directory": "/home/someone/driftgate/build-web"}]',
  'build.ninja': 'rule CXX',
  '.ninja_log': '# ninja log v5',
  'libdg_web_stb.a': '!<arch>',
  'CMakeFiles/driftgate.dir/main.cpp.o': 'object',
  'secret.txt': 'not shipped',
};

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'dg-serve-'));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
  fs.writeFileSync(path.join(dir, 'driftgate.wasm'), wasm);
  fs.writeFileSync(path.join(dir, 'driftgate.wasm.br'), zlib.brotliCompressSync(wasm));
  fs.writeFileSync(path.join(dir, 'driftgate.wasm.gz'), zlib.gzipSync(wasm));
  // A packed copy left over from an earlier build: older than its file, never sent.
  fs.writeFileSync(path.join(dir, 'driftgate.js.br'), zlib.brotliCompressSync('var Old;'));
  const old = new Date(Date.now() - 3600e3);
  fs.utimesSync(path.join(dir, 'driftgate.js.br'), old, old);
  // Links: one out of the folder under a shipped name, one that stays inside.
  fs.symlinkSync('/etc/passwd', path.join(dir, 'icon-192.png'));
  fs.symlinkSync(path.join(dir, 'driftgate.data'), path.join(dir, 'icon-512.png'));
  fs.symlinkSync('/etc', path.join(dir, 'etc'));
  server = await startServer(dir);
  port = Number(new URL(server.url).port);
});

after(() => {
  if (server) server.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

/// One raw request (the request line exactly as written); the status, headers and body.
function request(line, headers = {}) {
  return new Promise((resolve, reject) => {
    const s = net.connect(port, '127.0.0.1');
    const chunks = [];
    s.on('data', (d) => chunks.push(d));
    // A refused request may be cut while it is still being sent: its answer came first.
    s.on('error', (e) => (chunks.length ? finish() : reject(e)));
    s.on('end', finish);
    function finish() {
      const all = Buffer.concat(chunks);
      const split = all.indexOf('\r\n\r\n');
      const head = all.subarray(0, split < 0 ? all.length : split).toString('latin1').split('\r\n');
      const status = Number((/^HTTP\/1\.1 (\d+)/.exec(head[0]) || [])[1]);
      const h = {};
      for (const l of head.slice(1)) { const i = l.indexOf(':'); h[l.slice(0, i).toLowerCase()] = l.slice(i + 1).trim(); }
      resolve({ status, headers: h, body: split < 0 ? Buffer.alloc(0) : all.subarray(split + 4) });
    }
    const extra = Object.entries(headers).map(([k, v]) => `${k}: ${v}\r\n`).join('');
    s.write(`${line}\r\nHost: 127.0.0.1\r\nConnection: close\r\n${extra}\r\n`);
  });
}

test('only the shipped files answer, and nothing leads out of the folder', async () => {
  const cases = [
    // [request line, status, what it shows]
    ['GET / HTTP/1.1', 200, 'the page'],
    ['GET /index.html HTTP/1.1', 200, 'the page by name'],
    ['GET /index.html?events=1#x HTTP/1.1', 200, 'a query does not change the file'],
    ['GET /driftgate.data HTTP/1.1', 200, 'the packed content'],
    ['GET /icon-512.png HTTP/1.1', 200, 'a link that stays inside the folder'],
    ['GET /CMakeCache.txt HTTP/1.1', 404, 'the build cache'],
    ['GET /compile_commands.json HTTP/1.1', 404, 'the compile commands (this machine\'s paths)'],
    ['GET /build.ninja HTTP/1.1', 404, 'the build file'],
    ['GET /.ninja_log HTTP/1.1', 404, 'the build log'],
    ['GET /libdg_web_stb.a HTTP/1.1', 404, 'a library'],
    ['GET /CMakeFiles/driftgate.dir/main.cpp.o HTTP/1.1', 404, 'an object file'],
    ['GET /CMakeFiles/ HTTP/1.1', 404, 'a folder'],
    ['GET /secret.txt HTTP/1.1', 404, 'any other file'],
    ['GET /driftgate.wasm.br HTTP/1.1', 404, 'a packed copy by its own name'],
    ['GET /icon-192.png HTTP/1.1', 404, 'a shipped name that links out of the folder'],
    ['GET /etc/passwd HTTP/1.1', 404, 'through a linked folder'],
    ['GET /../../../../etc/passwd HTTP/1.1', 404, 'dot segments'],
    ['GET /%2e%2e/%2e%2e/%2e%2e/etc/passwd HTTP/1.1', 404, 'encoded dot segments'],
    ['GET /..%2f..%2f..%2fetc%2fpasswd HTTP/1.1', 404, 'encoded slashes'],
    ['GET /..%5c..%5cetc%5cpasswd HTTP/1.1', 400, 'encoded backslashes'],
    ['GET //etc/passwd HTTP/1.1', 404, 'a doubled slash'],
    ['GET /index.html/../CMakeCache.txt HTTP/1.1', 404, 'a shipped name, then up'],
    ['GET /%00 HTTP/1.1', 400, 'an encoded NUL'],
    ['GET /index.html%00.png HTTP/1.1', 400, 'a NUL inside a shipped name'],
    ['GET /%00/../index.html HTTP/1.1', 200, 'a NUL segment the dot segments take away'],
    ['GET /index.html%0a HTTP/1.1', 400, 'an encoded line feed'],
    ['GET /%zz HTTP/1.1', 400, 'a broken escape'],
    ['GET /%e0%a4%a HTTP/1.1', 400, 'a cut UTF-8 escape'],
    ['GET /%c0%ae%c0%ae/etc/passwd HTTP/1.1', 400, 'overlong UTF-8 dots'],
    ['GET * HTTP/1.1', 400, 'an asterisk target'],
    ['GET http://127.0.0.1/index.html HTTP/1.1', 400, 'an absolute target (not a proxy)'],
    [`GET /${'a'.repeat(8000)} HTTP/1.1`, 404, 'a long path'],
    ['POST /index.html HTTP/1.1', 405, 'POST'],
    ['PUT /index.html HTTP/1.1', 405, 'PUT'],
    ['DELETE /index.html HTTP/1.1', 405, 'DELETE'],
    ['PATCH /index.html HTTP/1.1', 405, 'PATCH'],
    ['OPTIONS / HTTP/1.1', 405, 'OPTIONS'],
    ['TRACE / HTTP/1.1', 405, 'TRACE'],
  ];
  const wrong = [];
  for (const [line, status, what] of cases) {
    const r = await request(line);
    if (r.status !== status) wrong.push(`${what} (${line.slice(0, 60)}): ${r.status}, not ${status}`);
    if (r.status === 405 && r.headers.allow !== 'GET, HEAD') wrong.push(`${what}: Allow ${r.headers.allow}`);
    if (r.status !== 200 && /root:|CMAKE|directory|arch|object|not shipped/.test(r.body.toString())) wrong.push(`${what}: leaked ${r.body}`);
  }
  assert.deepEqual(wrong, []);
  // Headers past the limit are refused, and the server answers the next request.
  const big = await request('GET / HTTP/1.1', { 'X-Filler': 'x'.repeat(64 * 1024) });
  assert.equal(big.status, 431);
  const many = await request('GET / HTTP/1.1', Object.fromEntries([...Array(3000)].map((_, i) => [`X-H${i}`, 'y'])));
  assert.ok([200, 431].includes(many.status), `many headers: ${many.status}`);
  assert.equal((await request('GET / HTTP/1.1')).status, 200, 'the server still answers');
});

test('packed copies go with their encoding and type, and a known file answers 304', async () => {
  const cases = [
    // [Accept-Encoding, Content-Encoding sent, how to read the body]
    ['br, gzip, deflate', 'br', zlib.brotliDecompressSync],
    ['gzip, deflate, br;q=0', 'gzip', zlib.gunzipSync],
    ['gzip', 'gzip', zlib.gunzipSync],
    ['identity', undefined, (b) => b],
    [undefined, undefined, (b) => b],
  ];
  const tags = new Set();
  for (const [accept, coding, read] of cases) {
    const r = await request('GET /driftgate.wasm HTTP/1.1', accept ? { 'Accept-Encoding': accept } : {});
    assert.equal(r.status, 200, String(accept));
    assert.equal(r.headers['content-type'], 'application/wasm');
    assert.equal(r.headers['content-encoding'], coding, String(accept));
    assert.equal(r.headers.vary, 'Accept-Encoding');
    assert.equal(Number(r.headers['content-length']), r.body.length);
    assert.ok(read(r.body).equals(wasm), `the wasm, read back (${accept})`);
    assert.ok(r.headers['last-modified'] && r.headers.etag, 'validators');
    tags.add(r.headers.etag);
  }
  assert.equal(tags.size, 3, 'each encoding has its own tag');

  const first = await request('GET /driftgate.wasm HTTP/1.1', { 'Accept-Encoding': 'br' });
  const again = await request('GET /driftgate.wasm HTTP/1.1', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  const otherCoding = await request('GET /driftgate.wasm HTTP/1.1', { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
  assert.equal(otherCoding.status, 200, 'a tag of another encoding is not this one');

  const head = await request('HEAD /driftgate.wasm HTTP/1.1', { 'Accept-Encoding': 'br' });
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], first.headers['content-length']);
  assert.equal(head.body.length, 0);

  const stale = await request('GET /driftgate.js HTTP/1.1', { 'Accept-Encoding': 'br' });
  assert.equal(stale.headers['content-encoding'], undefined, 'a packed copy older than its file');
  assert.equal(stale.body.toString(), files['driftgate.js']);

  // A file replaced by a new build: a new tag, and the old one no longer matches.
  const before = (await request('GET /driftgate.data HTTP/1.1')).headers.etag;
  fs.writeFileSync(path.join(dir, 'driftgate.data'), 'new packed content');
  const renewed = await request('GET /driftgate.data HTTP/1.1', { 'If-None-Match': before });
  assert.equal(renewed.status, 200);
  assert.equal(renewed.body.toString(), 'new packed content');
});
