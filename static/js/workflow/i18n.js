// The editor's texts in the page's language (<html lang>): the build writes each language's
// translations as /static/i18n/<lang>.json ({"lang", "plural", "texts"}), read once here before
// any other module of the editor runs. An English page asks for nothing; a language whose
// texts cannot be read shows the English ones.

import { pluralRule } from './plural.js';

export const language = document.documentElement.lang || 'en';

const english = (n) => (n === 1 ? 0 : 1);

async function readCatalog() {
  if (language === 'en') return { texts: {}, form: english };
  try {
    const response = await fetch('/static/i18n/' + encodeURIComponent(language) + '.json');
    if (!response.ok) throw new Error('status ' + response.status);
    const catalog = await response.json();
    const texts = catalog && typeof catalog.texts === 'object' && catalog.texts ? catalog.texts : {};
    return { texts, form: pluralRule(catalog.plural) };
  } catch (e) {
    console.warn('The editor shows English: its ' + language + ' texts could not be read (' + e.message + ').');
    return { texts: {}, form: english };
  }
}

const catalog = await readCatalog();
const numbers = new Intl.NumberFormat(language);
const percentages = new Intl.NumberFormat(language, { style: 'percent' });

// A count as the language writes it: 1234 as "1,234", "1.234".
export const number = (n) => numbers.format(n);

// The share of 1 as the language writes a percentage: 1.5 as "150%", "150 %".
export const percent = (share) => percentages.format(share);

// text with each %s (and %d) in turn replaced by the next value.
export function fill(text, ...values) {
  let next = 0;
  return text.replace(/%[sd]/g, (marker) => (next < values.length ? String(values[next++]) : marker));
}

// The text in element, with its %s markers in turn replaced by the nodes (a link, a number
// in a span of its own); all else is set as text.
export function fillInto(element, text, ...nodes) {
  const parts = text.split('%s');
  element.replaceChildren(parts[0]);
  parts.slice(1).forEach((part, i) => element.append(nodes[i] ?? '%s', part));
}

// A text in the language.
export function _(text) {
  const translated = catalog.texts[text];
  return typeof translated === 'string' && translated ? translated : text;
}

// The form of a counted text for n, with n as the language writes numbers in place of its %d.
export function _n(singular, plural, n) {
  const forms = catalog.texts[singular];
  const form = Array.isArray(forms) ? forms[catalog.form(n)] : undefined;
  const chosen = typeof form === 'string' && form ? form : n === 1 ? singular : plural;
  return chosen.replace('%d', number(n));
}
