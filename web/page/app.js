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
  // The play button's name and tip, playing and not, as the core words them.
  let playFace = null;
  let pauseFace = null;

  // The operand grid's cells by row; row 0 is the header.
  const gridNames = new Array(GridRows).fill('');
  const gridValues = new Array(GridRows).fill('');

  // The step view's selection.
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

  function announce(text) {
    const region = $('Announce');
    region.textContent = '';
    region.textContent = text;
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

  const Phases = ['translation', 'evaluation'];
  const TableIds = { translation: 'TranslationView', evaluation: 'EvaluationView' };

  // What the core says the step view shows, as last painted.
  let view = null;
  // The tables' answers as last filled: a table is filled anew only when they change.
  const shownTables = { translation: '', evaluation: '' };
  const rowCounts = { translation: 0, evaluation: 0 };

  function fillTable(phase, table) {
    const element = $(TableIds[phase]);
    const heads = element.tHead.rows[0];
    clear(heads);
    table.columns.forEach((column, i) => {
      const th = el('th', 'column-' + i, column.heading);
      th.scope = 'col';
      if (column.tip) th.title = column.tip;
      if (i === table.bits) th.classList.add('bits');
      heads.appendChild(th);
    });
    const body = element.tBodies[0];
    clear(body);
    table.rows.forEach((row, i) => {
      const tr = el('tr');
      tr.dataset.row = String(i);
      row.cells.forEach((text, c) => {
        const td = el('td', 'column-' + c, text);
        if (row.tips[c]) td.title = row.tips[c];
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

  function showRows() {
    for (const phase of Phases) {
      const rows = view.rows[phase];
      Array.from($(TableIds[phase]).tBodies[0].rows).forEach((tr, i) => {
        tr.hidden = i >= rows.visible;
        const on = i === rows.shown;
        tr.classList.toggle('current', on);
        if (on) tr.setAttribute('aria-current', 'step');
        else tr.removeAttribute('aria-current');
      });
    }
  }

  function scrollToCurrent(phase) {
    const table = $(TableIds[phase]);
    const tr = table.querySelector('tr.current');
    if (tr && !table.closest('[hidden]')) tr.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }

  function selectStep(phase, row) {
    const count = rowCounts[phase];
    if (count === 0 || practising()) return;
    selected[phase] = Math.max(0, Math.min(row, count - 1));
    paint();
    scrollToCurrent(phase);
  }

  function moveStep(delta) {
    const phase = phaseOfTab();
    selectStep(phase, Math.max(0, selected[phase]) + delta);
  }

  // ---- the drawn stacks ----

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
    if (items.length === 0) column.appendChild(el('li', 'stack-empty', change.empty));
    for (let i = items.length - 1; i >= 0; --i) {
      const slot = el('li', 'stack-slot', items[i]);
      if (i >= items.length - pushed) slot.classList.add('pushed');
      if (i === items.length - 1) slot.classList.add('top');
      column.appendChild(slot);
    }
    box.appendChild(column);
    if (change.gone.length) {
      const gone = el('div', 'stack-gone');
      gone.appendChild(el('span', 'gone-to', change.goneTo + ':'));
      for (const item of change.gone) gone.appendChild(el('span', 'gone-item', item));
      box.appendChild(gone);
    }
    $(id + 'Words').textContent = change.words;
  }

  // ---- the trees ----

  function drawTree(id, tree) {
    const picture = $(id);
    clear(picture);
    const nodes = tree.nodes;
    const NodeHeight = 26;
    const Level = 62;
    const Gap = 12;
    const Margin = 10;
    $(id + 'Words').textContent = tree.words;
    if (nodes.length === 0) {
      const width = Math.max(120, 9 * tree.empty.length);
      const t = svg('text', { x: Margin, y: 24, class: 'tree-empty' });
      t.textContent = tree.empty;
      picture.appendChild(t);
      picture.setAttribute('width', String(width));
      picture.setAttribute('height', '40');
      picture.setAttribute('viewBox', '0 0 ' + width + ' 40');
      return;
    }
    // A node's box fits its text; its place fits the value under it too: both are shown whole.
    const boxes = nodes.map((n) => Math.max(32, 9 * Array.from(n.missing ? '?' : n.text).length + 14));
    const widths = nodes.map((n, i) => Math.max(boxes[i], 7.5 * (n.value.length + 2) + 8));
    const x = new Array(nodes.length).fill(0);
    const depth = new Array(nodes.length).fill(0);
    let cursor = Margin;
    let deepest = 0;
    // In order, left to right: a node stands between its operands.
    function place(index, level) {
      if (index < 0 || index >= nodes.length) return;
      const node = nodes[index];
      depth[index] = level;
      deepest = Math.max(deepest, level);
      place(node.left, level + 1);
      x[index] = cursor + widths[index] / 2;
      cursor += widths[index] + Gap;
      place(node.right, level + 1);
    }
    for (const root of tree.roots) {
      place(root, 0);
      cursor += Gap;
    }
    const width = Math.max(cursor + Margin, 120);
    const height = (deepest + 1) * Level + Margin;
    picture.setAttribute('width', String(width));
    picture.setAttribute('height', String(height));
    picture.setAttribute('viewBox', '0 0 ' + width + ' ' + height);
    const yOf = (i) => Margin + depth[i] * Level;
    nodes.forEach((node, i) => {
      for (const child of [node.left, node.right]) {
        if (child < 0 || child >= nodes.length) continue;
        picture.appendChild(svg('line', { x1: x[i], y1: yOf(i) + NodeHeight, x2: x[child], y2: yOf(child), class: 'tree-edge' }));
      }
    });
    nodes.forEach((node, i) => {
      let kind = 'tree-node';
      if (node.missing) kind += ' missing';
      if (node.stray) kind += ' stray';
      if (node.entry === tree.marked && tree.marked >= 0) kind += tree.failed ? ' marked failed' : ' marked';
      const g = svg('g', { class: kind });
      g.appendChild(svg('rect', { x: x[i] - boxes[i] / 2, y: yOf(i), width: boxes[i], height: NodeHeight, rx: 6 }));
      const label = svg('text', { x: x[i], y: yOf(i) + 18, 'text-anchor': 'middle' });
      label.textContent = node.missing ? '?' : node.text;
      g.appendChild(label);
      if (node.value) {
        const v = svg('text', { x: x[i], y: yOf(i) + NodeHeight + 14, 'text-anchor': 'middle', class: 'tree-value' });
        v.textContent = '= ' + node.value;
        g.appendChild(v);
      }
      picture.appendChild(g);
    });
  }

  // ---- the marked lines, the pictures, the step label ----

  function drawLine(id, line, piece) {
    const box = $(id);
    clear(box);
    if (line.pieces.length === 0) box.appendChild(el('span', 'placeholder', line.empty));
    line.pieces.forEach((p, i) => {
      if (i && line.separator) box.appendChild(document.createTextNode(line.separator));
      box.appendChild(piece(p));
    });
    const mark = box.querySelector('mark');
    if (mark) {
      const left = mark.offsetLeft - box.offsetLeft;
      if (left < box.scrollLeft || left + mark.offsetWidth > box.scrollLeft + box.clientWidth)
        box.scrollLeft = Math.max(0, left - box.clientWidth / 2);
    }
  }

  function drawLines() {
    drawLine('ExpressionLine', view.expression,
      (p) => (p.marked ? el('mark', 'current-token', p.text) : document.createTextNode(p.text)));
    drawLine('PolizLine', view.poliz, (p) => el(p.marked ? 'mark' : 'span', p.dimmed ? 'later' : '', p.text));
  }

  function drawPictures() {
    drawStack('OperationStack', view.operationStack);
    drawStack('ValueStack', view.valueStack);
    moving = false;
    drawTree('Tree', view.tree);
    $('OperationStackFigure').hidden = tab !== 'translation';
    $('ValueStackFigure').hidden = tab === 'translation';
    $('GrowingTreeFigure').hidden = !view.growingTree.shown;
    if (view.growingTree.shown) {
      drawTree('GrowingTree', view.growingTree);
      $('GrowingTreeCaption').textContent = view.growingTree.caption;
    }
  }

  function drawStatus() {
    const status = view.status;
    const evaluation = $('EvaluationStatus');
    evaluation.textContent = status.evaluation;
    evaluation.classList.toggle('failed', status.failed);
    const translation = $('TranslationStatus');
    translation.textContent = status.translation;
    translation.hidden = status.translation === '';
    $('TreeStatus').textContent = status.tree;
  }

  function drawPractice() {
    const practice = view.practice;
    $('PracticeQuestion').textContent = practice.question;
    for (let i = 0; i < MaxChoices; ++i) {
      const button = $('Choice' + (i + 1));
      const choice = practice.choices[i];
      button.hidden = !choice;
      button.disabled = !practice.asking;
      if (!choice) continue;
      // The key is drawn before the text, not part of it: the name is the choice, the key is said by aria-keyshortcuts.
      button.textContent = choice.label;
      button.dataset.key = choice.key;
      button.setAttribute('aria-label', choice.label);
      button.setAttribute('aria-keyshortcuts', choice.key);
    }
    $('ValueAnswer').hidden = !practice.typed;
    $('PracticeValue').disabled = !practice.asking;
    $('ButtonReply').disabled = !practice.asking;
    $('ButtonShow').disabled = !practice.asking;
    $('PracticeScore').textContent = practice.score;
  }

  // Everything the step view shows, as the core answers it for the tab and the rows selected.
  function paint() {
    if (!session) return;
    view = JSON.parse(session.stepView(tab, practising(), selected.translation, selected.evaluation));
    drawStatus();
    $('RuleLine').textContent = view.rule;
    showRows();
    drawPictures();
    drawLines();
    drawPractice();
    $('StepLabel').textContent = view.bar.label;
    $('ButtonPrevious').disabled = !view.bar.previous;
    $('ButtonNext').disabled = !view.bar.next;
    $('ButtonPlay').disabled = !view.bar.play;
  }

  function refresh() {
    session.stepEntry();
    for (const phase of Phases) {
      const text = session.stepTable(phase);
      if (text === shownTables[phase]) continue;
      shownTables[phase] = text;
      const table = JSON.parse(text);
      fillTable(phase, table);
      rowCounts[phase] = table.rows.length;
      selected[phase] = table.rows.length ? table.opening : -1;
      if (practising()) startPractice(phase);
    }
    $('CopyStatus').textContent = ''; // what was copied is not what is shown now
    paint();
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
    paint();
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
    if (on && view && view.bar.atEnd) selectStep(phase, 0);
    if (playTimer !== null) clearInterval(playTimer);
    playTimer = on ? setInterval(playNext, Number($('PlaySpeed').value)) : null;
    const button = $('ButtonPlay');
    const face = on ? pauseFace : playFace;
    button.classList.toggle('playing', on);
    if (face) {
      button.setAttribute('aria-label', face.name);
      button.title = face.tip;
    }
  }

  function playNext() {
    const phase = phaseOfTab();
    moving = true;
    if (selected[phase] < rowCounts[phase] - 1) moveStep(1);
    moving = false;
    if (selected[phase] >= rowCounts[phase] - 1) play(false);
  }

  // ---- practice ----

  function startPractice(phase) {
    session.stepPracticeStart(phase);
    $('PracticeFeedback').textContent = '';
    $('PracticeFeedback').className = 'feedback';
  }

  function setPractice(on) {
    play(false);
    $('PracticeBody').hidden = !on;
    for (const phase of Phases) {
      if (on) {
        startPractice(phase);
        continue;
      }
      // Back to watching: every row, at the step the practice had reached.
      const reached = session.stepPracticeStop(phase);
      const count = rowCounts[phase];
      selected[phase] = count ? Math.max(0, Math.min(reached, count - 1)) : -1;
    }
    paint();
  }

  function answered(reply) {
    const phase = phaseOfTab();
    const outcome = JSON.parse(reply);
    const feedback = $('PracticeFeedback');
    feedback.textContent = outcome.text;
    feedback.className = 'feedback ' + outcome.tone;
    announce(outcome.text);
    const revealed = outcome.tone !== 'wrong';
    if (revealed && outcome.row >= 0) $('PracticeValue').value = '';
    moving = revealed;
    paint();
    moving = false;
    scrollToCurrent(phase);
    if (phase === 'evaluation' && view.practice.asking) $('PracticeValue').focus();
  }

  function choose(index) {
    if (!practising() || !view || !view.practice.asking || index >= view.practice.choices.length) return;
    const reply = session.stepChoose(tab, index);
    if (reply !== 'null') answered(reply);
  }

  function reply() {
    if (!practising() || phaseOfTab() !== 'evaluation') return;
    answered(session.stepType(tab, $('PracticeValue').value));
  }

  function showStep() {
    if (!practising() || $('ButtonShow').disabled) return;
    answered(session.stepReveal(tab));
  }

  function newExercise() {
    const level = Number($('ExerciseLevel').value);
    // A number short enough to write down: the same exercise comes again from it.
    const seed = 1 + Math.floor(Math.random() * 999999);
    const exercise = JSON.parse(M.stepExercise(level, seed));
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
    feedback.textContent = exercise.note;
    announce(feedback.textContent);
  }

  // ---- the POLIZ check ----

  function checkStudentPoliz() {
    const check = JSON.parse(session.stepCheck($('StudentPoliz').value));
    answer = check.answer;
    $('ButtonAnswer').disabled = answer === '';
    const result = $('CheckResult');
    result.className = 'check-result ' + (check.correct ? 'right' : 'wrong');
    result.textContent = check.text;
    if (check.pointsAtStep) {
      setTab('translation', false);
      selectStep('translation', check.step);
    }
    announce(check.text);
  }

  function showAnswer() {
    const result = $('CheckResult');
    result.textContent = result.textContent + '\n' + answer;
    $('ButtonAnswer').disabled = true;
    announce(answer);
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
      Home: () => selectStep(phaseOfTab(), 0), End: () => selectStep(phaseOfTab(), rowCounts[phaseOfTab()] - 1) };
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
    makeChoices();
    setEnabled(false);
    connect();
    if (typeof window.ArithModule !== 'function') {
      $('LoadStatus').textContent = 'Не удалось загрузить транслятор (arith.js).';
      return;
    }
    window.ArithModule().then((module) => {
      M = module;
      session = new M.Session();
      fillOperationTable(JSON.parse(session.report('json')));
      playFace = JSON.parse(M.stepPlay(false));
      pauseFace = JSON.parse(M.stepPlay(true));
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
