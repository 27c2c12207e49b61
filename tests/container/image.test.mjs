// The portal's container image, built from the local base image and run as an operator would:
// small, without privileges, serving every page in each language as the same build does outside
// it (the image carries a reduced ICU data library), and ending cleanly on SIGTERM.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ownLoopbackAddress } from '../lib/loopback.mjs';
import { plainPages } from '../lib/pages.mjs';
import { makePortalWorkdir, repoRoot } from '../lib/portal_workdir.mjs';
import { startProcess, stopProcess } from '../lib/processes.mjs';
import { buildPortalImage, startDockerEngine } from './docker_engine.mjs';
import { waitForOk } from './wait_for_ok.mjs';

const IMAGE = 'zuscout:test';
const MAX_IMAGE_BYTES = 120 * 1000 * 1000;
const PORTAL_PORT = 8080;
const CATALOG_PORT = 49618;
// The language test's own: the image's portal, the build's portal outside it, their catalog.
const [IMAGE_PORTAL_PORT, HOST_PORTAL_PORT, LANGUAGE_CATALOG_PORT] = [8091, 8092, 49619];

const buildDir = process.env.ZUSCOUT_BUILD_DIR ?? join(repoRoot, 'build');
let engine;
let address;
let confDir;

before(async () => {
  engine = await startDockerEngine(join(buildDir, 'container-engine'));
  await buildPortalImage(engine, IMAGE);
  address = await ownLoopbackAddress([PORTAL_PORT, CATALOG_PORT, IMAGE_PORTAL_PORT, HOST_PORTAL_PORT,
    LANGUAGE_CATALOG_PORT]);
  confDir = mkdtempSync(join(tmpdir(), 'zuscout-container-'));
  writeFileSync(join(confDir, 'app.conf'), `address = ${address}\nport = ${PORTAL_PORT}\n`);
});

after(async () => {
  if (engine) {
    await engine.docker('rm', '-f', 'zuscout-test-portal', 'zuscout-test-catalog', 'zuscout-test-lang-portal',
      'zuscout-test-lang-catalog').catch(() => {});
    await engine.stop();
  }
  if (confDir) rmSync(confDir, { recursive: true, force: true });
});

test('the image is small and its programs run without privileges', async () => {
  const bytes = Number(await engine.docker('image', 'inspect', '-f', '{{.Size}}', IMAGE));
  assert.ok(bytes < MAX_IMAGE_BYTES, `image is ${bytes} bytes`);
  const user = await engine.docker('run', '--rm', '--network', 'host', IMAGE, 'id', '-u');
  assert.notEqual(user, '0');
});

test('the portal and the demo catalog serve from their images and end cleanly on SIGTERM', async () => {
  await engine.docker('run', '-d', '--name', 'zuscout-test-catalog', '--network', 'host', IMAGE,
    'zu-catalog-demo', '--address', address, '--port', String(CATALOG_PORT), '--data', '/opt/zuscout/demo/data.json');
  await engine.docker('run', '-d', '--name', 'zuscout-test-portal', '--network', 'host',
    '-v', `${join(confDir, 'app.conf')}:/opt/zuscout/conf/app.conf:ro`,
    '-e', `ZUSCOUT__ZU-CATALOG=${address}:${CATALOG_PORT}`, IMAGE);
  const base = `http://${address}:${PORTAL_PORT}`;
  await waitForOk(`${base}/healthz`);
  await waitForOk(`${base}/readyz`);

  const pages = [...plainPages.map((p) => p.path), '/search?q=ocean', '/workspace', '/swagger/',
    '/robots.txt', '/sitemap.xml'];
  for (const path of pages) {
    const response = await fetch(base + path);
    assert.equal(response.status, 200, path);
  }
  // A record page reaches the catalog container; a stamped asset comes from the image.
  const search = await (await fetch(`${base}/api/v1/search?q=ocean`)).json();
  assert.ok(search.hits.length > 0, 'the demo catalog has an ocean hit');
  assert.equal((await fetch(base + search.hits[0].path)).status, 200, search.hits[0].path);
  const home = await (await fetch(base + '/')).text();
  const stylesheet = home.match(/href="(\/static\/[^"]+\.css)"/)?.[1];
  assert.ok(stylesheet, 'the home page links a stylesheet');
  assert.equal((await fetch(base + stylesheet)).status, 200);

  // A save lands on the volume, which the unprivileged user may write.
  const saved = await fetch(`${base}/workflow/save`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', Origin: base },
    body: 'xml=' + encodeURIComponent('<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/></root></mxGraphModel>'),
  });
  assert.equal(saved.status, 200);

  await engine.docker('stop', '-t', '10', 'zuscout-test-portal', 'zuscout-test-catalog');
  for (const name of ['zuscout-test-portal', 'zuscout-test-catalog']) {
    assert.equal(await engine.docker('inspect', '-f', '{{.State.ExitCode}}', name), '0', name);
  }
});

// The text of a page that holds a digit (numbers, prices, sizes, dates), and its record links in
// their order.
async function formattedParts(url) {
  const response = await fetch(url);
  assert.equal(response.status, 200, url);
  const html = await response.text();
  return {
    numbers: [...html.matchAll(/>([^<>]*\d[^<>]*)</g)].map((m) => m[1]),
    links: [...html.matchAll(/href="(\/details\/[^"]+)"/g)].map((m) => m[1]),
  };
}

test('German and French pages format numbers and prices and sort names as outside the image', async (t) => {
  await engine.docker('run', '-d', '--name', 'zuscout-test-lang-catalog', '--network', 'host', IMAGE,
    'zu-catalog-demo', '--address', address, '--port', String(LANGUAGE_CATALOG_PORT), '--data',
    '/opt/zuscout/demo/data.json');
  const catalog = `${address}:${LANGUAGE_CATALOG_PORT}`;
  const imageConf = join(confDir, 'lang.conf');
  writeFileSync(imageConf, `address = ${address}\nport = ${IMAGE_PORTAL_PORT}\n`);
  await engine.docker('run', '-d', '--name', 'zuscout-test-lang-portal', '--network', 'host',
    '-v', `${imageConf}:/opt/zuscout/conf/app.conf:ro`, '-e', `ZUSCOUT__ZU-CATALOG=${catalog}`, IMAGE);
  const workdir = makePortalWorkdir('zuscout-outside-', address, HOST_PORTAL_PORT);
  const outside = await startProcess('portal', join(buildDir, 'zuscout'), [],
    { cwd: workdir, env: { 'ZUSCOUT__ZU-CATALOG': catalog }, ready: /http server Running on/ });
  t.after(async () => {
    await stopProcess(outside);
    rmSync(workdir, { recursive: true, force: true });
  });
  const inImage = `http://${address}:${IMAGE_PORTAL_PORT}`;
  await waitForOk(`${inImage}/readyz`);

  // Grouping and decimal marks, the euro's place, and the root collation of the names.
  const marks = { de: /\d{1,3}(?:\.\d{3})+,\d{2}\u00a0€/, fr: /\d{1,3}(?:\u202f\d{3})+,\d{2}\u00a0€/,
    en: /€\d{1,3}(?:,\d{3})+\.\d{2}/ };
  const paths = ['/details/datacenter/dc-nordlicht', '/details/storage/stor-nch-archive',
    '/details/computing/comp-genome-align', '/search?sort=name&per_page=50'];
  for (const [lang, mark] of Object.entries(marks)) {
    for (const path of paths) {
      const target = `${path}${path.includes('?') ? '&' : '?'}lang=${lang}`;
      const image = await formattedParts(inImage + target);
      const build = await formattedParts(`http://${address}:${HOST_PORTAL_PORT}${target}`);
      assert.deepEqual(image, build, target);
    }
    const record = await formattedParts(`${inImage}/details/datacenter/dc-nordlicht?lang=${lang}`);
    assert.ok(record.numbers.some((text) => mark.test(text)), `${lang}: ${record.numbers.join(' | ')}`);
  }
  const sorted = await formattedParts(`${inImage}/search?sort=name&per_page=50&lang=de`);
  assert.ok(sorted.links.length > 20, 'the search lists the demo records');
});
