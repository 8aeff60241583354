// The native dialogs of the desktop program, answered through the X server as a person would.
import assert from 'node:assert/strict';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { eventually } from './webdriver.mjs';

// The id of a visible window of this title, once there is one. Polls without blocking,
// so that the WebDriver request that opens it can go out meanwhile.
export function findWindow(title) {
  return eventually(`a window titled ${title}`, () =>
    spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).stdout.toString().trim().split('\n')[0]);
}

// On the export page: the folder through the native dialog, then the export, until its
// success line shows.
export async function exportThroughFolderDialog(wd, folder, timeoutMs) {
  await wd.click(await eventually('the folder button', () => wd.find('.folder-field .secondary-button')));
  await answerFolderDialog(folder);
  await eventually('the chosen folder is shown', async () =>
    (await wd.execute("return document.querySelector('.export-action-panel').innerText;")).includes(folder));
  await wd.click(await wd.find('.export-main-button'));
  await eventually('the export succeeds', () =>
    wd.execute("const e = document.querySelector('.export-action-bottom .success-text'); return e && e.textContent;"),
  timeoutMs);
}

// Types the folder into the native choose-folder dialog, as a person would.
export function answerFolderDialog(folder) {
  return answerDialog('选择导出目录', folder);
}

// Types the file into the native open-file dialog of the drop zone, as a person would.
export function answerFileDialog(file) {
  return answerDialog('选择号码文件', file);
}

// Types one of the administrators' reports into its open-file dialog on the settings page.
export function answerReportDialog(kind, file) {
  const titles = {
    nanpa: '选择 NANPA 的已用号码段报告（CoCodeAssignment_Utilized_AllStates_Public.zip）',
    cnac: '选择 CNAC 的号码状态报告（COCodeStatus_ALL.csv）',
  };
  return answerDialog(titles[kind], file);
}

// Types a path under the home folder into the native dialog of this title: its location entry
// (Ctrl+L), then Return until the dialog has gone.
async function answerDialog(title, target) {
  const id = await findWindow(title);
  const geometry = spawnSync('xdotool', ['getwindowgeometry', id]).stdout.toString();
  const [, x, y] = geometry.match(/Position: (\d+),(\d+)/);
  const [, w, h] = geometry.match(/Geometry: (\d+)x(\d+)/);
  const run = (...args) => spawnSync('xdotool', args, { timeout: 10000 });
  const pause = (seconds) => spawnSync('sleep', [String(seconds)]);
  run('mousemove', String(Number(x) + Number(w) / 2), String(Number(y) + Number(h) / 2));
  pause(0.5);
  // Away from "Recent", where a typed path is not taken; then the path, slowly, as the
  // location entry's completion garbles fast typing.
  run('key', 'alt+Home');
  pause(0.8);
  run('key', 'ctrl+l');
  pause(0.5);
  assert.ok(target.startsWith(`${process.env.HOME}/`));
  run('type', '--delay', '100', `~/${path.relative(process.env.HOME, target)}`);
  pause(1);
  spawnSync(process.env.TESSALY_PROBE, ['shot', '0', '0', '1920', '1080', path.join(process.env.TESSALY_TEST_ARTIFACTS, 'dialog.png')]);
  // The first Return may only take the completion or open the folder; then the default
  // button takes the path shown.
  for (let i = 0; i < 3; i++) {
    const open = spawnSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).stdout.toString().trim();
    if (!open) return;
    run('key', 'Return');
    pause(1);
  }
  assert.fail(`the dialog ${title} stayed open`);
}
