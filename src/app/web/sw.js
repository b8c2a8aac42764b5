// The service worker: keeps the game's files in a cache named by the build's version, so a second
// visit starts from the cache and plays offline. scripts/web/package.py fills in the version and
// the file list. A new build is a new worker: it fills its own cache, takes over at once and
// deletes every older Swiftblade cache.
'use strict';
const VERSION = '/*SB_VERSION*/';
const FILES = [/*SB_FILES*/];
const CACHE = `swiftblade-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Revalidated with the server: unchanged files come from the browser's HTTP cache.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('swiftblade-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The game's own files from the cache (the page address's settings, ?scene=..., are not part of
// the file); anything else, or a file missing from the cache, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return hit || fetch(request);
  })());
});
