// The translation check on a copy of the sources: it passes as they are, and fails when a text
// lacks its place in locale/zuscout.pot or a language lacks its translation.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

const source = process.env.ZUSCOUT_SOURCE_DIR;
assert.ok(source, 'ZUSCOUT_SOURCE_DIR is not set');

// The files the extraction reads, copied into a fresh repository of their own.
function copyOfSources() {
  const dir = mkdtempSync(join(tmpdir(), 'zuscout-translations-'));
  const files = execFileSync('git', ['ls-files', '--cached', '--others', '--exclude-standard'], {
    cwd: source, encoding: 'utf8',
  }).split('\n').filter((f) => /^(views|locale|scripts|controllers|pages|platform|models|portal|routers|search|static\/js)\//.test(f));
  for (const file of files) {
    mkdirSync(join(dir, dirname(file)), { recursive: true });
    try { cpSync(join(source, file), join(dir, file)); } catch { /* deleted in the work tree */ }
  }
  execFileSync('git', ['init', '-q'], { cwd: dir });
  execFileSync('git', ['add', '-A'], { cwd: dir });
  return dir;
}

function check(dir) {
  return spawnSync('scripts/update-translations', ['--check'], { cwd: dir, encoding: 'utf8' });
}

const cases = [
  {
    what: 'a template text missing from the template',
    change: (dir) => appendFileSync(join(dir, 'views/user.tpl'), '{{T "A text nobody translated"}}\n'),
    says: /only in the sources[\s\S]*A text nobody translated/,
  },
  {
    what: 'a counted template text',
    change: (dir) => appendFileSync(join(dir, 'views/user.tpl'), '{{N "%d new box" "%d new boxes" 2}}\n'),
    says: /%d new box/,
  },
  {
    what: 'a C++ text missing from the template',
    change: (dir) => writeFileSync(join(dir, 'pages/new_text.cpp'), 'const char* t = N_("Another new text");\n'),
    says: /Another new text/,
  },
  {
    what: 'a text in the template that no language translates',
    change: (dir) => {
      appendFileSync(join(dir, 'views/user.tpl'), '{{T "Merged but untranslated"}}\n');
      execFileSync('scripts/update-translations', [], { cwd: dir, stdio: 'ignore' });
    },
    says: /locale\/de\.po: .*untranslated/,
  },
  {
    what: 'a fuzzy translation',
    change: (dir) => {
      const po = join(dir, 'locale/fr.po');
      writeFileSync(po, readFileSync(po, 'utf8').replace('msgid "Your account"', '#, fuzzy\nmsgid "Your account"'));
    },
    says: /locale\/fr\.po: .*fuzzy/,
  },
];

test('the translation check', async (t) => {
  const dir = copyOfSources();
  try {
    const clean = check(dir);
    assert.equal(clean.status, 0, clean.stderr);
    for (const c of cases) {
      await t.test(c.what, () => {
        const copy = mkdtempSync(join(tmpdir(), 'zuscout-translations-case-'));
        try {
          cpSync(dir, copy, { recursive: true });
          c.change(copy);
          execFileSync('git', ['add', '-A'], { cwd: copy });
          const result = check(copy);
          assert.notEqual(result.status, 0);
          assert.match(result.stderr, c.says);
        } finally {
          rmSync(copy, { recursive: true, force: true });
        }
      });
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the template scanner finds every form of call', () => {
  const dir = mkdtempSync(join(tmpdir(), 'zuscout-scanner-'));
  try {
    const page = join(dir, 'page.tpl');
    writeFileSync(page, [
      '{{T "Plain"}} {{- T "Trimmed" -}}',
      '<a title="{{T `Raw \\n text`}}">{{printf "%s!" (T "In parentheses")}}</a>',
      '{{"Not this" | printf "%s"}}{{T "Say \\"hi\\""}}',
      '{{N "%d item" "%d items" .Count}}{{/* {{T "In a comment"}} */}}',
      '{{Total "Not a call of T"}}{{T .Dynamic}}',
    ].join('\n'));
    const pot = join(dir, 'out.pot');
    execFileSync('node', [join(source, 'scripts/translations/template-texts.mjs'), pot, page]);
    const ids = [...readFileSync(pot, 'utf8').matchAll(/^(msgid(?:_plural)?) (".*")$/gm)]
      .map((m) => `${m[1]} ${m[2]}`).filter((m) => m !== 'msgid ""');
    assert.deepEqual(ids, [
      'msgid "Plain"',
      'msgid "Trimmed"',
      'msgid "Raw \\\\n text"',
      'msgid "In parentheses"',
      'msgid "Say \\"hi\\""',
      'msgid "%d item"',
      'msgid_plural "%d items"',
    ]);
    // A text with an escape that is not a JSON one is refused rather than guessed.
    writeFileSync(page, '{{T "bell \\a"}}');
    const refused = spawnSync('node', [join(source, 'scripts/translations/template-texts.mjs'), pot, page], { encoding: 'utf8' });
    assert.notEqual(refused.status, 0);
    assert.match(refused.stderr, /page\.tpl:1: a text with an escape/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
