// The workflow editor in a real browser against the demo catalog: resources from the workspace
// and the catalog's search, checked links, undo, layout, saving to the portal and opening the
// saved graph again, export and open, and the keyboard.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { watchPage, artifactPath, stackAndBrowser } from './lib/stack.mjs';

const env = stackAndBrowser({ catalog: true });
// Each test starts before anything has been saved.
beforeEach(() => rmSync(join(env.stack.workdir, 'graph.xml'), { force: true }));

const ARGO = { id: 'data-argo-floats', name: 'Argo Float Profiles', kind: 'data' };
const OCEAN = { id: 'comp-ocean-forecast', name: 'Ocean Current Forecaster', kind: 'computing' };
const NORDLICHT = { id: 'dc-nordlicht', name: 'Nordlicht Compute Hall', kind: 'datacenter' };
const SCRATCH = { id: 'stor-nch-parallel', name: 'NCH Parallel Scratch', kind: 'storage' };

async function openEditor(context = env.browser, { hash = '', expected = [] } = {}) {
  const page = await context.newPage({ acceptDownloads: true });
  const problems = watchPage(page, { expected });
  await page.goto(`${env.stack.portalUrl}/workflow${hash}`, { waitUntil: 'networkidle' });
  await page.locator('#workflow-graph svg').waitFor();
  return { page, problems };
}

const label = (page, text) => page.locator('#workflow-graph text', { hasText: text });
const status = (page, text) => page.locator('#workflow-status', { hasText: text }).waitFor();

// The box drawn around a label, in page pixels.
async function boxOf(page, name) {
  await label(page, name).first().waitFor();
  return page.evaluate((text) => {
    const shown = [...document.querySelectorAll('#workflow-graph text')].find((t) => t.textContent.includes(text));
    const l = shown.getBoundingClientRect();
    const [x, y] = [l.x + l.width / 2, l.y + l.height / 2];
    const box = [...document.querySelectorAll('#workflow-graph rect')].map((r) => r.getBoundingClientRect())
      .find((r) => r.width > 100 && r.x <= x && x <= r.right && r.y <= y && y <= r.bottom);
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  }, name);
}

// Drags from near the top border of one box to the middle of another, as a person links them.
async function drawLink(page, from, to) {
  const a = await boxOf(page, from);
  const b = await boxOf(page, to);
  await page.mouse.move(a.x + a.width / 2, a.y + 3);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2 + 15, a.y - 10, { steps: 4 });
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 10 });
  await page.mouse.up();
}

// The attributes of each mxCell element of a graph's text.
function cellsOf(xml) {
  return [...xml.matchAll(/<mxCell\b([^>]*?)\/?>/g)].map(([, attrs]) =>
    Object.fromEntries([...attrs.matchAll(/([\w:]+)="([^"]*)"/g)].map(([, k, v]) => [k, v])));
}

// A graph as its boxes (ID and type word) and its links (between IDs), whatever its cell ids.
function shapeOf(xml) {
  const cells = cellsOf(xml);
  const resourceOf = Object.fromEntries(cells.filter((c) => c.rID).map((c) => [c.id, c.rID]));
  return {
    boxes: cells.filter((c) => c.rID).map((c) => `${c.rID} ${c.rType}`).sort(),
    links: cells.filter((c) => c.edge).map((c) => `${resourceOf[c.source]} -> ${resourceOf[c.target]}`).sort(),
  };
}

const draft = (page) => page.evaluate(() => localStorage.getItem('zuscout.workflow.draft'));
const graphFile = () => readFileSync(join(env.stack.workdir, 'graph.xml'), 'utf8');
const printedSince = (offset) => env.stack.output().slice(offset).split('\n');

async function waitForLines(offset, lines) {
  const missing = () => lines.filter((l) => !printedSince(offset).includes(l));
  for (let i = 0; i < 50 && missing().length; i++) await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(missing(), [], 'the portal printed every line');
}

async function save(page) {
  const [response] = await Promise.all([page.waitForResponse((r) => r.url().endsWith('/workflow/save')),
    page.getByRole('button', { name: 'Save', exact: true }).click()]);
  assert.equal(response.status(), 200);
  await status(page, 'Saved the workflow.');
}

async function exportXml(page) {
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Export XML' }).click()]);
  assert.equal(download.suggestedFilename(), 'graph.xml');
  return readFileSync(await download.path(), 'utf8');
}

async function openFile(page, xml, name = 'graph.xml') {
  await page.setInputFiles('#open-file', { name, mimeType: 'application/xml', buffer: Buffer.from(xml) });
}

async function addToWorkspace(page, r) {
  await page.goto(`${env.stack.portalUrl}/details/${r.kind}/${r.id}`, { waitUntil: 'networkidle' });
  await Promise.all([page.waitForURL(/\/workspace$/), page.click('button:has-text("Add to workspace")')]);
}

async function search(page, words, kind) {
  await page.fill('#catalog-q', words);
  await page.selectOption('#catalog-kind', kind);
  await page.click('#catalog-search button[type=submit]');
}
const hit = (page, r) => page.locator('#catalog-hits .resource-entry', { hasText: r.id });

test('resources from the workspace and the search are linked, saved, and opened again from the portal', async () => {
  const collector = await env.browser.newPage();
  for (const r of [ARGO, OCEAN]) await addToWorkspace(collector, r);
  await collector.close();

  const { page, problems } = await openEditor();
  await status(page, 'No workflow has been saved on the portal yet');
  const workspace = page.locator('#workspace-resources');
  assert.deepEqual(await workspace.locator('h4').allTextContents(), ['Data sets', 'Computing units']);
  const argo = workspace.locator('.resource-entry', { hasText: ARGO.name });
  const ocean = workspace.locator('.resource-entry', { hasText: OCEAN.name });
  await argo.dragTo(page.locator('#workflow-graph'), { targetPosition: { x: 150, y: 100 } });
  await status(page, `Placed ${ARGO.name} (data set).`);
  await ocean.focus();
  await page.keyboard.press('Enter');
  await label(page, OCEAN.name).waitFor();
  await search(page, 'Nordlicht', 'datacenter');
  await hit(page, NORDLICHT).press('Enter');
  await label(page, NORDLICHT.name).waitFor();
  assert.match(await page.title(), /^\* Workflow editor/, 'unsaved changes are marked in the title');

  await drawLink(page, ARGO.name, OCEAN.name);
  await status(page, `Linked ${ARGO.name} (data set) to ${OCEAN.name} (computing unit).`);
  await drawLink(page, OCEAN.name, NORDLICHT.name);
  const linked = shapeOf(await draft(page));
  assert.deepEqual(linked.links, [`${ARGO.id} -> ${OCEAN.id}`, `${OCEAN.id} -> ${NORDLICHT.id}`].sort());

  await page.locator('#workflow-graph').focus();
  await page.keyboard.press('Control+z');
  assert.deepEqual(shapeOf(await draft(page)).links, [`${ARGO.id} -> ${OCEAN.id}`], 'undo takes the last link away');
  await page.keyboard.press('Shift+Control+Z');
  assert.deepEqual(shapeOf(await draft(page)), linked, 'redo brings it back');

  await page.getByRole('button', { name: 'Arrange' }).click();
  const left = {};
  for (const r of [ARGO, OCEAN, NORDLICHT]) left[r.id] = (await boxOf(page, r.name)).x;
  assert.ok(left[ARGO.id] < left[OCEAN.id] && left[OCEAN.id] < left[NORDLICHT.id], 'layers follow the links');

  const offset = env.stack.output().length;
  await save(page);
  assert.doesNotMatch(await page.title(), /^\*/);
  const saved = graphFile();
  assert.deepEqual(shapeOf(saved), linked);
  const cells = cellsOf(saved);
  const cellOf = (r) => cells.find((c) => c.rID === r.id).id;
  await waitForLines(offset, [
    `${cellOf(ARGO)}: ${ARGO.id} data`, `${cellOf(OCEAN)}: ${OCEAN.id} computing`, `${cellOf(NORDLICHT)}: ${NORDLICHT.id} datacenter`,
    `Link: ${cellOf(ARGO)} ${cellOf(OCEAN)}`, `Link: ${cellOf(OCEAN)} ${cellOf(NORDLICHT)}`]);
  assert.ok(await page.locator('#workflow-minimap svg').count(), 'the minimap draws the graph');
  await page.screenshot({ path: artifactPath('workflow.png'), fullPage: true });
  assert.deepEqual(problems, []);
  await page.close();

  // Another browser has no draft: it shows what the portal keeps.
  const fresh = await env.browser.newContext({ acceptDownloads: true });
  const other = await openEditor(fresh);
  await status(other.page, 'Showing the workflow last saved on the portal.');
  for (const r of [ARGO, OCEAN, NORDLICHT]) await label(other.page, r.name).waitFor();
  const exported = await exportXml(other.page);
  assert.deepEqual(shapeOf(exported), linked);
  assert.doesNotMatch(await other.page.title(), /^\*/, 'what was just read is not unsaved');

  const [picture] = await Promise.all([other.page.waitForEvent('download'),
    other.page.getByRole('button', { name: 'Export SVG' }).click()]);
  assert.equal(picture.suggestedFilename(), 'graph.svg');
  const svg = readFileSync(await picture.path(), 'utf8');
  assert.match(svg, /^<svg[^>]*xmlns="http:\/\/www\.w3\.org\/2000\/svg"/);
  for (const r of [ARGO, OCEAN, NORDLICHT]) assert.ok(svg.includes(r.name), `the picture shows ${r.name}`);

  other.page.once('dialog', (d) => d.accept());
  await other.page.getByRole('button', { name: 'New' }).click();
  await label(other.page, ARGO.name).waitFor({ state: 'detached' });
  await openFile(other.page, exported);
  await status(other.page, 'Opened graph.xml.');
  for (const r of [ARGO, OCEAN, NORDLICHT]) await label(other.page, r.name).waitFor();
  assert.deepEqual(shapeOf(await draft(other.page)), linked);
  assert.deepEqual(other.problems, []);
  await fresh.close();
});

test('an ID the catalog does not hold is refused, one it holds is placed with its name', async () => {
  const { page, problems } = await openEditor(env.browser, { expected: [/\/api\/v1\/data\/no-such-set$/] });
  await page.getByRole('button', { name: 'Place' }).click();
  await status(page, 'Enter the resource ID first.');
  await page.fill('#resource-id', 'no-such-set');
  await page.getByRole('button', { name: 'Place' }).click();
  await status(page, 'The catalog holds no data set with the ID “no-such-set”.');
  assert.equal(await page.locator('#workflow-graph text').count(), 0, 'no box was placed');
  await page.fill('#resource-id', SCRATCH.id);
  await page.selectOption('#resource-kind', 'storage');
  await page.getByRole('button', { name: 'Place' }).click();
  await label(page, SCRATCH.name).waitFor();
  assert.deepEqual(shapeOf(await draft(page)).boxes, [`${SCRATCH.id} storage`]);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a link to the same box or a second one between two boxes is refused with its reason, an unusual one is marked', async () => {
  const context = await env.browser.newContext();
  const { page, problems } = await openEditor(context, { hash: `#add=datacenter:${NORDLICHT.id}:&add=data:${ARGO.id}:` });
  await label(page, ARGO.name).waitFor();
  await label(page, NORDLICHT.name).waitFor();

  await drawLink(page, ARGO.name, ARGO.name);
  await status(page, 'Not linked: a box cannot be linked to itself.');
  await drawLink(page, NORDLICHT.name, ARGO.name);
  await status(page, 'A datacenter does not usually lead to a data set'.toLowerCase());
  assert.equal(await page.locator('#workflow-graph path[stroke-dasharray]').count() > 0, true, 'the unusual link is dashed');
  await drawLink(page, NORDLICHT.name, ARGO.name);
  await status(page, `Not linked: ${NORDLICHT.name} (datacenter) is already linked to ${ARGO.name} (data set).`);

  // One box selected: the next box clicked is where the link goes, and the same box is refused.
  await label(page, ARGO.name).click();
  await page.getByRole('button', { name: 'Link selected' }).click();
  await status(page, `Now tap or click the box to link ${ARGO.name}`);
  await label(page, ARGO.name).click();
  await status(page, 'Not linked: a box cannot be linked to itself.');
  await page.locator('#workflow-graph').press('Escape');
  await page.getByRole('button', { name: 'Link selected' }).click();
  await status(page, 'Tap or click a box, press Link selected');
  await label(page, NORDLICHT.name).click();
  await label(page, ARGO.name).click({ modifiers: ['Control'] });
  await page.getByRole('button', { name: 'Link selected' }).click();
  await status(page, `Not linked: ${NORDLICHT.name} (datacenter) is already linked to ${ARGO.name} (data set).`);
  assert.deepEqual(shapeOf(await draft(page)).links, [`${NORDLICHT.id} -> ${ARGO.id}`]);

  // Zoom changes what is shown, not the graph; Fit brings every box into view.
  const before = await boxOf(page, ARGO.name);
  await page.getByRole('button', { name: 'Zoom in' }).click();
  assert.ok((await boxOf(page, ARGO.name)).width > before.width * 1.1);
  for (let i = 0; i < 6; i++) await page.getByRole('button', { name: 'Zoom in' }).click();
  await page.getByRole('button', { name: 'Fit' }).click();
  const canvas = await page.locator('#workflow-graph').boundingBox();
  for (const name of [ARGO.name, NORDLICHT.name]) {
    const b = await boxOf(page, name);
    assert.ok(b.x >= canvas.x && b.x + b.width <= canvas.x + canvas.width && b.y + b.height <= canvas.y + canvas.height, `${name} is in view`);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test('keyboard only: a box is placed, moved, deleted and brought back, and Enter opens its record', async () => {
  const context = await env.browser.newContext();
  const { page, problems } = await openEditor(context);
  await page.locator('#catalog-q').focus();
  await page.keyboard.type('Nordlicht');
  await page.keyboard.press('Tab');  // to the kind: datacenters
  for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowDown');
  assert.equal(await page.inputValue('#catalog-kind'), 'datacenter');
  await page.keyboard.press('Tab');  // Search
  await page.keyboard.press('Enter');
  await hit(page, NORDLICHT).waitFor();
  await page.keyboard.press('Tab');  // the first hit
  assert.equal(await page.evaluate(() => document.activeElement.textContent), `${NORDLICHT.name}Datacenter${NORDLICHT.id}`);
  await page.keyboard.press('Enter');
  await label(page, NORDLICHT.name).waitFor();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'workflow-graph', 'the canvas takes the focus');
  assert.match(await page.locator('#workflow-focus').textContent(), /^Nordlicht Compute Hall \(datacenter\), 0 links\./);

  const geometry = async () => (await draft(page)).match(/<mxGeometry x="(\d+)" y="(\d+)"/).slice(1).map(Number);
  const [x, y] = await geometry();
  for (const key of ['ArrowRight', 'ArrowRight', 'ArrowDown', 'Shift+ArrowLeft']) await page.keyboard.press(key);
  assert.deepEqual(await geometry(), [x + 19, y + 10]);

  const [record] = await Promise.all([context.waitForEvent('page'), page.keyboard.press('Enter')]);
  await record.waitForURL(`**/details/datacenter/${NORDLICHT.id}`);
  await record.close();

  await page.keyboard.press('Delete');
  await label(page, NORDLICHT.name).waitFor({ state: 'detached' });
  await page.keyboard.press('Control+z');
  await label(page, NORDLICHT.name).waitFor();
  for (const key of ['Control+a', 'Control+c', 'Control+v']) await page.keyboard.press(key);
  assert.deepEqual(shapeOf(await draft(page)).boxes, [`${NORDLICHT.id} datacenter`, `${NORDLICHT.id} datacenter`], 'a copy is pasted');
  // L on the first box, then on the second, links them.
  for (const key of ['Escape', 'Tab', 'l', 'l']) await page.keyboard.press(key);
  await status(page, 'Not linked: a box cannot be linked to itself.');
  for (const key of ['l', 'Tab', 'l']) await page.keyboard.press(key);
  const [link] = cellsOf(await draft(page)).filter((c) => c.edge);
  assert.ok(link.source !== link.target, 'the copy is linked to the first box');
  assert.deepEqual(shapeOf(await draft(page)).links, [`${NORDLICHT.id} -> ${NORDLICHT.id}`]);
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  assert.deepEqual(shapeOf(await draft(page)), { boxes: [`${NORDLICHT.id} datacenter`], links: [] }, 'undo takes link and copy away');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Tab');
  assert.match(await page.locator('#workflow-focus').textContent(), /^Nordlicht Compute Hall/, 'Tab goes to the box');
  await page.keyboard.press('Tab');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'workflow-graph', 'and past the last box out of the canvas');
  assert.deepEqual(problems, []);
  await context.close();
});

test('a draft with unsaved changes outlives a reload, is guarded on leaving, and a label keeps "+" and "%" through the save', async () => {
  const context = await env.browser.newContext({ acceptDownloads: true });
  const { page, problems } = await openEditor(context, { hash: `#add=storage:${SCRATCH.id}:` });
  await label(page, SCRATCH.name).waitFor();
  assert.equal(new URL(page.url()).hash, '', 'the add link is used once');
  await page.locator('#unsaved-mark').waitFor();

  // A person who clicked on the page is asked before it goes.
  await label(page, SCRATCH.name).click();
  const asked = new Promise((resolve) => page.once('dialog', (d) => { resolve(d.type()); d.accept(); }));
  await page.reload({ waitUntil: 'networkidle' });
  assert.equal(await asked, 'beforeunload');
  await status(page, 'Showing your unsaved workflow kept in this browser.');
  await label(page, SCRATCH.name).waitFor();

  // A label with the characters the double escape of a save has to carry.
  const exported = await exportXml(page);
  const relabelled = exported.replace(`value="${SCRATCH.name}"`, 'value="Scratch + 100% &amp; more"');
  await openFile(page, relabelled, 'relabelled.xml');
  await label(page, 'Scratch + 100% & more').waitFor();
  await save(page);
  assert.ok(graphFile().includes('value="Scratch + 100% &amp; more"'));
  assert.equal(await page.locator('#unsaved-mark').isHidden(), true);

  // "Load saved" asks before it drops a change, then shows the portal's graph.
  await page.fill('#resource-id', ARGO.id);
  await page.getByRole('button', { name: 'Place' }).click();
  await label(page, ARGO.name).waitFor();
  page.once('dialog', (d) => d.accept());
  await page.getByRole('button', { name: 'Load saved' }).click();
  await status(page, 'Showing the workflow last saved on the portal.');
  await label(page, ARGO.name).waitFor({ state: 'detached' });
  await label(page, 'Scratch + 100% & more').waitFor();
  assert.doesNotMatch(await page.title(), /^\*/);

  // Messages clear themselves.
  await page.locator('#workflow-status').filter({ hasText: /./ }).waitFor({ state: 'detached', timeout: 8000 });
  assert.deepEqual(problems, []);

  // While the portal cannot answer, the copy of the save kept here is shown, and said to be.
  await page.route('**/workflow/graph', (route) => route.fulfill({ status: 500, body: '' }));
  await page.reload({ waitUntil: 'networkidle' });
  await status(page, 'could not be loaded (status 500); showing the copy kept in this browser.');
  await label(page, 'Scratch + 100% & more').waitFor();
  await context.close();
});

test('at phone width, a refused save is shown and leaves the changes unsaved', async () => {
  const context = await env.browser.newContext({ viewport: { width: 390, height: 844 } });
  const { page } = await openEditor(context, { hash: `#add=data:${ARGO.id}:` });
  await label(page, ARGO.name).waitFor();
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390, 'nothing pushes the page sideways');
  await page.route('**/workflow/save', (route) => route.fulfill({ status: 400, body: '' }));
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await status(page, 'did not take the workflow (status 400)');
  assert.match(await page.title(), /^\* /);
  await context.close();
});

// Places a resource found with the panel's search by tapping it, as on a phone.
async function tapToPlace(page, resource) {
  await page.fill('#catalog-q', resource.id);
  await page.locator('#catalog-search').getByRole('button', { name: 'Search' }).tap();
  await page.locator('#catalog-hits .resource-entry', { hasText: resource.name }).tap();
  await status(page, `Placed ${resource.name}`);
}

// Whether the box of a label lies wholly in the window.
async function inView(page, name) {
  const box = await boxOf(page, name);
  const { width, height } = page.viewportSize();
  return box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
}

test('on a phone the canvas comes first, and taps place two boxes in view and link them', async () => {
  const context = await env.browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const { page, problems } = await openEditor(context);
  const canvas = await page.locator('#workflow-graph').boundingBox();
  assert.ok(canvas.y < 844, `the canvas starts on the first screen, not ${Math.round(canvas.y)} px down`);
  assert.equal(await page.locator('#panel-fold').evaluate((d) => d.open), false, 'the panel starts folded');
  await page.locator('#panel-fold > summary').tap();

  await tapToPlace(page, ARGO);
  await page.screenshot({ path: artifactPath('workflow-phone-placed.png') });
  assert.ok(await inView(page, ARGO.name), 'the first box is in view');
  await page.locator('#panel-fold').scrollIntoViewIfNeeded();
  await tapToPlace(page, OCEAN);
  assert.ok(await inView(page, OCEAN.name), 'the second box is in view');

  const argo = await boxOf(page, ARGO.name);
  await page.touchscreen.tap(argo.x + argo.width / 2, argo.y + argo.height / 2);
  await page.getByRole('button', { name: 'Link selected' }).tap();
  await status(page, `Now tap or click the box to link ${ARGO.name}`);
  const ocean = await boxOf(page, OCEAN.name);
  await page.touchscreen.tap(ocean.x + ocean.width / 2, ocean.y + ocean.height / 2);
  await status(page, `Linked ${ARGO.name} (data set) to ${OCEAN.name} (computing unit).`);
  await page.screenshot({ path: artifactPath('workflow-phone-linked.png') });
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390, 'nothing pushes the page sideways');
  assert.deepEqual(problems, []);
  await context.close();
});
