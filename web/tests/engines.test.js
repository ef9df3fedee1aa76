'use strict';
// The pinned packages run on Debian 12's own nodejs: every engines.node in the
// lock accepts the oldest node that package.json names, and that node is not
// newer than Debian 12's. scripts/web-test refuses a node older than it.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const debian12Node = '18.19.0'; // bookworm's nodejs as released; its updates are newer

const read = (name) => JSON.parse(fs.readFileSync(path.join(__dirname, name), 'utf8'));

// Versions as arrays of three numbers; a missing part is 0.
function parse(version) {
  const match = /^v?(\d+)(?:\.(\d+))?(?:\.(\d+))?$/.exec(version.trim());
  assert.ok(match, `not a version: ${version}`);
  return [1, 2, 3].map((i) => Number(match[i] || 0));
}

function compare(a, b) {
  for (let i = 0; i < 3; i++) if (a[i] !== b[i]) return a[i] - b[i];
  return 0;
}

// Whether VERSION is in RANGE: alternatives joined by ||, each a list of
// comparators (>=, >, <=, <, =, ^, ~ or a bare version). Anything else is refused,
// so that a range this cannot read fails here rather than passing unread.
function satisfies(version, range) {
  const v = parse(version);
  return range.split('||').some((alternative) =>
    alternative.trim().split(/\s+/).filter(Boolean).every((comparator) => {
      const match = /^(>=|<=|>|<|=|\^|~)?(v?\d+(?:\.\d+){0,2})$/.exec(comparator);
      assert.ok(match, `cannot read the engines range "${range}"`);
      const [, op = '=', text] = match;
      const c = parse(text);
      const order = compare(v, c);
      switch (op) {
        case '>=': return order >= 0;
        case '>': return order > 0;
        case '<=': return order <= 0;
        case '<': return order < 0;
        case '^': return order >= 0 && v[0] === c[0];
        case '~': return order >= 0 && v[0] === c[0] && v[1] === c[1];
        default: return text.split('.').length === 3 ? order === 0 : v[0] === c[0];
      }
    }));
}

test('the range reader agrees with npm on the forms the lock holds', () => {
  const cases = [
    // version, range, in it
    ['18.19.0', '>=18', true],
    ['18.19.0', '>=20', false],
    ['18.19.0', '>=4', true],
    ['18.19.0', '^14.17.0 || >=16.0.0', true],
    ['18.19.0', '^18.20.0', false],
    ['18.19.0', '>=16 <18', false],
    ['18.19.0', '~18.19.0', true],
    ['18.19.0', '18', true],
  ];
  for (const [version, range, want] of cases) {
    assert.equal(satisfies(version, range), want, `${version} in ${range}`);
  }
  assert.throws(() => satisfies('18.0.0', '>=18.x'), /cannot read/);
});

test('every locked package accepts the oldest node the tests name, which Debian 12 has', () => {
  const wanted = read('package.json').engines.node;
  const oldest = /^>=\s*(\d+(?:\.\d+){0,2})$/.exec(wanted);
  assert.ok(oldest, `package.json's engines.node is ">=VERSION", not "${wanted}"`);
  assert.ok(compare(parse(oldest[1]), parse(debian12Node)) <= 0,
    `package.json asks for node ${oldest[1]}, newer than Debian 12's ${debian12Node}`);
  const refusing = Object.entries(read('package-lock.json').packages)
    .filter(([, p]) => p.engines && p.engines.node && !satisfies(oldest[1], p.engines.node))
    .map(([name, p]) => `${name.replace(/^node_modules\//, '')} ${p.version} wants node ${p.engines.node}`);
  assert.deepEqual(refusing, []);
});
