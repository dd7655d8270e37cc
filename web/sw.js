// Offline copy of the game: the build's files, cached under a name that changes with the build.
//
// The cache answers first, so a returning player starts at once on any network. A new build is
// picked up behind the game: the browser compares this script and the build stamp it imports on
// each visit, a changed stamp installs a new worker that fetches the build (the unchanged files
// answer 304 from the browser's cache) and takes over; the next visit plays the new build.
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

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The query (?events=1, ?scene=2) chooses how the game starts, not which file it is.
  event.respondWith(caches.open(CACHE)
    .then((c) => c.match(req, { ignoreSearch: true }))
    .then((hit) => hit || fetch(req)));
});
