'use strict';
// The teacher's records as the host keeps them: loaded once, read from memory,
// written through one at a time per key, a refusal putting back what is kept,
// and the first start's move from the browser's storage.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, settle } = require('./helpers/page');
const { recordsHost } = require('./helpers/records-host');

/** A page with the helpers and the records module; `browser` is put in its local storage first. */
async function recordsPage({ browser = {} } = {}) {
  const window = openWindow();
  for (const [key, text] of Object.entries(browser)) window.localStorage.setItem(key, text);
  await loadScripts(window, { 'js/icons.js': ['ICONS', 'icon'], 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'], 'js/records.js': ['Records'] });
  return { window, store: window.eval('store'), Records: window.Records };
}

test('outside the host the browser storage serves, and the host\'s records once loaded', async (t) => {
  await t.test('no host: load says so and the page keeps the browser\'s storage', async () => {
    const { window, store, Records } = await recordsPage({ browser: { 'lumevo.view': '{"theme":"dark"}' } });
    assert.equal(await Records.load({ invoke: () => null }), false);
    assert.equal(store.get('lumevo.view').theme, 'dark');
    await store.set('lumevo.view', { theme: 'contrast' });
    assert.equal(window.localStorage.getItem('lumevo.view'), '{"theme":"contrast"}');
  });

  await t.test('the host\'s records are read in pieces and answer every read from memory', async () => {
    const host = recordsHost({ 'lumevo.a': '1', 'lumevo.b': '{"x":2}', 'lumevo.c': 'null', 'lumevo.records.moved': '{}' }, { page: 2 });
    const { window, store, Records } = await recordsPage({ browser: { 'lumevo.a': '99' } });
    assert.equal(await Records.load({ invoke: host.invoke }), true);
    assert.deepEqual(host.calls.map(([, args]) => args.after || ''), ['', 'lumevo.b']);
    const reads = host.calls.length;
    assert.equal(store.get('lumevo.a'), 1, 'the host\'s value, not the browser\'s');
    assert.equal(store.get('lumevo.b').x, 2);
    assert.equal(store.get('lumevo.c', 'fb'), 'fb', 'JSON null reads as the fallback');
    assert.equal(store.get('lumevo.none', 'fb'), 'fb');
    assert.equal(host.calls.length, reads, 'reads never go to the host');
    store.set('lumevo.d', [1]);
    assert.equal(window.localStorage.getItem('lumevo.d'), null, 'nothing is written to the browser any more');
  });

  await t.test('records that cannot be read leave defaults, and nothing is written over them', async () => {
    const { store, Records } = await recordsPage();
    const invoke = () => Promise.resolve({ ok: false, error: 'Your saved work could not be opened.' });
    assert.equal(await Records.load({ invoke }), false);
    assert.match(Records.failure, /could not be read/);
    assert.equal(store.get('lumevo.view', 'fb'), 'fb');
    assert.equal((await store.set('lumevo.view', {})).ok, false);
  });
});

test('a write goes through to the host, one at a time per key, newest value last', async (t) => {
  const host = recordsHost({ 'lumevo.records.moved': '{}' });
  const { store, Records } = await recordsPage();
  await Records.load({ invoke: host.invoke });

  await t.test('the answer comes once the host has it; reads see it at once', async () => {
    host.hold();
    const written = store.set('lumevo.teacher', { teacher: 'Ana' });
    assert.equal(store.get('lumevo.teacher').teacher, 'Ana');
    let answer = null;
    written.then((a) => { answer = a; });
    await settle();
    assert.equal(answer, null, 'not answered before the host has it');
    await host.release();
    assert.deepEqual({ ...answer }, { ok: true, saved: '2026-12-18T10:00:00Z' });
    assert.equal(host.records.get('lumevo.teacher'), '{"teacher":"Ana"}');
  });

  await t.test('writes of one key while one is on its way: the last value lands last, the ones between are skipped', async () => {
    host.calls.length = 0;
    host.hold();
    const answers = ['A', 'B', 'C', 'D'].map((name) => store.set('lumevo.teacher', { teacher: name }));
    store.set('lumevo.view', { theme: 'dark' });
    assert.deepEqual(host.writes().map(([, a]) => a.key), ['lumevo.teacher', 'lumevo.view'], 'one write per key on its way');
    await host.release();
    await host.release();
    assert.deepEqual(host.writes().filter(([, a]) => a.key === 'lumevo.teacher').map(([, a]) => JSON.parse(a.value).teacher), ['A', 'D']);
    assert.equal(host.records.get('lumevo.teacher'), '{"teacher":"D"}');
    for (const answer of answers) assert.equal((await answer).ok, true);
  });

  await t.test('removing a record removes it from the host', async () => {
    await store.remove('lumevo.view');
    assert.equal(store.get('lumevo.view', 'gone'), 'gone');
    assert.equal(host.records.has('lumevo.view'), false);
  });
});

test('a refused write says why, and reads go back to what the host keeps', async () => {
  const host = recordsHost({ 'lumevo.records.moved': '{}', 'lumevo.school': '{"name":"Old"}' });
  const { store, Records } = await recordsPage();
  await Records.load({ invoke: host.invoke });
  const heard = [];
  Records.onRefused((error, key) => heard.push([key, error]));
  const full = 'The computer\'s disk is full, so this was not saved. Free some space, then try again. Your saved work is unchanged.';
  const cases = [
    ['a full disk, over a kept record', 'lumevo.school', () => full, { name: 'Old' }, full],
    ['a record too large, with none kept', 'lumevo.big', null, 'none', 'This record is too large to keep. Nothing was changed.'],
    ['the bridge failing the call', 'lumevo.school', () => { throw new Error('target closed'); }, { name: 'Old' }, 'Your change could not be kept on this computer. Try again.'],
  ];
  for (const [name, key, refuse, after, error] of cases) {
    heard.length = 0;
    host.refuse = refuse;
    const value = key === 'lumevo.big' ? { text: 'x'.repeat(4 * 1024 * 1024) } : { name: 'New' };
    const answer = await store.set(key, value);
    assert.deepEqual({ ...answer }, { ok: false, error }, name);
    const read = store.get(key, 'none');
    assert.deepEqual(typeof read === 'object' ? { ...read } : read, after, name + ': what is kept is read again');
    assert.deepEqual(heard, [[key, error]], name + ': the page hears it once');
  }
  host.refuse = null;

  // A refusal followed by a newer write on its way: the newer one decides, and nobody is told of the first.
  heard.length = 0;
  host.hold();
  host.refuse = (key, value) => (JSON.parse(value).name === 'Bad' ? full : null);
  store.set('lumevo.school', { name: 'Bad' });
  store.set('lumevo.school', { name: 'Good' });
  await host.release();
  await host.release();
  await Records.settled();
  assert.equal(store.get('lumevo.school').name, 'Good');
  assert.equal(host.records.get('lumevo.school'), '{"name":"Good"}');
  assert.deepEqual(heard, []);
});

test('the first start copies the browser\'s records in once, and then never reads them', async (t) => {
  const browser = {
    'lumevo.view': '{"theme":"dark"}',
    'lumevo.mine': '{"pins":["#/s/fbo/t2"]}',
    'lumevo.print.reverse.Epson L3110': '"1"',
    'lumevo.teacher': '{"teacher":"Ana"',
    'lumevo.quibo3d.software': 'on',
    'other.key': '{"not":"ours"}',
  };

  await t.test('every lumevo record is copied; a text that does not parse is kept beside its key', async () => {
    const host = recordsHost({ 'lumevo.mine': '{"pins":[]}' });
    const { store, Records } = await recordsPage({ browser });
    await Records.load({ invoke: host.invoke });
    assert.equal(host.records.get('lumevo.view'), '{"theme":"dark"}');
    assert.equal(host.records.get('lumevo.print.reverse.Epson L3110'), '"1"');
    assert.equal(host.records.get('lumevo.mine'), '{"pins":[]}', 'what the host already holds wins');
    assert.equal(JSON.parse(host.records.get('lumevo.teacher.damaged')), '{"teacher":"Ana"', 'the damaged text is kept, as a JSON text');
    assert.equal(host.records.has('lumevo.teacher'), false);
    assert.equal(host.records.has('lumevo.quibo3d.software'), false, 'the developer\'s switch stays in the browser');
    assert.equal(host.records.has('other.key'), false);
    assert.equal(JSON.parse(host.records.get('lumevo.records.moved')).records, 3);
    assert.equal(store.get('lumevo.view').theme, 'dark');
  });

  await t.test('the mark is written last, so a move cut short runs again', async () => {
    const host = recordsHost();
    host.refuse = (key) => (key === 'lumevo.records.moved' ? 'The computer\'s disk is full.' : null);
    const first = await recordsPage({ browser });
    await first.Records.load({ invoke: host.invoke });
    assert.equal(host.records.has('lumevo.records.moved'), false);
    const order = host.writes().map(([, a]) => a.key);
    assert.equal(order[order.length - 1], 'lumevo.records.moved');

    host.refuse = null;
    host.records.set('lumevo.view', '{"theme":"contrast"}');
    const again = await recordsPage({ browser });
    await again.Records.load({ invoke: host.invoke });
    assert.ok(host.records.has('lumevo.records.moved'));
    assert.equal(host.records.get('lumevo.view'), '{"theme":"contrast"}', 'a change made since is not overwritten');
  });

  await t.test('after the move the browser\'s records are not read again', async () => {
    const host = recordsHost({ 'lumevo.records.moved': '{}' });
    const { store, Records } = await recordsPage({ browser });
    await Records.load({ invoke: host.invoke });
    assert.deepEqual(host.writes(), []);
    assert.equal(store.get('lumevo.view', 'none'), 'none');
  });
});

test('the assessments kept as one record become one record per assessment at the first load', async (t) => {
  const a1 = { id: 'a1', subject: 'fbo', name: 'First' };
  const a2 = { id: 'a2', subject: 'fbo', name: 'Second', versions: [{ n: 1 }] };
  const old = { list: [a2, a1], own: [{ id: 'q1' }], used: { 'fbo-t2w1s1/i1/0': { by: ['a2'], at: 'x' }, 'own:q1/0': { by: ['a2'], at: 'y' } } };

  await t.test('from the browser, even past the size one record may have', async () => {
    const host = recordsHost({}, { limit: JSON.stringify(old).length - 10 });
    const { store, Records } = await recordsPage({ browser: { 'lumevo.assessments': JSON.stringify(old) } });
    await Records.load({ invoke: host.invoke });
    assert.equal(host.records.has('lumevo.assessments'), false, 'the old record is gone once the new ones are kept');
    assert.deepEqual(JSON.parse(host.records.get('lumevo.assessments.index')), { list: ['a2', 'a1'], used: ['fbo-t2w1s1', 'own'] });
    assert.deepEqual(JSON.parse(host.records.get('lumevo.assessment.a2')), a2);
    assert.deepEqual(JSON.parse(host.records.get('lumevo.assessments.own')), old.own);
    assert.deepEqual(Object.keys(JSON.parse(host.records.get('lumevo.assessments.used.own'))), ['own:q1/0']);
    assert.equal(store.get('lumevo.assessments', 'gone'), 'gone');
  });

  await t.test('a piece the host refuses keeps the old record for the next start', async () => {
    const host = recordsHost({ 'lumevo.records.moved': '{}', 'lumevo.assessments': JSON.stringify(old) });
    host.refuse = (key) => (key === 'lumevo.assessment.a1' ? 'The computer\'s disk is full.' : null);
    const { Records } = await recordsPage();
    await Records.load({ invoke: host.invoke });
    assert.ok(host.records.has('lumevo.assessments'));
  });
});
