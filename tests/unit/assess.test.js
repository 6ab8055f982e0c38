'use strict';
// The assessment model: the seeded generator, the TOS, placing questions, the
// sets, freezing, and stored data that is damaged or cannot be written.
const test = require('node:test');
const assert = require('node:assert/strict');
const { assessWorld, plain } = require('./helpers/assess-world');

const W1S1 = 'fx-t1w1s1';
const W1S2 = 'fx-t1w1s2';
const W2S1 = 'fx-t1w2s1';

test('the hash, the generator and the shuffle give the published values', async () => {
  const { g } = await assessWorld();
  assert.equal(g('assessHash')('abc'), 440920331);
  assert.equal(g('assessHash')('abc'), 0x1A47E90B);
  const random = g('assessRandom')('abc');
  assert.deepEqual([random(), random(), random()], [0.5166419988963753, 0.6596221292857081, 0.0018796597141772509]);
  assert.deepEqual(plain(g('assessShuffle')([0, 1, 2, 3], 'abc')), [3, 0, 1, 2]);
  // Code points, not UTF-16 units: an astral character is hashed once.
  const h = g('assessHash');
  assert.notEqual(h('\u{1F600}'), h('\uD83D') ^ h('\uDE00'));
  assert.equal(h('\u{1F600}'), Math.imul(2166136261 ^ 0x1F600, 16777619) >>> 0);
});

test('shares add up to the total by largest remainders, ties to the earlier position', async () => {
  const { g } = await assessWorld();
  const allocate = g('assessAllocate');
  const cases = [
    [30, [90, 90, 90], [10, 10, 10]],
    [10, [1, 1, 1], [4, 3, 3]],
    [7, [60, 30, 10], [4, 2, 1]],
    [0, [1, 2], [0, 0]],
    [5, [0, 0, 0], [0, 0, 0]],
    [5, [-3, 1], [0, 5]],
    [30, [60, 60, 60, 60, 60, 60, 60], [5, 5, 4, 4, 4, 4, 4]],
  ];
  for (const [total, weights, want] of cases) {
    assert.deepEqual(plain(allocate(total, weights)), want, `${total} over ${weights}`);
  }
});

test('the naming helpers read as the documents print them', async () => {
  const { g } = await assessWorld();
  const cases = [
    ['assessDate', ['2026-10-11'], 'October 11, 2026'],
    ['assessDate', ['2026-02-30'], ''],
    ['assessDate', [''], ''],
    ['assessDate', ['not a date'], ''],
    ['assessClass', ['Grade 11', 'Grade 11 - Rizal'], 'Grade 11 - Rizal'],
    ['assessClass', ['Grade 11', 'grade 11 HE'], 'grade 11 HE'],
    ['assessClass', ['Grade 11', 'HE-A'], 'Grade 11 HE-A'],
    ['assessClass', ['', 'HE-A'], 'HE-A'],
    ['assessKindName', ['exam'], 'Term Examination'],
    ['assessKindName', ['nonsense'], 'Summative Assessment'],
    ['assessComponentName', ['qa'], 'Term Assessment'],
    ['assessComponentName', ['zz'], 'Not recorded yet'],
    ['assessLevelName', ['analyze'], 'Analyze'],
    ['assessLevelName', ['odd'], 'odd'],
  ];
  for (const [fn, args, want] of cases) assert.equal(g(fn)(...args), want, `${fn}(${args})`);
});

test('a session is read from the lesson model with its minutes, mastery, competency and label', async () => {
  const { Assess } = await assessWorld();
  assert.deepEqual(plain(Assess.session('fx', W1S1)), {
    unit: W1S1, term: 1, week: 1, n: 1, title: 'Mise en place', focus: 'Ready before service', minutes: 60,
    mastery: false, competency: 'Prepare the dining room', label: 'Term 1, Week 1, Session 1',
  });
  const w2 = Assess.session('fx', W2S1);
  assert.equal(w2.minutes, 90);
  assert.equal(w2.competency, 'Guests', 'the week title stands in for an empty competency');
  assert.equal(Assess.session('fx', W1S2).mastery, true);
  assert.equal(Assess.session('fx', 'fx-t1w9s1'), null);
  assert.equal(Assess.session('nope', W1S1), null);
});

/** A summative assessment over the given rows, not kept. */
function draft(Assess, { items = 10, units = [W1S1, W2S1], balance = '60-30-10', kind = 'summative', tasks = false } = {}) {
  const a = Assess.readAssessment({ id: 'a-test', subject: 'fx', kind, items, balance, seed: 'seed-1', tasks });
  a.coverage = [W1S1, W1S2, W2S1].map((unit) => ({ unit, weight: 60, included: units.includes(unit) }));
  return a;
}

test('planning splits the items by weight, then by the balance, then over the levels with questions left', async () => {
  // 13 remember/understand ideas on one row: 5 remember, 8 understand.
  const many = [];
  for (let i = 0; i < 5; i++) many.push(`{ idea: 'pr${i}', type: 'mc', level: 'remember', versions: [{ stem: 's', choices: ['a','b','c','d'], key: 'A' }] }`);
  for (let i = 0; i < 8; i++) many.push(`{ idea: 'pu${i}', type: 'mc', level: 'understand', versions: [{ stem: 's', choices: ['a','b','c','d'], key: 'A' }] }`);
  const lessons = `
    registerSubject({ id: 'pl', name: 'Plan', short: 'PL', grade: 'Grade 11', terms: [{ term: 1, weeks: [
      { week: 1, title: 'W', sessions: [{ n: 1, title: 'S', unit: 'pl-t1w1s1' }, { n: 2, title: 'Empty', unit: 'pl-t1w1s2' }] }] }], docs: () => [] });
    registerItems({ subject: 'pl', unit: 'pl-t1w1s1', items: [${many.join(',')}] });`;
  const { Assess } = await assessWorld({ lessons });
  const a = Assess.readAssessment({ id: 'a1', subject: 'pl', items: 30, seed: 'x' });
  a.coverage = [{ unit: 'pl-t1w1s1', weight: 90, included: true }];
  Assess.plan(a);
  const c = a.cells['pl-t1w1s1'];
  assert.equal(c.remember + c.understand, 18, 'Easy takes 60% of 30');
  assert.equal(c.apply + c.analyze, 9);
  assert.equal(c.evaluate + c.create, 3);
  // understand while it has more left, then alternating from a tie (remember first);
  // once both have none left the rest go to remember.
  assert.deepEqual([c.remember, c.understand], [10, 8]);
  // No questions at either level: every item goes to the first.
  assert.deepEqual([c.apply, c.analyze, c.evaluate, c.create], [9, 0, 3, 0]);

  // A row taken out loses its cells; the balance by key, unknown ones as 60-30-10.
  const b = Assess.readAssessment({ id: 'a2', subject: 'pl', items: 10, balance: 'odd', seed: 'x' });
  b.coverage = [{ unit: 'pl-t1w1s1', weight: 1, included: true }];
  b.cells = { gone: { remember: 4 } };
  Assess.plan(b);
  assert.deepEqual(Object.keys(b.cells), ['pl-t1w1s1']);
  assert.equal(Assess.cellsTotal(b), 10);
  assert.equal(b.cells['pl-t1w1s1'].apply, 3);
});

test('the test\'s items are split by level over the whole test first, so the balance asked is the balance printed', async () => {
  const { Assess } = await assessWorld();
  const cases = [
    // items, sessions of equal weight, the balance, the Easy/Average/Difficult totals
    [20, 4, '60-30-10', [12, 6, 2]],
    [30, 6, '60-30-10', [18, 9, 3]],
    [15, 3, '60-30-10', [9, 5, 1]],
    [20, 4, '50-30-20', [10, 6, 4]],
    [7, 2, '70-20-10', [5, 1, 1]],
  ];
  for (const [items, n, balance, want] of cases) {
    const a = Assess.readAssessment({ id: 'a-split', subject: 'fx', items, balance, seed: 'x' });
    a.coverage = Array.from({ length: n }, (_, i) => ({ unit: 'fx-t9w' + (i + 1) + 's1', weight: 90, included: true }));
    Assess.plan(a);
    const groups = [['remember', 'understand'], ['apply', 'analyze'], ['evaluate', 'create']]
      .map((levels) => levels.reduce((t, l) => t + Assess.levelTotal(a, l), 0));
    assert.deepEqual(groups, want, `${items} items over ${n} sessions at ${balance}`);
    const rows = a.coverage.map((r) => Assess.rowTotal(a, r.unit));
    assert.ok(Math.max(...rows) - Math.min(...rows) <= 1, `${items} over ${n}: each session keeps its weight's share (${rows})`);
    assert.equal(Assess.cellsTotal(a), items);
  }
  assert.deepEqual(plain(Assess.shares(Object.assign(Assess.readAssessment({ id: 'a-s', subject: 'fx', seed: 'x' }), {
    coverage: [{ unit: W1S1, weight: 1, included: true }], cells: { [W1S1]: { remember: 4, apply: 2, evaluate: 1 } } }))), [57, 29, 14]);
});

test('the plan she starts from asks no session for questions it lacks while another has them, and keeps the balance', async () => {
  const mc = (unit, level, n) => Array.from({ length: n }, (_, i) =>
    `{ idea: '${unit}-${level}${i}', type: 'mc', level: '${level}', versions: [{ stem: 's', choices: ['a','b','c','d'], key: 'A' }] }`);
  const lessons = `
    registerSubject({ id: 'pl', name: 'Plan', short: 'PL', grade: 'Grade 11', terms: [{ term: 1, weeks: [
      { week: 1, title: 'W', sessions: [{ n: 1, title: 'Few', unit: 'pl-t1w1s1' }, { n: 2, title: 'Many', unit: 'pl-t1w1s2' }] }] }], docs: () => [] });
    registerItems({ subject: 'pl', unit: 'pl-t1w1s1', items: [${[...mc('a', 'remember', 2), ...mc('a', 'apply', 1)].join(',')}] });
    registerItems({ subject: 'pl', unit: 'pl-t1w1s2', items: [${[...mc('b', 'remember', 4), ...mc('b', 'understand', 2),
      ...mc('b', 'apply', 3), ...mc('b', 'evaluate', 2)].join(',')}] });`;
  const { Assess } = await assessWorld({ lessons });
  const a = Assess.readAssessment({ id: 'a-fit', subject: 'pl', items: 10, seed: 'x' });
  a.coverage = ['pl-t1w1s1', 'pl-t1w1s2'].map((unit) => ({ unit, weight: 90, included: true }));
  Assess.plan(a);
  assert.deepEqual(plain(Assess.tosChecks(a)), [], 'no cell asks for more than its session holds');
  const groups = [['remember', 'understand'], ['apply', 'analyze'], ['evaluate', 'create']]
    .map((levels) => levels.reduce((t, l) => t + Assess.levelTotal(a, l), 0));
  assert.deepEqual(groups, [6, 3, 1]);
  assert.equal(a.balance, '60-30-10', 'the balance asked still holds, so it is not turned to By hand');
});

test('fitting moves a shortfall to the nearest level with spare questions, the lower one at a tie', async () => {
  const { Assess } = await assessWorld();
  const a = draft(Assess, { units: [W1S1], tasks: true });
  // W1 S1 has remember 3, understand 2, apply 2, analyze 1, create 1 (a task).
  a.cells = { [W1S1]: { remember: 0, understand: 5, apply: 1, analyze: 0, evaluate: 2, create: 0 } };
  Assess.fit(a);
  assert.deepEqual(plain(a.cells[W1S1]), { remember: 3, understand: 2, apply: 1, analyze: 1, evaluate: 0, create: 1 });
  // Nothing spare anywhere: the shortfall stays.
  const b = draft(Assess, { units: [W2S1] });
  b.cells = { [W2S1]: { remember: 2, understand: 1, apply: 4, analyze: 0, evaluate: 0, create: 0 } };
  Assess.fit(b);
  assert.equal(b.cells[W2S1].apply, 4);
  assert.equal(Assess.shortfall(b), 3);

  // With another session chosen, what a session cannot hold goes to the nearest session with questions.
  const c = draft(Assess, { units: [W1S1, W2S1] });
  c.cells = { [W1S1]: {}, [W2S1]: { remember: 2, understand: 1, apply: 4 } };
  Assess.fit(c);
  assert.deepEqual(plain(c.cells[W2S1]), { remember: 2, understand: 1, apply: 1 });
  assert.deepEqual(plain(c.cells[W1S1]), { apply: 2, understand: 1 }, 'the same level first, then the nearest, the lower at a tie');
  const avail = Assess.available(c);
  for (const unit of [W1S1, W2S1]) {
    for (const level of ['remember', 'understand', 'apply', 'analyze', 'evaluate', 'create']) {
      assert.ok(Assess.cell(c, unit, level) <= avail(unit, level), `after Fit, ${unit} ${level} asks for no more than there is`);
    }
  }
  assert.equal(Assess.shortfall(c), 0);
  assert.equal(c.balance, 'hand', 'the Balance box says what the table holds, not the balance it no longer keeps');

  // More than all the chosen sessions hold: she is told how many are missing.
  const d = draft(Assess, { units: [W1S1, W2S1], items: 20 });
  d.cells = { [W1S1]: {}, [W2S1]: { remember: 20 } };
  Assess.fit(d);
  assert.equal(Assess.cellsTotal(d), 20);
  assert.equal(Assess.shortfall(d), 8);
  assert.equal(plain(Assess.tosChecks(d))[0][1],
    'The test asks for 20 items, and the sessions chosen have 12 questions. Write 8 of your own, choose more sessions in Coverage, or lower the number of items in Details.');
});

test('the TOS checks name what stops printing and what only needs a look', async () => {
  const { Assess } = await assessWorld();
  const cases = [
    ['no row', (a) => { a.coverage.forEach((r) => { r.included = false; }); },
      [['stop', 'Choose the sessions taught, in Coverage.']]],
    ['a mismatch and a shortfall of one', (a) => { a.cells = { [W1S1]: { remember: 4 }, [W2S1]: { apply: 1 } }; }, [
      ['stop', 'The cells add up to 5 items; the test has 10. Change a cell, or the number of items in Details.'],
      ['note', 'Session 1 of Week 1, Remember: 4 items, and the questions here have 3. Write 1 of your own, or move it (Fit to the questions).'],
    ]],
    ['a row with no items and a cell of one', (a) => { a.items = 1; a.cells = { [W1S1]: { create: 0 }, [W2S1]: { create: 1 } }; }, [
      ['note', 'Session 1 of Week 1 has no items. Give it a cell, or leave it out in Coverage.'],
      ['note', 'Session 1 of Week 2, Create: 1 item, and the questions here have 0. Write 1 of your own, or move it (Fit to the questions).'],
    ]],
    ['a shortfall of several', (a) => { a.items = 3; a.cells = { [W1S1]: {}, [W2S1]: { analyze: 3 } }; }, [
      ['note', 'Session 1 of Week 1 has no items. Give it a cell, or leave it out in Coverage.'],
      ['note', 'Session 1 of Week 2, Analyze: 3 items, and the questions here have 0. Write 3 of your own, or move them (Fit to the questions).'],
    ]],
  ];
  for (const [name, change, want] of cases) {
    const a = draft(Assess);
    change(a);
    assert.deepEqual(plain(Assess.tosChecks(a)), want, name);
  }
  const quiz = draft(Assess, { kind: 'quiz' });
  assert.deepEqual(plain(Assess.tosChecks(quiz)), []);
});

test('a new summative assessment is planned and filled from the sessions chosen, mastery left out', async () => {
  const { Assess } = await assessWorld();
  const a = Assess.create('fx', { kind: 'summative', units: [W1S1, W1S2, W2S1] });
  assert.equal(a.name, 'Summative Assessment');
  assert.equal(a.seed, a.id);
  assert.equal(a.section, '', 'the section follows Settings until she types one');
  assert.deepEqual(plain(a.coverage), [
    { unit: W1S1, weight: 60, included: true }, { unit: W2S1, weight: 90, included: true },
  ], 'only sessions with questions are rows; the mastery one has none here');
  assert.equal(a.places.length, 30);
  assert.equal(Assess.cellsTotal(a), 30);
  const keys = a.places.map((p) => p.idea).filter((k) => k);
  assert.equal(new Set(keys).size, keys.length, 'no question is placed twice');
  for (const p of a.places) if (p.idea) assert.equal(Assess.idea('fx', p.idea).level, p.level);
  assert.deepEqual(plain(Assess.list().map((x) => x.id)), [a.id]);
  const exam = Assess.create('fx', { kind: 'exam', units: [W2S1] });
  assert.equal(exam.name, 'Term 1 Examination');
  assert.deepEqual(plain(Assess.list().map((x) => x.id)), [exam.id, a.id], 'newest first');
});

test('an assessment not printed yet follows Settings\' names and class; a printed version keeps what it printed with', async () => {
  const settings = { section: 'Grade 11 - Luna', checker: 'Jose P. Reyes', checkerPosition: 'Head Teacher II', approver: 'Lorna C. Garcia', approverPosition: 'Principal I' };
  const names = (s) => [s.checker, s.checkerPosition, s.approver, s.approverPosition, s.same];
  const cases = [
    ['nothing in Settings: blank lines, never the subject\'s sample names', {}, null, ['', '', '', '', false], ''],
    ['her names saved after the test was made', settings, null, ['Jose P. Reyes', 'Head Teacher II', 'Lorna C. Garcia', 'Principal I', false], 'Grade 11 - Luna'],
    ['a checker typed for this test, the rest from Settings', settings, { checker: 'Rosa M. Lim' },
      ['Rosa M. Lim', 'Head Teacher II', 'Lorna C. Garcia', 'Principal I', false], 'Grade 11 - Luna'],
    ['one person checks and approves', { checker: 'Lorna C. Garcia', checkerPosition: 'Principal I', approver: 'Lorna C. Garcia', approverPosition: 'Principal I' },
      null, ['Lorna C. Garcia', 'Principal I', 'Lorna C. Garcia', 'Principal I', true], ''],
  ];
  for (const [name, teacher, typed, want, section] of cases) {
    const { window, Assess } = await assessWorld();
    const a = Assess.create('fx', { kind: 'summative', units: [W1S1] });
    window.localStorage.setItem('lumevo.teacher', JSON.stringify(teacher));
    if (typed) a.signoff = typed;
    assert.deepEqual(names(Assess.signoff(a)), want, name);
    assert.equal(Assess.head(a).section, section, name + ': the class');
  }
  const { window, Assess } = await assessWorld({ kept: { 'lumevo.teacher': settings } });
  const a = Assess.create('fx', { kind: 'summative', units: [W1S1] });
  for (const p of a.places) p.reviewed = true;
  const first = Assess.freeze(a);
  assert.equal(first.signoff.approver, 'Lorna C. Garcia');
  window.localStorage.setItem('lumevo.teacher', JSON.stringify(Object.assign({}, settings, { approver: 'Nilo D. Cruz', section: 'Grade 11 - Rizal' })));
  const next = Assess.printable(a);
  assert.equal(next.n, 2, 'new names print as a new version');
  assert.deepEqual([next.head.section, Assess.signoff(a).approver], ['Grade 11 - Rizal', 'Nilo D. Cruz']);
  assert.deepEqual([a.versions[0].signoff.approver, a.versions[0].head.section], ['Lorna C. Garcia', 'Grade 11 - Luna'], 'the printed version keeps its own');
});

test('a test\'s date is the one given, else her next class after the sessions it covers, else blank', async () => {
  const schedule = { opening: '2026-06-08', classes: [{ subject: 'fx', days: [1, 3] }], calendar: [{ from: '2026-06-17', kind: 'regular' }] };
  // With her class on Mondays and Wednesdays: W1 S1 June 8, W1 S2 June 10, W2 S1 June 15; June 17 is a holiday.
  const cases = [
    ['no schedule', {}, { kind: 'summative', units: [W1S1, W2S1] }, '', ''],
    ['after the last session covered', { 'lumevo.schedule': schedule }, { kind: 'summative', units: [W1S1] }, '', '2026-06-10'],
    ['a holiday moves it to the next class', { 'lumevo.schedule': schedule }, { kind: 'summative', units: [W1S1, W2S1] }, '', '2026-06-22'],
    ['a session quiz made again', { 'lumevo.schedule': schedule }, { kind: 'quiz', quiz: W2S1 }, '', '2026-06-22'],
    ['the date she gave', { 'lumevo.schedule': schedule }, { kind: 'summative', units: [W1S1] }, '2026-07-01', '2026-07-01'],
  ];
  for (const [name, kept, made, given, want] of cases) {
    const { Assess } = await assessWorld({ kept });
    const a = Assess.create('fx', made);
    a.date = given;
    assert.equal(Assess.head(a).date, want, name);
  }
});

test('a remade quiz keeps the time its session gives it', async () => {
  const mc = "{ seen: true, stem: 's', choices: ['a', 'b', 'c', 'd'], key: 'A' }";
  const lessons = `
    registerSubject({ id: 'qz', name: 'Quiz', short: 'QZ', grade: 'Grade 11', terms: [{ term: 1, weeks: [{ week: 1, title: 'W', sessions: [
      { n: 1, title: 'Ten', unit: 'qz-t1w1s1', plan: { flow: [[0, 77, 'Practice', 'x'], [77, 87, 'Evaluation', 'Gives the quick quiz.'], [87, 90, 'Assignment', 'y']] } },
      { n: 2, title: 'Twenty', unit: 'qz-t1w1s2', plan: { flow: [[0, 50, 'Practice', 'x'], [50, 60, 'Evaluation', 'Part 1'], [60, 70, 'Evaluation', 'Part 2']] } }] }] }],
      docs: () => [] });
    registerItems({ subject: 'qz', unit: 'qz-t1w1s1', quiz: 'Quick quiz', items: [{ idea: 'a', type: 'mc', level: 'remember', versions: [${mc}] }] });
    registerItems({ subject: 'qz', unit: 'qz-t1w1s2', quiz: 'Exit Ticket', items: [{ idea: 'b', type: 'mc', level: 'remember', versions: [${mc}] }] });`;
  const { Assess } = await assessWorld({ lessons });
  const cases = [['qz-t1w1s1', 10], ['qz-t1w1s2', 20]];
  for (const [unit, minutes] of cases) assert.equal(Assess.create('qz', { kind: 'quiz', quiz: unit }).minutes, minutes, unit);
});

test('remaking a session quiz keeps its questions in order and names it by its week', async () => {
  const { Assess } = await assessWorld();
  assert.deepEqual(plain(Assess.quizzes('fx').map((s) => [s.unit, s.quiz])), [[W1S1, 'Quick quiz'], [W2S1, 'Exit Ticket']]);
  const one = Assess.create('fx', { kind: 'quiz', quiz: W1S1 });
  assert.equal(one.name, 'Week 1 Quick quiz, made again');
  assert.equal(one.minutes, 25);
  assert.deepEqual(plain(one.places.map((p) => p.idea)), ['fx:r1', 'fx:r2']);
  assert.equal(one.items, 2);
  const two = Assess.create('fx', { kind: 'quiz', quiz: W2S1 });
  assert.equal(two.name, 'Week 2 Exit Ticket, made again');
  assert.equal(two.minutes, 10);

  const { Assess: named } = await assessWorld({ lessons: `registerItems({ subject: 'fx', unit: '${W1S2}', quiz: 'Week 2 Quiz', items: [
    { idea: 'wq', type: 'mc', level: 'remember', versions: [{ seen: true, stem: 'q', choices: ['a','b','c','d'], key: 'A' }] }] });` });
  const q = named.create('fx', { kind: 'quiz', quiz: W1S2 });
  assert.equal(q.name, 'Week 2 Quiz, made again');
  assert.equal(q.minutes, 25);
});

test('candidates put the teacher\'s own first, then what suits the kind, the least used, and a seeded order', async () => {
  const own = { id: 'q1', subject: 'fx', row: W1S1, level: 'create', type: 'task', points: 4, lines: 2,
    versions: [{ stem: 'My <task>\nline two', rubric: [['Neat & tidy', '3', 'x<y'], ['Bad', 'n', '']] }] };
  const { Assess } = await assessWorld({ kept: { 'lumevo.assessments': { own: [own] } } });
  const idea = Assess.idea('fx', 'own:q1');
  assert.equal(idea.versions[0].stem, 'My &lt;task&gt;<br>line two');
  // The criterion stays plain like the bank's (the documents escape it where it prints, once).
  assert.deepEqual(plain(idea.versions[0].rubric), [['Neat & tidy', 3, 'x&lt;y'], ['Bad', 0, '']]);

  const place = { id: 'p1', row: W1S1, level: 'create', idea: null, reviewed: false, shift: 0 };
  const a = draft(Assess, { tasks: true });
  assert.deepEqual(plain(Assess.candidates(a, place).map((i) => i.key)), ['own:q1', 'fx:t1']);
  // A large task is placed last in a written test, first in a performance one.
  const mixed = `registerItems({ subject: 'fx', unit: '${W1S1}', items: [
    { idea: 'big', type: 'short', level: 'apply', points: 4, versions: [{ stem: 'b', guide: 'g' }] },
    { idea: 'job', type: 'task', level: 'apply', points: 3, versions: [{ stem: 'j', rubric: [['x', 3, 'y']] }] }] });`;
  const { Assess: m } = await assessWorld({ lessons: mixed });
  const at = { id: 'p2', row: W1S1, level: 'apply', idea: null };
  const written = m.candidates(draft(m, { tasks: true }), at).map((i) => i.key);
  assert.deepEqual(plain(written.slice(2).sort()), ['fx:big', 'fx:job']);
  assert.equal(m.candidates(draft(m, { kind: 'performance' }), at)[0].key, 'fx:job');
});

/** Every item of a set, part after part. */
const itemsOf = (set) => set.parts.flatMap((part) => part.items);

test('the same assessment gives the same sets after a reload and on another computer', async () => {
  const first = await assessWorld();
  const a = first.Assess.create('fx', { units: [W1S1, W2S1] });
  a.sets = 4;
  first.Assess.put(a);
  const storage = first.window.localStorage;
  const stored = Object.fromEntries(Array.from({ length: storage.length }, (_, i) => storage.key(i)).map((key) => [key, storage.getItem(key)]));
  const setsHere = plain(first.Assess.build(first.Assess.get(a.id)));

  // Another computer: its own clock and randomness, the same stored records.
  const other = await assessWorld({ kept: stored });
  other.window.Math.random = () => 0.999;
  other.window.Date.now = () => 4102444800000;
  assert.deepEqual(plain(other.Assess.build(other.Assess.get(a.id))), setsHere);

  const [A, B] = setsHere;
  assert.deepEqual(itemsOf(A).map((i) => i.n), itemsOf(A).map((_, i) => i + 1), 'numbered through the set');
  assert.notDeepEqual(itemsOf(A).map((i) => i.place), itemsOf(B).map((i) => i.place), 'set B has another order');
  for (const set of setsHere.slice(1)) {
    for (const item of itemsOf(set).filter((i) => i.type === 'mc')) {
      const version = first.Assess.idea('fx', item.idea).versions.find((v) => v.id === item.version);
      assert.notDeepEqual(plain(item.choices), plain(version.choices), `set ${set.label} item ${item.n} never keeps the version's order`);
      assert.equal(item.choices['ABCD'.indexOf(item.key)], version.choices['ABCD'.indexOf(version.key)],
        `set ${set.label} item ${item.n}: the key points at the right answer`);
    }
  }
  for (const item of itemsOf(A).filter((i) => i.type === 'mc')) {
    const version = first.Assess.idea('fx', item.idea).versions.find((v) => v.id === item.version);
    assert.deepEqual(plain(item.choices), plain(version.choices), 'set A keeps the version\'s own order');
  }
  // Parts in the order multiple choice, short answer, tasks; points and counts add up.
  for (const set of setsHere) {
    const types = set.parts.map((p) => p.type);
    assert.deepEqual(types, ['mc', 'short', 'task'].filter((t) => types.includes(t)));
    assert.equal(set.count, itemsOf(set).length);
    assert.equal(set.points, itemsOf(set).reduce((s, i) => s + i.points, 0));
  }
});

test('versions are ordered by use: one printed elsewhere counts 1, one the class saw counts 2', async () => {
  const used = { 'fx-t1w1s1/r1/1': { by: ['a-other'], at: '2026-01-01T00:00:00Z' } };
  const { Assess } = await assessWorld({ kept: { 'lumevo.assessments': { used } } });
  const a = draft(Assess);
  const idea = Assess.idea('fx', 'fx:r1');
  assert.deepEqual(plain(idea.versions.map((v) => Assess.useOf(a, v))), [2, 1, 0]);
  const place = { id: 'p9', row: W1S1, level: 'remember', idea: 'fx:r1', shift: 0 };
  assert.deepEqual(plain(Assess.versionOrder(a, place, idea).map((v) => v.id)),
    ['fx-t1w1s1/r1/2', 'fx-t1w1s1/r1/1', 'fx-t1w1s1/r1/0'], 'the least used goes to set A');
  place.shift = 4;
  assert.deepEqual(plain(Assess.versionOrder(a, place, idea).map((v) => v.id)),
    ['fx-t1w1s1/r1/1', 'fx-t1w1s1/r1/0', 'fx-t1w1s1/r1/2'], 'Another version rotates the list');
  // This assessment's own use does not count against it.
  const self = Assess.readAssessment({ id: 'a-other', subject: 'fx' });
  assert.equal(Assess.useOf(self, idea.versions[1]), 0);
});

/** An 8-item assessment of Week 1 Session 1 (which has 9 questions) with every place reviewed, kept. */
function readyAssessment(Assess) {
  const a = Assess.create('fx', { units: [W1S1] });
  a.items = 8;
  a.tasks = true;
  Assess.plan(a);
  Assess.sync(a);
  a.places.forEach((p) => { p.reviewed = true; });
  return Assess.put(a);
}

test('printing freezes version 1; printing again without a change keeps it; a change makes version 2', async () => {
  const { Assess } = await assessWorld();
  const a = readyAssessment(Assess);
  assert.equal(Assess.status(a), 'ready');
  assert.equal(Assess.printable(a).fresh, true);
  const v1 = Assess.freeze(a);
  assert.equal(v1.n, 1);
  assert.ok(v1.at);
  assert.equal(v1.fresh, undefined);
  const again = Assess.get(a.id);
  assert.equal(Assess.freeze(again).n, 1);
  assert.equal(Assess.get(a.id).versions.length, 1, 'printing twice keeps one version');
  assert.equal(Assess.printable(Assess.get(a.id)).fresh, undefined);

  for (const [what, change] of [
    ['another version', (x) => { x.places[0].shift = 1; }],
    ['the number of sets', (x) => { x.sets = 3; }],
    ['the name', (x) => { x.name = 'Renamed'; }],
  ]) {
    const x = Assess.get(a.id);
    change(x);
    assert.equal(Assess.printable(x).n, 2, what);
    assert.equal(Assess.printable(x).fresh, true, what);
  }
  // A frozen version stays as printed, whatever other tests print later.
  const other = readyAssessment(Assess);
  Assess.freeze(other);
  assert.equal(Assess.printable(Assess.get(a.id)).fresh, undefined);
  assert.deepEqual(plain(Assess.printable(Assess.get(a.id)).sets), plain(v1.sets));
});

test('the next test prefers versions the class has not met; deleting a test frees them', async () => {
  const { Assess } = await assessWorld();
  const first = readyAssessment(Assess);
  first.sets = 1;
  const v1 = Assess.freeze(first);
  const usedA = v1.sets.flatMap((set) => itemsOf(set).map((i) => i.version));
  const data = Assess.data();
  for (const id of usedA) assert.deepEqual(plain(data.used[id].by), [first.id]);

  const next = readyAssessment(Assess);
  let preferred = 0;
  for (const item of itemsOf(Assess.build(next)[0])) {
    const free = Assess.idea('fx', item.idea).versions.filter((v) => !usedA.includes(v.id) && !v.seen).map((v) => v.id);
    if (free.length) {
      assert.ok(free.includes(item.version), `${item.idea} takes a version not met: ${free}`);
      preferred += 1;
    }
  }
  assert.ok(preferred > 0, 'the fixture has ideas with versions left to prefer');
  Assess.remove(first.id);
  for (const id of usedA) assert.equal(Assess.data().used[id], undefined, 'freed');
});

test('swapping takes the next candidate not placed elsewhere, and says when nothing else fits', async () => {
  const { Assess } = await assessWorld();
  const a = draft(Assess, { units: [W1S1] });
  a.places = [
    { id: 'p1', row: W1S1, level: 'remember', idea: null, reviewed: true, shift: 2 },
    { id: 'p2', row: W1S1, level: 'remember', idea: null, reviewed: false, shift: 0 },
    { id: 'p3', row: W1S1, level: 'analyze', idea: 'fx:n1', reviewed: true, shift: 0 },
  ];
  Assess.fill(a);
  const pool = Assess.candidates(a, a.places[0]).map((i) => i.key);
  assert.deepEqual(plain(a.places.slice(0, 2).map((p) => p.idea)), plain(pool.slice(0, 2)));
  assert.equal(Assess.swap(a, a.places[0]), true);
  assert.equal(a.places[0].idea, pool[2], 'the one not placed elsewhere');
  assert.equal(a.places[0].reviewed, false);
  assert.equal(Assess.swap(a, a.places[0]), true);
  assert.equal(a.places[0].idea, pool[0], 'wraps round past the placed one');
  assert.equal(Assess.swap(a, a.places[2]), false, 'the only analyze question');
  assert.equal(a.places[2].idea, 'fx:n1');
});

test('print checks count the empty and the unreviewed places, and set the status', async () => {
  const { Assess } = await assessWorld();
  const a = draft(Assess, { items: 3, units: [W2S1] });
  a.cells = { [W2S1]: { remember: 3 } };
  Assess.sync(a);
  assert.deepEqual(plain(Assess.checks(a)), [
    ['stop', '1 place has no question yet: choose one, or write your own.'],
    ['stop', '2 questions are not marked reviewed yet.'],
  ]);
  assert.equal(Assess.status(a), 'draft');
  a.given = true;
  assert.equal(Assess.status(a), 'given');
  const empty = draft(Assess, { items: 0 });
  empty.places = [];
  assert.deepEqual(plain(Assess.checks(empty)).slice(-1), [['stop', 'The assessment has no questions yet.']]);
});

test('stored assessments that are damaged, old or edited by hand open without losing the sound ones', async () => {
  const good = { id: 'a-good', subject: 'fx', kind: 'summative', name: 'Good', items: 5, coverage: [{ unit: W1S1, weight: 60, included: true }] };
  const cases = [
    ['not JSON at all', '{"list": [', 0],
    ['a list that is not a list', { list: 'oops', own: 5, used: [] }, 0],
    ['entries without ids among good ones', { list: [null, 7, { name: 'no id' }, good, Object.assign({}, good, { name: 'dup' })] }, 1],
    ['an older shape without seed, sets or coverage', { list: [{ id: 'a-old', subject: 'fx', name: 'Old' }] }, 1],
    ['fields of the wrong type', { list: [{ id: 'a-odd', subject: 'fx', items: 'many', minutes: -5, sets: 9, date: 'soon',
      coverage: [{ unit: W1S1, weight: 'x', included: 'yes' }, 'junk'], cells: { [W1S1]: { remember: '3', apply: 'x' } },
      places: [{ id: 'p', row: W1S1, level: 'nope' }, { row: W1S1, level: 'remember', idea: 5 }], versions: [{ n: 1 }, null] }],
    used: { x: { by: 'a' }, y: { by: ['a-odd', 3], at: 1 } } }, 1],
  ];
  for (const [name, kept, count] of cases) {
    const { Assess, window } = await assessWorld({ kept: { 'lumevo.assessments': kept } });
    const list = Assess.list();
    assert.equal(list.length, count, name);
    if (name === 'not JSON at all') {
      assert.equal(window.localStorage.getItem('lumevo.assessments.damaged'), kept, 'the unreadable text is set aside');
    }
    if (name.startsWith('entries')) assert.equal(list[0].name, 'Good', 'the first of a repeated id is kept');
    if (name.startsWith('an older')) {
      const a = list[0];
      assert.deepEqual([a.seed, a.sets, a.items, a.minutes, a.balance, a.given], ['a-old', 2, 30, 60, '60-30-10', false]);
      assert.doesNotThrow(() => Assess.build(a));
      assert.equal(Assess.status(a), 'draft');
    }
    if (name.startsWith('fields')) {
      const a = list[0];
      assert.deepEqual([a.items, a.minutes, a.sets, a.date], [30, 0, 6, '']);
      assert.deepEqual(plain(a.coverage), [{ unit: W1S1, weight: 0, included: false }]);
      assert.deepEqual(plain(a.cells), { [W1S1]: { remember: 3 } });
      assert.equal(a.places.length, 1);
      assert.equal(a.places[0].idea, null);
      assert.equal(a.places[0].id, Assess.list()[0].places[0].id, 'a place without id gets the same id on every read');
      assert.deepEqual(plain(a.versions), []);
      assert.deepEqual(plain(Assess.data().used), { y: { by: ['a-odd'], at: '' } });
    }
    // The page can go on: a new assessment is kept beside what was read.
    const made = Assess.create('fx', { units: [W1S1] });
    assert.equal(Assess.list().length, count + 1, name);
    assert.ok(Assess.get(made.id));
  }
});

test('repeated place ids are mended when the assessment is opened', async () => {
  const kept = { list: [{ id: 'a1', subject: 'fx', places: [
    { id: 'p1', row: W1S1, level: 'remember' }, { id: 'p1', row: W1S1, level: 'understand' }] }] };
  const { Assess } = await assessWorld({ kept: { 'lumevo.assessments': kept } });
  const ids = Assess.get('a1').places.map((p) => p.id);
  assert.equal(new Set(ids).size, 2);
  assert.deepEqual(plain(Assess.get('a1').places.map((p) => p.id)), plain(ids), 'the mended ids are kept');
});

test('a write that fails says so and keeps what was there', async () => {
  const { Assess, window } = await assessWorld();
  const a = readyAssessment(Assess);
  const before = window.localStorage.getItem('lumevo.assessments');
  const proto = Object.getPrototypeOf(window.localStorage);
  const setItem = proto.setItem;
  proto.setItem = function refuse() { throw new window.DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  try {
    a.name = 'Changed';
    assert.equal(Assess.put(a), null);
    assert.match(Assess.failure, /could not be kept on this computer: The quota has been exceeded\./);
    assert.equal(Assess.freeze(Assess.get(a.id)), null);
    assert.equal(Assess.remove(a.id), false);
    assert.equal(window.localStorage.getItem('lumevo.assessments'), before);
    assert.equal(Assess.get(a.id).name, 'Summative Assessment');
    assert.equal(Assess.get(a.id).versions.length, 0);
  } finally {
    proto.setItem = setItem;
  }
  assert.ok(Assess.put(Assess.get(a.id)));
  assert.equal(Assess.failure, '');
});

test('the TOS as it prints counts each row from set A, with its placement and share', async () => {
  const { Assess } = await assessWorld();
  const a = Assess.create('fx', { units: [W1S1, W2S1] });
  a.items = 10;
  Assess.plan(a);
  Assess.sync(a);
  const sets = Assess.build(a);
  const tos = Assess.tos(a, sets);
  assert.deepEqual(plain(tos.rows.map((r) => r.unit)), [W1S1, W2S1]);
  assert.equal(Math.round(tos.rows[0].percent), 40);
  assert.deepEqual(plain(tos.rows[0].cells), plain(a.cells[W1S1]), 'the cells as planned');
  const setA = itemsOf(sets[0]);
  for (const row of tos.rows) {
    assert.deepEqual(plain(row.placement), plain(setA.filter((i) => i.row === row.unit).map((i) => i.n)));
    assert.equal(row.items, row.placement.length);
  }
  assert.equal(tos.total, setA.length);
  assert.equal(tos.points, sets[0].points);
});

test('a written test takes no task until the teacher adds tasks; a performance test and a quiz take them as they come', async () => {
  const { Assess } = await assessWorld();
  const at = { id: 'p1', row: W1S1, level: 'create', idea: null, reviewed: false, shift: 0 };
  // kind, tasks added, the candidates at Create (only the task t1 is there), the questions counted there
  const cases = [
    ['summative', false, [], 0],
    ['exam', false, [], 0],
    ['custom', false, [], 0],
    ['summative', true, ['fx:t1'], 1],
    ['performance', false, ['fx:t1'], 1],
  ];
  for (const [kind, tasks, want, count] of cases) {
    const a = draft(Assess, { kind, tasks });
    const what = kind + (tasks ? ' with tasks' : '');
    assert.deepEqual(plain(Assess.candidates(a, at).map((i) => i.key)), want, what);
    assert.equal(Assess.available(a)(W1S1, 'create'), count, what);
  }
  // Taking the tasks out again empties the place that held one, so nothing of it prints.
  const a = draft(Assess, { units: [W1S1], tasks: true });
  a.places = [{ ...at, idea: 'fx:t1', reviewed: true }];
  a.tasks = false;
  Assess.fill(a);
  assert.equal(a.places[0].idea, null);
  assert.equal(Assess.readAssessment({ id: 'x', tasks: 'yes' }).tasks, false, 'only true adds tasks');
});
