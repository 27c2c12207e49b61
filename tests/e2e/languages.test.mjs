// The portal's frame and plain pages in German and French: no English left on them, the
// language menu that switches and keeps the page, the browser's Accept-Language, and the choice
// that survives sign-in and opening the editor and comes back with the account.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, namedStacks, signInWithDemoProvider, watchPage } from './lib/stack.mjs';
import { plainPages } from '../lib/pages.mjs';
import { englishLeftovers } from '../lib/untranslated.mjs';

const stacks = namedStacks({ demo: { catalog: true, provider: true }, withoutCatalog: { catalog: false } });
let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });
const languages = ['de', 'fr'];
// Names the portal shows as they are in every language: the site's own links in the footer,
// the formats of the catalog's files.
const allow = ['https://www.example.org', 'contact@example.org', 'Turtle', 'JSON-LD', 'RDF/XML'];

// A browser context that reaches nothing but the stack.
async function contextFor(stack, options = {}) {
  const context = await browser.newContext(options);
  await context.route((url) => url.hostname !== stack.address, (route) => route.abort());
  return context;
}

const documentLang = (page) => page.evaluate(() => document.documentElement.lang);
const menu = (page) => page.locator('header.site-header .language-menu');

// Opens the language menu (behind the toggler on a phone) and chooses a language by its name.
async function choose(page, name) {
  const toggler = page.locator('.navbar-toggler');
  if (await toggler.isVisible()) await toggler.click();
  await menu(page).locator('#language-menu').click();
  await Promise.all([page.waitForNavigation(), menu(page).getByRole('button', { name, exact: true }).click()]);
}

// The pages a reader meets before any catalog data.
const pages = [...plainPages.map(({ path }) => path), '/login', '/no-such-page'];

for (const lang of languages) {
  test(`no English is left on the frame and the plain pages in ${lang}`, async (t) => {
    const stack = stacks.demo;
    const context = await contextFor(stack);
    const page = await context.newPage();
    for (const path of pages) {
      await t.test(path, async () => {
        assert.deepEqual(await englishLeftovers(page, stack.portalUrl + path, lang, { allow }), []);
        assert.equal(await documentLang(page), lang);
      });
    }
    await t.test('the failure page of a catalog that does not answer', async () => {
      const down = stacks.withoutCatalog;
      const unreachable = await contextFor(down);
      const failing = await unreachable.newPage();
      assert.deepEqual(await englishLeftovers(failing, `${down.portalUrl}/search?q=ocean`, lang, { allow }), []);
      assert.equal(await failing.locator('main h1').textContent(), lang === 'de' ? 'Katalog nicht erreichbar' : 'Catalogue indisponible');
      await unreachable.close();
    });
    await t.test('signed in: the sign-out page and the account menu', async () => {
      await signInWithDemoProvider(page, stack, `ada-${lang}`, '/oidc?next=%2Flogout', '/logout');
      const login = `ada-${lang}@example.org`;
      assert.deepEqual(await englishLeftovers(page, `${stack.portalUrl}/logout`, lang, { allow: [...allow, login] }), []);
      assert.deepEqual(await englishLeftovers(page, `${stack.portalUrl}/login`, lang, { allow: [...allow, login] }), []);
    });
    await context.close();
  });
}

// Wide enough for the header's menu to stand in one row in every language.
const wide = { viewport: { width: 1600, height: 900 } };

test('the menu names each language in itself, switches, and keeps the page and its query', async () => {
  const stack = stacks.demo;
  const context = await contextFor(stack, wide);
  const page = await context.newPage();
  const problems = watchPage(page);
  const results = `${stack.portalUrl}/search?q=ocean&kind=data`;
  await page.goto(results);
  const entries = menu(page).locator('button[name="lang"]');
  assert.deepEqual(await entries.evaluateAll((all) => all.map((b) => [b.lang, b.textContent, b.getAttribute('aria-current')])),
    [['en', 'English', 'true'], ['de', 'Deutsch', 'false'], ['fr', 'Français', 'false']]);

  await choose(page, 'Deutsch');
  assert.equal(page.url(), results, 'back on the same page with its query');
  assert.equal(await documentLang(page), 'de');
  assert.equal(await menu(page).locator('[aria-current="true"]').textContent(), 'Deutsch');
  assert.equal((await context.cookies()).find((c) => c.name === 'lang')?.value, 'de');

  // By keyboard: the toggle, the arrow keys through the entries, Enter.
  await menu(page).locator('#language-menu').focus();
  await page.keyboard.press('Enter');
  await menu(page).locator('.dropdown-menu.show').waitFor();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Français');
  await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
  assert.equal(page.url(), results);
  assert.equal(await documentLang(page), 'fr');

  // A link that names a language does not outvote the choice made afterwards.
  await page.goto(`${results}&lang=de`);
  await choose(page, 'English');
  assert.equal(page.url(), results);
  assert.equal(await documentLang(page), 'en');
  assert.deepEqual(problems.filter((p) => p.includes(stack.portalUrl)), []);
  await context.close();
});

test('a browser that prefers Swiss German gets the pages in German', async () => {
  const stack = stacks.demo;
  const context = await contextFor(stack, { extraHTTPHeaders: { 'Accept-Language': 'de-CH, fr;q=0.8' } });
  const page = await context.newPage();
  await page.goto(`${stack.portalUrl}/`);
  assert.equal(await documentLang(page), 'de');
  assert.equal(await page.locator('h1').textContent(), 'Finden Sie die Ressourcen, die Ihre Forschung braucht');
  await context.close();
});

test('the choice survives sign-in and the editor, and comes back with the account', async () => {
  const stack = stacks.demo;
  const context = await contextFor(stack, wide);
  const page = await context.newPage();
  const start = '/search?q=ocean';
  await page.goto(stack.portalUrl + start);
  await choose(page, 'Français');
  assert.equal(await documentLang(page), 'fr');
  const signIn = await page.locator('header.site-header').getByRole('link', { name: 'Se connecter', exact: true }).getAttribute('href');
  await signInWithDemoProvider(page, stack, 'lin', signIn, start);
  assert.equal(await documentLang(page), 'fr', 'back on the page signed in from, in French');
  assert.equal((await page.locator('.signed-in-as').textContent()).trim(), 'lin@example.org');
  await page.goto(`${stack.portalUrl}/workflow`);
  assert.equal(await documentLang(page), 'fr', 'the editor in French');

  // Chosen while signed in, the language is the account's: a browser without a choice of its
  // own gets it at sign-in.
  await page.goto(stack.portalUrl + start);
  await choose(page, 'Deutsch');
  const elsewhere = await contextFor(stack);
  const other = await elsewhere.newPage();
  await signInWithDemoProvider(other, stack, 'lin', '/oidc?next=%2Fmap', '/map');
  assert.equal(await documentLang(other), 'de');
  assert.equal((await elsewhere.cookies()).find((c) => c.name === 'lang')?.value, 'de');
  // One that has chosen keeps its choice.
  const chosen = await contextFor(stack);
  const third = await chosen.newPage();
  await third.goto(`${stack.portalUrl}/map`);
  await choose(third, 'English');
  await signInWithDemoProvider(third, stack, 'lin', '/oidc?next=%2Fmap', '/map');
  assert.equal(await documentLang(third), 'en');
  await Promise.all([context.close(), elsewhere.close(), chosen.close()]);
});

test('every page names itself in each language for search engines', async () => {
  const stack = stacks.demo;
  const context = await contextFor(stack);
  const page = await context.newPage();
  await page.goto(`${stack.portalUrl}/search?q=ocean&lang=fr`);
  const alternates = await page.locator('link[rel="alternate"][hreflang]').evaluateAll((links) =>
    links.map((l) => [l.hreflang, l.getAttribute('href')]));
  const portalUrl = stack.portalUrl;
  assert.deepEqual(alternates, [
    ['en', `${portalUrl}/search?q=ocean&lang=en`], ['de', `${portalUrl}/search?q=ocean&lang=de`],
    ['fr', `${portalUrl}/search?q=ocean&lang=fr`], ['x-default', `${portalUrl}/search?q=ocean`]]);
  await context.close();
});
