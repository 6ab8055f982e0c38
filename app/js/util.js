'use strict';
// The helpers every page script leans on; loaded before all of them.
// They are three globals because every module calls them by these short names.

/**
 * Small records kept in the web view's local storage as JSON. Storage may be
 * missing or refuse writes (a private window, a full disk): the application then
 * runs on defaults and simply forgets.
 */
const store = {
  /**
   * @param {string} key a "lumevo.<name>" key
   * @param {*} [fallback] what a missing, null, unreadable or unparsable record reads as
   * @returns {*}
   */
  get(key, fallback = null) {
    try {
      const text = window.localStorage.getItem(key);
      if (text === null) return fallback;
      const value = JSON.parse(text);
      return value === null ? fallback : value;
    } catch (err) {
      return fallback;
    }
  },

  /**
   * @param {string} key a "lumevo.<name>" key
   * @param {*} value written as JSON; a failed write is dropped on purpose
   */
  set(key, value) {
    try {
      window.localStorage.setItem(key, JSON.stringify(value));
    } catch (err) {
      // Nothing depends on the write: the value lives on in its module's memory.
    }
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
