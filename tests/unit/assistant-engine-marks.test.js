'use strict';
// What the knowledge base asks of the page: every place it opens, every
// control it rings and every check a guided step waits for must be one the
// assistant on the page knows, or a guide would point at nothing; and a topic
// about a part of Lumevo that is built says how it works, not that it is coming.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, appFile } = require('./helpers/page');
const { ENGINE_GLOBALS, TOPIC_GLOBALS } = require('./helpers/assistant-globals');
const { declaredNames } = require('./helpers/lesson-globals');

/** The knowledge base, the engine and the page's tables; the window closes when the test ends. */
async function world(t) {
  const window = openWindow();
  t.after(() => window.close());
  await loadScripts(window, {
    'js/assistant/topics.js': TOPIC_GLOBALS,
    'js/assistant/sources.js': ['ASSISTANT_SOURCES'],
    'js/assistant/engine.js': ENGINE_GLOBALS,
    'js/assistant/ui.js': declaredNames(appFile('js/assistant/ui.js')),
  });
  const g = (expr) => window.eval(expr);
  return { g, engine: g('new AssistantEngine(ASSISTANT_TOPICS, ASSISTANT_GROUPS, ASSISTANT_GUIDES, ASSISTANT_PATHS, ASSISTANT_SOURCES)') };
}

test('every place, mark and check the topics and their guides name is one the page knows', async (t) => {
  const { g, engine } = await world(t);
  const places = new Set(Object.keys(g('QUIBO_PLACES')));
  const marks = new Set(Object.keys(g('QUIBO_MARKS')));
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
