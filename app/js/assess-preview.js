// The builder's Print step: the papers to print, the paper size shared with All
// documents, the live preview of the chosen paper in a frame, and printing or
// reprinting a version.
import { App } from './app.js';
import { AnswerSheets, whenSheetsReady } from './answer-sheets.js';
import { AssessDocs } from './assess-docs.js';
import { Assess, assessDate } from './assess.js';
import { Assessments } from './assessments.js';
import { AssessSteps } from './assess-steps.js';
import * as Paper from './paper.js';
import { handoutKeepUnits, printHandouts } from './print-pages.js';
import { lessonContext } from './school.js';

/** The preview's page padding in mm (top, sides, bottom) and the frame's side margin. */
export const ASSESS_PREVIEW_PAD = { landscape: [10, 10, 12], portrait: [14, 14, 16], side: 10 };
/** The preview is zoomed to the frame's width less this, within these bounds. */
export const ASSESS_PREVIEW_FIT = { gutter: 40, min: 0.3, max: 1.5 };
/** The preview frame's own rules: a grey surround and a white sheet. */
export const ASSESS_PREVIEW_CSS = 'html,body{margin:0;background:#6b6f6a}body.hp{padding:20px 0 40px}' +
  '#print-root.hp-root{display:block!important;transform-origin:top center}' +
  '.hp-sheet{box-sizing:border-box;margin:0 auto;background:#fff;color:#000;box-shadow:0 4px 18px rgba(0,0,0,.35)}' +
  '.hp-sheet>.ho-doc{break-after:auto}.hp-failed{font:14px/1.5 "Segoe UI",Arial,sans-serif;color:#7a2a18;padding:20px}';

/** The Print step. */
export const AssessPreview = {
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
    const docs = AssessDocs.list(a, version, Assess.signoff(a)).concat(AnswerSheets.list(a, version));
    const tosStops = Assess.tosChecks(a, ideas).filter((c) => c[0] === 'stop');
    const allStops = Assess.checks(a, ideas);
    const blockOf = (doc) => ((doc.kind === 'tos' ? tosStops : allStops)[0] || null);
    if (!Assessments.chosen || Assessments.chosen.id !== a.id) {
      // Answer sheets start unticked: only a teacher who checks by photo needs them.
      Assessments.chosen = { id: a.id, checked: new Set(docs.filter((d) => d.kind !== 'sheet').map((d) => d.id)), preview: docs[0] ? docs[0].id : '' };
    }
    return { version, docs, blockOf, allStops };
  },

  printStep(a, ideas, data) {
    const { version, docs, blockOf, allStops } = AssessPreview.printState(a, ideas, data);
    const chosen = Assessments.chosen;
    const icons = { tos: 'table-list', key: 'lock', paper: 'file-lines', tasks: 'clipboard-list', sheet: 'circle-dot' };
    const list = '<section class="as-docs"><h3>Documents</h3><ul>' + docs.map((d) => {
      const off = !!blockOf(d);
      return '<li class="' + (chosen.preview === d.id ? 'is-shown' : '') + '"><label class="as-check' + (off ? ' is-off' : '') + '"><input type="checkbox" data-doc="' + escapeHtml(d.id) + '"' +
        (chosen.checked.has(d.id) && !off ? ' checked' : '') + (off ? ' disabled' : '') + '>' + icon(icons[d.kind] || 'file-lines') + escapeHtml(d.label) + '</label>' +
        '<button type="button" class="as-btn as-small-btn" data-act="see" data-doc="' + escapeHtml(d.id) + '">' + icon('eye') + 'See it</button></li>';
    }).join('') + '</ul></section>';
    const paper = AssessPreview.paper();
    const papers = '<fieldset class="as-papers"><legend>Paper</legend>' + Object.keys(Paper.PAPERS).map((key) => '<label class="as-check"><input type="radio" name="asPaper" data-f="paper" value="' + key + '"' +
      (key === paper ? ' checked' : '') + '>' + escapeHtml(Paper.PAPERS[key].label) + '</label>').join('') + '</fieldset>';
    const note = version.fresh
      ? 'Printing keeps this as version ' + version.n + ': it never changes afterwards, and the versions it uses are remembered, so your next test prefers others.'
      : 'Version ' + version.n + ', printed ' + assessDate(version.at) + ': nothing has changed since, so it prints again as it was.';
    const before = a.versions.length ? '<section class="as-before"><h3>Printed before</h3><ul>' + a.versions.map((v) => '<li>Version ' + v.n + ', ' + escapeHtml(assessDate(v.at)) +
      ' <button type="button" class="as-btn as-small-btn" data-act="reprint" data-n="' + v.n + '">' + icon('print') + 'Print it again</button></li>').join('') + '</ul></section>' : '';
    const given = '<label class="as-check as-given"><input type="checkbox" data-f="given"' + (a.given ? ' checked' : '') + '>Given to the class</label>';
    const side = list + AssessSteps.signatures(a) + papers + (allStops.length ? AssessSteps.checkList(allStops) : '') +
      '<div class="as-actions"><button type="button" class="as-btn as-primary" data-act="print">' + icon('print') + 'Print the checked</button></div>' +
      '<p class="as-note">' + escapeHtml(note) + '</p>' + before +
      (a.versions.length ? '<div class="as-actions"><button type="button" class="as-btn" data-act="check-sheets">' + icon('camera') + 'Check answer sheets</button></div>' : '') +
      given;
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
    const { docs } = AssessPreview.printState(a, ideas, data);
    const doc = docs.find((d) => d.id === Assessments.chosen.preview) || docs[0];
    const subject = Assessments.subjectOf(a.subject);
    const base = new URL('.', document.baseURI).href;
    const styles = subject && Array.isArray(subject.styles) ? subject.styles : [];
    const links = ['css/print.css'].concat(styles.map(String)).map((href) => '<link rel="stylesheet" href="' + escapeHtml(href) + '">').join('');
    const { width: w, height: h } = Paper.PAPERS[AssessPreview.paper()];
    const landscape = !!(doc && doc.landscape);
    const [top, sides, bottom] = landscape ? ASSESS_PREVIEW_PAD.landscape : ASSESS_PREVIEW_PAD.portrait;
    const width = landscape ? h : w;
    const height = landscape ? w : h;
    let html = '';
    // A sheet's layout comes from the host: shown as being made, then again once it is here.
    if (doc && doc.prepare && !doc.ready()) doc.prepare().then(() => AssessPreview.loadPreview(a));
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
    AssessPreview.fitPreview();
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

  /**
   * Prints the checked documents. The version is kept only once the panel says
   * a paper or key went out: a Cancel, a failure or a TOS alone keeps nothing,
   * so the questions stay free for the next test.
   */
  print(a, button) {
    const data = Assess.data();
    const ideas = Assess.ideas(a.subject, data);
    const { docs, blockOf } = AssessPreview.printState(a, ideas, data);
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
    const version = Assess.printable(a, ideas, data);
    // A fresh version prints as it will be kept, with today's date on it.
    const shown = version.fresh ? Object.assign({}, version, { at: new Date().toISOString(), fresh: false }) : version;
    const ids = new Set(picked.map((d) => d.id));
    const out = AssessDocs.list(a, shown, Assess.signoff(a)).concat(AnswerSheets.list(a, shown)).filter((d) => ids.has(d.id));
    whenSheetsReady(out, () => printHandouts(out, AssessPreview.paper(), lessonContext(a.subject), (gone) => {
      if (!version.fresh || !gone.some((d) => d.kind !== 'tos')) return;
      if (!Assess.freeze(a)) {
        const root = Assessments.root();
        Assessments.say(Assess.failure, root && root.querySelector('[data-act="print"]'), true);
        return;
      }
      Assessments.draw();
    }));
  },

  /** "Print it again": an earlier version's documents as they were, with its own sign-off. */
  reprint(a, n) {
    const version = a.versions.find((v) => v.n === n);
    if (!version) return;
    const docs = AssessDocs.list(a, version, version.signoff || Assess.signoff(a)).concat(AnswerSheets.list(a, version));
    whenSheetsReady(docs, () => printHandouts(docs, AssessPreview.paper(), lessonContext(a.subject)));
  },
};
