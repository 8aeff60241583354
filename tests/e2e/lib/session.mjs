// Everything one browser journey needs, started in order and handed back in reverse.
import { startStaticServer, startUpdateServer } from './servers.mjs';
import { startBridgeHost } from './bridge-host.mjs';
import { makeWorkspace } from './fixtures.mjs';
import { openUi } from './browser.mjs';

export async function startUiSession({ env, cleanup }, { tag, updateMode = 'success', storage = {}, locale, viewport, prepare, shell } = {}) {
  const cleanupMark = cleanup.length;
  const ws = makeWorkspace(tag);
  cleanup.push(ws.cleanup);
  // Files the backend must find when it starts (a larger reference table, say).
  if (prepare) prepare(ws);
  const web = await startStaticServer(env.dist);
  cleanup.push(web.close);
  const update = await startUpdateServer(updateMode);
  cleanup.push(update.close);
  const bridge = await startBridgeHost(env.bridgeBinary, ws.dir);
  cleanup.push(bridge.stop);
  const ui = await openUi({ executablePath: env.chromium, staticOrigin: web.origin, updateServer: update, bridge, cleanup, locale, viewport, shell });
  await ui.goto(storage);
  return { ws, web, update, bridge, ui, page: ui.page, cleanupMark };
}
