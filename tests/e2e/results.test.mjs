// The result page over a large catalog (the demo replicated to 2,000 records), as a user
// narrows it: two facets, a sort, a later page, adding a hit from the results and finding it
// in the workspace under its kind; at desktop and at phone width.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { watchPage, artifactPath, stackAndBrowser } from './lib/stack.mjs';

const env = stackAndBrowser({ catalog: true, replicate: 50 });

// Follows a link and waits until the page it leads to has settled.
async function follow(page, link) {
  await Promise.all([page.waitForNavigation(), link.click()]);
  await page.waitForLoadState('networkidle');
}

async function noHorizontalScrolling(page, what) {
  const { scroll, client } = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth,
  }));
  assert.ok(scroll <= client, `${what}: ${scroll} px wide in a ${client} px window`);
}

// On a phone the facets are folded under their summary; it opens them.
async function openFacets(page) {
  const summary = page.locator('.facets-disclosure > summary');
  if (await summary.isVisible()) await summary.click();
}

for (const [name, viewport] of [['desktop', { width: 1280, height: 900 }], ['phone', { width: 375, height: 740 }]]) {
  test(`narrow, sort, page and add from the results (${name})`, async () => {
    const page = await env.browser.newPage({ viewport });
    const problems = watchPage(page);

    await page.goto(env.stack.portalUrl + '/search?q=', { waitUntil: 'networkidle' });
    assert.equal((await page.locator('#results-heading').textContent()).trim(), '1–20 of 2,000 resources');
    assert.equal(await page.locator('.result').count(), 20);
    await noHorizontalScrolling(page, 'all results');
    assert.equal(await page.locator('#facet-kind a').first().isVisible(), name === 'desktop',
      'the facets stand beside the hits on a wide screen, folded on a phone');

    await openFacets(page);
    await follow(page, page.locator('#facet-kind a', { hasText: 'Computing units' }));
    assert.match(page.url(), /kind=computing/);
    assert.equal(await page.locator('.result-total').textContent(), '600');
    await openFacets(page);
    await follow(page, page.locator('#facet-owner a', { hasText: 'Helix Bioinformatics Lab' }));
    assert.equal(await page.locator('.result-total').textContent(), '150');
    assert.equal(await page.locator('.filter-chip').count(), 2);

    await follow(page, page.locator('.result-sort a', { hasText: 'Name A–Z' }));
    const names = await page.locator('.result-link').allTextContents();
    assert.deepEqual(names, [...names].sort((a, b) => a.localeCompare(b, 'en', { sensitivity: 'base' })));

    await follow(page, page.locator('.pagination a', { hasText: /^3$/ }));
    assert.equal(await page.locator('.result-range').textContent(), '41–60');
    assert.equal(await page.locator('.pagination [aria-current="page"]').textContent(), '3');
    const resultsUrl = page.url();
    assert.match(resultsUrl, /page=3/);
    await page.screenshot({ path: artifactPath(`results-${name}.png`), fullPage: true });
    await noHorizontalScrolling(page, 'page 3');

    const hit = page.locator('.result').first();
    const hitName = (await hit.locator('.result-link').textContent()).trim();
    await follow(page, hit.locator('button', { hasText: 'Add to workspace' }));
    assert.ok(page.url().startsWith(`${resultsUrl}#hit-`), 'back on the same results page, at the hit');
    const notice = page.locator('.result').first().locator('.hit-notice');
    assert.equal((await notice.textContent()).trim(), 'Added to the shared workspace. Open the workspace');
    await page.reload({ waitUntil: 'networkidle' });
    assert.equal(await page.locator('.hit-notice, .notice').count(), 0, 'the message shows once');

    await page.goto(env.stack.portalUrl + '/workspace', { waitUntil: 'networkidle' });
    const entry = page.locator('#workspace-computing .workspace-entry a', { hasText: hitName });
    assert.equal(await entry.count(), 1);
    assert.match(await page.locator('#workspace-computing h2').textContent(), /^Computing units \(\d+\)$/);
    await noHorizontalScrolling(page, 'workspace');
    await page.screenshot({ path: artifactPath(`results-workspace-${name}.png`), fullPage: true });

    assert.deepEqual(problems, []);
    await page.close();
  });
}
