'use strict';
// The Settings gear, its menu and its dialogs (School info, Teacher and class,
// About) on the main page, with the keyboard keys panel the menu also opens.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openShell } = require('./helpers/shell-page');

/** Opens a menu item from the gear, as the teacher does. */
function choose(page, what) {
  page.click(page.$('#btnSettings'));
  page.click(page.$('[data-settings="' + what + '"]'));
}

/** The settings events heard on the document. */
function listen(page) {
  const heard = [];
  page.window.document.addEventListener('lumevo:settings', () => heard.push('settings'));
  return heard;
}

test('the gear and its menu', async (t) => {
  const page = await openShell({ hash: '#/', modules: 'var PageView = { open: (b) => (window.viewFrom = b.id) };' });
  const gear = page.$('#btnSettings');
  const menu = page.$('#settingsMenu');

  await t.test('the gear opens the menu on its first item and closes it again', async () => {
    page.click(gear);
    assert.equal(menu.hidden, false);
    assert.equal(gear.getAttribute('aria-expanded'), 'true');
    assert.equal(page.window.document.activeElement.getAttribute('data-settings'), 'school');
    page.click(gear);
    assert.equal(menu.hidden, true);
    assert.equal(gear.getAttribute('aria-expanded'), 'false');
  });

  await t.test('the items, in order, each labelled with a description', async () => {
    assert.deepEqual(page.$$('#settingsMenu [data-settings]').map((b) => [b.dataset.settings, b.querySelector('.app-menu-label').textContent]), [
      ['school', 'School info'], ['teacher', 'Teacher and class'], ['schedule', 'Class schedule'], ['appearance', 'Appearance'], ['keys', 'Keyboard keys'],
      ['chat', 'Chat with the developer'], ['report', 'Report a problem'], ['about', 'About Lumevo']]);
  });

  await t.test('Esc closes the menu, focuses the gear and goes no further; the arrows move', async () => {
    page.click(gear);
    page.key('ArrowUp', { target: page.window.document.activeElement });
    assert.equal(page.window.document.activeElement.getAttribute('data-settings'), 'about');
    let reached = false;
    page.window.document.addEventListener('keydown', () => { reached = true; }, { once: true });
    page.key('Escape', { target: page.window.document.activeElement });
    assert.equal(menu.hidden, true);
    assert.equal(page.window.document.activeElement, gear);
    assert.equal(reached, false);
  });

  await t.test('a click outside closes it; a click inside the settings area does not', async () => {
    page.click(gear);
    page.click(menu);
    assert.equal(menu.hidden, false);
    page.click(page.$('#home'));
    assert.equal(menu.hidden, true);
  });

  await t.test('choosing closes the menu; places of later features open once they are there', async () => {
    for (const what of ['chat', 'report', 'keys']) {
      choose(page, what);
      assert.equal(menu.hidden, true);
      assert.equal(page.$('.school-dialog'), null);
    }
    choose(page, 'appearance');
    assert.equal(page.window.viewFrom, 'btnSettings');
  });

  await t.test('Go to asks for a place of the menu by name, and it opens as if chosen', async () => {
    page.window.viewFrom = '';
    page.window.document.dispatchEvent(new page.window.CustomEvent('lumevo:open-settings', { detail: 'appearance' }));
    assert.equal(page.window.viewFrom, 'btnSettings');
    page.window.document.dispatchEvent(new page.window.CustomEvent('lumevo:open-settings', { detail: 'nothing-such' }));
    assert.equal(page.$('.school-dialog'), null);
  });
});

test('Teacher and class', async (t) => {
  const stored = { 'lumevo.teacher': { teacher: 'Ana <Reyes>', position: 42, classSize: '40' } };
  const page = await openShell({ hash: '#/s/fbo/t2', stored });
  const heard = listen(page);
  const field = (key) => page.$('.school-dialog [data-field="' + key + '"]');

  await t.test('the fields hold what is kept; an empty name shows the example, never the subject\'s sample name', async () => {
    choose(page, 'teacher');
    const dialog = page.$('.school-dialog');
    assert.equal(dialog.getAttribute('role'), 'dialog');
    assert.equal(dialog.getAttribute('aria-modal'), 'true');
    assert.equal(page.window.document.getElementById(dialog.getAttribute('aria-labelledby')).textContent, 'Teacher and class');
    assert.deepEqual([field('teacher').value, field('position').value, field('classSize').value], ['Ana <Reyes>', '', '40']);
    assert.deepEqual([field('position').placeholder, field('classSize').placeholder, field('section').placeholder, field('approver').placeholder],
      ['e.g. Teacher I', '36', 'e.g. Grade 11 - HE', 'Full name']);
    assert.deepEqual([field('classSize').type, field('classSize').min, field('classSize').max, field('classSize').inputMode],
      ['number', '1', '80', 'numeric']);
    assert.equal(field('teacher').maxLength, 80);
    assert.equal(page.window.document.activeElement, field('teacher'));
    assert.equal(page.window.document.querySelector(`label[for="${field('checker').id}"]`).textContent, 'Checked by');
  });

  await t.test('Enter in a field saves every field trimmed, closes, gives the focus back and tells the page', async () => {
    field('position').value = '  Teacher III ';
    field('classSize').value = '95';
    field('teacher').form.requestSubmit();
    assert.equal(page.$('.school-dialog'), null);
    assert.deepEqual(heard, ['settings']);
    assert.equal(page.window.document.activeElement, page.$('#btnSettings'));
    const kept = JSON.parse(page.window.localStorage.getItem('lumevo.teacher'));
    assert.deepEqual([kept.teacher, kept.position, kept.classSize, kept.section], ['Ana <Reyes>', 'Teacher III', '95', '']);
  });

  await t.test('Esc, Cancel, the close button and the tinted page close without keeping anything', async () => {
    const ways = [
      () => page.key('Escape', { target: field('teacher') }),
      () => page.click(page.$('.school-dialog [data-sd="cancel"]')),
      () => page.click(page.$('.school-dialog .sd-close')),
      () => {
        const root = page.$('.school-dialog');
        root.dispatchEvent(new page.window.MouseEvent('pointerdown', { bubbles: true }));
        page.click(root);
      },
    ];
    for (const close of ways) {
      choose(page, 'teacher');
      field('teacher').value = 'Changed';
      close();
      assert.equal(page.$('.school-dialog'), null);
    }
    assert.equal(JSON.parse(page.window.localStorage.getItem('lumevo.teacher')).teacher, 'Ana <Reyes>');
    assert.deepEqual(heard, ['settings']);
  });

  await t.test('a press that began inside the card and ended on the tint keeps the dialog', async () => {
    choose(page, 'teacher');
    field('teacher').dispatchEvent(new page.window.MouseEvent('pointerdown', { bubbles: true }));
    page.click(page.$('.school-dialog'));
    assert.ok(page.$('.school-dialog'));
  });

  await t.test('Tab stays in the dialog and no key reaches the page', async () => {
    const controls = page.$$('.school-dialog button, .school-dialog input');
    const first = controls[0];
    const last = controls[controls.length - 1];
    last.focus();
    assert.equal(page.key('Tab', { target: last }).defaultPrevented, true);
    assert.equal(page.window.document.activeElement, first);
    page.key('Tab', { target: first, shiftKey: true });
    assert.equal(page.window.document.activeElement, last);
    page.key('Home', { altKey: true, target: last });
    assert.equal(page.window.location.hash, '#/s/fbo/t2');
    page.key('Escape', { target: last });
  });
});

test('Class schedule', async (t) => {
  const page = await openShell({ hash: '#/s/fbo/t2' });
  const heard = listen(page);
  const $ = (sel) => page.$('.school-dialog ' + sel);
  const set = (el, value) => {
    el.value = value;
    el.dispatchEvent(new page.window.Event('change', { bubbles: true }));
  };
  const tick = (el) => {
    el.checked = !el.checked;
    el.dispatchEvent(new page.window.Event('change', { bubbles: true }));
  };
  const whens = () => [...page.window.document.querySelectorAll('.school-dialog .sc-sessions li')]
    .map((li) => li.querySelector('.sc-session').textContent + ': ' + li.querySelector('.sc-when').textContent);

  await t.test('with nothing kept it says the dates stay blank, and the first day of classes takes the focus', async () => {
    choose(page, 'schedule');
    assert.equal(page.window.document.getElementById(page.$('.school-dialog').getAttribute('aria-labelledby')).textContent, 'Class schedule');
    assert.match($('.sc-empty').textContent, /leave the dates blank, to write by hand/);
    assert.equal(page.window.document.activeElement, $('[data-sc="opening"]'));
    assert.equal($('[data-sc-do="fill"]').disabled, true, 'the holidays wait for the school year');
  });

  await t.test('a class on Mondays and Wednesdays gives each session its day, a holiday moves it, and a date she gives holds', async () => {
    set($('[data-sc="opening"]'), '2026-06-08');
    page.click($('[data-sc-do="add-class"]'));
    assert.equal($('[data-sc="subject"]').value, 'fbo');
    tick($('[data-sc="day"][data-sc-day="1"]'));
    tick($('[data-sc="day"][data-sc-day="3"]'));
    set($('[data-sc="from"][data-sc-at="0"]'), '13:00');
    set($('[data-sc="to"][data-sc-at="0"]'), '14:30');
    assert.deepEqual(whens(), ['Term 2, Week 1, Session 1: June 8, 2026', 'Term 2, Week 1, Session 2: June 10, 2026']);
    page.click($('[data-sc-do="add-day"]'));
    set($('[data-sc="from"][data-sc-cal="0"]'), '2026-06-08');
    assert.deepEqual(whens(), ['Term 2, Week 1, Session 1: June 10, 2026', 'Term 2, Week 1, Session 2: June 15, 2026'], 'a suspension moves both');
    set($('[data-sc="pin"][data-sc-unit="fbo-t2w1s1"]'), '2026-06-09');
    assert.deepEqual(whens(), ['Term 2, Week 1, Session 1: June 9, 2026', 'Term 2, Week 1, Session 2: June 10, 2026']);
    page.click($('[data-sc-do="fill"]'));
    const listed = [...page.window.document.querySelectorAll('.school-dialog .sc-cal')];
    const independence = listed.find((li) => li.querySelector('[data-sc="name"]').value === 'Independence Day');
    assert.ok(independence, 'the law\'s holidays are listed');
    assert.ok(listed.find((li) => li.querySelector('[data-sc="name"]').value === 'National Heroes Day').classList.contains('is-moving'), 'a moving holiday is marked');
  });

  await t.test('Save keeps the schedule and tells the page; Cancel keeps nothing', async () => {
    page.click($('[data-sd="save"]'));
    assert.equal(page.$('.school-dialog'), null);
    assert.deepEqual(heard, ['settings']);
    const kept = JSON.parse(page.window.localStorage.getItem('lumevo.schedule'));
    assert.deepEqual([kept.opening, kept.classes[0].subject, kept.classes[0].days, kept.classes[0].from, kept.pins], ['2026-06-08', 'fbo', [1, 3], '13:00', { 'fbo-t2w1s1': '2026-06-09' }]);
    choose(page, 'schedule');
    page.click($('[data-sc-do="remove-class"]'));
    page.click($('[data-sd="cancel"]'));
    assert.equal(JSON.parse(page.window.localStorage.getItem('lumevo.schedule')).classes.length, 1);
  });
});

test('saving School info or Teacher and class says "Saved" for a moment; closing without saving says nothing', async (t) => {
  const page = await openShell({ hash: '#/s/fbo/t2' });
  const sign = () => page.$('.sd-saved');
  assert.equal(sign().getAttribute('role'), 'status', 'the status line is there, empty, before anything is saved');
  assert.equal(sign().textContent, '');
  const shown = () => !!sign() && sign().classList.contains('is-shown') && sign().textContent !== '';
  const ways = [
    ['Teacher and class', 'teacher', () => page.$('.school-dialog [data-field="teacher"]')],
    ['School info', 'school', () => page.$('.school-dialog [data-field="name"]')],
  ];
  for (const [name, what, field] of ways) {
    await t.test(name, async () => {
      choose(page, what);
      page.click(page.$('.school-dialog [data-sd="cancel"]'));
      assert.equal(shown(), false, 'cancelled: nothing was saved');
      choose(page, what);
      field().value = 'Ana Reyes';
      page.click(page.$('.school-dialog [data-sd="save"]'));
      assert.equal(page.$('.school-dialog'), null);
      assert.equal(shown(), true);
      assert.equal(sign().textContent, 'Saved');
      assert.equal(sign().getAttribute('role'), 'status', 'announced as well as shown');
      await page.clock.advance(10000);
      assert.equal(shown(), false, 'it goes again');
      assert.equal(sign().isConnected, true, 'the status line stays, empty, for the next time');
    });
  }
});

test('About Lumevo', async (t) => {
  await t.test('in a plain browser: the version, the maker, no terms link; the close button takes the focus', async () => {
    const page = await openShell({ hash: '#/' });
    choose(page, 'about');
    const dialog = page.$('.school-dialog');
    assert.equal(page.$('.ab-version').textContent, 'Version 0.5.8');
    assert.equal(page.window.document.getElementById(dialog.getAttribute('aria-labelledby')).textContent, 'Lumevo');
    assert.equal(page.window.document.activeElement, dialog.querySelector('.sd-close'));
    assert.equal(dialog.querySelector('.ab-terms'), null);
    assert.match(dialog.textContent, /not endorsed by, the Department of Education \(DepEd\) or TESDA\./);
    page.key('Escape', { target: page.window.document.activeElement });
    assert.equal(page.window.document.activeElement, page.$('#btnSettings'));
  });

  await t.test('inside the host: the host\'s version, the terms, and the site opened in the browser', async () => {
    const page = await openShell({ hash: '#/', host: {} });
    choose(page, 'about');
    // The host writes app-version.js from the bundle's version; the tests' copy says package.json's.
    assert.equal(page.$('.ab-version').textContent, `Version ${require('../../package.json').version}`);
    assert.equal(page.$('.ab-terms a').getAttribute('href'), 'terms.html');
    const event = page.click(page.$('[data-ab-link]'));
    assert.equal(event.defaultPrevented, true);
    assert.deepEqual(page.calls, [['open_link', { url: 'https://orvanta.ph/' }]]);
  });
});

test('School info', async (t) => {
  const kept = {
    region: 'Region V', division: 'Albay', name: 'Daraga <National> High School', address: 'Daraga', schoolId: '',
    lines: ['deped', 'republic', { text: 'District of Daraga', look: 'region' }, 'region', 'division', 'name', 'address'],
  };
  const page = await openShell({ hash: '#/', stored: { 'lumevo.school': kept } });
  const heard = listen(page);
  const rows = () => page.$$('.sd-line').map((row) => row.dataset.line);
  const status = () => page.$('.sd-status').textContent;
  const previewLines = () => page.$$('.sd-preview .lh-line').map((p) => p.textContent);
  choose(page, 'school');

  await t.test('one row per line in the kept order, each with its handle, field or fixed words', async () => {
    assert.deepEqual(rows(), ['deped', 'republic', 'added', 'region', 'division', 'name', 'address']);
    assert.equal(page.$('.sd-lines').getAttribute('aria-label'), 'Lines of the letterhead, top to bottom');
    assert.deepEqual(page.$$('.sd-handle').slice(0, 3).map((h) => h.getAttribute('aria-label')), [
      'Move the Department of Education line: drag it, or use the up and down arrow keys',
      'Move the Republic of the Philippines line: drag it, or use the up and down arrow keys',
      'Move the added line: drag it, or use the up and down arrow keys']);
    assert.match(page.$('[data-line="deped"]').textContent, /Set by DepEd/);
    assert.equal(page.$('[data-line="division"] .sd-division b').textContent, 'SCHOOLS DIVISION OFFICE OF');
    assert.equal(page.$('[data-field="name"]').value, 'Daraga <National> High School');
    assert.equal(page.$('[data-line="added"] [data-look]').value, 'region');
    assert.equal(page.window.document.activeElement, page.$('[data-line="added"] [data-added]'), 'the first field has the focus');
  });

  await t.test('the preview follows every change, the footer only when it has a contact', async () => {
    assert.deepEqual(previewLines(), ['Department of Education', 'Republic of the Philippines', 'District of Daraga', 'Region V',
      'SCHOOLS DIVISION OFFICE OF ALBAY', 'DARAGA <NATIONAL> HIGH SCHOOL', 'Daraga']);
    assert.equal(page.$('.sd-footer-line'), null);
    const id = page.$('[data-field="schoolId"]');
    id.value = ' 123 ';
    id.dispatchEvent(new page.window.Event('input', { bubbles: true }));
    assert.equal(page.$('.sd-footer-line').textContent, 'Daraga | School ID: 123');
    const division = page.$('[data-field="division"]');
    division.value = '';
    division.dispatchEvent(new page.window.Event('input', { bubbles: true }));
    assert.equal(previewLines().length, 6, 'an empty division prints no line');
  });

  await t.test('Add line stops at three added lines; a new one takes the address\'s look and the focus', async () => {
    const add = page.$('[data-sd="add"]');
    assert.equal(add.title, 'Add a line of your own to the letterhead');
    page.click(add);
    assert.equal(page.window.document.activeElement, page.$$('[data-added]')[1]);
    assert.equal(page.$$('[data-look]')[1].value, 'address');
    page.click(add);
    assert.deepEqual([add.disabled, add.title], [true, '3 added lines at most']);
    page.click(add);
    assert.equal(page.$$('.sd-line-added').length, 3);
  });

  await t.test('removing a line says so and focuses the next handle, or else the previous', async () => {
    const last = page.$$('.sd-line-added')[2];
    page.click(last.querySelector('[data-sd="remove"]'));
    assert.equal(status(), 'The added line was removed.');
    assert.equal(page.window.document.activeElement, page.$$('.sd-line')[7].querySelector('.sd-handle'));
    assert.equal(page.$('[data-sd="add"]').disabled, false);
  });

  await t.test('the arrow keys on a handle move its line past its neighbour and keep the focus', async () => {
    const region = page.$('[data-line="region"] .sd-handle');
    region.focus();
    assert.equal(page.key('ArrowUp', { target: region }).defaultPrevented, true);
    assert.deepEqual(rows().slice(0, 4), ['deped', 'republic', 'region', 'added']);
    assert.equal(status(), 'The Region line is now line 3 of 8.');
    assert.equal(page.window.document.activeElement, region);
    page.key('ArrowUp', { target: page.$('[data-line="deped"] .sd-handle') });
    assert.equal(rows()[0], 'deped', 'the top line goes no higher');
    page.key('ArrowDown', { target: page.$('[data-line="deped"] .sd-handle') });
    assert.deepEqual(rows().slice(0, 2), ['republic', 'deped']);
    assert.equal(previewLines()[0], 'Republic of the Philippines');
  });

  await t.test('Save keeps the lines in order without the empty added ones, and tells the page', async () => {
    page.$('[data-field="name"]').form.requestSubmit();
    assert.equal(page.$('.school-dialog'), null);
    assert.deepEqual(heard, ['settings']);
    const saved = JSON.parse(page.window.localStorage.getItem('lumevo.school'));
    assert.deepEqual(saved.lines, ['republic', 'deped', 'region', { text: 'District of Daraga', look: 'region' },
      'division', 'name', 'address']);
    assert.deepEqual([saved.division, saved.schoolId], ['', '123']);
    assert.equal(page.window.document.activeElement, page.$('#btnSettings'));
  });
});

test('School info: dragging a line by its handle', async () => {
  const page = await openShell({ hash: '#/' });
  const { window } = page;
  // jsdom lays nothing out: each line is 40 px high, top to bottom in its list.
  const ROW = 40;
  Object.defineProperty(window.HTMLElement.prototype, 'offsetTop', {
    configurable: true,
    get() { return this.classList.contains('sd-line') ? [...this.parentNode.children].indexOf(this) * ROW : 0; },
  });
  Object.defineProperty(window.HTMLElement.prototype, 'offsetHeight', {
    configurable: true,
    get() { return this.classList.contains('sd-line') ? ROW : 0; },
  });
  choose(page, 'school');
  const rows = () => page.$$('.sd-line').map((row) => row.dataset.line);
  const list = page.$('.sd-lines');
  const row = page.$('[data-line="region"]');
  const handle = row.querySelector('.sd-handle');
  const pointer = (type, clientY, target = handle) => target.dispatchEvent(new window.MouseEvent(type === 'pointerdown' ? 'pointerdown' : type,
    { bubbles: true, cancelable: true, clientY, button: 0 }));

  pointer('pointerdown', 100);
  assert.ok(row.classList.contains('is-dragging'));
  assert.ok(list.classList.contains('is-sorting'));
  pointer('pointermove', 100 + 2 * ROW + 5);
  assert.deepEqual(rows(), ['republic', 'deped', 'division', 'name', 'region', 'address']);
  assert.match(page.$$('.sd-preview .lh-line')[4].className, /lh-region/);
  assert.equal(row.style.transform, 'translateY(5px)', 'the line stays under the pointer');
  pointer('pointermove', 100 - 3 * ROW);
  assert.deepEqual(rows(), ['region', 'republic', 'deped', 'division', 'name', 'address']);
  pointer('pointerup', 100 - 3 * ROW);
  assert.equal(page.$('.sd-status').textContent, 'The Region line is now line 1 of 6.');
  assert.equal(window.document.activeElement, handle);
  assert.ok(row.classList.contains('is-dragging'), 'the line settles before its classes go');
  await page.clock.advance(140);
  assert.equal(row.classList.contains('is-dragging') || list.classList.contains('is-sorting'), false);
  assert.equal(row.style.transform, '');
});

test('the keyboard keys panel starts with the place the teacher is in', async () => {
  const modules = 'var Overlay = { isOpen: false, close() {}, open: (o) => (window.panel = document.createElement("div")) };';
  const page = await openShell({ hash: '#/deck/fbo-t2w1s1', modules });
  page.key('?');
  const panel = page.window.panel;
  assert.deepEqual([...panel.querySelectorAll('.ky-group h3')].map((h) => h.textContent),
    ['In the slides you are here', 'In All documents', 'In the library and its pages', 'Anywhere']);
  const caps = [...panel.querySelectorAll('.ky-row')].find((row) => /zoom in/.test(row.textContent));
  assert.deepEqual([...caps.querySelectorAll('kbd')].map((k) => k.textContent), ['Ctrl +', 'Ctrl \u2212']);
});
