// The look in the real web view (WebKitGTK), which draws some things its own way:
// pictures of every page in every theme (kept as artifacts), the drop-downs of each theme
// (the dark one's opened list too) read back from a picture, the brand block in English,
// and, with thousands of city and carrier groups, the results page and the export page after
// a by-carrier export of thousands of files, timed from a click to the answer drawn.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { eventually, runWithDriver } from './webdriver.mjs';
import { decodePng, variety } from './png.mjs';
import { exportThroughFolderDialog } from './dialogs.mjs';
import { EVERY_REGION, everyRegionBlocks, townBlocks } from '../e2e/lib/fixtures.mjs';

const binary = process.env.TESSALY_BIN;
const scratch = process.env.TESSALY_SCRATCH;
const artifacts = process.env.TESSALY_TEST_ARTIFACTS;
const THEMES = ['business-blue', 'night-dark', 'emerald-green'];
const PAGES = ['new', 'results', 'export', 'logs', 'settings'];
// --panel of each theme: the ground form controls are drawn on.
const PANEL = { 'business-blue': [0xff, 0xff, 0xff], 'night-dark': [0x11, 0x1c, 0x2f], 'emerald-green': [0xff, 0xff, 0xff] };
const TOWNS = 5200;

// A reference table with a few states and thousands of Texas towns, each with a carrier of
// its own; a five-row input (one row per outcome) and one number in each town.
const work = path.join(scratch, 'work');
const outDir = path.join(process.env.HOME, 'out');
fs.mkdirSync(path.join(work, 'data'), { recursive: true });
fs.mkdirSync(outDir);
const { rows: townRows, numbers: townNumbers } = townBlocks(TOWNS);
const every = everyRegionBlocks();
const table = ['npa,nxx,state,city,carrier', '212,318,NY,New York,Metro Carrier', '415,237,CA,San Francisco,Bay Carrier', ...townRows, ...every.rows];
fs.writeFileSync(path.join(work, 'data', 'api-interface-database-20260720.csv'), table.join('\n') + '\n');
const small = path.join(scratch, 'five.csv');
fs.writeFileSync(small, 'name,phone\nann,2123180100\nbob,(415) 237-0199\ncy,2012000001\ndee,9995550106\neve,123\n');
const towns = path.join(scratch, 'towns.txt');
fs.writeFileSync(towns, townNumbers.join('\n') + '\n');
const everyRegion = path.join(scratch, 'every-region.txt');
fs.writeFileSync(everyRegion, [...every.numbers, '9995550100', '123'].join('\n') + '\n');

const frame = (wd) => wd.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');

async function goTo(wd, pageId) {
  const nav = await wd.findAll('.nav-item');
  await wd.click(nav[PAGES.indexOf(pageId)]);
  await eventually(`page ${pageId}`, () => wd.execute('return document.querySelectorAll(".nav-item")[arguments[0]].classList.contains("active");', PAGES.indexOf(pageId)));
  await frame(wd);
}

// The window as the X screen shows it (WebKitWebDriver's own screenshot stalls on some
// pages): saved as an artifact and returned as a decoded picture.
async function saveShot(wd, name) {
  await frame(wd);
  await new Promise((r) => setTimeout(r, 250));
  const file = path.join(artifacts, name);
  screenShot(name);
  const img = decodePng(fs.readFileSync(file));
  const seen = variety(img);
  assert.ok(seen.distinct > 20 && seen.topShare < 0.98, `${name} looks blank: ${JSON.stringify(seen)}`);
  return img;
}

async function runFile(wd, file) {
  const zone = await wd.execute(`const r = document.querySelector('.drop-zone').getBoundingClientRect();
    return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };`);
  await wd.execute('window.__tessalyShellDrag.drop(arguments[0], arguments[1], arguments[2]);', zone.x, zone.y, [file]);
  await eventually('the dropped path is shown', async () =>
    (await wd.execute("return document.querySelector('.drop-zone .path-text').textContent;")) === file);
  await wd.click(await wd.find('.wizard-card .primary-button'));
  await eventually('the results page', async () =>
    (await wd.execute('return document.querySelector(".nav-item.active") === document.querySelectorAll(".nav-item")[1];')), 60000);
}

const lum = ([r, g, b]) => {
  const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
};
const contrast = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };

// Each drop-down as drawn: the colour of its ground, and the contrast of its strongest
// text pixel against that ground.
function checkSelects(img, rects) {
  const at = (x, y) => { const i = (y * img.width + x) * img.channels; return [...img.pixels.subarray(i, i + 3)]; };
  return rects.map((r) => {
    const ground = at(Math.round(r.x + r.width * 0.6), Math.round(r.y + 5));
    let best = 1;
    for (let y = Math.round(r.y + 8); y < r.y + r.height - 8; y++) {
      for (let x = Math.round(r.x + 9); x < r.x + r.width - 30; x++) best = Math.max(best, contrast(at(x, y), ground));
    }
    return { ground, text: best };
  });
}

function windowGeometry() {
  const id = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Tessaly$']).stdout.toString().trim().split('\n')[0];
  const g = spawnSync('xdotool', ['getwindowgeometry', id]).stdout.toString();
  const [, x, y] = g.match(/Position: (\d+),(\d+)/);
  const [, w, h] = g.match(/Geometry: (\d+)x(\d+)/);
  return { id, x: Number(x), y: Number(y), width: Number(w), height: Number(h) };
}

// The window as the X screen shows it, native pop-ups included.
function screenShot(name, win = windowGeometry()) {
  spawnSync(process.env.TESSALY_PROBE, ['shot', String(win.x), String(win.y), String(win.width), String(win.height), path.join(artifacts, name)]);
}

runWithDriver(work, path.join(artifacts, 'webdriver.log'), async (wd) => {
  await wd.start(binary, ['--automation']);
  await eventually('the first page', () => wd.find('.drop-zone'));
  await runFile(wd, small);

  const problems = [];
  for (const theme of THEMES) {
    await goTo(wd, 'settings');
    await wd.click((await wd.findAll('.theme-card'))[THEMES.indexOf(theme)]);
    await eventually(`theme ${theme}`, async () => (await wd.execute('return document.documentElement.dataset.theme;')) === theme);
    for (const p of PAGES) {
      await goTo(wd, p);
      const img = await saveShot(wd, `webkit-${theme}-${p}.png`);
      if (p === 'export') {
        const rects = await wd.execute(`return [...document.querySelectorAll('.export-action-panel select')].map((s) => {
          const r = s.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; });`);
        assert.equal(rects.length, 2, 'two drop-downs on the export page');
        checkSelects(img, rects).forEach(({ ground, text }, i) => {
          const off = Math.max(...ground.map((v, k) => Math.abs(v - PANEL[theme][k])));
          console.log(`${theme} drop-down ${i + 1}: ground rgb(${ground}), text contrast ${text.toFixed(1)}:1`);
          if (off > 8) problems.push(`${theme} drop-down ${i + 1} drawn on rgb(${ground}), not the panel colour rgb(${PANEL[theme]})`);
          if (text < 4.5) problems.push(`${theme} drop-down ${i + 1}: text contrast ${text.toFixed(2)}:1`);
        });
      }
    }
  }

  // The results page's map with rows in every region, in every theme: pictured, and timed
  // from a click on the results entry to the frame after the page with its map is drawn.
  await goTo(wd, 'new');
  await runFile(wd, everyRegion);
  await eventually('the map of every region', async () =>
    (await wd.execute("return document.querySelectorAll('.region-map-panel g[role=checkbox]').length;")) === EVERY_REGION.length, 30000);
  for (const theme of THEMES) {
    await goTo(wd, 'settings');
    await wd.click((await wd.findAll('.theme-card'))[THEMES.indexOf(theme)]);
    await goTo(wd, 'results');
    await wd.execute("document.querySelector('.region-map-panel').scrollIntoView({ block: 'center' });");
    await saveShot(wd, `webkit-${theme}-results-map.png`);
  }
  const drawn = [];
  for (let i = 0; i < 3; i++) {
    await goTo(wd, 'logs');
    drawn.push(await wd.executeAsync(`const done = arguments[0];
      const t0 = performance.now();
      document.querySelectorAll('.nav-item')[1].click();
      const wait = () => document.querySelector('.region-map-picture')
        ? requestAnimationFrame(() => setTimeout(() => done(Math.round(performance.now() - t0)), 0))
        : requestAnimationFrame(wait);
      wait();`));
  }
  // The map's picture alone taken out and put back: laid out and painted again.
  const picture = [];
  for (let i = 0; i < 3; i++) {
    picture.push(await wd.executeAsync(`const done = arguments[0];
      const painted = (then) => requestAnimationFrame(() => setTimeout(then, 0));
      const svg = document.querySelector('.region-map-picture');
      const [parent, next] = [svg.parentNode, svg.nextSibling];
      svg.remove();
      painted(() => {
        const t0 = performance.now();
        parent.insertBefore(svg, next);
        svg.getBoundingClientRect();
        painted(() => done(Math.round(performance.now() - t0)));
      });`));
  }
  const darkest = await wd.execute(`return [...document.querySelectorAll('.region-map-panel g.shade-5')].map((g) => g.getAttribute('data-code'));`);
  console.log(`real window, ${EVERY_REGION.length} regions on the map: results page opened and painted in ${drawn.join(', ')} ms, the map's picture alone in ${picture.join(', ')} ms; darkest ${darkest.join(', ')}`);
  if (!darkest.includes('YT')) problems.push(`the region with the most rows is not darkest: ${darkest}`);

  // English: the brand block holds the whole subtitle, wrapped rather than cut.
  await wd.click((await wd.findAll('.language-switch .flag-button'))[2]);
  for (const p of PAGES) {
    await goTo(wd, p);
    await saveShot(wd, `webkit-emerald-green-en-${p}.png`);
  }
  const brand = await wd.execute(`const span = document.querySelector('.brand-block span');
    const range = document.createRange();
    range.selectNodeContents(span);
    return { lines: new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size,
      block: document.querySelector('.brand-block > div').getBoundingClientRect().height,
      cut: span.scrollWidth > span.clientWidth + 1 || getComputedStyle(span).textOverflow === 'ellipsis' };`);
  console.log(`English brand block: ${brand.block} px tall, subtitle in ${brand.lines} line(s)${brand.cut ? ', cut' : ''}`);
  if (brand.cut || brand.block > 72 || brand.lines > 3) problems.push(`English brand block ${brand.block} px tall, subtitle in ${brand.lines} lines${brand.cut ? ', cut' : ''}`);
  await wd.click((await wd.findAll('.language-switch .flag-button'))[0]);

  // The dark drop-down opened by a real click: its list is a native pop-up, only on the X screen.
  await goTo(wd, 'settings');
  await wd.click((await wd.findAll('.theme-card'))[1]);
  await goTo(wd, 'export');
  const win = windowGeometry();
  const sel = await wd.execute(`const r = document.querySelector('.export-action-panel select').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };`);
  spawnSync('xdotool', ['mousemove', '--sync', String(Math.round(win.x + sel.x + sel.width / 2)), String(Math.round(win.y + sel.y + sel.height / 2))]);
  spawnSync('xdotool', ['click', '1']);
  spawnSync('sleep', ['1']);
  screenShot('webkit-night-dark-select-open.png', win);
  // The list opens under the drop-down: its five entries stand out from its ground.
  const [opened] = checkSelects(decodePng(fs.readFileSync(path.join(artifacts, 'webkit-night-dark-select-open.png'))),
    [{ x: sel.x, y: sel.y + sel.height + 2, width: sel.width, height: 5 * 20 }]);
  console.log(`opened dark drop-down list: ground rgb(${opened.ground}), text contrast ${opened.text.toFixed(1)}:1`);
  if (opened.text < 4.5) problems.push(`opened dark drop-down list: text contrast ${opened.text.toFixed(2)}:1`);
  spawnSync('xdotool', ['key', 'Escape']);
  spawnSync('sleep', ['0.5']);

  // The smallest window: footers keep to their own boxes.
  spawnSync('xdotool', ['windowsize', '--sync', win.id, '960', '720']);
  spawnSync('sleep', ['1']);
  for (const p of ['results', 'export']) {
    await goTo(wd, p);
    spawnSync('sleep', ['0.3']);
    screenShot(`webkit-night-dark-960x720-${p}.png`, { ...win, width: 960, height: 720 });
  }
  spawnSync('xdotool', ['windowsize', '--sync', win.id, String(win.width), String(win.height)]);

  // A run with thousands of city and carrier groups and a by-carrier export of thousands of
  // files; then the results page and the export page left and opened again.
  await goTo(wd, 'new');
  await runFile(wd, towns);
  await goTo(wd, 'export');
  await wd.execute(`const s = document.querySelector('.export-action-panel select');
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, 'by_carrier');
    s.dispatchEvent(new Event('change', { bubbles: true }));`);
  await exportThroughFolderDialog(wd, outDir, 90000);
  const written = fs.readdirSync(outDir).length;
  assert.ok(written >= 5000, `only ${written} files written`);
  screenShot('webkit-big-export.png');

  const timed = async (act, answered) => {
    const started = Date.now();
    await act();
    await eventually('the click is answered', answered, 30000);
    await frame(wd);
    return Date.now() - started;
  };
  const nav = await wd.findAll('.nav-item');
  const results = await timed(() => wd.click(nav[1]), () => wd.execute("return document.querySelector('.result-region-table') !== null;"));
  const reopen = await timed(() => wd.click(nav[2]), () => wd.execute("return document.querySelector('.export-action-panel') !== null;"));
  const box = await wd.find('.export-region-table tbody input[type=checkbox]');
  const tick = await timed(() => wd.click(box), () => wd.execute("return !document.querySelector('.export-region-table tbody input[type=checkbox]').checked;"));
  console.log(`real window, ${TOWNS} city and carrier groups, ${written} by-carrier files: results page opened in ${results} ms, export page in ${reopen} ms, a tick answered in ${tick} ms`);
  if (results > 2000 || reopen > 2000 || tick > 2000) problems.push(`clicks answered in ${results} ms, ${reopen} ms and ${tick} ms`);
  const height = await wd.execute("return document.querySelector('.content-frame').scrollHeight;");
  if (height > 4000) problems.push(`export page ${height} px tall`);
  const scrolled = await wd.execute(`const l = document.querySelector('.file-window');
    if (!l) return false;
    l.scrollTop = l.scrollHeight; l.scrollIntoView(); return true;`);
  if (!scrolled) problems.push('the written files are not in a scroll box of their own');
  spawnSync('sleep', ['0.5']);
  screenShot('webkit-big-export-list-end.png');

  assert.deepEqual(problems, []);
});
