// The glass overlay: the one way a choice opens over the page. The page stays
// where it is behind a tint, a frosted panel holds the choice, Tab stays inside
// the panel while it is open and the focus goes back where it was afterwards,
// so a teacher on the keyboard never loses their place. With an anchor the
// panel opens beside its button and leaves the page untinted, so changes made
// in it show on the page behind as they are made.

/** How long the layer takes to fade out; it stays on the page that long. */
export const OVERLAY_FADE_MS = 160;
/** Room kept between an anchored panel and its button, and between a panel and the window's edges. */
export const OVERLAY_GAP_BELOW = 8;
export const OVERLAY_GAP_SIDE = 10;
export const OVERLAY_EDGE = 8;
/** An anchored panel's width. */
export const OVERLAY_ANCHORED_WIDTH = 400;
/** Where an anchor sits in the side panel or the icon rail, the panel opens to its right. */
export const OVERLAY_SIDE_ANCHOR = 'aside, [data-side], .ly-side, .ly-rail';
/** What Tab stops at inside a panel. */
export const OVERLAY_CONTROLS = 'button, a[href], input, select, textarea, [tabindex]';

/** The overlay: one panel at a time over the page. */
export const Overlay = {
  /** @type {{root: HTMLElement, panel: HTMLElement, back: Element|null, onClose: Function|null, onKey: Function|null, outside: Function}|null} */
  current: null,

  /** Whether a panel is open. */
  get isOpen() {
    return !!Overlay.current;
  },

  /**
   * Opens an empty panel over the page, replacing an open one quietly.
   * @param {object} options
   * @param {string} options.label the dialog's accessible name
   * @param {string} [options.cls] the panel's own classes
   * @param {Function} [options.onKey] the panel's key presses other than Esc and Tab
   * @param {Function} [options.onClose] called when the panel closes, not when it is replaced
   * @param {Element} [options.anchor] a button to open beside, without tinting the page
   * @returns {HTMLElement} the panel, for the caller to fill
   */
  open({ label = '', cls = '', onKey = null, onClose = null, anchor = null } = {}) {
    if (Overlay.current) Overlay.close({ quiet: true });
    const root = document.createElement('div');
    root.className = 'ov' + (anchor ? ' ov-pop' : '');
    const panel = document.createElement('div');
    panel.className = 'ov-panel' + (cls ? ' ' + cls : '');
    panel.setAttribute('role', 'dialog');
    panel.setAttribute('aria-modal', 'true');
    panel.setAttribute('aria-label', String(label));
    panel.tabIndex = -1;
    root.appendChild(panel);

    const record = { root, panel, back: document.activeElement, onClose, onKey };
    root.addEventListener('mousedown', (event) => {
      if (Overlay.current === record && !panel.contains(event.target)) Overlay.close();
    });
    root.addEventListener('keydown', (event) => {
      if (Overlay.current !== record) return;
      if (event.key === 'Escape' || event.key === 'Esc') {
        event.preventDefault();
        event.stopPropagation();
        Overlay.close();
      } else if (event.key === 'Tab') {
        Overlay.trap(event, panel);
      } else if (typeof onKey === 'function') {
        onKey(event);
      }
    });

    // A focus left outside the panel (its control redrawn away, a click on the panel's plain text)
    // must not let Tab wander into the page, nor Esc reach the page instead of closing the panel.
    record.outside = (event) => {
      if (Overlay.current !== record || panel.contains(event.target)) return;
      if (event.key === 'Tab') {
        Overlay.trap(event, panel);
      } else if (event.key === 'Escape' || event.key === 'Esc') {
        event.preventDefault();
        event.stopPropagation();
        Overlay.close();
      }
    };
    document.addEventListener('keydown', record.outside, true);

    Overlay.current = record;
    document.body.appendChild(root);
    if (anchor) Overlay.place(panel, anchor);
    const show = () => { if (Overlay.current === record) root.classList.add('ov-in'); };
    if (Overlay.still()) show();
    else window.requestAnimationFrame(show);
    return panel;
  },

  /**
   * Closes the open panel.
   * @param {object} [options]
   * @param {boolean} [options.quiet] another panel takes its place: onClose and the focus are left alone
   */
  close({ quiet = false } = {}) {
    const record = Overlay.current;
    if (!record) return;
    Overlay.current = null;
    const { root } = record;
    document.removeEventListener('keydown', record.outside, true);
    root.classList.remove('ov-in');
    root.classList.add('ov-out');
    if (quiet || Overlay.still()) root.remove();
    else window.setTimeout(() => root.remove(), OVERLAY_FADE_MS);
    if (quiet) return;
    if (typeof record.onClose === 'function') record.onClose();
    const back = record.back;
    if (back && back !== document.body && back.isConnected && typeof back.focus === 'function') {
      back.focus({ preventScroll: true });
    }
  },

  /**
   * Keeps Tab and Shift+Tab inside the panel: past the last control to the
   * first, before the first (or from outside) to the last.
   * @param {KeyboardEvent} event a Tab key press
   * @param {HTMLElement} panel
   */
  trap(event, panel) {
    const controls = Overlay.controls(panel);
    if (!controls.length) {
      event.preventDefault();
      return;
    }
    const first = controls[0];
    const last = controls[controls.length - 1];
    const at = document.activeElement;
    const inside = panel.contains(at);
    if (event.shiftKey && (at === first || !inside)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (at === last || !inside)) {
      event.preventDefault();
      first.focus();
    }
  },

  /**
   * The panel's controls Tab stops at: enabled, shown, not taken out of the order.
   * @param {HTMLElement} panel
   * @returns {HTMLElement[]}
   */
  controls(panel) {
    return [...panel.querySelectorAll(OVERLAY_CONTROLS)].filter((el) => {
      if (el.disabled || el.getAttribute('tabindex') === '-1') return false;
      if (el.tagName === 'INPUT' && el.type === 'hidden') return false;
      for (let node = el; node && node !== panel.parentNode; node = node.parentElement) {
        if (node.hidden || window.getComputedStyle(node).display === 'none') return false;
      }
      return true;
    });
  },

  /**
   * Sets an anchored panel beside its button, always whole on the screen: to
   * the right of an anchor in the side panel or rail, its foot level with the
   * anchor's (its top level with the anchor's when there is more room below);
   * under any other, its right edge with the anchor's, or above it when there is
   * more room above, so a button low on the page never gets a short panel. The
   * panel's height is the room it has, and its choices scroll inside.
   * @param {HTMLElement} panel
   * @param {Element} anchor
   */
  place(panel, anchor) {
    const spot = Overlay.spot(anchor.getBoundingClientRect(), window.innerWidth, window.innerHeight,
      !!(anchor.closest && anchor.closest(OVERLAY_SIDE_ANCHOR)));
    panel.style.position = 'fixed';
    for (const [prop, value] of Object.entries(spot)) panel.style[prop] = value + 'px';
  },

  /**
   * Where an anchored panel goes in a window of the given size.
   * @param {{top: number, right: number, bottom: number}} box the anchor's box
   * @param {number} width the window's
   * @param {number} height the window's
   * @param {boolean} side whether the anchor sits in the side panel or the rail
   * @returns {Object<string, number>} width, maxHeight and two of left, right, top, bottom, in pixels
   */
  spot(box, width, height, side) {
    const wide = Math.min(OVERLAY_ANCHORED_WIDTH, width - 2 * OVERLAY_EDGE);
    const round = (spot) => Object.fromEntries(Object.entries(spot).map(([k, v]) => [k, Math.round(v)]));
    if (side) {
      const left = Math.max(OVERLAY_EDGE, Math.min(box.right + OVERLAY_GAP_SIDE, width - wide - OVERLAY_EDGE));
      const above = box.bottom - 2 * OVERLAY_EDGE;
      const below = height - box.top - 2 * OVERLAY_EDGE;
      if (above >= below) return round({ width: wide, left, bottom: Math.max(OVERLAY_EDGE, height - box.bottom), maxHeight: above });
      return round({ width: wide, left, top: Math.max(OVERLAY_EDGE, box.top), maxHeight: below });
    }
    const right = Math.max(OVERLAY_EDGE, Math.min(width - box.right, width - wide - OVERLAY_EDGE));
    const below = height - box.bottom - OVERLAY_GAP_BELOW - 2 * OVERLAY_EDGE;
    const above = box.top - OVERLAY_GAP_BELOW - 2 * OVERLAY_EDGE;
    if (below >= above) return round({ width: wide, right, top: box.bottom + OVERLAY_GAP_BELOW, maxHeight: below });
    return round({ width: wide, right, bottom: height - box.top + OVERLAY_GAP_BELOW, maxHeight: above });
  },

  /** Whether movement is left out: the system asks for it, or the teacher's Reduce effects is on. */
  still() {
    if (document.documentElement.getAttribute('data-effects') === 'reduced') return true;
    return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  },
};
