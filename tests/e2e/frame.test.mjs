// Every page stands in the site frame: the header with its navigation and the footer with the
// configured web site and contact address. Failure pages too, and they fit a phone's width.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startStack, launchBrowser, watchPage, artifactPath, repoRoot } from './lib/stack.mjs';
import { plainPages } from '../lib/pages.mjs';

// Distinctive values, so that a footer showing the defaults fails.
const website = 'https://frame-test.example.org';
const email = 'frame@example.org';
const siteEnv = { ZUSCOUT__WEBSITE: website, ZUSCOUT__EMAIL: email };

// The first record of each kind in the demo catalog, and a word of one of their names.
const catalog = JSON.parse(readFileSync(join(repoRoot, 'demo/catalog/data.json'), 'utf8'));
const firstIds = Object.fromEntries(['computing', 'data', 'datacenter', 'storage'].map((kind) => [kind, catalog[kind][0].ID]));
const word = catalog.computing[0].name.split(' ')[0].toLowerCase();

const navigation = ['/', '/workspace', '/workflow', '/datacenter', '/map', '/schedule', '/partner'];

// The "Sign in" link comes back to the page it is on; on failure pages, to the user page.
const signInLink = (path) => `/oidc?next=${path ? encodeURIComponent(path) : ''}`;

// What the page lacks of the site frame, as a list so that one run names every gap.
async function frameFaults(page, signInBackTo = '') {
  const faults = [];
  const header = page.locator('header.site-header');
  if ((await header.count()) !== 1) {
    faults.push('no header.site-header');
  } else {
    const links = await header.locator('nav a').evaluateAll((as) => as.map((a) => a.getAttribute('href')));
    const unlinked = navigation.filter((href) => !links.includes(href));
    if (unlinked.length) faults.push(`the header navigation lacks links to ${unlinked.join(' ')}`);
    const signIn = header.locator('a', { hasText: /^Sign in$/ });  // hidden in a collapsed menu too
    if ((await signIn.count()) !== 1 || (await signIn.getAttribute('href')) !== signInLink(signInBackTo)) {
      faults.push(`no "Sign in" link to ${signInLink(signInBackTo)}`);
    }
  }
  const footer = page.locator('footer.site-footer');
  for (const href of [website, `mailto:${email}`]) {
    if ((await footer.locator(`a[href="${href}"]`).count()) !== 1) faults.push(`no footer link to ${href}`);
  }
  return faults;
}

const fileName = (path) => path.replace(/[^a-z0-9]+/gi, '-').replace(/^-|-$/g, '') || 'home';

describe('with the catalog', () => {
  let stack;
  let browser;
  before(async () => {
    stack = await startStack({ catalog: true, env: siteEnv });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await stack?.stop();
  });

  // path, the path the browser ends on
  const pages = [
    ['/search?q='], [`/search?q=${word}`],
    ...Object.entries(firstIds).map(([kind, id]) => [`/details/${kind}/${id}`]),
    ['/workspace'], ['/login'], ['/user', '/login'],
    ...plainPages.map(({ path }) => [path]),
  ];
  for (const [path, landing = path.split('?')[0]] of pages) {
    test(`${path} is in the site frame`, async () => {
      const page = await browser.newPage();
      const problems = watchPage(page);
      const response = await page.goto(stack.portalUrl + path, { waitUntil: 'load' });
      assert.equal(new URL(page.url()).pathname, landing);
      assert.equal(response.status(), 200);
      await page.screenshot({ path: artifactPath(`frame-${fileName(path)}.png`), fullPage: true });
      // The sign-in and sign-out pages' own links go on to the user page.
      assert.deepEqual(await frameFaults(page, ['/login', '/logout'].includes(landing) ? '' : path), []);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});

describe('failure pages at phone width', () => {
  let stack;
  let browser;
  before(async () => {
    stack = await startStack({ catalog: false, env: siteEnv });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await stack?.stop();
  });

  // path, status, the title's text; the catalog is not reachable for this stack
  const failures = [
    ['/no-such-page', 404, 'Not Found'],
    [`/details/data/${firstIds.data}`, 502, 'Catalog unavailable'],
    [`/search?q=${word}`, 502, 'Catalog unavailable'],
    ['/workspace', 502, 'Catalog unavailable'],
  ];
  for (const [path, status, title] of failures) {
    test(`${path} answers ${status} "${title}" in the site frame at phone width`, async () => {
      // A plain 390 px wide window: without the viewport tag a phone would lay out 980 px wide.
      const context = await browser.newContext({ viewport: { width: 390, height: 844 } });
      const page = await context.newPage();
      const problems = watchPage(page);
      // Chromium shows an error page of its own for an empty answer of 500 or more.
      const response = await page.goto(stack.portalUrl + path, { waitUntil: 'load' })
        .catch((e) => assert.fail(`no page to show: ${e.message.split('\n')[0]} (${problems.join('; ')})`));
      await page.screenshot({ path: artifactPath(`frame-${status}-${fileName(path)}-phone.png`), fullPage: true });

      const faults = await frameFaults(page);
      if (response.status() !== status) faults.push(`status ${response.status()}`);
      if (!(await page.title()).includes(title)) faults.push(`title "${await page.title()}"`);
      const heading = page.locator('main h1');
      if (!(await heading.count()) || !new RegExp(title, 'i').test(await heading.first().textContent())) {
        faults.push(`no main h1 saying "${title}"`);
      }
      const viewport = page.locator('meta[name="viewport"]');
      if (!(await viewport.count()) || !/width=device-width/.test(await viewport.getAttribute('content'))) {
        faults.push('no viewport meta tag with width=device-width');
      }
      const [scrollWidth, innerWidth] = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
      if (scrollWidth > innerWidth) faults.push(`scrolls sideways: ${scrollWidth} px wide in ${innerWidth} px`);
      // The page's own status shows up twice among the problems; anything else is one.
      const ownStatus = [`status ${status}: ${response.url()}`,
        `console: Failed to load resource: the server responded with a status of ${response.status()} (${response.statusText()})`];
      faults.push(...problems.filter((p) => !ownStatus.includes(p)));
      assert.deepEqual(faults, []);
      await context.close();
    });
  }
});
