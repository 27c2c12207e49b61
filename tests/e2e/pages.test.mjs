// Every plain page loads in a real browser: status 200, no console error, no failed request.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { watchPage, artifactPath, stackAndBrowser } from './lib/stack.mjs';
import { plainPages } from '../lib/pages.mjs';

const env = stackAndBrowser({ catalog: false });

// No catalog runs here: a page that asks the API by itself (the editor's panel, for the
// workspace) finds it unavailable (502) and says so.
const pages = [
  ...plainPages.map(({ path, heading, asks }) => [path, heading, asks ? [new RegExp(`${asks}$`)] : []]),
  ['/login', 'Sign in'],
];

for (const [path, heading, expected = []] of pages) {
  test(`${path} renders without errors`, async () => {
    const page = await env.browser.newPage();
    const problems = watchPage(page, { expected });
    const response = await page.goto(env.stack.portalUrl + path, { waitUntil: 'networkidle' });
    assert.equal(response.status(), 200);
    assert.match(response.headers()['content-type'], /^text\/html; charset=utf-8/);
    if (heading) assert.equal((await page.locator('h1').first().textContent()).trim(), heading);
    assert.ok(await page.locator('main#main').count(), 'has a main landmark');
    assert.deepEqual(problems, []);
    if (path === '/') await page.screenshot({ path: artifactPath('home.png'), fullPage: true });
    await page.close();
  });
}

test('the header search box asks the search page for the word', async () => {
  const page = await env.browser.newPage();
  await page.goto(env.stack.portalUrl + '/');
  await page.fill('#header-q', 'climate data');
  // No catalog runs here, so only the request the box makes is checked.
  const [request] = await Promise.all([page.waitForRequest(/\/search\?/), page.press('#header-q', 'Enter')]);
  assert.equal(new URL(request.url()).pathname, '/search');
  assert.equal(new URL(request.url()).searchParams.get('q'), 'climate data');
  await page.close();
});
