// The catalog in DCAT-AP as harvesters read it: the Turtle, JSON-LD and RDF/XML forms parse with
// real parsers into the same graph, the graph conforms to the official DCAT-AP 3.0.1 SHACL shapes,
// a data set's page answers its RDF when asked, and a 52,000-record catalog pages correctly.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import datasetFactory from '@rdfjs/dataset';
import SHACLValidator from 'rdf-validate-shacl';
import { namedStacks } from './lib/stack.mjs';
import { DataFactory } from 'n3';
import { parseTurtle, parseJsonLd, parseRdfXml, tripleSet, objectsOf, NS } from './lib/rdf.mjs';

const rdf = (name) => DataFactory.namedNode(`${NS.rdf}${name}`);

// 40 demo records each 1300 times: 52,000 records, 15,600 of them data sets.
const stacks = namedStacks({ demo: {}, large: { replicate: 1300 } });

const forms = [
  { suffix: 'ttl', type: 'text/turtle; charset=utf-8', parse: parseTurtle },
  { suffix: 'jsonld', type: 'application/ld+json', parse: parseJsonLd },
  { suffix: 'rdf', type: 'application/rdf+xml', parse: parseRdfXml },
];

async function fetchForm(base, form, query = '') {
  const url = `${base}/catalog.${form.suffix}${query}`;
  const answer = await fetch(url);
  assert.equal(answer.status, 200, url);
  assert.equal(answer.headers.get('content-type'), form.type, url);
  return form.parse(await answer.text(), url);
}

test('the three forms are one graph', async () => {
  const graphs = [];
  for (const form of forms) {
    // Each form names its own document as the page it is.
    const own = `${stacks.demo.portalUrl}/catalog.${form.suffix}`;
    const lines = tripleSet(await fetchForm(stacks.demo.portalUrl, form));
    graphs.push(lines.map((l) => l.split(' ').map((t) => (t === `NamedNode:${own}` ? 'NamedNode:PAGE' : t)).join(' ')));
  }
  assert.ok(graphs[0].length > 100, `a graph of ${graphs[0].length} triples`);
  assert.ok(graphs[0].some((l) => l.includes('NamedNode:PAGE')), 'the page names itself');
  assert.deepEqual(graphs[1], graphs[0], 'JSON-LD and Turtle');
  assert.deepEqual(graphs[2], graphs[0], 'RDF/XML and Turtle');
});

function shapes(...files) {
  const quads = files.flatMap((f) => parseTurtle(
    readFileSync(new URL(`./fixtures/dcat-ap-3.0.1/${f}`, import.meta.url), 'utf8')));
  return datasetFactory.dataset(quads);
}

test('the catalog conforms to the DCAT-AP 3.0.1 shapes', async () => {
  const data = datasetFactory.dataset(await fetchForm(stacks.demo.portalUrl, forms[0]));
  const report = await new SHACLValidator(shapes('shapes.ttl', 'range.ttl')).validate(data);
  const found = report.results.map((r) => `${r.focusNode?.value} ${r.path?.value}: ${r.message.map((m) => m.value).join(' ')}`);
  assert.equal(report.conforms, true, found.join('\n'));

  // The recommended properties' warnings, which the README lists: what the catalog's records do
  // not say (licences, themes, coverage, dates), none of it invented.
  const recommended = await new SHACLValidator(shapes('shapes_recommended.ttl')).validate(data);
  const classOf = (node) => data.match(node, rdf('type')).size
    ? [...data.match(node, rdf('type'))].map((q) => q.object.value.split(/[#/]/).pop()).sort().join('+') : '?';
  const warned = [...new Set(recommended.results.map((r) =>
    `${r.severity.value.split('#').pop()} ${classOf(r.focusNode)} ${r.path.value.split(/[#/]/).pop()}`))].sort();
  assert.deepEqual(warned, [
    'Warning Agent type',
    'Warning Catalog+Collection issued', 'Warning Catalog+Collection license',
    'Warning Catalog+Collection modified', 'Warning Catalog+Collection spatial',
    'Warning Catalog+Collection themeTaxonomy',
    'Warning Dataset spatial', 'Warning Dataset temporal', 'Warning Dataset theme',
    'Warning Distribution availability', 'Warning Distribution description',
    'Warning Distribution format', 'Warning Distribution license',
  ]);
});

test("a data set's page answers its RDF when asked, and HTML otherwise", async () => {
  const page = `${stacks.demo.portalUrl}/details/data/data-argo-floats`;
  const dataset = `${page}#dataset`;
  for (const [accept, type] of [['text/turtle', 'text/turtle; charset=utf-8'],
    ['application/rdf+xml;q=0.9, text/html;q=0.5', 'application/rdf+xml'],
    ['application/ld+json', 'application/ld+json'],
    ['text/html,application/xhtml+xml,*/*;q=0.8', 'text/html; charset=utf-8']]) {
    const answer = await fetch(page, { headers: { Accept: accept } });
    assert.equal(answer.status, 200, accept);
    assert.equal(answer.headers.get('content-type'), type, accept);
    assert.match(answer.headers.get('vary'), /Accept/);
    if (type.startsWith('text/html')) continue;
    const form = forms.find((f) => f.type === type);
    const quads = await form.parse(await answer.text(), page);
    assert.deepEqual(objectsOf(quads, dataset, `${NS.dct}title`), ['Argo Float Profiles'], accept);
    assert.deepEqual(objectsOf(quads, dataset, `${NS.rdf}type`), [`${NS.dcat}Dataset`], accept);
  }
});

test('a 52,000-record catalog is paged and every data set is on one page', async () => {
  const base = stacks.large.portalUrl;
  const catalog = `${base}/catalog`;
  const seen = new Set();
  let url = `${base}/catalog.ttl`;
  let pages = 0;
  while (url && pages < 100) {
    const answer = await fetch(url);
    assert.equal(answer.status, 200, url);
    const quads = parseTurtle(await answer.text(), url);
    pages += 1;
    assert.deepEqual(objectsOf(quads, catalog, `${NS.hydra}totalItems`), ['15600']);
    assert.deepEqual(objectsOf(quads, catalog, `${NS.hydra}view`), [url]);
    const listed = objectsOf(quads, catalog, `${NS.dcat}dataset`);
    assert.ok(listed.length > 0 && listed.length <= 1000, `${listed.length} data sets on ${url}`);
    for (const d of listed) {
      assert.ok(!seen.has(d), `${d} on two pages`);
      seen.add(d);
      assert.deepEqual(objectsOf(quads, d, `${NS.rdf}type`), [`${NS.dcat}Dataset`]);
    }
    assert.deepEqual(objectsOf(quads, url, `${NS.hydra}first`), [`${base}/catalog.ttl`]);
    assert.deepEqual(objectsOf(quads, url, `${NS.hydra}last`), [`${base}/catalog.ttl?page=16`]);
    [url] = objectsOf(quads, url, `${NS.hydra}next`);
  }
  assert.equal(pages, 16);
  assert.equal(seen.size, 15600);
  // A page past the end, however far, is the last.
  for (const page of ['17', '99999999999999999999999']) {
    const quads = parseTurtle(await (await fetch(`${base}/catalog.ttl?page=${page}`)).text());
    assert.deepEqual(objectsOf(quads, catalog, `${NS.hydra}view`), [`${base}/catalog.ttl?page=16`]);
  }
});
