// Offline play: the build's files are cached on the first visit and served
// from the cache afterwards. The cache is named after the build, so a new build
// replaces it on the next visit that can reach the server.
'use strict';
const BUILD = '@BUILD@';
const CACHE = 'vornik-' + BUILD;
// The page once, as index.html: the folder's own address (the home screen
// opens ./) is answered with it.
const FILES = ['index.html', 'vornik.js', 'vornik.wasm', 'vornik.data', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('vornik-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  // Only the build's own files; the leaderboard and everything else go to the network.
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const kept = url.pathname.endsWith('/') ? url.origin + url.pathname + 'index.html' : event.request;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(kept, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
