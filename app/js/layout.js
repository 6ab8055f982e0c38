// The navigation layouts: the path at the top, a sidebar, an icon rail, or
// menus and bars. Every layout reaches the same addresses as the others and
// none adds a place; the pieces are built once, then shown, hidden and brought
// up to date after every place the shell shows.
import * as Addresses from './addresses.js';
import { App } from './app.js';
import { Assess } from './assess.js';

/** The navigation layouts with their labels, in the panel's order. */
export const NAV_LAYOUTS = { path: 'Path at the top', sidebar: 'Sidebar', rail: 'Icon rail', bars: 'Menus and bars' };
/**
 * The documents of a session in the bars layout's second bar: key, icon, label,
 * title, the kinds it covers, and whether it is the week's rather than the session's.
 */
export const LAYOUT_KINDS = [
  { key: 'plan', icon: 'file-signature', label: 'Plan', title: 'The session\u2019s lesson plan', kinds: ['plan'], week: false },
  { key: 'notes', icon: 'note-sticky', label: 'Notes', title: 'The session\u2019s lecture notes', kinds: ['notes'], week: false },
  { key: 'sheets', icon: 'users', label: 'Sheets', title: 'The session\u2019s learner sheets', kinds: ['sheet', 'cards'], week: false },
  { key: 'assessment', icon: 'clipboard-check', label: 'Assessment', title: 'The session\u2019s assessment', kinds: ['assessment'], week: false },
  { key: 'key', icon: 'lock', label: 'Key', title: 'The assessment\u2019s answer key', kinds: ['key'], week: false },
  { key: 'module', icon: 'layer-group', label: 'Module', title: 'The week\u2019s learner module', kinds: ['module'], week: true },
];
/** A week label that names its period and week, as All documents' documents carry them. */
export const LAYOUT_WEEK_LABEL = /^(?:Term|Quarter)\s+(\d+)\s+\u00b7\s+Week\s+(\d+)$/;

/** Draws the navigation layouts around the header. */
export const Layout = {
  /** @type {string} the layout drawn */
  current: 'path',
  /** @type {object|null} the last lesson place (a route), for the bars in All documents and Assessments */
  lastAt: null,
  /** @type {string} the last lesson place's address */
  lastHash: '',
  /** Whether the side panel, Home, the subject menu and the second bar exist. */
  built: false,

  /**
   * Builds the layouts' pieces once, when the header exists.
   * @returns {boolean} whether they are built
   */
  build() {
    if (Layout.built) return true;
    const header = document.querySelector('.app-header');
    if (!header || !header.parentNode) return false;
    const side = document.createElement('aside');
    side.className = 'ly-side';
    side.setAttribute('aria-label', 'Lumevo');
    side.innerHTML = '<a class="ly-brand" href="#/" title="Lumevo: the library"><img class="ly-mark" src="img/logo.png" alt="" ' +
      'width="34" height="34"><span class="ly-name">Lume<span>vo</span></span></a>' +
      '<nav class="ly-places" aria-label="Places">' +
      Layout.placeLink('library', '#/', 'book-open', 'Library', 'Library: your subjects and every subject') +
      Layout.placeLink('mine', '#/', 'school', 'My subject', 'My subject') +
      Layout.placeLink('assess', Addresses.assessAddress(), 'list-check', 'Assessments', 'Assessments: tests made from your lessons (Alt+A)',
        ' data-guide="assess-tab"') +
      Layout.placeLink('docs', '#/', 'file-lines', 'All documents', 'All documents (Alt+D)', ' data-guide="docs-tab"') +
      '</nav><div class="ly-side-foot"></div>';
    header.parentNode.insertBefore(side, header);

    const home = document.createElement('a');
    home.className = 'ly-home';
    home.href = '#/';
    home.title = 'Home: the library, your subjects and every subject (Alt+Home)';
    home.setAttribute('data-ly-lit', 'library');
    home.innerHTML = icon('house') + '<span>Home</span>';
    const subject = document.createElement('select');
    subject.className = 'ly-subject ly-select';
    subject.setAttribute('aria-label', 'Subject');
    subject.setAttribute('data-ly-menu', 'subject');
    const crumbs = header.querySelector('.app-crumbs');
    header.insertBefore(home, crumbs);
    header.insertBefore(subject, crumbs);

    const bar = document.createElement('nav');
    bar.className = 'ly-bar';
    bar.setAttribute('aria-label', 'Term, week and session');
    bar.innerHTML = Layout.menu('term', 'Term') + Layout.menu('week', 'Week') + Layout.menu('session', 'Session') +
      '<span class="ly-bar-gap" aria-hidden="true"></span>' +
      Layout.barLink('library', '#/', 'book-open', 'Library', 'Library: back to the lessons (the session\u2019s page and its slides)') +
      LAYOUT_KINDS.map((row) => Layout.barLink('kind-' + row.key, '', row.icon, row.label, row.title)).join('') +
      Layout.barLink('printset', '', 'print', 'Print set', 'The session\u2019s page: its print set') +
      Layout.barLink('docs', '#/', 'file-lines', 'Documents', 'Documents: every document of the subject, in All documents (Alt+D)',
        ' data-guide="docs-tab"') +
      Layout.barLink('assess', Addresses.assessAddress(), 'list-check', 'Assessments', 'Assessments: tests made from your lessons (Alt+A)',
        ' data-guide="assess-tab"');
    header.parentNode.insertBefore(bar, header.nextSibling);

    const choose = (event) => {
      const select = event.target.closest && event.target.closest('select[data-ly-menu]');
      if (select && select.value) App.go(select.value);
    };
    subject.addEventListener('change', choose);
    bar.addEventListener('change', choose);
    bar.addEventListener('click', (event) => {
      const link = event.target.closest && event.target.closest('a[data-ly]');
      if (!link) return;
      if (link.getAttribute('aria-disabled') === 'true') {
        event.preventDefault();
        return;
      }
      // Library goes back to the lesson place the teacher left for All documents or Assessments.
      if (link.getAttribute('data-ly') === 'library') {
        event.preventDefault();
        App.go(Layout.lastHash || '#/');
      }
    });
    Layout.built = true;
    return true;
  },

  /** A place of the side panel. */
  placeLink(key, href, iconName, label, title, attrs = '') {
    return '<a class="ly-place" href="' + escapeHtml(href) + '" data-ly-place="' + escapeHtml(key) + '" data-ly-lit="' +
      escapeHtml(key) + '"' + attrs + ' title="' + escapeHtml(title) + '">' + icon(iconName) + '<span class="ly-place-label">' +
      escapeHtml(label) + '</span></a>';
  },

  /** A link of the second bar. */
  barLink(key, href, iconName, label, title, attrs = '') {
    return '<a class="ly-link" data-ly="' + escapeHtml(key) + '"' + (href ? ' href="' + escapeHtml(href) + '"' : '') + attrs +
      ' title="' + escapeHtml(title) + '">' + icon(iconName) + '<span>' + escapeHtml(label) + '</span></a>';
  },

  /** A menu of the second bar: its label and an empty list. */
  menu(key, label) {
    return '<label class="ly-menu"><span class="ly-menu-label" data-ly-label="' + escapeHtml(key) + '">' + escapeHtml(label) +
      '</span><select class="ly-select" data-ly-menu="' + escapeHtml(key) + '"></select></label>';
  },

  /**
   * Shows a layout; an unknown one is the path.
   * @param {string} nav a key of NAV_LAYOUTS
   */
  apply(nav) {
    if (!Layout.build()) return;
    const layout = Object.prototype.hasOwnProperty.call(NAV_LAYOUTS, nav) ? nav : 'path';
    const changed = layout !== Layout.current;
    Layout.current = layout;
    document.body.setAttribute('data-layout', layout);
    Layout.placeSettings();
    if (changed && App.library && App.library.subject &&
      typeof App.library.renderTree === 'function') {
      App.library.renderTree();
    }
    Layout.update();
  },

  /** Settings (and the Update button beside it) at the side panel's foot or the header's end. */
  placeSettings() {
    const settings = document.querySelector('.app-settings');
    const header = document.querySelector('.app-header');
    const foot = document.querySelector('.ly-side-foot');
    if (!settings || !header || !foot) return;
    const side = Layout.current === 'sidebar' || Layout.current === 'rail';
    const home = side ? foot : header;
    const update = document.querySelector('.app-update');
    if (update && update.parentNode !== home) home.appendChild(update);
    if (settings.parentNode !== home || home.lastElementChild !== settings) home.appendChild(settings);
  },

  // ---- Bringing the layout up to date -----------------------------------------

  /** Where the teacher is, the lit places and, in the bars layout, the menus and the documents. */
  update() {
    if (!Layout.built || !App.subject) return;
    const route = App.parse(App.shown || window.location.hash);
    const at = Layout.where(route);
    const subject = App.subjectOf(at.subject) || App.subject;
    const lit = ['library', 'browse'].includes(route.page) ? 'library'
      : ['subject', 'week', 'session', 'deck'].includes(route.page) ? 'mine'
        : route.page === 'docs' ? 'docs' : route.page === 'assess' ? 'assess' : '';
    for (const el of document.querySelectorAll('[data-ly-lit]')) {
      if (el.getAttribute('data-ly-lit') === lit) el.setAttribute('aria-current', 'page');
      else el.removeAttribute('aria-current');
    }
    const current = App.subject;
    const name = Layout.subjectName(current);
    const mine = document.querySelector('[data-ly-place="mine"]');
    if (mine) {
      mine.href = Addresses.subjectAddress(current.id);
      mine.title = name;
      mine.querySelector('.ly-place-label').textContent = name;
    }
    const docs = document.querySelector('[data-ly-place="docs"]');
    if (docs) docs.href = Addresses.docsAddress(current.id);
    if (Layout.current === 'bars') Layout.bars(route, at, subject);
  },

  /**
   * The lesson place the bars show: the route itself, the slides' session, the
   * open document's week and session, or the last lesson place.
   * @param {object} route the route shown
   * @returns {object} a route
   */
  where(route) {
    if (route.page === 'deck') return App.deckRoute(route.deck);
    const last = Layout.lastAt || { page: 'library' };
    if (route.page === 'docs') {
      const doc = route.doc ? App.docsOf(App.subjectOf(route.subject)).find((d) => d && d.id === route.doc) : null;
      const match = doc ? LAYOUT_WEEK_LABEL.exec(String(doc.week || '')) : null;
      if (!match) return last;
      const term = Number(match[1]);
      const week = Number(match[2]);
      const sameWeek = last.subject === route.subject && last.term === term && last.week === week;
      const session = Number.isInteger(Number(doc.session)) && Number(doc.session) > 0 ? Number(doc.session)
        : sameWeek && Number.isInteger(last.session) ? last.session : null;
      return { page: session ? 'session' : 'week', subject: route.subject, term, week, session };
    }
    if (route.page === 'assess') {
      // An assessment belongs to its subject: the bars name it, not "Choose a subject".
      const a = route.id ? Assess.get(route.id) : null;
      if (a && SUBJECTS[a.subject] && last.subject !== a.subject) return { page: 'subject', subject: a.subject, term: a.term };
      return last;
    }
    Layout.lastAt = route;
    Layout.lastHash = App.shown || App.hashOf(route);
    return route;
  },

  /** A subject's short name with its grade's number, one-term subjects too (their period word is not on show here). */
  subjectName(subject) {
    const short = typeof subject.short === 'string' && subject.short ? subject.short : subjectShortName(subject);
    const digits = String(subject.grade || '').replace(/\D/g, '');
    return digits && !short.endsWith(' ' + digits) ? short + ' ' + digits : short;
  },

  /** The header's subject menu and the second bar, for the place shown. */
  bars(route, at, subject) {
    const inLibrary = !at.subject || ['library', 'browse'].includes(at.page);
    const option = (label, href, selected) => '<option value="' + escapeHtml(href) + '"' + (selected ? ' selected' : '') + '>' +
      escapeHtml(label) + '</option>';
    const subjects = Object.values(SUBJECTS);
    Layout.fill('subject', (inLibrary ? option('Choose a subject', '', true) : '') +
      subjects.map((s) => option(Layout.subjectName(s), Addresses.subjectAddress(s.id), !inLibrary && s.id === at.subject))
        .join('') + option('All subjects: the library', '#/', false), false);

    const terms = Array.isArray(subject.terms) ? subject.terms : [];
    const wanted = Number.isInteger(at.term) && !inLibrary ? at.term : App.term;
    const period = terms.find((p) => p.term === wanted) || terms[0] || null;
    const label = document.querySelector('[data-ly-label="term"]');
    if (label) label.textContent = periodWord(subject);
    Layout.fill('term', terms.map((p) => option(periodName(subject, p.term), Addresses.subjectAddress(subject.id, p.term),
      period && p.term === period.term)).join(''), !terms.length);

    const weeks = period && Array.isArray(period.weeks) ? period.weeks : [];
    const week = !inLibrary && period && at.term === period.term ? weeks.find((w) => w.week === at.week) || null : null;
    Layout.fill('week', (weeks.length ? option('All weeks', Addresses.subjectAddress(subject.id, period.term), !week)
      : option('No weeks yet', '', true)) + weeks.map((w) => option('Week ' + w.week,
      Addresses.subjectAddress(subject.id, period.term, w.week), week === w)).join(''), !weeks.length);

    const sessions = week && Array.isArray(week.sessions) ? week.sessions : [];
    const session = week ? sessions.find((s) => s.n === at.session) || null : null;
    Layout.fill('session', (week ? option('All sessions', Addresses.subjectAddress(subject.id, period.term, week.week), !session)
      : option('Choose a week first', '', true)) + sessions.map((s) => option('Session ' + s.n,
      Addresses.subjectAddress(subject.id, period.term, week.week, s.n), session === s)).join(''), !week);

    const docs = week ? App.docsOf(subject) : [];
    const weekName = week ? weekLabel(subject, period.term, week.week) : '';
    const open = route.page === 'docs' ? route.doc : null;
    let kindLit = false;
    for (const row of LAYOUT_KINDS) {
      const doc = docs.find((d) => d && d.week === weekName && row.kinds.includes(d.kind) &&
        (row.week || (session && Number(d.session) === session.n)));
      const isOpen = !!doc && doc.id === open;
      kindLit = kindLit || isOpen;
      Layout.link('kind-' + row.key, doc ? Addresses.docsAddress(subject.id, doc.id) : '',
        isOpen, doc ? row.title + ': ' + doc.label : row.title);
    }
    Layout.link('printset', session ? Addresses.subjectAddress(subject.id, period.term, week.week, session.n) : '', false);
    Layout.link('docs', Addresses.docsAddress(subject.id), route.page === 'docs' && !kindLit);
    Layout.link('assess', Addresses.assessAddress(), route.page === 'assess');
    Layout.link('library', Layout.lastHash || '#/', route.page !== 'docs' && route.page !== 'assess');
  },

  /** Fills a menu and enables or disables it. */
  fill(key, options, disabled) {
    const select = document.querySelector('select[data-ly-menu="' + key + '"]');
    if (!select) return;
    select.innerHTML = options;
    select.disabled = !!disabled;
  },

  /** A second-bar link: its address (none dims it and takes it out of the tab order), lit or not. */
  link(key, href, lit, title) {
    const link = document.querySelector('a[data-ly="' + key + '"]');
    if (!link) return;
    if (href) {
      link.setAttribute('href', href);
      link.removeAttribute('aria-disabled');
      link.removeAttribute('tabindex');
    } else {
      link.removeAttribute('href');
      link.setAttribute('aria-disabled', 'true');
      link.setAttribute('tabindex', '-1');
    }
    if (lit) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
    if (title) link.title = title;
  },
};
