'use strict';
// The helpers every page script leans on; loaded before all of them.
// They are three globals because every module calls them by these short names.

/**
 * Small records kept on this computer as JSON, one per "lumevo.<name>" key.
 * Inside Lumevo the host keeps them (records.js loads them before the page
 * starts and hands itself in as `backend`), so reads stay synchronous and come
 * from memory. Without a host (a plain browser, the page tests) they stay in
 * the browser's local storage, which may be missing or refuse writes: the page
 * then runs on defaults and simply forgets.
 */
const store = {
  /**
   * Where records are kept once the host's are loaded: text(key) and
   * write(key, text or null); null while the browser's storage serves.
   * @type {{text: function(string): (string|null), write: function(string, (string|null)): Promise<object>}|null}
   */
  backend: null,

  /**
   * @param {string} key a "lumevo.<name>" key
   * @param {*} [fallback] what a missing, null, unreadable or unparsable record reads as
   * @returns {*}
   */
  get(key, fallback = null) {
    const text = store.text(key);
    if (text === null) return fallback;
    try {
      const value = JSON.parse(text);
      return value === null ? fallback : value;
    } catch (err) {
      return fallback;
    }
  },

  /**
   * The record's JSON text as kept, or null when there is none or it cannot be read.
   * @param {string} key
   * @returns {string|null}
   */
  text(key) {
    if (store.backend) return store.backend.text(key);
    try {
      return window.localStorage.getItem(key);
    } catch (err) {
      return null;
    }
  },

  /**
   * Writes the value as JSON. Callers that tell the teacher it is saved wait
   * for the answer; the others may drop it, since the value lives on in their
   * module's memory.
   * @param {string} key a "lumevo.<name>" key
   * @param {*} value
   * @returns {Promise<{ok: boolean, error?: string}>} ok once the record is kept; with `settled`, the
   *   same answer, when it was known at once
   */
  set(key, value) {
    return store.write(key, JSON.stringify(value));
  },

  /**
   * Writes a record's JSON text, or removes the record for null.
   * @param {string} key
   * @param {string|null} text
   * @returns {Promise<{ok: boolean, error?: string}>}
   */
  write(key, text) {
    if (store.backend) return store.backend.write(key, text);
    let answer;
    try {
      if (text === null) window.localStorage.removeItem(key);
      else window.localStorage.setItem(key, text);
      answer = { ok: true };
    } catch (err) {
      answer = { ok: false, error: 'Your change could not be kept on this computer: ' + (err && err.message ? err.message : String(err)) };
    }
    // The browser's storage answers at once, so a caller may act on `settled`
    // without waiting a turn; the host's answer always comes later.
    const done = Promise.resolve(answer);
    done.settled = answer;
    return done;
  },

  /**
   * @param {string} key
   * @returns {Promise<{ok: boolean, error?: string}>}
   */
  remove(key) {
    return store.write(key, null);
  },
};

/**
 * Text made safe to place in markup, as element text or a quoted attribute.
 * @param {*} text null and undefined give ""
 * @returns {string}
 */
function escapeHtml(text) {
  if (text === null || text === undefined) return '';
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

/**
 * Calls a host command through the command bridge.
 * @param {string} command a host command name, such as "content_sync"
 * @param {object} [args] the command's named arguments
 * @returns {Promise<*>|null} the command's promise; null at once outside the host,
 *   so callers can tell "no host" from a failed command
 */
function hostInvoke(command, args = {}) {
  const host = window.__lumevo__;
  if (!host || typeof host.invoke !== 'function') return null;
  return host.invoke(command, args);
}
