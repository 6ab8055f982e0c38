'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts } = require('./helpers/page');

async function utilWindow() {
  const window = openWindow();
  await loadScripts(window, { 'js/util.js': ['store', 'escapeHtml', 'hostInvoke'] });
  return window;
}

/** Gives the window a storage whose calls fail the way a locked-down web view's do. */
function brokenStorage(window, { get, set }) {
  const storage = {
    getItem() { if (get) throw new Error('SecurityError'); return null; },
    setItem() { if (set) throw new Error('QuotaExceededError'); },
  };
  Object.defineProperty(window, 'localStorage', { configurable: true, get: () => storage });
}

test('store reads records back and falls back where a record is unusable', async () => {
  const window = await utilWindow();
  const { store } = window.eval('({ store })');
  store.set('lumevo.view', { theme: 'dark', places: { library: 'cards' } });
  assert.deepEqual({ ...store.get('lumevo.view') }, { theme: 'dark', places: window.eval('({ library: "cards" })') });

  const cases = [
    ['missing key', undefined, 'fb', 'fb'],
    ['JSON null', 'null', 'fb', 'fb'],
    ['zero is kept', '0', 'fb', 0],
    ['false is kept', 'false', 'fb', false],
    ['empty text is kept', '""', 'fb', ''],
    ['unparsable text', '{not json', 'fb', 'fb'],
    ['no fallback given', '{oops', undefined, null],
  ];
  for (const [name, raw, fallback, expected] of cases) {
    window.localStorage.clear();
    if (raw !== undefined) window.localStorage.setItem('lumevo.k', raw);
    const got = fallback === undefined ? store.get('lumevo.k') : store.get('lumevo.k', fallback);
    assert.equal(got, expected, name);
  }
  // A record that cannot be parsed is left as it was, not repaired.
  assert.equal(window.localStorage.getItem('lumevo.k'), '{oops');
});

test('store keeps working when storage throws on reading or writing', async () => {
  const window = await utilWindow();
  brokenStorage(window, { get: true, set: true });
  const store = window.eval('store');
  assert.equal(store.get('lumevo.app', 'default'), 'default');
  assert.doesNotThrow(() => store.set('lumevo.app', { tab: 'assess' }));

  const noStorage = await utilWindow();
  Object.defineProperty(noStorage, 'localStorage', { configurable: true, get() { throw new Error('denied'); } });
  assert.equal(noStorage.eval('store').get('lumevo.app', 7), 7);
  assert.doesNotThrow(() => noStorage.eval('store').set('lumevo.app', 1));
});

test('escapeHtml replaces the five markup characters in one pass', async () => {
  const escapeHtml = (await utilWindow()).eval('escapeHtml');
  const cases = [
    [null, ''],
    [undefined, ''],
    ["a<b & 'c'", 'a&lt;b &amp; &#39;c&#39;'],
    ['"quoted" > x', '&quot;quoted&quot; &gt; x'],
    ['&amp;', '&amp;amp;'],
    [0, '0'],
    [false, 'false'],
    ['Pag-aaral ng Tagalog ñ', 'Pag-aaral ng Tagalog ñ'],
  ];
  for (const [input, expected] of cases) assert.equal(escapeHtml(input), expected, String(input));
});

test('hostInvoke is null outside the host and delegates to the bridge inside it', async () => {
  const plain = await utilWindow();
  assert.equal(plain.eval('hostInvoke("content_progress")'), null);

  const inHost = await utilWindow();
  const calls = [];
  inHost.__lumevo__ = {
    invoke(command, args) {
      calls.push([command, args]);
      return command === 'fail' ? Promise.reject(new Error('This part of Lumevo is not available yet.')) : Promise.resolve({ ok: true });
    },
  };
  const hostInvoke = inHost.eval('hostInvoke');
  assert.deepEqual(await hostInvoke('content_sync', { a: 1 }), { ok: true });
  await assert.rejects(hostInvoke('fail'), { message: 'This part of Lumevo is not available yet.' });
  assert.deepEqual(calls.map(([c, a]) => [c, { ...a }]), [['content_sync', { a: 1 }], ['fail', {}]]);
});
