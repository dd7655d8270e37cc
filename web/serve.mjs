// A small static server for build-web/: scripts/web --serve, and the browser tests.
//
// It may be opened to a whole network (a phone on the same Wi-Fi), and build-web/ also holds the
// build's own files (CMakeCache.txt, compile_commands.json with this machine's paths, objects):
// only the files the page ships are served, by GET and HEAD, and never through a link that leads
// out of the folder. The build writes each big file's .br and .gz beside it; those are sent as
// they are to a browser that takes them, with an ETag so that a returning browser gets a 304.
import http from 'node:http';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 && args[i + 1] ? args[i + 1] : dflt; };
const root = path.resolve(opt('--root', 'build-web'));
const host = opt('--host', '127.0.0.1');
const port = Number(opt('--port', '8080'));

// What the page ships, by the name it is asked for.
const shipped = new Map([
  ['index.html', 'text/html; charset=utf-8'],
  ['driftgate.js', 'text/javascript; charset=utf-8'],
  ['driftgate.wasm', 'application/wasm'],
  ['driftgate.data', 'application/octet-stream'],
  ['sw.js', 'text/javascript; charset=utf-8'],
  ['build-stamp.js', 'text/javascript; charset=utf-8'],
  ['manifest.webmanifest', 'application/manifest+json'],
  ['icon-192.png', 'image/png'],
  ['icon-512.png', 'image/png'],
]);
// Brotli first: a third smaller than gzip on the wasm.
const encodings = [['br', '.br'], ['gzip', '.gz']];

/// The shipped name a request asks for, or an HTTP status to answer instead.
function route(url) {
  let pathname;
  try {
    if (!url.startsWith('/')) return 400;
    pathname = new URL(url, 'http://x').pathname;
  } catch { return 400; }
  let name;
  try { name = decodeURIComponent(pathname); } catch { return 400; }
  // A NUL or a control character never names a file of ours (and a NUL makes fs calls throw).
  if (/[\u0000-\u001f\u007f\\]/.test(name)) return 400;
  if (name === '/') return 'index.html';
  name = name.slice(1);
  return shipped.has(name) ? name : 404;
}

function accepted(header) {
  const take = new Set();
  for (const part of String(header || '').split(',')) {
    const [coding, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (coding && !(q && Number(q.slice(2)) === 0)) take.add(coding);
  }
  return take;
}

// The bytes and the tag of each file sent, kept while the file stays the same.
const loaded = new Map();

/// Opens FILE if it lies in the served folder once links are followed, as a regular file;
/// returns its bytes and stat, or null.
async function readInside(file) {
  let real;
  try {
    real = await fs.promises.realpath(file);
  } catch { return null; }
  const realRoot = await fs.promises.realpath(root);
  if (!real.startsWith(realRoot + path.sep)) return null;
  let fd;
  try {
    fd = await fs.promises.open(real, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK);
    const st = await fd.stat();
    if (!st.isFile()) return null;
    const key = `${real}\0${st.ino}\0${st.size}\0${st.mtimeMs}`;
    const known = loaded.get(real);
    if (known && known.key === key) return known;
    const bytes = await fd.readFile();
    const entry = { key, bytes, mtime: st.mtime,
      etag: '"' + crypto.createHash('sha256').update(bytes).digest('base64url').slice(0, 27) + '"' };
    loaded.set(real, entry);
    return entry;
  } catch {
    return null;
  } finally {
    if (fd) await fd.close();
  }
}

async function answer(req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain' }).end('method not allowed');
    return;
  }
  const name = route(req.url);
  if (typeof name === 'number') { res.writeHead(name, { 'Content-Type': 'text/plain' }).end(http.STATUS_CODES[name]); return; }
  const file = path.join(root, name);
  const plain = await readInside(file);
  if (!plain) { res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found'); return; }
  const take = accepted(req.headers['accept-encoding']);
  let sent = plain, coding = null;
  for (const [c, ext] of encodings) {
    if (!take.has(c)) continue;
    const packed = await readInside(file + ext);
    // A packed copy older than the file is left over from an earlier build.
    if (packed && packed.mtime >= plain.mtime) { sent = packed; coding = c; break; }
  }
  const headers = {
    'Content-Type': shipped.get(name),
    // Always asked again, and a 304 when unchanged: a new build shows on the next visit.
    'Cache-Control': 'no-cache',
    ETag: sent.etag,
    'Last-Modified': plain.mtime.toUTCString(),
    'X-Content-Type-Options': 'nosniff',
  };
  if (encodings.some(([, ext]) => fs.existsSync(file + ext))) headers.Vary = 'Accept-Encoding';
  if (coding) headers['Content-Encoding'] = coding;
  const tags = String(req.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (tags.includes(sent.etag) || tags.includes('*')) { res.writeHead(304, headers).end(); return; }
  headers['Content-Length'] = sent.bytes.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : sent.bytes);
}

const log = process.env.DG_SERVE_LOG === '1';
const server = http.createServer((req, res) => {
  if (log) res.on('finish', () => console.error(`serve: ${req.method} ${req.url} ${res.statusCode} ${res.getHeader('content-length') ?? ''}`));
  answer(req, res).catch((e) => {
    // One bad request never ends the server.
    console.error(`serve: ${req.method} ${JSON.stringify(req.url)}: ${e.message}`);
    if (!res.headersSent) res.writeHead(500, { 'Content-Type': 'text/plain' });
    res.end();
  });
});
server.on('error', (e) => { console.error(`serve: ${e.message}`); process.exit(1); });
server.listen(port, host, () => {
  const a = server.address();
  const shown = a.family === 'IPv6' ? `[${a.address}]` : a.address;
  console.log(`serving ${root} at http://${shown}:${a.port}/`);
  if (host === '0.0.0.0' || host === '::') console.log('(open it from a phone on this network with this machine\'s address)');
});
