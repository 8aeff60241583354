// Local HTTP servers the journeys need: the built UI and the update service.
// Both listen on 127.0.0.1 only, on a port the system picks.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
};

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server.address().port));
  });
}

function close(server) {
  return new Promise((resolve) => {
    server.closeAllConnections?.();
    server.close(() => resolve());
  });
}

export async function startStaticServer(root) {
  const rootReal = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(rootReal, '.' + rel);
    if (!file.startsWith(rootReal + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, {
      'content-type': MIME[path.extname(file).toLowerCase()] || 'application/octet-stream',
      'cache-control': 'no-store',
    });
    fs.createReadStream(file).pipe(res);
  });
  const port = await listen(server);
  return { origin: `http://127.0.0.1:${port}`, port, close: () => close(server) };
}

// The three answers of the update service a journey can choose between.
export const UPDATE_ANSWERS = {
  success: {
    status: 200,
    body: {
      ok: true,
      data: {
        latest_version: 'v1.0.3',
        minimum_version: 'v1.0.0',
        must_update: false,
        download_url: 'https://downloads.tessaly.test/tessaly-1.0.3.exe',
        database_date: '2026-07-20',
      },
    },
  },
  must_update: {
    status: 200,
    body: {
      ok: true,
      data: {
        latest_version: 'v1.0.4',
        minimum_version: 'v1.0.4',
        must_update: true,
        download_url: 'https://downloads.tessaly.test/tessaly-1.0.4.exe',
        database_date: '2026-07-20',
      },
    },
  },
  failure: {
    status: 503,
    body: { ok: false, error: { code: 'MAINTENANCE', message: '更新服务维护中', details: { retry_after: 60 } } },
  },
};

export async function startUpdateServer(mode = 'success') {
  const state = { mode, requests: [] };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    state.requests.push({ method: req.method, path: url.pathname, query: Object.fromEntries(url.searchParams), headers: req.headers });
    const cors = { 'access-control-allow-origin': '*', 'access-control-allow-headers': '*' };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors);
      res.end();
      return;
    }
    if (url.pathname !== '/api/version/check') {
      res.writeHead(404, { ...cors, 'content-type': 'application/json' });
      res.end(JSON.stringify({ ok: false, error: { code: 'NOT_FOUND', message: 'no such endpoint' } }));
      return;
    }
    const answer = UPDATE_ANSWERS[state.mode];
    res.writeHead(answer.status, { ...cors, 'content-type': 'application/json; charset=utf-8' });
    res.end(JSON.stringify(answer.body));
  });
  const port = await listen(server);
  return {
    origin: `http://127.0.0.1:${port}`,
    port,
    state,
    setMode(m) {
      if (!UPDATE_ANSWERS[m]) throw new Error(`unknown update answer ${m}`);
      state.mode = m;
    },
    close: () => close(server),
  };
}
