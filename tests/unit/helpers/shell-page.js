'use strict';
// The main page in jsdom: index.html's own markup, the lesson model with a test
// subject and decks, the presenter, the settings and the shell, loaded in the
// page's order and started the way the page's entry module starts it.
// Modules of later features are stood in for by the test where it needs them.
const fs = require('node:fs');
const path = require('node:path');
const { openSlidesPage, settle, AUDIENCE_SCRIPTS } = require('./slides-world');
const { standIn, loadedExport } = require('./page');
const { SCHOOL_DATA_GLOBALS } = require('./lesson-globals');

/** index.html as the host serves it, its script tags left out: the test loads them. */
function shellMarkup() {
  return fs.readFileSync(path.join(__dirname, '..', '..', '..', 'app', 'index.html'), 'utf8')
    .replace(/<script\b[^>]*><\/script>/g, '');
}

/** The projector link and the presenter, as the slides window loads them but without its own script. */
const PRESENTER_SCRIPTS = Object.fromEntries(Object.entries(AUDIENCE_SCRIPTS).filter(([file]) => file !== 'js/audience.js'));

/** The shell's own scripts after the presenter's, with the globals each owns. */
const SHELL_SCRIPTS = {
  'js/deped-seal.js': ['DEPED_SEAL_PNG'],
  'js/school.js': SCHOOL_DATA_GLOBALS.concat(['SCHOOL_DIALOG_TITLE', 'SCHOOL_SLIDE_MS', 'SCHOOL_DRAG_SLOP',
    'SCHOOL_SCROLL_EDGE', 'SCHOOL_SCROLL_STEP', 'SCHOOL_ADDED_PLACEHOLDER', 'SCHOOL_SAVED_MS', 'SCHOOL_SAVED_GAP']),
  'js/settings.js': ['SETTINGS_MAKER', 'SETTINGS_NUMBER_FIELDS', 'TeacherSettings', 'AboutLumevo', 'SettingsMenu'],
  'js/keys.js': ['KEYS', 'Keys'],
  'js/lookup.js': ['* as Lookup'],
  'js/addresses.js': ['* as Addresses'],
  'js/app.js': ['APP_KEY', 'APP_TABS', 'APP_FIRST_TERM', 'APP_NAV_PAGES', 'APP_WHEEL_MS', 'APP_MOUSE_BACK',
    'APP_MOUSE_FORWARD', 'APP_NO_DOCS_TITLE', 'APP_MORE_HINT', 'APP_MORE_SLACK', 'App'],
};

/** The test subject: FBO 11, Term 2 with two weeks, and documents for its first session. */
const TEST_SUBJECT = `registerSubject({
  id: 'fbo', name: 'Food & <Beverage>', short: 'FBO', grade: 'Grade 11',
  context: { teacher: 'Maria Villanueva', position: 'Teacher II', classSize: '36' },
  terms: [{ term: 1, weeks: [] }, { term: 2, weeks: [
    { week: 1, title: 'Preparing the room', sessions: [{ n: 1, deck: 'fbo-t2w1s1' }, { n: 2, deck: 'fbo-t2w1s2' }] },
    { week: 2, title: 'Napkins', sessions: [] }] }],
  docs: () => [
    { id: 'log-t2w1', kind: 'log', week: 'Term 2 \\u00b7 Week 1', label: 'Daily Lesson Log' },
    { id: 'plan-t2w1s2', kind: 'plan', week: 'Term 2 \\u00b7 Week 1', session: 2, label: 'Session 2: lesson plan' },
    { id: 'plan-t2w1s1', kind: 'plan', week: 'Term 2 \\u00b7 Week 1', session: 1, label: 'Session 1: lesson plan' },
    { id: 'sheet-t2w1s1', kind: 'sheet', week: 'Term 2 \\u00b7 Week 1', session: 1, label: 'Session 1: sheet' },
  ],
})`;

/**
 * Opens the main page and lets it start.
 * @param {object} [options]
 * @param {string} [options.hash] the address the page opens at
 * @param {object} [options.stored] browser storage before the page loads, by key
 * @param {*} [options.state] the history entry's state before the page starts (a reload keeps it)
 * @param {boolean} [options.subject] register the test subject (false: no lessons on the computer)
 * @param {string} [options.modules] stand-ins over members of the page's modules (see standIn), put before the shell starts
 * @param {object} [options.host] host commands, for a page inside the host
 * @returns {Promise<object>} the page: window, document, clock, App, $, key, click
 */
async function openShell({ hash = '', stored = {}, state, subject = true, modules = '', host = null } = {}) {
  const page = await openSlidesPage({
    html: shellMarkup(),
    page: 'index.html' + hash,
    host,
    setup(window) {
      if (subject) window.eval(TEST_SUBJECT);
      for (const [key, value] of Object.entries(stored)) window.localStorage.setItem(key, JSON.stringify(value));
      if (state !== undefined) window.history.replaceState(state, '', window.location.href);
    },
    scripts: Object.assign({}, PRESENTER_SCRIPTS, SHELL_SCRIPTS),
  });
  const { window } = page;
  if (modules) standIn(window, modules);
  // The page's entry module starts the shell once the document is ready.
  window.eval('App').init();
  // jsdom does not walk the history; Back and Forward are recorded instead.
  page.travels = [];
  window.history.back = () => page.travels.push('back');
  window.history.forward = () => page.travels.push('forward');
  await settle();
  page.App = window.eval('App');
  page.g = (expr) => window.eval(expr);
  /** A module's export as its importers hold it. */
  page.module = (name) => loadedExport(window, name);
  page.$ = (selector) => window.document.querySelector(selector);
  page.$$ = (selector) => [...window.document.querySelectorAll(selector)];
  page.body = window.document.body;
  /** Presses a key on an element (the body by default); answers the event, to read defaultPrevented. */
  page.key = (key, { target, ...mods } = {}) => {
    const event = new window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods });
    (target || window.document.body).dispatchEvent(event);
    return event;
  };
  page.click = (el, init = {}) => {
    const event = new window.MouseEvent('click', { bubbles: true, cancelable: true, ...init });
    el.dispatchEvent(event);
    return event;
  };
  /** Follows a link: a new history entry without a step, then the browser's address events. */
  page.follow = async (address) => {
    window.location.hash = address;
    await page.clock.advance(1); // jsdom sends the address events on the page's own timers
  };
  return page;
}

module.exports = { openShell, shellMarkup, SHELL_SCRIPTS, settle };
