// What a user looks at and clicks, named once for every journey.
import { assert, eventually, textOf } from './check.mjs';

export const PAGES = ['new', 'results', 'export', 'logs', 'settings'];
export const NAV_ZH = { new: '新建处理', results: '处理结果', export: '导出中心', logs: '导入日志', settings: '设置更新' };
export const NAV_TW = { new: '新增處理', results: '處理結果', export: '匯出中心', logs: '匯入記錄', settings: '設定更新' };
export const NAV_EN = { new: 'New Job', results: 'Results', export: 'Export Center', logs: 'Import Logs', settings: 'Settings' };

export function navItems(page) {
  return page.locator('.sidebar .nav-item');
}

export async function goToPage(page, id) {
  const index = PAGES.indexOf(id);
  const item = navItems(page).nth(index);
  await item.click();
  await eventually(`navigation entry ${id} is active`, async () => {
    assert.match(await item.getAttribute('class'), /\bactive\b/);
  });
}

export async function navLabels(page) {
  return (await navItems(page).allInnerTexts()).map((t) => t.trim());
}

// Each stage box: its label, the status word it shows and the classes it carries.
export async function stages(container) {
  return container.locator('.progress-step').evaluateAll((els) => els.map((el) => ({
    text: el.innerText.replace(/\s+/g, ' ').trim(),
    classes: [...el.classList],
  })));
}

// Asserts each box shows the label and status given, and carries the status as a class.
export async function expectStages(container, expected, what) {
  await eventually(`${what} stages read ${expected.map((e) => e.join(' ')).join(', ')}`, async () => {
    const got = await stages(container);
    assert.equal(got.length, expected.length, `stage count ${got.length}`);
    expected.forEach(([label, status, statusClass], i) => {
      assert.ok(got[i].text.includes(label), `stage ${i + 1} "${got[i].text}" lacks "${label}"`);
      assert.ok(got[i].text.includes(status), `stage ${i + 1} "${got[i].text}" lacks "${status}"`);
      assert.ok(got[i].classes.includes(statusClass ?? status), `stage ${i + 1} classes ${got[i].classes} lack ${statusClass ?? status}`);
    });
  });
}

export const PROCESS_LABELS = ['导入文件', '清洗号码', '匹配地区', '生成统计', '完成'];
export const EXPORT_LABELS = ['选择目录', '导出中', '已生成文件'];

export function processStagesExpect(statuses) {
  return PROCESS_LABELS.map((l, i) => [l, statuses[i]]);
}

const PROCESS_LABELS_EN = ['Import file', 'Clean numbers', 'Match region', 'Build stats', 'Done'];
const STATUS_EN = { 等待: 'Waiting', 处理中: 'Processing', 完成: 'Done', 失败: 'Failed' };

// In English the boxes show translated words but keep the stored status as their class.
export function processStagesExpectEn(statuses) {
  return PROCESS_LABELS_EN.map((l, i) => [l, STATUS_EN[statuses[i]], statuses[i]]);
}

export function dropZone(page) {
  return page.locator('.drop-zone');
}

export function startButton(page) {
  return page.locator('.wizard-card button.primary-button');
}

export function exportButton(page) {
  return page.locator('.export-action-panel .export-main-button, .export-action-panel button.primary-button').last();
}

export function pageError(page) {
  return page.locator('.content-frame .error-text').filter({ visible: true });
}

export function pageSuccess(page) {
  return page.locator('.content-frame .success-text').filter({ visible: true });
}

export async function expectLine(locator, text, what) {
  await eventually(`${what} reads "${text}"`, async () => {
    assert.equal(await locator.count(), 1, `${what}: ${await locator.count()} lines shown`);
    assert.equal(await textOf(locator), text);
  });
}

// Region table rows of the results or the export page: label → { checked, cells }. Only
// drawn rows: a long table stands empty rows in for those out of view.
export async function regionRows(table) {
  return table.locator('tbody tr:not(.window-spacer)').evaluateAll((trs) => trs.map((tr) => ({
    cells: [...tr.querySelectorAll('td')].map((td) => td.innerText.replace(/\s+/g, ' ').trim()),
    checked: tr.querySelector('input[type=checkbox]')?.checked ?? null,
  })));
}

export function regionRowByLabel(table, label) {
  return table.locator('tbody tr').filter({ has: table.page().locator('td', { hasText: label }) });
}

export async function metricValues(page) {
  return page.locator('.metric-card').evaluateAll((els) => els.map((el) => el.innerText.replace(/\s+/g, ' ').trim()));
}

export async function chooseInputFile(ui, filePath) {
  ui.dialogs.input.push(filePath);
  await dropZone(ui.page).click();
  await eventually('drop zone shows the chosen path', async () => {
    assert.ok((await textOf(dropZone(ui.page))).includes(filePath));
  });
}

export async function startRun(page) {
  await startButton(page).click();
}

export async function waitForResults(page) {
  await eventually('the results page shows the run', async () => {
    assert.ok((await page.locator('.metric-card').count()) === 5, 'no summary cards');
  }, 20000);
}

export async function openConfirmAndAccept(page, buttonText, confirmText) {
  await page.locator('.content-frame button', { hasText: buttonText }).filter({ visible: true }).first().click();
  const dialog = page.locator('.modal-backdrop');
  await dialog.waitFor({ state: 'visible' });
  await dialog.locator('button.danger-primary', { hasText: confirmText }).click();
  await dialog.waitFor({ state: 'detached' });
}

export async function rootStyle(page, prop) {
  return page.evaluate((p) => getComputedStyle(document.documentElement).getPropertyValue(p).trim(), prop);
}

export async function storageValue(page, key) {
  return page.evaluate((k) => localStorage.getItem(k), key);
}
