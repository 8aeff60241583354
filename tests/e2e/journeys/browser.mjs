// Journeys through the built UI in Chromium, against a real tessaly-bridge process.
import fs from 'node:fs';
import path from 'node:path';
import { startUiSession } from '../lib/session.mjs';
import { assert, eventually, textOf, seesText, doesNotSeeText } from '../lib/check.mjs';
import { NUMBERS_REGIONS, NUMBERS_SUMMARY, SECOND_SUMMARY, exportDate } from '../lib/fixtures.mjs';
import {
  NAV_EN, NAV_TW, NAV_ZH, PAGES, chooseInputFile, dropZone, expectLine, expectStages, exportButton,
  goToPage, metricValues, navLabels, openConfirmAndAccept, pageError, pageSuccess, processStagesExpect, processStagesExpectEn,
  regionRowByLabel, regionRows, rootStyle, startButton, startRun, storageValue, waitForResults, EXPORT_LABELS,
} from '../lib/ui.mjs';

const NEEDS = ['playwright', 'chromium', 'dist', 'bridge'];

const REGION_LABELS_ZH = {
  CA: 'CA（加利福尼亚）', DC: 'DC（华盛顿）', NY: 'NY（纽约）', TX: 'TX（德克萨斯）', 无效: '无效（无效）', 未识别: '未识别（未识别）',
};
const CSV_HEADER = '原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX';
// What each per-region CSV of NUMBERS_CSV must hold, row by row, in export order.
const SEPARATE_CSV = {
  CA: ['310-555-0103,13105550103,CA,Los Angeles,T-Mobile,识别成功,310-555',
    '4155550104,14155550104,CA,San Francisco,AT&T,识别成功,415-555'],
  DC: ['2023021234,12023021234,DC,Washington,Verizon,识别成功,202-302'],
  TX: ['7135550105,17135550105,TX,Houston,Verizon,识别成功,713-555'],
  无效: ['123,,无效,,,无效号码,'],
  未识别: ['9995550106,19995550106,未识别,,,未识别,999-555'],
};

// The CA file of CONTACTS_CSV split by state with the input's columns: the seven columns,
// then name, phone and email as read, quoted again where the writer must.
const CONTACTS_CA_CSV = [
  `${CSV_HEADER},name,phone,email`,
  '310-555-0103,13105550103,CA,Los Angeles,T-Mobile,识别成功,310-555,王小明,310-555-0103,wang@example.cn',
  '4155550104,14155550104,CA,San Francisco,AT&T,识别成功,415-555,"Ng ""Kit"" Wong",4155550104,kit@example.com',
];
const CONTACTS_DC_ROW = '2023021234,12023021234,DC,Washington,Verizon,识别成功,202-302,"Lee, Ann",2023021234,ann@example.com';

// The generated-files list as drawn: [path, rows text] per line.
async function writtenFiles(page) {
  return page.locator('.data-panel', { has: page.locator('h2', { hasText: /已生成文件|Generated Files/ }) }).locator('.file-list li')
    .evaluateAll((lis) => lis.map((li) => [li.querySelector('.file-path')?.innerText.trim(), li.querySelector('.file-rows')?.innerText.trim()]));
}

function checkNoStrayTraffic(ui) {
  assert.deepEqual(ui.blockedRequests, [], 'the page asked for addresses outside 127.0.0.1');
  assert.deepEqual(ui.unexpectedDialogs, [], 'a dialog opened that the journey did not expect');
  assert.deepEqual(ui.pageErrors, [], 'the page raised uncaught errors');
}

// Choose the numbers file, run it with the page's defaults and land on the results page.
async function processNumbersFile(s) {
  await chooseInputFile(s.ui, s.ws.files.numbersCsv);
  await expectStages(s.page.locator('.wizard-card'), processStagesExpect(['完成', '等待', '等待', '等待', '等待']), 'after the file choice');
  await startRun(s.page);
  await waitForResults(s.page);
}

async function exportSeparateCsv(s) {
  await goToPage(s.page, 'export');
  await s.page.locator('.export-action-panel select').nth(0).selectOption('separate');
  await s.page.locator('.export-action-panel select').nth(1).selectOption('csv');
  s.ui.dialogs.folder.push(s.ws.outDir);
  await s.page.locator('.export-action-panel button', { hasText: '选择目录' }).click();
  await seesText(s.page, s.ws.outDir);
  await exportButton(s.page).click();
}

// The main road, through the browser shim or through the Windows shell's own bridge script.
async function mainJourney(ctx, shell) {
  const s = await startUiSession(ctx, { tag: 'main', shell });
  const { page, ui, ws } = s;

  await seesText(page, '点击选择或拖入号码文件');
  await expectStages(page.locator('.wizard-card'), processStagesExpect(['等待', '等待', '等待', '等待', '等待']), 'fresh');

  // A cancelled dialog changes nothing; a failing one shows its own text.
  ui.dialogs.input.push('');
  await dropZone(page).click();
  await eventually('the cancel was answered', async () => assert.equal(ui.dialogs.input.length, 0));
  await page.waitForTimeout(200);
  assert.ok((await textOf(dropZone(page))).includes('点击选择或拖入号码文件'), 'cancel kept the empty zone');
  await expectStages(page.locator('.wizard-card'), processStagesExpect(['等待', '等待', '等待', '等待', '等待']), 'after a cancel');
  ui.dialogs.input.push(new Error('dialog could not open'));
  await dropZone(page).click();
  await expectLine(pageError(page), 'dialog could not open', 'process error line after a failing dialog');

  // Record every status the stage boxes go through while the run is under way.
  await chooseInputFile(ui, ws.files.numbersCsv);
  assert.equal(await pageError(page).count(), 0, 'a new choice clears the error line');
  await seesText(page, '已选择文件');
  await page.evaluate(() => {
    window.__stageTrail = [];
    const snap = () => {
      const now = [...document.querySelectorAll('.wizard-card .progress-step')].map((el) => el.innerText.replace(/\s+/g, ' ').trim()).join(' | ');
      if (window.__stageTrail.at(-1) !== now) window.__stageTrail.push(now);
    };
    new MutationObserver(snap).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  await startRun(page);
  await waitForResults(page);
  const trail = await page.evaluate(() => window.__stageTrail);
  for (const label of ['导入文件', '清洗号码', '匹配地区', '生成统计']) {
    assert.ok(trail.some((snap) => snap.includes(`${label} 处理中`)), `stage ${label} was never shown running: ${trail.join(' // ')}`);
  }

  // Results page: the summary cards and the region table.
  assert.match(await textOf(page.locator('.section-heading')), /真实处理摘要/);
  const metrics = await metricValues(page);
  assert.deepEqual(metrics, [
    `总行数 ${NUMBERS_SUMMARY.total}`, `识别成功 ${NUMBERS_SUMMARY.success}`, `未识别 ${NUMBERS_SUMMARY.unknown}`,
    `无效号码 ${NUMBERS_SUMMARY.invalid}`, `重复已移除 ${NUMBERS_SUMMARY.duplicates}`,
  ]);
  const regionTable = page.locator('.result-region-table');
  const rows = await regionRows(regionTable);
  const byLabel = Object.fromEntries(rows.map((r) => [r.cells[1], r]));
  const expected = { CA: [2, 2, 0, 0], DC: [1, 1, 0, 0], NY: [2, 2, 0, 0], TX: [1, 1, 0, 0], 无效: [1, 0, 0, 1], 未识别: [1, 0, 1, 0] };
  assert.equal(rows.length, 6, `region rows: ${JSON.stringify(rows)}`);
  for (const [code, counts] of Object.entries(expected)) {
    const row = byLabel[REGION_LABELS_ZH[code]];
    assert.ok(row, `no region row ${REGION_LABELS_ZH[code]} in ${Object.keys(byLabel)}`);
    assert.deepEqual(row.cells.slice(2).map(Number), counts, `counts of ${code}`);
    assert.equal(row.checked, true, `${code} starts ticked`);
  }
  await seesText(page, '已显示 6 / 6 个地区');
  // The city and carrier tables: each name once with the regions it was found in, by rows
  // (ties by name), their shares of the 8 kept rows.
  const groupPanel = (title) => page.locator('.group-stats-panel').filter({ has: page.locator('h2', { hasText: title }) });
  const groupCells = (title) => groupPanel(title).locator('tbody tr:not(.window-spacer)').evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.innerText.trim())));
  // Equal rows go by name in the page's own locale order, as the by-city plan orders them.
  const byRowsThenName = (rows) => page.evaluate((list) => {
    const order = new Intl.Collator();
    return list.sort((a, b) => Number(b[2]) - Number(a[2]) || order.compare(a[0], b[0]));
  }, rows);
  const byName = (names) => page.evaluate((list) => list.sort(new Intl.Collator().compare), names);
  assert.deepEqual(await groupCells('城市分布'), await byRowsThenName([
    ['Houston', 'TX（德克萨斯）', '1', '12.5%'],
    ['Los Angeles', 'CA（加利福尼亚）', '1', '12.5%'],
    ['New York', 'NY（纽约）', '2', '25.0%'],
    ['San Francisco', 'CA（加利福尼亚）', '1', '12.5%'],
    ['Washington', 'DC（华盛顿）', '1', '12.5%'],
    ['未知城市', '无效, 未识别', '2', '25.0%'],
  ]));
  assert.deepEqual(await groupCells('运营商分布'), await byRowsThenName([
    ['AT&T', 'NY, CA', '3', '37.5%'],
    ['T-Mobile', 'CA（加利福尼亚）', '1', '12.5%'],
    ['Verizon', 'DC, TX', '2', '25.0%'],
    ['未知运营商', '无效, 未识别', '2', '25.0%'],
  ]));
  // A search finds names and the regions they were found in; a click on a header sorts by it.
  await groupPanel('城市分布').getByRole('searchbox').fill('ca');
  await eventually('cities of California', async () => assert.deepEqual((await groupCells('城市分布')).map((r) => r[0]), ['Los Angeles', 'San Francisco']));
  await groupPanel('城市分布').getByRole('searchbox').fill('');
  await groupPanel('运营商分布').getByRole('button', { name: '运营商', exact: true }).click();
  const carriersByName = await byName(['AT&T', 'T-Mobile', 'Verizon', '未知运营商']);
  await eventually('carriers by name', async () => assert.deepEqual((await groupCells('运营商分布')).map((r) => r[0]), carriersByName));
  // The invalid row of the preview: no standard number, a red tag.
  const invalidRow = page.locator('.result-preview-table tbody tr', { hasText: '无效号码' });
  assert.equal(await invalidRow.count(), 1);
  const invalidCells = await invalidRow.locator('td').allInnerTexts();
  assert.deepEqual(invalidCells.map((c) => c.trim()), ['123', '-', '美国', '无效（无效）', '-', '-', '无效号码']);
  assert.equal(await invalidRow.locator('.state-tag').evaluate((el) => getComputedStyle(el).color), 'rgb(220, 38, 38)');
  await eventually('database pill shows the backend date', async () => {
    assert.match(await textOf(page.locator('.status-bar .status-pill.ok')), /2026-05-10/);
  });

  // The new-process page keeps the finished stages and the success line.
  await goToPage(page, 'new');
  await expectStages(page.locator('.wizard-card'), processStagesExpect(['完成', '完成', '完成', '完成', '完成']), 'after the run');
  await expectLine(pageSuccess(page), '识别完成：成功 6 条，未识别 1 条，无效 1 条。', 'success line');

  // Untick NY on the results page: the export plan follows.
  await goToPage(page, 'export');
  const chips = page.locator('.section-heading');
  await eventually('export chips before the untick', async () => {
    const t = await textOf(chips);
    assert.ok(t.includes('已选 6 个地区') && t.includes('8 行') && t.includes('1 个文件'), t);
  });
  await goToPage(page, 'results');
  await regionRowByLabel(regionTable, 'NY（纽约）').locator('input[type=checkbox]').uncheck();
  await goToPage(page, 'export');
  await eventually('export chips after unticking NY', async () => {
    const t = await textOf(chips);
    assert.ok(t.includes('已选 5 个地区') && t.includes('6 行') && t.includes('1 个文件'), t);
  });
  const exportTable = page.locator('.export-region-table');
  assert.equal(await regionRowByLabel(exportTable, 'NY（纽约）').locator('input[type=checkbox]').isChecked(), false);

  // Separate files as CSV: the plan lists three names and the rest as a count.
  await page.locator('.export-action-panel select').nth(0).selectOption('separate');
  await page.locator('.export-action-panel select').nth(1).selectOption('csv');
  const date = exportDate();
  await eventually('the plan of a separate CSV export', async () => {
    const t = await textOf(page.locator('.export-action-panel'));
    assert.ok(t.includes('5 个文件') && t.includes('还有 2 个文件'), t);
    const listed = t.match(new RegExp(`quorvel_${date}_[^ ]+?\\.csv`, 'g')) ?? [];
    assert.equal(listed.length, 3, `listed names: ${listed}`);
    for (const name of listed) assert.ok(Object.keys(SEPARATE_CSV).some((c) => name === `quorvel_${date}_${c}.csv`), name);
  });

  // Exporting before a folder is chosen is refused on the page.
  await exportButton(page).click();
  await expectLine(pageError(page), '请先选择输出目录。', 'export error line');

  ui.dialogs.folder.push('');
  await page.locator('.export-action-panel button', { hasText: '选择目录' }).click();
  await eventually('the cancel was answered', async () => assert.equal(ui.dialogs.folder.length, 0));
  await seesText(page, '尚未选择输出目录');
  ui.dialogs.folder.push(ws.outDir);
  await page.locator('.export-action-panel button', { hasText: '选择目录' }).click();
  await seesText(page, ws.outDir);
  await expectStages(page.locator('.export-action-panel'), EXPORT_LABELS.map((l, i) => [l, i === 0 ? '完成' : '等待']), 'after the folder choice');
  await exportButton(page).click();
  await expectLine(pageSuccess(page), '导出完成：6 行，5 个文件。', 'export success line');
  await expectStages(page.locator('.export-action-panel'), EXPORT_LABELS.map((l) => [l, '完成']), 'after the export');

  // The files listed on the page are the files on disk, each with the rows it holds.
  const listed = await writtenFiles(page);
  const expectedPaths = Object.keys(SEPARATE_CSV).map((c) => path.join(ws.outDir, `quorvel_${date}_${c}.csv`));
  assert.deepEqual(listed, Object.entries(SEPARATE_CSV).map(([c, lines]) => [path.join(ws.outDir, `quorvel_${date}_${c}.csv`), `${lines.length} 行`]));
  for (const [code, lines] of Object.entries(SEPARATE_CSV)) {
    const file = path.join(ws.outDir, `quorvel_${date}_${code}.csv`);
    assert.equal(fs.readFileSync(file, 'utf8'), [CSV_HEADER, ...lines].join('\n') + '\n', `content of ${file}`);
  }
  assert.deepEqual(fs.readdirSync(ws.outDir).sort(), expectedPaths.map((p) => path.basename(p)).sort(), 'no file for the unticked NY');
  checkNoStrayTraffic(ui);
}

export const journeys = [
  {
    name: 'browser: choose a file, run to done, read the results, untick a region, export separate CSV',
    needs: NEEDS,
    run: (ctx) => mainJourney(ctx, 'shim'),
  },

  {
    name: 'browser: the same road through the WebView2 shell\'s bridge script and numbered web messages',
    needs: NEEDS,
    run: (ctx) => mainJourney(ctx, 'webview2'),
  },

  {
    name: 'browser: a run on an .xlsx file marks "match" failed with the backend text, in Chinese and English',
    needs: NEEDS,
    async run(ctx) {
      const { page, ui, ws } = await startUiSession(ctx, { tag: 'xlsx' });
      const text = 'XLSX 导入将在下一版支持，请先使用 TXT 或 CSV';
      await chooseInputFile(ui, ws.files.sheetXlsx);
      await startRun(page);
      await expectLine(pageError(page), text, 'process error line');
      await expectStages(page.locator('.wizard-card'), processStagesExpect(['完成', '完成', '失败', '等待', '等待']), 'after the failed run');
      assert.equal(await textOf(startButton(page)), '开始识别');
      assert.equal(await startButton(page).isEnabled(), true);
      await goToPage(page, 'results');
      await seesText(page, '暂无处理结果，请先导入号码并开始识别。');
      await goToPage(page, 'logs');
      await seesText(page, '暂无导入记录。完成一次识别后会显示在这里。');

      // The backend's text arrives unchanged in English too; the stage words are translated.
      await page.locator('.language-switch .flag-button').nth(2).click();
      await goToPage(page, 'new');
      await startRun(page);
      await expectLine(pageError(page), text, 'process error line in English');
      await expectStages(page.locator('.wizard-card'),
        processStagesExpectEn(['完成', '完成', '失败', '等待', '等待']), 'after the failed run in English');
      checkNoStrayTraffic(ui);
    },
  },

  {
    name: 'browser: drops take the first accepted file, only on the drop zone',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'drop' });
      const { page, ui, ws } = s;
      const zone = dropZone(page);
      await zone.waitFor();

      // Nothing accepted among the dropped files: the drop message, nothing chosen.
      assert.deepEqual(await ui.dropOn(zone, [ws.files.oldXls, ws.files.notesDocx]), { delivered: true });
      await expectLine(pageError(page), '请拖入 TXT 或 CSV 号码文件。', 'drop error line');
      await seesText(page, '点击选择或拖入号码文件');

      // Several files: the first with an accepted extension is taken, in any letter case.
      assert.deepEqual(await ui.dropOn(zone, [ws.files.notesDocx, ws.files.secondTxt, ws.files.thirdCsv]), { delivered: true });
      await eventually('drop zone shows the dropped TXT', async () => {
        const t = await textOf(zone);
        assert.ok(t.includes('已选择文件') && t.includes(ws.files.secondTxt), t);
      });
      assert.equal(await pageError(page).count(), 0, 'the drop message went away');
      await expectStages(page.locator('.wizard-card'), processStagesExpect(['完成', '等待', '等待', '等待', '等待']), 'after the drop');

      // A drop beside the zone is not reported and changes nothing.
      const heading = page.locator('.section-heading');
      const box = await heading.boundingBox();
      assert.deepEqual(await ui.dropAt(Math.round(box.x + 10), Math.round(box.y + box.height / 2), [ws.files.thirdCsv]), { delivered: false });
      await page.waitForTimeout(300);
      assert.ok((await textOf(zone)).includes(ws.files.secondTxt), 'the zone still shows the first drop');
      assert.equal(page.url().startsWith('http://127.0.0.1'), true, 'the page did not navigate away');

      // The run uses the dropped file.
      await startRun(page);
      await waitForResults(page);
      const metrics = await metricValues(page);
      assert.equal(metrics[0], `总行数 ${SECOND_SUMMARY.total}`);
      assert.equal(metrics[1], `识别成功 ${SECOND_SUMMARY.success}`);
      const runs = s.bridge.calls.filter((c) => c.method === 'ProcessNumbers');
      assert.deepEqual(runs.map((c) => c.arg), [
        { input_path: ws.files.secondTxt, number_column: 'auto', deduplicate: true, keep_original_columns: true },
      ]);
      checkNoStrayTraffic(ui);
    },
  },

  {
    name: 'browser: drops through the WebView2 page: files posted with their objects, only from the drop zone, text drags left alone',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'drop-webview2', shell: 'webview2' });
      const { page, ui, ws } = s;
      const zone = dropZone(page);
      await zone.waitFor();
      const dropped3 = [ws.files.notesDocx, ws.files.secondTxt, ws.files.thirdCsv];
      const names = Object.fromEntries(dropped3.map((file) => [path.basename(file), file]));
      await page.evaluate((known) => { window.__tessalyE2EFilePaths = known; }, names);
      const allNotes = () => page.evaluate(() => window.__tessalyWebView2Notes.slice());
      const notes = async () => (await allNotes()).filter((n) => n.message.kind !== 'titleBar');
      assert.deepEqual((await notes()).map((n) => n.message), [{ kind: 'pageDrops' }], 'the page announced itself once');

      // A drag event as the web view gives it: files (or text) at a point of the page.
      const fire = (type, x, y, { files = [], text } = {}) => page.evaluate(([type, x, y, files, text]) => {
        const data = new DataTransfer();
        for (const name of files) data.items.add(new File(['x'], name));
        if (text !== undefined) data.setData('text/plain', text);
        // A DataTransfer made by a script keeps no drop effect; the web view's does.
        Object.defineProperty(data, 'dropEffect', { value: 'none', writable: true });
        const event = new DragEvent(type, { dataTransfer: data, clientX: x, clientY: y, bubbles: true, cancelable: true });
        (document.elementFromPoint(x, y) ?? document.body).dispatchEvent(event);
        return { prevented: event.defaultPrevented, effect: data.dropEffect, active: document.querySelectorAll('.tessaly-drop-target-active').length };
      }, [type, x, y, files, text]);
      const zoneBox = await zone.boundingBox();
      const onZone = [Math.round(zoneBox.x + zoneBox.width / 2), Math.round(zoneBox.y + zoneBox.height / 2)];
      const headingBox = await page.locator('.section-heading').boundingBox();
      const beside = [Math.round(headingBox.x + 10), Math.round(headingBox.y + headingBox.height / 2)];
      const three = dropped3.map((file) => path.basename(file));

      // Files hovering: taken everywhere (never opened by the web view), marked only on the zone.
      const over = await fire('dragover', ...onZone, { files: three });
      assert.ok(over.prevented && over.effect === 'copy' && over.active > 0, `over the zone: ${JSON.stringify(over)}`);
      const aside = await fire('dragover', ...beside, { files: three });
      assert.deepEqual(aside, { prevented: true, effect: 'none', active: 0 }, 'beside the zone');
      await fire('dragover', ...onZone, { files: three });
      const left = await page.evaluate(() => {
        document.dispatchEvent(new DragEvent('dragleave', { dataTransfer: (() => { const d = new DataTransfer(); d.items.add(new File(['x'], 'a.csv')); return d; })(), bubbles: true }));
        return document.querySelectorAll('.tessaly-drop-target-active').length;
      });
      assert.equal(left, 0, 'leaving the window clears the mark');

      // Text dragged inside the page is the page's own: the glue neither takes it (what the
      // page's elements do with it is theirs) nor marks a drop target for it.
      assert.deepEqual(await fire('dragover', ...beside, { text: 'hello' }), { prevented: false, effect: 'none', active: 0 },
        'a text drag beside the zone');
      assert.equal((await fire('dragover', ...onZone, { text: 'hello' })).active, 0, 'a text drag over the zone marks nothing');
      assert.equal((await fire('drop', ...beside, { text: 'hello' })).prevented, false, 'a text drop');
      assert.equal((await notes()).length, 1, 'nothing posted for text');

      // A drop beside the zone is taken (no navigation) but not handed on.
      assert.equal((await fire('drop', ...beside, { files: [three[2]] })).prevented, true);
      await page.waitForTimeout(200);
      assert.equal((await notes()).length, 1, 'nothing posted for a drop beside the zone');

      // On the zone: one message with the point and every file, in order; the host's answer
      // goes through the shell's drop rules and the page picks the first TXT or CSV.
      const dropped = await fire('drop', ...onZone, { files: three });
      assert.deepEqual(dropped, { prevented: true, effect: 'none', active: 0 }, 'the drop on the zone');
      const posted = (await notes()).slice(1);
      assert.deepEqual(posted, [{ message: { kind: 'drop', x: onZone[0], y: onZone[1] }, objects: three.map((file) => ({ file })) }]);
      await eventually('drop zone shows the dropped TXT', async () => {
        const t = await textOf(zone);
        assert.ok(t.includes('已选择文件') && t.includes(ws.files.secondTxt), t);
      });
      assert.equal(page.url().startsWith('http://127.0.0.1'), true, 'the page did not navigate away');

      // The title bar follows the page's colour scheme: told once at start, then on each change.
      const bars = async () => (await allNotes()).filter((n) => n.message.kind === 'titleBar').map((n) => n.message.dark);
      assert.deepEqual(await bars(), [false], 'the light default theme');
      await page.evaluate(() => document.documentElement.setAttribute('data-theme', 'night-dark'));
      await eventually('dark title bar asked for', async () => assert.deepEqual(await bars(), [false, true]));
      await page.evaluate(() => document.documentElement.setAttribute('data-theme', 'emerald-green'));
      await eventually('light title bar asked for', async () => assert.deepEqual(await bars(), [false, true, false]));
      checkNoStrayTraffic(ui);
    },
  },

  {
    name: 'browser: the language switch redraws the shell, the help dialog and the stage words',
    needs: NEEDS,
    async run(ctx) {
      const { page, ui } = await startUiSession(ctx, { tag: 'lang' });
      const flags = page.locator('.language-switch .flag-button');
      await eventually('navigation in Simplified Chinese', async () => {
        assert.deepEqual(await navLabels(page), PAGES.map((p) => NAV_ZH[p]));
      });
      assert.equal(await page.title(), 'Tessaly');
      assert.equal(await flags.count(), 3);
      // Before any run: the table's own date, not the update service's.
      await eventually('the data date from the start', async () => {
        assert.match(await textOf(page.locator('.status-bar .status-pill.ok')), /API接口数据库: 2026-05-10/);
      });

      const helpButton = page.locator('.status-bar .ghost-button');
      const help = page.locator('.modal-backdrop');
      const helpHeadings = async () => (await help.locator('.help-content h3, .help-content h4, .help-content h2').allInnerTexts()).map((t) => t.trim());

      await helpButton.click();
      await help.waitFor({ state: 'visible' });
      assert.match(await textOf(help.locator('.modal-title-row')), /帮助中心/);
      assert.deepEqual(await helpHeadings(), ['快速开始', '支持格式', '字段解释', '导出说明', '常见问题', '号码数据', '地图数据']);
      // Only the dialog's own buttons close it.
      await page.keyboard.press('Escape');
      await page.mouse.click(5, 5);
      await page.waitForTimeout(200);
      assert.equal(await help.isVisible(), true, 'Escape or a click on the overlay closed the help dialog');

      // The overlay covers the language switch: close, switch, and the dialog reopens in English.
      await help.locator('.modal-title-row .icon-button').click();
      await help.waitFor({ state: 'detached' });
      await flags.nth(2).click();
      await helpButton.click();
      await help.waitFor({ state: 'visible' });
      await eventually('help dialog in English', async () => {
        assert.match(await textOf(help.locator('.modal-title-row')), /^Help/);
        assert.deepEqual(await helpHeadings(), ['Quick Start', 'Formats', 'Field Guide', 'Export Notes', 'FAQ', 'Number Data', 'Map Data']);
        assert.ok((await textOf(help.locator('.help-content'))).includes('Number block data as of 2026-05-10.'));
        assert.ok((await textOf(help.locator('.help-content'))).includes('TXT and CSV are supported.'));
      });
      await help.locator('.modal-title-row .icon-button').click();
      await help.waitFor({ state: 'detached' });
      assert.deepEqual(await navLabels(page), PAGES.map((p) => NAV_EN[p]));
      assert.match(await textOf(page.locator('.status-bar')), /Version: v1\.0\.3.*API Database: 2026-05-10.*Help/);
      await expectStages(page.locator('.wizard-card'),
        processStagesExpectEn(['等待', '等待', '等待', '等待', '等待']), 'English');
      assert.equal(await textOf(startButton(page)), 'Start');
      assert.equal(await storageValue(page, 'quorvel-language'), 'en');

      // Traditional Chinese: catalogue texts change, inline texts and stage words stay Simplified.
      await flags.nth(1).click();
      await eventually('navigation in Traditional Chinese', async () => {
        assert.deepEqual(await navLabels(page), PAGES.map((p) => NAV_TW[p]));
      });
      await expectStages(page.locator('.wizard-card'), processStagesExpect(['等待', '等待', '等待', '等待', '等待']), 'zh-TW');
      await seesText(page, '点击选择或拖入号码文件');
      await helpButton.click();
      await help.waitFor({ state: 'visible' });
      assert.match(await textOf(help.locator('.modal-title-row')), /幫助中心/);
      assert.deepEqual(await helpHeadings(), ['快速開始', '支援格式', '欄位解釋', '导出说明', '常見問題', '号码数据', '地图数据']);
      await help.locator('.modal-title-row .icon-button').click();

      // The choice survives a reload.
      await page.reload();
      await eventually('language kept after a reload', async () => {
        assert.deepEqual(await navLabels(page), PAGES.map((p) => NAV_TW[p]));
      });
      assert.equal(await page.title(), 'Tessaly');
      checkNoStrayTraffic(ui);
    },
  },

  {
    name: 'browser: clearing the current data empties every page and keeps the import log',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'clear' });
      const { page, ui, ws } = s;
      await processNumbersFile(s);
      await exportSeparateCsv(s);
      await expectLine(pageSuccess(page), '导出完成：8 行，6 个文件。', 'export success line');

      await goToPage(page, 'results');
      // Cancel first: nothing changes.
      await page.locator('.section-heading button', { hasText: '清除当前数据' }).click();
      const dialog = page.locator('.modal-backdrop');
      await dialog.waitFor({ state: 'visible' });
      assert.ok((await textOf(dialog)).includes('清除后当前处理结果和导出选择将被移除，导入日志会保留。'));
      await dialog.locator('button.secondary-button', { hasText: '取消' }).click();
      await dialog.waitFor({ state: 'detached' });
      assert.equal(await page.locator('.metric-card').count(), 5, 'cancel kept the results');

      await openConfirmAndAccept(page, '清除当前数据', '确认清除');
      await seesText(page, '暂无处理结果，请先导入号码并开始识别。');
      assert.equal(await page.locator('.metric-card').count(), 0);
      await eventually('the backend was asked to clear', async () => {
        assert.ok(s.bridge.calls.some((c) => c.method === 'ClearCurrentData'));
      });
      // The backend holds no rows any more.
      const afterClear = await s.bridge.call('ExportNumbers', { output_dir: ws.outDir, mode: 'full', format: 'txt', regions: [] });
      assert.deepEqual(afterClear, { ok: false, error: '没有可导出的处理结果，请先开始识别' });

      await goToPage(page, 'export');
      await seesText(page, '暂无可导出数据，请先完成识别。');
      const chips = await textOf(page.locator('.section-heading'));
      assert.ok(chips.includes('已选 0 个地区') && chips.includes('0 行') && chips.includes('0 个文件'), chips);
      assert.equal(await page.locator('.file-list li').count(), 0, 'no generated files listed');

      await goToPage(page, 'new');
      await seesText(page, '点击选择或拖入号码文件');
      await expectStages(page.locator('.wizard-card'), processStagesExpect(['等待', '等待', '等待', '等待', '等待']), 'after clearing');
      assert.equal(await pageSuccess(page).count(), 0, 'no success line');
      await startRun(page);
      await expectLine(pageError(page), '请先选择 TXT 或 CSV 号码文件。', 'a run needs a new file');

      await goToPage(page, 'logs');
      const logRows = page.locator('.content-frame table tbody tr');
      assert.equal(await logRows.count(), 1);
      assert.ok((await textOf(logRows.first())).startsWith('numbers.csv'));
      assert.ok((await storageValue(page, 'quorvel-import-logs')).includes('numbers.csv'));
      checkNoStrayTraffic(ui);
    },
  },

  {
    name: 'browser: a by-state CSV export with the original columns carries each input cell, and the tick survives a reload',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'original-columns' });
      const { page, ui, ws } = s;
      const actions = page.locator('.export-action-panel');
      const box = actions.getByRole('checkbox', { name: '附带原始列' });
      const select = (n) => actions.locator('select').nth(n);
      const carryLine = '文件附带输入文件的原始列';
      const runContacts = async (keepOriginalColumns) => {
        await goToPage(page, 'new');
        await chooseInputFile(ui, ws.files.contactsCsv);
        await page.getByRole('checkbox', { name: '保留原始列' }).setChecked(keepOriginalColumns);
        await startRun(page);
        await waitForResults(page);
        await goToPage(page, 'export');
      };
      const exportCalls = () => s.bridge.calls.filter((c) => c.method === 'ExportNumbers');

      await runContacts(true);
      // TXT, the page's first format, carries numbers alone.
      assert.equal(await box.isDisabled(), true, 'the box with TXT');
      await seesText(page, '仅 CSV 文件附带原始列');
      await select(0).selectOption('separate');
      await select(1).selectOption('csv');
      assert.equal(await box.isEnabled(), true, 'the box with CSV after a run that kept the columns');
      assert.equal(await box.isChecked(), false, 'off by default');
      await doesNotSeeText(page, carryLine);
      await box.check();
      await seesText(page, carryLine);
      assert.equal(await storageValue(page, 'quorvel-include-original-columns'), 'true');

      ui.dialogs.folder.push(ws.outDir);
      await actions.locator('button', { hasText: '选择目录' }).click();
      await seesText(page, ws.outDir);
      await exportButton(page).click();
      await expectLine(pageSuccess(page), `导出完成：4 行，3 个文件。${carryLine}。`, 'export success line');
      const sent = exportCalls().at(-1).arg;
      assert.deepEqual(Object.keys(sent), ['output_dir', 'mode', 'format', 'regions', 'file_rows', 'with_original_columns']);
      assert.equal(sent.with_original_columns, true);

      const date = exportDate();
      const file = (code) => path.join(ws.outDir, `quorvel_${date}_${code}.csv`);
      assert.deepEqual(fs.readdirSync(ws.outDir).sort(), ['CA', 'DC', 'TX'].map((c) => path.basename(file(c))).sort());
      assert.equal(fs.readFileSync(file('CA'), 'utf8'), CONTACTS_CA_CSV.join('\n') + '\n', 'the CA file');
      const dcLines = fs.readFileSync(file('DC'), 'utf8').split('\n');
      assert.deepEqual(dcLines, [CONTACTS_CA_CSV[0], CONTACTS_DC_ROW, ''], 'the DC file');

      // After a reload the tick is still stored; a run without the columns disables the box
      // and exports the seven columns only, with a request as it always was.
      await page.reload();
      await runContacts(false);
      await select(0).selectOption('separate');
      await select(1).selectOption('csv');
      assert.equal(await box.isDisabled(), true, 'the box after a run without the columns');
      assert.equal(await box.isChecked(), false);
      await seesText(page, '处理时未保留原始列');
      await doesNotSeeText(page, carryLine);
      const bareDir = path.join(ws.dir, 'out-bare');
      ui.dialogs.folder.push(bareDir);
      await actions.locator('button', { hasText: '选择目录' }).click();
      await seesText(page, bareDir);
      await exportButton(page).click();
      await expectLine(pageSuccess(page), '导出完成：4 行，3 个文件。', 'export success line without the columns');
      assert.deepEqual(Object.keys(exportCalls().at(-1).arg), ['output_dir', 'mode', 'format', 'regions', 'file_rows']);
      assert.equal(fs.readFileSync(path.join(bareDir, path.basename(file('CA'))), 'utf8'),
        [CSV_HEADER, ...CONTACTS_CA_CSV.slice(1).map((line) => line.split(',').slice(0, 7).join(','))].join('\n') + '\n');

      // The next run that keeps the columns finds the box ticked again.
      await runContacts(true);
      await select(1).selectOption('csv');
      assert.equal(await box.isChecked(), true, 'the stored tick after the reload');
      await seesText(page, carryLine);
      checkNoStrayTraffic(ui);
    },
  },

  {
    name: 'browser: by city with same-named cities kept apart: offered in that mode only, one file per city and region as planned, the tick survives a reload',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'cities-by-region' });
      const { page, ui, ws } = s;
      const actions = page.locator('.export-action-panel');
      const box = actions.getByRole('checkbox', { name: '同名城市按州分开' });
      const select = (n) => actions.locator('select').nth(n);
      const exportCalls = () => s.bridge.calls.filter((c) => c.method === 'ExportNumbers');
      const runNumbers = async () => {
        await goToPage(page, 'new');
        await chooseInputFile(ui, ws.files.numbersCsv);
        await startRun(page);
        await waitForResults(page);
        await goToPage(page, 'export');
      };

      await runNumbers();
      for (const mode of ['merged', 'separate', 'by_carrier', 'full']) {
        await select(0).selectOption(mode);
        assert.equal(await box.count(), 0, `no box in the ${mode} mode`);
      }
      await select(0).selectOption('by_city');
      assert.equal(await box.isChecked(), false, 'off by default');
      // One file per name: "未知城市" of the invalid and the unknown rows is one file.
      await eventually('the plan by city name', async () => assert.ok((await textOf(actions)).includes('6 个文件')));
      await box.check();
      assert.equal(await storageValue(page, 'quorvel-cities-by-region'), 'true');
      await eventually('the plan by city and region', async () => {
        const t = await textOf(actions);
        assert.ok(t.includes('7 个文件') && t.includes('8 行') && t.includes('还有 4 个文件'), t);
      });
      const date = exportDate();
      const expected = ['Houston_TX', 'Los_Angeles_CA', 'New_York_NY', 'San_Francisco_CA', 'Washington_DC', '未知城市_无效', '未知城市_未识别']
        .map((part) => `quorvel_${date}_城市_${part}.txt`);
      const planned = await actions.locator('.file-list li').allInnerTexts();
      assert.equal(planned.length, 3);
      for (const name of planned) assert.ok(expected.includes(name), `planned ${name}`);

      ui.dialogs.folder.push(ws.outDir);
      await actions.locator('button', { hasText: '选择目录' }).click();
      await seesText(page, ws.outDir);
      await exportButton(page).click();
      await expectLine(pageSuccess(page), '导出完成：8 行，7 个文件。', 'export success line');
      const sent = exportCalls().at(-1).arg;
      assert.deepEqual(Object.keys(sent), ['output_dir', 'mode', 'format', 'regions', 'file_rows', 'cities_by_region']);
      assert.equal(sent.cities_by_region, true);
      assert.deepEqual(fs.readdirSync(ws.outDir).sort(), [...expected].sort());

      // After a reload the tick is still there; other modes send the request as before.
      await page.reload();
      await runNumbers();
      await select(0).selectOption('by_city');
      assert.equal(await box.isChecked(), true, 'the stored tick after the reload');
      await select(0).selectOption('by_carrier');
      const otherDir = path.join(ws.dir, 'out-carriers');
      ui.dialogs.folder.push(otherDir);
      await actions.locator('button', { hasText: '选择目录' }).click();
      await seesText(page, otherDir);
      await exportButton(page).click();
      await expectLine(pageSuccess(page), '导出完成：8 行，4 个文件。', 'the by-carrier export');
      assert.deepEqual(Object.keys(exportCalls().at(-1).arg), ['output_dir', 'mode', 'format', 'regions', 'file_rows']);
      checkNoStrayTraffic(ui);
    },
  },

  {
    name: 'browser: a second export into the same folder asks first: Cancel and Escape leave the files, Continue replaces them; rows per file; the folder button',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'replace' });
      const { page, ui, ws } = s;
      const exportCalls = () => s.bridge.calls.filter((c) => c.method === 'ExportNumbers');
      const folderButton = page.getByRole('button', { name: '打开文件夹' });
      const dialog = page.getByRole('dialog', { name: '替换已有文件' });
      await processNumbersFile(s);
      await goToPage(page, 'export');
      await page.locator('.export-action-panel select').nth(0).selectOption('separate');
      assert.equal(await folderButton.count(), 0, 'no folder button before an export');
      ui.dialogs.folder.push(ws.outDir);
      await page.locator('.export-action-panel button', { hasText: '选择目录' }).click();
      await seesText(page, ws.outDir);
      await exportButton(page).click();
      await expectLine(pageSuccess(page), '导出完成：8 行，6 个文件。', 'the first export');
      assert.equal(s.bridge.calls.filter((c) => c.method === 'ExistingExportFiles').length, 1, 'the folder was looked into first');

      // Each file's rows on the page are the lines it holds.
      const files = exportCalls()[0].answer.result.files;
      const lineCount = (file) => fs.readFileSync(file, 'utf8').split('\n').filter((line) => line !== '').length;
      assert.deepEqual(await writtenFiles(page), files.map((file) => [file, `${lineCount(file)} 行`]));
      const region = (file) => path.basename(file, '.txt').split('_').at(-1);
      assert.deepEqual(Object.fromEntries(files.map((file) => [region(file), lineCount(file)])), NUMBERS_REGIONS, 'rows per region');

      // A marker in one file shows whether a later export wrote over it.
      const marked = files[0];
      fs.appendFileSync(marked, 'MARKER\n');
      const snapshot = () => files.map((file) => [file, fs.readFileSync(file, 'utf8'), fs.statSync(file).mtimeMs]);
      const before = snapshot();
      const ask = async () => {
        await exportButton(page).click();
        await dialog.waitFor({ state: 'visible' });
        assert.equal(await textOf(dialog.locator('p')), '6 个文件已存在，将被替换。继续导出？');
        assert.deepEqual((await dialog.locator('li').allInnerTexts()).map((t) => t.trim()).sort(), files.map((f) => path.basename(f)).sort());
        await eventually('Cancel has the focus', async () => assert.equal(await page.evaluate(() => document.activeElement?.textContent), '取消'));
      };
      for (const [how, decline] of [
        ['Cancel', () => dialog.getByRole('button', { name: '取消' }).click()],
        ['Escape', () => page.keyboard.press('Escape')],
      ]) {
        await ask();
        await decline();
        await dialog.waitFor({ state: 'detached' });
        await page.waitForTimeout(300);
        assert.equal(exportCalls().length, 1, `${how}: nothing exported`);
        assert.deepEqual(snapshot(), before, `${how}: the files are untouched`);
        assert.equal(await pageError(page).count(), 0, `${how}: no error line`);
        assert.equal(await page.locator('.app-toast').count(), 0, `${how}: no toast`);
        await expectLine(pageSuccess(page), '导出完成：8 行，6 个文件。', `${how}: the page as it was`);
        await expectStages(page.locator('.export-action-panel'), EXPORT_LABELS.map((l) => [l, '完成']), `${how}: the stages as they were`);
      }

      await ask();
      await dialog.getByRole('button', { name: '继续导出' }).click();
      await dialog.waitFor({ state: 'detached' });
      await eventually('the second export', async () => assert.equal(exportCalls().length, 2));
      await expectLine(pageSuccess(page), '导出完成：8 行，6 个文件。', 'the export that replaced the files');
      assert.ok(!fs.readFileSync(marked, 'utf8').includes('MARKER'), 'the marked file was replaced');
      assert.deepEqual(await writtenFiles(page), files.map((file) => [file, `${lineCount(file)} 行`]));
      assert.deepEqual(fs.readdirSync(ws.outDir).sort(), files.map((f) => path.basename(f)).sort());

      // The folder button shows the last export's folder, named by the backend, not the page.
      await folderButton.click();
      await eventually('the folder was asked for', async () => {
        const opened = s.bridge.calls.filter((c) => c.method === 'OpenExportFolder');
        assert.equal(opened.length, 1);
        assert.equal(opened[0].arg, undefined, 'the page named no folder');
        assert.deepEqual(opened[0].answer, { ok: true, result: ws.outDir });
      });
      await page.waitForTimeout(200);
      assert.equal(await page.locator('.app-toast.error').count(), 0, 'no error toast');
      checkNoStrayTraffic(ui);
    },
  },

  {
    name: 'browser: the import log shows the run, its export status, and survives a reload',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'log' });
      const { page, ui } = s;
      await goToPage(page, 'logs');
      await seesText(page, '暂无导入记录。完成一次识别后会显示在这里。');
      const clearLogs = page.locator('.section-heading button', { hasText: '清空导入日志' });
      assert.equal(await clearLogs.isDisabled(), true, 'clear button disabled on an empty log');

      await goToPage(page, 'new');
      const startedAt = Date.now();
      await processNumbersFile(s);
      await goToPage(page, 'logs');
      const rows = page.locator('.content-frame table tbody tr');
      const rowCells = async () => (await rows.first().locator('td').allInnerTexts()).map((t) => t.trim());
      await eventually('one log row', async () => assert.equal(await rows.count(), 1));
      const cells = await rowCells();
      assert.equal(cells[0], 'numbers.csv');
      assert.match(cells[1], /^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2}$/);
      // The import time is the Shanghai wall clock of the moment the run started.
      const shanghai = new Intl.DateTimeFormat('en-CA', { timeZone: 'Asia/Shanghai', year: 'numeric', month: '2-digit', day: '2-digit' })
        .format(new Date(startedAt)).replaceAll('-', '/');
      assert.ok(cells[1].startsWith(shanghai), `${cells[1]} is not on the Shanghai date ${shanghai}`);
      assert.deepEqual(cells.slice(2), ['9', '6', '1', '1', '未导出']);
      assert.equal(await clearLogs.isEnabled(), true);

      await exportSeparateCsv(s);
      await expectLine(pageSuccess(page), '导出完成：8 行，6 个文件。', 'export success line');
      await goToPage(page, 'logs');
      await eventually('the entry is marked exported', async () => assert.equal((await rowCells())[6], '已导出'));
      const stored = JSON.parse(await storageValue(page, 'quorvel-import-logs'));
      assert.equal(stored.length, 1);
      assert.deepEqual(Object.keys(stored[0]), ['id', 'fileName', 'importedAt', 'total', 'success', 'unknown', 'invalid', 'exportStatus']);
      assert.deepEqual({ ...stored[0], id: undefined, importedAt: undefined },
        { id: undefined, fileName: 'numbers.csv', importedAt: undefined, total: 9, success: 6, unknown: 1, invalid: 1, exportStatus: '已导出' });

      // A reload keeps the log (and nothing of the run); English shows the stored status translated.
      await page.reload();
      await goToPage(page, 'logs');
      await eventually('the log row after the reload', async () => {
        assert.equal(await rows.count(), 1);
        assert.deepEqual(await rowCells(), cells.slice(0, 6).concat('已导出'));
      });
      await goToPage(page, 'results');
      await seesText(page, '暂无处理结果，请先导入号码并开始识别。');
      await page.locator('.language-switch .flag-button').nth(2).click();
      await goToPage(page, 'logs');
      await eventually('the status in English', async () => assert.equal((await rowCells())[6], 'Exported'));
      assert.equal((await rowCells())[1], cells[1], 'the stored time is shown as made');

      // Clearing the log empties it at once, also in storage.
      await page.locator('.section-heading button', { hasText: 'Clear Import Logs' }).click();
      const dialog = page.locator('.modal-backdrop');
      await dialog.waitFor({ state: 'visible' });
      await dialog.locator('button.danger-primary').click();
      await seesText(page, 'No import records yet. A completed recognition task will appear here.');
      assert.equal(await storageValue(page, 'quorvel-import-logs'), '[]');
      checkNoStrayTraffic(ui);
    },
  },

  {
    name: 'browser: the update check blocks processing and exporting while must_update is true',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'update', updateMode: 'success' });
      const { page, ui, update } = s;
      // The start-up check asked the service once, as the protocol says.
      await eventually('the start-up check reached the service', async () => assert.equal(update.state.requests.length, 1));
      const first = update.state.requests[0];
      assert.deepEqual(first.query, { platform: 'windows', version: '1.0.3' });
      assert.equal(first.headers.accept, 'application/json');
      await eventually('status pill shows the latest version', async () => {
        assert.match(await textOf(page.locator('.status-bar .status-pill').first()), /当前版本: v1\.0\.3/);
      });
      assert.equal(await page.locator('.update-blocker').count(), 0);

      await processNumbersFile(s);

      // The service now demands an update; the manual check applies it and opens the download.
      update.setMode('must_update');
      await goToPage(page, 'settings');
      await page.locator('.content-frame button.primary-button', { hasText: '检查更新' }).click();
      await eventually('the download address was handed to the shell', async () => {
        assert.deepEqual(ui.openedUrls, ['https://downloads.tessaly.test/tessaly-1.0.4.exe']);
      });
      await expectLine(page.locator('.app-toast.success'), '已打开更新下载链接。', 'toast');
      await seesText(page, '必须更新后继续使用');
      const banner = page.locator('.update-blocker');
      await eventually('the blocker banner', async () => {
        assert.equal(await textOf(banner), '当前版本需要更新 后台要求更新后才能开始识别或导出。请到“设置更新”检查版本并下载更新包。');
      });
      assert.match(await textOf(page.locator('.status-bar .status-pill').first()), /v1\.0\.4/);

      // Processing is refused: the button is disabled and says why.
      await goToPage(page, 'new');
      assert.equal(await textOf(startButton(page)), '需要更新后才能开始识别');
      assert.equal(await startButton(page).isDisabled(), true);
      // Choosing a file still works.
      await chooseInputFile(ui, s.ws.files.secondTxt);
      // Exporting is refused too.
      await goToPage(page, 'export');
      assert.equal(await textOf(exportButton(page)), '需要更新后才能导出');
      assert.equal(await exportButton(page).isDisabled(), true);
      assert.equal(await banner.isVisible(), true, 'banner above the export page');
      const processCalls = s.bridge.calls.filter((c) => c.method === 'ProcessNumbers').length;
      assert.equal(processCalls, 1);
      assert.equal(s.bridge.calls.filter((c) => c.method === 'ExportNumbers').length, 0);

      // An answer without must_update lifts the block.
      update.setMode('success');
      await goToPage(page, 'settings');
      await page.locator('.content-frame button.primary-button', { hasText: '检查更新' }).click();
      await expectLine(page.locator('.app-toast.success'), '当前已是最新版本。', 'toast');
      await eventually('banner gone', async () => assert.equal(await banner.count(), 0));
      await goToPage(page, 'new');
      assert.equal(await textOf(startButton(page)), '开始识别');
      assert.equal(await startButton(page).isEnabled(), true);
      assert.equal(ui.openedUrls.length, 1, 'no second download opened');
      checkNoStrayTraffic(ui);
    },
  },

  {
    name: 'browser: a must_update answer at start blocks at once; a failing service shows its message',
    needs: NEEDS,
    async run(ctx) {
      const blocked = await startUiSession(ctx, { tag: 'update-start', updateMode: 'must_update' });
      await seesText(blocked.page, '当前版本需要更新');
      assert.equal(await textOf(startButton(blocked.page)), '需要更新后才能开始识别');
      assert.equal(await startButton(blocked.page).isDisabled(), true);
      // The block is not stored: a restart against a healthy service lifts it.
      blocked.update.setMode('success');
      await blocked.page.reload();
      await eventually('no banner after the restart', async () => {
        assert.equal(await blocked.page.locator('.update-blocker').count(), 0);
        assert.equal(await startButton(blocked.page).isEnabled(), true);
      });
      checkNoStrayTraffic(blocked.ui);

      const failing = await startUiSession(ctx, { tag: 'update-fail', updateMode: 'failure' });
      await expectLine(failing.page.locator('.app-toast.error'), '更新服务维护中', 'error toast');
      assert.equal(await failing.page.locator('.update-blocker').count(), 0);
      assert.match(await textOf(failing.page.locator('.status-bar .status-pill').first()), /v1\.0\.0/);
      assert.equal(await startButton(failing.page).isEnabled(), true);
      // The manual check fails silently and keeps the record.
      await goToPage(failing.page, 'settings');
      await failing.page.locator('.app-toast').waitFor({ state: 'detached', timeout: 6000 });
      await failing.page.locator('.content-frame button.primary-button', { hasText: '检查更新' }).click();
      await eventually('the manual check reached the service', async () => assert.equal(failing.update.state.requests.length, 2));
      await failing.page.waitForTimeout(300);
      assert.equal(await failing.page.locator('.app-toast').count(), 0, 'a failed manual check shows nothing');
      await seesText(failing.page, '已是可用版本');
      checkNoStrayTraffic(failing.ui);
    },
  },

  {
    name: 'browser: every page in each theme, saved as screenshots',
    needs: NEEDS,
    async run(ctx) {
      const s = await startUiSession(ctx, { tag: 'themes' });
      const { page, ui } = s;
      await processNumbersFile(s);
      await exportSeparateCsv(s);
      await expectLine(pageSuccess(page), '导出完成：8 行，6 个文件。', 'export success line');
      const themes = [
        ['business-blue', '#f4f7fb', 'rgb(37, 99, 235)'],
        ['night-dark', '#0c1424', 'rgb(56, 189, 248)'],
        ['emerald-green', '#f1f7f3', 'rgb(5, 150, 105)'],
      ];
      for (const [id, appBg, primary] of themes) {
        await goToPage(page, 'settings');
        await page.locator('.theme-grid .theme-card').nth(themes.findIndex((t) => t[0] === id)).click();
        await eventually(`theme ${id} applied`, async () => {
          assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), id);
          assert.equal((await rootStyle(page, '--app-bg')).toLowerCase(), appBg);
          assert.match(await page.locator('.theme-card.active').innerText(), /./);
        });
        assert.equal(await storageValue(page, 'quorvel-theme'), id);
        for (const p of PAGES) {
          await goToPage(page, p);
          // The active navigation entry takes the theme's accent colour.
          const navColor = await page.locator('.sidebar .nav-item.active').evaluate((el) => getComputedStyle(el).color);
          assert.equal(navColor, primary, `active navigation colour in ${id}`);
          await page.screenshot({ path: path.join(ctx.env.artifacts, `chromium-${id}-${p}.png`), fullPage: true });
        }
      }
      await goToPage(page, 'new');
      await page.locator('.status-bar .ghost-button').click();
      await page.locator('.modal-backdrop').waitFor({ state: 'visible' });
      await page.screenshot({ path: path.join(ctx.env.artifacts, 'chromium-emerald-green-help.png') });
      // A stored theme survives a reload.
      await page.reload();
      await eventually('theme after a reload', async () => {
        assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'emerald-green');
      });
      checkNoStrayTraffic(ui);
    },
  },
];
