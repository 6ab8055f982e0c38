// The assessment model: the teacher's tests kept on this computer, the Table of
// Specifications planned from the sessions taught, one question placed in each
// item from the lessons' question bank and the teacher's own questions, the
// printed sets with their own orders and versions, and the frozen printed
// versions. Every choice that looks random comes from a generator seeded with
// the assessment's own seed, never the time or the machine, so the same
// assessment gives the same sets on every computer and after every reload.
import * as Lookup from './lookup.js';
import { Schedule } from './schedule.js';
import { lessonContext } from './school.js';
import { ASSESS_DAMAGED_KEY, ASSESS_INDEX_KEY, ASSESS_KEY, assessKey, joinAssessments, splitAssessments, usedKey } from './assess-records.js';

export { ASSESS_KEY, ASSESS_DAMAGED_KEY };
/** The six levels of the revised Bloom's taxonomy; their order is "nearest level" and the sort order. */
export const ASSESS_LEVELS = [
  { key: 'remember', label: 'Remember', short: 'R', description: 'Recall a fact, a term or a step: name it, list it.', example: 'List the seven details of a complete reservation.' },
  { key: 'understand', label: 'Understand', short: 'U', description: 'Explain, classify or give the reason: what it means, which kind it is, why.', example: 'Why is "7:30" written as "7:30 p.m."?' },
  { key: 'apply', label: 'Apply', short: 'Ap', description: 'Use a rule or a procedure in a new situation.', example: 'A party of 3 asks for a table: which table do you give?' },
  { key: 'analyze', label: 'Analyze', short: 'An', description: 'Break a case into its parts: what is missing, what went wrong.', example: 'Two steps are missing from this call: which?' },
  { key: 'evaluate', label: 'Evaluate', short: 'E', description: 'Judge against a rule or criteria, and say why.', example: 'Which reply to the guest is honest and correct?' },
  { key: 'create', label: 'Create', short: 'C', description: 'Put the parts together into something new.', example: 'Write the reply to the guest, in its six parts.' },
];
/** The level keys in their order, for the loops that walk every level. */
export const ASSESS_LEVEL_KEYS = ASSESS_LEVELS.map((level) => level.key);
/** The difficulty groups, each over two levels. */
export const ASSESS_GROUPS = [
  { key: 'easy', label: 'Easy', levels: ['remember', 'understand'] },
  { key: 'average', label: 'Average', levels: ['apply', 'analyze'] },
  { key: 'difficult', label: 'Difficult', levels: ['evaluate', 'create'] },
];
/** A test's share of Easy, Average and Difficult items, in per cent; the first is the default and the fallback. */
export const ASSESS_BALANCES = { '60-30-10': [60, 30, 10], '50-30-20': [50, 30, 20], '70-20-10': [70, 20, 10] };
/** The balance that means every cell is set by hand and never planned. */
export const ASSESS_HAND = 'hand';
export const ASSESS_KINDS = [
  { key: 'summative', label: 'Summative Assessment', description: 'Weeks or sessions taught, through a Table of Specifications.' },
  { key: 'exam', label: 'Term Examination', description: 'The term\'s lessons, through a Table of Specifications.' },
  { key: 'quiz', label: 'Session quiz', description: 'A session\'s own assessment made again with other versions of its questions. No TOS.' },
  { key: 'performance', label: 'Performance Assessment', description: 'Tasks scored with a rubric, through a Table of Specifications.' },
  { key: 'custom', label: 'Custom', description: 'Your own kind, through a Table of Specifications.' },
];
/** Question types, each a part of a printed paper, in the paper's order. */
export const ASSESS_TYPES = [
  { key: 'mc', label: 'Multiple choice', directions: 'Choose the best answer. Write the letter on the line before the number.' },
  { key: 'short', label: 'Short answer', directions: 'Answer each in one to three sentences.' },
  { key: 'task', label: 'Tasks', directions: 'Do each task as asked. The points are given with each task.' },
];
/** The grading component a test is recorded as; "qa" stays the key of assessments already saved. */
export const ASSESS_COMPONENTS = [
  { key: '', label: 'Not recorded yet' },
  { key: 'ww', label: 'Written Work' },
  { key: 'pt', label: 'Performance Task' },
  { key: 'qa', label: 'Term Assessment' },
];
/** Set labels; a test has at most six sets. */
export const ASSESS_SETS = 'ABCDEF';
export const ASSESS_LETTERS = ['A', 'B', 'C', 'D'];
export const ASSESS_MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
  'October', 'November', 'December'];
/** Limits of the stored fields, so a record edited by hand cannot stretch a page or a paper. */
export const ASSESS_LIMITS = { name: 90, sign: 80, items: [1, 100, 30], minutes: [0, 240, 60], sets: [1, 6, 2], weight: [0, 999], cell: [0, 99] };
/** A session's length when its plan has no flow. */
export const ASSESS_SESSION_MINUTES = 90;

// ---------------------------------------------------------------------------
// Free functions

/**
 * 32-bit FNV-1a over the text's code points (not UTF-16 units).
 * @param {string} text
 * @returns {number} unsigned 32-bit
 */
export function assessHash(text) {
  let h = 2166136261;
  for (const ch of String(text)) {
    h ^= ch.codePointAt(0);
    h = Math.imul(h, 16777619) >>> 0;
  }
  return h >>> 0;
}

/**
 * A mulberry32 generator whose state starts at the seed's hash.
 * @param {string} seed
 * @returns {() => number} fractions in [0, 1)
 */
export function assessRandom(seed) {
  let state = assessHash(seed);
  return () => {
    state = (state + 0x6D2B79F5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * A shuffled copy (Fisher and Yates from the end) drawn from a fresh generator.
 * @template T
 * @param {T[]} list
 * @param {string} seed
 * @returns {T[]}
 */
export function assessShuffle(list, seed) {
  const out = list.slice();
  const random = assessRandom(seed);
  for (let i = out.length - 1; i >= 1; i -= 1) {
    const j = Math.floor(random() * (i + 1));
    const kept = out[i];
    out[i] = out[j];
    out[j] = kept;
  }
  return out;
}

/**
 * Whole shares in proportion to the weights that add up to the total exactly
 * (largest remainders, ties to the earlier position).
 * @param {number} total
 * @param {number[]} weights negative weights count as 0
 * @returns {number[]}
 */
export function assessAllocate(total, weights) {
  const w = weights.map((x) => (Number.isFinite(Number(x)) && Number(x) > 0 ? Number(x) : 0));
  const sum = w.reduce((s, x) => s + x, 0);
  if (!(sum > 0) || !(total > 0)) return w.map(() => 0);
  const exact = w.map((x) => (total * x) / sum);
  const shares = exact.map((x) => Math.floor(x));
  let left = total - shares.reduce((s, x) => s + x, 0);
  const order = exact.map((x, i) => [x - Math.floor(x), i]).sort((p, q) => (q[0] - p[0]) || (p[1] - q[1]));
  for (let k = 0; left > 0 && k < order.length; k += 1, left -= 1) shares[order[k][1]] += 1;
  return shares;
}

/** @returns {string} the kind's label; the first kind's for an unknown key */
export function assessKindName(kind) {
  return (ASSESS_KINDS.find((k) => k.key === kind) || ASSESS_KINDS[0]).label;
}

/** @returns {string} the component's label; the first one's for an unknown key */
export function assessComponentName(component) {
  return (ASSESS_COMPONENTS.find((c) => c.key === component) || ASSESS_COMPONENTS[0]).label;
}

/** @returns {string} the level's label; the key itself for an unknown level */
export function assessLevelName(level) {
  const found = ASSESS_LEVELS.find((l) => l.key === level);
  return found ? found.label : String(level === undefined || level === null ? '' : level);
}

/**
 * A date as the documents print it, the Philippine way, "October 11, 2026"; "" for an empty or invalid date.
 * A bare YYYY-MM-DD is read as that calendar day, never shifted by the time zone.
 * @param {string} iso
 * @returns {string}
 */
export function assessDate(iso) {
  const text = typeof iso === 'string' ? iso.trim() : '';
  if (!text) return '';
  const day = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  let y;
  let m;
  let d;
  if (day) {
    [y, m, d] = [Number(day[1]), Number(day[2]), Number(day[3])];
    const check = new Date(Date.UTC(y, m - 1, d));
    if (check.getUTCFullYear() !== y || check.getUTCMonth() !== m - 1 || check.getUTCDate() !== d) return '';
  } else {
    const at = new Date(text);
    if (Number.isNaN(at.getTime())) return '';
    [y, m, d] = [at.getFullYear(), at.getMonth() + 1, at.getDate()];
  }
  return ASSESS_MONTHS[m - 1] + ' ' + d + ', ' + String(y).padStart(4, '0');
}

/**
 * Whole numbers in a table whose rows add up to rowTotals and whose columns add
 * up to colTotals, each as near its share (row total times column total over
 * the whole) as rounding allows: the floors first, then one more to the largest
 * remainders where both the row and the column still lack, ties to the earlier
 * row, then the earlier column.
 * @param {number[]} rowTotals
 * @param {number[]} colTotals with the same sum as rowTotals
 * @returns {number[][]}
 */
export function assessSplit(rowTotals, colTotals) {
  const total = rowTotals.reduce((t, n) => t + n, 0);
  const out = rowTotals.map(() => colTotals.map(() => 0));
  if (total <= 0) return out;
  const rowNeed = rowTotals.slice();
  const colNeed = colTotals.slice();
  const order = [];
  rowTotals.forEach((r, i) => colTotals.forEach((c, j) => {
    const ideal = (r * c) / total;
    out[i][j] = Math.floor(ideal);
    rowNeed[i] -= out[i][j];
    colNeed[j] -= out[i][j];
    order.push([ideal - out[i][j], i, j]);
  }));
  order.sort((p, q) => q[0] - p[0] || p[1] - q[1] || p[2] - q[2]);
  let left = rowNeed.reduce((t, n) => t + n, 0);
  while (left > 0) {
    let moved = false;
    for (const [, i, j] of order) {
      if (rowNeed[i] > 0 && colNeed[j] > 0) {
        out[i][j] += 1;
        rowNeed[i] -= 1;
        colNeed[j] -= 1;
        left -= 1;
        moved = true;
      }
    }
    if (!moved) break;
  }
  return out;
}

/**
 * The grade and the section, once: the section alone when it already names the grade.
 * @returns {string}
 */
export function assessClass(grade, section) {
  const g = typeof grade === 'string' ? grade.trim() : '';
  const s = typeof section === 'string' ? section.trim() : '';
  if (g && s && s.toLowerCase().includes(g.toLowerCase())) return s;
  return [g, s].filter((t) => t).join(' ');
}

// ---------------------------------------------------------------------------
// The model

/** The assessments: the store, the lessons' questions, the TOS, the sets and the printed versions. */
export const Assess = {
  /** Ids made while the page is open, so two in one millisecond still differ. */
  counter: 0,
  /** The bank's ideas per subject: lessons never change while a page is open. */
  bank: Object.create(null),
  bankSize: -1,
  /** The text of the last write that failed, for the place to say so; "" after a write that held. */
  failure: '',

  // ---- Store ----------------------------------------------------------------

  /**
   * The store record, read as far as it is sound: a member of the wrong type is
   * its empty default, an assessment that cannot be read is left out, and the
   * others keep every field that reads.
   * @returns {{list: object[], own: object[], used: Object<string, {by: string[], at: string}>}}
   */
  data() {
    // Records of the layout before one record per assessment are read until the next save moves them.
    if (store.text(ASSESS_INDEX_KEY) !== null) return Assess.readStore(joinAssessments((key) => store.text(key)));
    const raw = store.text(ASSESS_KEY);
    let record = null;
    if (raw !== null) {
      try {
        record = JSON.parse(raw);
      } catch (err) {
        Assess.setAside(raw);
      }
    }
    return Assess.readStore(record);
  },

  /** Keeps an unreadable record once, so the next write does not lose what the teacher had. */
  setAside(raw) {
    if (store.text(ASSESS_DAMAGED_KEY) === null) store.write(ASSESS_DAMAGED_KEY, raw);
  },

  /** @returns {object} a sound store record from whatever was parsed */
  readStore(record) {
    const source = record && typeof record === 'object' && !Array.isArray(record) ? record : {};
    const list = [];
    const seen = new Set();
    for (const entry of Array.isArray(source.list) ? source.list : []) {
      const a = Assess.readAssessment(entry);
      if (a && !seen.has(a.id)) {
        seen.add(a.id);
        list.push(a);
      }
    }
    const own = [];
    const owned = new Set();
    for (const entry of Array.isArray(source.own) ? source.own : []) {
      const q = Assess.readOwn(entry);
      if (q && !owned.has(q.id)) {
        owned.add(q.id);
        own.push(q);
      }
    }
    const used = {};
    const kept = source.used && typeof source.used === 'object' && !Array.isArray(source.used) ? source.used : {};
    for (const [id, entry] of Object.entries(kept)) {
      if (!entry || typeof entry !== 'object') continue;
      const by = Array.isArray(entry.by) ? [...new Set(entry.by.filter((x) => typeof x === 'string' && x))] : [];
      if (by.length) used[id] = { by, at: typeof entry.at === 'string' ? entry.at : '' };
    }
    return { list, own, used };
  },

  /**
   * One stored assessment with every field made sound, or null when it has no id.
   * Older shapes read with their missing fields at the defaults.
   */
  readAssessment(entry) {
    if (!entry || typeof entry !== 'object' || typeof entry.id !== 'string' || !entry.id) return null;
    const text = (v, max) => (typeof v === 'string' ? (max ? v.slice(0, max) : v) : '');
    const whole = (v, [lo, hi, d]) => {
      const n = Number(v);
      return v === null || v === '' || typeof v === 'boolean' || !Number.isFinite(n) ? d : Math.min(hi, Math.max(lo, Math.round(n)));
    };
    const a = {
      id: entry.id,
      subject: text(entry.subject),
      kind: text(entry.kind) || 'summative',
      name: text(entry.name, ASSESS_LIMITS.name),
      grade: text(entry.grade),
      section: text(entry.section),
      term: whole(entry.term, [1, 99, 1]),
      component: ASSESS_COMPONENTS.some((c) => c.key === entry.component) ? entry.component : '',
      items: whole(entry.items, ASSESS_LIMITS.items),
      minutes: whole(entry.minutes, ASSESS_LIMITS.minutes),
      date: /^\d{4}-\d{2}-\d{2}$/.test(text(entry.date)) ? entry.date : '',
      sets: whole(entry.sets, ASSESS_LIMITS.sets),
      balance: text(entry.balance) || '60-30-10',
      coverage: [],
      cells: {},
      places: [],
      quiz: text(entry.quiz),
      versions: [],
      given: entry.given === true,
      tasks: entry.tasks === true,
      seed: text(entry.seed) || entry.id,
      signoff: entry.signoff && typeof entry.signoff === 'object' ? Assess.readSignoff(entry.signoff) : null,
      created: text(entry.created),
      updated: text(entry.updated),
    };
    const units = new Set();
    for (const row of Array.isArray(entry.coverage) ? entry.coverage : []) {
      if (!row || typeof row.unit !== 'string' || !row.unit || units.has(row.unit)) continue;
      units.add(row.unit);
      a.coverage.push({ unit: row.unit, weight: whole(row.weight, [0, 999, 0]), included: row.included === true });
    }
    const cells = entry.cells && typeof entry.cells === 'object' && !Array.isArray(entry.cells) ? entry.cells : {};
    for (const [unit, levels] of Object.entries(cells)) {
      if (!levels || typeof levels !== 'object') continue;
      a.cells[unit] = {};
      for (const level of ASSESS_LEVEL_KEYS) {
        const n = Number(levels[level]);
        if (levels[level] !== null && levels[level] !== '' && Number.isFinite(n)) a.cells[unit][level] = Math.min(99, Math.max(0, Math.round(n)));
      }
    }
    // A place without an id gets one made from where it stands, so every read
    // gives it the same id (ids seed the version and choice orders).
    (Array.isArray(entry.places) ? entry.places : []).forEach((place, i) => {
      if (!place || typeof place !== 'object' || !ASSESS_LEVEL_KEYS.includes(place.level) || typeof place.row !== 'string') return;
      a.places.push({
        id: typeof place.id === 'string' && place.id ? place.id : 'p' + assessHash(a.id).toString(36) + '-' + i,
        row: place.row,
        level: place.level,
        idea: typeof place.idea === 'string' && place.idea ? place.idea : null,
        reviewed: place.reviewed === true,
        shift: Number.isInteger(place.shift) && place.shift > 0 ? place.shift : 0,
      });
    });
    for (const v of Array.isArray(entry.versions) ? entry.versions : []) {
      if (!v || typeof v !== 'object' || !Array.isArray(v.sets) || !v.head || typeof v.head !== 'object') continue;
      const sets = v.sets.filter((s) => s && typeof s === 'object' && Array.isArray(s.parts));
      if (!sets.length) continue;
      a.versions.push(Object.assign({}, v, {
        n: a.versions.length + 1,
        at: text(v.at),
        sig: text(v.sig),
        sets,
        tos: v.tos && typeof v.tos === 'object' && Array.isArray(v.tos.rows) ? v.tos : { rows: [], total: 0, points: 0 },
        signoff: v.signoff && typeof v.signoff === 'object' ? Assess.readSignoff(v.signoff) : null,
      }));
      delete a.versions[a.versions.length - 1].fresh;
    }
    return a;
  },

  /** A stored own question made sound, or null. */
  readOwn(entry) {
    if (!entry || typeof entry !== 'object' || typeof entry.id !== 'string' || !entry.id) return null;
    const type = ASSESS_TYPES.some((t) => t.key === entry.type) ? entry.type : 'mc';
    const versions = (Array.isArray(entry.versions) ? entry.versions : []).filter((v) => v && typeof v === 'object');
    const q = {
      id: entry.id,
      subject: typeof entry.subject === 'string' ? entry.subject : '',
      row: typeof entry.row === 'string' ? entry.row : '',
      level: ASSESS_LEVEL_KEYS.includes(entry.level) ? entry.level : 'understand',
      type,
      points: Number.isFinite(Number(entry.points)) && Number(entry.points) > 0 ? Number(entry.points) : 1,
      lines: Number.isFinite(Number(entry.lines)) && entry.lines !== null && entry.lines !== '' ? Number(entry.lines) : (type === 'mc' ? 0 : 3),
      versions: versions.map((v) => {
        const out = { stem: typeof v.stem === 'string' ? v.stem : '' };
        if (type === 'mc') {
          const choices = Array.isArray(v.choices) ? v.choices : [];
          out.choices = [0, 1, 2, 3].map((i) => (typeof choices[i] === 'string' ? choices[i] : ''));
          out.key = ASSESS_LETTERS.includes(v.key) ? v.key : 'A';
          out.why = typeof v.why === 'string' ? v.why : '';
        } else if (type === 'short') {
          out.guide = typeof v.guide === 'string' ? v.guide : '';
        } else {
          out.rubric = (Array.isArray(v.rubric) ? v.rubric : []).filter((r) => Array.isArray(r))
            .map((r) => [typeof r[0] === 'string' ? r[0] : '', r[1], typeof r[2] === 'string' ? r[2] : '']);
        }
        return out;
      }),
    };
    return q;
  },

  /** A sign-off with `same` a boolean and every text cut to 80 characters. */
  readSignoff(s) {
    const text = (v) => (typeof v === 'string' ? v.slice(0, ASSESS_LIMITS.sign) : '');
    return {
      same: s.same === true,
      checker: text(s.checker), checkerPosition: text(s.checkerPosition),
      approver: text(s.approver), approverPosition: text(s.approverPosition),
    };
  },

  /**
   * Keeps the store record: each assessment, the own questions, each session's
   * versions used and the list's order are records of their own, and only
   * those that changed are written; the index goes last, so a write cut short
   * never lists an assessment that is not kept. A refusal known at once stops
   * there and says so; one the host gives later is said by the page and
   * reads go back to what is kept.
   * @returns {boolean} whether the record is kept (as far as is known now)
   */
  save(data) {
    const records = splitAssessments(data);
    const index = store.get(ASSESS_INDEX_KEY, null);
    const writes = [...records].filter(([key, text]) => key !== ASSESS_INDEX_KEY && store.text(key) !== text);
    if (store.text(ASSESS_INDEX_KEY) !== records.get(ASSESS_INDEX_KEY)) writes.push([ASSESS_INDEX_KEY, records.get(ASSESS_INDEX_KEY)]);
    const before = index && typeof index === 'object' ? index : {};
    for (const id of Array.isArray(before.list) ? before.list : []) {
      if (typeof id === 'string' && !records.has(assessKey(id))) writes.push([assessKey(id), null]);
    }
    for (const group of Array.isArray(before.used) ? before.used : []) {
      if (typeof group === 'string' && !records.has(usedKey(group))) writes.push([usedKey(group), null]);
    }
    if (store.text(ASSESS_KEY) !== null) writes.push([ASSESS_KEY, null]);
    for (const [key, text] of writes) {
      const answer = store.write(key, text);
      if (answer.settled && !answer.settled.ok) {
        Assess.failure = answer.settled.error;
        return false;
      }
      answer.then((result) => {
        if (!result.ok) Assess.failure = result.error;
      });
    }
    Assess.failure = '';
    return true;
  },

  list() {
    return Assess.data().list;
  },

  /**
   * An assessment, or null. A place whose id repeats an earlier place's gets a
   * new id, and the mended assessment is kept.
   */
  get(id) {
    const data = Assess.data();
    const a = data.list.find((x) => x.id === id);
    if (!a) return null;
    const ids = new Set();
    let mended = false;
    for (const place of a.places) {
      if (ids.has(place.id)) {
        place.id = Assess.newId('p');
        mended = true;
      }
      ids.add(place.id);
    }
    if (mended) Assess.save(data);
    return a;
  },

  /**
   * Keeps an assessment: replaced where it was, or put at the front.
   * @returns {object|null} the assessment as kept; null when the write failed
   */
  put(a) {
    const data = Assess.data();
    a.updated = new Date().toISOString();
    const at = data.list.findIndex((x) => x.id === a.id);
    if (at >= 0) data.list[at] = a;
    else data.list.unshift(a);
    return Assess.save(data) ? a : null;
  },

  /** Deletes an assessment and frees the versions it used. */
  remove(id) {
    const data = Assess.data();
    data.list = data.list.filter((a) => a.id !== id);
    for (const [key, entry] of Object.entries(data.used)) {
      entry.by = entry.by.filter((x) => x !== id);
      if (!entry.by.length) delete data.used[key];
    }
    return Assess.save(data);
  },

  /** @returns {string} prefix, time in base 36, the page's counter, six random base-36 digits */
  newId(prefix) {
    Assess.counter += 1;
    const random = Math.random().toString(36).slice(2, 8).padEnd(6, '0');
    return prefix + Date.now().toString(36) + Assess.counter.toString(36) + random;
  },

  // ---- Lessons --------------------------------------------------------------

  /**
   * A session as the model reads it, or null when the unit names no session of the subject.
   * @returns {{unit: string, term: number, week: number, n: number, title: string, focus: string,
   *   minutes: number, mastery: boolean, competency: string, label: string}|null}
   */
  session(subjectId, unit) {
    const match = /-t(\d+)w(\d+)s(\d+)$/.exec(String(unit || ''));
    const subject = typeof subjectId === 'string' ? Lookup.subjectById(subjectId) : null;
    if (!match || !subject || !Array.isArray(subject.terms)) return null;
    const [term, week, n] = [Number(match[1]), Number(match[2]), Number(match[3])];
    const period = subject.terms.find((p) => p && p.term === term);
    const wk = period && Array.isArray(period.weeks) ? period.weeks.find((w) => w && w.week === week) : null;
    const s = wk && Array.isArray(wk.sessions) ? wk.sessions.find((x) => x && x.n === n) : null;
    if (!s) return null;
    const flow = s.plan && Array.isArray(s.plan.flow) ? s.plan.flow : [];
    const last = flow.length ? flow[flow.length - 1] : null;
    const minutes = last && Number.isFinite(Number(last[1])) ? Number(last[1]) : ASSESS_SESSION_MINUTES;
    let competency = '';
    if (typeof subject.competency === 'function') {
      try {
        competency = String(subject.competency(term, week) || '');
      } catch (err) {
        competency = '';
      }
    }
    return {
      unit, term, week, n,
      title: String(s.title || ''),
      focus: String(s.focus || ''),
      minutes,
      mastery: /mastery|synthesis/i.test(String((s.plan && s.plan.difficulty) || '')),
      competency: competency || String(wk.title || ''),
      label: periodName(subject, term) + ', Week ' + week + ', Session ' + n,
    };
  },

  here(subjectId, unit) {
    return !!Assess.session(subjectId, unit);
  },

  /** The bank's ideas of a subject, with their rows; kept while the lessons stay the same. */
  bankIdeas(subjectId) {
    const size = Object.keys(ITEM_IDEAS).length;
    if (size !== Assess.bankSize) {
      Assess.bank = Object.create(null);
      Assess.bankSize = size;
    }
    if (Assess.bank[subjectId]) return Assess.bank[subjectId];
    const out = [];
    for (const source of Object.values(ITEM_IDEAS)) {
      if (!source || source.subject !== subjectId) continue;
      const files = Array.isArray(source.files) ? source.files : [];
      let row = Assess.here(subjectId, source.topic) ? source.topic : '';
      if (!row) {
        const file = files.find((f) => f && Assess.here(subjectId, f.unit));
        row = file ? file.unit : '';
      }
      if (!row) continue;
      out.push({
        key: source.key, own: false, type: source.type, level: source.level,
        points: Number(source.points) > 0 ? Number(source.points) : 1,
        lines: Number.isFinite(Number(source.lines)) ? Number(source.lines) : 0,
        row, topic: source.topic,
        versions: Array.isArray(source.versions) ? source.versions : [],
        quizzes: Array.isArray(source.quizzes) ? source.quizzes : [],
        files,
      });
    }
    Assess.bank[subjectId] = out;
    return out;
  },

  /** The subject's questions: the bank's first, then the teacher's own that have a version. */
  ideas(subjectId, data = Assess.data()) {
    const own = data.own.filter((q) => q.subject === subjectId && q.versions.length).map((q) => Assess.ownIdea(q));
    return Assess.bankIdeas(subjectId).concat(own);
  },

  /** An own question as an idea: its texts escaped, line breaks in the stem as <br>. */
  ownIdea(q) {
    const esc = (t) => escapeHtml(t === undefined || t === null ? '' : t);
    const versions = (q.versions || []).map((v, i) => {
      const out = { id: 'own:' + q.id + '/' + i, seen: '', stem: esc(v.stem).replace(/\r?\n/g, '<br>') };
      if (q.type === 'mc') {
        out.choices = [0, 1, 2, 3].map((k) => esc((v.choices || [])[k]));
        out.key = ASSESS_LETTERS.includes(v.key) ? v.key : 'A';
        out.why = esc(v.why);
      } else if (q.type === 'short') {
        out.guide = esc(v.guide);
      } else {
        // A criterion stays plain text, as the bank's criteria are: the documents escape it where it prints.
        out.rubric = (v.rubric || []).map((r) => [String(r[0] === undefined || r[0] === null ? '' : r[0]),
          Number.isFinite(Number(r[1])) ? Number(r[1]) : 0, esc(r[2])]);
      }
      return out;
    });
    const points = Number(q.points) > 0 ? Number(q.points) : 1;
    const lines = Number.isFinite(Number(q.lines)) && q.lines !== null && q.lines !== '' ? Number(q.lines) : (q.type === 'mc' ? 0 : 3);
    return {
      key: 'own:' + q.id, own: true, type: q.type, level: q.level, points, lines,
      row: q.row, topic: q.row, versions, quizzes: [], files: [],
    };
  },

  idea(subjectId, key, data) {
    return Assess.ideas(subjectId, data).find((i) => i.key === key) || null;
  },

  /** Session records sorted by term, week and session. */
  sortSessions(list) {
    return list.sort((p, q) => (p.term - q.term) || (p.week - q.week) || (p.n - q.n));
  },

  /** The sessions the subject's ideas count for. */
  rows(subjectId, data) {
    const units = new Set(Assess.ideas(subjectId, data).map((i) => i.row));
    return Assess.sortSessions([...units].map((u) => Assess.session(subjectId, u)).filter((s) => s));
  },

  /** The sessions whose own assessment can be made again, with that assessment's name as `quiz`. */
  quizzes(subjectId) {
    const found = new Map();
    for (const idea of Assess.bankIdeas(subjectId)) {
      for (const q of idea.quizzes) {
        if (!q || found.has(q.unit)) continue;
        const s = Assess.session(subjectId, q.unit);
        if (s) found.set(q.unit, Object.assign(s, { quiz: String(q.quiz || '') }));
      }
    }
    return Assess.sortSessions([...found.values()]);
  },

  /** The ideas of a session's own assessment, in their order there. */
  quizIdeas(unit, ideas) {
    const at = (idea) => {
      const q = idea.quizzes.find((x) => x.unit === unit);
      return q ? q.order : -1;
    };
    return ideas.filter((i) => at(i) >= 0).sort((p, q) => at(p) - at(q));
  },

  // ---- Making ---------------------------------------------------------------

  /**
   * A new assessment, kept at the front of the list.
   * @param {string} subjectId
   * @param {{kind?: string, units?: string[], quiz?: string}} choices
   * @returns {object|null} null when the subject is unknown or the write failed
   */
  create(subjectId, { kind = 'summative', units = [], quiz = '' } = {}) {
    const subject = Lookup.subjectById(subjectId);
    if (!subject) return null;
    const data = Assess.data();
    const id = Assess.newId('a');
    const now = new Date().toISOString();
    const ideas = Assess.ideas(subjectId, data);
    const rows = Assess.rows(subjectId, data);
    const a = Assess.readAssessment({ id, subject: subjectId, kind: ASSESS_KINDS.some((k) => k.key === kind) ? kind : 'summative' });
    a.grade = String(subject.grade || '');
    // The section and the sign-off stay empty: until it prints, the assessment follows Settings.
    a.section = '';
    a.term = rows.length ? rows[0].term : 1;
    a.created = now;
    if (a.kind === 'quiz') {
      const offered = Assess.quizzes(subjectId);
      const chosen = offered.find((s) => s.unit === quiz) || offered[0];
      if (!chosen) return null;
      a.quiz = chosen.unit;
      a.term = chosen.term;
      a.name = ((/week/i.test(chosen.quiz) ? '' : 'Week ' + chosen.week + ' ') + chosen.quiz + ', made again').slice(0, ASSESS_LIMITS.name);
      a.minutes = Assess.quizMinutes(subjectId, chosen.unit) || (/quiz/i.test(chosen.quiz) ? 25 : 10);
      a.places = Assess.quizIdeas(chosen.unit, ideas).map((idea) => ({
        id: Assess.newId('p'), row: idea.row, level: idea.level, idea: idea.key, reviewed: false, shift: 0,
      }));
      a.items = Math.max(1, a.places.length);
      a.coverage = [{ unit: chosen.unit, weight: 1, included: true }];
    } else {
      const picked = new Set(units || []);
      a.coverage = rows.map((s) => ({
        unit: s.unit, weight: s.minutes, included: picked.has(s.unit),
      }));
      const first = rows.find((s) => picked.has(s.unit));
      if (first) a.term = first.term;
      a.name = a.kind === 'exam' ? periodName(subject, a.term) + ' Examination' : assessKindName(a.kind);
      Assess.plan(a, ideas);
      Assess.sync(a, ideas, data);
    }
    return Assess.put(a);
  },

  // ---- TOS ------------------------------------------------------------------

  /**
   * Whether a question may stand in the assessment: a written test takes a
   * task (done apart, on its own task sheet) only once the teacher added tasks.
   */
  allows(a, idea) {
    return idea.type !== 'task' || a.tasks || a.kind === 'performance' || a.kind === 'quiz';
  },

  /** @returns {(row: string, level: string) => number} how many ideas a row has at a level */
  available(a, ideas = Assess.ideas(a.subject)) {
    const counts = new Map();
    for (const idea of ideas) {
      if (!Assess.allows(a, idea)) continue;
      const key = idea.row + '|' + idea.level;
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    return (row, level) => counts.get(row + '|' + level) || 0;
  },

  /** The coverage rows that count: included, with a weight above 0, in coverage order. */
  included(a) {
    return a.coverage.filter((row) => row.included && row.weight > 0);
  },

  /**
   * The minutes a session's own assessment takes in its plan (its Evaluation
   * steps), or 0 when the plan does not say.
   */
  quizMinutes(subjectId, unit) {
    const subject = Lookup.subjectById(subjectId);
    const m = /-t(\d+)w(\d+)s(\d+)$/.exec(String(unit || ''));
    if (!subject || !m) return 0;
    const wk = Lookup.weeksOf((subject.terms || []).find((p) => p && p.term === Number(m[1]))).find((w) => w.week === Number(m[2]));
    const s = Lookup.sessionsOf(wk).find((x) => x.n === Number(m[3]));
    const flow = s && s.plan && Array.isArray(s.plan.flow) ? s.plan.flow : [];
    return flow.filter((f) => Array.isArray(f) && f[2] === 'Evaluation')
      .reduce((sum, f) => sum + Math.max(0, (Number(f[1]) || 0) - (Number(f[0]) || 0)), 0);
  },

  /**
   * Plans the cells: the test's items are split over Easy, Average and Difficult
   * first, so the whole test keeps the balance asked (rounding row by row would
   * lose the few Difficult items), then over the sessions by their weight, then
   * over each group's two levels by the questions left. Nothing for a quiz.
   */
  plan(a, ideas = Assess.ideas(a.subject)) {
    if (a.kind === 'quiz') return a;
    const rows = Assess.included(a);
    const avail = Assess.available(a, ideas);
    const shares = assessAllocate(a.items, rows.map((r) => r.weight));
    const balance = ASSESS_BALANCES[a.balance] || ASSESS_BALANCES['60-30-10'];
    const split = assessSplit(shares, assessAllocate(shares.reduce((t, n) => t + n, 0), balance));
    const cells = {};
    rows.forEach((row, i) => {
      const groups = split[i];
      const out = {};
      ASSESS_GROUPS.forEach((group, g) => {
        const [first, second] = group.levels;
        let left1 = avail(row.unit, first);
        let left2 = avail(row.unit, second);
        out[first] = 0;
        out[second] = 0;
        for (let k = 0; k < groups[g]; k += 1) {
          // A level with none left stays at none, so two empty levels give everything to the first.
          if (left2 > left1) {
            out[second] += 1;
            left2 = Math.max(0, left2 - 1);
          } else {
            out[first] += 1;
            left1 = Math.max(0, left1 - 1);
          }
        }
      });
      cells[row.unit] = out;
    });
    a.cells = cells;
    // What one session's questions cannot fill goes to another session's same
    // group first, so the plan she starts from asks for no question that is not
    // there and still keeps the balance she chose.
    return Assess.fit(a, ideas, { withinGroups: true });
  },

  cell(a, row, level) {
    const n = a.cells && a.cells[row] ? Number(a.cells[row][level]) : 0;
    return Number.isFinite(n) ? n : 0;
  },

  rowTotal(a, row) {
    return ASSESS_LEVEL_KEYS.reduce((s, level) => s + Assess.cell(a, row, level), 0);
  },

  levelTotal(a, level) {
    return Assess.included(a).reduce((s, row) => s + Assess.cell(a, row.unit, level), 0);
  },

  cellsTotal(a) {
    return Assess.included(a).reduce((s, row) => s + Assess.rowTotal(a, row.unit), 0);
  },

  /**
   * Moves every item the questions cannot fill: to the nearest level of the same
   * session that has spare questions (the lower at a tie), else to the nearest
   * session that has some (the earlier at a tie), at the same level or the
   * nearest one. What no chosen session can hold stays, and `Assess.shortfall`
   * says how much. When the groups no longer keep the balance asked, the
   * balance becomes By hand, so the Balance box says what the table holds.
   * With `withinGroups`, items move only between the two levels of their own
   * group (Easy, Average, Difficult), so the balance asked still holds.
   * @param {object} a the assessment
   * @param {object[]} [ideas] the subject's questions
   * @param {{withinGroups?: boolean}} [options]
   * @returns {object} the assessment
   */
  fit(a, ideas = Assess.ideas(a.subject), { withinGroups = false } = {}) {
    const avail = Assess.available(a, ideas);
    const rows = Assess.included(a);
    const spare = (unit, level) => avail(unit, level) - Assess.cell(a, unit, level);
    const move = (fromUnit, fromLevel, toUnit, toLevel) => {
      if (!a.cells[fromUnit]) a.cells[fromUnit] = {};
      if (!a.cells[toUnit]) a.cells[toUnit] = {};
      a.cells[fromUnit][fromLevel] = Assess.cell(a, fromUnit, fromLevel) - 1;
      a.cells[toUnit][toLevel] = Assess.cell(a, toUnit, toLevel) + 1;
    };
    /** The level of a row with spare questions nearest to level i, or -1. */
    const groupOf = (level) => ASSESS_GROUPS.findIndex((g) => g.levels.includes(level));
    const nearest = (unit, i) => {
      let best = -1;
      ASSESS_LEVEL_KEYS.forEach((other, j) => {
        if (spare(unit, other) <= 0) return;
        if (withinGroups && groupOf(other) !== groupOf(ASSESS_LEVEL_KEYS[i])) return;
        if (best < 0 || Math.abs(j - i) < Math.abs(best - i)) best = j;
      });
      return best;
    };
    rows.forEach((row, r) => {
      ASSESS_LEVEL_KEYS.forEach((level, i) => {
        while (spare(row.unit, level) < 0) {
          const here = nearest(row.unit, i);
          if (here >= 0) {
            move(row.unit, level, row.unit, ASSESS_LEVEL_KEYS[here]);
            continue;
          }
          const others = rows.map((o, k) => [o, k]).filter(([, k]) => k !== r)
            .sort(([, p], [, q]) => Math.abs(p - r) - Math.abs(q - r) || p - q);
          const to = others.map(([o]) => [o, nearest(o.unit, i)]).find(([, j]) => j >= 0);
          if (!to) break;
          move(row.unit, level, to[0].unit, ASSESS_LEVEL_KEYS[to[1]]);
        }
      });
    });
    if (a.balance !== ASSESS_HAND) {
      const groups = ASSESS_GROUPS.map((g) => g.levels.reduce((t, level) => t + Assess.levelTotal(a, level), 0));
      const asked = assessAllocate(Assess.cellsTotal(a), ASSESS_BALANCES[a.balance] || ASSESS_BALANCES['60-30-10']);
      if (groups.some((n, g) => n !== asked[g])) a.balance = ASSESS_HAND;
    }
    return a;
  },

  /** How many items the cells ask for beyond the questions of the chosen sessions, all levels taken together. */
  shortfall(a, ideas = Assess.ideas(a.subject)) {
    const avail = Assess.available(a, ideas);
    const rows = Assess.included(a);
    const have = rows.reduce((t, row) => t + ASSESS_LEVEL_KEYS.reduce((u, level) => u + avail(row.unit, level), 0), 0);
    return Math.max(0, Assess.cellsTotal(a) - have);
  },

  /** Each group's share of the cells, in whole per cent: what the table holds. */
  shares(a) {
    const total = Assess.cellsTotal(a);
    return ASSESS_GROUPS.map((g) => (total ? Math.round((g.levels.reduce((t, level) => t + Assess.levelTotal(a, level), 0) / total) * 100) : 0));
  },

  /** The TOS's stops and notes, as [kind, text]. None for a quiz. */
  tosChecks(a, ideas = Assess.ideas(a.subject)) {
    if (a.kind === 'quiz') return [];
    const rows = Assess.included(a);
    if (!rows.length) return [['stop', 'Choose the sessions taught, in Coverage.']];
    const out = [];
    const total = Assess.cellsTotal(a);
    if (total !== a.items) {
      out.push(['stop', 'The cells add up to ' + total + ' items; the test has ' + a.items +
        '. Change a cell, or the number of items in Details.']);
    }
    const short = Assess.shortfall(a, ideas);
    if (short > 0) {
      out.push(['note', 'The test asks for ' + total + ' items, and the sessions chosen have ' + (total - short) +
        ' questions. Write ' + short + ' of your own, choose more sessions in Coverage, or lower the number of items in Details.']);
    }
    const avail = Assess.available(a, ideas);
    for (const row of rows) {
      const s = Assess.session(a.subject, row.unit);
      const name = s ? 'Session ' + s.n + ' of Week ' + s.week : row.unit;
      if (Assess.rowTotal(a, row.unit) === 0) {
        out.push(['note', name + ' has no items. Give it a cell, or leave it out in Coverage.']);
      }
      for (const level of ASSESS_LEVEL_KEYS) {
        const cell = Assess.cell(a, row.unit, level);
        const have = avail(row.unit, level);
        if (cell <= have) continue;
        const short = cell - have;
        out.push(['note', name + ', ' + assessLevelName(level) + ': ' + cell + (cell === 1 ? ' item' : ' items') +
          ', and the questions here have ' + have + '. Write ' + short + ' of your own, or move ' +
          (short === 1 ? 'it' : 'them') + ' (Fit to the questions).']);
      }
    }
    return out;
  },

  // ---- Questions ------------------------------------------------------------

  /** How much a version has been met: by other printed assessments, and 2 when the learners saw it in class. */
  useOf(a, version, data = Assess.data()) {
    const entry = data.used[version.id];
    const others = entry ? entry.by.filter((id) => id !== a.id).length : 0;
    return others + (version.seen ? 2 : 0);
  },

  ideaUse(a, idea, data = Assess.data()) {
    if (!idea.versions.length) return 0;
    return Math.min(...idea.versions.map((v) => Assess.useOf(a, v, data)));
  },

  /** Keeps the places in step with the cells, then fills the empty ones. Nothing for a quiz. */
  sync(a, ideas = Assess.ideas(a.subject), data = Assess.data()) {
    if (a.kind === 'quiz') return a;
    const places = [];
    for (const row of Assess.included(a)) {
      for (const level of ASSESS_LEVEL_KEYS) {
        const here = a.places.filter((p) => p.row === row.unit && p.level === level);
        const rank = (p) => (p.idea ? 0 : 2) + (p.reviewed ? 0 : 1);
        const ordered = here.map((p, i) => [p, i]).sort((x, y) => (rank(x[0]) - rank(y[0])) || (x[1] - y[1])).map((x) => x[0]);
        const want = Assess.cell(a, row.unit, level);
        const kept = ordered.slice(0, want);
        while (kept.length < want) {
          kept.push({ id: Assess.newId('p'), row: row.unit, level, idea: null, reviewed: false, shift: 0 });
        }
        places.push(...kept);
      }
    }
    a.places = places;
    return Assess.fill(a, ideas, data);
  },

  /** Empties places whose question is gone; each empty place takes its first candidate not yet placed. */
  fill(a, ideas = Assess.ideas(a.subject), data = Assess.data()) {
    const keys = new Set(ideas.filter((i) => Assess.allows(a, i)).map((i) => i.key));
    for (const place of a.places) {
      if (place.idea && !keys.has(place.idea)) place.idea = null;
    }
    const placed = new Set(a.places.map((p) => p.idea).filter((k) => k));
    for (const place of a.places) {
      if (place.idea) continue;
      const next = Assess.candidates(a, place, ideas, data).find((i) => !placed.has(i.key));
      if (!next) continue;
      place.idea = next.key;
      place.reviewed = false;
      place.shift = 0;
      placed.add(next.key);
    }
    return a;
  },

  /**
   * The ideas that fit a place, best first: the teacher's own, then the
   * suitable, the least used, and a seeded order for the rest.
   */
  candidates(a, place, ideas = Assess.ideas(a.subject), data = Assess.data()) {
    const fits = ideas.filter((i) => i.row === place.row && i.level === place.level && Assess.allows(a, i));
    const suitable = (i) => (a.kind === 'performance' ? i.type === 'task' : i.type !== 'task' && i.points <= 2);
    const ranked = fits.map((i) => ({
      i,
      own: i.own ? 0 : 1,
      suit: suitable(i) ? 0 : 1,
      use: Assess.ideaUse(a, i, data),
      hash: assessHash(a.seed + '|' + i.key),
    }));
    ranked.sort((p, q) => (p.own - q.own) || (p.suit - q.suit) || (p.use - q.use) || (p.hash - q.hash));
    return ranked.map((r) => r.i);
  },

  /**
   * Another question for a place: the next candidate not placed elsewhere, wrapping round.
   * @returns {boolean} false when nothing else fits
   */
  swap(a, place, ideas = Assess.ideas(a.subject), data = Assess.data()) {
    const elsewhere = new Set(a.places.filter((p) => p !== place && p.id !== place.id).map((p) => p.idea).filter((k) => k));
    const pool = Assess.candidates(a, place, ideas, data).filter((i) => i.key === place.idea || !elsewhere.has(i.key));
    if (!pool.length) return false;
    const at = pool.findIndex((i) => i.key === place.idea);
    const next = pool[(at + 1) % pool.length];
    if (next.key === place.idea) return false;
    place.idea = next.key;
    place.reviewed = false;
    place.shift = 0;
    return true;
  },

  /** A place's versions, least used first, rotated by the teacher's "Another version"; set k uses position k. */
  versionOrder(a, place, idea, data = Assess.data()) {
    const ranked = idea.versions.map((v) => ({
      v, use: Assess.useOf(a, v, data), hash: assessHash(a.seed + '|' + place.id + '|' + v.id),
    }));
    ranked.sort((p, q) => (p.use - q.use) || (p.hash - q.hash));
    const list = ranked.map((r) => r.v);
    if (!list.length) return list;
    const k = ((place.shift || 0) % list.length + list.length) % list.length;
    return list.slice(k).concat(list.slice(0, k));
  },

  /** What keeps the assessment from printing, as [kind, text]. */
  checks(a, ideas = Assess.ideas(a.subject)) {
    const out = Assess.tosChecks(a, ideas).filter((c) => c[0] === 'stop');
    if (!a.places.length) {
      out.push(['stop', 'The assessment has no questions yet.']);
      return out;
    }
    const keys = new Set(ideas.map((i) => i.key));
    const empty = a.places.filter((p) => !p.idea || !keys.has(p.idea)).length;
    if (empty) {
      out.push(['stop', empty + (empty === 1 ? ' place has' : ' places have') + ' no question yet: choose one, or write your own.']);
    }
    const unreviewed = a.places.filter((p) => p.idea && keys.has(p.idea) && !p.reviewed).length;
    if (unreviewed) {
      out.push(['stop', unreviewed + (unreviewed === 1 ? ' question is' : ' questions are') + ' not marked reviewed yet.']);
    }
    return out;
  },

  /** "given", "draft" or "ready"; derived, never stored. */
  status(a, ideas) {
    if (a.given) return 'given';
    return Assess.checks(a, ideas).length ? 'draft' : 'ready';
  },

  // ---- Sets and printing ----------------------------------------------------

  /** The sets A, B, ... with their parts, orders, versions and keys. */
  build(a, ideas = Assess.ideas(a.subject), data = Assess.data()) {
    const count = Math.min(ASSESS_SETS.length, Math.max(1, Math.round(Number(a.sets)) || 1));
    const byKey = new Map(ideas.map((i) => [i.key, i]));
    const places = a.places.filter((p) => p.idea && byKey.has(p.idea));
    const rowAt = new Map(a.coverage.map((r, i) => [r.unit, i]));
    const placeAt = new Map(a.places.map((p, i) => [p, i]));
    const typeOf = (p) => byKey.get(p.idea).type;
    let groups;
    if (a.kind === 'quiz') {
      groups = [];
      for (const p of places) {
        const last = groups[groups.length - 1];
        if (last && last.type === typeOf(p)) last.places.push(p);
        else groups.push({ type: typeOf(p), places: [p] });
      }
    } else {
      const sortKey = (p) => [rowAt.has(p.row) ? rowAt.get(p.row) : Infinity, ASSESS_LEVEL_KEYS.indexOf(p.level), placeAt.get(p)];
      groups = ASSESS_TYPES.map((t) => ({
        type: t.key,
        places: places.filter((p) => typeOf(p) === t.key).sort((x, y) => {
          const [p, q] = [sortKey(x), sortKey(y)];
          return (p[0] - q[0]) || (p[1] - q[1]) || (p[2] - q[2]);
        }),
      }));
    }
    const orders = new Map(places.map((p) => [p.id, Assess.versionOrder(a, p, byKey.get(p.idea), data)]));
    const sets = [];
    for (let k = 0; k < count; k += 1) {
      let n = 0;
      const parts = [];
      groups.forEach((group, g) => {
        const list = k > 0 ? assessShuffle(group.places, a.seed + '|order|' + k + '|' + group.type + '|' + g) : group.places;
        const type = ASSESS_TYPES.find((t) => t.key === group.type) || { key: group.type, label: group.type, directions: '' };
        const items = list.map((p) => {
          const idea = byKey.get(p.idea);
          const order = orders.get(p.id);
          const v = order.length ? order[k % order.length] : { id: '', seen: '', stem: '' };
          n += 1;
          const item = {
            n, place: p.id, row: p.row, level: p.level, type: idea.type, points: idea.points, lines: idea.lines,
            idea: idea.key, own: idea.own, version: v.id, seen: v.seen || '', stem: v.stem || '',
          };
          if (idea.type === 'mc') Object.assign(item, Assess.choicesFor(a, p, v, k));
          else if (idea.type === 'short') item.guide = v.guide || '';
          else item.rubric = Array.isArray(v.rubric) ? v.rubric : [];
          return item;
        });
        if (items.length) parts.push({ type: type.key, title: type.label, directions: type.directions, items });
      });
      const all = parts.flatMap((part) => part.items);
      sets.push({ label: ASSESS_SETS[k], parts, points: all.reduce((s, i) => s + i.points, 0), count: all.length });
    }
    return sets;
  },

  /** A multiple-choice item's choices and key in set k: set A keeps the version's order, the others never do. */
  choicesFor(a, place, version, k) {
    const choices = [0, 1, 2, 3].map((i) => (Array.isArray(version.choices) && typeof version.choices[i] === 'string' ? version.choices[i] : ''));
    const keyAt = Math.max(0, ASSESS_LETTERS.indexOf(version.key));
    let perm = [0, 1, 2, 3];
    if (k > 0) {
      perm = assessShuffle(perm, a.seed + '|choices|' + k + '|' + place.id);
      if (perm.every((p, i) => p === i)) perm = [1, 2, 3, 0];
    }
    return { choices: perm.map((p) => choices[p]), key: ASSESS_LETTERS[perm.indexOf(keyAt)], why: version.why || '' };
  },

  /** The Table of Specifications as it prints, counted from set A. */
  tos(a, sets) {
    const setA = sets[0] || { parts: [] };
    const items = setA.parts.flatMap((part) => part.items);
    let rows;
    if (a.kind === 'quiz') {
      const units = [];
      for (const p of a.places) if (!units.includes(p.row)) units.push(p.row);
      rows = units.map((unit) => ({ unit, weight: 0 }));
    } else {
      rows = Assess.included(a).map((r) => ({ unit: r.unit, weight: r.weight }));
    }
    const sum = rows.reduce((s, r) => s + r.weight, 0);
    const out = rows.map((r) => {
      const s = Assess.session(a.subject, r.unit);
      const mine = items.filter((i) => i.row === r.unit);
      const cells = {};
      for (const level of ASSESS_LEVEL_KEYS) {
        cells[level] = a.kind === 'quiz' ? mine.filter((i) => i.level === level).length : Assess.cell(a, r.unit, level);
      }
      return {
        unit: r.unit,
        title: s ? s.title : r.unit,
        label: s ? s.label : '',
        competency: s ? s.competency : '',
        minutes: s ? s.minutes : 0,
        weight: r.weight,
        percent: sum > 0 ? (r.weight / sum) * 100 : 0,
        cells,
        items: mine.length,
        placement: mine.map((i) => i.n).sort((p, q) => p - q),
        points: mine.reduce((t, i) => t + i.points, 0),
      };
    });
    return { rows: out, total: out.reduce((s, r) => s + r.items, 0), points: out.reduce((s, r) => s + r.points, 0) };
  },

  /**
   * The sign-off: each name or position typed for this assessment, else the
   * teacher's from Settings as they are now, so a change there shows on every
   * test not printed yet. A printed version keeps the one it printed with.
   */
  signoff(a) {
    const ctx = lessonContext(a.subject);
    const kept = a.signoff && typeof a.signoff === 'object' ? Assess.readSignoff(a.signoff) : null;
    const text = (v) => (typeof v === 'string' ? v.slice(0, ASSESS_LIMITS.sign) : '');
    const s = {};
    for (const key of ['checker', 'checkerPosition', 'approver', 'approverPosition']) s[key] = (kept && kept[key]) || text(ctx[key]);
    const same = kept ? kept.same
      : !!(s.checker && s.approver && s.checker === s.approver && s.checkerPosition === s.approverPosition);
    return Object.assign({ same }, s);
  },

  /**
   * The version's head: the section typed for this assessment, else her class's
   * from Settings; the date given, else her class's next meeting after the
   * sessions it covers, from her schedule (empty without one).
   */
  head(a) {
    return {
      name: a.name, kind: a.kind, grade: a.grade, section: a.section || String(lessonContext(a.subject).section || ''),
      term: a.term, component: a.component, minutes: a.minutes, date: a.date || Assess.scheduledDate(a), items: a.places.length,
    };
  },

  /** Her next class after the last session the assessment covers, as YYYY-MM-DD, or "". */
  scheduledDate(a) {
    const units = a.kind === 'quiz' ? [a.quiz] : Assess.included(a).map((r) => r.unit);
    const dates = Schedule.dates(a.subject);
    const taught = units.map((u) => dates[u]).filter(Boolean).sort();
    return taught.length ? Schedule.meetingAfter(a.subject, taught[taught.length - 1]) : '';
  },

  /** Everything that prints, as one text: a frozen version prints again while this stays the same. */
  signature(a, ideas = Assess.ideas(a.subject), data = Assess.data()) {
    void ideas;
    const own = [];
    const met = new Set();
    for (const p of a.places) {
      if (!p.idea || !p.idea.startsWith('own:') || met.has(p.idea)) continue;
      met.add(p.idea);
      const q = Assess.ownOf(p.idea, data);
      own.push(q ? q.versions : null);
    }
    // The sign-off is part of it: a version keeps the names it printed with, and new names print as a new version.
    return JSON.stringify([Assess.head(a), a.sets, a.seed,
      a.places.map((p) => [p.id, p.idea, p.shift || 0, p.row, p.level]), own, Assess.signoff(a)]);
  },

  /** The last frozen version while nothing that prints has changed; else a fresh one. */
  printable(a, ideas = Assess.ideas(a.subject), data = Assess.data()) {
    const sig = Assess.signature(a, ideas, data);
    const last = a.versions[a.versions.length - 1];
    if (last && last.sig === sig) return last;
    const sets = Assess.build(a, ideas, data);
    return {
      n: a.versions.length + 1, at: '', sig, head: Assess.head(a), sets, tos: Assess.tos(a, sets),
      signoff: Assess.signoff(a), fresh: true,
    };
  },

  /**
   * Freezes the printable version and remembers the question versions it uses.
   * @returns {object|null} the frozen version; null when it could not be kept
   */
  freeze(a) {
    const data = Assess.data();
    const ideas = Assess.ideas(a.subject, data);
    const v = Assess.printable(a, ideas, data);
    if (!v.fresh) return v;
    const at = new Date().toISOString();
    const frozen = Object.assign({}, v, { at, signoff: Assess.signoff(a) });
    delete frozen.fresh;
    a.versions.push(frozen);
    for (const set of frozen.sets) {
      for (const part of set.parts) {
        for (const item of part.items) {
          const entry = data.used[item.version] || { by: [], at: '' };
          if (!entry.by.includes(a.id)) entry.by.push(a.id);
          entry.at = at;
          data.used[item.version] = entry;
        }
      }
    }
    a.updated = at;
    const where = data.list.findIndex((x) => x.id === a.id);
    if (where >= 0) data.list[where] = a;
    else data.list.unshift(a);
    if (!Assess.save(data)) {
      a.versions.pop();
      return null;
    }
    return frozen;
  },

  // ---- Own questions ----------------------------------------------------------

  saveOwn(q) {
    const data = Assess.data();
    const at = data.own.findIndex((x) => x.id === q.id);
    if (at >= 0) data.own[at] = q;
    else data.own.push(q);
    return Assess.save(data);
  },

  removeOwn(id) {
    const data = Assess.data();
    data.own = data.own.filter((q) => q.id !== id);
    return Assess.save(data);
  },

  /** An own question by its id, with or without the "own:" prefix. */
  ownOf(key, data = Assess.data()) {
    const id = String(key || '').replace(/^own:/, '');
    return data.own.find((q) => q.id === id) || null;
  },
};
