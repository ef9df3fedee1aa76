'use strict';
// Run by hand (node web/tests/paste-bench.js [CHARACTERS] after scripts/web and
// scripts/web-test's npm ci): a huge text put into each box of the page as a
// paste puts it, and the time of each action that follows, until the page has
// painted and answers again. The same actions on a bare page of one <input> and
// one <button> first: what Chromium itself takes for a box holding the text.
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

// What a paste does: the text inserted at the caret in one input event. The
// text is made in the page, as a clipboard would hand it over, not sent from here.
const paste = (page, selector, text) =>
  page.locator(selector).evaluate((box, [unit, count, head]) => {
    const t = head + unit.repeat(Math.ceil(count / unit.length)).slice(0, count - head.length);
    box.focus();
    box.select();
    document.execCommand('insertText', false, t);
  }, text);

// A user's click: the mouse moved there, pressed and released, without the
// checks Playwright's own click makes first (each a hit test of the page).
async function click(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

async function bare(browser) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(timeout);
  await page.goto('data:text/html;charset=utf-8,<!DOCTYPE html><input id=box type=text spellcheck=false><button id=b>b</button>');
  await timed(page, 'bare <input>, paste', () => paste(page, '#box', ['a+b*2-', characters, '']));
  await timed(page, 'bare <input>, key typed', () => page.keyboard.press('x'));
  const b = await click(page, '#b');
  await timed(page, 'bare <input>, a button clicked', b);
  await timed(page, 'bare <input>, the button clicked again', b);
  await context.close();
}

(async () => {
  const server = await h.startServer();
  const browser = await h.launch();
  try {
    console.log(`${characters} characters pasted into each box`);
    await bare(browser);
    const g = await h.guardedPage(browser, { origin: server.origin });
    const page = g.page;
    page.setDefaultTimeout(timeout);
    await h.open(page, server.url);

    await timed(page, 'Edit1, paste', () => paste(page, '#Edit1', ['a+b*2-', characters, '']));
    await timed(page, 'Edit1, key typed', () => page.keyboard.press('x'));
    await timed(page, 'Edit1, «Создать Полиз»', await click(page, '#Button1'));
    const refused = await page.locator('#ErrorDialog').isVisible();
    if (refused) {
      const said = await page.locator('#ErrorDialogText').textContent();
      console.log(`the refusal's text: ${said.length} characters`);
      await timed(page, 'Edit1, refusal closed', await click(page, '#ErrorDialogOk'));
    }
    await timed(page, 'Edit1, key typed after the build', () => page.locator('#Edit1').press('x'));

    await h.build(page, 'a');
    const cell = '#StringGrid2 input[aria-label="a"]';
    await timed(page, 'value of a, paste', () => paste(page, cell, ['9', characters, '1x']));
    await timed(page, 'value of a, key typed', () => page.locator(cell).press('x'));
    const button4 = await click(page, '#Button4');
    await timed(page, 'value of a, «Изменить Таблицу» until the error shows', async () => {
      await button4();
      await page.locator('#ErrorDialog').waitFor({ state: 'visible' });
    });
    const shown = await page.locator('#ErrorDialogText').textContent();
    console.log(`the error's text: ${shown.length} characters`);
    await timed(page, 'error closed', await click(page, '#ErrorDialogOk'));
    await g.context.close();
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
