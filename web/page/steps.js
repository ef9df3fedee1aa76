// The step view as the core answers it: its tables, the selection, the tabs,
// play, and the painting of everything else it shows.
(function (P) {
  'use strict';

  const { $, MaxChoices, clear, el, selected } = P;

  let playTimer = null;

  const Phases = ['translation', 'evaluation'];
  const TableIds = { translation: 'TranslationView', evaluation: 'EvaluationView' };

  // The tables' answers as last filled: a table is filled anew only when they change.
  const shownTables = { translation: '', evaluation: '' };
  const rowCounts = { translation: 0, evaluation: 0 };

  function fillTable(phase, table) {
    const element = $(TableIds[phase]);
    const heads = element.tHead.rows[0];
    clear(heads);
    table.columns.forEach((column, i) => {
      const th = el('th', 'column-' + i + ' fit-' + column.fit, column.heading);
      th.scope = 'col';
      if (column.tip) th.title = column.tip;
      if (i === table.bits) th.classList.add('bits');
      // «Замечание» stays as narrow as its heading until a row has a remark.
      if (table.rows.every((row) => row.cells[i] === '')) th.classList.add('empty-column');
      heads.appendChild(th);
    });
    const body = element.tBodies[0];
    clear(body);
    table.rows.forEach((row, i) => {
      const tr = el('tr');
      tr.dataset.row = String(i);
      row.cells.forEach((text, c) => {
        const td = el('td', 'column-' + c + ' fit-' + table.columns[c].fit, text);
        // A card on a narrow screen names each cell by its heading.
        td.dataset.heading = table.columns[c].heading;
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
    return P.tab === 'translation' ? 'translation' : 'evaluation';
  }

  function showRows() {
    for (const phase of Phases) {
      const rows = P.view.rows[phase];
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
    sayStep();
  }

  // The step moved to, with its rule, as the core says it; said again only when it changed.
  let saidStep = '';
  function sayStep() {
    if (!P.view || practising() || P.view.spoken === saidStep) return;
    saidStep = P.view.spoken;
    P.announce(saidStep);
  }

  function moveStep(delta) {
    const phase = phaseOfTab();
    selectStep(phase, Math.max(0, selected[phase]) + delta);
  }

  const Tabs = [['translation', 'TabTranslation', 'PageTranslation'], ['evaluation', 'TabEvaluation', 'PageEvaluation'],
    ['tree', 'TabTree', 'PageTree']];

  function setTab(name, focus) {
    P.tab = name;
    for (const [n, tabId, pageId] of Tabs) {
      const on = n === name;
      $(tabId).setAttribute('aria-selected', on ? 'true' : 'false');
      $(tabId).tabIndex = on ? 0 : -1; // the list is one Tab stop; the arrows move inside it
      $(pageId).hidden = !on;
      if (on && focus) $(tabId).focus();
    }
    paint();
    scrollToCurrent(phaseOfTab());
    sayStep();
    // An evaluation question is answered by typing: the keys go to its box.
    if (!focus && practising() && phaseOfTab() === 'evaluation' && P.view && P.view.practice.asking)
      $('PracticeValue').focus();
  }

  function turnTab(delta) {
    const i = Tabs.findIndex(([n]) => n === P.tab);
    setTab(Tabs[(i + delta + Tabs.length) % Tabs.length][0], false);
  }

  function playing() {
    return playTimer !== null;
  }

  function play(on) {
    const phase = phaseOfTab();
    if (on && P.view && P.view.bar.atEnd) selectStep(phase, 0);
    if (playTimer !== null) clearInterval(playTimer);
    playTimer = on ? setInterval(playNext, Number($('PlaySpeed').value)) : null;
    const button = $('ButtonPlay');
    const face = on ? P.pauseFace : P.playFace;
    button.classList.toggle('playing', on);
    if (face) {
      button.setAttribute('aria-label', face.name);
      button.title = face.tip;
    }
  }

  function playNext() {
    const phase = phaseOfTab();
    P.moving = true;
    if (selected[phase] < rowCounts[phase] - 1) moveStep(1);
    P.moving = false;
    if (selected[phase] >= rowCounts[phase] - 1) play(false);
  }

  function drawStatus() {
    const status = P.view.status;
    const evaluation = $('EvaluationStatus');
    evaluation.textContent = status.evaluation;
    evaluation.classList.toggle('failed', status.failed);
    const translation = $('TranslationStatus');
    translation.textContent = status.translation;
    translation.hidden = status.translation === '';
    $('TreeStatus').textContent = status.tree;
  }

  function drawPractice() {
    const practice = P.view.practice;
    $('PracticeQuestion').textContent = practice.question;
    // The button of a key is the same from step to step, as its move is.
    for (let i = 0; i < MaxChoices; ++i) {
      const button = $('Choice' + (i + 1));
      const choice = practice.choices.find((c) => c.key === String(i + 1));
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
    $('PracticeOperands').textContent = practice.operands;
    $('PracticeOperands').hidden = practice.operands === '';
    $('PracticeTally').textContent = practice.tally;
    $('PracticeTally').hidden = practice.tally === '';
    $('ButtonToMain').hidden = !practice.toMain;
  }

  // Whether the tables were filled while answers were kept from the screen:
  // a cell then holds back what tells one (where the evaluation stops).
  let tablesHiding = false;

  // Everything the step view shows, as the core answers it for the tab and the rows selected.
  function paint() {
    if (!P.session) return;
    P.view = JSON.parse(P.session.stepView(P.tab, practising(), selected.translation, selected.evaluation));
    if (P.view.hiding !== tablesHiding) {
      tablesHiding = P.view.hiding;
      for (const phase of Phases) {
        shownTables[phase] = P.session.stepTable(phase);
        fillTable(phase, JSON.parse(shownTables[phase]));
      }
    }
    drawStatus();
    $('RuleLine').textContent = P.view.rule;
    showRows();
    P.drawPictures();
    P.drawLines();
    drawPractice();
    $('StepLabel').textContent = P.view.bar.label;
    $('ButtonPrevious').disabled = !P.view.bar.previous;
    $('ButtonNext').disabled = !P.view.bar.next;
    $('ButtonPlay').disabled = !P.view.bar.play;
    // A report holds every answer: not while they are kept from the screen.
    for (const b of document.querySelectorAll('.report-buttons button')) b.disabled = P.view.hiding;
  }

  function refresh() {
    P.session.stepEntry();
    for (const phase of Phases) {
      const text = P.session.stepTable(phase);
      if (text === shownTables[phase]) continue;
      shownTables[phase] = text;
      const table = JSON.parse(text);
      fillTable(phase, table);
      rowCounts[phase] = table.rows.length;
      selected[phase] = table.rows.length ? table.opening : -1;
      if (phase === 'translation') P.clearCheck();
      if (practising()) P.startPractice(phase);
    }
    $('CopyStatus').textContent = ''; // what was copied is not what is shown now
    paint();
  }

  // The reports' menu, folded on a narrow screen: a choice or Escape folds it again.
  function foldReports(open, focus) {
    $('ReportButtons').classList.toggle('open', open);
    $('ReportMenu').setAttribute('aria-expanded', open ? 'true' : 'false');
    if (focus) $('ReportMenu').focus();
  }
  $('ReportMenu').addEventListener('click', () => foldReports(!$('ReportButtons').classList.contains('open'), false));
  $('ReportButtons').addEventListener('click', (event) => {
    if (event.target.closest('button')) foldReports(false, false);
  });
  $('ReportButtons').addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && $('ReportButtons').classList.contains('open')) {
      event.stopPropagation();
      foldReports(false, true);
    }
  });

  Object.assign(P, {
    Phases, Tabs, moveStep, paint, phaseOfTab, play, playing, practising, refresh, rowCounts,
    scrollToCurrent, selectStep, setTab, turnTab
  });
})(window.ArithPage);
