// The benchmark runner: starts every process on loopback, runs the scenarios with wrk (each
// pair alternately, medians of three rounds), and prints one table.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, cpSync, symlinkSync, existsSync } from 'node:fs';
import { tmpdir, cpus } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import net from 'node:net';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = join(root, 'build-release');
const cores = cpus().length;
const params = {
  threads: Math.max(1, Math.min(4, Math.floor(cores / 2))),
  connections: 64,
  duration: Number(process.env.BENCH_SECONDS ?? 10),
  warmup: 3,
  rounds: 3,
  slowConnections: 2000,
  slowDelayMs: 100,
  searchWord: 'bench',
};

const children = [];
process.on('exit', () => { for (const c of children) try { c.kill('SIGKILL'); } catch { /* gone */ } });

function freePort() {
  return new Promise((res) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => res(p)); });
  });
}

function start(name, cmd, args, { cwd = root, env = {}, ready }) {
  const child = spawn(cmd, args, { cwd, env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  let out = '';
  return new Promise((res, rej) => {
    const timer = setTimeout(() => rej(new Error(`${name} did not start:\n${out}`)), 20000);
    const on = (d) => {
      out += d;
      if (out.length > 1 << 20) out = out.slice(-4096);  // request logs are not kept
      if (ready.test(out)) { clearTimeout(timer); child.stdout.removeAllListeners('data'); child.stdout.resume(); res(child); }
    };
    child.stdout.on('data', on);
    child.stderr.on('data', on);
    child.on('exit', (code) => { clearTimeout(timer); rej(new Error(`${name} exited ${code}:\n${out}`)); });
  });
}

function stop(child) {
  return new Promise((res) => {
    if (child.exitCode !== null || child.signalCode !== null) return res();
    child.removeAllListeners('exit');
    child.once('exit', res);
    child.kill('SIGTERM');
    setTimeout(() => child.kill('SIGKILL'), 3000);
  });
}

function rssKiB(pid, field = 'VmRSS') {
  const m = readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`${field}:\\s+(\\d+)`));
  return m ? Number(m[1]) : NaN;
}

// wrk's summary: requests/s, latency percentiles, errors.
function wrk(url, { connections = params.connections, threads = params.threads, seconds = params.duration } = {}) {
  const out = execFileSync('wrk', ['-t', String(threads), '-c', String(connections), '-d', `${seconds}s`, '--latency', '--timeout', '10s', url],
    { encoding: 'utf8', maxBuffer: 1 << 24 });
  const unit = (v, u) => Number(v) * ({ us: 0.001, ms: 1, s: 1000 }[u] ?? 1);
  const pct = (p) => { const m = out.match(new RegExp(`\\s${p}%\\s+([\\d.]+)(us|ms|s)`)); return m ? unit(m[1], m[2]) : NaN; };
  const errs = out.match(/Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)/);
  const non2xx = out.match(/Non-2xx or 3xx responses: (\d+)/);
  return {
    rps: Number(out.match(/Requests\/sec:\s+([\d.]+)/)[1]),
    p50: pct(50), p99: pct(99),
    errors: (errs ? errs.slice(1).reduce((a, b) => a + Number(b), 0) : 0) + (non2xx ? Number(non2xx[1]) : 0),
  };
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const med = (runs) => ({ rps: median(runs.map((r) => r.rps)), p50: median(runs.map((r) => r.p50)), p99: median(runs.map((r) => r.p99)), errors: runs.reduce((a, r) => a + r.errors, 0) });

// Runs a and b alternately, warm-up first, and returns the medians of each.
function pair(a, b, opts) {
  wrk(a, { ...opts, seconds: params.warmup });
  if (b) wrk(b, { ...opts, seconds: params.warmup });
  const ra = [], rb = [];
  for (let i = 0; i < params.rounds; i++) { ra.push(wrk(a, opts)); if (b) rb.push(wrk(b, opts)); }
  return { ours: med(ra), anchor: b ? med(rb) : null };
}

async function main() {
  const work = mkdtempSync(join(tmpdir(), 'zuscout-bench-'));
  // The portal's working directory: its own copy of static/ with a 4 KiB stylesheet.
  cpSync(join(root, 'static'), join(work, 'static'), { recursive: true, dereference: true });
  writeFileSync(join(work, 'static/bench.css'), ('.b{color:#123456}\n').repeat(4096 / 18 + 1).slice(0, 4096));
  symlinkSync(join(root, 'views'), join(work, 'views'));
  mkdirSync(join(work, 'conf'));

  const catalogPort = await freePort();
  const slowCatalogPort = await freePort();
  const portalPort = await freePort();
  const nginxPort = await freePort();
  writeFileSync(join(work, 'conf/app.conf'), `address = 127.0.0.1\nport = ${portalPort}\n`);

  const demoArgs = ['--address', '127.0.0.1', '--data', join(root, 'demo/catalog/data.json'), '--replicate', '50', '--quiet'];
  const catalog = await start('catalog', join(build, 'zu-catalog-demo'), [...demoArgs, '--port', String(catalogPort)], { ready: /listening on/ });
  const portal = await start('portal', join(build, 'zuscout'), [], { cwd: work, env: { 'ZUSCOUT__ZU-CATALOG': `127.0.0.1:${catalogPort}` }, ready: /http server Running on/ });
  await new Promise((r) => setTimeout(r, 1000));
  const idleKiB = rssKiB(portal.pid);

  // nginx serves the same stylesheet and the bytes of the rendered home page.
  const home = execFileSync('curl', ['-s', `http://127.0.0.1:${portalPort}/`]);
  mkdirSync(join(work, 'nginx/html/static'), { recursive: true });
  writeFileSync(join(work, 'nginx/html/index.html'), home);
  cpSync(join(work, 'static/bench.css'), join(work, 'nginx/html/static/bench.css'));
  writeFileSync(join(work, 'nginx/nginx.conf'), `
worker_processes ${cores};
pid ${work}/nginx/nginx.pid;
error_log ${work}/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off; sendfile on; tcp_nopush on; keepalive_requests 1000000;
  types { text/css css; text/html html; }
  server { listen 127.0.0.1:${nginxPort}; root ${work}/nginx/html; location = / { default_type "text/html; charset=utf-8"; try_files /index.html =404; } }
}`);
  const nginx = spawn('nginx', ['-p', join(work, 'nginx'), '-c', join(work, 'nginx/nginx.conf'), '-g', 'daemon off;'], { stdio: 'ignore' });
  children.push(nginx);
  await new Promise((r) => setTimeout(r, 500));

  const P = `http://127.0.0.1:${portalPort}`;
  const rows = [];
  const row = (name, r, anchorName, target, met, note = '') => rows.push({ name, r, anchorName, target, met, note });

  const stat = pair(`${P}/static/bench.css`, `http://127.0.0.1:${nginxPort}/static/bench.css`);
  row('static', stat, 'nginx', '>= 0.9 x nginx', stat.ours.rps >= 0.9 * stat.anchor.rps);
  const page = pair(`${P}/`, `http://127.0.0.1:${nginxPort}/`);
  row('page', page, 'nginx', '>= 0.8 x nginx', page.ours.rps >= 0.8 * page.anchor.rps);

  // Connections the portal holds to the catalog, sampled while "search" runs.
  let maxConns = 0;
  const sampler = setInterval(() => {
    try {
      const n = execFileSync('ss', ['-Htn', 'state', 'established', `( dport = :${catalogPort} )`], { encoding: 'utf8' }).split('\n').filter(Boolean).length;
      maxConns = Math.max(maxConns, n);
    } catch { /* ss missing */ }
  }, 200);
  const search = pair(`${P}/search?q=${params.searchWord}`, `http://127.0.0.1:${catalogPort}/v1/search/byWord?word=${params.searchWord}`);
  clearInterval(sampler);
  row('search', search, 'catalog', '>= 0.5 x catalog', search.ours.rps >= 0.5 * search.anchor.rps);
  rows.push({ name: 'connections', custom: [`${maxConns}`, `${params.connections}`, (maxConns / params.connections).toFixed(2)], target: '<= 2 x concurrency', met: maxConns <= 2 * params.connections });

  // The same search against a catalog that waits 100 ms before each answer.
  await stop(portal);
  const slow = await start('slow catalog', join(build, 'zu-catalog-demo'), [...demoArgs, '--port', String(slowCatalogPort), '--delay-ms', String(params.slowDelayMs)], { ready: /listening on/ });
  const portal2 = await start('portal', join(build, 'zuscout'), [], { cwd: work, env: { 'ZUSCOUT__ZU-CATALOG': `127.0.0.1:${slowCatalogPort}` }, ready: /http server Running on/ });
  await new Promise((r) => setTimeout(r, 1000));
  const idle2 = rssKiB(portal2.pid);
  const ceiling = params.slowConnections / (params.slowDelayMs / 1000);
  const slowRun = pair(`${P}/search?q=${params.searchWord}`, null, { connections: params.slowConnections });
  const peakKiB = rssKiB(portal2.pid, 'VmHWM');
  await new Promise((r) => setTimeout(r, 2000));
  const afterKiB = rssKiB(portal2.pid);
  rows.push({ name: 'slow catalog', custom: [`${slowRun.ours.rps.toFixed(0)}`, `${ceiling}`, (slowRun.ours.rps / ceiling).toFixed(2)], p50: slowRun.ours.p50, p99: slowRun.ours.p99, target: '>= 0.8 x ceiling, no errors', met: slowRun.ours.rps >= 0.8 * ceiling && slowRun.ours.errors === 0, note: `errors ${slowRun.ours.errors}` });
  const mib = (k) => (k / 1024).toFixed(1);
  rows.push({ name: 'memory', custom: [`idle ${mib(idleKiB)} / peak ${mib(peakKiB)} / after ${mib(afterKiB)} MiB`, '', ''], target: '<= 20 idle, <= 256 peak, after <= idle + 16', met: idleKiB <= 20 * 1024 && peakKiB <= 256 * 1024 && afterKiB <= idle2 + 16 * 1024 });

  // In-process figures from Google Benchmark.
  const gbench = (exe) => JSON.parse(execFileSync(join(build, 'bench', exe), ['--benchmark_format=json', '--benchmark_min_time=0.5'], { encoding: 'utf8', maxBuffer: 1 << 24 })).benchmarks;
  if (existsSync(join(build, 'bench/decode_bench'))) {
    const b = gbench('decode_bench');
    const t = (n) => b.find((x) => x.name.startsWith(n)).real_time;
    const ratio = t('BM_DecodeSearchResult') / t('BM_PlainParse');
    rows.push({ name: 'decode', custom: [`${(t('BM_DecodeSearchResult') / 1e6).toFixed(2)} ms`, `${(t('BM_PlainParse') / 1e6).toFixed(2)} ms`, ratio.toFixed(2)], target: '<= 3 x plain parse', met: ratio <= 3 });
  }
  if (existsSync(join(build, 'bench/render_bench'))) {
    const b = gbench('render_bench');
    const perRecordNs = b.find((x) => x.name.startsWith('BM_RenderSearch')).real_time / 10000;
    rows.push({ name: 'render', custom: [`${perRecordNs.toFixed(0)} ns/record`, '', ''], target: '<= 1 us per record', met: perRecordNs <= 1000 });
  }

  for (const c of [portal2, slow, catalog]) await stop(c);
  nginx.kill('SIGTERM');

  console.log(`\nwrk: ${params.threads} threads, ${params.connections} connections, ${params.duration} s per run, ${params.rounds} alternating rounds after ${params.warmup} s warm-up; slow catalog: ${params.slowConnections} connections, ${params.slowDelayMs} ms delay; ${cores} cores\n`);
  const header = ['scenario', 'ours', 'anchor', 'ratio', 'p50 ms', 'p99 ms', 'target', 'met'];
  const lines = rows.map((x) => {
    if (x.custom) return [x.name, ...x.custom, x.p50?.toFixed(2) ?? '', x.p99?.toFixed(2) ?? '', x.target, (x.met ? 'yes' : 'NO') + (x.note ? ` (${x.note})` : '')];
    return [x.name, x.r.ours.rps.toFixed(0), `${x.anchorName} ${x.r.anchor.rps.toFixed(0)}`, (x.r.ours.rps / x.r.anchor.rps).toFixed(2), x.r.ours.p50.toFixed(2), x.r.ours.p99.toFixed(2), x.target, x.met ? 'yes' : 'NO'];
  });
  const widths = header.map((h, i) => Math.max(h.length, ...lines.map((l) => String(l[i]).length)));
  const fmt = (l) => '| ' + l.map((c, i) => String(c).padEnd(widths[i])).join(' | ') + ' |';
  console.log(fmt(header));
  console.log('|' + widths.map((w) => '-'.repeat(w + 2)).join('|') + '|');
  for (const l of lines) console.log(fmt(l));
}

main().catch((e) => { console.error(e); process.exit(1); });
