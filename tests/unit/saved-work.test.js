'use strict';
// What the teacher hears about her saved work inside the host: "Saved" only
// once the host has the record, a refused change said plainly, and a store
// set aside at start with its newest backup offered.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openShell } = require('./helpers/shell-page');
const { loadScripts, settle } = require('./helpers/page');
const { recordsHost } = require('./helpers/records-host');

const FULL = 'The computer\'s disk is full, so this was not saved. Free some space, then try again. Your saved work is unchanged.';

/** The main page inside a host whose records are `host`'s, loaded as the entry module does. */
async function shellWithRecords(host) {
  const page = await openShell({ hash: '#/s/fbo/t2', host: host.commands() });
  await loadScripts(page.window, { 'js/records.js': ['Records'], 'js/saved-work.js': ['SavedWork', 'savedWorkDate'] });
  const { Records, SavedWork } = page.window;
  await Records.load();
  SavedWork.watch(Records);
  return { page, Records, SavedWork };
}

test('a settings dialog says "Saved" only once the host has the record, and stays open when it is refused', async (t) => {
  const host = recordsHost({ 'lumevo.records.moved': '{}' });
  const { page } = await shellWithRecords(host);
  const cases = [
    ['Teacher and class', 'teacher', 'teacher', 'lumevo.teacher'],
    ['School info', 'school', 'name', 'lumevo.school'],
  ];
  for (const [name, what, field, key] of cases) {
    await t.test(name, async () => {
      await page.clock.advance(10000);
      page.click(page.$('#btnSettings'));
      page.click(page.$(`[data-settings="${what}"]`));
      page.$(`.school-dialog [data-field="${field}"]`).value = 'Ana Reyes';
      host.hold();
      page.click(page.$('.school-dialog [data-sd="save"]'));
      await settle();
      assert.ok(page.$('.school-dialog'), 'open while the host has not answered');
      assert.equal(page.$('.school-dialog [data-sd="save"]').disabled, true, 'not saved twice');
      assert.equal(page.$('.sd-saved').textContent, '');
      await host.release();
      assert.equal(page.$('.school-dialog'), null);
      assert.equal(page.$('.sd-saved').textContent, 'Saved');
      assert.equal(JSON.parse(host.records.get(key))[field], 'Ana Reyes');

      host.refuse = () => FULL;
      page.click(page.$('#btnSettings'));
      page.click(page.$(`[data-settings="${what}"]`));
      page.$(`.school-dialog [data-field="${field}"]`).value = 'Ben Cruz';
      page.click(page.$('.school-dialog [data-sd="save"]'));
      await settle();
      assert.ok(page.$('.school-dialog'), 'still open, her values in it');
      assert.equal(page.$(`.school-dialog [data-field="${field}"]`).value, 'Ben Cruz');
      assert.equal(page.$('.school-dialog .sd-refused').textContent, 'Not saved. ' + FULL);
      assert.equal(page.$('.school-dialog .sd-refused').getAttribute('role'), 'alert');
      assert.equal(JSON.parse(host.records.get(key))[field], 'Ana Reyes', 'what was kept stays');
      host.refuse = null;
      page.click(page.$('.school-dialog [data-sd="cancel"]'));
    });
  }
});

test('a change the host refuses is said at the top of the page', async () => {
  const host = recordsHost({ 'lumevo.records.moved': '{}' });
  const { page } = await shellWithRecords(host);
  host.refuse = () => FULL;
  await page.window.eval('store').set('lumevo.view', { theme: 'dark' });
  const notice = page.$('.sw-notice');
  assert.equal(notice.getAttribute('role'), 'alert');
  assert.equal(notice.querySelector('.sw-text').textContent, 'Your last change was not saved. ' + FULL);
  page.click(notice.querySelector('[data-sw="close"]'));
  assert.equal(page.$('.sw-notice'), null);
});

test('a store set aside at start is said plainly, with its newest backup offered', async (t) => {
  const backup = { path: '/data/backups/2026-12-17-daily.lumevo-backup', made_at: '2026-12-17T06:05:00Z', records: 42, captures: 3 };

  await t.test('without a backup it says there is none', async () => {
    const host = recordsHost();
    host.damaged = { moved_to: 'records.db.damaged-2026-12-18' };
    const { page, Records, SavedWork } = await shellWithRecords(host);
    SavedWork.atStart(Records);
    assert.match(page.$('.sw-text').textContent, /^Lumevo could not read your saved work when it started.*No backup was found/);
    assert.equal(page.$('[data-sw="restore"]'), null);
  });

  await t.test('putting the backup back waits for writes on their way, restores it and loads the page again', async () => {
    const host = recordsHost();
    host.damaged = { moved_to: 'records.db.damaged-2026-12-18', backup };
    const restored = [];
    host.restore = (args) => {
      restored.push([args.path, host.held === null]);
      return { ok: true };
    };
    const { page, Records, SavedWork } = await shellWithRecords(host);
    let reloads = 0;
    SavedWork.reload = () => { reloads += 1; };
    SavedWork.atStart(Records);
    const text = page.$('.sw-text').textContent;
    assert.match(text, /Your newest backup is from 17 December 2026 at \d{1,2}:05 [ap]m and holds 42 saved items and 3 captures\. Put it back now\?$/);
    host.hold();
    page.window.eval('store').set('lumevo.view', { theme: 'dark' });
    page.click(page.$('[data-sw="restore"]'));
    await settle();
    assert.deepEqual(restored, [], 'not while a write is on its way');
    await host.release();
    await settle();
    assert.deepEqual(restored, [[backup.path, true]]);
    assert.equal(reloads, 1);
  });

  await t.test('a restore the host refuses says why', async () => {
    const host = recordsHost();
    host.damaged = { moved_to: 'x', backup };
    host.restore = () => ({ ok: false, error: 'This backup file is damaged.' });
    const { page, Records, SavedWork } = await shellWithRecords(host);
    SavedWork.atStart(Records);
    page.click(page.$('[data-sw="restore"]'));
    await settle();
    await settle();
    assert.equal(page.$('.sw-text').textContent, 'The backup was not restored. This backup file is damaged.');
  });
});
