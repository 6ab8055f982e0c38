// How the application looks and how each gallery page shows its items, kept on
// this computer. The look (navigation layout, theme, effects, spacing, text
// size, pictures) holds for the whole application; each gallery page keeps its
// own view (layout, what shows, pane, order). One panel, anchored beside the
// button that opened it, shows each choice on the page as it is pointed at and
// keeps it on a click. The record is read once and written whole; whatever in
// it is unsound (damaged, from an older shape, edited by hand) reads as its
// first value while the rest is kept.
import { App } from './app.js';
import { Layout, NAV_LAYOUTS } from './layout.js';
import { Overlay } from './overlay.js';

/** Browser storage key of the view record, owned here. */
export const VIEW_KEY = 'lumevo.view';
/** The look's keys with their first values: what an empty or damaged record reads as. */
export const VIEW_OWN = { nav: 'path', theme: 'ivory', effects: 'full', spacing: 'roomy', text: 'normal', icons: '2d' };
/** The values each key of the look may take; anything else is the key's first value. */
export const VIEW_OWN_CHOICES = {
  theme: ['ivory', 'dark', 'contrast'],
  effects: ['full', 'reduced'],
  spacing: ['roomy', 'compact'],
  text: ['normal', 'large'],
  icons: ['2d', '3d'],
};
/** A gallery's layouts with their labels, in the panel's order. */
export const VIEW_LAYOUTS = {
  large: 'Large covers', medium: 'Medium covers', small: 'Small covers', cards: 'Cards', list: 'List', details: 'Details',
};
/** The cover sizes the Ctrl + wheel steps through, from the largest. */
export const VIEW_SIZES = ['large', 'medium', 'small'];
/** The layout each page starts with. */
export const VIEW_DEFAULT = { library: 'large', browse: 'medium', subject: 'large', week: 'large' };
/** The pages that keep a view, by their name in the panel's label. */
export const VIEW_PLACE_NAMES = { library: 'The library', browse: 'The subjects', subject: 'The weeks', week: 'The sessions' };
/** Each page's orders, [key, label]; the empty key is the page's own order. */
export const VIEW_SORTS = {
  library: [['', 'As listed'], ['az', 'A to Z']],
  browse: [['', 'As listed'], ['az', 'A to Z'], ['ready', 'On this computer first']],
  subject: [['', 'As planned'], ['ready', 'Ready first']],
  week: [],
};
/** Each page's switches: [member, label, title]; a switch is on unless kept false. */
export const VIEW_SHOWS = {
  lines: ['Descriptions', 'The line under each title'],
  badges: ['Labels', 'The small labels: slides, status'],
  recent: ['Recently used', 'The places you opened lately, at the top'],
  taught: ['Taught marks', 'The sessions marked as taught, with the date'],
  later: ['Weeks coming later', 'The weeks still being written, under the term'],
};
/** Which switches each page offers. */
export const VIEW_PLACE_SHOWS = {
  library: ['lines', 'badges', 'recent'],
  browse: ['lines', 'badges'],
  subject: ['lines', 'badges', 'taught', 'later'],
  week: ['lines', 'badges', 'taught'],
};
/** Each page's panes, [key, label]; pages without any show no Pane choice. */
export const VIEW_PANES = {
  subject: [['', 'None'], ['details', 'Details']],
  week: [['', 'None'], ['details', 'Details'], ['preview', 'Preview of the slides']],
};
/** The look's radio groups in the panel: [member, heading, [value, label] ...]. */
export const VIEW_LOOK_GROUPS = [
  ['theme', 'Theme', [['ivory', 'Ivory'], ['dark', 'Dark'], ['contrast', 'High contrast']]],
  ['spacing', 'Spacing', [['roomy', 'Roomy'], ['compact', 'Compact']]],
  ['text', 'Text size', [['normal', 'Normal text'], ['large', 'Larger text']]],
  ['icons', 'Pictures', [['2d', 'Flat pictures'], ['3d', '3D pictures']]],
];
/** The Reduce effects switch's title, said where the teacher decides. */
export const VIEW_EFFECTS_TITLE = 'No movement and no glass: lighter work for an older laptop';

/** The look and the pages' views, kept on this computer. */
/** The marks by which Quibo's guides point at the radios of each member. */
const VIEW_GUIDES = { layout: ' data-guide="layouts"', pane: ' data-guide="panes"', nav: ' data-guide="nav-layouts"',
  theme: ' data-guide="themes"' };

export const PageView = {
  /** @type {object|null} the record once read: the look's keys and `places` */
  record: null,
  /** @type {{place: string, view: object, personal: object}|null} the change being pointed at, shown but not kept */
  temp: null,
  /** @type {{panel: HTMLElement, place: string, button: HTMLElement}|null} the open panel */
  shown: null,

  // ---- The record ----------------------------------------------------------

  /** The navigation layouts by key. */
  navLayouts() {
    return NAV_LAYOUTS;
  },

  /**
   * The record, read once: the look's first values under what was kept, each
   * unsound member replaced by its first value.
   * @returns {object}
   */
  read() {
    if (!PageView.record) PageView.record = PageView.clean(store.get(VIEW_KEY, null));
    return PageView.record;
  },

  /**
   * A sound record from whatever was kept.
   * @param {*} kept the parsed storage value
   * @returns {object} the look's keys and `places`
   */
  clean(kept) {
    const record = Object.assign({}, VIEW_OWN, { places: {} });
    if (!PageView.isRecord(kept)) return record;
    for (const key of Object.keys(VIEW_OWN)) {
      const allowed = key === 'nav' ? Object.keys(PageView.navLayouts()) : VIEW_OWN_CHOICES[key];
      if (allowed.includes(kept[key])) record[key] = kept[key];
    }
    // Reduce effects was once kept as a yes or no.
    if (typeof kept.effects === 'boolean') record.effects = kept.effects ? 'reduced' : 'full';
    const places = PageView.isRecord(kept.places) ? kept.places : {};
    for (const place of Object.keys(VIEW_DEFAULT)) {
      // A page's view was once kept at the top of the record.
      const view = PageView.cleanView(place, Object.prototype.hasOwnProperty.call(places, place) ? places[place] : kept[place]);
      if (Object.keys(view).length) record.places[place] = view;
    }
    return record;
  },

  /**
   * A sound view of one page: only the members the page has, with values it takes.
   * @param {string} place
   * @param {*} view a kept view; a bare layout name is taken as that layout
   * @returns {object}
   */
  cleanView(place, view) {
    if (typeof view === 'string') view = { layout: view };
    if (!PageView.isRecord(view)) return {};
    const out = {};
    if (Object.prototype.hasOwnProperty.call(VIEW_LAYOUTS, view.layout)) out.layout = view.layout;
    if ((VIEW_SORTS[place] || []).some(([key]) => key === view.sort)) out.sort = view.sort;
    for (const member of VIEW_PLACE_SHOWS[place] || []) {
      if (typeof view[member] === 'boolean') out[member] = view[member];
    }
    if ((VIEW_PANES[place] || []).some(([key]) => key === view.pane)) out.pane = view.pane;
    return out;
  },

  /** Whether a value is a plain record (not null, not a list). */
  isRecord(value) {
    return !!value && typeof value === 'object' && !Array.isArray(value);
  },

  /** Writes the record whole. */
  save() {
    store.set(VIEW_KEY, PageView.read());
  },

  // ---- Reading ---------------------------------------------------------------

  /**
   * The change being pointed at, while its panel is still on the page: a place
   * shown while pointing closes the panel quietly, and the preview goes with it.
   */
  pointed() {
    const shown = PageView.shown;
    if (shown && !shown.panel.isConnected) {
      PageView.shown = null;
      if (PageView.temp) {
        PageView.temp = null;
        PageView.apply();
      }
    }
    return PageView.temp;
  },

  /**
   * A page's view, with the change being pointed at on top.
   * @param {string} place library, browse, subject or week
   * @returns {object}
   */
  get(place) {
    const kept = Object.prototype.hasOwnProperty.call(PageView.read().places, place) ? PageView.read().places[place] : {};
    const view = Object.assign({}, kept);
    const temp = PageView.pointed();
    if (temp && temp.place === place) Object.assign(view, temp.view);
    return view;
  },

  /** The look, with the change being pointed at on top. */
  personal() {
    const record = PageView.read();
    const look = {};
    for (const key of Object.keys(VIEW_OWN)) look[key] = record[key];
    const temp = PageView.pointed();
    if (temp) Object.assign(look, temp.personal);
    return look;
  },

  /**
   * A page's layout: its own, else the page's first, else large covers.
   * @param {string} place
   * @returns {string}
   */
  layout(place) {
    const view = PageView.get(place);
    if (view.layout) return view.layout;
    return Object.prototype.hasOwnProperty.call(VIEW_DEFAULT, place) ? VIEW_DEFAULT[place] : 'large';
  },

  // ---- Changing ----------------------------------------------------------------

  /**
   * Keeps a change of a page's view; unsound members are left out.
   * @param {string} place
   * @param {object} change
   */
  set(place, change) {
    if (!Object.prototype.hasOwnProperty.call(VIEW_DEFAULT, place)) return;
    const record = PageView.read();
    const kept = Object.prototype.hasOwnProperty.call(record.places, place) ? record.places[place] : {};
    // An unsound member of the change is left out; the kept one stays.
    record.places[place] = Object.assign({}, kept, PageView.cleanView(place, change));
    PageView.save();
  },

  /**
   * Keeps a change of the look and applies it.
   * @param {object} change
   */
  setPersonal(change) {
    const record = PageView.read();
    const sound = PageView.clean(change);
    // Only the members the change names with a sound value; the kept ones stay.
    for (const key of Object.keys(VIEW_OWN)) {
      if (PageView.isRecord(change) && Object.prototype.hasOwnProperty.call(change, key) &&
        (sound[key] === change[key] || (key === 'effects' && typeof change.effects === 'boolean'))) {
        record[key] = sound[key];
      }
    }
    PageView.save();
    PageView.apply();
  },

  /** Forgets a page's view: layout, shows, pane and order. The look stays. */
  reset(place) {
    delete PageView.read().places[place];
    PageView.save();
  },

  /**
   * One cover size larger or smaller (Ctrl + wheel).
   * @param {string} place
   * @param {boolean} larger
   * @returns {boolean} whether the layout changed
   */
  step(place, larger) {
    const now = PageView.layout(place);
    const at = VIEW_SIZES.indexOf(now);
    let next;
    if (at < 0) next = 'medium';
    else next = VIEW_SIZES[Math.min(VIEW_SIZES.length - 1, Math.max(0, at + (larger ? -1 : 1)))];
    if (next === now) return false;
    PageView.set(place, { layout: next });
    if (PageView.shown) PageView.draw();
    return true;
  },

  // ---- Applying the look ---------------------------------------------------------

  /** The look on the root element and the navigation layout. */
  apply() {
    const look = PageView.personal();
    Layout.apply(look.nav);
    const root = document.documentElement;
    if (look.theme === 'ivory') root.removeAttribute('data-theme');
    else root.setAttribute('data-theme', look.theme);
    if (look.effects === 'reduced') root.setAttribute('data-effects', 'reduced');
    else root.removeAttribute('data-effects');
    // The slides and the dialogs keep their own light look; the rest is one switch each.
    root.setAttribute('data-spacing', look.spacing);
    root.setAttribute('data-text', look.text);
  },

  /** Draws the current gallery page again, after the look or a view changed. */
  redraw() {
    App.refresh();
  },

  // ---- The panel ------------------------------------------------------------------

  /**
   * Opens the panel beside a button: a page's view for a View button, else the Appearance panel.
   * @param {HTMLElement} button
   */
  open(button) {
    const place = (button && button.getAttribute && button.getAttribute('data-view-open')) || '';
    const label = place ? 'View: ' + (VIEW_PLACE_NAMES[place] || 'this page') : 'Appearance';
    const onClose = () => PageView.closed();
    const panel = Overlay.open({ label, cls: 'vw-panel', anchor: button, onClose });
    PageView.temp = null;
    PageView.shown = { panel, place, button };
    panel.addEventListener('click', (event) => PageView.onClick(event));
    panel.addEventListener('pointerover', (event) => PageView.onPoint(event));
    panel.addEventListener('focusin', (event) => PageView.onPoint(event));
    panel.addEventListener('pointerleave', () => PageView.preview(null));
    panel.addEventListener('keydown', (event) => PageView.onKey(event));
    PageView.draw();
    const checked = panel.querySelector('[data-vw-layout][aria-checked="true"], [role="radio"][aria-checked="true"]');
    const first = checked || panel.querySelector('button');
    if (first) first.focus({ preventScroll: true });
  },

  /** Closes the open panel. */
  close() {
    const shown = PageView.shown;
    if (shown) Overlay.close();
  },

  /** The panel closed: the preview goes, and the focus returns to the page's View button or the opener. */
  closed() {
    const shown = PageView.shown;
    PageView.shown = null;
    if (PageView.temp) PageView.preview(null);
    if (!shown) return;
    const again = shown.place
      ? [...document.querySelectorAll('[data-view-open]')].find((b) => b.getAttribute('data-view-open') === shown.place)
      : null;
    const target = again || (shown.button && shown.button.isConnected ? shown.button : null);
    if (target) target.focus({ preventScroll: true });
  },

  /** Draws the panel's content for its place, or the Appearance panel. */
  draw() {
    const shown = PageView.shown;
    if (!shown) return;
    shown.panel.innerHTML = shown.place ? PageView.placeHtml(shown.place) : PageView.appearanceHtml();
  },

  /** The close button of a panel's head. */
  closeButton() {
    return '<button type="button" class="vw-close" data-vw-close title="Close (Esc)" aria-label="Close">' + icon('xmark') +
      '</button>';
  },

  /** The panel of a page: its layout, what shows, its pane, its order, then the look. */
  placeHtml(place) {
    const view = PageView.get(place);
    const layout = PageView.layout(place);
    const name = VIEW_PLACE_NAMES[place] || 'This page';
    let html = '<header class="vw-head">' + icon('sliders') + '<div class="vw-head-text"><h2 class="vw-title">View</h2>' +
      '<p class="vw-sub">' + escapeHtml(name) + '</p></div>' + PageView.closeButton() + '</header>';
    html += '<section class="vw-group"><h3 class="vw-h3" id="vw-layout-h">Layout</h3>' +
      '<div class="vw-layouts" role="radiogroup" aria-labelledby="vw-layout-h">' +
      Object.entries(VIEW_LAYOUTS).map(([key, label]) => PageView.radio('layout', key, label, key === layout,
        '<span class="vw-pic vw-pic-' + escapeHtml(key) + '" aria-hidden="true">' + PageView.layoutPicture(key) + '</span>',
        'vw-layout')).join('') + '</div></section>';
    const shows = VIEW_PLACE_SHOWS[place] || [];
    if (shows.length) {
      html += '<section class="vw-group"><h3 class="vw-h3">Show</h3><div class="vw-switches">' + shows.map((member) =>
        PageView.toggle(member, VIEW_SHOWS[member][0], VIEW_SHOWS[member][1], view[member] !== false)).join('') +
        '</div></section>';
    }
    if (VIEW_PANES[place]) {
      html += PageView.radioGroup('pane', 'Pane', VIEW_PANES[place], view.pane || '');
    }
    const sorts = VIEW_SORTS[place] || [];
    if (sorts.length) html += PageView.radioGroup('sort', 'Order', sorts, view.sort || '');
    html += '<div class="vw-look"><h3 class="vw-h3 vw-look-head">For every page</h3>' + PageView.lookHtml() + '</div>';
    html += '<footer class="vw-foot"><button type="button" class="vw-reset" data-vw-reset>' + icon('rotate-left') +
      'Reset this view</button><p class="vw-hint">Ctrl + mouse wheel: the cover size</p></footer>';
    return html;
  },

  /** The Appearance panel: the look alone. */
  appearanceHtml() {
    return '<header class="vw-head">' + icon('sliders') + '<div class="vw-head-text"><h2 class="vw-title">Appearance</h2>' +
      '<p class="vw-sub">On this computer</p></div>' + PageView.closeButton() + '</header>' +
      '<div class="vw-look"><h3 class="vw-h3 vw-look-head">The whole app</h3>' + PageView.lookHtml() + '</div>' +
      '<footer class="vw-foot"><button type="button" class="vw-reset" data-vw-own-reset>' + icon('rotate-left') +
      'Back to the app\u2019s own look</button></footer>';
  },

  /** The look's choices: navigation, theme, Reduce effects, spacing, text size, pictures. */
  lookHtml() {
    const look = PageView.personal();
    let html = '<section class="vw-group"><h4 class="vw-h4" id="vw-nav-h">Navigation</h4>' +
      '<div class="vw-navs" role="radiogroup" aria-labelledby="vw-nav-h">' +
      Object.entries(PageView.navLayouts()).map(([key, label]) => PageView.radio('nav', key, label, look.nav === key,
        '<span class="vw-pic vw-nav-pic vw-nav-' + escapeHtml(key) + '" aria-hidden="true"><i></i><i></i><i></i></span>',
        'vw-nav')).join('') + '</div></section>';
    const [theme, ...rest] = VIEW_LOOK_GROUPS;
    html += PageView.radioGroup(theme[0], theme[1], theme[2], look[theme[0]], 'h4');
    html += '<div class="vw-switches">' + PageView.toggle('effects', 'Reduce effects', VIEW_EFFECTS_TITLE,
      look.effects === 'reduced') + '</div>';
    for (const [member, heading, choices] of rest) html += PageView.radioGroup(member, heading, choices, look[member], 'h4');
    return html;
  },

  /** A group of radio buttons under its heading. */
  radioGroup(member, heading, choices, value, level = 'h3') {
    const id = 'vw-' + member + '-h';
    return '<section class="vw-group"><' + level + ' class="vw-' + level + '" id="' + id + '">' + escapeHtml(heading) +
      '</' + level + '><div class="vw-choices" role="radiogroup" aria-labelledby="' + id + '">' +
      choices.map(([key, label]) => PageView.radio(member, key, label, key === value, '', 'vw-choice')).join('') +
      '</div></section>';
  },

  /** One radio button: a member and its value, checked or not, with an optional drawing. */
  radio(member, value, label, checked, picture, cls) {
    return '<button type="button" class="' + cls + '" role="radio" aria-checked="' + checked + '" data-vw-member="' +
      escapeHtml(member) + '" data-vw-value="' + escapeHtml(value) + '"' + (member === 'layout' ? ' data-vw-layout' : '') +
      (member === 'nav' ? ' data-layout-pick="' + escapeHtml(value) + '"' : '') +
      (member === 'theme' ? ' data-theme-pick="' + escapeHtml(value) + '"' : '') + (VIEW_GUIDES[member] || '') + '>' + picture +
      '<span class="vw-label">' + escapeHtml(label) + '</span></button>';
  },

  /** One switch: on or off, with its title. */
  toggle(member, label, title, on) {
    return '<button type="button" class="vw-switch" role="switch" aria-checked="' + on + '" data-vw-switch="' +
      escapeHtml(member) + '" title="' + escapeHtml(title) + '"><span class="vw-knob" aria-hidden="true"></span>' +
      '<span class="vw-label">' + escapeHtml(label) + '</span></button>';
  },

  /** A small drawing of a gallery layout, made of blocks. */
  layoutPicture(key) {
    const counts = { large: 2, medium: 3, small: 4, cards: 2, list: 3, details: 4 };
    return '<i></i>'.repeat(counts[key] || 3);
  },

  // ---- Choosing -------------------------------------------------------------------------

  /**
   * The change a control stands for, or null.
   * @param {HTMLElement} control a radio or a switch of the panel
   * @returns {{personal: boolean, change: object}|null}
   */
  changeOf(control) {
    const shown = PageView.shown;
    if (!control || !shown) return null;
    const member = control.getAttribute('data-vw-switch');
    if (member === 'effects') {
      return { personal: true, change: { effects: PageView.personal().effects === 'reduced' ? 'full' : 'reduced' } };
    }
    if (member) {
      return { personal: false, change: { [member]: PageView.get(shown.place)[member] === false } };
    }
    const radio = control.getAttribute('data-vw-member');
    if (!radio) return null;
    const value = control.getAttribute('data-vw-value');
    return { personal: Object.prototype.hasOwnProperty.call(VIEW_OWN, radio), change: { [radio]: value } };
  },

  /**
   * Shows a change on the page without keeping it; null ends the preview.
   * @param {{personal: boolean, change: object}|null} what
   */
  preview(what) {
    const shown = PageView.shown;
    let next = null;
    if (what) {
      next = { place: shown ? shown.place : '', view: what.personal ? {} : what.change, personal: what.personal ? what.change : {} };
    }
    if (JSON.stringify(next) === JSON.stringify(PageView.temp)) return;
    PageView.temp = next;
    PageView.apply();
    PageView.redraw();
  },

  /** Pointing or focus on a radio previews it; switches wait for a click. */
  onPoint(event) {
    const radio = event.target.closest && event.target.closest('[data-vw-member]');
    if (!radio) return;
    PageView.preview(PageView.changeOf(radio));
  },

  /**
   * The arrow keys move among a group's radios as in any radio group; the
   * choice reached is previewed by its focus, and Space or Enter keeps it.
   */
  onKey(event) {
    const steps = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };
    const radio = event.target.closest && event.target.closest('[role="radio"]');
    const group = radio && radio.closest('[role="radiogroup"]');
    if (!group || !(event.key in steps)) return;
    const radios = [...group.querySelectorAll('[role="radio"]')];
    const next = radios[(radios.indexOf(radio) + steps[event.key] + radios.length) % radios.length];
    event.preventDefault();
    next.focus();
  },

  /** A click in the panel, dispatched by the attribute it carries. */
  onClick(event) {
    const shown = PageView.shown;
    const target = event.target.closest && event.target.closest(
      '[data-vw-close], [data-vw-reset], [data-vw-own-reset], [data-vw-member], [data-vw-switch]');
    if (!target || !shown) return;
    if (target.hasAttribute('data-vw-close')) {
      PageView.close();
      return;
    }
    let again;
    if (target.hasAttribute('data-vw-reset')) {
      PageView.reset(shown.place);
      again = '[data-vw-reset]';
    } else if (target.hasAttribute('data-vw-own-reset')) {
      PageView.temp = null;
      PageView.setPersonal(Object.assign({}, VIEW_OWN));
      again = '[data-vw-own-reset]';
    } else {
      const what = PageView.changeOf(target);
      if (!what) return;
      PageView.temp = null;
      if (what.personal) PageView.setPersonal(what.change);
      else PageView.set(shown.place, what.change);
      const attr = target.hasAttribute('data-vw-switch') ? 'data-vw-switch' : 'data-vw-value';
      const member = target.getAttribute('data-vw-member');
      again = (member ? '[data-vw-member="' + member + '"]' : '') + '[' + attr + '="' + target.getAttribute(attr) + '"]';
    }
    PageView.temp = null;
    PageView.apply();
    PageView.redraw();
    PageView.draw();
    const control = shown.panel.querySelector(again);
    if (control) control.focus({ preventScroll: true });
  },
};
