// Practice, a new exercise and «Проверить мой Полиз», as the core answers them.
(function (P) {
  'use strict';

  const { $, announce, selected } = P;

  let answer = '';

  function startPractice(phase) {
    P.session.stepPracticeStart(phase);
    $('PracticeFeedback').textContent = '';
    $('PracticeFeedback').className = 'feedback';
  }

  function setPractice(on) {
    P.play(false);
    $('PracticeBody').hidden = !on;
    for (const phase of P.Phases) {
      if (on) {
        startPractice(phase);
        continue;
      }
      // Back to watching: every row, at the step the practice had reached.
      const reached = P.session.stepPracticeStop(phase);
      const count = P.rowCounts[phase];
      selected[phase] = count ? Math.max(0, Math.min(reached, count - 1)) : -1;
    }
    P.paint();
  }

  function answered(reply) {
    const phase = P.phaseOfTab();
    const outcome = JSON.parse(reply);
    const feedback = $('PracticeFeedback');
    feedback.textContent = outcome.text;
    feedback.className = 'feedback ' + outcome.tone;
    announce(outcome.text);
    const revealed = outcome.tone !== 'wrong';
    if (revealed && outcome.row >= 0) $('PracticeValue').value = '';
    P.moving = revealed;
    P.paint();
    P.moving = false;
    P.scrollToCurrent(phase);
    // The translation done, the evaluation's question comes: its tab, the keys in its box.
    if (outcome.toEvaluation) P.setTab('evaluation', false);
    if (P.phaseOfTab() === 'evaluation' && P.view.practice.asking) $('PracticeValue').focus();
  }

  // index: the key less one; a move keeps its key from step to step.
  function choose(index) {
    if (!P.practising() || !P.view || !P.view.practice.asking) return;
    if (!P.view.practice.choices.some((c) => c.key === String(index + 1))) return;
    const reply = P.session.stepChoose(P.tab, index);
    if (reply !== 'null') answered(reply);
  }

  function reply() {
    if (!P.practising() || P.phaseOfTab() !== 'evaluation') return;
    answered(P.session.stepType(P.tab, $('PracticeValue').value));
  }

  function showStep() {
    if (!P.practising() || $('ButtonShow').disabled) return;
    answered(P.session.stepReveal(P.tab));
  }

  function newExercise() {
    const level = Number($('ExerciseLevel').value);
    // A number short enough to write down: the same exercise comes again from it.
    const seed = 1 + Math.floor(Math.random() * 999999);
    // Built by the step view's own translator: the main part stays as the student left it.
    const exercise = JSON.parse(P.session.stepNewExercise(level, seed));
    P.refresh();
    if (P.practising()) {
      for (const phase of P.Phases) startPractice(phase);
      P.paint();
    }
    const feedback = $('PracticeFeedback');
    feedback.className = 'feedback';
    feedback.textContent = exercise.note;
    announce(feedback.textContent);
  }

  // «В главное окно»: the expression into Edit1; the student presses «Создать Полиз» there.
  function toMain() {
    const expression = P.session.stepHandOver();
    $('Edit1').value = expression;
    const feedback = $('PracticeFeedback');
    feedback.className = 'feedback';
    feedback.textContent = P.session.stepHandOverNote();
    announce(feedback.textContent);
    P.paint();
    $('Edit1').focus();
  }

  // The check is blind from its first key: the trace would show the POLIZ typed against.
  function beginCheck() {
    if (!P.session || (P.view && P.view.checking)) return;
    P.session.stepCheckBegin();
    P.paint();
  }

  // Left with nothing typed and nothing checked: no check is going on.
  function leaveCheck() {
    if (!P.session || !P.view || !P.view.checking) return;
    if ($('StudentPoliz').value !== '' || $('CheckResult').textContent !== '') return;
    P.session.stepCheckEnd();
    P.paint();
  }

  // A new build: the check was of another POLIZ.
  function clearCheck() {
    $('StudentPoliz').value = '';
    $('CheckResult').textContent = '';
    $('CheckResult').className = 'check-result';
    $('ButtonAnswer').disabled = true;
    answer = '';
  }

  function checkStudentPoliz() {
    const check = JSON.parse(P.session.stepCheck($('StudentPoliz').value));
    answer = check.answer;
    $('ButtonAnswer').disabled = answer === '';
    const result = $('CheckResult');
    result.className = 'check-result ' + (check.correct ? 'right' : 'wrong');
    result.textContent = check.text;
    // Right, the trace opens; wrong, it stays hidden: no step shows the entry before it is asked for.
    P.paint();
    announce(check.text);
  }

  function showAnswer() {
    const result = $('CheckResult');
    result.textContent = result.textContent + '\n' + answer;
    $('ButtonAnswer').disabled = true;
    const asked = JSON.parse(P.session.stepCheckAnswer());
    P.paint();
    if (asked.pointsAtStep) {
      P.setTab('translation', false);
      P.selectStep('translation', asked.step);
    }
    announce(answer);
  }

  Object.assign(P, {
    beginCheck, checkStudentPoliz, choose, clearCheck, leaveCheck, newExercise, reply, setPractice, showAnswer, showStep,
    startPractice, toMain
  });
})(window.ArithPage);
