'use strict';
// The answer sheets' page side: what a set puts on its sheet, asking the host
// for the layout once, drawing it as one SVG, and printing only when it is here.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, importModule, settle } = require('./helpers/page');

/** A layout of the shape answer_sheet_layout answers, for two letters and a 2-point item. */
function layoutFor(args) {
  const row = (item, number, y, labels) => ({ number, x: 12, y: y + 3.5, item,
    bubbles: labels.map((label, i) => ({ label, x: 44 + i * 18, y, r: 6.5 })) });
  return {
    ok: true, width: 500, height: 680,
    corners: [[0, 0], [480, 0], [480, 660], [0, 660]].map(([x, y]) => ({ x, y, size: 20 })),
    qr: { x: 372, y: 0, size: 90, modules: ['1101', '0111', '1000', '0001'] },
    learner: [0, 1].map((column) => Object.assign(row(-1, column ? 'Ones' : 'Tens', 80 + 20 * column,
      [...'0123456789']), { column })),
    items: args.items.map((p, i) => row(i, String(i + 1), 141 + 18 * i, p ? [...Array(p + 1).keys()].map(String) : ['A', 'B', 'C', 'D'])),
    items_top: 132,
  };
}

async function sheetsPage({ host = 'answers' } = {}) {
  const window = openWindow();
  const calls = [];
  const waiting = [];
  if (host) {
    window.__lumevo__ = {
      invoke: (command, args) => {
        calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
        if (host === 'refuses') return Promise.resolve({ ok: false, error: 'These items do not fit on one answer sheet.' });
        if (host === 'waits') return new Promise((resolve) => waiting.push(() => resolve(layoutFor(args))));
        return Promise.resolve(layoutFor(args));
      },
    };
  }
  await loadScripts(window, { 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'] });
  const sheets = await importModule(window, 'js/answer-sheets.js');
  const parse = (html) => {
    const box = window.document.createElement('div');
    box.innerHTML = html;
    return box;
  };
  return { window, sheets, calls, waiting, parse };
}

const item = (type, points = 1) => ({ type, points });
const A = { id: 'a1k9', name: 'Quiz <b>1</b>' };
const VERSION = { n: 2, head: { name: 'Quiz <b>1</b>' }, sets: [
  { label: 'A', parts: [{ type: 'mc', items: [item('mc'), item('mc')] }, { type: 'short', items: [item('short', 2)] }] },
  { label: 'B', parts: [{ type: 'task', items: [item('task', 5)] }] },
] };

test('a set goes on its sheet as letters and points, and the code as rectangles of its dark modules', async () => {
  const { sheets } = await sheetsPage();
  const set = { parts: [{ items: [item('mc'), item('short', 3)] }, { items: [item('task', 15), item('task', 0)] }] };
  // A task worth more than the sheet's ten bubbles is shaded up to ten; the teacher writes the rest.
  assert.deepEqual([...sheets.sheetItems(set)], [0, 3, 10, 1]);
  assert.equal(sheets.sheetCodePath(['1101', '0111']), 'M0 0h2v1h-2zM3 0h1v1h-1zM1 1h3v1h-3z');
  // Only a set with letters to shade has a sheet: a set of tasks is scored by its rubric.
  assert.deepEqual(sheets.AnswerSheets.list(A, VERSION).map((d) => [d.id, d.label, d.kind]),
    [['a1k9-sheet-A', 'Answer sheet, Set A', 'sheet']]);
});

test('the sheet asks the host once, then draws every corner, the code, each bubble and the escaped name', async () => {
  const { sheets, calls, parse } = await sheetsPage();
  const doc = sheets.AnswerSheets.list(A, VERSION)[0];
  assert.equal(doc.ready(), false);
  assert.match(parse(doc.render()).textContent, /Making the answer sheet/);
  await doc.prepare();
  await doc.prepare();
  assert.deepEqual(calls, [{ command: 'answer_sheet_layout', args: { assessment: 'a1k9', version: 2, set: 'A', items: [0, 0, 2] } }]);
  const box = parse(doc.render());
  const svg = box.querySelector('svg');
  assert.equal(svg.getAttribute('viewBox'), '0 0 500 680');
  assert.equal(svg.getAttribute('width'), '500pt');
  assert.equal(box.querySelectorAll('svg > rect').length, 4, 'the four corner squares');
  assert.equal(box.querySelector('svg svg path').getAttribute('d'), sheets.sheetCodePath(['1101', '0111', '1000', '0001']));
  assert.equal(box.querySelectorAll('circle').length, 20 + 4 + 4 + 3);
  assert.equal(box.querySelector('b'), null);
  assert.ok(box.textContent.includes('Quiz <b>1</b>'));
  assert.ok(box.textContent.includes('Answer sheet \u00b7 Set A \u00b7 version 2'));
  assert.ok(box.textContent.includes('Points for short answers and tasks'));
});

test('a refusal, or no host at all, is drawn as a sentence in place of the sheet', async () => {
  for (const [host, says] of [['refuses', 'These items do not fit on one answer sheet.'], [null, 'Answer sheets are made in the Lumevo app.']]) {
    const { sheets, parse } = await sheetsPage({ host });
    const doc = sheets.AnswerSheets.list(A, VERSION)[0];
    await doc.prepare();
    const box = parse(doc.render());
    assert.equal(box.querySelector('svg'), null);
    assert.equal(box.querySelector('.sh-wait').textContent, says);
  }
});

test('printing waits for a sheet the host is still laying out, and goes at once when every sheet is ready', async () => {
  const { sheets, waiting } = await sheetsPage({ host: 'waits' });
  const docs = [{ id: 'paper' }].concat(sheets.AnswerSheets.list(A, VERSION));
  let went = 0;
  sheets.whenSheetsReady(docs, () => { went += 1; });
  await settle();
  assert.equal(went, 0, 'not before the host answered');
  waiting.forEach((answer) => answer());
  await settle();
  assert.equal(went, 1);
  sheets.whenSheetsReady(docs, () => { went += 1; });
  assert.equal(went, 2, 'ready sheets print at once');
});
