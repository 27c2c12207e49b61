// Markup that reaches the workflow editor from a link's fragment or from a catalog record's ID
// stays text: no dialog, no element of its making, before and after a reload brings the kept
// draft back. Every page of this stack loads without a Content-Security-Policy report.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startStack, launchBrowser, watchPage } from './lib/stack.mjs';
import { plainPages } from '../lib/pages.mjs';

const repoRoot = resolve(import.meta.dirname, '../..');
const HOSTILE = '<img src=x onerror=alert(document.domain)>';

let stack;
let browser;
let dataDir;
before(async () => {
  // The demo catalog with one data set whose ID carries markup.
  dataDir = mkdtempSync(join(tmpdir(), 'zuscout-hostile-'));
  const data = JSON.parse(readFileSync(join(repoRoot, 'demo/catalog/data.json'), 'utf8'));
  data.data[0].ID = HOSTILE;
  data.data[0].name = `${HOSTILE} set`;
  writeFileSync(join(dataDir, 'data.json'), JSON.stringify(data));
  symlinkSync(join(repoRoot, 'demo/catalog/logos'), join(dataDir, 'logos'));
  stack = await startStack({ catalogData: join(dataDir, 'data.json') });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await stack?.stop();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

async function watchedPage() {
  const page = await browser.newPage();
  const problems = watchPage(page);
  // The editor asks before a reload leaves unsaved changes; any other dialog is a fault.
  page.on('dialog', (d) => {
    if (d.type() === 'beforeunload') return d.accept();
    problems.push(`dialog: ${d.message()}`);
    return d.dismiss();
  });
  return { page, problems };
}

// What the hostile text would have made, anywhere in the document.
const injected = (page) => page.evaluate(() => document.querySelectorAll('img[src="x"], [onerror]').length);

// The box's label and tooltip show the ID as text.
async function expectShownAsText(page) {
  const box = page.locator('#workflow-graph text', { hasText: '<img' });
  await box.waitFor();
  await box.hover();
  const tip = page.locator('.mxTooltip');
  await tip.waitFor();
  assert.match(await tip.textContent(), /<img src=x onerror=alert\(document\.domain\)>/);
  assert.equal(await injected(page), 0);
}

// The editor that `open` leads to shows the hostile box as text, and again once a reload has
// brought it back from the kept draft; nothing went wrong on the way.
async function expectTextBeforeAndAfterReload(open) {
  const { page, problems } = await watchedPage();
  await open(page);
  await expectShownAsText(page);
  await page.reload({ waitUntil: 'networkidle' });
  await expectShownAsText(page);
  assert.deepEqual(problems, []);
  await page.close();
}

test('a hostile fragment adds a box whose ID stays text, also after a reload', () =>
  expectTextBeforeAndAfterReload((page) =>
    page.goto(`${stack.portalUrl}/workflow#add=data:${encodeURIComponent(HOSTILE)}:`, { waitUntil: 'networkidle' })));

test('a record whose ID carries markup, opened in the editor from its details page, stays text', () =>
  expectTextBeforeAndAfterReload(async (page) => {
    await page.goto(`${stack.portalUrl}/details/data/${encodeURIComponent(HOSTILE)}`, { waitUntil: 'networkidle' });
    assert.equal(await injected(page), 0);
    await page.getByRole('link', { name: 'Open in workflow editor' }).click();
    await page.waitForURL(/\/workflow/);
  }));

test('a kept draft or an opened file that is not the editor\'s own is refused', async () => {
  const { page, problems } = await watchedPage();
  await page.goto(`${stack.portalUrl}/workflow`, { waitUntil: 'networkidle' });
  const styled = '<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>' +
    `<mxCell id="2" value="${HOSTILE.replaceAll('<', '&lt;')}" style="data;html=1" vertex="1" parent="1" rID="x" rType="data">` +
    '<mxGeometry x="20" y="20" width="150" height="54" as="geometry"/></mxCell></root></mxGraphModel>';
  await page.evaluate((xml) => localStorage.setItem('zuscout.workflow.draft', xml), styled);
  await page.reload({ waitUntil: 'networkidle' });
  await page.locator('#workflow-status', { hasText: 'could not be read' }).waitFor();
  await page.setInputFiles('#open-file', { name: 'bad.xml', mimeType: 'application/xml', buffer: Buffer.from(styled.replace('rType="data"', 'rType="evil"')) });
  await page.locator('#workflow-status', { hasText: 'the unknown type evil' }).waitFor();
  assert.equal(await injected(page), 0);
  assert.deepEqual(problems, []);
  await page.close();
});

// Each kind of page, with its scripts and styles, under the portal's policy.
test('no page reports a Content-Security-Policy violation', async () => {
  const paths = [...plainPages.map(({ path }) => path), '/search?q=forecaster',
    '/details/computing/comp-ocean-forecast', '/workspace', '/login', '/nowhere'];
  for (const path of paths) {
    const page = await browser.newPage();
    const violations = [];
    await page.exposeFunction('reportViolation', (v) => violations.push(v));
    await page.addInitScript(() => document.addEventListener('securitypolicyviolation',
      (e) => window.reportViolation(`${e.violatedDirective} ${e.blockedURI}`)));
    const console = [];
    page.on('console', (m) => { if (m.type() === 'error' && /Content Security Policy/.test(m.text())) console.push(m.text()); });
    const response = await page.goto(`${stack.portalUrl}${path}`, { waitUntil: 'networkidle' });
    assert.ok(response.headers()['content-security-policy'], `${path} carries the policy`);
    assert.deepEqual([...violations, ...console], [], path);
    await page.close();
  }
});
