// A small sequential runner: each journey gets its own servers, processes and folders and
// gives them back when it ends, passed or failed. A journey whose prerequisites are missing
// fails with the reason; nothing is retried.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const env = {
  root,
  here,
  buildDir: path.resolve(process.env.TESSALY_BUILD_DIR || path.join(root, 'build')),
  dist: path.resolve(process.env.TESSALY_DIST || path.join(root, 'frontend', 'dist')),
  chromium: process.env.TESSALY_CHROMIUM || '/usr/bin/chromium',
  artifacts: path.join(here, 'artifacts'),
};
env.bridgeBinary = path.join(env.buildDir, 'bin', 'tessaly-bridge');
env.shellBinary = path.join(env.buildDir, 'bin', 'tessaly');

// Each prerequisite: a check giving the reason it is missing, or null.
const PREREQS = {
  playwright: () => (fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))
    ? null : 'playwright-core is not installed (run `npm ci` in tests/e2e)'),
  chromium: () => (fs.existsSync(env.chromium) ? null : `${env.chromium} not found`),
  dist: () => (fs.existsSync(path.join(env.dist, 'index.html'))
    ? null : `${env.dist}/index.html not found (build the UI: cd frontend && npm ci && npm run build)`),
  bridge: () => (fs.existsSync(env.bridgeBinary)
    ? null : `${env.bridgeBinary} not found (build it: cmake --build build --target tessaly-bridge)`),
  shell: () => (fs.existsSync(env.shellBinary)
    ? null : `${env.shellBinary} not found (the desktop program is not built)`),
  xvfb: () => (fs.existsSync('/usr/bin/Xvfb') ? null : 'Xvfb is not installed'),
  xdotool: () => (fs.existsSync('/usr/bin/xdotool') ? null : 'xdotool is not installed'),
  gtkdev: () => (fs.existsSync('/usr/include/gtk-3.0/gtk/gtk.h') ? null : 'GTK 3 headers are not installed (libgtk-3-dev)'),
};

const JOURNEY_TIMEOUT_MS = 180000;

async function loadJourneys() {
  const list = [];
  for (const file of ['journeys/browser.mjs', 'journeys/look.mjs', 'journeys/window.mjs']) {
    const mod = await import(path.join(here, file));
    list.push(...mod.journeys);
  }
  return list;
}

function withTimeout(promise, ms, name) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${name}: did not finish within ${ms / 1000} s`)), ms); }),
  ]).finally(() => clearTimeout(timer));
}

async function runCleanup(stack) {
  while (stack.length) {
    const fn = stack.pop();
    try { await fn(); } catch (e) { console.error(`  cleanup: ${e.message}`); }
  }
}

async function main() {
  const filters = process.argv.slice(2);
  fs.mkdirSync(env.artifacts, { recursive: true });
  let journeys;
  let passed = 0;
  let failed = 0;
  try {
    journeys = await loadJourneys();
  } catch (e) {
    console.log(`FAIL loading the journeys: ${e.stack || e}`);
    console.log('0 passed, 1 failed');
    process.exit(1);
  }
  journeys = journeys.filter((j) => filters.length === 0 || filters.some((f) => j.name.includes(f)));

  // Children left by a journey that was cut off by its time-out are ended here.
  const activeCleanup = [];
  const onSignal = async () => { await runCleanup(activeCleanup); process.exit(130); };
  process.on('SIGINT', onSignal);
  process.on('SIGTERM', onSignal);
  // A journey cut off by its time-out may still reject later; that must not end the suite.
  process.on('unhandledRejection', (e) => console.log(`  (late failure after a journey ended: ${e?.message ?? e})`));

  for (const journey of journeys) {
    const missing = journey.needs.map((n) => PREREQS[n]()).filter(Boolean);
    if (missing.length) {
      failed++;
      console.log(`FAIL ${journey.name}\n  blocked: ${missing.join('; ')}`);
      continue;
    }
    const started = Date.now();
    const cleanup = activeCleanup;
    try {
      await withTimeout(journey.run({ env, cleanup, log: (m) => console.log(`  ${m}`) }), JOURNEY_TIMEOUT_MS, journey.name);
      passed++;
      console.log(`ok   ${journey.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${journey.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
      console.log(String(e.stack || e).split('\n').map((l) => `  ${l}`).join('\n'));
    } finally {
      await runCleanup(cleanup);
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 && passed > 0 ? 0 : 1);
}

main();
