'use strict';
// How fast Quibo answers: every question of the test table and of the wide
// question sets asked in turn (the first question, which fills the caches, left out), and the lookup tables made
// for the sample subject with the most sessions and documents. Processor time
// per call is what the figures mean on a shared machine.
//   node tests/bench/assistant-bench.js [rounds]
//   (Node needs --experimental-vm-modules: the assistant's files are modules.)
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { openWindow, loadScripts, importModule, appFile } = require('../unit/helpers/page');
const { declaredNames } = require('../unit/helpers/lesson-globals');
const { ASSISTANT_QUESTIONS: TABLE } = require('../unit/helpers/assistant-questions');
const ASSISTANT_QUESTIONS = TABLE.concat(require('../quibo/tuning'), require('../quibo/held-out'));
const { cpuMs } = require('./measure');

const ROOT = path.join(__dirname, '..', '..');
const ROUNDS = Number(process.argv[2]) || 5;

/** A window with the lesson model, every sample lesson and the assistant's modules. */
async function loadWorld() {
  const window = openWindow();
  const own = (rel) => declaredNames(appFile(rel));
  await loadScripts(window, Object.fromEntries(['js/icons.js', 'js/util.js', 'js/slides.js', 'js/figure.js'].map((f) => [f, own(f)])));
  const manifest = JSON.parse(fs.readFileSync(path.join(ROOT, 'lessons', 'manifest.json'), 'utf8'));
  await importModule(window, 'js/globals.js');
  for (const entry of manifest.load.index) {
    if (entry.kind === 'style') continue;
    new vm.Script(fs.readFileSync(path.join(ROOT, 'lessons', ...entry.path.split('/')), 'utf8'), { filename: entry.path })
      .runInContext(window);
  }
  const topics = await importModule(window, 'js/assistant/topics.js');
  const { ASSISTANT_SOURCES } = await importModule(window, 'js/assistant/sources.js');
  const { AssistantEngine } = await importModule(window, 'js/assistant/engine.js');
  window.__engine = () => new AssistantEngine(topics.ASSISTANT_TOPICS, topics.ASSISTANT_GROUPS, topics.ASSISTANT_GUIDES,
    topics.ASSISTANT_PATHS, ASSISTANT_SOURCES);
  return window;
}

/** Each subject's context, as Quibo's page module makes it. */
function contexts(window) {
  return window.eval(`Object.values(SUBJECTS).map((s) => {
    let docs = [];
    try { docs = typeof s.docs === 'function' ? s.docs() : []; } catch (e) { docs = []; }
    return { id: s.id, place: 'lessons', state: {}, where: '',
      decks: Object.values(DECKS).filter((d) => d.subject === s.id).map((d) => ({ id: d.id, term: d.term, week: d.week, session: d.session, title: d.title })),
      docs: (docs || []).map((d) => ({ id: d.id, label: d.label, week: d.week || '', session: d.session || '' })) };
  })`);
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

async function main() {
  const window = await loadWorld();
  const all = contexts(window);
  const biggest = all.sort((a, b) => (b.decks.length + b.docs.length) - (a.decks.length + a.docs.length))[0];
  const engine = window.__engine();

  const builds = [];
  for (let i = 0; i < ROUNDS * 4; i++) {
    engine.prep = null;
    builds.push(cpuMs(() => engine.lookup(biggest)));
  }
  builds.sort((a, b) => a - b);

  const times = [];
  engine.start(biggest);
  engine.ask(ASSISTANT_QUESTIONS[0][0], biggest);
  for (let r = 0; r < ROUNDS; r++) {
    for (const [question] of ASSISTANT_QUESTIONS.slice(1)) {
      engine.start(biggest);
      times.push(cpuMs(() => engine.ask(question, biggest)));
    }
  }
  times.sort((a, b) => a - b);
  console.log(`subject ${biggest.id}: ${biggest.decks.length} sessions with slides, ${biggest.docs.length} documents, ` +
    `${engine.prep.items.length} items`);
  console.log(`lookup tables: median ${percentile(builds, 0.5).toFixed(2)} ms, worst ${builds.at(-1).toFixed(2)} ms (processor time)`);
  console.log(`a question answered: median ${percentile(times, 0.5).toFixed(3)} ms, 99th percentile ` +
    `${percentile(times, 0.99).toFixed(3)} ms over ${times.length} answers (processor time)`);
}

main().then(() => process.exit(0), (err) => { console.error(err); process.exit(1); });
