// The editor's reading of a catalog's plural rule: gettext's rules of many languages give the
// form each count takes, and text that is not such a rule is refused, never run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { pluralRule } from '../../../static/js/workflow/plural.js';

// language, its rule as gettext's catalogs write it, and count: form
const RULES = [
  ['en, de', '(n != 1)', { 0: 1, 1: 0, 2: 1, 101: 1 }],
  ['fr', '(n > 1)', { 0: 0, 1: 0, 2: 1, 1000: 1 }],
  ['ja', '0', { 0: 0, 1: 0, 7: 0 }],
  ['pl', '(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)',
    { 0: 2, 1: 0, 2: 1, 4: 1, 5: 2, 12: 2, 14: 2, 22: 1, 25: 2, 112: 2, 124: 1 }],
  ['ru', '(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)',
    { 1: 0, 2: 1, 5: 2, 11: 2, 21: 0, 22: 1, 111: 2, 121: 0 }],
  ['cs', '(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2', { 0: 2, 1: 0, 3: 1, 5: 2 }],
  ['ar', '(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5)',
    { 0: 0, 1: 1, 2: 2, 3: 3, 10: 3, 11: 4, 99: 4, 100: 5, 102: 5, 103: 3, 111: 4 }],
  ['ga', 'n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4', { 1: 0, 2: 1, 5: 2, 8: 3, 11: 4 }],
  ['sl', '(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3)', { 1: 0, 5: 3, 101: 0, 102: 1, 104: 2, 111: 3 }],
  ['lv', '(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2)', { 0: 2, 1: 0, 11: 1, 21: 0 }],
  ['ro', '(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2)', { 0: 1, 1: 0, 19: 1, 20: 2, 101: 1 }],
  // C's precedence and its operators beyond those: * and / bind closer than + and -, ! closest.
  ['arithmetic', 'n / 10 % 10 == 1 ? 0 : n - 2 * 3 + 1 < 0 ? 1 : !(n > 100) ? 2 : 3', { 10: 0, 4: 1, 50: 2, 200: 3 }],
];

test('plural rules of many languages give each count its form', () => {
  for (const [language, rule, forms] of RULES) {
    const form = pluralRule(rule);
    for (const [count, expected] of Object.entries(forms)) {
      assert.equal(form(Number(count)), expected, `${language}: ${count} in “${rule}”`);
    }
  }
});

test('the rules of the languages the portal ships are read as their catalogs give them', () => {
  const expected = { de: { 0: 1, 1: 0, 2: 1 }, fr: { 0: 0, 1: 0, 2: 1 } };
  for (const [lang, forms] of Object.entries(expected)) {
    const po = readFileSync(new URL(`../../../locale/${lang}.po`, import.meta.url), 'utf8');
    const rule = /plural=([^;"]*)/.exec(po)[1];
    const form = pluralRule(rule);
    for (const [count, want] of Object.entries(forms)) assert.equal(form(Number(count)), want, `${lang}: ${count}`);
  }
});

test('text that is not a plural rule is refused, not run', () => {
  globalThis.ran = false;
  for (const text of ['globalThis.ran = true', 'alert(1)', 'n; fetch("x")', 'constructor', 'n = 1', 'n != 1)',
    '(n != 1', '', 'n ?', 'n ? 1', 'n ? 1 : ', 'n >>> 1', '1e3', 'n != 1 && ', '"1"', 'n -']) {
    assert.throws(() => pluralRule(text), SyntaxError, `“${text}”`);
  }
  assert.equal(globalThis.ran, false);
  delete globalThis.ran;
});
