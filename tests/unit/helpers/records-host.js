'use strict';
// The host's records commands for page tests, answering as the host does.
const { settle } = require('./page');

/**
 * The host's records commands over a map, as the host answers them: a key must
 * start "lumevo.", a value must parse as JSON and stay within `limit` bytes.
 * Answers can be held back (`hold`) to see what the page does meanwhile.
 */
function recordsHost(initial = {}, { limit = 4 * 1024 * 1024, page = 0 } = {}) {
  const host = {
    records: new Map(Object.entries(initial)),
    calls: [],
    held: null,
    refuse: null,
    answer(command, args) {
      if (command === 'records_read') {
        const keys = [...host.records.keys()].filter((k) => k.startsWith(args.prefix || '') && (!args.after || k > args.after)).sort();
        const some = page ? keys.slice(0, page) : keys;
        const out = { ok: true, records: Object.fromEntries(some.map((k) => [k, host.records.get(k)])) };
        if (some.length < keys.length) out.next = some[some.length - 1];
        if (host.damaged) out.damaged = host.damaged;
        return out;
      }
      if (command === 'records_write') {
        const refusal = host.refuse && host.refuse(args.key, args.value);
        if (refusal) return { ok: false, error: refusal };
        if (!args.key.startsWith('lumevo.')) return { ok: false, error: 'Lumevo cannot keep a record under this name.' };
        try {
          JSON.parse(args.value);
        } catch (err) {
          return { ok: false, error: 'This record could not be read, so it was not saved.' };
        }
        if (Buffer.byteLength(args.value) > limit) return { ok: false, error: 'This record is too large to keep. Nothing was changed.' };
        host.records.set(args.key, args.value);
        return { ok: true, saved: '2026-12-18T10:00:00Z' };
      }
      if (command === 'records_delete') return { ok: true, deleted: host.records.delete(args.key) };
      if (command === 'records_restore') return host.restore ? host.restore(args) : { ok: false, error: 'no' };
      throw new Error('unknown command ' + command);
    },
    invoke(command, args) {
      host.calls.push([command, JSON.parse(JSON.stringify(args))]);
      if (host.held && command !== 'records_read') {
        return new Promise((resolve) => host.held.push(() => resolve(host.answer(command, args))));
      }
      // A failure of the bridge rejects the call's promise, as the page's invoke does.
      return new Promise((resolve) => resolve(host.answer(command, args)));
    },
    /** Holds every later write's answer until release(). */
    hold() {
      host.held = [];
    },
    async release() {
      const waiting = host.held || [];
      host.held = null;
      for (const go of waiting) go();
      await settle();
    },
    /** The commands as a page's host option takes them (tests/unit/helpers/slides-world.js). */
    commands() {
      return Object.fromEntries(['records_read', 'records_write', 'records_delete', 'records_restore']
        .map((command) => [command, (args) => host.invoke(command, args)]));
    },
    writes() {
      return host.calls.filter(([c]) => c !== 'records_read');
    },
  };
  return host;
}

module.exports = { recordsHost };
