// The window and its step view in a page, over the translator's module.
// Every text that comes from the user or the translator goes in as text
// (textContent, value, setAttribute), never as markup.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const SvgNs = 'http://www.w3.org/2000/svg';
  const GridRows = 20; // the operand grid's rows, its header row included
  const MaxChoices = 9; // keys 1..9

  let M = null;
  let session = null;
  let separator = '.';

  // The operand grid's cells by row; row 0 is the header.
  const gridNames = new Array(GridRows).fill('');
  const gridValues = new Array(GridRows).fill('');

  // The step view's state.
  let state = null;
  let shownTranslation = '';
  let shownEvaluation = '';
  let tab = 'translation';
  const selected = { translation: -1, evaluation: -1 };
  let playTimer = null;
  let answer = '';
  let opener = null;

  // ---- text helpers ----

  function el(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function svg(tag, attributes) {
    const e = document.createElementNS(SvgNs, tag);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, String(v));
    return e;
  }

  function clear(node) {
    while (node.firstChild) node.removeChild(node.firstChild);
  }

  function quoted(text) {
    return '«' + text + '»';
  }

  // The exact decimal digits of a finite positive double and the power of
  // ten of the first: a double is m * 2^e, whose expansion ends.
  function exactDigits(value) {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, value);
    const high = view.getUint32(0);
    const low = view.getUint32(4);
    const biased = (high >>> 20) & 0x7ff;
    let mantissa = (BigInt(high & 0xfffff) << 32n) | BigInt(low);
    let exponent = biased - 1075;
    if (biased === 0) exponent = -1074;
    else mantissa |= 1n << 52n;
    let text;
    let scale = 0;
    if (exponent >= 0) {
      text = (mantissa << BigInt(exponent)).toString();
    } else {
      text = (mantissa * 5n ** BigInt(-exponent)).toString();
      scale = exponent;
    }
    return { digits: text.replace(/0+$/, ''), power: text.length - 1 + scale };
  }

  // As the desktop's FloatToStr: general format, at most 15 significant
  // digits rounded half to even as the C++ library rounds, the module's
  // decimal separator.
  function floatToStr(value) {
    if (Number.isNaN(value)) return 'NAN';
    if (!Number.isFinite(value)) return value < 0 ? '-INF' : 'INF';
    if (value === 0) return '0';
    const precision = 15;
    let { digits, power: exponent } = exactDigits(Math.abs(value));
    if (digits.length > precision) {
      const rest = digits.slice(precision);
      let kept = digits.slice(0, precision);
      const half = rest[0] === '5' && /^5$/.test(rest);
      const up = rest[0] > '5' || (rest[0] === '5' && !half) || (half && Number(kept[precision - 1]) % 2 === 1);
      if (up) {
        const raised = (BigInt(kept) + 1n).toString();
        if (raised.length > precision) {
          kept = raised.slice(0, precision);
          exponent += 1;
        } else {
          kept = raised;
        }
      }
      digits = kept;
    }
    digits = digits.padEnd(precision, '0');
    const count = digits.replace(/0+$/, '').length;
    let text = value < 0 ? '-' : '';
    if (exponent >= 0 && exponent < precision) {
      text += digits.slice(0, exponent + 1);
      if (count > exponent + 1) text += separator + digits.slice(exponent + 1, count);
    } else if (exponent >= -5 && exponent < 0) {
      text += '0' + separator + '0'.repeat(-exponent - 1) + digits.slice(0, count);
    } else {
      text += digits[0];
      if (count > 1) text += separator + digits.slice(1, count);
      text += 'E' + String(exponent);
    }
    return text;
  }

  // The shortest text of a number as the step tables write it: the JSON's
  // own digits, the decimal separator, an upper-case exponent, no plus.
  function exactly(raw) {
    let text = '';
    for (const c of String(raw)) {
      if (c === '.') text += separator;
      else if (c === 'e') text += 'E';
      else if (c !== '+') text += c;
    }
    return text;
  }

  // The JSON of the report with the source text of the exact values kept:
  // they are shown digit for digit as written. A stored value is a single,
  // which the JSON holds as the double it is: shown in the single's own
  // shortest digits, as the module writes them.
  function parseReport(text) {
    return JSON.parse(text, function (key, value, context) {
      if (key === 'stored' && typeof value === 'number')
        return { raw: session.shortestSingle(value), value: value };
      if (key === 'exact' && typeof value === 'number' && context && typeof context.source === 'string')
        return { raw: context.source, value: value };
      if (key === 'exact' && typeof value === 'number')
        return { raw: String(value), value: value };
      return value;
    });
  }

  // A token's offset counts UTF-8 bytes; the page counts UTF-16 units. The
  // units of every token's ends, in one walk of the expression a report: a
  // walk a step would be a walk of the whole of a pasted megabyte each time.
  function tokenUnits(expression, tokens) {
    const ends = [];
    for (const t of tokens)
      if (t.offset !== null && t.offset >= 0) ends.push(t.offset, t.offset + t.length);
    ends.sort((a, b) => a - b);
    const units = new Map();
    let bytes = 0;
    let i = 0;
    for (const end of ends) {
      while (bytes < end && i < expression.length) {
        const unit = expression.charCodeAt(i);
        const pair = unit >= 0xd800 && unit < 0xdc00 && i + 1 < expression.length &&
          (expression.charCodeAt(i + 1) & 0xfc00) === 0xdc00;
        bytes += pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        i += pair ? 2 : 1;
      }
      units.set(end, i);
    }
    return units;
  }

  // At most this many UTF-16 units of the expression are on the step view's
  // line, around the marked token: the box keeps the whole text, the line is
  // laid out again at every step.
  const LineUnits = 2000;

  // A cut that does not split a surrogate pair.
  function unitBoundary(text, at) {
    const unit = text.charCodeAt(at);
    return at > 0 && at < text.length && (unit & 0xfc00) === 0xdc00 ? at - 1 : at;
  }

  // A message as a status line or an announcement gives it: its quotes cut,
  // and a text still long (a pasted POLIZ) cut whole; the boxes keep it whole.
  function status(text) {
    return session && text ? session.elidedQuotes(text) : text || '';
  }

  function announce(text) {
    const region = $('Announce');
    region.textContent = '';
    region.textContent = status(text);
  }

  function showError(text) {
    const dialog = $('ErrorDialog');
    $('ErrorDialogText').textContent = text;
    announce(text);
    opener = document.activeElement;
    if (typeof dialog.showModal === 'function') {
      if (!dialog.open) dialog.showModal();
      $('ErrorDialogOk').focus();
    } else {
      $('Alert').textContent = text;
    }
  }

  function closeError() {
    const dialog = $('ErrorDialog');
    if (dialog.open) dialog.close();
  }

  // ---- the main window ----

  function fillOperationTable(report) {
    const body = $('StringGrid1').tBodies[0];
    clear(body);
    for (const op of report.operations) {
      const tr = el('tr');
      tr.appendChild(el('td', '', op.name));
      tr.appendChild(el('td', '', String(op.priority)));
      body.appendChild(tr);
    }
  }

  function renderOperandGrid() {
    const body = $('StringGrid2').tBodies[0];
    clear(body);
    for (let r = 1; r < GridRows; ++r) {
      if (gridNames[r] === '' && gridValues[r] === '') continue;
      const tr = el('tr');
      const name = el('th', '', gridNames[r]);
      name.scope = 'row';
      tr.appendChild(name);
      const cell = el('td');
      const input = el('input');
      input.type = 'text';
      input.id = 'Value' + r;
      input.className = 'value-cell';
      input.autocomplete = 'off';
      input.spellcheck = false;
      input.value = gridValues[r];
      input.setAttribute('aria-label', gridNames[r] === '' ? 'Значение' : gridNames[r]);
      input.dataset.row = String(r);
      input.addEventListener('input', () => {
        gridValues[r] = input.value;
      });
      cell.appendChild(input);
      tr.appendChild(cell);
      body.appendChild(tr);
    }
  }

  function markFault(start, length) {
    const edit = $('Edit1');
    const note = $('Edit1Fault');
    if (start < 0) {
      note.hidden = true;
      note.textContent = '';
      edit.classList.remove('faulty');
      return;
    }
    edit.classList.add('faulty');
    note.textContent = 'Ошибка здесь: ' + quoted(edit.value.slice(start, start + length));
    note.hidden = false;
    edit.focus();
    edit.setSelectionRange(start, start + length);
  }

  function button1Click() {
    const built = JSON.parse(session.build($('Edit1').value));
    markFault(-1, 0);
    if (!built.built) {
      $('Edit2').value = '';
      $('Edit3').value = '';
      showError(built.error);
      return;
    }
    $('Edit2').value = built.tokensText;
    $('Edit3').value = built.poliz;
    let n = 0;
    for (const name of built.variables)
      if (++n < GridRows) gridNames[n] = name;
    renderOperandGrid();
    announce('Полиз: ' + built.poliz);
  }

  function button4Click() {
    const count = JSON.parse(session.operands()).length;
    for (let i = 0; i < count; ++i) {
      const r = i + 1;
      const value = r < GridRows ? gridValues[r] : '';
      if (value === '') continue;
      const outcome = session.setValueText(gridNames[r], value);
      const invalid = 'invalid: ';
      if (outcome.startsWith(invalid)) {
        // The conversion's error ends the command, as an exception would.
        showError(outcome.slice(invalid.length));
        return;
      }
    }
  }

  function button3Click() {
    const result = JSON.parse(session.evaluate());
    if (result.ok) {
      markFault(-1, 0);
      $('Edit4').value = result.valueText;
      announce('Значение Выражения: ' + result.valueText);
      return;
    }
    $('Edit4').value = result.error;
    announce(result.error);
    const report = JSON.parse(session.report('json'));
    if (result.faultStart >= 0 && $('Edit1').value === report.expression)
      markFault(result.faultStart, result.faultLength);
    else
      markFault(-1, 0);
  }

  function button5Click() {
    session.reset();
    for (let r = 1; r < GridRows; ++r) {
      gridNames[r] = '';
      gridValues[r] = '';
    }
    renderOperandGrid();
  }

  // Every command is followed by the step view, a failed one too.
  function command(handler) {
    return () => {
      if (!session) return;
      try {
        handler();
      } catch (e) {
        showError(String(e && e.message !== undefined ? e.message : e));
      }
      refresh();
    };
  }

  // ---- the step view ----

  const TranslationHeadings = ['№', 'Лексема', 'Действие', 'Правило', 'Стек операций', 'Полиз', 'Замечание'];
  const EvaluationHeadings = ['№', 'Элемент', 'Действие', 'Стек значений', 'Точно (double)', 'Сохранено (float)',
    'Округлено', 'Биты', 'Замечание'];
  const BitsColumn = 7;

  function fillHeadings(table, headings) {
    const row = table.tHead.rows[0];
    clear(row);
    headings.forEach((h, i) => {
      const th = el('th', 'column-' + i, h);
      th.scope = 'col';
      row.appendChild(th);
    });
  }

  function remark(row) {
    let text = '';
    if (row.fault) {
      text += 'ошибка: ' + row.fault;
      if (row.note) text += '; ';
    }
    return text + (row.note || '');
  }

  function translationCells(row) {
    return [String(row.number), row.tokenText, row.action, row.rule, row.stack.join(' '), row.poliz.join(' '), remark(row)];
  }

  function stackChange(phase, step) {
    if (step < 0) return { items: [], pushed: 0, gone: [], goneTo: '' };
    return JSON.parse(session.stackChange(phase, step));
  }

  function valueText(number, stackTop) {
    if (number === null || number === undefined) return stackTop ? stackTop.toLowerCase() : '';
    return exactly(number.raw);
  }

  function evaluationCells(row, index) {
    const items = stackChange('evaluation', index).items;
    const top = items.length ? items[items.length - 1] : '';
    return [String(row.number), row.entryText, row.action, items.map((v) => '[' + v + ']').join(''),
      row.operation ? valueText(row.exact, top) : '', row.operation ? valueText(row.stored, top) : '',
      row.rounded ? 'да' : '', row.bits || '', row.note || ''];
  }

  function fillRows(table, rows, cells, phase) {
    const body = table.tBodies[0];
    clear(body);
    rows.forEach((row, i) => {
      const tr = el('tr');
      tr.dataset.row = String(i);
      const texts = cells(row, i);
      texts.forEach((text, c) => {
        const td = el('td', 'column-' + c, text);
        if (text.length > 0) td.title = text;
        tr.appendChild(td);
      });
      if (row.error) tr.classList.add('error');
      if (row.rounded) tr.classList.add('rounded');
      tr.addEventListener('click', () => selectStep(phase, i));
      body.appendChild(tr);
    });
  }

  function practising() {
    return $('PracticeMode').checked;
  }

  function phaseOfTab() {
    return tab === 'translation' ? 'translation' : 'evaluation';
  }

  function rowsOf(phase) {
    if (!state) return [];
    return phase === 'translation' ? state.translation : state.evaluation;
  }

  function practiceState(phase) {
    return JSON.parse(session.practiceState(phase));
  }

  // The row the stacks, the marks and the trees follow.
  function shownRow(phase) {
    if (practising()) {
      const p = practiceState(phase);
      return p.active ? p.revealed - 1 : -1;
    }
    return selected[phase];
  }

  function visibleRows(phase) {
    if (!practising()) return rowsOf(phase).length;
    const p = practiceState(phase);
    return p.active ? p.revealed : 0;
  }

  function showRows() {
    for (const phase of ['translation', 'evaluation']) {
      const table = $(phase === 'translation' ? 'TranslationView' : 'EvaluationView');
      const visible = visibleRows(phase);
      const current = shownRow(phase);
      Array.from(table.tBodies[0].rows).forEach((tr, i) => {
        tr.hidden = i >= visible;
        const on = i === current;
        tr.classList.toggle('current', on);
        if (on) tr.setAttribute('aria-current', 'step');
        else tr.removeAttribute('aria-current');
      });
    }
  }

  function scrollToCurrent(phase) {
    const table = $(phase === 'translation' ? 'TranslationView' : 'EvaluationView');
    const tr = table.querySelector('tr.current');
    if (tr && !table.closest('[hidden]')) tr.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }

  function selectStep(phase, row) {
    const count = rowsOf(phase).length;
    if (count === 0 || practising()) return;
    selected[phase] = Math.max(0, Math.min(row, count - 1));
    updateMarks();
    scrollToCurrent(phase);
  }

  function moveStep(delta) {
    const phase = phaseOfTab();
    selectStep(phase, Math.max(0, selected[phase]) + delta);
  }

  function operandsNote() {
    if (!state || !state.operandsSince) return '';
    return state.operandsSince === 'changed'
      ? 'значения операндов изменены после вычисления: нажмите «ВЫЧИСЛИТЬ!!!»'
      : 'операнды удалены из таблицы после вычисления: нажмите «Создать Полиз», затем «ВЫЧИСЛИТЬ!!!»';
  }

  function refusal() {
    return 'Полиз не построен: ' + status(state.error);
  }

  function updateStatus() {
    let text = '';
    switch (state.status) {
    case 'built':
      text = state.poliz.length === 0 ? 'Полиз пуст.'
        : 'Вычисления ещё не было: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне.';
      break;
    case 'refused': text = refusal(); break;
    case 'value': text = 'Значение выражения: ' + floatToStr(Math.fround(Number(state.value))); break;
    case 'failed': text = status(state.error); break;
    }
    const note = operandsNote();
    if (note) text += '\n' + note;
    const evaluation = $('EvaluationStatus');
    evaluation.textContent = text;
    evaluation.classList.toggle('failed', state.status === 'failed');
    const translation = $('TranslationStatus');
    translation.textContent = state.status === 'refused' ? refusal() : status(session.translationSummary());
    translation.hidden = translation.textContent === '';
  }

  function updateTreeText() {
    const refused = state.status === 'refused';
    const forest = JSON.parse(session.forest(-1, 0));
    let text;
    if (forest.nodes.length === 0) {
      text = refused ? refusal() : 'Полиз пуст: введите выражение и нажмите «Создать Полиз».';
    } else if (forest.roots.length === 1 && forest.problems.length === 0) {
      if (state.evaluation.length === 0) text = 'Дерево выражения. Значения узлов появятся после «ВЫЧИСЛИТЬ!!!».';
      else if (state.status === 'failed') text = 'Дерево выражения; вычисление остановилось: ' + status(state.error);
      else text = 'Дерево выражения; значение узла появляется на шаге вычисления, который его вычислил.';
    } else {
      text = 'Полиз не образует одного дерева, построено что можно: ' + forest.problems.map(status).join('; ') + '.';
    }
    const note = operandsNote();
    if (note) text += '\n' + note;
    $('TreeStatus').textContent = text;
  }

  // ---- the drawn stacks ----

  function describeStack(change) {
    const items = change.items;
    const pushed = Math.min(Math.max(change.pushed || 0, 0), items.length);
    const top = items.slice().reverse();
    const parts = [];
    parts.push(items.length === 0 ? 'пусто' : 'сверху вниз: ' + top.map(quoted).join(', '));
    parts.push('пришло: ' + (pushed ? top.slice(0, pushed).map(quoted).join(', ') : 'нет'));
    const gone = change.gone.map(quoted).join(', ');
    const goneTo = change.goneTo || '';
    if (change.gone.length === 0) parts.push('ушло: нет');
    else if (goneTo === '') parts.push('ушло: ' + gone);
    else if (goneTo.startsWith('в ')) parts.push('ушло ' + goneTo + ': ' + gone);
    else parts.push(goneTo + ': ' + gone);
    return parts.join('; ');
  }

  // During play, and when a practice answer reveals a step, the stacks
  // move: what came on slides in, what left slides out (none when the
  // system asks for reduced motion: the style sheet says so).
  let moving = false;

  function drawStack(id, change) {
    const box = $(id);
    clear(box);
    box.classList.toggle('moving', moving);
    const items = change.items;
    const pushed = Math.min(Math.max(change.pushed || 0, 0), items.length);
    const column = el('ol', 'stack-slots');
    if (items.length === 0) column.appendChild(el('li', 'stack-empty', 'пусто'));
    for (let i = items.length - 1; i >= 0; --i) {
      const slot = el('li', 'stack-slot', items[i]);
      if (i >= items.length - pushed) slot.classList.add('pushed');
      if (i === items.length - 1) slot.classList.add('top');
      column.appendChild(slot);
    }
    box.appendChild(column);
    if (change.gone.length) {
      const gone = el('div', 'stack-gone');
      gone.appendChild(el('span', 'gone-to', (change.goneTo || 'ушло') + ':'));
      for (const item of change.gone) gone.appendChild(el('span', 'gone-item', item));
      box.appendChild(gone);
    }
    $(id + 'Words').textContent = describeStack(change);
  }

  // ---- the trees ----

  function nodeValueText(node) {
    return node.value === null || node.value === undefined ? '' : floatToStr(Math.fround(Number(node.value)));
  }

  function describeNode(forest, index) {
    const node = forest.nodes[index];
    const value = nodeValueText(node);
    const self = node.missing ? '(нет операнда)' : node.text;
    const withValue = value ? self + ' = ' + value : self;
    if (node.left < 0 && node.right < 0) return withValue;
    const left = node.left >= 0 ? describeNode(forest, node.left) : '…';
    const right = node.right >= 0 ? describeNode(forest, node.right) : '…';
    return '(' + left + ') ' + withValue + ' (' + right + ')';
  }

  function drawTree(id, forest, marked, failed, emptyText) {
    const picture = $(id);
    clear(picture);
    const words = [];
    const NodeHeight = 26;
    const Level = 62;
    const Gap = 12;
    const Margin = 10;
    // A node's box fits its text; its place fits the value under it too: both are shown whole.
    const boxes = forest.nodes.map((n) => Math.max(32, 9 * Array.from(n.missing ? '?' : n.text).length + 14));
    const widths = forest.nodes.map((n, i) => Math.max(boxes[i], 7.5 * (nodeValueText(n).length + 2) + 8));
    const x = new Array(forest.nodes.length).fill(0);
    const depth = new Array(forest.nodes.length).fill(0);
    let cursor = Margin;
    let deepest = 0;
    // In order, left to right: a node stands between its operands.
    function place(index, level) {
      if (index < 0 || index >= forest.nodes.length) return;
      const node = forest.nodes[index];
      depth[index] = level;
      deepest = Math.max(deepest, level);
      place(node.left, level + 1);
      x[index] = cursor + widths[index] / 2;
      cursor += widths[index] + Gap;
      place(node.right, level + 1);
    }
    for (const root of forest.roots) {
      place(root, 0);
      cursor += Gap;
      words.push(describeNode(forest, root));
    }
    const width = Math.max(cursor + Margin, 120);
    const height = forest.nodes.length ? (deepest + 1) * Level + Margin : 40;
    picture.setAttribute('width', String(width));
    picture.setAttribute('height', String(height));
    picture.setAttribute('viewBox', '0 0 ' + width + ' ' + height);
    if (forest.nodes.length === 0) {
      const t = svg('text', { x: Margin, y: 24, class: 'tree-empty' });
      t.textContent = emptyText;
      picture.appendChild(t);
      picture.setAttribute('width', String(Math.max(120, 9 * emptyText.length)));
      picture.setAttribute('viewBox', '0 0 ' + Math.max(120, 9 * emptyText.length) + ' 40');
      $(id + 'Words').textContent = emptyText;
      return;
    }
    const yOf = (i) => Margin + depth[i] * Level;
    forest.nodes.forEach((node, i) => {
      for (const child of [node.left, node.right]) {
        if (child < 0 || child >= forest.nodes.length) continue;
        picture.appendChild(svg('line', { x1: x[i], y1: yOf(i) + NodeHeight, x2: x[child], y2: yOf(child), class: 'tree-edge' }));
      }
    });
    forest.nodes.forEach((node, i) => {
      let kind = 'tree-node';
      if (node.missing) kind += ' missing';
      if (node.stray) kind += ' stray';
      if (node.entry === marked && marked >= 0) kind += failed ? ' marked failed' : ' marked';
      const g = svg('g', { class: kind });
      g.appendChild(svg('rect', { x: x[i] - boxes[i] / 2, y: yOf(i), width: boxes[i], height: NodeHeight, rx: 6 }));
      const label = svg('text', { x: x[i], y: yOf(i) + 18, 'text-anchor': 'middle' });
      label.textContent = node.missing ? '?' : node.text;
      g.appendChild(label);
      const value = nodeValueText(node);
      if (value) {
        const v = svg('text', { x: x[i], y: yOf(i) + NodeHeight + 14, 'text-anchor': 'middle', class: 'tree-value' });
        v.textContent = '= ' + value;
        g.appendChild(v);
      }
      picture.appendChild(g);
    });
    let text = words.join('; ');
    if (forest.problems.length) text += '. ' + forest.problems.join('; ');
    $(id + 'Words').textContent = text;
  }

  // ---- the marks, the pictures, the step label ----

  function updateLines(token, entry, reached, building) {
    const expressionLine = $('ExpressionLine');
    clear(expressionLine);
    const expression = state.expression;
    const t = token >= 0 && token < state.tokens.length ? state.tokens[token] : null;
    let start = -1;
    let end = -1;
    if (t && t.offset !== null && t.offset >= 0) {
      start = state.units.get(t.offset);
      end = state.units.get(t.offset + t.length);
    }
    if (expression === '') {
      expressionLine.appendChild(el('span', 'placeholder', '(выражение пусто)'));
    } else {
      let from = 0;
      let to = expression.length;
      let markEnd = end;
      if (to > LineUnits) {
        const middle = start >= 0 ? start : 0;
        from = unitBoundary(expression, Math.max(0, middle - LineUnits / 4));
        to = unitBoundary(expression, Math.min(expression.length, from + LineUnits));
        if (start >= 0) markEnd = Math.min(end, to);
      }
      const piece = (a, b) => {
        if (b > a) expressionLine.appendChild(document.createTextNode(expression.slice(a, b)));
      };
      if (from > 0) expressionLine.appendChild(el('span', 'later', '…'));
      if (start >= 0) {
        piece(from, start);
        expressionLine.appendChild(el('mark', 'current-token', expression.slice(start, markEnd)));
        piece(markEnd, to);
      } else {
        piece(from, to);
      }
      if (to < expression.length) expressionLine.appendChild(el('span', 'later', '…'));
    }

    // While the translation builds it, the POLIZ to come is not shown: it
    // would give away what a student is asked to find.
    const polizLine = $('PolizLine');
    clear(polizLine);
    if (state.poliz.length === 0)
      polizLine.appendChild(el('span', 'placeholder', state.status === 'refused' ? '(Полиз не построен)' : '(Полиз пуст)'));
    for (let i = 0; i < state.poliz.length; ++i) {
      if (i) polizLine.appendChild(document.createTextNode(' '));
      if (building && i >= reached) {
        polizLine.appendChild(el('span', 'later', '…'));
        break;
      }
      const piece = el(i === entry ? 'mark' : 'span', i >= reached ? 'later' : '', state.poliz[i].text);
      polizLine.appendChild(piece);
    }
    for (const line of [expressionLine, polizLine]) {
      const mark = line.querySelector('mark');
      if (mark) {
        const left = mark.offsetLeft - line.offsetLeft;
        if (left < line.scrollLeft || left + mark.offsetWidth > line.scrollLeft + line.clientWidth)
          line.scrollLeft = Math.max(0, left - line.clientWidth / 2);
      }
    }
  }

  function updatePictures(translationRow, evaluationRow) {
    const translationRows = state.translation;
    const evaluationRows = state.evaluation;
    drawStack('OperationStack', stackChange('translation', translationRow));
    drawStack('ValueStack', stackChange('evaluation', evaluationRow));
    moving = false;

    // Before an evaluation the whole tree stands, without values; after it, a
    // value appears when the step that computed it is reached.
    const evaluated = evaluationRows.length > 0;
    const computed = evaluated ? evaluationRow + 1 : 0;
    const failedHere = evaluationRow >= 0 && !!evaluationRows[evaluationRow].error;
    const evaluatedEntry = evaluationRow >= 0 && evaluationRows[evaluationRow].entry !== null ? evaluationRows[evaluationRow].entry : -1;
    const treeEmpty = state.status === 'refused' ? refusal() : 'Полиз пуст: нажмите «Создать Полиз»';
    const forest = JSON.parse(session.forest(-1, computed));
    drawTree('Tree', forest, evaluatedEntry, failedHere, treeEmpty);

    $('OperationStackFigure').hidden = tab !== 'translation';
    $('ValueStackFigure').hidden = tab === 'translation';
    $('GrowingTreeFigure').hidden = tab === 'tree';
    if (tab === 'translation') {
      const built = translationRow >= 0 ? translationRows[translationRow].poliz.length
        : (practising() ? 0 : state.poliz.length);
      const entry = translationRow >= 0 && translationRows[translationRow].polizEntry !== null ? translationRows[translationRow].polizEntry : -1;
      drawTree('GrowingTree', JSON.parse(session.forest(built, 0)), entry, false, 'Полиз пока пуст');
      $('GrowingTreeCaption').textContent = 'Построено к этому шагу: записей Полиза ' + built + ' из ' + state.poliz.length;
    } else if (tab === 'evaluation') {
      drawTree('GrowingTree', forest, evaluatedEntry, failedHere, 'Полиз пуст');
      $('GrowingTreeCaption').textContent = evaluated ? 'Вычислено к этому шагу' : 'Вычисления ещё не было';
    }
  }

  function updateMarks() {
    if (!state) return;
    const building = tab === 'translation';
    const translationRow = shownRow('translation');
    const evaluationRow = shownRow('evaluation');
    const phase = phaseOfTab();
    const practice = practising() ? practiceState(phase) : null;
    // In practice the token or entry asked about is marked, not the last one revealed.
    const asked = practice && practice.active && !practice.done ? practice.revealed : -1;

    let token = -1;
    let entry = -1;
    let reached = state.poliz.length;
    let rule = '';
    if (building) {
      reached = 0;
      if (translationRow >= 0) {
        const row = state.translation[translationRow];
        token = row.token === null ? -1 : row.token;
        entry = row.polizEntry === null ? -1 : row.polizEntry;
        reached = row.poliz.length;
        rule = 'Шаг ' + row.number + ': ' + status(row.rule);
        const note = remark(row);
        if (note) rule += '\n' + status(note);
      } else if (!practising()) {
        reached = state.poliz.length;
      }
      if (asked >= 0 && asked < state.translation.length) {
        const t = state.translation[asked].token;
        token = t === null ? -1 : t;
        entry = -1;
      }
    } else {
      const row = asked >= 0 ? asked : evaluationRow;
      if (row >= 0 && row < state.evaluation.length) {
        entry = state.evaluation[row].entry === null ? -1 : state.evaluation[row].entry;
        if (entry >= 0 && entry < state.poliz.length) {
          const t = state.poliz[entry].token;
          token = t === null ? -1 : t;
          reached = entry + 1;
        }
      }
    }
    $('RuleLine').textContent = rule;
    showRows();
    updatePictures(translationRow, evaluationRow);
    updateLines(token, entry, reached, building);

    const rows = rowsOf(phase).length;
    const step = selected[phase];
    let label;
    if (practice)
      label = practice.active ? 'Шаг ' + Math.min(practice.revealed + 1, practice.questions) + ' из ' + practice.questions : '';
    else if (rows === 0 && state.status === 'refused') label = 'Шагов нет: Полиз не построен';
    else if (rows === 0)
      label = tab === 'translation' ? 'Шагов нет: нажмите «Создать Полиз» в главном окне'
        : 'Шагов нет: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне';
    else label = 'Шаг ' + (step + 1) + ' из ' + rows;
    $('StepLabel').textContent = label;
    $('ButtonPrevious').disabled = !!practice || rows === 0 || step <= 0;
    $('ButtonNext').disabled = !!practice || rows === 0 || step >= rows - 1;
    $('ButtonPlay').disabled = !!practice || rows <= 1;
  }

  function refresh() {
    state = parseReport(session.report('json'));
    state.units = tokenUnits(state.expression, state.tokens);
    const translationKey = JSON.stringify([state.translation, state.poliz]);
    if (translationKey !== shownTranslation) {
      shownTranslation = translationKey;
      fillRows($('TranslationView'), state.translation, translationCells, 'translation');
      selected.translation = state.translation.length ? 0 : -1;
      if (practising()) startPractice('translation');
    }
    const evaluationKey = JSON.stringify(state.evaluation);
    if (evaluationKey !== shownEvaluation) {
      shownEvaluation = evaluationKey;
      fillRows($('EvaluationView'), state.evaluation, evaluationCells, 'evaluation');
      const failed = state.status === 'failed' && state.evaluation.length > 0;
      selected.evaluation = state.evaluation.length ? (failed ? state.evaluation.length - 1 : 0) : -1;
      if (practising()) startPractice('evaluation');
    }
    updateTreeText();
    $('CopyStatus').textContent = ''; // what was copied is not what is shown now
    updateStatus();
    updateMarks();
  }

  // ---- tabs ----

  const Tabs = [['translation', 'TabTranslation', 'PageTranslation'], ['evaluation', 'TabEvaluation', 'PageEvaluation'],
    ['tree', 'TabTree', 'PageTree']];

  function setTab(name, focus) {
    tab = name;
    for (const [n, tabId, pageId] of Tabs) {
      const on = n === name;
      $(tabId).setAttribute('aria-selected', on ? 'true' : 'false');
      $(pageId).hidden = !on;
      if (on && focus) $(tabId).focus();
    }
    if (practising()) showPractice();
    updateMarks();
    scrollToCurrent(phaseOfTab());
  }

  function turnTab(delta) {
    const i = Tabs.findIndex(([n]) => n === tab);
    setTab(Tabs[(i + delta + Tabs.length) % Tabs.length][0], false);
  }

  // ---- playing ----

  function playing() {
    return playTimer !== null;
  }

  function play(on) {
    const phase = phaseOfTab();
    if (on && selected[phase] >= rowsOf(phase).length - 1) selectStep(phase, 0);
    if (playTimer !== null) clearInterval(playTimer);
    playTimer = on ? setInterval(playNext, Number($('PlaySpeed').value)) : null;
    const button = $('ButtonPlay');
    button.classList.toggle('playing', on);
    button.setAttribute('aria-label', on ? 'Пауза' : 'Воспроизвести');
    button.title = on ? 'Остановить показ шагов' : 'Показать шаги по одному; ещё раз — остановить';
  }

  function playNext() {
    const phase = phaseOfTab();
    moving = true;
    if (selected[phase] < rowsOf(phase).length - 1) moveStep(1);
    moving = false;
    if (selected[phase] >= rowsOf(phase).length - 1) play(false);
  }

  // ---- practice ----

  function startPractice(phase) {
    session.practiceStart(phase);
    $('PracticeFeedback').textContent = '';
    $('PracticeFeedback').className = 'feedback';
    showPractice();
    updateMarks();
  }

  function setPractice(on) {
    play(false);
    $('PracticeBody').hidden = !on;
    if (on) {
      startPractice('translation');
      startPractice('evaluation');
      return;
    }
    // Back to watching: every row, at the step the practice had reached.
    for (const phase of ['translation', 'evaluation']) {
      const p = practiceState(phase);
      const reached = p.active ? p.revealed - 1 : 0;
      const count = rowsOf(phase).length;
      selected[phase] = count ? Math.max(0, Math.min(reached, count - 1)) : -1;
    }
    $('PracticeScore').textContent = '';
    updateMarks();
  }

  function showPractice() {
    const phase = phaseOfTab();
    const practice = practiceState(phase);
    const translation = phase === 'translation';
    const choices = practice.active ? practice.choices : [];
    let question;
    if (!practice.active)
      question = state && state.status === 'refused' ? 'Полиз не построен: решать нечего.'
        : translation ? 'Решать нечего: введите выражение и нажмите «Создать Полиз».'
          : 'Решать нечего: нажмите «ВЫЧИСЛИТЬ!!!» в главном окне.';
    else if (practice.done) question = 'Все шаги открыты.';
    else question = status(practice.question);
    $('PracticeQuestion').textContent = question;
    for (let i = 0; i < MaxChoices; ++i) {
      const button = $('Choice' + (i + 1));
      const used = i < choices.length;
      button.hidden = !used;
      if (!used) continue;
      const label = choices[i].label;
      // The key is drawn before the text, not part of it: the name is the choice, the key is said by aria-keyshortcuts.
      button.textContent = label;
      button.dataset.key = String(i + 1);
      button.setAttribute('aria-label', label);
      button.setAttribute('aria-keyshortcuts', String(i + 1));
    }
    const asking = practice.active && !practice.done;
    $('ValueAnswer').hidden = translation;
    $('PracticeValue').disabled = !asking;
    $('ButtonReply').disabled = !asking;
    $('ButtonShow').disabled = !asking;
    for (let i = 0; i < MaxChoices; ++i) $('Choice' + (i + 1)).disabled = !asking;
    $('PracticeScore').textContent = practice.done ? practice.score
      : practice.active ? 'Открыто шагов: ' + practice.revealed + ' из ' + practice.questions : '';
  }

  function answered(reply) {
    const phase = phaseOfTab();
    const outcome = JSON.parse(reply);
    const practice = practiceState(phase);
    let text = outcome.verdict === 'right' ? 'Верно. ' : outcome.verdict === 'wrong' ? 'Неверно. ' : 'Показано. ';
    let message = status(outcome.message);
    if (message) message = message[0].toUpperCase() + message.slice(1); // it follows a sentence's full stop
    text += message;
    if (practice.done) text += '\n' + practice.score;
    const feedback = $('PracticeFeedback');
    feedback.textContent = text;
    feedback.className = 'feedback ' + outcome.verdict;
    announce(text);
    if (outcome.verdict !== 'wrong' && practice.revealed > 0) $('PracticeValue').value = '';
    moving = outcome.verdict !== 'wrong';
    showPractice();
    moving = false;
    updateMarks();
    scrollToCurrent(phase);
    if (phase === 'evaluation' && !practice.done) $('PracticeValue').focus();
  }

  function choose(index) {
    if (!practising()) return;
    const phase = phaseOfTab();
    const practice = practiceState(phase);
    if (!practice.active || practice.done || index >= practice.choices.length) return;
    answered(session.practiceChoose(phase, index));
  }

  function reply() {
    const phase = phaseOfTab();
    if (!practising() || phase !== 'evaluation') return;
    answered(session.practiceType(phase, $('PracticeValue').value));
  }

  function showStep() {
    if (!practising() || $('ButtonShow').disabled) return;
    answered(session.practiceShow(phaseOfTab()));
  }

  function newExercise() {
    const level = Number($('ExerciseLevel').value);
    // A number short enough to write down: the same exercise comes again from it.
    const seed = 1 + Math.floor(Math.random() * 999999);
    const exercise = JSON.parse(session.exercise(level, seed));
    // As the main window takes it: emptied, typed, built, given its values.
    $('Button5').click();
    $('Edit1').value = exercise.expression;
    $('Button1').click();
    for (let r = 1; r < GridRows; ++r)
      for (const v of exercise.values)
        if (gridNames[r] === v.name) gridValues[r] = v.value;
    renderOperandGrid();
    $('Button4').click();
    const feedback = $('PracticeFeedback');
    feedback.className = 'feedback';
    feedback.textContent = 'Упражнение уровня ' + level + ', номер ' + seed +
      '; то же упражнение даёт arith-trace --exercises 1 --level ' + level + ' --seed ' + seed;
    announce(feedback.textContent);
  }

  // ---- the POLIZ check ----

  function checkStudentPoliz() {
    const check = JSON.parse(session.checkPoliz($('StudentPoliz').value));
    answer = check.answer || '';
    $('ButtonAnswer').disabled = answer === '';
    const result = $('CheckResult');
    const verdict = String(check.verdict).toLowerCase().replace(/[^a-z]/g, '');
    let text = status(check.message);
    result.className = 'check-result ' + (verdict === 'correct' ? 'right' : 'wrong');
    const entry = check.entry === null || check.entry === undefined ? -1 : check.entry;
    if (entry >= 0) {
      // The step whose rule put the right entry there; past the end, the last one.
      const rows = state.translation;
      let step = rows.length - 1;
      for (let i = 0; i < rows.length; ++i)
        if (rows[i].polizEntry === entry) {
          step = i;
          break;
        }
      if (step >= 0 && verdict !== 'toolong')
        text += '\nЭту запись ставит шаг ' + (step + 1) + ': ' + status(rows[step].rule);
      result.textContent = text;
      setTab('translation', false);
      selectStep('translation', step);
    } else {
      result.textContent = text;
    }
    announce(text);
  }

  function showAnswer() {
    const result = $('CheckResult');
    result.textContent = result.textContent + '\nОтвет: ' + status(answer);
    $('ButtonAnswer').disabled = true;
    announce('Ответ: ' + answer);
  }

  // ---- the reports ----

  const Formats = {
    text: { mime: 'text/plain;charset=utf-8', file: 'разбор.txt' },
    markdown: { mime: 'text/markdown;charset=utf-8', file: 'разбор.md' },
    html: { mime: 'text/html;charset=utf-8', file: 'разбор.html' },
    csv: { mime: 'text/csv;charset=utf-8', file: 'разбор.csv' },
    json: { mime: 'application/json;charset=utf-8', file: 'разбор.json' },
  };

  function download(format) {
    const kind = Formats[format];
    const blob = new Blob([session.report(format)], { type: kind.mime });
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = kind.file;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    $('CopyStatus').textContent = 'Отчёт сохранён: ' + kind.file;
    announce($('CopyStatus').textContent);
  }

  function copyByCommand(text) {
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.className = 'offscreen';
    document.body.appendChild(area);
    const focused = document.activeElement;
    area.select();
    let done = false;
    try {
      done = document.execCommand('copy');
    } catch (e) {
      done = false;
    }
    area.remove();
    if (focused && focused.focus) focused.focus();
    return done;
  }

  function copied(ok) {
    $('CopyStatus').textContent = ok ? 'Отчёт скопирован' : 'Не удалось скопировать отчёт';
    announce($('CopyStatus').textContent);
  }

  function copy(format) {
    const text = session.report(format);
    if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
      navigator.clipboard.writeText(text).then(() => copied(true), () => copied(copyByCommand(text)));
    } else {
      copied(copyByCommand(text));
    }
  }

  // ---- keys ----

  function typing(target) {
    if (!target || !target.tagName) return false;
    const tag = target.tagName.toLowerCase();
    if (tag === 'textarea' || tag === 'select') return true;
    if (tag !== 'input') return false;
    return !['checkbox', 'radio', 'button', 'submit'].includes(target.type);
  }

  function onKey(event) {
    if ($('ErrorDialog').open || !session) return;
    const target = event.target;
    const inSteps = target === document.body || $('StepsWindow').contains(target);
    if (event.ctrlKey && !event.altKey && !event.shiftKey && (event.key === 't' || event.key === 'T' || event.code === 'KeyT')) {
      event.preventDefault();
      const mode = $('PracticeMode');
      mode.checked = !mode.checked;
      setPractice(mode.checked);
      return;
    }
    if (event.ctrlKey && (event.key === 'PageDown' || event.key === 'PageUp') && inSteps) {
      event.preventDefault();
      turnTab(event.key === 'PageDown' ? 1 : -1);
      return;
    }
    if (event.key === 'F2' && practising()) {
      event.preventDefault();
      showStep();
      return;
    }
    if (event.ctrlKey || event.altKey || event.metaKey || !inSteps || typing(target)) return;
    if (target.getAttribute && target.getAttribute('role') === 'tab') return; // the arrows turn the tabs there
    if (practising() && /^[1-9]$/.test(event.key)) {
      event.preventDefault();
      choose(Number(event.key) - 1);
      return;
    }
    const steps = { ArrowLeft: () => moveStep(-1), ArrowRight: () => moveStep(1),
      Home: () => selectStep(phaseOfTab(), 0), End: () => selectStep(phaseOfTab(), rowsOf(phaseOfTab()).length - 1) };
    if (steps[event.key] && !practising()) {
      event.preventDefault();
      steps[event.key]();
    }
  }

  function onTabKey(event) {
    const moves = { ArrowLeft: -1, ArrowRight: 1 };
    const i = Tabs.findIndex(([n]) => n === tab);
    let next = -1;
    if (event.key in moves) next = (i + moves[event.key] + Tabs.length) % Tabs.length;
    else if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = Tabs.length - 1;
    if (next < 0) return;
    event.preventDefault();
    event.stopPropagation();
    setTab(Tabs[next][0], true);
  }

  // ---- start ----

  function makeChoices() {
    const box = $('Choices');
    for (let i = 0; i < MaxChoices; ++i) {
      const button = el('button', 'choice');
      button.type = 'button';
      button.id = 'Choice' + (i + 1);
      button.hidden = true;
      button.addEventListener('click', () => choose(i));
      box.appendChild(button);
    }
  }

  // The module's decimal separator, as its FloatToStr writes a half.
  function probeSeparator() {
    const probe = new M.Session();
    try {
      probe.build('a');
      for (const half of ['0,5', '0.5']) {
        if (probe.setValueText('a', half) !== 'given') continue;
        const result = JSON.parse(probe.evaluate());
        if (result.ok && result.valueText.length === 3) return result.valueText[1];
      }
    } finally {
      probe.delete();
    }
    return '.';
  }

  function connect() {
    $('Button1').addEventListener('click', command(button1Click));
    $('Button3').addEventListener('click', command(button3Click));
    $('Button4').addEventListener('click', command(button4Click));
    $('Button5').addEventListener('click', command(button5Click));
    $('ErrorDialogOk').addEventListener('click', closeError);
    $('ErrorDialog').addEventListener('close', () => {
      if (opener && opener.focus && document.contains(opener)) opener.focus();
      opener = null;
    });
    for (const [name, tabId] of Tabs) {
      $(tabId).addEventListener('click', () => setTab(name, false));
      $(tabId).addEventListener('keydown', onTabKey);
    }
    $('ButtonPrevious').addEventListener('click', () => moveStep(-1));
    $('ButtonNext').addEventListener('click', () => moveStep(1));
    $('ButtonPlay').addEventListener('click', () => play(!playing()));
    $('PlaySpeed').addEventListener('change', () => {
      if (playing()) play(true);
    });
    $('PracticeMode').addEventListener('change', () => setPractice($('PracticeMode').checked));
    $('ShowBits').addEventListener('change', () => {
      $('EvaluationView').classList.toggle('hide-bits', !$('ShowBits').checked);
    });
    $('ButtonReply').addEventListener('click', reply);
    $('PracticeValue').addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        reply();
      }
    });
    $('ButtonShow').addEventListener('click', showStep);
    $('ButtonExercise').addEventListener('click', newExercise);
    $('ButtonCheck').addEventListener('click', checkStudentPoliz);
    $('ButtonAnswer').addEventListener('click', showAnswer);
    $('StudentPoliz').addEventListener('input', () => {
      $('ButtonAnswer').disabled = true;
    });
    $('StudentPoliz').addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        checkStudentPoliz();
      }
    });
    for (const format of Object.keys(Formats)) {
      const name = format === 'html' ? 'Html' : format === 'csv' ? 'Csv' : format === 'json' ? 'Json'
        : format[0].toUpperCase() + format.slice(1);
      $('Download' + name).addEventListener('click', () => download(format));
      $('Copy' + name).addEventListener('click', () => copy(format));
    }
    document.addEventListener('keydown', onKey);
  }

  function setEnabled(on) {
    for (const b of document.querySelectorAll('button')) if (b.id !== 'ErrorDialogOk' && !b.closest('[role=tablist]')) b.disabled = !on;
  }

  function start() {
    // The first keys typed replace the prompt.
    const edit = $('Edit1');
    edit.focus();
    edit.select();
    fillHeadings($('TranslationView'), TranslationHeadings);
    fillHeadings($('EvaluationView'), EvaluationHeadings);
    $('EvaluationView').tHead.rows[0].cells[BitsColumn].classList.add('bits');
    makeChoices();
    setEnabled(false);
    connect();
    if (typeof window.ArithModule !== 'function') {
      $('LoadStatus').textContent = 'Не удалось загрузить транслятор (arith.js).';
      return;
    }
    window.ArithModule().then((module) => {
      M = module;
      separator = probeSeparator();
      session = new M.Session();
      fillOperationTable(parseReport(session.report('json')));
      setEnabled(true);
      $('ButtonAnswer').disabled = true;
      $('LoadStatus').textContent = '';
      $('LoadStatus').hidden = true;
      window.arithReady = performance.now(); // when the page became usable, for whoever waits or measures
      refresh();
    }, (error) => {
      $('LoadStatus').textContent = 'Не удалось загрузить транслятор: ' + String(error && error.message ? error.message : error);
    });
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
