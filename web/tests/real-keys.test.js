'use strict';
// Every key the page advertises (aria-keyshortcuts), pressed as a person
// presses it: a headed Chromium on an X server of its own (Xvfb), the keys
// typed by xdotool into its window, so that whatever the browser keeps for
// itself never reaches the page and fails here. What each key did is then
// read from the page.

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const { describe, test, before, after } = require('node:test');
const { chromium } = require('playwright-core');
const h = require('./harness');

const title = 'Трансляция Арифметических Выражений';

// An X server on a free display: its number as it reports it on the pipe.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let said = '';
    server.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n')) resolve({ display: `:${said.trim()}`, stop: () => server.kill() });
    });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
}

// The key as xdotool names it, from its name in aria-keyshortcuts.
function xdotoolKey(shortcut) {
  const names = { ArrowLeft: 'Left', ArrowRight: 'Right', PageDown: 'Page_Down', PageUp: 'Page_Up',
    Control: 'ctrl', Alt: 'alt', Shift: 'shift', shift: 'shift' };
  return shortcut.split('+').map((part) => names[part] ?? (part.length === 1 ? part.toLowerCase() : part)).join('+');
}

describe('every advertised key, typed into a real browser window', () => {
  let x, browser, server, g, window;
  const press = (shortcut) => execFileSync('xdotool', ['key', '--window', window, '--clearmodifiers',
    xdotoolKey(shortcut)], { env: { ...process.env, DISPLAY: x.display } });

  before(async () => {
    x = await startXvfb();
    browser = await chromium.launch({ executablePath: process.env.ARITH_CHROMIUM || '/usr/bin/chromium',
      headless: false, args: ['--no-sandbox', '--window-position=0,0', '--window-size=1280,1000'],
      env: { ...process.env, DISPLAY: x.display } });
    server = await h.startServer();
    g = await h.guardedPage(browser, { origin: server.origin, width: 1260, height: 900 });
    await h.open(g.page, server.url);
    window = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--name', title],
      { env: { ...process.env, DISPLAY: x.display }, encoding: 'utf8' }).trim().split('\n')[0];
    // No window manager gives it the focus: it is given as a click would.
    execFileSync('xdotool', ['windowfocus', '--sync', window], { env: { ...process.env, DISPLAY: x.display } });
    await h.typicalUse(g.page);
    assert.equal(await h.value(g.page, 'Edit4'), '11');
  });
  after(async () => {
    await g?.context.close();
    await browser?.close();
    await server?.close();
    x?.stop();
  });

  const marked = (page, table) => page.evaluate((id) =>
    [...document.querySelectorAll(`#${id} tbody tr`)].findIndex((r) => r.classList.contains('current')), table);
  const selectedTab = (page) => page.evaluate(() => document.querySelector('[role=tab][aria-selected=true]').id);

  // What each advertised key must do, from where a user presses it.
  const effects = {
    ArrowRight: async (page) => {
      await page.locator('#TranslationView').focus();
      await page.keyboard.press('Home');
      press('ArrowRight');
      await page.waitForFunction(() => document.getElementById('Announce').textContent.startsWith('Шаг 2 из 7'));
      assert.equal(await marked(page, 'TranslationView'), 1);
      const said = await h.announced(page);
      assert.match(said, /^Шаг 2 из 7\. \S/, 'the step and its rule are said');
      const rule = (await page.locator('#RuleLine').innerText()).replace(/^Шаг 2: /, '').split('\n')[0];
      assert.ok(rule && said.includes(rule), `«${said}» says the rule «${rule}»`);
    },
    ArrowLeft: async (page) => {
      press('ArrowLeft');
      await page.waitForFunction(() => document.getElementById('Announce').textContent.startsWith('Шаг 1 из 7'));
      assert.equal(await marked(page, 'TranslationView'), 0);
    },
    'Alt+PageDown': async (page) => {
      press('Alt+PageDown');
      await page.waitForFunction(() => document.getElementById('TabEvaluation').getAttribute('aria-selected') === 'true');
    },
    'Alt+PageUp': async (page) => {
      press('Alt+PageUp');
      await page.waitForFunction(() => document.getElementById('TabTranslation').getAttribute('aria-selected') === 'true');
      assert.equal(await selectedTab(page), 'TabTranslation');
    },
    'Alt+Shift+P': async (page) => {
      press('Alt+Shift+P');
      await page.waitForFunction(() => document.getElementById('PracticeMode').checked);
      await page.locator('#PracticeQuestion').waitFor({ state: 'visible' });
    },
    digit: async (page, key) => {
      // The first translation step: the operand a goes to the POLIZ.
      const choice = page.locator(`[aria-keyshortcuts="${key}"]`);
      const label = await choice.getAttribute('aria-label');
      press(key);
      await page.waitForFunction(() => document.getElementById('PracticeFeedback').textContent !== '');
      const verdict = await page.locator('#PracticeFeedback').innerText();
      assert.match(verdict, label === 'в Полиз' ? /^Верно/ : /^Неверно/, `${key} is «${label}»`);
      assert.equal(await h.announced(page), verdict);
    },
    F2: async (page) => {
      const before = await page.locator('#PracticeScore').innerText();
      press('F2');
      await page.waitForFunction((b) => document.getElementById('PracticeScore').textContent !== b, before);
      assert.match(await page.locator('#PracticeFeedback').innerText(), /^Показано/);
    },
  };

  test('the tab list is one Tab stop, the arrows move inside it', async () => {
    const { page } = g;
    const focused = () => page.evaluate(() => document.activeElement.id);
    await page.locator('#PolizLine').evaluate((e) => {
      // The control before the list: the Tab from it goes into the list.
      const before = [...document.querySelectorAll('button, [tabindex], input, select')]
        .filter((c) => c.compareDocumentPosition(document.getElementById('Tabs')) & Node.DOCUMENT_POSITION_FOLLOWING &&
          c.tabIndex >= 0 && !c.disabled && !c.closest('[hidden]'));
      before[before.length - 1].focus();
    });
    const before = await focused();
    // xdotool returns once the X server has the key, before the browser has
    // handled it: each check waits for the focus to move.
    const focusLeaves = (from) => page.waitForFunction((id) => document.activeElement.id !== id, from);
    press('Tab');
    await focusLeaves(before);
    assert.equal(await focused(), await selectedTab(page));
    press('Right');
    await page.waitForFunction(() => document.activeElement.id === 'TabEvaluation');
    assert.equal(await selectedTab(page), 'TabEvaluation');
    press('Tab');
    await focusLeaves('TabEvaluation');
    assert.doesNotMatch(await focused(), /^Tab[A-Z]/, 'Tab leaves the list from any tab');
    const after = await focused();
    press('shift+Tab');
    await focusLeaves(after);
    assert.equal(await focused(), 'TabEvaluation');
    press('Left');
    await page.waitForFunction(() => document.activeElement.id === 'TabTranslation');
  });

  test('each key in aria-keyshortcuts reaches the page and does what it says', async () => {
    const { page } = g;
    const order = ['ArrowRight', 'ArrowLeft', 'Alt+PageDown', 'Alt+PageUp', 'Alt+Shift+P', 'digit', 'F2'];
    const pressed = new Set();
    for (const step of order) {
      if (step === 'digit') {
        // Only the choices shown are advertised; each is pressed on a step of its own.
        const keys = await page.evaluate(() => [...document.querySelectorAll('#Choices [aria-keyshortcuts]')]
          .filter((b) => !b.hidden).map((b) => b.getAttribute('aria-keyshortcuts')));
        assert.ok(keys.length > 1, 'the choices have keys');
        for (const key of keys.reverse()) { // the wrong ones first: the step stays asked
          await effects.digit(page, key);
        }
        pressed.add('digit');
        continue;
      }
      await effects[step](page);
      pressed.add(step);
    }
    // Nothing advertised that was not pressed.
    const advertised = await page.evaluate(() => [...document.querySelectorAll('[aria-keyshortcuts]')]
      .filter((e) => !e.closest('[hidden]') && !e.hidden)
      .flatMap((e) => e.getAttribute('aria-keyshortcuts').split(' ')));
    // The choices' keys are 1 to 9 as many as there are: pressed as a kind.
    for (const key of advertised) {
      assert.ok(pressed.has(/^[1-9]$/.test(key) ? 'digit' : key), `«${key}» is advertised but not tried`);
    }
    await g.check();
  });
});
