// The workflow editor in a real browser: drawing, saving to the portal, export, open and the
// links from the details pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { watchPage, artifactPath, stackAndBrowser } from './lib/stack.mjs';

const env = stackAndBrowser({ catalog: false });

async function openEditor(hash = '') {
  const page = await env.browser.newPage({ acceptDownloads: true });
  const problems = watchPage(page);
  await page.goto(`${env.stack.portalUrl}/workflow${hash}`, { waitUntil: 'networkidle' });
  await page.locator('#workflow-graph svg').waitFor();
  return { page, problems };
}

const label = (page, text) => page.locator('#workflow-graph text', { hasText: text });

async function addBox(page, button, id, name = '') {
  await page.fill('#resource-id', id);
  await page.fill('#resource-name', name);
  await page.getByRole('button', { name: button }).click();
  await label(page, name || id).waitFor();
}

async function centre(locator) {
  const b = await locator.boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

// Drags from the middle of one box to the middle of another, as a person links them.
async function drawLink(page, from, to) {
  const a = await centre(label(page, from));
  const b = await centre(label(page, to));
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + 15, a.y + 10, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 10 });
  await page.mouse.up();
}

async function save(page) {
  const [response] = await Promise.all([page.waitForResponse((r) => r.url().endsWith('/workflow/save')),
    page.getByRole('button', { name: 'Save' }).click()]);
  assert.equal(response.status(), 200);
  await page.locator('#workflow-status', { hasText: 'Saved the workflow.' }).waitFor();
}

const graphFile = () => readFileSync(join(env.stack.workdir, 'graph.xml'), 'utf8');

// The attributes of each mxCell element, from the saved text.
function cellsOf(xml) {
  return [...xml.matchAll(/<mxCell\b([^>]*?)\/?>/g)].map(([, attrs]) =>
    Object.fromEntries([...attrs.matchAll(/([\w:]+)="([^"]*)"/g)].map(([, k, v]) => [k, v])));
}

// The portal's printed lines after the given output offset.
const printedSince = (offset) => env.stack.output().slice(offset).split('\n');

async function waitForLine(offset, line) {
  for (let i = 0; i < 50 && !printedSince(offset).includes(line); i++) await new Promise((r) => setTimeout(r, 100));
  assert.ok(printedSince(offset).includes(line), `the portal printed "${line}"`);
}

test('two boxes and a link drawn in the browser are saved and summarised', async () => {
  const { page, problems } = await openEditor();
  await addBox(page, 'Add data set', '42', 'Sea + temps 100%');
  await addBox(page, 'Add computing unit', 'c1');
  await drawLink(page, 'Sea + temps 100%', 'c1');
  const offset = env.stack.output().length;
  await save(page);

  const xml = graphFile();
  const cells = cellsOf(xml);
  const box = cells.find((c) => c.rID === '42');
  const unit = cells.find((c) => c.rID === 'c1');
  const link = cells.find((c) => c.edge === '1');
  assert.deepEqual([box.style, box.rType, box.value], ['data', 'data', 'Sea + temps 100%']);
  assert.deepEqual([unit.style, unit.rType, unit.value], ['computing', 'computing', 'c1']);
  assert.deepEqual([link.source, link.target], [box.id, unit.id]);
  assert.equal(cells.length, 5, 'the two bare cells, two boxes and one link');

  await waitForLine(offset, `Link: ${box.id} ${unit.id}`);
  const lines = printedSince(offset);
  const at = lines.indexOf(`graph> ${xml}`);
  assert.ok(at > 0, 'the unescaped XML is echoed after the parameter, behind its prefix');
  assert.deepEqual(lines.slice(at + 1, at + 4), [`${box.id}: 42 data`, `${unit.id}: c1 computing`, `Link: ${box.id} ${unit.id}`]);
  await page.screenshot({ path: artifactPath('workflow.png'), fullPage: true });
  assert.deepEqual(problems, []);
  await page.close();
});

test('a details link adds its box, and export, new and open bring the graph back', async () => {
  const { page, problems } = await openEditor('#add=storage:s%3A1:Cold%20store');
  await label(page, 'Cold store').waitFor();
  assert.equal(new URL(page.url()).hash, '', 'the add link is used once');

  const [download] = await Promise.all([page.waitForEvent('download'),
    page.getByRole('button', { name: 'Export' }).click()]);
  assert.equal(download.suggestedFilename(), 'graph.xml');
  const exported = readFileSync(await download.path(), 'utf8');
  assert.ok(cellsOf(exported).some((c) => c.rID === 's:1' && c.rType === 'storage' && c.style === 'storage'));

  page.once('dialog', (d) => d.accept());
  await page.getByRole('button', { name: 'New' }).click();
  await label(page, 'Cold store').waitFor({ state: 'detached' });

  await page.setInputFiles('#open-file', { name: 'graph.xml', mimeType: 'application/xml', buffer: Buffer.from(exported) });
  await page.locator('#workflow-status', { hasText: 'Opened graph.xml.' }).waitFor();
  await label(page, 'Cold store').waitFor();
  const offset = env.stack.output().length;
  await save(page);
  const id = cellsOf(graphFile()).find((c) => c.rID === 's:1').id;
  await waitForLine(offset, `${id}: s:1 storage`);
  assert.deepEqual(problems, []);
  await page.close();
});

test('selected boxes are linked and deleted with the buttons, and the drawing survives a reload', async () => {
  const { page, problems } = await openEditor();
  await addBox(page, 'Add storage', 's1');
  await addBox(page, 'Add datacenter', '007', 'North');
  await label(page, 's1').click();
  await label(page, 'North').click({ modifiers: ['Control'] });
  await page.getByRole('button', { name: 'Link selected' }).click();
  await page.reload({ waitUntil: 'networkidle' });
  await label(page, 'North').waitFor();
  await save(page);
  let cells = cellsOf(graphFile());
  const ids = Object.fromEntries(cells.filter((c) => c.rID).map((c) => [c.rID, c.id]));
  assert.deepEqual(cells.filter((c) => c.edge).map((c) => [c.source, c.target]), [[ids.s1, ids['007']]]);

  await label(page, 's1').click();
  await page.keyboard.press('Delete');
  await label(page, 's1').waitFor({ state: 'detached' });
  await save(page);
  cells = cellsOf(graphFile());
  assert.deepEqual(cells.filter((c) => c.rID).map((c) => [c.rID, c.rType]), [['007', 'datacenter']]);
  assert.equal(cells.filter((c) => c.edge).length, 0, 'the link went with its box');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a link needs two selected boxes, and a refused save is shown', async () => {
  const { page } = await openEditor();
  await addBox(page, 'Add data set', 'd1');
  await page.getByRole('button', { name: 'Link selected' }).click();
  await page.locator('#workflow-status', { hasText: 'Select exactly two boxes' }).waitFor();
  await page.getByRole('button', { name: 'Add data set' }).click();
  await page.locator('#workflow-status', { hasText: 'Enter the resource ID first.' }).waitFor();

  await page.route('**/workflow/save', (route) => route.fulfill({ status: 400, body: '' }));
  await page.getByRole('button', { name: 'Save' }).click();
  await page.locator('#workflow-status', { hasText: 'did not take the workflow (status 400)' }).waitFor();
  await page.close();
});
