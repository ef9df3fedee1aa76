'use strict';
// Texts across the module's face in both directions, as Binding.js writes
// them into the module and reads its answers: the module itself, in node.

const assert = require('node:assert/strict');
const path = require('node:path');
const { test, before } = require('node:test');
const h = require('./harness');

let M;
before(async () => {
  M = await require(path.join(h.webDir, 'arith.js'))();
});

const long = 'я'.repeat(1 << 20); // 2 MiB of UTF-8: the module's memory grows under the first argument

test('an expression comes in and its POLIZ goes out as it was typed', () => {
  const cases = [
    // expression, POLIZ
    ['a+b*2', 'ab2*+'],
    ['сумма+1', 'сумма1+'],
    ['漢字*é', '漢字é*'],
    ['😀^2', '😀2^'],
    ['x\u{301}-1', 'x\u{301}1-'],
    // A lone surrogate has no UTF-8: it comes in as U+FFFD.
    ['\uD800+1', '\uFFFD1+'],
    ['a+\uDC00', 'a\uFFFD+'],
    [long + '*2', long + '2*'],
  ];
  const s = new M.Session();
  try {
    for (const [expression, poliz] of cases) {
      const built = JSON.parse(s.build(expression));
      assert.equal(built.built, true, expression.slice(0, 20));
      assert.equal(built.poliz, poliz, expression.slice(0, 20));
    }
  } finally {
    s.delete();
  }
});

test('two texts of one command stay apart, the second growing the memory', () => {
  const s = new M.Session();
  try {
    for (const [name, text, value] of [['ё', '1,5', 3], ['a', '2.5', 5], ['😀', '7', 14]]) {
      JSON.parse(s.build(`${name}*2`));
      assert.equal(s.setValueText(name, text), 'given', name);
      assert.equal(JSON.parse(s.evaluate()).value, value, name);
    }
    s.build('ж+1');
    // The value text's buffer (48 MiB) grows the memory after the name was written.
    assert.equal(s.setValueText('ж', '0'.repeat(1 << 24) + '2'), 'given');
    assert.equal(JSON.parse(s.evaluate()).value, 3);
  } finally {
    s.delete();
  }
});

test('what is not a text, and a session deleted, are refused', () => {
  const s = new M.Session();
  for (const wrong of [undefined, null, 12, {}, ['a']])
    assert.throws(() => s.build(wrong), TypeError, String(wrong));
  s.build('a');
  s.delete();
  assert.throws(() => s.evaluate(), /deleted/);
  assert.throws(() => s.delete(), /deleted/);
});
