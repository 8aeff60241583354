// Drives a tessaly-bridge process: one JSON object per line each way, answers matched by id.
import { spawn } from 'node:child_process';
import readline from 'node:readline';

export async function startBridgeHost(binary, cwd) {
  const child = spawn(binary, [], { cwd, stdio: ['pipe', 'pipe', 'pipe'] });
  const pending = new Map();
  const calls = [];
  let stderr = '';
  let exited = null;
  let nextId = 1;

  const failAll = (why) => {
    for (const { reject } of pending.values()) reject(new Error(why));
    pending.clear();
  };
  child.stderr.on('data', (d) => { stderr += d; });
  child.on('error', (e) => { exited = `could not start ${binary}: ${e.message}`; failAll(exited); });
  child.on('exit', (code, signal) => {
    exited = `tessaly-bridge exited (code ${code}, signal ${signal})${stderr ? ': ' + stderr.trim() : ''}`;
    failAll(exited);
  });
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    if (!line.trim()) return;
    let msg;
    try {
      msg = JSON.parse(line);
    } catch {
      stderr += `unparsable line from bridge: ${line}\n`;
      return;
    }
    const waiter = pending.get(msg.id);
    if (!waiter) return;
    pending.delete(msg.id);
    waiter.resolve(msg);
  });

  // Answers {ok:true, result} or {ok:false, error}; never throws for a backend error.
  function call(method, arg) {
    if (exited) return Promise.reject(new Error(exited));
    const id = nextId++;
    const req = { id, method, args: arg === undefined ? [] : [arg] };
    // Each call is kept with its answer, once it has one.
    const entry = { method, arg };
    calls.push(entry);
    return new Promise((resolve, reject) => {
      pending.set(id, {
        resolve: (msg) => {
          if (Object.prototype.hasOwnProperty.call(msg, 'error') && msg.error !== null && msg.error !== undefined) {
            entry.answer = { ok: false, error: String(msg.error) };
          } else {
            entry.answer = { ok: true, result: msg.result === undefined ? null : msg.result };
          }
          resolve(entry.answer);
        },
        reject,
      });
      child.stdin.write(JSON.stringify(req) + '\n');
    });
  }

  async function stop() {
    if (exited) return;
    const gone = new Promise((r) => child.once('exit', r));
    child.stdin.end();
    const timer = setTimeout(() => child.kill('SIGKILL'), 3000);
    await gone;
    clearTimeout(timer);
  }

  return { call, calls, stop, get stderr() { return stderr; }, pid: child.pid };
}
