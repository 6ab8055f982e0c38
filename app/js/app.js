// The main page's shell: every place is an address after "#/", so the window's
// history, pins, recent places and the assistant all name places the same way.
// The shell turns the address into a route, shows it in one of the page's four
// sections, counts its own history steps so Back never leaves the application,
// draws the path, and passes keys on. Modules of later features may be absent:
// the shell checks for each before calling it and draws a calm stand-in.
import * as Addresses from './addresses.js';
import { Assessments } from './assessments.js';
import { Keys } from './keys.js';
import { Layout } from './layout.js';
import { Library } from './library.js';
import * as Lookup from './lookup.js';
import { Mine } from './mine.js';
import { Navigator } from './navigator.js';
import { Overlay } from './overlay.js';
import { Pages } from './pages.js';
import { Pane } from './pane.js';
import { Presenter } from './presenter.js';
import { printHandouts } from './print-pages.js';
import { lessonContext } from './school.js';
import { SettingsMenu } from './settings.js';
import { PageView } from './view.js';

/** Browser storage key of the remembered place, owned here. */
export const APP_KEY = 'lumevo.app';
/** The header's tabs; the route chooses the tab, never the other way round. */
export const APP_TABS = ['present', 'handouts', 'assess'];
/** The term shown before the teacher has chosen one: most schools start the electives in Term 2. */
export const APP_FIRST_TERM = 2;
/** Pages whose places the navigator shows, so their path separators open it. */
export const APP_NAV_PAGES = ['library', 'browse', 'subject', 'week'];
/** A trackpad sends wheel events in bursts; one cover-size step per burst. */
export const APP_WHEEL_MS = 180;
/** The mouse's side buttons, which would otherwise take the window out of the application. */
export const APP_MOUSE_BACK = 3;
export const APP_MOUSE_FORWARD = 4;
/** The All documents tab's title while no lessons are on the computer. */
export const APP_NO_DOCS_TITLE = 'All documents: the documents of your lessons, once you have some';
/**
 * The hint at the foot of a gallery page that goes on below the window's edge: on a
 * 768-pixel-high laptop a week's Start buttons can sit there, and a thin scroll bar
 * alone does not tell a teacher. Only a hint: the wheel, the keys and the bar scroll.
 */
export const APP_MORE_HINT = '<div class="app-more" aria-hidden="true">' + icon('arrow-down') + '<span>More below</span></div>';
/** Pixels left below that still count as the end of the page (rounding of zoomed layouts). */
export const APP_MORE_SLACK = 4;

/** The shell: routes, history steps, the path, the tabs and the page's keys. */
export const App = {
  /** @type {object|null} the current subject record */
  subject: null,
  /** @type {number} the current term */
  term: APP_FIRST_TERM,
  /** @type {string} "present", "handouts" or "assess" */
  tab: 'present',
  /** @type {Presenter|null} */
  presenter: null,
  /** @type {object|null} All documents */
  library: null,
  /** @type {number} the step of the current history entry */
  depth: 0,
  /** @type {string|null} the address last drawn */
  shown: null,
  /** @type {Array<[string, string]>} the path's items, [label, address] */
  path: [],
  /** When the last wheel step was taken, for the spacing of steps. */
  wheelAt: -Infinity,
  /** @type {ResizeObserver|null} watches the gallery section's size for the More below hint */
  moreWatch: null,

  // ---- Routes --------------------------------------------------------------

  /**
   * The route of an address (js/addresses.js reads it; the current subject
   * stands in for a documents address whose own is not registered).
   * @param {string} hash such as "#/s/fbo/t2/w1/s2"
   * @returns {object} a record with `page` and the page's own fields
   */
  parse(hash) {
    return Addresses.parseAddress(hash, App.subject);
  },

  /**
   * The route of the session a deck belongs to.
   * @param {object|string} deck a deck record or a registered deck's id
   * @returns {object} a session route, or the library's for no deck
   */
  deckRoute(deck) {
    const record = typeof deck === 'string' ? App.deckOf(deck) : deck;
    if (!record || typeof record !== 'object') return { page: 'library' };
    return { page: 'session', subject: record.subject, term: record.term, week: record.week, session: record.session };
  },

  /**
   * The address of a route: the inverse of parse.
   * @param {object} route
   * @returns {string}
   */
  hashOf(route) {
    return Addresses.addressOf(route);
  },

  // ---- History -------------------------------------------------------------

  /**
   * Goes to a place; Back comes back here. The current address adds no entry.
   * @param {string} hash
   */
  go(hash) {
    const target = String(hash);
    if (target === window.location.hash) return;
    window.history.pushState({ sd: App.depth + 1 }, '', target);
    App.route();
  },

  /** One step back, only while there is a step of the application's own to go back to. */
  back() {
    if (App.depth > 0) window.history.back();
  },

  forward() {
    window.history.forward();
  },

  /** One level up the path: a session to its week, a week to its term, a term to the library. */
  up() {
    const items = App.path;
    const page = App.parse(App.shown).page;
    let i = items.length - 2;
    // A subject and its term are the same page, so up from either skips the other.
    while (i >= 0 && page === 'subject' && App.parse(items[i][1]).page === 'subject') i -= 1;
    if (i >= 0) App.go(items[i][1]);
  },

  /** Shows the place of the current address; runs on every address change. */
  route() {
    const state = window.history.state;
    if (state && typeof state === 'object' && Number.isInteger(state.sd)) {
      App.depth = state.sd;
    } else {
      // A link was followed: a new entry without a step of its own.
      App.depth += 1;
      App.stamp(App.depth);
    }
    const back = document.querySelector('.app-back');
    if (back) back.disabled = App.depth <= 0;
    if (App.overlayOpen()) Overlay.close({ quiet: true });
    const address = window.location.hash;
    if (address === App.shown) return;
    App.shown = address;
    App.show(App.parse(address));
  },

  // ---- Showing a place -----------------------------------------------------

  /**
   * Draws a place in its section.
   * @param {object} route from parse
   */
  show(route) {
    const body = document.body;
    const subject = App.subjectOf(route.subject);
    if (subject) App.subject = subject;
    if (Number.isInteger(route.term)) App.term = route.term;
    App.tab = route.page === 'docs' ? 'handouts' : route.page === 'assess' ? 'assess' : 'present';
    body.setAttribute('data-tab', App.tab);
    body.setAttribute('data-page', route.page);
    for (const button of document.querySelectorAll('.app-tab[data-tab]')) {
      button.setAttribute('aria-selected', String(button.getAttribute('data-tab') === App.tab));
    }

    if (route.page === 'deck') {
      if (!App.showDeck(route)) {
        App.go('#/');
        return;
      }
      body.setAttribute('data-view', 'deck');
    } else if (route.page === 'docs') {
      if (App.presenter) App.presenter.exitPresenting();
      if (App.library) App.library.open(route.subject, route.doc);
      if (route.doc) App.used(App.hashOf(route));
    } else if (route.page === 'assess') {
      if (App.presenter) App.presenter.exitPresenting();
      Assessments.open(route);
    } else {
      if (App.presenter && App.presenter.deck) App.presenter.end();
      body.setAttribute('data-view', 'home');
      const home = document.getElementById('home');
      App.renderGallery(route);
      if (home) home.scrollTop = 0;
    }

    App.renderCrumbs(route);
    Layout.update();
    App.save();
  },

  /**
   * Opens a deck's slides at the route's slide, else where the teacher left them.
   * @returns {boolean} false when the presenter cannot show the deck
   */
  showDeck(route) {
    const presenter = App.presenter;
    const deck = App.deckOf(route.deck);
    if (!presenter || !deck) return false;
    const remembered = presenter.prefs && presenter.prefs.positions ? presenter.prefs.positions[deck.id] : undefined;
    const slide = route.slide ? route.slide - 1 : Number.isInteger(remembered) ? remembered : 0;
    const showing = presenter.deck && presenter.deck.id === deck.id;
    if ((!showing || route.slide) && !presenter.open(deck.id, slide)) return false;
    if (Number.isInteger(deck.term)) App.term = deck.term;
    App.used(App.hashOf(App.deckRoute(deck)));
    return true;
  },

  /** Fills the gallery section with the page of a route. */
  renderGallery(route) {
    const home = document.getElementById('home');
    if (!home) return;
    const pages = {
      browse: () => Pages.browse(route.track, route.grade, route.cluster),
      session: () => Pages.session(route.subject, route.term, route.week, route.session),
      week: () => Pages.week(route.subject, route.term, route.week),
      subject: () => Pages.subject(route.subject, Number.isInteger(route.term) ? route.term : App.term),
    };
    home.innerHTML = (pages[route.page] || (() => Pages.library()))() + APP_MORE_HINT;
    Pane.settle(home);
    App.markMore();
  },

  /** Shows the hint while part of the gallery page lies below the section's edge. */
  markMore() {
    const home = document.getElementById('home');
    if (!home) return;
    home.classList.toggle('has-more', home.scrollHeight - home.clientHeight - home.scrollTop > APP_MORE_SLACK);
  },

  /** Draws the current gallery page again where it was scrolled to: a change of view or of settings. */
  refresh() {
    const home = document.getElementById('home');
    if (!home || document.body.getAttribute('data-view') !== 'home') return;
    const top = home.scrollTop;
    App.renderGallery(App.parse(App.shown));
    home.scrollTop = top;
  },

  // ---- The path --------------------------------------------------------------

  /**
   * Draws the path at the top; its separators open the navigator at their level.
   * @param {object} route the route shown
   */
  renderCrumbs(route) {
    const onDeck = route.page === 'deck';
    const items = App.crumbsOf(onDeck ? App.deckRoute(route.deck) : route);
    if (onDeck) items.push(['Slides', App.shown || App.hashOf(route)]);
    const sep = (item) => {
      const [label, address] = item;
      if (APP_NAV_PAGES.includes(App.parse(address).page) && !address.startsWith('#/docs')) {
        const title = escapeHtml('The places in ' + label);
        return '<button type="button" class="app-crumb-sep" data-nav="' + escapeHtml(address) + '" title="' + title +
          '" aria-label="' + title + '">\u203a</button>';
      }
      return '<span class="app-crumb-sep" aria-hidden="true">\u203a</span>';
    };
    const parts = items.map((item, i) => {
      const link = '<a class="app-crumb" href="' + escapeHtml(item[1]) + '"' +
        (i === items.length - 1 ? ' aria-current="page"' : '') + '>' + escapeHtml(item[0]) + '</a>';
      return (i > 0 ? sep(items[i - 1]) : '') + link;
    });
    const last = items[items.length - 1];
    if (last && !onDeck && route.page !== 'docs' && APP_NAV_PAGES.includes(App.parse(last[1]).page)) {
      parts.push(sep(last));
    }
    const nav = document.querySelector('.app-crumbs');
    if (nav) nav.innerHTML = parts.join('');
    App.path = items;
  },

  // ---- Tabs and the places other modules open ---------------------------------

  /**
   * The header's tabs: each goes to where the teacher was in it.
   * @param {string} tab "present", "handouts" or "assess"
   */
  switchTab(tab) {
    const slidesShown = App.tab === 'present' && document.body.getAttribute('data-view') === 'deck';
    if (tab === 'handouts') App.go(App.subject ? Addresses.docsAddress(App.subject.id) : '#/');
    else if (tab === 'assess') App.go(Addresses.assessAddress());
    else if (App.presenter && App.presenter.deck && !slidesShown) App.go(Addresses.deckAddress(App.presenter.deck.id));
    else {
      // From the slides themselves the Library tab leaves them for the library, out of full screen first.
      if (App.presenter && slidesShown) App.presenter.exitPresenting();
      App.go('#/');
    }
  },

  /** The current subject's term, or the library. */
  showHome() {
    if (App.subject) App.go(App.hashOf({ page: 'subject', subject: App.subject.id, term: App.term }));
    else App.go('#/');
  },

  /**
   * A deck's session page; the current subject's term without a deck.
   * @param {object|string} [deck]
   */
  showSession(deck) {
    const route = App.deckRoute(deck);
    if (route.page === 'session') App.go(App.hashOf(route));
    else App.showHome();
  },

  /**
   * Opens a deck's slides.
   * @param {string} id
   * @returns {boolean} whether the presenter now shows that deck; false for an unknown deck
   */
  openDeck(id) {
    if (!App.deckOf(id)) return false;
    App.go(Addresses.deckAddress(id));
    return !!(App.presenter && App.presenter.deck && App.presenter.deck.id === id);
  },

  /**
   * All documents at a deck's session plan, or at the subject's documents.
   * @param {object} deck
   */
  openHandouts(deck) {
    const subject = App.subject || (deck ? App.subjectOf(deck.subject) : null);
    if (!subject) return;
    let plan = null;
    if (deck) {
      const week = weekLabel(subject, deck.term, deck.week);
      plan = App.docsOf(subject).find((doc) => doc.kind === 'plan' && doc.week === week &&
        Number(doc.session) === Number(deck.session)) || null;
    }
    App.go(App.hashOf({ page: 'docs', subject: subject.id, doc: plan ? plan.id : null }));
  },

  /**
   * Prints one of the current subject's documents from a slide's print button.
   * @param {string} id a document id
   */
  printDoc(id) {
    const doc = App.docsOf(App.subject).find((d) => d.id === id);
    if (doc) App.printDocs([doc]);
  },

  // ---- Input -------------------------------------------------------------------

  /**
   * The page's keys; documents shown in frames pass theirs here too.
   * @param {KeyboardEvent} event
   */
  onKey(event) {
    // Keys from a document in a frame reach the page only here: the browser's own keys are kept from them too.
    Keys.guard(event);
    if (document.querySelector('.school-dialog')) return;
    const key = event.key || '';
    const command = event.ctrlKey || event.metaKey;
    if (command && !event.altKey && !event.shiftKey && key.toLowerCase() === 'k') {
      event.preventDefault();
      const navigator = App.navigator();
      if (navigator && navigator.isOpen()) Overlay.close();
      else if (navigator) navigator.open();
      return;
    }
    if (App.overlayOpen()) return;
    if (event.altKey && !command) {
      const moves = {
        arrowleft: App.back, arrowright: App.forward, arrowup: App.up, home: () => App.go('#/'),
        a: () => App.go(Addresses.assessAddress()), d: () => App.switchTab('handouts'),
      };
      const move = moves[key.toLowerCase()];
      if (move) {
        event.preventDefault();
        move();
      }
      return;
    }
    if (key === '?' && !command && !event.altKey && !App.typing(event.target)) {
      event.preventDefault();
      Keys.open();
      return;
    }
    if (App.tab === 'handouts') {
      if (App.library) App.library.onKey(event);
    } else if (App.tab === 'present' && document.body.getAttribute('data-view') === 'deck') {
      if (App.presenter) App.presenter.onKey(event);
    }
  },

  /**
   * Ctrl + mouse wheel on a gallery page with a View button: one cover size per turn.
   * @param {WheelEvent} event
   */
  onWheel(event) {
    if (!event.ctrlKey) return;
    const home = document.getElementById('home');
    const view = home && home.querySelector('[data-view-open]');
    if (!view) return;
    event.preventDefault();
    const now = Date.now();
    if (now - App.wheelAt < APP_WHEEL_MS || !event.deltaY) return;
    App.wheelAt = now;
    if (PageView.step(view.getAttribute('data-view-open'), event.deltaY < 0)) App.refresh();
  },

  /**
   * A click in the gallery section, dispatched by the data attribute it carries.
   * @param {MouseEvent} event
   */
  onGallery(event) {
    const home = event.currentTarget || document.getElementById('home');
    if (event.target.closest && event.target.closest('.app-more')) {
      // The hint goes where it points: most of a window further down.
      const reduced = document.documentElement.getAttribute('data-effects') === 'reduced' ||
        (typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
      home.scrollBy({ top: Math.round(home.clientHeight * 0.8), behavior: reduced ? 'auto' : 'smooth' });
      return;
    }
    const target = event.target.closest && event.target.closest(
      '[data-view-open], [data-pane-step], [data-pin], [data-taught], [data-go], [data-assess-add], [data-printset-go]');
    if (!target || !home.contains(target)) return;
    if (target.hasAttribute('data-view-open')) {
      PageView.open(target);
    } else if (target.hasAttribute('data-pane-step')) {
      Pane.step(Number(target.getAttribute('data-pane-step')), home);
    } else if (target.hasAttribute('data-pin') || target.hasAttribute('data-taught')) {
      event.preventDefault();
      App.toggleMark(target, home);
    } else if (target.hasAttribute('data-go')) {
      event.preventDefault();
      App.go(target.getAttribute('data-go'));
    } else if (target.hasAttribute('data-assess-add')) {
      const units = target.getAttribute('data-assess-add').split(',').filter((unit) => unit);
      Assessments.add(target.getAttribute('data-subject'), units, target);
    } else {
      const set = target.closest('[data-printset]') || home.querySelector('[data-printset]');
      const ids = set ? [...set.querySelectorAll('input[type="checkbox"]:checked')].map((box) => box.value) : [];
      const docs = App.docsOf(App.subject).filter((doc) => ids.includes(doc.id));
      if (docs.length) App.printDocs(docs);
    }
  },

  /**
   * A pin or a Mark as taught button. A pin away from the library changes in
   * place; on the library (whose Pinned row changes) and for taught marks the
   * page is drawn again and the focus goes back to the same button.
   */
  toggleMark(button, home) {
    const pin = button.getAttribute('data-pin');
    if (pin !== null && document.body.getAttribute('data-page') !== 'library') {
      const pinned = Mine.togglePin(pin);
      for (const other of home.querySelectorAll('[data-pin]')) {
        if (other.getAttribute('data-pin') !== pin) continue;
        other.setAttribute('aria-pressed', String(!!pinned));
        other.title = pinned ? 'Unpin from the library' : 'Pin to the library';
        const label = other.getAttribute('aria-label') || '';
        other.setAttribute('aria-label', (pinned ? 'Unpin' : 'Pin') + label.replace(/^\S*/, ''));
        other.classList.remove('pg-pop');
        void other.offsetWidth; // a new layout pass, so the pop plays again
        other.classList.add('pg-pop');
      }
      return;
    }
    const attr = pin !== null ? 'data-pin' : 'data-taught';
    const value = button.getAttribute(attr);
    if (pin !== null) Mine.togglePin(value);
    else Mine.toggleTaught(value);
    const refocus = () => {
      const again = [...home.querySelectorAll('[' + attr + ']')].find((el) => el.getAttribute(attr) === value);
      if (again) again.focus({ preventScroll: true });
    };
    if (typeof document.startViewTransition === 'function' && !App.reducedMotion()) {
      const transition = document.startViewTransition(() => App.refresh());
      transition.updateCallbackDone.then(refocus, refocus);
    } else {
      App.refresh();
      refocus();
    }
  },

  // ---- Start and memory ------------------------------------------------------

  /** Writes the remembered place. */
  save() {
    store.set(APP_KEY, { subject: App.subject ? App.subject.id : '', term: App.term, tab: App.tab });
  },

  /** Starts the shell once the page's content is loaded, after every script. */
  init() {
    const kept = store.get(APP_KEY, null);
    const remembered = kept && typeof kept === 'object' ? kept : {};
    const ids = Object.keys(SUBJECTS);
    App.subject = App.subjectOf(remembered.subject) || (ids.length ? SUBJECTS[ids[0]] : null);
    App.term = Number.isInteger(remembered.term) && remembered.term > 0 ? remembered.term : APP_FIRST_TERM;
    App.tab = APP_TABS.includes(remembered.tab) ? remembered.tab : 'present';

    const presentation = document.getElementById('presentation');
    const handouts = document.getElementById('handouts');
    if (presentation) App.presenter = new Presenter(presentation, { shell: App });
    if (handouts) App.library = new Library(handouts);

    App.connect();
    App.offerUpdate();

    const state = window.history.state;
    const step = state && typeof state === 'object' && Number.isInteger(state.sd) ? state.sd : 0;
    let url = window.location.href;
    if (window.location.hash === '' || window.location.hash === '#') {
      const start = App.tab === 'handouts' && App.subject ? Addresses.docsAddress(App.subject.id) : '#/';
      url = url.replace(/#.*$/, '') + start;
    }
    App.stamp(step, url);

    if (!App.subject) {
      const docsTab = document.querySelector('.app-tab[data-tab="handouts"]');
      if (docsTab) {
        docsTab.disabled = true;
        docsTab.title = APP_NO_DOCS_TITLE;
      }
    }
    App.route();
  },

  /** An update put off with Later stays offered in the header until Lumevo closes. */
  offerUpdate() {
    let version;
    try { version = window.sessionStorage.getItem('lumevo.update'); } catch (err) { version = null; }
    const settings = document.querySelector('.app-settings');
    if (!version || !settings || typeof icon !== 'function' || document.querySelector('.app-update')) return;
    const link = document.createElement('a');
    link.className = 'app-gear app-lessons app-update';
    link.setAttribute('data-guide', 'update-now');
    link.href = 'launch.html#update';
    link.title = 'Lumevo ' + version + ' is ready: update now';
    link.innerHTML = icon('rotate') + '<span>Update</span>';
    settings.parentNode.insertBefore(link, settings);
  },

  /** Binds the shell's handlers, once. */
  connect() {
    const home = document.getElementById('home');
    for (const button of document.querySelectorAll('.app-tab[data-tab]')) {
      button.addEventListener('click', () => App.switchTab(button.getAttribute('data-tab')));
    }
    if (home) {
      // The page grows as its covers load and shrinks as the window does: the hint follows.
      home.addEventListener('scroll', () => App.markMore(), { passive: true });
      window.addEventListener('resize', () => App.markMore());
      if (typeof ResizeObserver === 'function') {
        App.moreWatch = new ResizeObserver(() => App.markMore());
        App.moreWatch.observe(home);
      }
      home.addEventListener('click', (event) => App.onGallery(event));
      home.addEventListener('wheel', (event) => App.onWheel(event), { passive: false });
      const follow = (event) => { Pane.point(event, home); };
      home.addEventListener('pointerover', follow);
      home.addEventListener('focusin', follow);
    }
    const goto = document.querySelector('.app-goto');
    if (goto) goto.addEventListener('click', () => { if (App.navigator()) App.navigator().open(); });
    const crumbs = document.querySelector('.app-crumbs');
    if (crumbs) {
      crumbs.addEventListener('click', (event) => {
        const sep = event.target.closest('[data-nav]');
        if (sep && App.navigator()) App.navigator().open(App.parse(sep.getAttribute('data-nav')));
      });
    }
    const back = document.querySelector('.app-back');
    if (back) back.addEventListener('click', () => App.back());
    document.addEventListener('keydown', (event) => App.onKey(event));
    document.addEventListener('lumevo:settings', () => { if (App.tab === 'present') App.refresh(); });
    window.addEventListener('hashchange', () => App.route());
    window.addEventListener('popstate', () => App.route());
    // The window's own Back and Forward would leave the application; Chromium
    // acts on the release, so both press and release are cancelled.
    const sideButton = (event) => event.button === APP_MOUSE_BACK || event.button === APP_MOUSE_FORWARD;
    document.addEventListener('mousedown', (event) => { if (sideButton(event)) event.preventDefault(); });
    document.addEventListener('mouseup', (event) => {
      if (!sideButton(event)) return;
      event.preventDefault();
      if (event.button === APP_MOUSE_BACK) App.back();
      else App.forward();
    });
    SettingsMenu.mount();
  },

  // ---- Internals: what the shell's own members share -------------------------

  /** A registered subject, or null. */
  subjectOf(id) {
    return typeof id === 'string' ? Lookup.subjectById(id) : null;
  },

  /** A registered deck, or null. */
  deckOf(id) {
    return Lookup.deckById(id);
  },

  /** A subject's documents; a lesson whose list fails has none. */
  docsOf(subject) {
    return Lookup.docsOf(subject);
  },

  /** Stamps the current history entry with its step, keeping its other state; optionally a new address. */
  stamp(step, url = window.location.href) {
    const state = window.history.state;
    window.history.replaceState(Object.assign({}, state && typeof state === 'object' ? state : {}, { sd: step }), '', url);
  },

  /**
   * The Go to navigator. Imported by name: the browser has an interface called
   * Navigator too, which a missing import would silently stand for.
   */
  navigator() {
    return Navigator;
  },

  /** Whether a panel of the overlay is open. */
  overlayOpen() {
    return !!Overlay.isOpen;
  },

  /** Whether the key was pressed where it types: a box, a list box or editable text. */
  typing(target) {
    if (!target || typeof target.closest !== 'function') return false;
    return !!target.closest('input, textarea, select, [role="listbox"]') || !!target.isContentEditable;
  },

  /** Whether movement is to be left out: the system's wish or the Reduce effects setting. */
  reducedMotion() {
    if (document.documentElement.getAttribute('data-effects') === 'reduced') return true;
    return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  },

  /** Records a place as recently used, once the teacher's places are kept. */
  used(hash) {
    Mine.used(hash);
  },

  /** Sends documents of the current subject to the print panel with All documents' paper and preference. */
  printDocs(docs) {
    if (!App.subject) return;
    const library = App.library;
    const ctx = Object.assign(lessonContext(App.subject), {
      assignment: !(library && library.prefs && library.prefs.assignment === false),
    });
    printHandouts(docs, library ? library.paper : 'a4', ctx);
  },

  /** The path of a route, as the library pages name its places. */
  crumbsOf(route) {
    return Pages.crumbs(route).slice();
  },
};
