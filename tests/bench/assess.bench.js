'use strict';
// Two figures of the assessments, in jsdom with the page's own scripts:
// - building sets A to D of a 50-item test (the TOS planned, places filled, sets built);
// - drawing the dashboard with 200 stored assessments, each printed once.
// Times are processor time of this process, median of the rounds. With --host,
// the dashboard is also drawn in the real lumevo (headless, the sample lessons):
// 200 fbo tests made in the page (one in four printed), then the dashboard timed there.
// Run: node tests/bench/assess.bench.js [rounds] [--host]  (LUMEVO_BUILD_DIR for --host)

const { assessWorld } = require('../unit/helpers/assess-world');
const { appFile, loadScripts } = require('../unit/helpers/page');
const { declaredNames } = require('../unit/helpers/lesson-globals');
const { cpuMs, median } = require('./measure');

const ROUNDS = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a))) || 9;
const SESSIONS = 4;
const IDEAS_PER_LEVEL = 4;

/** A bank of 4 sessions x 6 levels x 4 ideas, each idea in 3 versions, two of them multiple choice. */
function bank() {
  const levels = ['remember', 'understand', 'apply', 'analyze', 'evaluate', 'create'];
  let text = `registerSubject({ id: 'bn', name: 'Bench', short: 'BN', grade: 'Grade 11', terms: [{ term: 1, weeks: [{ week: 1, title: 'W',
    sessions: [${Array.from({ length: SESSIONS }, (_, i) => `{ n: ${i + 1}, title: 'S${i + 1}', unit: 'bn-t1w1s${i + 1}' }`).join(',')}] }] }], docs: () => [] });`;
  for (let s = 1; s <= SESSIONS; s++) {
    const items = [];
    for (const level of levels) {
      for (let k = 0; k < IDEAS_PER_LEVEL; k++) {
        const mc = k < 3;
        const versions = [0, 1, 2].map((v) => (mc
          ? `{ stem: 'Q ${s}${level}${k} v${v} <b>x</b>', choices: ['a${v}', 'b${v}', 'c${v}', 'd${v}'], key: 'ABCD'[${v}], why: 'w' }`
          : `{ stem: 'S ${s}${level}${k} v${v}', guide: 'g' }`));
        items.push(`{ idea: 'i${s}-${level}-${k}', type: '${mc ? 'mc' : 'short'}', level: '${level}', versions: [${versions.join(',')}] }`);
      }
    }
    text += `registerItems({ subject: 'bn', unit: 'bn-t1w1s${s}', items: [${items.join(',')}] });`;
  }
  return text;
}

function buildSets() {
  const { Assess } = assessWorld({ lessons: bank() });
  const units = Array.from({ length: SESSIONS }, (_, i) => `bn-t1w1s${i + 1}`);
  const times = [];
  let sets = [];
  for (let i = 0; i < ROUNDS; i++) {
    times.push(cpuMs(() => {
      const a = Assess.readAssessment({ id: 'a-bench-' + i, subject: 'bn', items: 50, sets: 4 });
      a.coverage = units.map((unit) => ({ unit, weight: 90, included: true }));
      Assess.plan(a);
      Assess.sync(a);
      sets = Assess.build(a);
    }));
  }
  const items = sets.reduce((n, s) => n + s.count, 0);
  return { ms: median(times), items };
}

function dashboard() {
  const seedWorld = assessWorld({ lessons: bank() });
  const { Assess } = seedWorld;
  const units = Array.from({ length: SESSIONS }, (_, i) => `bn-t1w1s${i + 1}`);
  const list = [];
  for (let i = 0; i < 200; i++) {
    const a = Assess.readAssessment({ id: 'a-dash-' + i, subject: 'bn', items: 30, sets: 2, name: 'Test ' + i });
    a.coverage = units.map((unit) => ({ unit, weight: 90, included: true }));
    Assess.plan(a);
    Assess.sync(a);
    a.places.forEach((p) => { p.reviewed = i % 2 === 0; });
    const v = Assess.printable(a);
    delete v.fresh;
    v.at = '2026-10-11T02:00:00.000Z';
    a.versions.push(v);
    list.push(a);
  }
  const stored = JSON.stringify({ list, own: [], used: {} });
  const world = assessWorld({ kept: { 'lumevo.assessments': stored }, lessons: bank() });
  world.window.document.body.innerHTML = '<section id="assessments"></section>';
  world.window.eval('var App = { go() {}, library: null };');
  loadScripts(world.window, {
    'js/assess-docs.js': declaredNames(appFile('js/assess-docs.js')),
    'js/assessments.js': declaredNames(appFile('js/assessments.js')),
  });
  const place = world.g('Assessments');
  const times = [];
  const markup = [];
  for (let i = 0; i < ROUNDS; i++) {
    times.push(cpuMs(() => place.open({ page: 'assess', id: '', step: '' })));
    // The page's own share: reading the store, the statuses and the markup, without jsdom's parsing of it.
    markup.push(cpuMs(() => place.dashboard()));
  }
  const cards = world.window.document.querySelectorAll('.as-card').length;
  return { ms: median(times), markup: median(markup), cards, kb: Math.round(stored.length / 1024) };
}

/** The dashboard over 200 printed fbo tests in the real page; wall time in the page, median of the rounds. */
async function dashboardInHost() {
  const path = require('node:path');
  const { ROOT, APP_ORIGIN, startService, startLumevo, until } = require('../e2e/harness');
  const service = await startService(path.join(ROOT, 'lessons'));
  const app = await startLumevo({ services: [service.url] });
  try {
    const page = await app.mainPage();
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.goto(`${APP_ORIGIN}/launch.html`);
    await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the main page' });
    await until(() => page.evaluate(() => typeof Lumevo === 'object' && !!Lumevo.SUBJECTS.fbo), { what: 'the lessons' });
    return await page.evaluate((rounds) => {
      // Made in memory and kept with one write: 200 writes of a growing record would time the setup, not the page.
      const data = Lumevo.Assess.data();
      const ideas = Lumevo.Assess.ideas('fbo', data);
      const units = Lumevo.Assess.rows('fbo', data).filter((s) => !s.mastery).map((s) => s.unit);
      for (let i = 0; i < 200; i++) {
        const a = Lumevo.Assess.readAssessment({ id: 'a-bench-' + i, subject: 'fbo', name: 'Test ' + i, created: new Date().toISOString() });
        a.coverage = units.map((unit) => ({ unit, weight: 90, included: true }));
        Lumevo.Assess.plan(a, ideas);
        Lumevo.Assess.sync(a, ideas, data);
        a.places.forEach((p) => { p.reviewed = true; });
        // One in four printed: 200 printed 30-item tests in two sets pass the browser's storage quota.
        if (i % 4 === 0) {
          const v = Lumevo.Assess.printable(a, ideas, data);
          delete v.fresh;
          v.at = a.created;
          a.versions.push(v);
        }
        data.list.push(a);
      }
      if (!Lumevo.Assess.save(data)) return { failed: Lumevo.Assess.failure };
      Lumevo.App.go('#/assess');
      const times = [];
      for (let i = 0; i < rounds; i++) {
        const start = performance.now();
        Lumevo.Assessments.open({ page: 'assess', id: '', step: '' });
        document.body.offsetHeight; // the layout the teacher waits for
        times.push(performance.now() - start);
      }
      times.sort((x, y) => x - y);
      return { ms: times[Math.floor(times.length / 2)], cards: document.querySelectorAll('.as-card').length,
        kb: Math.round(localStorage.getItem('lumevo.assessments').length / 1024) };
    }, ROUNDS);
  } finally {
    await app.stop();
    await service.stop();
  }
}

async function main() {
const sets = buildSets();
console.log(`sets A to D of a 50-item test: ${sets.ms.toFixed(1)} ms processor time (median of ${ROUNDS}; ${sets.items} items over 4 sets)`);
const dash = dashboard();
console.log(`dashboard with 200 stored assessments: ${dash.ms.toFixed(1)} ms processor time in jsdom, of which ${dash.markup.toFixed(1)} ms ` +
  `the store, statuses and markup (median of ${ROUNDS}; ${dash.cards} cards, ${dash.kb} KB stored)`);
if (process.argv.includes('--host')) {
  const host = await dashboardInHost();
  if (host.failed) throw new Error(host.failed);
  console.log(`dashboard with 200 stored assessments in lumevo: ${host.ms.toFixed(1)} ms in the page (median of ${ROUNDS}; ${host.cards} cards, ${host.kb} KB stored)`);
}
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
