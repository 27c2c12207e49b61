// Work of one's own in real browsers, two signed-in users and a visitor side by side: each
// user's workspace and workflows are theirs alone, the visitor sees the shared ones labelled as
// such; adding from the results comes back to the hit; remove and clear; a workflow named,
// saved, reopened after a reload, an old version opened and reverted; two tabs on one workflow
// reach the choice a conflicting save offers; the account page's download and deletion.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { signInWithDemoProvider, stackAndBrowser, watchPage } from './lib/stack.mjs';

const env = stackAndBrowser({ catalog: true, provider: true });

const ARGO = { id: 'data-argo-floats', name: 'Argo Float Profiles', kind: 'data' };
const SCRATCH = { id: 'stor-nch-parallel', name: 'NCH Parallel Scratch', kind: 'storage' };

async function loopbackContext() {
  const context = await env.browser.newContext();
  await context.route((url) => url.hostname !== env.stack.address, (route) => route.abort());
  return context;
}

// A browser signed in as login, on its account page.
async function signedIn(login) {
  const context = await loopbackContext();
  const page = await context.newPage();
  await signInWithDemoProvider(page, env.stack, login, '/oidc?next=/user', '/user');
  return { context, page };
}

const entries = (page) => page.locator('.workspace-entry');
const go = (page, path) => page.goto(`${env.stack.portalUrl}${path}`, { waitUntil: 'networkidle' });

async function addFromRecordPage(page, r) {
  await go(page, `/details/${r.kind}/${r.id}`);
  await Promise.all([page.waitForURL(/\/workspace$/), page.click('button:has-text("Add to workspace")')]);
}

test('each user keeps a workspace of their own; the visitor sees the shared one, labelled', async () => {
  const alice = await signedIn('alice');
  const bob = await signedIn('bob');
  const visitor = await loopbackContext();
  const seen = await visitor.newPage();
  const problems = [watchPage(alice.page), watchPage(bob.page), watchPage(seen)];

  // A record page opened before the add, to add it again from.
  const stale = await alice.context.newPage();
  await go(stale, `/details/${ARGO.kind}/${ARGO.id}`);
  // From the results: back at the same hit, focused, the notice beside it.
  await go(alice.page, '/search?q=argo');
  const hit = alice.page.locator(`#hit-${ARGO.kind}-${ARGO.id}`);
  await Promise.all([alice.page.waitForURL(new RegExp(`#hit-${ARGO.kind}-${ARGO.id}$`)),
    hit.getByRole('button', { name: 'Add to workspace' }).click()]);
  assert.equal((await hit.locator('.hit-notice').textContent()).trim(), 'Added to your workspace. Open the workspace');
  assert.equal(await alice.page.evaluate(() => document.activeElement.closest('li')?.id), `hit-${ARGO.kind}-${ARGO.id}`);
  assert.equal((await hit.locator('.in-workspace').textContent()).trim(), 'In your workspace');
  // Adding it again says so; its record page now offers Remove.
  await Promise.all([stale.waitForURL(/\/workspace$/), stale.click('button:has-text("Add to workspace")')]);
  assert.equal((await stale.locator('.notice').textContent()).trim(), 'Already in your workspace: Argo Float Profiles.');
  await go(stale, `/details/${ARGO.kind}/${ARGO.id}`);
  assert.equal((await stale.locator('.in-workspace').textContent()).trim(), 'In your workspace');
  await stale.getByRole('button', { name: 'Remove from workspace' }).waitFor();
  await stale.close();
  await addFromRecordPage(alice.page, SCRATCH);
  assert.equal(await entries(alice.page).count(), 2);
  assert.equal(await alice.page.locator('.shared-workspace').count(), 0, 'her own, not the shared one');

  await go(bob.page, '/workspace');
  assert.equal((await bob.page.locator('h1').textContent()).trim(), 'Your workspace is empty');
  await go(bob.page, `/details/${ARGO.kind}/${ARGO.id}`);
  assert.equal(await bob.page.locator('.in-workspace').count(), 0, "not in his: in hers");

  // The catalog's shared workspace still takes every add, and the visitor sees it as shared.
  await go(seen, '/workspace');
  assert.match(await seen.locator('.shared-workspace').textContent(), /shared by everyone using the portal/);
  await seen.getByRole('link', { name: 'Sign in to keep a workspace of your own' }).waitFor();
  assert.ok(await seen.locator(`a[href="/details/${ARGO.kind}/${ARGO.id}"]`).count() > 0);
  const api = await seen.request.get(`${env.stack.portalUrl}/api/v1/workspace`);
  assert.equal((await api.json()).shared, true);
  const own = await alice.page.request.get(`${env.stack.portalUrl}/api/v1/workspace`);
  const mine = await own.json();
  assert.equal(mine.shared, false);
  assert.deepEqual(mine.data.map((r) => r.ID), [ARGO.id]);
  assert.equal(mine.storage.length, 1);

  // Remove one, then clear the rest after confirming.
  await go(alice.page, '/workspace');
  await Promise.all([alice.page.waitForURL(/\/workspace/),
    entries(alice.page).filter({ hasText: ARGO.name }).getByRole('button', { name: 'Remove' }).click()]);
  assert.equal(await entries(alice.page).count(), 1);
  await alice.page.click('#clear-workspace');
  assert.equal((await alice.page.locator('h1').textContent()).trim(), 'Clear your workspace?');
  await Promise.all([alice.page.waitForURL(/\/workspace$/), alice.page.click('#confirm-button')]);
  assert.equal((await alice.page.locator('h1').textContent()).trim(), 'Your workspace is empty');

  const counts = await go(alice.page, '/user');
  assert.equal(counts.status(), 200);
  assert.match(await alice.page.locator('#own-workspace-count').textContent(), /^0 resources/);
  problems.forEach((p) => assert.deepEqual(p, []));
  await Promise.all([alice.context.close(), bob.context.close(), visitor.close()]);
});

async function openEditor(page, query = '') {
  await go(page, `/workflow${query}`);
  await page.locator('#workflow-graph svg').waitFor();
}

async function place(page, r) {
  await page.fill('#resource-id', r.id);
  await page.selectOption('#resource-kind', r.kind);
  await page.getByRole('button', { name: 'Place' }).click();
  await page.locator('#workflow-graph text', { hasText: r.name }).first().waitFor();
}

async function save(page, expected = 200) {
  const [response] = await Promise.all([page.waitForResponse((r) => r.url().endsWith('/workflow/save')),
    page.getByRole('button', { name: 'Save', exact: true }).click()]);
  assert.equal(response.status(), expected);
  return response.status() === 200 ? response.json() : null;
}

const boxes = (page) => page.locator('#workflow-graph text').count();

test('named workflows: saved, reopened, an old version opened and reverted; others see none', async () => {
  const alice = await signedIn('alice');
  const bob = await signedIn('bob');
  const visitor = await loopbackContext();
  const seen = await visitor.newPage();
  const { page } = alice;
  const problems = watchPage(page);

  await openEditor(page);
  await page.locator('.own-workflow').waitFor();
  await page.fill('#workflow-name', 'Ocean study');
  await place(page, ARGO);
  const first = await save(page);
  assert.equal(first.version, 1);
  assert.equal(first.name, 'Ocean study');
  await page.locator('#workflow-status', { hasText: 'Saved version 1 of “Ocean study”.' }).waitFor();
  assert.equal(new URL(page.url()).search, `?workflow=${first.workflow}`);

  await page.reload({ waitUntil: 'networkidle' });
  await page.locator('#workflow-graph text', { hasText: ARGO.name }).first().waitFor();
  assert.equal((await page.locator('#workflow-title').textContent()).trim(), 'Ocean study');
  await place(page, SCRATCH);
  assert.equal((await save(page)).version, 2);

  await go(page, '/workflows');
  const row = page.locator('.workflow-row', { hasText: 'Ocean study' });
  assert.equal((await row.locator('.workflow-boxes').textContent()).trim(), '2');
  await row.getByRole('link', { name: 'History' }).click();
  assert.equal(await page.locator('.version-row').count(), 2);
  await page.locator('.version-row[data-version="1"]').getByRole('link', { name: 'Open' }).click();
  await page.locator('#workflow-graph text', { hasText: ARGO.name }).first().waitFor();
  await page.locator('#workflow-status', { hasText: 'This is version 1; the newest is version 2.' }).waitFor();
  assert.equal(await page.locator('#workflow-graph text', { hasText: SCRATCH.name }).count(), 0);

  await go(page, `/workflows/${first.workflow}`);
  await Promise.all([page.waitForURL(new RegExp(`/workflows/${first.workflow}$`)),
    page.locator('.version-row[data-version="1"]').getByRole('button', { name: 'Revert to this version' }).click()]);
  assert.equal(await page.locator('.version-row').count(), 3);
  assert.match(await page.locator('.version-row[data-version="3"]').textContent(), /current/);
  await openEditor(page, `?workflow=${first.workflow}`);
  await page.locator('#workflow-graph text', { hasText: ARGO.name }).first().waitFor();
  assert.equal(await page.locator('#workflow-graph text', { hasText: SCRATCH.name }).count(), 0);

  const listed = await (await page.request.get(`${env.stack.portalUrl}/api/v1/workflows`)).json();
  assert.deepEqual(listed.workflows.map((w) => [w.name, w.current_version]), [['Ocean study', 3]]);
  const his = await (await bob.page.request.get(`${env.stack.portalUrl}/api/v1/workflows`)).json();
  assert.deepEqual(his.workflows, []);
  const hers = await bob.page.request.get(`${env.stack.portalUrl}/api/v1/workflows/${first.workflow}`);
  assert.equal(hers.status(), 404, "another account's workflow is not found");
  const anonymous = await seen.request.get(`${env.stack.portalUrl}/api/v1/workflows`);
  assert.equal(anonymous.status(), 401);

  // From the editor's search: into her workspace, which the panel then lists.
  await page.fill('#catalog-q', 'scratch');
  await page.locator('#catalog-search button[type="submit"]').click();
  await page.getByRole('button', { name: `Add to workspace: ${SCRATCH.name}` }).click();
  await page.locator('#workflow-status', { hasText: `Added ${SCRATCH.name} to the workspace.` }).waitFor();
  await page.locator('#workspace-resources .resource-entry', { hasText: SCRATCH.name }).waitFor();
  const kept = await (await page.request.get(`${env.stack.portalUrl}/api/v1/workspace`)).json();
  assert.deepEqual(kept.storage.map((r) => r.ID), [SCRATCH.id]);

  // Not signed in: the one shared sketch, labelled as such.
  await openEditor(seen);
  assert.match(await seen.locator('.shared-sketch').textContent(), /shared sketch/);
  await seen.getByRole('link', { name: 'Sign in to keep your own workflows' }).waitFor();
  assert.equal(await boxes(seen), 0, "her workflow is not the shared sketch");
  assert.deepEqual(problems, []);
  await Promise.all([alice.context.close(), bob.context.close(), visitor.close()]);
});

test('two tabs on one workflow: the later save is offered reload, overwrite or a copy', async () => {
  const { context } = await signedIn('carol');
  const one = await context.newPage();
  const two = await context.newPage();
  await openEditor(one);
  await place(one, ARGO);
  const made = await save(one);
  await openEditor(two, `?workflow=${made.workflow}`);
  await two.locator('#workflow-graph text', { hasText: ARGO.name }).first().waitFor();

  await place(one, SCRATCH);
  assert.equal((await save(one)).version, 2);
  await place(two, SCRATCH);
  await save(two, 409);
  await two.locator('#conflict-choice').waitFor();
  assert.equal((await two.locator('#conflict-version').textContent()).trim(), '2');
  const [copy] = await Promise.all([
    two.waitForResponse((r) => r.url().endsWith('/workflow/save')),
    two.getByRole('button', { name: 'Save this drawing as a copy' }).click()]);
  const copied = await copy.json();
  assert.notEqual(copied.workflow, made.workflow);
  assert.match(copied.name, /^Copy of /);

  // Overwrite: the drawing becomes the newest version of the first workflow.
  await place(one, { id: 'comp-ocean-forecast', name: 'Ocean Current Forecaster', kind: 'computing' });
  await save(one);
  await openEditor(two, `?workflow=${made.workflow}`);
  await two.locator('#workflow-graph text', { hasText: ARGO.name }).first().waitFor();
  await save(one);  // version 4 now; the second tab still has version 3
  await save(two, 409);
  const [overwritten] = await Promise.all([
    two.waitForResponse((r) => r.url().endsWith('/workflow/save')),
    two.getByRole('button', { name: 'Overwrite it with this drawing' }).click()]);
  assert.equal((await overwritten.json()).version, 5);
  await context.close();
});

test('the account page: counts, download of everything, and deleting it all signs out', async () => {
  const { context, page } = await signedIn('dora');
  await addFromRecordPage(page, ARGO);
  await openEditor(page);
  await place(page, ARGO);
  const made = await save(page);
  await place(page, SCRATCH);
  await save(page);

  await go(page, '/user');
  assert.equal((await page.locator('#own-workspace-count').textContent()).trim(), '1 resource in your workspace');
  assert.equal((await page.locator('#own-workflow-count').textContent()).trim(), '1 workflow');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-my-data')]);
  assert.equal(download.suggestedFilename(), 'zuscout-my-data.json');
  const mine = JSON.parse(readFileSync(await download.path(), 'utf8'));
  assert.equal(mine.account.subject, 'dora');
  assert.deepEqual(mine.workspace.map((i) => [i.kind, i.id]), [[ARGO.kind, ARGO.id]]);
  assert.deepEqual(mine.workflows.map((w) => [w.id, w.versions.map((v) => v.version)]), [[made.workflow, [1, 2]]]);
  assert.match(mine.workflows[0].versions[1].graph, new RegExp(SCRATCH.id));

  await page.click('#delete-my-data');
  assert.equal((await page.locator('h1').textContent()).trim(), 'Delete your data?');
  await page.click('#confirm-button');
  // Signed out here, then at the provider, which sends the browser home.
  await page.waitForURL((url) => url.href.startsWith(`${env.stack.providerUrl}/session/end`));
  await page.getByRole('button', { name: 'Yes, sign me out' }).click();
  await page.waitForURL(`${env.stack.portalUrl}/`);
  await go(page, '/user');
  assert.equal(new URL(page.url()).pathname, '/login', 'signed out');

  await signInWithDemoProvider(page, env.stack, 'dora', '/oidc?next=/user', '/user');
  assert.equal((await page.locator('#own-workspace-count').textContent()).trim(), '0 resources in your workspace');
  assert.equal((await page.locator('#own-workflow-count').textContent()).trim(), '0 workflows');
  await context.close();
});
