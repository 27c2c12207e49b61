// The catalog as the editor asks the portal's JSON API about it: resources as the editor
// handles them, and the look-up of one by its kind and ID.

import { _, fill } from './i18n.js';
import { KINDS, isKind } from './resource-kinds.js';

// A resource ID as one path segment of a record's address: dots too, so that "." and ".."
// stay IDs.
export const pathSegment = (id) => encodeURIComponent(id).replace(/\./g, '%2E');

// A resource as the panel hands it on: type word, ID and name, all text; null otherwise.
export function resource(kind, id, name) {
  if (!isKind(kind) || typeof id !== 'string' || !id) return null;
  return { kind, id, name: typeof name === 'string' && name ? name : id };
}

// A GET of a JSON answer, read whole whatever its status (so that the request ends); a
// request that fails throws.
export async function getJson(url) {
  const response = await fetch(url, { headers: { Accept: 'application/json' } });
  const text = await response.text();
  let body = null;
  try {
    body = JSON.parse(text);
  } catch {
    // not JSON: no body
  }
  return { status: response.status, ok: response.ok && body !== null, body };
}

// The resource of a kind and ID as the catalog holds it; an Error that says why not.
export async function lookUp(kind, id) {
  const what = KINDS[kind].inSentence;
  let response;
  try {
    response = await getJson('/api/v1/' + kind + '/' + pathSegment(id));
  } catch {
    throw new Error(fill(_('The catalog could not be reached to look up the %s “%s”; try again.'), what, id));
  }
  if (response.status === 404) throw new Error(fill(_('The catalog holds no %s with the ID “%s”.'), what, id));
  if (!response.ok) {
    throw new Error(fill(_('The catalog did not answer for the %s “%s” (status %s); try again.'), what, id, response.status));
  }
  return resource(kind, id, response.body.name);
}
