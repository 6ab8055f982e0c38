'use strict';
// A small subject with a question bank, loaded with the assessment model the
// way the main page loads it, for the assessments' tests.
const { openWindow, loadScripts, appFile } = require('./page');
const { SLIDES_GLOBALS, declaredNames } = require('./lesson-globals');

const SCHOOL_NAMES = declaredNames(appFile('js/school.js'));
const ASSESS_NAMES = declaredNames(appFile('js/assess.js'));

/**
 * The fixture subject "fx": Term 1, Week 1 with Session 1 (60 minutes) and a
 * mastery Session 2, and Week 2 with Session 1 (no flow: 90 minutes).
 */
const FIXTURE_SUBJECT = `
registerSubject({
  id: 'fx', name: 'Fixture Operations', short: 'FX', grade: 'Grade 11', cluster: 'TechPro Hospitality',
  context: { teacher: 'Ana Cruz', position: 'Teacher I', section: 'Grade 11 - Rizal', checker: 'Ben Ramos',
    checkerPosition: 'Head Teacher III', approver: 'Cora Diaz', approverPosition: 'Principal I' },
  terms: [{ term: 1, weeks: [
    { week: 1, title: 'Getting ready', sessions: [
      { n: 1, title: 'Mise en place', unit: 'fx-t1w1s1', deck: 'fx-t1w1s1', focus: 'Ready before service',
        plan: { flow: [[0, 10, 'Open', 'x'], [10, 60, 'Do', 'y']], difficulty: 'Introductory' } },
      { n: 2, title: 'Review', unit: 'fx-t1w1s2', deck: 'fx-t1w1s2', plan: { difficulty: 'Mastery and synthesis' } },
    ] },
    { week: 2, title: 'Guests', sessions: [{ n: 1, title: 'Welcoming', unit: 'fx-t1w2s1', deck: 'fx-t1w2s1' }] },
  ] }],
  competency(term, week) { return week === 1 ? 'Prepare the dining room' : ''; },
  docs: () => [],
});`;

/** A multiple-choice version whose answer is choice A. */
const mc = (stem, extra = {}) => Object.assign({ stem, choices: [stem + ' right', stem + ' two', stem + ' three', stem + ' four'], key: 'A', why: 'Because.' }, extra);

/**
 * The fixture's question files: Week 1 Session 1 has 3 remember, 2 understand,
 * 2 apply, 1 analyze and a task; Week 2 Session 1 has 2 remember, 1 apply and
 * a short answer; the quiz of W1 S1 is named "Quick quiz".
 */
const FIXTURE_ITEMS = `
registerItems({ subject: 'fx', unit: 'fx-t1w1s1', quiz: 'Quick quiz', items: [
  { idea: 'r1', type: 'mc', level: 'remember', versions: [${JSON.stringify(mc('R1 v0', { seen: true }))}, ${JSON.stringify(mc('R1 v1'))}, ${JSON.stringify(mc('R1 v2'))}] },
  { idea: 'r2', type: 'mc', level: 'remember', versions: [${JSON.stringify(mc('R2 v0', { seen: true }))}, ${JSON.stringify(mc('R2 v1'))}] },
  { idea: 'r3', type: 'mc', level: 'remember', versions: [${JSON.stringify(mc('R3 v0'))}] },
  { idea: 'u1', type: 'mc', level: 'understand', versions: [${JSON.stringify(mc('U1 v0'))}, ${JSON.stringify(mc('U1 v1', { key: 'C' }))}] },
  { idea: 'u2', type: 'short', level: 'understand', versions: [{ stem: 'U2 why?', guide: 'Says why.' }] },
  { idea: 'a1', type: 'mc', level: 'apply', versions: [${JSON.stringify(mc('A1 v0'))}, ${JSON.stringify(mc('A1 v1'))}] },
  { idea: 'a2', type: 'mc', level: 'apply', versions: [${JSON.stringify(mc('A2 v0'))}] },
  { idea: 'n1', type: 'mc', level: 'analyze', versions: [${JSON.stringify(mc('N1 v0'))}] },
  { idea: 't1', type: 'task', level: 'create', points: 5, versions: [{ stem: 'Plan it', rubric: [['Order', 3, 'Right order'], ['Times', 2, 'Real times']] }] },
] });
registerItems({ subject: 'fx', unit: 'fx-t1w2s1', quiz: 'Exit Ticket', items: [
  { idea: 'w2r1', type: 'mc', level: 'remember', versions: [${JSON.stringify(mc('W2R1 v0', { seen: true }))}] },
  { idea: 'w2r2', type: 'mc', level: 'remember', versions: [${JSON.stringify(mc('W2R2 v0'))}] },
  { idea: 'w2a1', type: 'mc', level: 'apply', versions: [${JSON.stringify(mc('W2A1 v0', { seen: true }))}] },
  { idea: 'w2s1', type: 'short', level: 'understand', lines: 3, versions: [{ stem: 'W2S1 explain', guide: 'Explains.' }] },
] });`;

/**
 * A window with the page helpers, the lesson model, the school's details, the
 * fixture lessons and the assessment model; `kept` is put in storage first.
 * @param {object} [options]
 * @param {Object<string, *>} [options.kept] storage key → value (a text is stored as it is)
 * @param {string} [options.lessons] extra lesson script run after the fixture
 * @param {Object<string, string[]>} [options.more] more app scripts to load after the model
 */
async function assessWorld({ kept = {}, lessons = '', more = {} } = {}) {
  const window = openWindow();
  for (const [key, value] of Object.entries(kept)) {
    window.localStorage.setItem(key, typeof value === 'string' ? value : JSON.stringify(value));
  }
  await loadScripts(window, {
    'js/icons.js': ['ICONS', 'icon'],
    'js/util.js': ['store', 'escapeHtml', 'hostInvoke'],
    'js/slides.js': SLIDES_GLOBALS,
    'js/deped-seal.js': ['DEPED_SEAL_PNG'],
    'js/paper.js': ['* as Paper'],
    'js/lookup.js': ['* as Lookup'],
    'js/school.js': SCHOOL_NAMES,
  });
  window.eval(FIXTURE_SUBJECT + FIXTURE_ITEMS + lessons);
  await loadScripts(window, Object.assign({ 'js/assess.js': ASSESS_NAMES }, more));
  const g = (name) => window.eval(name);
  return { window, g, Assess: g('Assess') };
}

/** A plain copy of a page value, so deepEqual compares values, not realms. */
const plain = (value) => JSON.parse(JSON.stringify(value));

module.exports = { assessWorld, plain, ASSESS_NAMES, FIXTURE_SUBJECT, FIXTURE_ITEMS };
