// Record pages, the JSON API and its documentation in a real browser: the way back to the
// results, the links between records, Swagger UI under a policy that forbids inline scripts,
// and the API read from another origin. Screenshots at desktop and phone width.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { watchPage, artifactPath, stackAndBrowser } from './lib/stack.mjs';

const env = stackAndBrowser({ catalog: true });

const widths = [{ name: 'desktop', width: 1280, height: 900 }, { name: 'phone', width: 390, height: 844 }];

test('a record links back to its results and on to the data sets it reads', async () => {
  const page = await env.browser.newPage();
  const problems = watchPage(page);
  const results = env.stack.portalUrl + '/search?q=ocean';
  await page.goto(results, { waitUntil: 'load' });
  const hit = page.locator('.result-link', { hasText: 'Ocean Current Forecaster' }).first();
  await Promise.all([page.waitForURL(/\/details\/computing\/comp-ocean-forecast$/), hit.click()]);
  const back = page.locator('nav[aria-label="Breadcrumb"] a', { hasText: 'Back to results' });
  assert.equal(await back.getAttribute('href'), '/search?q=ocean');
  assert.match(await page.locator('main').textContent(), /64 GiB/);
  assert.match(await page.locator('main').textContent(), /Strong scaling/);

  const input = page.locator('main a', { hasText: 'Argo Float Profiles' });
  assert.equal(await input.getAttribute('href'), '/details/data/data-argo-floats');
  await Promise.all([page.waitForURL(/\/details\/data\/data-argo-floats$/), input.click()]);
  const location = page.locator('main a', { hasText: 'https://files.nordsee-marine.example/argo/' });
  assert.equal(await location.getAttribute('href'), 'https://files.nordsee-marine.example/argo/');

  await page.goto(env.stack.portalUrl + '/details/storage/stor-nch-archive', { waitUntil: 'load' });
  // The offer's datacenter is that datacenter's own page, which lists the offers it hosts.
  const datacenter = page.locator('aside a', { hasText: 'Nordlicht Compute Hall' });
  assert.equal(await datacenter.getAttribute('href'), '/details/datacenter/dc-nordlicht');
  await Promise.all([page.waitForURL(/\/details\/datacenter\/dc-nordlicht$/), datacenter.click()]);
  assert.equal(await page.locator('aside a', { hasText: 'NCH Parallel Scratch' }).getAttribute('href'),
    '/details/storage/stor-nch-parallel');
  assert.deepEqual(problems, []);
  await page.close();
});

test('record pages at desktop and phone width', async () => {
  for (const { name, width, height } of widths) {
    const page = await env.browser.newPage({ viewport: { width, height } });
    const problems = watchPage(page);
    for (const path of ['/details/computing/comp-ocean-forecast', '/details/data/data-argo-floats',
      '/details/datacenter/dc-lumen', '/details/storage/stor-nch-archive']) {
      await page.goto(env.stack.portalUrl + path, { waitUntil: 'load' });
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(overflow <= 0, `${path} at ${name} width scrolls sideways by ${overflow}px`);
      const kind = path.split('/')[2];
      await page.screenshot({ path: artifactPath(`record-${kind}-${name}.png`), fullPage: true });
    }
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test('Swagger UI describes the portal API and the catalog without inline scripts', async () => {
  const page = await env.browser.newPage();
  const problems = watchPage(page);
  const violations = [];
  page.on('console', (m) => { if (/Content Security Policy/i.test(m.text())) violations.push(m.text()); });
  await page.goto(env.stack.portalUrl + '/', { waitUntil: 'load' });
  const [answer] = await Promise.all([page.waitForResponse(/\/swagger\/$/),
    page.locator('footer a', { hasText: 'API documentation' }).click()]);
  // The portal's policy: scripts from its own files only, none inline.
  const policy = answer.headers()['content-security-policy'] ?? '';
  assert.match(policy, /default-src 'self'/);
  assert.doesNotMatch(policy, /script-src[^;]*'unsafe-inline'/);
  await page.locator('.opblock-summary-path', { hasText: '/data/{id}' }).first().waitFor({ timeout: 60000 });
  assert.match(await page.locator('.info .title').textContent(), /zuscout API/);
  for (const path of ['/search', '/computing/{id}', '/datacenter/{id}', '/storage/{id}', '/workspace'])
    assert.equal(await page.locator('.opblock-summary-path', { hasText: path }).count() >= 1, true, path);
  await page.screenshot({ path: artifactPath('swagger-api.png'), fullPage: false });

  await page.goto(env.stack.portalUrl + '/', { waitUntil: 'load' });
  await Promise.all([page.waitForURL(/\/swagger\/catalog$/), page.locator('footer a', { hasText: 'Catalog interface' }).click()]);
  await page.locator('.info .title', { hasText: 'zu-catalog' }).waitFor({ timeout: 60000 });
  assert.ok(await page.locator('.opblock-summary-path', { hasText: '/search/byWord' }).count() >= 1);
  // Its requests would go to the portal, which does not serve them: none is offered.
  await page.locator('.opblock-summary-path', { hasText: '/search/byWord' }).first().click();
  assert.equal(await page.locator('.try-out__btn').count(), 0);
  // Both pages lead back to the portal, and load Swagger UI by its stamped name.
  assert.equal(await page.locator('header a.navbar-brand').getAttribute('href'), '/');
  assert.match(await page.locator('script[src*="swagger-ui-bundle"]').getAttribute('src'), /swagger-ui-bundle\.[0-9a-f]{8}\.js$/);
  assert.deepEqual(violations, []);
  assert.deepEqual(problems, []);
  await page.close();
});

// A saved text that is also YAML, an API description for Swagger UI to show on the portal's
// origin: the save refuses it, and no query makes the documentation load a document of any
// other path (Swagger UI would once take ?configUrl= for its configuration).
const POLYGLOT = '<mxGraphModel a:\n ="1">\nspec:\n  openapi: 3.0.0\n' +
  '  info: {title: Planted by a visitor, version: "1"}\n  paths: {}\n#</mxGraphModel>';

test('the API documentation loads the portal\'s own documents only, whatever its query', async () => {
  const save = (xml) => fetch(env.stack.portalUrl + '/workflow/save', {
    method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: 'xml=' + encodeURIComponent(encodeURIComponent(xml)),
  }).then(async (r) => { await r.arrayBuffer(); return r.status; });
  assert.equal(await save(POLYGLOT), 400);
  assert.equal((await fetch(env.stack.portalUrl + '/workflow/graph')).status, 404, 'nothing was written');
  assert.equal(await save('<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/></root></mxGraphModel>'), 200);

  const page = await env.browser.newPage();
  const problems = watchPage(page);
  const fetched = [];
  page.on('request', (r) => { if (r.resourceType() === 'fetch' || r.resourceType() === 'xhr') fetched.push(new URL(r.url()).pathname); });
  for (const [path, title] of [['/swagger/?configUrl=/workflow/graph', 'zuscout API'],
    ['/swagger/?urls.primaryName=zu-catalog&url=/workflow/graph', 'zuscout API'],
    ['/swagger/catalog?configUrl=%2Fworkflow%2Fgraph&url=/workflow/graph', 'zu-catalog']]) {
    await page.goto(env.stack.portalUrl + path, { waitUntil: 'load' });
    await page.locator('.info .title', { hasText: title }).waitFor({ timeout: 60000 });
  }
  assert.deepEqual([...new Set(fetched)].sort(), ['/swagger/api-v1.json', '/swagger/swagger.json']);
  assert.deepEqual(problems, []);
  await page.close();
});

test('another origin reads the API', async () => {
  const page = await env.browser.newPage();
  await page.goto(env.stack.catalogUrl + '/v1/search/byWord?word=ocean');  // an origin of its own
  const read = (url) => page.evaluate(async (url) => {
    const answer = await fetch(url);
    return { status: answer.status, body: await answer.json() };
  }, url);
  const record = await read(env.stack.portalUrl + '/api/v1/data/data-argo-floats');
  assert.equal(record.status, 200);
  assert.equal(record.body.ID, 'data-argo-floats');
  assert.equal(record.body.name, 'Argo Float Profiles');
  const found = await read(env.stack.portalUrl + '/api/v1/search?q=argo&kind=data');
  assert.equal(found.status, 200);
  assert.deepEqual(found.body.filters, { kind: ['data'] });
  const hit = found.body.hits.find((h) => h.id === 'data-argo-floats');
  assert.equal(hit?.name, 'Argo Float Profiles');
  assert.equal(hit.api_path, '/api/v1/data/data-argo-floats');
  await page.close();
});
