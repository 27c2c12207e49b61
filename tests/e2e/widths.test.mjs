// Every page from the smallest phone's width to a wide desktop's, signed in (with a long
// address) and not, and in German and French, whose words are longer: nothing scrolls
// sideways, and the header's menu, with the account's entries and the language menu, can be
// reached and lies on the screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { watchPage, artifactPath, stackAndBrowser, repoRoot } from './lib/stack.mjs';
import { plainPages } from '../lib/pages.mjs';

const env = stackAndBrowser({ catalog: true, provider: true });

const widths = [320, 390, 1100, 1280, 1920];
const longLogin = 'ada.lovelace-byron@analytical-engine-society.example';

const catalog = JSON.parse(readFileSync(join(repoRoot, 'demo/catalog/data.json'), 'utf8'));
const records = ['computing', 'data', 'datacenter', 'storage'].map((kind) => `/details/${kind}/${catalog[kind][0].ID}`);
const pages = ['/search?q=', '/search?q=ocean', ...records, '/workspace', ...plainPages.map(({ path }) => path)];

const fileName = (path) => path.replace(/[^a-z0-9]+/gi, '-').replace(/^-|-$/g, '') || 'home';

// A browser context that reaches nothing but this stack, signed in as login unless it is empty.
async function contextFor(login) {
  const context = await env.browser.newContext();
  await context.route((url) => url.hostname !== env.stack.address, (route) => route.abort());
  if (!login) return context;
  const page = await context.newPage();
  await page.goto(`${env.stack.portalUrl}/oidc?next=%2Fuser`);
  await page.waitForURL((url) => url.href.startsWith(`${env.stack.providerUrl}/interaction/`));
  await page.fill('input[name="login"]', login);
  await page.fill('input[name="password"]', 'any password');
  await page.click('button[type="submit"]');
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.waitForURL(`${env.stack.portalUrl}/user`);
  await page.close();
  return context;
}

// How far the page reaches past the window's right edge; 0 when it fits.
const overflow = (page) => page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);

// Whether the element lies wholly inside the window.
async function onScreen(locator) {
  const box = await locator.boundingBox();
  const { width, height } = locator.page().viewportSize();
  return box !== null && box.x >= 0 && box.y >= 0 && box.x + box.width <= width + 0.5 && box.y + box.height <= height + 0.5;
}

// Opens the header's menu (behind the toggler on a phone) and reports what cannot be reached.
async function menuFaults(page, signedIn) {
  const faults = [];
  const header = page.locator('header.site-header');
  const toggler = header.locator('.navbar-toggler');
  if (await toggler.isVisible()) {
    await toggler.click();
    await header.locator('#site-nav.show').waitFor();
  } else {
    faults.push(...await headerOverlaps(page));
  }
  for (const name of ['Workspace', 'Partners']) {
    if (!(await onScreen(header.getByRole('link', { name, exact: true })))) faults.push(`"${name}" is off the screen`);
  }
  for (const fault of await languageMenuFaults(page)) faults.push(fault);
  if (!signedIn) {
    if (!(await onScreen(header.getByRole('link', { name: 'Sign in', exact: true })))) faults.push('"Sign in" is off the screen');
    return faults;
  }
  const account = header.locator('#account-menu');
  if (!(await onScreen(account))) faults.push('the account menu is off the screen');
  const accessible = await account.evaluate((a) => a.textContent.replace(/\s+/g, ' ').trim());
  if (accessible !== `Signed in as ${longLogin}`) faults.push(`the account menu reads "${accessible}"`);
  await account.click();
  for (const entry of [header.getByRole('link', { name: 'Account' }), header.getByRole('button', { name: 'Sign out' })]) {
    await entry.waitFor();
    if (!(await onScreen(entry))) faults.push(`"${await entry.textContent()}" is off the screen`);
  }
  return faults;
}

// The parts of the header's row that run into each other (none while the menu is folded).
async function headerOverlaps(page) {
  return page.locator('header.site-header').evaluate((header) => {
    const parts = [...header.querySelectorAll('.navbar-brand, #site-nav .nav-link, #site-nav .btn, .header-search .form-control')]
      .filter((el) => el.getClientRects().length > 0);
    const overlaps = [];
    for (let i = 0; i < parts.length; i++) {
      for (let j = i + 1; j < parts.length; j++) {
        const [a, b] = [parts[i].getBoundingClientRect(), parts[j].getBoundingClientRect()];
        if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5)
          overlaps.push(`"${parts[i].textContent.trim() || parts[i].placeholder}" runs into "${parts[j].textContent.trim() || parts[j].placeholder}"`);
      }
    }
    return overlaps;
  });
}

// Opens the language menu of the header (opened already on a phone) and reports which of its
// parts lie off the screen; it is closed again afterwards.
async function languageMenuFaults(page) {
  const faults = [];
  const toggle = page.locator('#language-menu');
  if (!(await onScreen(toggle))) faults.push('the language menu is off the screen');
  await toggle.click();
  for (const entry of await page.locator('.language-menu button[name="lang"]').all()) {
    if (!(await onScreen(entry))) faults.push(`"${await entry.textContent()}" is off the screen`);
  }
  await page.keyboard.press('Escape');
  return faults;
}

// The links of the search page's choices and facets smaller than 24 × 24 px.
async function smallTargets(page) {
  await page.locator('.facets-disclosure > summary').click();
  return page.locator('.result-sort a, .per-page a, .facet-link, .page-link, .clear-filters').evaluateAll((links) =>
    links.filter((a) => a.getClientRects().length > 0)
      .map((a) => [a.textContent.trim(), a.getBoundingClientRect()])
      .filter(([, r]) => r.width < 24 || r.height < 24)
      .map(([text, r]) => `${text}: ${Math.round(r.width)}×${Math.round(r.height)}`));
}

test('on a phone the search page\'s links are targets of 24 × 24 px at least', async () => {
  const page = await env.browser.newPage({ viewport: { width: 390, height: 900 } });
  await page.goto(`${env.stack.portalUrl}/search?q=&per_page=10&kind=data`, { waitUntil: 'load' });
  assert.deepEqual(await smallTargets(page), []);
  await page.close();
});

for (const signedIn of [false, true]) {
  const who = signedIn ? 'signed in' : 'not signed in';
  test(`${who}: no page scrolls sideways and the header's menu can be reached`, async () => {
    const context = await contextFor(signedIn ? longLogin : '');
    const page = await context.newPage();
    const problems = watchPage(page);
    const faults = [];
    for (const width of widths) {
      await page.setViewportSize({ width, height: 900 });
      for (const path of signedIn ? [...pages, '/user'] : pages) {
        await page.goto(env.stack.portalUrl + path, { waitUntil: 'load' });
        const by = await overflow(page);
        if (by > 0) faults.push(`${path} at ${width} px scrolls sideways by ${by} px`);
      }
      await page.goto(`${env.stack.portalUrl}/search?q=ocean`, { waitUntil: 'load' });
      for (const fault of await menuFaults(page, signedIn)) faults.push(`at ${width} px: ${fault}`);
      await page.screenshot({ path: artifactPath(`widths-${signedIn ? 'signed-in' : 'anonymous'}-${width}-${fileName('/search?q=ocean')}.png`) });
    }
    assert.deepEqual(faults, []);
    assert.deepEqual(problems.filter((p) => p.includes(env.stack.portalUrl)), []);
    await context.close();
  });
}

for (const lang of ['de', 'fr']) {
  test(`in ${lang}, signed in: no page scrolls sideways and the language menu can be reached`, async () => {
    const context = await contextFor(longLogin);
    await context.addCookies([{ name: 'lang', value: lang, url: env.stack.portalUrl }]);
    const page = await context.newPage();
    const faults = [];
    for (const width of [...widths, 1400]) {
      await page.setViewportSize({ width, height: 900 });
      for (const path of pages) {
        await page.goto(env.stack.portalUrl + path, { waitUntil: 'load' });
        const by = await overflow(page);
        if (by > 0) faults.push(`${path} at ${width} px scrolls sideways by ${by} px`);
      }
      await page.goto(`${env.stack.portalUrl}/search?q=ocean`, { waitUntil: 'load' });
      const toggler = page.locator('.navbar-toggler');
      if (await toggler.isVisible()) {
        await toggler.click();
        await page.locator('#site-nav.show').waitFor();
      }
      for (const fault of await headerOverlaps(page)) faults.push(`at ${width} px: ${fault}`);
      for (const fault of await languageMenuFaults(page)) faults.push(`at ${width} px: ${fault}`);
      await page.screenshot({ path: artifactPath(`widths-${lang}-${width}-${fileName('/search?q=ocean')}.png`) });
    }
    assert.deepEqual(faults, []);
    await context.close();
  });
}
