// The bridge glue injected into the page, run against a fake transport and a tiny DOM.
import assert from 'node:assert/strict';
import test from 'node:test';

import { element, load } from './bridge_page.mjs';

const ACTIVE = 'tessaly-drop-target-active';

const ok = (result) => Promise.resolve(JSON.stringify({ ok: true, result }));
const failed = (error) => Promise.resolve(JSON.stringify({ ok: false, error }));

test('calls carry their argument and settle with the result or an Error with the backend text', async () => {
  const { window, sent } = load({
    answer: (m) => (m.method === 'ProcessNumbers' ? failed('XLSX 导入将在下一版支持，请先使用 TXT 或 CSV')
      : m.method === 'ClearCurrentData' ? ok(null) : ok('/home/u/a.csv')),
  });
  const app = window.tessaly.App;
  assert.equal(await app.SelectInputFile(), '/home/u/a.csv');
  assert.equal(await app.ClearCurrentData(), undefined);
  await assert.rejects(app.ProcessNumbers({ input_path: '/x.xlsx' }), (e) => {
    assert.ok(e instanceof Error);
    assert.equal(e.message, 'XLSX 导入将在下一版支持，请先使用 TXT 或 CSV');
    return true;
  });
  assert.deepEqual(sent, [
    { kind: 'call', method: 'SelectInputFile', args: [] },
    { kind: 'call', method: 'ClearCurrentData', args: [] },
    { kind: 'call', method: 'ProcessNumbers', args: [{ input_path: '/x.xlsx' }] },
  ]);
});

test('overlapping calls each get their own answer, whatever the order they finish in', async () => {
  const pending = [];
  const { window } = load({ answer: (m) => new Promise((resolve) => pending.push({ m, resolve })) });
  const first = window.tessaly.App.ProcessNumbers({ input_path: '/1.csv' });
  const second = window.tessaly.App.ExportNumbers({ output_dir: '/out' });
  pending[1].resolve(JSON.stringify({ ok: true, result: { files: ['b'] } }));
  pending[0].resolve(JSON.stringify({ ok: true, result: { total: 1 } }));
  assert.deepEqual(await second, { files: ['b'] });
  assert.deepEqual(await first, { total: 1 });
});

test('openURL asks the shell and passes its refusal on', async () => {
  const { window, sent } = load({ answer: (m) => (m.url.startsWith('https:') ? ok(null) : failed('only http and https')) });
  assert.equal(await window.tessaly.openURL('https://example.com'), undefined);
  await assert.rejects(window.tessaly.openURL('file:///etc/passwd'), /only http/);
  assert.deepEqual(sent[0], { kind: 'openURL', url: 'https://example.com' });
});

test('drops are reported on drop targets only, with every path in order', () => {
  const body = element('body');
  const zone = element('zone', body, 'drop');
  const icon = element('icon', zone);
  const other = element('other', body, 'none');
  const at = (x) => ({ 1: icon, 2: zone, 3: other, 4: body }[x] ?? null);
  const { window } = load({ answer: () => ok(null), at });
  const drops = [];
  window.tessaly.onFileDrop((x, y, paths) => drops.push([x, y, paths]), true);
  const drag = window.__tessalyShellDrag;
  drag.drop(1, 10, ['/a.doc', '/b.csv']);
  drag.drop(2, 11, ['/c.txt']);
  drag.drop(3, 12, ['/d.txt']);
  drag.drop(4, 13, ['/e.txt']);
  drag.drop(9, 14, ['/f.txt']);
  drag.drop(2, 15, []);
  assert.deepEqual(drops, [[1, 10, ['/a.doc', '/b.csv']], [2, 11, ['/c.txt']]]);

  // Without the target rule every drop counts; after offFileDrop none does.
  window.tessaly.onFileDrop((x, y, paths) => drops.push(['all', x, paths]), false);
  drag.drop(4, 0, ['/g.txt']);
  window.tessaly.offFileDrop();
  drag.drop(2, 0, ['/h.txt']);
  assert.deepEqual(drops.slice(2), [['all', 4, ['/g.txt']]]);
});

test('under pinch zoom the point is looked up where the page shows it', () => {
  const body = element('body');
  const zone = element('zone', body, 'drop');
  // The zone is at 150,50 of the layout viewport; zoomed 2x and scrolled by 100,40 it shows
  // at 100,20 of the window.
  const { window } = load({ answer: () => ok(null), at: (x, y) => (x === 150 && y === 50 ? zone : body) });
  window.visualViewport = { scale: 2, offsetLeft: 100, offsetTop: 40 };
  const drops = [];
  window.tessaly.onFileDrop((x, y, paths) => drops.push([x, y, paths]), true);
  window.__tessalyShellDrag.over(100, 20);
  assert.ok(zone.classList.contains(ACTIVE));
  window.__tessalyShellDrag.drop(100, 20, ['/a.csv']);
  window.__tessalyShellDrag.drop(150, 50, ['/b.csv']);
  assert.deepEqual(drops, [[100, 20, ['/a.csv']]]);
});

test('hovering files marks the target and its enclosing targets, and only while they hover', () => {
  const body = element('body');
  const outer = element('outer', body, 'drop');
  const zone = element('zone', outer, 'drop');
  const icon = element('icon', zone);
  const plain = element('plain', body);
  const { window } = load({ answer: () => ok(null), at: (x) => ({ 1: icon, 2: plain }[x] ?? null) });
  const drag = window.__tessalyShellDrag;
  const marked = () => [body, outer, zone, icon, plain].filter((e) => e.classList.contains(ACTIVE)).map((e) => e.name);

  drag.over(1, 0);
  assert.deepEqual(marked(), ['outer', 'zone', 'icon']);
  drag.over(2, 0);
  assert.deepEqual(marked(), []);
  drag.over(1, 0);
  drag.leave();
  assert.deepEqual(marked(), []);
  drag.over(1, 0);
  drag.drop(1, 0, ['/a.csv']);  // no subscription: nothing reported, and the mark goes
  assert.deepEqual(marked(), []);
});

test('the page cannot replace the bridge', () => {
  const { window } = load({ answer: () => ok(null) });
  const bridge = window.tessaly;
  assert.throws(() => { window.tessaly = {}; }, TypeError);
  assert.throws(() => { bridge.App.ProcessNumbers = () => {}; }, TypeError);
  assert.equal(window.tessaly, bridge);
});
