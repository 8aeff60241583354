// The WebKitGTK transport with the bridge glue, put together as the shell injects them, run
// against a fake message handler: the shell's side, which answers through
// window.__tessalyShellAnswer(id, answer), is the test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const js = (name) => fs.readFileSync(path.join(here, '../../backend/shell/js', name), 'utf8');
const injected = `(() => {\n"use strict";\n${js('webkit_transport.js')}\n${js('bridge.js')}\n})();\n`;

function load({ postThrows = false } = {}) {
  const posted = [];
  const handler = {
    postMessage(message) {
      if (postThrows) throw new Error('the handler is gone');
      posted.push(message);
    },
  };
  const window = { webkit: { messageHandlers: { tessaly: handler } } };
  new Function('window', 'document', 'getComputedStyle', injected)(window, {}, () => ({ getPropertyValue: () => '' }));
  const answer = (id, text) => window.__tessalyShellAnswer(id, text);
  return { window, posted, answer };
}

const numbered = (text) => {
  const space = text.indexOf(' ');
  return { id: Number(text.slice(0, space)), message: JSON.parse(text.slice(space + 1)) };
};
const tick = () => new Promise((resolve) => setImmediate(resolve));

test('each call goes out numbered and settles with the answer given for its number', async () => {
  const { window, posted, answer } = load();
  const app = window.tessaly.App;
  const picked = app.SelectInputFile();
  const run = app.ProcessNumbers({ input_path: '/home/ann/数据/a.csv' });
  const cleared = app.ClearCurrentData();
  const sent = posted.map(numbered);
  assert.deepEqual(sent.map((s) => s.message), [
    { kind: 'call', method: 'SelectInputFile', args: [] },
    { kind: 'call', method: 'ProcessNumbers', args: [{ input_path: '/home/ann/数据/a.csv' }] },
    { kind: 'call', method: 'ClearCurrentData', args: [] },
  ]);
  assert.equal(new Set(sent.map((s) => s.id)).size, 3, 'every call has its own number');

  // Answered out of order, and the run fails with the backend's text unchanged.
  answer(sent[2].id, '{"ok":true,"result":null}');
  answer(sent[1].id, JSON.stringify({ ok: false, error: 'XLSX 导入将在下一版支持，请先使用 TXT 或 CSV' }));
  answer(sent[0].id, JSON.stringify({ ok: true, result: '/home/ann/数据 2026/a "b".csv' }));
  assert.equal(await cleared, undefined);
  await assert.rejects(run, (e) => e instanceof Error && e.message === 'XLSX 导入将在下一版支持，请先使用 TXT 或 CSV');
  assert.equal(await picked, '/home/ann/数据 2026/a "b".csv');
});

test('answers that match no waiting call, or carry no text, are ignored; an answer settles once', async () => {
  const { window, posted, answer } = load();
  let settled = 0;
  const call = window.tessaly.App.SelectOutputDirectory().then((v) => { settled++; return v; });
  const { id } = numbered(posted[0]);
  for (const [strayId, text] of [[id + 1, '{"ok":true,"result":"x"}'], [String(id), '{"ok":true,"result":"x"}'],
    [id, { ok: true }], [id, null], [id, undefined]]) answer(strayId, text);
  await tick();
  assert.equal(settled, 0);
  answer(id, JSON.stringify({ ok: true, result: '/srv/out' }));
  answer(id, JSON.stringify({ ok: true, result: '/srv/other' }));
  assert.equal(await call, '/srv/out');
  await tick();
  assert.equal(settled, 1);
});

test('a message the handler cannot take fails the call at once', async () => {
  const { window } = load({ postThrows: true });
  await assert.rejects(window.tessaly.App.SelectInputFile(), /the handler is gone/);
});
