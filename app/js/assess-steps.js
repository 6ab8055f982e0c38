// The bodies of the builder's first four steps: Details, Coverage, the Table of
// Specifications and Questions. Each is drawn from the kept assessment and
// holds no state; the place binds their fields and redraws after each change.
import { ASSESS_BALANCES, ASSESS_COMPONENTS, ASSESS_GROUPS, ASSESS_HAND, ASSESS_KINDS, ASSESS_LETTERS, ASSESS_LEVELS, ASSESS_LEVEL_KEYS, ASSESS_SESSION_MINUTES, ASSESS_SETS, ASSESS_TYPES, Assess, assessLevelName } from './assess.js';
import { Assessments } from './assessments.js';
import { lessonContext } from './school.js';

/** Shown for reference only: no grade is computed anywhere. */
export const PILOT_WEIGHTS = {
  source: 'DepEd Memorandum No. 074, s. 2025, Interim Guidelines for the Assessment and Grading System for the Pilot Implementation of the Strengthened Senior High School Curriculum',
  columns: [['core', 'Core subjects'], ['academic', 'Academic electives'], ['field', 'Academic: field experience, sports and arts'],
    ['techpro', 'TechPro electives'], ['immersion', 'Work Immersion']],
  rows: [['ww', 'Written Works', [25, 25, 20, 15, 20]], ['pt', 'Performance Tasks', [50, 45, 60, 65, 80]],
    ['qa', 'Term Assessment', [25, 30, 20, 20, null]]],
};

/** The steps' bodies, by step. */
export const AssessSteps = {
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
    // A written test holds written items; tasks come in only when the teacher asks.
    if (!quiz && a.kind !== 'performance') {
      fields.push('<label class="as-check as-tasks-field"><input type="checkbox" data-f="tasks"' + (a.tasks ? ' checked' : '') +
        '><span><b>Add performance tasks</b><small>A task is done apart from the written test: it prints on a task sheet of ' +
        'its own, with its rubric.</small></span></label>');
    }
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
      const wk = AssessSteps.weekOf(subject, w.term, w.week);
      const ticked = w.sessions.length > 0 && w.sessions.every((s) => { const r = rowOf(s.unit); return r && r.included; });
      const competency = w.sessions[0].competency;
      const body = w.sessions.map((s) => {
        const r = rowOf(s.unit) || { weight: 0, included: false };
        const on = r.included && r.weight > 0;
        return '<tr' + (r.included ? ' class="is-in"' : '') + '><td><label class="as-check"><input type="checkbox" data-cov="' + escapeHtml(s.unit) + '"' + (r.included ? ' checked' : '') + '>Session ' + s.n + '</label></td>' +
          '<td><b>' + escapeHtml(s.title) + '</b><small>' + escapeHtml(s.focus) + '</small></td>' +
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
    const row = AssessSteps.coverRow(a, unit);
    row.included = on;
    if (on && row.weight <= 0) {
      const s = Assess.session(a.subject, unit);
      row.weight = s ? s.minutes : ASSESS_SESSION_MINUTES;
    }
  },

  // ---- Table of Specifications -----------------------------------------------------

  /** What the table holds, as the Balance box says it: "57% Easy, 27% Average, 17% Difficult". */
  sharesText(a) {
    const [e, av, d] = Assess.shares(a);
    return e + '% Easy, ' + av + '% Average, ' + d + '% Difficult';
  },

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
      opt(ASSESS_HAND, hand ? 'By hand: ' + AssessSteps.sharesText(a) : 'By hand') + '</select></label>' +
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
    const checkList = checks.length ? AssessSteps.checkList(checks) : '<p class="as-ok">' + icon('circle-check') + escapeHtml('The table adds up: ' + total + ' items.') + '</p>';
    return tools + table + '<p class="as-note">' + escapeHtml(note) + '</p>' + checkList + AssessSteps.signatures(a) + AssessSteps.levelsHelp();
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
    const card = (p, i) => AssessSteps.questionCard(a, p, byKey.get(p.idea), byPlace.get(p.id), i, data);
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
      // In the paper's order, as set A numbers them (its parts go by type, so a short answer
      // comes after every multiple choice); places still without a question follow, by level.
      const nOf = (p) => (byPlace.get(p.id) ? byPlace.get(p.id).n : Infinity);
      mine.sort((p, q) => (nOf(p) - nOf(q)) || (ASSESS_LEVEL_KEYS.indexOf(p.level) - ASSESS_LEVEL_KEYS.indexOf(q.level)));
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
};
