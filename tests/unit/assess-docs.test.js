'use strict';
// The printed TOS, papers and keys: what each carries, in which order, escaped.
const test = require('node:test');
const assert = require('node:assert/strict');
const { assessWorld, plain } = require('./helpers/assess-world');
const { appFile } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');

const DOC_NAMES = declaredNames(appFile('js/assess-docs.js'));
const W1S1 = 'fx-t1w1s1';
const W2S1 = 'fx-t1w2s1';

async function docsWorld(options = {}) {
  return await assessWorld(Object.assign({}, options, { more: { 'js/assess-docs.js': DOC_NAMES } }));
}

/** An assessment of W1 S1 with every place reviewed; `change` edits it before it is kept. */
function made(Assess, change = () => {}) {
  const a = Assess.create('fx', { units: [W1S1] });
  a.items = 8;
  // With its task: the fixture's only question at Create.
  a.tasks = true;
  Assess.plan(a);
  Assess.sync(a);
  a.places.forEach((p) => { p.reviewed = true; });
  change(a);
  Assess.sync(a);
  return Assess.put(a);
}

/** A document's markup parsed, to read its text and elements. */
function parse(window, html) {
  const box = window.document.createElement('div');
  box.innerHTML = html;
  return box;
}

test('item numbers print as runs', async () => {
  const { g } = await docsWorld();
  const ranges = g('assessRanges');
  for (const [numbers, want] of [[[1, 2, 3, 5, 7, 8], '1\u20133, 5, 7\u20138'], [[4], '4'], [[], ''], [[3, 1, 2], '1\u20133']]) {
    assert.equal(ranges(numbers), want);
  }
});

test('the documents come in order: the TOS, every paper with its task sheet, then every key; a quiz has no TOS', async () => {
  const { Assess, g } = await docsWorld();
  const a = made(Assess, (x) => { x.sets = 2; x.name = 'Unit test'; });
  const docs = g('AssessDocs').list(a, Assess.printable(a));
  assert.deepEqual(plain(docs.map((d) => [d.id, d.title, d.label, d.kind, d.landscape, d.plan])), [
    [a.id + '-tos', 'Unit test: Table of Specifications', 'Table of Specifications', 'tos', true, true],
    [a.id + '-paper-A', 'Unit test: Set A', 'Test paper, Set A', 'paper', false, false],
    [a.id + '-tasks-A', 'Unit test: Set A task sheet', 'Task sheet, Set A', 'tasks', false, false],
    [a.id + '-paper-B', 'Unit test: Set B', 'Test paper, Set B', 'paper', false, false],
    [a.id + '-tasks-B', 'Unit test: Set B task sheet', 'Task sheet, Set B', 'tasks', false, false],
    [a.id + '-key-A', 'Unit test: Set A answer key', 'Answer key, Set A', 'key', false, false],
    [a.id + '-key-B', 'Unit test: Set B answer key', 'Answer key, Set B', 'key', false, false],
  ]);
  const quiz = Assess.create('fx', { kind: 'quiz', quiz: W2S1 });
  const kinds = g('AssessDocs').list(quiz, Assess.printable(quiz)).map((d) => d.kind);
  assert.deepEqual(plain(kinds), ['paper', 'paper', 'key', 'key']);
});

test('the TOS note speaks of the other sets only when there are some', async () => {
  const { Assess, g, window } = await docsWorld();
  const ctx = g('lessonContext')('fx');
  for (const [sets, want] of [[1, null], [3, 'Sets B and C have the same plan, with the questions in another order or in other versions, and their own keys. ']]) {
    const a = made(Assess, (x) => { x.sets = sets; });
    const v = Assess.printable(a);
    const text = parse(window, g('AssessDocs').list(a, v)[0].render(ctx)).querySelector('.ho-note').textContent;
    assert.ok(text.startsWith('Weight: each topic\'s share of the test'), text);
    if (want) assert.ok(text.includes(want), text);
    else assert.ok(!text.includes('Sets '), text);
    assert.ok(text.endsWith('Version 1.'), text);
  }
});

test('the TOS groups its rows under their competency and adds them up', async () => {
  const { Assess, g, window } = await docsWorld();
  const a = made(Assess);
  const v = Assess.printable(a);
  const box = parse(window, g('AssessDocs').list(a, v)[0].render(g('lessonContext')('fx')));
  assert.ok(box.querySelector('.ho-letterhead'), 'on the letterhead');
  const band = box.querySelector('.as-band td');
  assert.equal(band.textContent, 'Learning competency: Prepare the dining room');
  assert.equal(band.getAttribute('colspan'), '11');
  const total = [...box.querySelectorAll('.as-total td')].map((td) => td.textContent);
  assert.deepEqual(total.slice(0, 4), ['Total', '60', '100%', '8']);
  assert.equal(total[10], v.tos.points + ' points');
  // Item 8 is the fixture's task: the placement names it, and the note says where it is done.
  const placement = [...box.querySelectorAll('tbody tr')][1].lastElementChild.textContent;
  assert.equal(placement, '1\u20137; task 8');
  assert.match(box.querySelector('.ho-note').textContent, /A task is done apart from the written test, on its own task sheet/);
});

test('a paper heads its parts only when it has more than one, and a one-criterion task has no "Scored on"', async () => {
  const { Assess, g, window } = await docsWorld();
  const ctx = g('lessonContext')('fx');
  const mcOnly = made(Assess, (x) => { x.places = x.places.filter((p) => Assess.idea('fx', p.idea).type === 'mc'); x.kind = 'quiz'; });
  const onlyText = parse(window, g('AssessDocs').paper(mcOnly, Assess.printable(mcOnly), Assess.printable(mcOnly).sets[0], ctx)).textContent;
  assert.ok(!onlyText.includes('Part I.'), 'no part heading');
  assert.ok(onlyText.includes('Multiple choice Choose the best answer. Write the letter on the line before the number. One point each.'));

  const mixed = made(Assess);
  const v = Assess.printable(mixed);
  const heads = [...parse(window, g('AssessDocs').paper(mixed, v, v.sets[0], ctx)).querySelectorAll('h2.as-part')].map((h) => h.textContent);
  assert.deepEqual(plain(heads.map((h) => h.split(' ').slice(0, 2).join(' '))), ['Part I.', 'Part II.', 'Part III.']);

  const item = (rubric) => g('AssessDocs').paperItem({ n: 4, type: 'task', stem: 'Do it', points: 5, lines: 2, rubric });
  assert.ok(!item([['Order', 5, 'x']]).includes('Scored on'));
  const two = parse(window, item([['Order', 3, 'x'], ['Times & care', 2, 'y']]));
  assert.equal(two.querySelector('.as-scored').textContent, 'Scored on: Order (3); Times & care (2).');
  assert.equal(two.querySelectorAll('.ho-lines > p').length, 2);
  assert.ok(two.textContent.includes('(5 points)'));
});

test('with the checker and approver left empty, three cells print blank lines to sign on', async () => {
  const { g, window } = await docsWorld();
  const sign = g('assessSignatures');
  const three = parse(window, sign({ teacher: 'Ana Cruz', position: 'Teacher I' }, { same: false, checker: '', checkerPosition: '', approver: '', approverPosition: '' }));
  const rows = [...three.querySelectorAll('tr')];
  assert.deepEqual(plain([...rows[0].children].map((td) => td.textContent)), ['Prepared by:', 'Checked by:', 'Approved by:']);
  assert.deepEqual(plain([...three.querySelectorAll('.as-sign-name')].map((d) => d.innerHTML)), ['Ana Cruz', '&nbsp;', '&nbsp;']);
  const two = parse(window, sign({ teacher: '<b>T</b>' }, { same: true, checker: 'Ben', checkerPosition: 'HT III' }));
  assert.deepEqual(plain([...two.querySelector('tr').children].map((td) => td.textContent)), ['Prepared by:', 'Checked and Approved by:']);
  assert.equal(two.querySelector('.as-sign-name').innerHTML, '&lt;b&gt;T&lt;/b&gt;');
});

test('each set\'s key matches its own paper\'s order of questions and choices', async () => {
  const { Assess, g, window } = await docsWorld();
  const a = made(Assess, (x) => { x.sets = 3; });
  const v = Assess.printable(a);
  const docs = g('AssessDocs');
  const ctx = g('lessonContext')('fx');
  for (const set of v.sets) {
    const paper = parse(window, docs.paper(a, v, set, ctx));
    const key = parse(window, docs.key(a, v, set, ctx, Assess.signoff(a)));
    const answers = key.querySelector('.as-answers').textContent.split(', ').map((t) => t.split('-'));
    for (const [n, letter] of answers) {
      const li = paper.querySelector('li[value="' + n + '"]');
      const item = set.parts.flatMap((p) => p.items).find((i) => String(i.n) === n);
      const version = Assess.idea('fx', item.idea).versions.find((x) => x.id === item.version);
      const printed = li.querySelectorAll('.as-choices > span')['ABCD'.indexOf(letter)].textContent;
      const right = version.choices['ABCD'.indexOf(version.key)];
      assert.equal(printed, letter + '. ' + right, `set ${set.label}, item ${n}`);
    }
  }
});

test('the teacher\'s own texts and names print escaped, once', async () => {
  const own = { id: 'q1', subject: 'fx', row: W1S1, level: 'remember', type: 'mc', versions: [
    { stem: 'Is <script>alert(1)</script> safe?', choices: ['<img src=x onerror=alert(1)>', 'b', 'c', 'd'], key: 'A', why: '<i>no</i>' }] };
  const { Assess, g, window } = await docsWorld({ kept: { 'lumevo.assessments': { own: [own] } } });
  const a = made(Assess, (x) => { x.name = 'Quiz <b>1</b>'; x.section = '<u>Rizal</u>'; });
  assert.ok(a.places.some((p) => p.idea === 'own:q1'), 'the own question is placed first');
  const v = Assess.printable(a);
  const ctx = g('lessonContext')('fx');
  const html = g('AssessDocs').list(a, v).map((d) => d.render(ctx)).join('');
  const box = parse(window, html);
  assert.equal(box.querySelectorAll('script, img[onerror], u, h1 b').length, 0);
  assert.ok(box.textContent.includes('Is <script>alert(1)</script> safe?'));
  assert.ok(box.textContent.includes('Quiz <b>1</b>'));
  assert.equal(box.querySelector('.as-key td i'), null);
  assert.ok(box.querySelector('.as-key').textContent.includes('<i>no</i>'), 'escaped once, when it became an idea, not twice');
});

test('a task prints on its own task sheet with its rubric, and the written paper keeps only the written items and their points', async () => {
  const { Assess, g, window } = await docsWorld();
  const ctx = g('lessonContext')('fx');
  const a = made(Assess);
  const v = Assess.printable(a);
  const docs = g('AssessDocs').list(a, v);
  const doc = (kind) => parse(window, docs.find((d) => d.kind === kind).render(ctx));
  const items = v.sets[0].parts.flatMap((p) => p.items);
  const task = items.find((i) => i.type === 'task');
  const written = items.filter((i) => i.type !== 'task');

  const paper = doc('paper');
  assert.ok(!paper.textContent.includes('Plan it'), 'the task is not on the written paper');
  assert.deepEqual(plain([...paper.querySelectorAll('h2.as-part')].map((h) => h.textContent.split('.')[0])), ['Part I', 'Part II']);
  const writtenPoints = written.reduce((s, i) => s + i.points, 0);
  assert.match(paper.querySelector('.as-fields').textContent, new RegExp('Score: / ' + writtenPoints + '$'));

  const sheet = doc('tasks');
  assert.ok(sheet.querySelector('.ho-letterhead'), 'on the letterhead');
  assert.equal(sheet.querySelector('.ho-kind').textContent, 'Performance task');
  assert.match(sheet.querySelector('li').textContent, new RegExp('^Task ' + task.n + '\\. Plan it \\(5 points\\)'));
  assert.deepEqual(plain([...sheet.querySelectorAll('.as-task-rubric tbody tr')].map((tr) => [...tr.cells].map((c) => c.textContent))),
    [['Order', '3', 'Right order'], ['Times', '2', 'Real times']]);
  assert.match(sheet.querySelector('.as-fields').textContent, /Score: \/ 5$/);
  assert.ok(!sheet.textContent.includes('answer it on this paper'));

  // A test of written items only has no task sheet; a performance test has only task sheets.
  const plainTest = made(Assess, (x) => { x.tasks = false; });
  const kinds = (x, version) => [...new Set(g('AssessDocs').list(x, version).map((d) => d.kind))].join();
  assert.equal(kinds(plainTest, Assess.printable(plainTest)), 'tos,paper,key');
  const tasksOnly = { ...v, sets: v.sets.map((set) => ({ ...set, parts: set.parts.filter((p) => p.type === 'task') })) };
  assert.equal(kinds({ ...a, kind: 'performance' }, tasksOnly), 'tos,tasks,key');
});
