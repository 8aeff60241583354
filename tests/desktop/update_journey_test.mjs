// The number data brought up to date in the real window: on the settings page the two reports
// through their native dialogs, the update, the new date in the status bar and the user's
// table on disk, byte for byte the shipped one; a run on it shows the time-zone panel with the
// local times and the count the backend gives; then back to the data that came with it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { eventually, runWithDriver } from './webdriver.mjs';
import { answerFileDialog, answerReportDialog } from './dialogs.mjs';

const binary = process.env.TESSALY_BIN;
const repo = process.env.TESSALY_REPO;
const scratch = process.env.TESSALY_SCRATCH;
const artifacts = process.env.TESSALY_TEST_ARTIFACTS;

const work = path.join(scratch, 'work');
fs.mkdirSync(path.join(work, 'data'), { recursive: true });
fs.writeFileSync(path.join(work, 'data', 'api-interface-database-sample.csv'),
  'npa,nxx,state,city,carrier,as of 2025-04-05\n212,318,NY,New York,Metro Carrier\n');
for (const name of ['geocoder-places.csv', 'zone-places.csv', 'npa_report.csv', 'zone-names.csv']) {
  fs.copyFileSync(path.join(repo, 'data', name), path.join(work, 'data', name));
}
fs.cpSync(path.join(repo, 'data', 'zoneinfo'), path.join(work, 'data', 'zoneinfo'), { recursive: true });
// In the home folder under short names, which the dialogs' completion cannot garble.
const reports = path.join(process.env.HOME, 'r');
fs.mkdirSync(reports);
const sources = path.join(repo, 'tools', 'reference-table', 'sources');
const nanpa = path.join(reports, 'n.zip');
const cnac = path.join(reports, 'c.csv');
fs.copyFileSync(path.join(sources, 'CoCodeAssignment_Utilized_AllStates_Public.zip'), nanpa);
fs.copyFileSync(path.join(sources, 'COCodeStatus_ALL.csv'), cnac);
// New York, Chicago, Phoenix twice, and one that is no number.
const list = path.join(reports, 'l.csv');
fs.writeFileSync(list, 'name,phone\na,2122001234\nb,3122001234\nc,6022001234\nd,4802001234\ne,x\n');
const userTable = path.join(process.env.HOME, '.local', 'share', 'tessaly', 'reference-table.csv');

const statusBar = (wd) => wd.execute("return document.querySelector('.status-bar').innerText;");
const clickButton = async (wd, text) => {
  const clicked = await wd.execute(
    `const b = [...document.querySelectorAll('button')].find((e) => e.textContent.trim() === arguments[0] && !e.disabled);
     if (b) b.click();
     return !!b;`, text);
  assert.ok(clicked, `no enabled button "${text}"`);
};

runWithDriver(work, path.join(artifacts, 'webdriver.log'), async (wd) => {
  await wd.start(binary, ['--automation']);
  await eventually('the first page', () => wd.find('.drop-zone'));
  await eventually('the bundled date', async () => (await statusBar(wd)).includes('2025-04-05'));
  await wd.click((await wd.findAll('.nav-item')).at(-1));
  await eventually('the update button', () => clickButton(wd, '更新号码数据…').then(() => true, () => false));
  const rows = await eventually('the report rows', async () => {
    const found = await wd.findAll('.reference-report-row .secondary-button');
    return found.length >= 2 && found;
  });
  await wd.click(rows[0]);
  await answerReportDialog('nanpa', nanpa);
  await eventually('the NANPA file is shown', async () =>
    (await wd.execute("return document.querySelector('.reference-report-rows').innerText;")).includes('n.zip'));
  await wd.click(rows[1]);
  await answerReportDialog('cnac', cnac);
  await eventually('the CNAC file is shown', async () =>
    (await wd.execute("return document.querySelector('.reference-report-rows').innerText;")).includes('c.csv'));
  const started = Date.now();
  await clickButton(wd, '开始更新');
  await eventually('the new date in the status bar', async () => (await statusBar(wd)).includes('2026-05-10'), 60000);
  console.log(`updated in the window in ${((Date.now() - started) / 1000).toFixed(2)} s`);
  assert.ok(fs.readFileSync(userTable).equals(fs.readFileSync(path.join(repo, 'data', 'api-interface-database-sample.csv'))),
    'the table written is not the shipped one');
  assert.ok(!fs.existsSync(`${userTable}.partial`));

  await clickButton(wd, '完成');

  await wd.click((await wd.findAll('.nav-item'))[0]);
  await wd.click(await eventually('the drop zone', () => wd.find('.drop-zone')));
  await answerFileDialog(list);
  await wd.click(await eventually('the start button', () => wd.find('.wizard-card .primary-button')));
  const panel = await eventually('the time-zone panel', async () => {
    const text = await wd.execute("const p = document.querySelector('.time-zone-panel'); return p && p.innerText;");
    return text && /\d{2}:\d{2}/.test(text) && text;
  }, 30000);
  for (const name of ['美国东部时间（纽约）', '山地时间，不实行夏令时（凤凰城）']) assert.ok(panel.includes(name), `no ${name} in: ${panel}`);
  assert.match(panel, /\d+ 个号码当前处于可拨打时段（当地 08:00–21:00）/);
  await wd.execute("document.querySelector('.time-zone-panel').scrollIntoView();");
  fs.writeFileSync(path.join(artifacts, 'time-zone-panel.png'), await wd.screenshot());

  await wd.click((await wd.findAll('.nav-item')).at(-1));
  await eventually('the bundled data offered', () => clickButton(wd, '使用随附数据').then(() => true, () => false));
  // The run's results go with the table: the usual warning first.
  await eventually('the warning', () => clickButton(wd, '确认更换').then(() => true, () => false));
  await eventually('the bundled date again', async () => (await statusBar(wd)).includes('2025-04-05'), 20000);
  assert.ok(!fs.existsSync(userTable), 'the user\'s table is still there');
});
