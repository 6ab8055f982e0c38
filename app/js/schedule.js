// The teacher's class schedule and the school calendar: when each session of a
// subject is taught. Her documents print these dates and times and nothing else,
// because a date or a time that is not hers on an official form is wrong; with no
// schedule the date line stays blank for her to write by hand.
import * as Lookup from './lookup.js';

/** Browser storage key of the schedule. */
export const SCHEDULE_KEY = 'lumevo.schedule';

/** The week's days as Date.getUTCDay numbers them, with their names. */
export const SCHEDULE_DAYS = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];

/** The school days a class may meet on, Monday to Saturday. */
export const SCHEDULE_SCHOOL_DAYS = [1, 2, 3, 4, 5, 6];

/** The kinds of calendar days: [key, label, no class that day]. An event has class unless she says not. */
export const SCHEDULE_KINDS = [
  ['regular', 'Regular holiday', true],
  ['special', 'Special non-working day', true],
  ['break', 'School break', true],
  ['suspension', 'Class suspension', true],
  ['event', 'School event', false],
];

/** Lengths kept, so a damaged record cannot grow without end. */
export const SCHEDULE_LIMITS = { text: 80, classes: 20, days: 200 };

/** How far past the opening day sessions are looked for when no closing day is set. */
export const SCHEDULE_YEAR_DAYS = 366;

export const SCHEDULE_MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September',
  'October', 'November', 'December'];

const ISO = /^(\d{4})-(\d{2})-(\d{2})$/;
const CLOCK = /^([01]\d|2[0-3]):([0-5]\d)$/;
const DAY_MS = 86400000;

/**
 * A YYYY-MM-DD text that names a real calendar day, else "".
 * @param {*} text
 * @returns {string}
 */
export function scheduleIso(text) {
  const m = ISO.exec(typeof text === 'string' ? text.trim() : '');
  if (!m) return '';
  const at = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  return at.getUTCFullYear() === Number(m[1]) && at.getUTCMonth() === Number(m[2]) - 1 ? m[0] : '';
}

/** Days since 1970 of a valid YYYY-MM-DD. */
function dayNumber(iso) {
  const [y, m, d] = iso.split('-').map(Number);
  return Date.UTC(y, m - 1, d) / DAY_MS;
}

/** The YYYY-MM-DD of a day number. */
function isoOf(day) {
  return new Date(day * DAY_MS).toISOString().slice(0, 10);
}

/**
 * A date as her documents print it, the Philippine way: "November 9, 2026"; "" for no date.
 * @param {string} iso
 * @returns {string}
 */
export function scheduleDateText(iso) {
  const day = scheduleIso(iso);
  if (!day) return '';
  const [y, m, d] = day.split('-').map(Number);
  return SCHEDULE_MONTHS[m - 1] + ' ' + d + ', ' + y;
}

/**
 * Several teaching dates, the month and year said once when they share them:
 * "November 9 and 11, 2026"; dates in different months in full, joined by "; ".
 * @param {string[]} isos
 * @returns {string}
 */
export function scheduleDatesText(isos) {
  const days = (Array.isArray(isos) ? isos : []).map(scheduleIso).filter(Boolean);
  if (!days.length) return '';
  if (days.length === 1 || !days.every((d) => d.slice(0, 7) === days[0].slice(0, 7))) return days.map(scheduleDateText).join('; ');
  const numbers = days.map((d) => Number(d.slice(8)));
  const last = numbers.pop();
  return SCHEDULE_MONTHS[Number(days[0].slice(5, 7)) - 1] + ' ' + numbers.join(', ') + ' and ' + last + ', ' + days[0].slice(0, 4);
}

/** "13:00" as a clock reads it: [1, 0, 'p.m.']. */
function clockParts(hhmm) {
  const [h, m] = hhmm.split(':').map(Number);
  return [h % 12 === 0 ? 12 : h % 12, m, h < 12 ? 'a.m.' : 'p.m.'];
}

/**
 * A class's time as a Philippine school writes it: "1:00 to 2:30 p.m.", or
 * "11:00 a.m. to 12:30 p.m." across noon; "" unless both ends are times.
 * @param {string} from "HH:MM"
 * @param {string} to "HH:MM"
 * @returns {string}
 */
export function scheduleTimeText(from, to) {
  if (!CLOCK.test(from || '')) return '';
  const [fh, fm, fhalf] = clockParts(from);
  const start = fh + ':' + String(fm).padStart(2, '0');
  if (!CLOCK.test(to || '')) return start + ' ' + fhalf;
  const [th, tm, thalf] = clockParts(to);
  const end = th + ':' + String(tm).padStart(2, '0') + ' ' + thalf;
  return fhalf === thalf ? start + ' to ' + end : start + ' ' + fhalf + ' to ' + end;
}

/** Easter Sunday of a year (the Gregorian computus), as a day number. */
function easter(year) {
  const a = year % 19;
  const b = Math.floor(year / 100);
  const c = year % 100;
  const d = Math.floor(b / 4);
  const e = b % 4;
  const f = Math.floor((b + 8) / 25);
  const g = Math.floor((b - f + 1) / 3);
  const h = (19 * a + b - d - g + 15) % 30;
  const i = Math.floor(c / 4);
  const k = c % 4;
  const l = (32 + 2 * e + 2 * i - h - k) % 7;
  const m = Math.floor((a + 11 * h + 22 * l) / 451);
  const month = Math.floor((h + l - 7 * m + 114) / 31);
  const day = ((h + l - 7 * m + 114) % 31) + 1;
  return Date.UTC(year, month - 1, day) / DAY_MS;
}

/** The last Monday of August, National Heroes Day, as a day number. */
function lastMondayOfAugust(year) {
  const last = Date.UTC(year, 7, 31) / DAY_MS;
  const weekday = new Date(last * DAY_MS).getUTCDay();
  return last - ((weekday + 6) % 7);
}

/**
 * The days the law fixes for a calendar year: regular holidays and special
 * non-working days. `moves` marks the ones whose date changes from year to year
 * or is set each year by proclamation, so she checks them against the year's.
 * @param {number} year
 * @returns {Array<{from: string, to: string, name: string, kind: string, noClass: boolean, moves: boolean}>}
 */
export function scheduleHolidays(year) {
  const at = (m, d) => isoOf(Date.UTC(year, m - 1, d) / DAY_MS);
  const day = (from, name, kind, moves = false) => ({ from, to: from, name, kind, noClass: true, moves });
  const e = easter(year);
  return [
    day(at(1, 1), 'New Year\u2019s Day', 'regular'),
    day(at(2, 25), 'EDSA People Power Revolution Anniversary', 'special', true),
    day(isoOf(e - 3), 'Maundy Thursday', 'regular', true),
    day(isoOf(e - 2), 'Good Friday', 'regular', true),
    day(isoOf(e - 1), 'Black Saturday', 'special', true),
    day(at(4, 9), 'Araw ng Kagitingan', 'regular'),
    day(at(5, 1), 'Labor Day', 'regular'),
    day(at(6, 12), 'Independence Day', 'regular'),
    day(at(8, 21), 'Ninoy Aquino Day', 'special'),
    day(isoOf(lastMondayOfAugust(year)), 'National Heroes Day', 'regular', true),
    day(at(11, 1), 'All Saints\u2019 Day', 'special'),
    day(at(11, 2), 'All Souls\u2019 Day', 'special', true),
    day(at(11, 30), 'Bonifacio Day', 'regular'),
    day(at(12, 8), 'Feast of the Immaculate Conception', 'special'),
    day(at(12, 24), 'Christmas Eve', 'special', true),
    day(at(12, 25), 'Christmas Day', 'regular'),
    day(at(12, 30), 'Rizal Day', 'regular'),
    day(at(12, 31), 'Last Day of the Year', 'special'),
  ].sort((p, q) => (p.from < q.from ? -1 : p.from > q.from ? 1 : 0));
}

/**
 * The starting calendar of a school year that opens on a day: the holidays of
 * the months it spans and its Christmas break. Every entry is hers to correct.
 * @param {string} opening YYYY-MM-DD
 * @returns {object[]}
 */
export function scheduleStartingCalendar(opening) {
  const first = scheduleIso(opening);
  if (!first) return [];
  const year = Number(first.slice(0, 4));
  const start = dayNumber(first);
  const end = start + SCHEDULE_YEAR_DAYS;
  const days = [...scheduleHolidays(year), ...scheduleHolidays(year + 1)]
    .filter((d) => dayNumber(d.from) >= start && dayNumber(d.from) < end);
  const christmas = { from: year + '-12-20', to: (year + 1) + '-01-04', name: 'Christmas break', kind: 'break', noClass: true, moves: true };
  if (dayNumber(christmas.from) >= start && dayNumber(christmas.from) < end) days.push(christmas);
  return days.sort((p, q) => (p.from < q.from ? -1 : p.from > q.from ? 1 : 0))
    .map((d, i) => Object.assign({ id: 'd' + (i + 1) }, d));
}

const text = (value) => (typeof value === 'string' ? value.trim().slice(0, SCHEDULE_LIMITS.text) : '');

/** A kept class as the schedule reads it, or null when it names no subject. */
function readClass(entry, i) {
  if (!entry || typeof entry !== 'object' || typeof entry.subject !== 'string' || !entry.subject) return null;
  const days = Array.isArray(entry.days)
    ? [...new Set(entry.days.map(Number).filter((d) => SCHEDULE_SCHOOL_DAYS.includes(d)))].sort() : [];
  return {
    id: text(entry.id) || 'c' + (i + 1),
    subject: entry.subject,
    section: text(entry.section),
    days,
    from: CLOCK.test(entry.from || '') ? entry.from : '',
    to: CLOCK.test(entry.to || '') ? entry.to : '',
    room: text(entry.room),
    begins: scheduleIso(entry.begins),
  };
}

/** A kept calendar day as the schedule reads it, or null when it has no valid date. */
function readDay(entry, i) {
  if (!entry || typeof entry !== 'object') return null;
  const from = scheduleIso(entry.from);
  if (!from) return null;
  const to = scheduleIso(entry.to);
  const kind = SCHEDULE_KINDS.find(([key]) => key === entry.kind) || SCHEDULE_KINDS[SCHEDULE_KINDS.length - 1];
  return {
    id: text(entry.id) || 'd' + (i + 1),
    from,
    to: to && to >= from ? to : from,
    name: text(entry.name),
    kind: kind[0],
    // A holiday or a break is never a class day; an event is one unless she says there is no class.
    noClass: kind[2] ? true : entry.noClass === true,
    moves: entry.moves === true,
  };
}

export const Schedule = {
  /** What was saved on this page, used when storage refuses the write. */
  held: null,

  /**
   * The schedule as kept, each part checked: `opening` and `closing` (YYYY-MM-DD or ""),
   * `classes`, `calendar` (sorted by date) and `pins` (a session's unit to a date).
   * @returns {{opening: string, closing: string, classes: object[], calendar: object[], pins: Object<string, string>}}
   */
  read() {
    const kept = Schedule.held || store.get(SCHEDULE_KEY, null);
    const record = kept && typeof kept === 'object' ? kept : {};
    const classes = (Array.isArray(record.classes) ? record.classes : []).slice(0, SCHEDULE_LIMITS.classes)
      .map(readClass).filter(Boolean);
    const calendar = (Array.isArray(record.calendar) ? record.calendar : []).slice(0, SCHEDULE_LIMITS.days)
      .map(readDay).filter(Boolean).sort((p, q) => (p.from < q.from ? -1 : p.from > q.from ? 1 : 0));
    const pins = {};
    if (record.pins && typeof record.pins === 'object') {
      for (const [unit, iso] of Object.entries(record.pins)) if (scheduleIso(iso)) pins[unit] = scheduleIso(iso);
    }
    const opening = scheduleIso(record.opening);
    const closing = scheduleIso(record.closing);
    return { opening, closing: closing && closing > opening ? closing : '', classes, calendar, pins };
  },

  /**
   * Keeps the schedule; the caller tells the pages ("lumevo:settings").
   * @param {object} schedule
   * @returns {object} what was kept, as read back
   */
  save(schedule) {
    Schedule.held = schedule && typeof schedule === 'object' ? JSON.parse(JSON.stringify(schedule)) : {};
    store.set(SCHEDULE_KEY, Schedule.held);
    Schedule.held = Schedule.read();
    return Schedule.held;
  },

  /**
   * Her class in a subject: the first one she entered, or null.
   * @param {string} subjectId
   * @param {object} [schedule]
   */
  classOf(subjectId, schedule = Schedule.read()) {
    return schedule.classes.find((c) => c.subject === subjectId) || null;
  },

  /**
   * Whether a day has no class: a holiday, a break, a suspension or an event she marked so.
   * @param {string} iso
   * @param {object} [schedule]
   */
  noClass(iso, schedule = Schedule.read()) {
    return schedule.calendar.some((d) => d.noClass && d.from <= iso && iso <= d.to);
  },

  /**
   * The subject's sessions in teaching order: by period, week and session.
   * @param {string} subjectId
   * @returns {string[]} their units
   */
  units(subjectId) {
    const subject = Lookup.subjectById(subjectId);
    if (!subject || !Array.isArray(subject.terms)) return [];
    const units = [];
    const periods = subject.terms.filter((p) => p && typeof p === 'object').slice().sort((p, q) => p.term - q.term);
    for (const period of periods) {
      for (const wk of Lookup.weeksOf(period).slice().sort((p, q) => p.week - q.week)) {
        for (const s of Lookup.sessionsOf(wk).slice().sort((p, q) => p.n - q.n)) {
          units.push(subjectId + '-t' + period.term + 'w' + wk.week + 's' + s.n);
        }
      }
    }
    return units;
  },

  /**
   * The class meetings from a day on: the class's days of the week that are not
   * "no class" days, up to the closing day (a year on when none is set).
   * @param {object} klass
   * @param {object} schedule
   * @param {string} fromIso the first day that may be a meeting
   * @returns {Generator<string>}
   */
  *meetings(klass, schedule, fromIso) {
    if (!klass.days.length || !fromIso) return;
    const start = dayNumber(fromIso);
    const opening = schedule.opening ? dayNumber(schedule.opening) : start;
    const last = schedule.closing ? dayNumber(schedule.closing) : Math.max(start, opening) + SCHEDULE_YEAR_DAYS;
    for (let day = start; day <= last; day += 1) {
      const iso = isoOf(day);
      if (klass.days.includes(new Date(day * DAY_MS).getUTCDay()) && !Schedule.noClass(iso, schedule)) yield iso;
    }
  },

  /**
   * The date of every session of a subject: each falls on the next class meeting
   * after the one before, so a day without class moves every session after it; a
   * session she put on a date keeps it, and the ones after follow from there.
   * Empty when she has no class in the subject, no school days for it or no opening day.
   * @param {string} subjectId
   * @param {object} [schedule]
   * @returns {Object<string, string>} unit to YYYY-MM-DD ("" past the closing day)
   */
  dates(subjectId, schedule = Schedule.read()) {
    const klass = Schedule.classOf(subjectId, schedule);
    const begins = klass ? klass.begins || schedule.opening : '';
    const out = {};
    if (!klass || !begins || !klass.days.length) return out;
    let after = '';
    for (const unit of Schedule.units(subjectId)) {
      const from = after ? isoOf(dayNumber(after) + 1) : begins;
      const date = schedule.pins[unit] || Schedule.meetings(klass, schedule, from).next().value || '';
      out[unit] = date;
      if (date) after = date;
    }
    return out;
  },

  /**
   * The first class meeting after a day (a test after the sessions it covers), or "".
   * @param {string} subjectId
   * @param {string} iso
   * @param {object} [schedule]
   */
  meetingAfter(subjectId, iso, schedule = Schedule.read()) {
    const klass = Schedule.classOf(subjectId, schedule);
    const day = scheduleIso(iso);
    if (!klass || !day) return '';
    return Schedule.meetings(klass, schedule, isoOf(dayNumber(day) + 1)).next().value || '';
  },

  /**
   * What a subject's documents print: the sessions' dates, the class's time and room
   * and its section; all empty when she has set no class for it.
   * @param {string} subjectId
   * @returns {{dates: Object<string, string>, time: string, room: string, section: string}}
   */
  forSubject(subjectId) {
    const schedule = Schedule.read();
    const klass = Schedule.classOf(subjectId, schedule);
    if (!klass) return { dates: {}, time: '', room: '', section: '' };
    return {
      dates: Schedule.dates(subjectId, schedule),
      time: scheduleTimeText(klass.from, klass.to),
      room: klass.room,
      section: klass.section,
    };
  },
};
