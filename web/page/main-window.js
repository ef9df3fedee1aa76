// The main window: the operation and operand tables, Edit1..Edit4 and its four commands.
(function (P) {
  'use strict';

  const { $, GridRows, announce, clear, el, gridNames, gridValues, quoted, showError } = P;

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
    // A pasted name is cut in the note as in every status line; the box selects it whole.
    note.textContent = P.session.elidedQuotes('Ошибка здесь: ' + quoted(edit.value.slice(start, start + length)));
    note.hidden = false;
    edit.focus();
    edit.setSelectionRange(start, start + length);
  }

  function button1Click() {
    const built = JSON.parse(P.session.build($('Edit1').value));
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
    const count = JSON.parse(P.session.operands()).length;
    for (let i = 0; i < count; ++i) {
      const r = i + 1;
      const value = r < GridRows ? gridValues[r] : '';
      if (value === '') continue;
      const outcome = P.session.setValueText(gridNames[r], value);
      const invalid = 'invalid: ';
      if (outcome.startsWith(invalid)) {
        // The conversion's error ends the command, as an exception would.
        showError(outcome.slice(invalid.length));
        return;
      }
    }
  }

  function button3Click() {
    const result = JSON.parse(P.session.evaluate());
    if (result.ok) {
      markFault(-1, 0);
      $('Edit4').value = result.valueText;
      announce('Значение Выражения: ' + result.valueText);
      return;
    }
    $('Edit4').value = result.error;
    announce(result.error);
    const report = JSON.parse(P.session.report('json'));
    if (result.faultStart >= 0 && $('Edit1').value === report.expression)
      markFault(result.faultStart, result.faultLength);
    else
      markFault(-1, 0);
  }

  function button5Click() {
    P.session.reset();
    for (let r = 1; r < GridRows; ++r) {
      gridNames[r] = '';
      gridValues[r] = '';
    }
    renderOperandGrid();
  }

  // The note beside the controls: the core's line after each command, from
  // the grid as typed (rows 1 on); it takes no focus and hides when empty.
  // What its room cannot hold is cut word by word, the whole in its title.
  function showMainNote() {
    if (!P.session) return;
    const note = $('MainNote');
    const whole = P.session.mainNote(gridNames.slice(1), gridValues.slice(1));
    note.textContent = whole;
    note.hidden = whole === '';
    let shown = whole;
    while (!note.hidden && note.scrollHeight > note.clientHeight) {
      const space = shown.lastIndexOf(' ', shown.endsWith('…') ? shown.length - 2 : shown.length);
      if (space <= 0) break;
      shown = shown.slice(0, space) + '…';
      note.textContent = shown;
    }
    note.title = shown === whole ? '' : whole;
  }

  // Every command is followed by the step view, a failed one too.
  function command(handler) {
    return () => {
      if (!P.session) return;
      try {
        handler();
      } catch (e) {
        showError(String(e && e.message !== undefined ? e.message : e));
      }
      P.refresh();
    };
  }

  Object.assign(P, {
    button1Click, button3Click, button4Click, button5Click, command, fillOperationTable, renderOperandGrid,
    showMainNote
  });
})(window.ArithPage);
