'use strict';
// The same expressions with the same values through the module in the page
// and through the native arith-trace: tokens, POLIZ, values to the bit,
// errors and both step tables must agree. Seeded: ARITH_DIFF_SEED repeats a run.

const assert = require('node:assert/strict');
const { test, before } = require('node:test');
const h = require('./harness');

const seed = Number(process.env.ARITH_DIFF_SEED ?? 20261223) >>> 0;
const fromExercises = 250;
const fromTokens = 250;

// A small seeded generator (mulberry32): the same seed, the same cases everywhere.
function random(s) {
  let a = s >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const names = ['a', 'b', 'c', 'x1', 'abc', 'я', 'Хи', 'x_y', 'a.b', '2.5', '007', '10000', '0.1', '1e3', 'π', '😀', 'a;b'];
const numbers = ['0', '1', '2', '3', '7', '10', '42', '99', '255', '1000', '9999'];
const operations = ['+', '-', '*', '/', '^'];
const valueTexts = ['0', '1', '-1', '2', '3', '-7', '0,5', '1.5', '-2,25', '0.1', '1e3', '3,4e38', '1e-40', '16777217',
  '123456789', '-0', '1E2', '2,', '.5', 'x', '1,2,3', '', ' 1', '1e39', '--1'];

// An expression of random tokens, mostly well formed, sometimes not: a
// doubled sign, a lost operand, a stray bracket, no blanks or too many, past
// 50 tokens, past 19 names.
function randomCase(next) {
  const pick = (list) => list[Math.floor(next() * list.length)];
  const parts = [];
  let depth = 0;
  let wantOperand = true;
  const manyNames = next() < 0.04; // past the table's 19 variables, within 50 tokens
  const length = manyNames ? 45 : next() < 0.08 ? 30 + Math.floor(next() * 30) : 1 + Math.floor(next() * 12);
  for (let i = 0; i < length; ++i) {
    const r = next();
    if (r < 0.05) parts.push(pick(['(', ')', '+', '*', '^', '']));  // malformed on purpose
    else if (wantOperand && r < 0.2) { parts.push('('); ++depth; continue; }
    else if (wantOperand) {
      if (manyNames) parts.push(`v${i}`);
      else parts.push(next() < 0.55 ? pick(names) : pick(numbers));
      wantOperand = false;
      if (depth > 0 && next() < 0.3) { parts.push(')'); --depth; }
    } else {
      parts.push(pick(operations));
      wantOperand = true;
    }
  }
  if (next() < 0.9) while (depth-- > 0) parts.push(')');
  const gap = () => (next() < 0.7 ? '' : pick([' ', '  ', '\t']));
  let expression = parts.map((p) => p + gap()).join('');
  if (next() < 0.03) expression = '';
  if (next() < 0.05) expression = ' ' + expression;
  const values = [];
  for (const name of new Set(parts)) {
    if (next() < 0.7) values.push([name, pick(valueTexts)]);
  }
  return { expression, values };
}

function cases() {
  const next = random(seed);
  const list = [];
  for (let i = 0; i < fromExercises; ++i) {
    list.push({ exercise: { level: 1 + (i % 3), seed: Math.floor(next() * 2 ** 32) } });
  }
  for (let i = 0; i < fromTokens; ++i) list.push(randomCase(next));
  return list;
}

const shared = h.sharedBrowser(); // its browser's closing closes the page too
let g;
before(async () => {
  g = await h.openGuarded(shared);
});

// Every case in one call into the page: a module of its own, one session per
// case, as arith-trace empties the table before each expression.
function runInPage(page, list) {
  return page.evaluate(async (list) => {
    const M = await window.ArithModule();
    const out = [];
    for (const c of list) {
      let { expression, values } = c;
      if (c.exercise) {
        const x = JSON.parse(M.exercise(c.exercise.level, c.exercise.seed));
        expression = x.expression;
        values = x.values.map((v) => [v.name, v.value]);
      }
      const s = new M.Session();
      try {
        const built = JSON.parse(s.build(expression));
        const set = values.map(([name, text]) => s.setValueText(name, text));
        // As arith-trace: a refused build is not evaluated.
        const evaluated = built.built ? JSON.parse(s.evaluate()) : null;
        out.push({ expression, values, built, set, evaluated, report: s.report('json') });
      } finally {
        s.delete();
      }
    }
    return out;
  }, list);
}

// A bounded number of native runs at a time.
async function pool(items, width, work) {
  const results = new Array(items.length);
  let next = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < items.length) {
      const i = next++;
      results[i] = await work(items[i], i);
    }
  }));
  return results;
}

function utf16(expression, byteOffset) {
  return Buffer.from(expression, 'utf8').subarray(0, byteOffset).toString('utf8').length;
}

function f32Bits(value) {
  const view = new DataView(new ArrayBuffer(4));
  view.setFloat32(0, value);
  return view.getUint32(0).toString(16).toUpperCase().padStart(8, '0');
}

// Where the window marks a failed evaluation: the token of the failing entry,
// else the one the translation flagged.
function expectedFault(entry) {
  if (entry.status !== 'failed') return [-1, -1];
  let token = entry.errorEntry !== null ? entry.poliz[entry.errorEntry]?.token : undefined;
  if (token === undefined) token = entry.translation.find((r) => r.fault !== undefined)?.token;
  if (token === undefined || token === null || !entry.tokens[token]) return [-1, -1];
  const t = entry.tokens[token];
  const start = utf16(entry.expression, t.offset);
  const length = utf16(entry.expression, t.offset + t.length) - start;
  return length > 0 ? [start, length] : [-1, -1];
}

const tableFull = 'Слишком много операндов: таблица вмещает 20 операндов, из них не более 19 переменных.';
const tableFullTrace = `${tableFull} Разбейте выражение на части.`;
const tableFullWindow = `${tableFull} Нажмите «Обнулить Таблицу».`;

async function compare(c, i) {
  const where = `case ${i} (seed ${seed}): ${JSON.stringify(c.expression)} with ${JSON.stringify(c.values)}`;
  // A value the page refused is one arith-trace refuses in its --set, with the same message.
  const accepted = [];
  for (let k = 0; k < c.values.length; ++k) {
    const [name, text] = c.values[k];
    const said = c.set[k];
    if (!said.startsWith('invalid: ')) {
      if (said === 'given') accepted.push([name, text]); // a literal keeps its value either way
      continue;
    }
    if (text.includes('=')) continue; // --set takes the last «=» for the value's start
    const native = await h.trace(h.traceArgs('json', c.expression, [[name, text]]));
    const message = said.slice('invalid: '.length);
    assert.equal(native.code, 2, `${where}: arith-trace took ${name}=${text}`);
    assert.equal(native.stderr, `arith-trace: --set ${name}=${text}: ${message}\n`, where);
  }
  const native = await h.trace(h.traceArgs('json', c.expression, accepted));
  assert.notEqual(native.code, 2, `${where}: ${native.stderr}`);
  // arith-trace names its own way out of a full table; the page, as the window, its button.
  const want = h.oneEntry('json', native.stdout).toString('utf8').replaceAll(tableFullTrace, tableFullWindow);
  if (c.report !== want) assert.fail(`${where}\nthe reports differ at ${h.firstDifference(want, c.report)}`);

  const entry = JSON.parse(want);
  const built = entry.status !== 'refused';
  assert.equal(c.built.built, built, `${where}: built`);
  if (built) {
    assert.equal(c.built.tokensText, entry.tokens.map((t) => ` |${t.text}| `).join(''), `${where}: Edit2`);
    // Edit3 joins the entries, as described; the reports part them by blanks.
    assert.equal(c.built.poliz, entry.poliz.map((p) => p.text).join(''), `${where}: Edit3`);
    assert.equal(entry.polizText, entry.poliz.map((p) => p.text).join(' '), `${where}: polizText`);
    const operandNames = new Set(entry.operands.map((o) => o.name));
    for (const name of c.built.variables) assert.ok(operandNames.has(name), `${where}: ${name} listed`);
  } else {
    assert.equal(c.built.error, entry.error, `${where}: the refusal`);
  }
  if (!built) return;
  const ok = entry.status === 'value';
  assert.equal(c.evaluated.ok, ok, `${where}: evaluated`);
  if (ok) {
    const last = entry.evaluation[entry.evaluation.length - 1];
    assert.equal(f32Bits(c.evaluated.value), last.bits, `${where}: the value's bits`);
    // Both are the single's shortest text, read back as a double: equal once rounded to single.
    assert.equal(Math.fround(c.evaluated.value), Math.fround(entry.value), `${where}: value`);
    const brief = await h.trace(['--brief', ...h.traceArgs('json', c.expression, accepted).slice(2)]);
    const field = brief.stdout.toString('utf8').split('\t')[2].replace(/\n$/, '');
    assert.equal(c.evaluated.valueText, field, `${where}: the value as Edit4 shows it`);
  } else {
    assert.equal(c.evaluated.error, entry.error, `${where}: the error`);
    const [start, length] = expectedFault(entry);
    assert.deepEqual([c.evaluated.faultStart, c.evaluated.faultLength], [start, length], `${where}: the mark`);
  }
}

let results;
test('500 expressions agree between the page\'s module and arith-trace', async () => {
  const list = cases();
  results = await runInPage(g.page, list);
  assert.equal(results.length, list.length);
  // The first difference in case order, not whichever native run ends first.
  const failures = await pool(results, 6, (c, i) => compare(c, i).then(() => null, (e) => e));
  const first = failures.find((f) => f !== null);
  if (first) throw first;
  await g.check();
});

// One case in ten through the window's controls as a user works them: the
// boxes show what arith-trace prints in --brief.
test('the page\'s controls show what arith-trace does, for one case in ten', async () => {
  assert.ok(results, 'the module run came first');
  const { page } = g;
  for (let i = 0; i < results.length; i += 10) {
    const c = results[i];
    const where = `case ${i} (seed ${seed}): ${JSON.stringify(c.expression)}`;
    await page.locator('#Button5').click();
    await page.locator('#Edit1').fill(c.expression);
    await page.locator('#Button1').click();
    const dialog = page.locator('dialog[open]');
    if (await dialog.count()) await dialog.getByRole('button').click();
    // The values the module took, typed beside the names the grid lists.
    const given = c.values.filter((v, k) => c.set[k] === 'given');
    const typed = [];
    for (const [name, text] of given) {
      const input = h.operandInput(page, name);
      if ((await input.count()) !== 1) continue;
      await input.fill(text);
      typed.push([name, text]);
    }
    await page.locator('#Button4').click();
    await page.locator('#Button3').click();
    const brief = await h.trace(['--brief', ...h.traceArgs('json', c.expression, typed).slice(2)]);
    const [, , shown] = brief.stdout.toString('utf8').replace(/\n$/, '').split('\t');
    const json = JSON.parse(h.oneEntry('json', (await h.trace(h.traceArgs('json', c.expression, typed))).stdout));
    const refused = json.status === 'refused';
    assert.equal(await h.value(page, 'Edit2'), refused ? '' : json.tokens.map((t) => ` |${t.text}| `).join(''), where);
    assert.equal(await h.value(page, 'Edit3'), refused ? '' : json.poliz.map((p) => p.text).join(''), where);
    // Brief escapes a tab in an error's name; the box shows the error as it is.
    if (!refused) assert.equal(await h.value(page, 'Edit4'), json.status === 'value' ? shown : json.error, where);
  }
  await g.check();
});
