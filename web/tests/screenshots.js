'use strict';
// The README's pictures of the page after the typical use, with the
// translation stepped halfway: docs/web.png at 1280 px, docs/web-phone.png at 360 px.
//   node web/tests/screenshots.js [OUTPUT_DIR]

const path = require('node:path');
const h = require('./harness');

const out = path.resolve(process.argv[2] ?? path.join(h.root, 'docs'));
const shots = [
  { file: 'web.png', width: 1280, height: 900 },
  { file: 'web-phone.png', width: 360, height: 740 },
];

async function main() {
  const browser = await h.launch();
  const server = await h.startServer();
  try {
    for (const s of shots) {
      const g = await h.guardedPage(browser, { origin: server.origin, width: s.width, height: s.height });
      await h.open(g.page, server.url);
      await h.typicalUse(g.page);
      await g.page.locator('#TabTranslation').click();
      await g.page.keyboard.press('Home');
      // To the fourth step: «*» goes onto the stack above «+».
      for (let i = 0; i < 3; ++i) await g.page.locator('#ButtonNext').click();
      await g.page.evaluate(() => document.activeElement?.blur());
      await g.page.screenshot({ path: path.join(out, s.file), fullPage: true });
      await g.check();
      await g.context.close();
      console.log(`saved ${path.join(out, s.file)}`);
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
