// Chromium set up like the desktop window: the built UI from a local server, the shell's
// bridge object installed before the page's script, every call answered by the test or by
// a tessaly-bridge process, and no request leaving 127.0.0.1.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { CONTRACT, installShim } from './shim.mjs';
import { shellScript } from './shell_script.mjs';

const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-default-apps',
  '--disable-extensions',
  '--no-default-browser-check',
  '--metrics-recording-only',
  // Nothing but the loopback address resolves, whatever the page asks for.
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
];

export const VIEWPORT = { width: 1280, height: 820 };

// One browser context per journey, each with a fresh profile folder.
// shell 'webview2': instead of the shim, the page gets the script the Windows shell injects
// (backend/shell/js: the WebView2 transport, then the bridge glue) over a stand-in for
// window.chrome.webview whose other end, the test, answers numbered web messages as the
// shell does.
export async function openUi({ executablePath, staticOrigin, updateServer, bridge, cleanup, locale = 'zh-CN', viewport = VIEWPORT, shell = 'shim' }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaly-e2e-profile-'));
  cleanup.push(() => fs.rmSync(profile, { recursive: true, force: true }));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: CHROMIUM_FLAGS,
    viewport,
    locale,
    timeout: 30000,
  });
  // A missing element fails the journey in seconds, not after Playwright's half minute.
  context.setDefaultTimeout(10000);
  cleanup.push(() => context.close().catch(() => {}));

  const ui = {
    context,
    dialogs: { input: [], folder: [] },
    unexpectedDialogs: [],
    openedUrls: [],
    blockedRequests: [],
    pageErrors: [],
    consoleErrors: [],
  };

  // Everything the page asks of the network: the UI from the static server, the update
  // check answered by the local update service, the rest refused and remembered.
  await context.route('**/*', async (route) => {
    const req = route.request();
    const url = new URL(req.url());
    // Checked first: with no built-in service address the check goes to the page's own origin.
    if (url.pathname.endsWith('/api/version/check')) {
      const target = `${updateServer.origin}/api/version/check${url.search}`;
      const res = await fetch(target, { method: req.method(), headers: { accept: req.headers()['accept'] ?? '' } });
      const body = Buffer.from(await res.arrayBuffer());
      return route.fulfill({ status: res.status, headers: Object.fromEntries(res.headers), body });
    }
    if (url.origin === staticOrigin) return route.continue();
    if (url.protocol === 'data:' || url.protocol === 'blob:') return route.continue();
    ui.blockedRequests.push(req.url());
    return route.abort('blockedbyclient');
  });

  const answerCall = async (method, arg) => {
    switch (method) {
      case 'SelectInputFile':
      case 'SelectOutputDirectory': {
        const queue = method === 'SelectInputFile' ? ui.dialogs.input : ui.dialogs.folder;
        if (queue.length === 0) {
          ui.unexpectedDialogs.push(method);
          return { ok: true, result: '' };
        }
        const answer = queue.shift();
        return answer instanceof Error ? { ok: false, error: answer.message } : { ok: true, result: answer };
      }
      case 'ProcessNumbers':
      case 'ExportNumbers':
      case 'ExistingExportFiles':
      case 'OpenExportFolder':
      case 'ClearCurrentData':
      case 'GetDatabaseInfo':
      case 'GetLocalTimes':
        return bridge.call(method, arg === null ? undefined : arg);
      case 'OpenURL':
        ui.openedUrls.push(arg);
        return { ok: true, result: null };
      default:
        return { ok: false, error: `unknown bridge method ${method}` };
    }
  };
  if (shell === 'webview2') {
    await installWebView2Bridge(context, answerCall);
  } else {
    await context.exposeBinding(CONTRACT.bindingName, (_source, method, arg) => answerCall(method, arg));
    await context.addInitScript(installShim, CONTRACT);
  }

  const page = context.pages()[0] ?? (await context.newPage());
  page.on('pageerror', (e) => ui.pageErrors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') ui.consoleErrors.push(m.text()); });
  ui.page = page;

  // Drops as the shell reports them: only onto an element carrying the drop-target marker.
  ui.dropAt = (x, y, paths) => page.evaluate(([x, y, paths]) => window.__tessalyE2E.drop(x, y, paths), [x, y, paths]);
  ui.dropOn = async (locator, paths) => {
    const box = await locator.boundingBox();
    if (!box) throw new Error('drop target is not on screen');
    return ui.dropAt(Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2), paths);
  };
  ui.goto = async (storage = {}) => {
    if (Object.keys(storage).length) {
      // Seed local storage before the UI's script first runs.
      await page.goto(`${staticOrigin}/__seed__`).catch(() => {});
      await page.evaluate((s) => { for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v); }, storage);
    }
    await page.goto(`${staticOrigin}/`);
    // The root subscribes to drops once it has mounted; journeys start after that.
    if (shell === 'webview2') await page.locator('.wizard-card').waitFor();
    else await page.waitForFunction(() => window.__tessalyE2E.subscribed(), null, { timeout: 10000 });
  };
  return ui;
}

// The shell's side of the web messages: "<id> <message>" in, "<id> <answer JSON>" back.
async function installWebView2Bridge(context, answerCall) {
  await context.exposeBinding('__tessalyWebView2Post', async ({ page }, text) => {
    const space = text.indexOf(' ');
    // Un-numbered messages are the page's notes to the host (drops), not calls.
    if (!/^[0-9]+ /.test(text)) return;
    const id = text.slice(0, space);
    let answer;
    try {
      const message = JSON.parse(text.slice(space + 1));
      answer = message.kind === 'openURL'
        ? await answerCall('OpenURL', message.url)
        : await answerCall(message.method, message.args.length ? message.args[0] : null);
    } catch (e) {
      answer = { ok: false, error: `bridge: ${e.message}` };
    }
    await page.evaluate((reply) => window.__tessalyWebView2Deliver(reply), `${id} ${JSON.stringify(answer)}`);
  });
  await context.addInitScript(() => {
    const listeners = [];
    // What the page told the host without a number, and the objects that came with it: the
    // drop journeys read them. The host reads a dropped File's path (ICoreWebView2File); here
    // the journey names the path of each file name in __tessalyE2EFilePaths.
    const notes = [];
    window.__tessalyWebView2Notes = notes;
    window.chrome = window.chrome || {};
    window.chrome.webview = {
      postMessage: (text) => {
        if (!/^[0-9]+ /.test(text)) notes.push({ message: JSON.parse(text), objects: [] });
        window.__tessalyWebView2Post(text);
      },
      postMessageWithAdditionalObjects: (text, objects) => {
        const list = Array.from(objects);
        const message = JSON.parse(text);
        notes.push({ message, objects: list.map((o) => (o instanceof File ? { file: o.name } : { other: String(o) })) });
        if (message.kind !== 'drop') return;
        const known = window.__tessalyE2EFilePaths || {};
        const paths = list.filter((o) => o instanceof File).map((f) => known[f.name] ?? f.name);
        // As the host answers: after its handler, through the shell's drop.
        setTimeout(() => window.__tessalyShellDrag.drop(message.x, message.y, paths), 0);
      },
      addEventListener: (type, listener) => { if (type === 'message') listeners.push(listener); },
    };
    window.__tessalyWebView2Deliver = (data) => listeners.forEach((listener) => listener({ data }));
  });
  await context.addInitScript({ content: shellScript('webview2_transport.js') });
}
