// The presenter: a session's slides in the main window's slides section, walked
// build step by build step, with the slide list, the teacher's notes, timers,
// quick checks, full screen and the projector. The slides window makes one in
// audience mode, which only draws what the presenter sends.
import { ProjectorLink } from './projector.js';

/** Browser storage key of the presenter's remembered preferences. */
export const PRESENTER_KEY = 'lumevo.presenter';
/** Every slide is drawn at this size and scaled as a whole, so it looks alike everywhere. */
export const SLIDE_SIZE = { width: 1280, height: 720 };
/** The presenter view's notes size in px: large enough to read from a step away. */
export const NOTES_SIZES = { min: 16, max: 40, step: 2, first: 24 };
/** A part without a colour of its own, or with one that is not plainly a colour, is gold. */
export const PRESENTER_PART_COLOR = '#c9a86a';
/** The labels a line of notes may begin with: the teacher's script. */
export const NOTE_KINDS = [
  { label: 'Say', icon: 'comments', cls: 'nt-say' },
  { label: 'Ask', icon: 'circle-question', cls: 'nt-ask' },
  { label: 'Answer', icon: 'circle-check', cls: 'nt-answer' },
  { label: 'Do', icon: 'hand-pointer', cls: 'nt-do' },
  { label: 'Watch for', icon: 'triangle-exclamation', cls: 'nt-watch' },
  { label: 'TESDA', icon: 'book-open', cls: 'nt-std' },
];
/** A number and its unit must not split across two lines of a slide. */
export const PRESENTER_UNIT_SPACE = /(\d) (minutes|min|p\.m\.|a\.m\.|pax|persons)(?=$|[\s.,;:)\u00b7])/g;
/** Timers count down visibly without redrawing more than needed. */
export const PRESENTER_TIMER_MS = 250;
/** The projector clock shows whole seconds. */
export const PRESENTER_CLOCK_MS = 1000;
/** Floating controls in full screen fade this long after the pointer stops. */
export const PRESENTER_CONTROLS_MS = 2500;
/** A swipe must travel this far sideways and stay this close vertically, so a tap or a scroll is no swipe. */
export const PRESENTER_SWIPE = { side: 60, across: 80 };
/** Windows narrower than this fold the slide list until the teacher chooses. */
export const PRESENTER_OUTLINE_WIDE = 1400;
/** The controls' height before they are laid out, and the room the notes under the slide take. */
export const PRESENTER_LAYOUT = { controls: 50, notesUnder: 150, gap: 24, notesMin: 270, notesMax: 380 };

/** The presenter of the main page, or the slide drawer of the slides window. */
export class Presenter {
  /**
   * @param {HTMLElement} root the section the presenter draws into
   * @param {{audience?: boolean}} [options] audience: draw only what the presenter sends
   */
  /**
   * @param {HTMLElement} root
   * @param {object} [options]
   * @param {boolean} [options.audience] the slides window's copy, which only shows
   * @param {object} [options.shell] the main page's shell (App), which the
   *   presenter's printing, documents and home buttons call; the slides window has none
   */
  constructor(root, { audience = false, shell = null } = {}) {
    this.root = root;
    this.audience = audience;
    this.shell = shell;
    this.deck = null;
    this.index = 0;
    this.step = 0;
    this.steps = 0;
    this.slide = null;
    this.presenting = false;
    this.projecting = false;
    this.wentFullscreen = false;
    this.timers = new Map();
    this.projectedAt = 0;
    this.pendingSync = false;
    this.link = null;
    this.clock = null;
    this.watcher = null;
    this.controlsTimer = null;
    this.swipe = null;
    this.prefs = audience ? Presenter.readPrefs(null) : Presenter.readPrefs(store.get(PRESENTER_KEY, null));
    if (audience) return;
    this.link = new ProjectorLink('presenter', (message) => this.fromProjector(message));
    root.addEventListener('click', (event) => this.onClick(event));
    root.addEventListener('toggle', (event) => this.onToggle(event), true);
    root.addEventListener('pointerdown', (event) => this.onPointerDown(event));
    root.addEventListener('pointerup', (event) => this.onPointerUp(event));
    root.addEventListener('pointercancel', () => { this.swipe = null; });
    root.addEventListener('pointermove', () => this.showControls());
    document.addEventListener('fullscreenchange', () => this.onFullscreenChange());
    window.setInterval(() => this.tickTimers(), PRESENTER_TIMER_MS);
  }

  /**
   * The remembered preferences, cleaned: unknown decks and odd values fall back.
   * @param {*} raw what storage held
   * @returns {object}
   */
  static readPrefs(raw) {
    const r = raw && typeof raw === 'object' ? raw : {};
    const positions = {};
    if (r.positions && typeof r.positions === 'object') {
      for (const [id, value] of Object.entries(r.positions)) {
        const deck = Presenter.deckOf(id);
        if (!deck || !Number.isInteger(value)) continue;
        positions[id] = Math.max(0, Math.min(value, deck.slides.length - 1));
      }
    }
    const size = Number.isFinite(r.notesSize) ? r.notesSize : NOTES_SIZES.first;
    return {
      deck: Presenter.deckOf(r.deck) ? r.deck : null,
      positions,
      notes: r.notes !== false,
      motion: r.motion !== false,
      notesMore: r.notesMore === true,
      outline: r.outline === true || r.outline === false ? r.outline : null,
      notesSize: Math.max(NOTES_SIZES.min, Math.min(NOTES_SIZES.max, size)),
    };
  }

  /**
   * A registered deck, or null.
   * @param {*} id a deck id
   */
  static deckOf(id) {
    if (typeof id !== 'string') return null;
    return Object.prototype.hasOwnProperty.call(DECKS, id) ? DECKS[id] : null;
  }

  /** Keeps the preferences; the slides window keeps nothing. */
  savePrefs() {
    if (!this.audience) store.set(PRESENTER_KEY, this.prefs);
  }

  // ---- Opening and ending --------------------------------------------------

  /**
   * Opens a deck and shows one of its slides.
   * @param {string} deckId a registered deck's id
   * @param {number} [slide] the slide, from 0, kept within the deck
   * @returns {boolean} false for an unregistered deck
   */
  open(deckId, slide = 0) {
    const deck = Presenter.deckOf(deckId);
    if (!deck) return false;
    this.deck = deck;
    this.slide = null;
    this.renderShell();
    this.watchStage();
    if (!this.audience) {
      this.prefs.deck = deck.id;
      this.applyPrefs();
    }
    this.go(slide, 0);
    return true;
  }

  /** Opens the remembered deck at its remembered slide; false when none. */
  resume() {
    const id = this.prefs.deck;
    if (!Presenter.deckOf(id)) return false;
    return this.open(id, this.prefs.positions[id] || 0);
  }

  /** Closes the deck; a projector stays open on its waiting screen. */
  end() {
    this.exitPresenting();
    if (this.projecting) this.link.send({ type: 'blank' });
    if (this.watcher) this.watcher.disconnect();
    this.watcher = null;
    this.deck = null;
    this.slide = null;
    this.root.innerHTML = '';
    this.prefs.deck = null;
    this.savePrefs();
  }

  // ---- The screen ----------------------------------------------------------

  /** Draws the presenter's screen for the open deck. */
  renderShell() {
    const deck = this.deck;
    if (this.audience) {
      this.root.innerHTML = '<div class="pr"><div class="pr-main"><div class="pr-stage"><div class="pr-frame"></div></div></div></div>';
      return;
    }
    // The slide area takes the focus back from a button clicked with the mouse (focusSlides).
    const stage = '<div class="pr-stage" tabindex="-1"><div class="pr-frame"></div></div>';
    const button = (pr, iconName, label, title, extra = '', attrs = '') =>
      '<button type="button" class="pr-btn' + extra + '" data-pr="' + pr + '"' + attrs + ' title="' + escapeHtml(title) + '">' +
      icon(iconName) + '<span class="pr-btn-label">' + escapeHtml(label) + '</span></button>';
    const sessionTitle = "This session's page: its parts and its print set";
    const groups = (deck.sections || []).map((section) => {
      const items = [];
      deck.slides.forEach((s, i) => {
        if (s.section !== section.id) return;
        items.push('<li><button type="button" class="pr-item" data-goto="' + i + '">' +
          '<span class="pr-item-n">' + (i + 1) + '</span><span class="pr-item-t">' + escapeHtml(s.title) + '</span></button></li>');
      });
      if (!items.length) return '';
      return '<li class="pr-part"><h3 class="pr-part-title"><span class="pr-part-dot" style="background:' +
        Slides.color(section.color, PRESENTER_PART_COLOR) + '"></span>' + escapeHtml(section.title) + '</h3><ol class="pr-items">' +
        items.join('') + '</ol></li>';
    }).join('');
    this.root.innerHTML =
      '<div class="pr">' +
      '<nav class="pr-rail" aria-label="The slide list, folded">' +
        '<button type="button" class="pr-rail-btn" data-pr="outline" data-guide="outline" title="Show the slide list (L)" aria-label="Slides: show the slide list" aria-expanded="false">' +
          icon('list-ol') + '<span>Slides</span></button>' +
        '<button type="button" class="pr-rail-btn" data-pr="home" title="' + escapeHtml(sessionTitle) + '" aria-label="Session page">' +
          icon('clipboard-list') + '<span>Session</span></button>' +
      '</nav>' +
      '<aside class="pr-outline" aria-label="Slides">' +
        '<div class="pr-outline-head">' +
          '<button type="button" class="pr-fold" data-pr="outline" data-guide="outline" title="Fold the slide list (L)" aria-label="Fold the slide list" aria-expanded="true">' +
            icon('table-columns') + '</button>' +
          '<span class="pr-badge">' + escapeHtml(deck.label) + '</span>' +
        '</div>' +
        '<h2 class="pr-deck-title">' + escapeHtml(deck.title) + '</h2>' +
        '<div class="pr-outline-actions">' +
          button('home', 'clipboard-list', 'Session page', sessionTitle) +
          button('present', 'expand', 'Present', 'Present full screen (F)', ' pr-primary', ' data-guide="present"') +
        '</div>' +
        '<ol class="pr-parts">' + groups + '</ol>' +
      '</aside>' +
      '<div class="pr-main">' +
        '<h2 class="pr-onair"><span class="pr-onair-dot" aria-hidden="true"></span>On the projector</h2>' +
        stage +
        '<section class="pr-next" aria-label="Next on the projector">' +
          '<div class="pr-next-head"><h3>Next</h3>' +
            '<span class="pr-clock" title="Time since the slides went to the projector">0:00</span></div>' +
          '<div class="pr-next-stage" inert><div class="pr-frame pr-next-frame"></div></div>' +
          '<p class="pr-next-title"></p>' +
        '</section>' +
        '<section class="pr-notes" aria-label="Teacher\'s notes">' +
          '<div class="pr-notes-head"><h2>' + icon('note-sticky') + "Teacher's notes</h2>" +
            '<span class="pr-notes-sizes">' +
              '<button type="button" class="pr-size" data-pr="notes-smaller" title="Smaller notes" aria-label="Smaller notes">A\u2212</button>' +
              '<button type="button" class="pr-size" data-pr="notes-larger" title="Larger notes" aria-label="Larger notes">A+</button>' +
            '</span></div>' +
          '<div class="pr-notes-text"></div>' +
        '</section>' +
        '<div class="pr-controls">' +
          '<div class="pr-progress" aria-hidden="true"><span class="pr-progress-bar"></span></div>' +
          '<div class="pr-controls-row">' +
            '<button type="button" class="pr-btn pr-move" data-pr="prev" title="Back (Left arrow)" aria-label="Back">' + icon('chevron-left') + '</button>' +
            '<button type="button" class="pr-btn pr-move pr-primary" data-pr="next" data-guide="next-slide" title="Next (Right arrow)" aria-label="Next">' + icon('chevron-right') + '</button>' +
            '<span class="pr-pos"><span class="pr-pos-text"></span><span class="pr-dots"></span></span>' +
            '<span class="pr-tools">' +
              button('notes', 'note-sticky', 'Notes', "Show or hide the teacher's notes (N)", '', ' data-guide="notes"') +
              button('motion', 'circle-pause', 'Pause animations', 'Pause or play the animations', '',
                ' data-guide="animations"') +
              button('handouts', 'print', 'Documents', "This lesson's documents: the plans, sheets and assessments",
                '', ' data-guide="handouts"') +
              button('projector', 'person-chalkboard', 'Projector', 'Show the slides on the projector; this screen keeps the notes (P)',
                '', ' data-guide="projector"') +
              button('present', 'expand', 'Present', 'Present (F): on the projector if one is connected, otherwise full screen here',
                '', ' data-guide="present"') +
            '</span>' +
          '</div>' +
        '</div>' +
        '<div class="pr-live" role="status" aria-live="polite"></div>' +
      '</div>' +
      '</div>';
  }

  /** Fits the slide whenever the stage (or the area around it) changes size. */
  watchStage() {
    if (this.watcher) this.watcher.disconnect();
    this.watcher = null;
    if (typeof window.ResizeObserver !== 'function') return;
    this.watcher = new window.ResizeObserver(() => this.fit());
    const stage = this.root.querySelector('.pr-stage');
    if (stage) this.watcher.observe(stage);
    const main = this.root.querySelector('.pr-main');
    if (main && !this.audience) this.watcher.observe(main);
  }

  /**
   * The slide frame of one slide of `this.deck`; it reads nothing else, so other
   * modules may call it on any deck.
   * @param {number} index the slide, from 0
   * @returns {string} markup of the slide's article
   */
  slideMarkup(index) {
    const deck = this.deck;
    const slide = deck.slides[index];
    const section = (deck.sections || []).find((s) => s.id === slide.section);
    const layout = slide.layout || 'content';
    const classes = ['slide', 'slide-' + layout];
    // The teacher's round buttons keep the slide's foot free in both windows, so the
    // projector lays the slide out as the laptop does even where they are left out.
    if (slide.print || slide.quiz) classes.push('sl-tools');
    let style = '--part:' + Slides.color(section && section.color, PRESENTER_PART_COLOR);
    // Only a picture of the page's own origin, written so it cannot leave the url(), becomes the background.
    const background = slide.background ? Slides.pictureUrl(slide.background) : '';
    if (background) {
      classes.push('has-bg', 'bg-' + (slide.art || 'right'));
      style += ";--bg:url('" + background + "')";
    }
    const label = 'Slide ' + (index + 1) + ' of ' + deck.slides.length + ': ' + slide.title;
    let html = '<article class="' + escapeHtml(classes.join(' ')) + '" aria-roledescription="slide" aria-label="' +
      escapeHtml(label) + '" style="' + escapeHtml(style) + '">';
    if (layout !== 'title' && layout !== 'scene') {
      html += '<header class="sl-head"><h2>' + (slide.heading || escapeHtml(slide.title)) + '</h2></header>';
    }
    html += '<div class="sl-body">' + slide.html() + '</div>';
    // Printing and clearing the answers are the teacher's: the slides window shows only what is for the class.
    if (this.audience) return html + '</article>';
    if (slide.print) html += '<div class="sl-print">' + slidePrint(slide.print.doc, slide.print.label) + '</div>';
    if (slide.quiz) {
      html += '<button type="button" class="qz-reset" data-pr="reset-quiz" title="Clear the answers" aria-label="Clear the answers">' +
        icon('rotate-left') + '</button>';
    }
    return html + '</article>';
  }

  // ---- Slides and builds ---------------------------------------------------

  /**
   * Shows a slide at a build step.
   * @param {number} index the slide, from 0, kept within the deck
   * @param {number|"end"} [step] the build, or "end" for all of them
   */
  go(index, step = 0) {
    if (!this.deck) return;
    const count = this.deck.slides.length;
    this.index = Math.max(0, Math.min(Math.trunc(Number(index)) || 0, count - 1));
    const frame = this.root.querySelector('.pr-stage .pr-frame');
    frame.innerHTML = this.slideMarkup(this.index);
    this.slide = frame.firstElementChild;
    Presenter.keepUnitsTogether(this.slide);
    this.steps = this.countSteps(this.slide);
    this.step = step === 'end' ? this.steps : Math.max(0, Math.min(Math.trunc(Number(step)) || 0, this.steps));
    this.applyStep();
    this.renderTimers();
    if (this.audience) return;
    this.renderNotes();
    const title = this.deck.slides[this.index].title;
    for (const item of this.root.querySelectorAll('.pr-item')) {
      const current = Number(item.dataset.goto) === this.index;
      item.classList.toggle('is-current', current);
      if (current) {
        item.setAttribute('aria-current', 'true');
        Presenter.scrollWithin(this.root.querySelector('.pr-parts'), item);
      } else {
        item.removeAttribute('aria-current');
      }
    }
    const position = 'Slide ' + (this.index + 1) + ' of ' + count;
    this.root.querySelector('.pr-pos-text').textContent = position;
    this.root.querySelector('.pr-progress-bar').style.width = ((this.index + 1) / count * 100).toFixed(2) + '%';
    this.root.querySelector('.pr-live').textContent = position + ': ' + title;
    this.fit();
    this.prefs.positions[this.deck.id] = this.index;
    this.savePrefs();
  }

  /** The next build, or the next slide. */
  next() {
    if (!this.deck || !this.slide) return;
    if (this.step < this.steps) {
      this.step += 1;
      this.applyStep();
    } else if (this.index < this.deck.slides.length - 1) {
      this.go(this.index + 1, 0);
    }
  }

  /** One build back, or the previous slide with all its builds. */
  prev() {
    if (!this.deck || !this.slide) return;
    if (this.step > 0) {
      this.step -= 1;
      this.applyStep();
    } else if (this.index > 0) {
      this.go(this.index - 1, 'end');
    }
  }

  /**
   * The number of builds of a drawn slide.
   * @param {Element} slide
   * @returns {number} the largest build number on it; 0 when none
   */
  countSteps(slide) {
    let most = 0;
    if (!slide) return most;
    for (const el of [slide, ...slide.querySelectorAll('[data-step],[data-until],[data-focus]')]) {
      for (const name of ['data-step', 'data-until', 'data-focus']) {
        const value = el.getAttribute(name);
        if (value === null) continue;
        for (const word of value.trim().split(/\s+/)) {
          const n = Number(word);
          if (Number.isFinite(n) && n > most) most = n;
        }
      }
    }
    return most;
  }

  /**
   * Shows a drawn slide as it is at one build.
   * @param {Element} slide
   * @param {number} at the build step
   */
  buildTo(slide, at) {
    if (!slide) return;
    slide.setAttribute('data-at', String(at));
    for (const el of slide.querySelectorAll('[data-step]')) {
      const n = Number(el.getAttribute('data-step'));
      el.classList.toggle('on', n <= at);
      el.classList.toggle('now', n === at);
    }
    for (const el of slide.querySelectorAll('[data-until]')) {
      el.classList.toggle('gone', at >= Number(el.getAttribute('data-until')));
    }
    for (const el of slide.querySelectorAll('[data-focus]')) {
      const steps = el.getAttribute('data-focus').trim().split(/\s+/).map(Number);
      el.classList.toggle('focus', steps.includes(at));
    }
  }

  /** Builds the shown slide to the current step and brings the controls along. */
  applyStep() {
    this.buildTo(this.slide, this.step);
    if (this.audience) return;
    this.syncProjector();
    let dots = '';
    if (this.steps > 0) {
      for (let i = 0; i <= this.steps; i++) {
        dots += '<span class="pr-dot' + (i <= this.step ? ' lit' : '') + '"></span>';
      }
      dots = '<span class="pr-dots-row" title="Build ' + this.step + ' of ' + this.steps + '">' + dots + '</span>';
    }
    this.root.querySelector('.pr-dots').innerHTML = dots;
    const last = this.index === this.deck.slides.length - 1 && this.step >= this.steps;
    this.root.querySelector('[data-pr="next"]').disabled = last;
    this.root.querySelector('[data-pr="prev"]').disabled = this.index === 0 && this.step === 0;
  }

  /**
   * Puts a no-break space between a number and its unit in every text of a slide.
   * @param {Element} slide
   */
  static keepUnitsTogether(slide) {
    const walker = document.createTreeWalker(slide, 4 /* NodeFilter.SHOW_TEXT */);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.nodeValue;
      if (text.indexOf(' ') < 0) continue;
      const kept = text.replace(PRESENTER_UNIT_SPACE, '$1\u00a0$2');
      if (kept !== text) node.nodeValue = kept;
    }
  }

  // ---- Keys, clicks and swipes ---------------------------------------------

  /**
   * The keys while the slides are shown; the shell passes them here.
   * @param {KeyboardEvent} event
   * @returns {boolean} whether the key was the presenter's
   */
  onKey(event) {
    if (!this.deck || this.audience || event.ctrlKey || event.metaKey || event.altKey) return false;
    const target = event.target;
    if (target && target.closest && target.closest('input, textarea, select, [role="listbox"]')) return false;
    const key = event.key;
    // The focused element itself: Space and Enter on a control belong to it.
    const onControl = !!(target && target.matches && !target.classList.contains('pr-stage') &&
      target.matches('button, a[href], input, select, textarea, summary, [tabindex]'));
    if (!((key === ' ' || key === 'Enter') && onControl) && this.navigate(key)) {
      event.preventDefault();
      return true;
    }
    const letters = {
      f: () => this.present(), p: () => this.toggleProjector(), n: () => this.toggleNotes(),
      l: () => this.toggleOutline(), t: () => this.toggleTimer(),
    };
    const letter = key && key.length === 1 ? key.toLowerCase() : '';
    if (letters[letter]) {
      letters[letter]();
      return true;
    }
    if (key === 'Escape') {
      if (this.projecting) this.stopProjector();
      else if (this.presenting) this.exitPresenting();
      else return false;
      return true;
    }
    return false;
  }

  /**
   * The moving keys, pressed here or on a remote at the slides window.
   * @param {string} key the key's name
   * @returns {boolean} whether the key moves the slides
   */
  navigate(key) {
    const moves = {
      ArrowRight: () => this.next(), ArrowDown: () => this.next(), PageDown: () => this.next(),
      ' ': () => this.next(), Enter: () => this.next(),
      ArrowLeft: () => this.prev(), ArrowUp: () => this.prev(), PageUp: () => this.prev(), Backspace: () => this.prev(),
      Home: () => this.go(0, 0), End: () => this.go(this.deck.slides.length - 1, 'end'),
    };
    if (!Object.prototype.hasOwnProperty.call(moves, key)) return false;
    moves[key]();
    return true;
  }

  /** Clicks on the presenter's section, dispatched by their data attributes. */
  onClick(event) {
    const target = event.target.closest('[data-print], [data-pr], [data-goto], .qz-choice');
    if (!target || !this.root.contains(target) || target.disabled) return;
    if (target.hasAttribute('data-print')) {
      this.callShell('printDoc', target.getAttribute('data-print'));
      return;
    }
    const action = target.getAttribute('data-pr');
    if (action) {
      const actions = {
        prev: () => this.prev(), next: () => this.next(), notes: () => this.toggleNotes(),
        outline: () => this.toggleOutline(), motion: () => this.toggleMotion(), present: () => this.present(),
        projector: () => this.toggleProjector(), 'notes-smaller': () => this.notesSize(-1),
        'notes-larger': () => this.notesSize(1), handouts: () => this.callShell('openHandouts', this.deck),
        home: () => { this.exitPresenting(); this.callShell('showSession', this.deck); },
        'reset-quiz': () => this.resetQuizzes(), timer: () => this.toggleTimer(),
      };
      if (actions[action]) actions[action]();
      this.syncProjector();
      // These go to another place or keep the focus with the slide list on purpose.
      if (!['home', 'handouts', 'outline'].includes(action)) this.focusSlides(event);
      return;
    }
    if (target.hasAttribute('data-goto')) {
      this.go(Number(target.getAttribute('data-goto')), 0);
      this.focusSlides(event);
      return;
    }
    if (this.slide && this.slide.contains(target)) {
      this.answer(target);
      this.syncProjector();
      this.focusSlides(event);
    }
  }

  /**
   * After a click made with the mouse, the slide area takes the focus back, so
   * Space and Enter go on moving the slides instead of pressing the button again.
   * A click made with the keyboard (Enter or Space on the button, detail 0)
   * leaves the focus where the teacher put it.
   * @param {MouseEvent} event
   */
  focusSlides(event) {
    if (!event || !event.detail || !this.deck) return;
    const stage = this.root.querySelector('.pr-main > .pr-stage');
    const at = document.activeElement;
    // A dialog or a window that the button opened keeps its focus.
    if (stage && (!at || at === document.body || this.root.contains(at))) stage.focus({ preventScroll: true });
  }

  /** The shell's calls out; the presenter also runs on pages without the shell. */
  callShell(name, arg) {
    if (this.shell && typeof this.shell[name] === 'function') this.shell[name](arg);
  }

  /** "More for the teacher" remembers whether it was left open. */
  onToggle(event) {
    if (event.target.classList && event.target.classList.contains('nt-more-box')) {
      this.prefs.notesMore = event.target.open;
      this.savePrefs();
    }
  }

  /** A finger or pen pressed on the slide may start a swipe. */
  onPointerDown(event) {
    this.swipe = null;
    if (event.pointerType === 'mouse' || !this.deck) return;
    const stage = event.target.closest('.pr-stage');
    if (!stage || event.target.closest('button')) return;
    this.swipe = { id: event.pointerId, x: event.clientX, y: event.clientY };
  }

  /** A swipe to the left moves on, to the right back. */
  onPointerUp(event) {
    const swipe = this.swipe;
    this.swipe = null;
    if (!swipe || swipe.id !== event.pointerId) return;
    const dx = event.clientX - swipe.x;
    const dy = event.clientY - swipe.y;
    if (Math.abs(dx) <= PRESENTER_SWIPE.side || Math.abs(dy) >= PRESENTER_SWIPE.across) return;
    if (dx < 0) this.next();
    else this.prev();
  }

  /** In full screen the controls show while the pointer moves. */
  showControls() {
    if (!this.presenting) return;
    this.root.classList.add('controls-shown');
    window.clearTimeout(this.controlsTimer);
    this.controlsTimer = window.setTimeout(() => this.root.classList.remove('controls-shown'), PRESENTER_CONTROLS_MS);
  }

  // ---- Notes, list and preferences -----------------------------------------

  /** Draws the shown slide's notes: the script first, then the background. */
  renderNotes() {
    const box = this.root.querySelector('.pr-notes-text');
    if (!box || !this.deck) return;
    const lines = this.deck.slides[this.index].notes || [];
    if (!lines.length) {
      box.innerHTML = '<p class="nt-none">No notes for this slide.</p>';
      return;
    }
    const script = [];
    const more = [];
    let hasSay = false;
    for (const line of lines) {
      const text = String(line);
      const kind = NOTE_KINDS.find((k) => text.startsWith(k.label + ': '));
      if (!kind) {
        more.push('<p class="nt nt-more">' + text + '</p>');
        continue;
      }
      if (kind.label === 'Say') hasSay = true;
      const tag = '<span class="nt-tag">' + icon(kind.icon) + escapeHtml(kind.label) + '</span>';
      const rest = text.slice(kind.label.length + 2);
      if (kind.label === 'Answer') {
        // A class looking at this screen must not read the answer; on the projector only the teacher sees it.
        script.push('<details class="nt ' + kind.cls + '"' + (this.projecting ? ' open' : '') + '><summary>' + tag +
          '<span class="nt-show">Show</span></summary><p>' + rest + '</p></details>');
      } else {
        script.push('<p class="nt ' + kind.cls + '">' + tag + ' ' + rest + '</p>');
      }
    }
    let html = script.join('');
    if (hasSay && more.length) {
      html += '<details class="nt-more-box"' + (this.prefs.notesMore ? ' open' : '') + '><summary>' + icon('book-open') +
        'More for the teacher</summary>' + more.join('') + '</details>';
    } else {
      html += more.join('');
    }
    box.innerHTML = html;
  }

  /** Brings the screen into line with the preferences and the projector. */
  applyPrefs() {
    const root = this.root;
    root.classList.toggle('notes-off', !this.prefs.notes);
    root.classList.toggle('motion-off', !this.prefs.motion);
    root.classList.toggle('has-projector', this.projecting);
    root.style.setProperty('--notes-size', this.prefs.notesSize + 'px');
    const setButton = (pr, pressed, iconName, label) => {
      const btn = root.querySelector('.pr-tools [data-pr="' + pr + '"]');
      if (!btn) return;
      btn.setAttribute('aria-pressed', String(pressed));
      if (iconName) btn.innerHTML = icon(iconName) + '<span class="pr-btn-label">' + escapeHtml(label) + '</span>';
    };
    setButton('projector', this.projecting, this.projecting ? 'circle-xmark' : 'person-chalkboard',
      this.projecting ? 'Stop projecting' : 'Projector');
    setButton('notes', this.prefs.notes);
    setButton('motion', this.prefs.motion, this.prefs.motion ? 'circle-pause' : 'circle-play',
      this.prefs.motion ? 'Pause animations' : 'Play animations');
    this.syncProjector();
    this.fit();
  }

  /** Shows or hides the teacher's notes. */
  toggleNotes() {
    this.prefs.notes = !this.prefs.notes;
    this.applyPrefs();
    this.savePrefs();
  }

  /** Pauses or plays the builds' animations. */
  toggleMotion() {
    this.prefs.motion = !this.prefs.motion;
    this.applyPrefs();
    this.savePrefs();
  }

  /**
   * Makes the presenter view's notes larger or smaller by steps.
   * @param {number} change steps of 2 px, negative for smaller
   */
  notesSize(change) {
    const size = this.prefs.notesSize + change * NOTES_SIZES.step;
    this.prefs.notesSize = Math.max(NOTES_SIZES.min, Math.min(NOTES_SIZES.max, size));
    this.applyPrefs();
    this.savePrefs();
  }

  /** Folds or opens the slide list; the focus stays with the list. */
  toggleOutline() {
    if (!this.deck) return;
    this.prefs.outline = this.root.classList.contains('outline-folded');
    this.savePrefs();
    this.fit();
    const target = this.prefs.outline
      ? this.root.querySelector('.pr-item.is-current') || this.root.querySelector('.pr-fold')
      : this.root.querySelector('.pr-rail [data-pr="outline"]');
    if (!target) return;
    // Only the list scrolls to its current slide: the list's heading and the slide keep their places.
    target.focus({ preventScroll: true });
    if (target.classList.contains('pr-item')) Presenter.scrollWithin(this.root.querySelector('.pr-parts'), target);
  }

  /**
   * Scrolls a list just enough to show one of its items, and nothing around it:
   * scrollIntoView would also scroll the section and the page that hold the list.
   * @param {HTMLElement} list the scrolling list
   * @param {HTMLElement} item
   */
  static scrollWithin(list, item) {
    if (!list || !item || !list.contains(item)) return;
    const box = list.getBoundingClientRect();
    const at = item.getBoundingClientRect();
    if (at.top < box.top) list.scrollTop -= box.top - at.top;
    else if (at.bottom > box.bottom) list.scrollTop += Math.min(at.bottom - box.bottom, at.top - box.top);
  }

  /** Opens or folds the slide list and puts the notes where the slide gets larger. */
  arrange() {
    const root = this.root;
    const open = this.prefs.outline === null ? window.innerWidth >= PRESENTER_OUTLINE_WIDE : this.prefs.outline;
    root.classList.toggle('outline-folded', !open);
    for (const btn of root.querySelectorAll('[data-pr="outline"]')) btn.setAttribute('aria-expanded', String(open));
    if (this.presenting) return;
    const main = root.querySelector('.pr-main');
    const controls = root.querySelector('.pr-controls');
    if (!main) return;
    const L = PRESENTER_LAYOUT;
    const W = main.clientWidth;
    const H = main.clientHeight;
    const B = (controls && controls.offsetHeight) || L.controls;
    const R = SLIDE_SIZE.width / SLIDE_SIZE.height;
    const side = Math.round(Math.min(L.notesMax, Math.max(L.notesMin, W - (H - B - L.gap) * R - 40)));
    const under = Math.min(W - 36, (H - B - L.notesUnder - L.gap) * R);
    const beside = Math.min(W - side - 40, (H - B - L.gap) * R);
    root.classList.toggle('notes-beside', beside > under * 1.04);
    root.style.setProperty('--notes-w', side + 'px');
  }

  /** Scales the slide, and the next slide's preview, to their stages. */
  fit() {
    if (!this.audience) this.arrange();
    const scaleTo = (stage) => {
      const frame = stage && stage.querySelector('.pr-frame');
      if (!frame) return;
      const scale = Math.min(stage.clientWidth / SLIDE_SIZE.width, stage.clientHeight / SLIDE_SIZE.height);
      if (scale > 0) frame.style.setProperty('--scale', scale.toFixed(4));
    };
    scaleTo(this.root.querySelector('.pr-stage'));
    scaleTo(this.root.querySelector('.pr-next-stage'));
  }

  // ---- Timers and quick checks ---------------------------------------------

  /** The shown slide's timer element, or null. */
  timerElement() {
    return this.slide ? this.slide.querySelector('[data-timer]') : null;
  }

  /** The shown slide's key in `timers`. */
  timerKey() {
    return this.deck.id + ':' + this.index;
  }

  /** Starts or pauses the shown slide's timer. */
  toggleTimer() {
    const el = this.timerElement();
    if (!el) return;
    const full = Number(el.getAttribute('data-timer')) * 60000;
    const key = this.timerKey();
    const kept = this.timers.get(key) || { left: full, endsAt: null };
    const now = Date.now();
    let timer;
    if (kept.endsAt !== null) {
      timer = { left: Math.max(0, kept.endsAt - now), endsAt: null };
    } else {
      const left = kept.left > 0 ? kept.left : full;
      timer = { left, endsAt: now + left };
    }
    this.timers.set(key, timer);
    this.renderTimers();
    this.syncProjector();
  }

  /** Draws the shown slide's timer: minutes and seconds left, the seconds rounded up. */
  renderTimers() {
    const el = this.timerElement();
    if (!el) return;
    const full = Number(el.getAttribute('data-timer')) * 60000;
    const timer = this.timers.get(this.timerKey());
    let left = full;
    if (timer) left = timer.endsAt !== null ? Math.max(0, timer.endsAt - Date.now()) : timer.left;
    const seconds = Math.ceil(left / 1000);
    const text = Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
    const time = el.querySelector('.timer-time');
    if (time && time.textContent !== text) time.textContent = text;
    el.classList.toggle('running', !!timer && timer.endsAt !== null);
    el.classList.toggle('done', !!timer && left <= 0);
  }

  /** Redraws the shown slide's timer, when it has one. */
  tickTimers() {
    if (this.timerElement()) this.renderTimers();
  }

  /**
   * Answers a quick check with one of its choices, once.
   * @param {Element} choice a `.qz-choice` button
   */
  answer(choice) {
    const quiz = choice && choice.closest('.quiz');
    if (!quiz || quiz.classList.contains('answered')) return;
    const right = choice.hasAttribute('data-correct');
    quiz.classList.add('answered', right ? 'got-right' : 'got-wrong');
    choice.classList.add('picked');
    for (const c of quiz.querySelectorAll('.qz-choice')) {
      if (c.hasAttribute('data-correct')) c.classList.add('right');
      c.setAttribute('aria-disabled', 'true');
    }
  }

  /** Clears every quick check of the shown slide. */
  resetQuizzes() {
    if (!this.slide) return;
    for (const quiz of this.slide.querySelectorAll('.quiz')) {
      quiz.classList.remove('answered', 'got-right', 'got-wrong');
      for (const c of quiz.querySelectorAll('.qz-choice')) {
        c.classList.remove('picked', 'right');
        c.removeAttribute('aria-disabled');
      }
    }
  }

  // ---- Full screen ---------------------------------------------------------

  /** Fills the screen with the slide. */
  enterPresenting() {
    if (!this.deck || this.presenting) return;
    this.presenting = true;
    this.root.classList.add('is-presenting');
    document.body.classList.add('presenting');
    if (document.fullscreenEnabled && !document.fullscreenElement && typeof this.root.requestFullscreen === 'function') {
      try {
        Promise.resolve(this.root.requestFullscreen()).then(() => {
          this.wentFullscreen = true;
          if (!this.presenting) this.releaseFullscreen();
        }, () => {});
      } catch (err) {
        // Refused: the slide still fills the window.
      }
    }
    this.fit();
  }

  /** Leaves full screen, when presenting. */
  exitPresenting() {
    if (!this.presenting) return;
    this.presenting = false;
    this.root.classList.remove('is-presenting', 'controls-shown');
    document.body.classList.remove('presenting');
    window.clearTimeout(this.controlsTimer);
    this.releaseFullscreen();
    this.fit();
  }

  /** Ends the full screen this presenter asked for, and no other. */
  releaseFullscreen() {
    if (!this.wentFullscreen) return;
    this.wentFullscreen = false;
    if (document.fullscreenElement && typeof document.exitFullscreen === 'function') {
      try {
        Promise.resolve(document.exitFullscreen()).catch(() => {});
      } catch (err) {
        // Already left.
      }
    }
  }

  /** The system's Esc left full screen: presenting ends with it. */
  onFullscreenChange() {
    if (document.fullscreenElement || !this.wentFullscreen) return;
    this.wentFullscreen = false;
    this.exitPresenting();
  }

  // ---- The projector -------------------------------------------------------

  /** F: the projector when there is a second display, else full screen here. */
  async present() {
    if (this.projecting) return;
    if (this.presenting) {
      this.exitPresenting();
      return;
    }
    const started = await this.startProjector({ auto: true });
    if (!started) this.enterPresenting();
  }

  /** P: the projector on or off. */
  async toggleProjector() {
    if (this.projecting) this.stopProjector();
    else await this.startProjector({ auto: false });
  }

  /**
   * Opens the slides window and turns this screen into the presenter view.
   * @param {{auto?: boolean}} [options] auto: only with a second display
   * @returns {Promise<boolean>} whether the slides are on the projector
   */
  async startProjector({ auto = false } = {}) {
    if (this.audience || !this.deck) return false;
    if (this.projecting) return true;
    const answer = await this.link.open({ auto });
    if (!answer) return false;
    this.exitPresenting();
    this.projecting = true;
    this.projectedAt = Date.now();
    window.clearInterval(this.clock);
    this.clock = window.setInterval(() => this.renderClock(), PRESENTER_CLOCK_MS);
    this.renderClock();
    this.applyPrefs();
    this.renderNotes();
    this.renderNext();
    this.syncProjector(true);
    return true;
  }

  /** Closes the slides window and leaves the presenter view. */
  stopProjector() {
    if (!this.projecting) return;
    this.link.close();
    this.forgetProjector();
  }

  /** Leaves the presenter view once the slides window is gone. */
  forgetProjector() {
    this.projecting = false;
    window.clearInterval(this.clock);
    this.clock = null;
    this.applyPrefs();
    this.renderNotes();
  }

  /** Minutes and seconds since the slides went to the projector. */
  renderClock() {
    const clock = this.root.querySelector('.pr-clock');
    if (!clock) return;
    const seconds = Math.max(0, Math.floor((Date.now() - this.projectedAt) / 1000));
    clock.textContent = Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
  }

  /**
   * A message from the slides window.
   * @param {{type: string, key?: string}} message
   */
  fromProjector(message) {
    if (message.type === 'hello') {
      if (this.projecting) this.syncProjector(true);
    } else if (message.type === 'key') {
      if (!this.deck || !this.projecting) return;
      if (message.key === 'Escape') this.stopProjector();
      else this.navigate(message.key);
    } else if (message.type === 'bye') {
      if (!this.projecting) return;
      this.link.lost(true);
      this.forgetProjector();
    }
  }

  /** The complete state the projector shows. */
  snapshot() {
    if (!this.deck) return { type: 'blank' };
    const timer = this.timers.get(this.timerKey());
    const quizzes = this.slide ? [...this.slide.querySelectorAll('.quiz')].map((quiz) =>
      [...quiz.querySelectorAll('.qz-choice')].findIndex((c) => c.classList.contains('picked'))) : [];
    return {
      // The teacher's Reduce effects reaches the projector's builds as a pause of the animations.
      type: 'state', deck: this.deck.id, index: this.index, step: this.step,
      motion: this.prefs.motion && document.documentElement.getAttribute('data-effects') !== 'reduced',
      timer: timer ? { left: timer.left, endsAt: timer.endsAt } : null, quizzes,
    };
  }

  /**
   * Sends the projector the state. Without now, several changes in one event
   * send one message once the event is over.
   * @param {boolean} [now]
   */
  syncProjector(now = false) {
    if (this.audience || !this.projecting) return;
    if (now) {
      this.pendingSync = false;
      this.link.send(this.snapshot());
      return;
    }
    if (this.pendingSync) return;
    this.pendingSync = true;
    queueMicrotask(() => {
      if (!this.pendingSync) return;
      this.pendingSync = false;
      if (!this.projecting) return;
      this.renderNext();
      this.link.send(this.snapshot());
    });
  }

  /** The next build or slide, as the teacher will see it on the projector. */
  renderNext() {
    if (!this.projecting || !this.deck) return;
    const frame = this.root.querySelector('.pr-next-frame');
    const title = this.root.querySelector('.pr-next-title');
    if (!frame || !title) return;
    let at = 0;
    let index = -1;
    if (this.step < this.steps) {
      index = this.index;
      at = this.step + 1;
      title.textContent = 'Next build, ' + at + ' of ' + this.steps;
    } else if (this.index < this.deck.slides.length - 1) {
      index = this.index + 1;
      title.textContent = (index + 1) + '. ' + this.deck.slides[index].title;
    } else {
      title.textContent = 'End of the lesson';
    }
    frame.innerHTML = index < 0 ? '' : this.slideMarkup(index);
    const slide = frame.firstElementChild;
    if (slide) {
      Presenter.keepUnitsTogether(slide);
      this.buildTo(slide, at);
    }
    this.fit();
  }

  // ---- Audience mode -------------------------------------------------------

  /** Empties the stage and forgets the slide shown. */
  clearStage() {
    const frame = this.root.querySelector('.pr-stage .pr-frame');
    if (frame) frame.innerHTML = '';
    this.slide = null;
  }

  /**
   * Shows what the presenter sent (audience mode).
   * @param {{type: string}} state a "state" or "blank" message
   */
  showRemote(state) {
    if (!state) return;
    if (state.type === 'blank') {
      this.clearStage();
      return;
    }
    if (state.type !== 'state') return;
    const other = !this.deck || this.deck.id !== state.deck;
    if (other && !Presenter.deckOf(state.deck)) {
      // A deck this window lacks (its lessons came after the window opened): the
      // old deck's slide must not stay up as if it were the one being taught.
      this.clearStage();
      this.deck = null;
      return;
    }
    // Before anything is built, so a paused presenter's builds appear without moving here too.
    this.root.classList.toggle('motion-off', state.motion === false);
    if (other) this.open(state.deck, state.index);
    const key = state.deck + ':' + state.index;
    if (state.timer) this.timers.set(key, { left: state.timer.left, endsAt: state.timer.endsAt });
    else this.timers.delete(key);
    if (!this.slide || this.index !== state.index) {
      this.go(state.index, state.step);
    } else {
      this.step = Math.max(0, Math.min(Math.trunc(Number(state.step)) || 0, this.steps));
      this.applyStep();
      this.renderTimers();
    }
    const picks = Array.isArray(state.quizzes) ? state.quizzes : [];
    const pick = (i) => (Number.isInteger(picks[i]) ? picks[i] : -1);
    const quizzes = [...this.slide.querySelectorAll('.quiz')];
    if (quizzes.some((quiz, i) => pick(i) < 0 && quiz.classList.contains('answered'))) this.resetQuizzes();
    quizzes.forEach((quiz, i) => {
      if (pick(i) < 0 || quiz.classList.contains('answered')) return;
      const choice = quiz.querySelectorAll('.qz-choice')[pick(i)];
      if (choice) this.answer(choice);
    });
  }
}
