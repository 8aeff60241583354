// The look of every page in every theme and language, at the window's size and at the
// smallest size the window allows, and the export page after an export of thousands of files.
import fs from 'node:fs';
import path from 'node:path';
import { startUiSession } from '../lib/session.mjs';
import { assert, eventually } from '../lib/check.mjs';
import { writeManyCities } from '../lib/fixtures.mjs';
import { axeViolations, controlContrast, facesOf, horizontalOverflow, stickyOverlaps } from '../lib/look.mjs';
import { decodePng } from '../../desktop/png.mjs';
import { PAGES, chooseInputFile, exportButton, goToPage, pageSuccess, startRun, waitForResults } from '../lib/ui.mjs';

const NEEDS = ['playwright', 'chromium', 'dist', 'bridge'];
const THEMES = ['business-blue', 'night-dark', 'emerald-green'];
const LANGUAGES = ['zh-CN', 'zh-TW', 'en'];
const SIZES = [{ width: 1280, height: 820 }, { width: 960, height: 720 }];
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
        // The brand block holds two lines: the name and one line of subtitle.
        const brand = await page.locator('.brand-block > div').evaluate((el) => {
          const range = document.createRange();
          range.selectNodeContents(el.querySelector('span'));
          return { height: el.getBoundingClientRect().height, lines: new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size };
        });
        if (brand.lines !== 1 || brand.height > 44) problems.push(`${lang}: brand block ${brand.height}px tall, subtitle in ${brand.lines} lines`);
        // Latin letters are set in the Latin face, Chinese in the CJK face.
        const faces = await facesOf(page, '.status-bar .status-pill');
        if (!faces[LATIN]) problems.push(`${lang}: status pill drawn without ${LATIN}: ${JSON.stringify(faces)}`);
        if (lang !== 'en' && !faces[CJK]) problems.push(`${lang}: status pill's Chinese drawn without ${CJK}: ${JSON.stringify(faces)}`);
        await page.setViewportSize(SIZES[0]);
      }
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
        assert.ok((await list.locator('li').allInnerTexts()).includes(last), `${last} not shown`);
      });
      await page.screenshot({ path: path.join(ctx.env.artifacts, 'look-big-export.png') });
    },
  },
];
