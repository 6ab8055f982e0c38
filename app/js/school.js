// The school's and the teacher's details that the printed documents carry, kept
// on this computer, and the letterhead drawn from them. Details are read afresh
// for every document, so a change shows in the next one drawn. The Settings
// dialogs that edit them (School info, Teacher and class, About) build on the
// functions here and join SchoolSettings below.
import { DEPED_SEAL_PNG } from './deped-seal.js';
import { Schedule } from './schedule.js';
import { TeacherSettings } from './settings.js';

/** Browser storage keys, owned here. */
export const TEACHER_KEY = 'lumevo.teacher';
export const SCHOOL_KEY = 'lumevo.school';
/** Longest teacher text kept: names and positions, never paragraphs. */
export const TEACHER_MAX = 80;
/** Longest school text kept: one letterhead line. */
export const SCHOOL_MAX = 120;
/** The class size is a number of learners within these bounds. */
export const TEACHER_CLASS_MIN = 1;
export const TEACHER_CLASS_MAX = 80;

/** Teacher and class fields, in the dialog's order: [key, label, placeholder]. */
export const TEACHER_FIELDS = [
  ['teacher', 'Teacher (Prepared by)', 'Full name'],
  ['position', 'Position', 'e.g. Teacher I'],
  ['section', 'Grade level and section', 'e.g. Grade 11 - HE'],
  ['classSize', 'Class size (learners)', 'e.g. 34'],
  ['checker', 'Checked by', 'Full name'],
  ['checkerPosition', 'Their position', 'e.g. Principal I'],
  ['approver', 'Approved by', 'Full name'],
  ['approverPosition', 'Their position', 'e.g. School Principal'],
];

/** The letterhead's fields: [key, label, placeholder]. */
export const SCHOOL_FIELDS = [
  ['region', 'Region', 'e.g. Region V - Bicol'],
  ['division', 'Division', 'e.g. Albay'],
  ['name', 'School name', 'e.g. Daraga National High School'],
  ['address', 'School address', 'e.g. Barangay Kimantong, Daraga, Albay'],
];

/** The optional footer's fields: [key, label, placeholder]. */
export const SCHOOL_FOOTER_FIELDS = [
  ['contact', 'Contact number', 'e.g. (052) 824 1234'],
  ['schoolId', 'School ID', 'e.g. 302145'],
  ['email', 'DepEd email', 'e.g. 302145@deped.gov.ph'],
];

/** One sample school's details, used where nothing is kept, so a letterhead is never empty. */
export const SCHOOL_DEFAULTS = {
  region: 'Region IV-A - CALABARZON',
  division: 'Batangas',
  name: 'Sampaguita National High School',
  address: 'Barangay Malinis, Lemery, Batangas',
  schoolId: '301627',
};

/** DepEd's letterhead lines, top to bottom. */
export const LETTERHEAD_ORDER = ['republic', 'deped', 'region', 'division', 'name', 'address'];
/** The two lines whose words DepEd sets. */
export const LETTERHEAD_FIXED = ['Republic of the Philippines', 'Department of Education'];
/** Each line's label in the dialog, by key. */
export const LETTERHEAD_LABELS = {
  republic: LETTERHEAD_FIXED[0], deped: LETTERHEAD_FIXED[1],
  region: 'Region', division: 'Division', name: 'School name', address: 'School address',
};
/** Each line's class, which gives it DepEd's look; an added line borrows one. */
export const LETTERHEAD_CLASSES = {
  republic: 'lh-republic', deped: 'lh-deped', region: 'lh-region',
  division: 'lh-division', name: 'lh-school', address: 'lh-address',
};
/** More added lines would push the Daily Lesson Log onto a third page on some papers. */
export const LETTERHEAD_MAX_ADDED = 3;
/** Printed before the division's name. */
export const LETTERHEAD_DIVISION = 'SCHOOLS DIVISION OFFICE OF ';

/**
 * The Settings dialogs' module. What this page saved is held here as well, so
 * that it is used until the application closes even when storage cannot keep it.
 */
export const SchoolSettings = {
  /** @type {{teacher: (object|null), school: (object|null)}} the records saved on this page */
  held: { teacher: null, school: null },
  /** @type {Promise<{ok: boolean, error?: string}>|null} the last save's write, answered once it is kept */
  written: null,
};

/**
 * The eight Teacher and class fields as kept: texts cut to 80 characters, empty
 * when missing or not a text.
 * @returns {Object<string, string>}
 */
export function teacherSettings() {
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
export function saveTeacherSettings(values) {
  const record = {};
  for (const [key] of TEACHER_FIELDS) {
    const value = values && values[key] !== undefined && values[key] !== null ? String(values[key]) : '';
    record[key] = value.trim().slice(0, TEACHER_MAX);
  }
  SchoolSettings.held.teacher = record;
  SchoolSettings.written = store.set(TEACHER_KEY, record);
  return record;
}

/**
 * A valid letterhead line order: DepEd keys once each, at most three added lines
 * { text, look } whose look is a DepEd key, then every DepEd line left out, in
 * DepEd's order. Anything unreadable falls back to DepEd's order.
 * @param {*} lines
 * @returns {Array<string|{text: string, look: string}>}
 */
export function letterheadLines(lines) {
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
export function schoolInfo() {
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
export function saveSchoolInfo(info) {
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
  SchoolSettings.written = store.set(SCHOOL_KEY, record);
  return record;
}

/** Said before printing while the letterhead or the signatures would still carry sample details. */
export const SCHOOL_DETAILS_NOTE = 'Your school\u2019s details are not filled in yet: the sample school would print.';

/**
 * What of the teacher's own details is still missing: the school info was never
 * saved (the sample school fills the letterhead), or no teacher's name was saved
 * (the subject's sample name signs the plans).
 * @returns {{school: boolean, teacher: boolean}|null} null when nothing is missing
 */
export function schoolDetailsMissing() {
  const kept = SchoolSettings.held.school || store.get(SCHOOL_KEY, null);
  const school = !(kept && typeof kept === 'object' && !Array.isArray(kept));
  const teacher = !teacherSettings().teacher.trim();
  return school || teacher ? { school, teacher } : null;
}

/**
 * The note shown before printing while details are missing, with a button to each
 * dialog that fills them in; empty when nothing is missing. Clicks on
 * [data-open-settings] go to SchoolSettings.openFor.
 * @returns {string}
 */
export function schoolDetailsNote() {
  const missing = schoolDetailsMissing();
  if (!missing) return '';
  const button = (what, iconName, label) => '<button type="button" class="sd-button sd-missing-btn" data-open-settings="' +
    what + '">' + icon(iconName) + '<span>' + label + '</span></button>';
  return '<div class="sd-missing" role="note">' + icon('triangle-exclamation', 'sd-missing-icon') +
    '<p>' + escapeHtml(SCHOOL_DETAILS_NOTE) + '</p><span class="sd-missing-btns">' +
    (missing.school ? button('school', 'school', 'Open School info') : '') +
    (missing.teacher ? button('teacher', 'user-tie', 'Teacher and class') : '') + '</span></div>';
}

/**
 * The letterhead's markup, in DepEd's layout: the seal, then each line with text.
 * @param {object} [info] school info; the kept one when not given
 * @returns {string}
 */
export function letterheadHtml(info = schoolInfo()) {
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
export function schoolFooter(info = schoolInfo()) {
  const field = (key) => (info && info[key] !== undefined && info[key] !== null ? String(info[key]).trim() : '');
  const contacts = [field('contact'), field('schoolId') ? 'School ID: ' + field('schoolId') : '', field('email')]
    .filter((text) => text);
  if (!contacts.length) return '';
  return [field('address')].concat(contacts).filter((text) => text).join(' | ');
}

/** The names on the sign-off lines: hers to give, so a subject's sample names never print. */
export const TEACHER_NAME_FIELDS = ['teacher', 'position', 'checker', 'checkerPosition', 'approver', 'approverPosition'];

/**
 * The record every document is drawn with: the subject's own context, overlaid by
 * every Teacher and class field the teacher filled in, with school = the school info,
 * and the dates, time and room of her class from her schedule. A name, a section, a
 * date or a time she has not given is empty, so it prints as a line to fill in by
 * hand rather than the sample's.
 * @param {object|string} subject a subject record or a registered subject id
 * @returns {object}
 */
export function lessonContext(subject) {
  const record = typeof subject === 'string' ? SUBJECTS[subject] : subject;
  const ctx = Object.assign({}, record && record.context);
  for (const key of TEACHER_NAME_FIELDS) ctx[key] = '';
  const teacher = teacherSettings();
  const klass = Schedule.forSubject(record && typeof record.id === 'string' ? record.id : '');
  ctx.section = klass.section;
  for (const [key] of TEACHER_FIELDS) {
    const value = teacher[key].trim();
    if (!value || (key === 'section' && ctx.section)) continue;
    if (key === 'classSize') {
      const n = Number(value);
      if (Number.isFinite(n)) ctx.classSize = Math.min(TEACHER_CLASS_MAX, Math.max(TEACHER_CLASS_MIN, Math.round(n)));
    } else {
      ctx[key] = value;
    }
  }
  ctx.dates = klass.dates;
  ctx.time = klass.time;
  ctx.room = klass.room;
  ctx.school = schoolInfo();
  return ctx;
}

// ===========================================================================
// Settings dialogs: the shared frame and School info
// ===========================================================================

/** One settings dialog is open at a time, so its title can carry one fixed id. */
export const SCHOOL_DIALOG_TITLE = 'sdTitle';
/** How long a line slides past the dragged one, and how long a dropped line settles. */
export const SCHOOL_SLIDE_MS = 140;
/** A press that moves less than this is a press, not a drag, and never scrolls the list. */
export const SCHOOL_DRAG_SLOP = 6;
/** The band at each end of the lines list where a drag scrolls it, and the step per frame. */
export const SCHOOL_SCROLL_EDGE = 40;
export const SCHOOL_SCROLL_STEP = 8;
/** How long "Saved" stays after a settings dialog closes: long enough to read, short enough not to linger. */
export const SCHOOL_SAVED_MS = 3000;
/** The gap between "Saved" and the control it stands by, in px. */
export const SCHOOL_SAVED_GAP = 8;
/** An example for an added line: most letterheads add the district. */
export const SCHOOL_ADDED_PLACEHOLDER = 'e.g. Lemery District';

Object.assign(SchoolSettings, {
  /** @type {{root: HTMLElement, close: Function}|null} the dialog open now */
  current: null,
  /** @type {object|null} the line being dragged in School info */
  drag: null,
  /** The timer that takes "Saved" away. */
  savedTimer: 0,

  /**
   * Opens a settings dialog: a card over the tinted page, labelled by its title,
   * that keeps Tab and every key to itself. Esc, the close and Cancel buttons and
   * a click on the tinted page close it and give the focus back.
   * @param {object} options
   * @param {string} options.title the title's text (ignored when head is given)
   * @param {string} [options.iconName] the title's icon
   * @param {string} [options.head] markup of a head of its own, holding the element with id SCHOOL_DIALOG_TITLE
   * @param {string} options.body markup of the card's body
   * @param {string} [options.foot] markup of the buttons at the foot
   * @param {boolean} [options.wide] the wide card, else the narrow one
   * @param {string} [options.cls] extra classes of the dialog
   * @param {HTMLElement} [options.returnFocus] focused again when the dialog closes
   * @param {Function} [options.onSave] Save, or Enter in a field
   * @returns {{root: HTMLElement, close: Function}}
   */
  dialog({ title = '', iconName = '', head = '', body, foot = '', wide = false, cls = '', returnFocus = null, onSave = null }) {
    if (SchoolSettings.current) SchoolSettings.current.close();
    const root = document.createElement('div');
    root.className = 'school-dialog ' + (wide ? 'sd-wide' : 'sd-narrow') + (cls ? ' ' + cls : '');
    root.setAttribute('role', 'dialog');
    root.setAttribute('aria-modal', 'true');
    root.setAttribute('aria-labelledby', SCHOOL_DIALOG_TITLE);
    const top = head || '<div class="sd-head">' + (iconName ? icon(iconName) : '') +
      '<h2 id="' + SCHOOL_DIALOG_TITLE + '">' + escapeHtml(title) + '</h2>' + SchoolSettings.closeButton() + '</div>';
    root.innerHTML = '<form class="sd-card" novalidate>' + top + '<div class="sd-body">' + body + '</div>' +
      (foot ? '<div class="sd-foot">' + foot + '</div>' : '') + '</form>';

    const dialog = {
      root,
      close() {
        if (SchoolSettings.current !== dialog) return;
        SchoolSettings.current = null;
        SchoolSettings.drag = null;
        root.remove();
        if (returnFocus && returnFocus.isConnected) returnFocus.focus({ preventScroll: true });
      },
    };
    let pressedTint = false;
    root.addEventListener('pointerdown', (event) => { pressedTint = event.target === root; });
    root.addEventListener('click', (event) => {
      if (event.target === root && pressedTint) dialog.close();
      else if (event.target.closest('[data-sd="close"], [data-sd="cancel"]')) dialog.close();
    });
    root.addEventListener('submit', (event) => {
      event.preventDefault();
      if (onSave) onSave();
    });
    root.addEventListener('keydown', (event) => {
      event.stopPropagation();
      if (event.key === 'Escape') {
        event.preventDefault();
        dialog.close();
      } else if (event.key === 'Tab') {
        SchoolSettings.trap(root, event);
      }
    });
    SchoolSettings.current = dialog;
    document.body.appendChild(root);
    return dialog;
  },

  /** The close button of a dialog's head. */
  closeButton() {
    return '<button type="button" class="sd-close" data-sd="close" title="Close (Esc)" aria-label="Close">' +
      icon('xmark') + '</button>';
  },

  /** Keeps Tab and Shift+Tab among the dialog's own controls. */
  trap(root, event) {
    const controls = [...root.querySelectorAll('button, a[href], input, select, textarea, [tabindex]')]
      .filter((el) => !el.disabled && el.getAttribute('tabindex') !== '-1' && !el.closest('[hidden]'));
    if (!controls.length) {
      event.preventDefault();
      return;
    }
    const first = controls[0];
    const last = controls[controls.length - 1];
    const at = document.activeElement;
    if (event.shiftKey && (at === first || !root.contains(at))) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (at === last || !root.contains(at))) {
      event.preventDefault();
      first.focus();
    }
  },

  // ---- School info -----------------------------------------------------------

  /**
   * Opens School info: the letterhead's lines, its preview and the footer's contacts.
   * @param {HTMLElement} [returnFocus] focused again when the dialog closes; the gear when not given
   */
  openSchool(returnFocus = null) {
    const info = schoolInfo();
    const fields = SCHOOL_FOOTER_FIELDS.map(([key, label, placeholder]) =>
      '<label class="sd-field"><span>' + escapeHtml(label) + '</span><input type="text" maxlength="' + SCHOOL_MAX +
      '" data-field="' + key + '" placeholder="' + escapeHtml(placeholder) + '" value="' + escapeHtml(info[key]) +
      '"></label>').join('');
    const body = '<p class="sd-help">The letterhead of the lesson plans in Handouts, kept on this computer. ' +
      'Drag a line by its handle ' + icon('grip-vertical', 'sd-grip') + ' to move it.</p>' +
      '<div class="sd-school">' +
      '<div class="sd-school-lines">' +
      '<ol class="sd-lines" aria-label="Lines of the letterhead, top to bottom">' +
      info.lines.map((line) => SchoolSettings.lineRow(line, info)).join('') + '</ol>' +
      '<button type="button" class="sd-button sd-add" data-sd="add">' + icon('plus') + '<span>Add line</span></button>' +
      '<p class="sd-status" role="status" aria-live="polite"></p></div>' +
      '<div class="sd-school-side">' +
      '<div class="sd-preview" role="region" aria-label="Letterhead preview"></div>' +
      '<fieldset class="sd-footer-fields"><legend>Footer of the lesson plans (optional)</legend>' + fields + '</fieldset>' +
      '</div></div>';
    const back = returnFocus || document.getElementById('btnSettings');
    const dialog = SchoolSettings.dialog({
      title: 'School info', iconName: 'school', wide: true, cls: 'sd-school-dialog', body,
      foot: SchoolSettings.footButtons(), returnFocus: back,
      onSave: () => {
        saveSchoolInfo(SchoolSettings.readSchool(dialog.root));
        SchoolSettings.whenKept(dialog, back);
      },
    });
    const root = dialog.root;
    root.addEventListener('input', () => SchoolSettings.preview(root));
    root.addEventListener('change', () => SchoolSettings.preview(root));
    root.addEventListener('click', (event) => {
      const button = event.target.closest('[data-sd="add"], [data-sd="remove"]');
      if (!button || button.disabled) return;
      if (button.getAttribute('data-sd') === 'add') SchoolSettings.addLine(root);
      else SchoolSettings.removeLine(root, button.closest('.sd-line'));
    });
    root.addEventListener('keydown', (event) => {
      const handle = event.target.closest && event.target.closest('.sd-handle');
      if (handle && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) {
        event.preventDefault();
        SchoolSettings.moveByKey(root, handle.closest('.sd-line'), event.key === 'ArrowUp' ? -1 : 1);
      }
    });
    root.addEventListener('pointerdown', (event) => {
      const handle = event.target.closest('.sd-handle');
      if (handle && event.button === 0) SchoolSettings.startDrag(root, handle, event);
    });
    SchoolSettings.preview(root);
    const first = root.querySelector('.sd-lines input');
    if (first) first.focus();
    return dialog;
  },

  /**
   * Opens the dialog a missing-details note's button names ("school" or "teacher").
   * @param {string} what
   * @param {HTMLElement} [returnFocus] focused again when the dialog closes
   */
  openFor(what, returnFocus = null) {
    if (what === 'school') SchoolSettings.openSchool(returnFocus);
    else if (what === 'teacher') TeacherSettings.open(returnFocus);
  },

  /**
   * Closes a settings dialog, says "Saved" and tells the page once the last
   * save is kept on the computer. A write the computer refused leaves the
   * dialog open with her values and says why, so she can try again.
   * @param {{root: HTMLElement, close: Function}} dialog
   * @param {HTMLElement} [back] where "Saved" is said
   */
  whenKept(dialog, back = null) {
    const done = (answer) => {
      if (answer.ok) {
        dialog.close();
        SchoolSettings.saySaved(back);
        document.dispatchEvent(new CustomEvent('lumevo:settings'));
        return;
      }
      if (SchoolSettings.current !== dialog) return;
      let line = dialog.root.querySelector('.sd-refused');
      if (!line) {
        line = document.createElement('p');
        line.className = 'sd-refused';
        line.setAttribute('role', 'alert');
        dialog.root.querySelector('.sd-foot').prepend(line);
      }
      line.textContent = 'Not saved. ' + answer.error;
    };
    const write = SchoolSettings.written;
    // The browser's storage answers at once; the host answers once the record is on the disk.
    if (write.settled) {
      done(write.settled);
      return;
    }
    const save = dialog.root.querySelector('[data-sd="save"]');
    if (save) save.disabled = true;
    write.then((answer) => {
      if (save) save.disabled = false;
      done(answer);
    });
  },

  /**
   * Says "Saved" beside the control the focus went back to, the place the teacher
   * looks once the dialog has gone (the gear when that control is not shown), and
   * takes the word away again after a few seconds.
   * @param {HTMLElement} [anchor]
   */
  saySaved(anchor = null) {
    const gear = document.getElementById('btnSettings');
    const shown = (el) => !!(el && el.isConnected && el.getClientRects().length);
    const near = shown(anchor) ? anchor : gear;
    const sign = SchoolSettings.savedSign();
    sign.innerHTML = icon('check') + '<span>Saved</span>';
    if (shown(near)) {
      const box = near.getBoundingClientRect();
      const width = window.innerWidth || document.documentElement.clientWidth;
      sign.style.top = Math.round(box.bottom + SCHOOL_SAVED_GAP) + 'px';
      sign.style.right = Math.max(SCHOOL_SAVED_GAP, Math.round(width - box.right)) + 'px';
    }
    sign.classList.add('is-shown');
    window.clearTimeout(SchoolSettings.savedTimer);
    SchoolSettings.savedTimer = window.setTimeout(() => {
      sign.classList.remove('is-shown');
      sign.textContent = '';
    }, SCHOOL_SAVED_MS);
  },

  /**
   * The status line that says "Saved". It stays in the page, empty while unseen,
   * because a screen reader announces a change of words in a status line that is
   * already there, and may miss one that arrives with its words.
   * @returns {HTMLElement}
   */
  savedSign() {
    let sign = document.querySelector('.sd-saved');
    if (!sign) {
      sign = document.createElement('div');
      sign.className = 'sd-saved';
      sign.setAttribute('role', 'status');
      document.body.appendChild(sign);
    }
    return sign;
  },

  /** Cancel and Save, the foot of both editing dialogs. */
  footButtons() {
    return '<button type="button" class="sd-button" data-sd="cancel">Cancel</button>' +
      '<button type="submit" class="sd-button sd-primary" data-sd="save" data-guide="dialog-save">' + icon('check') + '<span>Save</span></button>';
  },

  /**
   * One row of the lines list.
   * @param {string|{text: string, look: string}} line a DepEd key or an added line
   * @param {object} info the school info whose values the fields hold
   * @returns {string}
   */
  lineRow(line, info) {
    const added = typeof line !== 'string';
    const name = added ? 'added' : LETTERHEAD_LABELS[line];
    const handle = '<button type="button" class="sd-handle" title="Drag to move this line" aria-label="' +
      escapeHtml('Move the ' + name + ' line: drag it, or use the up and down arrow keys') + '">' +
      icon('grip-vertical') + '</button>';
    let body;
    if (added) {
      const looks = LETTERHEAD_ORDER.map((key) => '<option value="' + key + '"' + (key === line.look ? ' selected' : '') +
        '>' + escapeHtml(LETTERHEAD_LABELS[key]) + '</option>').join('');
      body = '<div class="sd-line-top"><span class="sd-line-label">Added line</span>' +
        '<label class="sd-look"><span>Looks like</span><select data-look>' + looks + '</select></label>' +
        '<button type="button" class="sd-icon-button" data-sd="remove" title="Remove this line" ' +
        'aria-label="Remove this added line">' + icon('trash-can') + '</button></div>' +
        '<input type="text" maxlength="' + SCHOOL_MAX + '" data-added aria-label="Text of the added line" placeholder="' +
        escapeHtml(SCHOOL_ADDED_PLACEHOLDER) + '" value="' + escapeHtml(line.text) + '">';
    } else if (LETTERHEAD_FIXED.includes(LETTERHEAD_LABELS[line])) {
      body = '<span class="sd-line-label">Set by DepEd</span><span class="sd-fixed">' +
        escapeHtml(LETTERHEAD_LABELS[line]) + '</span>';
    } else {
      const field = SCHOOL_FIELDS.find(([key]) => key === line);
      const id = 'sdField-' + line;
      const input = '<input type="text" id="' + id + '" maxlength="' + SCHOOL_MAX + '" data-field="' + line +
        '" placeholder="' + escapeHtml(field[2]) + '" value="' + escapeHtml(info[line]) + '">';
      body = '<label class="sd-line-label" for="' + id + '">' + escapeHtml(field[1]) + '</label>' +
        (line === 'division' ? '<span class="sd-division"><b>' + escapeHtml(LETTERHEAD_DIVISION.trim()) + '</b>' +
          input + '</span>' : input);
    }
    return '<li class="sd-line' + (added ? ' sd-line-added' : '') + '" data-line="' + (added ? 'added' : line) + '">' +
      handle + '<div class="sd-line-body">' + body + '</div></li>';
  },

  /**
   * The dialog's current values, the fields trimmed and the lines in the rows' order.
   * @param {HTMLElement} root
   * @returns {object} a school info record
   */
  readSchool(root) {
    const info = {};
    for (const input of root.querySelectorAll('[data-field]')) info[input.getAttribute('data-field')] = input.value.trim();
    info.lines = [...root.querySelectorAll('.sd-line')].map((row) => {
      const line = row.getAttribute('data-line');
      if (line !== 'added') return line;
      return { text: row.querySelector('[data-added]').value.trim(), look: row.querySelector('[data-look]').value };
    });
    return info;
  },

  /** Draws the preview again from the dialog's values, and the Add line button's state. */
  preview(root) {
    const info = SchoolSettings.readSchool(root);
    const footer = schoolFooter(info);
    root.querySelector('.sd-preview').innerHTML = letterheadHtml(info) +
      (footer ? '<p class="sd-footer-line">' + escapeHtml(footer) + '</p>' : '');
    const full = root.querySelectorAll('.sd-line-added').length >= LETTERHEAD_MAX_ADDED;
    const add = root.querySelector('[data-sd="add"]');
    add.disabled = full;
    add.title = full ? LETTERHEAD_MAX_ADDED + ' added lines at most' : 'Add a line of your own to the letterhead';
  },

  /** Adds an empty line in the address's look at the end, and puts the focus in it. */
  addLine(root) {
    if (root.querySelectorAll('.sd-line-added').length >= LETTERHEAD_MAX_ADDED) return;
    const list = root.querySelector('.sd-lines');
    list.insertAdjacentHTML('beforeend', SchoolSettings.lineRow({ text: '', look: 'address' }, {}));
    SchoolSettings.preview(root);
    const input = list.lastElementChild.querySelector('[data-added]');
    input.focus();
    if (typeof input.scrollIntoView === 'function') input.scrollIntoView({ block: 'nearest' });
  },

  /** Removes an added line; the focus goes to the next line's handle, or else the previous one's. */
  removeLine(root, row) {
    if (!row) return;
    const next = row.nextElementSibling || row.previousElementSibling;
    row.remove();
    SchoolSettings.preview(root);
    SchoolSettings.say(root, 'The added line was removed.');
    if (next) next.querySelector('.sd-handle').focus();
  },

  /**
   * Moves a line one place with the arrow keys: the neighbour moves past it, so
   * the handle keeps the focus.
   * @param {HTMLElement} root
   * @param {HTMLElement} row
   * @param {number} by -1 up, 1 down
   */
  moveByKey(root, row, by) {
    const neighbour = by < 0 ? row.previousElementSibling : row.nextElementSibling;
    if (!neighbour) return;
    row.parentNode.insertBefore(neighbour, by < 0 ? row.nextSibling : row);
    SchoolSettings.preview(root);
    SchoolSettings.sayPlace(root, row);
  },

  /** Announces a line's place: "The Region line is now line 2 of 6." */
  sayPlace(root, row) {
    const rows = [...root.querySelectorAll('.sd-line')];
    const line = row.getAttribute('data-line');
    const name = line === 'added' ? 'The added line' : 'The ' + LETTERHEAD_LABELS[line] + ' line';
    SchoolSettings.say(root, name + ' is now line ' + (rows.indexOf(row) + 1) + ' of ' + rows.length + '.');
  },

  say(root, text) {
    root.querySelector('.sd-status').textContent = text;
  },

  // ---- Dragging a line ---------------------------------------------------------
  // Positions are taken in the list's own content coordinates (offsetTop, which
  // ignores the transforms of lines still sliding), so scrolling and the slide
  // animations never disturb where a line lands.

  /** Starts dragging a line by its handle. */
  startDrag(root, handle, event) {
    const row = handle.closest('.sd-line');
    const list = row.parentNode;
    event.preventDefault();
    if (typeof handle.setPointerCapture === 'function') {
      try {
        handle.setPointerCapture(event.pointerId);
      } catch (err) {
        // A synthetic pointer cannot be captured; the moves still reach the handle's dialog.
      }
    }
    const drag = {
      root, row, list, handle, pointerId: event.pointerId,
      startY: event.clientY, y: event.clientY, scroll: list.scrollTop,
      middle: row.offsetTop + row.offsetHeight / 2, moved: false, frame: 0,
    };
    SchoolSettings.drag = drag;
    row.classList.add('is-dragging');
    list.classList.add('is-sorting');
    const move = (e) => {
      if (e.pointerId !== drag.pointerId) return;
      drag.y = e.clientY;
      if (Math.abs(drag.y - drag.startY) > SCHOOL_DRAG_SLOP) drag.moved = true;
      SchoolSettings.placeDragged(drag);
    };
    const end = (e) => {
      if (e.pointerId !== drag.pointerId) return;
      root.removeEventListener('pointermove', move);
      root.removeEventListener('pointerup', end);
      root.removeEventListener('pointercancel', end);
      SchoolSettings.drop(drag);
    };
    root.addEventListener('pointermove', move);
    root.addEventListener('pointerup', end);
    root.addEventListener('pointercancel', end);
    const tick = () => {
      if (SchoolSettings.drag !== drag) return;
      SchoolSettings.edgeScroll(drag);
      drag.frame = window.requestAnimationFrame(tick);
    };
    drag.frame = window.requestAnimationFrame(tick);
  },

  /** Where the dragged line's centre is now, in the list's content coordinates. */
  dragCentre(drag) {
    return drag.middle + (drag.y - drag.startY) + (drag.list.scrollTop - drag.scroll);
  },

  /**
   * Places the dragged line before the first other line whose middle lies below
   * its centre, slides the lines it passed, and keeps it under the pointer.
   */
  placeDragged(drag) {
    const { row, list } = drag;
    const centre = SchoolSettings.dragCentre(drag);
    const others = [...list.children].filter((el) => el !== row);
    const before = others.find((el) => el.offsetTop + el.offsetHeight / 2 > centre) || null;
    if (row.nextElementSibling !== before) {
      const tops = new Map(others.map((el) => [el, el.offsetTop]));
      list.insertBefore(row, before);
      SchoolSettings.slide(others, tops);
      SchoolSettings.preview(drag.root);
    }
    row.style.transform = 'translateY(' + (centre - (row.offsetTop + row.offsetHeight / 2)) + 'px)';
  },

  /** Lines that moved glide from where they were to their new place. */
  slide(rows, tops) {
    if (SchoolSettings.stillMotion()) return;
    for (const el of rows) {
      const shift = tops.get(el) - el.offsetTop;
      if (!shift) continue;
      el.style.transition = 'none';
      el.style.transform = 'translateY(' + shift + 'px)';
      void el.offsetHeight; // the start position is laid out before the glide begins
      el.style.transition = 'transform ' + SCHOOL_SLIDE_MS + 'ms ease-out';
      el.style.transform = '';
    }
  },

  /** Scrolls the list while the pointer is held near the edge it is heading to. */
  edgeScroll(drag) {
    if (!drag.moved) return;
    const box = drag.list.getBoundingClientRect();
    let by = 0;
    if (drag.y < box.top + SCHOOL_SCROLL_EDGE && drag.y < drag.startY) by = -SCHOOL_SCROLL_STEP;
    else if (drag.y > box.bottom - SCHOOL_SCROLL_EDGE && drag.y > drag.startY) by = SCHOOL_SCROLL_STEP;
    if (!by) return;
    const before = drag.list.scrollTop;
    drag.list.scrollTop = before + by;
    if (drag.list.scrollTop !== before) SchoolSettings.placeDragged(drag);
  },

  /** The line settles into its place, its position is announced and its handle takes the focus. */
  drop(drag) {
    if (SchoolSettings.drag === drag) SchoolSettings.drag = null;
    window.cancelAnimationFrame(drag.frame);
    const { row, list } = drag;
    const finish = () => {
      row.classList.remove('is-dragging');
      list.classList.remove('is-sorting');
      row.style.transition = '';
    };
    if (SchoolSettings.stillMotion()) {
      row.style.transform = '';
      finish();
    } else {
      row.style.transition = 'transform ' + SCHOOL_SLIDE_MS + 'ms ease-out';
      row.style.transform = '';
      window.setTimeout(finish, SCHOOL_SLIDE_MS);
    }
    SchoolSettings.sayPlace(drag.root, row);
    drag.handle.focus({ preventScroll: true });
  },

  /** Whether movement is to be left out: the system's wish or the Reduce effects setting. */
  stillMotion() {
    if (document.documentElement.getAttribute('data-effects') === 'reduced') return true;
    return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  },
});
