'use strict';
// Go to over a generated library of 3,000 entries (the curriculum's courses and
// clusters, then generated subjects' weeks, sessions and documents): the time
// from a keystroke in the search box to the found list drawn, for each
// keystroke of a few queries typed letter by letter, median and worst.
// In jsdom with the page's own scripts the figure is processor time of this
// process; with --host it is also measured in the real lumevo (headless), from
// the input event to the list laid out, in the page's own clock.
// Run: node tests/bench/navigator.bench.js [rounds] [--host]  (LUMEVO_BUILD_DIR for --host)

const { openWindow, loadScripts, appFile } = require('../unit/helpers/page');
const { declaredNames } = require('../unit/helpers/lesson-globals');
const { cpuMs, median } = require('./measure');

const ROUNDS = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a))) || 5;
const ENTRIES = 3000;
/** Each generated subject gives 3 x 8 x (1 + 4 + 24) = 696 entries: five are more than enough. */
const SUBJECTS = 5;
const QUERIES = ['napkin folds', 'week 7', 'session 3 plan', 'ser', 'quick quiz 12', 'zzz'];
const WORDS = ['napkin', 'folds', 'table', 'service', 'guests', 'orders', 'kitchen', 'safety', 'menu', 'room',
  'setting', 'serving', 'welcome', 'cleaning', 'baking', 'coffee', 'tea', 'bar', 'front', 'office'];
const KINDS = ['plan', 'notes', 'sheet', 'assessment', 'key', 'cards'];

/** Lesson script registering subjects of 3 terms x 8 weeks x 4 sessions with 6 documents a session. */
function library(subjects) {
  const word = (i) => WORDS[i % WORDS.length];
  let text = '';
  for (let s = 0; s < subjects; s++) {
    const id = 'gen' + s;
    const terms = [1, 2, 3].map((term) => ({ term, weeks: Array.from({ length: 8 }, (_, w) => ({
      week: w + 1, title: `${word(s + w)} and ${word(s + w + 3)} ${term}`,
      sessions: Array.from({ length: 4 }, (__, n) => ({ n: n + 1, title: `${word(s + w + n)} ${word(n + 7)} practice`,
        focus: `The ${word(w + n + 11)} of the ${word(s + n + 5)}` })),
    })) }));
    const docs = [];
    for (const { term, weeks } of terms) {
      for (const w of weeks) {
        for (const session of w.sessions) {
          KINDS.forEach((kind, k) => docs.push({ id: `${kind}-t${term}w${w.week}s${session.n}`, kind,
            week: `Term ${term} \u00b7 Week ${w.week}`, session: session.n,
            label: `Session ${session.n}: ${k === 3 ? 'quick quiz ' + (w.week + 4) : kind + ' ' + word(k + w.week)}` }));
        }
      }
    }
    text += `registerSubject(${JSON.stringify({ id, name: 'Generated ' + word(s) + ' ' + s, short: 'GEN' + s, grade: 'Grade 11',
      cluster: 'Hospitality and Tourism', terms }).slice(0, -1)}, docs: () => DOCS_${s} });
      var DOCS_${s} = ${JSON.stringify(docs)};`;
  }
  return text;
}

/** Cuts the last subjects' documents until the index holds exactly `entries`; run in the page. */
function trim(entries, subjects) {
  let extra = Navigator.buildIndex().length - entries;
  for (let s = subjects - 1; s >= 0 && extra > 0; s--) {
    const docs = window['DOCS_' + s];
    const cut = Math.min(extra, docs.length);
    docs.length -= cut;
    extra -= cut;
  }
}

/** The main page's modules the navigator needs, with a generated library of exactly ENTRIES entries. */
function world() {
  const own = (rel) => declaredNames(appFile(rel));
  const window = openWindow();
  loadScripts(window, { 'js/icons.js': own('js/icons.js'), 'js/util.js': own('js/util.js'), 'js/slides.js': own('js/slides.js') });
  window.eval(library(SUBJECTS).replace(/var DOCS_/g, 'window.DOCS_'));
  loadScripts(window, {
    'js/lookup.js': ['* as Lookup'], 'js/addresses.js': ['* as Addresses'],
    'js/curriculum.js': ['CURRICULUM', 'curriculumCourses', 'curriculumCourse'], 'js/pages.js': own('js/pages.js'),
    'js/overlay.js': own('js/overlay.js'), 'js/navigator.js': own('js/navigator.js'),
  });
  window.eval(`var App = { shown: '#/', parse: () => ({ page: 'library' }), deckRoute: () => ({ page: 'library' }),
    go() {}, subject: null, term: 2 };`);
  const Navigator = window.eval('Navigator');
  window.eval(`(${trim})(${ENTRIES}, ${SUBJECTS})`);
  return { window, Navigator };
}

function inJsdom() {
  const { window, Navigator } = world();
  Navigator.open();
  const box = window.document.querySelector('.nv-box');
  const times = [];
  const markup = [];
  let entries = 0;
  for (let round = 0; round < ROUNDS; round++) {
    for (const query of QUERIES) {
      for (let i = 1; i <= query.length; i++) {
        box.value = query.slice(0, i);
        times.push(cpuMs(() => box.dispatchEvent(new window.Event('input', { bubbles: true }))));
        // The page's own share: the search and the rows' markup, without jsdom's parsing of it.
        markup.push(cpuMs(() => Navigator.foundMarkup(box.value, Navigator.search(box.value))));
      }
      box.value = '';
      box.dispatchEvent(new window.Event('input', { bubbles: true }));
    }
    entries = Navigator.state.index.length;
    window.eval('Overlay').close({ quiet: true });
    Navigator.open();
  }
  const first = cpuMs(() => { Navigator.state.index = null; Navigator.search('a'); });
  return { entries, keystrokes: times.length, median: median(times), worst: Math.max(...times), markup: median(markup), index: first };
}

/** The same keystrokes in the real page, with the generated library registered beside the sample lessons. */
async function inHost() {
  const path = require('node:path');
  const { ROOT, APP_ORIGIN, startService, startLumevo, until } = require('../e2e/harness');
  const service = await startService(path.join(ROOT, 'lessons'));
  const app = await startLumevo({ services: [service.url] });
  try {
    const page = await app.mainPage();
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.goto(`${APP_ORIGIN}/launch.html`);
    await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the main page' });
    await until(() => page.evaluate(() => typeof Lumevo === 'object' && !!Lumevo.SUBJECTS.fbo),
      { timeout: 30000, what: 'the navigator' });
    const script = library(SUBJECTS).replace(/var DOCS_/g, 'window.DOCS_');
    return await page.evaluate(({ script, entries, queries, rounds, trim, subjects }) => {
      (0, eval)(script);
      (0, eval)(`(${trim})(${entries}, ${subjects})`);
      const times = [];
      const scripts = [];
      for (let round = 0; round < rounds; round++) {
        Lumevo.Navigator.open();
        const box = document.querySelector('.nv-box');
        for (const query of queries) {
          for (let i = 1; i <= query.length; i++) {
            box.value = query.slice(0, i);
            const start = performance.now();
            box.dispatchEvent(new Event('input', { bubbles: true }));
            const drawn = performance.now();
            void document.querySelector('.nv-body').getBoundingClientRect(); // the list laid out
            times.push(performance.now() - start);
            scripts.push(drawn - start);
          }
        }
        const count = Lumevo.Navigator.state.index.length;
        Lumevo.Overlay.close({ quiet: true });
        if (round === rounds - 1) {
          const sorted = times.slice().sort((a, b) => a - b);
          const script = scripts.slice().sort((a, b) => a - b)[Math.floor(scripts.length / 2)];
          return { entries: count, keystrokes: times.length, median: sorted[Math.floor(sorted.length / 2)],
            worst: sorted[sorted.length - 1], script };
        }
      }
      return null;
    }, { script, entries: ENTRIES, queries: QUERIES, rounds: ROUNDS, trim: String(trim), subjects: SUBJECTS });
  } finally {
    await app.stop();
    await service.stop();
  }
}

(async () => {
  const j = inJsdom();
  console.log(`navigator search, jsdom: ${j.entries} entries, ${j.keystrokes} keystrokes: ` +
    `median ${j.median.toFixed(2)} ms, worst ${j.worst.toFixed(2)} ms a keystroke to the list drawn ` +
    `(the page's own share, search and markup: median ${j.markup.toFixed(2)} ms); ` +
    `the index built on the first search ${j.index.toFixed(1)} ms`);
  if (process.argv.includes('--host')) {
    const h = await inHost();
    console.log(`navigator search, real lumevo: ${h.entries} entries, ${h.keystrokes} keystrokes: ` +
      `median ${h.median.toFixed(2)} ms, worst ${h.worst.toFixed(2)} ms a keystroke to the list laid out ` +
      `(of which the script, search and markup set: median ${h.script.toFixed(2)} ms)`);
  }
})().catch((err) => {
  console.error(err);
  process.exit(1);
});
