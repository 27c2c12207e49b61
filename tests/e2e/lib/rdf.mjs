// The portal's RDF read back with parsers nobody here wrote: Turtle (n3), JSON-LD (jsonld) and
// RDF/XML (rdfxml-streaming-parser), each into RDF/JS quads, and a graph as a set of lines.
import { Parser as TurtleParser } from 'n3';
import jsonld from 'jsonld';
import { RdfXmlParser } from 'rdfxml-streaming-parser';

export function parseTurtle(text, baseIRI) {
  return new TurtleParser({ baseIRI, format: 'text/turtle' }).parse(text);
}

export async function parseJsonLd(text) {
  const nquads = await jsonld.toRDF(JSON.parse(text), { format: 'application/n-quads', safe: true });
  return new TurtleParser({ format: 'application/n-quads' }).parse(nquads);
}

export function parseRdfXml(text, baseIRI) {
  return new Promise((resolve, reject) => {
    const quads = [];
    const parser = new RdfXmlParser({ baseIRI });
    parser.on('data', (q) => quads.push(q));
    parser.on('error', reject);
    parser.on('end', () => resolve(quads));
    parser.write(text);
    parser.end();
  });
}

const termKey = (t) => t.termType === 'Literal'
  ? `"${t.value}"^^${t.datatype.value}@${t.language}`
  : `${t.termType}:${t.value}`;

// The graph as a sorted list of distinct triple lines (the portal's graphs have no blank nodes,
// so equal graphs give equal lists).
export function tripleSet(quads) {
  return [...new Set(quads.map((q) => `${termKey(q.subject)} ${termKey(q.predicate)} ${termKey(q.object)}`))].sort();
}

// The objects of subject's predicate, as values.
export function objectsOf(quads, subject, predicate) {
  return quads.filter((q) => q.subject.value === subject && q.predicate.value === predicate).map((q) => q.object.value);
}

export const NS = {
  rdf: 'http://www.w3.org/1999/02/22-rdf-syntax-ns#',
  dcat: 'http://www.w3.org/ns/dcat#',
  dct: 'http://purl.org/dc/terms/',
  hydra: 'http://www.w3.org/ns/hydra/core#',
};
