// The kinds of catalog resources, as the portal's table names them: the page carries that
// table in its block <script type="application/json" id="resource-kinds">.

const table = JSON.parse(document.getElementById('resource-kinds').textContent);

// Type word to labels in the page's language, in the table's order:
// { data: { label: 'Data set', plural: 'Data sets', inSentence: 'data set' }, ... }
export const KINDS = Object.freeze(Object.fromEntries(table.map((kind) => [kind.Word, Object.freeze({
  label: kind.Singular, plural: kind.Plural, inSentence: kind.InSentence,
})])));

export const isKind = (word) => typeof word === 'string' && Object.hasOwn(KINDS, word);
