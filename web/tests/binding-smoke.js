#!/usr/bin/env node
// The module against arith-trace, no browser and no npm packages: each case
// is built, given its values and evaluated in a Session, and its reports must
// be byte for byte arith-trace's of the same expression.
//   node web/tests/binding-smoke.js [build/web/arith.js] [build/ci/trace/arith-trace]
'use strict';
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const root = path.resolve(__dirname, '..', '..');
const modulePath = path.resolve(process.argv[2] || path.join(root, 'build/web/arith.js'));
const tracePath = path.resolve(process.argv[3] || path.join(root, 'build/ci/trace/arith-trace'));

const refused51 = Array(26).fill('a').join('+'); // 51 tokens, one past the translator's 50
const cases = [
  // name, expression, values, what evaluate() must say (null: the build is refused)
  { name: 'precedence', expression: 'a+b*2', values: { a: '3', b: '4' }, evaluated: { ok: true, valueText: '11', value: 11 } },
  { name: 'a third, rounded to single', expression: '1/3', values: {}, evaluated: { ok: true, valueText: '0.333333343267441', value: 0.33333334 } },
  { name: 'division by zero marks the sign', expression: '4/0', values: {}, evaluated: { ok: false, faultStart: 1, faultLength: 1 } },
  { name: '^ is left-associative', expression: '2^3^2', values: {}, evaluated: { ok: true, valueText: '64', value: 64 } },
  { name: 'more than 50 tokens are refused', expression: refused51, values: {}, evaluated: null },
  { name: 'a name of markup and quotes', expression: '«x»<>&+1', values: { '«x»<>&': '2' }, evaluated: { ok: true, valueText: '3', value: 3 } },
  { name: 'a name with a quote and a backslash', expression: 'a"b\\c*2', values: { 'a"b\\c': '1,5' }, evaluated: { ok: true, valueText: '3', value: 3 } },
  // Wide, combining and astral characters: the text report's columns and the
  // fault's place in UTF-16 units (the emoji counts two).
  { name: 'wide and combining names', expression: '漢字+é+😀*2', values: { '漢字': '1', 'é': '2' }, evaluated: { ok: true, valueText: '1', value: 1 } },
  { name: 'fault after an astral name', expression: '😀+1/0', values: { '😀': '5' }, evaluated: { ok: false, faultStart: 4, faultLength: 1 } },
  { name: 'unset variable and a stray bracket', expression: '(x+1', values: {}, evaluated: { ok: false } },
];
const formats = ['text', 'markdown', 'html', 'csv', 'json'];

function trace(c, format) {
  const args = ['--format', format];
  for (const [name, value] of Object.entries(c.values))
    args.push('--set', `${name}=${value}`);
  args.push('--', c.expression);
  const run = spawnSync(tracePath, args, { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C.UTF-8' } });
  assert.ok(run.status === 0 || run.status === 1, `${c.name}: arith-trace ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
}

// arith-trace writes a document of its entries; JSON's is an array of them.
function asTraceWrites(format, report) {
  return format === 'json' ? `[\n${report}]\n` : report;
}

require(modulePath)().then(M => {
  const session = new M.Session();
  let failures = 0;
  for (const c of cases) {
    try {
      session.reset();
      const built = JSON.parse(session.build(c.expression));
      assert.equal(built.built, c.evaluated !== null, `${c.name}: built`);
      if (built.built) {
        for (const [name, value] of Object.entries(c.values))
          assert.equal(session.setValueText(name, value), 'given', `${c.name}: ${name}`);
        const result = JSON.parse(session.evaluate());
        // A value is written as the double its single is: read back, it is the single itself.
        for (const [key, value] of Object.entries(c.evaluated))
          assert.equal(result[key], key === 'value' ? Math.fround(value) : value, `${c.name}: ${key}`);
      } else {
        assert.notEqual(built.error, '', `${c.name}: a refused build says why`);
      }
      const json = JSON.parse(session.report('json'));
      assert.equal(json.expression, c.expression, `${c.name}: the expression comes back whole`);
      for (const format of formats)
        assert.equal(asTraceWrites(format, session.report(format)), trace(c, format), `${c.name}: ${format}`);
      console.log(`ok   ${c.name}`);
    } catch (e) {
      ++failures;
      console.log(`FAIL ${c.name}\n${e.message}`);
    }
  }

  // Numbers as typed, read (StrToFloat) and written (FloatToStr) by the
  // module's own C library as by the native one: random texts, each the
  // value of a variable of its own.
  try {
    let seed = 20261223;
    const random = n => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
    const texts = [];
    for (let i = 0; i < 2000; ++i) {
      let digits = '';
      for (let d = 1 + random(12); d > 0; --d)
        digits += random(10);
      const at = random(digits.length + 1);
      const mantissa = at < digits.length ? digits.slice(0, at) + (random(2) ? '.' : ',') + digits.slice(at) : digits;
      texts.push((random(4) ? '' : '-') + mantissa + (random(2) ? `e${random(76) - 50}` : ''));
    }
    const args = ['--brief'];
    texts.forEach((text, i) => args.push('--set', `x${i}=${text}`));
    args.push('--', ...texts.map((_, i) => `x${i}`));
    const run = spawnSync(tracePath, args, { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C.UTF-8' } });
    assert.equal(run.status, 0, run.stderr);
    const expected = run.stdout.trimEnd().split('\n').map(line => line.split('\t')[2]);
    texts.forEach((text, i) => {
      session.reset();
      session.build(`x${i}`);
      assert.equal(session.setValueText(`x${i}`, text), 'given', text);
      assert.equal(JSON.parse(session.evaluate()).valueText, expected[i], text);
    });
    console.log('ok   decimal texts as arith-trace reads and writes them');
  } catch (e) {
    ++failures;
    console.log(`FAIL decimal texts as arith-trace reads and writes them\n${e.message}`);
  }

  // The rest of the API, once each, on the first case's state.
  try {
    session.reset();
    session.build('a+b*2');
    session.setValueText('a', '3');
    session.setValueText('b', '4');
    assert.equal(session.setValueText('zz', 'not read'), 'unknown');
    assert.equal(session.setValueText('2', '5'), 'literal');
    assert.match(session.setValueText('a', 'x'), /^invalid: /);
    session.evaluate();
    assert.deepEqual(JSON.parse(session.operands()).map(o => o.valueText), ['3', '4', '2']);
    session.stepEntry();
    const rows = JSON.parse(session.stepTable('evaluation')).rows;
    assert.equal(rows.length, 5);
    const whole = JSON.parse(session.stepView('evaluation', false, -1, rows.length - 1));
    assert.equal(whole.tree.nodes[whole.tree.roots[0]].text, '+');
    assert.equal(whole.tree.nodes[whole.tree.roots[0]].value, '11');
    const growing = JSON.parse(session.stepView('translation', false, 2, -1)).growingTree;
    assert.equal(growing.roots.length, 2, 'two operands waiting');
    assert.deepEqual(JSON.parse(session.stepView('evaluation', false, -1, 3)).valueStack.gone, ['2', '4'], 'the top first');
    assert.equal(JSON.parse(session.stepCheck('a b 2 * +')).correct, true);
    const wrong = JSON.parse(session.stepCheck('a b * 2 +'));
    assert.equal(wrong.correct, false);
    assert.match(wrong.text, /^Элемент 3:/);
    assert.equal(wrong.pointsAtStep, true);
    assert.equal(wrong.step, 4);
    session.stepPracticeStart('evaluation');
    assert.equal(JSON.parse(session.stepView('evaluation', true, -1, -1)).practice.asking, true);
    assert.equal(JSON.parse(session.stepType('evaluation', '3')).tone, 'right');
    assert.equal(JSON.parse(session.stepReveal('evaluation')).tone, 'plain');
    assert.equal(session.stepPracticeStop('evaluation'), 1);
    assert.ok(JSON.parse(session.stepView('nonsense', false, -1, -1)).error);
    assert.equal(session.report('pdf'), '');
    const exercise = JSON.parse(M.exercise(2, 5));
    assert.equal(exercise.expression, JSON.parse(session.exercise(2, 5)).expression);
    assert.equal(M.version(), spawnSync(tracePath, ['--version'], { encoding: 'utf8' }).stdout.match(/\d+(\.\d+)+/)[0]);
    console.log('ok   the rest of the API');
  } catch (e) {
    ++failures;
    console.log(`FAIL the rest of the API\n${e.stack}`);
  }
  session.delete();
  process.exitCode = failures ? 1 : 0;
});
