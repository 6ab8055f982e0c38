// All documents: one subject's printable documents, browsed by term, week and
// session, read as their printed pages in a frame that loads the very print
// stylesheet that prints them (so what the preview shows is what prints),
// searched across, and printed through the print panel or saved as a PDF.
import { App } from './app.js';
import * as Lookup from './lookup.js';
import * as Paper from './paper.js';
import { endHandoutPrint, handoutKeepUnits, prepareHandoutPrint, printHandouts } from './print-pages.js';
import { SchoolSettings, lessonContext, schoolDetailsNote } from './school.js';

/** Browser storage key of the place's remembered choices, owned here. */
export const LIBRARY_KEY = 'lumevo.handouts';
/** The Show only chips, in the order they are drawn; the empty id keeps everything. */
export const LIBRARY_FILTERS = [
  { id: '', label: 'All' },
  { id: 'plans', label: 'Plans' },
  { id: 'sheets', label: 'Learners\u2019 sheets' },
  { id: 'tests', label: 'Assessments' },
  { id: 'keys', label: 'Keys' },
  { id: 'notes', label: 'Lecture notes' },
  { id: 'modules', label: 'Modules' },
];
/** The document kinds each chip keeps. */
export const LIBRARY_KINDS = {
  plans: ['log', 'overview', 'plan', 'pacing'],
  sheets: ['sheet', 'cards'],
  tests: ['assessment'],
  keys: ['key'],
  notes: ['notes'],
  modules: ['module'],
};
/** Each kind's icon in the tree; a kind made elsewhere shows LIBRARY_ICON_OTHER. */
export const LIBRARY_ICONS = {
  pacing: 'calendar-week', log: 'clipboard-list', overview: 'list-check', plan: 'file-lines', sheet: 'users',
  cards: 'scissors', assessment: 'clipboard-check', key: 'lock', notes: 'note-sticky', module: 'book-open',
};
export const LIBRARY_ICON_OTHER = 'file-lines';
/** The zoom factors the steps walk through. */
export const HANDOUT_ZOOMS = [0.5, 0.67, 0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5];
/** A fitted page never shrinks past legibility nor grows past the largest step. */
export const LIBRARY_FIT = { min: 0.3, max: 2.5, gutter: 48 };
/** The preview's inner margins in mm (top, sides, bottom): the same as the print page rules. */
export const LIBRARY_MARGINS = {
  portrait: [14, 14, 16], portraitPlan: [14, 14, 18], landscape: [10, 10, 12], landscapePlan: [10, 10, 13],
};
/** Search waits for the teacher to stop typing; settings changes come in bursts while a dialog saves. */
export const LIBRARY_SEARCH_MS = 180;
export const LIBRARY_SETTINGS_MS = 200;
/**
 * Idle indexing renders documents for at most this long at a time where the
 * browser cannot say whether a key stroke waits, so one waits no longer than a slice.
 */
export const LIBRARY_INDEX_SLICE_MS = 8;
/** One letter matches almost everything: searching starts at two. */
export const LIBRARY_QUERY_MIN = 2;
/** The outline's current heading is the last one above this line of the view, in px. */
export const LIBRARY_OUTLINE_LINE = 80;
/** The help line's first words. */
export const LIBRARY_HELP = 'Click a document to read it; check documents, or a whole week by its heading, to print them together. ' +
  '\u2194 marks a landscape document.';

/**
 * The preview page's own rules, over the print stylesheet: grey surround, white
 * sheets, page breaks drawn as grey bands, and the search marks.
 */
export const LIBRARY_FRAME_STYLE = `
html, body { margin: 0; background: #6b6f6a; }
body.hp { padding: 22px 0 60px; min-height: 100vh; box-sizing: border-box; }
#print-root.hp-root { display: block !important; background: transparent; }
.hp-sheet { box-sizing: border-box; margin: 0 auto 22px; background: #fff; color: #000;
  box-shadow: 0 4px 18px rgba(0, 0, 0, 0.35), 0 1px 3px rgba(0, 0, 0, 0.3); }
.hp-sheet > .ho-doc { break-after: auto; page-break-after: auto; }
.hp-sheet .ho-break::before { content: ""; display: block; height: 22px; background: #6b6f6a;
  margin: 14mm calc(-1 * var(--hp-side) - 3pt) 12mm; }
.hp-failed { font: 14px/1.5 "Segoe UI", Arial, sans-serif; color: #7a2a18; }
mark.hp-hit { background: #ffe066; color: inherit; border-radius: 2px; }
mark.hp-hit.on { background: #ff9f1c; box-shadow: 0 0 0 2px #e8590c; }
`;

/**
 * A subject's documents as the tree's groups: the term's documents first, then
 * each week in the order it first appears, its own documents before its sessions',
 * each session's plan heading the session's other documents.
 * @param {object[]} docs document records in the subject's order
 * @returns {{heading: string, items: {doc: object, sub: boolean}[]}[]}
 */
export function libraryTree(docs) {
  const groups = [];
  const term = docs.filter((doc) => !doc.week);
  if (term.length) groups.push({ heading: 'The term', items: term.map((doc) => ({ doc, sub: false })) });
  const weeks = [];
  for (const doc of docs) if (doc.week && !weeks.includes(doc.week)) weeks.push(doc.week);
  for (const week of weeks) {
    const own = docs.filter((doc) => doc.week === week);
    const sessionOf = (doc) => Number(doc.session) || 0;
    const items = own.filter((doc) => !sessionOf(doc)).map((doc) => ({ doc, sub: false }));
    const numbers = [...new Set(own.map(sessionOf).filter((n) => n))].sort((a, b) => a - b);
    for (const n of numbers) {
      const session = own.filter((doc) => sessionOf(doc) === n);
      const plan = session.find((doc) => doc.kind === 'plan');
      if (plan) items.push({ doc: plan, sub: false });
      for (const doc of session) if (doc !== plan) items.push({ doc, sub: true });
    }
    groups.push({ heading: week, items });
  }
  return groups;
}

/** All documents: the place on the main page's handouts section. */
export class Library {
  /**
   * @param {HTMLElement} root the section the place draws into
   */
  constructor(root) {
    this.root = root;
    this.prefs = Library.readPrefs(store.get(LIBRARY_KEY, null));
    this.subject = null;
    this.openId = null;
    this.checked = new Set();
    this.query = '';
    this.counts = new Map();
    this.hits = [];
    this.hit = -1;
    this.texts = new Map();
    this.indexTask = null;
    this.heads = [];
    this.frame = null;
    this.frameReady = false;
    this.pendingDraw = false;
    this.searchTimer = null;
    this.settingsTimer = null;
    this.fitTimer = null;
    root.addEventListener('click', (event) => this.onClick(event));
    root.addEventListener('change', (event) => this.onChange(event));
    root.addEventListener('input', (event) => this.onInput(event));
    // The zoom level's small menu closes on any press outside it, the preview's included (connectFrame).
    document.addEventListener('pointerdown', (event) => {
      if (!(event.target.closest && event.target.closest('.lb-level-box'))) this.closeLevelMenu();
    });
    root.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && event.target.closest('.lb-level-box')) this.closeLevelMenu();
    });
    document.addEventListener('lumevo:settings', () => this.onSettings());
    document.addEventListener('lumevo:paper', (event) => this.onPaper(event.detail));
  }

  /**
   * The stored choices over the defaults; odd values fall back one by one.
   * @param {*} raw what storage held
   * @returns {object}
   */
  static readPrefs(raw) {
    const r = raw && typeof raw === 'object' ? raw : {};
    const zoom = r.zoom === 'fit' || (Number.isFinite(r.zoom) && r.zoom > 0) ? r.zoom : 'fit';
    const open = {};
    if (r.open && typeof r.open === 'object') {
      for (const [subject, id] of Object.entries(r.open)) if (typeof id === 'string') open[subject] = id;
    }
    return {
      zoom,
      open,
      outline: r.outline !== false,
      paper: Library.paperKey(r.paper),
      assignment: r.assignment !== false,
      only: LIBRARY_FILTERS.some((f) => f.id === r.only) ? r.only : '',
    };
  }

  /** One of the three paper keys; anything else reads as A4. */
  static paperKey(key) {
    return Paper.paperKey(key);
  }

  /** The tab's paper key, for the shell and the session pages. */
  get paper() {
    return this.prefs.paper;
  }

  savePrefs() {
    store.set(LIBRARY_KEY, this.prefs);
  }

  // ---- Pure pieces the place is made of --------------------------------------

  /**
   * The number of non-overlapping occurrences of a lower-case query in a text.
   * @param {string} text lower-case text
   * @param {string} query lower-case, not empty
   */
  static countMatches(text, query) {
    if (!query) return 0;
    let n = 0;
    for (let at = text.indexOf(query); at !== -1; at = text.indexOf(query, at + query.length)) n += 1;
    return n;
  }

  /**
   * A rendering's searchable text: what it reads as, in one spacing and lower case.
   * @param {string} html
   */
  static searchText(html) {
    const parsed = new DOMParser().parseFromString(String(html), 'text/html');
    for (const el of parsed.querySelectorAll('style, script, svg')) el.remove();
    return (parsed.body ? parsed.body.textContent : '').replace(/\s+/g, ' ').toLowerCase();
  }

  /**
   * The next zoom factor one step in or out, or the same factor at the end.
   * @param {number} factor the factor shown now
   * @param {number} direction 1 in, -1 out
   */
  static zoomStep(factor, direction) {
    if (direction > 0) {
      const next = HANDOUT_ZOOMS.find((z) => z > factor + 0.01);
      return next === undefined ? factor : next;
    }
    const smaller = HANDOUT_ZOOMS.filter((z) => z < factor - 0.01);
    return smaller.length ? smaller[smaller.length - 1] : factor;
  }

  /**
   * The factor that fits the sheet to the frame's width.
   * @param {number} frameWidth CSS px
   * @param {number} sheetWidth the sheet's width at factor 1, CSS px
   */
  static fitFactor(frameWidth, sheetWidth) {
    return Paper.fitFactor(frameWidth, sheetWidth, LIBRARY_FIT);
  }

  /**
   * The preview's sheet for a document on a paper: its size and inner margins in mm.
   * @param {object} doc
   * @param {string} paper a paper key
   * @returns {{width: number, height: number, margins: number[]}} margins: top, sides, bottom
   */
  static sheetOf(doc, paper) {
    const size = Paper.PAPERS[Paper.paperKey(paper)];
    const landscape = !!(doc && doc.landscape);
    const plan = !!(doc && doc.plan);
    const margins = LIBRARY_MARGINS[(landscape ? 'landscape' : 'portrait') + (plan ? 'Plan' : '')];
    return {
      width: landscape ? size.height : size.width,
      height: landscape ? size.width : size.height,
      margins: margins.slice(),
    };
  }

  /**
   * The paper record the host takes: the sheet in tenths of a millimetre, upright.
   * @param {string} paper a paper key
   */
  static hostPaper(paper) {
    const size = Paper.PAPERS[Paper.paperKey(paper)];
    return { id: null, width: Math.round(size.width * 10), height: Math.round(size.height * 10) };
  }

  /** Whether a document may be saved as a PDF: lecture notes always, modules when they say so. */
  static saveable(doc) {
    return !!doc && (doc.kind === 'notes' || doc.pdf === true);
  }

  /**
   * The headings of a drawn document, in document order: h1 to h3 and the lesson
   * log's part rows (as level 2); empty ones are left out.
   * @param {Element} root
   * @returns {{el: Element, text: string, level: number}[]}
   */
  static headingsOf(root) {
    const heads = [];
    for (const el of root.querySelectorAll('h1, h2, h3, .ho-dll-part')) {
      const text = el.textContent.replace(/\s+/g, ' ').trim();
      if (!text) continue;
      const level = el.classList.contains('ho-dll-part') ? 2 : Number(el.tagName.slice(1));
      heads.push({ el, text, level });
    }
    return heads;
  }

  /**
   * Wraps every occurrence of the query in the root's text in a mark, after
   * taking earlier marks out. No-break spaces match spaces, as in the search.
   * @param {Element} root
   * @param {string} query lower-case; empty only unmarks
   * @returns {HTMLElement[]} the marks, in document order
   */
  static markMatches(root, query) {
    const doc = root.ownerDocument;
    for (const mark of root.querySelectorAll('mark.hp-hit')) {
      const parent = mark.parentNode;
      while (mark.firstChild) parent.insertBefore(mark.firstChild, mark);
      parent.removeChild(mark);
      parent.normalize();
    }
    if (!query) return [];
    const nodes = [];
    const walker = doc.createTreeWalker(root, 4 /* NodeFilter.SHOW_TEXT */);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.parentElement || node.parentElement.closest('style, script')) continue;
      nodes.push(node);
    }
    const marks = [];
    for (let node of nodes) {
      let text = node.data.replace(/\u00a0/g, ' ').toLowerCase();
      let at = text.indexOf(query);
      while (at !== -1) {
        const hit = node.splitText(at);
        const rest = hit.splitText(query.length);
        const mark = doc.createElement('mark');
        mark.className = 'hp-hit';
        hit.parentNode.insertBefore(mark, hit);
        mark.appendChild(hit);
        marks.push(mark);
        node = rest;
        text = node.data.replace(/\u00a0/g, ' ').toLowerCase();
        at = text.indexOf(query);
      }
    }
    return marks;
  }

  // ---- Opening a subject ---------------------------------------------------------

  /**
   * Shows a subject at a document: the named one, else the remembered one, else the first.
   * @param {string} subjectId
   * @param {string|null} [docId]
   */
  open(subjectId, docId = null) {
    const subject = typeof subjectId === 'string' ? Lookup.subjectById(subjectId) : null;
    if (!subject) return;
    if (subject !== this.subject || !this.frame) {
      this.subject = subject;
      this.openId = null;
      this.query = '';
      this.counts = new Map();
      this.hits = [];
      this.hit = -1;
      this.checked = new Set();
      this.forgetTexts();
      this.renderPlace();
      this.loadFrame();
    }
    this.renderTree();
    const docs = this.docs();
    const id = docId || this.prefs.open[subject.id] || (docs[0] ? docs[0].id : null);
    if (id) this.select(id, { scroll: true });
  }

  /** The shown subject's documents; a lesson whose list fails has none. */
  docs() {
    if (!this.subject || typeof this.subject.docs !== 'function') return [];
    try {
      const docs = this.subject.docs();
      return Array.isArray(docs) ? docs : [];
    } catch (err) {
      return [];
    }
  }

  docOf(id) {
    return this.docs().find((doc) => doc.id === id) || null;
  }

  /** The context documents are drawn with: the lesson context and the Assignment switch. */
  context() {
    const ctx = lessonContext(this.subject);
    return Object.assign(ctx, { assignment: this.prefs.assignment !== false });
  }

  /** The chip in force: none in the Menus and bars layout, which has no chips. */
  chip() {
    return document.body.getAttribute('data-layout') === 'bars' ? '' : this.prefs.only;
  }

  /** The documents the chip keeps, in the subject's order. */
  kept() {
    const kinds = LIBRARY_KINDS[this.chip()];
    return this.docs().filter((doc) => !kinds || kinds.includes(doc.kind));
  }

  // ---- Drawing -----------------------------------------------------------------

  /** Draws the place afresh around an empty tree and preview. */
  renderPlace() {
    // Quibo's guides point at these chips by their data-guide marks.
    const guides = { keys: ' data-guide="only-keys"', modules: ' data-guide="only-modules"', notes: ' data-guide="only-notes"' };
    const chips = LIBRARY_FILTERS.map((f) => '<button type="button" class="lb-chip" data-lb-chip="' + escapeHtml(f.id) +
      '"' + (guides[f.id] || '') + ' aria-pressed="false">' + escapeHtml(f.label) + '</button>').join('');
    const papers = Object.keys(Paper.PAPERS).map((key) => {
      const { label } = Paper.PAPERS[key];
      return '<label class="lb-paper-choice"><input type="radio" name="lbPaper" value="' + key + '"' +
        (key === this.prefs.paper ? ' checked' : '') + '> ' + escapeHtml(label) + '</label>';
    }).join('');
    const button = (action, iconName, text, title, extra = '') => '<button type="button" class="lb-btn" data-lb="' + action +
      '" title="' + escapeHtml(title) + '"' + extra + '>' + icon(iconName) + (text ? '<span>' + escapeHtml(text) + '</span>' : '') +
      '</button>';
    this.root.innerHTML = '<div class="lb">' +
      '<header class="lb-head"><h2 class="lb-heading">' + icon('print') + '<span>All documents</span>' +
      '<span class="lb-subject">' + escapeHtml(this.subject.name) + '</span></h2>' +
      '<div class="lb-search">' + icon('magnifying-glass') +
      '<input type="search" class="lb-query" data-guide="search" placeholder="Search all of this subject\u2019s handouts (Ctrl+F)" ' +
      'aria-label="Search all of this subject\u2019s handouts" aria-keyshortcuts="Control+F" autocomplete="off">' +
      '<span class="lb-search-note" aria-live="polite"></span></div></header>' +
      '<div class="lb-cols">' +
      '<aside class="lb-side"><div class="lb-chips" data-guide="filters" role="group" aria-label="Show only">' + chips + '</div>' +
      '<nav class="lb-tree" data-guide="tree" aria-label="The subject\u2019s documents"></nav>' +
      '<p class="lb-side-note">The plans print the names in Settings \u203a Teacher and class.</p></aside>' +
      '<div class="lb-view"><div class="lb-bar">' +
      '<h3 class="lb-doc-title"></h3>' +
      '<div class="lb-find" hidden>' +
      button('prev', 'chevron-left', '', 'Previous match (Shift+Enter)', ' aria-label="Previous match"') +
      '<span class="lb-find-count" aria-live="polite"></span>' +
      button('next', 'chevron-right', '', 'Next match (Enter)', ' aria-label="Next match"') + '</div>' +
      '<div class="lb-zoom" data-guide="zoom">' +
      button('zoom-out', 'minus', '', 'Zoom out (Ctrl \u2212)', ' aria-label="Zoom out"') +
      '<span class="lb-level-box"><button type="button" class="lb-btn lb-level" data-lb="level" aria-haspopup="true" ' +
      'aria-expanded="false" title="The zoom: fit the page or show it at its actual size"></button>' +
      '<span class="lb-level-menu" hidden>' +
      button('fit', 'expand', 'Fit', 'Fit the page to the width') +
      button('actual', 'magnifying-glass', '100 %', 'Actual size (Ctrl 0)') + '</span></span>' +
      button('zoom-in', 'plus', '', 'Zoom in (Ctrl +)', ' aria-label="Zoom in"') + '</div>' +
      '<div class="lb-actions">' +
      '<label class="lb-assign" data-guide="assignment" title="Add the session\u2019s assignment at the end of the lecture notes" hidden>' +
      '<input type="checkbox" class="lb-assign-box"> Assignment</label>' +
      button('save', 'file-pdf', 'Save as PDF', 'Save this as a PDF, to send to your learners',
        ' data-guide="pdf" hidden') +
      '</div>' +
      button('outline', 'list-ol', '', 'Show or hide the outline of this document',
        ' aria-label="Outline" aria-pressed="' + String(this.prefs.outline) + '"') +
      '</div><div class="lb-school-note" hidden></div><div class="lb-stage"><iframe class="lb-frame" title="The document, as it prints"></iframe></div></div>' +
      '<aside class="lb-outline" aria-label="In this document"' + (this.prefs.outline ? '' : ' hidden') +
      '><h3 class="lb-outline-title">In this document</h3><ol class="lb-heads"></ol></aside>' +
      '</div>' +
      '<footer class="lb-foot"><fieldset class="lb-paper" data-guide="paper"><legend>Paper</legend>' + papers + '</fieldset>' +
      '<span class="lb-count" aria-live="polite"></span>' +
      button('all', 'check-double', 'Select all', 'Check or clear every document shown') +
      // One Print: the checked documents, else the one being read; its words say which.
      button('print', 'print', 'Print this document', 'Print the document you are reading', ' data-guide="doc-print print" data-primary') +
      '<p class="lb-help" aria-live="polite">' + escapeHtml(LIBRARY_HELP) + '</p></footer></div>';
    this.root.querySelector('.lb').classList.toggle('lb-no-outline', !this.prefs.outline);
    this.frame = this.root.querySelector('.lb-frame');
    this.frameReady = false;
    this.updateLevel();
  }

  /** Redraws the tree: the chips, the groups, the checked count. */
  renderTree() {
    const place = this.root.querySelector('.lb');
    const tree = this.root.querySelector('.lb-tree');
    if (!place || !tree) return;
    const chip = this.chip();
    for (const button of this.root.querySelectorAll('[data-lb-chip]')) {
      button.setAttribute('aria-pressed', String(button.getAttribute('data-lb-chip') === chip));
    }
    const kinds = LIBRARY_KINDS[chip];
    const searching = !!this.query;
    const groups = libraryTree(this.docs()).map((group) => {
      const items = group.items.filter((item) => !kinds || kinds.includes(item.doc.kind));
      if (!items.length) return '';
      const rows = items.map(({ doc, sub }) => {
        const id = String(doc.id);
        const count = this.counts.get(id) || 0;
        const cls = ['lb-item'];
        if (sub) cls.push('lb-sub');
        if (id === this.openId) cls.push('on');
        if (searching && !count) cls.push('lb-dim');
        const iconName = Object.prototype.hasOwnProperty.call(LIBRARY_ICONS, doc.kind) ? LIBRARY_ICONS[doc.kind] : LIBRARY_ICON_OTHER;
        return '<li class="' + cls.join(' ') + '" data-doc="' + escapeHtml(id) + '">' +
          '<input type="checkbox" class="lb-check" value="' + escapeHtml(id) + '" aria-label="' +
          escapeHtml('Check ' + doc.label + ' to print it') + '"' + (this.checked.has(id) ? ' checked' : '') + '>' +
          '<button type="button" class="lb-open" data-lb-open="' + escapeHtml(id) + '" title="' + escapeHtml(doc.title) + '"' +
          (id === this.openId ? ' aria-current="true"' : '') + '>' + icon(iconName) +
          '<span class="lb-label">' + escapeHtml(doc.label) + '</span>' +
          (doc.landscape ? '<span class="lb-land" title="Landscape">\u2194</span>' : '') +
          (searching ? '<span class="lb-hits">' + count + '</span>' : '') + '</button></li>';
      }).join('');
      const ids = items.map(({ doc }) => String(doc.id));
      const ticked = ids.filter((id) => this.checked.has(id)).length;
      return '<section class="lb-group"><h3 class="lb-group-title"><label class="lb-group-check"><input type="checkbox" ' +
        'class="lb-check-group" data-lb-group="' + escapeHtml(group.heading) + '" aria-label="' +
        escapeHtml('Check every document of ' + group.heading + ' to print them') + '"' + (ticked && ticked === ids.length ? ' checked' : '') +
        (ticked && ticked < ids.length ? ' data-some="1"' : '') + '>' + escapeHtml(group.heading) + '</label></h3>' +
        '<ul class="lb-items">' + rows + '</ul></section>';
    }).join('');
    tree.innerHTML = groups || '<p class="lb-empty">No documents of this kind yet.</p>';
    // A week partly checked shows a dash in its box; only a script can set that.
    for (const box of tree.querySelectorAll('[data-some]')) box.indeterminate = true;
    const count = this.root.querySelector('.lb-count');
    if (count) count.textContent = this.checked.size ? this.checked.size + ' checked' : '';
    this.printLabel();
  }

  /** The documents Print sends: the checked ones in the subject's order, else the one being read. */
  toPrint() {
    const checked = this.docs().filter((doc) => this.checked.has(String(doc.id)));
    if (checked.length) return checked;
    const open = this.docOf(this.openId);
    return open ? [open] : [];
  }

  /** Print's words say what it prints. */
  printLabel() {
    const button = this.root.querySelector('[data-lb="print"]');
    if (!button) return;
    const n = this.docs().filter((doc) => this.checked.has(String(doc.id))).length;
    const text = n ? (n === 1 ? 'Print the checked document' : 'Print the ' + n + ' checked documents') : 'Print this document';
    button.querySelector('span').textContent = text;
    button.title = n ? 'Print the documents checked in the list' : 'Print the document you are reading';
  }

  /**
   * Makes a document the open one and draws it; an id the subject lacks is
   * remembered but leaves the bar and the preview as they were.
   * @param {string} id
   * @param {{scroll?: boolean}} [options] scroll the tree to it
   */
  select(id, { scroll = false } = {}) {
    this.openId = String(id);
    this.prefs.open[this.subject.id] = this.openId;
    this.savePrefs();
    for (const item of this.root.querySelectorAll('.lb-item')) {
      const on = item.getAttribute('data-doc') === this.openId;
      item.classList.toggle('on', on);
      const button = item.querySelector('.lb-open');
      if (on) button.setAttribute('aria-current', 'true');
      else button.removeAttribute('aria-current');
      if (on && scroll && typeof item.scrollIntoView === 'function') item.scrollIntoView({ block: 'nearest' });
    }
    const doc = this.docOf(this.openId);
    if (!doc) return;
    this.root.querySelector('.lb-doc-title').textContent = doc.title || doc.label || '';
    const assign = this.root.querySelector('.lb-assign');
    assign.hidden = doc.kind !== 'notes';
    assign.querySelector('input').checked = this.prefs.assignment !== false;
    this.root.querySelector('[data-lb="save"]').hidden = !Library.saveable(doc);
    this.schoolNote();
    this.draw();
  }

  /**
   * Above a plan (the documents that carry the letterhead and the teacher's
   * name), says so while the sample school or teacher would print.
   */
  schoolNote() {
    const box = this.root.querySelector('.lb-school-note');
    if (!box) return;
    const doc = this.docOf(this.openId);
    const note = doc && LIBRARY_KINDS.plans.includes(doc.kind) ? schoolDetailsNote() : '';
    const hadFocus = box.contains(document.activeElement);
    box.innerHTML = note;
    box.hidden = !note;
    if (hadFocus && !note) {
      const open = this.root.querySelector('.lb-item.on .lb-open');
      if (open) open.focus({ preventScroll: true });
    }
  }

  // ---- The preview frame ----------------------------------------------------------

  /** Writes the preview's page: the print stylesheet, the subject's own, and an empty print root. */
  loadFrame() {
    const frame = this.frame;
    const fdoc = frame && frame.contentDocument;
    if (!fdoc) return;
    const base = new URL('.', document.baseURI).href;
    const styles = Array.isArray(this.subject.styles) ? this.subject.styles : [];
    const links = ['css/print.css'].concat(styles.map(String))
      .map((href) => '<link rel="stylesheet" href="' + escapeHtml(href) + '">').join('');
    this.frameReady = false;
    fdoc.open();
    fdoc.write('<!doctype html><html lang="en"><head><meta charset="utf-8"><base href="' + escapeHtml(base) + '">' +
      links + '<style>' + LIBRARY_FRAME_STYLE + '</style></head>' +
      '<body class="printing hp"><div id="print-root" class="hp-root"></div></body></html>');
    fdoc.close();
    const written = fdoc;
    const ready = () => {
      if (this.frame !== frame || this.frameReady || frame.contentDocument !== written) return;
      this.frameReady = true;
      this.connectFrame();
      if (this.pendingDraw) this.draw();
    };
    if (frame.contentWindow) frame.contentWindow.addEventListener('load', ready, { once: true });
    frame.addEventListener('load', ready, { once: true });
    if (written.readyState === 'complete') Promise.resolve().then(ready);
  }

  /** The frame's own listeners: Ctrl+wheel zooms, keys reach the shell, scrolling moves the outline. */
  connectFrame() {
    const win = this.frame.contentWindow;
    const fdoc = this.frame.contentDocument;
    fdoc.addEventListener('wheel', (event) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      if (event.deltaY) this.setZoom(Library.zoomStep(this.factor(), event.deltaY < 0 ? 1 : -1));
    }, { passive: false });
    fdoc.addEventListener('pointerdown', () => this.closeLevelMenu());
    fdoc.addEventListener('keydown', (event) => {
      App.onKey(event);
    });
    win.addEventListener('scroll', () => this.markHeading());
    win.addEventListener('resize', () => { if (this.prefs.zoom === 'fit') this.applyZoom(); });
  }

  /** The frame's print root, or null before the frame has loaded. */
  printRoot() {
    const fdoc = this.frame && this.frame.contentDocument;
    return fdoc ? fdoc.getElementById('print-root') : null;
  }

  /** Draws the open document on one sheet of the tab's paper. */
  draw() {
    const doc = this.docOf(this.openId);
    if (!doc) return;
    if (!this.frameReady) {
      this.pendingDraw = true;
      return;
    }
    this.pendingDraw = false;
    const root = this.printRoot();
    if (!root) return;
    const sheet = Library.sheetOf(doc, this.prefs.paper);
    const [top, side, bottom] = sheet.margins;
    let html;
    try {
      const rendered = String(doc.render(this.context()));
      html = handoutKeepUnits(rendered);
    } catch (err) {
      html = '<p class="hp-failed">' + escapeHtml('This document could not be shown: ' + (err && err.message ? err.message : err)) + '</p>';
    }
    root.innerHTML = '<div class="hp-sheet" style="width:' + sheet.width + 'mm;min-height:' + sheet.height + 'mm;padding:' +
      top + 'mm ' + side + 'mm ' + bottom + 'mm;--hp-side:' + side + 'mm">' +
      '<article class="ho-doc' + (doc.landscape ? ' ho-landscape' : '') + '">' + html + '</article></div>';
    const fdoc = this.frame.contentDocument;
    (fdoc.scrollingElement || fdoc.documentElement).scrollTop = 0;
    this.applyZoom({ keep: false });
    this.renderOutline();
    this.mark();
  }

  // ---- Zoom ----------------------------------------------------------------------

  /** The factor in force: the fitted one or the chosen one. */
  factor() {
    if (this.prefs.zoom !== 'fit') return this.prefs.zoom;
    const doc = this.docOf(this.openId);
    const sheet = Library.sheetOf(doc, this.prefs.paper);
    const width = this.frame ? this.frame.clientWidth : 0;
    return Library.fitFactor(width, sheet.width * Paper.PX_PER_MM);
  }

  /**
   * Sets the zoom on the print root, keeping the middle of the view where it was.
   * @param {{keep?: boolean}} [options] keep: false for a fresh drawing, which starts at the top
   */
  applyZoom({ keep = true } = {}) {
    const root = this.printRoot();
    this.updateLevel();
    if (!root) return;
    if (!keep) {
      root.style.zoom = String(this.factor());
      return;
    }
    const win = this.frame.contentWindow;
    const scroller = this.frame.contentDocument.scrollingElement || this.frame.contentDocument.documentElement;
    const view = win.innerHeight || 0;
    const before = scroller.scrollHeight || 0;
    const middle = before ? (scroller.scrollTop + view / 2) / before : 0;
    root.style.zoom = String(this.factor());
    const after = scroller.scrollHeight || 0;
    if (before && after) scroller.scrollTop = Math.max(0, middle * after - view / 2);
  }

  /**
   * Chooses a zoom: a factor, or "fit".
   * @param {number|string} zoom
   */
  setZoom(zoom) {
    this.prefs.zoom = zoom;
    this.savePrefs();
    this.applyZoom();
    this.markHeading();
  }

  /** The level button's text: "Fit (n %)" while fitting. */
  updateLevel() {
    const level = this.root.querySelector('.lb-level');
    if (!level) return;
    const percent = Math.round(this.factor() * 100) + ' %';
    level.textContent = this.prefs.zoom === 'fit' ? 'Fit (' + percent + ')' : percent;
  }

  // ---- Outline ---------------------------------------------------------------------

  renderOutline() {
    const list = this.root.querySelector('.lb-heads');
    const root = this.printRoot();
    if (!list || !root) return;
    this.heads = Library.headingsOf(root);
    list.innerHTML = this.heads.length
      ? this.heads.map((head, i) => '<li class="lv' + head.level + '"><button type="button" class="lb-head-link" data-lb-head="' + i +
        '">' + escapeHtml(head.text) + '</button></li>').join('')
      : '<li class="lb-none">No headings in this document.</li>';
    this.markHeading();
  }

  /** Marks the heading the teacher is reading: the last one above the view's top line. */
  markHeading() {
    if (!this.heads.length) return;
    let current = 0;
    this.heads.forEach((head, i) => {
      if (head.el.getBoundingClientRect().top < LIBRARY_OUTLINE_LINE) current = i;
    });
    this.root.querySelectorAll('[data-lb-head]').forEach((button, i) => {
      button.classList.toggle('on', i === current);
      if (i === current) button.setAttribute('aria-current', 'true');
      else button.removeAttribute('aria-current');
    });
  }

  // ---- Search --------------------------------------------------------------------

  /** A document's searchable text, worked out once until the settings change. */
  textOf(doc) {
    const id = String(doc.id);
    if (!this.texts.has(id)) {
      let text;
      try {
        text = Library.searchText(doc.render(this.context()));
      } catch (err) {
        text = '';
      }
      this.texts.set(id, text);
    }
    return this.texts.get(id);
  }

  /** Drops the kept texts, which the settings or the Assignment switch made stale, and indexes afresh. */
  forgetTexts() {
    this.texts = new Map();
    this.indexSoon();
  }

  /**
   * Works out every document's text in the browser's idle time, a short slice at
   * a time, so the first search finds most or all of it ready; a search before
   * the end renders only what is left. Without requestIdleCallback the search
   * does it all, as there is no idle time to know of.
   */
  indexSoon() {
    if (this.indexTask !== null) window.cancelIdleCallback(this.indexTask);
    this.indexTask = null;
    if (!this.subject || typeof window.requestIdleCallback !== 'function') return;
    const texts = this.texts;
    const docs = this.docs();
    let next = 0;
    const step = (deadline) => {
      this.indexTask = null;
      // A later subject or context started its own run over a new map.
      if (texts !== this.texts) return;
      // Where the browser says whether a key stroke waits, the whole idle period is used
      // and left at once for the key; elsewhere a short slice bounds the wait.
      const scheduling = navigator.scheduling;
      const waiting = scheduling && typeof scheduling.isInputPending === 'function' ? () => scheduling.isInputPending() : null;
      const end = performance.now() + (waiting ? deadline.timeRemaining() : Math.min(deadline.timeRemaining(), LIBRARY_INDEX_SLICE_MS));
      const start = next;
      // One document per slice at least, even when the browser has no time left to offer.
      while (next < docs.length && (next === start || (performance.now() < end && !(waiting && waiting())))) {
        this.textOf(docs[next++]);
      }
      if (next < docs.length) this.indexTask = window.requestIdleCallback(step);
    };
    this.indexTask = window.requestIdleCallback(step);
  }

  /** Searches every document for the box's text and marks the open one. */
  search() {
    window.clearTimeout(this.searchTimer);
    this.searchTimer = null;
    const box = this.root.querySelector('.lb-query');
    const typed = box ? box.value.trim() : '';
    this.query = typed.length >= LIBRARY_QUERY_MIN ? typed : '';
    this.count();
    const note = this.root.querySelector('.lb-search-note');
    const docs = this.docs();
    let total = 0;
    let found = 0;
    for (const n of this.counts.values()) {
      total += n;
      if (n) found += 1;
    }
    if (note) {
      note.textContent = !this.query ? '' : !found ? 'Not found'
        : total + ' in ' + found + ' document' + (found === 1 ? '' : 's');
    }
    this.renderTree();
    if (this.query && found && !this.counts.get(this.openId)) {
      const order = [...this.root.querySelectorAll('.lb-item')].map((item) => item.getAttribute('data-doc'))
        .concat(docs.map((doc) => String(doc.id)));
      const first = order.find((id) => this.counts.get(id));
      if (first) {
        this.select(first, { scroll: true });
        return;
      }
    }
    this.mark();
  }

  /** Counts the query in every document. */
  count() {
    this.counts = new Map();
    if (!this.query) return;
    const query = this.query.toLowerCase();
    for (const doc of this.docs()) this.counts.set(String(doc.id), Library.countMatches(this.textOf(doc), query));
  }

  /** Marks the query in the preview and makes the first match current. */
  mark() {
    const root = this.printRoot();
    const find = this.root.querySelector('.lb-find');
    if (find) find.hidden = !this.query;
    if (!root) return;
    this.hits = Library.markMatches(root, this.query.toLowerCase());
    this.hit = -1;
    if (this.query) this.goToMatch(0);
  }

  /**
   * Makes match i current, wrapping both ways, and brings it to the middle of the view.
   * @param {number} i
   */
  goToMatch(i) {
    const count = this.root.querySelector('.lb-find-count');
    if (!this.hits.length) {
      this.hit = -1;
      if (count) count.textContent = this.query ? 'none here' : '';
      return;
    }
    const n = this.hits.length;
    this.hit = ((i % n) + n) % n;
    this.hits.forEach((mark, k) => mark.classList.toggle('on', k === this.hit));
    const mark = this.hits[this.hit];
    if (typeof mark.scrollIntoView === 'function') mark.scrollIntoView({ block: 'center' });
    if (count) count.textContent = (this.hit + 1) + ' of ' + n;
  }

  // ---- Printing and saving ----------------------------------------------------------

  /** Says something on the footer's help line. */
  help(text) {
    const line = this.root.querySelector('.lb-help');
    if (line) line.textContent = text;
  }

  /**
   * Sends documents to the print panel with the tab's paper.
   * @param {object[]} docs
   */
  print(docs) {
    if (!docs.length) {
      this.help('Open a document, or check the ones to print, first.');
      return;
    }
    this.help(LIBRARY_HELP);
    printHandouts(Library.withWeeks(docs), this.prefs.paper, this.context());
  }

  /**
   * The documents named with their week for the print panel's list ("Week 2,
   * Session 1: lesson plan"), so a week's papers are told from another's. The
   * term is left out of the name while every document is of the same term.
   * @param {object[]} docs
   * @returns {object[]} copies with the longer label
   */
  static withWeeks(docs) {
    const termOf = (week) => (/^(Term \d+) \u00b7 /.exec(String(week || '')) || [])[1] || '';
    const terms = new Set(docs.filter((doc) => doc.week).map((doc) => termOf(doc.week)));
    const short = terms.size === 1;
    return docs.map((doc) => {
      if (!doc.week) return doc;
      const week = short ? String(doc.week).replace(/^Term \d+ \u00b7 /, '') : String(doc.week);
      return String(doc.label || '').startsWith(week) ? doc : Object.assign({}, doc, { label: week + ', ' + doc.label });
    });
  }

  /** Saves the open document as a PDF through the host. */
  async save() {
    const doc = this.docOf(this.openId);
    if (!Library.saveable(doc)) return;
    if (typeof window.__lumevo__ !== 'object' || !window.__lumevo__) {
      this.help('Lecture notes and modules are saved as a PDF from the Lumevo app.');
      return;
    }
    this.help('Saving ' + (doc.kind === 'notes' ? 'the lecture notes' : 'the module') + ' as a PDF\u2026');
    try {
      await prepareHandoutPrint([doc], this.prefs.paper, this.context());
      const answer = await hostInvoke('save_notes_pdf', { name: doc.file + '.pdf', paper: Library.hostPaper(this.prefs.paper) });
      this.help(answer && answer.ok === true ? 'Saved: ' + answer.path + '. You can send it to your learners.' : 'Not saved.');
    } catch (err) {
      this.help('The PDF could not be saved: ' + (err && err.message ? err.message : String(err)));
    } finally {
      endHandoutPrint();
    }
  }

  // ---- Events ------------------------------------------------------------------------

  /** @param {MouseEvent} event */
  onClick(event) {
    const settings = event.target.closest && event.target.closest('[data-open-settings]');
    if (settings && this.root.contains(settings)) {
      SchoolSettings.openFor(settings.getAttribute('data-open-settings'), settings);
      return;
    }
    const target = event.target.closest && event.target.closest('[data-lb], [data-lb-open], [data-lb-chip], [data-lb-head]');
    if (!target || !this.root.contains(target)) {
      this.closeLevelMenu();
      return;
    }
    if (!target.closest('.lb-level-box')) this.closeLevelMenu();
    if (target.hasAttribute('data-lb-open')) {
      this.select(target.getAttribute('data-lb-open'));
    } else if (target.hasAttribute('data-lb-chip')) {
      this.prefs.only = target.getAttribute('data-lb-chip');
      this.savePrefs();
      this.renderTree();
    } else if (target.hasAttribute('data-lb-head')) {
      const head = this.heads[Number(target.getAttribute('data-lb-head'))];
      if (head && typeof head.el.scrollIntoView === 'function') {
        head.el.scrollIntoView({ block: 'start', behavior: Library.reducedMotion() ? 'auto' : 'smooth' });
      }
    } else {
      this.act(target.getAttribute('data-lb'));
    }
  }

  /**
   * The bar's and the footer's buttons.
   * @param {string} action
   */
  act(action) {
    const actions = {
      prev: () => this.goToMatch(this.hit - 1),
      next: () => this.goToMatch(this.hit + 1),
      'zoom-in': () => this.setZoom(Library.zoomStep(this.factor(), 1)),
      'zoom-out': () => this.setZoom(Library.zoomStep(this.factor(), -1)),
      level: () => this.toggleLevelMenu(),
      fit: () => { this.closeLevelMenu(); this.setZoom('fit'); },
      actual: () => { this.closeLevelMenu(); this.setZoom(1); },
      outline: () => this.toggleOutline(),
      save: () => this.save(),
      print: () => this.print(this.toPrint()),
      all: () => this.selectAll(),
    };
    if (actions[action]) actions[action]();
  }

  toggleLevelMenu() {
    const menu = this.root.querySelector('.lb-level-menu');
    const level = this.root.querySelector('.lb-level');
    if (!menu) return;
    menu.hidden = !menu.hidden;
    level.setAttribute('aria-expanded', String(!menu.hidden));
  }

  closeLevelMenu() {
    const menu = this.root.querySelector('.lb-level-menu');
    if (!menu || menu.hidden) return;
    const inside = menu.parentNode.contains(document.activeElement);
    this.toggleLevelMenu();
    if (inside) this.root.querySelector('.lb-level').focus();
  }

  /** Checks or clears every document of a week (or the term's own) that the chip keeps. */
  checkGroup(heading, on) {
    const group = libraryTree(this.kept()).find((g) => g.heading === heading);
    if (!group) return;
    for (const { doc } of group.items) {
      if (on) this.checked.add(String(doc.id));
      else this.checked.delete(String(doc.id));
    }
    this.renderTree();
  }

  /** Checks every document the chip keeps, or clears them when all are checked already. */
  selectAll() {
    const ids = this.kept().map((doc) => String(doc.id));
    const all = ids.length > 0 && ids.every((id) => this.checked.has(id));
    for (const id of ids) {
      if (all) this.checked.delete(id);
      else this.checked.add(id);
    }
    this.renderTree();
  }

  /** Shows or hides the outline; the fitted page takes the room on the next turn. */
  toggleOutline() {
    this.prefs.outline = !this.prefs.outline;
    this.savePrefs();
    const outline = this.root.querySelector('.lb-outline');
    if (outline) outline.hidden = !this.prefs.outline;
    this.root.querySelector('.lb').classList.toggle('lb-no-outline', !this.prefs.outline);
    const button = this.root.querySelector('[data-lb="outline"]');
    if (button) button.setAttribute('aria-pressed', String(this.prefs.outline));
    if (this.prefs.zoom === 'fit') {
      window.clearTimeout(this.fitTimer);
      this.fitTimer = window.setTimeout(() => this.applyZoom(), 0);
    }
  }

  /** @param {Event} event */
  onChange(event) {
    const target = event.target;
    if (target.classList.contains('lb-check')) {
      if (target.checked) this.checked.add(target.value);
      else this.checked.delete(target.value);
      this.renderTree();
    } else if (target.classList.contains('lb-check-group')) {
      this.checkGroup(target.getAttribute('data-lb-group'), target.checked);
    } else if (target.name === 'lbPaper' && target.checked) {
      this.setPaper(target.value);
    } else if (target.classList.contains('lb-assign-box')) {
      this.prefs.assignment = target.checked;
      this.savePrefs();
      this.forgetTexts();
      this.draw();
      if (this.query) this.search();
    }
  }

  /** @param {Event} event */
  onInput(event) {
    if (!event.target.classList.contains('lb-query')) return;
    window.clearTimeout(this.searchTimer);
    this.searchTimer = window.setTimeout(() => this.search(), LIBRARY_SEARCH_MS);
  }

  /**
   * Chooses the tab's paper and redraws.
   * @param {string} key
   */
  setPaper(key) {
    this.prefs.paper = Library.paperKey(key);
    this.savePrefs();
    for (const radio of this.root.querySelectorAll('input[name="lbPaper"]')) radio.checked = radio.value === this.prefs.paper;
    this.draw();
  }

  /** The print panel chose a paper: the tab follows it when it is one of the three. */
  onPaper(key) {
    if (Paper.paperKey(key) !== key || key === this.prefs.paper) return;
    this.setPaper(key);
  }

  /** The teacher's or school's details changed: drawn text and search text are stale. */
  onSettings() {
    this.forgetTexts();
    if (!this.subject) return;
    this.schoolNote();
    window.clearTimeout(this.settingsTimer);
    this.settingsTimer = window.setTimeout(() => {
      this.draw();
      if (this.query) this.search();
    }, LIBRARY_SETTINGS_MS);
  }

  /**
   * The place's keys, while its tab is on.
   * @param {KeyboardEvent} event
   */
  onKey(event) {
    const command = event.ctrlKey || event.metaKey;
    const key = event.key;
    const box = this.root.querySelector('.lb-query');
    let done = true;
    if (command && !event.altKey && (key === 'f' || key === 'F')) {
      if (box) {
        box.focus();
        box.select();
      }
    } else if (command && (key === '=' || key === '+')) {
      this.setZoom(Library.zoomStep(this.factor(), 1));
    } else if (command && (key === '-' || key === '\u2212')) {
      this.setZoom(Library.zoomStep(this.factor(), -1));
    } else if (command && key === '0') {
      this.setZoom(1);
    } else if (key === 'Enter' && box && event.target === box) {
      if (box.value.trim() !== this.query) this.search();
      else this.goToMatch(this.hit + (event.shiftKey ? -1 : 1));
    } else if (key === 'F3') {
      this.goToMatch(this.hit + (event.shiftKey ? -1 : 1));
    } else {
      done = false;
    }
    if (done) event.preventDefault();
  }

  /** Whether movement is to be left out: the system's wish or the Reduce effects setting. */
  static reducedMotion() {
    if (document.documentElement.getAttribute('data-effects') === 'reduced') return true;
    return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  }
}
