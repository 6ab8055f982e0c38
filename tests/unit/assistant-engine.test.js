'use strict';
// Quibo's engine: cutting text into stems, Tagalog roots, spelling distance,
// the matching's edge cases and the conversation's turns, on the knowledge
// base the pages load.
const test = require('node:test');
const assert = require('node:assert/strict');
const { ASSISTANT_QUESTIONS } = require('./helpers/assistant-questions');
const { QUIBO_CONTEXT: CONTEXT, engineWindow } = require('./helpers/assistant-globals');

async function world() {
  const { window, engine } = await engineWindow();
  const g = (expr) => window.eval(expr);
  return { window, g, engine };
}

/** A page value as a value of this realm, to compare deeply. */
const plain = (v) => JSON.parse(JSON.stringify(v));

/** The topic a turn takes the teacher to, or null when it does not name one with confidence. */
function reached(engine, turn) {
  if (/^Do you mean/.test(turn.say.replace(/^I took it as: \u201c[^\u201d]*\u201d\. /, ''))) {
    const v = turn.choices[0].value;
    return v.startsWith('topic:') ? v.slice(6) : v;
  }
  if (/not sure|didn't catch|not been announced|I found a few|Which part should I|can't|don't have/.test(turn.say)) return null;
  return engine.current ? engine.current.id : null;
}

test('text is cut into stems the same way for questions and topics', async () => {
  const { g } = await world();
  const cases = [
    ['nagda-download', ['download']],
    ['magdownload', ['download']],
    ['pinrint ko', ['print']],
    ['i-print ang lesson plan', ['print', 'plan']],
    ['wk 2 s1 slides', ['week2', 'session1', 'slide']],
    ['W3 session 2', ['week3', 'session2']],
    ['No internet po', ['offline']],
    ['fullscreen please', ['full_screen']],
    ['full screen', ['full_screen']],
    ['Magandang umaga po! printer offline', ['print', 'offline']],
    ['Printing the Sheets\u2019s', ['print', 'sheet']],
    ['tv tv', ['projector']],
    ['Ca\u00f1ete caf\u00e9', ['canete', 'cafe']],
  ];
  for (const [text, stems] of cases) assert.deepEqual(plain(g('assistantTokens')(text).stems), stems, text);
  assert.equal(g('assistantTokens')("can't open it").trouble, true);
  assert.deepEqual(plain(g('assistantTokens')('the bug is an error').stems), ['bug', 'error'], 'bug and error are kept as words');
  assert.equal(g('assistantTokens')('how do I open slides').trouble, false);
});

test('the stemmer cuts endings as the table says', async () => {
  const { g } = await world();
  const stem = g('assistantStem');
  const cases = [['printing', 'print'], ['stopped', 'stop'], ['libraries', 'library'], ['classes', 'clas'], ['class', 'clas'],
    ['boxes', 'box'], ['sings', 'sing'], ['ring', 'ring'], ['used', 'used'], ['called', 'cal'], ['dress', 'dres'], ['his', 'his']];
  for (const [word, want] of cases) assert.equal(stem(word), want, word);
});

test('Tagalog verb forms give their roots', async () => {
  const { g } = await world();
  const roots = (w) => plain(g('assistantRoots')(w));
  assert.ok(roots('binili').includes('bili'));
  assert.ok(roots('dinownload').includes('download'));
  assert.ok(roots('dadownload').includes('download'));
  assert.ok(roots('nagprint').includes('print'));
  assert.ok(roots('basahin').includes('basa'));
  assert.deepEqual(roots('ab'), [], 'no root shorter than 3 letters');
  assert.ok(!roots('binili').includes('binili'), 'the word itself is not a root');
});

test('spelling distance counts a swap as one and gives up past the maximum', async () => {
  const { g } = await world();
  const d = g('assistantDistance');
  const cases = [['projectr', 'projector', 2, 1], ['ab', 'ba', 1, 1], ['print', 'print', 1, 0], ['pirnt', 'print', 1, 1],
    ['abcdef', 'uvwxyz', 2, 3], ['short', 'shortening', 2, 3], ['kitten', 'sitting', 3, 3]];
  for (const [a, b, max, want] of cases) assert.equal(d(a, b, max), want, a + '/' + b);
});

test('questions are read with roots, snapped slips and unknown short words', async () => {
  const { engine } = await world();
  const e = engine();
  const prep = e.lookup(CONTEXT);
  const q = e.question('projectr xyz nagprint', prep);
  assert.deepEqual(plain(q.stems), ['projector', 'xyz', 'print']);
  assert.deepEqual(plain([...q.snapped]), ['projector']);
  assert.deepEqual(plain([...q.unknown]), ['xyz']);
  const wk = e.question('wk 2 s1 slides', prep);
  assert.equal(wk.numbered, true);
  const top = e.match('wk 1 s1 slides', CONTEXT).list[0];
  assert.equal(top.item.value, 'go:deck:fbo-t2w1s1', 'a numbered question finds its session unpenalised');
  assert.equal(e.question('gagana ba kahit walang internet', prep).yesNo, true);
  assert.equal(e.question('can I print', prep).yesNo, true);
  assert.equal(e.question('print the plan', prep).yesNo, false);
});

test('the lookup tables are made again only when the subject changes', async () => {
  const { engine } = await world();
  const e = engine();
  const first = e.lookup(CONTEXT);
  assert.equal(e.lookup(Object.assign({}, CONTEXT, { place: 'deck', where: 'elsewhere' })), first, 'same sessions and documents');
  const other = e.lookup(Object.assign({}, CONTEXT, { docs: CONTEXT.docs.slice(1) }));
  assert.notEqual(other, first, 'a document less');
  assert.ok(!other.items.some((i) => i.value === 'go:doc:log-t2w1'));
});

test('a question splits into parts only at whole connecting words', async () => {
  const { engine } = await world();
  const e = engine();
  const one = e.match('what is the format', CONTEXT);
  assert.equal(one.rung, 'full');
  const two = e.match('print the lesson plan and then show the slides on the projector', CONTEXT);
  const ids = two.list.slice(0, 4).map((x) => x.item.id);
  assert.ok(ids.includes('print') || ids.includes('print-set'), ids.join());
  assert.ok(ids.includes('projector'), ids.join());
});

test('the conversation answers as its turns say', async (t) => {
  const { engine } = await world();
  await t.test('opening and small talk', async () => {
    const e = engine();
    const first = e.start(CONTEXT);
    assert.equal(first.say, 'Good day! What can I help you with? Type a word or two, or pick one below.');
    assert.equal(first.mood, 'greet');
    assert.deepEqual(plain(first.choices.slice(-2)), [{ label: 'Something else', value: 'other' }, { label: 'No, thanks', value: 'done' }]);
    assert.equal(e.ask('hello po', CONTEXT).mood, 'greet');
    const thanks = e.ask('Salamat po!', CONTEXT);
    assert.equal(thanks.say, "You're welcome! Anything else I can help with?");
    assert.equal(thanks.choices.at(-1).label, "No, that's all");
    assert.equal(e.ask('ok na po', CONTEXT).end, true);
    const where = e.ask('nasaan ako', CONTEXT);
    assert.equal(where.steps[0], CONTEXT.where, 'where-am-I starts with where the teacher is');
  });
  await t.test('stop words alone are not understood', async () => {
    const e = engine();
    e.start(CONTEXT);
    assert.equal(e.ask('the of and po', CONTEXT).say,
      "Sorry, I didn't catch that. Could you say it another way? Or the developer can answer you in the chat.");
  });
  await t.test('pointing back at a listed reply', async () => {
    const e = engine();
    e.start(CONTEXT);
    const list = e.choose('other', CONTEXT);
    const second = list.choices[1];
    const picked = e.ask('the second one po', CONTEXT);
    assert.equal(picked.say, second.label + ': which one do you need?');
    e.choose('other', CONTEXT);
    assert.notEqual(e.ask('the second slide', CONTEXT).say, second.label + ': which one do you need?', 'slide is no filler');
    e.choose('other', CONTEXT);
    assert.equal(e.ask('number 3', CONTEXT).say, list.choices[2].label + ': which one do you need?');
    e.choose('other', CONTEXT);
    assert.equal(e.ask('huli', CONTEXT).say, list.choices[list.choices.length - 2].label + ': which one do you need?');
  });
  await t.test('asking how starts the guide at once', async () => {
    const e = engine();
    e.start(CONTEXT);
    const turn = e.ask('how do I print', CONTEXT);
    assert.equal(turn.say, 'Let me show you, step by step. Follow the gold ring.');
    assert.ok(turn.guide.length >= 3);
    assert.ok(turn.guide.every((s) => !s.path), 'paths are spelled out');
    assert.equal(turn.guide[0].mark, 'docs-tab');
  });
  await t.test('a yes-or-no question gets the quick answer', async () => {
    const e = engine();
    e.start(CONTEXT);
    const turn = e.ask('gagana ba kahit walang internet?', CONTEXT);
    assert.match(turn.say, /^Yes\./);
    assert.equal(turn.choices[0].value, 'topic:offline');
  });
  await t.test('what is not announced is never described', async () => {
    const e = engine();
    e.start(CONTEXT);
    for (const q of ['junior high', 'will there be a phone app next year']) {
      const turn = e.ask(q, CONTEXT);
      assert.match(turn.say, /^That has not been announced yet\./, q);
      assert.ok(!JSON.stringify(turn).includes('being considered'), 'the draft is never said');
      assert.ok(turn.choices.some((c) => c.value === 'topic:chat'));
    }
  });
  await t.test('solved topics drop in the suggestions', async () => {
    const e = engine();
    e.start(CONTEXT);
    const before = e.suggestions(CONTEXT).map((c) => c.value);
    const top = before[0].slice(6);
    e.choose('topic:' + top, CONTEXT);
    e.choose('solved', CONTEXT);
    assert.notEqual(e.suggestions(CONTEXT)[0].value, 'topic:' + top);
  });
  await t.test('fixes one at a time, then the guide, then support', async () => {
    const e = engine();
    e.start(CONTEXT);
    e.choose('topic:projector', CONTEXT);
    const fixes = e.topic('projector').fixes;
    for (const fix of fixes) assert.equal(e.choose('still', CONTEXT).say, "Let's try this: " + fix);
    const guide = e.choose('still', CONTEXT);
    assert.equal(guide.choices[0].value, 'guide');
    assert.equal(e.choose('guide', CONTEXT).guide.at(-1).mark, 'projector');
    assert.equal(e.choose('still', CONTEXT).mood, 'sorry');
  });
  await t.test('a follow-up is read with the topic being discussed', async () => {
    const e = engine();
    e.start(CONTEXT);
    e.choose('topic:print', CONTEXT);
    const turn = e.ask('what if it jams', CONTEXT);
    const values = turn.choices.map((c) => c.value);
    assert.ok(values.includes('topic:printer-state'), values.join());
  });
  await t.test('choices of a topic with options', async () => {
    const e = engine();
    e.start(CONTEXT);
    const weeks = e.choose('topic:open-slides', CONTEXT);
    assert.equal(weeks.say, 'Which week?');
    assert.deepEqual(plain(weeks.choices.map((c) => c.label)), ['Term 2, Week 1', 'Term 2, Week 2', 'Back']);
    const sessions = e.choose(weeks.choices[0].value, CONTEXT);
    assert.equal(sessions.say, 'And which session?');
    assert.equal(sessions.choices[1].label, 'Session 2: Setting the table');
    const deck = e.choose(sessions.choices[1].value, CONTEXT);
    assert.deepEqual(plain(deck.action), { place: 'deck', args: { deck: 'fbo-t2w1s2' }, highlight: 'present' });
    const docWeeks = e.choose('topic:find-handout', CONTEXT);
    assert.deepEqual(plain(docWeeks.choices.map((c) => c.label)), ['Term 2, Week 1', 'The term', 'Back']);
    const inWeek = e.choose(docWeeks.choices[0].value, CONTEXT);
    assert.deepEqual(plain(inWeek.choices.map((c) => c.label)), ['Daily Lesson Log', 'Session 1', 'Back']);
    const docs = e.choose(inWeek.choices[1].value, CONTEXT);
    assert.equal(docs.say, 'Which document do you need?');
    const none = engine();
    none.start({ place: 'lessons', state: {}, decks: [], docs: [] });
    const direct = none.choose('topic:open-slides', { decks: [], docs: [] });
    assert.equal(direct.say, "Here's what to know:", 'without slides the topic is answered directly');
    assert.equal(direct.choices[0].value, 'guide');
  });
});

test('the knowledge base holds together', async () => {
  const { g, engine } = await world();
  const topics = plain(g('ASSISTANT_TOPICS.map((t) => ({ id: t.id, group: t.group, label: t.label, answer: t.answer, related: t.related || [] }))'));
  const groups = plain(g('ASSISTANT_GROUPS'));
  const ids = new Set(topics.map((t) => t.id));
  assert.equal(ids.size, topics.length, 'ids are unique');
  for (const t of topics) {
    assert.ok(groups.includes(t.group), t.id + ' has a known group');
    assert.ok(t.label && t.answer.length, t.id + ' has a label and an answer');
    for (const r of t.related) assert.ok(ids.has(r), t.id + ' relates to ' + r);
  }
  const e = engine();
  for (const id of Object.keys(plain(g('ASSISTANT_GUIDES')))) {
    assert.ok(ids.has(id), 'guide of ' + id);
    for (const s of e.guideOf(e.topic(id))) assert.ok(s.mark && s.say, id + ' steps have a mark and words');
  }
  for (const f of plain(g('ASSISTANT_FACTS'))) {
    assert.ok(ids.has(f.more), f.id);
    assert.match(f.a, /^(Yes|No)\b/, f.id + ' answers yes or no first');
  }
});

test('questions as teachers type them reach their topic, or get "not sure"', async () => {
  const { g, engine } = await world();
  const e = engine();
  const examples = new Set(Object.values(plain(g('ASSISTANT_EXAMPLES'))).flat().map((q) => q.toLowerCase()));
  let right = 0;
  let unseen = 0;
  let unseenRight = 0;
  const wrong = [];
  for (const [question, want] of ASSISTANT_QUESTIONS) {
    e.start(CONTEXT);
    const got = reached(e, e.ask(question, CONTEXT));
    const ok = got === want;
    if (ok) right++;
    else wrong.push(question + ' -> ' + got + ' (want ' + want + ')');
    if (!examples.has(question.toLowerCase())) {
      unseen++;
      if (ok) unseenRight++;
    }
  }
  const share = right / ASSISTANT_QUESTIONS.length;
  test.diagnostic?.(`right ${right}/${ASSISTANT_QUESTIONS.length}; not among the examples ${unseenRight}/${unseen}`);
  console.log(`# questions right: ${right}/${ASSISTANT_QUESTIONS.length} (${(share * 100).toFixed(1)}%); ` +
    `not among the examples: ${unseenRight}/${unseen}`);
  assert.ok(ASSISTANT_QUESTIONS.length >= 120);
  assert.ok(share >= 0.8, 'at least four in five right; wrong:\n' + wrong.join('\n'));
  const outOfScope = ASSISTANT_QUESTIONS.filter(([, want]) => want === null);
  for (const [question] of outOfScope) {
    e.start(CONTEXT);
    const turn = e.ask(question, CONTEXT);
    assert.equal(turn.action, null, question + ' takes the teacher nowhere');
    assert.equal(turn.guide, null, question + ' starts no guide');
  }
});
