// The reports, saved or copied.
(function (P) {
  'use strict';

  const { $, announce } = P;

  const Formats = {
    text: { mime: 'text/plain;charset=utf-8', file: 'разбор.txt' },
    markdown: { mime: 'text/markdown;charset=utf-8', file: 'разбор.md' },
    html: { mime: 'text/html;charset=utf-8', file: 'разбор.html' },
    csv: { mime: 'text/csv;charset=utf-8', file: 'разбор.csv' },
    json: { mime: 'application/json;charset=utf-8', file: 'разбор.json' },
  };

  function download(format) {
    const kind = Formats[format];
    const blob = new Blob([P.session.report(format)], { type: kind.mime });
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
    const text = P.session.report(format);
    if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
      navigator.clipboard.writeText(text).then(() => copied(true), () => copied(copyByCommand(text)));
    } else {
      copied(copyByCommand(text));
    }
  }

  Object.assign(P, { Formats, copy, download });
})(window.ArithPage);
