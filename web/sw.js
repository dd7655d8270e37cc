// Offline copy of the game: the build's files, cached under a name that changes with the build.
importScripts('build-stamp.js');
const CACHE = 'driftgate-' + self.DG_BUILD;
const FILES = ['./', 'index.html', 'driftgate.js', 'driftgate.wasm', 'driftgate.data',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'build-stamp.js'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('driftgate-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The network first (a new build shows at once), the cached copy when offline.
self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(fetch(req).then((res) => {
    if (res.ok) {
      const copy = res.clone();
      caches.open(CACHE).then((c) => c.put(req, copy));
    }
    return res;
  }).catch(() => caches.match(req, { ignoreSearch: true })));
});
