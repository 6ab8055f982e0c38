// The link between the presenter in the main window and the slides window on
// the projector. Both pages share the application's origin, so a broadcast
// channel reaches the other page whoever opened it; in a plain browser the
// popup's window messages carry every message as well, for web views whose
// channel does not reach a popup.

/** The channel's name, and the popup's window name so a second open reuses it. */
export const PROJECTOR_CHANNEL = 'lumevo-projector';
/** The slides window's page, relative to the page that opens it. */
export const PROJECTOR_PAGE = 'audience.html';
/** The popup's size: a 1280 by 720 slide plus room for a title bar. */
export const PROJECTOR_POPUP_FEATURES = 'popup,width=1280,height=760';
/** How often a plain browser's popup is checked: closing it sends nothing we can rely on. */
export const PROJECTOR_WATCH_MS = 1000;
/** What the host answers when it opened the slides window. */
export const PROJECTOR_OPENED = ['projector', 'window'];

/**
 * One side of the link. The presenter's side opens and closes the slides
 * window; the audience's side answers it.
 */
export class ProjectorLink {
  /**
   * @param {"presenter"|"audience"} side this page's side
   * @param {(message: object) => void} onMessage receives each message of the other side
   */
  constructor(side, onMessage) {
    this.side = side;
    this.onMessage = onMessage;
    this.win = null;
    this.connected = false;
    this.instance = Date.now() + '-' + Math.random().toString(36).slice(2);
    this.seq = 0;
    this.seen = new Map();
    this.watch = null;
    this.channel = null;
    try {
      if (typeof window.BroadcastChannel === 'function') {
        this.channel = new window.BroadcastChannel(PROJECTOR_CHANNEL);
        this.channel.onmessage = (event) => this.receive(event.data);
      }
    } catch (err) {
      this.channel = null; // Without a channel the window messages still carry everything.
    }
    window.addEventListener('message', (event) => {
      // Only the peer window of the same origin may steer a presentation.
      const peer = this.peer();
      if (!peer || event.source !== peer || event.origin !== window.location.origin) return;
      this.receive(event.data);
    });
  }

  /** The other window, when this page has a handle on it: the popup or the opener. */
  peer() {
    const peer = this.side === 'presenter' ? this.win : window.opener;
    try {
      return peer && !peer.closed ? peer : null;
    } catch (err) {
      return null;
    }
  }

  /**
   * Sends a message to the other side by every route there is.
   * @param {{type: string}} message the type and its fields
   */
  send(message) {
    this.seq += 1;
    const full = Object.assign({}, message, { app: 'lumevo', from: this.side, instance: this.instance, seq: this.seq });
    const peer = this.peer();
    if (peer) {
      try {
        // Addressed to our own origin: a popup navigated elsewhere gets nothing.
        const origin = window.location.origin;
        peer.postMessage(full, origin && origin !== 'null' ? origin : '*');
      } catch (err) {
        // The other route may still get through.
      }
    }
    if (this.channel) {
      try {
        this.channel.postMessage(full);
      } catch (err) {
        // The window route may have got through.
      }
    }
  }

  /**
   * Takes a message from either route, counting each sender's message once.
   * @param {*} data what arrived
   */
  receive(data) {
    if (!data || typeof data !== 'object' || data.app !== 'lumevo' || data.from === this.side) return;
    if (typeof data.seq === 'number') {
      const last = this.seen.get(data.instance);
      if (last !== undefined && data.seq <= last) return;
      this.seen.set(data.instance, data.seq);
    }
    this.onMessage(data);
  }

  /**
   * Opens the slides window (presenter side).
   * @param {{auto?: boolean}} [options] auto: only when a second display is there
   * @returns {Promise<string>} "projector", "window", or "" when nothing opened
   */
  async open({ auto = false } = {}) {
    const pending = hostInvoke('audience_open', { force: !auto });
    if (pending) {
      let answer;
      try {
        answer = await pending;
      } catch (err) {
        answer = '';
      }
      if (!PROJECTOR_OPENED.includes(answer)) return '';
      this.connected = true;
      return answer;
    }
    if (auto && !(window.screen && window.screen.isExtended === true)) return '';
    let popup;
    try {
      popup = window.open(PROJECTOR_PAGE, PROJECTOR_CHANNEL, PROJECTOR_POPUP_FEATURES);
    } catch (err) {
      popup = null;
    }
    if (!popup) return '';
    this.win = popup;
    this.connected = true;
    window.clearInterval(this.watch);
    this.watch = window.setInterval(() => {
      let closed;
      try {
        closed = !this.win || this.win.closed;
      } catch (err) {
        closed = true;
      }
      if (closed) this.lost();
    }, PROJECTOR_WATCH_MS);
    return 'window';
  }

  /** Closes the slides window and forgets it without telling the owner. */
  close() {
    this.send({ type: 'close' });
    const pending = hostInvoke('audience_close', {});
    if (pending) {
      Promise.resolve(pending).catch(() => {});
    } else if (this.win) {
      try {
        this.win.close();
      } catch (err) {
        // The window may be gone already.
      }
    }
    this.lost(true);
  }

  /**
   * Forgets the slides window.
   * @param {boolean} [quiet] true: the owner is not told
   */
  lost(quiet = false) {
    const was = this.connected;
    this.connected = false;
    this.win = null;
    window.clearInterval(this.watch);
    this.watch = null;
    if (was && !quiet) this.onMessage({ type: 'bye' });
  }
}
