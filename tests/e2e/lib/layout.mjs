// Where things are in the window: the same built UI laid out by Chromium at the window's
// size, walked through the same steps, so that xdotool can aim at the real web view.
import { startUiSession } from './session.mjs';
import { chooseInputFile, dropZone, exportButton, goToPage, startButton, startRun, waitForResults } from './ui.mjs';

const rectOf = async (locator) => {
  const b = await locator.boundingBox();
  if (!b) throw new Error('layout: element not on screen');
  return { ...b, cx: b.x + b.width / 2, cy: b.y + b.height / 2 };
};

export async function probeLayout(ctx, { width, height, inputFile }) {
  const s = await startUiSession(ctx, { tag: 'layout', viewport: { width, height } });
  const { page, ui } = s;
  const nav = [];
  for (const item of await page.locator('.sidebar .nav-item').all()) nav.push(await rectOf(item));
  const layout = { nav };
  await chooseInputFile(ui, s.ws.files[inputFile]);
  layout.dropZone = await rectOf(dropZone(page));
  layout.heading = await rectOf(page.locator('.content-frame .section-heading'));
  layout.startButton = await rectOf(startButton(page));
  layout.processSteps = [];
  for (const step of await page.locator('.wizard-card .progress-step').all()) layout.processSteps.push(await rectOf(step));
  await startRun(page);
  await waitForResults(page);
  await goToPage(page, 'export');
  layout.folderButton = await rectOf(page.locator('.export-action-panel button', { hasText: '选择目录' }));
  layout.exportButton = await rectOf(exportButton(page));
  layout.exportSteps = [];
  for (const step of await page.locator('.export-action-panel .progress-step').all()) layout.exportSteps.push(await rectOf(step));
  // Close this session's browser and bridge now; the window journey runs next.
  while (ctx.cleanup.length > s.cleanupMark) await ctx.cleanup.pop()();
  return layout;
}
