'use strict';
// The Assessments dashboard over 10 and over 1,000 stored assessments, each a
// 30-item test in two sets printed once, kept as the host keeps them: one
// record per assessment beside the index. Times are processor time of this
// process in jsdom with the page's own scripts, median of the rounds: reading
// the store (Assess.data), and opening the dashboard (store, statuses, markup
// and jsdom's parsing of it).
// Run: node --experimental-vm-modules tests/bench/assess-dashboard.bench.js [rounds]

const { assessWorld } = require('../unit/helpers/assess-world');
const { appFile, loadScripts, importModule } = require('../unit/helpers/page');
const { declaredNames } = require('../unit/helpers/lesson-globals');
const { recordsHost } = require('../unit/helpers/records-host');
const { cpuMs, median } = require('./measure');

const ROUNDS = Number(process.argv.slice(2).find((a) => /^\d+$/.test(a))) || 7;
const SIZES = [10, 1000];

/** The records of `count` printed assessments, made once from one planned test. */
async function storedRecords(count) {
  const { window, Assess } = await assessWorld();
  const a = Assess.create('fx', { units: ['fx-t1w1s1', 'fx-t1w2s1'] });
  a.items = 30;
  a.sets = 2;
  Assess.plan(a);
  Assess.sync(a);
  a.places.forEach((p) => { p.reviewed = true; });
  const v = Assess.printable(a);
  delete v.fresh;
  v.at = '2026-10-11T02:00:00.000Z';
  a.versions.push(v);
  const list = Array.from({ length: count }, (_, i) => Object.assign(JSON.parse(JSON.stringify(a)), { id: 'a-dash-' + i, name: 'Test ' + i }));
  const { splitAssessments } = await importModule(window, 'js/assess-records.js');
  return Object.fromEntries(splitAssessments({ list, own: [], used: {} }));
}

async function dashboard(count) {
  const kept = await storedRecords(count);
  const world = await assessWorld();
  const { window } = world;
  // Kept as the host keeps them (the browser's storage would not hold 1,000).
  const host = recordsHost(Object.assign({ 'lumevo.records.moved': '{}' }, kept));
  await loadScripts(window, { 'js/records.js': ['Records'] });
  await window.Records.load({ invoke: host.invoke });
  window.document.body.innerHTML = '<section id="assessments"></section>';
  await loadScripts(window, {
    'js/assess-docs.js': declaredNames(appFile('js/assess-docs.js')),
    'js/assessments.js': declaredNames(appFile('js/assessments.js')),
  });
  const { App } = await importModule(window, 'js/app.js');
  App.go = () => {};
  App.library = null;
  const place = world.g('Assessments');
  const read = [];
  const open = [];
  for (let i = 0; i < ROUNDS; i++) {
    read.push(cpuMs(() => world.Assess.data()));
    open.push(cpuMs(() => place.open({ page: 'assess', id: '', step: '' })));
  }
  const kb = Math.round(Object.values(kept).reduce((n, text) => n + text.length, 0) / 1024);
  return { read: median(read), open: median(open), cards: window.document.querySelectorAll('.as-card').length, kb };
}

async function main() {
  const figures = [];
  for (const count of SIZES) {
    const f = await dashboard(count);
    figures.push(f);
    console.log(`dashboard over ${count} stored assessments: ${f.open.toFixed(1)} ms to open, of which reading the store ` +
      `${f.read.toFixed(1)} ms (median of ${ROUNDS}; ${f.cards} cards, ${f.kb} KB stored)`);
  }
  console.log(`1,000 against 10: ${(figures[1].open / figures[0].open).toFixed(1)}x`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
