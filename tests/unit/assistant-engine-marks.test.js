'use strict';
// What the knowledge base asks of the page: every place it opens, every
// control it rings and every check a guided step waits for must be one the
// assistant on the page knows, or a guide would point at nothing; and a topic
// about a part of Lumevo that is built says how it works, not that it is coming.
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, appFile } = require('./helpers/page');
const { ENGINE_SCRIPTS, TOPIC_GLOBALS } = require('./helpers/assistant-globals');
const { declaredNames } = require('./helpers/lesson-globals');

/**
 * Every mark the app's own markup carries: data-guide="..." in a page or a
 * module's markup strings, or set with setAttribute('data-guide', '...').
 * @param {string} [dir] a folder of the front end, the whole of app/ by default
 */
function markedNames(dir = path.join(__dirname, '..', '..', 'app')) {
  const names = new Set();
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      if (entry.name !== 'vendor') for (const name of markedNames(file)) names.add(name);
      continue;
    }
    if (!/\.(?:js|html)$/.test(entry.name)) continue;
    const text = fs.readFileSync(file, 'utf8');
    for (const [, list] of text.matchAll(/data-guide(?:="|', ')([a-z0-9 -]+)["']/g)) {
      for (const name of list.split(' ')) if (name) names.add(name);
    }
  }
  return names;
}

/** The knowledge base, the engine and the page's tables; the window closes when the test ends. */
async function world(t) {
  const window = openWindow();
  t.after(() => window.close());
  await loadScripts(window, {
    'js/assistant/topics.js': TOPIC_GLOBALS,
    'js/assistant/sources.js': ['ASSISTANT_SOURCES'],
    ...ENGINE_SCRIPTS,
    'js/assistant/places.js': declaredNames(appFile('js/assistant/places.js')),
    'js/assistant/ui.js': declaredNames(appFile('js/assistant/ui.js')),
  });
  const g = (expr) => window.eval(expr);
  return { g, engine: g('new AssistantEngine(ASSISTANT_TOPICS, ASSISTANT_GROUPS, ASSISTANT_GUIDES, ASSISTANT_PATHS, ASSISTANT_SOURCES)') };
}

test('every place, mark and check the topics and their guides name is one the page knows', async (t) => {
  const { g, engine } = await world(t);
  const places = new Set(Object.keys(g('QUIBO_PLACES')));
  const marks = markedNames();
  for (const [mark] of g('QUIBO_3D_BUTTONS')) if (!marks.has(mark)) assert.fail(`the 3D buttons dress ${mark}, which no markup carries`);
  const checks = new Set(Object.keys(g('QUIBO_DONE')));
  const unknown = [];
  for (const topic of g('ASSISTANT_TOPICS')) {
    const { action } = topic;
    if (action && !places.has(action.place)) unknown.push(`${topic.id}: place ${action.place}`);
    if (action && action.highlight && !marks.has(action.highlight)) unknown.push(`${topic.id}: mark ${action.highlight}`);
    for (const [i, step] of (engine.guideOf(topic) || []).entries()) {
      const at = `${topic.id} step ${i + 1}`;
      if (!marks.has(step.mark)) unknown.push(`${at}: mark ${step.mark}`);
      if (step.place && !places.has(step.place)) unknown.push(`${at}: place ${step.place}`);
      for (const check of [step.done, step.skip]) if (check && !checks.has(check)) unknown.push(`${at}: check ${check}`);
      assert.ok(step.say, `${at} says what to do`);
    }
  }
  assert.deepEqual(unknown, []);
  for (const id of Object.keys(g('ASSISTANT_GUIDES'))) assert.ok(engine.topic(id), `the guide ${id} belongs to a topic`);
});

test('the places built now are told as they work, with a guide to each', async (t) => {
  const { g, engine } = await world(t);
  const topics = new Map(g('ASSISTANT_TOPICS').map((t) => [t.id, t]));
  // The marks each walk must reach, in order: the control that opens the place, then the choice in it.
  const walks = {
    'go-to': ['goto', 'nav-search'],
    view: ['view', 'layouts'],
    pane: ['view', 'panes'],
    layout: ['menu-appearance', 'nav-layouts'],
    appearance: ['menu-appearance', 'themes'],
    pin: ['week-pin'],
    taught: ['taught'],
    capture: ['capture-button'],
    chat: ['chat-button'],
    report: ['menu-report'],
    update: ['update-now'],
  };
  for (const [id, want] of Object.entries(walks)) {
    const steps = Array.from(engine.guideOf(topics.get(id)), (s) => s.mark);
    assert.deepEqual(steps.slice(-want.length), want, id);
  }
  const notYet = /later version|not in this version|still being finished|is not built|still to come/i;
  for (const topic of topics.values()) {
    if (topic.id === 'to-come') continue;
    for (const line of [...topic.answer, ...(topic.fixes || [])]) assert.doesNotMatch(line, notYet, topic.id);
  }
});

test('a mark finds the control the teacher looks at', async (t) => {
  const { g } = await world(t);
  const window = g('window');
  // jsdom lays nothing out: every element that is not hidden gets a box, as a browser would give it.
  window.HTMLElement.prototype.getBoundingClientRect = () => ({ left: 0, top: 0, width: 80, height: 30, right: 80, bottom: 30 });
  const cases = [
    ['the first of a list', '<a id="one" data-guide="card"></a><a id="two" data-guide="card"></a>', 'card', 'one'],
    ['one of several names', '<a id="one" data-guide="print doc-print"></a>', 'doc-print', 'one'],
    ['not a hidden one', '<a hidden data-guide="card"></a><a id="two" data-guide="card"></a>', 'card', 'two'],
    ['not a name that only starts the same', '<a data-guide="cards"></a><a id="two" data-guide="card"></a>', 'card', 'two'],
    ['an open dialog before the page beneath it',
      '<a data-guide="paper"></a><div role="dialog"><b id="in" data-guide="paper"></b></div>', 'paper', 'in'],
    ['a field before the card around it', '<div data-guide="paper"><b id="field" data-guide="paper"></b></div>', 'paper', 'field'],
    ['the card when its field is hidden', '<div id="card" data-guide="paper"><b hidden data-guide="paper"></b></div>', 'paper', 'card'],
    ['nothing when none is shown', '<a hidden data-guide="card"></a>', 'card', null],
    ['nothing for a name that is no mark', '<a data-guide="card"></a>', 'card"], a[x="', null],
  ];
  for (const [what, html, name, id] of cases) {
    window.document.body.innerHTML = html;
    const found = g('quiboMarked')(name);
    assert.equal(found ? found.id : null, id, what);
  }
});
