'use strict';
// The numbers of the step tables as the core writes them.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const h = require('./harness');

const shared = h.sharedBrowser();

// A stored single in its own shortest digits, not as the double it widens
// to (0.3333333432674408), as the window shows it.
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
