'use strict';
// The lesson look-ups and the addresses, imported as ES modules the way the main
// page's entry module imports them, over lessons registered as lesson files do.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { openWindow, loadScripts, importModule } = require('./helpers/page');
const { SLIDES_GLOBALS } = require('./helpers/lesson-globals');

const LESSONS = `
registerSubject({ id: 'fbo', name: 'Food and Beverage', short: 'FBO', grade: 'Grade 11',
  terms: [{ term: 2, weeks: [{ week: 1, title: 'Napkins', sessions: [{ n: 1, deck: 'fbo-t2w1s1' }, { n: 2 }] }, null] }],
  docs: () => [{ id: 'log-t2w1', kind: 'log', label: 'Daily Lesson Log' }, null, { id: 'plan a/b', kind: 'plan' }] });
registerSubject({ id: 'broken', name: 'Broken', short: 'B', grade: 'Grade 12', terms: 'none', docs() { throw new Error('bad'); } });
registerDeck({ id: 'fbo-t2w1s1', subject: 'fbo', term: 2, week: 1, session: 1, title: 'Napkins', slides: [] });
`;

/** A page with the lesson model and the sample lessons, and the two modules. */
async function openPage() {
  const window = openWindow();
  await loadScripts(window, { 'js/icons.js': ['ICONS', 'icon'], 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'], 'js/slides.js': SLIDES_GLOBALS });
  window.eval(LESSONS);
  return { window, lookup: await importModule(window, 'js/lookup.js'), addresses: await importModule(window, 'js/addresses.js') };
}

test('lesson look-ups find registered records by id and read malformed ones as missing', async (t) => {
  const { window, lookup } = await openPage();
  const fbo = window.eval('SUBJECTS.fbo');
  await t.test('subjects and decks by id, never through the prototype', async () => {
    assert.equal(lookup.subjectById('fbo'), fbo);
    assert.equal(lookup.subjectById(fbo), fbo, 'a record stands for its id');
    assert.equal(lookup.deckById('fbo-t2w1s1').title, 'Napkins');
    for (const id of ['constructor', '__proto__', 'toString', '', null, undefined, 7]) {
      assert.equal(lookup.subjectById(id), null, String(id));
      assert.equal(lookup.deckById(id), null, String(id));
    }
  });
  await t.test('weeks and sessions, with a week that is not a record left out', async () => {
    const found = lookup.weekOf('fbo', 2, 1);
    assert.equal(found.record, fbo);
    assert.equal(found.week.title, 'Napkins');
    assert.equal(lookup.weeksOf(found.period).length, 1);
    assert.equal(lookup.sessionOf('fbo', 2, 1, 2).n, 2);
    for (const args of [['fbo', 2, 9], ['fbo', 3, 1], ['nope', 2, 1], ['broken', 1, 1]]) {
      assert.equal(lookup.weekOf(...args), null, args.join(' '));
    }
    assert.equal(lookup.sessionOf('fbo', 2, 1, 3), null);
  });
  await t.test('documents: the records of the list, none when the list fails', async () => {
    assert.deepEqual([...lookup.docsOf(fbo).map((d) => d.id)], ['log-t2w1', 'plan a/b']);
    assert.equal(lookup.docsOf(window.eval('SUBJECTS.broken')).length, 0);
    assert.equal(lookup.docById('fbo', 'plan a/b').kind, 'plan');
    assert.equal(lookup.docById('fbo', 'nope'), null);
    assert.equal(lookup.docById('nope', 'log-t2w1'), null);
  });
});

test('addresses are built one way and read back to the same route', async (t) => {
  const { window, addresses: a } = await openPage();
  await t.test('the builders, with every piece escaped', async () => {
    const cases = [
      [a.subjectAddress('fbo'), '#/s/fbo'],
      [a.subjectAddress('fbo', 2, 1, 2), '#/s/fbo/t2/w1/s2'],
      [a.subjectAddress('fbo', 2, null, 2), '#/s/fbo/t2', 'a missing week ends the address'],
      [a.subjectAddress('fbo', ''), '#/s/fbo', 'an empty term ends it too'],
      [a.deckAddress('fbo-t2w1s1'), '#/deck/fbo-t2w1s1'],
      [a.deckAddress('fbo-t2w1s1', 3), '#/deck/fbo-t2w1s1/3'],
      [a.docsAddress('fbo', 'plan a/b'), '#/docs/fbo/plan%20a%2Fb'],
      [a.assessAddress(), '#/assess'],
      [a.assessAddress('a 1', 'tos'), '#/assess/a%201/tos'],
      [a.browseAddress('techpro', 11, 'h&t'), '#/browse/techpro/11/h%26t'],
      [a.browseAddress('core'), '#/browse/core'],
    ];
    for (const [got, want, why] of cases) assert.equal(got, want, why);
  });
  await t.test('a route that misses what names its place is the library', async () => {
    for (const route of [null, { page: 'session', term: 2 }, { page: 'deck' }, { page: 'docs' }, { page: 'library' }]) {
      assert.equal(a.addressOf(route), '#/', JSON.stringify(route));
    }
  });
  await t.test('round trips', async () => {
    for (const hash of ['#/', '#/browse/techpro/11/maritime', '#/s/fbo', '#/s/fbo/t2/w1/s1', '#/deck/fbo-t2w1s1/3',
      '#/docs/fbo/plan%20a%2Fb', '#/assess/a1/tos']) {
      assert.equal(a.addressOf(a.parseAddress(hash)), hash);
    }
  });
  await t.test('what is read', async () => {
    const plain = (value) => JSON.parse(JSON.stringify(value));
    const fbo = window.eval('SUBJECTS.fbo');
    const cases = [
      ['#/s/nope/t2', null, { page: 'library' }],
      ['#/deck/nope', null, { page: 'library' }],
      ['#/deck/fbo-t2w1s1/0', null, { page: 'deck', deck: 'fbo-t2w1s1', slide: null, subject: 'fbo' }],
      ['#/s/fbo/t2/x1/s1', null, { page: 'session', subject: 'fbo', term: 2, week: null, session: 1 }],
      ['#/docs/nope/log', fbo, { page: 'docs', subject: 'fbo', doc: 'log' }],
      ['#/docs/nope/log', null, { page: 'library' }],
      ['#/assess/%E0%A4%A', null, { page: 'assess', id: '%E0%A4%A', step: '' }],
    ];
    for (const [hash, current, route] of cases) assert.deepEqual(plain(a.parseAddress(hash, current)), route, hash);
  });
});

test('no page module writes a place\'s address by hand: only addresses.js does', () => {
  const root = path.join(__dirname, '..', '..', 'app', 'js');
  const files = fs.readdirSync(root, { recursive: true })
    .filter((f) => f.endsWith('.js') && !f.startsWith('vendor') && f !== 'addresses.js' && f !== 'icons.js');
  // A string that names a place ('#/s/...', '#/assess', ...) is an address written by hand, unless the
  // code only asks whether an address starts with it; comments give examples in double quotes.
  const written = /(?<!startsWith\()'#\/(?:s|deck|docs|assess|browse)\b[^']*'/g;
  const found = [];
  for (const file of files) {
    const text = fs.readFileSync(path.join(root, file), 'utf8');
    for (const m of text.matchAll(written)) found.push(file + ': ' + m[0]);
  }
  assert.deepEqual(found, []);
});
