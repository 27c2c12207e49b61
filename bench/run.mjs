// The benchmark runner: starts every process on loopback, runs the scenarios with wrk (each
// pair alternately, medians of the rounds), stops everything and prints one table.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, cpSync, symlinkSync, chmodSync, rmSync } from 'node:fs';
import { tmpdir, cpus } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import net from 'node:net';
import http from 'node:http';
import { gunzipSync } from 'node:zlib';
import { clusterRows } from './cluster.mjs';
import { ownWorkRows } from './own_work.mjs';
import crypto from 'node:crypto';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(root, process.env.BENCH_BUILD_DIR ?? 'build-release');
const cores = cpus().length;
const params = {
  threads: Math.max(1, Math.min(4, Math.floor(cores / 2))),
  connections: 64,
  duration: Number(process.env.BENCH_SECONDS ?? 10),
  warmup: 3,
  rounds: Number(process.env.BENCH_ROUNDS ?? 3),
  slowConnections: 2000,
  slowDelayMs: 100,
  // Matches exactly one resource of demo/catalog/data.json; --replicate 50 makes it 50 hits.
  searchWord: 'forecaster',
  replicate: 50,
  searchHits: 50,
  // The empty word: every record, 40 x 50; the page shows 20 of them, sorted by name.
  facetsPath: '/search?q=&sort=name&page=3',
  facetsHits: 2000,
  settleMs: 10000,  // quiet time before the memory "after" figure
  saveBytes: 8 * 1024 * 1024,  // the body of one workflow save, at the route's default limit
};

// Scenario names on the command line choose what runs (all when none); "memory" needs the slow run.
const scenarios = ['static', 'gzip', 'page', 'search', 'german', 'proxy', 'facets', 'cluster', 'sessions', 'own-workspace', 'own-save', 'connections', 'slow', 'memory', 'save', 'decode', 'render'];
const chosen = new Set(process.argv.slice(2));
for (const name of chosen) if (!scenarios.includes(name)) { console.error(`unknown scenario "${name}"; known: ${scenarios.join(', ')}`); process.exit(2); }
if (chosen.has('memory')) chosen.add('slow');
if (chosen.has('connections')) chosen.add('search');
const runs = (name) => chosen.size === 0 || chosen.has(name);

const children = [];
process.on('exit', () => { for (const c of children) try { c.kill('SIGKILL'); } catch { /* gone */ } });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
      if (out.length > 1 << 20) out = out.slice(-4096);
      if (ready.test(out)) {
        clearTimeout(timer);
        // From here on its output is read and dropped, so a full pipe never stalls it.
        child.stdout.removeAllListeners('data'); child.stderr.removeAllListeners('data');
        child.stdout.resume(); child.stderr.resume();
        child.removeAllListeners('exit');
        child.on('exit', (code, signal) => { if (!child.stopping) console.error(`${name} exited (${code ?? signal}) during the run`); });
        res(child);
      }
    };
    child.stdout.on('data', on);
    child.stderr.on('data', on);
    child.on('exit', (code) => { clearTimeout(timer); rej(new Error(`${name} exited ${code}:\n${out}`)); });
  });
}

// 127.x.y.z (never 127.0.0.1, which scripts/run uses) on which port was free a moment ago.
async function ownLoopbackHost(port) {
  const octet = () => 1 + Math.floor(Math.random() * 254);
  for (let i = 0; i < 20; i++) {
    const host = `127.${octet()}.${octet()}.${octet()}`;
    const free = await new Promise((res) => {
      const s = net.createServer().once('error', () => res(false)).listen(port, host, () => s.close(() => res(true)));
    });
    if (free) return host;
  }
  throw new Error(`port ${port} is taken on every loopback address tried`);
}

// A browser's cookies, by name, from the Set-Cookie headers it was sent (paths ignored).
function cookieJar() {
  const jar = new Map();
  return {
    take(res) {
      for (const line of res.headers.getSetCookie?.() ?? []) {
        const [pair] = line.split(';');
        const at = pair.indexOf('=');
        if (/Max-Age=0/i.test(line)) jar.delete(pair.slice(0, at)); else jar.set(pair.slice(0, at), pair.slice(at + 1));
      }
    },
    header: () => [...jar].map(([k, v]) => `${k}=${v}`).join('; '),
    get: (name) => jar.get(name),
  };
}

// Signs in at the portal on base through the demo provider's login and consent screens, as a
// browser would; the provider sends the browser back to port 8080 of the sign-in host, which
// is the portal on base here. Returns the portal's session cookie value.
async function signIn(base, callbackPrefix, cookieName) {
  const jar = cookieJar();
  const go = async (url, init = {}) => {
    const r = await fetch(url, { redirect: 'manual', ...init, headers: { ...(init.headers ?? {}), Cookie: jar.header() } });
    jar.take(r);
    return r;
  };
  let r = await go(`${base}/oidc`);
  let url = r.headers.get('location');
  for (let step = 0; step < 12 && url; step++) {
    if (url.startsWith(callbackPrefix)) {
      r = await go(`${base}/oidc-callback${url.slice(callbackPrefix.length)}`);
      await r.arrayBuffer();
      if (r.status !== 302 || !jar.get(cookieName)) throw new Error(`the callback answered ${r.status}`);
      return jar.get(cookieName);
    }
    r = await go(url);
    if (r.status >= 300 && r.status < 400) { url = new URL(r.headers.get('location'), url).href; continue; }
    const page = await r.text();
    const form = page.includes('name="prompt" value="login"') ? 'prompt=login&login=bench&password=anything'
      : page.includes('name="prompt" value="consent"') ? 'prompt=consent' : null;
    if (!form) throw new Error(`unexpected provider page at ${url}`);
    r = await go(url, { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body: form });
    await r.arrayBuffer();
    url = new URL(r.headers.get('location'), url).href;
  }
  throw new Error('the sign-in never came back to the portal');
}

function stop(child) {
  return new Promise((res) => {
    if (child.exitCode !== null || child.signalCode !== null) return res();
    child.stopping = true;
    child.once('exit', res);
    child.kill('SIGTERM');
    setTimeout(() => child.kill('SIGKILL'), 3000).unref();
  });
}

const rssKiB = (pid, field = 'VmRSS') => {
  const m = readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`${field}:\\s+(\\d+)`));
  return m ? Number(m[1]) : NaN;
};
// Resets VmHWM, so the next peak is that of what follows.
const resetPeak = (pid) => { try { writeFileSync(`/proc/${pid}/clear_refs`, '5'); } catch { /* not permitted: peak since start */ } };

// One wrk run, asynchronous so that samplers keep running: requests/s, latency percentiles, errors.
function wrk(url, { connections = params.connections, threads = params.threads, seconds = params.duration, headers = [] } = {}) {
  return new Promise((res, rej) => {
    const p = spawn('wrk', ['-t', String(threads), '-c', String(connections), '-d', `${seconds}s`, '--latency', '--timeout', '10s',
      ...headers.flatMap((h) => ['-H', h]), url]);
    let out = '';
    p.stdout.on('data', (d) => { out += d; });
    p.stderr.on('data', (d) => { out += d; });
    p.on('exit', (code) => {
      const rps = out.match(/Requests\/sec:\s+([\d.]+)/);
      if (code !== 0 || !rps) return rej(new Error(`wrk ${url} failed:\n${out}`));
      const unit = (v, u) => Number(v) * ({ us: 0.001, ms: 1, s: 1000 }[u] ?? 1);
      const pct = (q) => { const m = out.match(new RegExp(`\\s${q}%\\s+([\\d.]+)(us|ms|s)`)); return m ? unit(m[1], m[2]) : NaN; };
      const errs = out.match(/Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)/);
      const non2xx = out.match(/Non-2xx or 3xx responses: (\d+)/);
      res({
        rps: Number(rps[1]), p50: pct(50), p99: pct(99),
        errors: (errs ? errs.slice(1).reduce((a, b) => a + Number(b), 0) : 0) + (non2xx ? Number(non2xx[1]) : 0),
      });
    });
  });
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const med = (runs) => ({ rps: median(runs.map((r) => r.rps)), p50: median(runs.map((r) => r.p50)), p99: median(runs.map((r) => r.p99)), errors: runs.reduce((a, r) => a + r.errors, 0) });

// Runs a and b alternately after a warm-up of each and returns the medians; `during` wraps
// each run of a (samplers). b runs with optsB (by default a's).
async function pair(a, b, opts = {}, during = async (run) => run(), optsB = opts) {
  await wrk(a, { ...opts, seconds: params.warmup });
  if (b) await wrk(b, { ...optsB, seconds: params.warmup });
  const ra = [], rb = [];
  for (let i = 0; i < params.rounds; i++) {
    ra.push(await during(() => wrk(a, opts)));
    if (b) rb.push(await wrk(b, optsB));
  }
  return { ours: med(ra), anchor: b ? med(rb) : null };
}

// A save body of exactly `bytes` as the editor sends it: a graph of boxes with long labels,
// escaped once by the editor and once by the form.
function saveBody(bytes) {
  const twice = (t) => encodeURIComponent(encodeURIComponent(t));
  const cell = (i, label) => `<mxCell id="b${i}" value="${label}" style="data" rID="r${i}" rType="data" vertex="1" parent="1"/>`;
  const cells = [];
  let size = twice('<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/></root></mxGraphModel>').length + 4;
  for (let i = 0; size < bytes; i++) {
    const piece = twice(cell(i, '')).length;
    const label = 'a'.repeat(Math.max(0, Math.min(8000, bytes - size - piece)));
    if (size + piece > bytes) break;
    cells.push(cell(i, label));
    size += piece + label.length;
  }
  const xml = `<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>${cells.join('')}</root></mxGraphModel>`;
  const body = 'xml=' + twice(xml);
  return body + (body.length < bytes ? '&pad=' + 'p'.repeat(Math.max(0, bytes - body.length - 5)) : '');
}

async function get(url) {
  const r = await fetch(url);
  return { status: r.status, body: Buffer.from(await r.arrayBuffer()) };
}

// The bytes as sent, not decoded (fetch would unpack a gzip body), and the headers.
function getRaw(url, headers = {}) {
  return new Promise((res, rej) => {
    http.get(url, { headers }, (r) => {
      const parts = [];
      r.on('data', (d) => parts.push(d));
      r.on('end', () => res({ status: r.statusCode, headers: r.headers, body: Buffer.concat(parts) }));
    }).on('error', rej);
  });
}

async function expectOk(url) {
  const r = await get(url);
  if (r.status !== 200) throw new Error(`GET ${url} answered ${r.status}`);
  return r.body;
}

// Connections the process holds to a port, sampled: the most at one time and all seen.
function connectionSampler(pid, port) {
  const seen = new Set();
  let most = 0;
  const sample = () => {
    let lines;
    try {
      lines = execFileSync('ss', ['-Htnp', 'state', 'established', `( dport = :${port} )`], { encoding: 'utf8' }).split('\n');
    } catch { return; }
    const mine = lines.filter((l) => l.includes(`pid=${pid},`));
    for (const l of mine) seen.add(l.trim().split(/\s+/)[2]);
    most = Math.max(most, mine.length);
  };
  const during = async (run) => {
    const timer = setInterval(sample, 100);
    try { return await run(); } finally { clearInterval(timer); sample(); }
  };
  during.most = () => most;
  during.seen = () => seen.size;
  return during;
}

async function main() {
  const work = mkdtempSync(join(tmpdir(), 'zuscout-bench-'));
  chmodSync(work, 0o755);  // nginx's workers may run as another user
  // The portal's working directory: its own copy of static/ with a 4 KiB stylesheet.
  cpSync(join(root, 'static'), join(work, 'static'), { recursive: true, dereference: true });
  writeFileSync(join(work, 'static/bench.css'), '.b{color:#123456}\n'.repeat(4096 / 18 + 1).slice(0, 4096));
  symlinkSync(join(root, 'views'), join(work, 'views'));
  symlinkSync(join(build, 'locale'), join(work, 'locale'));  // the compiled translations
  mkdirSync(join(work, 'conf'));

  const catalogPort = await freePort();
  const portalPort = await freePort();
  const nginxPort = await freePort();
  writeFileSync(join(work, 'conf/app.conf'), `address = 127.0.0.1\nport = ${portalPort}\n`);

  const C = `http://127.0.0.1:${catalogPort}`;
  const P = `http://127.0.0.1:${portalPort}`;
  const N = `http://127.0.0.1:${nginxPort}`;
  const catalogArgs = (delay) => ['--address', '127.0.0.1', '--port', String(catalogPort), '--data', join(root, 'demo/catalog/data.json'),
    '--replicate', String(params.replicate), '--quiet', '--delay-ms', String(delay)];
  let catalog = await start('catalog', join(build, 'zu-catalog-demo'), catalogArgs(0), { ready: /listening on/ });
  const portal = await start('portal', join(build, 'zuscout'), [], { cwd: work, env: { 'ZUSCOUT__ZU-CATALOG': `127.0.0.1:${catalogPort}` }, ready: /http server Running on/ });
  await sleep(1000);
  const idleKiB = rssKiB(portal.pid);

  // nginx serves the same stylesheet and the bytes of the rendered home page, and Bootstrap's
  // stylesheet with, beside it, the gzip copy the portal sends (gzip_static).
  const home = await expectOk(`${P}/`);
  mkdirSync(join(work, 'nginx/html/static'), { recursive: true });
  writeFileSync(join(work, 'nginx/html/index.html'), home);
  cpSync(join(work, 'static/bench.css'), join(work, 'nginx/html/static/bench.css'));
  const gzipPath = '/static/vendor/bootstrap/bootstrap.min.css';
  const gzipHeader = { 'Accept-Encoding': 'gzip' };
  const packed = await getRaw(`${P}${gzipPath}`, gzipHeader);
  const gzipFile = readFileSync(join(work, gzipPath));
  if (packed.status !== 200 || packed.headers['content-encoding'] !== 'gzip' || !gunzipSync(packed.body).equals(gzipFile)) {
    throw new Error(`${P}${gzipPath} is not the file gzipped`);
  }
  mkdirSync(dirname(join(work, 'nginx/html', gzipPath)), { recursive: true });
  cpSync(join(work, gzipPath), join(work, 'nginx/html', gzipPath));
  writeFileSync(join(work, 'nginx/html', `${gzipPath}.gz`), packed.body);
  writeFileSync(join(work, 'nginx/nginx.conf'), `
worker_processes ${cores};
pid ${work}/nginx/nginx.pid;
error_log ${work}/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off; sendfile on; tcp_nopush on; keepalive_requests 1000000; gzip_static on; gzip_vary on;
  types { text/css css; text/html html; }
  upstream catalog { server 127.0.0.1:${catalogPort}; keepalive 64; }
  server {
    listen 127.0.0.1:${nginxPort}; root ${work}/nginx/html;
    location = / { default_type "text/html; charset=utf-8"; try_files /index.html =404; }
    # The catalog's answer passed through as it is: no parsing, no rendering.
    location /v1/ { proxy_pass http://catalog; proxy_http_version 1.1; proxy_set_header Connection ""; proxy_buffering on; }
  }
}`);
  const nginx = spawn('nginx', ['-p', join(work, 'nginx'), '-c', join(work, 'nginx/nginx.conf'), '-g', 'daemon off;'], { stdio: 'ignore' });
  children.push(nginx);
  await sleep(500);

  // Both sides of each pair answer 200 with the same bytes, and the word has its 50 hits.
  for (const [ours, anchor] of [[`${P}/static/bench.css`, `${N}/static/bench.css`], [`${P}/`, `${N}/`]]) {
    if (!(await expectOk(ours)).equals(await expectOk(anchor))) throw new Error(`${ours} and ${anchor} differ`);
  }
  const nginxPacked = await getRaw(`${N}${gzipPath}`, gzipHeader);
  if (nginxPacked.headers['content-encoding'] !== 'gzip' || !nginxPacked.body.equals(packed.body)) {
    throw new Error(`${N}${gzipPath} does not send the portal's gzip bytes`);
  }
  // The search page shows all 50 hits on one page.
  const searchPath = `/search?q=${params.searchWord}&per_page=50`;
  const byWord = `${C}/v1/search/byWord?word=${params.searchWord}`;
  const proxied = `${N}/v1/search/byWord?word=${params.searchWord}`;
  const answerBytes = await expectOk(byWord);
  if (!answerBytes.equals(await expectOk(proxied))) throw new Error(`${proxied} and ${byWord} differ`);
  const hitCount = (json) => Object.values(JSON.parse(json)).reduce((n, list) => n + list.length, 0);
  const shown = (html) => (html.toString().match(/class="result-link"/g) ?? []).length;
  const hits = hitCount(answerBytes);
  if (hits !== params.searchHits) throw new Error(`"${params.searchWord}" has ${hits} hits, not ${params.searchHits}`);
  if (shown(await expectOk(`${P}${searchPath}`)) !== params.searchHits) throw new Error(`${searchPath} does not show ${params.searchHits} hits`);
  const everything = hitCount(await expectOk(`${C}/v1/search/byWord?word=`));
  if (everything !== params.facetsHits) throw new Error(`the empty word has ${everything} hits, not ${params.facetsHits}`);
  if (shown(await expectOk(`${P}${params.facetsPath}`)) !== 20) throw new Error(`${params.facetsPath} does not show 20 hits`);

  const rows = [];
  const pairCells = (name, r, anchorName, target, factor) => ({
    cells: [name, r.ours.rps.toFixed(0), `${anchorName} ${r.anchor.rps.toFixed(0)}`, (r.ours.rps / r.anchor.rps).toFixed(2), r.ours.p50.toFixed(2), r.ours.p99.toFixed(2), target],
    met: r.ours.rps >= factor * r.anchor.rps && r.ours.errors === 0, errors: r.ours.errors + r.anchor.errors,
  });
  const pairRow = (...args) => rows.push(pairCells(...args));

  if (runs('static')) {
    const stat = await pair(`${P}/static/bench.css`, `${N}/static/bench.css`);
    pairRow('static', stat, 'nginx', '>= 0.9 x nginx', 0.9);
  }
  if (runs('gzip')) {
    const gz = await pair(`${P}${gzipPath}`, `${N}${gzipPath}`, { headers: ['Accept-Encoding: gzip'] });
    pairRow('static gzip', gz, 'nginx', '>= 0.9 x nginx', 0.9);
  }
  if (runs('page')) {
    const page = await pair(`${P}/`, `${N}/`);
    pairRow('page', page, 'nginx', '>= 0.8 x nginx', 0.8);
  }
  const sampler = connectionSampler(portal.pid, catalogPort);
  if (runs('search')) {
    const search = await pair(`${P}${searchPath}`, byWord, {}, sampler);
    pairRow('search', search, 'catalog', '>= 0.5 x catalog', 0.5);
  }
  if (runs('german')) {
    // The same search page in German, English turns and German turns alternating.
    const germanPath = `${searchPath}&lang=de`;
    const german = (await expectOk(`${P}${germanPath}`)).toString();
    if (!german.includes('<html lang="de"') || !german.includes(' Ressourcen für „')) throw new Error(`${germanPath} is not in German`);
    const translated = await pair(`${P}${germanPath}`, `${P}${searchPath}`);
    pairRow('search in German', translated, 'English', '>= 0.95 x English', 0.95);
  }
  if (runs('proxy')) {
    const proxy = await pair(`${P}${searchPath}`, proxied);
    pairRow('search vs proxy', proxy, 'nginx proxy', '>= 0.8 x nginx proxy', 0.8);
    // The same against a catalog without validators: every page then receives the whole answer
    // (which the portal compares with the one it kept), as nginx always does.
    await stop(catalog);
    catalog = await start('catalog without validators', join(build, 'zu-catalog-demo'), [...catalogArgs(0), '--no-validators'], { ready: /listening on/ });
    const plain = await pair(`${P}${searchPath}`, proxied);
    rows.push({
      cells: ['search vs proxy, catalog without validators', plain.ours.rps.toFixed(0), `nginx proxy ${plain.anchor.rps.toFixed(0)}`,
        (plain.ours.rps / plain.anchor.rps).toFixed(2), plain.ours.p50.toFixed(2), plain.ours.p99.toFixed(2), 'report only'],
      met: plain.ours.errors === 0, errors: plain.ours.errors + plain.anchor.errors,
    });
    await stop(catalog);
    catalog = await start('catalog', join(build, 'zu-catalog-demo'), catalogArgs(0), { ready: /listening on/ });
  }
  if (runs('facets')) {
    const facets = await pair(`${P}${params.facetsPath}`, `${P}${searchPath}`);
    pairRow('facets', facets, 'search', '>= 0.5 x search', 0.5);
  }
  if (runs('cluster')) {
    rows.push(...await clusterRows({ build, catalog: `127.0.0.1:${catalogPort}`, path: searchPath, measure: (url) => pair(url, null) }));
  }

  // The demo sign-in provider, started by the first scenario that signs in.
  let provider = null, signInEnv = null, callback = null;
  const signInProvider = async () => {
    if (provider) return;
    const signInHost = await ownLoopbackHost(5556);
    const secret = crypto.randomBytes(16).toString('hex');
    provider = await start('provider', 'node', [join(root, 'demo/oidc-provider/server.mjs'), '--port', '5556', '--issuer-host', signInHost,
      '--redirect-uri', `http://${signInHost}:8080/oidc-callback`], { env: { OIDC_CLIENT_SECRET: secret }, ready: /oidc provider listening/ });
    signInEnv = { 'ZUSCOUT__OIDC-ISSUER-HOST': signInHost, 'ZUSCOUT__OIDC-REDIRECT-HOST': signInHost, 'ZUSCOUT__OIDC-CLIENT-SECRET': secret };
    callback = `http://${signInHost}:8080/oidc-callback`;
  };

  if (runs('sessions')) {
    // The user page, signed in, on two portals that sign in through the demo provider: one
    // with sessions in memory, one with them in a Redis of the bench's own (its cookie has
    // another name, so that one Cookie header serves both).
    await signInProvider();
    const redisPort = await freePort();
    mkdirSync(join(work, 'redis'));
    const redis = await start('redis', 'redis-server', ['--port', String(redisPort), '--bind', '127.0.0.1', '--save', '', '--appendonly', 'no',
      '--dir', join(work, 'redis')], { ready: /Ready to accept connections/ });
    const redisWork = join(work, 'redis-portal');
    mkdirSync(join(redisWork, 'conf'), { recursive: true });
    symlinkSync(join(work, 'static'), join(redisWork, 'static'));
    symlinkSync(join(root, 'views'), join(redisWork, 'views'));
    const redisPortalPort = await freePort();
    writeFileSync(join(redisWork, 'conf/app.conf'),
      `address = 127.0.0.1\nport = ${redisPortalPort}\nsession_name = zuscoutredis\nsession_store = redis://127.0.0.1:${redisPort}\n`);
    const memoryWork = join(work, 'memory-portal');
    mkdirSync(join(memoryWork, 'conf'), { recursive: true });
    symlinkSync(join(work, 'static'), join(memoryWork, 'static'));
    symlinkSync(join(root, 'views'), join(memoryWork, 'views'));
    const memoryPortalPort = await freePort();
    writeFileSync(join(memoryWork, 'conf/app.conf'), `address = 127.0.0.1\nport = ${memoryPortalPort}\n`);
    const ready = /http server Running on/;
    const inMemory = await start('memory-session portal', join(build, 'zuscout'), [], { cwd: memoryWork, env: signInEnv, ready });
    const inRedis = await start('redis-session portal', join(build, 'zuscout'), [], { cwd: redisWork, env: signInEnv, ready });
    const M = `http://127.0.0.1:${memoryPortalPort}`, R = `http://127.0.0.1:${redisPortalPort}`;
    const cookie = `zuscoutsession=${await signIn(M, callback, 'zuscoutsession')}; zuscoutredis=${await signIn(R, callback, 'zuscoutredis')}`;
    for (const base of [M, R]) {
      const page = await fetch(`${base}/user`, { redirect: 'manual', headers: { Cookie: cookie } });
      if (page.status !== 200 || !(await page.text()).includes('bench@example.org')) throw new Error(`${base}/user is not signed in`);
    }
    const sessions = await pair(`${R}/user`, `${M}/user`, { headers: [`Cookie: ${cookie}`] });
    pairRow('signed-in page, Redis sessions', sessions, 'memory', '>= 0.8 x memory', 0.8);
    for (const child of [inMemory, inRedis, redis]) await stop(child);
  }
  if (runs('own-workspace') || runs('own-save')) {
    await signInProvider();
    rows.push(...await ownWorkRows({
      root, build, work, catalog: `127.0.0.1:${catalogPort}`, freePort, start, stop, signInEnv, params, pairRow: pairCells,
      signInPortal: async (base) => `zuscoutsession=${await signIn(base, callback, 'zuscoutsession')}`,
      pair: (a, b, optsA, optsB) => pair(a, b, optsA, undefined, optsB),
      workspace: runs('own-workspace'), saves: runs('own-save'),
    }));
  }
  if (provider) await stop(provider);

  let slow = null, peakKiB = NaN;
  if (runs('slow')) {
    // The same search against a catalog that waits before each answer, on the same port.
    await stop(catalog);
    catalog = await start('slow catalog', join(build, 'zu-catalog-demo'), catalogArgs(params.slowDelayMs), { ready: /listening on/ });
    await expectOk(`${P}${searchPath}`);
    resetPeak(portal.pid);
    slow = await pair(`${P}${searchPath}`, null, { connections: params.slowConnections });
    peakKiB = rssKiB(portal.pid, 'VmHWM');
  }
  await stop(catalog);
  nginx.kill('SIGTERM');
  let afterKiB = NaN;
  if (runs('memory')) {
    await sleep(params.settleMs);
    afterKiB = rssKiB(portal.pid);
  }
  let save = null;
  if (runs('save')) {
    // The portal's peak while it takes one save of the route's limit, over what it held before.
    const body = saveBody(params.saveBytes);
    await sleep(1000);
    const beforeKiB = rssKiB(portal.pid);
    resetPeak(portal.pid);
    const r = await fetch(`${P}/workflow/save`, { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body });
    await r.arrayBuffer();
    save = { status: r.status, bytes: body.length, beforeKiB, peakKiB: rssKiB(portal.pid, 'VmHWM') };
  }
  await stop(portal);

  if (save) {
    const mib = (k) => (k / 1024).toFixed(1);
    const growth = (save.peakKiB - save.beforeKiB) * 1024 / save.bytes;
    rows.push({
      cells: ['save', `status ${save.status}, ${mib(save.bytes / 1024)} MiB body: ${mib(save.beforeKiB)} -> peak ${mib(save.peakKiB)} MiB`, '', growth.toFixed(2), '', '', '200; peak growth <= 4 x body'],
      met: save.status === 200 && growth <= 4,
    });
  }
  if (slow) {
    const ceiling = params.slowConnections / (params.slowDelayMs / 1000);
    rows.push({
      cells: ['slow catalog', slow.ours.rps.toFixed(0), `ceiling ${ceiling}`, (slow.ours.rps / ceiling).toFixed(2), slow.ours.p50.toFixed(2), slow.ours.p99.toFixed(2), '>= 0.8 x ceiling, no errors'],
      met: slow.ours.rps >= 0.8 * ceiling && slow.ours.errors === 0, errors: slow.ours.errors,
    });
  }
  if (runs('connections')) {
    rows.push({
      cells: ['connections', `${sampler.most()} held, ${sampler.seen()} seen`, `concurrency ${params.connections}`, (sampler.seen() / params.connections).toFixed(2), '', '', '<= 2 x concurrency'],
      met: sampler.seen() <= 2 * params.connections,
    });
  }
  if (runs('memory')) {
    const mib = (k) => (k / 1024).toFixed(1);
    rows.push({
      cells: ['memory', `idle ${mib(idleKiB)} / peak ${mib(peakKiB)} / after ${mib(afterKiB)} MiB`, '', '', '', '', '<= 20 idle; <= 256 peak; after <= idle + 16'],
      met: idleKiB <= 20 * 1024 && peakKiB <= 256 * 1024 && afterKiB <= idleKiB + 16 * 1024,
    });
  }

  // In-process figures from Google Benchmark.
  const gbench = (exe) => JSON.parse(execFileSync(join(build, 'bench', exe), ['--benchmark_format=json', '--benchmark_min_time=0.5', '--benchmark_repetitions=3', '--benchmark_report_aggregates_only=true'],
    { encoding: 'utf8', maxBuffer: 1 << 24 })).benchmarks;
  const medianOf = (b, name) => b.find((x) => x.name === `${name}_median`).real_time;  // in ms
  if (runs('decode')) {
    const b = gbench('decode_bench');
    const decode = medianOf(b, 'BM_DecodeSearchResult'), plain = medianOf(b, 'BM_PlainParse');
    rows.push({ cells: ['decode', `${decode.toFixed(2)} ms`, `plain parse ${plain.toFixed(2)} ms`, (decode / plain).toFixed(2), '', '', '<= 3 x plain parse'], met: decode / plain <= 3 });
  }
  if (runs('render')) {
    // A search's first page: its answer prepared, then viewed and rendered.
    const render = gbench('render_bench');
    const perRecordNs = (medianOf(render, 'BM_RenderSearch/0') + medianOf(render, 'BM_PrepareSearchAnswer')) * 1e6 / 10000;
    rows.push({ cells: ['render', `${perRecordNs.toFixed(0)} ns/record`, '', '', '', '', '<= 1 us per record'], met: perRecordNs <= 1000 });
    // The same page in German and in French against the English one.
    const english = medianOf(render, 'BM_RenderSearch/0');
    for (const [arg, name] of [[1, 'render de'], [2, 'render fr']]) {
      const ours = medianOf(render, `BM_RenderSearch/${arg}`);
      rows.push({ cells: [name, `${(ours * 1000).toFixed(1)} us`, `English ${(english * 1000).toFixed(1)} us`, (ours / english).toFixed(2), '', '', '<= 1.05 x English'], met: ours <= 1.05 * english });
    }
  }
  rmSync(work, { recursive: true, force: true });

  console.log(`\nwrk: ${params.threads} threads, ${params.connections} connections, ${params.duration} s per run, ${params.rounds} alternating rounds after ${params.warmup} s warm-up, medians; ` +
    `slow catalog: ${params.slowConnections} connections, ${params.slowDelayMs} ms delay; search word "${params.searchWord}" (${params.searchHits} hits, per_page=50); facets ${params.facetsPath} over ${params.facetsHits} hits; memory "after" ${params.settleMs / 1000} s after the last load; ${cores} cores\n`);
  const header = ['scenario', 'ours', 'anchor', 'ratio', 'p50 ms', 'p99 ms', 'target', 'met'];
  const lines = rows.map((x) => [...x.cells, (x.met ? 'yes' : 'NO') + (x.errors ? ` (errors ${x.errors})` : '')]);
  const widths = header.map((h, i) => Math.max(h.length, ...lines.map((l) => String(l[i]).length)));
  const fmt = (l) => '| ' + l.map((c, i) => String(c).padEnd(widths[i])).join(' | ') + ' |';
  console.log(fmt(header));
  console.log('|' + widths.map((w) => '-'.repeat(w + 2)).join('|') + '|');
  for (const l of lines) console.log(fmt(l));
}

main().catch((e) => { console.error(e); process.exit(1); });
