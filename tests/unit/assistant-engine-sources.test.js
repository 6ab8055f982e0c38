'use strict';
// Quibo's lookup sources, made at build time from the lessons folder: a key
// term taught in a sample lesson is found by the engine, and a lessons folder
// with odd text (markup, quotes, script-ending characters, very long terms, a
// file that throws, a key that leads outside) still makes a sound page module.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const { openWindow, loadScripts } = require('./helpers/page');
const { ENGINE_SCRIPTS, TOPIC_GLOBALS } = require('./helpers/assistant-globals');
const { makeSources, sourcesScript, plainText } = require('../../tools/make-sources');

const CONTEXT = { place: 'lessons', where: '', state: {}, decks: [], docs: [] };

async function engineWorld() {
  const window = openWindow();
  await loadScripts(window, { 'js/assistant/topics.js': TOPIC_GLOBALS, 'js/assistant/sources.js': ['ASSISTANT_SOURCES'],
    ...ENGINE_SCRIPTS });
  const g = (expr) => window.eval(expr);
  return { g, engine: g('new AssistantEngine(ASSISTANT_TOPICS, ASSISTANT_GROUPS, ASSISTANT_GUIDES, ASSISTANT_PATHS, ASSISTANT_SOURCES)') };
}

test('the sample lessons give every kind of source, a session carrying its key terms and their meanings', async () => {
  const { sources, warnings } = makeSources();
  assert.deepEqual(warnings, []);
  const byId = new Map(sources.entries.map((e) => [e.id, e]));
  const kinds = new Set(sources.entries.map((e) => e.kind));
  for (const kind of ['terms-heading', 'terms', 'subject', 'course', 'week', 'session', 'document', 'coming']) {
    assert.ok(kinds.has(kind), kind);
  }
  const session = byId.get('session:fbo-t2w1s1');
  assert.equal(session.deck, true);
  assert.ok(session.keys.includes('Cruet set'), 'a key term is a key');
  assert.ok(session.body.some((line) => /^Cruet set: The condiments set on each table/.test(line)), 'with its meaning');
  assert.equal(byId.get('session:fbo-t2w3s3').deck, false, 'a planned session without slides says so');
  assert.equal(byId.get('subject:cookery').here, true);
  assert.equal(byId.get('subject:general-mathematics').here, false, 'a curriculum subject without lessons is not here');
  assert.ok(byId.has('doc:fbo:log-t2w1') && byId.has('week:fbo-t2w1'));
  assert.equal(new Set(sources.entries.map((e) => e.id)).size, sources.entries.length, 'ids are unique');
  for (const c of sources.entries.filter((e) => e.kind === 'coming' && e.approved !== true)) {
    assert.equal(c.draft, '', `${c.id}: nothing unannounced is carried in the page`);
    assert.deepEqual(c.body, []);
  }
});

test('a key term of a sample lesson is found, and its session says what the term means', async () => {
  const { engine } = await engineWorld();
  // Terms whose words no topic uses: a word a topic also knows (set, place) leads to that topic first.
  const cases = [
    ['cruet', 'src:session:fbo-t2w1s1'],
    ['ano ang cruet', 'src:session:fbo-t2w1s1'],
    ['what is pax', 'src:session:fbo-t2w2s2'],
    ['bishops mitre napkin', 'src:session:fbo-t2w2s1'],
    ['air cell of an egg', 'src:session:cookery-t1w1s1'],
  ];
  for (const [question, value] of cases) {
    engine.start(CONTEXT);
    const found = engine.match(question, CONTEXT).list;
    assert.equal(found[0] && found[0].item.value, value, question);
    engine.start(CONTEXT);
    const turn = engine.ask(question, CONTEXT);
    assert.ok(turn.choices.some((c) => c.value === value), `${question}: offered (${turn.say})`);
  }
  engine.start(CONTEXT);
  const told = engine.choose('src:session:fbo-t2w1s1', CONTEXT);
  assert.ok(told.steps.some((s) => /^Cruet set: The condiments/.test(s)), told.steps.join(' / '));
  engine.start(CONTEXT);
  const numbered = engine.ask('week 1 cruet', CONTEXT);
  assert.equal(numbered.choices[0].value, 'src:session:fbo-t2w1s1', 'named with its week, it is the first answer');
});

/** A lessons folder written from a table of files; returns its path. */
function lessonsFolder(files) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'lumevo-sources-'));
  for (const [name, text] of Object.entries(files)) {
    const file = path.join(root, ...name.split('/'));
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, text);
  }
  return root;
}

const LONG_TERM = 'An extraordinarily long key term '.repeat(12).trim();
const ODD = String.raw`
registerSubject({
  id: 'odd', name: 'Odd <b>"Quoted"</b> &amp; Co\u2028</script><script>alert(1)</script>', short: 'ODD', grade: 'Grade 11',
  terms: [{ term: 1, weeks: [
    { week: 1, title: "Week with 'quotes' & <i>markup</i>", competencies: ['<b>Bold</b> competency', 42, null, { x: 1 }],
      sessions: [{ n: 1, title: 'First &lt;session&gt;', unit: 'odd-t1w1s1', deck: 'odd-t1w1s1', focus: 'x'.repeat(5000) },
        { n: 'two', title: 'not a session number' }] },
    { week: 'x', title: 'not a week' },
  ] }],
  docs: () => [{ id: 'odd-doc', label: '<em>Sheet</em>', title: 'Sheet "one"', week: 'Term 1 \u00b7 Week 1' }, { label: 'no id' }],
});
registerDeck({ id: 'odd-t1w1s1', subject: 'odd', term: 1, week: 1, session: 1, title: 'First', label: 'L', sections: [],
  slides: [
    { section: 's', title: 'terms', html: () => slideTerm([['Mise <b>en</b> place', 'Meaning with "quotes" &amp; <i>tags</i>', ''],
      ['${LONG_TERM}', 'too long to be a key', ''], ['', 'no name', ''], ['Crème &#233;clair &#x1F600; &#xD800;', 'accents', '']], 0) },
    { section: 's', title: 'broken', html: () => { throw new Error('a slide that fails'); } },
  ] });
`;

test('a lessons folder with odd text makes sound sources and a page module that runs', async () => {
  const root = lessonsFolder({
    'manifest.json': JSON.stringify({ version: '1', load: { index: [
      { kind: 'script', path: 'subjects/odd/odd.js' },
      { kind: 'script', path: 'subjects/odd/throws.js' },
      { kind: 'script', path: 'subjects/../outside.js' },
      { kind: 'script', path: 'subjects/odd/missing.js' },
      { kind: 'style', path: 'subjects/odd/odd.css' },
      { kind: 'script', path: 'subjects/odd/reach.js' },
    ] } }),
    'subjects/odd/odd.js': ODD,
    'subjects/odd/throws.js': 'throw new Error("a lesson file that fails");',
    'outside.js': "registerSubject({ id: 'escaped', name: 'Escaped', terms: [] });",
    // A lesson script cannot reach the tool's own realm.
    'subjects/odd/reach.js': "registerSubject({ id: 'reach', name: typeof require + ' ' + typeof process, terms: [] });",
  });
  try {
    const { sources, warnings } = makeSources(root);
    const warned = warnings.join('\n');
    for (const part of ['subjects/odd/throws.js: a lesson file that fails', 'subjects/../outside.js', 'subjects/odd/missing.js', 'odd-t1w1s1']) {
      assert.ok(warned.includes(part), `${part} in ${warned}`);
    }
    const byId = new Map(sources.entries.map((e) => [e.id, e]));
    assert.equal(byId.has('subject:escaped') || sources.entries.some((e) => /Escaped/.test(e.label)), false, 'nothing outside the folder ran');
    assert.ok(sources.entries.some((e) => e.label.startsWith('undefined undefined')), 'require and process are not in reach');

    for (const e of sources.entries) {
      for (const text of [e.label, ...e.keys, ...e.body]) {
        assert.equal(typeof text, 'string', e.id);
        assert.doesNotMatch(text, /[<>\u0000-\u001f\u2028\u2029]|&[a-z]+;/i, `${e.id}: ${text}`);
      }
      for (const key of e.keys) assert.ok(key.length <= 80, `${e.id}: a key of ${key.length} characters`);
      for (const line of e.body) assert.ok(line.length <= 400, `${e.id}: a line of ${line.length} characters`);
    }
    const session = byId.get('session:odd-t1w1s1');
    assert.deepEqual(session.keys, ['First <session>'.replace(/[<>]/g, ' ').replace(/\s+/g, ' ').trim(), 'Mise en place', 'Crème éclair 😀']);
    assert.ok(session.body.includes('Mise en place: Meaning with "quotes" & tags'));
    assert.ok(session.body[0].endsWith('\u2026'), 'a long focus is cut with an ellipsis');
    assert.equal(session.deck, true);
    assert.equal(byId.get('week:odd-t1w1').label, "Odd \"Quoted\" & Co alert(1): Term 1, Week 1: Week with 'quotes' & markup");
    assert.deepEqual(byId.get('week:odd-t1w1').body[1], 'Competencies: Bold competency; 42.');
    assert.equal(byId.get('doc:odd:odd-doc').label.includes('Sheet "one"'), true);
    assert.equal(sources.entries.filter((e) => e.kind === 'session' && e.id.startsWith('session:odd')).length, 1);

    const script = sourcesScript(sources);
    assert.doesNotMatch(script, /<\/script|\u2028|\u2029/i);
    const page = new vm.SourceTextModule(script, { context: vm.createContext({}) });
    await page.link(() => { throw new Error('the sources module imports nothing'); });
    await page.evaluate();
    assert.deepEqual(JSON.parse(JSON.stringify(page.namespace.ASSISTANT_SOURCES)), JSON.parse(JSON.stringify(sources)));
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
});

test('lesson markup reads as plain text', async () => {
  const cases = [
    ['B&amp;B plate', 'B&B plate'],
    ['<b>Bold</b> and <i>italic</i>', 'Bold and italic'],
    ['a &lt;tag&gt; written out', 'a tag written out'],
    ['&#233;&#xe9; &unknown; &#0; &#xD800;', 'éé'],
    ['line\nbreak\u2028and\ttab', 'line break and tab'],
    [42, '42'],
    [null, ''],
    [{ toString: () => 'object' }, ''],
  ];
  for (const [input, want] of cases) assert.equal(plainText(input), want, String(input));
});
