// The desktop program as a person uses it, under an X server of the test's own: xdotool
// for the mouse and keyboard, a small GTK helper for drags and for reading the screen.
import { spawn, execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export const SCREEN = { width: 2200, height: 1100 };

// Starts Xvfb on a display number the server picks itself, so parallel runs cannot collide.
export async function startXvfb(cleanup) {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  cleanup.push(() => stopChild(child));
  const display = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`Xvfb did not report a display: ${stderr}`)), 15000);
    child.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) { clearTimeout(timer); resolve(`:${out.trim()}`); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`Xvfb exited with ${code}: ${stderr}`)); });
  });
  return display;
}

export async function stopChild(child, graceMs = 3000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), graceMs);
  await gone;
  clearTimeout(timer);
}

export async function buildXhelper(here, outDir) {
  const out = path.join(outDir, 'xhelper');
  const { stdout: flags } = await run('pkg-config', ['--cflags', '--libs', 'gtk+-3.0']);
  await run('gcc', ['-O1', '-o', out, path.join(here, 'window', 'xhelper.c'), ...flags.trim().split(/\s+/)]);
  return out;
}

// A fake user for the programs on the X server: own home, settings kept in a key file.
// The file chooser starts in the working folder rather than in "Recent", where a folder
// typed into the location entry cannot be accepted.
export function makeDesktopUser(dir, display) {
  const home = path.join(dir, 'home');
  const config = path.join(home, '.config');
  fs.mkdirSync(path.join(config, 'glib-2.0', 'settings'), { recursive: true });
  fs.writeFileSync(path.join(config, 'glib-2.0', 'settings', 'keyfile'),
    "[org/gtk/settings/file-chooser]\nstartup-mode='cwd'\nshow-hidden=false\n");
  const env = { ...process.env };
  for (const k of ['WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'XDG_RUNTIME_DIR', 'http_proxy', 'https_proxy']) delete env[k];
  return {
    ...env,
    DISPLAY: display,
    HOME: home,
    XDG_CONFIG_HOME: config,
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    GSETTINGS_BACKEND: 'keyfile',
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1',
    GTK_USE_PORTAL: '0',
    LIBGL_ALWAYS_SOFTWARE: '1',
  };
}

export function desktop(env, xhelper) {
  const xdo = async (...args) => (await run('xdotool', args.map(String), { env })).stdout.trim();

  async function findWindow(name, timeout = 20000) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const out = await xdo('search', '--onlyvisible', '--name', name).catch(() => '');
      if (out) return out.split('\n')[0];
      if (Date.now() > deadline) throw new Error(`no window named ${name} appeared within ${timeout / 1000} s`);
      await sleep(200);
    }
  }

  async function windowGone(id, timeout = 10000) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const visible = await xdo('search', '--onlyvisible', '--name', '.').catch(() => '');
      if (!visible.split('\n').includes(id)) return;
      if (Date.now() > deadline) throw new Error(`window ${id} still open after ${timeout / 1000} s`);
      await sleep(200);
    }
  }

  async function geometry(id) {
    const out = await xdo('getwindowgeometry', '--shell', id);
    const g = Object.fromEntries(out.split('\n').map((l) => l.split('=')));
    return { x: Number(g.X), y: Number(g.Y), width: Number(g.WIDTH), height: Number(g.HEIGHT) };
  }

  async function click(x, y) {
    await xdo('mousemove', '--sync', Math.round(x), Math.round(y));
    await sleep(80);
    await xdo('click', '1');
  }

  // Autocompletion in the location entry garbles fast typing: a few characters at a time.
  async function typeInChunks(text, chunk = 6) {
    for (let i = 0; i < text.length; i += chunk) {
      await xdo('type', '--delay', '40', '--', text.slice(i, i + chunk));
      await sleep(250);
    }
  }

  // Answers an open GTK file chooser by typing a path into its location entry.
  async function answerChooser(title, fullPath) {
    const id = await findWindow(title);
    await xdo('windowfocus', '--sync', id);
    await sleep(300);
    await xdo('key', 'ctrl+l');
    await sleep(300);
    await typeInChunks(fullPath);
    await sleep(500);
    await xdo('key', 'Return');
    await windowGone(id);
  }

  async function cancelChooser(title) {
    const id = await findWindow(title);
    await xdo('windowfocus', '--sync', id);
    await sleep(300);
    await xdo('key', 'Escape');
    await windowGone(id);
  }

  // Reads the screen: saves it and returns the colour at each point asked for.
  async function shot(file, points = []) {
    const { stdout } = await run(xhelper, ['shot', file, ...points.map((p) => `${Math.round(p.x)},${Math.round(p.y)}`)], { env });
    return stdout.trim().split('\n').filter(Boolean).map((line) => {
      const [, r, g, b] = line.split(' ').map(Number);
      return [r, g, b];
    });
  }

  // Presses on the source, moves in small steps so both sides see the drag, releases on the target.
  async function drag(from, to, steps = 24) {
    await xdo('mousemove', '--sync', from.x, from.y);
    await sleep(150);
    await xdo('mousedown', '1');
    await sleep(150);
    for (let i = 1; i <= steps; i++) {
      const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
      const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
      await xdo('mousemove', x, y);
      await sleep(40);
    }
    // A few moves over the target let the target answer before the release.
    for (const d of [2, -2, 1, 0]) {
      await xdo('mousemove', to.x + d, to.y);
      await sleep(120);
    }
    await xdo('mouseup', '1');
    await sleep(300);
  }

  return { xdo, findWindow, windowGone, geometry, click, answerChooser, cancelChooser, shot, drag };
}

// A drag source window offering the given files, placed at x,y.
export async function startDragSource(xhelper, env, x, y, files, cleanup) {
  const child = spawn(xhelper, ['drag-source', String(x), String(y), ...files], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  cleanup.push(() => stopChild(child));
  let out = '';
  const events = [];
  child.stdout.on('data', (d) => {
    out += d;
    events.push(...String(d).split('\n').filter(Boolean));
  });
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the drag source did not start')), 15000);
    const check = () => { if (out.includes('ready')) { clearTimeout(timer); resolve(); } };
    child.stdout.on('data', check);
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the drag source exited with ${code}`)); });
  });
  return { child, events };
}

// Colours as the screen shows them; a small tolerance for rounding in blending.
export function sameColour(rgb, hex, tolerance = 6) {
  const want = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return rgb.every((v, i) => Math.abs(v - want[i]) <= tolerance);
}

export function hexOf(rgb) {
  return '#' + rgb.map((v) => v.toString(16).padStart(2, '0')).join('');
}
