// Finding and reading records in German and French: the search page (everything, a narrowed
// and sorted search, a later page, no hits, the catalog down), each kind's record page, a
// record that does not exist and the pages about datacenters and contributions show no English
// but the catalog's own data; counts take the language's plural and numbers its digit groups.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, namedStacks } from './lib/stack.mjs';
import { englishLeftovers } from '../lib/untranslated.mjs';

// 50 copies of the demo catalog: 2,000 records, enough for digit groups and a pager.
const stacks = namedStacks({ large: { replicate: 50 }, down: { catalog: false } });
let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The copies are named "<catalog name> #<n>": catalog data too.
const copyName = /^.+ #\d+$/;
// The site's own address and contact, from its settings, are the same in every language.
const allow = [copyName, 'https://www.example.org', 'contact@example.org'];
const languages = ['de', 'fr'];

// path, the status it answers with, the stack that serves it
const pages = [
  ['/search?q=', 200],
  ['/search?q=ocean&kind=computing&owner=Nordsee+Marine+Institute&sort=name', 200],
  ['/search?q=&kind=storage&sort=price&page=3', 200],
  ['/search?q=nothingmatchesthisword', 200],
  ['/details/data/data-argo-floats', 200],
  ['/details/computing/comp-ocean-forecast', 200],
  ['/details/storage/stor-nch-archive', 200],
  ['/details/datacenter/dc-lumen', 200],
  ['/details/data/no-such-record', 404],
  ['/datacenter', 200],
  ['/item', 200],
  ['/item/add', 200],
  ['/search?q=ocean', 502, 'down'],
];

for (const lang of languages) {
  test(`the pages of finding and reading records show no English in ${lang}`, async (t) => {
    const context = await browser.newContext();
    const page = await context.newPage();
    for (const [path, status, stackName = 'large'] of pages) {
      await t.test(path, async () => {
        const url = stacks[stackName].portalUrl + path;
        const left = await englishLeftovers(page, url, lang, { allow });
        assert.deepEqual(left, [], `${path} in ${lang}`);
        const answer = await page.goto(`${url}${url.includes('?') ? '&' : '?'}lang=${lang}`);
        assert.equal(answer.status(), status);
        assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
      });
    }
    await context.close();
  });
}

const nnbsp = '\u202f';  // between French digit groups
const nbsp = '\u00a0';   // before the euro sign
// path, where on the page, then the text in English, German and French
const numbers = [
  ['/search?q=', '#results-heading', '1–20 of 2,000 resources', '1–20 von 2.000 Ressourcen', `1–20 sur 2${nnbsp}000 ressources`],
  ['/search?q=&kind=storage&page=3', '#results-heading', '41–60 of 400 resources', '41–60 von 400 Ressourcen', '41–60 sur 400 ressources'],
  ['/search?q=ocean&sort=name', '#results-heading', '1–20 of 50 resources for “ocean”', '1–20 von 50 Ressourcen für „ocean“',
    `1–20 sur 50 ressources pour «${nbsp}ocean${nbsp}»`],
  ['/details/datacenter/dc-lumen', 'tbody tr >> nth=0 >> td >> nth=2', '16,896', '16.896', `16${nnbsp}896`],
  ['/details/datacenter/dc-lumen', 'aside dd >> nth=4', '€54,000.00', `54.000,00${nbsp}€`, `54${nnbsp}000,00${nbsp}€`],
  ['/details/storage/stor-nch-archive', '#storage-heading + dl dd >> nth=0', '9.77 TiB', '9,77 TiB', '9,77 Tio'],
  ['/details/computing/comp-image-segment', '#run-heading + dl dd >> nth=0', '8 cores', '8 Kerne', '8 cœurs'],
  ['/details/computing/comp-image-segment', '#run-heading + dl dd >> nth=2', '1 GPU', '1 GPU', '1 GPU'],
  ['/details/computing/comp-protein-fold', '#run-heading + dl dd >> nth=2', '2 GPUs', '2 GPUs', '2 GPU'],
  ['/details/computing/comp-ocean-forecast', 'aside dd >> nth=-1', '€1.20', `1,20${nbsp}€`, `1,20${nbsp}€`],
];

test('counts and numbers in each language', async (t) => {
  const page = await browser.newPage();
  for (const [path, where, ...texts] of numbers) {
    await t.test(`${path} ${where}`, async () => {
      for (const [i, lang] of ['en', 'de', 'fr'].entries()) {
        await page.goto(`${stacks.large.portalUrl}${path}${path.includes('?') ? '&' : '?'}lang=${lang}`);
        const shown = (await page.locator(where).textContent()).replace(/[ \t\n]+/g, ' ').trim();
        assert.equal(shown, texts[i], `${path} ${where} in ${lang}`);
      }
    });
  }
  await page.close();
});
