// The pages as machines read them: html-validate (html-validate:standard) on every page of the
// page list, the search, record pages of every kind, the workspace and failure pages; Google's
// required and recommended Dataset properties in every data set's JSON-LD; and robots.txt read
// by a parser that takes the first matching line and by one that takes the longest.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { HtmlValidate } from 'html-validate';
import robotsParser from 'robots-parser';
import { namedStacks } from './lib/stack.mjs';
import { plainPages } from '../lib/pages.mjs';

const stacks = namedStacks({ up: {}, down: { catalog: false } });

const validator = new HtmlValidate({ extends: ['html-validate:standard'] });

test('every page is valid HTML', async () => {
  const up = stacks.up.portalUrl;
  const targets = [
    ...plainPages.map((p) => [up, p.path, 200]),
    [up, '/search?q=', 200], [up, '/search?q=ocean&kind=data&sort=name', 200], [up, '/search?q=nothing-matches-this', 200],
    [up, '/details/data/data-argo-floats', 200], [up, '/details/computing/comp-ocean-forecast', 200],
    [up, '/details/datacenter/dc-nordlicht', 200], [up, '/details/storage/stor-nch-archive', 200],
    [up, '/workspace', 200], [up, '/login', 200],
    [up, '/no/such/page', 404], [up, '/details/data/nothing-here', 404],
    [stacks.down.portalUrl, '/search?q=ocean', 502], [stacks.down.portalUrl, '/details/data/x', 502],
  ];
  const found = [];
  for (const [base, path, status] of targets) {
    const answer = await fetch(base + path, { redirect: 'manual' });
    assert.equal(answer.status, status, path);
    const report = await validator.validateString(await answer.text());
    for (const r of report.results)
      for (const m of r.messages) found.push(`${path}:${m.line}:${m.column} ${m.ruleId}: ${m.message}`);
  }
  assert.deepEqual(found, []);
});

// What Google asks of a Dataset: name and description, required; the recommended properties
// wherever the record has what they say (a licence, an owner, a web location), never invented.
function googleDatasetProblems(ld, record, portal) {
  const problems = [];
  const text = (v) => typeof v === 'string' && v.trim() !== '';
  const isUrl = (v, schemes = ['http:', 'https:']) => { try { return schemes.includes(new URL(v).protocol); } catch { return false; } };
  if (ld['@context'] !== 'https://schema.org' || ld['@type'] !== 'Dataset') problems.push('not a schema.org Dataset');
  for (const required of ['name', 'description']) if (!text(ld[required])) problems.push(`no ${required}`);
  if (ld.identifier !== record.ID) problems.push('identifier is not the record ID');
  if (!isUrl(ld.url) || !ld.url.startsWith(portal)) problems.push('url is not the page');
  if (!Array.isArray(ld.keywords) || !ld.keywords.length || !ld.keywords.every(text)) problems.push('no keywords');
  if (ld.includedInDataCatalog?.['@type'] !== 'DataCatalog' || !isUrl(ld.includedInDataCatalog.url))
    problems.push('no includedInDataCatalog');
  if (record.license && !ld.license) problems.push('the licence is missing');
  if (!record.license && ld.license) problems.push('a licence the record does not have');
  if (record.owner && !ld.creator?.name) problems.push('the creator is missing');
  const downloads = ld.distribution ?? [];
  if (isUrl(record.location) !== (downloads.length === 1)) problems.push('distribution does not follow the location');
  for (const d of downloads) {
    if (d['@type'] !== 'DataDownload' || !isUrl(d.contentUrl)) problems.push('a download without an http(s) contentUrl');
    if (record.dtype && !text(d.encodingFormat)) problems.push('a download without its encodingFormat');
    if (/^(csv|json|netcdf|parquet|geotiff)$/i.test(record.dtype ?? '') && !/^[a-z]+\/[\w.+-]+$/.test(d.encodingFormat))
      problems.push(`encodingFormat ${d.encodingFormat} is not a media type`);
  }
  return problems;
}

test("every data set's JSON-LD has Google's required and recommended Dataset properties", async () => {
  const up = stacks.up.portalUrl;
  const found = await (await fetch(`${up}/api/v1/search?q=&kind=data&per_page=100`)).json();
  assert.ok(found.hits.length >= 12, `${found.hits.length} data sets`);
  const open = '<script type="application/ld+json">';
  for (const hit of found.hits) {
    const record = await (await fetch(up + hit.api_path)).json();
    const page = await (await fetch(hit.url)).text();
    const blocks = page.split(open).slice(1).map((b) => JSON.parse(b.slice(0, b.indexOf('</script>'))));
    assert.equal(blocks.length, 1, hit.url);
    assert.deepEqual(googleDatasetProblems(blocks[0], record, up), [], hit.url);
    assert.match(page, /<meta name="description" content="[^"]+">/, hit.url);
  }
  // The check finds what it is meant to: a Dataset without a description, or a bare format word.
  const record = { ID: 'd', location: 'https://x.example/d', dtype: 'csv' };
  const good = { '@context': 'https://schema.org', '@type': 'Dataset', name: 'D', description: 'About D', identifier: 'd',
    url: `${up}/details/data/d`, keywords: ['data set'], includedInDataCatalog: { '@type': 'DataCatalog', url: `${up}/` },
    distribution: [{ '@type': 'DataDownload', contentUrl: 'https://x.example/d', encodingFormat: 'text/csv' }] };
  assert.deepEqual(googleDatasetProblems(good, record, up), []);
  assert.deepEqual(googleDatasetProblems({ ...good, description: '' }, record, up), ['no description']);
  assert.deepEqual(googleDatasetProblems({ ...good, distribution: [{ ...good.distribution[0], encodingFormat: 'csv' }] }, record, up),
    ['encodingFormat csv is not a media type']);
});

// The first line whose path starts the URL's path decides, as some crawlers read the file.
function firstMatchAllows(robots, path) {
  let applies = false;
  for (const raw of robots.split('\n')) {
    const line = raw.replace(/#.*/, '').trim();
    const [field, ...rest] = line.split(':');
    const value = rest.join(':').trim();
    if (/^user-agent$/i.test(field)) applies = value === '*';
    else if (applies && /^(allow|disallow)$/i.test(field) && value && path.startsWith(value)) return /^allow$/i.test(field);
  }
  return true;
}

test('robots.txt keeps every crawler off the API and the sign-in', async () => {
  const url = `${stacks.up.portalUrl}/robots.txt`;
  const robots = await (await fetch(url)).text();
  const longest = robotsParser(url, robots);
  const cases = [['/api/v1/search?q=x', false], ['/api/', false], ['/oidc', false], ['/oidc-callback?code=1', false],
    ['/workflow/save', false], ['/', true], ['/search?q=ocean', true], ['/details/data/data-argo-floats', true],
    ['/catalog.ttl', true]];
  for (const [path, allowed] of cases) {
    assert.equal(firstMatchAllows(robots, path), allowed, `first match: ${path}`);
    assert.equal(longest.isAllowed(stacks.up.portalUrl + path, 'AnyBot'), allowed, `longest match: ${path}`);
  }
  assert.equal(longest.getSitemaps()[0], `${stacks.up.portalUrl}/sitemap.xml`);
  assert.match(robots, /catalog\.ttl/);
  // The first-match reading is the stricter one: an Allow: / first would have let /api/ through.
  assert.equal(firstMatchAllows('User-agent: *\nAllow: /\nDisallow: /api/\n', '/api/v1/search'), true);
});
