// Both shells' transports with the bridge glue, put together as the shell injects them, each
// against a fake of its web view's channel, which numbers nothing itself: the shell's side is
// the test. WebKitGTK's shell answers by calling window.__tessalyShellAnswer(id, answer) in the
// page, WebView2's host with a web message "<id> <answer>".
import assert from 'node:assert/strict';
import test from 'node:test';
import { shellScript } from '../e2e/lib/shell_script.mjs';

function inject(transportFile, window, document = {}) {
  new Function('window', 'document', 'getComputedStyle', shellScript(transportFile))(
    window, document, () => ({ getPropertyValue: () => '' }));
}

// Each gives { window, posted (numbered messages), answer(id, text) } and, for WebView2, what
// the page tells the host apart from calls and the raw web message to the page.
const TRANSPORTS = {
  webkit({ postThrows = false } = {}) {
    const posted = [];
    const handler = {
      postMessage(message) {
        if (postThrows) throw new Error('the channel is gone');
        posted.push(message);
      },
    };
    const window = { webkit: { messageHandlers: { tessaly: handler } } };
    inject('webkit_transport.js', window);
    return { window, posted, answer: (id, text) => window.__tessalyShellAnswer(id, text) };
  },
  webview2({ postThrows = false, withObjects = false } = {}) {
    const posted = [];
    const notes = [];  // un-numbered: what the page tells the host about drops
    const listeners = [];
    const documentListeners = [];
    const webview = {
      postMessage(message) {
        if (postThrows) throw new Error('the channel is gone');
        (/^[0-9]+ /.test(message) ? posted : notes).push(message);
      },
      addEventListener(type, listener) {
        if (type === 'message') listeners.push(listener);
      },
    };
    if (withObjects) webview.postMessageWithAdditionalObjects = (message, objects) => notes.push([message, objects]);
    const window = { chrome: { webview } };
    inject('webview2_transport.js', window, { addEventListener: (type) => documentListeners.push(type) });
    // The host's answer, as PostWebMessageAsString delivers it.
    const message = (data) => listeners.forEach((listener) => listener({ data }));
    return { window, posted, answer: (id, text) => message(`${id} ${text}`), message, notes, documentListeners };
  },
};

const numbered = (text) => {
  const space = text.indexOf(' ');
  return { id: Number(text.slice(0, space)), message: JSON.parse(text.slice(space + 1)) };
};
const tick = () => new Promise((resolve) => setImmediate(resolve));
// A call and whether it has settled either way.
function watched(promise) {
  let done = false;
  const call = promise.finally(() => { done = true; });
  return { call, settled: () => done };
}

for (const [name, load] of Object.entries(TRANSPORTS)) {
  test(`${name}: each call goes out numbered and settles with the answer given for its number`, async () => {
    const { window, posted, answer } = load();
    const app = window.tessaly.App;
    const picked = app.SelectInputFile();
    const run = app.ProcessNumbers({ input_path: 'C:\\数据\\a.csv' });
    const cleared = app.ClearCurrentData();
    const sent = posted.map(numbered);
    assert.deepEqual(sent.map((s) => s.message), [
      { kind: 'call', method: 'SelectInputFile', args: [] },
      { kind: 'call', method: 'ProcessNumbers', args: [{ input_path: 'C:\\数据\\a.csv' }] },
      { kind: 'call', method: 'ClearCurrentData', args: [] },
    ]);
    assert.equal(new Set(sent.map((s) => s.id)).size, 3, 'every call has its own number');

    // Answered out of order, and the run fails with the backend's text unchanged.
    answer(sent[2].id, '{"ok":true,"result":null}');
    answer(sent[1].id, JSON.stringify({ ok: false, error: 'XLSX 导入将在下一版支持，请先使用 TXT 或 CSV' }));
    answer(sent[0].id, JSON.stringify({ ok: true, result: 'C:\\数据 2026\\a "b".csv' }));
    assert.equal(await cleared, undefined);
    await assert.rejects(run, (e) => e instanceof Error && e.message === 'XLSX 导入将在下一版支持，请先使用 TXT 或 CSV');
    assert.equal(await picked, 'C:\\数据 2026\\a "b".csv');
  });

  test(`${name}: an answer for no waiting call is ignored`, async () => {
    const { window, posted, answer } = load();
    const { call, settled } = watched(window.tessaly.App.SelectOutputDirectory());
    const { id } = numbered(posted[0]);
    answer(id + 1, '{"ok":true,"result":"x"}');
    await tick();
    assert.equal(settled(), false);
    answer(id, JSON.stringify({ ok: true, result: 'D:\\out' }));
    assert.equal(await call, 'D:\\out');
  });

  test(`${name}: openURL travels the same way and a refusal arrives as an Error`, async () => {
    const { window, posted, answer } = load();
    const opened = window.tessaly.openURL('file:///C:/Windows/notepad.exe');
    const { id, message } = numbered(posted[0]);
    assert.deepEqual(message, { kind: 'openURL', url: 'file:///C:/Windows/notepad.exe' });
    answer(id, '{"ok":false,"error":"only http and https addresses are opened: file:///C:/Windows/notepad.exe"}');
    await assert.rejects(opened, /only http and https/);
  });

  test(`${name}: a message the channel cannot take fails the call at once`, async () => {
    const { window } = load({ postThrows: true });
    await assert.rejects(window.tessaly.App.SelectInputFile(), /the channel is gone/);
  });
}

test('webkit: an answer that is not text leaves the call waiting', async () => {
  const { window, posted, answer } = TRANSPORTS.webkit();
  const { call, settled } = watched(window.tessaly.App.SelectInputFile());
  const { id } = numbered(posted[0]);
  for (const stray of [{ ok: true }, null, undefined, 42]) answer(id, stray);
  answer(String(id), '{"ok":true,"result":"x"}');
  await tick();
  assert.equal(settled(), false);
  answer(id, '{"ok":true,"result":"/home/ann/a.csv"}');
  assert.equal(await call, '/home/ann/a.csv');
});

test('webview2: web messages that are not "<id> <answer>" for a waiting call are ignored', async () => {
  const { window, posted, message } = TRANSPORTS.webview2();
  const { call, settled } = watched(window.tessaly.App.SelectOutputDirectory());
  const { id } = numbered(posted[0]);
  for (const stray of [`${id}{"ok":true,"result":"x"}`, ` ${id} {}`, { ok: true }, 42, null, `x${id} {}`]) message(stray);
  await tick();
  assert.equal(settled(), false);
  message(`${id} ${JSON.stringify({ ok: true, result: 'D:\\out' })}`);
  assert.equal(await call, 'D:\\out');
});

test('webview2: the transport keeps its own hold on the web view: a page that replaces it later changes nothing', async () => {
  const { window, posted, answer } = TRANSPORTS.webview2();
  window.chrome.webview = { postMessage() { throw new Error('replaced'); }, addEventListener() {} };
  const call = window.tessaly.App.SelectInputFile();
  answer(numbered(posted[0]).id, '{"ok":true,"result":""}');
  assert.equal(await call, '');
});

test('webview2: the page announces itself to the host, and takes drops itself only where the web view can post files', () => {
  const old = TRANSPORTS.webview2();
  assert.deepEqual(old.notes.map((n) => JSON.parse(n)), [{ kind: 'pageDrops' }]);
  assert.deepEqual(old.documentListeners, [], 'an older runtime: drops are the host\'s');
  const current = TRANSPORTS.webview2({ withObjects: true });
  assert.deepEqual(current.notes.map((n) => JSON.parse(n)), [{ kind: 'pageDrops' }]);
  assert.deepEqual(current.documentListeners.sort(), ['dragenter', 'dragleave', 'dragover', 'drop']);
});
