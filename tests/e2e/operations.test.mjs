// The operations paths of the real portal: health, readiness and the Prometheus text, whose
// counters follow the requests made.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import parsePrometheusTextFormat from 'parse-prometheus-text-format';
import { startStack } from './lib/stack.mjs';

let stack;
before(async () => { stack = await startStack({ catalog: true }); });
after(async () => { await stack?.stop(); });

// The parsed families (the parser throws on text that is not in the format) and the text.
async function metrics() {
  const res = await fetch(`${stack.portalUrl}/metrics`);
  assert.equal(res.status, 200);
  assert.match(res.headers.get('content-type'), /^text\/plain; version=0\.0\.4/);
  const text = await res.text();
  return { families: parsePrometheusTextFormat(text), text };
}

// The value of the counter or gauge sample whose labels include `labels`; 0 when there is none.
function sample({ families }, name, labels) {
  const family = families.find((f) => f.name === name);
  const found = family?.metrics.find((m) => Object.entries(labels).every(([k, v]) => m.labels?.[k] === v));
  return found ? Number(found.value) : 0;
}

// The observations of a histogram with exactly one label. The parser merges the label sets
// of a histogram, so its _count line is read from the text.
function observations({ text }, name, [label, value]) {
  const line = text.split('\n').find((l) => l.startsWith(`${name}_count{${label}="${value}"}`));
  return line ? Number(line.split(' ').pop()) : 0;
}

test('healthz and readyz answer in plain text that no cache keeps', async () => {
  for (const [path, body] of [['/healthz', 'ok\n'], ['/readyz', 'ready\n']]) {
    const res = await fetch(`${stack.portalUrl}${path}`);
    assert.equal(res.status, 200, path);
    assert.equal(await res.text(), body);
    assert.equal(res.headers.get('cache-control'), 'no-store');
    assert.match(res.headers.get('content-type'), /^text\/plain/);
  }
});

test('the counters move with the requests, labelled by route pattern, never by raw path', async () => {
  const beforeRequests = await metrics();
  // The second search revalidates the answer the first one kept (If-None-Match, 304).
  for (const path of ['/details/data/first-id', '/details/data/second-id', '/no/such/page', '/search?q=tree', '/search?q=tree'])
    await (await fetch(`${stack.portalUrl}${path}`)).text();
  const afterRequests = await metrics();

  const moved = (name, labels) => sample(afterRequests, name, labels) - sample(beforeRequests, name, labels);
  assert.equal(moved('http_requests_total', { route: '/details/data/:id', method: 'GET', status: '404' }), 2);
  assert.equal(moved('http_requests_total', { route: 'unmatched', method: 'GET', status: '404' }), 1);
  assert.equal(moved('http_requests_total', { route: '/search', method: 'GET', status: '200' }), 2);
  const observed = (name, label) => observations(afterRequests, name, label) - observations(beforeRequests, name, label);
  assert.equal(observed('http_request_duration_seconds', ['route', '/search']), 2);
  assert.equal(moved('catalog_calls_total', { operation: 'SearchControllerSearchByWord', outcome: 'ok' }), 1);
  assert.equal(moved('catalog_calls_total', { operation: 'SearchControllerSearchByWord', outcome: 'not_modified' }), 1);
  assert.equal(moved('catalog_calls_total', { operation: 'DataControllerGetDataByID', outcome: 'http_4xx' }), 2);
  assert.equal(observed('catalog_call_duration_seconds', ['operation', 'SearchControllerSearchByWord']), 2);

  const routes = afterRequests.families.find((f) => f.name === 'http_requests_total').metrics.map((m) => m.labels.route);
  for (const route of routes) assert.doesNotMatch(route, /first-id|second-id|no\/such/);
  assert.ok(sample(afterRequests, 'http_open_connections', {}) >= 1);
  assert.equal(afterRequests.families.find((f) => f.name === 'http_sessions')?.type, 'GAUGE');
});

test('the process metrics and the build info are there, and promtool finds nothing to fault', async () => {
  const now = await metrics();
  assert.ok(sample(now, 'process_resident_memory_bytes', {}) > 1024 * 1024);
  assert.ok(sample(now, 'process_open_fds', {}) >= 3);
  assert.ok(sample(now, 'process_max_fds', {}) >= sample(now, 'process_open_fds', {}));
  assert.ok(sample(now, 'process_cpu_seconds_total', {}) > 0);
  const started = sample(now, 'process_start_time_seconds', {});
  assert.ok(Math.abs(started - Date.now() / 1000) < 600, `started at ${started}`);
  assert.equal(sample(now, 'zuscout_build_info', { version: 'dev' }), 1);
  assert.equal(now.families.find((f) => f.name === 'process_cpu_seconds_total').type, 'COUNTER');
  // promtool reads the text from standard input and exits non-zero on any problem it names.
  const checked = spawnSync('promtool', ['check', 'metrics'], { input: now.text, encoding: 'utf8' });
  assert.equal(checked.status, 0, `${checked.stdout}${checked.stderr}`);
});

test('health/dependencies answers ok while every dependency answers', async () => {
  const res = await fetch(`${stack.portalUrl}/health/dependencies`);
  assert.equal(res.status, 200);
  assert.equal(await res.text(), 'ok\n');
  assert.equal(res.headers.get('cache-control'), 'no-store');
});
