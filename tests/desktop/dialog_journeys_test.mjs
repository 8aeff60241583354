// The journey through the native dialogs, again and again in the real window: the file
// through the drop zone's open-file dialog, a run whose answer is a large text, the export
// folder through the choose-folder dialog, the export; then quiet, long enough for WebKit to
// drop the JavaScript context it keeps for script messages (after ten idle seconds): a string
// of another context left in that context's atom table faults there, in the quiet.
// TESSALY_DIALOG_JOURNEYS sets how many journeys (2 unless told), TESSALY_QUIET_EVERY after how
// many journeys the quiet comes (1 unless told).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { eventually, runWithDriver } from './webdriver.mjs';
import { answerFileDialog, exportThroughFolderDialog } from './dialogs.mjs';

const binary = process.env.TESSALY_BIN;
const scratch = process.env.TESSALY_SCRATCH;
const artifacts = process.env.TESSALY_TEST_ARTIFACTS;
const journeys = Number(process.env.TESSALY_DIALOG_JOURNEYS || 2);
const quietEvery = Number(process.env.TESSALY_QUIET_EVERY || 1);
const QUIET_MS = 16000;
// A number cell this long comes back in the run's preview: the answer is as long, and large
// enough that the next answers set the collector going.
const LONG_CELL = 2000000;

// The system's allocator, with every large block mapped on its own: a large string freed while
// a table still points at it is unmapped at once, so a later touch faults there and then rather
// than now and then in reused memory, as with WebKit's own allocator.
process.env.Malloc = '1';
process.env.MALLOC_MMAP_THRESHOLD_ = '131072';

const work = path.join(scratch, 'work');
// In the home folder, so the dialogs take short paths that their completion cannot garble.
const inDir = path.join(process.env.HOME, 'in');
const outDir = path.join(process.env.HOME, 'out');
for (const dir of [path.join(work, 'data'), inDir]) fs.mkdirSync(dir, { recursive: true });
fs.writeFileSync(path.join(work, 'data', 'api-interface-database-20260720.csv'),
  'npa,nxx,state,city,carrier\n212,318,NY,New York,Metro Carrier\n415,237,CA,San Francisco,Bay Carrier\n');
const rows = `name,phone\nann,2123180100\nbob,(415) 237-0199\ncy,${'9'.repeat(LONG_CELL)}\n`;

// The program WebKitWebDriver started: its child that runs the binary.
function programPid(driverPid) {
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === driverPid && fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').startsWith(binary)) return Number(entry);
    } catch {
      // gone meanwhile
    }
  }
  return null;
}

const alive = (pid) => fs.existsSync(`/proc/${pid}`) && !/^\S+ \(.*\) Z/.test(fs.readFileSync(`/proc/${pid}/stat`, 'utf8'));
const shownPath = (wd) => wd.execute("return document.querySelector('.drop-zone .path-text').textContent;");

async function journey(wd, n) {
  // Each run's answer a text of its own; alone in its folder, so that the dialog's completion
  // adds nothing to the typed name.
  const input = path.join(inDir, `j${n}.csv`);
  fs.writeFileSync(input, rows);
  await wd.click(await wd.find('.nav-item'));
  await wd.click(await eventually('the drop zone', () => wd.find('.drop-zone')));
  await answerFileDialog(input);
  await eventually('the chosen file is shown', async () => (await shownPath(wd)) === input);
  await wd.click(await wd.find('.wizard-card .primary-button'));
  await eventually('the results page', () => wd.find('.metric-grid'), 30000);
  const preview = await wd.execute("return document.querySelector('.page-stack').innerText.length;");
  assert.ok(preview > 0, 'the results page is empty');
  await wd.click((await wd.findAll('.nav-item'))[2]);
  // The same folder each time, emptied: a typed name that another one starts with is garbled.
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir);
  await exportThroughFolderDialog(wd, outDir, 30000);
  await eventually(`journey ${n}'s files`, () => fs.readdirSync(outDir).length > 0, 30000);
  fs.rmSync(input);
}

runWithDriver(work, path.join(artifacts, 'webdriver.log'), async (wd, driver) => {
  const started = Date.now();
  await wd.start(binary, ['--automation']);
  await eventually('the first page', () => wd.find('.drop-zone'));
  const pid = await eventually('the program under the driver', () => programPid(driver.pid));
  assert.match(fs.readFileSync(`/proc/${pid}/environ`, 'utf8'), /(^|\0)Malloc=1\0/, 'the allocator setting did not reach the program');
  for (let n = 1; n <= journeys; n++) {
    await journey(wd, n);
    if (n % quietEvery !== 0 && n !== journeys) continue;
    await new Promise((resolve) => setTimeout(resolve, QUIET_MS));
    assert.ok(alive(pid), `the program died in the quiet after journey ${n} (${Math.round((Date.now() - started) / 1000)} s)`);
    await wd.find('.export-main-button');
  }
  console.log(`${journeys} journeys in ${Math.round((Date.now() - started) / 1000)} s`);
});
