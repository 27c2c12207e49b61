// Starting and stopping the programs under test, each a child process on loopback.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { readFile } from 'node:fs/promises';
import { createInterface } from 'node:readline';

// Runs a program and resolves once a line of its output matches `ready` (bounded wait), or
// once it runs when `ready` is null (a program that says nothing when it is up). Every further
// line goes to `onLine`; the last lines are kept for failure reports.
export function startProcess(name, command, args, { env = {}, cwd, ready, onLine = () => {}, timeoutMs = 60000 }) {
  const environment = { ...process.env, ...env };
  // The portal's client honours proxy variables: keep every call on loopback.
  for (const k of ['HTTP_PROXY', 'http_proxy', 'HTTPS_PROXY', 'https_proxy', 'ALL_PROXY', 'all_proxy']) delete environment[k];
  const child = spawn(command, args, { cwd, env: environment, stdio: ['ignore', 'pipe', 'pipe'] });
  const tail = [];
  const proc = { name, child, tail, exited: false, exitInfo: null };
  child.on('exit', (code, signal) => { proc.exited = true; proc.exitInfo = code ?? signal; });
  return new Promise((resolvePromise, reject) => {
    let readyMatch = null;
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${name} did not start within ${timeoutMs} ms:\n${tail.join('\n')}`));
    }, timeoutMs);
    const onText = (line) => {
      tail.push(line);
      if (tail.length > 40) tail.shift();
      onLine(line);
      if (!readyMatch && ready && (readyMatch = line.match(ready))) {
        clearTimeout(timer);
        proc.match = readyMatch;
        resolvePromise(proc);
      }
    };
    createInterface({ input: child.stdout }).on('line', onText);
    createInterface({ input: child.stderr }).on('line', onText);
    if (ready === null) {
      child.once('spawn', () => { clearTimeout(timer); readyMatch = []; resolvePromise(proc); });
    }
    child.on('error', (e) => { clearTimeout(timer); reject(new Error(`${name}: ${e.message}`)); });
    child.on('exit', () => {
      if (readyMatch) return;
      clearTimeout(timer);
      reject(new Error(`${name} exited (${proc.exitInfo}) before it was ready:\n${tail.join('\n')}`));
    });
  });
}

// Stops a process with `signal`, escalating to SIGKILL after 5 s; resolves once it is gone.
export async function stopProcess(proc, signal = 'SIGTERM') {
  if (!proc || proc.exited) return;
  const gone = new Promise((r) => proc.child.once('exit', r));
  proc.child.kill(signal);
  const timer = setTimeout(() => proc.child.kill('SIGKILL'), 5000);
  await gone;
  clearTimeout(timer);
}

// A port on the loopback address `host` that was free a moment ago.
export function freePort(host) {
  return new Promise((resolvePromise, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, host, () => {
      const { port } = s.address();
      s.close(() => resolvePromise(port));
    });
  });
}

// Resident memory of a process in KiB, or null once it is gone.
export async function residentKiB(pid) {
  try {
    const status = await readFile(`/proc/${pid}/status`, 'utf8');
    const m = status.match(/^VmRSS:\s+(\d+) kB/m);
    return m ? Number(m[1]) : null;
  } catch {
    return null;
  }
}
