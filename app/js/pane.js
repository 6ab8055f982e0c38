// The pane beside a gallery: Details of the card pointed at, or a Preview of a
// session's slides. It follows the pointer and the keyboard focus a moment
// late, so that sweeping across a gallery does not redraw it at every card, and
// stays on the last card when the pointer leaves. The pane's element is kept
// and only its inside is drawn again, so its polite announcement is heard.
import * as Addresses from './addresses.js';
import { App } from './app.js';
import * as Lookup from './lookup.js';
import { Mine } from './mine.js';
import { PAGE_DOC_ART, PAGE_DOC_ART_OTHER, Pages, pageArt } from './pages.js';
import { Presenter } from './presenter.js';

/** The wait before the pane follows the card pointed at. */
export const PANE_FOLLOW_MS = 110;
/** Slides are drawn at this width and scaled to the pane's. */
export const PANE_SLIDE_WIDTH = 1280;
/** The plan's steps take the first of these colours in turn (pn-c0 …). */
export const PANE_STEP_COLOURS = 6;
/** The intentions of a session's plan, in the order a lesson plan names them. */
export const PANE_INTENTIONS = [['cognitive', 'Cognitive'], ['psychomotor', 'Psychomotor'], ['affective', 'Affective']];

/** The Details or Preview pane of the gallery pages. */
export const Pane = {
  /** @type {string} the address of the card shown */
  key: '',
  /** @type {number} the slide shown in Preview, from 0 */
  slide: 0,
  /** @type {string} the card waiting to be shown, while the follower waits */
  waiting: '',
  timer: null,

  /**
   * The pane's markup for a page.
   * @param {string} kind "details" or "preview"
   * @param {string[]} keys the addresses of the page's cards, in order
   * @returns {string} markup; empty without keys
   */
  html(kind, keys) {
    const list = Array.isArray(keys) ? keys.filter((key) => typeof key === 'string' && key) : [];
    if (!list.length) return '';
    if (!list.includes(Pane.key)) {
      Pane.key = list[0];
      Pane.slide = 0;
    }
    const shown = kind === 'preview' ? 'preview' : 'details';
    return '<aside class="pg-pane" data-guide="panes" data-pane="' + shown + '" aria-label="' + (shown === 'preview' ? 'Preview' : 'Details') +
      '" aria-live="polite">' + Pane.body(shown) + '</aside>';
  },

  /**
   * Finishes a drawn gallery section: the shown card outlined, a preview's builds shown and scaled.
   * @param {Element} root the gallery section
   */
  settle(root) {
    if (!root || typeof root.querySelectorAll !== 'function') return;
    const pane = root.querySelector('.pg-pane');
    for (const card of root.querySelectorAll('[data-key]')) {
      card.classList.toggle('pn-shown', !!pane && card.getAttribute('data-key') === Pane.key);
    }
    if (!pane) return;
    for (const build of pane.querySelectorAll('.pn-frame [data-step]')) build.classList.add('on');
    const stage = pane.querySelector('.pn-stage');
    const frame = pane.querySelector('.pn-frame');
    if (stage && frame) {
      const scale = stage.clientWidth / PANE_SLIDE_WIDTH;
      if (scale > 0) frame.style.setProperty('--scale', scale.toFixed(4));
    }
  },

  /**
   * Follows the pointer or the focus: the card under it shows a moment later.
   * @param {Event} event pointer-over or focus-in in the gallery section
   * @param {Element} home the gallery section
   */
  point(event, home) {
    const pane = home && home.querySelector('.pg-pane');
    const target = event && event.target;
    if (!pane || !target || typeof target.closest !== 'function') return;
    const card = target.closest('[data-key]');
    if (!card || !home.contains(card) || pane.contains(card)) return;
    const key = card.getAttribute('data-key');
    if (key === Pane.waiting) return;
    Pane.wait(null);
    // Back on the card already shown: whatever was waiting is no longer wanted.
    if (key === Pane.key) return;
    Pane.waiting = key;
    Pane.timer = setTimeout(() => {
      Pane.wait(null);
      Pane.show(key, home);
    }, PANE_FOLLOW_MS);
  },

  /**
   * Moves the preview by slides and keeps the focus on the step button pressed.
   * @param {number} by such as -1 or 1
   * @param {Element} home the gallery section
   */
  step(by, home) {
    const move = Number(by);
    if (!Number.isFinite(move) || !move) return;
    Pane.slide = Math.max(0, Pane.slide + Math.trunc(move));
    Pane.redraw(home);
    const pane = home && home.querySelector('.pg-pane');
    const again = pane && [...pane.querySelectorAll('[data-pane-step]')]
      .find((button) => Number(button.getAttribute('data-pane-step')) === move);
    if (again && !again.disabled) again.focus({ preventScroll: true });
  },

  // ---- Drawing ------------------------------------------------------------------

  /** Shows another card, from its first slide. */
  show(key, home) {
    Pane.key = key;
    Pane.slide = 0;
    Pane.redraw(home);
  },

  /** Draws the pane's inside again, keeping its element (and its live region). */
  redraw(home) {
    const pane = home && home.querySelector('.pg-pane');
    if (!pane) return;
    pane.innerHTML = Pane.body(pane.getAttribute('data-pane'));
    Pane.settle(home);
  },

  /**
   * What the pane shows for the card: its details, or a session's preview.
   * @param {string} kind "details" or "preview"
   * @returns {string} markup; empty when the place is not found
   */
  body(kind) {
    if (!Pane.key) return '';
    const route = App.parse(Pane.key);
    const record = Lookup.subjectById(route.subject);
    if (!record) return '';
    if (route.page === 'docs') {
      const doc = route.doc ? Lookup.docsOf(record).find((d) => d.id === route.doc) : null;
      return doc ? Pane.docDetails(record, doc) : '';
    }
    const found = Lookup.weekOf(record.id, route.term, route.week);
    if (!found) return '';
    if (route.page === 'week') return Pane.weekDetails(found);
    if (route.page !== 'session') return '';
    const session = Lookup.sessionsOf(found.week).find((s) => s.n === route.session);
    if (!session) return '';
    return kind === 'preview' ? Pane.preview(session) : Pane.sessionDetails(found, session);
  },

  /** A session's details: its plan, its minutes and its documents. */
  sessionDetails({ record, period, week }, s) {
    const hash = Addresses.subjectAddress(record.id, period.term, week.week, s.n);
    const plan = s.plan && typeof s.plan === 'object' ? s.plan : {};
    const deck = Lookup.deckById(s.deck);
    let html = Pane.head('Session ' + s.n + (plan.difficulty ? ' \u00b7 ' + plan.difficulty : ''), s.title);
    if (s.focus) html += '<p class="pn-line">' + escapeHtml(s.focus) + '</p>';
    let actions = '';
    if (deck) {
      const k = Pages.position(deck) + 1;
      actions += '<a class="pg-btn pg-btn-primary pg-btn-small" data-guide="start" href="' + escapeHtml(Addresses.deckAddress(deck.id)) +
        '">' + (k > 1 ? icon('rotate') + escapeHtml('Slide ' + k) : icon('play') + 'Start teaching') + '</a>';
    }
    actions += '<a class="pg-btn pg-btn-small" href="' + escapeHtml(hash) + '">Session page</a>';
    html += '<div class="pn-actions">' + actions + '</div>';
    const taught = Mine.taughtOn(hash);
    if (taught) html += '<p class="pn-taught">' + icon('circle-check') + escapeHtml('Taught on ' + Mine.date(taught)) + '</p>';

    const intentions = plan.intentions && typeof plan.intentions === 'object' ? plan.intentions : {};
    const wills = PANE_INTENTIONS.filter(([field]) => typeof intentions[field] === 'string' && intentions[field].trim());
    if (wills.length) {
      html += '<h3 class="pn-h3">Learners will</h3><dl class="pn-will">' + wills.map(([field, label]) =>
        '<dt>' + label + '</dt><dd>' + escapeHtml(intentions[field]) + '</dd>').join('') + '</dl>';
    } else if (s.planned && typeof s.planned.teach === 'string' && s.planned.teach) {
      html += '<h3 class="pn-h3">What it teaches</h3><p class="pn-line">' + escapeHtml(s.planned.teach) + '</p>';
    }

    const flow = (Array.isArray(plan.flow) ? plan.flow : []).filter((step) => Array.isArray(step) &&
      Number.isFinite(Number(step[0])) && Number.isFinite(Number(step[1])));
    const total = flow.length ? Number(flow[flow.length - 1][1]) : 0;
    if (total > 0) {
      const bar = flow.map((step, i) => {
        const minutes = Math.max(0, Number(step[1]) - Number(step[0]));
        return '<span class="pn-c' + (i % PANE_STEP_COLOURS) + '" style="width:' + (minutes / total * 100).toFixed(2) +
          '%" title="' + escapeHtml(String(step[2] || '')) + '"></span>';
      }).join('');
      const steps = flow.map((step, i) => '<li><span class="pn-dot pn-c' + (i % PANE_STEP_COLOURS) + '"></span>' +
        '<span class="pn-time">' + escapeHtml(Number(step[0]) + '\u2013' + Number(step[1])) + '</span> <b>' +
        escapeHtml(String(step[2] || '')) + '</b> ' + escapeHtml(String(step[3] || '').split(':')[0]) + '</li>').join('');
      html += '<h3 class="pn-h3">' + escapeHtml('The ' + total + ' minutes') + '</h3><div class="pn-bar" aria-hidden="true">' +
        bar + '</div><ol class="pn-steps">' + steps + '</ol>';
    }

    const docs = Pages.sessionDocsOf(record, period.term, week.week, s.n);
    if (docs.length) html += '<h3 class="pn-h3">' + escapeHtml('Its documents (' + docs.length + ')') + '</h3>' +
      Pane.docLinks(record, docs);
    return html;
  },

  /** A week's details: its sessions with their slides and taught marks, and its documents. */
  weekDetails({ record, period, week }) {
    const hash = Addresses.subjectAddress(record.id, period.term, week.week);
    let html = Pane.head('Week ' + week.week + (week.status ? ' \u00b7 ' + week.status : ''), week.title) +
      '<div class="pn-actions"><a class="pg-btn pg-btn-primary pg-btn-small" href="' + escapeHtml(hash) + '">' +
      icon('arrow-right') + 'Open the week</a></div>';
    const sessions = Lookup.sessionsOf(week);
    if (sessions.length) {
      html += '<h3 class="pn-h3">Its sessions</h3><ul class="pn-links">' + sessions.map((s) => {
        const deck = Lookup.deckById(s.deck);
        const count = deck && Array.isArray(deck.slides) ? deck.slides.length : 0;
        const taught = Mine.taughtOn(Addresses.subjectAddress(record.id, period.term, week.week, s.n));
        return '<li><a href="' + escapeHtml(Addresses.subjectAddress(record.id, period.term, week.week, s.n)) + '"><b>' + escapeHtml(s.n) +
          '</b> ' + escapeHtml(s.title) + '</a> <span class="pn-note">' +
          escapeHtml((deck ? Pages.plural(count, 'slide', 'slides') : 'slides to come') +
          (taught ? ' \u00b7 taught ' + Mine.date(taught, true) : '')) + '</span></li>';
      }).join('') + '</ul>';
    }
    const docs = Pages.weekDocs(record, period.term, week.week);
    if (docs.length) html += '<h3 class="pn-h3">The week\u2019s documents</h3>' + Pane.docLinks(record, docs);
    return html;
  },

  /** A document's details: its kind's picture, where it belongs, its page and Open it. */
  docDetails(record, doc) {
    const art = Object.prototype.hasOwnProperty.call(PAGE_DOC_ART, doc.kind) ? PAGE_DOC_ART[doc.kind] : PAGE_DOC_ART_OTHER;
    const where = (doc.week || 'The term') + (doc.session ? ' \u00b7 Session ' + doc.session : '');
    return '<div class="pn-doc-art">' + pageArt(art, 'pn-art') + '</div>' + Pane.head(where, doc.label) +
      '<p class="pn-line">' + (doc.landscape ? 'Landscape pages' : 'Portrait pages') + '</p>' +
      '<div class="pn-actions"><a class="pg-btn pg-btn-primary pg-btn-small" href="' +
      escapeHtml(Addresses.docsAddress(record.id, doc.id)) + '">' + icon('arrow-right') + 'Open it</a></div>';
  },

  /** A session's slides one at a time, every build shown, with steps and Teach from here. */
  preview(s) {
    const deck = Lookup.deckById(s.deck);
    const slides = deck && Array.isArray(deck.slides) ? deck.slides : [];
    if (!slides.length) {
      return Pane.head('Session ' + s.n, s.title) + '<p class="pn-line">The slides of this session are not ready yet.</p>';
    }
    Pane.slide = Math.min(Math.max(0, Pane.slide), slides.length - 1);
    const i = Pane.slide + 1;
    const slide = slides[Pane.slide] || {};
    const first = i === 1;
    const last = i === slides.length;
    return Pane.head('Session ' + s.n + ' \u00b7 slide ' + i + ' of ' + slides.length, String(slide.title || '')) +
      '<div class="pn-stage" inert><div class="pn-frame">' + Pane.slideMarkup(deck, Pane.slide) + '</div></div>' +
      '<div class="pn-steps-bar">' +
      '<button type="button" class="pg-btn pg-btn-small" data-pane-step="-1" title="The slide before" ' +
      'aria-label="The slide before"' + (first ? ' disabled' : '') + '>' + icon('chevron-left') + '</button>' +
      '<a class="pg-btn pg-btn-primary pg-btn-small" data-guide="start" href="' + escapeHtml(Addresses.deckAddress(deck.id, i)) +
      '">' + icon('play') + 'Teach from here</a>' +
      '<button type="button" class="pg-btn pg-btn-small" data-pane-step="1" title="The next slide" ' +
      'aria-label="The next slide"' + (last ? ' disabled' : '') + '>' + icon('chevron-right') + '</button></div>';
  },

  /**
   * One slide of a deck in its frame, drawn by the presenter's own frame maker;
   * a lesson whose markup fails gives an empty slide, never a broken pane.
   */
  slideMarkup(deck, index) {
    try {
      if (Presenter.prototype && typeof Presenter.prototype.slideMarkup === 'function') {
        return Presenter.prototype.slideMarkup.call({ deck }, index);
      }
    } catch (err) {
      // Falls through to the empty slide.
    }
    return '<article class="slide slide-content" aria-roledescription="slide" aria-label="' +
      escapeHtml('Slide ' + (index + 1) + ' of ' + deck.slides.length) + '"></article>';
  },

  head(kicker, title) {
    return '<p class="pg-kicker">' + escapeHtml(kicker) + '</p><h2 class="pn-title">' + escapeHtml(title) + '</h2>';
  },

  docLinks(record, docs) {
    return '<ul class="pn-links">' + docs.map((d) => '<li>' + icon(Pages.docIcon(d.kind)) + '<a href="' +
      escapeHtml(Addresses.docsAddress(record.id, d.id)) + '">' + escapeHtml(d.label) + '</a></li>').join('') + '</ul>';
  },

  /** Stops the follower's wait, or replaces it. */
  wait(timer) {
    if (Pane.timer) clearTimeout(Pane.timer);
    Pane.timer = timer;
    if (!timer) Pane.waiting = '';
  },
};
