// Browsing the catalog in a real browser: search from the home page, open a hit, add it to the
// workspace and find it there, with no console error or failed request on the way.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { watchPage, artifactPath, stackAndBrowser } from './lib/stack.mjs';

const env = stackAndBrowser({ catalog: true });

test('search, open a result, add it to the workspace and see it there', async () => {
  const page = await env.browser.newPage();
  const problems = watchPage(page);

  await page.goto(env.stack.portalUrl + '/workspace', { waitUntil: 'networkidle' });
  assert.equal((await page.locator('h1').first().textContent()).trim(), 'The shared workspace is empty');

  await page.goto(env.stack.portalUrl + '/', { waitUntil: 'networkidle' });
  await page.fill('#home-q', 'ocean');
  await Promise.all([page.waitForURL(/\/search\?q=ocean$/), page.press('#home-q', 'Enter')]);
  await page.waitForLoadState('networkidle');
  assert.equal(await page.inputValue('#search-q'), 'ocean', 'the search box keeps the word');
  assert.match(await page.locator('h1').first().textContent(), /of \d+ resources? for “ocean”/);
  const total = Number(await page.locator('.result-total').textContent());
  assert.equal(await page.locator('.result').count(), total);
  // Every hit's logo comes from the catalog and loads.
  const logos = page.locator('.result img.resource-logo');
  assert.ok((await logos.count()) > 0);
  for (const img of await logos.all()) {
    assert.ok(await img.evaluate((el) => el.complete && el.naturalWidth > 0), await img.getAttribute('src'));
  }
  await page.screenshot({ path: artifactPath('search.png'), fullPage: true });

  const hit = page.locator('.result-link', { hasText: 'Ocean Current Forecaster' });
  await Promise.all([page.waitForURL(/\/details\/computing\/comp-ocean-forecast$/), hit.click()]);
  await page.waitForLoadState('networkidle');
  assert.equal((await page.locator('h1').first().textContent()).trim(), 'Ocean Current Forecaster');
  assert.equal(await page.locator('main .badge.rtype').first().textContent(), 'Computing unit');
  assert.match(await page.locator('main').textContent(), /Execution requirements/);
  assert.equal(await page.locator('a', { hasText: 'Open in workflow editor' }).getAttribute('href'),
    '/workflow#add=computing:comp-ocean-forecast:Ocean%20Current%20Forecaster');
  await page.screenshot({ path: artifactPath('details.png'), fullPage: true });

  await Promise.all([page.waitForURL(/\/workspace$/), page.click('button:has-text("Add to workspace")')]);
  await page.waitForLoadState('networkidle');
  assert.equal((await page.locator('h1').first().textContent()).trim(), 'The shared workspace');
  const entry = page.locator('.workspace-entry a', { hasText: 'Ocean Current Forecaster' });
  assert.equal(await entry.count(), 1);
  assert.equal(await entry.getAttribute('href'), '/details/computing/comp-ocean-forecast');
  await page.screenshot({ path: artifactPath('workspace.png'), fullPage: true });

  assert.deepEqual(problems, []);
  await page.close();
});

test('a search without hits says so', async () => {
  const page = await env.browser.newPage();
  const problems = watchPage(page);
  await page.goto(env.stack.portalUrl + '/search?q=' + encodeURIComponent('no such thing'), { waitUntil: 'networkidle' });
  assert.equal((await page.locator('#no-results h1').textContent()).trim(), 'No resources found for “no such thing”');
  assert.equal(await page.inputValue('#search-q'), 'no such thing');
  assert.deepEqual(problems, []);
  await page.close();
});
