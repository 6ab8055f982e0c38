'use strict';
// The school's and the teacher's details that the printed documents carry, kept
// on this computer, and the letterhead drawn from them. Details are read afresh
// for every document, so a change shows in the next one drawn. The Settings
// dialogs that edit them (School info, Teacher and class, About) build on the
// functions here and join SchoolSettings below.

/** Browser storage keys, owned here. */
const TEACHER_KEY = 'lumevo.teacher';
const SCHOOL_KEY = 'lumevo.school';
/** Longest teacher text kept: names and positions, never paragraphs. */
const TEACHER_MAX = 80;
/** Longest school text kept: one letterhead line. */
const SCHOOL_MAX = 120;
/** The class size is a number of learners within these bounds. */
const TEACHER_CLASS_MIN = 1;
const TEACHER_CLASS_MAX = 80;

/** Teacher and class fields, in the dialog's order: [key, label, placeholder]. */
const TEACHER_FIELDS = [
  ['teacher', 'Teacher (Prepared by)', 'Full name'],
  ['position', 'Position', 'e.g. Teacher I'],
  ['section', 'Grade level and section', 'e.g. Grade 11 - HE'],
  ['classSize', 'Class size (learners)', 'e.g. 34'],
  ['checker', 'Noted and Checked by', 'Full name'],
  ['checkerPosition', 'Their position', 'e.g. Principal I'],
  ['approver', 'Approved by (assessments)', 'Full name'],
  ['approverPosition', 'Their position', 'e.g. School Principal'],
];

/** The letterhead's fields: [key, label, placeholder]. */
const SCHOOL_FIELDS = [
  ['region', 'Region', 'e.g. Region V - Bicol'],
  ['division', 'Division', 'e.g. Albay'],
  ['name', 'School name', 'e.g. Daraga National High School'],
  ['address', 'School address', 'e.g. Barangay Kimantong, Daraga, Albay'],
];

/** The optional footer's fields: [key, label, placeholder]. */
const SCHOOL_FOOTER_FIELDS = [
  ['contact', 'Contact number', 'e.g. (052) 824 1234'],
  ['schoolId', 'School ID', 'e.g. 302145'],
  ['email', 'DepEd email', 'e.g. 302145@deped.gov.ph'],
];

/** One sample school's details, used where nothing is kept, so a letterhead is never empty. */
const SCHOOL_DEFAULTS = {
  region: 'Region IV-A - CALABARZON',
  division: 'Batangas',
  name: 'Sampaguita National High School',
  address: 'Barangay Malinis, Lemery, Batangas',
  schoolId: '301627',
};

/** DepEd's letterhead lines, top to bottom. */
const LETTERHEAD_ORDER = ['republic', 'deped', 'region', 'division', 'name', 'address'];
/** The two lines whose words DepEd sets. */
const LETTERHEAD_FIXED = ['Republic of the Philippines', 'Department of Education'];
/** Each line's label in the dialog, by key. */
const LETTERHEAD_LABELS = {
  republic: LETTERHEAD_FIXED[0], deped: LETTERHEAD_FIXED[1],
  region: 'Region', division: 'Division', name: 'School name', address: 'School address',
};
/** Each line's class, which gives it DepEd's look; an added line borrows one. */
const LETTERHEAD_CLASSES = {
  republic: 'lh-republic', deped: 'lh-deped', region: 'lh-region',
  division: 'lh-division', name: 'lh-school', address: 'lh-address',
};
/** More added lines would push the Daily Lesson Log onto a third page on some papers. */
const LETTERHEAD_MAX_ADDED = 3;
/** Printed before the division's name. */
const LETTERHEAD_DIVISION = 'SCHOOLS DIVISION OFFICE OF ';

/**
 * The Settings dialogs' module. What this page saved is held here as well, so
 * that it is used until the application closes even when storage cannot keep it.
 */
const SchoolSettings = {
  /** @type {{teacher: (object|null), school: (object|null)}} the records saved on this page */
  held: { teacher: null, school: null },
};

/**
 * The eight Teacher and class fields as kept: texts cut to 80 characters, empty
 * when missing or not a text.
 * @returns {Object<string, string>}
 */
function teacherSettings() {
  const kept = SchoolSettings.held.teacher || store.get(TEACHER_KEY, null);
  const record = kept && typeof kept === 'object' ? kept : {};
  const out = {};
  for (const [key] of TEACHER_FIELDS) out[key] = typeof record[key] === 'string' ? record[key].slice(0, TEACHER_MAX) : '';
  return out;
}

/**
 * Keeps the Teacher and class fields, trimmed. The caller dispatches "lumevo:settings".
 * @param {Object<string, *>} values by the keys of TEACHER_FIELDS
 * @returns {Object<string, string>} what was kept
 */
function saveTeacherSettings(values) {
  const record = {};
  for (const [key] of TEACHER_FIELDS) {
    const value = values && values[key] !== undefined && values[key] !== null ? String(values[key]) : '';
    record[key] = value.trim().slice(0, TEACHER_MAX);
  }
  SchoolSettings.held.teacher = record;
  store.set(TEACHER_KEY, record);
  return record;
}

/**
 * A valid letterhead line order: DepEd keys once each, at most three added lines
 * { text, look } whose look is a DepEd key, then every DepEd line left out, in
 * DepEd's order. Anything unreadable falls back to DepEd's order.
 * @param {*} lines
 * @returns {Array<string|{text: string, look: string}>}
 */
function letterheadLines(lines) {
  if (!Array.isArray(lines)) return LETTERHEAD_ORDER.slice();
  const out = [];
  const met = new Set();
  let added = 0;
  for (const entry of lines) {
    if (typeof entry === 'string') {
      if (LETTERHEAD_ORDER.includes(entry) && !met.has(entry)) {
        met.add(entry);
        out.push(entry);
      }
    } else if (entry && typeof entry === 'object' && typeof entry.text === 'string' &&
        LETTERHEAD_ORDER.includes(entry.look) && added < LETTERHEAD_MAX_ADDED) {
      added += 1;
      out.push({ text: entry.text.slice(0, SCHOOL_MAX), look: entry.look });
    }
  }
  for (const key of LETTERHEAD_ORDER) if (!met.has(key)) out.push(key);
  return out;
}

/**
 * The school info: the defaults (footer contacts empty), overlaid field by field
 * with what is kept, and a valid line order.
 * @returns {{region: string, division: string, name: string, address: string,
 *   contact: string, schoolId: string, email: string, lines: Array}}
 */
function schoolInfo() {
  const info = Object.assign({ contact: '', email: '' }, SCHOOL_DEFAULTS);
  const kept = SchoolSettings.held.school || store.get(SCHOOL_KEY, null);
  const record = kept && typeof kept === 'object' ? kept : {};
  for (const [key] of SCHOOL_FIELDS.concat(SCHOOL_FOOTER_FIELDS)) {
    if (typeof record[key] === 'string') info[key] = record[key].slice(0, SCHOOL_MAX);
  }
  info.lines = letterheadLines(record.lines);
  return info;
}

/**
 * Keeps the school info: fields trimmed, added lines without text left out, the
 * line order made valid. The caller dispatches "lumevo:settings".
 * @param {object} info fields by the keys of SCHOOL_FIELDS and SCHOOL_FOOTER_FIELDS, and lines
 * @returns {object} what was kept
 */
function saveSchoolInfo(info) {
  const source = info && typeof info === 'object' ? info : {};
  const record = {};
  for (const [key] of SCHOOL_FIELDS.concat(SCHOOL_FOOTER_FIELDS)) {
    const value = source[key] !== undefined && source[key] !== null ? String(source[key]) : '';
    record[key] = value.trim().slice(0, SCHOOL_MAX);
  }
  const lines = Array.isArray(source.lines) ? source.lines : [];
  record.lines = letterheadLines(lines
    .map((entry) => (entry && typeof entry === 'object' && typeof entry.text === 'string'
      ? { text: entry.text.trim(), look: entry.look } : entry))
    .filter((entry) => !(entry && typeof entry === 'object' && !entry.text)));
  SchoolSettings.held.school = record;
  store.set(SCHOOL_KEY, record);
  return record;
}

/**
 * The letterhead's markup, in DepEd's layout: the seal, then each line with text.
 * @param {object} [info] school info; the kept one when not given
 * @returns {string}
 */
function letterheadHtml(info = schoolInfo()) {
  const field = (key) => (info && info[key] !== undefined && info[key] !== null ? String(info[key]).trim() : '');
  const division = field('division');
  const texts = {
    republic: LETTERHEAD_FIXED[0],
    deped: LETTERHEAD_FIXED[1],
    region: field('region'),
    division: division ? LETTERHEAD_DIVISION + division.toUpperCase() : '',
    name: field('name').toUpperCase(),
    address: field('address'),
  };
  const seal = typeof DEPED_SEAL_PNG === 'string'
    ? '<img class="lh-seal" src="' + escapeHtml(DEPED_SEAL_PNG) + '" alt="Seal of the Department of Education">'
    : '';
  const lines = letterheadLines(info && info.lines).map((line) => {
    if (typeof line === 'string') {
      return texts[line] ? '<p class="lh-line ' + LETTERHEAD_CLASSES[line] + '">' + escapeHtml(texts[line]) + '</p>' : '';
    }
    const text = line.text.trim();
    return text ? '<p class="lh-line ' + LETTERHEAD_CLASSES[line.look] + ' lh-added">' + escapeHtml(text) + '</p>' : '';
  });
  return '<div class="ho-letterhead">' + seal + lines.join('') + '</div>';
}

/**
 * The footer line of the lesson plans: the address and the contacts joined by
 * " | ", or "" when no contact is given.
 * @param {object} [info] school info; the kept one when not given
 * @returns {string} plain text (escape it when placing it in markup)
 */
function schoolFooter(info = schoolInfo()) {
  const field = (key) => (info && info[key] !== undefined && info[key] !== null ? String(info[key]).trim() : '');
  const contacts = [field('contact'), field('schoolId') ? 'School ID: ' + field('schoolId') : '', field('email')]
    .filter((text) => text);
  if (!contacts.length) return '';
  return [field('address')].concat(contacts).filter((text) => text).join(' | ');
}

/**
 * The record every document is drawn with: the subject's own context, overlaid by
 * every Teacher and class field the teacher filled in, with school = the school info.
 * @param {object|string} subject a subject record or a registered subject id
 * @returns {object}
 */
function lessonContext(subject) {
  const record = typeof subject === 'string' && typeof SUBJECTS !== 'undefined' ? SUBJECTS[subject] : subject;
  const ctx = Object.assign({}, record && record.context);
  const teacher = teacherSettings();
  for (const [key] of TEACHER_FIELDS) {
    const value = teacher[key].trim();
    if (!value) continue;
    if (key === 'classSize') {
      const n = Number(value);
      if (Number.isFinite(n)) ctx.classSize = Math.min(TEACHER_CLASS_MAX, Math.max(TEACHER_CLASS_MIN, Math.round(n)));
    } else {
      ctx[key] = value;
    }
  }
  ctx.school = schoolInfo();
  return ctx;
}
