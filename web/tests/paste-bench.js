'use strict';
// Run by hand (node web/tests/paste-bench.js [CHARACTERS] after scripts/web and
// scripts/web-test's npm ci): a huge text put into each box of the page as a
// paste puts it, and the time of each action that follows, until the page has
// painted and answers again.
const h = require('./harness');

const characters = Number(process.argv[2] || 16 * 1024 * 1024);
const timeout = 600_000;

// Until a frame has been painted after the action and the page runs script again.
const answered = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

async function timed(page, label, action) {
  const t0 = Date.now();
  await action();
  await answered(page);
  console.log(`${label}: ${((Date.now() - t0) / 1000).toFixed(3)} s`);
}

// What a paste does: the text inserted at the caret in one input event.
const paste = (page, selector, text) =>
  page.locator(selector).evaluate((box, t) => {
    box.focus();
    box.select();
    document.execCommand('insertText', false, t);
  }, text);

(async () => {
  const server = await h.startServer();
  const browser = await h.launch();
  try {
    const g = await h.guardedPage(browser, { origin: server.origin });
    const page = g.page;
    page.setDefaultTimeout(timeout);
    await h.open(page, server.url);
    const text = 'a+b*2-'.repeat(Math.ceil(characters / 6)).slice(0, characters);
    console.log(`${characters} characters pasted into each box`);

    await timed(page, 'Edit1, paste', () => paste(page, '#Edit1', text));
    await timed(page, 'Edit1, key typed', () => page.keyboard.press('x'));
    await timed(page, 'Edit1, «Создать Полиз»', () => page.locator('#Button1').click());
    const refused = await page.locator('#ErrorDialog').isVisible();
    if (refused) {
      const said = await page.locator('#ErrorDialogText').textContent();
      console.log(`the refusal's text: ${said.length} characters`);
      await timed(page, 'Edit1, refusal closed', () => page.locator('#ErrorDialogOk').click());
    }
    await timed(page, 'Edit1, key typed after the build', () => page.locator('#Edit1').press('x'));

    await h.build(page, 'a');
    const value = `1x${'9'.repeat(characters - 2)}`;
    const cell = h.operandInput(page, 'a');
    await timed(page, 'value of a, paste', () => paste(page, '#StringGrid2 input[aria-label="a"]', value));
    await timed(page, 'value of a, key typed', () => cell.press('x'));
    await timed(page, 'value of a, «Изменить Таблицу» until the error shows', async () => {
      await page.locator('#Button4').click();
      await page.locator('#ErrorDialog').waitFor({ state: 'visible' });
    });
    const shown = await page.locator('#ErrorDialogText').textContent();
    console.log(`the error's text: ${shown.length} characters`);
    await timed(page, 'error closed', () => page.locator('#ErrorDialogOk').click());
    await g.context.close();
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
