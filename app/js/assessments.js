// The Assessments place: the dashboard of the teacher's tests and the builder
// that takes one test through Details, Coverage, the Table of Specifications,
// Questions and Print, with the dialogs "Add to assessment" and "Your own
// question". The place keeps no state of its own beyond the route and a few
// choices on screen: every change is kept at once through Assess and the place
// is drawn again from the store, so what shows is what is kept.
import { App } from './app.js';
import { AssessDocs } from './assess-docs.js';
import { ASSESS_BALANCES, ASSESS_COMPONENTS, ASSESS_GROUPS, ASSESS_HAND, ASSESS_KINDS, ASSESS_LETTERS, ASSESS_LEVELS, ASSESS_LEVEL_KEYS, ASSESS_SESSION_MINUTES, ASSESS_SETS, ASSESS_TYPES, Assess, assessClass, assessComponentName, assessDate, assessKindName, assessLevelName } from './assess.js';
import * as Lookup from './lookup.js';
import * as Paper from './paper.js';
import { handoutKeepUnits, printHandouts } from './print.js';
import { SchoolSettings, lessonContext } from './school.js';

/** The builder's steps, in order; a session quiz has only Details, Questions and Print. */
export const ASSESS_STEPS = [
  { key: 'details', label: 'Details' },
  { key: 'coverage', label: 'Coverage' },
  { key: 'tos', label: 'Table of Specifications' },
  { key: 'questions', label: 'Questions' },
  { key: 'print', label: 'Print' },
];
export const ASSESS_STATUS = { draft: 'Draft', ready: 'Ready', given: 'Given' };
/** Shown for reference only: no grade is computed anywhere. */
export const PILOT_WEIGHTS = {
  source: 'DepEd Memorandum No. 074, s. 2025, Interim Guidelines for the Assessment and Grading System for the Pilot Implementation of the Strengthened Senior High School Curriculum',
  columns: [['core', 'Core subjects'], ['academic', 'Academic electives'], ['field', 'Academic: field experience, sports and arts'],
    ['techpro', 'TechPro electives'], ['immersion', 'Work Immersion']],
  rows: [['ww', 'Written Works', [25, 25, 20, 15, 20]], ['pt', 'Performance Tasks', [50, 45, 60, 65, 80]],
    ['qa', 'Term Assessment', [25, 30, 20, 20, null]]],
};
/** The attributes that find a focused field again after a redraw, in order of preference. */
export const ASSESS_FOCUS_ATTRS = ['data-f', 'data-cell', 'data-weight', 'data-cov', 'data-rev', 'data-ab-new', 'data-sign'];
/** A message beside a button stays this long. */
export const ASSESS_MESSAGE_MS = 5000;
/** The preview's page padding in mm (top, sides, bottom) and the frame's side margin. */
export const ASSESS_PREVIEW_PAD = { landscape: [10, 10, 12], portrait: [14, 14, 16], side: 10 };
/** The preview is zoomed to the frame's width less this, within these bounds. */
export const ASSESS_PREVIEW_FIT = { gutter: 40, min: 0.3, max: 1.5 };
/** The preview frame's own rules: a grey surround and a white sheet. */
export const ASSESS_PREVIEW_CSS = 'html,body{margin:0;background:#6b6f6a}body.hp{padding:20px 0 40px}' +
  '#print-root.hp-root{display:block!important;transform-origin:top center}' +
  '.hp-sheet{box-sizing:border-box;margin:0 auto;background:#fff;color:#000;box-shadow:0 4px 18px rgba(0,0,0,.35)}' +
  '.hp-sheet>.ho-doc{break-after:auto}.hp-failed{font:14px/1.5 "Segoe UI",Arial,sans-serif;color:#7a2a18;padding:20px}';

/** The place: the dashboard, the builder and its steps. */
export const Assessments = {
  /** @type {object} the parsed route */
  route: { page: 'assess', id: '', step: '' },
  /** @type {{kind: string, subject: string, units: string[], quiz: string}|null} the new panel's choices */
  creating: null,
  /** @type {{id: string, checked: Set<string>, preview: string}|null} the Print step's choices */
  chosen: null,
  bound: false,
  messageTimer: 0,

  /** The section the place draws into. */
  root() {
    return document.getElementById('assessments');
  },

  /**
   * Shows a route: the dashboard, or an assessment at a step.
   * @param {object} route from App.parse
   */
  open(route) {
    Assessments.route = route || { page: 'assess', id: '', step: '' };
    const root = Assessments.root();
    if (!root) return;
    if (!Assessments.bound) Assessments.bind(root);
    if (Assessments.route.id && !Assess.get(Assessments.route.id)) {
      Assessments.route = { page: 'assess', id: '', step: '' };
      {
        App.stamp(App.depth, window.location.href.replace(/#.*$/, '') + '#/assess');
        App.shown = '#/assess';
      }
    }
    Assessments.draw();
    root.scrollTop = 0;
  },

  bind(root) {
    Assessments.bound = true;
    root.addEventListener('click', (event) => Assessments.onClick(event));
    root.addEventListener('change', (event) => Assessments.onChange(event));
    root.addEventListener('input', (event) => Assessments.onInput(event));
    document.addEventListener('lumevo:settings', () => {
      if (document.body.getAttribute('data-tab') === 'assess') Assessments.draw();
    });
    window.addEventListener('resize', () => Assessments.fitPreview());
  },

  /** Draws the place again from the store, keeping the focused field. */
  draw() {
    const root = Assessments.root();
    if (!root) return;
    const focus = Assessments.focusKey(root);
    const id = Assessments.route.id;
    const a = id ? Assess.get(id) : null;
    root.innerHTML = a ? Assessments.builder(a) : Assessments.dashboard();
    if (a && Assessments.stepOf(a) === 'print') Assessments.loadPreview(a);
    if (focus) {
      const again = [...root.querySelectorAll('[' + focus[0] + ']')].find((el) => el.getAttribute(focus[0]) === focus[1]);
      if (again) again.focus({ preventScroll: true });
    }
  },

  /** The focused field's finding attribute and value, or null. */
  focusKey(root) {
    const el = document.activeElement;
    if (!el || !root.contains(el)) return null;
    for (const attr of ASSESS_FOCUS_ATTRS) if (el.hasAttribute(attr)) return [attr, el.getAttribute(attr)];
    return null;
  },

  /**
   * Keeps a change: plans the TOS when asked (not for a quiz or by hand), keeps the places in step, saves, draws.
   * @param {object} a
   * @param {{plan?: boolean, draw?: boolean}} [options]
   * @returns {boolean} whether the change is kept
   */
  commit(a, { plan = false, draw = true } = {}) {
    const data = Assess.data();
    const ideas = Assess.ideas(a.subject, data);
    if (plan && a.kind !== 'quiz' && a.balance !== ASSESS_HAND) Assess.plan(a, ideas);
    if (a.kind !== 'quiz') Assess.sync(a, ideas, data);
    const kept = !!Assess.put(a);
    if (draw) Assessments.draw();
    if (!kept) Assessments.say(Assess.failure, null, true);
    return kept;
  },

  /**
   * A message beside a button (or at the top), for five seconds, one at a time.
   * @param {string} text
   * @param {Element|null} near the button it concerns
   * @param {boolean} [bad]
   */
  say(text, near, bad = false) {
    const root = Assessments.root();
    if (!root) return;
    for (const old of root.querySelectorAll('.as-msg')) old.remove();
    window.clearTimeout(Assessments.messageTimer);
    const msg = document.createElement('p');
    msg.className = 'as-msg' + (bad ? ' is-bad' : '');
    msg.setAttribute('role', 'status');
    msg.textContent = text;
    const anchor = near && near.isConnected ? near : null;
    if (anchor) anchor.insertAdjacentElement('afterend', msg);
    else root.insertBefore(msg, root.firstChild);
    Assessments.messageTimer = window.setTimeout(() => msg.remove(), ASSESS_MESSAGE_MS);
  },

  // ---- Names ----------------------------------------------------------------

  subjectOf(id) {
    return typeof id === 'string' ? Lookup.subjectById(id) : null;
  },

  /** "FBO 11": the subject's name in lists. */
  subjectLabel(subject) {
    return subject ? subjectShortName(subject) || subject.name : '';
  },

  steps(a) {
    return a.kind === 'quiz' ? ASSESS_STEPS.filter((s) => ['details', 'questions', 'print'].includes(s.key)) : ASSESS_STEPS;
  },

  stepOf(a) {
    const steps = Assessments.steps(a);
    return (steps.find((s) => s.key === Assessments.route.step) || steps[0]).key;
  },

  /** "Week 1: Sessions 1, 2 and 3 · Week 2: Session 1", or the quiz's or nothing's text. */
  coverageText(a) {
    if (a.kind === 'quiz') {
      const s = Assess.session(a.subject, a.quiz);
      return s ? 'Remakes Week ' + s.week + ', Session ' + s.n + '\'s assessment' : 'Remakes a session\'s assessment';
    }
    const weeks = new Map();
    for (const row of Assess.included(a)) {
      const s = Assess.session(a.subject, row.unit);
      if (!s) continue;
      if (!weeks.has(s.week)) weeks.set(s.week, []);
      weeks.get(s.week).push(s.n);
    }
    if (!weeks.size) return 'No sessions chosen yet';
    return [...weeks.keys()].sort((p, q) => p - q).map((w) => {
      const ns = weeks.get(w).sort((p, q) => p - q);
      return 'Week ' + w + ': ' + (ns.length === 1 ? 'Session ' : 'Sessions ') + Assessments.andList(ns.map(String));
    }).join(' \u00b7 ');
  },

  /** "1, 2 and 3". */
  andList(list) {
    return list.length < 2 ? list.join('') : list.slice(0, -1).join(', ') + ' and ' + list[list.length - 1];
  },

  plural(n, one, many) {
    return n + ' ' + (n === 1 ? one : many);
  },

  badge(status) {
    return '<span class="as-badge is-' + escapeHtml(status) + '" data-badge>' + escapeHtml(ASSESS_STATUS[status] || status) + '</span>';
  },

  empty(title, text, action = '') {
    return '<div class="as-empty"><h3>' + escapeHtml(title) + '</h3><p>' + escapeHtml(text) + '</p>' + action + '</div>';
  },

  // ---- The dashboard ------------------------------------------------------------

  dashboard() {
    const subjects = Object.values(SUBJECTS);
    const head = '<header class="as-top"><p class="as-kicker">Assessments</p><h2 class="as-title">Your assessments</h2>' +
      '<p class="as-lead">Tests made from your lessons, in this order: the sessions taught, a Table of Specifications, then the questions placed in it, printed in sets.</p>' +
      (subjects.length && !Assessments.creating ? '<button type="button" class="as-btn as-primary" data-act="new">' + icon('plus') + 'New assessment</button>' : '') +
      '</header>';
    if (!subjects.length) {
      return '<div class="as-place">' + head + Assessments.empty('No lessons here yet',
        'Assessments are made from the questions of your lessons. Once you have lessons, make a Table of Specifications and its test here.',
        '<a class="as-btn" href="#/">Go to the library</a>') + '</div>';
    }
    const data = Assess.data();
    const ideasOf = new Map();
    const shown = data.list.filter((a) => Assessments.subjectOf(a.subject));
    const groups = { draft: [], ready: [], given: [] };
    for (const a of shown) {
      if (!ideasOf.has(a.subject)) ideasOf.set(a.subject, Assess.ideas(a.subject, data));
      groups[Assess.status(a, ideasOf.get(a.subject))].push(a);
    }
    let body = '';
    if (Assessments.creating) body += Assessments.newPanel();
    if (!shown.length && !Assessments.creating) {
      body += Assessments.empty('No assessments yet', 'Start with the sessions you taught: Lumevo plans the Table of Specifications and fills it with your lessons\' questions, each in versions, so no two tests are the same.',
        '<button type="button" class="as-btn as-primary" data-act="new">' + icon('plus') + 'New assessment</button>');
    } else if (shown.length) {
      const none = { draft: 'No drafts.', ready: 'None ready to print yet: every question must be placed and reviewed.', given: 'None marked as given yet.' };
      body += Object.keys(groups).map((status) => '<section class="as-group" data-group="' + status + '"><h3>' + escapeHtml(ASSESS_STATUS[status]) +
        ' <span class="as-count">' + groups[status].length + '</span></h3>' +
        (groups[status].length ? '<div class="as-cards">' + groups[status].map((a) => Assessments.card(a, status)).join('') + '</div>'
          : '<p class="as-none">' + escapeHtml(none[status]) + '</p>') + '</section>').join('');
    }
    return '<div class="as-place">' + head + body + '</div>';
  },

  card(a, status) {
    const subject = Assessments.subjectOf(a.subject);
    const items = a.kind === 'quiz' ? a.places.length : a.items;
    const facts = [Assessments.plural(items, 'item', 'items'), Assessments.plural(a.sets, 'set', 'sets'),
      a.component ? assessComponentName(a.component) : '',
      a.versions.length ? 'Printed ' + Assessments.plural(a.versions.length, 'time', 'times') : ''].filter((t) => t);
    return '<article class="as-card" data-card="' + escapeHtml(a.id) + '">' +
      '<p class="as-card-kind">' + escapeHtml(assessKindName(a.kind) + ' \u00b7 ' + Assessments.subjectLabel(subject) + ' \u00b7 ' + periodName(subject, a.term)) + '</p>' +
      '<h4><a href="#/assess/' + encodeURIComponent(a.id) + '">' + escapeHtml(a.name || 'Untitled assessment') + '</a></h4>' +
      '<p class="as-card-cover">' + escapeHtml(Assessments.coverageText(a)) + '</p>' +
      '<p class="as-facts">' + facts.map((f) => '<span>' + escapeHtml(f) + '</span>').join('') + '</p>' +
      '<footer>' + Assessments.badge(status) + '<span class="as-changed">Changed ' + escapeHtml(assessDate(a.updated || a.created)) + '</span>' +
      '<button type="button" class="as-icon" data-act="delete" data-id="' + escapeHtml(a.id) + '" title="Delete this assessment" aria-label="Delete this assessment">' +
      icon('trash-can') + '</button></footer></article>';
  },

  /** The new-assessment panel. */
  newPanel() {
    const c = Assessments.creating;
    const subjects = Object.values(SUBJECTS);
    const subject = Assessments.subjectOf(c.subject) || subjects[0];
    const quizzes = Assess.quizzes(subject.id);
    const kinds = ASSESS_KINDS.map((k) => {
      const off = k.key === 'quiz' && !quizzes.length;
      return '<label class="as-kind' + (off ? ' is-off' : '') + '"><input type="radio" name="asNewKind" data-new="kind" value="' + k.key + '"' +
        (c.kind === k.key ? ' checked' : '') + (off ? ' disabled' : '') + '><span><b>' + escapeHtml(k.label) + '</b><small>' +
        escapeHtml(k.description) + '</small></span></label>';
    }).join('');
    const subjectField = subjects.length > 1
      ? '<label class="as-field"><span>Subject</span><select data-new="subject">' + subjects.map((s) => '<option value="' + escapeHtml(s.id) + '"' +
        (s.id === subject.id ? ' selected' : '') + '>' + escapeHtml(Assessments.subjectLabel(s) + ': ' + s.name) + '</option>').join('') + '</select></label>'
      : '<p class="as-field-text">' + escapeHtml(subject.name + ', ' + subject.grade) + '</p>';
    const quizField = c.kind === 'quiz'
      ? '<label class="as-field"><span>The assessment to make again</span><select data-new="quiz">' + quizzes.map((s) => '<option value="' + escapeHtml(s.unit) + '"' +
        (s.unit === c.quiz ? ' selected' : '') + '>' + escapeHtml('Week ' + s.week + ', Session ' + s.n + ': ' + s.quiz) + '</option>').join('') + '</select></label>'
      : '';
    return '<section class="as-new" aria-label="New assessment"><h3>New assessment</h3><div class="as-kinds" role="radiogroup" aria-label="Kind">' + kinds + '</div>' +
      subjectField + quizField + '<div class="as-actions"><button type="button" class="as-btn" data-act="new-cancel">Cancel</button>' +
      '<button type="button" class="as-btn as-primary" data-act="make">Make it</button></div></section>';
  },

  // ---- The builder -----------------------------------------------------------

  builder(a) {
    const subject = Assessments.subjectOf(a.subject);
    const steps = Assessments.steps(a);
    const step = Assessments.stepOf(a);
    const at = steps.findIndex((s) => s.key === step);
    const data = Assess.data();
    const ideas = Assess.ideas(a.subject, data);
    const line = [assessKindName(a.kind), subject ? subject.name : a.subject, assessClass(a.grade, a.section),
      periodName(subject || a.subject, a.term)].filter((t) => t).join(' \u00b7 ');
    const link = (s) => '#/assess/' + encodeURIComponent(a.id) + '/' + s.key;
    const nav = '<ol class="as-steps">' + steps.map((s, i) => '<li class="' + (i < at ? 'is-done' : i === at ? 'is-current' : '') + '">' +
      '<a href="' + link(s) + '"' + (i === at ? ' aria-current="step"' : '') + '><span class="as-step-n">' + (i < at ? icon('check') : i + 1) +
      '</span>' + escapeHtml(s.label) + '</a></li>').join('') + '</ol>';
    const head = '<header class="as-builder-head"><a class="as-back" href="#/assess">' + icon('arrow-left') + 'Back to Assessments</a>' +
      '<h2 class="as-title"><span data-title>' + escapeHtml(a.name || 'Untitled assessment') + '</span> ' + Assessments.badge(Assess.status(a, ideas)) + '</h2>' +
      '<p class="as-line">' + escapeHtml(line) + '</p>' + nav + '</header>';
    const bodies = {
      details: () => Assessments.details(a, subject, ideas),
      coverage: () => Assessments.coverage(a, ideas),
      tos: () => Assessments.tosStep(a, ideas),
      questions: () => Assessments.questions(a, ideas, data),
      print: () => Assessments.printStep(a, ideas, data),
    };
    const prev = steps[at - 1];
    const next = steps[at + 1];
    const foot = '<footer class="as-foot">' + (prev ? '<a class="as-btn" href="' + link(prev) + '">' + icon('arrow-left') + escapeHtml(prev.label) + '</a>' : '<span></span>') +
      (next ? '<a class="as-btn as-primary" href="' + link(next) + '">Next: ' + escapeHtml(next.label) + icon('arrow-right') + '</a>' : '') + '</footer>';
    return '<div class="as-place as-builder" data-step="' + step + '" data-id="' + escapeHtml(a.id) + '">' + head +
      '<div class="as-step-body">' + bodies[step]() + '</div>' + foot + '</div>';
  },

  // ---- Details ------------------------------------------------------------------

  details(a, subject, ideas) {
    const quiz = a.kind === 'quiz';
    const opt = (value, label, on) => '<option value="' + escapeHtml(value) + '"' + (on ? ' selected' : '') + '>' + escapeHtml(label) + '</option>';
    const kinds = quiz ? [ASSESS_KINDS.find((k) => k.key === 'quiz')] : ASSESS_KINDS.filter((k) => k.key !== 'quiz');
    const terms = [...new Set(ideas.map((i) => Assess.session(a.subject, i.row)).filter((s) => s).map((s) => s.term))].sort((p, q) => p - q);
    if (!terms.length || !terms.includes(a.term)) terms.push(a.term);
    terms.sort((p, q) => p - q);
    const sets = ['One set (A)', '2 sets (A to B)', '3 sets (A to C)', '4 sets (A to D)'];
    const field = (label, control) => '<label class="as-field"><span>' + escapeHtml(label) + '</span>' + control + '</label>';
    const fields = [
      field('Name', '<input type="text" data-f="name" maxlength="90" placeholder="e.g. Summative Assessment 1" value="' + escapeHtml(a.name) + '">'),
      field('Kind', '<select data-f="kind"' + (quiz ? ' disabled' : '') + '>' + kinds.map((k) => opt(k.key, k.label, k.key === a.kind)).join('') + '</select>'),
      field('Component recorded', '<select data-f="component">' + ASSESS_COMPONENTS.map((c) => opt(c.key, c.label, c.key === a.component)).join('') + '</select>'),
      field('Grade', '<input type="text" data-f="grade" maxlength="30" value="' + escapeHtml(a.grade) + '">'),
      field('Section', '<input type="text" data-f="section" maxlength="40" placeholder="e.g. HE-A" value="' + escapeHtml(a.section) + '">'),
      field(periodWord(subject || a.subject), '<select data-f="term"' + (quiz ? ' disabled' : '') + '>' +
        terms.map((t) => opt(t, periodName(subject || a.subject, t), t === a.term)).join('') + '</select>'),
      quiz ? field('Items', '<input type="number" data-f="items" value="' + a.places.length + '" disabled>')
        : field('Number of items', '<input type="number" data-f="items" min="1" max="100" value="' + a.items + '">'),
      field('Time allowed (minutes)', '<input type="number" data-f="minutes" min="0" max="240" value="' + a.minutes + '">'),
      field('Date given', '<input type="date" data-f="date" value="' + escapeHtml(a.date) + '">'),
      field('Sets', '<select data-f="sets">' + sets.map((label, i) => opt(i + 1, label, i + 1 === a.sets)).join('') + '</select>'),
    ];
    const note = 'With more than one set, each set has its own order of questions and of choices and, where a question has enough versions, its own version, with its own key.' +
      (quiz ? ' A session quiz keeps the session\'s questions and uses their other versions, so the class meets the same ideas in new situations.' : '');
    const techpro = subject && /^techpro/i.test(String(subject.cluster || ''));
    const lit = techpro ? 'techpro' : '';
    const table = '<table class="as-weights"><thead><tr><th></th>' + PILOT_WEIGHTS.columns.map(([key, label]) => '<th' + (key === lit ? ' class="is-lit"' : '') + '>' +
      escapeHtml(label) + '</th>').join('') + '</tr></thead><tbody>' + PILOT_WEIGHTS.rows.map(([, label, values]) => '<tr><th>' + escapeHtml(label) + '</th>' +
      values.map((v, i) => '<td' + (PILOT_WEIGHTS.columns[i][0] === lit ? ' class="is-lit"' : '') + '>' + (v === null ? 'none' : v + '%') + '</td>').join('') + '</tr>').join('') + '</tbody></table>';
    const ref = '<aside class="as-ref"><h3>The grading weights, for reference</h3><p>' +
      (techpro ? escapeHtml(subject.name) + ' is a TechPro elective: the column lit. ' : '') +
      'For schools in the pilot of the Strengthened Senior High School Curriculum, DepEd Memorandum No. 074, s. 2025 gives these weights. Outside the pilot, follow your school\'s grading policy (DepEd Order No. 8, s. 2015). Lumevo records the component you choose; it does not compute grades.</p>' +
      table + '<p class="as-small">The memorandum calls the Term Assessment "Quarterly Assessment".</p></aside>';
    return '<div class="as-details"><div class="as-grid">' + fields.join('') + '</div><p class="as-note">' + escapeHtml(note) + '</p>' + ref + '</div>';
  },

  // ---- Coverage -------------------------------------------------------------------

  coverage(a, ideas) {
    const rows = Assess.rows(a.subject);
    const count = new Map();
    for (const i of ideas) count.set(i.row, (count.get(i.row) || 0) + 1);
    const counted = Assess.included(a);
    const sum = counted.reduce((s, r) => s + r.weight, 0);
    const weeks = [];
    for (const s of rows) {
      const last = weeks[weeks.length - 1];
      if (last && last.term === s.term && last.week === s.week) last.sessions.push(s);
      else weeks.push({ term: s.term, week: s.week, sessions: [s] });
    }
    const subject = Assessments.subjectOf(a.subject);
    const rowOf = (unit) => a.coverage.find((r) => r.unit === unit);
    const sections = weeks.map((w) => {
      const wk = Assessments.weekOf(subject, w.term, w.week);
      const plain = w.sessions.filter((s) => !s.mastery);
      const ticked = plain.length > 0 && plain.every((s) => { const r = rowOf(s.unit); return r && r.included; });
      const competency = w.sessions[0].competency;
      const body = w.sessions.map((s) => {
        const r = rowOf(s.unit) || { weight: 0, included: false };
        const on = r.included && r.weight > 0;
        return '<tr' + (r.included ? ' class="is-in"' : '') + '><td><label class="as-check"><input type="checkbox" data-cov="' + escapeHtml(s.unit) + '"' + (r.included ? ' checked' : '') + '>Session ' + s.n + '</label></td>' +
          '<td><b>' + escapeHtml(s.title) + '</b><small>' + escapeHtml(s.mastery ? 'No new content: its quiz asks about the sessions before it, and those questions count there. Give it a weight for its own questions.' : s.focus) + '</small></td>' +
          '<td>' + s.minutes + ' min</td><td>' + (count.get(s.unit) || 0) + '</td>' +
          '<td><input type="number" min="0" max="999" data-weight="' + escapeHtml(s.unit) + '" value="' + r.weight + '" aria-label="' + escapeHtml('Weight of Session ' + s.n + ', Week ' + s.week) + '"></td>' +
          '<td>' + (on && sum > 0 ? Math.round((r.weight / sum) * 100) + '%' : '') + '</td></tr>';
      }).join('');
      return '<section class="as-week"><h3><label class="as-check"><input type="checkbox" data-cov-week="' + w.term + ':' + w.week + '"' + (ticked ? ' checked' : '') + '>' +
        escapeHtml(periodName(subject || a.subject, w.term) + ', Week ' + w.week + ': ' + (wk ? wk.title : '')) + '</label></h3>' +
        '<p class="as-small">Learning competency: ' + escapeHtml(competency) + '</p>' +
        '<table class="as-table"><thead><tr><th>Session</th><th>Topic</th><th>Time</th><th>Questions here</th><th>Weight</th><th>Share</th></tr></thead><tbody>' + body + '</tbody></table></section>';
    }).join('');
    const chosen = counted.length
      ? Assessments.plural(counted.length, 'session', 'sessions') + ' chosen; ' + a.items + ' items to share among them.'
      : 'No session chosen yet.';
    return '<p class="as-lead">Tick the sessions you taught. Each one\'s weight starts from its teaching time; change it to match how much it matters in this test (the TOS gives it that share of the items).</p>' +
      sections + '<p class="as-summary">' + escapeHtml(chosen) + '</p>';
  },

  weekOf(subject, term, week) {
    const period = subject && Array.isArray(subject.terms) ? subject.terms.find((p) => p.term === term) : null;
    return period ? (period.weeks || []).find((w) => w.week === week) || null : null;
  },

  /** A coverage row for a session, made in session order when it has none yet. */
  coverRow(a, unit) {
    let row = a.coverage.find((r) => r.unit === unit);
    if (!row) {
      const s = Assess.session(a.subject, unit);
      row = { unit, weight: s ? s.minutes : ASSESS_SESSION_MINUTES, included: false };
      a.coverage.push(row);
      const at = (r) => {
        const s2 = Assess.session(a.subject, r.unit);
        return s2 ? [s2.term, s2.week, s2.n] : [Infinity, 0, 0];
      };
      a.coverage.sort((p, q) => {
        const [x, y] = [at(p), at(q)];
        return (x[0] - y[0]) || (x[1] - y[1]) || (x[2] - y[2]);
      });
    }
    return row;
  },

  /** Ticking a session: included, and given its minutes when it weighs nothing. */
  include(a, unit, on) {
    const row = Assessments.coverRow(a, unit);
    row.included = on;
    if (on && row.weight <= 0) {
      const s = Assess.session(a.subject, unit);
      row.weight = s ? s.minutes : ASSESS_SESSION_MINUTES;
    }
  },

  // ---- Table of Specifications -----------------------------------------------------

  tosStep(a, ideas) {
    const rows = Assess.included(a);
    if (!rows.length) {
      return Assessments.empty('No sessions chosen', 'Choose the sessions taught in Coverage first.',
        '<a class="as-btn" href="#/assess/' + encodeURIComponent(a.id) + '/coverage">Go to Coverage</a>');
    }
    const hand = a.balance === ASSESS_HAND;
    const avail = Assess.available(a, ideas);
    const opt = (value, label) => '<option value="' + value + '"' + (a.balance === value ? ' selected' : '') + '>' + escapeHtml(label) + '</option>';
    const tools = '<div class="as-tools"><label class="as-field as-inline"><span>Balance</span><select data-f="balance">' +
      Object.entries(ASSESS_BALANCES).map(([key, [e, av, d]]) => opt(key, e + '% Easy, ' + av + '% Average, ' + d + '% Difficult')).join('') +
      opt(ASSESS_HAND, 'By hand') + '</select></label>' +
      '<button type="button" class="as-btn" data-act="replan"' + (hand ? ' disabled' : '') + '>Plan again from the weights</button>' +
      '<button type="button" class="as-btn" data-act="fit">Fit to the questions</button></div>';
    const sum = rows.reduce((s, r) => s + r.weight, 0);
    const body = rows.map((row) => {
      const s = Assess.session(a.subject, row.unit);
      const cells = ASSESS_LEVELS.map((l) => {
        const cell = Assess.cell(a, row.unit, l.key);
        const have = avail(row.unit, l.key);
        return '<td class="' + (cell > have ? 'is-short' : '') + '"><input type="number" min="0" max="99" data-cell="' + escapeHtml(row.unit + '|' + l.key) + '" value="' + cell + '" aria-label="' +
          escapeHtml(l.label + ', ' + (s ? 'Week ' + s.week + ', Session ' + s.n : row.unit)) + '"><small>of ' + have + '</small></td>';
      }).join('');
      return '<tr><th><b>' + escapeHtml(s ? s.title : row.unit) + '</b><small>' + escapeHtml(s ? 'Week ' + s.week + ', Session ' + s.n : '') + '</small></th>' +
        '<td>' + (sum ? Math.round((row.weight / sum) * 100) : 0) + '%</td><td><b>' + Assess.rowTotal(a, row.unit) + '</b></td>' + cells + '</tr>';
    }).join('');
    const total = Assess.cellsTotal(a);
    const share = (g) => (total ? Math.round((g.levels.reduce((s, l) => s + Assess.levelTotal(a, l), 0) / total) * 100) : 0) + '%';
    const table = '<div class="as-scroll"><table class="as-table as-tos-table"><thead><tr><th rowspan="2">Topic</th><th rowspan="2">Weight</th><th rowspan="2">Items</th>' +
      ASSESS_GROUPS.map((g) => '<th colspan="2">' + escapeHtml(g.label) + '</th>').join('') + '</tr><tr>' +
      ASSESS_LEVELS.map((l) => '<th>' + escapeHtml(l.label) + '</th>').join('') + '</tr></thead><tbody>' + body +
      '<tr class="as-total"><th>Total</th><td>100%</td><td>' + total + ' of ' + a.items + '</td>' + ASSESS_LEVELS.map((l) => '<td>' + Assess.levelTotal(a, l.key) + '</td>').join('') + '</tr>' +
      '<tr class="as-total"><th colspan="3">Share of the items</th>' + ASSESS_GROUPS.map((g) => '<td colspan="2">' + share(g) + '</td>').join('') + '</tr></tbody></table></div>';
    const note = '"of 5": the questions here at that level for that session (your own included). A cell asking for more is marked: write your own, or use Fit to the questions.' +
      (hand ? ' You are setting the cells by hand: changing the weights or the number of items keeps them.' : ' Changing a cell sets the balance to By hand.');
    const checks = Assess.tosChecks(a, ideas);
    const checkList = checks.length ? Assessments.checkList(checks) : '<p class="as-ok">' + icon('circle-check') + escapeHtml('The table adds up: ' + total + ' items.') + '</p>';
    return tools + table + '<p class="as-note">' + escapeHtml(note) + '</p>' + checkList + Assessments.signatures(a) + Assessments.levelsHelp();
  },

  checkList(checks) {
    return '<ul class="as-checks">' + checks.map(([kind, text]) => '<li class="is-' + kind + '">' + icon(kind === 'stop' ? 'circle-xmark' : 'circle-exclamation') +
      '<span class="as-sr">' + (kind === 'stop' ? 'Stop: ' : 'Note: ') + '</span>' + escapeHtml(text) + '</li>').join('') + '</ul>';
  },

  levelsHelp() {
    return '<details class="as-levels"><summary>The six levels, in plain words</summary><dl>' + ASSESS_LEVELS.map((l) => '<dt>' + escapeHtml(l.label) + '</dt><dd>' +
      escapeHtml(l.description) + ' <i>For example: ' + escapeHtml(l.example) + '</i></dd>').join('') + '</dl><p class="as-small">A question\'s type is not its level: a multiple-choice question can ask for an application, and an essay can ask only for recall. Lumevo suggests a level for each of its questions; you decide.</p></details>';
  },

  /** The signatures box of the TOS and Print steps. */
  signatures(a) {
    const s = Assess.signoff(a);
    const ctx = lessonContext(a.subject);
    const name = ctx.teacher ? String(ctx.teacher) : 'your name';
    const field = (key, value, placeholder, label) => '<label class="as-field"><span>' + escapeHtml(label) + '</span><input type="text" maxlength="80" data-sign="' + key + '" placeholder="' +
      escapeHtml(placeholder) + '" value="' + escapeHtml(value) + '"></label>';
    const row = (label, who, pos, placeholder) => '<div class="as-sign-row"><b>' + escapeHtml(label) + '</b>' + field(who, s[who], 'Full name', 'Name') +
      field(pos, s[pos], placeholder, 'Position') + '</div>';
    const rows = s.same ? row('Checked and Approved by', 'checker', 'checkerPosition', 'e.g. Principal I')
      : row('Checked by', 'checker', 'checkerPosition', 'e.g. Head Teacher III') + row('Approved by', 'approver', 'approverPosition', 'e.g. Principal I');
    return '<section class="as-signs"><h3>Signatures</h3><p>Prepared by: ' + escapeHtml(name) + (ctx.position ? ', ' + escapeHtml(ctx.position) : '') +
      ' (Settings, Teacher and class)</p><label class="as-check"><input type="checkbox" data-sign="same"' + (s.same ? ' checked' : '') + '>One person checks and approves</label>' +
      rows + '<p class="as-small">' + (a.kind === 'quiz' ? 'Printed on the answer keys.' : 'Printed on the Table of Specifications and the answer keys.') +
      ' A name left empty prints a blank line, to sign by hand.</p></section>';
  },

  // ---- Questions --------------------------------------------------------------------

  questions(a, ideas, data) {
    const sets = Assess.build(a, ideas, data);
    const byPlace = new Map(sets[0] ? sets[0].parts.flatMap((p) => p.items).map((i) => [i.place, i]) : []);
    const byKey = new Map(ideas.map((i) => [i.key, i]));
    const reviewed = a.places.filter((p) => p.idea && byKey.has(p.idea) && p.reviewed).length;
    const lead = 'Each question in its place. Read each one: its versions ask the same thing in another situation; set A uses the one shown' +
      (a.sets > 1 ? ', the other sets another where there is one' : '') + '. Mark each one reviewed. ';
    let html = '<p class="as-lead">' + escapeHtml(lead) + '<span data-rev-count>' + reviewed + ' of ' + a.places.length + ' reviewed.</span></p>';
    const card = (p, i) => Assessments.questionCard(a, p, byKey.get(p.idea), byPlace.get(p.id), i, data);
    if (a.kind === 'quiz') {
      const order = a.places.slice().sort((p, q) => ((byPlace.get(p.id) || { n: 1e9 }).n - (byPlace.get(q.id) || { n: 1e9 }).n));
      html += '<div class="as-qcards">' + order.map((p, i) => card(p, i)).join('') + '</div>';
      const inQuiz = new Set(a.places.map((p) => p.idea));
      const rest = ideas.filter((i) => i.row === a.quiz && !inQuiz.has(i.key));
      html += '<section class="as-addq"><h3>Add a question</h3>' + (rest.length ? '<ul>' + rest.map((i) => {
        const stem = Slides.plainText(i.versions[0] ? i.versions[0].stem : '').slice(0, 140);
        return '<li><span class="as-level">' + escapeHtml(assessLevelName(i.level)) + '</span> ' + escapeHtml(stem) +
          ' <button type="button" class="as-btn" data-act="add-idea" data-idea="' + escapeHtml(i.key) + '">Add</button></li>';
      }).join('') + '</ul>' : '<p>Every question of this session here is in the quiz.</p>') +
        '<button type="button" class="as-btn" data-act="write-own">' + icon('pencil') + 'Write my own</button></section>';
      return html;
    }
    if (!a.places.length) {
      return html + Assessments.empty('No places yet', 'The Table of Specifications has no items yet.',
        '<a class="as-btn" href="#/assess/' + encodeURIComponent(a.id) + '/tos">Go to the TOS</a>');
    }
    for (const row of Assess.included(a)) {
      const mine = a.places.filter((p) => p.row === row.unit);
      if (!mine.length) continue;
      const s = Assess.session(a.subject, row.unit);
      mine.sort((p, q) => ASSESS_LEVEL_KEYS.indexOf(p.level) - ASSESS_LEVEL_KEYS.indexOf(q.level));
      html += '<section class="as-qrow"><h3>' + escapeHtml(s ? s.title : row.unit) + ' <small>' + escapeHtml((s ? 'Week ' + s.week + ', Session ' + s.n : '') + ' \u00b7 ' +
        Assessments.plural(mine.length, 'item', 'items')) + '</small></h3><div class="as-qcards">' + mine.map((p, i) => card(p, i)).join('') + '</div></section>';
    }
    return html;
  },

  questionCard(a, place, idea, item, i, data) {
    const level = ASSESS_LEVELS.find((l) => l.key === place.level) || { label: place.level, description: '' };
    const number = item ? item.n : '';
    const head = '<span class="as-qn">' + escapeHtml(number ? String(number) : '\u2013') + '</span><span class="as-level" title="' + escapeHtml(level.description) + '">' +
      escapeHtml(level.label) + '</span>';
    if (!idea) {
      return '<article class="as-qcard is-empty" data-place="' + escapeHtml(place.id) + '"><header>' + head + '</header><p>No question here yet: the questions at this level for this session are all used. Write your own, or change the cell in the TOS.</p>' +
        '<footer><button type="button" class="as-btn" data-act="write-own" data-place="' + escapeHtml(place.id) + '">' + icon('pencil') + 'Write my own</button></footer></article>';
    }
    const order = Assess.versionOrder(a, place, idea, data);
    const v = order[0] || { stem: '', seen: '' };
    const type = ASSESS_TYPES.find((t) => t.key === idea.type) || { label: idea.type };
    const from = idea.own ? 'Your own question' : v.seen ? 'As in the ' + v.seen + ': the learners have seen it' : 'A version the learners have not seen';
    let body = '<div class="as-stem">' + v.stem + '</div>';
    if (idea.type === 'mc') {
      body += '<ol class="as-choice-list" type="A">' + (v.choices || []).map((c, k) => '<li' + (ASSESS_LETTERS[k] === v.key ? ' class="is-key"' : '') + '>' + c +
        (ASSESS_LETTERS[k] === v.key ? ' <em>the answer</em>' : '') + '</li>').join('') + '</ol>' + (v.why ? '<p class="as-why">' + v.why + '</p>' : '');
    } else if (idea.type === 'short') {
      body += '<p class="as-why">' + (v.guide || '') + '</p>';
    } else {
      body += '<ul class="as-rubric-list">' + (v.rubric || []).map((r) => '<li><b>' + escapeHtml(r[0]) + '</b> ' + Number(r[1]) + ' pts: ' + (r[2] || '') + '</li>').join('') + '</ul>';
    }
    const n = order.length;
    let versions = n === 1 ? 'One version' : n + ' versions';
    if (a.sets > 1 && n > 1) {
      versions += ': ' + Array.from({ length: a.sets }, (_, k) => 'set ' + ASSESS_SETS[k] + ' ' + (k % n === 0 ? 'this one' : 'another')).join(', ');
    }
    const pid = escapeHtml(place.id);
    const buttons = [
      n > 1 ? '<button type="button" class="as-btn" data-act="another-version" data-place="' + pid + '">' + icon('rotate') + 'Another version</button>' : '',
      a.kind !== 'quiz' ? '<button type="button" class="as-btn" data-act="another-question" data-place="' + pid + '">' + icon('shuffle') + 'Another question</button>' : '',
      idea.own ? '<button type="button" class="as-btn" data-act="edit-own" data-place="' + pid + '">' + icon('pen-to-square') + 'Edit my question</button>'
        : '<button type="button" class="as-btn" data-act="write-own" data-place="' + pid + '">' + icon('pencil') + 'Write my own</button>',
      a.kind === 'quiz' ? '<button type="button" class="as-btn" data-act="remove-place" data-place="' + pid + '">' + icon('trash-can') + 'Remove</button>' : '',
    ].join('');
    return '<article class="as-qcard' + (place.reviewed ? ' is-reviewed' : '') + '" data-place="' + pid + '"><header>' + head +
      '<span class="as-qtype">' + escapeHtml(type.label + ' \u00b7 ' + Assessments.plural(idea.points, 'point', 'points')) + '</span>' +
      '<span class="as-from">' + escapeHtml(from) + '</span><label class="as-check as-rev"><input type="checkbox" data-rev="' + pid + '"' + (place.reviewed ? ' checked' : '') + '>Reviewed</label></header>' +
      body + '<footer><span class="as-versions">' + escapeHtml(versions) + '</span>' + buttons + '</footer></article>';
  },

  // ---- Print ------------------------------------------------------------------------

  /** The paper shared with All documents. */
  paper() {
    const library = App.library;
    const key = library ? library.paper : ((store.get('lumevo.handouts', {}) || {}).paper);
    return Paper.paperKey(key);
  },

  setPaper(key) {
    if (Paper.paperKey(key) !== key) return;
    const library = App.library;
    if (library && typeof library.setPaper === 'function') {
      library.setPaper(key);
    } else {
      const kept = store.get('lumevo.handouts', {});
      store.set('lumevo.handouts', Object.assign({}, kept && typeof kept === 'object' ? kept : {}, { paper: key }));
    }
  },

  /** The Print step's documents and what blocks each: the TOS by its own stops, the rest by every check. */
  printState(a, ideas, data) {
    const version = Assess.printable(a, ideas, data);
    const docs = AssessDocs.list(a, version, Assess.signoff(a));
    const tosStops = Assess.tosChecks(a, ideas).filter((c) => c[0] === 'stop');
    const allStops = Assess.checks(a, ideas);
    const blockOf = (doc) => ((doc.kind === 'tos' ? tosStops : allStops)[0] || null);
    if (!Assessments.chosen || Assessments.chosen.id !== a.id) {
      Assessments.chosen = { id: a.id, checked: new Set(docs.map((d) => d.id)), preview: docs[0] ? docs[0].id : '' };
    }
    return { version, docs, blockOf, allStops };
  },

  printStep(a, ideas, data) {
    const { version, docs, blockOf, allStops } = Assessments.printState(a, ideas, data);
    const chosen = Assessments.chosen;
    const icons = { tos: 'table-list', key: 'lock', paper: 'file-lines' };
    const list = '<section class="as-docs"><h3>Documents</h3><ul>' + docs.map((d) => {
      const off = !!blockOf(d);
      return '<li class="' + (chosen.preview === d.id ? 'is-shown' : '') + '"><label class="as-check' + (off ? ' is-off' : '') + '"><input type="checkbox" data-doc="' + escapeHtml(d.id) + '"' +
        (chosen.checked.has(d.id) && !off ? ' checked' : '') + (off ? ' disabled' : '') + '>' + icon(icons[d.kind] || 'file-lines') + escapeHtml(d.label) + '</label>' +
        '<button type="button" class="as-btn as-small-btn" data-act="see" data-doc="' + escapeHtml(d.id) + '">' + icon('eye') + 'See it</button></li>';
    }).join('') + '</ul></section>';
    const paper = Assessments.paper();
    const papers = '<fieldset class="as-papers"><legend>Paper</legend>' + Object.keys(Paper.PAPERS).map((key) => '<label class="as-check"><input type="radio" name="asPaper" data-f="paper" value="' + key + '"' +
      (key === paper ? ' checked' : '') + '>' + escapeHtml(Paper.PAPERS[key].label) + '</label>').join('') + '</fieldset>';
    const note = version.fresh
      ? 'Printing keeps this as version ' + version.n + ': it never changes afterwards, and the versions it uses are remembered, so your next test prefers others.'
      : 'Version ' + version.n + ', printed ' + assessDate(version.at) + ': nothing has changed since, so it prints again as it was.';
    const before = a.versions.length ? '<section class="as-before"><h3>Printed before</h3><ul>' + a.versions.map((v) => '<li>Version ' + v.n + ', ' + escapeHtml(assessDate(v.at)) +
      ' <button type="button" class="as-btn as-small-btn" data-act="reprint" data-n="' + v.n + '">' + icon('print') + 'Print it again</button></li>').join('') + '</ul></section>' : '';
    const given = '<label class="as-check as-given"><input type="checkbox" data-f="given"' + (a.given ? ' checked' : '') + '>Given to the class</label>';
    const side = list + Assessments.signatures(a) + papers + (allStops.length ? Assessments.checkList(allStops) : '') +
      '<div class="as-actions"><button type="button" class="as-btn as-primary" data-act="print">' + icon('print') + 'Print the checked</button></div>' +
      '<p class="as-note">' + escapeHtml(note) + '</p>' + before + given;
    const shown = docs.find((d) => d.id === chosen.preview) || docs[0];
    return '<div class="as-print"><div class="as-print-side">' + side + '</div><div class="as-print-view"><p class="as-view-title">' + escapeHtml(shown ? shown.title : '') + '</p>' +
      '<iframe class="as-frame" title="The document, as it prints" data-preview></iframe></div></div>';
  },

  /** Writes the previewed document into the frame, as a page of the chosen paper. */
  loadPreview(a) {
    const root = Assessments.root();
    const frame = root && root.querySelector('iframe[data-preview]');
    const fdoc = frame && frame.contentDocument;
    if (!fdoc) return;
    const data = Assess.data();
    const ideas = Assess.ideas(a.subject, data);
    const { docs } = Assessments.printState(a, ideas, data);
    const doc = docs.find((d) => d.id === Assessments.chosen.preview) || docs[0];
    const subject = Assessments.subjectOf(a.subject);
    const base = new URL('.', document.baseURI).href;
    const styles = subject && Array.isArray(subject.styles) ? subject.styles : [];
    const links = ['css/print.css'].concat(styles.map(String)).map((href) => '<link rel="stylesheet" href="' + escapeHtml(href) + '">').join('');
    const { width: w, height: h } = Paper.PAPERS[Assessments.paper()];
    const landscape = !!(doc && doc.landscape);
    const [top, sides, bottom] = landscape ? ASSESS_PREVIEW_PAD.landscape : ASSESS_PREVIEW_PAD.portrait;
    const width = landscape ? h : w;
    const height = landscape ? w : h;
    let html = '';
    if (doc) {
      try {
        html = doc.render(lessonContext(a.subject));
        html = handoutKeepUnits(html);
        html = '<article class="ho-doc' + (landscape ? ' ho-landscape' : '') + '">' + html + '</article>';
      } catch (err) {
        html = '<p class="hp-failed">' + escapeHtml('This document could not be shown: ' + (err && err.message ? err.message : String(err))) + '</p>';
      }
    }
    fdoc.open();
    fdoc.write('<!doctype html><html lang="en"><head><meta charset="utf-8"><base href="' + escapeHtml(base) + '">' + links +
      '<style>' + ASSESS_PREVIEW_CSS + '</style></head><body class="printing hp"><div id="print-root" class="hp-root"><div class="hp-sheet" data-w="' + width +
      '" style="width:' + width + 'mm;min-height:' + height + 'mm;padding:' + top + 'mm ' + sides + 'mm ' + bottom + 'mm;margin:0 auto">' + html + '</div></div></body></html>');
    fdoc.close();
    fdoc.addEventListener('keydown', (event) => {
      App.onKey(event);
    });
    Assessments.fitPreview();
  },

  /** Zooms the preview to the frame's width. */
  fitPreview() {
    const root = Assessments.root();
    const frame = root && root.querySelector('iframe[data-preview]');
    const fdoc = frame && frame.contentDocument;
    const sheet = fdoc && fdoc.querySelector('.hp-sheet');
    if (!sheet) return;
    const widthPx = (Number(sheet.getAttribute('data-w')) + 2 * ASSESS_PREVIEW_PAD.side) * Paper.PX_PER_MM;
    const zoom = Paper.fitFactor(frame.clientWidth, widthPx, ASSESS_PREVIEW_FIT);
    fdoc.getElementById('print-root').style.zoom = String(zoom);
  },

  /** Prints the checked documents, freezing the version first unless only the TOS prints. */
  print(a, button) {
    const data = Assess.data();
    const ideas = Assess.ideas(a.subject, data);
    const { docs, blockOf } = Assessments.printState(a, ideas, data);
    // A document that cannot print yet shows unticked and disabled, so only the
    // others are printed; with none of those, the first stop says why.
    const checked = docs.filter((d) => Assessments.chosen.checked.has(d.id));
    const picked = checked.filter((d) => !blockOf(d));
    if (!picked.length) {
      const blocked = checked.find((d) => blockOf(d));
      if (blocked) Assessments.say('Not yet: ' + blockOf(blocked)[1], button, true);
      else Assessments.say('Check the documents to print first.', button);
      return;
    }
    let version = Assess.printable(a, ideas, data);
    if (picked.some((d) => d.kind !== 'tos')) {
      version = Assess.freeze(a);
      if (!version) {
        Assessments.say(Assess.failure, button, true);
        return;
      }
    }
    const ids = new Set(picked.map((d) => d.id));
    const out = AssessDocs.list(a, version, Assess.signoff(a)).filter((d) => ids.has(d.id));
    Assessments.draw();
    printHandouts(out, Assessments.paper(), lessonContext(a.subject));
  },

  /** "Print it again": an earlier version's documents as they were, with its own sign-off. */
  reprint(a, n) {
    const version = a.versions.find((v) => v.n === n);
    if (!version) return;
    const docs = AssessDocs.list(a, version, version.signoff || Assess.signoff(a));
    printHandouts(docs, Assessments.paper(), lessonContext(a.subject));
  },

  // ---- Events ---------------------------------------------------------------------------

  current() {
    return Assessments.route.id ? Assess.get(Assessments.route.id) : null;
  },

  onClick(event) {
    const target = event.target.closest && event.target.closest('[data-act]');
    if (!target) return;
    const act = target.getAttribute('data-act');
    if (act === 'new') {
      const first = Object.values(SUBJECTS)[0];
      Assessments.creating = { kind: 'summative', subject: first ? first.id : '', units: [], quiz: '' };
      Assessments.draw();
      return;
    }
    if (act === 'new-cancel') {
      Assessments.creating = null;
      Assessments.draw();
      return;
    }
    if (act === 'make') {
      const c = Assessments.creating;
      const made = c ? Assess.create(c.subject, { kind: c.kind, units: c.units, quiz: c.quiz }) : null;
      if (!made) {
        Assessments.say(Assess.failure || 'The assessment could not be made.', target, true);
        return;
      }
      Assessments.creating = null;
      App.go('#/assess/' + encodeURIComponent(made.id) + '/details');
      return;
    }
    if (act === 'delete') {
      Assessments.confirmDelete(target.getAttribute('data-id'), target);
      return;
    }
    const a = Assessments.current();
    if (!a) return;
    const place = a.places.find((p) => p.id === target.getAttribute('data-place'));
    if (act === 'replan') {
      Assessments.commit(a, { plan: true });
    } else if (act === 'fit') {
      Assess.fit(a);
      Assessments.commit(a);
    } else if (act === 'another-version' && place) {
      place.shift = (place.shift || 0) + 1;
      place.reviewed = false;
      Assessments.commit(a);
    } else if (act === 'another-question' && place) {
      if (Assess.swap(a, place)) Assessments.commit(a);
      else Assessments.say('No other question here fits this place: write your own.', target);
    } else if (act === 'remove-place' && place) {
      a.places = a.places.filter((p) => p !== place);
      Assessments.commit(a);
    } else if (act === 'add-idea') {
      const idea = Assess.idea(a.subject, target.getAttribute('data-idea'));
      if (idea) {
        a.places.push({ id: Assess.newId('p'), row: idea.row, level: idea.level, idea: idea.key, reviewed: false, shift: 0 });
        Assessments.commit(a);
      }
    } else if (act === 'write-own' || act === 'edit-own') {
      OwnQuestion.open(a, place ? place.id : '', target);
    } else if (act === 'see') {
      Assessments.chosen.preview = target.getAttribute('data-doc');
      Assessments.draw();
    } else if (act === 'print') {
      Assessments.print(a, target);
    } else if (act === 'reprint') {
      Assessments.reprint(a, Number(target.getAttribute('data-n')));
    }
  },

  onChange(event) {
    const el = event.target;
    const newKey = el.getAttribute('data-new');
    if (newKey && Assessments.creating) {
      const c = Assessments.creating;
      if (newKey === 'kind') c.kind = el.value;
      if (newKey === 'subject') {
        c.subject = el.value;
        c.quiz = '';
      }
      if (newKey === 'quiz') c.quiz = el.value;
      if (c.kind === 'quiz' && !c.quiz) {
        const first = Assess.quizzes(c.subject)[0];
        c.quiz = first ? first.unit : '';
      }
      Assessments.draw();
      return;
    }
    const a = Assessments.current();
    if (!a) return;
    const whole = (v) => {
      const n = Math.round(Number(v));
      return Number.isFinite(n) ? n : 0;
    };
    const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, whole(v)));
    const f = el.getAttribute('data-f');
    if (el.hasAttribute('data-doc')) {
      const id = el.getAttribute('data-doc');
      if (el.checked) Assessments.chosen.checked.add(id);
      else Assessments.chosen.checked.delete(id);
      return;
    }
    if (f === 'paper') {
      Assessments.setPaper(el.value);
      Assessments.draw();
    } else if (f === 'given') {
      a.given = el.checked;
      Assess.put(a);
      Assessments.draw();
    } else if (f === 'kind') {
      const was = assessKindName(a.kind);
      if (a.name === was) a.name = assessKindName(el.value);
      a.kind = el.value;
      Assessments.commit(a);
    } else if (f === 'component' || f === 'date') {
      a[f] = el.value;
      Assessments.commit(a);
    } else if (f === 'term') {
      a.term = Math.max(1, whole(el.value));
      Assessments.commit(a);
    } else if (f === 'items') {
      a.items = clamp(el.value, 1, 100);
      Assessments.commit(a, { plan: true });
    } else if (f === 'minutes') {
      a.minutes = clamp(el.value, 0, 240);
      Assessments.commit(a);
    } else if (f === 'sets') {
      a.sets = clamp(el.value, 1, 4);
      Assessments.commit(a);
    } else if (f === 'balance') {
      a.balance = el.value;
      Assessments.commit(a, { plan: true });
    } else if (el.hasAttribute('data-cell')) {
      const [unit, level] = el.getAttribute('data-cell').split('|');
      if (!a.cells[unit]) a.cells[unit] = {};
      a.cells[unit][level] = clamp(el.value, 0, 99);
      a.balance = ASSESS_HAND;
      Assessments.commit(a);
    } else if (el.hasAttribute('data-cov')) {
      Assessments.include(a, el.getAttribute('data-cov'), el.checked);
      Assessments.commit(a, { plan: true });
    } else if (el.hasAttribute('data-cov-week')) {
      const [term, week] = el.getAttribute('data-cov-week').split(':').map(Number);
      for (const s of Assess.rows(a.subject)) {
        if (s.term === term && s.week === week && !s.mastery) Assessments.include(a, s.unit, el.checked);
      }
      Assessments.commit(a, { plan: true });
    } else if (el.hasAttribute('data-weight')) {
      const row = Assessments.coverRow(a, el.getAttribute('data-weight'));
      row.weight = clamp(el.value, 0, 999);
      if (row.weight > 0) row.included = true;
      Assessments.commit(a, { plan: true });
    } else if (el.hasAttribute('data-rev')) {
      const place = a.places.find((p) => p.id === el.getAttribute('data-rev'));
      if (!place) return;
      place.reviewed = el.checked;
      Assess.put(a);
      Assessments.updateReviewed(a, el);
    } else if (el.getAttribute('data-sign') === 'same') {
      a.signoff = Object.assign(Assess.signoff(a), { same: el.checked });
      Assess.put(a);
      Assessments.draw();
      const name = Assessments.root().querySelector('[data-sign="checker"]');
      if (name) name.focus({ preventScroll: true });
    }
  },

  /** A review tick changes the card, the count and the badge in place. */
  updateReviewed(a, box) {
    const root = Assessments.root();
    const card = box.closest('.as-qcard');
    if (card) card.classList.toggle('is-reviewed', box.checked);
    const ideas = Assess.ideas(a.subject);
    const keys = new Set(ideas.map((i) => i.key));
    const count = root.querySelector('[data-rev-count]');
    if (count) count.textContent = a.places.filter((p) => p.idea && keys.has(p.idea) && p.reviewed).length + ' of ' + a.places.length + ' reviewed.';
    const status = Assess.status(a, ideas);
    const badge = root.querySelector('.as-builder-head [data-badge]');
    if (badge) {
      badge.className = 'as-badge is-' + status;
      badge.textContent = ASSESS_STATUS[status];
    }
  },

  onInput(event) {
    const el = event.target;
    const a = Assessments.current();
    if (!a) return;
    const f = el.getAttribute('data-f');
    const sign = el.getAttribute('data-sign');
    if (f === 'name' || f === 'grade' || f === 'section') {
      a[f] = el.value.trim().slice(0, f === 'name' ? 90 : f === 'grade' ? 30 : 40);
      Assess.put(a);
      if (f === 'name') {
        const title = Assessments.root().querySelector('[data-title]');
        if (title) title.textContent = a.name || 'Untitled assessment';
        App.renderCrumbs(Assessments.route);
      }
    } else if (sign && sign !== 'same') {
      a.signoff = Object.assign(Assess.signoff(a), { [sign]: el.value.trim().slice(0, 80) });
      Assess.put(a);
    }
  },

  /** Asks before deleting; "Keep it" has the focus. */
  confirmDelete(id, from) {
    const a = Assess.get(id);
    if (!a) return;
    const dialog = SchoolSettings.dialog({
      title: 'Delete this assessment?', iconName: 'trash-can', returnFocus: from, cls: 'as-dialog',
      body: '<p>' + escapeHtml('"' + (a.name || 'Untitled assessment') + '" and its printed versions are removed from this computer. Your own questions stay, for other tests.') + '</p>',
      foot: '<button type="button" class="sd-button" data-sd="cancel" data-keep>Keep it</button><button type="button" class="sd-button sd-danger" data-as-delete>Delete</button>',
    });
    dialog.root.querySelector('[data-as-delete]').addEventListener('click', () => {
      const ok = Assess.remove(id);
      dialog.close();
      Assessments.draw();
      if (!ok) Assessments.say(Assess.failure, null, true);
    });
    dialog.root.querySelector('[data-keep]').focus();
  },

  // ---- Add to assessment ----------------------------------------------------------------

  /**
   * The dialog "Add to assessment" for the sessions of a week or a session page.
   * @param {string} subjectId
   * @param {string[]} units
   * @param {HTMLElement} [from] takes the focus back
   */
  add(subjectId, units, from) {
    const data = Assess.data();
    const rows = new Set(Assess.rows(subjectId, data).map((s) => s.unit));
    const usable = units.filter((u) => rows.has(u));
    const quizzes = Assess.quizzes(subjectId).filter((s) => units.includes(s.unit));
    const drafts = usable.length ? data.list.filter((a) => a.subject === subjectId && a.kind !== 'quiz' && !a.given) : [];
    const choices = [];
    if (usable.length) {
      choices.push(['new', 'A new Summative Assessment', 'With ' + (usable.length === 1 ? 'this session' : 'these ' + usable.length + ' sessions') +
        ' chosen in its Coverage; its TOS is planned from them.']);
      for (const a of drafts) {
        choices.push(['draft:' + a.id, 'Add to "' + (a.name || 'Untitled assessment') + '"',
          ASSESS_STATUS[Assess.status(a)] + ', not given yet: ' + Assessments.coverageText(a) + '.']);
      }
    }
    // Sessions often name their quizzes alike ("Quick quiz"): the help names the session.
    for (const q of quizzes) {
      choices.push(['quiz:' + q.unit, 'Make the ' + q.quiz + ' again',
        'Week ' + q.week + ', Session ' + q.n + '. A session quiz: the same questions in other versions, in sets. No TOS.']);
    }
    const body = choices.length
      ? '<div class="as-ab" role="radiogroup" aria-label="Add to">' + choices.map(([value, label, help], i) => '<label class="as-kind"><input type="radio" name="asAb" data-ab-new="' +
        escapeHtml(value) + '" value="' + escapeHtml(value) + '"' + (i === 0 ? ' checked' : '') + '><span><b>' + escapeHtml(label) + '</b><small>' + escapeHtml(help) + '</small></span></label>').join('') + '</div>'
      : '<p>This part of the lessons has no questions for assessments yet.</p>';
    const foot = '<button type="button" class="sd-button" data-sd="cancel">Cancel</button>' +
      (choices.length ? '<button type="submit" class="sd-button sd-primary">Continue</button>' : '');
    const dialog = SchoolSettings.dialog({
      title: 'Add to assessment', iconName: 'list-check', returnFocus: from || null, cls: 'as-dialog', body, foot,
      onSave: () => {
        const picked = dialog.root.querySelector('input[name="asAb"]:checked');
        if (!picked) return;
        const value = picked.value;
        let go = '';
        if (value === 'new') {
          const made = Assess.create(subjectId, { kind: 'summative', units: usable });
          if (made) go = '#/assess/' + encodeURIComponent(made.id) + '/details';
        } else if (value.startsWith('draft:')) {
          const a = Assess.get(value.slice(6));
          if (a) {
            for (const unit of usable) Assessments.include(a, unit, true);
            Assessments.commit(a, { plan: true, draw: false });
            go = '#/assess/' + encodeURIComponent(a.id) + '/coverage';
          }
        } else if (value.startsWith('quiz:')) {
          const made = Assess.create(subjectId, { kind: 'quiz', quiz: value.slice(5) });
          if (made) go = '#/assess/' + encodeURIComponent(made.id) + '/details';
        }
        dialog.close();
        if (go) App.go(go);
      },
    });
    const first = dialog.root.querySelector('input[name="asAb"]') || dialog.root.querySelector('[data-sd="cancel"]');
    if (first) first.focus();
  },
};

/** The dialog in which the teacher writes a question of their own. */
export const OwnQuestion = {
  /** @type {{a: object, place: string, q: object, at: number, dialog: object}|null} */
  state: null,

  /**
   * Opens the dialog for a place (or, in a quiz, for no place).
   * @param {object} a the assessment
   * @param {string} placeId
   * @param {HTMLElement} [from]
   */
  open(a, placeId, from) {
    const place = a.places.find((p) => p.id === placeId) || null;
    const existing = place && place.idea && place.idea.startsWith('own:') ? Assess.ownOf(place.idea) : null;
    const q = existing ? JSON.parse(JSON.stringify(existing)) : {
      id: Assess.newId('q'), subject: a.subject,
      row: place ? place.row : a.places[0] ? a.places[0].row : a.quiz,
      level: place ? place.level : 'understand', type: 'mc', points: 1, lines: 0,
      versions: [{ stem: '', choices: ['', '', '', ''], key: 'A', why: '' }],
    };
    OwnQuestion.state = { a, place: place ? place.id : '', q, at: 0, fixed: !!place, isNew: !existing, from };
    OwnQuestion.render();
  },

  render() {
    const st = OwnQuestion.state;
    const { q } = st;
    const s = Assess.session(q.subject, q.row);
    const v = q.versions[st.at];
    const opt = (value, label, on) => '<option value="' + escapeHtml(value) + '"' + (on ? ' selected' : '') + '>' + escapeHtml(label) + '</option>';
    const tabs = '<div class="oq-tabs" role="tablist">' + q.versions.map((_, i) => '<button type="button" role="tab" class="oq-tab" data-oq="tab" data-i="' + i + '" aria-selected="' + (i === st.at) + '">Version ' + (i + 1) + '</button>').join('') +
      '<button type="button" class="oq-tab" data-oq="add">' + icon('plus') + 'Add another version</button>' +
      (q.versions.length > 1 ? '<button type="button" class="oq-tab" data-oq="remove">' + icon('trash-can') + 'Remove this version</button>' : '') + '</div>';
    let fields = '<label class="sd-field"><span>' + (q.type === 'task' ? 'The question (the situation and what to do)' : 'The question') + '</span><textarea data-oq-f="stem" maxlength="1500" rows="3">' + escapeHtml(v.stem) + '</textarea></label>';
    if (q.type === 'mc') {
      fields += '<div class="oq-choices">' + ASSESS_LETTERS.map((letter, i) => '<label class="oq-choice"><input type="radio" name="oqKey" value="' + letter + '"' + (v.key === letter ? ' checked' : '') +
        ' aria-label="' + letter + ' is the answer"><b class="oq-letter" aria-hidden="true">' + letter + '.</b><input type="text" maxlength="240" data-oq-f="choice" data-i="' + i + '" placeholder="Choice ' + letter + '" value="' + escapeHtml((v.choices || [])[i] || '') + '"></label>').join('') + '</div>' +
        '<p class="as-small">Tick the right answer. The sets shuffle the choices, so do not write "All of the above".</p>' +
        '<label class="sd-field"><span>Why it is the answer (for the key)</span><input type="text" maxlength="300" data-oq-f="why" value="' + escapeHtml(v.why || '') + '"></label>';
    } else if (q.type === 'short') {
      fields += '<label class="sd-field"><span>What earns the points (for the key)</span><textarea maxlength="600" data-oq-f="guide" rows="2">' + escapeHtml(v.guide || '') + '</textarea></label>' +
        '<div class="oq-row"><label class="sd-field"><span>Points</span><input type="number" min="1" max="20" data-oq-f="points" value="' + escapeHtml(q.points) + '"></label>' +
        '<label class="sd-field"><span>Lines to write on</span><input type="number" min="0" max="12" data-oq-f="lines" value="' + escapeHtml(q.lines === undefined || q.lines === null || q.lines === '' ? 3 : q.lines) + '"></label></div>';
    } else {
      const rubric = (v.rubric || []).concat([[], [], [], []]).slice(0, 4);
      fields += '<table class="oq-rubric"><thead><tr><th>Criterion</th><th>Points</th><th>What earns them</th></tr></thead><tbody>' + rubric.map((r, i) => '<tr>' +
        '<td><input type="text" maxlength="80" data-oq-f="crit" data-i="' + i + '" value="' + escapeHtml(r[0] || '') + '" aria-label="Criterion ' + (i + 1) + '"></td>' +
        '<td><input type="number" min="0" max="20" data-oq-f="cpts" data-i="' + i + '" value="' + escapeHtml(r[1] === undefined ? '' : r[1]) + '" aria-label="Points ' + (i + 1) + '"></td>' +
        '<td><input type="text" maxlength="400" data-oq-f="earn" data-i="' + i + '" value="' + escapeHtml(r[2] || '') + '" aria-label="What earns them ' + (i + 1) + '"></td></tr>').join('') + '</tbody></table>' +
        '<label class="sd-field"><span>Lines to write on</span><input type="number" min="0" max="20" data-oq-f="lines" value="' + escapeHtml(q.lines === undefined || q.lines === null || q.lines === '' || q.lines === 0 ? 6 : q.lines) + '"></label>';
    }
    const help = 'For ' + (s ? s.title + ' (Week ' + s.week + ', Session ' + s.n + ')' : 'this session') +
      '. Write it plainly; add versions that ask the same thing in another situation, so each set and each later test can use a different one.';
    const body = '<p class="sd-help">' + escapeHtml(help) + '</p><div class="oq-row"><label class="sd-field"><span>Type</span><select data-oq-f="type">' +
      ASSESS_TYPES.map((t) => opt(t.key, t.label, t.key === q.type)).join('') + '</select></label><label class="sd-field"><span>Level</span><select data-oq-f="level"' + (st.fixed ? ' disabled' : '') + '>' +
      ASSESS_LEVELS.map((l) => opt(l.key, l.label, l.key === q.level)).join('') + '</select></label></div>' + tabs + '<div class="oq-version">' + fields + '</div><ul class="oq-problems" role="alert"></ul>';
    const title = st.place && st.isNew ? 'Your own question for this place' : 'Your own question';
    const foot = '<button type="button" class="sd-button" data-sd="cancel">Cancel</button><button type="submit" class="sd-button sd-primary">' + icon('check') + '<span>Save my question</span></button>';
    if (st.dialog) st.dialog.close();
    st.dialog = SchoolSettings.dialog({ title, iconName: 'pencil', body, foot, wide: true, cls: 'as-dialog oq-dialog', returnFocus: st.from, onSave: () => OwnQuestion.save() });
    st.dialog.root.addEventListener('click', (event) => {
      const b = event.target.closest('[data-oq]');
      if (!b) return;
      OwnQuestion.read();
      const kind = b.getAttribute('data-oq');
      if (kind === 'tab') st.at = Number(b.getAttribute('data-i'));
      if (kind === 'add') {
        const empty = { stem: '' };
        if (q.type === 'mc') Object.assign(empty, { choices: ['', '', '', ''], key: 'A', why: '' });
        else if (q.type === 'short') empty.guide = '';
        else empty.rubric = (q.versions[st.at].rubric || []).map((r) => [r[0], r[1], '']);
        q.versions.push(empty);
        st.at = q.versions.length - 1;
      }
      if (kind === 'remove' && q.versions.length > 1) {
        q.versions.splice(st.at, 1);
        st.at = Math.max(0, st.at - 1);
      }
      OwnQuestion.render();
    });
    st.dialog.root.addEventListener('change', (event) => {
      if (event.target.getAttribute('data-oq-f') !== 'type') return;
      OwnQuestion.read();
      OwnQuestion.convert(event.target.value);
      OwnQuestion.render();
    });
    const first = st.dialog.root.querySelector('textarea');
    if (first) first.focus();
  },

  /** Reads the form into the question being written. */
  read() {
    const st = OwnQuestion.state;
    const root = st.dialog.root;
    const { q } = st;
    const v = q.versions[st.at];
    const val = (sel) => { const el = root.querySelector(sel); return el ? el.value.trim() : ''; };
    const num = (text, lo, hi, d) => { const n = Math.round(Number(text)); return text === '' || !Number.isFinite(n) ? d : Math.min(hi, Math.max(lo, n)); };
    v.stem = val('[data-oq-f="stem"]');
    const level = root.querySelector('[data-oq-f="level"]');
    if (level && !level.disabled) q.level = level.value;
    if (q.type === 'mc') {
      v.choices = [0, 1, 2, 3].map((i) => val('[data-oq-f="choice"][data-i="' + i + '"]'));
      const key = root.querySelector('input[name="oqKey"]:checked');
      v.key = key ? key.value : 'A';
      v.why = val('[data-oq-f="why"]');
      q.points = 1;
      q.lines = 0;
    } else if (q.type === 'short') {
      v.guide = val('[data-oq-f="guide"]');
      q.points = num(val('[data-oq-f="points"]'), 1, 20, 1);
      q.lines = num(val('[data-oq-f="lines"]'), 0, 12, 3);
    } else {
      v.rubric = [0, 1, 2, 3].map((i) => [val('[data-oq-f="crit"][data-i="' + i + '"]'), num(val('[data-oq-f="cpts"][data-i="' + i + '"]'), 0, 20, 0),
        val('[data-oq-f="earn"][data-i="' + i + '"]')]).filter((r) => r[0] && r[1] > 0);
      const sum = v.rubric.reduce((s, r) => s + r[1], 0);
      q.points = sum || 1;
      q.lines = num(val('[data-oq-f="lines"]'), 0, 20, 6);
    }
  },

  /** A change of type keeps each version's stem and converts the rest. */
  convert(type) {
    const { q } = OwnQuestion.state;
    q.type = type;
    for (const v of q.versions) {
      if (type === 'mc') {
        v.choices = Array.isArray(v.choices) ? v.choices.concat(['', '', '', '']).slice(0, 4) : ['', '', '', ''];
        v.key = v.key || 'A';
        v.why = v.why || '';
      } else if (type === 'short') {
        v.guide = v.guide || '';
      } else {
        v.rubric = v.rubric || [];
      }
    }
    if (type === 'mc') q.points = 1;
  },

  /** The problems that keep the question from being saved, each prefixed with its version when there are several. */
  problems(q) {
    const out = [];
    q.versions.forEach((v, i) => {
      const pre = q.versions.length > 1 ? 'Version ' + (i + 1) + ': ' : '';
      if (!v.stem) out.push(pre + 'write the question.');
      if (q.type === 'mc') {
        const choices = (v.choices || []).map((c) => String(c || '').trim());
        if (choices.some((c) => !c)) out.push(pre + 'write all four choices.');
        else if (new Set(choices).size < 4) out.push(pre + 'the four choices must differ.');
      } else if (q.type === 'short') {
        if (!v.guide) out.push(pre + 'write what earns the points.');
      } else if (!(v.rubric || []).length) {
        out.push(pre + 'give the rubric at least one criterion with its points.');
      }
    });
    return out;
  },

  save() {
    const st = OwnQuestion.state;
    OwnQuestion.read();
    const { q } = st;
    const problems = OwnQuestion.problems(q);
    if (problems.length) {
      st.dialog.root.querySelector('.oq-problems').innerHTML = problems.map((p) => '<li>' + escapeHtml(p) + '</li>').join('');
      return;
    }
    if (!Assess.saveOwn(q)) {
      st.dialog.root.querySelector('.oq-problems').innerHTML = '<li>' + escapeHtml(Assess.failure) + '</li>';
      return;
    }
    const a = Assess.get(st.a.id) || st.a;
    const place = a.places.find((p) => p.id === st.place);
    if (place) Object.assign(place, { idea: 'own:' + q.id, reviewed: false, shift: 0 });
    else a.places.push({ id: Assess.newId('p'), row: q.row, level: q.level, idea: 'own:' + q.id, reviewed: false, shift: 0 });
    st.dialog.close();
    OwnQuestion.state = null;
    Assessments.commit(a);
  },
};
