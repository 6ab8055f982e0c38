'use strict';
// The teacher's class schedule and school calendar: which day each session is
// taught, the holidays the law fixes, and what her documents print from them.
const test = require('node:test');
const assert = require('node:assert/strict');
const { assessWorld, plain } = require('./helpers/assess-world');
const { loadedExport } = require('./helpers/page');

/** The fixture's page, with a name from the schedule's module. */
async function world(options) {
  const { window, g } = await assessWorld(options);
  return { g: (name) => loadedExport(window, name) ?? g(name) };
}

const FX = 'fx';
const UNITS = ['fx-t1w1s1', 'fx-t1w1s2', 'fx-t1w2s1'];

/** Her class in the fixture subject, Mondays and Wednesdays 1:00 to 2:30 p.m., and more. */
const klass = (more = {}) => Object.assign({ subject: FX, section: 'Grade 11 - Mabini', days: [1, 3], from: '13:00', to: '14:30', room: 'HE Room' }, more);

test('each session falls on the next class meeting; a day without class moves the ones after it', async () => {
  const { g } = await world();
  const Schedule = g('Schedule');
  const MWF = [1, 3, 5];
  const cases = [
    ['Mondays and Wednesdays from the opening day', {}, ['2026-06-08', '2026-06-10', '2026-06-15']],
    ['a regular holiday on a class day', { classes: [klass({ days: MWF })], calendar: [{ from: '2026-06-12', kind: 'regular', name: 'Independence Day' }] },
      ['2026-06-08', '2026-06-10', '2026-06-15']],
    ['a school event she marked "no class"', { classes: [klass({ days: MWF })], calendar: [{ from: '2026-06-10', kind: 'event', name: 'Foundation Day', noClass: true }] },
      ['2026-06-08', '2026-06-12', '2026-06-15']],
    ['a school event with class as usual', { classes: [klass({ days: MWF })], calendar: [{ from: '2026-06-10', kind: 'event', name: 'Brigada' }] },
      ['2026-06-08', '2026-06-10', '2026-06-12']],
    ['a break over several days', { calendar: [{ from: '2026-06-09', to: '2026-06-14', kind: 'break', name: 'Break' }] },
      ['2026-06-08', '2026-06-15', '2026-06-17']],
    ['a suspension on the first class day', { calendar: [{ from: '2026-06-08', kind: 'suspension', name: 'Typhoon' }] },
      ['2026-06-10', '2026-06-15', '2026-06-17']],
    ['a session she put on a Saturday: the next follow from there', { pins: { 'fx-t1w1s2': '2026-06-20' } },
      ['2026-06-08', '2026-06-20', '2026-06-22']],
    ['her class starts later than the school year', { classes: [klass({ begins: '2026-11-09' })] },
      ['2026-11-09', '2026-11-11', '2026-11-16']],
    ['the closing day comes before the last session', { closing: '2026-06-10' }, ['2026-06-08', '2026-06-10', '']],
  ];
  for (const [name, over, want] of cases) {
    const schedule = Schedule.save(Object.assign({ opening: '2026-06-08', classes: [klass()], calendar: [] }, over));
    const dates = Schedule.dates(FX, schedule);
    assert.deepEqual(UNITS.map((u) => dates[u]), want, name);
  }
  const none = [
    ['no class in the subject', { opening: '2026-06-08', classes: [klass({ subject: 'other' })] }],
    ['a class with no days', { opening: '2026-06-08', classes: [klass({ days: [] })] }],
    ['no opening day', { classes: [klass()] }],
  ];
  for (const [name, schedule] of none) assert.deepEqual(plain(Schedule.dates(FX, Schedule.save(schedule))), {}, name);
  Schedule.save({ opening: '2026-06-08', classes: [klass()], calendar: [{ from: '2026-06-10', kind: 'regular' }] });
  assert.equal(Schedule.meetingAfter(FX, '2026-06-08'), '2026-06-15', 'a test after the sessions skips the holiday too');
});

test('the starting calendar has the days the law fixes, and marks the ones that move each year', async () => {
  const { g } = await world();
  const byName = (list) => Object.fromEntries(list.map((d) => [d.name, [d.from, d.kind, d.moves]]));
  const y2026 = byName(g('scheduleHolidays')(2026));
  const cases = [
    ['Independence Day', ['2026-06-12', 'regular', false]],
    ['Maundy Thursday', ['2026-04-02', 'regular', true]],
    ['Good Friday', ['2026-04-03', 'regular', true]],
    ['National Heroes Day', ['2026-08-31', 'regular', true]],
    ['Bonifacio Day', ['2026-11-30', 'regular', false]],
    ['Feast of the Immaculate Conception', ['2026-12-08', 'special', false]],
    ['Rizal Day', ['2026-12-30', 'regular', false]],
  ];
  for (const [name, want] of cases) assert.deepEqual(y2026[name], want, name);
  assert.deepEqual(byName(g('scheduleHolidays')(2027))['Good Friday'], ['2027-03-26', 'regular', true]);
  const year = g('scheduleStartingCalendar')('2026-06-08');
  const names = year.map((d) => d.from + ' ' + d.name);
  assert.ok(names.includes('2026-06-12 Independence Day'));
  assert.ok(names.includes('2027-01-01 New Year\u2019s Day'));
  assert.ok(!names.includes('2026-01-01 New Year\u2019s Day'), 'a day before the opening is left out');
  assert.ok(year.some((d) => d.kind === 'break' && d.from === '2026-12-20' && d.to === '2027-01-04'), 'the Christmas break');
  assert.ok(year.every((d, i) => !i || year[i - 1].from <= d.from), 'in date order');
});

test('dates and times are written the Philippine way', async () => {
  const { g } = await world();
  const cases = [
    ['scheduleDateText', ['2026-11-09'], 'November 9, 2026'],
    ['scheduleDateText', ['2026-02-30'], ''],
    ['scheduleDateText', [''], ''],
    ['scheduleDatesText', [['2026-11-09', '2026-11-11']], 'November 9 and 11, 2026'],
    ['scheduleDatesText', [['2026-11-09', '2026-11-11', '2026-11-13']], 'November 9, 11 and 13, 2026'],
    ['scheduleDatesText', [['2026-11-30', '2026-12-02']], 'November 30, 2026; December 2, 2026'],
    ['scheduleDatesText', [['', '']], ''],
    ['scheduleTimeText', ['13:00', '14:30'], '1:00 to 2:30 p.m.'],
    ['scheduleTimeText', ['07:30', '09:00'], '7:30 to 9:00 a.m.'],
    ['scheduleTimeText', ['11:00', '12:30'], '11:00 a.m. to 12:30 p.m.'],
    ['scheduleTimeText', ['13:00', ''], '1:00 p.m.'],
    ['scheduleTimeText', ['25:00', '14:00'], ''],
  ];
  for (const [fn, args, want] of cases) assert.equal(g(fn)(...args), want, `${fn}(${JSON.stringify(args)})`);
});

test('a kept schedule of the wrong shape is read part by part', async () => {
  const kept = {
    'lumevo.schedule': {
      opening: '2026-13-01', closing: 5,
      classes: [null, { subject: FX, days: [1, 1, 7, 'x', 3], from: '1pm', to: '14:30', room: 5 }, { days: [1] }],
      calendar: [{ from: 'soon' }, { from: '2026-06-12', to: '2026-06-01', kind: 'party' }],
      pins: { 'fx-t1w1s1': 'Monday', 'fx-t1w1s2': '2026-06-09' },
    },
  };
  const { g } = await world({ kept });
  const s = plain(g('Schedule').read());
  assert.equal(s.opening, '');
  assert.equal(s.closing, '');
  assert.deepEqual(s.classes, [{ id: 'c2', subject: FX, section: '', days: [1, 3], from: '', to: '14:30', room: '', begins: '' }]);
  assert.deepEqual(s.calendar, [{ id: 'd2', from: '2026-06-12', to: '2026-06-12', name: '', kind: 'event', noClass: false, moves: false }]);
  assert.deepEqual(s.pins, { 'fx-t1w1s2': '2026-06-09' });
});

test('her documents carry her names, class and dates, or blanks, never the sample subject\u2019s', async () => {
  const names = { teacher: 'Ana R. Santos', position: 'Teacher III', checker: 'Jose P. Reyes', checkerPosition: 'Head Teacher II', approver: 'Lorna C. Garcia', approverPosition: 'Principal I' };
  const cases = [
    ['nothing kept', {}, { teacher: '', checker: '', approver: '', approverPosition: '', section: '', time: '', dates: {} }],
    ['her names, no schedule', { 'lumevo.teacher': Object.assign({ section: 'Grade 11 - Luna' }, names) },
      { teacher: 'Ana R. Santos', checker: 'Jose P. Reyes', approver: 'Lorna C. Garcia', approverPosition: 'Principal I', section: 'Grade 11 - Luna', time: '', dates: {} }],
    ['her schedule: its class\u2019s section, time and dates', {
      'lumevo.teacher': { section: 'Grade 11 - Luna' },
      'lumevo.schedule': { opening: '2026-06-08', classes: [klass()] },
    }, { teacher: '', checker: '', approver: '', approverPosition: '', section: 'Grade 11 - Mabini', time: '1:00 to 2:30 p.m.',
      dates: { 'fx-t1w1s1': '2026-06-08', 'fx-t1w1s2': '2026-06-10', 'fx-t1w2s1': '2026-06-15' } }],
  ];
  for (const [name, kept, want] of cases) {
    const { g } = await world({ kept });
    const ctx = plain(g('lessonContext')(FX));
    const got = Object.fromEntries(Object.keys(want).map((k) => [k, ctx[k]]));
    assert.deepEqual(got, want, name);
  }
});
