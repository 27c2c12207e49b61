// The real portal with log_format = json and the access log on standard output: every line it
// prints, from the start on, is one JSON object, and a request's traceparent names it there.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStack } from './lib/stack.mjs';

let stack;
before(async () => {
  stack = await startStack({ catalog: true, appConf: 'log_format = json\naccess_log = stdout\n' });
});
after(async () => { await stack?.stop(); });

test('every line is JSON, and the access line carries the request id from traceparent', async () => {
  const trace = '0af7651916cd43dd8448eb211c80319c';
  const res = await fetch(`${stack.portalUrl}/search?q=argo`, { headers: { traceparent: `00-${trace}-b7ad6b7169203331-01` } });
  assert.equal(res.status, 200);
  await res.text();
  let lines = [];
  for (let i = 0; i < 50 && !lines.some((l) => l.request_id === trace); i++) {
    await new Promise((r) => setTimeout(r, 20));
    lines = stack.output().trim().split('\n').map((text) => {
      try { return JSON.parse(text); } catch { assert.fail(`not JSON: ${text}`); }
    });
  }
  assert.ok(lines.some((l) => l.level === 'info' && /Running on/.test(l.message)), 'the start-up lines too');
  const access = lines.find((l) => l.request_id === trace);
  assert.ok(access, 'the access line of the request');
  assert.equal(access.route, '/search');
  assert.equal(access.path, '/search');
  assert.equal(access.status, 200);
  assert.match(access.time, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
});
