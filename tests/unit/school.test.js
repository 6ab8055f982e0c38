'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, appFile } = require('./helpers/page');
const { SLIDES_GLOBALS, SCHOOL_DATA_GLOBALS, declaredNames } = require('./helpers/lesson-globals');

const SCHOOL_NAMES = declaredNames(appFile('js/school.js'));


/** The main page's scripts up to the school's details, in its order, with records already kept. */
async function schoolPage(kept = {}) {
  const window = openWindow();
  for (const [key, value] of Object.entries(kept)) window.localStorage.setItem(key, JSON.stringify(value));
  await loadScripts(window, {
    'js/icons.js': ['ICONS', 'icon'],
    'js/util.js': ['store', 'escapeHtml', 'hostInvoke'],
    'js/slides.js': SLIDES_GLOBALS,
    'js/deped-seal.js': ['DEPED_SEAL_PNG'],
    'js/school.js': SCHOOL_NAMES,
  });
  return { window, g: (name) => window.eval(name) };
}

test('school.js keeps its details and letterhead under these names', async () => {
  for (const name of SCHOOL_DATA_GLOBALS) assert.ok(SCHOOL_NAMES.includes(name), name);
});

/** The letterhead's lines as [class, text], the seal apart. */
function lines(window, html) {
  const box = window.document.createElement('div');
  box.innerHTML = html;
  return [...box.querySelectorAll('.ho-letterhead > p')].map((p) => [p.className, p.textContent]);
}

const plain = (value) => JSON.parse(JSON.stringify(value));

test('with nothing kept, the letterhead and footer show the default school', async () => {
  const { window, g } = await schoolPage();
  const d = g('SCHOOL_DEFAULTS');
  const html = g('letterheadHtml')();
  assert.deepEqual(lines(window, html), [
    ['lh-line lh-republic', 'Republic of the Philippines'],
    ['lh-line lh-deped', 'Department of Education'],
    ['lh-line lh-region', d.region],
    ['lh-line lh-division', 'SCHOOLS DIVISION OFFICE OF ' + d.division.toUpperCase()],
    ['lh-line lh-school', d.name.toUpperCase()],
    ['lh-line lh-address', d.address],
  ]);
  const box = window.document.createElement('div');
  box.innerHTML = html;
  const seal = box.querySelector('.ho-letterhead').firstElementChild;
  assert.equal(seal.localName, 'img', 'the seal comes first');
  assert.equal(seal.getAttribute('src'), g('DEPED_SEAL_PNG'));
  assert.equal(g('schoolFooter')(), d.address + ' | School ID: ' + d.schoolId);
  assert.deepEqual(plain(g('schoolInfo')()), { ...d, contact: '', email: '', lines: plain(g('LETTERHEAD_ORDER')) });
});

test('the seal is a PNG carried in the page', async () => {
  const { g } = await schoolPage();
  const [head, data] = g('DEPED_SEAL_PNG').split(',');
  assert.equal(head, 'data:image/png;base64');
  const png = Buffer.from(data, 'base64');
  assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  assert.ok(png.readUInt32BE(16) >= 228, 'sharp at 0.76 in and 300 dpi');
});

test('a kept line order is read into a valid one', async () => {
  const { g } = await schoolPage();
  const added = (text, look = 'address') => ({ text, look });
  const cases = [
    ['DepEd keys once each, the rest put back in order', ['region', 'deped', 'region'],
      ['region', 'deped', 'republic', 'division', 'name', 'address']],
    ['not a list', 'region', ['republic', 'deped', 'region', 'division', 'name', 'address']],
    ['nothing kept', undefined, ['republic', 'deped', 'region', 'division', 'name', 'address']],
    ['a fourth added line is dropped', [added('1'), added('2'), 'name', added('3'), added('4')],
      [added('1'), added('2'), 'name', added('3'), 'republic', 'deped', 'region', 'division', 'address']],
    ['unknown keys and looks, non-text lines', ['school', 7, null, added('x', 'motto'), { text: 5, look: 'name' }, added('ok', 'deped')],
      [added('ok', 'deped'), 'republic', 'deped', 'region', 'division', 'name', 'address']],
    ['an added line is cut to 120 characters', [added('x'.repeat(130))],
      [added('x'.repeat(120)), 'republic', 'deped', 'region', 'division', 'name', 'address']],
  ];
  for (const [what, kept, expected] of cases) assert.deepEqual(plain(g('letterheadLines')(kept)), expected, what);
});

test('the letterhead draws the school as typed, in its order, with added lines in their look', async () => {
  const { window, g } = await schoolPage();
  const info = {
    region: 'Region V - Bicol', division: '', name: 'Daraga <National> High School', address: 'Daraga, Albay',
    lines: ['name', { text: 'District of Daraga', look: 'region' }, { text: '  ', look: 'name' }, 'republic', 'deped', 'address'],
  };
  assert.deepEqual(lines(window, g('letterheadHtml')(info)), [
    ['lh-line lh-school', 'DARAGA <NATIONAL> HIGH SCHOOL'],
    ['lh-line lh-region lh-added', 'District of Daraga'],
    ['lh-line lh-republic', 'Republic of the Philippines'],
    ['lh-line lh-deped', 'Department of Education'],
    ['lh-line lh-address', 'Daraga, Albay'],
    ['lh-line lh-region', 'Region V - Bicol'],
  ], 'no division line for an empty division; empty lines left out; missing lines put back at the end');
});

test('the footer lists the contacts given, after the address', async () => {
  const { g } = await schoolPage();
  const cases = [
    [{ address: 'Daraga, Albay', schoolId: '123' }, 'Daraga, Albay | School ID: 123'],
    [{ address: 'Daraga, Albay', contact: '(052) 1', schoolId: '9', email: 'a@deped.gov.ph' }, 'Daraga, Albay | (052) 1 | School ID: 9 | a@deped.gov.ph'],
    [{ address: '', email: 'a@deped.gov.ph' }, 'a@deped.gov.ph'],
    [{ address: 'Daraga, Albay', schoolId: ' ' }, ''],
    [{}, ''],
  ];
  for (const [info, footer] of cases) assert.equal(g('schoolFooter')(info), footer, JSON.stringify(info));
});

test('kept records of the wrong shape fall back field by field', async () => {
  const { g } = await schoolPage({
    'lumevo.teacher': { teacher: 'x'.repeat(90), position: 3, section: null, approver: 'Ana Cruz' },
    'lumevo.school': { region: 5, division: '', name: 'y'.repeat(130), email: 'e@x', lines: 'nonsense' },
  });
  const teacher = plain(g('teacherSettings')());
  assert.deepEqual(Object.keys(teacher), plain(g('TEACHER_FIELDS')).map((f) => f[0]));
  assert.deepEqual(teacher, { teacher: 'x'.repeat(80), position: '', section: '', classSize: '', checker: '', checkerPosition: '', approver: 'Ana Cruz', approverPosition: '' });
  const info = plain(g('schoolInfo')());
  const d = g('SCHOOL_DEFAULTS');
  assert.deepEqual(info, {
    region: d.region, division: '', name: 'y'.repeat(120), address: d.address, contact: '', schoolId: d.schoolId,
    email: 'e@x', lines: plain(g('LETTERHEAD_ORDER')),
  });

  const broken = await schoolPage({ 'lumevo.teacher': 'a text', 'lumevo.school': [1, 2] });
  assert.equal(broken.g('teacherSettings')().teacher, '');
  assert.equal(broken.g('schoolInfo')().name, d.name);
});

test('lessonContext lays the teacher\'s filled fields and the school over the subject\'s own, never its sample names', async () => {
  const subject = { id: 'fbo', context: { teacher: 'Subject Teacher', approver: 'Sample Principal', section: 'Grade 11 - HE', classSize: 40, venue: 'Lab 2' } };
  const cases = [
    ['nothing kept', {}, { teacher: '', approver: '', section: '', classSize: 40 }],
    ['spaces count as empty', { teacher: '   ', section: ' Grade 11 - Rizal ' }, { teacher: '', section: 'Grade 11 - Rizal' }],
    ['a class size of 0', { classSize: '0' }, { classSize: 1 }],
    ['a class size of 95', { classSize: '95' }, { classSize: 80 }],
    ['a class size of 34.6', { classSize: '34.6' }, { classSize: 35 }],
    ['a class size that is not a number', { classSize: 'many' }, { classSize: 40 }],
    ['a filled checker', { checker: 'Ana Cruz', checkerPosition: 'Principal I' }, { checker: 'Ana Cruz', checkerPosition: 'Principal I' }],
  ];
  for (const [what, teacher, expected] of cases) {
    const { g } = await schoolPage({ 'lumevo.teacher': teacher, 'lumevo.school': { name: 'Kept School' } });
    g('registerSubject')(subject);
    for (const ctx of [g('lessonContext')(subject), g('lessonContext')('fbo')]) {
      for (const [key, value] of Object.entries(expected)) assert.equal(ctx[key], value, what + ': ' + key);
      assert.equal(ctx.venue, 'Lab 2', what + ': the subject\'s other values stay');
      assert.equal(ctx.school.name, 'Kept School', what + ': the school');
    }
    assert.equal(subject.context.classSize, 40, 'the subject\'s own record is not changed');
  }
});

test('saving keeps trimmed details, drops empty added lines, and holds them when storage cannot', async () => {
  const { window, g } = await schoolPage();
  Object.defineProperty(window, 'localStorage', { configurable: true, get() { throw new Error('denied'); } });
  const kept = g('saveSchoolInfo')({
    region: ' Region V ', division: 'Albay', name: 'A', address: 'B', contact: '', schoolId: '7', email: '', extra: 'dropped',
    lines: ['address', { text: '  ', look: 'name' }, { text: ' District I ', look: 'region' }],
  });
  assert.deepEqual(plain(kept.lines), ['address', { text: 'District I', look: 'region' }, 'republic', 'deped', 'region', 'division', 'name']);
  assert.equal(kept.extra, undefined);
  const info = plain(g('schoolInfo')());
  assert.equal(info.region, 'Region V', 'used until the application closes');
  assert.deepEqual(info.lines, plain(kept.lines));

  g('saveTeacherSettings')({ teacher: '  Maria Santos ', classSize: 34 });
  assert.deepEqual(plain(g('teacherSettings')()), {
    teacher: 'Maria Santos', position: '', section: '', classSize: '34', checker: '', checkerPosition: '', approver: '', approverPosition: '',
  });

  // With storage working, what was saved is what the next page reads.
  const first = await schoolPage();
  first.g('saveSchoolInfo')({ name: 'Saved School' });
  const stored = JSON.parse(first.window.localStorage.getItem('lumevo.school'));
  const next = await schoolPage({ 'lumevo.school': stored });
  assert.equal(next.g('schoolInfo')().name, 'Saved School');
});

test('the details count as missing until the school info and the teacher\'s name are saved', async (t) => {
  const school = { name: 'Daraga National High School' };
  const cases = [
    ['nothing kept', {}, { school: true, teacher: true }],
    ['only the school', { 'lumevo.school': school }, { school: false, teacher: true }],
    ['only the teacher', { 'lumevo.teacher': { teacher: 'Ana Reyes' } }, { school: true, teacher: false }],
    ['a name of spaces', { 'lumevo.school': school, 'lumevo.teacher': { teacher: '   ', position: 'Teacher I' } },
      { school: false, teacher: true }],
    ['a school record that is not a record', { 'lumevo.school': ['name'], 'lumevo.teacher': { teacher: 'Ana' } },
      { school: true, teacher: false }],
    ['a school saved with every field empty still counts as saved', { 'lumevo.school': {}, 'lumevo.teacher': { teacher: 'Ana' } },
      null],
    ['both', { 'lumevo.school': school, 'lumevo.teacher': { teacher: 'Ana Reyes' } }, null],
  ];
  for (const [name, kept, missing] of cases) {
    await t.test(name, async () => {
      const { g } = await schoolPage(kept);
      assert.deepEqual(plain(g('schoolDetailsMissing')()), missing);
    });
  }

  await t.test('what was saved on this page counts even when storage cannot keep it', async () => {
    const { window, g } = await schoolPage();
    Object.defineProperty(window, 'localStorage', { configurable: true, get() { throw new Error('denied'); } });
    g('saveSchoolInfo')({ name: 'A' });
    g('saveTeacherSettings')({ teacher: 'Ana' });
    assert.equal(g('schoolDetailsMissing')(), null);
  });
});
