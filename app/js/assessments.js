// The Assessments place: the dashboard of the teacher's tests and the builder
// that takes one test through Details, Coverage, the Table of Specifications,
// Questions and Print, with the dialog "Add to assessment". The steps' bodies
// are drawn by assess-steps.js, the Print step and its preview by
// assess-preview.js, the dialog "Your own question" by assess-own.js; this
// module routes, binds the events and redraws. The place keeps no state of its
// own beyond the route and a few choices on screen: every change is kept at
// once through Assess and the place is drawn again from the store, so what
// shows is what is kept.
import { assessAddress } from './addresses.js';
import { App } from './app.js';
import { AssessPreview } from './assess-preview.js';
import { OwnQuestion } from './assess-own.js';
import { AssessSteps } from './assess-steps.js';
import { ASSESS_HAND, ASSESS_KINDS, Assess, assessClass, assessComponentName, assessDate, assessKindName } from './assess.js';
import * as Lookup from './lookup.js';
import { SchoolSettings } from './school.js';
import { SheetCheck } from './sheet-check.js';

/** The builder's steps, in order; a session quiz has only Details, Questions and Print. */
export const ASSESS_STEPS = [
  { key: 'details', label: 'Details' },
  { key: 'coverage', label: 'Coverage' },
  { key: 'tos', label: 'Table of Specifications' },
  { key: 'questions', label: 'Questions' },
  { key: 'print', label: 'Print' },
];
export const ASSESS_STATUS = { draft: 'Draft', ready: 'Ready', given: 'Given' };
/** The attributes that find a focused field again after a redraw, in order of preference. */
export const ASSESS_FOCUS_ATTRS = ['data-f', 'data-cell', 'data-weight', 'data-cov', 'data-rev', 'data-ab-new', 'data-sign'];
/** A message beside a button stays this long. */
export const ASSESS_MESSAGE_MS = 5000;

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
        App.stamp(App.depth, window.location.href.replace(/#.*$/, '') + assessAddress());
        App.shown = assessAddress();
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
    window.addEventListener('resize', () => AssessPreview.fitPreview());
  },

  /** Draws the place again from the store, keeping the focused field. */
  draw() {
    const root = Assessments.root();
    if (!root) return;
    const focus = Assessments.focusKey(root);
    const id = Assessments.route.id;
    const a = id ? Assess.get(id) : null;
    root.innerHTML = a ? Assessments.builder(a) : Assessments.dashboard();
    if (a && Assessments.stepOf(a) === 'print') AssessPreview.loadPreview(a);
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
      (subjects.length && !Assessments.creating ? '<button type="button" class="as-btn as-primary" data-act="new" data-guide="newtest addtest">' + icon('plus') + 'New assessment</button>' : '') +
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
        '<button type="button" class="as-btn as-primary" data-act="new" data-guide="newtest addtest">' + icon('plus') + 'New assessment</button>');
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
    const link = (s) => assessAddress(a.id, s.key);
    const nav = '<ol class="as-steps" data-guide="assess-steps">' + steps.map((s, i) => '<li class="' + (i < at ? 'is-done' : i === at ? 'is-current' : '') + '">' +
      '<a href="' + link(s) + '"' + (i === at ? ' aria-current="step"' : '') + '><span class="as-step-n">' + (i < at ? icon('check') : i + 1) +
      '</span>' + escapeHtml(s.label) + '</a></li>').join('') + '</ol>';
    const head = '<header class="as-builder-head"><a class="as-back" href="#/assess">' + icon('arrow-left') + 'Back to Assessments</a>' +
      '<h2 class="as-title"><span data-title>' + escapeHtml(a.name || 'Untitled assessment') + '</span> ' + Assessments.badge(Assess.status(a, ideas)) + '</h2>' +
      '<p class="as-line">' + escapeHtml(line) + '</p>' + nav + '</header>';
    const bodies = {
      details: () => AssessSteps.details(a, subject, ideas),
      coverage: () => AssessSteps.coverage(a, ideas),
      tos: () => AssessSteps.tosStep(a, ideas),
      questions: () => AssessSteps.questions(a, ideas, data),
      print: () => AssessPreview.printStep(a, ideas, data),
    };
    const prev = steps[at - 1];
    const next = steps[at + 1];
    const foot = '<footer class="as-foot">' + (prev ? '<a class="as-btn" href="' + link(prev) + '">' + icon('arrow-left') + escapeHtml(prev.label) + '</a>' : '<span></span>') +
      (next ? '<a class="as-btn as-primary" href="' + link(next) + '">Next: ' + escapeHtml(next.label) + icon('arrow-right') + '</a>' : '') + '</footer>';
    return '<div class="as-place as-builder" data-step="' + step + '" data-id="' + escapeHtml(a.id) + '">' + head +
      '<div class="as-step-body">' + bodies[step]() + '</div>' + foot + '</div>';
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
      App.go(assessAddress(made.id, 'details'));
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
      const short = Assess.shortfall(a);
      const button = Assessments.root().querySelector('[data-act="fit"]');
      if (short > 0 && button) {
        Assessments.say('The sessions chosen have ' + short + (short === 1 ? ' question' : ' questions') +
          ' fewer than the test asks for: write your own, or choose more sessions in Coverage.', button, true);
      }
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
      AssessPreview.print(a, target);
    } else if (act === 'reprint') {
      AssessPreview.reprint(a, Number(target.getAttribute('data-n')));
    } else if (act === 'check-sheets') {
      SheetCheck.open(a, target);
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
      AssessPreview.setPaper(el.value);
      Assessments.draw();
    } else if (f === 'tasks') {
      a.tasks = el.checked;
      Assessments.commit(a, { plan: true });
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
      AssessSteps.include(a, el.getAttribute('data-cov'), el.checked);
      Assessments.commit(a, { plan: true });
    } else if (el.hasAttribute('data-cov-week')) {
      const [term, week] = el.getAttribute('data-cov-week').split(':').map(Number);
      for (const s of Assess.rows(a.subject)) {
        if (s.term === term && s.week === week) AssessSteps.include(a, s.unit, el.checked);
      }
      Assessments.commit(a, { plan: true });
    } else if (el.hasAttribute('data-weight')) {
      const row = AssessSteps.coverRow(a, el.getAttribute('data-weight'));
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
      a.signoff = Object.assign(Assessments.ownSignoff(a), { same: el.checked });
      Assess.put(a);
      Assessments.draw();
      const name = Assessments.root().querySelector('[data-sign="checker"]');
      if (name) name.focus({ preventScroll: true });
    }
  },

  /**
   * What was typed in this assessment's signatures box, and nothing from Settings,
   * so a name left as it was keeps following Settings.
   */
  ownSignoff(a) {
    return a.signoff ? Assess.readSignoff(a.signoff) : Object.assign(Assess.readSignoff({}), { same: Assess.signoff(a).same });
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
      a.signoff = Object.assign(Assessments.ownSignoff(a), { [sign]: el.value.trim().slice(0, 80) });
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
          if (made) go = assessAddress(made.id, 'details');
        } else if (value.startsWith('draft:')) {
          const a = Assess.get(value.slice(6));
          if (a) {
            for (const unit of usable) AssessSteps.include(a, unit, true);
            Assessments.commit(a, { plan: true, draw: false });
            go = assessAddress(a.id, 'coverage');
          }
        } else if (value.startsWith('quiz:')) {
          const made = Assess.create(subjectId, { kind: 'quiz', quiz: value.slice(5) });
          if (made) go = assessAddress(made.id, 'details');
        }
        dialog.close();
        if (go) App.go(go);
      },
    });
    const first = dialog.root.querySelector('input[name="asAb"]') || dialog.root.querySelector('[data-sd="cancel"]');
    if (first) first.focus();
  },
};
