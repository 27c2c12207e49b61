// The API and its OpenAPI document checked by validators nobody here wrote: @redocly/cli lint
// with its recommended rules and swagger-parser on the document; ajv on every documented answer
// of a running portal, errors included, and on the answers to wrong methods and unreadable paths;
// and a Chromium page on another origin reading the API with the headers a client sends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import SwaggerParser from '@apidevtools/swagger-parser';
import Ajv from 'ajv';
import addFormats from 'ajv-formats';
import { namedStacks, launchBrowser, repoRoot, signInWithDemoProvider } from './lib/stack.mjs';

const documentPath = join(repoRoot, 'swagger/api-v1.json');
const doc = JSON.parse(readFileSync(documentPath, 'utf8'));

const stacks = namedStacks({ up: { provider: true }, down: { catalog: false } });

test('redocly lint with the recommended rules finds nothing', () => {
  const out = execFileSync(join(repoRoot, 'node_modules/.bin/redocly'),
    ['lint', '--extends=recommended', '--format=json', documentPath],
    { cwd: repoRoot, env: { ...process.env, REDOCLY_TELEMETRY: 'off', REDOCLY_SUPPRESS_UPDATE_NOTICE: 'true' } });
  const report = JSON.parse(out.toString());
  assert.deepEqual(report.totals, { errors: 0, warnings: 0, ignored: 0 },
    JSON.stringify(report.problems, null, 1));
});

test('swagger-parser validates the document', async () => {
  const api = await SwaggerParser.validate(structuredClone(doc));
  assert.equal(api.info.title, 'zuscout API');
});

const ajv = new Ajv({ strict: false, allErrors: true });
addFormats(ajv);
ajv.addSchema(doc, 'api');
// The validator of the schema at a JSON pointer into the document, its references resolved there.
const pointer = (...parts) => parts.map((p) => String(p).replaceAll('~', '~0').replaceAll('/', '~1')).join('/');
const schemaAt = (...parts) => {
  const validate = ajv.getSchema(`api#/${pointer(...parts)}`);
  assert.ok(validate && validate.schema !== doc, `no schema at ${parts.join(' ')}`);
  return validate;
};
const problemSchema = schemaAt('components', 'schemas', 'Problem');

function checkAgainst(validate, body, what) {
  assert.ok(validate(body), `${what}: ${ajv.errorsText(validate.errors)}\n${JSON.stringify(body).slice(0, 500)}`);
}

// A session signed in at the up stack with one saved workflow: its Cookie header and the
// workflow's number.
async function signedInWithWorkflow() {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await signInWithDemoProvider(page, stacks.up, 'alice', '/oidc?next=/user', '/user');
    const saved = await page.request.post(`${stacks.up.portalUrl}/workflow/save`, {
      form: { name: 'Documented', xml: encodeURIComponent('<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/></root></mxGraphModel>') },
      headers: { Origin: stacks.up.portalUrl },
    });
    assert.equal(saved.status(), 200, await saved.text());
    const cookies = await page.context().cookies(stacks.up.portalUrl);
    return { cookie: cookies.map((c) => `${c.name}=${c.value}`).join('; '), workflow: (await saved.json()).workflow };
  } finally {
    await browser.close();
  }
}

// Each documented operation with a request for each of its statuses: which stack answers, with
// what, and whether signed in (own); 304 uses the 200's ETag.
function requestsFor(path, own) {
  const record = (kind, id, missing) => ({
    200: ['up', `/api/v1/${kind}/${id}`], 304: ['up', `/api/v1/${kind}/${id}`],
    400: ['up', `/api/v1/${kind}/${id}?%zz`], 404: ['up', `/api/v1/${kind}/${missing}`],
    502: ['down', `/api/v1/${kind}/${id}`],
  });
  switch (path) {
    case '/search': return { 200: ['up', '/api/v1/search?q=a&per_page=10&page=2'], 304: ['up', '/api/v1/search?q=a'],
      400: ['up', '/api/v1/search?q=%zz'], 502: ['down', '/api/v1/search?q=a'] };
    case '/workspace': return { 200: ['up', '/api/v1/workspace'], 304: ['up', '/api/v1/workspace'],
      400: ['up', '/api/v1/workspace?%zz'], 502: ['down', '/api/v1/workspace'] };
    case '/{kind}': return { 200: ['up', '/api/v1/data?id=data-argo-floats'], 304: ['up', '/api/v1/data?id=data-argo-floats'],
      400: ['up', '/api/v1/data'], 404: ['up', '/api/v1/data?id=..'], 502: ['down', '/api/v1/data?id=x'] };
    case '/data/{id}': return record('data', 'data-argo-floats', 'nothing-here');
    case '/computing/{id}': return record('computing', 'comp-ocean-forecast', 'nothing-here');
    case '/datacenter/{id}': return record('datacenter', 'dc-nordlicht', 'nothing-here');
    case '/storage/{id}': return record('storage', 'stor-nch-archive', 'nothing-here');
    case '/workflows': return { 200: ['up', '/api/v1/workflows', 'own'], 304: ['up', '/api/v1/workflows', 'own'],
      400: ['up', '/api/v1/workflows?%zz'], 401: ['up', '/api/v1/workflows'] };
    case '/workflows/{id}': {
      const one = `/api/v1/workflows/${own.workflow}`;
      return { 200: ['up', one, 'own'], 304: ['up', one, 'own'], 400: ['up', `${one}?%zz`], 401: ['up', one],
        404: ['up', '/api/v1/workflows/999999999', 'own'] };
    }
    default: return null;
  }
}

test('every documented answer matches its schema and names its headers', async () => {
  let checked = 0;
  const own = await signedInWithWorkflow();
  for (const [path, item] of Object.entries(doc.paths)) {
    if (item.servers) continue;  // the DCAT-AP forms, read by RDF parsers (dcat.test.mjs)
    const requests = requestsFor(path, own);
    assert.ok(requests, `no requests for ${path}`);
    const responses = item.get.responses;
    assert.deepEqual(Object.keys(requests).sort(), Object.keys(responses).sort(), path);
    for (const [status, [which, target, signedIn]] of Object.entries(requests)) {
      const base = stacks[which].portalUrl;
      const headers = signedIn ? { Cookie: own.cookie } : {};
      if (status === '304') headers['If-None-Match'] = (await fetch(base + target, { headers })).headers.get('etag');
      const answer = await fetch(base + target, { headers });
      const what = `${path} ${status} (${target})`;
      assert.equal(String(answer.status), status, what);
      for (const name of Object.keys(responses[status].headers ?? {}))
        assert.ok(answer.headers.get(name), `${what}: no ${name}`);
      const content = responses[status].content;
      const text = await answer.text();
      if (!content) {
        assert.equal(text, '', what);
        continue;
      }
      const type = answer.headers.get('content-type');
      assert.ok(content[type], `${what}: ${type} is not documented`);
      checkAgainst(schemaAt('paths', path, 'get', 'responses', status, 'content', type, 'schema'),
        JSON.parse(text), what);
      checked += 1;
    }
  }
  assert.ok(checked >= 25, `${checked} answers checked`);
  // The check holds the answers to the document: a member no schema has fails it.
  const record = schemaAt('paths', '/{kind}', 'get', 'responses', '200', 'content', 'application/json', 'schema');
  assert.ok(record({ ID: 'x' }));
  assert.ok(!record({ ID: 'x', not_a_field: 1 }));
});

test('wrong methods, unknown and unreadable paths are problems with the API headers', async () => {
  const base = stacks.up.portalUrl;
  const cases = [
    ['POST', '/api/v1/search', 405], ['DELETE', '/api/v1/data/x', 405], ['PUT', '/api/v1/workspace', 405],
    ['PATCH', '/api/v1/data', 405], ['POST', '/api/v1/nowhere', 404], ['GET', '/api/v1/nowhere/at/all', 404],
    ['DELETE', '/api/v1/workflows/1', 405],
    ['GET', '/api/v1/data/%zz', 400], ['GET', '/api/v1/search?q=%', 400], ['GET', '/api/v1', 404],
  ];
  for (const [method, target, status] of cases) {
    const what = `${method} ${target}`;
    const answer = await fetch(base + target, { method, body: method === 'GET' ? undefined : '{}' });
    assert.equal(answer.status, status, what);
    assert.equal(answer.headers.get('content-type'), 'application/problem+json', what);
    assert.equal(answer.headers.get('access-control-allow-origin'), '*', what);
    if (status === 405) assert.equal(answer.headers.get('allow'), 'GET, HEAD, OPTIONS', what);
    const body = await answer.json();
    checkAgainst(problemSchema, body, what);
    assert.equal(body.status, status, what);
  }
});

test('a page on another origin reads the API with Content-Type and If-None-Match', async () => {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    // An origin of its own: the catalog's.
    await page.goto(stacks.up.catalogUrl + '/v1/search/byWord?word=ocean');
    const read = (url, headers) => page.evaluate(async ({ url, headers }) => {
      const answer = await fetch(url, { headers });
      const body = answer.status === 200 ? await answer.json() : null;
      return { status: answer.status, etag: answer.headers.get('ETag'), link: answer.headers.get('Link'), body };
    }, { url, headers });
    const url = stacks.up.portalUrl + '/api/v1/search?q=a&per_page=10';
    // Both headers make the request one that needs a preflight.
    const first = await read(url, { 'Content-Type': 'application/json', Accept: 'application/json' });
    assert.equal(first.status, 200);
    assert.match(first.etag, /^W\/"/);
    assert.match(first.link, /rel="next"/);
    assert.equal(first.body.links.next, `${stacks.up.portalUrl}/api/v1/search?q=a&per_page=10&page=2`);
    const again = await read(url, { 'Content-Type': 'application/json', 'If-None-Match': first.etag });
    assert.equal(again.status, 304);
    const missing = await page.evaluate(async (u) => (await fetch(u, { headers: { 'Content-Type': 'application/json' } })).json(),
      stacks.up.portalUrl + '/api/v1/data/nothing-here');
    assert.equal(missing.status, 404);
    assert.equal(missing.title, 'Not Found');
  } finally {
    await browser.close();
  }
});
