// The keyboard keys panel (? anywhere, or Settings, Keyboard keys): every key
// of the application in one table, the place the teacher is in first, so the
// answer to "how do I…" is one key away wherever they are.
import { Overlay } from './overlay.js';

/**
 * The keys of each place: [place, group title, rows], each row [keys, what they
 * do], the keys separated by two spaces and each shown as its own key cap.
 */
export const KEYS = [
  ['deck', 'In the slides', [
    ['Right arrow  Page Down  Space  Enter', 'the next slide (or the next part of it)'],
    ['Left arrow  Page Up  Backspace', 'back'],
    ['Home  End', 'the first and the last slide'],
    ['F', 'present full screen'],
    ['P', 'the slides on the projector'],
    ['N', 'the teacher\u2019s notes'],
    ['L', 'fold or show the slide list'],
    ['T', 'a slide\u2019s timer: start, pause, go on'],
    ['Esc', 'leave full screen or the projector'],
  ]],
  ['handouts', 'In All documents', [
    ['Ctrl F', 'search all of the subject\u2019s documents'],
    ['Enter  Shift Enter  F3', 'the next or the previous match'],
    ['Ctrl +  Ctrl \u2212', 'zoom in and out'],
    ['Ctrl 0', 'actual size'],
  ]],
  ['lessons', 'In the library and its pages', [
    ['Ctrl + mouse wheel', 'larger or smaller covers'],
    ['Tab', 'from card to card; Enter opens one'],
  ]],
  ['', 'Anywhere', [
    ['Alt Left arrow  Alt Right arrow', 'back and forward through the places you opened (the mouse\u2019s side buttons too)'],
    ['Alt Up arrow', 'up one level: from a session to its week, a week to its term, and so on'],
    ['Alt Home', 'home: the library'],
    ['Alt A', 'Assessments'],
    ['Alt D', 'All documents'],
    ['Ctrl K', 'Go to: any subject, week, session or document'],
    ['F1', 'Quibo, the assistant'],
    ['?', 'these keys'],
    ['Esc', 'close a panel'],
    ['Arrows  Enter  Backspace', 'in Go to: move between the covers, open one, go up a level'],
  ]],
];

/** The keyboard keys panel, a panel of the glass overlay. */
export const Keys = {
  /**
   * The browser's own keys that would take a class out of Lumevo: leaving or
   * reloading the application (a lesson's place, an open panel and the projector
   * would go), printing the bare page instead of through the print panel, and
   * opening the browser's tools and windows. Closing the window (Ctrl W, Alt F4)
   * is left alone: it is the teacher's way to quit. Written as the key names of
   * KeyboardEvent.key with Ctrl (or Cmd), Shift and Alt in that order.
   */
  blocked: new Set([
    // Reloading.
    'F5', 'Ctrl+F5', 'Shift+F5', 'Ctrl+r', 'Ctrl+Shift+r', 'BrowserRefresh',
    // Leaving: the window's history, new windows and tabs, other pages and files.
    'Alt+ArrowLeft', 'Alt+ArrowRight', 'Alt+Home', 'BrowserBack', 'BrowserForward', 'BrowserHome',
    'Ctrl+n', 'Ctrl+Shift+n', 'Ctrl+t', 'Ctrl+Shift+t', 'Ctrl+o', 'Ctrl+l', 'F6', 'Ctrl+h', 'Ctrl+j', 'Ctrl+d',
    'Ctrl+Shift+o', 'Ctrl+Shift+b', 'Ctrl+Shift+m', 'Ctrl+s', 'Ctrl+u', 'Ctrl+Shift+Delete',
    // Printing through the browser.
    'Ctrl+p', 'Ctrl+Shift+p',
    // The browser's tools.
    'F7', 'F12', 'Ctrl+Shift+i', 'Ctrl+Shift+j', 'Ctrl+Shift+c', 'Shift+Escape',
  ]),

  /**
   * The place whose keys come first: All documents, the slides, or the library's pages.
   * @returns {string} "handouts", "deck" or "lessons"
   */
  place() {
    const body = document.body;
    if (body.getAttribute('data-tab') === 'handouts') return 'handouts';
    if (body.getAttribute('data-view') === 'deck' && body.getAttribute('data-tab') === 'present') return 'deck';
    return 'lessons';
  },

  /**
   * The panel's markup: the place's group first, marked "you are here", then the others in table order.
   * @param {string} place
   * @returns {string}
   */
  html(place) {
    const groups = KEYS.filter((group) => group[0] === place).concat(KEYS.filter((group) => group[0] !== place));
    const caps = (keys) => keys.split('  ').map((key) => '<kbd>' + escapeHtml(key) + '</kbd>').join(' ');
    const body = groups.map(([where, title, rows]) => {
      const here = where === place ? ' <span class="ky-here">you are here</span>' : '';
      return '<section class="ky-group' + (here ? ' is-here' : '') + '"><h3>' + escapeHtml(title) + here + '</h3>' +
        '<dl class="ky-rows">' + rows.map(([keys, what]) =>
          '<div class="ky-row"><dt>' + caps(keys) + '</dt><dd>' + escapeHtml(what) + '</dd></div>').join('') +
        '</dl></section>';
    }).join('');
    return '<div class="ky-head">' + icon('circle-question') + '<h2>Keyboard keys</h2>' +
      '<p class="ky-hint">Press ? to see them again</p>' +
      '<button type="button" class="ky-close" data-ky="close" title="Close (Esc)" aria-label="Close">' +
      icon('xmark') + '</button></div><div class="ky-body">' + body + '</div>';
  },

  /**
   * Cancels what the browser would do with one of its own keys. The page's own
   * handlers still hear the key (Alt+Left is the application's Back).
   * @param {KeyboardEvent} event
   * @returns {boolean} whether the key was one of the browser's
   */
  guard(event) {
    if (!event || !Keys.blocked.has(Keys.chord(event))) return false;
    event.preventDefault();
    return true;
  },

  /**
   * A key press as written in Keys.blocked: "Ctrl+Shift+i". Letters are read
   * from the key's place on the keyboard when the layout gives another letter,
   * as the browser's own shortcuts are.
   * @param {KeyboardEvent} event
   * @returns {string}
   */
  chord(event) {
    let key = String(event.key || '');
    const place = /^Key([A-Z])$/.exec(String(event.code || ''));
    if (key.length === 1) key = /^[a-z]$/i.test(key) || !place ? key.toLowerCase() : place[1].toLowerCase();
    return (event.ctrlKey || event.metaKey ? 'Ctrl+' : '') + (event.shiftKey ? 'Shift+' : '') + (event.altKey ? 'Alt+' : '') + key;
  },

  /**
   * Opens the panel over the page.
   * @returns {boolean} false when the overlay could not open
   */
  open() {
    const panel = Overlay.open({ label: 'Keyboard keys', cls: 'ky-panel' });
    if (!panel) return false;
    panel.innerHTML = Keys.html(Keys.place());
    panel.addEventListener('click', (event) => {
      if (event.target.closest('[data-ky="close"]')) Overlay.close();
    });
    const close = panel.querySelector('[data-ky="close"]');
    if (close) close.focus();
    return true;
  },
};

// Before any other handler, and whatever the focus or an open panel does with the key.
window.addEventListener('keydown', (event) => Keys.guard(event), true);
