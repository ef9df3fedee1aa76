// Practice, a new exercise and «Проверить мой Полиз», as the core answers them.
(function (P) {
  'use strict';

  const { $, GridRows, announce, gridNames, gridValues, selected } = P;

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
    if (phase === 'evaluation' && P.view.practice.asking) $('PracticeValue').focus();
  }

  function choose(index) {
    if (!P.practising() || !P.view || !P.view.practice.asking || index >= P.view.practice.choices.length) return;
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
    const exercise = JSON.parse(P.M.stepExercise(level, seed));
    // As the main window takes it: emptied, typed, built, given its values.
    $('Button5').click();
    $('Edit1').value = exercise.expression;
    $('Button1').click();
    for (let r = 1; r < GridRows; ++r)
      for (const v of exercise.values)
        if (gridNames[r] === v.name) gridValues[r] = v.value;
    P.renderOperandGrid();
    $('Button4').click();
    const feedback = $('PracticeFeedback');
    feedback.className = 'feedback';
    feedback.textContent = exercise.note;
    announce(feedback.textContent);
  }

  function checkStudentPoliz() {
    const check = JSON.parse(P.session.stepCheck($('StudentPoliz').value));
    answer = check.answer;
    $('ButtonAnswer').disabled = answer === '';
    const result = $('CheckResult');
    result.className = 'check-result ' + (check.correct ? 'right' : 'wrong');
    result.textContent = check.text;
    if (check.pointsAtStep) {
      P.setTab('translation', false);
      P.selectStep('translation', check.step);
    }
    announce(check.text);
  }

  function showAnswer() {
    const result = $('CheckResult');
    result.textContent = result.textContent + '\n' + answer;
    $('ButtonAnswer').disabled = true;
    announce(answer);
  }

  Object.assign(P, {
    checkStudentPoliz, choose, newExercise, reply, setPractice, showAnswer, showStep, startPractice
  });
})(window.ArithPage);
