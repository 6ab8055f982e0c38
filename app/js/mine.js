// The teacher's own places on this computer: pins on the library, the places
// used lately and the sessions marked as taught. A place is its address, so a
// pin or a recent place opens like any link. The record is read once and
// written whole on every change. What is read is checked member by member:
// a record edited by hand or cut short keeps what is sound and forgets the rest,
// so one bad entry never costs the teacher their other places.

/** Browser storage key of the teacher's keepings, owned here. */
export const MINE_KEY = 'lumevo.mine';
/** Places kept as recently used; the library shows fewer, so a pinned one never leaves the row short. */
export const MINE_RECENT = 8;
/** A place is an address of the application; anything longer than this was not made by it. */
export const MINE_PLACE = /^#\/[^\s<>"]{0,400}$/;
/** Only a session page is taught: `#/s/<subject>/t<term>/w<week>/s<n>`. */
export const MINE_SESSION = /^#\/s\/[^/\s<>"]{1,200}\/t\d{1,4}\/w\d{1,4}\/s\d{1,4}$/;
/** A kept day, `YYYY-MM-DD` in local time. */
export const MINE_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;
/** Month names in British English, written out here so every computer shows the same words. */
export const MINE_MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
  'November', 'December'];

/** The teacher's keepings: pins, recent places and taught days. */
export const Mine = {
  /** @type {{pins: string[], recent: string[], taught: Object<string, string>}|null} the record, once read */
  kept: null,

  /**
   * The record, read from storage the first time and kept in memory after.
   * @returns {{pins: string[], recent: string[], taught: Object<string, string>}} a copy: change it through Mine
   */
  read() {
    const kept = Mine.record();
    return { pins: kept.pins.slice(), recent: kept.recent.slice(), taught: Object.assign({}, kept.taught) };
  },

  /**
   * @param {string} hash a place's address
   * @returns {boolean} whether it is pinned to the library
   */
  pinned(hash) {
    return Mine.record().pins.includes(hash);
  },

  /**
   * Pins a place first, or unpins it.
   * @param {string} hash a place's address
   * @returns {boolean} whether it is pinned now
   */
  togglePin(hash) {
    const kept = Mine.record();
    if (kept.pins.includes(hash)) {
      kept.pins = kept.pins.filter((pin) => pin !== hash);
      Mine.write();
      return false;
    }
    if (!Mine.isPlace(hash)) return false;
    kept.pins.unshift(hash);
    Mine.write();
    return true;
  },

  /**
   * Records a place as used now: first in the recent places, its older copy gone.
   * @param {string} hash a place's address; an empty one is ignored
   */
  used(hash) {
    if (!Mine.isPlace(hash)) return;
    const kept = Mine.record();
    if (kept.recent[0] === hash) return;
    kept.recent = [hash].concat(kept.recent.filter((place) => place !== hash)).slice(0, MINE_RECENT);
    Mine.write();
  },

  /**
   * @param {string} hash a session page's address
   * @returns {string} the day it was marked taught, `YYYY-MM-DD`, or ""
   */
  taughtOn(hash) {
    const taught = Mine.record().taught;
    return typeof hash === 'string' && Object.prototype.hasOwnProperty.call(taught, hash) ? taught[hash] : '';
  },

  /**
   * Marks a session as taught today, or clears its mark.
   * @param {string} hash a session page's address
   * @returns {string} the day now kept, or "" when cleared (or not a session)
   */
  toggleTaught(hash) {
    const kept = Mine.record();
    if (Mine.taughtOn(hash)) {
      delete kept.taught[hash];
      Mine.write();
      return '';
    }
    if (typeof hash !== 'string' || !MINE_SESSION.test(hash)) return '';
    kept.taught[hash] = Mine.today();
    Mine.write();
    return kept.taught[hash];
  },

  /**
   * A kept day for the teacher: "9 October 2026", or "9 Oct" when short.
   * @param {string} iso `YYYY-MM-DD`
   * @param {boolean} [short]
   * @returns {string} "" when it is not such a day
   */
  date(iso, short = false) {
    const parts = Mine.day(iso);
    if (!parts) return '';
    const month = MINE_MONTHS[parts.month - 1];
    return parts.day + ' ' + (short ? month.slice(0, 3) : month + ' ' + parts.year);
  },

  // ---- Internals -------------------------------------------------------------

  /** The record in memory, read and checked the first time it is needed. */
  record() {
    if (!Mine.kept) Mine.kept = Mine.sound(store.get(MINE_KEY, null));
    return Mine.kept;
  },

  /**
   * What can be kept of a stored record: each member falls back to empty when
   * missing or of the wrong type, and each entry that is not sound is left out.
   * @param {*} raw the stored value, as parsed
   * @returns {{pins: string[], recent: string[], taught: Object<string, string>}}
   */
  sound(raw) {
    const record = raw && typeof raw === 'object' && !Array.isArray(raw) ? raw : {};
    const places = (list) => (Array.isArray(list) ? list : [])
      .filter((place, i, all) => Mine.isPlace(place) && all.indexOf(place) === i);
    const taught = {};
    const days = record.taught && typeof record.taught === 'object' && !Array.isArray(record.taught) ? record.taught : {};
    for (const [hash, day] of Object.entries(days)) {
      if (MINE_SESSION.test(hash) && Mine.day(day)) taught[hash] = day;
    }
    return { pins: places(record.pins), recent: places(record.recent).slice(0, MINE_RECENT), taught };
  },

  /** Writes the record whole; storage that refuses it only means nothing is kept past this page. */
  write() {
    store.set(MINE_KEY, Mine.kept);
  },

  isPlace(hash) {
    return typeof hash === 'string' && MINE_PLACE.test(hash);
  },

  /** A real calendar day's parts, or null: 2026-02-30 is not one. */
  day(iso) {
    const match = typeof iso === 'string' ? MINE_DAY.exec(iso) : null;
    if (!match) return null;
    const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
    if (month < 1 || month > 12 || day < 1 || day > new Date(year, month, 0).getDate()) return null;
    return { year, month, day };
  },

  /** Today in local time, as the teacher's calendar says it. */
  today() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return String(now.getFullYear()).padStart(4, '0') + '-' + two(now.getMonth() + 1) + '-' + two(now.getDate());
  },
};
