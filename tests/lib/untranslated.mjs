// Finds English left on a page shown in another language: the texts a reader sees or hears
// (text, the title, and the attributes read out or shown: title, aria-label, placeholder, alt,
// button values) that are the same as on the English page. Catalog data is the same in every
// language and is left out, as are texts without letters, texts a language writes as English
// does (msgstr equal to msgid in locale/<lang>.po, such as "GPU"), and texts inside an element
// whose lang attribute names another language (the language menu's "English").
import { readFileSync } from 'node:fs';
import { repoRoot } from './portal_workdir.mjs';

const demoCatalog = `${repoRoot}/demo/catalog/data.json`;

function stringsOf(value, out) {
  if (typeof value === 'string') out.push(value.replace(/\s+/g, ' ').trim().toLowerCase());
  else if (typeof value === 'number') out.push(String(value));
  else if (Array.isArray(value)) for (const v of value) stringsOf(v, out);
  // A record's kind code ("data", "storage") is never shown as it is: the page names the kind.
  else if (value && typeof value === 'object') for (const [k, v] of Object.entries(value)) if (k !== 'type') stringsOf(v, out);
  return out;
}

const catalogStringsCache = new Map();
function catalogStrings(file) {
  if (!catalogStringsCache.has(file)) {
    catalogStringsCache.set(file, stringsOf(JSON.parse(readFileSync(file, 'utf8')), []));
  }
  return catalogStringsCache.get(file);
}

// A PO file's entries as [msgid, msgstrs]; only the quoted strings matter here.
export function poEntries(text) {
  const entries = [];
  let current = null;
  let field = null;
  const unquote = (s) => JSON.parse(s);
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    let m;
    if ((m = /^msgid (".*")$/.exec(line))) {
      current = { id: unquote(m[1]), plural: null, strs: [] };
      entries.push(current);
      field = 'id';
    } else if ((m = /^msgid_plural (".*")$/.exec(line)) && current) {
      current.plural = unquote(m[1]);
      field = 'plural';
    } else if ((m = /^msgstr(?:\[(\d+)\])? (".*")$/.exec(line)) && current) {
      field = Number(m[1] ?? 0);
      current.strs[field] = unquote(m[2]);
    } else if (/^".*"$/.test(line) && current) {
      const more = unquote(line);
      if (field === 'id') current.id += more;
      else if (field === 'plural') current.plural += more;
      else current.strs[field] += more;
    }
  }
  return entries.filter((e) => e.id !== '');
}

const hasLetters = (text) => /\p{L}/u.test(text);
const escapeRegExp = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
// printf markers: "%s", "%d", "%1$s".
const markers = /%(\d+\$)?[sd]/g;
// A text with printf markers as a pattern for what it becomes on a page.
export const patternOf = (text) =>
  new RegExp(`^${text.split(markers).filter((_, i) => i % 2 === 0).map(escapeRegExp).join('.+?')}$`);

// The patterns of the texts a language writes as English does.
const sameAsEnglishCache = new Map();
export function sameAsEnglish(lang) {
  if (!sameAsEnglishCache.has(lang)) {
    const entries = poEntries(readFileSync(`${repoRoot}/locale/${lang}.po`, 'utf8'));
    const same = [];
    for (const { id, plural, strs } of entries) {
      for (const source of [id, plural]) {
        // "%s: %s" written alike says nothing of the words that fill it.
        if (source !== null && strs.includes(source) && hasLetters(source.replace(markers, '')))
          same.push(patternOf(source));
      }
    }
    sameAsEnglishCache.set(lang, same);
  }
  return sameAsEnglishCache.get(lang);
}


// Which of texts, seen on the page in lang, are English left untranslated, given the texts of
// the same page in English. A text made of several catalog values ("HTTP, FTP") is catalog
// data as a whole.
export function leftovers(englishTexts, texts, lang, { allow = [], catalogData = demoCatalog } = {}) {
  const english = new Set(englishTexts);
  const catalog = catalogStrings(catalogData);
  const same = sameAsEnglish(lang);
  const inCatalog = (piece) => {
    const text = piece.toLowerCase().replace(/\s*(…|\.\.\.)$/, '');
    // A shortened description is part of one; a short text must be a whole value, or the
    // catalog's prose would hide every short English label.
    return catalog.some((s) => (text.length >= 16 ? s.includes(text) : s === text));
  };
  const allowed = (piece) =>
    !hasLetters(piece) ||
    inCatalog(piece) ||
    same.some((p) => p.test(piece)) ||
    allow.some((a) => (a instanceof RegExp ? a.test(piece) : a === piece));
  const left = texts.filter((t) => english.has(t) && !allowed(t) &&
    !t.split(/\s*[,;·•|/]\s*/).every((piece) => piece === '' || allowed(piece)));
  return [...new Set(left)].sort();
}

// The texts of the page as it is now: each text node, the title and the read attributes,
// with runs of white space made one space. Scripts, styles and templates are not text; a text
// whose nearest lang attribute names another language than the document's is passed over.
export function pageTexts(page) {
  return page.evaluate(() => {
    const pageLang = document.documentElement.lang;
    const texts = [document.title];
    const foreign = (el) => {
      const tagged = el.closest('[lang]');
      return tagged && tagged !== document.documentElement && tagged.lang !== pageLang;
    };
    // A marked word and the rest of its text are one text: the name they make.
    const marked = new Set();
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      let parent = node.parentElement;
      if (!parent || parent.closest('script, style, template, noscript') || foreign(parent)) continue;
      if (parent.localName === 'mark') parent = parent.parentElement;
      if (parent.querySelector(':scope > mark')) {
        if (!marked.has(parent)) texts.push(parent.textContent);
        marked.add(parent);
      } else {
        texts.push(node.data);
      }
    }
    for (const el of document.body.querySelectorAll('[title], [aria-label], [placeholder], [alt], input[type=submit][value], input[type=button][value]')) {
      if (foreign(el)) continue;
      for (const name of ['title', 'aria-label', 'placeholder', 'alt']) {
        if (el.hasAttribute(name)) texts.push(el.getAttribute(name));
      }
      if (el.matches('input[type=submit], input[type=button]')) texts.push(el.value);
    }
    return texts.map((t) => t.replace(/\s+/g, ' ').trim()).filter((t) => t !== '');
  });
}

function withLang(url, lang) {
  const u = new URL(url);
  u.searchParams.set('lang', lang);
  return u.toString();
}

// Opens url in English and in lang in the same page (its cookies and state on the server
// stay) and says which texts of the translated page are still English.
export async function englishLeftovers(page, url, lang, options = {}) {
  await page.goto(withLang(url, 'en'), { waitUntil: 'networkidle' });
  const english = await pageTexts(page);
  await page.goto(withLang(url, lang), { waitUntil: 'networkidle' });
  return leftovers(english, await pageTexts(page), lang, options);
}
