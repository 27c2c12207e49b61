// The check for English left on translated pages reads a page as a reader meets it: a marked
// name is one text, attributes read out count, scripts and texts tagged with another language
// do not.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './lib/stack.mjs';
import { leftovers, pageTexts } from '../lib/untranslated.mjs';

const browser = await launchBrowser();
after(() => browser.close());

const pageIn = (lang, heading, menu) => `<!doctype html><html lang="${lang}"><title>${heading}</title>
<body><h1>${heading}</h1><a href="/x"><mark>Argo</mark> Float Profiles</a>
<button aria-label="Close">×</button><input placeholder="${lang === 'de' ? 'Suchbegriff' : 'Search term'}">
<p>Sign in</p><nav><a lang="en" href="?lang=en">English</a> <a lang="de" href="?lang=de">Deutsch</a></nav>
<p>${menu}</p><script>const label = "Search";</script></body></html>`;

test('a German page with two English texts left: both found, nothing else', async () => {
  const page = await browser.newPage();
  await page.setContent(pageIn('en', 'Search', 'Menu'));
  const english = await pageTexts(page);
  assert.ok(english.includes('Argo Float Profiles'), 'the marked name is one text');
  await page.setContent(pageIn('de', 'Suche', 'Menü'));
  assert.deepEqual(leftovers(english, await pageTexts(page), 'de'), ['Close', 'Sign in']);
  await page.close();
});
