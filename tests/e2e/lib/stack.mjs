// Starts the portal with its demo catalog and demo sign-in provider for browser tests, each in
// a process of its own on loopback, and stops them again.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { appendFileSync, mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';
import { ownLoopbackAddress, PORTAL_PORT, PROVIDER_PORT } from '../../lib/loopback.mjs';
import { makePortalWorkdir, repoRoot } from '../../lib/portal_workdir.mjs';
import { freePort, startProcess, stopProcess } from '../../lib/processes.mjs';

export { repoRoot };
const buildDir = process.env.ZUSCOUT_BUILD_DIR ?? join(repoRoot, 'build');
export const artifactsDir = join(repoRoot, 'tests/e2e/artifacts');

// startStack({ catalog: true, catalogData: demo/catalog/data.json, provider: false, env: {} })
//   -> { address, portalUrl, providerUrl, catalogUrl, workdir, output(), restartPortal(signal), stop() }
// Everything of one stack listens on a loopback address of its own: the portal on
// <address>:8080, where the sign-in provider (<address>:5556) sends browsers back.
// replicate: how many copies of every demo record the catalog serves.
// appConf: lines added to the portal's conf/app.conf.
// providerPath: puts the provider under this path on a free port instead of :5556/dex, and the
// portal is told its whole issuer URL (oidc-issuer-url).
// fileSizeLimit: the most bytes the portal may write to any one file (as on a full disk).
// restartPortal(signal) stops the portal with signal and starts it again in its directory.
export async function startStack({ catalog = true, catalogData = join(repoRoot, 'demo/catalog/data.json'), provider = false, providerPath = null, appConf = '', env = {}, replicate = 1, fileSizeLimit = null } = {}) {
  const started = [];
  let workdir = null;
  const stop = async () => {
    for (const p of started.reverse()) await stopProcess(p);
    if (workdir) rmSync(workdir, { recursive: true, force: true });
  };
  try {
    const address = await ownLoopbackAddress(provider ? [PORTAL_PORT, PROVIDER_PORT] : [PORTAL_PORT]);
    const portalUrl = `http://${address}:${PORTAL_PORT}`;
    workdir = makePortalWorkdir('zuscout-e2e-', address, PORTAL_PORT);
    if (appConf) appendFileSync(join(workdir, 'conf/app.conf'), appConf);
    const portalEnv = { ...env, 'ZUSCOUT__OIDC-ISSUER-HOST': address, 'ZUSCOUT__OIDC-REDIRECT-HOST': address };
    let catalogUrl = null;
    if (catalog) {
      const demo = await startProcess('zu-catalog-demo', join(buildDir, 'zu-catalog-demo'),
        ['--address', address, '--port', '0', '--data', catalogData,
         '--workspace-file', join(workdir, 'demo-workspace.json'), '--replicate', String(replicate)],
        { cwd: repoRoot, ready: /listening on http:\/\/([\d.]+:\d+)/ });
      started.push(demo);
      catalogUrl = `http://${demo.match[1]}`;
      portalEnv['ZUSCOUT__ZU-CATALOG'] = demo.match[1];
    } else {
      portalEnv['ZUSCOUT__ZU-CATALOG'] = `${address}:9`;  // nothing listens there
    }
    let providerUrl = null;
    if (provider) {
      const secret = randomBytes(18).toString('base64url');  // 24 characters
      const port = providerPath ? await freePort(address) : PROVIDER_PORT;
      const path = providerPath ?? '/dex';
      started.push(await startProcess('oidc-provider', process.execPath,
        [join(repoRoot, 'demo/oidc-provider/server.mjs'), '--port', String(port), '--issuer-host', address,
         '--redirect-uri', `${portalUrl}/oidc-callback`, '--mount-path', path],
        { cwd: repoRoot, env: { OIDC_CLIENT_SECRET: secret }, ready: /oidc provider listening/ }));
      providerUrl = `http://${address}:${port}${path}`;
      if (providerPath) portalEnv['ZUSCOUT__OIDC-ISSUER-URL'] = providerUrl;
      portalEnv['ZUSCOUT__OIDC-CLIENT-SECRET'] = secret;
    }
    // Everything the portal prints, for tests that read its lines.
    let printed = '';
    const program = join(buildDir, 'zuscout');
    // A write past the limit then fails with EFBIG instead of ending the process (SIGXFSZ).
    const [command, args] = fileSizeLimit === null ? [program, []]
      : ['env', ['--ignore-signal=XFSZ', 'prlimit', `--fsize=${fileSizeLimit}`, '--', program]];
    const startPortal = () => startProcess('zuscout', command, args,
      { cwd: workdir, env: portalEnv, ready: /http server Running on/, onLine: (line) => { printed += `${line}\n`; } });
    let portal = await startPortal();
    started.push(portal);
    const restartPortal = async (signal = 'SIGTERM') => {
      await stopProcess(portal, signal);
      started.splice(started.indexOf(portal), 1);
      portal = await startPortal();
      started.push(portal);
    };
    return { address, portalUrl, providerUrl, catalogUrl, workdir, output: () => printed, restartPortal, stop };
  } catch (e) {
    await stop();
    throw e;
  }
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('No chromium on PATH; set CHROMIUM to its full path');
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// An answer of 400 or more that is no fault: the workflow editor asks for the saved graph, and a
// 404 says that none has been saved yet.
const EXPECTED_MISSES = [/\/workflow\/graph$/];

// Collects what a page did wrong: console errors, failed requests and answers of 400 or more,
// except the expected misses and the answers the test provokes (URL patterns in `expected`).
export function watchPage(page, { expected = [] } = {}) {
  const problems = [];
  const isExpected = (url, status) => expected.some((p) => p.test(url)) ||
    (status === 404 && EXPECTED_MISSES.some((p) => p.test(url)));
  page.on('console', (m) => {
    const failed = m.text().match(/^Failed to load resource: the server responded with a status of (\d+)/);
    if (m.type() === 'error' && !(failed && isExpected(m.location().url, Number(failed[1])))) {
      problems.push(`console: ${m.text()}`);
    }
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // A request the page itself gives up (a navigation or reload before a fetch of the old page
  // ends, as on a slow machine) is no fault of the portal's; a failed exchange is.
  page.on('requestfailed', (r) => {
    const why = r.failure()?.errorText;
    if (why !== 'net::ERR_ABORTED') problems.push(`failed: ${r.url()} ${why}`);
  });
  page.on('response', (r) => {
    if (r.status() >= 400 && !isExpected(r.url(), r.status())) problems.push(`status ${r.status()}: ${r.url()}`);
  });
  return problems;
}

// Signs page in as login at the demo provider, from the portal's path start (which leads to
// the provider), and waits until the browser is back at landing.
export async function signInWithDemoProvider(page, { portalUrl, providerUrl }, login, start, landing) {
  await page.goto(`${portalUrl}${start}`);
  await page.waitForURL((url) => url.href.startsWith(`${providerUrl}/interaction/`));
  await page.fill('input[name="login"]', login);
  await page.fill('input[name="password"]', 'any password');
  await page.click('button[type="submit"]');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.waitForURL(`${portalUrl}${landing}`);
}

export function artifactPath(name) {
  mkdirSync(artifactsDir, { recursive: true });
  return join(artifactsDir, name);
}

// A stack and a browser for the tests of one file: started before the first test, stopped after
// the last. Their `stack` and `browser` are set once the start is done.
export function stackAndBrowser(options) {
  const env = { stack: null, browser: null };
  before(async () => {
    env.stack = await startStack(options);
    env.browser = await launchBrowser();
  });
  after(async () => {
    await env.browser?.close();
    await env.stack?.stop();
  });
  return env;
}

// Stacks for the tests of one file, by name ({ up: {}, down: { catalog: false } }): started
// together before the first test, stopped after the last; the returned object holds them by
// name once started.
export function namedStacks(optionsByName) {
  const stacks = {};
  before(async () => {
    const names = Object.keys(optionsByName);
    const started = await Promise.allSettled(names.map((n) => startStack(optionsByName[n])));
    names.forEach((n, i) => { if (started[i].status === 'fulfilled') stacks[n] = started[i].value; });
    const failed = started.find((s) => s.status === 'rejected');
    if (failed) throw failed.reason;
  });
  after(async () => {
    for (const stack of Object.values(stacks)) await stack.stop();
  });
  return stacks;
}
