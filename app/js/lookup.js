// Lesson look-ups: a subject, deck, week, session or document by its id, the
// one place every page asks the lesson registries (SUBJECTS and DECKS, which the
// lesson files fill through the lesson model before any module runs). Records a
// lesson file left malformed read as missing, never as an error.

const own = (table, id) => (typeof id === 'string' && Object.prototype.hasOwnProperty.call(table, id) ? table[id] : null);

/**
 * A registered subject from its id or its record.
 * @param {string|object} subject
 * @returns {object|null}
 */
export function subjectById(subject) {
  return own(SUBJECTS, subject && typeof subject === 'object' ? subject.id : subject);
}

/**
 * A registered deck.
 * @param {string} id
 * @returns {object|null}
 */
export function deckById(id) {
  return own(DECKS, id);
}

/** A period's weeks that are records. */
export function weeksOf(period) {
  return period && Array.isArray(period.weeks) ? period.weeks.filter((w) => w && typeof w === 'object') : [];
}

/** A week's sessions that are records. */
export function sessionsOf(week) {
  return week && Array.isArray(week.sessions) ? week.sessions.filter((s) => s && typeof s === 'object') : [];
}

/**
 * The subject, period and week of a place.
 * @param {string|object} subject an id or a record
 * @param {number} term
 * @param {number} week
 * @returns {{record: object, period: object, week: object}|null} null when any of them is missing
 */
export function weekOf(subject, term, week) {
  const record = subjectById(subject);
  if (!record || !Array.isArray(record.terms)) return null;
  const period = record.terms.find((p) => p && p.term === term);
  const wk = period && weeksOf(period).find((w) => w.week === week);
  return wk ? { record, period, week: wk } : null;
}

/**
 * A session of a week.
 * @returns {object|null} the session record
 */
export function sessionOf(subject, term, week, n) {
  const found = weekOf(subject, term, week);
  return found ? sessionsOf(found.week).find((s) => s.n === n) || null : null;
}

/**
 * A subject's documents; a lesson whose list fails has none, and pages still draw.
 * @param {object} record a subject record
 * @returns {object[]}
 */
export function docsOf(record) {
  if (!record || typeof record.docs !== 'function') return [];
  try {
    const docs = record.docs();
    return Array.isArray(docs) ? docs.filter((d) => d && typeof d === 'object') : [];
  } catch (err) {
    return [];
  }
}

/**
 * One document of a subject.
 * @param {string|object} subject an id or a record
 * @param {string} id the document's id
 * @returns {object|null}
 */
export function docById(subject, id) {
  return docsOf(subjectById(subject)).find((d) => d.id === id) || null;
}
