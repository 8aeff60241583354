// The WebView2 transport with the bridge glue, put together as the shell injects them, run
// against a fake window.chrome.webview that numbers nothing itself: the host side is the test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const js = (name) => fs.readFileSync(path.join(here, '../../backend/shell/js', name), 'utf8');
const injected = `(() => {\n"use strict";\n${js('webview2_transport.js')}\n${js('bridge.js')}\n})();\n`;

function load({ postThrows = false, withObjects = false } = {}) {
  const posted = [];
  const notes = [];  // un-numbered: what the page tells the host about drops
  const listeners = [];
  const documentListeners = [];
  const webview = {
    postMessage(message) {
      if (postThrows) throw new Error('the web view is gone');
      (/^[0-9]+ /.test(message) ? posted : notes).push(message);
    },
    addEventListener(type, listener) {
      if (type === 'message') listeners.push(listener);
    },
  };
  if (withObjects) webview.postMessageWithAdditionalObjects = (message, objects) => notes.push([message, objects]);
  const window = { chrome: { webview } };
  const document = { addEventListener: (type) => documentListeners.push(type) };
  new Function('window', 'document', 'getComputedStyle', injected)(window, document, () => ({ getPropertyValue: () => '' }));
  // The host's answer, as PostWebMessageAsString delivers it.
  const answer = (data) => listeners.forEach((listener) => listener({ data }));
  return { window, posted, notes, answer, listeners, documentListeners };
}

const numbered = (text) => {
  const space = text.indexOf(' ');
  return { id: Number(text.slice(0, space)), message: JSON.parse(text.slice(space + 1)) };
};
const tick = () => new Promise((resolve) => setImmediate(resolve));

test('each call goes out numbered and settles with the answer that carries its number', async () => {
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
  answer(`${sent[2].id} {"ok":true,"result":null}`);
  answer(`${sent[1].id} ${JSON.stringify({ ok: false, error: 'XLSX 导入将在下一版支持，请先使用 TXT 或 CSV' })}`);
  answer(`${sent[0].id} ${JSON.stringify({ ok: true, result: 'C:\\数据 2026\\a "b".csv' })}`);
  assert.equal(await cleared, undefined);
  await assert.rejects(run, (e) => e instanceof Error && e.message === 'XLSX 导入将在下一版支持，请先使用 TXT 或 CSV');
  assert.equal(await picked, 'C:\\数据 2026\\a "b".csv');
});

test('answers that match no waiting call are ignored and leave the others waiting', async () => {
  const { window, posted, answer } = load();
  let settled = false;
  const call = window.tessaly.App.SelectOutputDirectory().then((v) => { settled = true; return v; });
  const { id } = numbered(posted[0]);
  for (const stray of [`${id + 1} {"ok":true,"result":"x"}`, `${id}{"ok":true,"result":"x"}`, ` ${id} {}`,
    { ok: true }, 42, null, `x${id} {}`]) answer(stray);
  await tick();
  assert.equal(settled, false);
  answer(`${id} ${JSON.stringify({ ok: true, result: 'D:\\out' })}`);
  assert.equal(await call, 'D:\\out');
});

test('openURL travels the same way and a refusal arrives as an Error', async () => {
  const { window, posted, answer } = load();
  const opened = window.tessaly.openURL('file:///C:/Windows/notepad.exe');
  const { id, message } = numbered(posted[0]);
  assert.deepEqual(message, { kind: 'openURL', url: 'file:///C:/Windows/notepad.exe' });
  answer(`${id} {"ok":false,"error":"only http and https addresses are opened: file:///C:/Windows/notepad.exe"}`);
  await assert.rejects(opened, /only http and https/);
});

test('a message the web view cannot take fails the call at once', async () => {
  const { window } = load({ postThrows: true });
  await assert.rejects(window.tessaly.App.SelectInputFile(), /the web view is gone/);
});

test('the transport keeps its own hold on the web view: a page that replaces it later changes nothing', async () => {
  const { window, posted, answer } = load();
  window.chrome.webview = { postMessage() { throw new Error('replaced'); }, addEventListener() {} };
  const call = window.tessaly.App.SelectInputFile();
  answer(`${numbered(posted[0]).id} {"ok":true,"result":""}`);
  assert.equal(await call, '');
});

test('the page announces itself to the host, and takes drops itself only where the web view can post files', () => {
  const old = load();
  assert.deepEqual(old.notes.map((n) => JSON.parse(n)), [{ kind: 'pageDrops' }]);
  assert.deepEqual(old.documentListeners, [], 'an older runtime: drops are the host\'s');
  const current = load({ withObjects: true });
  assert.deepEqual(current.notes.map((n) => JSON.parse(n)), [{ kind: 'pageDrops' }]);
  assert.deepEqual(current.documentListeners.sort(), ['dragenter', 'dragleave', 'dragover', 'drop']);
});
