// Writes the texts that templates translate ({{T "..."}}, {{N "..." "..." n}}, also inside
// parentheses and pipelines) as a gettext template, with the file each comes from:
//   node template-texts.mjs out.pot views/a.tpl views/b.tpl ...
import { readFileSync, writeFileSync } from 'node:fs';

// A Go string literal: "..." with escapes, or `...` raw.
const literal = String.raw`("(?:[^"\\]|\\.)*"|` + '`[^`]*`)';
const call = new RegExp(String.raw`(?:^|[\s(|])(T|N)\s+` + literal + String.raw`(?:\s+` + literal + ')?', 'g');
const action = /\{\{([\s\S]*?)\}\}/g;
// Comments may hold anything, actions too: blanked out, their line breaks kept.
const comment = /\{\{-?\s*\/\*[\s\S]*?\*\/\s*-?\}\}/g;

function goString(text, where) {
  if (text.startsWith('`')) return text.slice(1, -1);
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(`${where}: a text with an escape this scanner does not read: ${text}`);
  }
}

// The text in a .po file's quoted form.
function quoted(text) {
  const escaped = text.replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\n/g, '\\n').replace(/\t/g, '\\t');
  return `"${escaped}"`;
}

const [out, ...files] = process.argv.slice(2);
const entries = new Map();  // msgid -> { plural, files }
for (const file of files) {
  const source = readFileSync(file, 'utf8').replace(comment, (c) => c.replace(/[^\n]/g, ' '));
  for (const a of source.matchAll(action)) {
    const line = source.slice(0, a.index).split('\n').length;
    const where = `${file}:${line}`;
    for (const c of a[1].matchAll(call)) {
      const [, fn, first, second] = c;
      if (fn === 'N' && !second) throw new Error(`${where}: N needs a singular and a plural text`);
      const msgid = goString(first, where);
      const plural = fn === 'N' ? goString(second, where) : undefined;
      const entry = entries.get(msgid) ?? { plural, files: new Set() };
      if (entry.plural !== plural) throw new Error(`${where}: "${msgid}" is both a plain and a counted text`);
      entry.files.add(file);
      entries.set(msgid, entry);
    }
  }
}

let pot = [
  '# The portal\'s texts in English, the source language, for translation.',
  'msgid ""',
  'msgstr ""',
  '"Project-Id-Version: zuscout\\n"',
  '"MIME-Version: 1.0\\n"',
  '"Content-Type: text/plain; charset=UTF-8\\n"',
  '"Content-Transfer-Encoding: 8bit\\n"',
  '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"',
  '',
].join('\n') + '\n';
for (const [msgid, { plural, files: where }] of entries) {
  pot += `#: ${[...where].join(' ')}\n`;
  if (/%[sd]/.test(msgid)) pot += '#, c-format\n';
  pot += `msgid ${quoted(msgid)}\n`;
  if (plural === undefined) pot += 'msgstr ""\n\n';
  else pot += `msgid_plural ${quoted(plural)}\nmsgstr[0] ""\nmsgstr[1] ""\n\n`;
}
writeFileSync(out, pot);
