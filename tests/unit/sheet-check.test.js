'use strict';
// Checking answer sheets: scores against the printed set's key, how each item
// did, and the panel that reads the teacher's photos through the host.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, importModule, settle } = require('./helpers/page');

const SET_A = { label: 'A', points: 4, parts: [
  { type: 'mc', items: [{ n: 1, type: 'mc', key: 'B', points: 1 }, { n: 2, type: 'mc', key: 'C', points: 1 }] },
  { type: 'short', items: [{ n: 3, type: 'short', points: 2 }] },
] };
const TEST = { id: 'a1k9', name: 'Quiz <i>1</i>', versions: [{ n: 1, sets: [SET_A] }] };
const read = (answers, more = {}) => Object.assign({ ok: true, assessment: 'a1k9', version: 1, set: 'A', learner: 7, answers, unsure: [], why: [] }, more);

async function checkPage(readings) {
  const window = openWindow();
  const calls = [];
  window.__lumevo__ = {
    invoke: async (command, args) => {
      calls.push({ command, args });
      return readings[calls.length - 1];
    },
  };
  await loadScripts(window, { 'js/icons.js': ['ICONS', 'icon'], 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'] });
  const check = await importModule(window, 'js/sheet-check.js');
  return { window, check, calls };
}

test('a sheet scores its letters against the key and its shaded points, and an unsure item scores nothing yet', async () => {
  const { check } = await checkPage([]);
  const cases = [
    ['all right', read(['B', 'C', '2']), 4, [true, true, true]],
    ['a wrong letter and part of the points', read(['A', 'C', '1']), 2, [false, true, false]],
    ['blank items', read([null, null, null]), 0, [false, false, false]],
    ['points shaded above the item\'s own are held to them', read(['B', null, '9']), 3, [true, false, true]],
    ['unsure items wait for the teacher', read(['B', null, '2'], { unsure: [1] }), 3, [true, null, true]],
  ];
  for (const [name, reading, score, right] of cases) {
    const got = check.sheetScore(reading, SET_A);
    assert.deepEqual([got.score, got.of, [...got.right]], [score, 4, right], name);
  }
});

test('each item shows the share who got it right and how often each letter was picked', async () => {
  const { check } = await checkPage([]);
  const readings = [read(['B', 'A', '2']), read(['B', 'C', '0']), read(['D', null, '1'], { unsure: [1] }), read(['B', 'A', '2'])];
  const items = check.sheetAnalysis(readings, SET_A).map((it) => [it.n, it.key, it.answered, it.percent, JSON.stringify(it.picks)]);
  assert.deepEqual(items, [
    [1, 'B', 4, 75, '{"A":0,"B":3,"C":0,"D":1}'],
    [2, 'C', 3, 25, '{"A":2,"B":0,"C":1,"D":0}'],
  ]);
});

test('the panel reads every photo chosen through the host and lists the scores, what to look at and how each item did', async () => {
  const { window, check, calls } = await checkPage([
    read(['B', 'C', '2']),
    read(['B', null, '1'], { learner: null, learner_why: 'The class number is not shaded.', unsure: [1], why: ['More than one bubble is shaded.'] }),
    { ok: false, reason: 'No answer sheet was found in this picture. Take the photo again with the whole sheet in it.' },
    read(['B'], { version: 4 }),
  ]);
  check.SheetCheck.open(TEST);
  const panel = window.document.querySelector('.sc-panel');
  assert.ok(panel.textContent.includes('Quiz <i>1</i>'), 'the name is escaped');
  const input = panel.querySelector('input[data-sheets]');
  const files = ['one.jpg', 'two.jpg', 'desk.jpg', 'old.png'].map((name) => new window.File([new Uint8Array([0xff, 0xd8, 0xff])], name, { type: 'image/jpeg' }));
  Object.defineProperty(input, 'files', { value: files });
  input.dispatchEvent(new window.Event('change', { bubbles: true }));
  for (let i = 0; i < 20 && calls.length < 4; i++) await settle();
  await settle();
  assert.deepEqual(calls.map((c) => [c.command, c.args.image, c.args.assessment]), Array(4).fill(['answer_sheet_read', '/9j/', 'a1k9']));
  const rows = [...panel.querySelectorAll('.sc-sheets tbody tr')].map((tr) => [...tr.cells].map((td) => td.textContent));
  assert.deepEqual(rows, [
    ['one.jpg', '7 \u00b7 Set A', '4 / 4', 'All read.'],
    ['two.jpg', '? \u00b7 Set A', '2 / 4', 'The class number is not shaded.Item 2: More than one bubble is shaded.'],
    ['desk.jpg', 'No answer sheet was found in this picture. Take the photo again with the whole sheet in it.'],
    ['old.png', 'This sheet is from version 4, which Lumevo no longer keeps.'],
  ]);
  const items = [...panel.querySelectorAll('.sc-items tbody tr')].map((tr) => [...tr.cells].map((td) => td.textContent).join(' '));
  assert.deepEqual(items, ['1 B 100% 0 2 0 0', '2 C 50% 0 0 1 0']);
});

test('every page of a scanned PDF is read as a sheet of its own', async () => {
  const { window, check, calls } = await checkPage([read(['B', 'C', '2'], { pages: 3 }), read(['A', 'C', '0'], { pages: 3 }), read(['B', 'B', '1'], { pages: 3 })]);
  check.SheetCheck.open(TEST);
  const panel = window.document.querySelector('.sc-panel');
  const input = panel.querySelector('input[data-sheets]');
  Object.defineProperty(input, 'files', { value: [new window.File(['%PDF-1.4'], 'class.pdf', { type: 'application/pdf' })] });
  input.dispatchEvent(new window.Event('change', { bubbles: true }));
  for (let i = 0; i < 20 && calls.length < 3; i++) await settle();
  await settle();
  assert.deepEqual(calls.map((c) => c.args.page), [undefined, 2, 3]);
  const rows = [...panel.querySelectorAll('.sc-sheets tbody tr')].map((tr) => [tr.cells[0].textContent, tr.cells[2].textContent]);
  assert.deepEqual(rows, [['class.pdf, page 1', '4 / 4'], ['class.pdf, page 2', '1 / 4'], ['class.pdf, page 3', '2 / 4']]);
});
