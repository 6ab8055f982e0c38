'use strict';
// The school's and the teacher's details in the real lumevo: typed into the
// Settings dialogs, kept on this computer and read back after a reload.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, APP_ORIGIN, startService, startLumevo, until } = require('./harness');

let service;
before(async () => { service = await startService(path.join(ROOT, 'lessons')); });
after(async () => { await service?.stop(); });

async function ready(page) {
  await until(() => page.evaluate(() => typeof Lumevo.App === 'object' && !!Lumevo.App.subject && typeof Lumevo.lessonContext === 'function'),
    { timeout: 30000, what: 'the main page and its lessons' });
}

/** Opens one entry of the Settings menu from the gear. */
async function openSetting(page, which) {
  await page.click('#btnSettings');
  await until(() => page.isVisible('#settingsMenu'), { what: 'the Settings menu' });
  await page.click(`#settingsMenu [data-settings="${which}"]`);
  await until(() => page.isVisible('.school-dialog'), { what: `the ${which} dialog` });
  assert.equal(await page.isVisible('#settingsMenu'), false, 'choosing an item closes the menu');
}

const fields = (page) => page.evaluate(() => Object.fromEntries(
  Array.from(document.querySelectorAll('.school-dialog [data-field]')).map((i) => [i.getAttribute('data-field'), i.value])));

test('School info and Teacher and class are kept and read back after a reload', async (t) => {
  const app = await startLumevo({ services: [service.url] });
  t.after(() => app.stop());
  const page = await app.mainPage();
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.goto(`${APP_ORIGIN}/launch.html`);
  await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the hand-over to index.html' });
  await ready(page);

  await openSetting(page, 'school');
  await page.fill('.school-dialog [data-field="name"]', 'Tabaco National High School');
  await page.fill('.school-dialog [data-field="division"]', 'Albay');
  await page.fill('.school-dialog [data-field="schoolId"]', '302155');
  await page.click('.school-dialog [data-sd="add"]');
  await page.fill('.school-dialog .sd-line-added input[type="text"]', 'District of Tabaco North');
  const preview = await page.textContent('.school-dialog .sd-preview');
  assert.match(preview, /SCHOOLS DIVISION OFFICE OF ALBAY/);
  assert.match(preview, /TABACO NATIONAL HIGH SCHOOL/);
  assert.match(preview, /District of Tabaco North/);
  assert.match(preview, /School ID: 302155/);
  await app.picture(page, 'settings-school');
  await page.click('.school-dialog [data-sd="save"]');
  await until(async () => !(await page.isVisible('.school-dialog')), { what: 'the dialog to close' });
  assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'btnSettings');

  await openSetting(page, 'teacher');
  await page.fill('.school-dialog [data-field="teacher"]', '  Maria Santos  ');
  await page.fill('.school-dialog [data-field="section"]', 'Grade 11 - HE');
  await page.fill('.school-dialog [data-field="classSize"]', '34');
  await app.picture(page, 'settings-teacher');
  await page.press('.school-dialog [data-field="classSize"]', 'Enter');
  await until(async () => !(await page.isVisible('.school-dialog')), { what: 'Enter to save and close' });

  // Cancel keeps nothing.
  await openSetting(page, 'teacher');
  await page.fill('.school-dialog [data-field="teacher"]', 'Someone Else');
  await page.click('.school-dialog [data-sd="cancel"]');
  await until(async () => !(await page.isVisible('.school-dialog')), { what: 'Cancel to close' });

  await page.reload();
  await ready(page);

  await openSetting(page, 'school');
  const school = await fields(page);
  assert.equal(school.name, 'Tabaco National High School');
  assert.equal(school.division, 'Albay');
  assert.equal(school.schoolId, '302155');
  assert.deepEqual(await page.evaluate(() => Array.from(document.querySelectorAll('.school-dialog .sd-line'))
    .map((row) => row.getAttribute('data-line'))), ['republic', 'deped', 'region', 'division', 'name', 'address', 'added']);
  assert.equal(await page.inputValue('.school-dialog .sd-line-added input[type="text"]'), 'District of Tabaco North');
  await page.keyboard.press('Escape');
  await until(async () => !(await page.isVisible('.school-dialog')), { what: 'Esc to close' });

  await openSetting(page, 'teacher');
  const teacher = await fields(page);
  assert.equal(teacher.teacher, 'Maria Santos', 'saved trimmed');
  assert.equal(teacher.section, 'Grade 11 - HE');
  assert.equal(teacher.classSize, '34');
  await page.keyboard.press('Escape');

  // What every document is drawn with.
  const context = await page.evaluate(() => {
    const c = Lumevo.lessonContext(Lumevo.App.subject);
    return { teacher: c.teacher, section: c.section, classSize: c.classSize, school: c.school.name, letterhead: Lumevo.letterheadHtml(c.school) };
  });
  assert.equal(context.teacher, 'Maria Santos');
  assert.equal(context.section, 'Grade 11 - HE');
  assert.equal(context.classSize, 34);
  assert.equal(context.school, 'Tabaco National High School');
  assert.match(context.letterhead, /District of Tabaco North/);

  // About: the version the host runs, and the terms read inside Lumevo (no stray window).
  await openSetting(page, 'about');
  assert.equal(await page.textContent('.ab-version'), 'Version ' + await page.evaluate(() => Lumevo.LUMEVO_VERSION));
  assert.match(await page.evaluate(async () => (await fetch('app-version.js')).text()), /^export const LUMEVO_VERSION = "\d+\.\d+\.\d+";/);
  await page.click('.ab-terms a');
  await until(() => page.isVisible('.sd-terms-dialog #terms-privacy'), { what: 'the terms in their dialog' });
  assert.equal(await page.textContent('.sd-terms-dialog h2'), 'Terms and Conditions and Privacy Notice');
  assert.ok(page.url().endsWith('/index.html#/') || page.url().includes('/index.html'), 'the main page stays');
  await app.picture(page, 'settings-terms');
  await page.keyboard.press('Escape');
  await until(async () => !(await page.isVisible('.school-dialog')), { what: 'Esc to close the terms' });
});
