// Work of one's own and the workflow editor in German and French: the visitor's shared
// workspace, a signed-in workspace with entries and one the catalog no longer holds, the
// workflows and a workflow's history, the account page, the confirmations and notices of their
// forms, and the editor after placing a box, undo, a file it cannot open, a failed look-up and
// a conflicting save show no English (tests/lib/untranslated.mjs), with counts, dates and the
// editor's plural rule as each language writes them, and the editor's texts read from its JSON
// catalog.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { leftovers, pageTexts } from '../lib/untranslated.mjs';
import { repoRoot, signInWithDemoProvider, stackAndBrowser, watchPage } from './lib/stack.mjs';

const env = stackAndBrowser({ catalog: true, provider: true });
const buildDir = process.env.ZUSCOUT_BUILD_DIR ?? join(repoRoot, 'build');
const editorCatalog = (lang) => JSON.parse(readFileSync(join(buildDir, 'locale/json', `${lang}.json`), 'utf8'));

const ARGO = { id: 'data-argo-floats', name: 'Argo Float Profiles', kind: 'data' };
const SCRATCH = { id: 'stor-nch-parallel', name: 'NCH Parallel Scratch', kind: 'storage' };
const GONE = { id: 'data-withdrawn-survey', kind: 'data' };  // not in the demo catalog
const WORKFLOW = 'Ocean study';

// What each language shows for the counts, dates and notices below.
const EXPECTED = {
  de: {
    collected: '3 Ressourcen gesammelt', inWorkspace: '3 Ressourcen in Ihrem Arbeitsbereich', workflows: '1 Workflow',
    date: /^\d{1,2}\. \p{L}{3,4}\.? \d{4}, \d{2}:\d{2} UTC$/u, removed: `Aus Ihrem Arbeitsbereich entfernt: ${SCRATCH.name}.`,
    // n != 1: no box has no links, 0 takes the plural.
    noLinks: `${ARGO.name} (Datensatz), 0 Verbindungen.`,
  },
  fr: {
    collected: '3 ressources rassemblées', inWorkspace: '3 ressources dans votre espace de travail', workflows: '1 workflow',
    date: /^\d{1,2} \p{L}{3,5}\.? \d{4}, \d{2}:\d{2} UTC$/u, removed: `Retiré de votre espace de travail\u00a0: ${ARGO.name}.`,
    // n > 1: 0 takes the singular.
    noLinks: `${ARGO.name} (jeu de données), 0 lien.`,
  },
};

async function loopbackContext() {
  const context = await env.browser.newContext();
  await context.route((url) => url.hostname !== env.stack.address, (route) => route.abort());
  return context;
}

// The reader's choice of language, which forms and the editor's requests carry.
const chooseLanguage = (context, lang) =>
  context.addCookies([{ name: 'lang', value: lang, url: env.stack.portalUrl }]);

const at = (path, lang) => `${env.stack.portalUrl}${path}${path.includes('?') ? '&' : '?'}lang=${lang}`;

// The page frame (skip link, header and its menus, footer) is the layout's, checked on every
// plain page; here the texts the pages of one's own work and the editor show inside it.
async function textsInFrame(page) {
  await page.evaluate(() => {
    for (const frame of document.querySelectorAll('body > .skip-link, body > header.site-header, body > footer.site-footer')) frame.remove();
  });
  return pageTexts(page);
}

// The English left on path in lang, beside the same page in English.
async function englishOn(page, path, lang, allow) {
  await page.goto(at(path, 'en'), { waitUntil: 'networkidle' });
  const english = await textsInFrame(page);
  await page.goto(at(path, lang), { waitUntil: 'networkidle' });
  assert.equal(await page.evaluate(() => document.documentElement.lang), lang, `${path} in ${lang}`);
  return leftovers(english, await textsInFrame(page), lang, { allow });
}

// The confirmation a button leads to, in the language the context chose.
async function confirmation(page, start, button) {
  await page.goto(`${env.stack.portalUrl}${start}`, { waitUntil: 'networkidle' });
  await Promise.all([page.waitForURL((url) => url.pathname !== start), page.locator(button).click()]);
  await page.locator('#confirm-button').waitFor();
  return textsInFrame(page);
}

// Before a language is chosen: the record page in English.
async function addFromRecordPage(page, r) {
  await page.goto(`${env.stack.portalUrl}/details/${r.kind}/${r.id}`, { waitUntil: 'networkidle' });
  await Promise.all([page.waitForURL(/\/workspace$/), page.click('button:has-text("Add to workspace")')]);
}

test('the workspaces, workflows, history and account pages, their confirmations and notices', async () => {
  const visitor = await loopbackContext();
  const seen = await visitor.newPage();
  await addFromRecordPage(seen, ARGO);
  for (const lang of ['de', 'fr']) assert.deepEqual(await englishOn(seen, '/workspace', lang), [], `shared workspace in ${lang}`);

  const context = await loopbackContext();
  const page = await context.newPage();
  await signInWithDemoProvider(page, env.stack, 'ada', '/oidc?next=/user', '/user');
  const problems = watchPage(page);  // on the portal's pages, not the provider's
  await addFromRecordPage(page, ARGO);
  await addFromRecordPage(page, SCRATCH);
  // A record the catalog does not hold (any more) stays in the workspace that kept it.
  assert.equal(await page.evaluate(async ({ kind, id }) =>
    (await fetch(`/details/${kind}/${id}`, { method: 'POST', body: new URLSearchParams({ name: '' }) })).status, GONE), 200);
  await page.goto(`${env.stack.portalUrl}/workflows`);
  await page.fill('#new-workflow-name', WORKFLOW);
  await Promise.all([page.waitForURL(/\/workflow\?workflow=\d+$/), page.locator('#new-workflow button').click()]);
  const workflow = new URL(page.url()).searchParams.get('workflow');

  // Her address and account identifier, the workflow's name and the ID of the record gone.
  const allow = ['ada@example.org', 'ada', WORKFLOW, GONE.id];
  for (const lang of ['de', 'fr']) {
    for (const [path, shows] of [['/workspace', '.missing-record'], ['/workflows', '.workflow-row'],
      [`/workflows/${workflow}`, '.version-row'], ['/user', '#own-workflow-count']]) {
      assert.deepEqual(await englishOn(page, path, lang, allow), [], `${path} in ${lang}`);
      assert.ok(await page.locator(shows).count(), `${path} shows ${shows}`);
    }
    const expected = EXPECTED[lang];
    await page.goto(at('/workspace', lang));
    assert.equal((await page.locator('.workspace-total').textContent()).trim(), expected.collected);
    await page.goto(at('/user', lang));
    assert.equal((await page.locator('#own-workspace-count').textContent()).trim(), expected.inWorkspace);
    assert.equal((await page.locator('#own-workflow-count').textContent()).trim(), expected.workflows);
    for (const path of ['/workflows', `/workflows/${workflow}`]) {
      await page.goto(at(path, lang));
      assert.match((await page.locator('.workflow-row a[href^="/workflows/"], .version-row td:nth-child(2)').first().textContent()).trim(),
        expected.date, `the date on ${path} in ${lang}`);
    }
  }

  // Forms answer in the reader's language: the confirmations they ask for, the notices after.
  const confirmations = [['/workspace', '#clear-workspace'], ['/workflows', '.workflow-row form[action$="/delete"] button'],
    ['/user', '#delete-my-data']];
  await chooseLanguage(context, 'en');
  const english = [];
  for (const [start, button] of confirmations) english.push(...await confirmation(page, start, button));
  for (const lang of ['de', 'fr']) {
    await chooseLanguage(context, lang);
    const shown = [];
    for (const [start, button] of confirmations) shown.push(...await confirmation(page, start, button));
    assert.deepEqual(leftovers(english, shown, lang, { allow }), [], `confirmations in ${lang}`);

    const removed = lang === 'de' ? SCRATCH : ARGO;
    await page.goto(`${env.stack.portalUrl}/workspace`);
    await Promise.all([page.waitForURL(/\/workspace$/),
      page.locator(`form:has(input[name="id"][value="${removed.id}"]) button`).click()]);
    assert.equal((await page.locator('.notice').textContent()).trim(), EXPECTED[lang].removed);
  }
  assert.deepEqual(problems, []);
  await Promise.all([visitor.close(), context.close()]);
});

// Opens the editor on path in lang and waits for its diagram; records whether it asked for its
// catalog.
async function openEditor(context, path, lang, asked) {
  const page = await context.newPage();
  page.on('request', (r) => { if (r.url().includes('/static/i18n/')) asked.push(new URL(r.url()).pathname); });
  await page.goto(at(path, lang), { waitUntil: 'networkidle' });
  await page.locator('#workflow-graph svg').waitFor();
  return page;
}

// Runs the status line to a new message and gives the page's texts then.
async function after(page, act) {
  const before = await page.locator('#workflow-status').textContent();
  await act();
  await page.waitForFunction((text) => {
    const now = document.getElementById('workflow-status').textContent;
    return now !== '' && now !== text;
  }, before);
  return textsInFrame(page);
}

async function placeById(page, r) {
  await page.fill('#resource-id', r.id);
  await page.selectOption('#resource-kind', r.kind);
  await page.locator('#place-by-id button[type="submit"]').click();
}

const saveButton = (page) => page.locator('#save-graph');

// The editor as one person meets it, in lang: every text seen along the way, what each status
// said, and the requests for its catalog.
async function editorSession(lang) {
  const context = await loopbackContext();
  await chooseLanguage(context, lang);
  const signing = await context.newPage();
  await signInWithDemoProvider(signing, env.stack, `editor-${lang}`, '/oidc?next=/user', '/user');
  await signing.close();
  const asked = [];
  const page = await openEditor(context, '/workflow', lang, asked);
  const problems = watchPage(page, { expected: [/\/api\/v1\/data\/no-such-set$/, /\/workflow\/save$/] });
  const dialogs = [];
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  const seen = [...await textsInFrame(page)];
  const said = {};

  seen.push(...await after(page, () => placeById(page, ARGO)));
  seen.push(...await after(page, () => page.locator('#undo').click()));
  said.undone = await page.locator('#workflow-status').textContent();
  seen.push(...await after(page, () => page.locator('#redo').click()));
  await page.locator('#workflow-graph').focus();
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  said.focus = await page.locator('#workflow-focus').textContent();
  seen.push(said.focus);
  seen.push(...await after(page, () => page.setInputFiles('#open-file',
    { name: 'notes.xml', mimeType: 'text/xml', buffer: Buffer.from('<notes/>') })));
  seen.push(...await after(page, () => placeById(page, { id: 'no-such-set', kind: 'data' })));
  await page.locator('#new-graph').click();  // asks first; dismissed
  seen.push(...dialogs);
  seen.push(...await after(page, () => saveButton(page).click()));
  const workflow = new URL(page.url()).searchParams.get('workflow');

  // A second tab on the same workflow, saved after the first saved again: the choice to make.
  const other = await openEditor(context, `/workflow?workflow=${workflow}`, lang, asked);
  await other.locator('#workflow-graph text', { hasText: ARGO.name }).first().waitFor();
  await after(page, () => placeById(page, SCRATCH));
  await after(page, () => saveButton(page).click());
  await after(other, () => placeById(other, SCRATCH));
  seen.push(...await after(other, () => saveButton(other).click()));
  await other.locator('#conflict-choice').waitFor();
  said.conflict = await other.locator('#conflict-text').textContent();
  await context.close();
  return { seen, said, asked, problems };
}

test('the editor in German and French: its status line, dialogs and the conflict choice', async () => {
  const english = await editorSession('en');
  assert.deepEqual(english.asked, [], 'an English page asks for no catalog');
  assert.deepEqual(english.problems, []);
  assert.equal(english.said.focus, `${ARGO.name} (data set), 0 links. Arrows move it, Enter opens its record page, Delete deletes it.`);
  for (const lang of ['de', 'fr']) {
    const shown = await editorSession(lang);
    assert.deepEqual(shown.problems, []);
    assert.deepEqual(leftovers(english.seen, shown.seen, lang), [], `the editor in ${lang}`);
    assert.deepEqual([...new Set(shown.asked)], [`/static/i18n/${lang}.json`]);
    const catalog = editorCatalog(lang);
    assert.equal(shown.said.undone, catalog.texts['Undone. Redo brings it back.']);
    assert.ok(shown.said.focus.startsWith(EXPECTED[lang].noLinks), `${shown.said.focus} in ${lang}`);
    assert.match(shown.said.conflict, /\b2\b/);
  }
});
