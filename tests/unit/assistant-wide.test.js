'use strict';
// Quibo on questions it was never given: the wide question sets keep their share
// right, and the readings they rely on: weeks and sessions named by ordinal or
// number word, a numbered week as a place, two close answers offered by name,
// trouble before the how-to, and the small intents in each language.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openShell, settle } = require('./helpers/shell-page');
const { loadScripts } = require('./helpers/page');
const { PLACES_GLOBALS } = require('./helpers/assistant-globals');
const { QUIBO_CONTEXT, quiboEngine, askAll } = require('../quibo/questions');
const TUNING = require('../quibo/tuning');
const HELD_OUT = require('../quibo/held-out');

/** The shares reached when these sets were last measured, less a little for harmless changes of wording. */
const WIDE_HELD_OUT_FLOOR = 0.72;
const WIDE_TUNING_FLOOR = 0.8;
/** Out-of-scope questions are answered "not sure" or with the menu, all but a couple of the 47. */
const WIDE_OUT_OF_SCOPE_FLOOR = 0.95;

let shared = null;
/** One engine for the file: building the index is the slow part, and start() resets the conversation. */
async function engine() {
  shared = shared || await quiboEngine();
  shared.start(QUIBO_CONTEXT);
  return shared;
}

const plain = (v) => JSON.parse(JSON.stringify(v));

test('questions outside the table keep the share right they reached, and out-of-scope ones stay "not sure"', async () => {
  const e = await engine();
  const tuning = askAll(e, TUNING);
  const held = askAll(e, HELD_OUT);
  const line = (name, r) => `${name}: ${r.counts.right} right, ${r.counts.wrong} wrong, ${r.counts.unsure} not sure, ` +
    `${r.counts.wrongMean} wrong "Do you mean"`;
  test.diagnostic?.(line('tuning', tuning) + '; ' + line('held-out', held));
  assert.ok(held.share >= WIDE_HELD_OUT_FLOOR, line('held-out', held));
  assert.ok(tuning.share >= WIDE_TUNING_FLOOR, line('tuning', tuning) + '\n' +
    tuning.misses.map((m) => `${m.question} -> ${JSON.stringify(m.got)} (want ${JSON.stringify(m.want)})`).join('\n'));
  const kept = tuning.counts.outOfScopeRight + held.counts.outOfScopeRight;
  const all = tuning.counts.outOfScope + held.counts.outOfScope;
  assert.ok(kept / all >= WIDE_OUT_OF_SCOPE_FLOOR, `out of scope kept ${kept}/${all}`);
});

test('a week, session or term named by an ordinal or a number word reads as its number', async () => {
  const e = await engine();
  const tokens = (text) => plain(e.question(text, e.lookup(QUIBO_CONTEXT)).stems);
  const cases = [
    ['ikalawang linggo', ['week2']],
    ['pangatlong session', ['session3']],
    ['unang session ng week 2', ['session1', 'week2']],
    ['the second week', ['week2']],
    ['week two of term 2', ['week2', 'term2']],
    ['linggo 2', ['week2']],
    ['session no 3', ['session3']],
    // Before its unit a plain number counts; it names no place.
    ['isang term lang', ['isang', 'term']],
    ['two weeks', ['two', 'week']],
  ];
  for (const [text, stems] of cases) assert.deepEqual(tokens(text), stems, text);
});

test('a week or a session named by number and nothing more takes the teacher there', async () => {
  const e = await engine();
  const cases = [
    ['week 2', { place: 'week', args: { term: 2, week: 2 } }],
    ['ikalawang linggo po', { place: 'week', args: { term: 2, week: 2 } }],
    ['buksan ang week 1', { place: 'week', args: { term: 2, week: 1 } }],
    ['ikalawang session ng unang linggo', { place: 'deck', args: { deck: 'fbo-t2w1s2' }, highlight: 'present' }],
    ['wk1 s2', { place: 'deck', args: { deck: 'fbo-t2w1s2' }, highlight: 'present' }],
  ];
  for (const [text, action] of cases) {
    e.start(QUIBO_CONTEXT);
    const turn = e.ask(text, QUIBO_CONTEXT);
    assert.equal(turn.say, "Sure! I'll take you there. Here's how:", text);
    assert.deepEqual(plain(turn.action), { highlight: null, ...action }, text);
  }
  e.start(QUIBO_CONTEXT);
  const week = e.ask('week 2', QUIBO_CONTEXT);
  assert.deepEqual(plain(week.steps), ['Here is Week 2 of Term 2.', 'Open a session, then press Start to teach from its slides.']);
  // A week that the subject does not have, or a week asked about with a task, is not a place to go.
  for (const text of ['week 9', 'isama ang week 2 sa exam', 'print week 1 session 1 lesson plan']) {
    e.start(QUIBO_CONTEXT);
    const turn = e.ask(text, QUIBO_CONTEXT);
    assert.notEqual(turn.action && turn.action.place, 'week', text);
  }
});

test('the week place opens the week on the subject page', async () => {
  const page = await openShell({ hash: '#/s/fbo' });
  await loadScripts(page.window, { 'js/assistant/places.js': PLACES_GLOBALS });
  page.g('quiboPlacesOn')({ app: page.App });
  assert.equal(page.g('QUIBO_PLACES').week({ term: 2, week: 1 }), true);
  await settle();
  assert.equal(page.window.location.hash, '#/s/fbo/t2/w1');
  assert.equal(page.g('QUIBO_PLACES').week({}), false, 'without a week there is nowhere to go');
});

test('two close answers are both offered by name, each as a reply', async () => {
  const e = await engine();
  const turn = e.ask('printer no ink', QUIBO_CONTEXT);
  assert.match(turn.say, /^Do you mean \u201c[^\u201d]+\u201d or \u201c[^\u201d]+\u201d\?$/);
  const values = plain(turn.choices.map((c) => c.value));
  assert.deepEqual(values.slice(2), ['not', 'topic:chat', 'other']);
  assert.ok(values.includes('topic:printer-state'), 'the printer\u2019s own trouble is one of the two');
  assert.equal(e.ask('the first one', QUIBO_CONTEXT).action.place, e.topic(values[0].slice(6)).action.place,
    'the two are the listed replies "the first one" picks from');
});

test('a question about something going wrong finds the trouble before the how-to', async () => {
  const e = await engine();
  for (const text of ['ayaw mag print', 'ndi mag print', 'dae nag print an printer']) {
    e.start(QUIBO_CONTEXT);
    const result = e.match(text, { ...QUIBO_CONTEXT, current: null, followUp: false });
    assert.notEqual(result.list[0].item.id, 'print', text);
    assert.equal(result.list[0].item.kind, 'problem', text);
  }
});

test('small questions in Cebuano, Ilocano, Bikol and Tagalog open their topics', async () => {
  const e = await engine();
  const cases = [
    ['asa ko karon', 'where-am-i'], ['hain ako ngunyan', 'where-am-i'], ['asan na ako', 'where-am-i'],
    ['unsa ni nga app', 'what-is'], ['ania daytoy nga app', 'what-is'], ['ano ba ito', 'what-is'],
    ['ano ang quibo', 'about-quibo'], ['what languages do you understand', 'about-quibo'],
  ];
  for (const [text, id] of cases) {
    e.start(QUIBO_CONTEXT);
    e.ask(text, QUIBO_CONTEXT);
    assert.equal(e.current && e.current.id, id, text);
  }
});

test('"instead of" compares apps only when an app is named', async () => {
  const e = await engine();
  const compare = "I can't compare Lumevo with other apps. I can tell you what Lumevo does today.";
  for (const [text, compares] of [['why is there a drawing instead of a photo', false],
    ['use lumevo instead of another app', true], ['is lumevo better than canva', true]]) {
    e.start(QUIBO_CONTEXT);
    assert.equal(e.ask(text, QUIBO_CONTEXT).say === compare, compares, text);
  }
});

/** An engine on a small knowledge base of its own: three topics about exams and the chat. */
async function examEngine(levelsPlace) {
  const { openWindow, loadScripts: load } = require('./helpers/page');
  const { ENGINE_SCRIPTS, TOPIC_GLOBALS } = require('./helpers/assistant-globals');
  const window = openWindow();
  await load(window, { 'js/assistant/topics.js': TOPIC_GLOBALS, ...ENGINE_SCRIPTS });
  window.__topics = [
    { id: 'exam-make', group: 'Assessments', label: 'How do I make an exam?', answer: ['a'], keywords: ['exam', 'make'],
      action: { place: 'assess' } },
    { id: 'exam-print', group: 'Assessments', label: 'How do I print an exam?', answer: ['b'], keywords: ['exam', 'print'],
      action: { place: 'assess' } },
    { id: 'exam-levels', group: 'Assessments', label: 'What are the levels of an exam?', answer: ['c'],
      keywords: ['exam', 'levels'], places: [levelsPlace] },
    { id: 'chat', group: 'Help and closing', label: 'Chat with the developer', answer: ['d'], keywords: ['chat'] },
  ];
  return window.eval('new AssistantEngine(__topics, ASSISTANT_GROUPS, {}, {}, { terms: {}, entries: [] })');
}

test('sure of the place but not of the task, Quibo takes the teacher to the place and lists the close ones', async () => {
  const same = await examEngine('assess');
  same.start({});
  const turn = same.ask('exams po', {});
  assert.equal(turn.say, "These are all in Assessments, so I'll take you there. Which one do you need?");
  assert.deepEqual(plain(turn.action), { place: 'assess', args: {}, highlight: null });
  assert.deepEqual(plain(turn.choices.map((c) => c.value)),
    ['topic:exam-make', 'topic:exam-print', 'topic:exam-levels', 'topic:chat', 'other']);
  const apart = await examEngine('deck');
  apart.start({});
  const few = apart.ask('exams po', {});
  assert.equal(few.action, null, 'one of the close ones lives elsewhere: she stays where she is');
  assert.equal(few.say, 'I found a few that might fit. Which one do you mean?');
});

test('the chat with the developer is offered once, also when it is the answer asked about', async () => {
  const e = await engine();
  for (const text of ['chat po', 'contact the developer', 'pano mag message sa gumawa', 'share the handout on messenger']) {
    e.start(QUIBO_CONTEXT);
    const values = plain(e.ask(text, QUIBO_CONTEXT).choices.map((c) => c.value));
    assert.equal(values.filter((v) => v === 'topic:chat').length, 1, text + ': ' + values.join(' '));
  }
});

test('a thing named alone asks where it is, and a long word one letter off is read as typed wrong', async () => {
  const e = await engine();
  const cases = [
    // [question, the topic named first, or null when Quibo must not name one]
    ['learner sheet', 'find-handout'],
    ['the modules', 'module'],
    ['wer is my subjct', 'browse'],
    ['where is my sbjct', null],
  ];
  for (const [text, id] of cases) {
    e.start(QUIBO_CONTEXT);
    const turn = e.ask(text, QUIBO_CONTEXT);
    const named = /^Do you mean|^Let me show you|^Sure!|^Here's what/.test(turn.say)
      ? (e.current && !/^Do you mean/.test(turn.say) ? e.current.id : turn.choices[0].value.replace(/^topic:/, '')) : null;
    assert.equal(named, id, text + ': ' + turn.say);
  }
});

test('asked where a thing is, the finder whose title names it is offered, not only the general one', async () => {
  const e = await engine();
  for (const text of ['d2 po ba makikita ang modules', 'asa makita ang modules']) {
    e.start(QUIBO_CONTEXT);
    const turn = e.ask(text, QUIBO_CONTEXT);
    assert.match(turn.say, /\u201cWhere are the modules\u201d/, text);
  }
});
