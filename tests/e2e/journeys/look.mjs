// The look of every page in every theme and language, at the window's size and at the
// smallest size the window allows, and the export page after an export of thousands of files.
import fs from 'node:fs';
import path from 'node:path';
import { startUiSession } from '../lib/session.mjs';
import { assert, eventually, textOf } from '../lib/check.mjs';
import { EVERY_REGION, NUMBERS_REGIONS, NUMBERS_ZONES, exportDate, writeEveryRegion, writeManyCities, writeZonedTable } from '../lib/fixtures.mjs';
import { axeViolations, controlContrast, facesOf, horizontalOverflow, stickyOverlaps } from '../lib/look.mjs';
import { decodePng } from '../../desktop/png.mjs';
import { PAGES, chooseInputFile, exportButton, goToPage, pageSuccess, regionRowByLabel, startRun, storageValue, waitForResults } from '../lib/ui.mjs';

const NEEDS = ['playwright', 'chromium', 'dist', 'bridge'];
const THEMES = ['business-blue', 'night-dark', 'emerald-green'];
const LANGUAGES = ['zh-CN', 'zh-TW', 'en'];
// The window's size, its least, and the client areas on small Windows screens, where the
// window is no larger than the work area: 1366 × 768 above a task bar, and the least on a
// short screen (1280 × 720, or 1920 × 1080 at 150 %).
const PICTURED = { width: 1280, height: 689 };
const SIZES = [{ width: 1280, height: 820 }, { width: 960, height: 720 }, PICTURED, { width: 960, height: 640 }];
const LATIN = 'Liberation Sans';
const CJK = 'WenQuanYi Zen Hei';

async function pickTheme(page, id) {
  await goToPage(page, 'settings');
  await page.locator('.theme-grid .theme-card').nth(THEMES.indexOf(id)).click();
  await eventually(`theme ${id}`, async () => assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), id));
}

// The active theme card shows both halves of its swatch: just outside the swatch the
// card's ground gives way to a ring, so a half coloured like the card stays in sight.
async function checkActiveSwatch(page, theme, file) {
  const box = await page.locator('.theme-card.active .theme-swatch').boundingBox();
  const m = 5;
  const png = await page.screenshot({ clip: { x: box.x - m, y: box.y - m, width: box.width + 2 * m, height: box.height + 2 * m }, path: file });
  const img = decodePng(png);
  const at = (x, y) => { const i = (Math.round(y) * img.width + Math.round(x)) * img.channels; return [...img.pixels.subarray(i, i + 3)]; };
  const far = (a, b) => Math.max(...a.map((v, i) => Math.abs(v - b[i]))) > 60;
  const ground = at(0, m + box.height / 2);
  return [['left (first colour)', m - 1, m + box.height / 2], ['bottom (second colour)', m + box.width / 2, m + box.height]]
    .filter(([, x, y]) => !far(at(x, y), ground))
    .map(([edge, x, y]) => `${theme}: active swatch's ${edge} edge does not stand out from the card (${at(x, y)} on ${ground})`);
}

// A run of the file and an export of it in the mode given, through the pages.
async function runAndExport({ page, ui, ws }, input, mode) {
  await chooseInputFile(ui, input);
  await startRun(page);
  await waitForResults(page);
  await goToPage(page, 'export');
  await page.locator('.export-action-panel select').nth(0).selectOption(mode);
  ui.dialogs.folder.push(ws.outDir);
  await page.locator('.export-action-panel .folder-field button').click();
  await exportButton(page).click();
  await eventually(`the ${mode} export`, async () => assert.equal(await pageSuccess(page).count(), 1), 60000);
}


// The map's region controls as drawn: code, checked, shade.
function mapRegions(page) {
  return page.locator('.region-map-panel g[role=checkbox]').evaluateAll((els) => els.map((el) => ({
    code: el.getAttribute('data-code'),
    checked: el.getAttribute('aria-checked') === 'true',
    shade: Number(el.getAttribute('class').match(/shade-(\d)/)[1]),
  })));
}

// A point of the window inside the region's outline (not merely inside its box) where the
// region is the topmost thing drawn, for a real pointer click. The map is scrolled into view first.
async function pointInRegion(page, code) {
  await page.locator('.region-map-panel').scrollIntoViewIfNeeded();
  return page.locator(`.region-map-panel g[data-code="${code}"]`).evaluate((g) => {
    const path = g.querySelector('path');
    const box = path.getBBox();
    const ctm = path.getScreenCTM();
    for (let i = 1; i < 20; i++) {
      for (let j = 1; j < 20; j++) {
        const p = new DOMPoint(box.x + (box.width * i) / 20, box.y + (box.height * j) / 20);
        if (!path.isPointInFill(p)) continue;
        const s = p.matrixTransform(ctm);
        if (document.elementFromPoint(s.x, s.y)?.closest('[data-code]') === g) return { x: s.x, y: s.y };
      }
    }
    return null;
  });
}

// WCAG contrast of two CSS colours as the page computes them.
function mapContrasts(page) {
  return page.locator('.region-map-panel').evaluate((panel) => {
    const probe = document.createElement('span');
    panel.append(probe);
    const rgb = (value) => {
      probe.style.color = value;
      const ctx = document.createElement('canvas').getContext('2d');
      ctx.fillStyle = getComputedStyle(probe).color;
      ctx.fillRect(0, 0, 1, 1);
      return [...ctx.getImageData(0, 0, 1, 1).data.slice(0, 3)];
    };
    const lum = ([r, g, b]) => {
      const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
      return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
    };
    const ratio = (a, b) => { const [x, y] = [lum(rgb(a)), lum(rgb(b))].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
    const out = {
      strongestOnPanel: ratio('var(--map-shade-5)', 'var(--panel)'),
      weakestOnEmpty: ratio('var(--map-shade-1)', 'var(--map-empty)'),
      highlightOnPanel: ratio('var(--text)', 'var(--panel)'),
      mutedText: ratio('var(--muted)', 'var(--panel)'),
    };
    probe.remove();
    return out;
  });
}

// The time from a click on the results entry to the frame after the page is drawn, map included,
// and the time the map's picture alone takes to be laid out and painted again.
function timeMapDraw(page) {
  return page.evaluate(async () => {
    const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const t0 = performance.now();
    document.querySelectorAll('.sidebar .nav-item')[1].click();
    while (!document.querySelector('.region-map-picture')) await new Promise((r) => requestAnimationFrame(r));
    await painted();
    const page = performance.now() - t0;
    const svg = document.querySelector('.region-map-picture');
    const [parent, next] = [svg.parentNode, svg.nextSibling];
    svg.remove();
    await painted();
    const t1 = performance.now();
    parent.insertBefore(svg, next);
    svg.getBoundingClientRect();
    await painted();
    return { page, picture: performance.now() - t1 };
  });
}

// The zone names of data/zone-names.csv as the UI and the backend read them: zone → [zh, en].
function zoneNamesOf(file) {
  const cells = (line) => [...line.matchAll(/(?:^|,)(?:"((?:[^"]|"")*)"|([^,]*))/g)].map((m) => (m[1] ?? m[2] ?? '').replace(/""/g, '"').trim());
  const [, ...lines] = fs.readFileSync(file, 'utf8').split(/\r?\n/).filter((line) => line.trim() !== '');
  return new Map(lines.map((line) => { const [zone, zh, en] = cells(line); return [zone, [zh, en]]; }));
}

// A zone as the time-zone panel names it, and as the by-zone export names its file.
function zoneShown(names, zone, lang) {
  if (zone === '') return lang === 'en' ? 'No time zone (unknown, invalid or non-geographic)' : '无时区（未识别、无效或非地理号码）';
  return zone.split('|').map((z) => names.get(z)?.[lang === 'en' ? 1 : 0] || z).join(lang === 'en' ? ' or ' : ' 或 ');
}
function zoneFilePart(names, zone) {
  return zone === '' ? '未知时区' : zone.split('|').map((z) => names.get(z)?.[0] || z).join('或');
}

// The time-zone panel's rows as drawn: name, local time cell, rows, share.
function zoneRows(page) {
  return page.locator('.time-zone-panel tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.innerText.replace(/\s+/g, ' ').trim())));
}

export const journeys = [
  {
    name: 'look: every page in every theme and language passes axe, fits the window, keeps rows clear and controls legible',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'look' });
      const { page } = s;
      await runAndExport(s, s.ws.files.numbersCsv, 'separate');

      const problems = [];
      let combos = 0;
      let controls = 0;
      for (const [li, lang] of LANGUAGES.entries()) {
        await page.locator('.language-switch .flag-button').nth(li).click();
        for (const theme of THEMES) {
          await pickTheme(page, theme);
          if (lang === 'zh-CN') problems.push(...await checkActiveSwatch(page, theme, path.join(ctx.env.artifacts, `look-swatch-${theme}.png`)));
          for (const p of PAGES) {
            for (const size of SIZES) {
              await page.setViewportSize(size);
              await goToPage(page, p);
              const where = `${p} / ${theme} / ${lang} / ${size.width}×${size.height}`;
              if (lang === 'zh-CN' && theme === THEMES[0] && size === PICTURED) {
                await page.screenshot({ path: path.join(ctx.env.artifacts, `look-1366x768-${p}.png`) });
              }
              if (size.width === 1280) {
                for (const v of await axeViolations(page)) problems.push(`${where}: axe ${v.impact} ${v.id} at ${v.nodes.join(', ')}`);
              }
              for (const o of await horizontalOverflow(page)) problems.push(`${where}: ${o}`);
              for (const o of await stickyOverlaps(page)) problems.push(`${where}: ${o}`);
              const c = await controlContrast(page);
              controls += c.checked;
              for (const f of c.failures) problems.push(`${where}: ${f}`);
              combos++;
            }
          }
        }
        // The brand block holds the name and the whole subtitle, wrapped rather than cut.
        const brand = await page.locator('.brand-block > div').evaluate((el) => {
          const span = el.querySelector('span');
          const range = document.createRange();
          range.selectNodeContents(span);
          return {
            height: el.getBoundingClientRect().height,
            lines: new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size,
            cut: span.scrollWidth > span.clientWidth + 1 || getComputedStyle(span).textOverflow === 'ellipsis',
          };
        });
        if (brand.cut || brand.lines > 3 || brand.height > 72) problems.push(`${lang}: brand block ${brand.height}px tall, subtitle in ${brand.lines} lines${brand.cut ? ', cut' : ''}`);
        // Latin letters are set in the Latin face, Chinese in the CJK face.
        const faces = await facesOf(page, '.status-bar .status-pill');
        if (!faces[LATIN]) problems.push(`${lang}: status pill drawn without ${LATIN}: ${JSON.stringify(faces)}`);
        if (lang !== 'en' && !faces[CJK]) problems.push(`${lang}: status pill's Chinese drawn without ${CJK}: ${JSON.stringify(faces)}`);
        await page.setViewportSize(SIZES[0]);
      }
      // The question a second export into the same folder asks, in each theme, at the largest
      // and the least window size (the language is English by now).
      for (const theme of THEMES) {
        await pickTheme(page, theme);
        await goToPage(page, 'export');
        await page.locator('.export-action-panel select').nth(0).selectOption('separate');
        for (const size of [SIZES[0], SIZES.at(-1)]) {
          await page.setViewportSize(size);
          await exportButton(page).click();
          const dialog = page.getByRole('dialog', { name: 'Replace existing files' });
          await dialog.waitFor();
          const where = `replace dialog / ${theme} / ${size.width}×${size.height}`;
          if (theme === THEMES[0] && size === SIZES[0]) await page.screenshot({ path: path.join(ctx.env.artifacts, 'look-replace-dialog.png') });
          for (const v of await axeViolations(page)) problems.push(`${where}: axe ${v.impact} ${v.id} at ${v.nodes.join(', ')}`);
          for (const o of await horizontalOverflow(page)) problems.push(`${where}: ${o}`);
          const c = await controlContrast(page);
          controls += c.checked;
          for (const f of c.failures) problems.push(`${where}: ${f}`);
          const box = await dialog.locator('.modal-panel').boundingBox();
          if (box.y < 0 || box.y + box.height > size.height) problems.push(`${where}: the dialog runs out of the window (${JSON.stringify(box)})`);
          combos++;
          await page.keyboard.press('Escape');
          await dialog.waitFor({ state: 'detached' });
        }
      }
      await page.setViewportSize(SIZES[0]);
      ctx.log(`${combos} page views checked, ${controls} form controls measured`);
      assert.ok(controls > 0, 'no form control was measured');
      assert.deepEqual(problems, []);
    },
  },

  {
    name: 'look: with thousands of city and carrier groups, the results page and (after a by-carrier export of thousands of files) the export page answer a click quickly, every path reachable',
    needs: NEEDS,
    async run(ctx) {
      let input;
      const s = await startUiSession(ctx, { tag: 'big-export', prepare: (ws) => { input = writeManyCities(ws, 5200); } });
      const { page, ws } = s;
      await runAndExport(s, input, 'by_carrier');
      const { city_stats: cities, carrier_stats: carriers } = s.bridge.calls.find((c) => c.method === 'ProcessNumbers').answer.result;
      assert.ok(cities.length >= 5000 && carriers.length >= 5000, `${cities.length} city and ${carriers.length} carrier groups`);
      const written = fs.readdirSync(ws.outDir).length;
      assert.ok(written >= 5000, `only ${written} files written`);

      // Leave the page for the results and come back, timing how long each click takes to be
      // answered: from the press to the next frame drawn after the page's answer.
      const timeClick = async (locator, answered) => {
        const started = Date.now();
        await locator.click();
        await eventually('the click is answered', answered, 20000);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
        return Date.now() - started;
      };
      const nav = (id) => page.locator('.sidebar .nav-item').nth(PAGES.indexOf(id));
      const results = await timeClick(nav('results'), async () => {
        assert.equal(await page.locator('.result-region-table').count(), 1);
      });
      const reopen = await timeClick(nav('export'), async () => {
        assert.equal(await page.locator('.export-action-panel').count(), 1);
      });
      const firstBox = page.locator('.export-region-table tbody input[type=checkbox]').first();
      const tick = await timeClick(firstBox, async () => assert.equal(await firstBox.isChecked(), false));
      ctx.log(`${cities.length} cities, ${carriers.length} carriers, ${written} files: results page opened in ${results} ms, export page in ${reopen} ms, a tick answered in ${tick} ms`);
      assert.ok(results < 2000 && reopen < 2000 && tick < 2000, `clicks answered in ${results} ms, ${reopen} ms and ${tick} ms`);

      // The page stays short, and the last path is reached by scrolling the list.
      const height = await page.locator('.content-frame').evaluate((el) => el.scrollHeight);
      assert.ok(height < 4000, `export page ${height} px tall`);
      const list = page.locator('.file-window');
      await list.evaluate((el) => { el.scrollTop = el.scrollHeight; });
      const answer = s.bridge.calls.find((c) => c.method === 'ExportNumbers').answer;
      const last = answer.result.files.at(-1);
      await eventually('the last written path is shown', async () => {
        assert.ok((await list.locator('li .file-path').allInnerTexts()).includes(last), `${last} not shown`);
      });
      await page.screenshot({ path: path.join(ctx.env.artifacts, 'look-big-export.png') });
    },
  },

  {
    name: 'look: the results page\'s map shades where the numbers are, passes axe in every theme, and selects with the tick boxes as one',
    needs: NEEDS,
    async run(ctx) {
      let every;
      const s = await startUiSession(ctx, { tag: 'map', prepare: (ws) => { every = writeEveryRegion(ws); } });
      const { page, ui, ws } = s;
      const problems = [];

      // The journeys' own list: the regions with the most rows are the darkest.
      await chooseInputFile(ui, ws.files.numbersCsv);
      await startRun(page);
      await waitForResults(page);
      await eventually('the map of the list', async () => assert.equal((await mapRegions(page)).length, 4));
      const shown = await mapRegions(page);
      const most = Math.max(...shown.map((r) => NUMBERS_REGIONS[r.code]));
      const darkest = shown.filter((r) => r.shade === 5).map((r) => r.code).sort();
      assert.deepEqual(darkest, Object.keys(NUMBERS_REGIONS).filter((c) => NUMBERS_REGIONS[c] === most && shown.some((r) => r.code === c)).sort());
      ctx.log(`the journeys' list: darkest ${darkest.join(', ')}; ${shown.map((r) => `${r.code} shade ${r.shade}`).join(', ')}`);
      assert.equal(await textOf(page.locator('.region-map-off')), '1 条无效、1 条未识别，不在地图上');

      // A run with rows in every region.
      await goToPage(page, 'new');
      await chooseInputFile(ui, every.input);
      await startRun(page);
      await eventually('the map of every region', async () => assert.equal((await mapRegions(page)).length, EVERY_REGION.length), 30000);
      const regions = await mapRegions(page);
      const top = regions.filter((r) => r.shade === 5).map((r) => r.code);
      ctx.log(`every region: darkest ${top.join(', ')}; legend ${(await page.locator('.region-map-legend li').allInnerTexts()).map((t) => t.replace(/\s+/g, ' ')).join(' | ')}`);
      assert.ok(top.includes('YT') && !top.includes('AL'), `darkest ${top}`);

      const timings = [];
      for (let i = 0; i < 3; i++) {
        await goToPage(page, 'logs');
        timings.push(await timeMapDraw(page));
      }
      const fmt = (k) => timings.map((t) => t[k].toFixed(0)).join(', ');
      ctx.log(`${EVERY_REGION.length} regions: results page opened and painted in ${fmt('page')} ms; the map's picture alone laid out and painted in ${fmt('picture')} ms`);

      // One selection: the map and the tick boxes move each other. The region table now
      // grows the page and draws only the rows near the view, so a row is scrolled to
      // (the table's top) before it is read.
      const table = page.locator('.result-region-table');
      const tableTop = () => table.evaluate((el) => el.scrollIntoView({ block: 'start' }));
      const box = (label) => regionRowByLabel(table, label).locator('input[type=checkbox]');
      const control = (code) => page.locator(`.region-map-panel g[data-code="${code}"]`);
      const at = await pointInRegion(page, 'CA');
      assert.ok(at, 'no point of CA to click');
      await page.mouse.click(at.x, at.y);
      await eventually('CA unticked on the map', async () => assert.equal(await control('CA').getAttribute('aria-checked'), 'false'));
      await page.mouse.move(at.x, at.y + 1);
      await eventually('the pointed region is told', async () => assert.match(await textOf(page.locator('.region-map-detail')), /^CA（加利福尼亚） [\d,]+ 条 · [\d.]+% 未选择$/));
      await tableTop();
      assert.equal(await box('CA（加利福尼亚）').isChecked(), false, 'CA unticked in the table');
      await box('CA（加利福尼亚）').check();
      await eventually('CA ticked on the map', async () => assert.equal(await control('CA').getAttribute('aria-checked'), 'true'));
      await control('AB').focus();
      await page.keyboard.press('Space');
      await eventually('AB unticked by Space', async () => assert.equal(await control('AB').getAttribute('aria-checked'), 'false'));
      await tableTop();
      assert.equal(await box('AB').isChecked(), false, 'AB unticked in the table');

      // Only one region: a double click on its shape, the menu key on another; "All" again.
      const checkedOnMap = async () => (await mapRegions(page)).filter((r) => r.checked).map((r) => r.code);
      const tx = await pointInRegion(page, 'TX');
      await page.mouse.dblclick(tx.x, tx.y);
      await eventually('only TX after a double click', async () => assert.deepEqual(await checkedOnMap(), ['TX']));
      await control('ON').focus();
      await page.keyboard.press('ContextMenu');
      await eventually('only ON after the menu key', async () => assert.deepEqual(await checkedOnMap(), ['ON']));
      await tableTop();
      await page.getByRole('button', { name: '全选', exact: true }).click();
      await eventually('every region after All', async () => assert.equal((await checkedOnMap()).length, EVERY_REGION.length));
      await box('AB').uncheck();

      // The whole table lies in the page: scrolled to its end, the last region is drawn
      // and the first is not, with no box of its own to scroll.
      const drawnCodes = () => table.locator('tbody tr:not(.window-spacer) td:nth-child(2)').allInnerTexts();
      // The backend lists the status regions after the codes, "未识别" last.
      const lastCode = '未识别';
      const frameTop = () => page.locator('.content-frame').evaluate((frame) => frame.scrollTop);
      const scrolledTo = await table.locator('tbody').evaluate((body) => {
        const frame = document.querySelector('.content-frame');
        frame.scrollTop += body.getBoundingClientRect().bottom - frame.getBoundingClientRect().bottom;
        return frame.scrollTop;
      });
      await eventually('the last region drawn at the end of the table', async () => {
        const drawn = await drawnCodes();
        assert.ok(drawn.at(-1).startsWith(lastCode) && !drawn.some((t) => t.startsWith('AB')), `drawn: ${drawn.join(', ')}`);
      });
      // Swapping the drawn rows leaves the page where it was scrolled to.
      assert.ok(scrolledTo > 0);
      assert.equal(await frameTop(), scrolledTo, 'the page kept its scroll while the rows were redrawn');
      const inner = await table.locator('.progressive-table').evaluate((el) => el.scrollHeight - el.clientHeight);
      assert.ok(inner <= 1, `the region table scrolls ${inner} px inside itself`);
      await goToPage(page, 'export');
      await page.locator('.export-region-table').evaluate((el) => el.scrollIntoView({ block: 'start' }));
      assert.equal(await regionRowByLabel(page.locator('.export-region-table'), 'AB').locator('input[type=checkbox]').isChecked(), false);

      for (const theme of THEMES) {
        await pickTheme(page, theme);
        await goToPage(page, 'results');
        const c = await mapContrasts(page);
        ctx.log(`${theme}: strongest shade on the panel ${c.strongestOnPanel.toFixed(2)}:1, weakest shade on no rows ${c.weakestOnEmpty.toFixed(2)}:1, highlight ${c.highlightOnPanel.toFixed(2)}:1, legend ${c.mutedText.toFixed(2)}:1`);
        if (c.strongestOnPanel < 3) problems.push(`${theme}: strongest shade ${c.strongestOnPanel.toFixed(2)}:1 on the panel`);
        if (c.mutedText < 4.5) problems.push(`${theme}: legend counts ${c.mutedText.toFixed(2)}:1`);
        for (const v of await axeViolations(page)) problems.push(`${theme}: axe ${v.impact} ${v.id} at ${v.nodes.join(', ')}`);
        for (const size of SIZES) {
          await page.setViewportSize(size);
          for (const o of await horizontalOverflow(page)) problems.push(`${theme} ${size.width}: ${o}`);
          const shape = await page.locator('.region-map-picture').boundingBox();
          if (Math.abs(shape.width / shape.height - 1000 / 760) > 0.01) problems.push(`${theme} ${size.width}: map drawn ${shape.width}×${shape.height}`);
        }
        await page.setViewportSize(SIZES[0]);
        const tx = await pointInRegion(page, 'TX');
        await page.mouse.move(tx.x, tx.y);
        await page.locator('.region-map-detail').waitFor();
        await page.locator('.region-map-panel').screenshot({ path: path.join(ctx.env.artifacts, `look-map-${theme}.png`) });
        await page.mouse.move(0, 0);
      }
      assert.deepEqual(problems, []);
    },
  },
  {
    name: 'look: a run with time zones shows each zone with the backend\'s local time and the callable count, in every theme and language, and the by-zone export writes the files the page planned',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'zones', prepare: (ws) => writeZonedTable(ws, ctx.env.root) });
      const { page, ui, ws, bridge } = s;
      const names = zoneNamesOf(path.join(ws.dir, 'data', 'zone-names.csv'));
      await chooseInputFile(ui, ws.files.numbersCsv);
      await startRun(page);
      await waitForResults(page);
      const kept = Object.values(NUMBERS_REGIONS).reduce((a, b) => a + b, 0);
      const share = (rows) => `${((rows * 100) / kept).toFixed(1)}%`;

      // The names, rows and shares in the backend's order; the times are the backend's, so
      // only their form is known, and the count above is the rows of the zones it calls callable.
      const checkPanel = async (lang, hours) => eventually(`the time zones in ${lang}`, async () => {
        const rows = await zoneRows(page);
        assert.deepEqual(rows.map(([name, , n, sh]) => [name, n, sh]), NUMBERS_ZONES.map(([zone, n]) => [zoneShown(names, zone, lang), String(n), share(n)]));
        const [callable, outside, or] = lang === 'en' ? ['Callable', 'Outside hours', ' or '] : ['可拨打', '时段外', ' 或 '];
        let callableRows = 0;
        for (const [i, [zone, n]] of NUMBERS_ZONES.entries()) {
          const time = rows[i][1];
          if (zone === '') { assert.equal(time, '-'); continue; }
          const clock = zone.split('|').map(() => '\\d\\d:\\d\\d').join(or);
          const m = time.match(new RegExp(`^${clock} ?(${callable}|${outside})$`));
          assert.ok(m, `local time cell of ${zone}: ${time}`);
          if (m[1] === callable) callableRows += n;
        }
        const line = await textOf(page.locator('.time-zone-panel .callable-line'));
        assert.equal(line, lang === 'en'
          ? `${callableRows} ${callableRows === 1 ? 'number is' : 'numbers are'} within calling hours now (${hours} local)`
          : `${callableRows} 个号码当前处于可拨打时段（当地 ${hours}）`);
      });
      await checkPanel('zh-CN', '08:00–21:00');

      // Other hours from the settings page reach the backend, and the sentence names them.
      await goToPage(page, 'settings');
      const hourFields = page.locator('.calling-hours-fields input');
      await hourFields.nth(0).fill('06:30');
      await hourFields.nth(1).fill('22:15');
      await goToPage(page, 'results');
      await checkPanel('zh-CN', '06:30–22:15');
      assert.deepEqual(bridge.calls.filter((c) => c.method === 'GetLocalTimes').at(-1).arg, { start: '06:30', end: '22:15' });
      assert.equal(await storageValue(page, 'quorvel-calling-hours'), '{"start":"06:30","end":"22:15"}');

      const problems = [];
      for (const [li, lang] of LANGUAGES.entries()) {
        await page.locator('.language-switch .flag-button').nth(li).click();
        if (lang !== 'zh-TW') {
          await goToPage(page, 'results');
          await checkPanel(lang, '06:30–22:15');
        }
        for (const theme of THEMES) {
          await pickTheme(page, theme);
          await goToPage(page, 'results');
          const where = `time zones / ${theme} / ${lang}`;
          for (const v of await axeViolations(page)) problems.push(`${where}: axe ${v.impact} ${v.id} at ${v.nodes.join(', ')}`);
          for (const size of SIZES) {
            await page.setViewportSize(size);
            for (const o of await horizontalOverflow(page)) problems.push(`${where} ${size.width}×${size.height}: ${o}`);
          }
          await page.setViewportSize(SIZES[0]);
          if (lang === 'zh-CN') await page.locator('.time-zone-panel').screenshot({ path: path.join(ctx.env.artifacts, `look-time-zones-${theme}.png`) });
          // The export page with the by-zone mode and the zone column's box, ticked.
          await goToPage(page, 'export');
          await page.locator('.export-action-panel select').nth(0).selectOption('by_time_zone');
          await page.locator('.export-action-panel select').nth(1).selectOption('csv');
          const box = page.locator('.export-action-panel .original-columns-field input').nth(1);
          if (!(await box.isChecked())) await box.check();
          for (const v of await axeViolations(page)) problems.push(`export ${where}: axe ${v.impact} ${v.id} at ${v.nodes.join(', ')}`);
          const c = await controlContrast(page);
          for (const f of c.failures) problems.push(`export ${where}: ${f}`);
        }
      }
      assert.deepEqual(problems, []);

      // The by-zone export, with the zone column: the files written are the ones the page
      // planned, by the same names, in the same order.
      await page.locator('.language-switch .flag-button').nth(0).click();
      await goToPage(page, 'export');
      const planned = await page.locator('.export-action-panel .file-list li').allTextContents();
      const expected = NUMBERS_ZONES.map(([zone]) => `quorvel_${exportDate()}_时区_${zoneFilePart(names, zone)}.csv`)
        .sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
      assert.deepEqual(planned, expected.slice(0, 3));
      assert.equal(await textOf(page.locator('.export-action-panel .muted-text', { hasText: '还有' })), '还有 1 个文件');
      ui.dialogs.folder.push(ws.outDir);
      await page.locator('.export-action-panel .folder-field button').click();
      await exportButton(page).click();
      await eventually('the by-zone export', async () => assert.equal(await pageSuccess(page).count(), 1), 60000);
      const request = bridge.calls.filter((c) => c.method === 'ExportNumbers').at(-1).arg;
      assert.equal(request.mode, 'by_time_zone');
      assert.equal(request.with_time_zone, true);
      const written = bridge.calls.filter((c) => c.method === 'ExportNumbers').at(-1).answer.result.files.map((f) => path.basename(f));
      assert.deepEqual(written, expected);
      const newYork = fs.readFileSync(path.join(ws.outDir, expected.find((f) => f.includes(zoneFilePart(names, 'America/New_York')))), 'utf8').trim().split(/\r?\n/);
      assert.ok(newYork[0].endsWith(',time_zone'), `header: ${newYork[0]}`);
      assert.equal(newYork.length, 1 + 3);
      assert.ok(newYork.slice(1).every((line) => line.endsWith(',America/New_York')), newYork.join(' | '));
    },
  },
];
