// A small W3C WebDriver client over Node's fetch, enough for the desktop tests.
import fs from 'node:fs';
import net from 'node:net';
import { spawn } from 'node:child_process';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriver {
  constructor(base) {
    this.base = base;
    this.session = null;
  }

  async request(method, path, body) {
    const url = `${this.base}${this.session ? `/session/${this.session}` : ''}${path}`;
    const response = await fetch(url, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(90000),
    });
    const answer = await response.json();
    if (!response.ok || answer.value?.error) {
      throw new Error(`${method} ${path}: ${answer.value?.error} ${answer.value?.message ?? ''}`);
    }
    return answer.value;
  }

  async start(binary, args) {
    const value = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
    });
    this.session = value.sessionId;
    return value.capabilities;
  }

  async quit() {
    if (!this.session) return;
    const session = this.session;
    try {
      await this.request('DELETE', '');
    } finally {
      if (this.session === session) this.session = null;
    }
  }

  url() {
    return this.request('GET', '/url');
  }

  execute(script, ...args) {
    return this.request('POST', '/execute/sync', { script, args });
  }

  // The script gets its arguments, then `done` as the last one.
  executeAsync(script, ...args) {
    return this.request('POST', '/execute/async', { script, args });
  }

  async find(css) {
    const value = await this.request('POST', '/element', { using: 'css selector', value: css });
    return value[ELEMENT];
  }

  async findAll(css) {
    const value = await this.request('POST', '/elements', { using: 'css selector', value: css });
    return value.map((e) => e[ELEMENT]);
  }

  click(element) {
    return this.request('POST', `/element/${element}/click`, {});
  }

  text(element) {
    return this.request('GET', `/element/${element}/text`);
  }

  // After two animation frames, so that the picture is the page as it is now.
  async screenshot() {
    await this.executeAsync('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
    return Buffer.from(await this.request('GET', '/screenshot'), 'base64');
  }
}

export async function eventually(what, check, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value !== false && value !== undefined && value !== null && value !== '') return value;
      last = new Error('not yet');
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`${what}: ${last?.message}`);
    await new Promise((resolve) => setTimeout(resolve, 150));
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// WebKitWebDriver on a free port, started in cwd, logging into logPath.
export async function startWebDriver(cwd, logPath) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    cwd,
    stdio: ['ignore', fs.openSync(logPath, 'a'), fs.openSync(logPath, 'a')],
  });
  // Also on an unexpected end of this script: the driver and the program must not outlive it.
  process.on('exit', () => driver.kill());
  const base = `http://127.0.0.1:${port}`;
  await eventually('WebKitWebDriver answers', async () => (await fetch(`${base}/status`)).ok, 10000);
  return { driver, wd: new WebDriver(base) };
}

// Runs body(wd, driver) against a WebKitWebDriver of its own (driver: its process), quits the
// session and the driver after it, and on a failure prints it and ends the process with status 1.
export function runWithDriver(cwd, logPath, body) {
  (async () => {
    const { driver, wd } = await startWebDriver(cwd, logPath);
    try {
      await body(wd, driver);
      console.log('PASS');
    } finally {
      await wd.quit().catch(() => {});
      driver.kill();
    }
  })().catch((error) => {
    console.error(`FAIL: ${error.stack || error}`);
    process.exit(1);
  });
}
