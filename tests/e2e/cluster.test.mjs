// Three portals behind nginx (round robin), with Redis sessions, one PostgreSQL database of
// users' own work, one pending sign-in key and one graph file: a browser signs in with the
// pending state kept on one instance and the callback answered by another, and stays signed in
// on all three; a workflow saved through one is listed by the others; saves through every
// instance at once leave one whole graph; a rolling restart and a killed instance cost no
// request; a rolling restart under signed-in saves loses none that was answered.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { startCluster } from '../lib/cluster.mjs';
import { ownLoopbackAddress, PORTAL_PORT, PROVIDER_PORT } from '../lib/loopback.mjs';
import { repoRoot } from '../lib/portal_workdir.mjs';
import { startProcess, stopProcess } from '../lib/processes.mjs';
import { launchBrowser, signInWithDemoProvider } from './lib/stack.mjs';

const buildDir = process.env.ZUSCOUT_BUILD_DIR ?? join(repoRoot, 'build');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let address, catalog, provider, cluster, browser;

before(async () => {
  address = await ownLoopbackAddress([PORTAL_PORT, PROVIDER_PORT]);
  catalog = await startProcess('zu-catalog-demo', join(buildDir, 'zu-catalog-demo'),
    ['--address', address, '--port', '0', '--data', join(repoRoot, 'demo/catalog/data.json'), '--quiet'],
    { ready: /listening on http:\/\/([\d.]+:\d+)/ });
  const secret = randomBytes(18).toString('base64url');
  provider = await startProcess('oidc-provider', process.execPath,
    [join(repoRoot, 'demo/oidc-provider/server.mjs'), '--port', String(PROVIDER_PORT), '--issuer-host', address,
     '--redirect-uri', `http://${address}:${PORTAL_PORT}/oidc-callback`],
    { env: { OIDC_CLIENT_SECRET: secret }, ready: /oidc provider listening/ });
  // Every version kept, so that the restart test can find each save it was answered for.
  cluster = await startCluster({ address, buildDir, catalog: catalog.match[1], secret, instances: 3,
    env: { 'ZUSCOUT__WORKFLOW-VERSIONS-KEPT': '100000' } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await cluster?.stop();
  await stopProcess(provider);
  await stopProcess(catalog);
});

// The access log's requests of one method and path: [{ path, status, upstream }].
function proxied(method, path) {
  return cluster.accessLog().split('\n').flatMap((line) => {
    const m = line.match(/"(\S+) (\S+) HTTP\/[\d.]+" (\d+) .* upstream=(\S+)/);
    return m && m[1] === method && m[2] === path ? [{ path: m[2], status: Number(m[3]), upstream: m[4] }] : [];
  });
}
const instancePorts = () => new Set(cluster.instances.map((x) => `${address}:${x.port}`));

test('signed in across instances: the callback meets another instance than the start, 30 pages stay signed in', async () => {
  const context = await browser.newContext();
  await context.route((url) => url.hostname !== address, (route) => route.abort());
  const page = await context.newPage();
  await page.goto(`${cluster.url}/oidc?next=/user`);
  await page.waitForURL((url) => url.port === String(PROVIDER_PORT));
  await page.fill('input[name="login"]', 'alice');
  await page.fill('input[name="password"]', 'any password');
  await page.click('button[type="submit"]');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.waitForURL(`${cluster.url}/user`);

  const [start] = proxied('GET', '/oidc');
  const [callback] = proxied('GET', '/oidc-callback');
  assert.ok(start && callback, 'both steps went through nginx');
  assert.equal(callback.status, 302);
  assert.notEqual(callback.upstream, start.upstream, 'the callback was answered by another instance');

  const before = proxied('GET', '/user').length;
  for (let i = 0; i < 30; i++) {
    const answer = await page.goto(`${cluster.url}/user`);
    assert.equal(answer.status(), 200);
    assert.equal(new URL(page.url()).pathname, '/user', `load ${i + 1} is still signed in`);
    assert.equal((await page.locator('#login-address').textContent()).trim(), 'alice@example.org');
  }
  const loads = proxied('GET', '/user').slice(before);
  assert.equal(loads.length, 30);
  assert.deepEqual(new Set(loads.map((l) => l.upstream)), instancePorts(), 'the loads met all three instances');
  await context.close();
});

// A browser context of the cluster's address signed in as login, on the user page.
async function signedIn(login) {
  const context = await browser.newContext();
  await context.route((url) => url.hostname !== address, (route) => route.abort());
  const page = await context.newPage();
  await signInWithDemoProvider(page, { portalUrl: cluster.url, providerUrl: `http://${address}:${PROVIDER_PORT}/dex` },
    login, '/oidc?next=/user', '/user');
  return { context, page };
}

test('a workflow saved through one instance is listed by the others', async () => {
  const { context, page } = await signedIn('ada');

  const first = cluster.instances[0];
  // The editor's form, escaped once more as the editor does.
  const xml = encodeURIComponent(graph('shared', 2));
  const saved = await page.request.post(`http://${address}:${first.port}/workflow/save`,
    { form: { xml, name: 'Kept in one database' }, headers: { Origin: `http://${address}:${first.port}` } });
  assert.equal(saved.status(), 200, await saved.text());
  const { workflow } = await saved.json();
  // The session cookie goes to every port of the address: each instance answers for ada.
  for (const instance of cluster.instances) {
    const listed = await page.request.get(`http://${address}:${instance.port}/api/v1/workflows`);
    assert.equal(listed.status(), 200);
    const names = (await listed.json()).workflows.map((w) => [w.id, w.name, w.boxes]);
    assert.deepEqual(names, [[workflow, 'Kept in one database', 2]], `instance on ${instance.port}`);
  }
  await context.close();
});

// A request through nginx from the given local address: { status, body }.
function requestFrom(localAddress, path, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolvePromise, reject) => {
    const req = request(`${cluster.url}${path}`, { method, localAddress, headers, agent: false }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => resolvePromise({ status: res.statusCode, body }));
    });
    req.on('error', reject);
    req.setTimeout(10000, () => req.destroy(new Error(`${method} ${path} took over 10 s`)));
    req.end(body);
  });
}
const getFrom = (localAddress, path, headers = {}) => requestFrom(localAddress, path, { headers });

test('readiness and metrics answer this host only; the pages answer everyone', async () => {
  const elsewhere = address === '127.0.0.2' ? '127.0.0.3' : '127.0.0.2';  // another client
  const rows = [
    ['127.0.0.1', '/readyz', 200], ['127.0.0.1', '/metrics', 200], ['127.0.0.1', '/', 200],
    [elsewhere, '/readyz', 403], [elsewhere, '/metrics', 403], [elsewhere, '/', 200],
    [elsewhere, '/healthz', 200],
  ];
  for (const [from, path, status] of rows) {
    const answer = await getFrom(from, path);
    assert.equal(answer.status, status, `${path} from ${from}: ${answer.body.slice(0, 200)}`);
  }
});

test('the access log keeps no query of the request or of its referer', async () => {
  const since = cluster.accessLog().length;
  const answer = await getFrom('127.0.0.1', '/login?code=request-secret',
    { Referer: `${cluster.url}/oidc-callback?code=referer-secret&state=s` });
  assert.equal(answer.status, 200);
  let logged = '';
  for (let tries = 0; tries < 100 && !logged.includes('"GET /login '); tries++) {
    await sleep(20);
    logged = cluster.accessLog().slice(since);
  }
  assert.match(logged, new RegExp(`"GET /login HTTP/1.1" 200 \\d+ "${cluster.url}/oidc-callback" `));
  assert.doesNotMatch(logged, /secret/);
});

// A graph of `cells` boxes whose labels say which save it is.
function graph(save, cells) {
  const boxes = Array.from({ length: cells }, (_, i) =>
    `<mxCell id="b${i}" value="save ${save} box ${i} ${'x'.repeat(200)}" style="data" rID="r${i}" rType="data" vertex="1" parent="1"/>`);
  return `<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>${boxes.join('')}</root></mxGraphModel>`;
}

const post = (path, body) => fetch(`${cluster.url}${path}`, {
  method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body,
});

test('saves through every instance at once leave one whole graph in the shared file', async () => {
  const graphs = Array.from({ length: 12 }, (_, save) => graph(save, 400));
  const sent = new Set(graphs);
  let reads = 0, torn = 0, saving = true;
  const watcher = (async () => {
    while (saving) {
      let text = null;
      try { text = readFileSync(cluster.graphFile, 'utf8'); } catch { /* none yet */ }
      if (text !== null) { reads++; if (!sent.has(text)) torn++; }
      await sleep(1);
    }
  })();
  const before = proxied('POST', '/workflow/save').length;
  const answers = await Promise.all(graphs.map((g) =>
    post('/workflow/save', `xml=${encodeURIComponent(encodeURIComponent(g))}`).then(async (r) => { await r.arrayBuffer(); return r.status; })));
  saving = false;
  await watcher;

  assert.deepEqual(answers, graphs.map(() => 200));
  const saves = proxied('POST', '/workflow/save').slice(before);
  assert.deepEqual(new Set(saves.map((s) => s.upstream)), instancePorts(), 'every instance saved');
  assert.ok(sent.has(readFileSync(cluster.graphFile, 'utf8')), 'the file holds one whole save');
  assert.equal(torn, 0, `${torn} of ${reads} reads matched no save`);
  assert.deepEqual(readdirSync(join(cluster.dir, 'shared')).sort(), ['graph.xml', 'graph.xml.lock']);
});

// Page loads from `workers` loops at once, and with `saves` a workflow save every 250 ms (within
// nginx's rate for saves), until stop(): { requests, failures: [texts], stop }.
function steadyLoad({ workers = 4, saves = false } = {}) {
  const paths = ['/', '/search?q=ocean', '/workflow', '/static/css/site.css'];
  const tally = { requests: 0, failures: [] };
  let running = true;
  const attempt = async (what, send) => {
    try {
      const r = await send();
      await r.arrayBuffer();
      if (r.status !== 200) tally.failures.push(`${what}: ${r.status}`);
    } catch (e) {
      tally.failures.push(`${what}: ${e.cause?.code ?? e.message}`);
    }
    tally.requests++;
  };
  const loops = Array.from({ length: workers }, async (_, w) => {
    for (let i = w; running; i++) {
      const path = paths[i % paths.length];
      await attempt(`GET ${path}`, () => fetch(`${cluster.url}${path}`));
    }
  });
  if (saves) {
    loops.push((async () => {
      for (let i = 0; running; i++) {
        const body = `xml=${encodeURIComponent(encodeURIComponent(graph(`load ${i}`, 3)))}`;
        await attempt('POST /workflow/save', () => post('/workflow/save', body));
        await sleep(250);
      }
    })());
  }
  tally.stop = async () => { running = false; await Promise.all(loops); };
  return tally;
}

// Waits until nginx passes requests to instance i again: it takes an instance that failed back
// only after the upstream's fail_timeout. The access log from byte `since` on is searched.
async function untilServing(i, since) {
  const answeredBy = ` upstream=${address}:${cluster.instances[i].port} `;
  for (let tries = 0; tries < 200; tries++) {
    if (cluster.accessLog().slice(since).includes(answeredBy)) return;
    await sleep(50);
  }
  throw new Error(`nginx sent nothing to instance ${i} within 10 s of its restart`);
}

// Waits until the load has made `count` requests in all, for at most 30 s: a slow machine makes
// fewer per second, and what counts is how many met the cluster in the state under test.
async function untilRequests(load, count) {
  for (let tries = 0; load.requests < count; tries++) {
    if (tries >= 600) throw new Error(`only ${load.requests} of ${count} requests were made within 30 s`);
    await sleep(50);
  }
}

test('a rolling restart of all three under steady load fails no request', async () => {
  const load = steadyLoad({ saves: true });
  const exits = [];
  try {
    await sleep(300);
    for (let i = 0; i < cluster.instances.length; i++) {
      await cluster.stopInstance(i, 'SIGTERM');
      exits.push(cluster.instances[i].proc.exitInfo);
      const restartedAt = cluster.accessLog().length;
      await cluster.startInstance(i);
      await untilServing(i, restartedAt);
    }
    await untilRequests(load, 100);
  } finally {
    await load.stop();
  }
  assert.deepEqual(exits, [0, 0, 0], 'every instance shut down cleanly');
  assert.deepEqual(load.failures, [], `${load.failures.length} of ${load.requests} requests failed`);
});

test('a killed instance costs no failed GET', async () => {
  const load = steadyLoad();
  try {
    await sleep(300);
    await cluster.stopInstance(1, 'SIGKILL');
    await untilRequests(load, load.requests + 100);  // each meets the cluster with one dead
  } finally {
    await load.stop();
  }
  await cluster.startInstance(1);
  assert.deepEqual(load.failures, [], `${load.failures.length} of ${load.requests} requests failed`);
});

// The rows of a query of the cluster's database, each a list of its cells.
function query(sql) {
  const out = execFileSync('psql', [cluster.postgres.url, '-X', '-A', '-t', '-F', '\x1f', '-c', sql], { encoding: 'utf8', maxBuffer: 1 << 26 });
  return out.split('\n').filter((line) => line !== '').map((line) => line.split('\x1f'));
}

test('a rolling restart under signed-in saves loses no save that was answered', async () => {
  const { context } = await signedIn('grace');
  const cookie = (await context.cookies(cluster.url)).map((c) => `${c.name}=${c.value}`).join('; ');
  await context.close();

  // Each saver keeps a workflow of its own and saves version after version over the last one
  // it knows, from a client address of its own (nginx limits the saves of each).
  const headers = { Cookie: cookie, 'Content-Type': 'application/x-www-form-urlencoded' };
  const savers = ['127.0.0.2', '127.0.0.3', '127.0.0.4'].map((from) => ({ from, workflow: null, version: 0, answered: [], failures: [] }));
  let running = true;
  const save = async (saver, i) => {
    const xml = graph(`${saver.from} ${i}`, 3);
    const fields = saver.workflow ? { workflow: saver.workflow, version: saver.version } : { name: `Saved by ${saver.from}` };
    const body = new URLSearchParams({ ...fields, xml: encodeURIComponent(xml) }).toString();
    try {
      const answer = await requestFrom(saver.from, '/workflow/save', { method: 'POST', headers, body });
      if (answer.status !== 200) throw new Error(`${answer.status} ${answer.body.slice(0, 200)}`);
      const { workflow, version } = JSON.parse(answer.body);
      Object.assign(saver, { workflow, version });
      saver.answered.push({ version, xml });
    } catch (e) {
      saver.failures.push(`save ${i}: ${e.message}`);
      // Committed or not, the workflow says which version is current now.
      if (saver.workflow) {
        const current = await requestFrom(saver.from, `/api/v1/workflows/${saver.workflow}`, { headers: { Cookie: cookie } });
        if (current.status === 200) saver.version = JSON.parse(current.body).current_version;
      }
    }
  };
  const loops = savers.map(async (saver) => {
    for (let i = 0; running && i < 2000; i++) {
      await save(saver, i);
      await sleep(200);
    }
  });
  // Waits (at most 30 s) until every saver has made `more` saves since this was called.
  const untilSaves = async (more) => {
    const made = () => savers.map((x) => x.answered.length + x.failures.length);
    const start = made();
    for (let tries = 0; made().some((n, k) => n < start[k] + more); tries++) {
      if (tries >= 600) throw new Error(`the savers made ${made()} saves, not ${start.map((n) => n + more)} within 30 s`);
      await sleep(50);
    }
  };
  try {
    await untilSaves(3);
    for (let i = 0; i < cluster.instances.length; i++) {
      const stopped = cluster.stopInstance(i, 'SIGTERM');
      await untilSaves(1);  // saves meet the instance while it shuts down
      await stopped;
      const restartedAt = cluster.accessLog().length;
      await cluster.startInstance(i);
      await untilServing(i, restartedAt);
      await untilSaves(3);
    }
  } finally {
    running = false;
    await Promise.all(loops);
  }

  for (const saver of savers) {
    assert.ok(saver.answered.length >= 10, `${saver.from} was answered for ${saver.answered.length} saves only`);
    const kept = query(`SELECT number, boxes, bytes, graph FROM workflow_versions WHERE workflow_id = ${Number(saver.workflow)} ORDER BY number`);
    const [[current]] = query(`SELECT current_version FROM workflows WHERE id = ${Number(saver.workflow)}`);
    // Whole versions, numbered without a gap up to the current one.
    assert.deepEqual(kept.map(([number]) => Number(number)), Array.from({ length: Number(current) }, (_, n) => n + 1));
    for (const [number, boxes, bytes, xml] of kept) {
      assert.equal(Number(bytes), Buffer.byteLength(xml), `version ${number} is whole`);
      assert.equal(Number(boxes), 3, `version ${number} counts its boxes`);
      assert.match(xml, new RegExp(`^<mxGraphModel><root>.*save ${saver.from.replaceAll('.', '\\.')} \\d+ box 2 x+"[^>]*/></root></mxGraphModel>$`));
    }
    // Every answered save is there, under the number it was answered with, in the order sent.
    const byNumber = new Map(kept.map(([number, , , xml]) => [Number(number), xml]));
    for (const { version, xml } of saver.answered) assert.equal(byNumber.get(version), xml, `${saver.from}: version ${version}`);
    const numbers = saver.answered.map((a) => a.version);
    assert.deepEqual(numbers, [...numbers].sort((a, b) => a - b), 'answered in the order sent');
    assert.deepEqual(saver.failures, [], `${saver.from}: ${saver.failures.length} saves failed`);
  }
});
