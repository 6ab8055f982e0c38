// How the assessments lie in the teacher's records: one record per assessment,
// the order of the list and the teacher's own questions in an index record, and
// the question versions used, one record per session. As one record, thousands
// of printed tests outgrew what one record may hold; this way a change writes
// only the records it touches. The shapes inside are the assessment model's.

/** The one record the assessments were kept in before: moved apart at the first start that finds it. */
export const ASSESS_KEY = 'lumevo.assessments';
/** Where a stored record that no longer parses is set aside before anything overwrites it. */
export const ASSESS_DAMAGED_KEY = 'lumevo.assessments.damaged';
/** The list's order (ids, newest first) and the sessions that have a record of versions used. */
export const ASSESS_INDEX_KEY = 'lumevo.assessments.index';
/** The teacher's own questions, kept whatever happens to the tests they were written for. */
export const ASSESS_OWN_KEY = 'lumevo.assessments.own';
/** One assessment: this prefix and its id. */
export const ASSESS_ONE_PREFIX = 'lumevo.assessment.';
/** The versions used of one session's questions (or of the teacher's own): this prefix and the session. */
export const ASSESS_USED_PREFIX = 'lumevo.assessments.used.';

/** The record key of one assessment. */
export function assessKey(id) {
  return ASSESS_ONE_PREFIX + encodeURIComponent(id);
}

/** The record key of one group's versions used. */
export function usedKey(group) {
  return ASSESS_USED_PREFIX + encodeURIComponent(group);
}

/** The group a question version's use is kept in: its session, or "own" for the teacher's own. */
export function usedGroup(versionId) {
  const id = String(versionId);
  return id.startsWith('own:') ? 'own' : id.split('/')[0];
}

/**
 * The records of a store record { list, own, used }, as [key, JSON text].
 * @param {*} data
 * @returns {Map<string, string>}
 */
export function splitAssessments(data) {
  const source = data && typeof data === 'object' && !Array.isArray(data) ? data : {};
  const out = new Map();
  const list = [];
  for (const a of Array.isArray(source.list) ? source.list : []) {
    if (!a || typeof a !== 'object' || typeof a.id !== 'string' || !a.id || out.has(assessKey(a.id))) continue;
    list.push(a.id);
    out.set(assessKey(a.id), JSON.stringify(a));
  }
  const groups = new Map();
  const used = source.used && typeof source.used === 'object' && !Array.isArray(source.used) ? source.used : {};
  for (const [id, entry] of Object.entries(used)) {
    const group = usedGroup(id);
    if (!groups.has(group)) groups.set(group, {});
    groups.get(group)[id] = entry;
  }
  for (const [group, entries] of groups) out.set(usedKey(group), JSON.stringify(entries));
  out.set(ASSESS_OWN_KEY, JSON.stringify(Array.isArray(source.own) ? source.own : []));
  out.set(ASSESS_INDEX_KEY, JSON.stringify({ list, used: [...groups.keys()] }));
  return out;
}

/**
 * The store record { list, own, used } put together from the records, as far
 * as they parse: an unreadable assessment or group is left out, never the rest.
 * @param {function(string): (string|null)} text a record's JSON text by key
 * @returns {{list: Array, own: Array, used: object}}
 */
export function joinAssessments(text) {
  const parse = (key, fallback) => {
    const raw = text(key);
    if (raw === null) return fallback;
    try {
      const value = JSON.parse(raw);
      return value === null ? fallback : value;
    } catch (err) {
      return fallback;
    }
  };
  const index = parse(ASSESS_INDEX_KEY, {});
  const ids = index && Array.isArray(index.list) ? index.list : [];
  const groups = index && Array.isArray(index.used) ? index.used : [];
  const list = [];
  for (const id of ids) {
    if (typeof id !== 'string') continue;
    const a = parse(assessKey(id), null);
    if (a) list.push(a);
  }
  const used = {};
  for (const group of groups) {
    if (typeof group !== 'string') continue;
    const entries = parse(usedKey(group), null);
    if (entries && typeof entries === 'object' && !Array.isArray(entries)) Object.assign(used, entries);
  }
  return { list, own: parse(ASSESS_OWN_KEY, []), used };
}
