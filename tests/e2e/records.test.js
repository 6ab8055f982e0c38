'use strict';
// The teacher's records in the real lumevo: the first start copies the
// browser's storage into the host's store, a change the page was told is kept
// survives the process being killed the moment after, and a backup made in
// one data folder is restored in another.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { ROOT, startService, startLumevo, startOnMainPage, tempDir, until, exited } = require('./harness');

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

/** A page of lumevo once its records are loaded (the launch page is enough). */
async function loadedPage(app) {
  const page = await app.mainPage();
  await until(() => page.evaluate(() => typeof Lumevo === 'object' && !!Lumevo.Records && Lumevo.Records.loaded),
    { timeout: 30000, what: 'the teacher\'s records to load' });
  return page;
}

/** Waits until no process runs on this data folder, so the next start finds it free. */
async function folderFree(dataDir) {
  await until(() => !fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p)).some((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(dataDir);
    } catch {
      return false;
    }
  }), { timeout: 20000, what: 'the browser of the killed lumevo to end' });
}

/** The records the host holds, read through the page. */
function hostRecords(page, prefix = 'lumevo.') {
  return page.evaluate(async (p) => {
    await Lumevo.Records.settled();
    const out = {};
    let after = '';
    for (;;) {
      const answer = await Lumevo.hostInvoke('records_read', after ? { prefix: p, after } : { prefix: p });
      Object.assign(out, answer.records);
      if (!answer.next) return out;
      after = answer.next;
    }
  }, prefix);
}

// What a teacher's browser storage held before the store, one record of each owner.
const BEFORE = {
  'lumevo.app': { subject: 'fbo', term: 2, tab: 'assess' },
  'lumevo.mine': { pins: ['#/s/fbo/t2/w1'], recent: ['#/s/fbo/t2/w1'], taught: { '#/s/fbo/t2/w1/s1': '2026-10-09' } },
  'lumevo.teacher': { teacher: 'Maria Santos', section: 'Grade 11 - HE', classSize: '34' },
  'lumevo.school': { name: 'Tabaco National High School', division: 'Albay' },
  'lumevo.view': { theme: 'dark', places: { week: { pane: 'details' } } },
  'lumevo.presenter': { slides: { 'fbo-t2w1s1': 3 } },
  'lumevo.handouts': { paper: 'long' },
  'lumevo.print.reverse.Epson L3110 Series': '1',
  'lumevo.quibo': { met: true, tips: false },
  'lumevo.chat': { seen: 4 },
  'lumevo.assessments': {
    list: [{ id: 'a-kept-2', subject: 'fbo', name: 'Second quarter test', kind: 'summative', term: 2, created: '2026-11-20T01:00:00.000Z' },
      { id: 'a-kept-1', subject: 'fbo', name: 'First quarter test', kind: 'summative', term: 2, created: '2026-09-18T01:00:00.000Z' }],
    own: [{ id: 'q-own-1', subject: 'fbo', row: 'fbo-t2w1s1', type: 'short', versions: [{ stem: 'Why?', guide: 'Because.' }] }],
    used: {},
  },
};

test('the first start copies every record of the browser\'s storage in, and the main page shows them', async (t) => {
  const dataDir = tempDir('move');
  // A profile as today's Lumevo leaves it: the records in the browser's storage, no store yet.
  const first = await startLumevo({ dataDir });
  const seed = await loadedPage(first);
  await seed.evaluate((records) => {
    for (const [key, value] of Object.entries(records)) localStorage.setItem(key, JSON.stringify(value));
    localStorage.setItem('lumevo.library', '{"paper": ');
  }, BEFORE);
  await first.stop();
  fs.rmSync(path.join(dataDir, 'records'), { recursive: true, force: true });
  fs.rmSync(path.join(dataDir, 'backups'), { recursive: true, force: true });

  const { app, page } = await startOnMainPage(t, { dataDir, services: [service.url], ready: () => !!Lumevo.App.subject });

  const held = await hostRecords(page);
  // The shell, the places and Quibo write their records again as the page starts: those keep what they were given.
  const rewritten = { 'lumevo.app': ['subject', 'term'], 'lumevo.mine': ['pins', 'taught'], 'lumevo.quibo': ['met', 'tips'] };
  for (const [key, value] of Object.entries(BEFORE)) {
    if (key === 'lumevo.assessments') continue;
    const got = JSON.parse(held[key]);
    if (rewritten[key]) for (const member of rewritten[key]) assert.deepEqual(got[member], value[member], key + ' ' + member);
    else assert.deepEqual(got, value, key);
  }
  assert.equal(JSON.parse(held['lumevo.library.damaged']), '{"paper": ', 'a record that did not parse is kept as its text');
  assert.deepEqual(JSON.parse(held['lumevo.assessments.index']).list, ['a-kept-2', 'a-kept-1']);
  assert.equal(held['lumevo.assessments'], undefined, 'the assessments are kept one record each');
  assert.ok(held['lumevo.records.moved']);

  // The page reads them: the theme, the teacher's name, the assessments in their order.
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await page.evaluate(() => Lumevo.lessonContext(Lumevo.SUBJECTS.fbo).teacher), 'Maria Santos');
  assert.deepEqual(await page.evaluate(() => Lumevo.Assess.list().map((a) => a.name)), ['Second quarter test', 'First quarter test']);
  await page.evaluate(() => Lumevo.App.go('#/assess'));
  await page.waitForSelector('#assessments .as-card');
  await app.picture(page, 'records-moved-assessments');

  // The browser's storage is not read again: a change there after the move is not seen.
  await page.evaluate(() => localStorage.setItem('lumevo.view', JSON.stringify({ theme: 'contrast' })));
  await page.reload();
  await until(() => page.evaluate(() => typeof Lumevo === 'object' && !!Lumevo.Records && Lumevo.Records.loaded), { what: 'the page again' });
  assert.equal(await page.evaluate(() => Lumevo.store.get('lumevo.view').theme), 'dark');
});

test('a change the page was told is saved is there after the process is killed the moment after', async () => {
  const dataDir = tempDir('kill');
  const first = await startLumevo({ dataDir });
  const page = await loadedPage(first);
  const answer = await page.evaluate(() => Lumevo.store.set('lumevo.teacher', { teacher: 'Kept Before The Kill' }));
  first.child.kill('SIGKILL');
  assert.equal(answer.ok, true);
  await exited(first.child);
  await folderFree(dataDir);

  const again = await startLumevo({ dataDir });
  try {
    const next = await loadedPage(again);
    assert.equal(await next.evaluate(() => Lumevo.store.get('lumevo.teacher').teacher), 'Kept Before The Kill');
  } finally {
    await again.stop();
  }
});

test('a backup made in one data folder is checked, then restored in another', async () => {
  const backup = path.join(tempDir('carry'), 'my-work.lumevo-backup');
  const home = await startLumevo({ dataDir: tempDir('home') });
  try {
    const page = await loadedPage(home);
    await page.evaluate(() => Promise.all([Lumevo.store.set('lumevo.teacher', { teacher: 'Carried Over' }),
      Lumevo.store.set('lumevo.view', { theme: 'contrast' })]));
    const made = await page.evaluate((p) => Lumevo.hostInvoke('records_backup', { path: p }), backup);
    assert.equal(made.ok, true, made.error);
  } finally {
    await home.stop();
  }

  const laptop = await startLumevo({ dataDir: tempDir('laptop') });
  try {
    const page = await loadedPage(laptop);
    await page.evaluate(() => Lumevo.store.set('lumevo.teacher', { teacher: 'Before The Restore' }));
    const check = await page.evaluate((p) => Lumevo.hostInvoke('records_restore_check', { path: p }), backup);
    assert.equal(check.ok, true, check.error);
    assert.ok(check.backup.records >= 3, 'the teacher, the view and the move\'s mark');
    const restored = await page.evaluate((p) => Lumevo.hostInvoke('records_restore', { path: p }), backup);
    assert.equal(restored.ok, true, restored.error);
    await page.reload();
    const after = await loadedPage(laptop);
    assert.equal(await after.evaluate(() => Lumevo.store.get('lumevo.teacher').teacher), 'Carried Over');
    assert.equal(await after.evaluate(() => Lumevo.store.get('lumevo.view').theme), 'contrast');
    assert.ok(fs.readdirSync(path.join(laptop.dataDir, 'backups')).some((f) => f.includes('before-restore')),
      'the replaced store is kept as a backup');
  } finally {
    await laptop.stop();
  }
});

test('a store that cannot be read at start is said plainly, and the newest backup put back', async (t) => {
  const dataDir = tempDir('damaged');
  const first = await startLumevo({ dataDir });
  const seed = await loadedPage(first);
  await seed.evaluate(() => Lumevo.store.set('lumevo.teacher', { teacher: 'Kept In The Backup' }));
  await first.stop();
  // The day's copy is made on a worker at start when none is younger than a day: the next start makes one holding her name.
  fs.rmSync(path.join(dataDir, 'backups'), { recursive: true, force: true });
  const second = await startLumevo({ dataDir });
  await loadedPage(second);
  await until(() => fs.existsSync(path.join(dataDir, 'backups')) && fs.readdirSync(path.join(dataDir, 'backups')).length > 0,
    { what: 'the day\'s backup' });
  await second.stop();
  for (const name of fs.readdirSync(path.join(dataDir, 'records'))) {
    fs.writeFileSync(path.join(dataDir, 'records', name), 'not a database '.repeat(400));
  }

  const { app, page } = await startOnMainPage(t, { dataDir, services: [service.url],
    ready: () => !!document.querySelector('.sw-notice [data-sw="restore"]') });
  assert.match(await page.textContent('.sw-notice .sw-text'),
    /^Lumevo could not read your saved work when it started, so it set that file aside and started with nothing saved\. Your newest backup is from .+ and holds \d+ saved items?\. Put it back now\?$/);
  await app.picture(page, 'records-damaged-offer');
  await page.click('.sw-notice [data-sw="restore"]');
  await until(() => page.evaluate(() => typeof Lumevo === 'object' && !!Lumevo.Records && Lumevo.Records.loaded &&
    (Lumevo.store.get('lumevo.teacher') || {}).teacher === 'Kept In The Backup').catch(() => false), { timeout: 30000, what: 'the backup back in place' });
  assert.ok(fs.readdirSync(path.join(dataDir, 'records')).some((name) => name.includes('damaged')), 'the unreadable store is kept aside');
});
