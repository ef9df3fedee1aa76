// The keys, the wiring, and the start once the module has loaded.
(function (P) {
  'use strict';

  const { $, MaxChoices, closeError, el } = P;

  function typing(target) {
    if (!target || !target.tagName) return false;
    const tag = target.tagName.toLowerCase();
    if (tag === 'textarea' || tag === 'select') return true;
    if (tag !== 'input') return false;
    return !['checkbox', 'radio', 'button', 'submit'].includes(target.type);
  }

  function onKey(event) {
    if ($('ErrorDialog').open || !P.session) return;
    const target = event.target;
    const inSteps = target === document.body || $('StepsWindow').contains(target);
    // Keys a browser leaves to the page: it keeps Ctrl+T and Ctrl+PageUp/PageDown for its own tabs.
    // By the key's place, so that a Russian layout gives the same key.
    if (event.altKey && event.shiftKey && !event.ctrlKey && !event.metaKey && event.code === 'KeyP') {
      event.preventDefault();
      const mode = $('PracticeMode');
      mode.checked = !mode.checked;
      P.setPractice(mode.checked);
      return;
    }
    if (event.altKey && !event.ctrlKey && !event.shiftKey && (event.key === 'PageDown' || event.key === 'PageUp') && inSteps) {
      event.preventDefault();
      P.turnTab(event.key === 'PageDown' ? 1 : -1);
      return;
    }
    if (event.key === 'F2' && P.practising()) {
      event.preventDefault();
      P.showStep();
      return;
    }
    if (event.ctrlKey || event.altKey || event.metaKey || !inSteps || typing(target)) return;
    if (target.getAttribute && target.getAttribute('role') === 'tab') return; // the arrows turn the tabs there
    if (P.practising() && /^[1-9]$/.test(event.key)) {
      event.preventDefault();
      P.choose(Number(event.key) - 1);
      return;
    }
    const steps = { ArrowLeft: () => P.moveStep(-1), ArrowRight: () => P.moveStep(1),
      Home: () => P.selectStep(P.phaseOfTab(), 0), End: () => P.selectStep(P.phaseOfTab(), P.rowCounts[P.phaseOfTab()] - 1) };
    if (steps[event.key] && !P.practising()) {
      event.preventDefault();
      steps[event.key]();
    }
  }

  function onTabKey(event) {
    const moves = { ArrowLeft: -1, ArrowRight: 1 };
    const i = P.Tabs.findIndex(([n]) => n === P.tab);
    let next = -1;
    if (event.key in moves) next = (i + moves[event.key] + P.Tabs.length) % P.Tabs.length;
    else if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = P.Tabs.length - 1;
    if (next < 0) return;
    event.preventDefault();
    event.stopPropagation();
    P.setTab(P.Tabs[next][0], true);
  }

  function makeChoices() {
    const box = $('Choices');
    for (let i = 0; i < MaxChoices; ++i) {
      const button = el('button', 'choice');
      button.type = 'button';
      button.id = 'Choice' + (i + 1);
      button.hidden = true;
      button.addEventListener('click', () => P.choose(i));
      box.appendChild(button);
    }
  }

  function connect() {
    $('Button1').addEventListener('click', P.command(P.button1Click));
    $('Button3').addEventListener('click', P.command(P.button3Click));
    $('Button4').addEventListener('click', P.command(P.button4Click));
    $('Button5').addEventListener('click', P.command(P.button5Click));
    // The note follows each of them, after its handler, by listeners of its own.
    for (const id of ['Button1', 'Button3', 'Button4', 'Button5']) $(id).addEventListener('click', P.showMainNote);
    $('ErrorDialogOk').addEventListener('click', closeError);
    $('ErrorDialog').addEventListener('close', () => {
      if (P.opener && P.opener.focus && document.contains(P.opener)) P.opener.focus();
      P.opener = null;
    });
    for (const [name, tabId] of P.Tabs) {
      $(tabId).addEventListener('click', () => P.setTab(name, false));
      $(tabId).addEventListener('keydown', onTabKey);
    }
    $('ButtonPrevious').addEventListener('click', () => P.moveStep(-1));
    $('ButtonNext').addEventListener('click', () => P.moveStep(1));
    $('ButtonPlay').addEventListener('click', () => P.play(!P.playing()));
    $('PlaySpeed').addEventListener('change', () => {
      if (P.playing()) P.play(true);
    });
    $('PracticeMode').addEventListener('change', () => P.setPractice($('PracticeMode').checked));
    $('ShowBits').addEventListener('change', () => {
      $('EvaluationView').classList.toggle('hide-bits', !$('ShowBits').checked);
    });
    $('ButtonReply').addEventListener('click', P.reply);
    $('PracticeValue').addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        P.reply();
      }
    });
    $('ButtonShow').addEventListener('click', P.showStep);
    $('ButtonExercise').addEventListener('click', P.newExercise);
    $('ButtonToMain').addEventListener('click', P.toMain);
    $('ButtonCheck').addEventListener('click', P.checkStudentPoliz);
    $('ButtonAnswer').addEventListener('click', P.showAnswer);
    $('StudentPoliz').addEventListener('input', () => {
      $('ButtonAnswer').disabled = true;
      if ($('StudentPoliz').value !== '') P.beginCheck();
    });
    $('StudentPoliz').addEventListener('focus', P.beginCheck);
    $('StudentPoliz').addEventListener('blur', P.leaveCheck);
    $('StudentPoliz').addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        P.checkStudentPoliz();
      }
    });
    for (const format of Object.keys(P.Formats)) {
      const name = format === 'html' ? 'Html' : format === 'csv' ? 'Csv' : format === 'json' ? 'Json'
        : format[0].toUpperCase() + format.slice(1);
      $('Download' + name).addEventListener('click', () => P.download(format));
      $('Copy' + name).addEventListener('click', () => P.copy(format));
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
      P.M = module;
      P.session = new P.M.Session();
      P.fillOperationTable(JSON.parse(P.session.report('json')));
      P.playFace = JSON.parse(P.M.stepPlay(false));
      P.pauseFace = JSON.parse(P.M.stepPlay(true));
      setEnabled(true);
      $('ButtonAnswer').disabled = true;
      $('LoadStatus').textContent = '';
      $('LoadStatus').hidden = true;
      window.arithReady = performance.now(); // when the page became usable, for whoever waits or measures
      P.refresh();
    }, (error) => {
      $('LoadStatus').textContent = 'Не удалось загрузить транслятор: ' + String(error && error.message ? error.message : error);
    });
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})(window.ArithPage);
