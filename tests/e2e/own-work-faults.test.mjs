// Faults of the database under the pages of one's own work. One that stops answering: its
// pages answer 503 with the failure page and the log has one warning for it, the other pages
// keep working, a save fails with a clear message, and once the database is back everything
// recovers by itself. One that takes no writes, and one that is full: the save fails saying
// so, the last version stays as it was. The portal killed in the middle of saves: after a
// restart every workflow holds whole versions only.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startPostgres } from '../lib/postgres.mjs';
import { launchBrowser, signInWithDemoProvider, startStack } from './lib/stack.mjs';

let postgres, stack, browser;

before(async () => {
  postgres = await startPostgres({ address: '127.0.0.1' });
  stack = await startStack({ catalog: true, provider: true, env: { ZUSCOUT__DATABASE: postgres.url } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await stack?.stop();
  await postgres?.remove();
});

const warnings = () => stack.output().split('\n').filter((line) => line.includes('[W] database:'));

test('database down: its pages 503 with one warning, the rest works, and it recovers', async () => {
  const context = await browser.newContext();
  await context.route((url) => url.hostname !== stack.address, (route) => route.abort());
  const page = await context.newPage();
  await signInWithDemoProvider(page, stack, 'alice', '/oidc?next=/workflows', '/workflows');
  assert.equal((await page.locator('h1').textContent()).trim(), 'Your workflows');

  await postgres.stop();
  for (const path of ['/workflows', '/workspace', '/workflows', '/user/data']) {
    const answer = await page.goto(`${stack.portalUrl}${path}`);
    assert.equal(answer.status(), 503, path);
    assert.equal((await page.locator('.failure-page h1').textContent()).trim(), 'Database unavailable');
  }
  for (const path of ['/search?q=argo', '/details/data/data-argo-floats', '/']) {
    assert.equal((await page.goto(`${stack.portalUrl}${path}`)).status(), 200, path);
  }
  const save = await page.request.post(`${stack.portalUrl}/workflow/save`, {
    form: { xml: encodeURIComponent('<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/></root></mxGraphModel>') },
    headers: { Origin: stack.portalUrl },
  });
  assert.equal(save.status(), 503);
  assert.match((await save.json()).error, /cannot be reached at the moment/);
  assert.equal(warnings().length, 1, `one warning for the fault:\n${warnings().join('\n')}`);

  await postgres.start();
  let status = 0;
  for (let i = 0; i < 40 && status !== 200; i++) {
    status = (await page.goto(`${stack.portalUrl}/workflows`)).status();
    if (status !== 200) await new Promise((r) => setTimeout(r, 250));
  }
  assert.equal(status, 200, 'back by itself');
  await context.close();
});

// A browser context of the stack's own address, signed in as login; its cookies as a header.
async function signedIn(on, login) {
  const context = await browser.newContext();
  await context.route((url) => url.hostname !== on.address, (route) => route.abort());
  const page = await context.newPage();
  await signInWithDemoProvider(page, on, login, '/oidc?next=/workflows', '/workflows');
  const cookie = (await context.cookies(on.portalUrl)).map((c) => `${c.name}=${c.value}`).join('; ');
  return { context, page, cookie };
}

// A graph of `boxes` boxes whose labels name the save and are `label` bytes long.
function graph(save, boxes = 3, label = 20) {
  const cells = Array.from({ length: boxes }, (_, i) =>
    `<mxCell id="b${i}" value="${save} ${i} ${'x'.repeat(label)}" style="data" rID="r${i}" rType="data" vertex="1" parent="1"/>`);
  return `<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>${cells.join('')}</root></mxGraphModel>`;
}

// The editor's save of xml, as a new workflow or over version `over` of workflow `into`:
// { status, body (parsed JSON) }.
async function saveGraph(on, cookie, xml, { into, over } = {}) {
  const fields = into ? { workflow: String(into), version: String(over) } : { name: 'Kept through faults' };
  const answer = await fetch(`${on.portalUrl}/workflow/save`, {
    method: 'POST',
    headers: { Cookie: cookie, Origin: on.portalUrl, 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ ...fields, xml: encodeURIComponent(xml) }).toString(),
  });
  const text = await answer.text();
  let body;
  try { body = JSON.parse(text); } catch { assert.fail(`the save answered ${answer.status} without JSON: ${text.slice(0, 300)}`); }
  return { status: answer.status, body };
}

// The graph of a version (the current one without `number`) as the editor opens it.
async function openedGraph(on, cookie, workflow, number) {
  const answer = await fetch(`${on.portalUrl}/workflow/graph?workflow=${workflow}${number ? `&version=${number}` : ''}`,
    { headers: { Cookie: cookie } });
  return { status: answer.status, version: Number(answer.headers.get('x-workflow-version')), xml: await answer.text() };
}

// What a refused save must say: that nothing was saved and the last version is intact, with
// nothing of the database's own words.
function assertRefusedClearly(saved) {
  assert.equal(saved.status, 503);
  assert.match(saved.body.error, /takes no changes at the moment, so nothing was saved; what you saved before is intact/);
  assert.doesNotMatch(saved.body.error, /SQLite|PostgreSQL|readonly|read-only|disk|full/i);
}

const psql = (...commands) => execFileSync('psql', [postgres.url, '-X', '-q', ...commands.flatMap((c) => ['-c', c])]);

test('a database that takes no writes: the save fails saying so, the last version is intact', async () => {
  const user = await signedIn(stack, 'carol');
  const first = await saveGraph(stack, user.cookie, graph('first'));
  assert.equal(first.status, 200, JSON.stringify(first.body));
  const warned = warnings().length;
  // Every session of the server, the portal's open ones too, turns read-only.
  psql('ALTER SYSTEM SET default_transaction_read_only = on', 'SELECT pg_reload_conf()');
  try {
    const refused = await saveGraph(stack, user.cookie, graph('second'), { into: first.body.workflow, over: 1 });
    assertRefusedClearly(refused);
    assert.equal(warnings().length, warned + 1, 'one warning for the fault');
    const kept = await openedGraph(stack, user.cookie, first.body.workflow);
    assert.deepEqual([kept.status, kept.version, kept.xml], [200, 1, graph('first')]);
    assert.equal((await user.page.goto(`${stack.portalUrl}/workflows`)).status(), 200, 'reading goes on');
  } finally {
    psql('ALTER SYSTEM RESET default_transaction_read_only', 'SELECT pg_reload_conf()');
  }
  const again = await saveGraph(stack, user.cookie, graph('second'), { into: first.body.workflow, over: 1 });
  assert.deepEqual([again.status, again.body.version], [200, 2]);
  await user.context.close();
});

test('a full database file: the save that does not fit fails saying so, the last version is intact', async () => {
  // No file of the portal's may grow past 1 MiB (and a byte, so that a write is cut short
  // within it, as on a disk that fills up).
  const full = await startStack({ catalog: false, provider: true, fileSizeLimit: (1 << 20) + 1 });
  try {
    const user = await signedIn(full, 'erin');
    const first = await saveGraph(full, user.cookie, graph('first'));
    assert.equal(first.status, 200, JSON.stringify(first.body));
    const big = graph('too big', 3000, 500);
    assertRefusedClearly(await saveGraph(full, user.cookie, big, { into: first.body.workflow, over: 1 }));
    assertRefusedClearly(await saveGraph(full, user.cookie, big));
    const kept = await openedGraph(full, user.cookie, first.body.workflow);
    assert.deepEqual([kept.status, kept.version, kept.xml], [200, 1, graph('first')]);
    const listed = await (await fetch(`${full.portalUrl}/api/v1/workflows`, { headers: { Cookie: user.cookie } })).json();
    assert.deepEqual(listed.workflows.map((w) => [w.id, w.current_version]), [[first.body.workflow, 1]]);
    // What fits in the room left is saved.
    const small = await saveGraph(full, user.cookie, graph('second'), { into: first.body.workflow, over: 1 });
    assert.deepEqual([small.status, small.body.version], [200, 2]);
    await user.context.close();
  } finally {
    await full.stop();
  }
});

test('the portal killed in the middle of saves: after a restart every workflow holds whole versions', async () => {
  const killed = await startStack({ catalog: false, provider: true });
  try {
    let user = await signedIn(killed, 'frank');
    // Four savers, each with a workflow of its own, saving version after version.
    const savers = Array.from({ length: 4 }, (_, k) => ({ k, workflow: null, version: 0, sent: new Set(), answered: [] }));
    let running = true;
    const loops = savers.map(async (saver) => {
      for (let i = 0; running && i < 100000; i++) {
        const xml = graph(`saver ${saver.k} save ${i}`, 1 + (i % 40), 10 + ((i * 37) % 400));
        saver.sent.add(xml);
        let saved;
        try {
          saved = await saveGraph(killed, user.cookie, xml, saver.workflow ? { into: saver.workflow, over: saver.version } : {});
        } catch { return; }  // the portal is gone
        if (saved.status !== 200) return;
        Object.assign(saver, { workflow: saved.body.workflow, version: saved.body.version });
        saver.answered.push({ version: saved.body.version, xml });
      }
    });
    const answered = () => savers.reduce((n, s) => n + s.answered.length, 0);
    for (let tries = 0; answered() < 200 && tries < 600; tries++) await new Promise((r) => setTimeout(r, 50));
    assert.ok(answered() >= 200, `only ${answered()} saves were answered`);
    await killed.restartPortal('SIGKILL');
    running = false;
    await Promise.all(loops);
    await user.context.close();

    user = await signedIn(killed, 'frank');  // sessions were in the killed process's memory
    const listed = await (await fetch(`${killed.portalUrl}/api/v1/workflows`, { headers: { Cookie: user.cookie } })).json();
    assert.deepEqual(listed.workflows.map((w) => w.id).sort(), savers.map((s) => s.workflow).sort());
    for (const saver of savers) {
      const detail = await (await fetch(`${killed.portalUrl}/api/v1/workflows/${saver.workflow}`, { headers: { Cookie: user.cookie } })).json();
      const numbers = detail.versions.map((v) => v.version);
      // The newest kept (50 by default), numbered without a gap down from the current one.
      assert.ok(detail.current_version >= saver.version, `${saver.workflow}: version ${saver.version} was answered`);
      assert.deepEqual(numbers, Array.from({ length: Math.min(50, detail.current_version) }, (_, n) => detail.current_version - n));
      const graphs = new Map();
      for (const v of detail.versions) {
        const opened = await openedGraph(killed, user.cookie, saver.workflow, v.version);
        assert.equal(opened.status, 200);
        assert.equal(opened.version, v.version);
        assert.ok(saver.sent.has(opened.xml), `version ${v.version} of ${saver.workflow} is a graph that was sent, whole`);
        assert.equal(opened.xml.split('style="data"').length - 1, v.boxes, `version ${v.version} counts its boxes`);
        graphs.set(v.version, opened.xml);
      }
      for (const { version, xml } of saver.answered) {
        if (graphs.has(version)) assert.equal(graphs.get(version), xml, `answered version ${version} of ${saver.workflow}`);
      }
      // And saving goes on from the current version.
      const next = await saveGraph(killed, user.cookie, graph('after the restart'), { into: saver.workflow, over: detail.current_version });
      assert.deepEqual([next.status, next.body.version], [200, detail.current_version + 1]);
    }
    await user.context.close();
  } finally {
    await killed.stop();
  }
});
