// The slides window: draws exactly what the presenter sends, and hands the keys
// of a presentation remote paired with this window back to the presenter.
import { Presenter } from './presenter.js';
import { ProjectorLink } from './projector.js';

/** The shown slide's timer counts down here as on the presenter's screen. */
export const AUDIENCE_TIMER_MS = 250;
/** The greeting repeats until the presenter answers, in case it was not listening yet. */
export const AUDIENCE_HELLO_MS = 1000;
/** The keys a remote sends: they move the presenter, so they go back to it. */
export const AUDIENCE_KEYS = ['ArrowRight', 'ArrowDown', 'PageDown', ' ', 'Enter', 'ArrowLeft', 'ArrowUp', 'PageUp',
  'Backspace', 'Home', 'End', 'Escape'];

/** The slides window's page. */
export const Audience = {
  presenter: null,
  link: null,
  shown: false,
  hello: null,

  /** Makes the audience's presenter and link, and greets the presenter. */
  start() {
    const root = document.getElementById('presentation');
    this.presenter = new Presenter(root, { audience: true });
    this.link = new ProjectorLink('audience', (message) => this.onMessage(message));
    window.setInterval(() => this.presenter.tickTimers(), AUDIENCE_TIMER_MS);
    document.addEventListener('keydown', (event) => this.onKey(event));
    window.addEventListener('pagehide', (event) => {
      if (!event.persisted) this.link.send({ type: 'bye' });
    });
    const fill = document.querySelector('.aud-fill');
    if (fill && !this.insideHost()) {
      // The host opens this window full screen on the projector itself; a browser's popup needs the teacher.
      fill.hidden = false;
      fill.addEventListener('click', () => this.fillScreen());
      document.addEventListener('fullscreenchange', () => { fill.hidden = !!document.fullscreenElement; });
    }
    this.link.send({ type: 'hello' });
    this.hello = window.setInterval(() => {
      if (this.shown) window.clearInterval(this.hello);
      else this.link.send({ type: 'hello' });
    }, AUDIENCE_HELLO_MS);
  },

  /** Whether the page runs inside the desktop host (which has its own call into the page). */
  insideHost() {
    return !!(window.__lumevo__ && typeof window.__lumevo__.invoke === 'function');
  },

  /**
   * A message from the presenter.
   * @param {{type: string}} message
   */
  onMessage(message) {
    if (message.type === 'state' || message.type === 'blank') {
      this.presenter.showRemote(message);
      this.shown = true;
      window.clearInterval(this.hello);
      const wait = document.querySelector('.aud-wait');
      if (wait) wait.hidden = message.type === 'state';
    } else if (message.type === 'close') {
      window.close();
    }
  },

  /**
   * F fills the screen; the navigation keys go to the presenter.
   * @param {KeyboardEvent} event
   */
  onKey(event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === 'f' || event.key === 'F') {
      event.preventDefault();
      this.fillScreen();
      return;
    }
    if (!AUDIENCE_KEYS.includes(event.key)) return;
    // Esc in full screen only leaves full screen; the web view does that itself.
    if (event.key === 'Escape' && document.fullscreenElement) return;
    event.preventDefault();
    this.link.send({ type: 'key', key: event.key });
  },

  /** Fills the screen, on the projector's display when the web view can tell which it is. */
  async fillScreen() {
    if (document.fullscreenElement) return;
    let target = null;
    if (window.screen && window.screen.isExtended && typeof window.getScreenDetails === 'function') {
      try {
        const details = await window.getScreenDetails();
        target = details.screens.find((s) => !s.isPrimary) || details.currentScreen || null;
      } catch (err) {
        target = null;
      }
    }
    try {
      const asked = document.documentElement.requestFullscreen(target ? { screen: target } : undefined);
      Promise.resolve(asked).catch(() => {});
    } catch (err) {
      // Refused: the slide still fills the window.
    }
  },
};
