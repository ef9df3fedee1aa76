'use strict';
// The numbers the page itself writes (the step view's status and the tree's
// values) as arith-trace writes them: FloatToStr's 15 digits, rounded half
// to even where a single's expansion ends in a tie, and its exponent form.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const h = require('./harness');

// Values whose 16th digit is an exact 5, small and large ones, and one that a
// single cannot hold.
const values = ['-8,654205322265625', '407,3594970703125', '0,1', '0,0000001', '0,00001234', '3,4e38', '1e-40',
  '16777217', '123456789', '-0', '7'];

const shared = h.sharedBrowser();

// The JSON holds a single as the double it is (0.3333333432674408); the step
// table shows it in the single's own digits, as the window does.
test('the evaluation table shows a stored single in its own digits', async () => {
  const g = await h.openGuarded(shared);
  const { page } = g;
  await page.locator('#Button5').click();
  await h.build(page, '1/3');
  await page.locator('#Button3').click();
  await page.locator('#TabEvaluation').click();
  const cells = await page.locator('#EvaluationView tbody tr').nth(2).locator('td').allTextContents();
  assert.match(cells[4], /^0[.,]3333333333333333$/, 'the exact value');
  assert.match(cells[5], /^0[.,]33333334$/, 'the stored value');
  await g.check();
  await g.context.close();
});

test('the status and the tree write a value as arith-trace does', async () => {
  const g = await h.openGuarded(shared);
  const { page } = g;
  for (const text of values) {
    await page.locator('#Button5').click();
    await h.build(page, 'a');
    await h.giveValues(page, [['a', text]]);
    await page.locator('#Button3').click();
    const native = await h.trace(['--brief', '--set', `a=${text}`, '--', 'a']);
    const want = native.stdout.toString('utf8').trim().split('\t')[2];
    assert.equal(await h.value(page, 'Edit4'), want, `the module's value of ${text}`);
    await page.locator('#TabEvaluation').click();
    assert.equal(await page.locator('#EvaluationStatus').innerText(), `Значение выражения: ${want}`, text);
    await page.locator('#TabTree').click();
    assert.ok((await page.locator('#Tree').textContent()).includes(`= ${want}`), `the tree's value of ${text}`);
  }
  await g.check();
  await g.context.close();
});
