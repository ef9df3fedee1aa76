// The step view's pictures: the drawn stacks, the trees, the marked lines.
(function (P) {
  'use strict';

  const { $, clear, el, svg } = P;

  // A stack that moves (P.moving) slides in what came on and out what left,
  // unless the system asks for reduced motion: the style sheet says so.
  function drawStack(id, change) {
    const box = $(id);
    clear(box);
    box.classList.toggle('moving', P.moving);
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
    drawLine('ExpressionLine', P.view.expression, (p) => (p.marked ? el('mark', 'current-token', p.text)
      : p.dimmed ? el('span', 'later', p.text) : document.createTextNode(p.text)));
    drawLine('PolizLine', P.view.poliz, (p) => el(p.marked ? 'mark' : 'span', p.dimmed ? 'later' : '', p.text));
  }

  function drawPictures() {
    drawStack('OperationStack', P.view.operationStack);
    drawStack('ValueStack', P.view.valueStack);
    P.moving = false;
    drawTree('Tree', P.view.tree);
    $('OperationStackFigure').hidden = P.tab !== 'translation';
    $('ValueStackFigure').hidden = P.tab === 'translation';
    $('GrowingTreeFigure').hidden = !P.view.growingTree.shown;
    if (P.view.growingTree.shown) {
      drawTree('GrowingTree', P.view.growingTree);
      $('GrowingTreeCaption').textContent = P.view.growingTree.caption;
    }
  }

  Object.assign(P, { drawLines, drawPictures });
})(window.ArithPage);
