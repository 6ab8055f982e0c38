// The navigator ("Go to", Ctrl+K, a "›" of the path): a panel of the glass
// overlay for choosing where to go without leaving the page. It shows one level
// at a time as small covers (the library, a track, a cluster, a subject's
// period, a week), opens where the teacher is with that place ringed "You are
// here", and finds any subject, week, session, document, assessment, Lumevo's
// own places and its Settings by the words typed.
// Typed words are only ever compared as words: never run as a pattern, and put
// back into the page escaped.
import * as Addresses from './addresses.js';
import { App } from './app.js';
import { Assess, assessKindName } from './assess.js';
import { CURRICULUM, curriculumCourses } from './curriculum.js';
import * as Lookup from './lookup.js';
import { Overlay } from './overlay.js';
import { Pages, pageArt, pageCourse, pageCover, pageDocCover } from './pages.js';

/** The pages whose places the navigator shows as levels. */
export const NAV_LEVELS = ['library', 'browse', 'subject', 'week'];
/** A long list reads worse than a longer query: only the best matches are shown. */
export const NAV_MAX_FOUND = 40;
/** A query word that begins a word of the title counts for this much. */
export const NAV_TITLE_WORD = 10;
/**
 * A query word that is a whole word of the entry, not only its beginning, counts
 * this much more: "2" is Week 2 before Week 21, "tos" the TOS before "tossing".
 */
export const NAV_WHOLE_WORD = 3;
/** Two query words found side by side, as typed ("week 2"), count this much: Week 2's plan before Week 1's in Term 2. */
export const NAV_PAIR = 6;
/** Places of the subject the teacher is in come before the same places of other subjects. */
export const NAV_HERE = 8;
/** Among equal matches the nearer places come first: a session before its week, before its subject. */
export const NAV_KIND_RANK = { Place: 0, Setting: 0, Session: 0, Week: 1, Assessment: 1, Subject: 2, Document: 3, Cluster: 4 };
/**
 * Lumevo's own places and its Settings, found by their names and by the words a
 * teacher uses for them. A place has a page; a setting opens over the page.
 */
export const NAV_PLACES = [
  { kind: 'Place', glyph: 'clipboard-check', title: 'Assessments', where: 'Tests from your lessons, with their TOS', page: 'assess',
    extra: 'tests test tos table of specifications summative quiz quizzes exam examination performance task sets answer key' },
  { kind: 'Place', glyph: 'print', title: 'All documents', where: 'The plans, notes, sheets and keys of a subject, to print', page: 'docs',
    extra: 'documents print handouts dll dlp daily lesson log lesson plan pacing guide module' },
  { kind: 'Place', glyph: 'house', title: 'Your library', where: 'Your subjects', page: 'library', extra: 'home start subjects' },
  { kind: 'Setting', glyph: 'school', title: 'School info', where: 'Settings \u00b7 The letterhead of the lesson plans', settings: 'school',
    extra: 'settings school information letterhead logo principal division region address' },
  { kind: 'Setting', glyph: 'user-tie', title: 'Teacher and class', where: 'Settings \u00b7 Names, section and class size on the plans', settings: 'teacher',
    extra: 'settings teacher name class section checker approver head signature' },
  { kind: 'Setting', glyph: 'sliders', title: 'Appearance', where: 'Settings \u00b7 Theme, text size, pictures, effects', settings: 'appearance',
    extra: 'settings theme dark light contrast larger text size font layout view effects' },
  { kind: 'Setting', glyph: 'circle-question', title: 'Keyboard keys', where: 'Settings \u00b7 The keys of each place', settings: 'keys',
    extra: 'settings shortcuts keyboard keys' },
  { kind: 'Setting', glyph: 'comments', title: 'Chat with the developer', where: 'Settings \u00b7 Questions, problems and wishes', settings: 'chat',
    extra: 'settings help support message' },
  { kind: 'Setting', glyph: 'triangle-exclamation', title: 'Report a problem', where: 'Settings \u00b7 What went wrong, with captures of Lumevo', settings: 'report',
    extra: 'settings problem bug error report' },
  { kind: 'Setting', glyph: 'circle-info', title: 'About Lumevo', where: 'Settings \u00b7 The version', settings: 'about',
    extra: 'settings version about' },
];
/** The event that asks the Settings menu to open one of its places (handled where the menu lives). */
export const NAV_SETTINGS_EVENT = 'lumevo:open-settings';
/** Shorter titles are the more exact matches; this keeps the length a tie-breaker. */
export const NAV_TITLE_LENGTH = 200;
/** Cards whose tops lie within this many pixels are on one row. */
export const NAV_ROW_SLOP = 4;
/** The TechPro grade shown when none is named. */
export const NAV_FIRST_GRADE = 11;
export const NAV_PLACEHOLDER = 'Find a lesson, document, test or setting';
/** Letters and digits are the words; everything between them only separates. */
export const NAV_NOT_WORD = /[^a-z0-9]+/;
export const NAV_MARKS = /[\u0300-\u036f]/g;

/** The navigator. Its state lives only while its panel is open. */
export const Navigator = {
  /** @type {object|null} route, ringed, items, tabs, found, index, panel, entered (the level a click just opened) */
  state: null,

  /**
   * Opens the navigator at a route's level, or at the level of the page the teacher is on.
   * @param {object|null} [route]
   * @returns {boolean} false while the overlay is not part of the page
   */
  open(route = null) {
    const here = Navigator.here();
    const ringed = new Set(Navigator.crumbs(here).map((item) => item[1]));
    const panel = Overlay.open({
      label: 'Go to', cls: 'nv-panel', onKey: (event) => Navigator.onKey(event),
      onClose: () => { Navigator.state = null; },
    });
    if (!panel) return false;
    const state = { route: null, ringed, items: [], found: [], index: null, panel };
    Navigator.state = state;
    panel.innerHTML = Navigator.frame();
    panel.addEventListener('click', (event) => Navigator.onClick(event));
    panel.addEventListener('dblclick', (event) => Navigator.onDoubleClick(event));
    const box = Navigator.box();
    box.addEventListener('input', () => Navigator.find(box.value));
    Navigator.show(route || Navigator.levelOf(here), '');
    box.focus();
    return true;
  },

  /** Whether the navigator's panel is the one open. */
  isOpen() {
    const state = Navigator.state;
    return !!(state && Overlay.current && Overlay.current.panel === state.panel);
  },

  // ---- Places ----------------------------------------------------------------

  /**
   * The place one level up: a session's week, a week's subject and term, a
   * cluster's TechPro grade, and the library above a subject or a track.
   * @param {object} route
   * @returns {object|null} null for the library
   */
  parent(route) {
    if (!route || route.page === 'library') return null;
    if (route.page === 'session') {
      return { page: 'week', subject: route.subject, term: route.term, week: route.week };
    }
    if (route.page === 'week') return { page: 'subject', subject: route.subject, term: route.term };
    if (route.page === 'browse' && route.track === 'techpro' && route.cluster) {
      return { page: 'browse', track: 'techpro', grade: Number.isInteger(route.grade) ? route.grade : NAV_FIRST_GRADE, cluster: '' };
    }
    return { page: 'library' };
  },

  /**
   * The level a page is seen from: its parent, so the page shows among its
   * neighbours; the library itself; All documents at its subject's term.
   * @param {object} route
   * @returns {object}
   */
  levelOf(route) {
    if (!route || route.page === 'library') return { page: 'library' };
    if (route.page === 'docs') {
      const subject = App.subject ? App.subject.id : route.subject;
      return { page: 'subject', subject, term: App.term };
    }
    return Navigator.parent(route) || { page: 'library' };
  },

  /** Where the teacher is: the current route, or for the slides their session's. */
  here() {
    const route = App.parse(App.shown !== null && App.shown !== undefined ? App.shown : window.location.hash);
    return route.page === 'deck' ? App.deckRoute(route.deck) : route;
  },

  crumbs(route) {
    return Pages.crumbs(route);
  },

  // ---- Levels ------------------------------------------------------------------

  /**
   * What a level shows: its own route, title, kicker, tabs, note and groups of items.
   * An unknown track or subject is shown as the library.
   * @param {object} route
   * @returns {object} the level
   */
  level(route) {
    const r = route || { page: 'library' };
    if (r.page === 'browse') {
      const track = CURRICULUM.tracks.find((t) => t.id === r.track);
      if (track && track.id === 'techpro') return Navigator.techproLevel(r);
      if (track) {
        const courses = curriculumCourses().filter((c) => c.track === track.id);
        return { route: { page: 'browse', track: track.id, grade: null, cluster: '' }, title: track.name, kicker: 'Library',
          groups: [['', courses.map((c) => Navigator.courseItem(c))]] };
      }
    }
    if (['subject', 'week', 'session', 'docs'].includes(r.page) && Lookup.subjectById(r.subject)) {
      return Navigator.subjectLevel(r);
    }
    return Navigator.libraryLevel();
  },

  libraryLevel() {
    const courses = curriculumCourses();
    const tracks = CURRICULUM.tracks.map((track) => {
      const n = courses.filter((c) => c.track === track.id).length;
      return {
        route: { page: 'browse', track: track.id, grade: null, cluster: '' },
        title: track.name,
        kicker: n + (n === 1 ? ' course' : ' courses'),
        cover: pageCover({ name: Navigator.trackCover(track.id), accent: track.accent, icon: track.icon }),
        badges: [],
      };
    });
    return { route: { page: 'library' }, title: 'Your library', kicker: 'Library',
      groups: [['My subjects', courses.filter((c) => c.here).map((c) => Navigator.courseItem(c))], ['Browse all subjects', tracks]] };
  },

  techproLevel(route) {
    const grade = Number.isInteger(route.grade) ? route.grade : NAV_FIRST_GRADE;
    const cluster = CURRICULUM.clusters.find((c) => c.id === route.cluster) || null;
    const courses = curriculumCourses().filter((c) => c.track === 'techpro' && c.grade === grade);
    const tabs = [11, 12].map((g) => ['Grade ' + g,
      { page: 'browse', track: 'techpro', grade: g, cluster: cluster ? cluster.id : '' }, g === grade]);
    if (cluster) {
      return { route: { page: 'browse', track: 'techpro', grade, cluster: cluster.id }, title: cluster.name,
        kicker: 'TechPro Electives \u00b7 Grade ' + grade, tabs,
        groups: [['', courses.filter((c) => c.cluster === cluster.id).map((c) => Navigator.courseItem(c))]] };
    }
    const items = CURRICULUM.clusters.map((c) => {
      const own = courses.filter((course) => course.cluster === c.id);
      if (!own.length) return null;
      const badges = [[own.length + (own.length === 1 ? ' elective' : ' electives'), 'count']];
      if (own.some((course) => course.here)) badges.push(['On this computer', 'here']);
      return { route: { page: 'browse', track: 'techpro', grade, cluster: c.id }, title: c.name, kicker: 'Grade ' + grade,
        cover: pageCover({ name: 'cluster-' + c.id, accent: c.accent, icon: c.icon }), badges };
    }).filter((item) => item);
    return { route: { page: 'browse', track: 'techpro', grade, cluster: '' }, title: 'TechPro Electives',
      kicker: 'Grade ' + grade, tabs, groups: [['', items]] };
  },

  subjectLevel(route) {
    const record = Lookup.subjectById(route.subject);
    const terms = Array.isArray(record.terms) ? record.terms.filter((p) => p && typeof p === 'object') : [];
    const current = App.subject && App.subject.id === record.id ? App.term : null;
    const period = terms.find((p) => p.term === route.term) || terms.find((p) => p.term === current) ||
      terms.find((p) => Lookup.weeksOf(p).length) || terms[0] || null;
    const week = period && route.page !== 'subject' && route.page !== 'docs'
      ? Lookup.weeksOf(period).find((w) => w.week === route.week) : null;
    if (week) return Navigator.weekLevel(record, period, week);
    const course = pageCourse(record);
    const level = {
      route: { page: 'subject', subject: record.id, term: period ? period.term : null },
      title: record.name,
      kicker: 'Grade ' + course.grade + (record.cluster ? ' \u00b7 ' + record.cluster : ''),
      tabs: terms.map((p) => [periodName(record, p.term), { page: 'subject', subject: record.id, term: p.term }, p === period]),
      groups: [],
    };
    if (!period) return level;
    const weeks = Lookup.weeksOf(period);
    if (!weeks.length) level.note = 'This ' + periodWord(record).toLowerCase() + ' is not planned yet.';
    level.groups.push(['', weeks.map((w) => {
      const sessions = Lookup.sessionsOf(w);
      const ready = sessions.filter((s) => Lookup.deckById(s.deck)).length;
      return {
        route: { page: 'week', subject: record.id, term: period.term, week: w.week },
        title: w.title || 'Week ' + w.week,
        kicker: 'Week ' + w.week,
        cover: Pages.weekCover(record, period.term, w.week, ''),
        badges: [ready ? [ready + ' of ' + sessions.length + ' with slides', 'count'] : ['Coming later', 'soon']],
      };
    })]);
    return level;
  },

  weekLevel(record, period, week) {
    const t = period.term;
    const label = weekLabel(record, t, week.week);
    const sessions = Lookup.sessionsOf(week).map((s) => {
      const deck = Lookup.deckById(s.deck);
      const count = deck && Array.isArray(deck.slides) ? deck.slides.length : 0;
      return {
        route: { page: 'session', subject: record.id, term: t, week: week.week, session: s.n },
        title: s.title || 'Session ' + s.n,
        kicker: 'Session ' + s.n,
        cover: Pages.sessionCover(s, deck, ''),
        badges: [deck ? [count + (count === 1 ? ' slide' : ' slides'), 'count'] : ['Slides to come', 'soon']],
        leaf: true,
        start: deck ? Addresses.deckAddress(deck.id) : '',
      };
    });
    const docs = Lookup.docsOf(record).filter((d) => d.week === label && !d.session).map((d) => ({
      route: { page: 'docs', subject: record.id, doc: d.id },
      title: d.label || d.id,
      kicker: 'Document',
      cover: pageDocCover(d),
      badges: [],
      leaf: true,
    }));
    return {
      route: { page: 'week', subject: record.id, term: t, week: week.week },
      title: week.title || 'Week ' + week.week,
      kicker: subjectShortName(record) + ' \u00b7 ' + label,
      groups: [['Sessions', sessions], ['The week\u2019s documents', docs]],
    };
  },

  /** A course: a link to its subject's level only when its lessons are here. */
  courseItem(course) {
    return {
      route: course.here ? { page: 'subject', subject: course.appId, term: null } : null,
      title: course.name,
      kicker: 'Grade ' + course.grade,
      cover: pageCover({ name: 'subject-' + course.id, accent: course.accent, icon: course.icon }),
      badges: [course.here ? ['On this computer', 'here'] : ['Not available yet', 'soon']],
      disabled: !course.here,
    };
  },

  // ---- Showing a level ---------------------------------------------------------

  /** The panel's fixed parts: the search box, the head, the tabs and the body. */
  frame() {
    return '<div class="nv-search">' + icon('magnifying-glass', 'nv-search-icon') +
      '<input type="search" class="nv-box" data-guide="nav-search" placeholder="' + NAV_PLACEHOLDER + '" aria-label="' + NAV_PLACEHOLDER +
      '" autocomplete="off" spellcheck="false" autocapitalize="off" autocorrect="off"><kbd class="nv-esc">Esc</kbd></div>' +
      '<div class="nv-head"><button type="button" class="nv-up" data-nv="up" title="Up a level (Backspace)" ' +
      'aria-label="Up a level">' + icon('arrow-left') + '</button><div class="nv-head-text"><p class="nv-kicker"></p>' +
      '<h2 class="nv-title"></h2></div><button type="button" class="nv-open" data-nv="open">' + icon('arrow-right') +
      '<span>Open page</span></button><button type="button" class="nv-close" data-nv="close" title="Close (Esc)" ' +
      'aria-label="Close">' + icon('xmark') + '</button></div>' +
      '<nav class="nv-tabs" aria-label="The grades or the terms" hidden></nav><div class="nv-body"></div>';
  },

  /**
   * Shows a level in the panel.
   * @param {object} route
   * @param {string} [way] "down" or "up" when the level came from a move, for the slide and the focus
   * @param {object} [options]
   * @param {boolean} [options.keepBox] leave the search box as it is (it holds only spaces)
   * @param {string} [options.left] the address of the level just left, whose card takes the focus
   */
  show(route, way = '', { keepBox = false, left = '' } = {}) {
    const state = Navigator.state;
    if (!state) return;
    const level = Navigator.level(route);
    state.route = level.route;
    state.found = [];
    state.entered = null;
    const panel = state.panel;
    panel.querySelector('.nv-kicker').textContent = level.kicker || '';
    panel.querySelector('.nv-title').textContent = level.title || '';
    panel.querySelector('.nv-up').hidden = !Navigator.parent(level.route);
    panel.querySelector('.nv-open').title = 'Go to ' + (level.title || '');
    const tabs = panel.querySelector('.nv-tabs');
    state.tabs = Array.isArray(level.tabs) ? level.tabs : [];
    tabs.hidden = !state.tabs.length;
    tabs.innerHTML = state.tabs.map(([label, , current], i) => '<button type="button" class="nv-tab" data-nv-tab="' + i +
      '" aria-pressed="' + (current ? 'true' : 'false') + '">' + escapeHtml(label) + '</button>').join('');

    state.items = [];
    let html = level.note ? '<p class="nv-note">' + escapeHtml(level.note) + '</p>' : '';
    for (const [heading, items] of level.groups) {
      if (!items.length) continue;
      html += '<section class="nv-group">' + (heading ? '<h3 class="nv-h3">' + escapeHtml(heading) + '</h3>' : '') +
        '<div class="nv-grid">' + items.map((item) => Navigator.card(item, state)).join('') + '</div></section>';
    }
    const body = panel.querySelector('.nv-body');
    body.innerHTML = html;
    body.classList.remove('nv-from-right', 'nv-from-left');
    if (way && !Navigator.still()) {
      void body.offsetWidth; // a fresh layout pass, so the slide plays again on every move
      body.classList.add(way === 'down' ? 'nv-from-right' : 'nv-from-left');
    }
    body.scrollTop = 0;
    const box = Navigator.box();
    if (!keepBox) box.value = '';
    const leftCard = left ? [...body.querySelectorAll('.nv-card')].find((card) => {
      const item = state.items[Number(card.getAttribute('data-nv-i'))];
      return item && item.route && Addresses.addressOf(item.route) === left;
    }) : null;
    const ringed = leftCard || body.querySelector('.nv-card.is-here');
    if (way) {
      const target = ringed || body.querySelector('.nv-card');
      if (target) target.focus({ preventScroll: true });
    }
    if (ringed && typeof ringed.scrollIntoView === 'function') ringed.scrollIntoView({ block: 'nearest' });
  },

  /** A level's card, and its Start button for a session with slides. */
  card(item, state) {
    const i = state.items.push(item) - 1;
    const here = item.route && state.ringed.has(Addresses.addressOf(item.route));
    const cls = 'nv-card' + (here ? ' is-here' : '') + (item.disabled ? ' is-off' : '') + (item.leaf ? ' is-leaf' : '');
    const badges = (item.badges || []).map(([text, kind]) =>
      '<span class="nv-badge nv-badge-' + escapeHtml(kind) + '">' + escapeHtml(text) + '</span>').join('');
    const button = '<button type="button" class="' + cls + '" data-nv-card data-nv-i="' + i + '"' +
      (here ? ' aria-current="location"' : '') + (item.disabled ? ' aria-disabled="true"' : '') + '>' +
      (item.cover || '') + '<span class="nv-card-text">' +
      (here ? '<span class="nv-here">You are here</span>' : '') +
      (item.kicker ? '<span class="nv-card-kicker">' + escapeHtml(item.kicker) + '</span>' : '') +
      '<span class="nv-card-title">' + escapeHtml(item.title) + '</span>' +
      (badges ? '<span class="nv-badges">' + badges + '</span>' : '') + '</span></button>';
    const start = item.start ? '<button type="button" class="nv-start" data-nv-start="' + escapeHtml(item.start) +
      '" title="Start teaching: open the slides" aria-label="' + escapeHtml('Start: ' + item.title) + '">' + icon('play') +
      '<span>Start</span></button>' : '';
    return '<div class="nv-cell">' + button + start + '</div>';
  },

  // ---- Moving -----------------------------------------------------------------

  /** Up a level; the level left is ringed on its parent's. */
  up() {
    const state = Navigator.state;
    if (!state || !state.route) return;
    const parent = Navigator.parent(state.route);
    if (!parent) return;
    const left = Addresses.addressOf(state.route);
    state.ringed.add(left);
    Navigator.show(parent, 'up', { left });
  },

  /**
   * Goes somewhere from the navigator: the panel closes first.
   * @param {string} hash
   */
  go(hash) {
    Overlay.close();
    App.go(hash);
  },

  /** Goes to a found entry: its page, or for a setting its dialog over the page the teacher is on. */
  choose(entry) {
    if (entry.settings) {
      Overlay.close();
      document.dispatchEvent(new CustomEvent(NAV_SETTINGS_EVENT, { detail: entry.settings }));
      return;
    }
    Navigator.go(Addresses.addressOf(entry.route));
  },

  /**
   * Chooses a card: a leaf goes to its page, any other shows its level.
   * @param {Element} card a card of the level
   */
  activate(card) {
    const state = Navigator.state;
    const item = state ? state.items[Number(card.getAttribute('data-nv-i'))] : null;
    if (!item || item.disabled || !item.route) return;
    if (item.leaf) {
      Navigator.go(Addresses.addressOf(item.route));
      return;
    }
    Navigator.show(item.route, 'down');
    state.entered = item.route;
  },

  onClick(event) {
    const state = Navigator.state;
    if (!state) return;
    const target = event.target.closest('[data-nv], [data-nv-tab], [data-nv-start], [data-nv-i], [data-nv-found]');
    if (!target || !state.panel.contains(target)) return;
    const what = target.getAttribute('data-nv');
    if (what === 'up') Navigator.up();
    else if (what === 'open') Navigator.go(Addresses.addressOf(state.route));
    else if (what === 'close') Overlay.close();
    else if (target.hasAttribute('data-nv-tab')) {
      const tab = state.tabs[Number(target.getAttribute('data-nv-tab'))];
      if (tab) Navigator.show(tab[1], '');
    } else if (target.hasAttribute('data-nv-start')) {
      Navigator.go(target.getAttribute('data-nv-start'));
    } else if (target.hasAttribute('data-nv-found')) {
      const entry = state.found[Number(target.getAttribute('data-nv-found'))];
      if (entry) Navigator.choose(entry);
    } else if (event.detail < 2) {
      // The second click of a double click lands on the level the first one opened: the double click decides.
      Navigator.activate(target);
    }
  },

  /**
   * A double click on a card with places inside goes to that card's own page.
   * Its first click has already opened the card's level, so that level is the place.
   */
  onDoubleClick(event) {
    const state = Navigator.state;
    if (!state) return;
    if (state.entered) {
      Navigator.go(Addresses.addressOf(state.entered));
      return;
    }
    const card = event.target.closest('[data-nv-i]');
    const item = card ? state.items[Number(card.getAttribute('data-nv-i'))] : null;
    if (!item || item.leaf || item.disabled || !item.route) return;
    Navigator.go(Addresses.addressOf(item.route));
  },

  /**
   * The panel's keys (Esc and Tab are the overlay's).
   * @param {KeyboardEvent} event
   */
  onKey(event) {
    const state = Navigator.state;
    if (!state) return;
    const key = event.key || '';
    const box = Navigator.box();
    if (event.target === box) {
      if (key === 'ArrowDown') {
        event.preventDefault();
        const first = state.panel.querySelector('.nv-body [data-nv-card]');
        if (first) first.focus();
      } else if (key === 'Enter' && state.found.length) {
        event.preventDefault();
        Navigator.choose(state.found[0]);
      } else if (key === 'Backspace' && box.value === '') {
        event.preventDefault();
        Navigator.up();
      }
      return;
    }
    if (key.startsWith('Arrow')) {
      event.preventDefault();
      Navigator.move(key);
    } else if (key === 'Backspace') {
      event.preventDefault();
      Navigator.up();
    } else if (key.length === 1 && key !== ' ' && !event.ctrlKey && !event.metaKey && !event.altKey) {
      // The focus moves before the key acts, so the character lands in the box.
      box.focus();
    }
  },

  /**
   * Moves the focus between the cards (or found rows) with an arrow key.
   * @param {string} key "ArrowLeft", "ArrowRight", "ArrowUp" or "ArrowDown"
   */
  move(key) {
    const state = Navigator.state;
    const cards = [...state.panel.querySelectorAll('.nv-body [data-nv-card]')];
    if (!cards.length) return;
    const at = cards.indexOf(document.activeElement);
    if (at < 0) {
      cards[0].focus();
      return;
    }
    if (key === 'ArrowLeft' || key === 'ArrowRight') {
      const next = cards[at + (key === 'ArrowLeft' ? -1 : 1)];
      if (next) next.focus();
      return;
    }
    const box = (el) => el.getBoundingClientRect();
    const from = box(cards[at]);
    const centre = (b) => b.left + b.width / 2;
    const up = key === 'ArrowUp';
    const others = cards.map((el) => ({ el, b: box(el) }))
      .filter(({ b }) => (up ? b.top < from.top - NAV_ROW_SLOP : b.top > from.top + NAV_ROW_SLOP));
    if (!others.length) {
      if (up) Navigator.box().focus();
      return;
    }
    const nearest = others.reduce((best, o) => (up ? Math.max(best, o.b.top) : Math.min(best, o.b.top)), up ? -Infinity : Infinity);
    const row = others.filter(({ b }) => Math.abs(b.top - nearest) <= NAV_ROW_SLOP);
    const target = row.reduce((best, o) =>
      (Math.abs(centre(o.b) - centre(from)) < Math.abs(centre(best.b) - centre(from)) ? o : best));
    target.el.focus();
  },

  // ---- Finding by words ----------------------------------------------------------

  /**
   * The words of a text: lower case, accents dropped, split at all but a-z and 0-9.
   * @param {*} text
   * @returns {string[]}
   */
  words(text) {
    return Navigator.fold(text).split(NAV_NOT_WORD).filter((word) => word);
  },

  /** A text in lower case with its accents dropped. */
  fold(text) {
    return String(text === null || text === undefined ? '' : text).toLowerCase().normalize('NFD').replace(NAV_MARKS, '');
  },

  /**
   * Everything that can be found: every course and cluster of the curriculum,
   * then for each subject on this computer its weeks, each with its sessions,
   * then its documents.
   * @returns {object[]} entries
   */
  buildIndex() {
    const entries = [];
    const add = (kind, glyph, title, where, route, extra = '', more = {}) => {
      const text = String(title);
      entries.push({ kind, glyph, title: text, where, route, subject: '', ...more,
        words: Navigator.words([text, where, kind, extra].join(' ')), titleWords: Navigator.words(text) });
    };
    const here = Navigator.here();
    const docsSubject = (here && here.subject && SUBJECTS[here.subject] ? here.subject : '') || Object.keys(SUBJECTS)[0] || '';
    for (const place of NAV_PLACES) {
      if (place.page === 'docs' && !docsSubject) continue;
      const route = place.page ? { page: place.page, subject: place.page === 'docs' ? docsSubject : undefined } : null;
      add(place.kind, place.glyph, place.title, place.where, route, place.extra, place.settings ? { settings: place.settings } : {});
    }
    let tests;
    try {
      tests = Assess.data().list;
    } catch (err) {
      // Unreadable assessments are the Assessments place's to say; Go to finds the rest.
      tests = [];
    }
    for (const a of tests) {
      const record = SUBJECTS[a.subject];
      add('Assessment', 'clipboard-check', a.name || 'Untitled assessment',
        (record ? subjectShortName(record) + ' \u00b7 ' : '') + assessKindName(a.kind), { page: 'assess', id: a.id }, 'assessment test',
        { subject: a.subject });
    }
    for (const course of curriculumCourses()) {
      const cluster = CURRICULUM.clusters.find((c) => c.id === course.cluster);
      const track = CURRICULUM.tracks.find((t) => t.id === course.track);
      const where = 'Grade ' + course.grade + ' \u00b7 ' + (cluster ? cluster.name : track ? track.name : '') +
        (course.here ? ' \u00b7 on this computer' : ' \u00b7 not available yet');
      let route;
      if (course.here) route = { page: 'subject', subject: course.appId, term: null };
      else if (course.track === 'techpro') route = { page: 'browse', track: 'techpro', grade: course.grade, cluster: course.cluster };
      else route = { page: 'browse', track: course.track, grade: null, cluster: '' };
      add('Subject', course.icon, course.name, where, route);
    }
    for (const cluster of CURRICULUM.clusters) {
      add('Cluster', cluster.icon, cluster.name, 'TechPro Electives',
        { page: 'browse', track: 'techpro', grade: NAV_FIRST_GRADE, cluster: cluster.id });
    }
    const subjects = Object.values(SUBJECTS);
    for (const record of subjects) {
      if (!record || typeof record !== 'object') continue;
      const short = subjectShortName(record);
      for (const period of Array.isArray(record.terms) ? record.terms : []) {
        if (!period || typeof period !== 'object') continue;
        const t = period.term;
        for (const week of Lookup.weeksOf(period)) {
          add('Week', 'calendar-week', 'Week ' + week.week + ': ' + (week.title || ''), short + ' \u00b7 ' + periodName(record, t),
            { page: 'week', subject: record.id, term: t, week: week.week }, '', { subject: record.id });
          const label = weekLabel(record, t, week.week);
          for (const s of Lookup.sessionsOf(week)) {
            add('Session', 'person-chalkboard', s.title || 'Session ' + s.n, short + ' \u00b7 ' + label + ' \u00b7 Session ' + s.n,
              { page: 'session', subject: record.id, term: t, week: week.week, session: s.n }, s.focus || '', { subject: record.id });
          }
        }
      }
      for (const doc of Lookup.docsOf(record)) {
        add('Document', Pages.docIcon(doc.kind), doc.label || doc.id, short + ' \u00b7 ' + (doc.week || 'The term') +
          (doc.session ? ' \u00b7 Session ' + doc.session : ''), { page: 'docs', subject: record.id, doc: doc.id }, doc.kind,
        { subject: record.id });
      }
    }
    return entries;
  },

  /**
   * The entries that every query word begins a word of, best first: query words
   * that begin words of the title count most, then words matched whole, words
   * side by side as typed and the subject the teacher is in, then the nearer
   * kind, then the shorter title.
   * @param {string} query as typed
   * @param {object[]} [index] the entries to search; the panel's own by default
   * @returns {object[]} at most NAV_MAX_FOUND entries
   */
  search(query, index = null) {
    const wanted = Navigator.words(query);
    if (!wanted.length) return [];
    let entries = index;
    if (!entries) {
      const state = Navigator.state;
      if (state && !state.index) state.index = Navigator.buildIndex();
      entries = state ? state.index : Navigator.buildIndex();
    }
    const begins = (list, word) => list.some((w) => w.startsWith(word));
    const route = Navigator.here();
    const hereSubject = route && route.subject ? route.subject : '';
    const scored = [];
    for (let i = 0; i < entries.length; i++) {
      const entry = entries[i];
      if (!wanted.every((word) => begins(entry.words, word))) continue;
      const inTitle = wanted.filter((word) => begins(entry.titleWords, word)).length;
      const whole = wanted.filter((word) => entry.words.includes(word)).length;
      let pairs = 0;
      for (let k = 1; k < wanted.length; k++) {
        const [a, b] = [wanted[k - 1], wanted[k]];
        if (entry.words.some((w, j) => j > 0 && entry.words[j - 1].startsWith(a) && (w === b || (!/^\d+$/.test(b) && w.startsWith(b))))) pairs++;
      }
      const rank = Object.prototype.hasOwnProperty.call(NAV_KIND_RANK, entry.kind) ? NAV_KIND_RANK[entry.kind] : 0;
      const near = hereSubject && entry.subject === hereSubject ? NAV_HERE : 0;
      scored.push({ entry, i, score: NAV_TITLE_WORD * inTitle + NAV_WHOLE_WORD * whole + NAV_PAIR * pairs + near - rank -
        entry.title.length / NAV_TITLE_LENGTH });
    }
    scored.sort((a, b) => (b.score - a.score) || (a.i - b.i));
    return scored.slice(0, NAV_MAX_FOUND).map((s) => s.entry);
  },

  /**
   * Draws what the box finds, or the level again when it holds no words.
   * @param {string} query as typed
   */
  find(query) {
    const state = Navigator.state;
    if (!state) return;
    const wanted = Navigator.words(query);
    if (!wanted.length) {
      Navigator.show(state.route, '', { keepBox: true });
      return;
    }
    const found = Navigator.search(query);
    const body = state.panel.querySelector('.nv-body');
    const list = body.querySelector('.nv-found');
    const same = list && list.children.length === found.length && state.found.length === found.length &&
      found.every((entry, i) => state.found[i] === entry);
    state.found = found;
    if (same) {
      // A letter more often finds the same entries: only the highlighted beginnings change.
      found.forEach((entry, i) => {
        const title = list.children[i].querySelector('.nv-row-title');
        const html = Navigator.highlight(entry.title, wanted);
        if (title && title.innerHTML !== html) title.innerHTML = html;
      });
      return;
    }
    state.panel.querySelector('.nv-tabs').hidden = true;
    body.classList.remove('nv-from-right', 'nv-from-left');
    body.innerHTML = Navigator.foundMarkup(query, found);
    body.scrollTop = 0;
  },

  /**
   * The found entries as rows under their count, or the sentence for none.
   * @param {string} query as typed
   * @param {object[]} found from search
   * @returns {string} markup
   */
  foundMarkup(query, found) {
    if (!found.length) {
      return '<div class="nv-none">' + pageArt('resource-folder', 'nv-none-art') + '<p>' +
        escapeHtml('Nothing found for \u201c' + String(query).trim() + '\u201d. Try another word, or fewer words.') + '</p></div>';
    }
    const wanted = Navigator.words(query);
    const count = found.length >= NAV_MAX_FOUND ? 'The first ' + NAV_MAX_FOUND + ' found' : found.length + ' found';
    return '<p class="nv-count" role="status">' + count + '</p><div class="nv-found">' +
      found.map((entry, i) => '<button type="button" class="nv-row" data-nv-card data-nv-found="' + i + '">' +
        icon(entry.glyph, 'nv-row-icon') + '<span class="nv-row-text"><span class="nv-row-title">' +
        Navigator.highlight(entry.title, wanted) + '</span><span class="nv-row-where">' + escapeHtml(entry.where) +
        '</span></span><span class="nv-row-kind">' + escapeHtml(entry.kind) + '</span></button>').join('') + '</div>';
  },

  /**
   * A title as markup with the beginnings of its words that the query words
   * begin marked. Every piece is escaped: a title or a query holding markup
   * shows as the text it is.
   * @param {string} title
   * @param {string[]} wanted the query's words
   * @returns {string} markup
   */
  highlight(title, wanted) {
    const chars = [...String(title)];
    const folded = chars.map((c) => Navigator.fold(c));
    const wordy = folded.map((f) => f !== '' && !NAV_NOT_WORD.test(f));
    const marked = new Array(chars.length).fill(false);
    for (let i = 0; i < chars.length;) {
      if (!wordy[i]) {
        i += 1;
        continue;
      }
      let end = i;
      let word = '';
      while (end < chars.length && wordy[end]) word += folded[end++];
      const longest = wanted.reduce((best, w) => (word.startsWith(w) && w.length > best ? w.length : best), 0);
      for (let j = i, used = 0; j < end && used < longest; j++) {
        used += folded[j].length;
        marked[j] = true;
      }
      i = end;
    }
    let html = '';
    for (let i = 0; i < chars.length;) {
      let j = i;
      while (j < chars.length && marked[j] === marked[i]) j++;
      const piece = escapeHtml(chars.slice(i, j).join(''));
      html += marked[i] ? '<mark>' + piece + '</mark>' : piece;
      i = j;
    }
    return html;
  },

  // ---- Internals ---------------------------------------------------------------

  box() {
    return Navigator.state ? Navigator.state.panel.querySelector('.nv-box') : null;
  },

  still() {
    return Overlay.still();
  },

  trackCover(id) {
    return id === 'core' ? 'track-core-subjects' : id === 'techpro' ? 'track-techpro-electives' : 'track-' + id + '-subjects';
  },
};
