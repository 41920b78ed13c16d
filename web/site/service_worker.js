// Keeps the site's files for use offline, and serves every file of the
// site with the two headers that make the page cross-origin isolated (which
// the decoder's threads need), so that any static server will do. Each file
// comes from the server while there is one, from the copy kept otherwise.
const CacheName = 'sorvela-site';
const SiteFiles = ['./', 'index.html', 'page.css', 'page.js', 'sorvela.js', 'convert_worker.js', 'input_reader.js', 'output_store.js',
  'sorvela_engine.mjs', 'sorvela_engine.wasm', 'sorvela_engine.worker.js'];
const Kept = new Set(SiteFiles.map((name) => new URL(name, self.registration.scope).href));

function isolated(response) {
  if (response.status === 0) return response;  // an opaque response has no headers to add
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CacheName).then((cache) => cache.addAll(SiteFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

async function respond(request) {
  const url = new URL(request.url);
  url.search = '';
  const kept = Kept.has(url.href);
  try {
    const response = await fetch(request);
    if (kept && response.ok) {
      const cache = await caches.open(CacheName);
      await cache.put(url.href, response.clone());
    }
    return isolated(response);
  } catch (error) {
    const copy = kept ? await caches.match(url.href) : undefined;
    if (copy) return isolated(copy);
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(respond(request));
});
