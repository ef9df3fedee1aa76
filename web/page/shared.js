// The page's namespace, shared by its scripts (loaded in order from index.html:
// classic scripts, which load from file:// too), and what they all use. Every
// text that comes from the user or the translator goes in as text
// (textContent, value, setAttribute), never as markup.
(function (P) {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const SvgNs = 'http://www.w3.org/2000/svg';
  const GridRows = 20; // the operand grid's rows, its header row included
  const MaxChoices = 9; // keys 1..9

  // The operand grid's cells by row; row 0 is the header.
  const gridNames = new Array(GridRows).fill('');
  const gridValues = new Array(GridRows).fill('');

  // The step view's selection.
  const selected = { translation: -1, evaluation: -1 };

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

  // Said as the core cuts a quote in it: a pasted name or POLIZ is not read out whole.
  function announce(text) {
    const region = $('Announce');
    region.textContent = '';
    region.textContent = P.session && text ? P.session.elidedQuotes(text) : text || '';
  }

  function showError(text) {
    const dialog = $('ErrorDialog');
    $('ErrorDialogText').textContent = text;
    announce(text);
    P.opener = document.activeElement;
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

  // What the scripts share and change: the module and its session, the tab,
  // what the core last said the step view shows, whether the stacks move as
  // they are drawn (during play, and when a practice answer reveals a step),
  // the play button's name and tip playing and not, and what had the focus
  // before the error dialog.
  P.M = null;
  P.session = null;
  P.tab = 'translation';
  P.view = null;
  P.moving = false;
  P.playFace = null;
  P.pauseFace = null;
  P.opener = null;

  Object.assign(P, {
    $, GridRows, MaxChoices, announce, clear, closeError, el, gridNames, gridValues, quoted, selected,
    showError, svg
  });
})((window.ArithPage = {}));
