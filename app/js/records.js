// The teacher's records as the host keeps them. A page loads every "lumevo."
// record once before it starts, so the pages' `store` keeps answering reads
// synchronously from memory, and every write goes through to the host, which
// answers only once it is on the disk. The first page that loads them on a
// computer whose work still sits in the browser's own storage copies it in once.
import { ASSESS_KEY, splitAssessments } from './assess-records.js';

/** Every record the pages keep starts so; the host refuses any other key. */
export const RECORDS_PREFIX = 'lumevo.';
/** Set once the browser's storage has been copied in, so it is never read again. */
export const RECORDS_MOVED_KEY = 'lumevo.records.moved';
/** A developer's switch, not the teacher's work: it stays in the browser (the 3D tests set it there). */
export const RECORDS_LEFT_IN_BROWSER = ['lumevo.quibo3d.software'];
/** A text that does not parse is kept beside its key under this ending, never dropped. */
export const RECORDS_DAMAGED_SUFFIX = '.damaged';
/** Said when the bridge itself failed a write, with no sentence of the host's. */
export const RECORDS_NOT_KEPT = 'Your change could not be kept on this computer. Try again.';
/** Said when the host cannot give the page its records. */
export const RECORDS_NOT_READ = 'Your saved work could not be read, so Lumevo shows none of it for now. Close Lumevo and open it again.';

/**
 * The host's records in memory and the writes on their way. Reads see the
 * newest value written; a write the host refuses puts back what it holds.
 */
export const Records = {
  /** @type {Map<string, string>} key → JSON text the page reads */
  shown: new Map(),
  /** @type {Map<string, string>} key → JSON text the host has committed */
  kept: new Map(),
  /**
   * Per key, the write the host is busy with and the newest one waiting behind
   * it. One write per key at a time: the host runs commands on several
   * workers, so two writes of one key sent together could land in either order.
   * @type {Map<string, {next: ({text: (string|null), waiters: Function[]}|null), done: Promise}>}
   */
  busy: new Map(),
  /** @type {Function[]} called with the host's sentence when a write is refused */
  refusalListeners: [],
  /** The host's report of a damaged store moved aside at start, or null. */
  damaged: null,
  /** Whether the host's records are loaded (false outside the host or when they could not be read). */
  loaded: false,
  /** What went wrong reading them, for the page to say; empty when nothing did. */
  failure: '',

  /**
   * Loads every record from the host and puts this module behind `store`.
   * Outside the host it does nothing: the browser's storage serves.
   * @param {object} [options]
   * @param {Function} [options.invoke] the host call (hostInvoke)
   * @param {Storage|null} [options.browser] the browser's storage to move from
   * @returns {Promise<boolean>} whether the host's records now serve the page
   */
  async load({ invoke = hostInvoke, browser = Records.browserStorage() } = {}) {
    let call = invoke('records_read', { prefix: RECORDS_PREFIX });
    if (call === null) return false;
    const read = new Map();
    try {
      for (;;) {
        const answer = await call;
        if (!answer || answer.ok !== true) throw new Error(answer && answer.error ? answer.error : RECORDS_NOT_READ);
        for (const [key, text] of Object.entries(answer.records || {})) if (typeof text === 'string') read.set(key, text);
        if (answer.damaged && typeof answer.damaged === 'object') Records.damaged = answer.damaged;
        if (typeof answer.next !== 'string' || !answer.next) break;
        call = invoke('records_read', { prefix: RECORDS_PREFIX, after: answer.next });
      }
    } catch (err) {
      // The page still starts, on defaults, and writes nothing over what the host holds.
      Records.failure = RECORDS_NOT_READ;
      store.backend = { text: () => null, write: () => Promise.resolve({ ok: false, error: RECORDS_NOT_READ }) };
      return false;
    }
    Records.shown = new Map(read);
    Records.kept = new Map(read);
    Records.invoke = invoke;
    Records.loaded = true;
    store.backend = Records;
    if (!Records.shown.has(RECORDS_MOVED_KEY)) await Records.moveFromBrowser(browser);
    await Records.arrange();
    return true;
  },

  /** The browser's local storage, or null where it cannot be reached. */
  browserStorage() {
    try {
      return window.localStorage;
    } catch (err) {
      return null;
    }
  },

  /**
   * Copies every "lumevo." record of the browser's storage that the host does
   * not hold yet, then marks the move done. The browser's copy is left as it
   * is: an older Lumevo on this computer still finds its records. A text that
   * does not parse is kept as a JSON string beside its key, as an unreadable
   * assessments record always was. The mark is written only after every copy
   * was answered, so a move cut short runs again at the next start.
   * @param {Storage|null} browser
   */
  async moveFromBrowser(browser) {
    const found = [];
    try {
      for (let i = 0; browser && i < browser.length; i++) {
        const key = browser.key(i);
        if (typeof key === 'string' && key.startsWith(RECORDS_PREFIX) && !RECORDS_LEFT_IN_BROWSER.includes(key)) found.push([key, browser.getItem(key)]);
      }
    } catch (err) {
      // Storage that cannot be read has nothing to give.
    }
    const copies = [];
    for (const [key, text] of found) {
      if (typeof text !== 'string') continue;
      let parsed;
      try {
        parsed = JSON.parse(text);
      } catch (err) {
        copies.push([key.endsWith(RECORDS_DAMAGED_SUFFIX) ? key : key + RECORDS_DAMAGED_SUFFIX, JSON.stringify(text)]);
        continue;
      }
      // Hundreds of printed tests in one record can pass what one record may hold: they come in apart.
      if (key === ASSESS_KEY) copies.push(...splitAssessments(parsed));
      else copies.push([key, text]);
    }
    const writes = copies.filter(([key]) => !Records.shown.has(key)).map(([key, value]) => Records.write(key, value));
    await Promise.all(writes);
    await Records.write(RECORDS_MOVED_KEY, JSON.stringify({ at: new Date().toISOString(), records: writes.length }));
  },

  /**
   * Brings records of an older layout to today's: the assessments, once one
   * record (a backup made before may bring it back), become one record per
   * assessment beside an index. The old record is removed only after every new
   * one is kept.
   */
  async arrange() {
    const text = Records.shown.get(ASSESS_KEY);
    if (text === undefined) return;
    // The host keeps only JSON, so the old record parses.
    const old = JSON.parse(text);
    const results = await Promise.all([...splitAssessments(old)].map(([key, value]) =>
      (Records.shown.has(key) ? Promise.resolve({ ok: true }) : Records.write(key, value))));
    if (results.every((r) => r.ok)) await Records.write(ASSESS_KEY, null);
  },

  /** @param {string} key @returns {string|null} the record's JSON text */
  text(key) {
    const text = Records.shown.get(key);
    return text === undefined ? null : text;
  },

  /**
   * Writes a record (null removes it). Reads see it at once; the promise
   * answers once the host has it on the disk, or refused it, in which case
   * reads see again what the host holds and the refusal listeners hear why.
   * @param {string} key
   * @param {string|null} text
   * @returns {Promise<{ok: boolean, error?: string, saved?: string}>}
   */
  write(key, text) {
    if (text === null) Records.shown.delete(key);
    else Records.shown.set(key, text);
    return new Promise((resolve) => {
      const busy = Records.busy.get(key);
      if (busy) {
        // Only the newest waiting value matters: it replaces the one waiting before it.
        if (busy.next) busy.next.text = text;
        else busy.next = { text, waiters: [] };
        busy.next.waiters.push(resolve);
        return;
      }
      Records.send(key, { text, waiters: [resolve] });
    });
  },

  /** Sends one write of a key, then the one that waited behind it. */
  send(key, entry) {
    const slot = { next: null, done: null };
    Records.busy.set(key, slot);
    const call = entry.text === null
      ? Records.invoke('records_delete', { key })
      : Records.invoke('records_write', { key, value: entry.text });
    slot.done = Promise.resolve(call).then((answer) => {
      if (answer && answer.ok === true) return { ok: true, saved: answer.saved || '' };
      return { ok: false, error: answer && typeof answer.error === 'string' && answer.error ? answer.error : RECORDS_NOT_KEPT };
    }, () => ({ ok: false, error: RECORDS_NOT_KEPT })).then((result) => {
      if (result.ok) {
        if (entry.text === null) Records.kept.delete(key);
        else Records.kept.set(key, entry.text);
      } else if (!slot.next) {
        // Nothing newer is on its way: the page reads again what the host holds.
        if (Records.kept.has(key)) Records.shown.set(key, Records.kept.get(key));
        else Records.shown.delete(key);
        for (const listener of Records.refusalListeners) {
          try {
            listener(result.error, key);
          } catch (err) {
            // One listener failing does not keep the others from hearing.
          }
        }
      }
      for (const resolve of entry.waiters) resolve(result);
      Records.busy.delete(key);
      if (slot.next) Records.send(key, slot.next);
      return result;
    });
  },

  /** Resolves once every write sent so far has been answered. */
  async settled() {
    while (Records.busy.size) await Promise.all([...Records.busy.values()].map((slot) => slot.done));
  },

  /**
   * Calls the listener with the host's sentence whenever a write is refused
   * and nothing newer is on its way.
   * @param {function(string, string): void} listener
   */
  onRefused(listener) {
    Records.refusalListeners.push(listener);
  },

  /** The host call, set by load. */
  invoke: null,
};
