// The compose cluster (Redis, PostgreSQL, the demo catalog, three portals, nginx) from
// deploy/compose.yaml, on a loopback address of the test's own: a browser signs in across the
// instances, a workflow saved through one instance is listed through another, a rolling restart
// of the portals costs no request, and the home page stays up while Redis or PostgreSQL is
// stopped and while the catalog hangs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { ownLoopbackAddress, PORTAL_PORT, PROVIDER_PORT } from '../lib/loopback.mjs';
import { repoRoot } from '../lib/portal_workdir.mjs';
import { startProcess, stopProcess } from '../lib/processes.mjs';
import { launchBrowser } from '../e2e/lib/stack.mjs';
import { startDockerEngine } from './docker_engine.mjs';
import { waitForOk } from './wait_for_ok.mjs';

const run = promisify(execFile);
const buildDir = process.env.ZUSCOUT_BUILD_DIR ?? join(repoRoot, 'build');
const composeFile = join(repoRoot, 'deploy/compose.yaml');
const PORTALS = ['portal-1', 'portal-2', 'portal-3'];
const READY_ATTEMPTS = 120;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let engine, address, confDir, provider, browser, composeEnv, project;

const compose = (...args) =>
  run('docker-compose', ['-p', project, '-f', composeFile, ...args], { env: composeEnv, maxBuffer: 64 << 20 });

before(async () => {
  engine = await startDockerEngine(join(buildDir, 'container-engine'));
  await run(join(repoRoot, 'scripts/container-base'), [], { env: engine.env });
  address = await ownLoopbackAddress([PORTAL_PORT, PROVIDER_PORT, 8081, 8082, 8083, 6379, 5432, 49618]);
  project = `zuscout${randomBytes(4).toString('hex')}`;
  // The instances' files as committed, on this test's address.
  confDir = mkdtempSync(join(tmpdir(), 'zuscout-compose-'));
  for (const name of PORTALS) {
    const committed = readFileSync(join(repoRoot, `deploy/compose/conf/${name}.conf`), 'utf8');
    writeFileSync(join(confDir, `${name}.conf`), committed.replaceAll('127.0.0.1', address));
  }
  const secret = randomBytes(18).toString('base64url');
  composeEnv = {
    ...engine.env,
    ZUSCOUT_ADDRESS: address,
    ZUSCOUT_CONF: confDir,
    ZUSCOUT_OIDC_CLIENT_SECRET: secret,
    ZUSCOUT_OIDC_PENDING_KEY: randomBytes(32).toString('base64url'),
    ZUSCOUT_REDIS_PASSWORD: randomBytes(24).toString('base64url'),
    // A quote and a percent sign, which the database's first start must take as they are.
    ZUSCOUT_DATABASE_PASSWORD: `it's-100%-${randomBytes(18).toString('base64url')}`,
    JOBS: process.env.JOBS ?? '',
  };
  provider = await startProcess('oidc-provider', process.execPath,
    [join(repoRoot, 'demo/oidc-provider/server.mjs'), '--port', String(PROVIDER_PORT), '--issuer-host', address,
     '--redirect-uri', `http://${address}:${PORTAL_PORT}/oidc-callback`],
    { env: { OIDC_CLIENT_SECRET: secret }, ready: /oidc provider listening/ });
  await compose('up', '-d', '--build');
  for (const port of [8081, 8082, 8083]) await waitForOk(`http://${address}:${port}/readyz`);
  await waitForOk(`http://${address}:${PORTAL_PORT}/`);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  if (engine) {
    await compose('down', '-v', '--timeout', '10').catch(() => {});
    await engine.stop();
  }
  await stopProcess(provider);
  if (confDir) rmSync(confDir, { recursive: true, force: true });
});

const instanceUrl = (i) => `http://${address}:${8081 + i}`;

// A browser context signed in as `login` through nginx, on the user page.
async function signedIn(login) {
  const base = `http://${address}:${PORTAL_PORT}`;
  const context = await browser.newContext();
  await context.route((url) => url.hostname !== address, (route) => route.abort());
  const page = await context.newPage();
  await page.goto(`${base}/oidc?next=/user`);
  await page.waitForURL((url) => url.port === String(PROVIDER_PORT));
  await page.fill('input[name="login"]', login);
  await page.fill('input[name="password"]', 'any password');
  await page.click('button[type="submit"]');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.waitForURL(`${base}/user`);
  return { context, page };
}

// The session cookie of a signed-in context, for requests made without the browser. Cookies
// belong to the host, so they reach every instance's port.
async function cookieHeader(context) {
  return (await context.cookies()).map((c) => `${c.name}=${c.value}`).join('; ');
}

test('a browser signs in through nginx and stays signed in on every instance', async () => {
  const base = `http://${address}:${PORTAL_PORT}`;
  const { context, page } = await signedIn('alice');
  // Round robin: nine loads meet each instance three times.
  for (let i = 0; i < 9; i++) {
    assert.equal((await page.goto(`${base}/user`)).status(), 200);
    assert.equal(new URL(page.url()).pathname, '/user', `load ${i + 1} is still signed in`);
    assert.equal((await page.locator('#login-address').textContent()).trim(), 'alice@example.org');
  }
  await context.close();
});

test('a workflow saved through one instance is listed through every other', async () => {
  const { context, page } = await signedIn('carol');
  const name = `Shared study ${randomBytes(3).toString('hex')}`;
  const xml = '<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/></root></mxGraphModel>';
  const saved = await page.request.post(`${instanceUrl(0)}/workflow/save`, {
    form: { xml: encodeURIComponent(xml), name },
    headers: { Origin: instanceUrl(0) },
  });
  assert.equal(saved.status(), 200, await saved.text());
  const { workflow, version } = await saved.json();
  assert.equal(version, 1);
  for (const i of [1, 2]) {
    const listed = await page.request.get(`${instanceUrl(i)}/api/v1/workflows`);
    assert.equal(listed.status(), 200, `instance ${i + 1}`);
    assert.deepEqual((await listed.json()).workflows.map((w) => [w.id, w.name, w.current_version]),
      [[workflow, name, 1]], `instance ${i + 1}`);
  }
  // Another account sees none of it, on any instance.
  const other = await signedIn('dave');
  const theirs = await other.page.request.get(`${instanceUrl(2)}/api/v1/workflows`);
  assert.deepEqual((await theirs.json()).workflows, []);
  await Promise.all([context.close(), other.context.close()]);
});

test('a rolling restart of the portals costs no request', async () => {
  const base = `http://${address}:${PORTAL_PORT}`;
  const tally = { requests: 0, failures: [] };
  let running = true;
  // Signed in, so that the list of one's own workflows reads the database on every instance.
  const { context } = await signedIn('erin');
  const headers = { Cookie: await cookieHeader(context) };
  const loops = Array.from({ length: 4 }, async (_, w) => {
    const paths = ['/', '/search?q=ocean', '/workflow', '/static/css/site.css', '/workflows'];
    for (let i = w; running; i++) {
      const path = paths[i % paths.length];
      try {
        const r = await fetch(base + path, { headers });
        await r.arrayBuffer();
        if (r.status !== 200) tally.failures.push(`${path}: ${r.status}`);
      } catch (e) {
        tally.failures.push(`${path}: ${e.cause?.code ?? e.message}`);
      }
      tally.requests++;
    }
  });
  for (const [i, name] of PORTALS.entries()) {
    await compose('restart', '--timeout', '15', name);
    await waitForOk(`http://${address}:${8081 + i}/readyz`);
    // nginx trusts a failed instance again after its fail_timeout (2 s).
    await sleep(2500);
  }
  running = false;
  await Promise.all(loops);
  await context.close();
  assert.ok(tally.requests > 100, `only ${tally.requests} requests were made`);
  assert.deepEqual(tally.failures, []);
});

// Pages that need neither the catalog nor a session, each asked of every instance.
async function plainPagesAnswer200(what) {
  const base = `http://${address}:${PORTAL_PORT}`;
  for (let i = 0; i < 6; i++) {
    for (const path of ['/', '/login', '/static/css/site.css']) {
      const r = await fetch(base + path);
      await r.arrayBuffer();
      assert.equal(r.status, 200, `${path} ${what}, request ${i + 1}`);
    }
  }
}

test('the home page stays at 200 while Redis is stopped', async () => {
  await compose('stop', 'redis');
  try {
    await plainPagesAnswer200('with Redis stopped');
  } finally {
    await compose('start', 'redis');
  }
});

test('the home page stays at 200 while PostgreSQL is stopped; the pages of own work answer 503', async () => {
  const { context } = await signedIn('frank');
  const headers = { Cookie: await cookieHeader(context) };
  const ownWorkStatuses = async () => Promise.all([0, 1, 2].map(async (i) => {
    const r = await fetch(`${instanceUrl(i)}/workflows`, { headers });
    await r.arrayBuffer();
    return r.status;
  }));
  assert.deepEqual(await ownWorkStatuses(), [200, 200, 200]);
  await compose('stop', 'postgres');
  try {
    await plainPagesAnswer200('with PostgreSQL stopped');
    assert.deepEqual(await ownWorkStatuses(), [503, 503, 503]);
  } finally {
    await compose('start', 'postgres');
  }
  let statuses = [];
  for (let i = 0; i < READY_ATTEMPTS && statuses.join() !== '200,200,200'; i++) {
    if (i) await sleep(250);
    statuses = await ownWorkStatuses();
  }
  assert.deepEqual(statuses, [200, 200, 200], 'every instance is back by itself');
  await context.close();
});

test('the home page stays at 200 while the catalog hangs, and search fails alone', async () => {
  const base = `http://${address}:${PORTAL_PORT}`;
  await compose('pause', 'catalog');  // its connections are taken, never answered
  try {
    const search = fetch(`${base}/search?q=hung`);
    await plainPagesAnswer200('with the catalog hung');
    const r = await search;
    await r.arrayBuffer();
    assert.equal(r.status, 504, 'the search page gives up at its deadline');
  } finally {
    await compose('unpause', 'catalog');
  }
  await plainPagesAnswer200('with the catalog back');
});
