// Settings' Class schedule: her classes, the school year and its calendar, and
// the date each session falls on, which she can change one session at a time.
// The dialog works on a copy and keeps it only on Save.
import * as Lookup from './lookup.js';
import {
  SCHEDULE_DAYS, SCHEDULE_KINDS, SCHEDULE_LIMITS, SCHEDULE_SCHOOL_DAYS, Schedule, scheduleDateText, scheduleIso,
  scheduleStartingCalendar,
} from './schedule.js';
import { SchoolSettings } from './school.js';

/** The short day names on the day boxes. */
export const SCHEDULE_DAY_SHORT = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

const attr = (value) => escapeHtml(value === undefined || value === null ? '' : value);

export const ScheduleSettings = {
  /** The copy being edited while the dialog is open. */
  draft: null,
  /** The open dialog. */
  dialog: null,

  /**
   * Opens the dialog on her kept schedule; the first field takes the focus.
   * @param {HTMLElement} [returnFocus] focused again when the dialog closes
   */
  open(returnFocus = null) {
    ScheduleSettings.draft = Schedule.read();
    const dialog = SchoolSettings.dialog({
      title: 'Class schedule', iconName: 'calendar-week', wide: true, cls: 'sd-schedule-dialog',
      body: '<div data-sc-body></div>', foot: SchoolSettings.footButtons(), returnFocus,
      onSave: () => {
        Schedule.save(ScheduleSettings.draft);
        dialog.close();
        SchoolSettings.saySaved(returnFocus);
        document.dispatchEvent(new CustomEvent('lumevo:settings'));
      },
    });
    ScheduleSettings.dialog = dialog;
    ScheduleSettings.draw();
    dialog.root.addEventListener('change', (event) => ScheduleSettings.edit(event.target, true));
    dialog.root.addEventListener('input', (event) => ScheduleSettings.edit(event.target, false));
    dialog.root.addEventListener('click', (event) => {
      const button = event.target.closest('[data-sc-do]');
      if (button) ScheduleSettings.act(button.getAttribute('data-sc-do'), button.getAttribute('data-sc-at'));
    });
    const first = dialog.root.querySelector('[data-sc="opening"]');
    if (first) first.focus();
    return dialog;
  },

  /** The subjects she may give a class to, by id, with their names. */
  subjects() {
    return Object.values(SUBJECTS).filter((s) => s && typeof s.id === 'string')
      .map((s) => [s.id, [s.name, s.grade].filter(Boolean).join(', ')]);
  },

  /** Draws the body from the draft, keeping the focus on the control that had it. */
  draw() {
    const d = ScheduleSettings.draft;
    const root = ScheduleSettings.dialog.root.querySelector('[data-sc-body]');
    const active = document.activeElement;
    const focusKey = active && root.contains(active) ? active.getAttribute('data-sc-key') : '';
    const subjects = ScheduleSettings.subjects();
    const classes = d.classes.map((c, i) => {
      const options = subjects.map(([id, name]) => '<option value="' + attr(id) + '"' + (id === c.subject ? ' selected' : '') + '>' +
        escapeHtml(name) + '</option>').join('');
      const days = SCHEDULE_SCHOOL_DAYS.map((n) => '<label class="sc-day"><input type="checkbox" data-sc="day" data-sc-at="' + i +
        '" data-sc-day="' + n + '" data-sc-key="day' + i + '-' + n + '"' + (c.days.includes(n) ? ' checked' : '') + ' aria-label="' +
        SCHEDULE_DAYS[n] + '">' + SCHEDULE_DAY_SHORT[n] + '</label>').join('');
      const field = (key, type, label, extra = '') => '<label class="sc-cell"><span>' + label + '</span><input type="' + type +
        '" data-sc="' + key + '" data-sc-at="' + i + '" data-sc-key="' + key + i + '" value="' + attr(c[key]) + '"' + extra + '></label>';
      return '<li class="sc-class"><div class="sc-row">' +
        '<label class="sc-cell sc-subject"><span>Subject</span><select data-sc="subject" data-sc-at="' + i + '" data-sc-key="subject' + i + '">' +
        options + '</select></label>' +
        field('section', 'text', 'Grade and section', ' maxlength="' + SCHEDULE_LIMITS.text + '" placeholder="e.g. Grade 11 - Mabini"') +
        field('room', 'text', 'Room', ' maxlength="' + SCHEDULE_LIMITS.text + '" placeholder="e.g. HE Room 2"') +
        '<button type="button" class="btn ghost sc-remove" data-sc-do="remove-class" data-sc-at="' + i + '" title="Remove this class" aria-label="Remove this class">' +
        icon('trash-can') + '</button></div><div class="sc-row">' +
        '<fieldset class="sc-days"><legend>Days</legend>' + days + '</fieldset>' +
        field('from', 'time', 'From') + field('to', 'time', 'To') +
        field('begins', 'date', 'First class, if after the school year\u2019s first day') + '</div>' +
        ScheduleSettings.sessionsHtml(c, i) + '</li>';
    }).join('');
    const kinds = (k) => SCHEDULE_KINDS.map(([key, label]) => '<option value="' + key + '"' + (key === k ? ' selected' : '') + '>' + label + '</option>').join('');
    const days = d.calendar.map((day, i) => '<li class="sc-cal' + (day.moves ? ' is-moving' : '') + '">' +
      '<input type="date" data-sc="from" data-sc-cal="' + i + '" data-sc-key="cfrom' + i + '" value="' + attr(day.from) + '" aria-label="From">' +
      '<input type="date" data-sc="to" data-sc-cal="' + i + '" data-sc-key="cto' + i + '" value="' + attr(day.to === day.from ? '' : day.to) + '" aria-label="To (for more than one day)">' +
      '<input type="text" data-sc="name" data-sc-cal="' + i + '" data-sc-key="cname' + i + '" value="' + attr(day.name) + '" maxlength="' + SCHEDULE_LIMITS.text + '" aria-label="What it is" placeholder="What it is">' +
      '<select data-sc="kind" data-sc-cal="' + i + '" data-sc-key="ckind' + i + '" aria-label="Kind of day">' + kinds(day.kind) + '</select>' +
      (day.kind === 'event'
        ? '<label class="sc-noclass"><input type="checkbox" data-sc="noClass" data-sc-cal="' + i + '" data-sc-key="cno' + i + '"' + (day.noClass ? ' checked' : '') + '> No class</label>'
        : '<span class="sc-noclass">No class</span>') +
      (day.moves ? '<span class="sc-moves" title="Its date changes each year or is set by proclamation: check it">Check the date</span>' : '<span></span>') +
      '<button type="button" class="btn ghost sc-remove" data-sc-do="remove-day" data-sc-at="' + i + '" title="Remove this day" aria-label="Remove this day">' + icon('trash-can') + '</button></li>').join('');
    root.innerHTML =
      '<p class="sd-help">Your classes and the school calendar. Each session of a subject falls on its next class day, in order; ' +
      'a holiday, a break or a suspension moves the sessions after it. Your plans, logs and tests print these dates.</p>' +
      '<div class="sc-year"><label class="sc-cell"><span>School year: first day of classes</span><input type="date" data-sc="opening" data-sc-key="opening" value="' + attr(d.opening) + '"></label>' +
      '<label class="sc-cell"><span>Last day of classes</span><input type="date" data-sc="closing" data-sc-key="closing" value="' + attr(d.closing) + '"></label></div>' +
      '<h3 class="sc-title">Your classes</h3>' +
      (classes ? '<ol class="sc-classes">' + classes + '</ol>' : '<p class="sc-empty">No class yet: your documents leave the dates blank, to write by hand.</p>') +
      '<button type="button" class="btn" data-sc-do="add-class"' + (d.classes.length >= SCHEDULE_LIMITS.classes ? ' disabled' : '') + '>' + icon('plus') + ' Add a class</button>' +
      '<h3 class="sc-title">School calendar</h3>' +
      '<p class="sd-help">Days marked \u201cCheck the date\u201d change each year or are set by proclamation. ' +
      'Eid\u2019l Fitr and Eid\u2019l Adha are proclaimed each year: add them when announced.</p>' +
      (days ? '<ol class="sc-calendar">' + days + '</ol>' : '<p class="sc-empty">No holidays or breaks listed yet.</p>') +
      '<div class="sc-tools"><button type="button" class="btn" data-sc-do="fill"' + (d.opening ? '' : ' disabled title="Give the first day of classes first"') + '>' +
      icon('calendar-week') + ' Add the holidays and breaks of this school year</button>' +
      '<button type="button" class="btn" data-sc-do="add-day">' + icon('plus') + ' Add a suspension or school event</button></div>';
    if (focusKey) {
      const again = root.querySelector('[data-sc-key="' + focusKey + '"]');
      if (again) again.focus({ preventScroll: true });
    }
  },

  /** A class's sessions with the dates they fall on, each one hers to change. */
  sessionsHtml(c, i) {
    const units = Schedule.units(c.subject);
    if (!units.length) return '';
    const dates = Schedule.classOf(c.subject, ScheduleSettings.draft) === c ? Schedule.dates(c.subject, ScheduleSettings.draft) : {};
    const rows = units.map((unit) => {
      const m = /-t(\d+)w(\d+)s(\d+)$/.exec(unit);
      const subject = Lookup.subjectById(c.subject);
      const label = periodName(subject, Number(m[1])) + ', Week ' + m[2] + ', Session ' + m[3];
      const pinned = ScheduleSettings.draft.pins[unit] || '';
      return '<li><span class="sc-session">' + escapeHtml(label) + '</span>' +
        '<span class="sc-when">' + escapeHtml(scheduleDateText(dates[unit]) || 'No date yet') + '</span>' +
        '<label class="sc-pin">Put it on <input type="date" data-sc="pin" data-sc-unit="' + attr(unit) + '" data-sc-key="pin' + attr(unit) +
        '" value="' + attr(pinned) + '" aria-label="Put ' + attr(label) + ' on a date of your own"></label></li>';
    }).join('');
    return '<details class="sc-sessions"' + (ScheduleSettings.openSessions === i ? ' open' : '') + ' data-sc-details="' + i + '"><summary>Session dates</summary>' +
      '<p class="sd-help">A date you give a session keeps it there; the sessions after it follow from that day.</p><ol>' + rows + '</ol></details>';
  },

  /** Which class's session dates are open, kept across a redraw. */
  openSessions: -1,

  /**
   * Takes a control's value into the draft; a change that moves dates draws again.
   * @param {HTMLElement} el
   * @param {boolean} changed a change event (drawn again), not a keystroke
   */
  edit(el, changed) {
    const key = el.getAttribute && el.getAttribute('data-sc');
    if (!key) return;
    const d = ScheduleSettings.draft;
    const open = el.closest('[data-sc-details]');
    if (open) ScheduleSettings.openSessions = Number(open.getAttribute('data-sc-details'));
    if (el.hasAttribute('data-sc-cal')) {
      const day = d.calendar[Number(el.getAttribute('data-sc-cal'))];
      if (!day) return;
      if (key === 'noClass') day.noClass = el.checked;
      else if (key === 'kind') {
        day.kind = el.value;
        const kind = SCHEDULE_KINDS.find(([k]) => k === el.value);
        day.noClass = kind ? kind[2] : false;
      } else if (key === 'to') day.to = scheduleIso(el.value) || day.from;
      else if (key === 'from') {
        day.from = scheduleIso(el.value) || day.from;
        if (day.to < day.from) day.to = day.from;
      } else day[key] = el.value.slice(0, SCHEDULE_LIMITS.text);
    } else if (key === 'opening' || key === 'closing') {
      d[key] = scheduleIso(el.value);
    } else if (key === 'pin') {
      const unit = el.getAttribute('data-sc-unit');
      if (scheduleIso(el.value)) d.pins[unit] = scheduleIso(el.value);
      else delete d.pins[unit];
    } else {
      const c = d.classes[Number(el.getAttribute('data-sc-at'))];
      if (!c) return;
      if (key === 'day') {
        const n = Number(el.getAttribute('data-sc-day'));
        c.days = el.checked ? [...new Set([...c.days, n])].sort() : c.days.filter((x) => x !== n);
      } else if (key === 'begins') c.begins = scheduleIso(el.value);
      else c[key] = el.value.slice(0, SCHEDULE_LIMITS.text);
    }
    // Typing a name or a room moves no date; everything else may.
    if (changed && !['name', 'section', 'room'].includes(key)) ScheduleSettings.draw();
  },

  /**
   * A button's action: add or remove a class or a day, or add the year's holidays.
   * @param {string} what
   * @param {string} at the row's position, for a removal
   */
  act(what, at) {
    const d = ScheduleSettings.draft;
    if (what === 'add-class') {
      const taken = new Set(d.classes.map((c) => c.subject));
      const subject = (ScheduleSettings.subjects().find(([id]) => !taken.has(id)) || ScheduleSettings.subjects()[0] || [''])[0];
      d.classes.push({ id: 'c' + Date.now().toString(36), subject, section: '', days: [], from: '', to: '', room: '', begins: '' });
    } else if (what === 'remove-class') {
      d.classes.splice(Number(at), 1);
    } else if (what === 'add-day') {
      d.calendar.push({ id: 'd' + Date.now().toString(36), from: d.opening || new Date().toISOString().slice(0, 10), to: '', name: '', kind: 'suspension', noClass: true, moves: false });
      d.calendar[d.calendar.length - 1].to = d.calendar[d.calendar.length - 1].from;
    } else if (what === 'remove-day') {
      d.calendar.splice(Number(at), 1);
    } else if (what === 'fill') {
      // Her own corrections stay: a day already listed on that date is not added again.
      const listed = new Set(d.calendar.map((x) => x.from + '|' + x.kind));
      for (const day of scheduleStartingCalendar(d.opening)) if (!listed.has(day.from + '|' + day.kind)) d.calendar.push(day);
      d.calendar.sort((p, q) => (p.from < q.from ? -1 : p.from > q.from ? 1 : 0));
      d.calendar = d.calendar.slice(0, SCHEDULE_LIMITS.days);
    }
    ScheduleSettings.draw();
    if (what === 'add-class' || what === 'add-day') {
      const list = ScheduleSettings.dialog.root.querySelectorAll(what === 'add-class' ? '[data-sc="subject"]' : '[data-sc="from"][data-sc-cal]');
      const last = list[list.length - 1];
      if (last) {
        last.focus();
        last.scrollIntoView({ block: 'nearest' });
      }
    }
  },
};
