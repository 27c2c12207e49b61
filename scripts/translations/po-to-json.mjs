// Writes the translations of the editor's texts (those whose references name a script under
// static/) from a .po file as JSON for the scripts: {"lang": "de", "plural": "n != 1",
// "texts": {"Save": "Speichern", "%d box": ["%d Kasten", "%d Kästen"]}}
//   node po-to-json.mjs de.po out.json
import { readFileSync, writeFileSync } from 'node:fs';

function unquote(line) {
  return JSON.parse(line.slice(line.indexOf('"')));
}

// The entries of a .po file, which blank lines separate: { refs, fuzzy, msgid, plural, msgstr }.
function parse(text) {
  const entries = [];
  for (const block of text.split(/\n\s*\n/)) {
    const entry = { refs: [], fuzzy: false, msgid: undefined, plural: undefined, msgstr: [] };
    let field = null;
    for (const line of block.split('\n')) {
      if (line.startsWith('#~')) break;  // an obsolete entry
      if (line.startsWith('#:')) entry.refs.push(...line.slice(2).trim().split(/\s+/));
      else if (line.startsWith('#,')) entry.fuzzy ||= /\bfuzzy\b/.test(line);
      else if (line.startsWith('msgid_plural ')) [entry.plural, field] = [unquote(line), 'plural'];
      else if (line.startsWith('msgid ')) [entry.msgid, field] = [unquote(line), 'msgid'];
      else if (line.startsWith('msgstr')) {
        field = line.startsWith('msgstr[') ? Number(line.slice(7, line.indexOf(']'))) : 0;
        entry.msgstr[field] = unquote(line);
      } else if (line.startsWith('"') && field !== null) {
        if (typeof field === 'number') entry.msgstr[field] += unquote(line);
        else entry[field] += unquote(line);
      }
    }
    if (entry.msgid !== undefined) entries.push(entry);
  }
  return entries;
}

const [po, out] = process.argv.slice(2);
const entries = parse(readFileSync(po, 'utf8'));
const header = entries.find((e) => e.msgid === '')?.msgstr[0] ?? '';
const lang = /^Language: *(.*)$/m.exec(header)?.[1]?.trim() ?? '';
const plural = /plural=([^;]*);?/.exec(header)?.[1]?.trim() ?? 'n != 1';
const texts = {};
for (const e of entries) {
  if (e.msgid === '' || e.fuzzy || !e.refs.some((r) => r.startsWith('static/'))) continue;
  texts[e.msgid] = e.plural === undefined ? e.msgstr[0] : e.msgstr;
}
writeFileSync(out, JSON.stringify({ lang, plural, texts }) + '\n');
