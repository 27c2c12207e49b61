// Three portals behind nginx (deploy/nginx.conf) while a shared dependency fails: an
// instance's honest 503 or 504 about Redis or the catalog is an answer, not the instance
// failing, so nginx keeps every instance and only the pages that need the failed dependency
// fail. And thousands of clients at once through nginx, without an error.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { join } from 'node:path';
import { startCluster } from '../lib/cluster.mjs';
import { ownLoopbackAddress, PORTAL_PORT } from '../lib/loopback.mjs';
import { repoRoot } from '../lib/portal_workdir.mjs';
import { startProcess, stopProcess } from '../lib/processes.mjs';

const buildDir = process.env.ZUSCOUT_BUILD_DIR ?? join(repoRoot, 'build');
const catalogTimeout = 2;  // seconds: zu-catalog-timeout of the instances
let address, catalog, cluster;

before(async () => {
  address = await ownLoopbackAddress([PORTAL_PORT]);
  catalog = await startProcess('zu-catalog-demo', join(buildDir, 'zu-catalog-demo'),
    ['--address', address, '--port', '0', '--data', join(repoRoot, 'demo/catalog/data.json'), '--quiet'],
    { ready: /listening on http:\/\/([\d.]+:\d+)/ });
  cluster = await startCluster({ address, buildDir, catalog: catalog.match[1], instances: 3,
    env: { 'ZUSCOUT__ZU-CATALOG-TIMEOUT': String(catalogTimeout) } });
});

after(async () => {
  if (catalog && !catalog.exited) catalog.child.kill('SIGCONT');
  await cluster?.stop();
  await stopProcess(catalog);
});

// One request on a connection of its own: { status, headers, ms }.
function request(path, { method = 'GET', headers = {}, body } = {}) {
  const started = Date.now();
  return new Promise((resolvePromise, reject) => {
    const req = http.request(`${cluster.url}${path}`, { method, headers, agent: false }, (res) => {
      res.resume();
      res.on('end', () => resolvePromise({ status: res.statusCode, headers: res.headers, ms: Date.now() - started }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

// Each path asked `rounds` times (every instance gets some): path -> the statuses seen.
async function statuses(paths, { rounds = 6, headers = {} } = {}) {
  const seen = {};
  for (let i = 0; i < rounds; i++)
    for (const path of paths) (seen[path] ??= new Set()).add((await request(path, { headers })).status);
  return Object.fromEntries(Object.entries(seen).map(([path, set]) => [path, [...set].sort()]));
}

const plainPages = ['/', '/login', '/static/css/site.css', '/favicon.ico'];

test('a catalog that hangs: search answers 504 within its timeout, the other pages 200', async () => {
  assert.deepEqual((await statuses(['/search?q=argo'], { rounds: 2 }))['/search?q=argo'], [200]);
  catalog.child.kill('SIGSTOP');  // connections are taken by the kernel, never answered
  try {
    for (let i = 0; i < 3; i++) {
      const search = await request(`/search?q=hung${i}`);
      assert.equal(search.status, 504, 'the catalog failure page, at once');
      assert.ok(search.ms < (catalogTimeout + 1.5) * 1000, `answered after ${search.ms} ms`);
    }
    const seen = await statuses(plainPages);
    for (const path of plainPages) assert.deepEqual(seen[path], [200], path);
  } finally {
    catalog.child.kill('SIGCONT');
  }
  assert.deepEqual((await statuses(['/search?q=back'], { rounds: 3 }))['/search?q=back'], [200]);
});

test('Redis stopped: only the pages that need the session fail; nginx keeps every instance', async () => {
  // Adding a record to the workspace leaves a notice in a new session.
  const added = await request('/details/data/data-argo-floats', {
    method: 'POST',
    headers: { Origin: cluster.url, 'Content-Type': 'application/x-www-form-urlencoded' },
    body: 'return_to=%2Fsearch&name=Argo',
  });
  assert.equal(added.status, 303);
  const cookie = added.headers['set-cookie'].find((c) => c.startsWith('zuscoutsession=')).split(';')[0];
  assert.deepEqual((await statuses(['/user'], { rounds: 2, headers: { Cookie: cookie } }))['/user'], [302]);

  await cluster.stopRedis();
  const signedOut = await statuses([...plainPages, '/search?q=argo', '/user']);
  for (const path of [...plainPages, '/search?q=argo']) assert.deepEqual(signedOut[path], [200], path);
  assert.deepEqual(signedOut['/user'], [302], 'no cookie: sent to the login page');
  const withSession = await statuses([...plainPages, '/search?q=argo', '/user'], { headers: { Cookie: cookie } });
  for (const path of [...plainPages, '/search?q=argo']) assert.deepEqual(withSession[path], [200], path);
  assert.deepEqual(withSession['/user'], [503], 'the page that reads the session says it cannot');
  // Every instance went on answering: none was passed over as failed. (nginx serves the
  // static files itself: upstream=-.)
  const answeredBy = new Set(cluster.accessLog().split('\n').slice(-60)
    .flatMap((l) => l.match(/upstream=(\S+)/)?.[1] ?? []).filter((u) => u !== '-'));
  assert.equal(answeredBy.size, 3, [...answeredBy].join(' '));
});

test('3,000 clients at once through nginx: every request answered 200', async () => {
  const agent = new http.Agent({ keepAlive: true, maxSockets: Infinity });
  const one = (path) => new Promise((resolvePromise) => {
    const req = http.get(`${cluster.url}${path}`, { agent }, (res) => {
      res.resume();
      res.on('end', () => resolvePromise(res.statusCode));
    });
    req.on('error', (e) => resolvePromise(e.code ?? e.message));
  });
  const clients = Array.from({ length: 3000 }, async (_, i) => [await one('/'), await one(i % 2 ? '/login' : '/static/css/site.css')]);
  const outcomes = (await Promise.all(clients)).flat();
  agent.destroy();
  const failed = outcomes.filter((o) => o !== 200);
  assert.equal(failed.length, 0, `${failed.length} failed: ${[...new Set(failed)].join(', ')}`);
});
