// A catalog's plural rule ("n != 1", "n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2")
// as a function from a count to the index of its form. The rule is downloaded text, so it is
// parsed here as the C expression it is, never run as code: n, whole numbers, parentheses, the
// operators ! * / % + - < <= > >= == != && || and ?:, and nothing else.

const TOKEN = /\s*(?:(\d+)|(n)|(&&|\|\||==|!=|<=|>=|[!*/%+\-<>?:()]))/y;

function tokens(text) {
  const out = [];
  TOKEN.lastIndex = 0;
  while (TOKEN.lastIndex < text.length) {
    if (/^\s*$/.test(text.slice(TOKEN.lastIndex))) break;
    const at = TOKEN.lastIndex;
    const m = TOKEN.exec(text);
    if (!m) throw new SyntaxError('plural rule: unexpected text at ' + at + ' in “' + text + '”');
    out.push(m[1] !== undefined ? { number: Number(m[1]) } : m[2] ? { n: true } : { op: m[3] });
  }
  return out;
}

// Binary operators by precedence, loosest first, as in C.
const LEVELS = [['||'], ['&&'], ['==', '!='], ['<', '<=', '>', '>='], ['+', '-'], ['*', '/', '%']];
const APPLY = {
  '||': (a, b) => a || b, '&&': (a, b) => a && b,
  '==': (a, b) => a === b, '!=': (a, b) => a !== b,
  '<': (a, b) => a < b, '<=': (a, b) => a <= b, '>': (a, b) => a > b, '>=': (a, b) => a >= b,
  '+': (a, b) => a + b, '-': (a, b) => a - b, '*': (a, b) => a * b,
  // Integer division as C's unsigned long arithmetic; a division by zero gives 0.
  '/': (a, b) => (b === 0 ? 0 : Math.trunc(a / b)), '%': (a, b) => (b === 0 ? 0 : a % b),
};
const asNumber = (v) => (v === true ? 1 : v === false ? 0 : v);

// A parsed rule is a tree of closures over n.
function parse(list) {
  let i = 0;
  const peek = () => list[i];
  const isOp = (op) => list[i] && list[i].op === op;
  const expect = (op) => {
    if (!isOp(op)) throw new SyntaxError('plural rule: expected “' + op + '”');
    i++;
  };

  function primary() {
    const t = list[i++];
    if (!t) throw new SyntaxError('plural rule: it ends too soon');
    if (t.number !== undefined) return () => t.number;
    if (t.n) return (n) => n;
    if (t.op === '!') {
      const operand = primary();
      return (n) => (asNumber(operand(n)) === 0 ? 1 : 0);
    }
    if (t.op === '(') {
      const inner = conditional();
      expect(')');
      return inner;
    }
    throw new SyntaxError('plural rule: unexpected “' + t.op + '”');
  }

  function binary(level) {
    if (level === LEVELS.length) return primary();
    let left = binary(level + 1);
    while (peek() && LEVELS[level].includes(peek().op)) {
      const apply = APPLY[list[i++].op];
      const l = left;
      const r = binary(level + 1);
      left = (n) => asNumber(apply(asNumber(l(n)), asNumber(r(n))));
    }
    return left;
  }

  function conditional() {
    const test = binary(0);
    if (!isOp('?')) return test;
    i++;
    const yes = conditional();
    expect(':');
    const no = conditional();
    return (n) => (asNumber(test(n)) !== 0 ? yes(n) : no(n));
  }

  const rule = conditional();
  if (i !== list.length) throw new SyntaxError('plural rule: text after its end');
  return rule;
}

// The rule as a function of a count (a whole number of 0 or more) to a form's index; throws a
// SyntaxError for text that is not such a rule.
export function pluralRule(text) {
  const rule = parse(tokens(String(text)));
  return (count) => asNumber(rule(Math.abs(Math.trunc(count))));
}
