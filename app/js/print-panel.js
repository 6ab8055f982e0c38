// The print panel: every print in Lumevo goes through it. Two steps (check the
// printer, then print) beside a live preview of the exact printed pages, runs
// of one orientation printed as separate jobs, and both sides by hand on any
// printer. Layouts share the one print root, so they run one at a time on a
// queue; answers for an old preview or a closed panel are dropped. The rules
// it follows (papers, jobs, page lists) are js/print-jobs.js; this is the UI.
import * as Paper from './paper.js';
import { DOC_PAPERS, PAPER_CHECK_NAMES, PRINT_CHECKS, PrintJobs, printPageList } from './print-jobs.js';
import { endHandoutPrint, prepareHandoutPrint } from './print-pages.js';
import { SchoolSettings, lessonContext, schoolDetailsNote } from './school.js';

/** Focus moves after the view has been shown and laid out. */
export const PRINT_FOCUS_MS = 30;
/** Preview columns: the default, and the range the zoom buttons move in. */
export const PRINT_COLUMNS = { start: 2, min: 1, max: 4 };
/** Sheets get their pictures as they come this near the visible area. */
export const PRINT_WATCH_MARGIN = '300px';
/** A picture is drawn again when it is narrower than this share of the width the sheet needs. */
export const PRINT_SHARPER = 0.8;
/** Picture widths asked of the host: a sheet's pixels with a little room, in steps of 100. */
export const PRINT_PICTURE = { extra: 1.2, step: 100, min: 300, max: 1600 };
/** The stored choice, per printer, to print the backs in reverse order ("1" or "0"). */
export const PRINT_REVERSE_KEY = 'lumevo.print.reverse.';
/** The panel's title element: one panel is open at a time. */
export const PRINT_TITLE_ID = 'ppTitle';
export const PRINT_PAGES_TEXT = 'Write the pages as numbers and ranges, for example 1-3, 5 (from the smaller number to the larger).';
/** A saved PDF's offered name is cut to this many characters. */
export const PRINT_PDF_NAME_MAX = 80;
export const PRINT_STOPPED = 'Stopped. The pages printed so far are in the printer\'s tray.';

/** Raised to end a print without a failure text of the host's. */
export class PrintStop extends Error {}

export const PrintPanel = {
  /** What survives closing and opening again within the page's life. */
  kept: { printer: null, paper: null, source: null, media: null, quality: null, mono: false, duplex: 'none',
    columns: PRINT_COLUMNS.start },
  /** @type {object|null} the open panel's state */
  st: null,
  /** The layout queue: one layout at a time in the print root. */
  queue: Promise.resolve(),

  /** Whether the page runs inside the host. */
  hasHost() {
    return !!(window.__lumevo__ && typeof window.__lumevo__.invoke === 'function');
  },

  /** A host call whose failure is a text: resolves the answer, rejects with the text. */
  call(command, args) {
    const answer = hostInvoke(command, args);
    if (!answer) return Promise.reject(new Error('This needs the Lumevo app.'));
    return answer.then((value) => value, (err) => { throw new Error(PrintPanel.text(err)); });
  },

  text(err) {
    return String(err && err.message !== undefined ? err.message : err);
  },

  /**
   * Lays a run out on the queue, calls the host, and always puts the page back.
   * @returns {Promise<*>} the host's answer
   */
  layout(docs, rules, ctx, command, args, still = () => true) {
    const task = async () => {
      if (!still()) throw new Error('stale');
      try {
        await prepareHandoutPrint(docs, rules, ctx);
        return await PrintPanel.call(command, args);
      } finally {
        endHandoutPrint();
      }
    };
    const done = PrintPanel.queue.then(task, task);
    PrintPanel.queue = done.catch(() => {});
    return done;
  },

  // ---- Opening and closing ----------------------------------------------------

  /**
   * Opens the panel. onSent hears, once a print has ended, the documents that
   * went to the printer or into a saved file: all of them, those of the runs
   * sent before one failed, or nothing at all when nothing left (Cancel, a
   * failure, no printer), so a caller records a print only when one happened.
   * @param {{docs: object[], paper: string, ctx: object, onSent?: function(object[]): void}} options
   */
  open({ docs, paper, ctx, onSent }) {
    PrintPanel.close();
    const list = Array.isArray(docs) ? docs.slice() : [];
    if (!list.length) return;
    const st = {
      docs: list, ctx: ctx || {}, paperKey: Paper.paperKey(paper),
      runs: PrintJobs.runs(list), printers: [], printer: null, choices: [],
      copies: 1, collate: null, pages: '', busy: false, view: '', looking: 0,
      previewKey: '', preview: null, pictures: new Map(), drawing: false, watcher: null, turn: null,
      returnFocus: document.activeElement, root: null, onSent: typeof onSent === 'function' ? onSent : null,
    };
    PrintPanel.st = st;
    const root = document.createElement('div');
    st.root = root;
    root.className = 'school-dialog print-dialog';
    root.setAttribute('role', 'dialog');
    root.setAttribute('aria-modal', 'true');
    root.setAttribute('aria-labelledby', PRINT_TITLE_ID);
    root.innerHTML = '<div class="sd-card pp-card" data-guide="paper" tabindex="-1">' +
      '<div class="sd-head">' + icon('print') + '<h2 id="' + PRINT_TITLE_ID + '">Print</h2>' +
      '<button type="button" class="sd-close" data-pp="close" title="Close (Esc)" aria-label="Close">' + icon('xmark') +
      '</button></div>' +
      '<p class="pp-what">' + escapeHtml(PrintJobs.what(list)) + '</p>' +
      '<ol class="pp-steps" aria-label="Steps">' +
      '<li data-step="check"><span class="pp-step-no">1</span><span>Check the printer</span></li>' +
      '<li data-step="print"><span class="pp-step-no">2</span><span>Print</span></li></ol>' +
      '<div class="pp-view" data-view="check" hidden>' + PrintPanel.checkHtml(st) + '</div>' +
      '<div class="pp-view" data-view="print" hidden>' + PrintPanel.printHtml(st) + '</div>' +
      '<div class="pp-view" data-view="turn" hidden></div>' +
      '<div class="pp-view" data-view="sent" hidden></div>' +
      '<div class="pp-view" data-view="plain" hidden><p class="pp-plain">Lessons print from the Lumevo app on a Windows ' +
      'computer, on paper, to a printer connected to it.</p><div class="sd-foot"><button type="button" ' +
      'class="sd-button sd-primary" data-pp="close">Close</button></div></div>' +
      '</div>';
    let pressedTint = false;
    root.addEventListener('pointerdown', (event) => { pressedTint = event.target === root; });
    root.addEventListener('click', (event) => {
      if (event.target === root) {
        if (pressedTint && PrintPanel.closable(st)) PrintPanel.close();
        return;
      }
      PrintPanel.onClick(event);
    });
    root.addEventListener('change', (event) => PrintPanel.onChange(event));
    root.addEventListener('input', (event) => PrintPanel.onInput(event));
    root.addEventListener('keydown', (event) => PrintPanel.onKey(event));
    document.body.appendChild(root);
    PrintPanel.show(PrintPanel.hasHost() ? 'check' : 'plain');
  },

  /** Closes the panel: stops a waiting turn-over, forgets the preview and the host's preview store. */
  close() {
    const st = PrintPanel.st;
    if (!st) return;
    PrintPanel.st = null;
    if (st.turn) st.turn.reject(new PrintStop());
    if (st.watcher) st.watcher.disconnect();
    st.pictures.clear();
    const cleared = PrintPanel.hasHost() ? hostInvoke('print_preview_clear', {}) : null;
    if (cleared && typeof cleared.catch === 'function') cleared.catch(() => {});
    st.root.remove();
    if (st.returnFocus && st.returnFocus.isConnected && typeof st.returnFocus.focus === 'function') {
      st.returnFocus.focus({ preventScroll: true });
    }
  },

  /** The panel closes unless it is sending; waiting for the teacher to turn the pages is not sending. */
  closable(st) {
    return !st.busy || !!st.turn;
  },

  /** Whether st is still the open panel (answers for a closed one are dropped). */
  live(st) {
    return PrintPanel.st === st;
  },

  /** Shows one view, marks the steps, and focuses the view's first control a moment later. */
  show(view) {
    const st = PrintPanel.st;
    st.view = view;
    const root = st.root;
    for (const el of root.querySelectorAll('.pp-view')) el.hidden = el.getAttribute('data-view') !== view;
    root.classList.toggle('pp-wide', view === 'print');
    root.classList.toggle('pp-turning', view === 'turn');
    // The control that had the focus may be hidden with its view, and the next
    // view's button may still be disabled: the card holds the focus meanwhile,
    // so Esc and Tab still reach the panel.
    const had = document.activeElement;
    if (!had || !root.contains(had) || had.closest('[hidden]')) root.querySelector('.pp-card').focus({ preventScroll: true });
    const at = view === 'check' ? 0 : 1;
    const steps = root.querySelector('.pp-steps');
    steps.hidden = view === 'sent' || view === 'plain';
    [...steps.children].forEach((li, i) => {
      li.classList.toggle('is-current', i === at);
      li.classList.toggle('is-done', i < at);
      if (i === at) li.setAttribute('aria-current', 'step');
      else li.removeAttribute('aria-current');
    });
    const target = {
      check: '[data-pp-check]', print: '[data-pp="print"]', turn: '[data-pp="backs"]', sent: '[data-pp="done"]',
      plain: '[data-pp="close"]',
    }[view];
    setTimeout(() => {
      if (!PrintPanel.live(st) || st.view !== view) return;
      const el = root.querySelector('[data-view="' + view + '"] ' + target);
      if (el && typeof el.focus === 'function') el.focus({ preventScroll: true });
    }, PRINT_FOCUS_MS);
  },

  // ---- Step 1: check the printer ---------------------------------------------

  checkHtml(st) {
    const name = PAPER_CHECK_NAMES[st.paperKey];
    const checks = PRINT_CHECKS.map(([title, text], i) => {
      const body = escapeHtml(text).replace('{paper}', '<em>' + escapeHtml(name) + '</em>');
      return '<li><label class="pp-check"><input type="checkbox" data-pp-check="' + i + '">' +
        '<span><b>' + escapeHtml(title) + '</b><span>' + body + '</span></span></label></li>';
    }).join('');
    const note = schoolDetailsNote();
    return '<div class="pp-school-note"' + (note ? '' : ' hidden') + '>' + note + '</div>' +
      '<p class="pp-lead">Before you print, check the printer:</p><ul class="pp-checks">' + checks + '</ul>' +
      '<div class="sd-foot"><button type="button" class="sd-button" data-pp="close">Cancel</button>' +
      '<button type="button" class="sd-button sd-primary" data-pp="continue" disabled>Continue</button></div>';
  },

  // ---- Step 2: print -------------------------------------------------------------

  printHtml(st) {
    return '<div class="pp-print">' +
      '<div class="pp-side">' +
      '<div class="pp-status" aria-live="polite"></div>' +
      '<div class="pp-printer"></div>' +
      '<div class="pp-options"></div>' +
      '<p class="pp-message" role="status" aria-live="polite"></p>' +
      '<div class="sd-foot"><button type="button" class="sd-button" data-pp="back">' + icon('chevron-left') +
      '<span>Back</span></button><button type="button" class="sd-button sd-primary" data-pp="print" disabled>' +
      icon('print') + '<span>Print</span></button></div></div>' +
      '<section class="pp-preview" aria-label="The printed pages">' +
      '<div class="pp-preview-bar"><p class="pp-summary" aria-live="polite"></p>' +
      '<button type="button" class="sd-button pp-zoom" data-pp="larger" title="Larger pages" aria-label="Larger pages">' +
      icon('plus') + '</button><button type="button" class="sd-button pp-zoom" data-pp="smaller" ' +
      'title="Smaller pages" aria-label="Smaller pages">' + icon('minus') + '</button></div>' +
      '<div class="pp-sheets" style="--pp-cols:' + PrintPanel.kept.columns + '"></div></section></div>';
  },

  q(selector) {
    return PrintPanel.st.root.querySelector(selector);
  },

  /** A spinner line, or a message of kind "bad", in the Print step's status or message line. */
  say(where, text, kind = '') {
    const el = PrintPanel.q(where);
    if (!el) return;
    el.className = where.slice(1) + (kind ? ' is-' + kind : '');
    el.innerHTML = text ? (kind === 'busy' ? '<span class="pp-spinner" aria-hidden="true"></span>' : '') +
      '<span>' + escapeHtml(text) + '</span>' : '';
  },

  /** Looks for the printers and shows the chosen one with its options. */
  async look() {
    const st = PrintPanel.st;
    const ask = ++st.looking;
    PrintPanel.preview();
    PrintPanel.say('.pp-status', 'Looking for your printer\u2026', 'busy');
    PrintPanel.q('.pp-printer').innerHTML = '';
    PrintPanel.q('.pp-options').innerHTML = '';
    PrintPanel.say('.pp-message', '');
    PrintPanel.q('[data-pp="print"]').disabled = true;
    st.printer = null;
    st.choices = [];
    let answer;
    try {
      answer = await PrintPanel.call('printers_list', {});
    } catch (err) {
      if (!PrintPanel.live(st) || ask !== st.looking) return;
      PrintPanel.problem('The printers could not be read.', PrintPanel.text(err), true);
      return;
    }
    if (!PrintPanel.live(st) || ask !== st.looking) return;
    st.printers = answer && Array.isArray(answer.printers) ? answer.printers : [];
    const p = st.printers;
    const chosen = p.find((x) => x.name === PrintPanel.kept.printer) || p.find((x) => x.default && x.ready) ||
      p.find((x) => x.ready) || p[0] || null;
    if (!chosen) {
      PrintPanel.problem('No printer was found.', 'Connect the printer to this computer and switch it on ' +
        '(install it in Windows first if it is new), then look again. Or save the pages as a PDF, to print at a shop ' +
        'or from another computer.', true);
      return;
    }
    PrintPanel.showPrinter(chosen);
  },

  /**
   * A problem box with "Look again", in place of the printer and its options.
   * With `pdf`, it offers saving the pages as a PDF instead, and the two-sided
   * choices stay in sight for the printer she will use.
   */
  problem(title, text, pdf = false) {
    PrintPanel.q('.pp-status').className = 'pp-status';
    PrintPanel.q('.pp-status').innerHTML = PrintPanel.problemHtml(title, text, true, pdf);
    PrintPanel.q('.pp-printer').innerHTML = '';
    const k = PrintPanel.kept;
    const duplexes = PrintJobs.duplexes({ duplex: true });
    PrintPanel.q('.pp-options').innerHTML = pdf ? '<label class="pp-field"><span class="pp-label">Two-sided</span>' +
      '<select data-pp-field="duplex">' + duplexes.map(([value, label]) => '<option value="' + escapeHtml(value) + '"' +
        (value === k.duplex ? ' selected' : '') + '>' + escapeHtml(label) + '</option>').join('') + '</select></label>' : '';
    PrintPanel.q('[data-pp="print"]').disabled = true;
  },

  problemHtml(title, text, again, pdf = false) {
    return '<div class="pp-problem" role="alert">' + icon('triangle-exclamation') + '<div><p><b>' + escapeHtml(title) +
      '</b></p><p>' + escapeHtml(text) + '</p>' + (again ? '<button type="button" class="sd-button" data-pp="look">' +
      icon('rotate') + '<span>Look again</span></button>' : '') + (pdf ? ' <button type="button" class="sd-button" ' +
      'data-pp="pdf">' + icon('file-pdf') + '<span>Save as PDF</span></button>' : '') + '</div></div>';
  },

  /**
   * Saves every document as one PDF through the host's save dialog, on the
   * panel's paper; a saved file counts as printed for whoever opened the panel.
   */
  async savePdf() {
    const st = PrintPanel.st;
    if (!st || st.busy) return;
    const size = Paper.PAPERS[Paper.paperKey(st.paperKey)];
    const first = st.docs[0];
    const name = String(first.title || first.label || 'Lumevo').replace(/[^A-Za-z0-9 ,.()_-]+/g, ' ').replace(/\s+/g, ' ').trim()
      .slice(0, PRINT_PDF_NAME_MAX) || 'Lumevo';
    PrintPanel.busy(true);
    PrintPanel.say('.pp-message', 'Saving as a PDF\u2026', 'busy');
    let answer;
    try {
      answer = await PrintPanel.layout(st.docs, st.paperKey, st.ctx, 'save_notes_pdf',
        { name: name + '.pdf', paper: { id: null, width: Math.round(size.width * 10), height: Math.round(size.height * 10) } });
    } catch (err) {
      if (!PrintPanel.live(st)) return;
      PrintPanel.busy(false);
      PrintPanel.say('.pp-message', 'The PDF could not be saved: ' + PrintPanel.text(err), 'bad');
      return;
    }
    if (answer && answer.ok === true) PrintPanel.report(st, st.docs);
    if (!PrintPanel.live(st)) return;
    PrintPanel.busy(false);
    if (!answer || answer.ok !== true) {
      PrintPanel.say('.pp-message', 'Not saved.', '');
      return;
    }
    PrintPanel.done('Saved as a PDF', String(answer.path || '') + ': print it at a shop or from another computer, on ' +
      size.label + ' paper.');
  },

  /** Shows a printer: its card, the list of printers, and its options. */
  showPrinter(printer) {
    const st = PrintPanel.st;
    st.printer = printer;
    PrintPanel.kept.printer = printer.name;
    const anyReady = st.printers.some((x) => x.ready);
    const status = PrintPanel.q('.pp-status');
    status.className = 'pp-status';
    status.innerHTML = anyReady ? '' : PrintPanel.problemHtml('No printer is ready.',
      'Check that the printer is connected and switched on, then look again.', true);
    const list = st.printers.length > 1 ? '<label class="pp-field"><span class="pp-label">Printer</span><select data-pp-field="printer">' +
      st.printers.map((x) => '<option value="' + escapeHtml(x.name) + '"' + (x === printer ? ' selected' : '') + '>' +
        escapeHtml(x.name + ' \u00b7 ' + x.state) + '</option>').join('') + '</select></label>' : '';
    PrintPanel.q('.pp-printer').innerHTML = '<div class="pp-card-printer' + (printer.ready ? ' is-ready' : ' is-not-ready') +
      '">' + icon('print') + '<div><p class="pp-printer-name"><b>' + escapeHtml(printer.name) + '</b>' +
      (printer.default ? ' <span class="pp-tag">default</span>' : '') + '</p>' +
      '<p class="pp-state"><span class="pp-dot" aria-hidden="true"></span>' + escapeHtml(printer.state) + '</p>' +
      (printer.warning ? '<p class="pp-warning">' + icon('triangle-exclamation') + escapeHtml(printer.warning) + '</p>' : '') +
      (printer.ready ? '' : '<p class="pp-not-ready">It is not ready: the pages wait in its queue, and print when it is ' +
        'connected and switched on.</p>') + '</div>' +
      (anyReady ? '<button type="button" class="sd-button pp-again" data-pp="look">' + icon('rotate') +
        '<span>Look again</span></button>' : '') + '</div>' + list;
    PrintPanel.q('.pp-options').innerHTML = PrintPanel.optionsHtml(st, printer);
    const button = PrintPanel.q('[data-pp="print"]');
    button.querySelector('span').textContent = printer.ready ? 'Print' : 'Print anyway';
    button.disabled = !st.choices.length;
    PrintPanel.preview();
  },

  optionsHtml(st, printer) {
    const k = PrintPanel.kept;
    const field = (label, control, cls = '') => '<div class="pp-field' + cls + '"><span class="pp-label">' + label +
      '</span>' + control + '</div>';
    const select = (name, label, options, chosen) => '<label class="pp-field"><span class="pp-label">' + label +
      '</span><select data-pp-field="' + name + '">' + options.map(([value, text]) => '<option value="' +
      escapeHtml(value) + '"' + (String(value) === String(chosen) ? ' selected' : '') + '>' + escapeHtml(text) +
      '</option>').join('') + '</select></label>';
    let html = '<label class="pp-field"><span class="pp-label">Copies</span><input type="number" min="1" max="99" ' +
      'step="1" inputmode="numeric" data-pp-field="copies" value="' + st.copies + '"></label>';
    if (printer.collate) {
      html += '<label class="pp-check pp-collate"' + (st.copies > 1 ? '' : ' hidden') + '><input type="checkbox" ' +
        'data-pp-field="collate"' + (st.collate === false ? '' : ' checked') + '><span>Collate (sets in page order)</span></label>';
    }
    if (st.runs.length === 1) {
      const only = !!st.pages;
      html += '<fieldset class="pp-field pp-pages"><legend class="pp-label">Pages</legend>' +
        '<label><input type="radio" name="ppPages" value="all" data-pp-field="pages-all"' + (only ? '' : ' checked') +
        '><span>All</span></label><label><input type="radio" name="ppPages" value="only" data-pp-field="pages-only"' +
        (only ? ' checked' : '') + '><span>Only</span></label><input type="text" maxlength="60" ' +
        'placeholder="e.g. 1-3, 5" aria-label="The pages to print" data-pp-field="pages" value="' +
        escapeHtml(st.pages) + '"></fieldset>';
    } else {
      html += field('Pages', '<span class="pp-text">All the pages of the ' + st.docs.length + ' documents</span>');
    }
    st.choices = PrintJobs.papers(printer);
    if (st.choices.length) {
      const chosen = st.choices.find((c) => c.value === k.paper) || st.choices.find((c) => c.key === st.paperKey) ||
        st.choices[0];
      const group = (label, list) => list.length ? '<optgroup label="' + label + '">' + list.map((c) => '<option value="' +
        escapeHtml(c.value) + '"' + (c === chosen ? ' selected' : '') + '>' + escapeHtml(c.label) + '</option>').join('') +
        '</optgroup>' : '';
      html += '<label class="pp-field"><span class="pp-label">Paper size</span><select data-pp-field="paper" data-guide="paper">' +
        group('For Lumevo\'s documents', st.choices.filter((c) => c.key)) +
        group('Other sizes on this printer', st.choices.filter((c) => !c.key)) + '</select></label>';
    } else {
      html += '<p class="pp-problem-line">This printer has no paper size these documents fit on.</p>';
    }
    const sources = Array.isArray(printer.sources) ? printer.sources : [];
    if (sources.length > 1) html += select('source', 'Paper source', sources.map((s) => [s.id, s.name]), k.source);
    const media = Array.isArray(printer.media) ? printer.media : [];
    if (media.length > 1) html += select('media', 'Paper type', media.map((s) => [s.id, s.name]), k.media);
    const qualities = PrintJobs.qualities(printer);
    if (qualities.length > 1) {
      html += select('quality', 'Quality', qualities, qualities.some(([v]) => v === k.quality) ? k.quality : 'normal');
    }
    html += printer.color
      ? select('color', 'Colour', [['color', 'Colour'], ['mono', 'Black and white']], k.mono ? 'mono' : 'color')
      : field('Colour', '<span class="pp-text">Black and white (this printer has no colour)</span>');
    const duplexes = PrintJobs.duplexes(printer);
    html += select('duplex', 'Two-sided', duplexes, duplexes.some(([v]) => v === k.duplex) ? k.duplex : 'none');
    return html;
  },

  /** The control of a setting, or null when the printer does not show it. */
  field(name) {
    return PrintPanel.q('[data-pp-field="' + name + '"]');
  },

  /** Reads the controls into the panel's memory. */
  remember() {
    const st = PrintPanel.st;
    const k = PrintPanel.kept;
    const copies = PrintPanel.field('copies');
    if (copies) {
      const n = Math.round(Number(copies.value));
      st.copies = Number.isFinite(n) && copies.value.trim() !== '' ? Math.min(99, Math.max(1, n)) : 1;
    }
    const collate = PrintPanel.field('collate');
    if (collate && !collate.closest('[hidden]')) st.collate = collate.checked;
    const only = PrintPanel.field('pages-only');
    const pages = PrintPanel.field('pages');
    if (pages) st.pages = only && only.checked ? pages.value.trim() : '';
    const value = (name) => (PrintPanel.field(name) ? PrintPanel.field(name).value : null);
    if (PrintPanel.field('paper')) k.paper = value('paper');
    k.source = value('source');
    k.media = value('media');
    k.quality = value('quality');
    if (PrintPanel.field('color')) k.mono = value('color') === 'mono';
    k.duplex = value('duplex') || 'none';
  },

  /** The paper choice selected now, or null. */
  choice() {
    const st = PrintPanel.st;
    const select = PrintPanel.field('paper');
    return (select && st.choices.find((c) => c.value === select.value)) || null;
  },

  /** The settings of the jobs, from the controls. */
  settings() {
    const st = PrintPanel.st;
    PrintPanel.remember();
    const k = PrintPanel.kept;
    return { printer: st.printer, choice: PrintPanel.choice(), copies: st.copies, collate: st.collate,
      pages: st.runs.length === 1 ? st.pages : '', mono: k.mono, duplex: k.duplex, source: k.source, media: k.media,
      quality: k.quality };
  },

  // ---- Printing ---------------------------------------------------------------------

  async print() {
    const st = PrintPanel.st;
    if (!st || !st.printer || st.busy || !PrintPanel.choice()) return;
    const s = PrintPanel.settings();
    const box = PrintPanel.field('pages');
    const list = printPageList(s.pages);
    if (list === null) {
      PrintPanel.say('.pp-message', PRINT_PAGES_TEXT, 'bad');
      if (box) box.focus();
      return;
    }
    const shown = st.preview && st.preview.key === PrintPanel.previewPaper().key ? st.preview.runs : null;
    if (s.pages && st.runs.length === 1 && shown && shown[0] && !printPageList(s.pages, shown[0].pages).length) {
      const n = shown[0].pages;
      PrintPanel.say('.pp-message', 'Those pages are not in the document: it has ' + n + (n === 1 ? ' page.' : ' pages.'), 'bad');
      if (box) box.focus();
      return;
    }
    PrintPanel.busy(true);
    const rules = PrintJobs.pageRules(s.choice);
    const gone = [];
    try {
      await PrintPanel.printRuns(st, s, rules, gone);
    } catch (err) {
      if (!PrintPanel.live(st)) return;
      PrintPanel.busy(false);
      PrintPanel.show('print');
      PrintPanel.say('.pp-message', err instanceof PrintStop ? PRINT_STOPPED : PrintPanel.text(err), 'bad');
      return;
    } finally {
      // What reached the printer counts even when the panel was closed meanwhile.
      PrintPanel.report(st, gone);
    }
    if (!PrintPanel.live(st)) return;
    PrintPanel.busy(false);
    PrintPanel.sent(s);
  },

  /** Tells the opener which documents went out, the same document once. */
  report(st, docs) {
    if (!st.onSent || !docs.length) return;
    try {
      st.onSent(docs.slice());
    } catch (err) {
      console.error('After printing:', err);
    }
  },

  /**
   * Sends every run in turn; a run's documents join `gone` as soon as any page
   * of it was sent, so a stop between the fronts and the backs still counts them.
   */
  async printRuns(st, s, rules, gone) {
    let sent = 0;
    const went = (run) => {
      for (const d of run.docs) if (!gone.includes(d)) gone.push(d);
    };
    for (let i = 0; i < st.runs.length; i++) {
      const run = st.runs[i];
      const suffix = st.runs.length > 1 ? ' (' + (i + 1) + ' of ' + st.runs.length + ')' : '';
      try {
        if (s.duplex === 'manual') {
          await PrintPanel.byHand(st, s, run, rules, suffix, () => went(run));
        } else {
          PrintPanel.say('.pp-message', 'Sending to ' + s.printer.name + '\u2026' + suffix, 'busy');
          await PrintPanel.layout(run.docs, rules, st.ctx, 'print_document', { job: PrintJobs.job(s, run.landscape) });
          went(run);
        }
      } catch (err) {
        if (err instanceof PrintStop || st.runs.length === 1 || !(err instanceof Error)) throw err;
        // Several runs: say which one failed and what went to the printer before it.
        throw new Error(PrintPanel.text(err) + ' The ' + (run.landscape ? 'landscape' : 'portrait') +
          ' documents' + suffix + ' were not printed' + (sent ? '; ' + (sent === 1 ? 'part 1 was' : 'parts 1 to ' + sent +
          ' were') + ' sent before them.' : '.'), { cause: err });
      }
      sent++;
      if (!PrintPanel.live(st)) return;
    }
  },

  /** Both sides by hand for one run: fronts, the turn-over, then backs. */
  async byHand(st, s, run, rules, suffix, went) {
    PrintPanel.say('.pp-message', 'Counting the pages\u2026' + suffix, 'busy');
    const base = { ...s, duplex: 'none' };
    // Uncollated even where the printer has no collate setting: each page's copies come out
    // together, so the stack turns over as it is.
    const job = (pages) => ({ ...PrintJobs.job({ ...base, pages }, run.landscape), collate: false });
    const count = await PrintPanel.layout(run.docs, rules, st.ctx, 'print_page_count', { job: job('') });
    if (!PrintPanel.live(st)) throw new PrintStop();
    const pages = printPageList(s.pages, Number(count)) || [];
    if (!pages.length) throw new Error('Those pages are not in the document.');
    const { fronts, backs } = PrintJobs.sides(pages);
    PrintPanel.say('.pp-message', 'Printing the front pages\u2026' + suffix, 'busy');
    await PrintPanel.layout(run.docs, rules, st.ctx, 'print_document', { job: job(fronts.join(',')) });
    went();
    if (!PrintPanel.live(st)) throw new PrintStop();
    if (!backs.length) return;
    const reverse = await PrintPanel.turnOver(st, s.printer, fronts, backs, suffix);
    PrintPanel.show('print');
    PrintPanel.say('.pp-message', 'Printing the back pages\u2026' + suffix, 'busy');
    for (const pages of PrintJobs.backJobs(backs, reverse)) {
      await PrintPanel.layout(run.docs, rules, st.ctx, 'print_document', { job: job(pages) });
      if (!PrintPanel.live(st)) throw new PrintStop();
    }
  },

  /** The turn-over view: resolves with the order of the backs, or rejects with a stop. */
  turnOver(st, printer, fronts, backs, suffix) {
    const key = PRINT_REVERSE_KEY + printer.name;
    const reverse = String(store.get(key, '0')) === '1';
    const view = PrintPanel.q('[data-view="turn"]');
    const word = fronts.length === 1 ? 'page' : 'pages';
    const steps = ['Wait until the front pages (' + word + ' ' + fronts.join(', ') + ')' + suffix + ' have all printed.',
      'Take the printed sheets out, keeping them in the same order.'];
    if (fronts.length === backs.length + 1) {
      steps.push('Set aside the sheet with page ' + fronts[fronts.length - 1] + ' on it: it has no back.');
    }
    steps.push('Turn the stack over, keeping the same edge at the top, and put it back in the paper tray the way ' +
      'you load blank paper, so the blank sides are printed on.');
    view.innerHTML = '<div class="pp-turn"><div class="pp-turn-art" aria-hidden="true"><span class="pp-turn-sheet">' +
      '</span>' + icon('rotate') + '</div><div><h3>Now turn the pages over</h3><ol class="pp-turn-steps">' +
      steps.map((t) => '<li>' + escapeHtml(t) + '</li>').join('') + '</ol>' +
      '<label class="pp-check"><input type="checkbox" data-pp-field="reverse"' + (reverse ? ' checked' : '') + '><span>' +
      '<b>Print the backs in reverse order</b><span>Tick this if, on this printer, the backs come out in the wrong ' +
      'order.</span></span></label></div></div>' +
      '<div class="sd-foot"><button type="button" class="sd-button" data-pp="stop">Stop here</button>' +
      '<button type="button" class="sd-button sd-primary" data-pp="backs">' + icon('print') +
      '<span>Print the backs</span></button></div>';
    PrintPanel.show('turn');
    const closer = st.root.querySelector('.sd-close');
    closer.disabled = false;
    return new Promise((resolve, reject) => {
      st.turn = {
        go() {
          st.turn = null;
          closer.disabled = true;
          const ticked = !!(PrintPanel.field('reverse') && PrintPanel.field('reverse').checked);
          store.set(key, ticked ? '1' : '0');
          resolve(ticked);
        },
        reject(err) {
          st.turn = null;
          reject(err);
        },
      };
    });
  },

  /** Disables every control of the Print step and the close button while sending. */
  busy(on) {
    const st = PrintPanel.st;
    st.busy = on;
    st.root.classList.toggle('is-busy', on);
    for (const el of st.root.querySelectorAll('[data-view="print"] button, [data-view="print"] input, ' +
      '[data-view="print"] select, .sd-close')) {
      if (on) {
        el.dataset.ppWas = el.disabled ? '1' : '';
        el.disabled = true;
      } else {
        el.disabled = el.dataset.ppWas === '1';
        delete el.dataset.ppWas;
      }
    }
    if (!on) {
      PrintPanel.q('[data-pp="print"]').disabled = !st.printer || !st.choices.length;
      PrintPanel.zoomButtons();
    }
  },

  /** The sent screen. */
  sent(s) {
    const printer = s.printer;
    let text;
    if (printer.ready) {
      const copies = s.copies === 1 ? 'One copy' : s.copies + ' copies';
      const paper = s.choice.label.replace(/, custom size$/, '');
      text = copies + (s.pages ? ' of pages ' + s.pages : '') + ' on ' + paper + ' paper' +
        (s.duplex !== 'none' ? ', on both sides' : '') + '. Collect your pages from the printer.';
    } else {
      text = 'The pages wait in the printer\'s queue: they print when the printer is connected and switched on.';
    }
    PrintPanel.done('Sent to ' + printer.name, text);
  },

  /** The last view: a tick, what happened and Done. */
  done(title, text) {
    PrintPanel.q('[data-view="sent"]').innerHTML = '<div class="pp-sent"><svg class="pp-tick" viewBox="0 0 52 52" ' +
      'aria-hidden="true"><circle cx="26" cy="26" r="24"></circle><path d="M15 27 l7 7 l15 -16"></path></svg>' +
      '<h3>' + escapeHtml(title) + '</h3><p>' + escapeHtml(text) + '</p></div>' +
      '<div class="sd-foot"><button type="button" class="sd-button sd-primary" data-pp="done">Done</button></div>';
    PrintPanel.show('sent');
  },

  // ---- The preview ------------------------------------------------------------------

  /** The preview's paper: the chosen paper, else the document paper of the panel's key, else A4. */
  previewPaper() {
    const st = PrintPanel.st;
    const choice = PrintPanel.choice();
    const paper = choice || DOC_PAPERS.find((p) => p.key === st.paperKey) || DOC_PAPERS.find((p) => p.key === Paper.PAPER_DEFAULT);
    const w = choice ? choice.w : paper.width;
    const h = choice ? choice.h : paper.height;
    return { w, h, key: w + 'x' + h };
  },

  /** Lays the runs out for the preview when the paper changed; otherwise only the marks are redone. */
  async preview() {
    const st = PrintPanel.st;
    const paper = PrintPanel.previewPaper();
    if (paper.key === st.previewKey) {
      PrintPanel.marks();
      return;
    }
    st.previewKey = paper.key;
    st.preview = null;
    if (st.watcher) st.watcher.disconnect();
    const sheets = PrintPanel.q('.pp-sheets');
    sheets.innerHTML = '<p class="pp-laying"><span class="pp-spinner" aria-hidden="true"></span>Laying out the pages\u2026</p>';
    PrintPanel.q('.pp-summary').textContent = '';
    const rules = PrintJobs.pageRules({ w: paper.w, h: paper.h });
    const still = () => PrintPanel.live(st) && st.previewKey === paper.key;
    try {
      const runs = [];
      for (let i = 0; i < st.runs.length; i++) {
        const run = st.runs[i];
        const laid = await PrintPanel.layout(run.docs, rules, st.ctx, 'print_preview',
          { job: PrintJobs.previewJob(paper.w, paper.h, run.landscape), run: i, key: paper.key }, still);
        if (!still()) return;
        runs.push({ pages: Number(laid.pages) || 0, width: Number(laid.width) || 1, height: Number(laid.height) || 1,
          landscape: run.landscape });
      }
      st.preview = { key: paper.key, runs };
      PrintPanel.sheets();
    } catch (err) {
      if (!still()) return;
      st.previewKey = '';
      sheets.innerHTML = '<div class="pp-problem" role="alert">' + icon('triangle-exclamation') + '<div><p>' +
        escapeHtml('The preview could not be made. ' + PrintPanel.text(err)) + '</p><button type="button" ' +
        'class="sd-button" data-pp="retry">Try again</button></div></div>';
    }
  },

  /** Draws one blank sheet per page, then watches them come into view for their pictures. */
  sheets() {
    const st = PrintPanel.st;
    const box = PrintPanel.q('.pp-sheets');
    const many = st.preview.runs.length > 1;
    box.innerHTML = st.preview.runs.map((run, r) => {
      const head = many ? '<h3 class="pp-run-head">' + (run.landscape ? 'Landscape documents' : 'Portrait documents') +
        ' <span>printed after one another, each part numbered from page 1</span></h3>' : '';
      const ratio = run.width.toFixed(1) + ' / ' + run.height.toFixed(1);
      let pages = '';
      for (let p = 1; p <= run.pages; p++) {
        pages += '<figure class="pp-sheet" data-run="' + r + '" data-page="' + p + '"><div class="pp-paper" ' +
          'style="aspect-ratio:' + ratio + '"></div><figcaption>Page ' + p + '</figcaption></figure>';
      }
      return head + '<div class="pp-grid">' + pages + '</div>';
    }).join('');
    PrintPanel.marks();
    PrintPanel.watch();
  },

  /** Watches the sheets: those within reach of the visible area get pictures. */
  watch() {
    const st = PrintPanel.st;
    const sheets = [...st.root.querySelectorAll('.pp-sheet')];
    if (typeof IntersectionObserver === 'function') {
      st.watcher = new IntersectionObserver((entries) => {
        for (const entry of entries) entry.target.classList.toggle('is-near', entry.isIntersecting);
        PrintPanel.pump();
      }, { root: PrintPanel.q('.pp-sheets'), rootMargin: PRINT_WATCH_MARGIN });
      for (const sheet of sheets) st.watcher.observe(sheet);
    } else {
      for (const sheet of sheets) sheet.classList.add('is-near');
      PrintPanel.pump();
    }
  },

  /** The picture width a sheet needs now. */
  neededWidth(sheet) {
    const width = sheet.querySelector('.pp-paper').getBoundingClientRect().width || 300;
    const px = Math.ceil(width * (window.devicePixelRatio || 1) * PRINT_PICTURE.extra / PRINT_PICTURE.step) *
      PRINT_PICTURE.step;
    return Math.min(PRINT_PICTURE.max, Math.max(PRINT_PICTURE.min, px));
  },

  /** Draws pictures one at a time: the first sheet in view whose picture is missing or too small. */
  async pump() {
    const st = PrintPanel.st;
    if (!st || st.drawing || !st.preview) return;
    const key = st.preview.key;
    const next = [...st.root.querySelectorAll('.pp-sheet.is-near:not(.is-failed)')].find((sheet) => {
      const drawn = Number(sheet.dataset.drawn || 0);
      return drawn < PRINT_SHARPER * PrintPanel.neededWidth(sheet);
    });
    if (!next) return;
    st.drawing = true;
    const run = Number(next.dataset.run);
    const page = Number(next.dataset.page);
    const width = PrintPanel.neededWidth(next);
    const cacheKey = key + '|' + run + '|' + page + '|' + width;
    try {
      let picture = st.pictures.get(cacheKey);
      if (!picture) {
        picture = await PrintPanel.call('print_preview_page', { run, key, page, width });
        if (PrintPanel.live(st)) st.pictures.set(cacheKey, picture);
      }
      if (PrintPanel.live(st) && st.preview && st.preview.key === key && next.isConnected) {
        let img = next.querySelector('img');
        if (!img) {
          img = document.createElement('img');
          img.alt = 'Page ' + page;
          img.draggable = false;
          next.querySelector('.pp-paper').appendChild(img);
        }
        img.src = picture;
        next.dataset.drawn = String(width);
      }
    } catch (err) {
      const stale = PrintPanel.text(err) === 'stale';
      if (stale && PrintPanel.live(st) && st.preview && st.preview.key === key) {
        // The host no longer holds this layout (its store was cleared): lay it out again
        // rather than ask for the same picture for ever.
        st.drawing = false;
        st.previewKey = '';
        PrintPanel.preview();
        return;
      }
      if (!stale && PrintPanel.live(st) && next.isConnected) {
        next.classList.add('is-failed');
        next.querySelector('.pp-paper').innerHTML = '<p class="pp-failed">This page could not be drawn.</p>';
      }
    }
    st.drawing = false;
    if (PrintPanel.live(st)) PrintPanel.pump();
  },

  /** The pages that print in each run of the preview. */
  printed() {
    const st = PrintPanel.st;
    const list = st.runs.length === 1 ? st.pages : '';
    return st.preview.runs.map((run) => printPageList(list, run.pages) || printPageList('', run.pages));
  },

  /** Greys, dimmed pages, sheet captions and the summary, from the settings now. */
  marks() {
    const st = PrintPanel.st;
    if (!st || !st.preview) return;
    if (st.printer) PrintPanel.remember();
    const k = PrintPanel.kept;
    const grey = !!st.printer && (k.mono || !st.printer.color);
    PrintPanel.q('.pp-sheets').classList.toggle('is-grey', grey);
    const twoSided = !!st.printer && k.duplex !== 'none';
    const printed = PrintPanel.printed();
    for (const sheet of st.root.querySelectorAll('.pp-sheet')) {
      const run = Number(sheet.dataset.run);
      const page = Number(sheet.dataset.page);
      const at = printed[run].indexOf(page);
      sheet.classList.toggle('is-skipped', at < 0);
      let caption = 'Page ' + page;
      if (at < 0) caption += ': not printed';
      else if (twoSided) caption += ': sheet ' + (Math.floor(at / 2) + 1) + (at % 2 ? ', back' : ', front');
      sheet.querySelector('figcaption').textContent = caption;
    }
    PrintPanel.q('.pp-summary').textContent = PrintJobs.summary(printed.map((p) => p.length), st.copies, twoSided);
  },

  /** Zoom: fewer columns make larger pages. */
  zoom(step) {
    const k = PrintPanel.kept;
    k.columns = Math.min(PRINT_COLUMNS.max, Math.max(PRINT_COLUMNS.min, k.columns + step));
    PrintPanel.q('.pp-sheets').style.setProperty('--pp-cols', String(k.columns));
    PrintPanel.zoomButtons();
    PrintPanel.pump();
  },

  zoomButtons() {
    const k = PrintPanel.kept;
    PrintPanel.q('[data-pp="larger"]').disabled = k.columns <= PRINT_COLUMNS.min;
    PrintPanel.q('[data-pp="smaller"]').disabled = k.columns >= PRINT_COLUMNS.max;
  },

  // ---- Input --------------------------------------------------------------------------

  /**
   * The school's or the teacher's details were saved, perhaps from the panel's own
   * note: the jobs take the new details, the note follows, and a preview already
   * drawn is drawn again, so nothing prints with the sample school once it is filled in.
   */
  onSettings() {
    const st = PrintPanel.st;
    if (!st) return;
    st.ctx = Object.assign({}, st.ctx, lessonContext(null));
    const box = st.root.querySelector('.pp-school-note');
    if (box) {
      const hadFocus = box.contains(document.activeElement) || document.activeElement === document.body;
      const note = schoolDetailsNote();
      box.innerHTML = note;
      box.hidden = !note;
      const next = box.querySelector('[data-open-settings]') || st.root.querySelector('[data-pp-check]');
      if (hadFocus && st.view === 'check' && next) next.focus({ preventScroll: true });
    }
    if (st.view === 'print') {
      st.previewKey = '';
      PrintPanel.preview();
    }
  },

  onClick(event) {
    const st = PrintPanel.st;
    const settings = event.target.closest('[data-open-settings]');
    if (st && settings) {
      SchoolSettings.openFor(settings.getAttribute('data-open-settings'), settings);
      return;
    }
    const target = event.target.closest('[data-pp]');
    if (!st || !target || target.disabled) return;
    const what = target.getAttribute('data-pp');
    if (what === 'close' || what === 'done') {
      if (PrintPanel.closable(st)) PrintPanel.close();
    } else if (what === 'continue') {
      PrintPanel.show('print');
      PrintPanel.zoomButtons();
      PrintPanel.look();
    } else if (what === 'back') {
      if (!st.busy) PrintPanel.show('check');
    } else if (what === 'look') {
      if (st.printer) PrintPanel.remember();
      PrintPanel.look();
    } else if (what === 'print') {
      PrintPanel.print();
    } else if (what === 'pdf') {
      PrintPanel.savePdf();
    } else if (what === 'retry') {
      st.previewKey = '';
      PrintPanel.preview();
    } else if (what === 'larger') {
      PrintPanel.zoom(-1);
    } else if (what === 'smaller') {
      PrintPanel.zoom(1);
    } else if (what === 'backs') {
      if (st.turn) st.turn.go();
    } else if (what === 'stop') {
      if (st.turn) st.turn.reject(new PrintStop());
    }
  },

  onChange(event) {
    const st = PrintPanel.st;
    if (!st) return;
    const target = event.target;
    if (target.hasAttribute('data-pp-check')) {
      const boxes = [...st.root.querySelectorAll('[data-pp-check]')];
      PrintPanel.q('[data-pp="continue"]').disabled = !boxes.every((box) => box.checked);
      return;
    }
    const name = target.getAttribute('data-pp-field');
    if (name === 'printer') {
      PrintPanel.remember();
      const printer = st.printers.find((x) => x.name === target.value);
      if (printer) PrintPanel.showPrinter(printer);
    } else if (name === 'paper') {
      const choice = PrintPanel.choice();
      PrintPanel.kept.paper = target.value;
      if (choice && choice.key) {
        document.dispatchEvent(new CustomEvent('lumevo:paper', { detail: choice.key }));
      }
      PrintPanel.preview();
    } else if (name === 'copies') {
      PrintPanel.copiesChanged();
    } else if (name === 'pages-all') {
      PrintPanel.field('pages').value = '';
      PrintPanel.say('.pp-message', '');
      PrintPanel.marks();
    } else if (name === 'pages-only' || name === 'color' || name === 'duplex' || name === 'collate') {
      // With no printer found, the two-sided choice waits for the printer she will use.
      if (name === 'duplex' && !st.printer) PrintPanel.kept.duplex = target.value;
      PrintPanel.marks();
    }
  },

  onInput(event) {
    const st = PrintPanel.st;
    if (!st) return;
    const name = event.target.getAttribute('data-pp-field');
    if (name === 'pages') {
      const text = event.target.value.trim();
      PrintPanel.field('pages-only').checked = !!text;
      PrintPanel.field('pages-all').checked = !text;
      PrintPanel.say('.pp-message', '');
      PrintPanel.marks();
    } else if (name === 'copies') {
      PrintPanel.copiesChanged();
    }
  },

  copiesChanged() {
    PrintPanel.remember();
    const collate = PrintPanel.q('.pp-collate');
    if (collate) collate.hidden = PrintPanel.st.copies <= 1;
    PrintPanel.marks();
  },

  onKey(event) {
    const st = PrintPanel.st;
    event.stopPropagation();
    if (!st) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      if (PrintPanel.closable(st)) PrintPanel.close();
    } else if (event.key === 'Tab') {
      SchoolSettings.trap(st.root, event);
    } else if (event.key === 'Enter' && event.target.getAttribute('data-pp-field') === 'pages') {
      event.preventDefault();
      PrintPanel.print();
    }
  },
};

// An open panel takes the details saved while it is open (its own note opens the dialogs).
document.addEventListener('lumevo:settings', () => PrintPanel.onSettings());
