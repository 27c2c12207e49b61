// Work of one's own: the signed-in workspace page of 20 items against the visitor's (the
// catalog's shared workspace, holding the same 20), and saves of one's own workflows into
// SQLite and into PostgreSQL against a visitor's save into the shared graph file.
import { existsSync, mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startPostgres } from '../tests/lib/postgres.mjs';
import { saveLoad } from './save_load.mjs';

const ITEMS_PER_KIND = 5;  // of each of the four kinds: 20 items
const SAVE_CONNECTIONS = 16;

// A portal's working directory beside the bench's, with its own port.
function portalWorkdir(work, name, port) {
  const dir = join(work, name);
  mkdirSync(join(dir, 'conf'), { recursive: true });
  symlinkSync(join(work, 'static'), join(dir, 'static'));
  symlinkSync(join(work, 'views'), join(dir, 'views'));
  symlinkSync(join(work, 'locale'), join(dir, 'locale'));
  writeFileSync(join(dir, 'conf/app.conf'), `address = 127.0.0.1\nport = ${port}\n`);
  return dir;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const medians = (runs) => ({
  rps: median(runs.map((r) => r.rps)), p50: median(runs.map((r) => r.p50)), p99: median(runs.map((r) => r.p99)),
  errors: runs.reduce((n, r) => n + r.errors, 0),
});

// h: the runner's helpers { root, build, work, catalog (host:port), freePort, start, stop,
// signInPortal(base) -> cookie header, signInEnv, pair(a, b, optsA, optsB), params, workspace, saves }.
export async function ownWorkRows(h) {
  const rows = [];
  const postgres = await startPostgres({ address: '127.0.0.1', durable: true });
  const portals = [];
  try {
    const ready = /http server Running on/;
    const portal = async (name, database) => {
      const port = await h.freePort();
      const cwd = portalWorkdir(h.work, name, port);
      const env = { ...h.signInEnv, 'ZUSCOUT__ZU-CATALOG': h.catalog, ZUSCOUT__DATABASE: database };
      portals.push(await h.start(`${name} portal`, join(h.build, 'zuscout'), [], { cwd, env, ready }));
      const base = `http://127.0.0.1:${port}`;
      return { base, cookie: await h.signInPortal(base) };
    };
    const lite = await portal('sqlite', 'sqlite:own.db');
    const pg = await portal('postgresql', postgres.url);

    if (h.workspace) {
      // The signed-in adds reach the catalog's shared workspace too: both pages list the same.
      const all = JSON.parse(await (await fetch(`http://${h.catalog}/v1/search/byWord?word=`)).text());
      for (const [kind, records] of Object.entries(all)) {
        for (const r of records.slice(0, ITEMS_PER_KIND)) {
          const added = await fetch(`${lite.base}/details/${kind}/${r.ID}`,
            { method: 'POST', redirect: 'manual', headers: { Cookie: lite.cookie, Origin: lite.base } });
          if (added.status !== 303 && added.status !== 302) throw new Error(`adding ${kind} ${r.ID} answered ${added.status}`);
        }
      }
      const entries = async (headers) => {
        const page = await fetch(`${lite.base}/workspace`, { headers });
        return (await page.text()).match(/workspace-entry/g)?.length ?? 0;
      };
      const own = await entries({ Cookie: lite.cookie }), shared = await entries({});
      if (own !== 4 * ITEMS_PER_KIND || shared !== 4 * ITEMS_PER_KIND) {
        throw new Error(`the workspace pages list ${own} (signed in) and ${shared} (visitor) items, not ${4 * ITEMS_PER_KIND}`);
      }
      const signedIn = { headers: [`Cookie: ${lite.cookie}`] };
      // For profiling: the portal stays up, its address, cookie and process in the file, until
      // the file is removed.
      if (process.env.BENCH_HOLD) {
        writeFileSync(process.env.BENCH_HOLD, JSON.stringify({ base: lite.base, cookie: lite.cookie, pid: portals[0].pid, catalog: h.catalog }));
        while (existsSync(process.env.BENCH_HOLD)) await new Promise((r) => setTimeout(r, 500));
      }
      const r = await h.pair(`${lite.base}/workspace`, `${lite.base}/workspace`, signedIn, {});
      rows.push(h.pairRow('workspace page, signed in (20 items)', r, 'visitor', '>= 0.8 x visitor', 0.8));
      // What being signed in costs a page that reads no store: the session (in memory here).
      const frame = await h.pair(`${lite.base}/workflow`, `${lite.base}/workflow`, signedIn, {});
      rows.push({ ...h.pairRow('editor page, signed in', frame, 'visitor', 'report', 0), met: frame.ours.errors === 0 });
    }

    if (h.saves) {
      const { params } = h;
      const load = (on, own) => (seconds) => saveLoad(on.base, { connections: SAVE_CONNECTIONS, seconds, own, cookie: own ? on.cookie : '' });
      const sides = { visitor: load(lite, false), sqlite: load(lite, true), postgresql: load(pg, true) };
      const runs = { visitor: [], sqlite: [], postgresql: [] };
      for (const run of Object.values(sides)) await run(params.warmup);
      for (let round = 0; round < params.rounds; round++) {
        for (const [name, run] of Object.entries(sides)) runs[name].push(await run(params.duration));
      }
      const anchor = medians(runs.visitor);
      for (const [name, label] of [['sqlite', 'SQLite'], ['postgresql', 'PostgreSQL']]) {
        rows.push(h.pairRow(`workflow saves, signed in, ${label}`, { ours: medians(runs[name]), anchor },
          'visitor file', '>= 0.5 x visitor file', 0.5));
      }
      rows.push({
        cells: ['workflow saves, visitor (shared file)', anchor.rps.toFixed(0), '', '', anchor.p50.toFixed(2), anchor.p99.toFixed(2), 'anchor'],
        met: anchor.errors === 0, errors: anchor.errors,
      });
    }
  } finally {
    for (const p of portals) await h.stop(p);
    await postgres.remove();
  }
  return rows;
}
