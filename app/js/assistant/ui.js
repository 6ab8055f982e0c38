// Quibo on the page: the head in the corner, a tip now and then, the
// conversation bubble, the places it takes the teacher to, the ring around the
// control to press, and guides that walk a task step by step while waiting for
// the teacher's own clicks. The figure is drawn by the 3D stage when it loads;
// until then, or where it cannot be drawn, a flat head stands in.
import { AssistantEngine } from './engine.js';
import { QUIBO_DONE, QUIBO_PLACES, quiboMarked, quiboPlacesOn, quiboShell, quiboVisible } from './places.js';
import { ASSISTANT_GROUPS, ASSISTANT_GUIDES, ASSISTANT_PATHS, ASSISTANT_TOPICS } from './topics.js';

export const QUIBO_KEY = 'lumevo.quibo';
/** The first tip comes after this long; sooner (QUIBO_TIP_NEW) while Quibo has never been met. */
export const QUIBO_TIP_FIRST = 45000;
export const QUIBO_TIP_NEW = 8000;
/** Tips come at most this often, stay this long, and this many times a page. */
export const QUIBO_TIP_EVERY = 300000;
export const QUIBO_TIP_SHOWN = 6000;
export const QUIBO_TIP_MAX = 3;
/** A busy teacher is asked again later: on the main page, and on the launch page without its offers. */
export const QUIBO_TIP_RETRY = 30000;
export const QUIBO_TIP_RETRY_LAUNCH = 15000;
export const QUIBO_SOUND = 'sounds/quibo-launch.mp3';

export const QUIBO_VOLUME = 0.6;
/** The bubble waits for the figure to unfold; the step aside while a place opens; typing pace. */
export const QUIBO_UNFOLD_MS = 650;
export const QUIBO_AWAY_MS = 450;
export const QUIBO_WORD_MS = 38;
export const QUIBO_END_MS = 1600;
export const QUIBO_END_STILL_MS = 600;
export const QUIBO_LOG_MAX = 12;
/** The ring goes by itself after this long outside a guide. */
export const QUIBO_RING_MS = 9000;
export const QUIBO_RING_GAP = 6;
/** Guides: how often the watch looks, how long a place gets to open, how soon a click or a check moves on. */
export const QUIBO_WATCH_MS = 250;
export const QUIBO_PLACE_MS = 600;
export const QUIBO_PLACE_STILL_MS = 150;
export const QUIBO_CLICK_MS = 450;
export const QUIBO_CHECK_MS = 400;
export const QUIBO_COACH_GAP = 14;
export const QUIBO_COACH_EDGE = 10;
export const QUIBO_ARROW_END = 18;
/** The corner's distance from the bottom: above the bars at the foot of All documents and of the slides. */
export const QUIBO_BOTTOM = { handouts: 104, deck: 84, lessons: 24, assess: 24 };
export const QUIBO_NOTICE_GAP = 16;
/** Where the figure's shoulder is on the canvas when the stage does not say. */
export const QUIBO_SHOULDER = { x: 0.55, y: 0.48 };
/** The 3D figure's scripts, loaded in this order once the page is ready, so they never delay it. */
export const QUIBO_3D_SCRIPTS = ['js/vendor/three.min.js', 'js/assistant/mark.js', 'js/assistant/bot3d.js', 'js/assistant/icon3d.js'];
/** The chat's and the capture's buttons in Quibo's corner, drawn in 3D beside the figure. */
export const QUIBO_3D_BUTTONS = [['chat-button', 'chat'], ['capture-button', 'camera']];
/**
 * Renderers that draw on the processor. There, compiling the figure's shaders holds the page for
 * seconds (15 and more on a busy two-core laptop, with no parallel compiling to hand it off to) and
 * every frame holds it again for hundreds of milliseconds, so the teacher's clicks and Quibo's own
 * words wait: the flat head stays instead. Chromium's own fallback, Mesa's and Windows' WARP.
 */
export const QUIBO_SOFTWARE_RENDERER = /swiftshader|llvmpipe|softpipe|software rasterizer|basic render driver/i;
/** Set to "on", the figure is drawn on a software renderer all the same (to look at it, or test it, on such a machine). */
export const QUIBO_SOFTWARE_KEY = 'lumevo.quibo3d.software';

export const QUIBO_UNAVAILABLE = "I can't open that part from here. Here's what to do:";
export const QUIBO_NOT_SEEN = " (I can't see it on this page right now.)";

/** Whether a WebGL renderer's name is one that draws on the processor. */
export function quiboSoftwareRenderer(name) {
  return QUIBO_SOFTWARE_RENDERER.test(String(name || ''));
}





/** Loads page scripts one after another; a script already on the page is not loaded again. */
export function quiboLoadScripts(paths) {
  return paths.reduce((before, src) => before.then(() => new Promise((resolve, reject) => {
    if (document.querySelector('script[src="' + src + '"]')) {
      resolve();
      return;
    }
    const script = document.createElement('script');
    script.src = src;
    script.async = false;
    script.onload = () => resolve();
    script.onerror = () => reject(new Error('could not load ' + src));
    document.head.appendChild(script);
  })), Promise.resolve());
}

/** The flat head, drawn until the 3D figure is, or for good where it cannot be. */
export const QUIBO_FLAT_HEAD = '<svg class="quibo-flat" viewBox="0 0 88 88" aria-hidden="true" focusable="false">' +
  '<defs><linearGradient id="quiboFace" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2f7573"/>' +
  '<stop offset="1" stop-color="#17484a"/></linearGradient></defs>' +
  '<line x1="44" y1="8" x2="44" y2="18" stroke="#c9a86a" stroke-width="3" stroke-linecap="round"/>' +
  '<circle cx="44" cy="7" r="4" fill="#c9a86a"/>' +
  '<rect x="12" y="18" width="64" height="54" rx="22" fill="url(#quiboFace)"/>' +
  '<rect x="20" y="30" width="48" height="28" rx="14" fill="#0d2b2c"/>' +
  '<ellipse class="quibo-eye" cx="34" cy="44" rx="5" ry="6" fill="#8ff0e6"/>' +
  '<ellipse class="quibo-eye" cx="54" cy="44" rx="5" ry="6" fill="#8ff0e6"/>' +
  '<path d="M37 62q7 5 14 0" stroke="#c9a86a" stroke-width="3" fill="none" stroke-linecap="round"/>' +
  '<rect x="6" y="38" width="7" height="16" rx="3" fill="#c9a86a"/><rect x="75" y="38" width="7" height="16" rx="3" fill="#c9a86a"/>' +
  '</svg>';

/** Room left above the newest message when the log scrolls to its start, in pixels. */
export const QUIBO_LOG_TOP = 8;

export const Quibo = {
  /** @type {AssistantEngine|null} */
  engine: null,
  /** The 3D stage, once loaded; null until then and where 3D cannot be drawn. */
  stage: null,
  /** The chat and camera buttons' 3D icons, with what keeps them in step with their buttons. */
  icons: [],
  iconWatch: [],
  loading3d: false,
  wants3d: false,
  /** 3D failed here (no context, a script missing, too slow): the flat head stays for the page's life. */
  failed3d: false,
  open: false,
  prefs: { tips: true, reduce: false, sound: true, met: false },
  view: 'lessons',
  guide: null,
  tip: { shown: 0, last: 0, timer: 0, hide: 0 },
  typing: { timer: 0, finish: null },
  ringTimer: 0,
  wrote: false,
  audio: null,
  el: {},

  /**
   * @param {object} [parts] what the page has: {app, chat, sources}; none on the launch page
   */
  init({ app = null, chat: devChat = null, sources = undefined } = {}) {
    if (document.getElementById('quibo')) return;
    quiboPlacesOn({ app, chat: devChat, fold: () => Quibo.fold() });
    Quibo.readPrefs();
    Quibo.engine = new AssistantEngine(ASSISTANT_TOPICS, ASSISTANT_GROUPS, ASSISTANT_GUIDES, ASSISTANT_PATHS, sources);
    Quibo.build();
    Quibo.loadStage();
    document.addEventListener('keydown', Quibo.onKey, true);
    document.addEventListener('pointermove', Quibo.onPointer, { passive: true });
    document.addEventListener('pointerdown', Quibo.onPress, true);
    document.addEventListener('click', Quibo.onGuideClick, true);
    if (typeof MutationObserver === 'function') {
      new MutationObserver(() => Quibo.place()).observe(document.body, { attributes: true, attributeFilter: ['data-tab', 'data-view'], childList: true });
      new MutationObserver(() => Quibo.applyReduce()).observe(document.documentElement, { attributes: true, attributeFilter: ['data-effects'] });
    }
    window.addEventListener('resize', () => Quibo.place());
    Quibo.place();
    Quibo.scheduleTip(Quibo.prefs.met ? QUIBO_TIP_FIRST : QUIBO_TIP_NEW);
  },

  // ---- Preferences ----------------------------------------------------------------

  readPrefs() {
    const stored = store.get(QUIBO_KEY, null);
    const s = stored && typeof stored === 'object' ? stored : {};
    Quibo.prefs = { tips: s.tips !== false, reduce: s.reduce === true, sound: s.sound !== false, met: s.met === true };
  },

  savePrefs() {
    // A refused write leaves the preferences for as long as the page; nothing else depends on them.
    store.set(QUIBO_KEY, Quibo.prefs);
  },

  /** Kept still: Quibo's own Motion switch, or the application's Reduce effects. */
  get reduce() {
    return Quibo.prefs.reduce || document.documentElement.getAttribute('data-effects') === 'reduced';
  },

  applyReduce() {
    const root = Quibo.el.root;
    if (!root) return;
    root.classList.toggle('quibo-still', Quibo.reduce);
    // The application's Reduce effects keeps the flat head; Quibo's own Motion switch only keeps the figure still.
    if (Quibo.effectsReduced()) Quibo.drop3d();
    else if (!Quibo.stage && root.classList.contains('quibo-no3d')) Quibo.loadStage();
    Quibo.stageCall('reduce', Quibo.reduce);
    for (const icon of Quibo.icons) icon.reduce(Quibo.reduce);
  },

  effectsReduced() {
    return document.documentElement.getAttribute('data-effects') === 'reduced';
  },

  // ---- Elements -------------------------------------------------------------------

  build() {
    const root = document.createElement('div');
    root.id = 'quibo';
    root.className = 'quibo';
    root.setAttribute('data-mode', 'head');
    root.style.setProperty('--quibo-bottom', '24px');
    root.style.setProperty('--quibo-view', '0.0000');
    root.innerHTML =
      '<div class="quibo-tip" role="status" hidden><p class="quibo-tip-text"></p>' +
      '<button type="button" class="quibo-tip-close" data-q="tip-close" aria-label="Close the tip" title="Close">\u00d7</button></div>' +
      '<section class="quibo-chat" aria-label="Quibo, your Lumevo assistant" hidden>' +
      '<header class="quibo-bar"><span class="quibo-name"><b>Quibo</b><small>Lumevo assistant</small></span>' +
      '<span class="quibo-switches">' +
      '<button type="button" class="quibo-switch" data-q="tips"></button>' +
      '<button type="button" class="quibo-switch" data-q="motion"></button>' +
      '<button type="button" class="quibo-switch" data-q="sound"></button></span>' +
      '<button type="button" class="quibo-fold" data-q="fold" title="Fold Quibo into its head (Esc)" aria-label="Fold">\u2013</button>' +
      '<button type="button" class="quibo-close" data-q="close" title="End the conversation" aria-label="Close">\u00d7</button></header>' +
      '<div class="quibo-log" aria-live="polite"></div>' +
      '<div class="quibo-replies" role="group" aria-label="Your reply"></div>' +
      '<form class="quibo-form"><input type="text" class="quibo-input" maxlength="120" autocomplete="off" ' +
      'placeholder="Type a word or two, then press Enter" aria-label="What you need, in a word or two">' +
      '<button type="submit" class="quibo-send" aria-label="Ask Quibo" title="Ask">' +
      (typeof icon === 'function' ? icon('arrow-right') : '\u2192') + '</button></form></section>' +
      '<button type="button" class="quibo-head" data-q="head" aria-label="Quibo, your Lumevo assistant. Click for help (F1)." ' +
      'title="Quibo: click for help (F1)"><canvas class="quibo-canvas" width="400" height="330" aria-hidden="true"></canvas>' +
      QUIBO_FLAT_HEAD + '</button>';
    document.body.appendChild(root);

    const ring = document.createElement('div');
    ring.className = 'quibo-ring';
    ring.hidden = true;
    ring.setAttribute('aria-hidden', 'true');
    const coach = document.createElement('div');
    coach.className = 'quibo-coach';
    coach.setAttribute('role', 'dialog');
    coach.setAttribute('aria-label', 'Quibo shows you how');
    coach.setAttribute('data-side', 'none');
    coach.hidden = true;
    coach.innerHTML = '<p class="quibo-coach-count"></p><p class="quibo-coach-text"></p><div class="quibo-coach-buttons">' +
      '<button type="button" data-q="guide-back">Back</button><button type="button" data-q="guide-stop">Stop</button>' +
      '<button type="button" class="quibo-coach-next" data-q="guide-next">Next</button></div>';
    document.body.appendChild(ring);
    document.body.appendChild(coach);

    const q = (sel, from = root) => from.querySelector(sel);
    Quibo.el = { root, ring, coach, tip: q('.quibo-tip'), tipText: q('.quibo-tip-text'), chat: q('.quibo-chat'),
      log: q('.quibo-log'), replies: q('.quibo-replies'), form: q('.quibo-form'), input: q('.quibo-input'),
      head: q('.quibo-head'), canvas: q('.quibo-canvas'), count: q('.quibo-coach-count', coach),
      coachText: q('.quibo-coach-text', coach), back: q('[data-q="guide-back"]', coach), next: q('[data-q="guide-next"]', coach) };
    root.addEventListener('click', Quibo.onClick);
    coach.addEventListener('click', Quibo.onClick);
    coach.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        Quibo.endGuide(false);
      }
    });
    Quibo.el.form.addEventListener('submit', (event) => {
      event.preventDefault();
      Quibo.submit();
    });
    Quibo.el.tip.addEventListener('click', (event) => {
      if (!event.target.closest('[data-q="tip-close"]')) Quibo.start();
    });
    Quibo.drawSwitches();
    Quibo.applyReduce();
  },

  drawSwitches() {
    const set = (name, on, onTitle, offTitle, label) => {
      const b = Quibo.el.root.querySelector('[data-q="' + name + '"]');
      b.setAttribute('aria-pressed', String(on));
      b.title = on ? onTitle : offTitle;
      b.setAttribute('aria-label', label);
      b.textContent = label;
    };
    set('tips', Quibo.prefs.tips, 'Tips on: click to stop the tips beside Quibo\u2019s head', 'Tips off: click to show them again', 'Tips');
    set('motion', !Quibo.prefs.reduce, 'Motion on: click to keep Quibo still', 'Motion off: click to let Quibo move', 'Motion');
    set('sound', Quibo.prefs.sound, 'Sound on: click to open Quibo quietly', 'Sound off: click to hear Quibo open', 'Sound');
  },

  // ---- The 3D stage's seam ------------------------------------------------------------

  /** Whether 3D can be drawn here: a WebGL context can be had and effects are not reduced. */
  can3d() {
    if (Quibo.failed3d || Quibo.effectsReduced() || typeof WebGLRenderingContext === 'undefined') return false;
    try {
      const gl = document.createElement('canvas').getContext('webgl2') || document.createElement('canvas').getContext('webgl');
      if (!gl) return false;
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || '');
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      if (quiboSoftwareRenderer(renderer) && !Quibo.softwareAllowed()) {
        Quibo.failed3d = true;
        return false;
      }
      return true;
    } catch (err) {
      return false;
    }
  },

  softwareAllowed() {
    try {
      return window.localStorage.getItem(QUIBO_SOFTWARE_KEY) === 'on';
    } catch (err) {
      return false;
    }
  },

  flat() {
    Quibo.el.root.classList.remove('quibo-3d');
    Quibo.el.root.classList.add('quibo-no3d');
    Quibo.flatView();
  },

  /**
   * The flat head has no unfolding for the chat and camera buttons to follow: they go straight to
   * where they sit beside the open figure, above its box, so they never cover the open head's ear.
   */
  flatView() {
    const root = Quibo.el.root;
    if (!root || root.classList.contains('quibo-3d')) return;
    root.style.setProperty('--quibo-view', Quibo.open ? '1.0000' : '0.0000');
  },

  /** Loads the 3D stage once the page is ready; where 3D cannot be drawn the flat head stays. */
  loadStage() {
    if (Quibo.stage || Quibo.loading3d) return;
    if (!Quibo.can3d()) {
      Quibo.flat();
      return;
    }
    // The launch page lasts only while the lessons come in; building the figure there would slow
    // that down and be thrown away at the hand-over, so it waits until the teacher opens Quibo.
    if (Quibo.onLaunch() && !Quibo.open) {
      Quibo.flat();
      Quibo.wants3d = true;
      return;
    }
    Quibo.wants3d = false;
    Quibo.loading3d = true;
    const go = () => quiboLoadScripts(QUIBO_3D_SCRIPTS).then(() => {
      Quibo.loading3d = false;
      Quibo.makeStage();
    }, () => {
      Quibo.loading3d = false;
      Quibo.failed3d = true;
      Quibo.flat();
    });
    const later = () => (typeof window.requestIdleCallback === 'function'
      ? window.requestIdleCallback(go, { timeout: 2000 }) : window.setTimeout(go, 0));
    if (document.readyState === 'complete') later();
    else window.addEventListener('load', later, { once: true });
  },

  makeStage() {
    const root = Quibo.el.root;
    if (Quibo.stage) return;
    if (typeof createQuiboStage !== 'function' || Quibo.effectsReduced()) {
      Quibo.flat();
      return;
    }
    // The flat head stays until the first 3D frame is drawn: the shaders may take a while to compile.
    const drawn = () => {
      if (!Quibo.stage || root.classList.contains('quibo-3d')) return;
      root.classList.remove('quibo-no3d');
      root.classList.add('quibo-3d');
      Quibo.dressButtons();
    };
    try {
      Quibo.stage = createQuiboStage(Quibo.el.canvas, { reduce: Quibo.reduce, grab: Quibo.el.head,
        onView: (v) => {
          root.style.setProperty('--quibo-view', Number(v).toFixed(4));
          drawn();
        },
        onSlow: () => {
          Quibo.failed3d = true;
          window.setTimeout(() => Quibo.drop3d(), 0);
        } });
    } catch (err) {
      Quibo.stage = null;
      Quibo.failed3d = true;
      Quibo.flat();
      return;
    }
    Quibo.stageCall('setMode', Quibo.open ? 'full' : 'head');
    Quibo.stageCall('setMood', root.getAttribute('data-mood') || 'listen');
  },

  /** Puts the flat head and the flat buttons back, and lets go of every drawing. */
  drop3d() {
    const root = Quibo.el.root;
    if (Quibo.stage) {
      try {
        Quibo.stage.dispose();
      } catch (err) {
        // The flat head comes back whatever the stage did.
      }
      Quibo.stage = null;
    }
    for (const icon of Quibo.icons) icon.dispose();
    for (const watch of Quibo.iconWatch) watch.disconnect();
    Quibo.icons = [];
    Quibo.iconWatch = [];
    for (const canvas of root.querySelectorAll('.quibo-icon3d')) {
      canvas.parentElement.classList.remove('quibo-3d-btn');
      canvas.remove();
    }
    Quibo.flat();
  },

  /** Draws the chat's and the capture's buttons in 3D beside the figure, each kept in step with its button. */
  dressButtons() {
    if (!Quibo.stage || typeof createIcon3D !== 'function') return;
    for (const [mark, kind] of QUIBO_3D_BUTTONS) {
      const button = Quibo.el.root.querySelector('[data-guide~="' + mark + '"]');
      if (!button || button.classList.contains('quibo-3d-btn')) continue;
      const canvas = document.createElement('canvas');
      canvas.className = 'quibo-icon3d';
      canvas.width = canvas.height = 124;
      canvas.setAttribute('aria-hidden', 'true');
      let icon;
      // The flat icon stays until the 3D one has drawn its first frame.
      const drawn = () => {
        if (Quibo.icons.includes(icon)) button.classList.add('quibo-3d-btn');
      };
      try {
        icon = createIcon3D(canvas, { kind, reduce: Quibo.reduce, onDrawn: drawn });
      } catch (err) {
        continue;
      }
      button.appendChild(canvas);
      Quibo.icons.push(icon);
      Quibo.followButton(button, icon);
    }
  },

  followButton(button, icon) {
    const over = (event) => {
      const r = button.getBoundingClientRect();
      if (!r.width || !r.height) return;
      icon.hover(true, ((event.clientX - r.left) / r.width) * 2 - 1, ((event.clientY - r.top) / r.height) * 2 - 1);
    };
    button.addEventListener('pointerenter', over);
    button.addEventListener('pointermove', over);
    button.addEventListener('pointerleave', () => icon.hover(false));
    if (typeof MutationObserver !== 'function') return;
    if (icon.kind === 'chat') {
      // The unread count is read from the button's own badge.
      const badge = button.querySelector('.dc-badge');
      if (!badge) return;
      const read = () => icon.count(badge.hidden ? 0 : badge.textContent === '9+' ? 10 : Number(badge.textContent) || 0);
      read();
      const watch = new MutationObserver(read);
      watch.observe(badge, { attributes: true, childList: true, characterData: true, subtree: true });
      Quibo.iconWatch.push(watch);
      return;
    }
    // Capture on shows as the button pressed; a picture taken, as the window's flash.
    const read = () => icon.active(button.getAttribute('aria-pressed') === 'true');
    read();
    const pressed = new MutationObserver(read);
    pressed.observe(button, { attributes: true, attributeFilter: ['aria-pressed'] });
    const flash = new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) if (node.classList && node.classList.contains('cap-flash')) icon.snap();
      }
    });
    flash.observe(document.body, { childList: true });
    Quibo.iconWatch.push(pressed, flash);
  },

  /** Calls the stage when it is there and has that method; a stage fault never stops Quibo. */
  stageCall(name, ...args) {
    const stage = Quibo.stage;
    if (!stage || typeof stage[name] !== 'function') return undefined;
    try {
      return stage[name](...args);
    } catch (err) {
      return undefined;
    }
  },

  mood(mood) {
    Quibo.el.root.setAttribute('data-mood', mood);
    Quibo.stageCall('setMood', mood);
  },

  // ---- The corner and the context -------------------------------------------------------

  onLaunch() {
    return !!document.querySelector('main.stage') && !quiboShell();
  },

  /** Places the corner above the page's bars and notices; keeps the view for the context. */
  place() {
    const body = document.body;
    const tab = body.getAttribute('data-tab');
    const view = tab === 'handouts' ? 'handouts' : tab === 'assess' ? 'assess' : body.getAttribute('data-view') === 'deck' ? 'deck' : 'lessons';
    Quibo.view = view;
    let bottom = QUIBO_BOTTOM[view];
    for (const child of body.children) {
      if (child.getAttribute('role') === 'status' && child !== Quibo.el.root && quiboVisible(child)) {
        const style = window.getComputedStyle(child);
        if (style.position === 'fixed') bottom += child.getBoundingClientRect().height + QUIBO_NOTICE_GAP;
      }
    }
    if (Quibo.el.root) Quibo.el.root.style.setProperty('--quibo-bottom', Math.round(bottom) + 'px');
  },

  /** What the engine is told about where the teacher is. */
  context() {
    const launch = Quibo.onLaunch();
    const crumbs = [...document.querySelectorAll('.app-crumbs .app-crumb')].map((a) => a.textContent.trim()).filter(Boolean);
    const path = crumbs.join(' \u203a ');
    let where = '';
    if (path) {
      if (Quibo.view === 'deck') where = "You are in a lesson's slides. You are here: " + path + '.';
      else if (Quibo.view === 'handouts') where = 'You are in All documents. You are here: ' + path + '.';
      else where = 'You are here: ' + path + '.';
    }
    let decks = [];
    let docs = [];
    const shell = quiboShell();
    if (!launch && !!shell) {
      const subject = shell.subject;
      if (typeof DECKS !== 'undefined') {
        decks = Object.values(DECKS).filter((d) => !subject || d.subject === subject.id)
          .map((d) => ({ id: d.id, term: d.term, week: d.week, session: d.session, title: d.title }));
      }
      try {
        docs = subject ? shell.docsOf(subject).map((d) => ({ id: d.id, label: d.label, week: d.week || '', session: d.session || '' })) : [];
      } catch (err) {
        docs = [];
      }
    }
    const offer = document.getElementById('update');
    return {
      place: launch ? 'launch' : Quibo.view,
      where,
      state: {
        firstRun: !Quibo.prefs.met,
        offline: navigator.onLine === false,
        updateAvailable: !!document.querySelector('.app-update') || (!!offer && !offer.hidden),
        noLessons: decks.length === 0,
      },
      decks,
      docs,
    };
  },

  // ---- Opening and folding ------------------------------------------------------------

  start() {
    if (!Quibo.engine) return;
    if (Quibo.wants3d) {
      Quibo.open = true;
      Quibo.loadStage();
    }
    Quibo.hideTip();
    Quibo.prefs.met = true;
    Quibo.savePrefs();
    Quibo.open = true;
    Quibo.wrote = false;
    Quibo.el.root.setAttribute('data-mode', 'full');
    Quibo.flatView();
    Quibo.stageCall('setMode', 'full');
    document.dispatchEvent(new CustomEvent('quibo:open'));
    if (Quibo.prefs.sound) Quibo.playSound();
    Quibo.stopTyping();
    Quibo.el.log.innerHTML = '';
    Quibo.el.replies.innerHTML = '';
    const turn = Quibo.engine.start(Quibo.context());
    const reveal = () => {
      if (!Quibo.open) return;
      Quibo.el.chat.hidden = false;
      Quibo.show(turn);
    };
    if (Quibo.reduce) reveal();
    else window.setTimeout(reveal, QUIBO_UNFOLD_MS);
  },

  playSound() {
    try {
      if (!Quibo.audio) {
        Quibo.audio = new Audio(QUIBO_SOUND);
        Quibo.audio.volume = QUIBO_VOLUME;
      }
      Quibo.audio.currentTime = 0;
      const played = Quibo.audio.play();
      if (played && typeof played.catch === 'function') played.catch(() => {});
    } catch (err) {
      // Quibo opens all the same without its sound.
    }
  },

  fold() {
    if (Quibo.guide) Quibo.endGuide(true);
    Quibo.open = false;
    Quibo.stopTyping();
    Quibo.el.chat.hidden = true;
    Quibo.el.root.classList.remove('quibo-away');
    document.dispatchEvent(new CustomEvent('quibo:fold'));
    Quibo.unmark();
    Quibo.mood('listen');
    Quibo.stageCall('setMode', 'head');
    Quibo.el.root.setAttribute('data-mode', 'head');
    Quibo.flatView();
    Quibo.el.head.focus();
  },

  toggle() {
    if (Quibo.open) Quibo.fold();
    else Quibo.start();
  },

  // ---- Input ----------------------------------------------------------------------------

  onClick(event) {
    const target = event.target.closest('[data-q], [data-reply]');
    if (!target) return;
    if (target.hasAttribute('data-reply')) {
      Quibo.reply(target.getAttribute('data-reply'), target.textContent);
      return;
    }
    const q = target.getAttribute('data-q');
    if (q === 'head') Quibo.toggle();
    else if (q === 'fold') Quibo.fold();
    else if (q === 'close') Quibo.reply('done', 'No, thank you');
    else if (q === 'tip-close') Quibo.hideTip();
    else if (q === 'tips' || q === 'motion' || q === 'sound') Quibo.flip(q);
    else if (q === 'guide-next') Quibo.step(Quibo.guide ? Quibo.guide.at + 1 : 0);
    else if (q === 'guide-back') { if (Quibo.guide && Quibo.guide.at > 0) Quibo.step(Quibo.guide.at - 1); }
    else if (q === 'guide-stop') Quibo.endGuide(false);
  },

  flip(name) {
    if (name === 'tips') Quibo.prefs.tips = !Quibo.prefs.tips;
    else if (name === 'motion') Quibo.prefs.reduce = !Quibo.prefs.reduce;
    else Quibo.prefs.sound = !Quibo.prefs.sound;
    Quibo.savePrefs();
    Quibo.drawSwitches();
    if (name === 'motion') Quibo.applyReduce();
  },

  submit() {
    const text = Quibo.el.input.value.trim();
    // Ask with nothing typed: the box takes the focus, so the teacher sees where the words go.
    if (!text) {
      Quibo.el.input.focus();
      return;
    }
    Quibo.el.input.value = '';
    Quibo.wrote = true;
    Quibo.say(text, 'me');
    Quibo.respond(Quibo.engine.ask(text, Quibo.context()));
  },

  reply(value, label) {
    Quibo.say(String(label || '').trim(), 'me');
    Quibo.respond(Quibo.engine.choose(value, Quibo.context()));
  },

  respond(turn) {
    if (turn.action) Quibo.act(turn);
    else Quibo.show(turn);
  },

  onKey(event) {
    if (event.key === 'F1') {
      event.preventDefault();
      event.stopPropagation();
      Quibo.toggle();
      return;
    }
    if (event.key !== 'Escape') return;
    if (Quibo.guide) {
      const busy = document.fullscreenElement || document.querySelector('.school-dialog') ||
        (!!quiboShell() && quiboShell().overlayOpen());
      if (!busy) {
        event.preventDefault();
        event.stopPropagation();
        Quibo.endGuide(false);
      }
      return;
    }
    if (Quibo.open && Quibo.el.root.contains(document.activeElement)) {
      event.preventDefault();
      event.stopPropagation();
      Quibo.fold();
    }
  },

  onPointer(event) {
    if (!Quibo.stage) return;
    const box = Quibo.el.head.getBoundingClientRect();
    const x = (event.clientX - (box.left + box.width / 2)) / (window.innerWidth / 2);
    const y = (event.clientY - (box.top + box.height * (Quibo.open ? 0.3 : 0.5))) / (window.innerHeight / 2);
    Quibo.stageCall('look', x, y);
  },

  onPress(event) {
    if (Quibo.guide || Quibo.el.ring.hidden) return;
    if (Quibo.el.root.contains(event.target)) return;
    Quibo.unmark();
  },

  // ---- Carrying out and showing turns ---------------------------------------------------

  act(turn) {
    const action = turn.action;
    let went;
    try {
      const place = QUIBO_PLACES[action.place];
      went = !!place && place(action.args || {}) !== false;
    } catch (err) {
      went = false;
    }
    if (!went) {
      Quibo.show(Object.assign({}, turn, { say: QUIBO_UNAVAILABLE, mood: 'listen', action: null }));
      return;
    }
    const root = Quibo.el.root;
    root.classList.add('quibo-away');
    const back = () => {
      root.classList.remove('quibo-away');
      const control = action.highlight ? Quibo.mark(action.highlight) : null;
      Quibo.show(Object.assign({}, turn, { mood: control ? 'point' : turn.mood === 'point' ? 'listen' : turn.mood }));
    };
    if (Quibo.reduce) back();
    else window.setTimeout(back, QUIBO_AWAY_MS);
  },

  show(turn) {
    if (turn.guide && turn.guide.length) {
      Quibo.say(turn.say, 'bot');
      Quibo.startGuide(turn.guide);
      return;
    }
    Quibo.mood(turn.mood || 'listen');
    Quibo.el.replies.innerHTML = '';
    const lines = [{ text: turn.say }].concat((turn.steps || []).map((s, i) => ({ text: (i + 1) + '. ' + s, step: true })));
    Quibo.type(lines, () => {
      Quibo.el.replies.innerHTML = (turn.choices || []).map((c) => '<button type="button" class="quibo-chip" data-reply="' +
        escapeHtml(c.value) + '">' + escapeHtml(c.label) + '</button>').join('');
      // The suggestions took room from the log: the answer they follow stays in sight.
      Quibo.showNewest();
      if (!Quibo.open) return;
      if (turn.input && !Quibo.wrote) Quibo.el.input.focus();
      else {
        const first = Quibo.el.replies.querySelector('.quibo-chip');
        if (first) first.focus();
      }
      if (turn.end) window.setTimeout(() => { if (Quibo.open) Quibo.fold(); }, Quibo.reduce ? QUIBO_END_STILL_MS : QUIBO_END_MS);
    });
  },

  /** Adds a message to the log; the log keeps the latest few, scrolled to the end. */
  say(text, who) {
    const msg = document.createElement('div');
    msg.className = 'quibo-msg quibo-' + who;
    if (text) msg.innerHTML = '<p>' + escapeHtml(text) + '</p>';
    Quibo.append(msg);
    return msg;
  },

  append(msg) {
    const log = Quibo.el.log;
    log.appendChild(msg);
    while (log.children.length > QUIBO_LOG_MAX) log.removeChild(log.firstElementChild);
    Quibo.showNewest();
  },

  /**
   * Scrolls the log to its newest message: to the end while the message fits,
   * else to its first line, so a long answer on a short window is read from its start.
   */
  showNewest() {
    const log = Quibo.el.log;
    const last = log.lastElementChild;
    if (!last) return;
    const end = log.scrollHeight - log.clientHeight;
    log.scrollTop = Math.max(0, Math.min(end, last.offsetTop - QUIBO_LOG_TOP));
  },

  stopTyping() {
    if (Quibo.typing.timer) window.clearInterval(Quibo.typing.timer);
    const finish = Quibo.typing.finish;
    Quibo.typing = { timer: 0, finish: null };
    if (finish) finish();
  },

  /** Types the lines out word by word with one timer; a click, or keeping still, shows them whole. */
  type(lines, done) {
    Quibo.stopTyping();
    const msg = document.createElement('div');
    msg.className = 'quibo-msg quibo-bot';
    const paras = lines.map((line) => {
      const p = document.createElement('p');
      if (line.step) p.className = 'quibo-step';
      msg.appendChild(p);
      return { p, words: String(line.text).split(/\s+/).filter(Boolean), at: 0 };
    });
    Quibo.append(msg);
    const whole = () => {
      for (const para of paras) para.p.textContent = para.words.join(' ');
      Quibo.showNewest();
    };
    let finished = false;
    const finish = () => {
      if (finished) return;
      finished = true;
      if (Quibo.typing.timer) window.clearInterval(Quibo.typing.timer);
      Quibo.typing = { timer: 0, finish: null };
      whole();
      Quibo.stageCall('talk', false);
      done();
    };
    if (Quibo.reduce) {
      finish();
      return;
    }
    Quibo.stageCall('talk', true);
    msg.addEventListener('click', finish, { once: true });
    let line = 0;
    Quibo.typing.finish = finish;
    Quibo.typing.timer = window.setInterval(() => {
      while (line < paras.length && paras[line].at >= paras[line].words.length) line++;
      if (line >= paras.length) {
        finish();
        return;
      }
      const para = paras[line];
      para.p.textContent += (para.at ? ' ' : '') + para.words[para.at++];
      Quibo.showNewest();
    }, QUIBO_WORD_MS);
  },

  // ---- The ring ------------------------------------------------------------------------

  /** The first control of a mark that is on the screen, or null. */
  find(name) {
    return quiboMarked(name);
  },

  /** Rings a mark's control, scrolled into view; answers the control, or null when it is not on the screen. */
  mark(name) {
    const control = Quibo.find(name);
    if (!control) return null;
    if (typeof control.scrollIntoView === 'function') {
      control.scrollIntoView({ block: 'nearest', inline: 'nearest', behavior: Quibo.reduce ? 'auto' : 'smooth' });
    }
    Quibo.ringAround(control);
    Quibo.aimAt(control);
    if (Quibo.ringTimer) window.clearTimeout(Quibo.ringTimer);
    Quibo.ringTimer = window.setTimeout(() => { if (!Quibo.guide) Quibo.unmark(); }, QUIBO_RING_MS);
    return control;
  },

  ringAround(control) {
    const ring = Quibo.el.ring;
    const box = control.getBoundingClientRect();
    ring.style.left = Math.round(box.left - QUIBO_RING_GAP) + 'px';
    ring.style.top = Math.round(box.top - QUIBO_RING_GAP) + 'px';
    ring.style.width = Math.round(box.width + 2 * QUIBO_RING_GAP) + 'px';
    ring.style.height = Math.round(box.height + 2 * QUIBO_RING_GAP) + 'px';
    ring.hidden = false;
  },

  unmark() {
    if (Quibo.ringTimer) window.clearTimeout(Quibo.ringTimer);
    Quibo.ringTimer = 0;
    Quibo.el.ring.hidden = true;
    if (!Quibo.guide) {
      Quibo.stageCall('aim', null);
      if (Quibo.el.root.getAttribute('data-mood') === 'point') Quibo.mood('listen');
    }
  },

  /** Points the figure from its shoulder at the control's centre. */
  aimAt(control) {
    if (!Quibo.stage) return;
    const canvas = Quibo.el.canvas.getBoundingClientRect();
    const shoulder = Quibo.stageCall('shoulder') || QUIBO_SHOULDER;
    const box = control.getBoundingClientRect();
    const from = { x: canvas.left + canvas.width * shoulder.x, y: canvas.top + canvas.height * shoulder.y };
    Quibo.stageCall('aim', box.left + box.width / 2 - from.x, box.top + box.height / 2 - from.y);
  },

  // ---- Guides ---------------------------------------------------------------------------

  check(name) {
    const fn = QUIBO_DONE[name];
    if (!fn) return false;
    try {
      return !!fn();
    } catch (err) {
      return false;
    }
  },

  startGuide(steps) {
    if (Quibo.guide) Quibo.endGuide(true);
    const left = steps.filter((s) => !(s.skip && Quibo.check(s.skip)));
    if (!left.length) {
      Quibo.show(Quibo.engine.choose('guided', Quibo.context()));
      return;
    }
    Quibo.el.chat.hidden = true;
    Quibo.el.ring.classList.add('quibo-ring-guide');
    Quibo.guide = { steps: left, at: -1, control: null, serial: 0, moved: 0, checked: false, watch: 0 };
    Quibo.guide.watch = window.setInterval(Quibo.watch, QUIBO_WATCH_MS);
    Quibo.step(0);
  },

  /** Begins a step: its control is looked for, its place opened first when the control is not on the page. */
  step(index) {
    const guide = Quibo.guide;
    if (!guide) return;
    if (index >= guide.steps.length) {
      Quibo.endGuide(false, true);
      return;
    }
    const serial = ++guide.serial;
    guide.at = index;
    guide.moved++;
    guide.checked = false;
    const s = guide.steps[index];
    const begin = () => {
      if (!Quibo.guide || Quibo.guide.serial !== serial) return;
      const control = Quibo.find(s.mark);
      guide.control = control;
      if (control && typeof control.scrollIntoView === 'function') {
        control.scrollIntoView({ block: 'nearest', inline: 'nearest', behavior: Quibo.reduce ? 'auto' : 'smooth' });
      }
      const layout = document.body.getAttribute('data-layout');
      const text = (s.where && layout && s.where[layout]) || s.say || '';
      Quibo.el.count.textContent = 'Step ' + (index + 1) + ' of ' + guide.steps.length;
      Quibo.el.coachText.textContent = text + (control ? '' : QUIBO_NOT_SEEN);
      Quibo.el.back.hidden = index === 0;
      Quibo.el.next.textContent = index === guide.steps.length - 1 ? 'Done' : 'Next';
      Quibo.el.coach.hidden = false;
      Quibo.placeCoach();
      if (!control) Quibo.el.next.focus();
    };
    if (!Quibo.find(s.mark) && s.place && QUIBO_PLACES[s.place]) {
      try {
        QUIBO_PLACES[s.place](s.args || {});
      } catch (err) {
        // The step then says the control is not on the page, and Next carries on.
      }
      window.setTimeout(begin, Quibo.reduce ? QUIBO_PLACE_STILL_MS : QUIBO_PLACE_MS);
    } else begin();
  },

  watch() {
    const guide = Quibo.guide;
    if (!guide || guide.at < 0) return;
    const s = guide.steps[guide.at];
    if (s.done && !guide.checked && Quibo.check(s.done)) {
      guide.checked = true;
      const at = guide.at;
      window.setTimeout(() => { if (Quibo.guide === guide && guide.at === at) Quibo.step(at + 1); }, QUIBO_CHECK_MS);
    }
    if (!guide.control || !guide.control.isConnected || !quiboVisible(guide.control)) {
      const again = Quibo.find(s.mark);
      if (again !== guide.control) {
        guide.control = again;
        if (again) Quibo.el.coachText.textContent = Quibo.el.coachText.textContent.replace(QUIBO_NOT_SEEN, '');
      }
    }
    if (!Quibo.el.coach.hidden) Quibo.placeCoach();
  },

  /** A click on the ringed control moves a step without its own check on. */
  onGuideClick(event) {
    const guide = Quibo.guide;
    if (!guide || !guide.control || guide.at < 0) return;
    if (!guide.control.contains(event.target)) return;
    const s = guide.steps[guide.at];
    if (s.done) return;
    const moved = guide.moved;
    const at = guide.at;
    window.setTimeout(() => { if (Quibo.guide === guide && guide.moved === moved) Quibo.step(at + 1); }, QUIBO_CLICK_MS);
  },

  /** Lays the coach beside the control: below, above, to its left, or inside it. */
  placeCoach() {
    const guide = Quibo.guide;
    const coach = Quibo.el.coach;
    const w = coach.offsetWidth || 300;
    const h = coach.offsetHeight || 120;
    const W = window.innerWidth;
    const H = window.innerHeight;
    const gap = QUIBO_COACH_GAP;
    const edge = QUIBO_COACH_EDGE;
    const control = guide && guide.control;
    if (!control) {
      Quibo.el.ring.hidden = true;
      coach.style.left = Math.max(edge, W - w - 300) + 'px';
      coach.style.top = Math.max(edge, H - h - 160) + 'px';
      coach.setAttribute('data-side', 'none');
      Quibo.stageCall('aim', null);
      Quibo.mood('think');
      return;
    }
    Quibo.ringAround(control);
    const b = control.getBoundingClientRect();
    const cx = b.left + b.width / 2;
    const cy = b.top + b.height / 2;
    let side;
    let left;
    let top;
    if (b.bottom + gap + h < H - edge) {
      side = 'below';
      top = b.bottom + gap;
      left = cx - w / 2;
    } else if (b.top - gap - h > edge) {
      side = 'above';
      top = b.top - gap - h;
      left = cx - w / 2;
    } else if (b.left - gap - w > edge) {
      side = 'left';
      left = b.left - gap - w;
      top = cy - h / 2;
    } else {
      side = 'inside';
      top = b.top + 16;
      left = cx - w / 2;
    }
    left = Math.min(Math.max(edge, left), W - w - edge);
    top = Math.min(Math.max(edge, top), H - h - edge);
    const along = side === 'left' ? cy - top : cx - left;
    const span = side === 'left' ? h : w;
    coach.style.left = Math.round(left) + 'px';
    coach.style.top = Math.round(top) + 'px';
    coach.style.setProperty('--arrow', Math.round(Math.min(Math.max(QUIBO_ARROW_END, along), span - QUIBO_ARROW_END)) + 'px');
    coach.setAttribute('data-side', side);
    Quibo.aimAt(control);
    Quibo.mood('point');
  },

  /**
   * Ends the running guide.
   * @param {boolean} quiet folding or a new guide: nothing more is said
   * @param {boolean} [finished] the last step was done
   */
  endGuide(quiet, finished = false) {
    const guide = Quibo.guide;
    if (!guide) return;
    window.clearInterval(guide.watch);
    Quibo.guide = null;
    Quibo.el.coach.hidden = true;
    Quibo.el.ring.hidden = true;
    Quibo.el.ring.classList.remove('quibo-ring-guide');
    Quibo.stageCall('aim', null);
    if (quiet) return;
    Quibo.el.chat.hidden = !Quibo.open;
    if (Quibo.open) Quibo.show(Quibo.engine.choose(finished ? 'guided' : 'stopped', Quibo.context()));
  },

  // ---- Tips ----------------------------------------------------------------------------

  scheduleTip(ms) {
    if (Quibo.tip.timer) window.clearTimeout(Quibo.tip.timer);
    Quibo.tip.timer = window.setTimeout(Quibo.maybeTip, ms);
  },

  busy() {
    const active = document.activeElement;
    const typing = !!active && typeof active.closest === 'function' && !!active.closest('input, textarea, select, [role="listbox"]') &&
      !Quibo.el.root.contains(active);
    const presenter = !!quiboShell() && quiboShell().presenter;
    return Quibo.open || !Quibo.prefs.tips || !!document.fullscreenElement || !!document.querySelector('.school-dialog') ||
      !!(presenter && (presenter.presenting || presenter.projecting)) || typing;
  },

  maybeTip() {
    Quibo.tip.timer = 0;
    if (Quibo.tip.shown >= QUIBO_TIP_MAX) return;
    if (Quibo.busy()) {
      Quibo.scheduleTip(QUIBO_TIP_RETRY);
      return;
    }
    const launch = Quibo.onLaunch();
    const offer = document.getElementById('update');
    const offering = !!offer && !offer.hidden;
    const retry = document.getElementById('retryLessons');
    if (launch && !offering && !(retry && !retry.hidden)) {
      Quibo.scheduleTip(QUIBO_TIP_RETRY_LAUNCH);
      return;
    }
    const ctx = Quibo.context();
    let text = 'Need a hand? Just click me.';
    if (!Quibo.prefs.met) text = "Hi, I'm Quibo! Click me whenever you need help.";
    else if (launch) text = offering ? 'Not sure about the update? Click me.' : "Something went wrong? Click me and I'll help.";
    else if (ctx.state.updateAvailable) text = "An update is ready. Click me and I'll show you how to get it.";
    else if (Quibo.view === 'handouts') text = "Need help printing? Click me and I'll show you.";
    else if (Quibo.view === 'deck') text = "Want the slides on a projector? Click me and I'll show you.";
    Quibo.el.tipText.textContent = text;
    Quibo.el.tip.hidden = false;
    Quibo.tip.shown++;
    Quibo.tip.last = Date.now();
    if (Quibo.tip.hide) window.clearTimeout(Quibo.tip.hide);
    Quibo.tip.hide = window.setTimeout(Quibo.hideTip, QUIBO_TIP_SHOWN);
    Quibo.scheduleTip(QUIBO_TIP_EVERY);
  },

  hideTip() {
    if (Quibo.tip.hide) window.clearTimeout(Quibo.tip.hide);
    Quibo.tip.hide = 0;
    if (Quibo.el.tip) Quibo.el.tip.hidden = true;
  },
};
