// Load and fault test of the portal: mixed traffic over every route from a bounded number of
// workers while the catalog and the sign-in provider fail on a timeline. Loopback only; stops
// by itself and stops everything it started.
//   node tests/load/load_fault.mjs [--short | --duration SECONDS] [--workers N] [--build DIR]
import http from 'node:http';
import { randomBytes } from 'node:crypto';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { ownLoopbackAddress, PORTAL_PORT, PROVIDER_PORT } from '../lib/loopback.mjs';
import { makePortalWorkdir, repoRoot } from '../lib/portal_workdir.mjs';
import { freePort, residentKiB, startProcess, stopProcess } from '../lib/processes.mjs';
import { exercise, routes, send } from './lib/traffic.mjs';

const PROBE_LIMIT_MS = 2000;        // the portal must answer a probe within this
const REQUEST_LIMIT_MS = 15000;     // a request of the mixed traffic taking longer is a hang
const RECOVERY_LIMIT_MS = 1000;     // /search answers 200 within this after the catalog is back
const RSS_LIMIT_KIB = 300 * 1024;

function parseArgs(argv) {
  const o = { seconds: 60, workers: 8, build: process.env.ZUSCOUT_BUILD_DIR ?? join(repoRoot, 'build') };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    const count = (text, low, high) => {
      const n = Number(text);
      if (!Number.isInteger(n) || n < low || n > high) throw new Error(`${a} takes a whole number ${low}-${high}, not "${text}"`);
      return n;
    };
    if (a === '--short') o.seconds = 10;
    else if (a === '--duration') o.seconds = count(value(), 5, 3600);
    else if (a === '--workers') o.workers = count(value(), 1, 64);
    else if (a === '--build') o.build = resolve(value());
    else throw new Error(`unknown argument "${a}" (use --short, --duration S, --workers N, --build DIR)`);
  }
  return o;
}

// Log lines by their stamp and mark. A line written while another thread prints a large
// text can land inside that text, so marks are counted wherever they stand in a line.
const LEVEL_MARK = /\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d\.\d{3} \[([A-Z])\] /g;
// The catalog warnings' interval (the portal's default) and how a warning tells what it held back.
const WARNING_INTERVAL_S = 10;
const HELD_BACK = /\((\d+) more since the last warning\)/;

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  for (const exe of ['zuscout', 'zu-catalog-demo']) {
    if (!existsSync(join(opts.build, exe))) throw new Error(`${join(opts.build, exe)} is missing: build it first`);
  }
  // Portal, provider and catalog share a loopback address of this run's own.
  const address = await ownLoopbackAddress([PORTAL_PORT, PROVIDER_PORT]);
  const portal = { host: address, port: PORTAL_PORT };
  const catalogPort = await freePort(address);
  const workdir = makePortalWorkdir('zuscout-load-', address, PORTAL_PORT);
  const secret = randomBytes(18).toString('base64url');
  const catalogToken = `Bearer ${randomBytes(12).toString('hex')}`;
  const failures = [];
  let t0 = Date.now();
  const log = (text) => console.log(`${((Date.now() - t0) / 1000).toFixed(1).padStart(6)} s  ${text}`);
  const fail = (text) => { failures.push(text); if (failures.length <= 30) log(`FAIL ${text}`); };

  const services = { catalog: null, fake: null, provider: null, portal: null };
  let running = true;  // workers and watchers go on while set
  const levels = {};  // log level mark -> lines
  let warnings = 0;
  let heldBack = 0;  // failures the rate-limited warnings said they held back
  let marksInsideLines = 0;  // log lines that did not start a line of their own
  let firstInside = '';
  const stopAll = async () => {
    for (const key of ['portal', 'fake', 'catalog', 'provider']) await stopProcess(services[key]);
    rmSync(workdir, { recursive: true, force: true });
  };

  // Health windows: from a service's confirmed recovery to its next fault.
  const windows = { catalog: [], provider: [] };
  const openWindow = (svc) => windows[svc].push({ from: Date.now(), to: Infinity });
  const closeWindow = (svc) => { const w = windows[svc].at(-1); if (w && w.to === Infinity) w.to = Date.now(); };
  const healthyDuring = (svc, r) => windows[svc].some((w) => w.from <= r.started && r.ended <= w.to);

  const control = new http.Agent({ keepAlive: false });
  const recoveries = [];
  // Polls a route until it answers `status`; the time from `since` to that answer.
  const waitRecovered = async (what, path, status, since) => {
    while (Date.now() - since < 10000) {
      const r = await send(control, portal, { path }, PROBE_LIMIT_MS);
      if (r.status === status) {
        const ms = Date.now() - since;
        recoveries.push({ what, ms });
        log(`${what}: ${path} answered ${status} after ${ms} ms`);
        if (ms > RECOVERY_LIMIT_MS) fail(`${what}: ${path} took ${ms} ms to answer ${status} (limit ${RECOVERY_LIMIT_MS})`);
        return;
      }
      await sleep(25);
    }
    fail(`${what}: ${path} did not answer ${status} within 10 s`);
  };

  const upCatalog = async (extra = []) => {
    services.catalog = await startProcess('zu-catalog-demo', join(opts.build, 'zu-catalog-demo'),
      ['--address', address, '--port', String(catalogPort), '--data', join(repoRoot, 'demo/catalog/data.json'),
       '--workspace-file', join(workdir, 'demo-workspace.json'), '--token', catalogToken, '--quiet', ...extra],
      { cwd: workdir, ready: /listening on http:\/\// });
  };
  const downCatalog = async (signal) => { closeWindow('catalog'); await stopProcess(services.catalog, signal); };
  const upFake = async () => {
    services.fake = await startProcess('fake catalog', process.execPath,
      [join(repoRoot, 'tests/load/fake_catalog.mjs'), '--address', address, '--port', String(catalogPort)], { ready: /fake catalog listening/ });
  };
  const downFake = () => stopProcess(services.fake);
  const upProvider = async () => {
    services.provider = await startProcess('oidc-provider', process.execPath,
      [join(repoRoot, 'demo/oidc-provider/server.mjs'), '--port', String(PROVIDER_PORT), '--issuer-host', address,
       '--redirect-uri', `http://${address}:${PORTAL_PORT}/oidc-callback`],
      { env: { OIDC_CLIENT_SECRET: secret }, ready: /oidc provider listening/ });
  };
  const downProvider = async (signal) => { closeWindow('provider'); await stopProcess(services.provider, signal); };
  const catalogBack = async (extra = []) => {
    await upCatalog(extra);
    await waitRecovered(`catalog${extra.length ? ' ' + extra.join(' ') : ''}`, '/search?q=ocean', 200, Date.now());
    openWindow('catalog');
  };
  const providerBack = async () => {
    await upProvider();
    await waitRecovered('sign-in provider', '/oidc', 302, Date.now());
    openWindow('provider');
  };

  try {
    await upCatalog();
    await upProvider();
    services.portal = await startProcess('zuscout', join(opts.build, 'zuscout'), [], {
      cwd: workdir,
      env: { 'ZUSCOUT__ZU-CATALOG': `${address}:${catalogPort}`, 'ZUSCOUT__ZU-CATALOG-TOKEN': catalogToken,
             'ZUSCOUT__OIDC-CLIENT-SECRET': secret, 'ZUSCOUT__OIDC-ISSUER-HOST': address,
             'ZUSCOUT__OIDC-REDIRECT-HOST': address },
      ready: /http server Running on/,
      onLine: (line) => {
        if (line.includes(secret) || line.includes(catalogToken)) fail('the portal logged a secret');
        for (const m of line.matchAll(LEVEL_MARK)) {
          levels[m[1]] = (levels[m[1]] ?? 0) + 1;
          if (m[1] === 'W') warnings++;
          const held = line.match(HELD_BACK);
          if (held) heldBack += Number(held[1]);
          if (m.index > 0 && marksInsideLines++ === 0) firstInside = line.slice(Math.max(0, m.index - 40), m.index + 60);
        }
      },
    });
    const portalPid = services.portal.child.pid;
    t0 = Date.now();
    const stopAt = t0 + opts.seconds * 1000;
    openWindow('catalog');
    openWindow('provider');
    const warningsAtStart = warnings;
    const heldBackAtStart = heldBack;
    log(`portal pid ${portalPid} on ${address}:${PORTAL_PORT}, catalog port ${catalogPort}, ${opts.workers} workers, ${opts.seconds} s`);

    // Tallies of the mixed traffic.
    const byRoute = new Map();
    const byStatus = {};
    const tally = (name, key) => {
      const m = byRoute.get(name) ?? {};
      m[key] = (m[key] ?? 0) + 1;
      byRoute.set(name, m);
      byStatus[key] = (byStatus[key] ?? 0) + 1;
    };
    const written = new Set();  // every graph text that may be in graph.xml
    const slowest = new Map();  // route name -> longest answer in ms
    const record = (r) => {
      const key = r.error ? 'error' : String(r.status);
      tally(r.route.name, key);
      slowest.set(r.route.name, Math.max(slowest.get(r.route.name) ?? 0, r.ended - r.started));
      if (r.error) fail(`${r.route.name}: ${r.error}`);
      else if (!r.route.allowed.includes(r.status)) fail(`${r.route.name}: status ${r.status}, allowed ${r.route.allowed.join(' ')}`);
      if (r.problem) fail(`${r.route.name}: ${r.problem}`);
      const [svc, healthy] = r.route.needs ?? [];
      if (svc && !r.error && r.status !== healthy && healthyDuring(svc, r)) {
        fail(`${r.route.name}: status ${r.status} while the ${svc} was healthy`);
      }
    };

    const weighted = routes.flatMap((r) => (r.name === 'GET /search' ? [r, r, r, r] : [r]));
    const agent = new http.Agent({ keepAlive: true, maxSockets: opts.workers });
    const worker = async () => {
      while (running && Date.now() < stopAt) {
        const route = weighted[Math.floor(Math.random() * weighted.length)];
        record(await exercise(route, { agent, target: portal, timeoutMs: REQUEST_LIMIT_MS, onGraph: (x) => written.add(x) }));
      }
    };

    // Watchers: the probe, memory, graph.xml and the portal's life.
    const probe = { count: 0, maxMs: 0, over250: 0 };
    const rss = { min: Infinity, max: 0, samples: 0 };
    const graphReads = { count: 0, matched: 0, absent: 0 };
    const watch = async (everyMs, fn) => { while (running) { await fn(); await sleep(everyMs); } };
    const probeOnce = async () => {
      const started = Date.now();
      const r = await send(control, portal, { path: '/login' }, PROBE_LIMIT_MS);
      const ms = Date.now() - started;
      probe.count++;
      probe.maxMs = Math.max(probe.maxMs, ms);
      if (ms > 250) probe.over250++;
      if (r.status !== 200) fail(`probe GET /login: ${r.error ?? `status ${r.status}`} after ${ms} ms`);
    };
    const sampleMemory = async () => {
      const kib = await residentKiB(portalPid);
      if (kib === null) return;
      rss.samples++;
      rss.min = Math.min(rss.min, kib);
      rss.max = Math.max(rss.max, kib);
      if (kib > RSS_LIMIT_KIB) fail(`resident memory ${(kib / 1024).toFixed(0)} MiB above ${RSS_LIMIT_KIB / 1024} MiB`);
    };
    const graphFile = join(workdir, 'graph.xml');
    const readGraph = async () => {
      let text;
      try { text = readFileSync(graphFile, 'latin1'); } catch { graphReads.absent++; return; }
      graphReads.count++;
      if (written.has(Buffer.from(text, 'latin1').toString('utf8'))) graphReads.matched++;
      else fail(`graph.xml holds ${text.length} bytes that match no save sent: ${JSON.stringify(text.slice(0, 60))}...`);
    };
    services.portal.child.on('exit', (code, signal) => { if (running) fail(`portal exited (${code ?? signal}) during the run`); });

    const at = (fraction) => t0 + fraction * opts.seconds * 1000;
    const timeline = [
      [0.08, 'catalog stops', () => downCatalog('SIGTERM')],
      [0.16, 'catalog returns', () => catalogBack()],
      [0.22, 'sign-in provider stops', () => downProvider('SIGTERM')],
      [0.26, 'catalog is killed', () => downCatalog('SIGKILL')],
      [0.32, 'catalog returns with --delay-ms 250', () => catalogBack(['--delay-ms', '250'])],
      [0.38, 'sign-in provider returns', () => providerBack()],
      [0.46, 'fake catalog (garbage, truncated bodies) replaces the catalog', async () => { await downCatalog('SIGTERM'); await upFake(); }],
      [0.60, 'catalog returns', async () => { await downFake(); await catalogBack(); }],
      [0.68, 'sign-in provider is killed', () => downProvider('SIGKILL')],
      [0.74, 'sign-in provider returns', () => providerBack()],
      [0.80, 'catalog is killed, fake catalog replaces it', async () => { await downCatalog('SIGKILL'); await upFake(); }],
      [0.90, 'catalog returns', async () => { await downFake(); await catalogBack(); }],
    ];
    const controller = async () => {
      for (const [fraction, what, act] of timeline) {
        await sleep(Math.max(0, at(fraction) - Date.now()));
        log(what);
        await act();
      }
    };

    const workers = Array.from({ length: opts.workers }, worker);
    const watchers = [watch(250, probeOnce), watch(500, sampleMemory), watch(20, readGraph)];
    await controller();
    await Promise.all(workers);
    running = false;
    await Promise.all(watchers);
    const mixedWarnings = warnings - warningsAtStart;
    log('mixed traffic over; checking warnings one by one');

    // Catalog warnings are rate-limited: the first at once, then one per interval naming how
    // many were held back. Over the mixed traffic: some warning when calls failed, no more lines
    // than the intervals allow, and no more failures told of than there were (a workspace page
    // may carry failed group calls).
    const n = (name, status) => byRoute.get(name)?.[status] ?? 0;
    const failedCalls = n('GET /search', '502') + n('GET /workspace', '502') + n('POST /details', '502');
    const warningBound = failedCalls + 4 * n('GET /workspace', '200');
    const lineBound = Math.ceil(opts.seconds / WARNING_INTERVAL_S) + 2;
    const toldOf = mixedWarnings + heldBack - heldBackAtStart;
    if ((failedCalls > 0 && mixedWarnings === 0) || mixedWarnings > lineBound || toldOf > warningBound) {
      fail(`mixed traffic: ${mixedWarnings} warnings (at most ${lineBound}) telling of ${toldOf} failures for ${failedCalls} failed calls (allowed up to ${warningBound})`);
    }
    const quiet = [];
    const quietPhase = async (label, paths, expect) => {
      await sleep(300);
      const before = warnings;
      let unavailable = 0;
      for (const path of paths) {
        const r = await send(control, portal, { path }, REQUEST_LIMIT_MS);
        if (r.status === 502) unavailable++;
        else if (!expect.includes(r.status)) fail(`${label}: GET ${path} gave ${r.error ?? r.status}`);
      }
      await sleep(300);  // the log lines travel through a pipe
      const seen = warnings - before;
      quiet.push({ label, requests: paths.length, unavailable, warnings: seen });
      // A phase lasts well under an interval: one boundary at most.
      if (seen > 2) fail(`${label}: ${seen} warnings for ${unavailable} answers of 502, rate-limited to one per ${WARNING_INTERVAL_S} s`);
    };
    const searches = (k) => Array.from({ length: k }, (_, i) => `/search?q=w${i}`);
    await downCatalog('SIGTERM');
    await quietPhase('catalog down', [...searches(20), ...Array(10).fill('/workspace')], [502]);
    await upFake();
    await quietPhase('fake catalog', searches(24), [200, 502]);
    await downFake();
    await catalogBack();
    await quietPhase('catalog back', searches(5), [200]);

    // The summary.
    console.log('\n== requests by route and status');
    for (const [name, counts] of [...byRoute].sort()) {
      const statuses = Object.entries(counts).map(([k, v]) => `${k}:${v}`).join('  ');
      console.log(`  ${name.padEnd(34)} ${statuses.padEnd(30)} slowest ${slowest.get(name)} ms`);
    }
    const total = Object.values(byStatus).reduce((a, b) => a + b, 0);
    console.log(`== all ${total} requests (${(total / opts.seconds).toFixed(0)}/s): ${Object.entries(byStatus).sort().map(([k, v]) => `${k}:${v}`).join('  ')}`);
    const faults = timeline.filter(([, what]) => !what.includes('returns')).length;
    console.log(`== faults survived: ${faults} (${timeline.map(([, w]) => w).filter((w) => !w.includes('returns')).join('; ')})`);
    console.log(`== recovery: ${recoveries.map((r) => `${r.what} ${r.ms} ms`).join('; ')}`);
    console.log(`== probe: ${probe.count} probes, ${probe.over250} slower than 250 ms, slowest ${probe.maxMs} ms (limit ${PROBE_LIMIT_MS})`);
    console.log(`== resident memory: ${(rss.min / 1024).toFixed(1)}-${(rss.max / 1024).toFixed(1)} MiB over ${rss.samples} samples (limit ${RSS_LIMIT_KIB / 1024} MiB)`);
    console.log(`== graph.xml: ${graphReads.count} reads, ${graphReads.matched} matched a save, ${graphReads.absent} before the first save; ${written.size} distinct graphs sent`);
    console.log(`== warnings: ${mixedWarnings} under traffic for ${failedCalls} failed calls (bound ${warningBound}); quiet: ${quiet.map((q) => `${q.label} ${q.warnings}/${q.unavailable}`).join(', ')}`);
    console.log(`== portal log lines by level: ${Object.entries(levels).map(([k, v]) => `[${k}]:${v}`).join(' ')}; ${marksInsideLines} written into the middle of another line${firstInside ? `, e.g. ${JSON.stringify(firstInside)}` : ''}`);
    if (services.portal.exited) fail(`portal exited (${services.portal.exitInfo})`);
  } catch (e) {
    fail(e.stack ?? String(e));
  } finally {
    running = false;
    await stopAll();
  }
  console.log(failures.length ? `\nload test FAILED: ${failures.length} failures` : '\nload test passed');
  console.log(`${failures.length ? 0 : 1} passed, ${failures.length ? 1 : 0} failed`);
  process.exitCode = failures.length ? 1 : 0;
}

main().catch((e) => { console.error(`load_fault: ${e.message}`); process.exitCode = 2; });
