// The printed assessment documents: the Table of Specifications, each set's test
// paper and each set's answer key, as document records of the same shape as a
// subject's own, so the print panel and the previews treat them alike. They are
// drawn from a printable version only, so a frozen version prints as it was.
// Stems, choices, explanations, guides and rubric texts are markup by contract
// (the bank's own, or the teacher's own escaped when they became ideas); every
// other text is escaped here.
import { ASSESS_GROUPS, ASSESS_LETTERS, ASSESS_LEVELS, Assess, assessClass, assessComponentName, assessDate, assessKindName, assessLevelName } from './assess.js';
import * as Lookup from './lookup.js';
import { letterheadHtml } from './school.js';

/** The numbers of a paper's parts. */
export const ASSESS_ROMAN = ['I', 'II', 'III', 'IV'];
/** The TOS's column widths, in per cent: topic, time, weight, items, six levels, placement. */
export const ASSESS_TOS_WIDTHS = [27, 6, 6, 6, 6.5, 6.5, 6.5, 6.5, 6.5, 6.5, 16];
/**
 * The documents' own look, carried inside each document so the print panel, the
 * place's preview and All documents' frame draw them alike with the shared print
 * stylesheet underneath.
 */
export const ASSESS_DOC_CSS = '<style>' +
  '.as-doc .as-line{margin:0 0 2pt;font-size:9.5pt}' +
  '.as-doc .as-set{display:inline-block;border:1.5pt solid #000;padding:1pt 8pt;font-weight:700;font-size:12pt;margin-left:8pt}' +
  '.as-doc .as-fields{display:flex;flex-wrap:wrap;gap:4pt 12pt;margin:8pt 0 6pt;font-size:10pt}' +
  '.as-doc .as-fields span.as-blank{display:inline-block;border-bottom:.75pt solid #000;vertical-align:baseline;margin-left:3pt}' +
  '.as-doc .as-tos{table-layout:fixed;font-size:8pt;line-height:1.2}' +
  '.as-doc .as-tos th,.as-doc .as-tos td{padding:1.5pt 3pt}' +
  '.as-doc .as-tos tbody tr{height:auto}' +
  '.as-doc.as-tos-doc .ho-head{margin-bottom:6pt}' +
  '.as-doc .as-tos td.as-num,.as-doc .as-tos th.as-num{text-align:center}' +
  '.as-doc .as-band td{background:#f2f2f2;font-weight:700}' +
  '.as-doc .as-total td{font-weight:700}' +
  '.as-doc .as-label{display:block;font-size:7.5pt;color:#333;font-weight:400}' +
  '.as-doc .as-part{margin:10pt 0 4pt;break-after:avoid}' +
  '.as-doc .as-part small{font-weight:400;font-size:8.5pt}' +
  '.as-doc ol.as-items{list-style:none;padding-left:0;margin:0}' +
  '.as-doc ol.as-items>li{margin:0 0 6pt;break-inside:avoid}' +
  '.as-doc ol.as-items>li.as-task{break-inside:auto}' +
  '.as-doc .as-letter{display:inline-block;width:10mm;border-bottom:.75pt solid #000;margin-right:4pt}' +
  '.as-doc .as-choices{display:grid;grid-template-columns:1fr 1fr;gap:1pt 14pt;margin:2pt 0 0 16mm}' +
  '.as-doc .as-scored{font-size:8.5pt;margin:1pt 0 0}' +
  '.as-doc .as-rubric{width:100%;border-collapse:collapse;font-size:8.5pt}' +
  '.as-doc .as-rubric td{border:.5pt solid #777;padding:1pt 3pt;vertical-align:top}' +
  '.as-doc .as-answers{font-weight:700;margin:2pt 0 4pt}' +
  '.as-doc .as-task-rubric{margin:4pt 0 10pt}' +
  '.as-doc .as-sign{width:100%;border-collapse:collapse;table-layout:fixed;margin-top:8pt;break-inside:avoid;font-size:9.5pt}' +
  '.as-doc .as-sign td{border:none;padding:2pt 8pt 0 0;vertical-align:bottom}' +
  '.as-doc .as-sign .as-sign-name{border-bottom:.75pt solid #000;font-weight:700;text-transform:uppercase;padding-top:12pt}' +
  '.as-doc .as-sign .as-sign-pos{font-size:8.5pt;padding-top:1pt}' +
  '</style>';

/**
 * Sorted item numbers as runs: 1, 2, 3, 5, 7, 8 gives "1–3, 5, 7–8".
 * @param {number[]} numbers
 * @returns {string}
 */
export function assessRanges(numbers) {
  const list = [...new Set(numbers)].sort((p, q) => p - q);
  const runs = [];
  for (const n of list) {
    const last = runs[runs.length - 1];
    if (last && n === last[1] + 1) last[1] = n;
    else runs.push([n, n]);
  }
  return runs.map(([from, to]) => (from === to ? String(from) : from + '\u2013' + to)).join(', ');
}

/** Plain text made safe for the documents' markup. */
export function assessText(text) {
  return escapeHtml(text);
}

/**
 * The line under a document's title: the subject, the class, the period and the extras.
 * @returns {string} markup
 */
export function assessLine(a, version, extra = []) {
  const head = version.head || {};
  const subject = Lookup.subjectById(a.subject);
  const parts = [subject ? subject.name : a.subject, assessClass(head.grade, head.section),
    subject || a.subject ? periodName(subject || a.subject, head.term) : ''].concat(extra);
  return parts.filter((t) => t !== undefined && t !== null && String(t) !== '').map((t) => assessText(t)).join(' \u00b7 ');
}

/**
 * The sign-off table: Prepared by, then Checked by and Approved by, or one
 * "Checked and Approved by". A name or position not typed leaves a line to sign on.
 * @returns {string} markup
 */
export function assessSignatures(ctx, signoff) {
  const s = signoff || {};
  const cells = [['Prepared by:', ctx && ctx.teacher, ctx && ctx.position]];
  if (s.same) cells.push(['Checked and Approved by:', s.checker, s.checkerPosition]);
  else cells.push(['Checked by:', s.checker, s.checkerPosition], ['Approved by:', s.approver, s.approverPosition]);
  const text = (t) => (typeof t === 'string' && t.trim() ? assessText(t.trim()) : '&nbsp;');
  const width = cells.length === 3 ? '33.33%' : '50%';
  return '<table class="as-sign"><tbody><tr>' +
    cells.map((c) => '<td style="width:' + width + '">' + assessText(c[0]) + '</td>').join('') + '</tr><tr>' +
    cells.map((c) => '<td><div class="as-sign-name">' + text(c[1]) + '</div><div class="as-sign-pos">' + text(c[2]) +
      '</div></td>').join('') + '</tr></tbody></table>';
}

/**
 * A set as its written paper and its task sheet: tasks are done apart from the
 * written test (folding, a role play), so they never sit under directions that
 * say "answer it on this paper". Either half may have no parts.
 * @returns {{written: object, tasks: object}} sets of the same shape, their points their own
 */
export function assessSplitSet(set) {
  const half = (parts) => Object.assign({}, set, { parts, points: parts.reduce((s, p) => s + p.items.reduce((t, i) => t + i.points, 0), 0),
    count: parts.reduce((s, p) => s + p.items.length, 0) });
  return { written: half(set.parts.filter((p) => p.type !== 'task')), tasks: half(set.parts.filter((p) => p.type === 'task')) };
}

/** "1 point" or "<n> points". */
export function assessPoints(n, one = ' point', many = ' points') {
  return n + (n === 1 ? one : many);
}

/** The printed documents of an assessment. */
export const AssessDocs = {
  /**
   * The documents of a printable version: the TOS (not for a quiz), each set's paper, each set's key.
   * @param {object} a the assessment
   * @param {object} version a printable version, fresh or frozen
   * @param {object} [signoff] defaults to the version's own, else the assessment's current one
   * @returns {object[]} document records
   */
  list(a, version, signoff) {
    const sign = signoff || version.signoff || Assess.signoff(a);
    const name = a.name || 'Untitled assessment';
    const docs = [];
    if (a.kind !== 'quiz') {
      docs.push({
        id: a.id + '-tos', title: name + ': Table of Specifications', label: 'Table of Specifications', kind: 'tos',
        landscape: true, plan: true, set: '', render: (ctx) => AssessDocs.tos(a, version, ctx, sign),
      });
    }
    for (const set of version.sets) {
      const { written, tasks } = assessSplitSet(set);
      if (written.count || !tasks.count) {
        docs.push({
          id: a.id + '-paper-' + set.label, title: name + ': Set ' + set.label, label: 'Test paper, Set ' + set.label,
          kind: 'paper', landscape: false, plan: false, set: set.label, render: (ctx) => AssessDocs.paper(a, version, written, ctx),
        });
      }
      if (tasks.count) {
        docs.push({
          id: a.id + '-tasks-' + set.label, title: name + ': Set ' + set.label + ' task sheet', label: 'Task sheet, Set ' + set.label,
          kind: 'tasks', landscape: false, plan: false, set: set.label, render: (ctx) => AssessDocs.taskSheet(a, version, tasks, ctx),
        });
      }
    }
    for (const set of version.sets) {
      docs.push({
        id: a.id + '-key-' + set.label, title: name + ': Set ' + set.label + ' answer key',
        label: 'Answer key, Set ' + set.label, kind: 'key', landscape: false, plan: false, set: set.label,
        render: (ctx) => AssessDocs.key(a, version, set, ctx, sign),
      });
    }
    return docs;
  },

  /** The Table of Specifications, landscape, on the school's letterhead. */
  tos(a, version, ctx, signoff) {
    const head = version.head || {};
    const tos = version.tos || { rows: [], total: 0, points: 0 };
    const levels = ASSESS_LEVELS.map((l) => l.key);
    const extra = [head.component ? assessComponentName(head.component) : '', tos.total + ' items',
      tos.points + ' points', head.minutes ? head.minutes + ' minutes' : '', assessDate(head.date)];
    const num = (n, bold) => (n ? (bold ? '<b>' + n + '</b>' : String(n)) : '');
    const cols = '<colgroup>' + ASSESS_TOS_WIDTHS.map((w) => '<col style="width:' + w + '%">').join('') + '</colgroup>';
    const thead = '<thead><tr><th rowspan="2">Topic (the session taught)</th><th rowspan="2" class="as-num">Time (min)</th>' +
      '<th rowspan="2" class="as-num">Weight</th><th rowspan="2" class="as-num">Items</th>' +
      ASSESS_GROUPS.map((g) => '<th colspan="2" class="as-num">' + assessText(g.label) + '</th>').join('') +
      '<th rowspan="2">Item placement (Set A)</th></tr><tr>' +
      ASSESS_LEVELS.map((l) => '<th class="as-num">' + assessText(l.label) + '</th>').join('') + '</tr></thead>';
    const groups = [];
    for (const row of tos.rows) {
      const found = groups.find((g) => g.competency === row.competency);
      if (found) found.rows.push(row);
      else groups.push({ competency: row.competency, rows: [row] });
    }
    // Tasks are numbered with the written items but done apart: the placement says which they are.
    const taskNumbers = new Set((version.sets[0] ? version.sets[0].parts : []).filter((p) => p.type === 'task')
      .flatMap((p) => p.items.map((i) => i.n)));
    const placement = (numbers) => {
      const list = numbers || [];
      const tasks = list.filter((n) => taskNumbers.has(n));
      return [assessRanges(list.filter((n) => !taskNumbers.has(n)))]
        .concat(tasks.length ? [(tasks.length === 1 ? 'task ' : 'tasks ') + assessRanges(tasks)] : []).filter((t) => t).join('; ');
    };
    const body = groups.map((g) => '<tr class="as-band"><td colspan="11">Learning competency: ' + assessText(g.competency) + '</td></tr>' +
      g.rows.map((row) => '<tr><td><b>' + assessText(row.title) + '</b><span class="as-label">' + assessText(row.label) + '</span></td>' +
        '<td class="as-num">' + num(row.minutes) + '</td><td class="as-num">' + Math.round(row.percent) + '%</td>' +
        '<td class="as-num"><b>' + row.items + '</b></td>' +
        levels.map((l) => '<td class="as-num">' + num(row.cells && row.cells[l]) + '</td>').join('') +
        '<td>' + assessText(placement(row.placement)) + '</td></tr>').join('')).join('');
    const minutes = tos.rows.reduce((s, r) => s + (Number(r.minutes) || 0), 0);
    const levelTotal = (l) => tos.rows.reduce((s, r) => s + (Number(r.cells && r.cells[l]) || 0), 0);
    const share = (g) => (tos.total ? Math.round((g.levels.reduce((s, l) => s + levelTotal(l), 0) / tos.total) * 100) : 0) + '%';
    const foot = '<tr class="as-total"><td>Total</td><td class="as-num">' + num(minutes) + '</td><td class="as-num">100%</td>' +
      '<td class="as-num"><b>' + tos.total + '</b></td>' + levels.map((l) => '<td class="as-num"><b>' + levelTotal(l) + '</b></td>').join('') +
      '<td>' + assessText(assessPoints(tos.points)) + '</td></tr>' +
      '<tr><td colspan="4">Share of the items</td>' + ASSESS_GROUPS.map((g) => '<td colspan="2" class="as-num">' + share(g) + '</td>').join('') +
      '<td></td></tr>';
    const labels = version.sets.map((s) => s.label);
    const others = labels.slice(1);
    const note = 'Weight: each topic\'s share of the test, set by the teacher (it starts from the teaching time). ' +
      'Items per topic are rounded so the total is exact. ' +
      (taskNumbers.size ? 'A task is done apart from the written test, on its own task sheet, and scored with its rubric. ' : '') +
      (others.length ? 'Sets ' + others.join(' and ') + ' have the same plan, with the questions in another order or in other versions, and their own keys. ' : '') +
      'Version ' + version.n + (version.at && !version.fresh ? ', printed ' + assessDate(version.at) : '') + '.';
    return '<div class="as-doc as-tos-doc">' + ASSESS_DOC_CSS + letterheadHtml(ctx && ctx.school ? ctx.school : undefined) +
      '<div class="ho-head"><p class="ho-kind">Table of Specifications</p><h1>' + assessText(head.name || a.name) +
      ' (' + assessText(assessKindName(head.kind)) + ')</h1><p class="as-line">' + assessLine(a, version, extra) + '</p></div>' +
      '<table class="ho-table as-tos">' + cols + thead + '<tbody>' + body + foot + '</tbody></table>' +
      '<p class="ho-note">' + assessText(note) + '</p>' + assessSignatures(ctx, signoff) + '</div>';
  },

  /** A set's test paper, on the school's letterhead. */
  paper(a, version, set, ctx) {
    const head = version.head || {};
    const many = set.parts.length > 1;
    const line = [head.minutes ? head.minutes + ' minutes' : '', assessPoints(set.points)].filter((t) => t).join(' \u00b7 ');
    const blank = (mm) => '<span class="as-blank" style="width:' + mm + 'mm"></span>';
    const parts = set.parts.map((part, i) => {
      const items = part.items.map((item) => AssessDocs.paperItem(item)).join('');
      return '<h2 class="as-part">' + (many ? 'Part ' + (ASSESS_ROMAN[i] || String(i + 1)) + '. ' : '') + assessText(part.title) +
        ' <small>' + assessText(part.directions) + (part.type === 'mc' ? ' One point each.' : '') + '</small></h2>' +
        '<ol class="as-items">' + items + '</ol>';
    }).join('');
    return '<div class="as-doc as-paper">' + ASSESS_DOC_CSS + letterheadHtml(ctx && ctx.school ? ctx.school : undefined) +
      '<div class="ho-head"><h1>' + assessText(head.name || a.name) + '<span class="as-set">Set ' + assessText(set.label) + '</span></h1>' +
      '<p class="as-line">' + assessText(line) + '</p>' +
      '<div class="as-fields"><span>Name:' + blank(52) + '</span><span>Grade and Section:' + blank(30) + '</span>' +
      '<span>Date:' + blank(14) + '</span><span>Score:' + blank(14) + ' / ' + set.points + '</span></div></div>' +
      '<p><b>Directions.</b> Read each item carefully and answer it on this paper. Work alone; no notes.' +
      (head.minutes ? ' You have ' + head.minutes + ' minutes.' : '') + '</p>' + parts + '</div>';
  },

  /** A set's tasks, each with the rubric it is scored on, for the learner to read before doing it. */
  taskSheet(a, version, set, ctx) {
    const head = version.head || {};
    const blank = (mm) => '<span class="as-blank" style="width:' + mm + 'mm"></span>';
    const items = set.parts.flatMap((p) => p.items);
    const tasks = items.map((item) => {
      const rubric = Array.isArray(item.rubric) ? item.rubric : [];
      const lines = Math.max(0, Math.min(40, Math.round(Number(item.lines) || 0)));
      return '<li value="' + item.n + '" class="as-task"><p><b>Task ' + item.n + '.</b> ' + item.stem + ' (' + assessPoints(item.points) + ')</p>' +
        (rubric.length ? '<table class="ho-table ho-rubric as-task-rubric"><colgroup><col style="width:28%"><col style="width:12%"><col style="width:60%">' +
          '</colgroup><thead><tr><th>What is scored</th><th>Points</th><th>What earns them</th></tr></thead><tbody>' +
          rubric.map((r) => '<tr><td>' + assessText(r[0]) + '</td><td class="as-num">' + (Number(r[1]) || 0) + '</td><td>' + (r[2] || '') +
            '</td></tr>').join('') + '</tbody></table>' : '') +
        (lines ? '<div class="ho-lines">' + '<p></p>'.repeat(lines) + '</div>' : '') + '</li>';
    }).join('');
    return '<div class="as-doc as-paper as-tasks">' + ASSESS_DOC_CSS + letterheadHtml(ctx && ctx.school ? ctx.school : undefined) +
      '<div class="ho-head"><p class="ho-kind">Performance task</p><h1>' + assessText(head.name || a.name) + '<span class="as-set">Set ' +
      assessText(set.label) + '</span></h1><p class="as-line">' + assessText(assessPoints(set.points)) + '</p>' +
      '<div class="as-fields"><span>Name:' + blank(52) + '</span><span>Grade and Section:' + blank(30) + '</span>' +
      '<span>Date:' + blank(14) + '</span><span>Score:' + blank(14) + ' / ' + set.points + '</span></div></div>' +
      '<p><b>Directions.</b> Do each task when your teacher calls you. The table under a task shows how it is scored.</p>' +
      '<ol class="as-items">' + tasks + '</ol></div>';
  },

  /** One item of a paper, numbered as the set numbers it. */
  paperItem(item) {
    if (item.type === 'mc') {
      const choices = (item.choices || []).map((c, i) => '<span>' + ASSESS_LETTERS[i] + '. ' + c + '</span>').join('');
      return '<li value="' + item.n + '"><span class="as-letter"></span>' + item.n + '. ' + item.stem +
        '<div class="as-choices">' + choices + '</div></li>';
    }
    const rubric = Array.isArray(item.rubric) ? item.rubric : [];
    const scored = item.type === 'task' && rubric.length > 1
      ? '<p class="as-scored">Scored on: ' + rubric.map((r) => assessText(r[0]) + ' (' + Number(r[1]) + ')').join('; ') + '.</p>' : '';
    const lines = Math.max(0, Math.min(40, Math.round(Number(item.lines) || 0)));
    return '<li value="' + item.n + '"' + (item.type === 'task' ? ' class="as-task"' : '') + '>' + item.n + '. ' + item.stem +
      ' (' + assessPoints(item.points) + ')' + scored +
      (lines ? '<div class="ho-lines">' + '<p></p>'.repeat(lines) + '</div>' : '') + '</li>';
  },

  /** A set's answer key, with the scoring guides and the rubrics; no letterhead. */
  key(a, version, set, ctx, signoff) {
    const head = version.head || {};
    const items = set.parts.flatMap((p) => p.items);
    const mc = items.filter((i) => i.type === 'mc');
    const open = items.filter((i) => i.type !== 'mc');
    const topic = (item) => {
      const s = Assess.session(a.subject, item.row);
      return s ? 'W' + s.week + ' S' + s.n : '';
    };
    const col = (ws) => '<colgroup>' + ws.map((w) => '<col style="width:' + w + '%">').join('') + '</colgroup>';
    let html = '';
    if (mc.length) {
      html += '<h2>Multiple choice <small>One point each.</small></h2>' +
        '<p class="as-answers">' + mc.map((i) => i.n + '-' + i.key).join(', ') + '</p>' +
        '<table class="ho-table">' + col([6, 7, 12, 9, 66]) + '<thead><tr><th>No.</th><th>Answer</th><th>Level</th><th>Topic</th><th>Why</th></tr></thead><tbody>' +
        mc.map((i) => '<tr><td>' + i.n + '</td><td><b>' + assessText(i.key) + '</b></td><td>' + assessText(assessLevelName(i.level)) +
          '</td><td>' + assessText(topic(i)) + '</td><td>' + (i.why || '') + '</td></tr>').join('') + '</tbody></table>';
    }
    if (open.length) {
      const earns = (i) => {
        if (i.type === 'short') return i.guide || '';
        return '<table class="as-rubric"><tbody>' + (i.rubric || []).map((r) => '<tr><td style="width:30%">' + assessText(r[0]) +
          '<br><small>' + assessPoints(Number(r[1]) || 0) + '</small></td><td>' + (r[2] || '') + '</td></tr>').join('') + '</tbody></table>';
      };
      html += '<h2>Short answers and tasks <small>The scoring guide and the rubric.</small></h2>' +
        '<table class="ho-table">' + col([6, 12, 9, 73]) + '<thead><tr><th>No.</th><th>Level</th><th>Topic</th><th>What earns the points</th></tr></thead><tbody>' +
        open.map((i) => '<tr><td>' + i.n + '<br><small>' + assessPoints(i.points, ' pt', ' pts') + '</small></td><td>' +
          assessText(assessLevelName(i.level)) + '</td><td>' + assessText(topic(i)) + '</td><td>' + earns(i) + '</td></tr>').join('') +
        '</tbody></table>';
    }
    return '<div class="as-doc as-key">' + ASSESS_DOC_CSS +
      '<div class="ho-head"><h1>' + assessText((head.name || a.name) + ': answer key, Set ' + set.label) + '</h1>' +
      '<p class="as-line">For the teacher. ' + assessLine(a, version, [assessPoints(set.points), 'version ' + version.n]) + '</p></div>' +
      html + '<p class="ho-note">Topic: the week and session the question asks about (W1 S2: Week 1, Session 2). ' +
      'A question\'s level is its place in the Table of Specifications.</p>' + assessSignatures(ctx, signoff) + '</div>';
  },
};
