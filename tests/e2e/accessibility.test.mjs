// Every page of the portal, at desktop and at phone width, passes axe-core without a serious
// or critical violation: the plain pages, search in its states, each kind's record page, the
// workspace empty, with entries and signed in, the account pages and the failure pages.
// Swagger UI at /swagger/ is another project's page: it must load and describe the portal's
// API, and what axe finds in its own markup is printed, not failed on.
// Focus stays visible: every element Tab reaches, the dark header's links and the editor's toolbar
// buttons among them, shows an outline or ring that stands out, and its text stays readable.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { startStack, launchBrowser, artifactPath } from './lib/stack.mjs';
import { plainPages } from '../lib/pages.mjs';

const axeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const widths = [['desktop', { width: 1280, height: 800 }], ['phone', { width: 390, height: 844 }]];
const failingImpacts = new Set(['serious', 'critical']);

let stack;          // the demo catalog and sign-in provider behind the portal
let withoutCatalog; // a portal whose catalog does not answer
let browser;
before(async () => {
  [stack, withoutCatalog] = await Promise.all([startStack({ provider: true }), startStack({ catalog: false })]);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await stack?.stop();
  await withoutCatalog?.stop();
});

// A browser context that reaches nothing but the given stack (the provider's pages ask for web fonts).
// bypassCSP: the portal allows no inline script, and axe-core is injected as one. Reduced motion
// turns Bootstrap's transitions off, so that colours are read as they settle.
async function contextFor(target, viewport) {
  const context = await browser.newContext({ viewport, bypassCSP: true, reducedMotion: 'reduce' });
  await context.route((url) => url.hostname !== target.address, (route) => route.abort());
  return context;
}

// The violations axe-core finds on the page as it is now, the serious and critical ones apart.
async function audit(page, foreign) {
  await page.addScriptTag({ path: axeScript });
  const context = foreign ? { exclude: [[foreign]] } : null;
  const violations = await page.evaluate(async (context) => (await window.axe.run(context ?? document)).violations.map((v) => ({
    rule: v.id, impact: v.impact, help: v.help,
    nodes: v.nodes.map((n) => ({ target: n.target.join(' '), summary: n.failureSummary })),
  })), context);
  return { failing: violations.filter((v) => failingImpacts.has(v.impact)), others: violations };
}

function describe(violations) {
  return violations.map((v) => `  ${v.rule} (${v.impact}): ${v.help}\n` + v.nodes.map((n) =>
    `    at ${n.target}\n      ${n.summary.replaceAll('\n', '\n      ')}`).join('\n')).join('\n');
}

// Opens `path` of `target`, expects `status` and an element matching `shows` (the state the page
// is meant to be audited in), and fails on what axe finds there.
async function checkPage(page, target, [path, status, shows, foreign], width) {
  const answer = await page.goto(target.portalUrl + path, { waitUntil: 'load' });
  assert.equal(answer.status(), status, `${path}: status`);
  assert.ok(await page.locator('main').count(), `${path} has a main landmark`);
  if (shows) assert.ok(await page.locator(shows).count(), `${path} shows ${shows}`);
  const { failing } = await audit(page, foreign);
  if (failing.length) {
    await page.screenshot({ path: artifactPath(`a11y-${width}-${path.replace(/\W+/g, '_')}.png`), fullPage: true });
  }
  assert.equal(failing.length, 0, `${path} at ${width} width:\n${describe(failing)}`);
}

// path, status, what the page must show
const anonymousPages = [
  ...plainPages.map(({ path, shows, foreign }) => [path, 200, shows, foreign]),
  ['/search?q=', 200, '.result'],
  ['/search?q=ocean', 200, '.result mark'],
  ['/search?q=&kind=computing&owner=Helix+Bioinformatics+Lab&sort=name', 200, '.filter-chip >> nth=1'],
  ['/search?q=&page=2', 200, '.pagination [aria-current="page"]:text-is("2")'],
  ['/search?q=nothingmatchesthisword', 200, 'h1:has-text("No resources found")'],
  ['/details/computing/comp-ocean-forecast', 200, '.rtype-computing'],
  ['/details/data/data-argo-floats', 200, 'pre[tabindex="0"]'],  // scrolls sideways at phone width
  ['/details/datacenter/dc-lumen', 200, '.rtype-datacenter'],
  ['/details/storage/stor-nch-archive', 200, '.rtype-storage'],
  ['/workspace', 200],
  ['/login', 200],
  ['/no-such-page', 404, '.failure-page'],
  ['/details/data/no-such-record', 404, '.failure-page'],
  ['/search?q=%zz', 400, '.failure-page'],
  ['/oidc-callback?state=unknown&code=x', 400, '.failure-page'],
  // Translated texts are longer and carry other quotes: the same pages in German and French.
  ...['de', 'fr'].flatMap((lang) => [
    [`/search?q=ocean&kind=computing&sort=name&lang=${lang}`, 200, '.filter-chip'],
    [`/search?q=&page=2&lang=${lang}`, 200, '.pagination [aria-current="page"]:text-is("2")'],
    [`/details/datacenter/dc-lumen?lang=${lang}`, 200, `html[lang="${lang}"] .rtype-datacenter`],
    [`/details/computing/comp-ocean-forecast?lang=${lang}`, 200, `html[lang="${lang}"] .rtype-computing`],
  ]),
];
const signedInPages = [['/workspace', 200, '.signed-in-as'], ['/user', 200, '#login-address'], ['/login', 200, '#login-address'],
  ['/logout', 200, 'form[action="/logout"] button'], ['/workflows', 200, '#new-workflow'],
  ['/workflow', 200, '.own-workflow']];
// One's own work in German and French, with an entry in the workspace and a workflow.
const ownWorkInLanguages = (workflow) => ['de', 'fr'].flatMap((lang) => [
  [`/workspace?lang=${lang}`, 200, `html[lang="${lang}"] .workspace-entry`],
  [`/workflows?lang=${lang}`, 200, `html[lang="${lang}"] .workflow-row`],
  [`/workflows/${workflow}?lang=${lang}`, 200, `html[lang="${lang}"] .version-row`],
  [`/user?lang=${lang}`, 200, `html[lang="${lang}"] #own-workflow-count`],
  [`/workflow?workflow=${workflow}&lang=${lang}`, 200, `html[lang="${lang}"] .own-workflow`],
]);

for (const [width, viewport] of widths) {
  test(`every page passes axe-core at ${width} width`, async (t) => {
    const context = await contextFor(stack, viewport);
    const page = await context.newPage();
    for (const row of anonymousPages) await t.test(row[0], () => checkPage(page, stack, row, width));

    await t.test('/workspace with entries', async () => {
      await page.goto(stack.portalUrl + '/search?q=', { waitUntil: 'networkidle' });
      for (const i of [0, 1]) {
        await Promise.all([page.waitForNavigation(),
          page.locator('.result').nth(i).locator('button', { hasText: 'Add to workspace' }).click()]);
      }
      const { failing } = await audit(page);  // the results with the notice of the add
      assert.equal(failing.length, 0, `notice at ${width} width:\n${describe(failing)}`);
      await checkPage(page, stack, ['/workspace', 200, '.workspace-entry >> nth=1'], width);
    });

    await t.test('signed in', async () => {
      await page.goto(stack.portalUrl + '/oidc?next=/workspace');
      await page.waitForURL((url) => url.href.startsWith(`${stack.providerUrl}/interaction/`));
      await page.fill('input[name="login"]', 'alice');
      await page.fill('input[name="password"]', 'any password');
      await page.click('button[type="submit"]');
      await page.getByRole('button', { name: 'Continue' }).click();
      await page.waitForURL(`${stack.portalUrl}/workspace`);
      for (const row of signedInPages) await checkPage(page, stack, row, width);
      const workflow = await page.evaluate(async () => {
        await fetch('/details/data/data-argo-floats', { method: 'POST', body: new URLSearchParams({ name: '' }) });
        const made = await fetch('/workflows', { method: 'POST', body: new URLSearchParams({ name: 'Ocean study' }) });
        return new URL(made.url).searchParams.get('workflow');
      });
      for (const row of ownWorkInLanguages(workflow)) await checkPage(page, stack, row, width);
      // The open menus too: at phone width the collapsed navigation first, then the account menu.
      const toggler = page.locator('.navbar-toggler');
      if (await toggler.isVisible()) await toggler.click();
      await page.locator('#account-menu').click();
      await page.locator('.dropdown-menu.show').waitFor();
      const { failing } = await audit(page);
      assert.equal(failing.length, 0, `account menu at ${width} width:\n${describe(failing)}`);
    });
    await context.close();

    await t.test('catalog unavailable', async () => {
      const unreachable = await contextFor(withoutCatalog, viewport);
      const failurePage = await unreachable.newPage();
      await checkPage(failurePage, withoutCatalog, ['/search?q=ocean', 502, 'h1:has-text("Catalog unavailable")'], width);
      await unreachable.close();
    });
  });
}

test('Swagger UI loads and describes the portal API (its own markup is only reported)', async () => {
  const context = await contextFor(stack, widths[0][1]);
  const page = await context.newPage();
  await page.goto(stack.portalUrl + '/swagger/', { waitUntil: 'load' });
  await page.locator('.opblock-summary-path').first().waitFor({ timeout: 15000 });
  assert.match(await page.locator('.info .title').textContent(), /zuscout API/);
  assert.deepEqual(await page.locator('.servers select option').allTextContents(), ['/api/v1']);
  const paths = await page.locator('.opblock-summary-path').allTextContents();
  for (const path of ['/data/{id}', '/computing/{id}', '/datacenter/{id}', '/storage/{id}', '/workspace'])
    assert.ok(paths.some((p) => p.trim() === path), `Swagger UI lists ${path} (shown: ${paths.join(', ')})`);
  const { others } = await audit(page);
  if (others.length) console.log(`axe-core on Swagger UI's own markup (reported only):\n${describe(others)}`);
  await context.close();
});

// What the focused element looks like: its focus indicator, its text against its own background
// and the outline against what is drawn just outside it (the skip link lies over the header). A
// background is null where a gradient or an image lies under it (the hero), which no single
// colour stands for.
function focusedLook() {
  const el = document.activeElement;
  const backgroundFrom = (node) => {
    for (; node; node = node.parentElement) {
      const style = getComputedStyle(node);
      if (style.backgroundImage !== 'none') return null;
      const colour = style.backgroundColor;
      if (colour !== 'transparent' && !/^rgba\(.*,\s*0\)$/.test(colour)) return colour;
    }
    return 'rgb(255, 255, 255)';
  };
  const style = getComputedStyle(el);
  const box = el.getBoundingClientRect();
  const outside = box.left - parseFloat(style.outlineOffset) - parseFloat(style.outlineWidth) - 2;
  const beside = outside >= 0
    ? document.elementsFromPoint(outside, box.top + box.height / 2).find((n) => n !== el && !el.contains(n))
    : null;
  const text = el.matches('input, select, textarea') ? el.value || el.placeholder : el.innerText;
  return { element: el === document.body ? null : el.outerHTML.slice(0, 120),
    outlined: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
    outlineColor: style.outlineColor, boxShadow: style.boxShadow, hasText: Boolean(text?.trim()),
    color: style.color, background: backgroundFrom(el), surroundings: backgroundFrom(beside ?? el.parentElement) };
}

function luminance(rgb) {
  const [r, g, b] = rgb.match(/[\d.]+/g).slice(0, 3).map(Number).map((c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
function contrast(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// What is wrong with the focus of the element Tab reached, as sentences (none: all is well).
function focusProblems(look) {
  const problems = [];
  if (!look.outlined && look.boxShadow === 'none') problems.push('no outline or ring');
  // The outline, or a ring drawn with it, stands out from what lies around.
  const ring = look.boxShadow.match(/rgb\([^)]*\)/)?.[0];  // an opaque one
  if (look.outlined && look.surroundings && ![look.outlineColor, ring].some((c) => c && contrast(c, look.surroundings) >= 3))
    problems.push(`outline ${look.outlineColor} (ring ${ring ?? 'none'}) on ${look.surroundings}`);
  if (look.hasText && look.background && contrast(look.color, look.background) < 4.5)
    problems.push(`text ${look.color} on ${look.background}`);
  return problems;
}

// Tabs once round every page of a few (a bounded number of presses) and checks each stop. The
// dark header's links and the editor's toolbar buttons must be among the stops.
test('every element Tab reaches shows its focus, and its text stays readable', async () => {
  const mustReach = ['Workspace</a>', 'Sign in</a>', 'Arrange</button>', 'Search the catalog</a>'];
  const reached = new Set();
  const problems = [];
  for (const [width, viewport] of widths) {
    const context = await contextFor(stack, viewport);
    const page = await context.newPage();
    for (const path of ['/', '/search?q=ocean', '/details/data/data-argo-floats', '/workflow', '/no-such-page']) {
      await page.goto(stack.portalUrl + path, { waitUntil: 'networkidle' });
      let first = null;
      for (let presses = 0; presses < 150; presses++) {
        await page.keyboard.press('Tab');
        const look = await page.evaluate(focusedLook);
        if (!look.element) continue;  // between the end of the page and its start
        if (look.element === first) break;
        first ??= look.element;
        for (const end of mustReach) if (look.element.includes(end)) reached.add(end);
        for (const problem of focusProblems(look)) problems.push(`${path} at ${width} width, ${look.element}: ${problem}`);
      }
      if (path === '/workflow') await page.screenshot({ path: artifactPath(`focus-workflow-${width}.png`) });
    }
    await context.close();
  }
  assert.deepEqual(problems, []);
  assert.deepEqual([...reached].sort(), [...mustReach].sort(), 'Tab reached the header links and the editor toolbar');
});
