// The check for English left on translated pages: what it reports and what it passes over.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { leftovers, patternOf, poEntries } from '../../lib/untranslated.mjs';

test('PO entries are read with their continued lines and plural forms', () => {
  const entries = poEntries([
    'msgid ""', 'msgstr ""', '"Language: de\\n"', '',
    '#: views/a.tpl', 'msgid "Sign in"', 'msgstr "Anmelden"', '',
    'msgid ""', '"A long "', '"text"', 'msgstr ""', '"Ein langer "', '"Text"', '',
    'msgid "%d resource"', 'msgid_plural "%d resources"', 'msgstr[0] "%d Ressource"', 'msgstr[1] "%d Ressourcen"',
  ].join('\n'));
  assert.deepEqual(entries, [
    { id: 'Sign in', plural: null, strs: ['Anmelden'] },
    { id: 'A long text', plural: null, strs: ['Ein langer Text'] },
    { id: '%d resource', plural: '%d resources', strs: ['%d Ressource', '%d Ressourcen'] },
  ]);
});

const english = ['Search', 'Argo Float Profiles', 'Sign in', '12', 'https, opendap', 'Close',
  'Temperature and salinity profiles from drifting floats', 'Temperature and salinity…',
  'Data', 'ada@example.org', '3 GPU', 'Format: csv'];
const cases = [
  ['a translated text', ['Suche'], []],
  ['an English label', ['Search', 'Close'], ['Close', 'Search']],
  ['a record name from the catalog', ['Argo Float Profiles'], []],
  ['a list of catalog values', ['https, opendap'], []],
  ['a catalog description, whole or shortened', ['Temperature and salinity profiles from drifting floats', 'Temperature and salinity…'], []],
  ['a short label found inside catalog prose', ['Data'], ['Data']],
  ['a number', ['12'], []],
  ['German writes it as English does ("%s GPU")', ['3 GPU'], []],
  ['German writes "%s: %s" as English does, which excuses no words', ['Format: csv'], ['Format: csv']],
  ['allowed by the test', ['ada@example.org'], []],
  ['English only on the translated page is no leftover', ['Sign out'], []],
];
for (const [name, texts, expected] of cases) {
  test(`leftovers: ${name}`, () => {
    assert.deepEqual(leftovers(english, texts, 'de', { allow: [/@example\.org$/] }), expected);
  });
}

test('a text with markers matches what it becomes, and nothing more', () => {
  for (const [text, shown, matches] of [
    ['%s GPU', '3 GPU', true],
    ['%d of %d', '1 of 20', true],
    ['%1$s (%2$s)', 'Sea (ID 4)', true],
    ['Price (%s)', 'Price (2 €)', true],
    ['Price (%s)', 'Price 2 €', false],
    ['%s GPU', 'GPU', false],
  ]) assert.equal(patternOf(text).test(shown), matches, `${text} ~ ${shown}`);
});
