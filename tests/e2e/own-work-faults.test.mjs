// A database that stops answering: the pages of one's own work answer 503 with the failure
// page and the log has one warning for it, the other pages keep working, a save fails with a
// clear message, and once the database is back everything recovers by itself.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startPostgres } from '../lib/postgres.mjs';
import { launchBrowser, signInWithDemoProvider, startStack } from './lib/stack.mjs';

let postgres, stack, browser;

before(async () => {
  postgres = await startPostgres({ address: '127.0.0.1' });
  stack = await startStack({ catalog: true, provider: true, env: { ZUSCOUT__DATABASE: postgres.url } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await stack?.stop();
  await postgres?.remove();
});

const warnings = () => stack.output().split('\n').filter((line) => line.includes('[W] database:'));

test('database down: its pages 503 with one warning, the rest works, and it recovers', async () => {
  const context = await browser.newContext();
  await context.route((url) => url.hostname !== stack.address, (route) => route.abort());
  const page = await context.newPage();
  await signInWithDemoProvider(page, stack, 'alice', '/oidc?next=/workflows', '/workflows');
  assert.equal((await page.locator('h1').textContent()).trim(), 'Your workflows');

  await postgres.stop();
  for (const path of ['/workflows', '/workspace', '/workflows', '/user/data']) {
    const answer = await page.goto(`${stack.portalUrl}${path}`);
    assert.equal(answer.status(), 503, path);
    assert.equal((await page.locator('.failure-page h1').textContent()).trim(), 'Database unavailable');
  }
  for (const path of ['/search?q=argo', '/details/data/data-argo-floats', '/']) {
    assert.equal((await page.goto(`${stack.portalUrl}${path}`)).status(), 200, path);
  }
  const save = await page.request.post(`${stack.portalUrl}/workflow/save`, {
    form: { xml: encodeURIComponent('<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/></root></mxGraphModel>') },
    headers: { Origin: stack.portalUrl },
  });
  assert.equal(save.status(), 503);
  assert.match((await save.json()).error, /cannot be reached at the moment/);
  assert.equal(warnings().length, 1, `one warning for the fault:\n${warnings().join('\n')}`);

  await postgres.start();
  let status = 0;
  for (let i = 0; i < 40 && status !== 200; i++) {
    status = (await page.goto(`${stack.portalUrl}/workflows`)).status();
    if (status !== 200) await new Promise((r) => setTimeout(r, 250));
  }
  assert.equal(status, 200, 'back by itself');
  await context.close();
});
