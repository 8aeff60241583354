// Drives the desktop program through WebKitWebDriver: the bridge's answers and failures,
// file drops through the page's drop subscription, a run and an export with the real
// backend (the export folder typed into the native dialog), links and the open-URL
// service, and the web view's data surviving a restart.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { eventually, runWithDriver } from './webdriver.mjs';
import { decodePng, variety } from './png.mjs';
import { exportThroughFolderDialog, findWindow } from './dialogs.mjs';

const binary = process.env.TESSALY_BIN;
const scratch = process.env.TESSALY_SCRATCH;
const artifacts = process.env.TESSALY_TEST_ARTIFACTS;
const ACTIVE = 'tessaly-drop-target-active';
const XLSX_TEXT = 'XLSX 导入将在下一版支持，请先使用 TXT 或 CSV';

// A working folder with its own reference table, an input file and an export folder.
const work = path.join(scratch, 'work');
// In the home folder, so the dialog takes a short path that its completion cannot garble.
const outDir = path.join(process.env.HOME, 'out');
fs.mkdirSync(path.join(work, 'data'), { recursive: true });
fs.mkdirSync(outDir);
fs.writeFileSync(path.join(work, 'data', 'api-interface-database-20260720.csv'),
  'npa,nxx,state,city,carrier\n212,318,NY,New York,Metro Carrier\n415,237,CA,San Francisco,Bay Carrier\n');
const input = path.join(scratch, 'numbers.csv');
fs.writeFileSync(input, 'name,phone\nann,2123180100\nbob,(415) 237-0199\ncy,+1 212 555 1234\ndee,123\n');
const xlsx = path.join(scratch, 'numbers.xlsx');
fs.writeFileSync(xlsx, 'not really a workbook');

// The user's browser: a desktop entry that writes the address it is given into a file.
const opened = path.join(scratch, 'opened-urls.txt');
const browserScript = path.join(scratch, 'fake-browser.sh');
fs.writeFileSync(browserScript, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
const apps = path.join(process.env.HOME, '.local/share/applications');
fs.mkdirSync(apps, { recursive: true });
fs.writeFileSync(path.join(apps, 'fake-browser.desktop'),
  `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${browserScript} %u\n` +
  'MimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n');
fs.mkdirSync(path.join(process.env.HOME, '.config'), { recursive: true });
fs.writeFileSync(path.join(process.env.HOME, '.config', 'mimeapps.list'),
  '[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\nx-scheme-handler/https=fake-browser.desktop\n');


async function dropAt(wd, x, y, paths) {
  await wd.execute('window.__tessalyShellDrag.drop(arguments[0], arguments[1], arguments[2]);', x, y, paths);
}

async function shownPath(wd) {
  return wd.execute("return document.querySelector('.drop-zone .path-text').textContent;");
}

runWithDriver(work, path.join(artifacts, 'webdriver.log'), async (wd) => {
  const capabilities = await wd.start(binary, ['--automation']);
  assert.equal(capabilities.browserName, 'Tessaly');
  await eventually('the first page', () => wd.find('.drop-zone'));
  assert.equal(await wd.url(), 'tessaly://app/index.html');

  // Bridge: results resolve, failures are Error objects carrying the backend's text.
  const failure = await wd.executeAsync(`const done = arguments[1];
    window.tessaly.App.ProcessNumbers({ input_path: arguments[0] })
      .then((r) => done({ resolved: r }), (e) => done({ isError: e instanceof Error, message: e.message }));`,
  path.join(scratch, 'missing.csv'));
  assert.equal(failure.isError, true);
  assert.match(failure.message, /missing\.csv/);
  // Overlapping calls: every one is answered, each with its own answer.
  const answers = await wd.executeAsync(`const [folder, done] = arguments;
    const calls = Array.from({ length: 30 }, (_, i) => i % 3 === 2
      ? window.tessaly.App.ClearCurrentData().then((r) => 'cleared ' + r, (e) => e.message)
      : window.tessaly.App.ProcessNumbers({ input_path: folder + '/missing-' + i + '.csv' })
        .then(() => 'resolved', (e) => e.message));
    Promise.all(calls).then(done);`, scratch);
  answers.forEach((answer, i) => {
    if (i % 3 === 2) assert.equal(answer, 'cleared undefined', `call ${i}`);
    else assert.match(answer, new RegExp(`/missing-${i}\\.csv`), `call ${i}`);
  });
  const cleared = await wd.executeAsync(`const done = arguments[0];
    window.tessaly.App.ClearCurrentData().then((r) => done({ value: r === undefined ? 'undefined' : r }), (e) => done({ error: e.message }));`);
  assert.deepEqual(cleared, { value: 'undefined' });

  // The open-file dialog is titled as the backend asks, and a cancel answers "".
  const cancelled = wd.executeAsync(`const done = arguments[0];
    window.tessaly.App.SelectInputFile().then((r) => done({ path: r }), (e) => done({ error: e.message }));`)
    .catch((e) => ({ webdriver: e.message }));
  const dialog = await findWindow('选择号码文件');
  await new Promise((resolve) => setTimeout(resolve, 500));
  spawnSync(process.env.TESSALY_PROBE, ['shot', '0', '0', '1920', '1080', path.join(artifacts, 'open-file-dialog.png')]);
  const geometry = spawnSync('xdotool', ['getwindowgeometry', dialog]).stdout.toString();
  const [, dx, dy] = geometry.match(/Position: (\d+),(\d+)/);
  const [, dw, dh] = geometry.match(/Geometry: (\d+)x(\d+)/);
  spawnSync('xdotool', ['mousemove', String(Number(dx) + Number(dw) / 2), String(Number(dy) + Number(dh) / 2)]);
  spawnSync('sleep', ['0.5']);
  spawnSync('xdotool', ['key', 'Escape']);
  assert.deepEqual(await cancelled, { path: '' });

  // Hovering files: the zone under the pointer is marked and unmarked again.
  const zone = await wd.execute(`const r = document.querySelector('.drop-zone').getBoundingClientRect();
    return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };`);
  const marked = (x, y) => wd.execute(`window.__tessalyShellDrag.over(arguments[0], arguments[1]);
    return document.querySelector('.drop-zone').classList.contains(arguments[2]);`, x, y, ACTIVE);
  assert.equal(await marked(zone.x, zone.y), true, 'files over the zone mark it');
  assert.equal(await marked(5, 5), false, 'files beside the zone do not');
  await marked(zone.x, zone.y);
  await wd.execute('window.__tessalyShellDrag.leave();');
  assert.equal(await wd.execute("return document.querySelectorAll('.' + arguments[0]).length;", ACTIVE), 0);

  // A drop beside the zone is not reported; one on it is, with all its paths.
  const before = await shownPath(wd);
  await dropAt(wd, 5, 5, [input]);
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await shownPath(wd), before, 'a drop beside the zone was taken');

  // A run on an .xlsx file fails with the backend's own words.
  await dropAt(wd, zone.x, zone.y, [xlsx]);
  await eventually('the .xlsx path is shown', async () => (await shownPath(wd)) === xlsx);
  await wd.click(await wd.find('.wizard-card .primary-button'));
  await eventually('the .xlsx failure', async () =>
    (await wd.execute("const e = document.querySelector('.error-text'); return e && e.textContent;")) === XLSX_TEXT);

  // The real run: the file comes through the drop subscription.
  await dropAt(wd, zone.x, zone.y, [path.join(scratch, 'notes.doc'), input]);
  await eventually('the input path is shown', async () => (await shownPath(wd)) === input);
  await wd.click(await wd.find('.wizard-card .primary-button'));
  await eventually('the results page', () => wd.find('.metric-grid'), 30000);
  const resultsText = await wd.execute("return document.querySelector('.page-stack').innerText;");
  assert.match(resultsText, /NY|New York|纽约/);
  const shot = await wd.screenshot();
  fs.writeFileSync(path.join(artifacts, 'results-page.png'), shot);
  const seen = variety(decodePng(shot));
  assert.ok(seen.distinct > 40 && seen.topShare < 0.97, `results screenshot looks blank: ${JSON.stringify(seen)}`);

  // Export: the folder through the native dialog, then the files on disk.
  const nav = await wd.findAll('.nav-item');
  await wd.click(nav[2]);
  await exportThroughFolderDialog(wd, outDir, 30000);
  const written = fs.readdirSync(outDir, { recursive: true })
    .map((f) => path.join(outDir, f)).filter((f) => fs.statSync(f).isFile());
  assert.ok(written.length > 0, 'no file was written');
  const all = written.map((f) => fs.readFileSync(f, 'utf8')).join('\n');
  for (const digits of ['2123180100', '4152370199']) assert.ok(all.includes(digits), `${digits} not exported`);
  // WebKitWebDriver's screenshot hangs once a native dialog has been shown; the X screen serves.
  spawnSync(process.env.TESSALY_PROBE, ['shot', '0', '0', '1920', '1080', path.join(artifacts, 'export-page.png')]);

  // The page's policy lets the update check reach a service and keeps inline script out.
  const service = http.createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    res.end(JSON.stringify({ path: req.url }));
  });
  await new Promise((resolve) => service.listen(0, '127.0.0.1', resolve));
  try {
    const fetched = await wd.executeAsync(`const done = arguments[1];
      fetch(arguments[0]).then((r) => r.json()).then((j) => done(j.path), (e) => done('failed: ' + e.message));`,
    `http://127.0.0.1:${service.address().port}/api/version/check`);
    assert.equal(fetched, '/api/version/check');
  } finally {
    service.close();
  }
  const inlineRan = await wd.executeAsync(`const done = arguments[0];
    const s = document.createElement('script'); s.textContent = 'window.__inlineRan = true;';
    document.head.append(s); setTimeout(() => done(window.__inlineRan === true), 200);`);
  assert.equal(inlineRan, false, 'an inline script ran');

  // Links: other schemes stay shut, web addresses go to the user's browser.
  const refused = await wd.executeAsync(`const done = arguments[0];
    window.tessaly.openURL('file:///etc/passwd').then(() => done('opened'), (e) => done(e.message));`);
  assert.match(refused, /http/);
  const launched = await wd.executeAsync(`const done = arguments[0];
    window.tessaly.openURL('https://example.com/download?v=2').then(() => done('ok'), (e) => done(e.message));`);
  assert.equal(launched, 'ok');
  await wd.execute("location.href = 'file:///etc/passwd';");
  await wd.execute("const a = document.createElement('a'); a.href = 'https://example.org/help'; document.body.append(a); a.click(); a.remove();");
  await eventually('both web addresses reach the browser', () =>
    fs.existsSync(opened) && fs.readFileSync(opened, 'utf8').split('\n').filter(Boolean).length >= 2);
  assert.deepEqual(fs.readFileSync(opened, 'utf8').split('\n').filter(Boolean).sort(),
    ['https://example.com/download?v=2', 'https://example.org/help']);
  assert.equal(await wd.url(), 'tessaly://app/index.html', 'the page navigated away');

  // The web view's data lives in ~/.local/share/<executable name> and survives a restart.
  const logs = await wd.execute("return localStorage.getItem('quorvel-import-logs');");
  assert.ok(logs && JSON.parse(logs).length >= 1, `import log not stored: ${logs}`);
  await wd.quit();
  const dataFolder = path.join(process.env.HOME, '.local/share', path.basename(binary));
  assert.ok(fs.existsSync(dataFolder), `${dataFolder} was not made`);
  await wd.start(binary, ['--automation']);
  await eventually('the first page again', () => wd.find('.drop-zone'));
  assert.equal(await wd.execute("return localStorage.getItem('quorvel-import-logs');"), logs);
});
