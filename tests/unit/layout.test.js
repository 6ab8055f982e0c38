'use strict';
// The navigation layouts on the main page's own markup, with the shell: where
// Settings sits, which place is lit, and the bars' menus and documents as the
// teacher moves through a subject, All documents and Assessments.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openSlidesPage, settle } = require('./helpers/slides-world');
const { shellMarkup, SHELL_SCRIPTS } = require('./helpers/shell-page');
const { appFile } = require('./helpers/page');
const { declaredNames } = require('./helpers/lesson-globals');

const own = (rel) => declaredNames(appFile(rel));

/** Two subjects: FBO 11 in terms with weeks and documents, and a one-term Grade 12 subject. */
const SUBJECTS_FIXTURE = `
registerSubject({
  id: 'fbo', name: 'Food and Beverage Operation', short: 'FBO', grade: 'Grade 11',
  terms: [{ term: 1, weeks: [] }, { term: 2, weeks: [
    { week: 1, title: 'Preparing the room', sessions: [{ n: 1, deck: 'fbo-t2w1s1' }, { n: 2, deck: 'fbo-t2w1s2' }] },
    { week: 3, title: 'Guests', sessions: [{ n: 1 }, { n: 2 }] }] }],
  docs: () => [
    { id: 'mod-t2w1', kind: 'module', week: 'Term 2 \\u00b7 Week 1', label: 'Module 1' },
    { id: 'plan-t2w1s1', kind: 'plan', week: 'Term 2 \\u00b7 Week 1', session: 1, label: 'Session 1: lesson plan' },
    { id: 'cards-t2w1s1', kind: 'cards', week: 'Term 2 \\u00b7 Week 1', session: 1, label: 'Session 1: cards' },
    { id: 'plan-t2w1s2', kind: 'plan', week: 'Term 2 \\u00b7 Week 1', session: 2, label: 'Session 2: lesson plan' },
    { id: 'notes-t2w3s2', kind: 'notes', week: 'Term 2 \\u00b7 Week 3', session: 2, label: 'Session 2: notes' },
    { id: 'pacing-t2', kind: 'pacing', week: 'Term 2', label: 'Pacing guide' },
  ],
});
registerSubject({
  id: 'bpp', name: 'Bread and Pastry Production', short: 'BPP', grade: 'Grade 12', period: 'grade',
  terms: [{ term: 1, weeks: [{ week: 3, title: 'Cakes', sessions: [{ n: 1 }] }] }],
  docs: () => [{ id: 'plan-w3', kind: 'plan', week: 'Grade 12 \\u00b7 Week 3', session: 1, label: 'Session 1: lesson plan' }],
});`;

/** The main page with the layouts and the view settings in the page's order; `kept` is the view record. */
async function openPage({ kept = {}, hash = '#/' } = {}) {
  const scripts = {};
  for (const [file, names] of Object.entries(SHELL_SCRIPTS)) {
    if (file === 'js/keys.js') {
      scripts['js/layout.js'] = own('js/layout.js');
      scripts['js/view.js'] = own('js/view.js');
    }
    scripts[file] = names;
  }
  const page = await openSlidesPage({
    html: shellMarkup(),
    page: 'index.html' + hash,
    scripts: Object.assign({
      'js/projector.js': own('js/projector.js'), 'js/presenter.js': own('js/presenter.js'),
    }, scripts),
    setup(window) {
      window.eval(SUBJECTS_FIXTURE);
      window.localStorage.setItem('lumevo.view', JSON.stringify(kept));
    },
  });
  const { window } = page;
  window.history.back = () => {};
  // Started as the page's entry module starts them: the look before anything is drawn, then the shell.
  window.eval('PageView').apply();
  window.eval('App').init();
  await settle();
  page.$ = (s) => window.document.querySelector(s);
  page.$$ = (s) => [...window.document.querySelectorAll(s)];
  page.App = window.eval('App');
  page.go = async (address) => { page.App.go(address); await settle(); };
  /** A menu's options: [label, address, selected], and whether it is disabled. */
  page.menu = (key) => {
    const select = page.$('select[data-ly-menu="' + key + '"]');
    return { disabled: select.disabled, options: [...select.options].map((o) => [o.textContent, o.value, o.selected]) };
  };
  page.selected = (key) => page.menu(key).options.filter((o) => o[2]).map((o) => o[0]).join();
  page.lit = () => page.$$('[aria-current="page"][data-ly-lit], a[data-ly][aria-current="page"]')
    .map((el) => el.getAttribute('data-ly-lit') || el.getAttribute('data-ly')).sort();
  return page;
}

test('Settings sits at the side panel\'s foot in the sidebar and rail, at the header\'s end otherwise', async (t) => {
  const page = await openPage({ kept: { nav: 'sidebar' } });
  const Layout = page.window.eval('Layout');
  for (const [nav, parent] of [['sidebar', 'ly-side-foot'], ['bars', 'app-header'], ['rail', 'ly-side-foot'], ['path', 'app-header'],
    ['floating', 'app-header']]) {
    await t.test(nav, async () => {
      Layout.apply(nav);
      const settings = page.$('.app-settings');
      assert.ok(settings.parentElement.classList.contains(parent));
      assert.equal(settings.parentElement.lastElementChild, settings);
      assert.equal(page.window.document.body.getAttribute('data-layout'), nav === 'floating' ? 'path' : nav);
    });
  }
  await t.test('the pieces are built once', async () => {
    assert.equal(page.$$('.ly-side').length, 1);
    assert.equal(page.$$('.ly-bar').length, 1);
    assert.equal(page.$$('.ly-home').length, 1);
  });
});

test('the lit place and My subject follow where the teacher is', async (t) => {
  const page = await openPage({ kept: { nav: 'sidebar' } });
  // Home (in the header) and the side panel's Library both light on the library pages.
  const cases = [
    ['the library', '#/', ['library', 'library']],
    ['a track', '#/browse/techpro', ['library', 'library']],
    ['a week', '#/s/fbo/t2/w1', ['mine']],
    ['the slides', '#/deck/fbo-t2w1s1', ['mine']],
    ['All documents', '#/docs/fbo', ['docs']],
    ['Assessments', '#/assess', ['assess']],
  ];
  for (const [name, address, lit] of cases) {
    await t.test(name, async () => {
      await page.go(address);
      assert.deepEqual(page.lit(), lit);
    });
  }
  await t.test('My subject names the current subject with its grade', async () => {
    await page.go('#/s/bpp/t1');
    const mine = page.$('[data-ly-place="mine"]');
    assert.equal(mine.textContent, 'BPP 12');
    assert.equal(mine.getAttribute('href'), '#/s/bpp');
    assert.equal(page.$('[data-ly-place="docs"]').getAttribute('href'), '#/docs/bpp');
  });
});

test('the bars: the subject menu, Term, Week, Session and the session\'s documents', async (t) => {
  const page = await openPage({ kept: { nav: 'bars' } });

  await t.test('on the library the subject menu reads Choose a subject; choosing one goes to its page', async () => {
    await page.go('#/');
    assert.deepEqual(page.menu('subject').options, [['Choose a subject', '', true], ['FBO 11', '#/s/fbo', false],
      ['BPP 12', '#/s/bpp', false], ['All subjects: the library', '#/', false]]);
    const select = page.$('select[data-ly-menu="subject"]');
    select.value = '#/s/bpp';
    select.dispatchEvent(new page.window.Event('change', { bubbles: true }));
    await settle();
    assert.equal(page.window.location.hash, '#/s/bpp');
  });

  await t.test('on a session: its period, week and session chosen, its documents linked, the others dimmed', async () => {
    await page.go('#/s/fbo/t2/w1/s1');
    assert.equal(page.selected('subject'), 'FBO 11');
    assert.deepEqual(page.menu('term').options, [['Term 1', '#/s/fbo/t1', false], ['Term 2', '#/s/fbo/t2', true]]);
    assert.equal(page.$('[data-ly-label="term"]').textContent, 'Term');
    assert.deepEqual(page.menu('week').options, [['All weeks', '#/s/fbo/t2', false], ['Week 1', '#/s/fbo/t2/w1', true],
      ['Week 3', '#/s/fbo/t2/w3', false]]);
    assert.equal(page.selected('session'), 'Session 1');
    const href = (key) => page.$('a[data-ly="' + key + '"]').getAttribute('href');
    assert.deepEqual(['plan', 'notes', 'sheets', 'assessment', 'key', 'module'].map((k) => href('kind-' + k)),
      ['#/docs/fbo/plan-t2w1s1', null, '#/docs/fbo/cards-t2w1s1', null, null, '#/docs/fbo/mod-t2w1']);
    const notes = page.$('a[data-ly="kind-notes"]');
    assert.deepEqual([notes.getAttribute('aria-disabled'), notes.getAttribute('tabindex')], ['true', '-1']);
    assert.equal(href('printset'), '#/s/fbo/t2/w1/s1');
  });

  await t.test('a period without weeks: Week says so and Session waits for a week', async () => {
    await page.go('#/s/fbo/t1');
    assert.deepEqual(page.menu('week'), { disabled: true, options: [['No weeks yet', '', true]] });
    assert.deepEqual(page.menu('session'), { disabled: true, options: [['Choose a week first', '', true]] });
    assert.equal(page.$('a[data-ly="printset"]').getAttribute('aria-disabled'), 'true');
  });

  await t.test('in All documents a "Term 2 · Week 3" document shows Term 2, Week 3 and its session, its kind lit', async () => {
    await page.go('#/s/fbo/t2/w1/s2');
    await page.go('#/docs/fbo/notes-t2w3s2');
    assert.deepEqual([page.selected('term'), page.selected('week'), page.selected('session')], ['Term 2', 'Week 3', 'Session 2']);
    assert.equal(page.$('a[data-ly="kind-notes"]').getAttribute('aria-current'), 'page');
    assert.equal(page.$('a[data-ly="docs"]').getAttribute('aria-current'), null, 'Documents is lit only when no kind is');
    assert.equal(page.$('a[data-ly="library"]').getAttribute('href'), '#/s/fbo/t2/w1/s2', 'Library goes back to the lesson place');
  });

  await t.test('a one-term subject\'s document ("Grade 12 · Week 3") keeps the last lesson place', async () => {
    await page.go('#/s/fbo/t2/w1/s2');
    await page.go('#/docs/bpp/plan-w3');
    assert.deepEqual([page.selected('week'), page.selected('session')], ['Week 1', 'Session 2']);
    assert.equal(page.$('a[data-ly="docs"]').getAttribute('aria-current'), 'page');
  });

  await t.test('Assessments keeps the last lesson place and lights Assessments', async () => {
    await page.go('#/assess');
    assert.deepEqual([page.selected('week'), page.selected('session')], ['Week 1', 'Session 2']);
    assert.equal(page.$('a[data-ly="assess"]').getAttribute('aria-current'), 'page');
    assert.equal(page.$('a[data-ly="library"]').getAttribute('aria-current'), null);
  });

  await t.test('an assessment opened from the library names its own subject, never "Choose a subject"', async () => {
    page.window.localStorage.setItem('lumevo.assessments', JSON.stringify({ list: [
      { id: 'a-9', subject: 'bpp', kind: 'summative', name: 'Bread test', term: 1 }], own: [], used: {} }));
    await page.go('#/');
    await page.go('#/assess/a-9');
    const options = page.menu('subject').options;
    assert.deepEqual(options.filter(([, , on]) => on).map(([label]) => label), ['BPP 12']);
    assert.ok(!options.some(([label]) => label === 'Choose a subject'));
  });
});
