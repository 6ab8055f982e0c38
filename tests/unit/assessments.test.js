'use strict';
// The Assessments place: the dashboard, the steps, their texts and the print step.
const test = require('node:test');
const assert = require('node:assert/strict');
const { assessWorld, plain } = require('./helpers/assess-world');
const { appFile, loadScripts, importModule } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');

const W1S1 = 'fx-t1w1s1';
const W1S2 = 'fx-t1w1s2';
const W2S1 = 'fx-t1w2s1';
/** The mastery session W1 S2 gets questions of its own here, so it is a coverage row. */
const MASTERY_ITEMS = `registerItems({ subject: 'fx', unit: '${W1S2}', quiz: 'Week 1 Quiz', items: [
  { idea: 'm1', type: 'mc', level: 'understand', versions: [{ seen: true, stem: 'M1', choices: ['a','b','c','d'], key: 'B' }] }] });`;

/** The place on a page, recording where it sends the shell and what it gives the print panel. */
async function placeWorld(kept = {}) {
  const world = await assessWorld({ kept, lessons: MASTERY_ITEMS });
  const { window } = world;
  window.document.body.innerHTML = '<section id="assessments"></section>';
  window.document.body.setAttribute('data-tab', 'assess');
  const names = (file) => declaredNames(appFile(file));
  await loadScripts(window, {
    'js/assess-docs.js': names('js/assess-docs.js'),
    'js/assessments.js': names('js/assessments.js'),
  });
  // The place reaches the real shell and print panel it imports: record what it asks of them.
  const went = [];
  const printed = [];
  const { App } = await importModule(window, 'js/app.js');
  App.go = (hash) => { went.push(hash); };
  App.library = null;
  const { PrintPanel } = await importModule(window, 'js/print-panel.js');
  PrintPanel.open = (options) => { printed.push(options); };
  const place = world.g('Assessments');
  const root = window.document.getElementById('assessments');
  const open = (id = '', step = '') => place.open({ page: 'assess', id, step });
  const fire = (el, type, value) => {
    if (value !== undefined) {
      if (el.type === 'checkbox' || el.type === 'radio') el.checked = value;
      else el.value = value;
    }
    el.dispatchEvent(new window.Event(type, { bubbles: true }));
  };
  return Object.assign(world, { place, root, open, fire, went, printed, lastPrinted: () => printed[printed.length - 1] });
}

const texts = (root, sel) => [...root.querySelectorAll(sel)].map((el) => el.textContent.trim());

test('the dashboard groups the tests by status and says what is missing', async () => {
  const w = await placeWorld();
  w.open();
  assert.equal(w.root.querySelector('.as-title').textContent, 'Your assessments');
  assert.ok(w.root.textContent.includes('No assessments yet'));
  w.root.querySelector('[data-act="new"]').click();
  const quizKind = w.root.querySelector('input[data-new="kind"][value="quiz"]');
  w.fire(quizKind, 'change', true);
  assert.deepEqual(plain(texts(w.root, 'select[data-new="quiz"] option')),
    ['Week 1, Session 1: Quick quiz', 'Week 1, Session 2: Week 1 Quiz', 'Week 2, Session 1: Exit Ticket']);
  w.root.querySelector('[data-act="make"]').click();
  assert.match(w.went[0], /^#\/assess\/a[0-9a-z]+\/details$/);

  const a = w.Assess.create('fx', { units: [W1S1] });
  a.name = '<b>Mine</b>';
  w.Assess.put(a);
  w.open();
  assert.deepEqual(plain(texts(w.root, '.as-group > h3')), ['Draft 2', 'Ready 0', 'Given 0']);
  assert.deepEqual(plain(texts(w.root, '.as-none')), ['None ready to print yet: every question must be placed and reviewed.', 'None marked as given yet.']);
  const card = w.root.querySelector('[data-card="' + a.id + '"]');
  assert.equal(card.querySelector('h4').textContent, '<b>Mine</b>', 'names are escaped');
  assert.equal(card.querySelector('.as-card-kind').textContent, 'Summative Assessment \u00b7 FX 11 \u00b7 Term 1');
  assert.equal(card.querySelector('.as-card-cover').textContent, 'Week 1: Session 1');
  assert.deepEqual(plain(texts(card, '.as-facts span')), ['30 items', '2 sets']);
});

test('an address of a deleted or unknown assessment shows the dashboard', async () => {
  const w = await placeWorld();
  const a = w.Assess.create('fx', { units: [W1S1] });
  w.Assess.remove(a.id);
  for (const id of [a.id, 'nope', '__proto__']) {
    w.open(id, 'details');
    assert.equal(w.root.querySelector('.as-builder'), null, id);
    assert.equal(w.root.querySelector('.as-title').textContent, 'Your assessments', id);
  }
});

test('a session quiz\'s steps skip Coverage and the TOS, and its TOS address shows Details', async () => {
  const w = await placeWorld();
  const quiz = w.Assess.create('fx', { kind: 'quiz', quiz: W1S1 });
  w.open(quiz.id, 'tos');
  assert.deepEqual(plain(texts(w.root, '.as-steps a')), ['1Details', '2Questions', '3Print']);
  assert.equal(w.root.querySelector('.as-builder').getAttribute('data-step'), 'details');
  assert.ok(w.root.querySelector('select[data-f="kind"]').disabled);
  assert.ok(w.root.textContent.includes('A session quiz keeps the session\'s questions and uses their other versions'));
});

test('ticking a week includes every session of it, a mastery one too, each weighed by its teaching time', async () => {
  const w = await placeWorld();
  const a = w.Assess.create('fx', {});
  w.open(a.id, 'coverage');
  assert.ok(w.root.textContent.includes('No session chosen yet.'));
  assert.ok(!w.root.textContent.includes('No new content'), 'a mastery session is not said to teach nothing');
  const row = (unit) => w.Assess.get(a.id).coverage.find((r) => r.unit === unit);
  assert.deepEqual(plain([row(W1S1).weight, row(W1S2).weight]), [60, 90], 'every session starts from its teaching time');
  w.fire(w.root.querySelector('[data-cov-week="1:1"]'), 'change', true);
  assert.deepEqual(plain([row(W1S1).included, row(W1S2).included]), [true, true]);
  assert.ok(w.root.querySelector('[data-cov-week="1:1"]').checked);
  w.fire(w.root.querySelector(`[data-cov="${W1S2}"]`), 'change', false);
  assert.equal(row(W1S2).included, false, 'she can untick the mastery session');
  assert.ok(w.root.textContent.includes('1 session chosen; 30 items to share among them.'));
  w.fire(w.root.querySelector('[data-cov-week="1:1"]'), 'change', false);
  assert.deepEqual(plain([row(W1S1).included, row(W1S2).included]), [false, false]);
});

test('changing a cell sets the balance by hand; changing the items then keeps the cells and the TOS says so', async () => {
  const w = await placeWorld();
  const a = w.Assess.create('fx', { units: [W1S1] });
  w.open(a.id, 'tos');
  const cell = w.root.querySelector(`[data-cell="${W1S1}|remember"]`);
  w.fire(cell, 'change', '120');
  let kept = w.Assess.get(a.id);
  assert.equal(kept.balance, 'hand');
  assert.equal(kept.cells[W1S1].remember, 99, 'clamped');
  assert.ok(w.root.querySelector('[data-act="replan"]').disabled);
  const before = plain(kept.cells);
  w.open(a.id, 'details');
  w.fire(w.root.querySelector('[data-f="items"]'), 'change', '12');
  kept = w.Assess.get(a.id);
  assert.deepEqual(plain(kept.cells), before);
  w.open(a.id, 'tos');
  const stop = texts(w.root, '.as-checks .is-stop')[0];
  assert.ok(stop.includes('The cells add up to'), stop);
  assert.ok(stop.includes('the test has 12'), stop);
  assert.ok(w.root.textContent.includes('You are setting the cells by hand'));
});

test('with one set a question card names its versions without the list per set', async () => {
  const w = await placeWorld();
  const a = w.Assess.create('fx', { units: [W1S1] });
  const cardText = () => texts(w.root, '.as-versions');
  a.sets = 2;
  w.Assess.put(a);
  w.open(a.id, 'questions');
  assert.ok(cardText().some((t) => /^\d versions: set A this one, set B another$/.test(t)), cardText().join(' | '));
  a.sets = 1;
  w.Assess.put(a);
  w.open(a.id, 'questions');
  assert.ok(cardText().every((t) => /^(One version|\d versions)$/.test(t)), cardText().join(' | '));
});

test('a version is kept only once a paper went out: not on Cancel, nor for a TOS alone; then it prints again unchanged', async () => {
  const w = await placeWorld();
  const a = w.Assess.create('fx', { units: [W1S1] });
  a.items = 5;
  w.Assess.plan(a);
  w.Assess.sync(a);
  w.Assess.put(a);
  w.open(a.id, 'print');
  const boxes = () => [...w.root.querySelectorAll('input[data-doc]')];
  assert.deepEqual(plain(boxes().map((b) => b.disabled)), [false, true, true, true, true, true, true], 'papers, keys and answer sheets wait for the review');
  w.root.querySelector('[data-act="print"]').click();
  assert.equal(w.lastPrinted().docs.map((d) => d.kind).join(), 'tos');
  w.lastPrinted().onSent(w.lastPrinted().docs);
  assert.equal(w.Assess.get(a.id).versions.length, 0);

  const ready = w.Assess.get(a.id);
  ready.places.forEach((p) => { p.reviewed = true; });
  w.Assess.put(ready);
  w.open(a.id, 'print');
  w.fire(boxes()[0], 'change', false);
  for (const b of boxes().slice(1)) w.fire(b, 'change', true);
  w.root.querySelector('[data-act="print"]').click();
  const asked = w.lastPrinted();
  assert.deepEqual(plain(asked.docs.map((d) => d.label)), ['Test paper, Set A', 'Test paper, Set B', 'Answer key, Set A', 'Answer key, Set B',
    'Answer sheet, Set A', 'Answer sheet, Set B']);
  // The panel was cancelled: it never reports, and nothing is kept or marked as used.
  assert.equal(w.Assess.get(a.id).versions.length, 0, 'Cancel keeps no version');
  assert.ok(!w.root.textContent.includes('Version 1, printed'));
  assert.deepEqual(plain(Object.keys(w.Assess.data().used)), [], 'no question is marked as used');
  // Only the first set's paper went out before the printer failed: that is a print.
  asked.onSent(asked.docs.slice(0, 1));
  assert.equal(w.Assess.get(a.id).versions.length, 1);
  assert.ok(Object.keys(w.Assess.data().used).length > 0, 'the printed questions are remembered');
  assert.ok(w.root.textContent.includes('Version 1, printed'));
  w.root.querySelector('[data-act="print"]').click();
  w.lastPrinted().onSent(w.lastPrinted().docs);
  assert.equal(w.Assess.get(a.id).versions.length, 1, 'nothing changed: version 1 again');
  for (const b of boxes()) w.fire(b, 'change', false);
  w.root.querySelector('[data-act="print"]').click();
  assert.equal(w.root.querySelector('.as-msg').textContent, 'Check the documents to print first.');
});

test('a kind whose label is still the name renames it; a typed name is kept', async () => {
  const w = await placeWorld();
  const a = w.Assess.create('fx', { units: [W1S1] });
  w.open(a.id, 'details');
  w.fire(w.root.querySelector('[data-f="kind"]'), 'change', 'performance');
  assert.equal(w.Assess.get(a.id).name, 'Performance Assessment');
  w.fire(w.root.querySelector('[data-f="name"]'), 'input', '  Unit test 1 ');
  assert.equal(w.Assess.get(a.id).name, 'Unit test 1');
  assert.equal(w.root.querySelector('[data-title]').textContent, 'Unit test 1');
  w.fire(w.root.querySelector('[data-f="kind"]'), 'change', 'custom');
  assert.equal(w.Assess.get(a.id).name, 'Unit test 1');
});

test('the own question dialog lists every problem at once and saves into the place', async () => {
  const w = await placeWorld();
  const a = w.Assess.create('fx', { units: [W2S1] });
  w.open(a.id, 'questions');
  const place = w.Assess.get(a.id).places[0];
  w.root.querySelector(`[data-act="write-own"][data-place="${place.id}"]`).click();
  const dialog = w.window.document.querySelector('.oq-dialog');
  assert.equal(dialog.querySelector('h2').textContent, 'Your own question for this place');
  assert.ok(dialog.querySelector('[data-oq-f="level"]').disabled);
  dialog.querySelector('[data-oq="add"]').click();
  const again = w.window.document.querySelector('.oq-dialog');
  again.querySelector('[data-oq-f="stem"]').value = 'Which is <right>?';
  ['a', 'a', 'b', 'c'].forEach((t, i) => { again.querySelector(`[data-oq-f="choice"][data-i="${i}"]`).value = t; });
  again.querySelector('form').dispatchEvent(new w.window.Event('submit', { bubbles: true, cancelable: true }));
  assert.deepEqual(plain(texts(again, '.oq-problems li')), [
    'Version 1: write the question.', 'Version 1: write all four choices.', 'Version 2: the four choices must differ.',
  ]);
  again.querySelector('[data-oq="tab"][data-i="0"]').click();
  const third = w.window.document.querySelector('.oq-dialog');
  third.querySelector('[data-oq="remove"]').click();
  const last = w.window.document.querySelector('.oq-dialog');
  last.querySelector(`[data-oq-f="choice"][data-i="1"]`).value = 'd';
  last.querySelector('form').dispatchEvent(new w.window.Event('submit', { bubbles: true, cancelable: true }));
  assert.equal(w.window.document.querySelector('.oq-dialog'), null, 'saved and closed');
  const kept = w.Assess.get(a.id).places.find((p) => p.id === place.id);
  assert.match(kept.idea, /^own:q/);
  assert.equal(w.Assess.ownOf(kept.idea).versions[0].stem, 'Which is <right>?');
  assert.ok(w.root.innerHTML.includes('Which is &lt;right&gt;?'), 'shown escaped on its card');
});

test('Details offers tasks for a written test only, and ticking it lets a task into the test', async () => {
  const w = await placeWorld();
  const a = w.Assess.create('fx', { units: [W1S1] });
  a.items = 8;
  w.Assess.plan(a);
  w.Assess.sync(a);
  w.Assess.put(a);
  const hasTask = () => w.Assess.get(a.id).places.some((p) => p.idea === 'fx:t1');
  w.open(a.id, 'details');
  const box = () => w.root.querySelector('input[data-f="tasks"]');
  assert.equal(box().checked, false);
  assert.equal(hasTask(), false, 'a written test starts without its task');
  w.fire(box(), 'change', true);
  assert.equal(w.Assess.get(a.id).tasks, true);
  assert.equal(hasTask(), true);
  w.fire(w.root.querySelector('select[data-f="kind"]'), 'change', 'performance');
  assert.equal(box(), null, 'a performance test is tasks already');
});

test('writing her own task for a place of a written test adds tasks to it, and the task stays placed', async () => {
  const w = await placeWorld();
  const a = w.Assess.create('fx', { units: [W2S1] });
  w.open(a.id, 'questions');
  const place = w.Assess.get(a.id).places[0];
  w.root.querySelector(`[data-act="write-own"][data-place="${place.id}"]`).click();
  const doc = w.window.document;
  w.fire(doc.querySelector('.oq-dialog [data-oq-f="type"]'), 'change', 'task');
  const form = doc.querySelector('.oq-dialog');
  form.querySelector('[data-oq-f="stem"]').value = 'Set a cover for two.';
  form.querySelector('[data-oq-f="crit"][data-i="0"]').value = 'Placement';
  form.querySelector('[data-oq-f="cpts"][data-i="0"]').value = '4';
  form.querySelector('form').dispatchEvent(new w.window.Event('submit', { bubbles: true, cancelable: true }));
  assert.equal(doc.querySelector('.oq-dialog'), null, 'saved and closed');
  const kept = w.Assess.get(a.id);
  assert.equal(kept.tasks, true);
  assert.equal(w.Assess.ownOf(kept.places.find((p) => p.id === place.id).idea).type, 'task');
});

test('the Questions step lists each session\'s questions in the order the paper numbers them', async () => {
  const w = await placeWorld();
  const a = w.Assess.create('fx', { units: [W1S1, W2S1] });
  a.items = 10;
  w.Assess.plan(a);
  w.Assess.sync(a);
  w.Assess.put(a);
  w.open(a.id, 'questions');
  const rows = [...w.root.querySelectorAll('.as-qrow')].map((row) => [...row.querySelectorAll('.as-qn')].map((n) => Number(n.textContent)));
  assert.ok(rows.length >= 2);
  // A short answer is numbered after every multiple choice: it must not sit between them.
  assert.ok(rows.flat().length > 0 && a.places.some((p) => w.Assess.idea('fx', p.idea || '') && w.Assess.idea('fx', p.idea).type === 'short'),
    'the fixture places a short answer');
  // Places still without a question (numbered \u2013) come last.
  for (const numbers of rows) {
    const given = numbers.filter((n) => Number.isFinite(n));
    assert.deepEqual(numbers.slice(0, given.length), given.slice().sort((x, y) => x - y), JSON.stringify(rows));
  }
});
