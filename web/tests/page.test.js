'use strict';
// The page as a user drives it, from a file and from a local server: the
// window's commands, errors, the keyboard alone, stepping, practice, the
// reports, and what the page must never do (load from outside, break its CSP).

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { describe, test, before, after } = require('node:test');
const h = require('./harness');

const { prompt, typicalTokens, value, operandInput, build, giveValues, typicalUse, announced } = h;

// The window's message box: the page shows the error modal, as the desktop
// does, and the user dismisses it with its button.
async function dismissError(page, text) {
  const dialog = page.locator('dialog[open]');
  assert.equal(await dialog.count(), 1, 'no error dialog');
  assert.ok((await dialog.innerText()).includes(text), `the dialog does not say ${text}`);
  await dialog.getByRole('button').click();
  assert.equal(await dialog.count(), 0);
}

const shared = h.sharedBrowser();

const places = [
  { name: 'a file', url: () => h.fileUrl(), origin: () => null },
  { name: 'the local server', url: () => shared.server.url, origin: () => shared.server.origin },
];

for (const place of places) {
  describe(`the page from ${place.name}`, () => {
    let g;
    before(async () => {
      g = await h.guardedPage(shared.browser, { origin: place.origin() });
      await h.open(g.page, place.url());
    });
    after(async () => g.context.close());

    test('starts as the window does, the prompt selected in the focused expression box', async () => {
      const { page } = g;
      assert.equal(await value(page, 'Edit1'), prompt);
      const state = await page.evaluate(() => {
        const e = document.getElementById('Edit1');
        return { focused: document.activeElement === e, start: e.selectionStart, end: e.selectionEnd };
      });
      assert.deepEqual(state, { focused: true, start: 0, end: prompt.length });
      assert.equal(await value(page, 'Edit2'), '');
      assert.equal(await value(page, 'Edit3'), '');
      const ops = await page.locator('#StringGrid1').innerText();
      for (const sign of ['+', '-', '*', '/', '^']) assert.ok(ops.includes(sign), `operation table lacks ${sign}`);
    });

    test('typing at the first touch, building, giving values and evaluating a+b*2 gives 11', async () => {
      const { page } = g;
      await page.keyboard.type('a+b*2');
      assert.equal(await value(page, 'Edit1'), 'a+b*2');
      await page.locator('#Button1').click();
      assert.equal(await value(page, 'Edit2'), typicalTokens);
      assert.equal(await value(page, 'Edit3'), 'ab2*+');
      // Numbers are not listed as operands.
      assert.equal(await operandInput(page, 'a').count(), 1);
      assert.equal(await operandInput(page, 'b').count(), 1);
      assert.equal(await operandInput(page, '2').count(), 0);
      await giveValues(page, [['a', '3'], ['b', '4']]);
      await page.locator('#Button3').click();
      assert.equal(await value(page, 'Edit4'), '11');
      assert.match(await announced(page), /11/);
      // Every script of the page loaded, in order: the step view is painted.
      assert.match(await page.locator('#EvaluationStatus').innerText(), /11/);
      assert.ok(await page.locator('#TranslationView thead th').count() > 0);
      assert.notEqual(await page.locator('#StepLabel').innerText(), '');
      await g.check();
    });
  });
}

describe('the window commands', () => {
  let g;
  before(async () => {
    g = await h.openGuarded(shared);
  });
  after(async () => g.context.close());

  test('values survive a rebuild, and «Обнулить Таблицу» forgets them', async () => {
    const { page } = g;
    await build(page, '(a+b)*c');
    assert.equal(await value(page, 'Edit3'), 'ab+c*');
    await giveValues(page, [['a', '1'], ['b', '2'], ['c', '4']]);
    await page.locator('#Button3').click();
    assert.equal(await value(page, 'Edit4'), '12');
    // c keeps 4: the single's rounding of 4/3 shows.
    await build(page, 'c/3');
    assert.equal(await value(page, 'Edit2'), ' |c|  |/|  |3| ');
    await page.locator('#Button3').click();
    assert.match(await value(page, 'Edit4'), /^1[.,]33333337306976$/);
    await page.locator('#Button5').click();
    await build(page, 'c/3');
    await page.locator('#Button3').click();
    assert.match(await value(page, 'Edit4'), /^-0[.,]333333343267441$/);
    await g.check();
  });

  // Each error is shown where the window shows it and said in the live region.
  const errors = [
    {
      name: 'division by zero, the failing sign marked',
      expression: 'a/0',
      values: [['a', '1']],
      text: 'Ошибка: деление на ноль',
      mark: [1, 2],
    },
    {
      name: 'division by zero after a Cyrillic name, marked in UTF-16 units',
      expression: 'яя/0',
      values: [],
      text: 'Ошибка: деление на ноль',
      mark: [2, 3],
    },
    {
      name: 'an operation short of an operand',
      expression: 'a+',
      values: [],
      text: 'Ошибка: операции «+» не хватает операнда',
      mark: [1, 2],
    },
    { name: 'an unmatched bracket', expression: '(a+b', values: [], text: 'Ошибка: непарная скобка' },
  ];
  for (const c of errors) {
    test(`evaluation error: ${c.name}`, async () => {
      const { page } = g;
      await page.locator('#Button5').click();
      await build(page, c.expression);
      if (c.values.length) await giveValues(page, c.values);
      await page.locator('#Button3').click();
      assert.equal(await value(page, 'Edit4'), c.text);
      assert.ok((await announced(page)).includes(c.text), 'the error is announced');
      if (c.mark) {
        const mark = await page.evaluate(() => {
          const e = document.getElementById('Edit1');
          return [e.selectionStart, e.selectionEnd];
        });
        assert.deepEqual(mark, c.mark);
      }
      await g.check();
    });
  }

  test('a refused build empties the token and POLIZ boxes and says why', async () => {
    const { page } = g;
    await build(page, 'a+b');
    assert.equal(await value(page, 'Edit3'), 'ab+');
    await build(page, Array(26).fill('a').join('+')); // 51 tokens
    assert.equal(await value(page, 'Edit2'), '');
    assert.equal(await value(page, 'Edit3'), '');
    const refusal = 'Выражение слишком длинное: не более 50 лексем.';
    assert.ok((await announced(page)).includes(refusal));
    await dismissError(page, refusal);
    await g.check();
  });

  test('the translation says what the build gives, as the step window does', async () => {
    const { page } = g;
    const status = page.locator('#TranslationStatus');
    for (const [expression, says] of [
      ['a+b*2', 'Полиз построен: элементов 5.'],
      ['(a+b', 'Вычисление остановится: в конце выражения: непарная «(» уходит в Полиз: на ней вычисление остановится'],
      ['a b', 'Вычисление остановится: лексема 2 «b»: операнд сразу после операнда'],
    ]) {
      await build(page, expression);
      assert.ok((await status.textContent()).startsWith(says), `${expression}: ${await status.textContent()}`);
    }
    await g.check();
  });

  test('a value the conversion rejects is said, and the rows above it are applied', async () => {
    const { page } = g;
    await page.locator('#Button5').click();
    await build(page, 'a+b');
    await giveValues(page, [['a', '5'], ['b', 'x']]);
    assert.ok((await announced(page)).includes('Значение «x» не является числом'));
    await dismissError(page, 'Значение «x» не является числом');
    await page.locator('#Button3').click();
    assert.equal(await value(page, 'Edit4'), '4'); // a = 5 applied, b still -1
    await g.check();
  });

  test('text from the user is shown plain and whole', async () => {
    const { page } = g;
    const name = '<b>x<b>&amp;'; // no sign in it: one operand
    await page.locator('#Button5').click();
    await build(page, `${name}+1`);
    assert.equal(await value(page, 'Edit3'), `${name}1+`);
    assert.equal(await operandInput(page, name).count(), 1);
    assert.equal(await page.locator('#StringGrid2 b').count(), 0, 'the name became markup');
    await g.check();
  });
});

// Presses Tab until the control has the focus; fails when it is never reached.
async function tabTo(page, target, limit = 80) {
  const control = typeof target === 'string' ? page.locator(`#${target}`) : target;
  for (let i = 0; i < limit; ++i) {
    if (await control.evaluate((e) => e === document.activeElement)) return;
    await page.keyboard.press('Tab');
  }
  assert.fail(`Tab never reaches ${control}`);
}

// The index of the marked row of a step table's body, -1 when none.
async function markedRow(page, table) {
  return page.evaluate((id) => {
    const rows = [...document.querySelectorAll(`#${id} tbody tr`)];
    return rows.findIndex((r) => (r.hasAttribute('aria-current') && r.getAttribute('aria-current') !== 'false') ||
      r.getAttribute('aria-selected') === 'true');
  }, table);
}

// What a practice choice button says, by its number key.
async function choiceKey(page, label) {
  for (let i = 1; i <= 9; ++i) {
    const button = page.locator(`#Choice${i}`);
    if (!(await button.count()) || !(await button.isVisible())) continue;
    const name = (await button.getAttribute('aria-label')) ?? (await button.innerText()).trim();
    if (name === label) {
      return String(i);
    }
  }
  assert.fail(`no choice «${label}»`);
}

describe('the note beside the window\'s controls', () => {
  let g;
  before(async () => {
    g = await h.openGuarded(shared);
  });
  after(async () => g.context.close());

  const note = (page) => page.locator('#MainNote');

  test('after each command it says what the window does not, and the controls stay as they are', async () => {
    const { page } = g;
    assert.equal(await note(page).isHidden(), true); // nothing built, nothing to say
    await build(page, 'a+b*2');
    assert.equal(await note(page).innerText(), 'Сейчас: a = -1 (не задано), b = -1 (не задано).');
    await operandInput(page, 'a').fill('3');
    await operandInput(page, 'b').fill('4');
    await page.locator('#Button3').click(); // the values typed are not the table's yet
    assert.equal(await value(page, 'Edit4'), '-3');
    assert.equal(await note(page).innerText(),
      'Набрано, но не применено: a = 3, b = 4 — нажмите «Изменить Таблицу». Сейчас: a = -1 (не задано), ' +
      'b = -1 (не задано).');
    await page.locator('#Button4').click();
    assert.equal(await value(page, 'Edit4'), '-3');
    assert.equal(await note(page).innerText(),
      '«Значение Выражения» вычислено с прежними значениями: нажмите «ВЫЧИСЛИТЬ!!!». Сейчас: a = 3, b = 4.');
    await page.locator('#Button3').click();
    assert.equal(await value(page, 'Edit4'), '11');
    assert.equal(await note(page).innerText(), 'Сейчас: a = 3, b = 4.');

    await build(page, 'a b+'); // postfix typed as infix: it does evaluate
    assert.equal(await value(page, 'Edit4'), '11');
    assert.equal(await note(page).innerText(),
      '«Значение Выражения» — от прошлого вычисления: нажмите «ВЫЧИСЛИТЬ!!!». Сейчас: a = 3, b = 4. Между «a» и ' +
      '«b» нет знака операции: это не ошибка, выражение вычисляется — их соединит знак, стоящий дальше.');
    // Its room is its own: the window's controls lie where they lie without it.
    const places = () => page.evaluate(() => [...document.querySelectorAll('#MainWindow [id]')]
      .filter((e) => e.id !== 'MainNote').map((e) => [e.id, JSON.stringify(e.getBoundingClientRect())]));
    const withNote = await places();
    await page.evaluate(() => { document.getElementById('MainNote').hidden = true; });
    assert.deepEqual(await places(), withNote);
    await page.locator('#Button3').click();
    assert.equal(await value(page, 'Edit4'), '7');

    await build(page, '0.1+a');
    await page.locator('#Button3').click();
    assert.equal(await value(page, 'Edit4'), '2');
    assert.equal(await note(page).innerText(),
      'Сейчас: a = 3, 0.1 = -1 (не задано). «0.1» — не число (числа здесь только целые от 0 до 9999), а имя ' +
      'переменной.'); // in the table's order: a came first

    await build(page, '2^3^2');
    await page.locator('#Button3').click();
    assert.equal(await value(page, 'Edit4'), '64');
    assert.equal(await note(page).innerText(),
      '«^» здесь, как и все знаки, левоассоциативна: 2^3^2 — это (2^3)^2 = 64, а не 2^(3^2) = 512.');

    // A note longer than its room is cut, whole in its title.
    const names = Array.from({ length: 8 }, (_, i) => String(i) + '.5' + 'x'.repeat(12));
    await build(page, names.join('+'));
    for (const name of names.slice(0, 5)) await operandInput(page, name).fill('12345678901234567890');
    await page.locator('#Button3').click();
    const cut = await page.evaluate(() => {
      const n = document.getElementById('MainNote');
      return { text: n.textContent, title: n.title, fits: n.scrollHeight <= n.clientHeight };
    });
    assert.ok(cut.text.endsWith('…') && cut.title.startsWith(cut.text.slice(0, -1)) && cut.fits, JSON.stringify(cut));

    await page.locator('#Button5').click();
    assert.match(await note(page).innerText(), /таблица с тех пор очищена/);
    assert.equal(await page.locator('#Label6').innerText(), 'Значение Выражения');
    // It takes no focus: the button clicked keeps it, and it is no tab stop.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'Button5');
    assert.equal(await page.evaluate(() => document.getElementById('MainNote').tabIndex), -1);
    await g.check();
  });
});

describe('the keyboard alone', () => {
  let g;
  before(async () => {
    g = await h.openGuarded(shared);
  });
  after(async () => g.context.close());

  test('builds, gives values, evaluates, steps and practises a+b*2', async () => {
    const { page } = g;
    const kb = page.keyboard;
    await kb.type('a+b*2');
    await tabTo(page, 'Button1');
    await kb.press('Enter');
    assert.equal(await value(page, 'Edit3'), 'ab2*+');
    for (const [name, text] of [['a', '3'], ['b', '4']]) {
      await tabTo(page, operandInput(page, name));
      await kb.type(text);
    }
    await tabTo(page, 'Button4');
    await kb.press('Space');
    await tabTo(page, 'Button3');
    await kb.press('Enter');
    assert.equal(await value(page, 'Edit4'), '11');

    // Stepping the translation: the marked row and the drawn stack follow.
    await tabTo(page, 'TabTranslation');
    await kb.press('Enter');
    await tabTo(page, 'ButtonNext'); // on a tab the arrows turn the tabs
    await kb.press('Home');
    assert.equal(await markedRow(page, 'TranslationView'), 0);
    const first = await page.locator('#StepLabel').innerText();
    for (let i = 0; i < 3; ++i) await kb.press('ArrowRight');
    assert.equal(await markedRow(page, 'TranslationView'), 3);
    assert.notEqual(await page.locator('#StepLabel').innerText(), first);
    const stack = page.locator('#OperationStack');
    const stackSays = async () => `${await stack.textContent()} ${await stack.getAttribute('aria-label')} ${
      await stack.getAttribute('aria-description')}`;
    assert.ok((await stackSays()).includes('*'), 'after «*» the stack holds it');
    await kb.press('ArrowLeft');
    assert.equal(await markedRow(page, 'TranslationView'), 2);
    await kb.press('End');
    assert.equal(await markedRow(page, 'TranslationView'), 6);

    // Practice of the translation: each step chosen by its number key, one
    // wrong first, one shown with F2.
    await kb.press('Alt+Shift+P');
    await page.locator('#PracticeQuestion').waitFor({ state: 'visible' });
    // The last drain, the one move left, is shown, not asked.
    const moves = ['в Полиз', 'в стек', 'в Полиз', 'в стек', 'в Полиз', 'в конце: «*» из стека в Полиз'];
    for (let step = 0; step < moves.length; ++step) {
      assert.match(await page.locator('#PracticeQuestion').innerText(), /\S/);
      if (step === 1) {
        // A wrong answer leaves the step asked and says the rule.
        const asked = await page.locator('#PracticeQuestion').innerText();
        await kb.press(await choiceKey(page, 'в Полиз'));
        assert.equal(await page.locator('#PracticeQuestion').innerText(), asked);
        assert.match(await page.locator('#PracticeFeedback').innerText(), /операция/i);
      }
      if (step === 4) await kb.press('F2');
      else await kb.press(await choiceKey(page, moves[step]));
    }
    assert.match(await page.locator('#PracticeFeedback').innerText(), /единственный возможный ход/);

    // Practice of the evaluation: its question comes with the focus in its box.
    assert.equal(await page.locator('#TabEvaluation').getAttribute('aria-selected'), 'true');
    assert.ok(await page.locator('#PracticeValue').evaluate((e) => e === document.activeElement));
    // Only the chosen tab is in the Tab order; the arrows choose another.
    await tabTo(page, 'TabEvaluation');
    await kb.press('ArrowLeft');
    assert.equal(await page.locator('#TabTranslation').getAttribute('aria-selected'), 'true');
    assert.match(await page.locator('#PracticeScore').innerText(), /верно 4 из 6/);
    await kb.press('ArrowRight');
    assert.equal(await page.locator('#TabEvaluation').getAttribute('aria-selected'), 'true');
    await page.locator('#PracticeValue').waitFor({ state: 'visible' });
    for (const top of ['3', '4', '2', '8', '11']) {
      await tabTo(page, 'PracticeValue');
      await kb.type(top);
      await kb.press('Enter');
    }
    assert.match(await page.locator('#PracticeScore').innerText(), /верно 5 из 5/);
    await g.check();
  });
});

// The formats by their download buttons.
const formats = [
  { format: 'text', button: 'DownloadText' },
  { format: 'markdown', button: 'DownloadMarkdown' },
  { format: 'html', button: 'DownloadHtml' },
  { format: 'csv', button: 'DownloadCsv' },
  { format: 'json', button: 'DownloadJson' },
];

describe('reports', () => {
  let g;
  before(async () => {
    g = await h.openGuarded(shared);
  });
  after(async () => g.context.close());

  const states = [
    { name: 'a+b*2 evaluated', expression: 'a+b*2', values: [['a', '3'], ['b', '4']] },
    { name: 'a failed evaluation with a Cyrillic name', expression: 'яя/0+b', values: [['b', '1,5']] },
    { name: 'markup in a name', expression: '<i>a</i>|b,"c"', values: [] },
    // A spreadsheet that splits on semicolons would start a cell at each «;».
    { name: 'formula signs after semicolons', expression: 'x;=1+y;@z', values: [] },
  ];
  for (const s of states) {
    for (const f of formats) {
      test(`${s.name}: the ${f.format} download is arith-trace's, byte for byte`, async () => {
        const { page } = g;
        await page.locator('#Button5').click();
        await build(page, s.expression);
        if (s.values.length) await giveValues(page, s.values);
        await page.locator('#Button3').click();
        const [download] = await Promise.all([page.waitForEvent('download'), page.locator(`#${f.button}`).click()]);
        const got = fs.readFileSync(await download.path());
        const native = await h.trace(h.traceArgs(f.format, s.expression, s.values));
        const want = h.oneEntry(f.format, native.stdout);
        if (!got.equals(want)) {
          assert.fail(`${f.format} differs at ${h.firstDifference(want.toString('utf8'), got.toString('utf8'))}`);
        }
        await g.check();
      });
    }
  }

  test('the Markdown copy is the Markdown report', async () => {
    const { page, context } = g;
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: shared.server.origin });
    await page.locator('#Button5').click();
    await build(page, 'a+b*2');
    await giveValues(page, [['a', '3'], ['b', '4']]);
    await page.locator('#Button3').click();
    await page.locator('#CopyMarkdown').click();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const native = await h.trace(h.traceArgs('markdown', 'a+b*2', [['a', '3'], ['b', '4']]));
    assert.equal(copied, native.stdout.toString('utf8'));
    await g.check();
  });
});

describe('self-contained and accessible', () => {
  test('the CSP meta allows nothing from outside', async () => {
    const g = await h.openGuarded(shared);
    const csp = await g.page.evaluate(
      () => document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content') ?? null);
    assert.ok(csp, 'no Content-Security-Policy meta');
    const directives = new Map(csp.split(';').map((d) => d.trim().split(/\s+/)).filter((d) => d[0])
      .map(([name, ...sources]) => [name, sources]));
    assert.ok(directives.has('default-src'), `no default-src in ${csp}`);
    for (const [name, sources] of directives) {
      for (const source of sources) {
        assert.ok(!/^(\*|https?:|wss?:|ftp:)|\.[a-z]{2,}(:|\/|$)/i.test(source), `${name} lets ${source} in`);
      }
    }
    await typicalUse(g.page);
    await g.check();
    await g.context.close();
  });

  // Evaluated, not added as a script tag: the page's CSP rightly refuses inline scripts.
  const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  const axeStates = [
    { name: 'at start', act: async () => {} },
    { name: 'after the typical use', act: typicalUse },
    {
      name: 'with the step view in practice',
      act: async (page) => {
        await typicalUse(page);
        await page.locator('#TabTranslation').click();
        await page.locator('#PracticeMode').check();
      },
    },
    {
      name: 'with the tree',
      act: async (page) => {
        await typicalUse(page);
        await page.locator('#TabTree').click();
      },
    },
  ];
  for (const width of [1280, 360]) {
    for (const s of axeStates) {
      test(`axe-core finds no violation ${s.name} at ${width} px`, async () => {
        const g = await h.openGuarded(shared, { width, height: 800 });
        await s.act(g.page);
        await g.page.evaluate(axeSource);
        const violations = await g.page.evaluate(async () => {
          const result = await window.axe.run(document);
          return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
        });
        assert.deepEqual(violations, []);
        await g.check();
        await g.context.close();
      });
    }
  }

  test('at 360 px the body does not scroll sideways and every control can be reached', async () => {
    const g = await h.openGuarded(shared, { width: 360, height: 740 });
    const { page } = g;
    await typicalUse(page);
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(wide <= 0, `the page is ${wide} px wider than the screen`);
    const ids = ['Edit1', 'Button1', 'Edit2', 'Edit3', 'StringGrid1', 'StringGrid2', 'Button4', 'Button5', 'Button3',
      'Edit4', 'TabTranslation', 'TabEvaluation', 'TabTree', 'ButtonPrevious', 'ButtonNext', 'ButtonPlay',
      'PracticeMode', 'ButtonExercise', 'StudentPoliz', 'ButtonCheck', 'ReportMenu', ...formats.map((f) => f.button)];
    for (const id of ids) {
      // The report buttons are in one menu here: opened as a finger would.
      if (formats.some((f) => f.button === id) && await page.locator('#ReportMenu').getAttribute('aria-expanded') !== 'true') {
        await page.locator('#ReportMenu').click();
      }
      const control = page.locator(`#${id}`);
      await control.scrollIntoViewIfNeeded();
      const box = await control.boundingBox();
      assert.ok(box, `#${id} is not shown`);
      assert.ok(box.x >= 0 && box.x + Math.min(box.width, 360) <= 360 + 0.5, `#${id} lies outside the screen`);
      // Nothing covers it where a finger would land.
      const hit = await page.evaluate(({ id, x, y }) => {
        const e = document.elementFromPoint(x, y);
        return !!e && (e.id === id || !!e.closest(`#${id}`) || document.getElementById(id).contains(e));
      }, { id, x: box.x + Math.min(box.width, 340) / 2, y: box.y + box.height / 2 });
      assert.ok(hit, `#${id} is covered`);
    }
    await g.check();
    await g.context.close();
  });
});

// The step tables as a student reads them: whole cells at 1280 px, one card
// per step at 360 px with the step buttons right under the cards.
describe('the step tables read whole', () => {
  const long = 'a+b*c-d/e+f*g-h/i+j*k-l/m+n*o-p/q+r*s-a/b+c*d-e/f';

  // For each shown table: every cell's text inside its cell, the table inside its box.
  async function overflows(page) {
    return page.evaluate(() => {
      const found = [];
      for (const id of ['TranslationView', 'EvaluationView']) {
        const table = document.getElementById(id);
        if (table.closest('[hidden]')) continue;
        const box = table.closest('.step-box');
        if (box.scrollWidth > box.clientWidth + 1) found.push(`${id} is ${box.scrollWidth - box.clientWidth} px wider than its box`);
        for (const td of table.querySelectorAll('tbody tr:not([hidden]) td')) {
          const style = getComputedStyle(td);
          if (style.display === 'none') continue;
          if (td.scrollWidth > td.clientWidth + 1 || style.textOverflow === 'ellipsis') {
            found.push(`${id} row ${td.parentElement.dataset.row}: «${td.textContent}» is cut`);
          }
        }
      }
      return found;
    });
  }

  // The drawn stacks stand under their titles: no box overlaps a caption.
  async function coveredTitles(page) {
    return page.evaluate(() => {
      const found = [];
      for (const figure of document.querySelectorAll('.stack-figure')) {
        if (figure.closest('[hidden]')) continue;
        const title = figure.querySelector('figcaption').getBoundingClientRect();
        for (const box of figure.querySelectorAll('.stack *')) {
          const r = box.getBoundingClientRect();
          if (r.width && r.height && r.top < title.bottom && r.bottom > title.top && r.left < title.right && r.right > title.left) {
            found.push(`${figure.id}: «${box.textContent}» covers the title`);
          }
        }
      }
      return found;
    });
  }

  for (const expression of ['a+b*2', '2^3^2', '(a+b)*(c-d)/e', long]) {
    test(`at 1280 px every cell of ${expression} is whole, the rules and actions taking the spare width`, async () => {
      const g = await h.openGuarded(shared, { width: 1280, height: 900 });
      const { page } = g;
      await build(page, expression);
      await page.locator('#Button3').click();
      assert.deepEqual(await overflows(page), []);
      const { widths, remark } = await page.evaluate(() => {
        const heads = Array.from(document.querySelectorAll('#TranslationView thead th'));
        const th = heads.find((h) => h.textContent === 'Замечание');
        const words = document.createRange();
        words.selectNodeContents(th);
        const style = getComputedStyle(th);
        return {
          widths: Object.fromEntries(heads.map((h) => [h.textContent, h.getBoundingClientRect().width])),
          remark: words.getBoundingClientRect().width + parseFloat(style.paddingLeft) + parseFloat(style.paddingRight),
        };
      });
      // No remark here: «Замечание» stays as wide as its heading, and the rule is the widest.
      assert.ok(widths['Замечание'] <= remark + 1, `«Замечание» is ${widths['Замечание']} px wide, its heading ${remark}`);
      assert.ok(widths['Правило'] >= Math.max(...Object.values(widths)), JSON.stringify(widths));
      assert.deepEqual(await coveredTitles(page), []);
      await page.locator('#TabEvaluation').click();
      assert.deepEqual(await overflows(page), []);
      for (let i = 0; i < 4; ++i) await page.locator('#ButtonNext').click();
      assert.deepEqual(await coveredTitles(page), []);
      await g.check();
      await g.context.close();
    });
  }

  test('at 360 px each step is a card beside the step buttons, and the reports are one menu', async () => {
    const g = await h.openGuarded(shared, { width: 360, height: 740 });
    const { page } = g;
    await typicalUse(page);
    await page.locator('#TabTranslation').click();
    await page.locator('#ButtonNext').click();
    await page.locator('#ButtonNext').click();
    const card = await page.evaluate(() => {
      const tr = document.querySelector('#TranslationView tr.current');
      const box = tr.getBoundingClientRect();
      const cells = Array.from(tr.cells)
        .filter((td) => getComputedStyle(td).display !== 'none')
        .map((td) => [getComputedStyle(td, '::before').content, td.textContent]);
      return { display: getComputedStyle(tr).display, left: box.left, right: box.right, cells };
    });
    assert.equal(card.display, 'block');
    assert.ok(card.left >= 0 && card.right <= 360, `the card spans ${card.left}..${card.right}`);
    // Step 3, the token b: each cell named by its heading.
    assert.deepEqual(card.cells, [
      ['"№"', '3'], ['"Лексема"', 'b'], ['"Действие"', 'операнд → в Полиз'], ['"Правило"', 'операнд сразу идёт в Полиз'],
      ['"Стек операций"', '+'], ['"Полиз"', 'a b'],
    ]);
    assert.deepEqual(await overflows(page), []);
    assert.deepEqual(await coveredTitles(page), []);
    // The buttons right under the cards: with the current card in view, so is
    // «Вперёд», and the card is not under them. Stepping down the page keeps it so.
    await page.evaluate(() => window.scrollTo(0, 0));
    for (let i = 0; i < 3; ++i) {
      await page.locator('#ButtonNext').click();
      const seen = await page.evaluate(() => {
        const card = document.querySelector('#TranslationView tr.current').getBoundingClientRect();
        const bar = document.querySelector('.step-bar').getBoundingClientRect();
        return { card: [card.top, card.bottom], bar: [bar.top, bar.bottom] };
      });
      assert.ok(seen.card[0] >= 0 && seen.card[1] <= seen.bar[0] + 1, `the card ${seen.card} and the buttons ${seen.bar}`);
      assert.ok(seen.bar[1] <= 740 + 1, `the buttons ${seen.bar} are off the screen`);
    }
    // Ten report buttons folded into one menu; a choice or Escape folds it again.
    for (const f of formats) assert.equal(await page.locator(`#${f.button}`).isVisible(), false, f.button);
    const menu = page.locator('#ReportMenu');
    assert.equal(await menu.isVisible(), true);
    await menu.click();
    assert.equal(await menu.getAttribute('aria-expanded'), 'true');
    for (const f of formats) assert.equal(await page.locator(`#${f.button}`).isVisible(), true, f.button);
    await page.locator('#CopyText').focus();
    await page.keyboard.press('Escape');
    assert.equal(await menu.getAttribute('aria-expanded'), 'false');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'ReportMenu');
    assert.equal(await page.locator('#DownloadText').isVisible(), false);
    await g.check();
    await g.context.close();
  });

  test('at 1280 px the report buttons stand in a row, with no menu', async () => {
    const g = await h.openGuarded(shared, { width: 1280, height: 900 });
    const { page } = g;
    assert.equal(await page.locator('#ReportMenu').isVisible(), false);
    for (const f of formats) assert.equal(await page.locator(`#${f.button}`).isVisible(), true, f.button);
    await g.check();
    await g.context.close();
  });
});

describe('the page\'s other tools', () => {
  let g;
  before(async () => {
    g = await h.openGuarded(shared);
  });
  after(async () => g.context.close());

  const checks = [
    { poliz: 'ab2*+', right: true },
    { poliz: 'ab+2*', right: false },
    { poliz: '', right: false },
  ];
  for (const c of checks) {
    test(`«Проверить» judges «${c.poliz}» for a+b*2`, async () => {
      const { page } = g;
      await page.locator('#Button5').click();
      await build(page, 'a+b*2');
      await page.locator('#StudentPoliz').fill(c.poliz);
      await page.locator('#ButtonCheck').click();
      const said = (await page.locator('#CheckResult').innerText()).trim();
      assert.match(said, /\S/);
      const verdict = await page.locator('#CheckResult').evaluate((e) => e.classList.contains('right'));
      assert.equal(verdict, c.right, said);
      await g.check();
    });
  }

  // The step view's line of the expression, with the token of the step chosen marked in it.
  const longName = 'x'.repeat(3000);
  const lines = [
    { name: 'after an astral and a Cyrillic name, in UTF-16 units', expression: '𝑥𝑥+яя*2', token: 'яя',
      line: '𝑥𝑥+яя*2' },
    // The core shows 4000 bytes from a quarter of them before the mark, with «…» where it cuts.
    { name: 'a long expression shown around the mark only', expression: `${longName}+${'y'.repeat(5000)}`,
      token: 'y'.repeat(5000), starts: `…${'x'.repeat(999)}+y`, length: 4000 + 2 },
  ];
  for (const c of lines) {
    test(`the step line marks the token: ${c.name}`, async () => {
      const { page } = g;
      await page.locator('#Button5').click();
      await build(page, c.expression);
      await page.locator('#TabTranslation').click();
      const row = await page.locator('#TranslationView tbody tr').evaluateAll(
        (rows, token) => rows.findIndex((r) => r.cells[1].textContent === token), c.token);
      assert.ok(row >= 0, 'no step of the token');
      await page.locator('#TranslationView tbody tr').nth(row).click();
      const line = page.locator('#ExpressionLine');
      const mark = await line.locator('mark').textContent();
      const text = await line.textContent();
      if (c.line !== undefined) {
        assert.equal(mark, c.token);
        assert.equal(text, c.line);
      } else {
        assert.equal(text.length, c.length);
        assert.ok(text.startsWith(c.starts), text.slice(0, 80));
        assert.ok(mark.startsWith('y') && c.token.startsWith(mark), 'the mark is not the token');
        assert.ok(text.endsWith('…'));
      }
      assert.equal(await value(page, 'Edit1'), c.expression, 'the box keeps the whole text');
      await g.check();
    });
  }

  test('a pasted name is whole in Edit4, cut in the status lines and the announcement', async () => {
    const { page } = g;
    const name = 'n'.repeat(1000);
    await page.locator('#Button5').click();
    await build(page, name);
    await page.locator('#Button5').click(); // the name is no longer in the table
    await page.locator('#Button3').click();
    const message = (quoted) => `Ошибка: операнд «${quoted}» не найден в таблице, нажмите «Создать Полиз»`;
    assert.equal(await value(page, 'Edit4'), message(name));
    const cut = message(`${'n'.repeat(200)}…(ещё 800 символов)`);
    assert.equal(await page.locator('#EvaluationStatus').textContent(), cut);
    assert.equal(await page.locator('#TreeStatus').textContent(), `Дерево выражения; вычисление остановилось: ${cut}`);
    assert.equal(await announced(page), cut);
    assert.equal(await page.locator('#Edit1Fault').textContent(), `Ошибка здесь: «${'n'.repeat(200)}…(ещё 800 символов)»`);
    await g.check();
  });

  test('the tree of a+b*2 draws its five entries', async () => {
    const { page } = g;
    await page.locator('#Button5').click();
    await build(page, 'a+b*2');
    await page.locator('#TabTree').click();
    const text = await page.locator('#Tree').textContent();
    for (const entry of ['a', 'b', '2', '*', '+']) assert.ok(text.includes(entry), `the tree lacks ${entry}`);
    assert.equal(await page.locator('#Tree').evaluate((e) => e.tagName.toLowerCase()), 'svg');
    await g.check();
  });

  test('the tree read in words is the window\'s: prefix, values, the marked node said', async () => {
    const { page } = g;
    await page.locator('#Button5').click();
    await build(page, 'a+b*2');
    await h.giveValues(page, [['a', '1'], ['b', '2']]);
    await page.locator('#Button3').click();
    await page.locator('#TabEvaluation').click();
    await page.locator('#EvaluationView tbody tr').last().click();
    await page.locator('#TabTree').click();
    const words = await page.locator('#TreeWords').textContent();
    assert.ok(words.startsWith('+ = 5 [отмечен] ('), words);
    assert.ok(words.includes('* = 4 ('), words);
    await g.check();
  });

  test('while the steps play the stack moves, unless the system asks for less motion', async () => {
    const { page } = g;
    await page.locator('#Button5').click();
    await build(page, 'a+b*2');
    await page.locator('#TabTranslation').click();
    await page.locator('#PlaySpeed').selectOption('500');
    // The most animations the stack ran at once over the play.
    const watchedPlay = async () => {
      await page.locator('#ButtonPlay').click();
      const most = await page.evaluate(() => new Promise((done) => {
        let seen = 0;
        const look = () => {
          seen = Math.max(seen, document.getElementById('OperationStack').getAnimations({ subtree: true }).length);
          if (document.getElementById('ButtonPlay').classList.contains('playing')) requestAnimationFrame(look);
          else done(seen);
        };
        look();
      }));
      return most;
    };
    assert.ok(await watchedPlay() > 0, 'no motion while playing');
    await page.emulateMedia({ reducedMotion: 'reduce' });
    assert.equal(await watchedPlay(), 0, 'motion though less was asked for');
    await page.emulateMedia({ reducedMotion: 'no-preference' });
    await g.check();
  });
});

// A scripted student through a level-3 exercise: at every question nothing on
// the page, its text or any box's value, holds the answer to it or to a later
// one. The POLIZ the student built in the main part before is theirs.
describe('an exercise gives nothing away', () => {
  let g;
  before(async () => {
    g = await h.openGuarded(shared, { width: 1280, height: 900 });
  });
  after(async () => g.context.close());

  const onPage = (page) => page.evaluate(() => `${document.body.innerText}\n${
    [...document.querySelectorAll('input, textarea, select')].map((e) => e.value).join('\n')}`);
  // The exercise's own trace, as the module gives it: the test's key, never on the page.
  const trace = (page) => page.evaluate(() => ({
    translation: JSON.parse(window.ArithPage.session.stepTable('translation')).rows,
    evaluation: JSON.parse(window.ArithPage.session.stepTable('evaluation')).rows,
  }));
  const PolizColumn = 5;
  const StackColumn = 3;
  // Each POLIZ the steps from `from` on build, spaced, and joined where an
  // operation in it keeps it from reading as a number or a name.
  const polizAnswers = (rows, from, shown, given) => {
    const answers = new Set();
    for (const row of rows.slice(from)) {
      const poliz = row.cells[PolizColumn];
      if (poliz !== shown && poliz.includes(' ')) {
        answers.add(poliz);
        if (/[-+*/^]/.test(poliz)) answers.add(poliz.replaceAll(' ', ''));
      }
    }
    // Written together, a POLIZ may read as a piece of the expression: «)003» of «)003*2».
    return [...answers].filter((a) => !given.includes(a));
  };
  // What the operations from `from` on leave on the stack, where it reads as
  // nothing given or shown already (single precision may leave a value as it was).
  const top = (row) => row.cells[StackColumn].match(/\[([^\]]*)\]$/)[1];
  // A whole number up to the count of rows reads as a row's or a step's number.
  const valueAnswers = (rows, from, given, counters) => {
    const before = rows.slice(0, from).filter((row) => !row.error).map(top);
    const counter = (v) => /^[1-9][0-9]*$/.test(v) && Number(v) <= counters;
    return rows.slice(from)
      .filter((row) => !row.error && /^[-+*/^]$/.test(row.cells[1]))
      .map(top)
      .filter((v) => v.length >= 2 && !counter(v) && !given.includes(v) && !before.includes(v));
  };
  const expectNone = async (page, answers, when) => {
    const text = await onPage(page);
    for (const answer of answers) assert.ok(!text.includes(answer), `${when}: «${answer}» is on the page`);
  };

  test('practice, by the keys alone', async () => {
    const { page } = g;
    const kb = page.keyboard;
    await build(page, 'x+y');
    await kb.press('Alt+Shift+P');
    await page.locator('#ExerciseLevel').selectOption('3');
    await page.locator('#ButtonExercise').click();
    assert.equal(await value(page, 'Edit1'), 'x+y', 'the main part is the student\'s');
    assert.equal(await value(page, 'Edit3'), 'xy+');
    const key = await trace(page);
    const expression = await page.locator('#ExpressionLine').textContent();
    // The exercise's number, said as it opens, is given too: it may read as a value to come.
    const given = `${expression} ${await page.locator('#PracticeOperands').innerText()} ${
      await page.locator('#PracticeFeedback').innerText()}`;
    assert.equal(await page.locator('#TabTranslation').getAttribute('aria-selected'), 'true');

    let revealed = 0;
    while (await page.locator('#PracticeQuestion').innerText() !== 'Все шаги открыты.' &&
      await page.locator('#TabTranslation').getAttribute('aria-selected') === 'true') {
      const shown = revealed > 0 ? key.translation[revealed - 1].cells[PolizColumn] : '';
      const answers = polizAnswers(key.translation, revealed, shown, expression);
      await expectNone(page, answers, `translation step ${revealed + 1}`);
      // The keys in turn: the wrong ones get a hint that keeps the answer back.
      const keys = await page.locator('#Choices button:not([hidden])').evaluateAll((b) => b.map((e) => e.dataset.key));
      assert.ok(keys.length >= 2, 'a step with one possible move is not asked');
      for (const k of keys) {
        await kb.press(k);
        if (await page.locator('#PracticeFeedback').evaluate((e) => e.classList.contains('right'))) break;
        await expectNone(page, answers, `after key ${k} at translation step ${revealed + 1}`);
      }
      const visible = await page.locator('#TranslationView tbody tr:not([hidden])').count();
      assert.ok(visible > revealed, 'the right key reveals the step');
      revealed = visible;
    }
    // The evaluation's question comes with the focus in its box.
    assert.equal(await page.locator('#TabEvaluation').getAttribute('aria-selected'), 'true');
    for (let step = 0; step < key.evaluation.length; ++step) {
      if (await page.locator('#PracticeValue').isDisabled()) break; // the end was shown, not asked
      await expectNone(page, valueAnswers(key.evaluation, step, given, key.translation.length + key.evaluation.length), `evaluation step ${step + 1}`);
      // Neither the value nor where the evaluation stops, the answer «ошибка».
      await expectNone(page, ['Значение выражения: ', 'остановится'], `evaluation step ${step + 1}`);
      assert.ok(await page.locator('#PracticeValue').evaluate((e) => e === document.activeElement));
      const row = key.evaluation[step];
      await kb.type(row.error ? 'ошибка' : top(row));
      await kb.press('Enter');
    }
    assert.match(await page.locator('#PracticeScore').innerText(), /с первой попытки/);
    assert.match(await page.locator('#PracticeTally').innerText(), /пройдено выражений 1/);
    assert.equal(await value(page, 'Edit3'), 'xy+');
    // Asked for, the expression goes to Edit1; the student builds it there.
    await page.locator('#ButtonToMain').click();
    assert.equal(await value(page, 'Edit1'), expression);
    assert.equal(await value(page, 'Edit3'), 'xy+');
    // The values stay with the exercise: the note says what to type.
    assert.match(await page.locator('#PracticeFeedback').innerText(), /«Создать Полиз»/);
    await kb.press('Alt+Shift+P');
    await g.check();
  });

  test('«Проверить мой Полиз» hides the trace until checked', async () => {
    const { page } = g;
    const kb = page.keyboard;
    await page.locator('#ExerciseLevel').selectOption('3');
    await page.locator('#ButtonExercise').click();
    const key = await trace(page);
    const poliz = key.translation[key.translation.length - 1].cells[PolizColumn];
    const answers = polizAnswers(key.translation, 0, '', await page.locator('#ExpressionLine').textContent());
    assert.ok((await onPage(page)).includes(poliz), 'watching shows the trace');
    await page.locator('#StudentPoliz').focus();
    await expectNone(page, answers, 'the check begun');
    await kb.type('q w e');
    await kb.press('Enter');
    assert.match(await page.locator('#CheckResult').innerText(), /Элемент 1/);
    await expectNone(page, answers, 'after a wrong check');
    await page.locator('#StudentPoliz').fill('');
    await page.locator('#StudentPoliz').focus();
    await kb.type(poliz);
    await kb.press('Enter');
    assert.equal(await page.locator('#CheckResult').innerText(), 'Верно');
    assert.ok((await onPage(page)).includes(poliz), 'checked, the trace shows again');
    // A new build clears the check.
    await page.locator('#ButtonToMain').click();
    await build(page, 'p*q');
    assert.equal(await value(page, 'StudentPoliz'), '');
    assert.equal(await page.locator('#CheckResult').innerText(), '');
    await g.check();
  });
});
