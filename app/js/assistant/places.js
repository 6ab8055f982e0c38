// Where Quibo takes the teacher and what it points at: the places it opens,
// the marks its guides ring (data-guide names in each owner's markup) and the
// checks that move a guided step on.
import { assessAddress, deckAddress, docsAddress, subjectAddress } from '../addresses.js';

/**
 * What the main page hands Quibo at start: its shell (App) and the chat with
 * the developer. The launch page hands neither, so Quibo there offers no places.
 */
let shell = null;
let chat = null;
let fold = () => {};

/** Hands in what the page has; Quibo's start calls it before anything here is used. */
export function quiboPlacesOn({ app = null, chat: devChat = null, fold: foldQuibo = () => {} } = {}) {
  shell = app;
  chat = devChat;
  fold = foldQuibo;
}

/** The shell Quibo was handed, or null on the launch page. */
export function quiboShell() {
  return shell;
}

/** A click on a Settings menu item, the way the teacher would open it. */
export function quiboClickSettings(name) {
  const item = document.querySelector('[data-settings="' + name + '"]');
  if (!item) return false;
  item.click();
  return true;
}

/** The chat with the developer, when its module is on the page. */
export function quiboChat() {
  return chat && typeof chat.open === 'function' ? chat : null;
}

/** Places Quibo can take the teacher to; each answers false where it is not available. */
export const QUIBO_PLACES = {
  library: () => {
    shell.go('#/');
    return true;
  },
  lessons: () => {
    if (shell.presenter && shell.presenter.deck) shell.presenter.end();
    shell.showHome();
    return true;
  },
  docs: () => {
    if (!shell.subject) return false;
    shell.switchTab('handouts');
    return true;
  },
  assess: () => {
    shell.go(assessAddress());
    return true;
  },
  week: (args) => {
    if (!shell.subject || !args || !args.term || !args.week) return false;
    shell.go(subjectAddress(shell.subject.id, args.term, args.week));
    return true;
  },
  deck: (args) => {
    const id = args && args.deck ? args.deck : shell.presenter && shell.presenter.deck ? shell.presenter.deck.id : null;
    if (!id || !shell.deckOf(id)) return false;
    shell.go(deckAddress(id));
    return true;
  },
  handouts: (args) => {
    const deck = args && args.doc ? null : shell.presenter && shell.presenter.deck;
    const subject = shell.subject || (deck ? shell.subjectOf(deck.subject) : null);
    if (!subject) return false;
    const doc = args && args.doc ? args.doc : null;
    shell.go(docsAddress(subject.id, doc));
    if (doc) {
      const item = document.querySelector('#handouts [data-lb-open="' + CSS.escape(doc) + '"]');
      if (item && typeof item.scrollIntoView === 'function') item.scrollIntoView({ block: 'nearest' });
    }
    return true;
  },
  school: () => quiboClickSettings('school'),
  teacher: () => quiboClickSettings('teacher'),
  about: () => quiboClickSettings('about'),
  chat: () => {
    const chat = quiboChat();
    if (!chat) return false;
    window.setTimeout(() => chat.open(), 0);
    return true;
  },
  report: () => {
    const chat = quiboChat();
    if (!chat) return false;
    window.setTimeout(() => chat.open({ report: true }), 0);
    return true;
  },
  capture: () => {
    const button = document.querySelector('[data-guide~="capture-button"]');
    if (!button) return false;
    fold();
    button.click();
    return true;
  },
};

/**
 * A guide's mark is a name each owner puts on its control in a data-guide
 * attribute (several names, space-separated, when one control serves several
 * guides), so a renamed class never leaves a guide pointing at nothing.
 */
export const QUIBO_MARK_NAME = /^[a-z0-9-]+$/;

/**
 * The control a mark names that the teacher looks at: one in an open dialog
 * before one on the page beneath it, and the innermost where marks nest (a
 * field before the card around it); null when none is on the screen.
 */
export function quiboMarked(name) {
  if (!QUIBO_MARK_NAME.test(name)) return null;
  const shown = [...document.querySelectorAll('[data-guide~="' + name + '"]')].filter(quiboVisible);
  const over = shown.filter((el) => el.closest('[role="dialog"]'));
  const list = over.length ? over : shown;
  return list.find((el) => !list.some((other) => other !== el && el.contains(other))) || null;
}

/** Whether an element has a layout box and no hidden ancestor. */
export function quiboVisible(el) {
  if (!el || !el.isConnected) return false;
  for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
    if (node.hidden) return false;
    const style = window.getComputedStyle(node);
    if (style.display === 'none' || style.visibility === 'hidden') return false;
  }
  const box = el.getBoundingClientRect();
  return box.width > 0 || box.height > 0 || (typeof el.getClientRects === 'function' && el.getClientRects().length > 0);
}

export function quiboBody(name) {
  return document.body.getAttribute(name) || '';
}

/** Checks that move a guided step on by themselves. */
export const QUIBO_DONE = {
  subject: () => ['subject', 'week', 'session'].includes(quiboBody('data-page')) || quiboBody('data-view') === 'deck' && quiboBody('data-tab') === 'present',
  week: () => ['week', 'session'].includes(quiboBody('data-page')) || quiboBody('data-view') === 'deck' && quiboBody('data-tab') === 'present',
  session: () => quiboBody('data-page') === 'session',
  deck: () => quiboBody('data-view') === 'deck' && quiboBody('data-tab') !== 'handouts',
  presenting: () => !!(shell.presenter && shell.presenter.presenting) || !!document.fullscreenElement,
  projecting: () => !!(shell.presenter && shell.presenter.projecting),
  docs: () => quiboBody('data-tab') === 'handouts',
  assess: () => quiboBody('data-tab') === 'assess',
  'assess-builder': () => quiboVisible(document.querySelector('#assessments .as-steps')),
  'print-panel': () => !!document.querySelector('.print-dialog'),
  'menu-open': () => { const m = document.getElementById('settingsMenu'); return !!m && !m.hidden; },
  dialog: () => !!document.querySelector('.school-dialog'),
  'dialog-closed': () => !document.querySelector('.school-dialog'),
  'view-open': () => !!document.querySelector('.vw-panel'),
  navigator: () => { const n = shell.navigator(); return !!n && n.isOpen(); },
  'only-keys': () => quiboPressed('keys'),
  'only-modules': () => quiboPressed('modules'),
  'only-notes': () => quiboPressed('notes'),
  'pdf-ready': () => quiboVisible(document.querySelector('#handouts [data-lb="save"]')),
  'assignment-ready': () => quiboVisible(document.querySelector('#handouts .lb-assign')),
  pinned: () => !!document.querySelector('#home .pg-pin[aria-pressed="true"]'),
  taught: () => !!document.querySelector('#home [data-taught].is-taught, #home [data-taught][aria-pressed="true"]'),
};

/** Whether All documents' chip of that filter is pressed. */
export function quiboPressed(chip) {
  const el = document.querySelector('#handouts [data-lb-chip="' + chip + '"]');
  return !!el && el.getAttribute('aria-pressed') === 'true';
}
