// The real window under Xvfb: native dialogs answered by typing into them, and a real drag
// from another program onto the drop zone. Checked on disk and on the screen.
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { assert, eventually } from '../lib/check.mjs';
import { makeWorkspace, exportDate } from '../lib/fixtures.mjs';
import { probeLayout } from '../lib/layout.mjs';
import {
  buildXhelper, desktop, hexOf, makeDesktopUser, sameColour, startDragSource, startXvfb, stopChild,
} from '../lib/desktop.mjs';

const NEEDS = ['playwright', 'chromium', 'dist', 'bridge', 'shell', 'xvfb', 'xdotool', 'gtkdev'];

// Business-blue colours the screen is read for.
const WAITING = '#f8fafd'; // --panel-soft: a stage box that waits
const DONE = '#e8f8ee'; // --success-soft: a finished stage box
const ACTIVE_NAV = '#eaf1ff'; // --primary-soft: the page shown
const IDLE_NAV = '#ffffff'; // --sidebar

// Starts the program in a working folder with its own data/ and a fresh user, and waits
// until its window shows the UI.
async function startProgram(ctx, tag) {
  const ws = makeWorkspace(tag);
  ctx.cleanup.push(ws.cleanup);
  fs.mkdirSync(ws.outDir);
  const display = await startXvfb(ctx.cleanup);
  const env = makeDesktopUser(ws.dir, display);
  const xhelper = await buildXhelper(ctx.env.here, ws.dir);
  const d = desktop(env, xhelper);
  let output = '';
  const program = spawn(ctx.env.shellBinary, [], { cwd: ws.dir, env, stdio: ['ignore', 'pipe', 'pipe'] });
  program.stdout.on('data', (b) => { output += b; });
  program.stderr.on('data', (b) => { output += b; });
  ctx.cleanup.push(() => stopChild(program));
  const id = await d.findWindow('^Tessaly$', 30000).catch((e) => { throw new Error(`${e.message}; program output: ${output}`); });
  const win = await d.geometry(id);
  assert.equal(`${win.width}x${win.height}`, '1280x820', 'window size');
  return { ws, env, d, xhelper, program, id, win, output: () => output };
}

// Screen point of a layout rectangle's point inside the window.
const at = (win, rect, dx = rect.width / 2, dy = rect.height / 2) => ({ x: Math.round(win.x + rect.x + dx), y: Math.round(win.y + rect.y + dy) });
// A point inside a box away from its text and its rounded corners: near the right edge, low.
const boxGround = (win, rect) => at(win, rect, rect.width - 8, rect.height - 6);
const navGround = (win, rect) => at(win, rect, rect.width - 8, rect.height / 2);

async function expectColours(ctx, p, file, checks, what, timeout = 15000) {
  const shotPath = path.join(ctx.env.artifacts, file);
  await eventually(what, async () => {
    const got = await p.d.shot(shotPath, checks.map((c) => c.point));
    checks.forEach((c, i) => {
      assert.ok(sameColour(got[i], c.colour), `${c.name}: screen shows ${hexOf(got[i])}, expected ${c.colour}`);
    });
  }, timeout);
}

async function runAndExport(ctx, p, layout, shotPrefix) {
  // Start: the run ends on the results page.
  await p.d.click(at(p.win, layout.startButton).x, at(p.win, layout.startButton).y);
  await expectColours(ctx, p, `${shotPrefix}-results.png`, [
    { name: 'results entry active', point: navGround(p.win, layout.nav[1]), colour: ACTIVE_NAV },
    { name: 'new-process entry idle', point: navGround(p.win, layout.nav[0]), colour: IDLE_NAV },
  ], 'the run ends on the results page', 30000);

  // The export page: the folder through the native chooser, then the export.
  const exportNav = at(p.win, layout.nav[2]);
  await p.d.click(exportNav.x, exportNav.y);
  await expectColours(ctx, p, `${shotPrefix}-export.png`, [
    { name: 'export entry active', point: navGround(p.win, layout.nav[2]), colour: ACTIVE_NAV },
  ], 'the export page is shown');
  const folder = at(p.win, layout.folderButton);
  await p.d.click(folder.x, folder.y);
  await p.d.answerChooser('选择导出目录', p.ws.outDir);
  await expectColours(ctx, p, `${shotPrefix}-folder.png`, [
    { name: 'stage "选择目录" done', point: boxGround(p.win, layout.exportSteps[0]), colour: DONE },
    { name: 'stage "导出中" waiting', point: boxGround(p.win, layout.exportSteps[1]), colour: WAITING },
  ], 'the folder choice marks its stage done');
  const button = at(p.win, layout.exportButton);
  await p.d.click(button.x, button.y);
  await expectColours(ctx, p, `${shotPrefix}-exported.png`, layout.exportSteps.map((r, i) => (
    { name: `export stage ${i + 1} done`, point: boxGround(p.win, r), colour: DONE })), 'every export stage done');
}

// The page's default export: the ticked regions merged into one TXT file.
function mergedFile(p) {
  return path.join(p.ws.outDir, `quorvel_${exportDate()}_勾选地区合并.txt`);
}

export const journeys = [
  {
    name: 'window: choose the input file and the output folder through the native dialogs',
    needs: NEEDS,
    async run(ctx) {
      const p = await startProgram(ctx, 'dialogs');
      const layout = await probeLayout(ctx, { width: p.win.width, height: p.win.height, inputFile: 'numbersCsv' });
      await expectColours(ctx, p, 'window-dialogs-start.png', [
        { name: 'new-process entry active', point: navGround(p.win, layout.nav[0]), colour: ACTIVE_NAV },
        { name: 'stage "导入文件" waiting', point: boxGround(p.win, layout.processSteps[0]), colour: WAITING },
      ], 'the window shows the new-process page', 30000);

      // Cancelling the chooser leaves the page as it was.
      const zone = at(p.win, layout.dropZone);
      await p.d.click(zone.x, zone.y);
      await p.d.cancelChooser('选择号码文件');
      await expectColours(ctx, p, 'window-dialogs-cancelled.png', [
        { name: 'stage "导入文件" still waiting', point: boxGround(p.win, layout.processSteps[0]), colour: WAITING },
      ], 'the page after a cancelled chooser', 1000);

      await p.d.click(zone.x, zone.y);
      await p.d.answerChooser('选择号码文件', p.ws.files.numbersCsv);
      await expectColours(ctx, p, 'window-dialogs-chosen.png', [
        { name: 'stage "导入文件" done', point: boxGround(p.win, layout.processSteps[0]), colour: DONE },
        { name: 'stage "清洗号码" waiting', point: boxGround(p.win, layout.processSteps[1]), colour: WAITING },
      ], 'the chosen file marks the import stage done');

      await runAndExport(ctx, p, layout, 'window-dialogs');
      const file = mergedFile(p);
      await eventually(`${file} is written`, async () => assert.ok(fs.existsSync(file)));
      assert.equal(fs.readFileSync(file, 'utf8'),
        ['13105550103', '14155550104', '12023021234', '12125550101', '12125550102', '17135550105', '123', '19995550106'].join('\n') + '\n');
      assert.deepEqual(fs.readdirSync(p.ws.outDir), [path.basename(file)]);
    },
  },

  {
    name: 'window: a file dragged from another program onto the drop zone is taken, one dropped beside it is not',
    needs: NEEDS,
    async run(ctx) {
      const p = await startProgram(ctx, 'drag');
      const layout = await probeLayout(ctx, { width: p.win.width, height: p.win.height, inputFile: 'secondTxt' });
      await expectColours(ctx, p, 'window-drag-start.png', [
        { name: 'stage "导入文件" waiting', point: boxGround(p.win, layout.processSteps[0]), colour: WAITING },
      ], 'the window shows the new-process page', 30000);

      // Two sources to the right of the window: the file for the zone, and one for beside it.
      const right = p.win.x + p.win.width + 40;
      const wanted = await startDragSource(p.xhelper, p.env, right, 80, [p.ws.files.secondTxt], ctx.cleanup);
      const stray = await startDragSource(p.xhelper, p.env, right, 320, [p.ws.files.thirdCsv], ctx.cleanup);
      const sources = (await p.d.xdo('search', '--onlyvisible', '--name', 'tessaly-e2e-drag-source')).split('\n');
      assert.equal(sources.length, 2, 'two drag sources on screen');
      const geos = await Promise.all(sources.map((id) => p.d.geometry(id)));
      const top = geos.find((g) => g.y < 300);
      const bottom = geos.find((g) => g.y >= 300);
      assert.ok(top && bottom, `drag sources at ${JSON.stringify(geos)}`);
      const centre = (g) => ({ x: g.x + Math.round(g.width / 2), y: g.y + Math.round(g.height / 2) });

      await p.d.drag(centre(top), at(p.win, layout.dropZone));
      await eventually('the drag ended on the program\'s window', async () => assert.deepEqual(wanted.events.filter((e) => e.startsWith('drag-end')), [`drag-end dest=${p.id}`]));
      await expectColours(ctx, p, 'window-drag-dropped.png', [
        { name: 'stage "导入文件" done', point: boxGround(p.win, layout.processSteps[0]), colour: DONE },
      ], 'the dropped file marks the import stage done');

      // Beside the zone: the page ignores it and stays where it is.
      await p.d.drag(centre(bottom), at(p.win, layout.heading, 40));
      await eventually('the second drag ended on the program\'s window', async () => assert.deepEqual(stray.events.filter((e) => e.startsWith('drag-end')), [`drag-end dest=${p.id}`]));
      await expectColours(ctx, p, 'window-drag-beside.png', [
        { name: 'new-process entry still active', point: navGround(p.win, layout.nav[0]), colour: ACTIVE_NAV },
        { name: 'stage "导入文件" still done', point: boxGround(p.win, layout.processSteps[0]), colour: DONE },
      ], 'the page after a drop beside the zone');

      // The run and the export prove which file was taken: the Texas list, not the DC one.
      await runAndExport(ctx, p, layout, 'window-drag');
      const file = mergedFile(p);
      await eventually(`${file} is written`, async () => assert.ok(fs.existsSync(file)));
      assert.equal(fs.readFileSync(file, 'utf8'), ['13105550114', '17135550111', '17135550112', '17135550113'].join('\n') + '\n');
    },
  },
];
