// The answer sheet of each printed set: corner squares, the QR code that names
// the test, its printed version and the set, the class number to shade, a row
// of bubbles A-D per multiple-choice item and bubbles for the points of short
// answers and tasks. Where everything sits, and the code's modules, come from
// the host (answer_sheet_layout), which reads photos of the sheets against the
// same numbers; this module only draws them, as one SVG in points, so plain
// paper from any printer gives the reader what it expects.

/** Sheets already laid out, by test, version, set and items; a sheet never changes once printed. */
const SHEETS_MADE = new Map();
/** The sheet's own look: every mark is in the SVG, so print settings cannot drop a black square. */
export const SHEETS_CSS = '<style>.sh-doc{margin:0}.sh-doc svg{display:block;margin:0 auto}' +
  '.sh-doc text{font-family:"Segoe UI",Arial,sans-serif;fill:#000}.sh-wait{font-size:11pt;color:#555;padding:20mm 0;text-align:center}</style>';
/** What an item is worth on the sheet: a letter to shade, or its points (at most 10 bubbles). */
export const SHEETS_MAX_POINTS = 10;

/** The items of a set as the sheet knows them: 0 for multiple choice, else the points. */
export function sheetItems(set) {
  return (set.parts || []).flatMap((part) => part.items || []).map((item) =>
    (item.type === 'mc' ? 0 : Math.max(1, Math.min(SHEETS_MAX_POINTS, Math.round(Number(item.points) || 1)))));
}

function sheetKey(a, version, set) {
  return a.id + '|' + version.n + '|' + set.label + '|' + sheetItems(set).join(',');
}

/** The code's dark modules as one SVG path, a rectangle per run of dark modules in a row. */
export function sheetCodePath(modules) {
  let d = '';
  modules.forEach((row, y) => {
    const runs = String(row).matchAll(/1+/g);
    for (const run of runs) d += 'M' + run.index + ' ' + y + 'h' + run[0].length + 'v1h-' + run[0].length + 'z';
  });
  return d;
}

const num = (n) => String(Math.round(Number(n) * 100) / 100);

/**
 * Runs `go` once every sheet among the documents has its layout, so the print
 * panel lays them out whole: at once when they all have it (or the page has no
 * host to ask), else when the host has answered.
 * @param {object[]} docs document records
 * @param {function(): void} go
 */
export function whenSheetsReady(docs, go) {
  const waits = docs.filter((d) => d.prepare && !d.ready()).map((d) => d.prepare());
  if (docs.every((d) => !d.ready || d.ready())) go();
  else Promise.all(waits).then(go);
}

export const AnswerSheets = {
  /** A sheet per set that has letters to shade; a set of tasks alone is scored by its rubric. */
  list(a, version) {
    return (version.sets || []).filter((set) => sheetItems(set).includes(0)).map((set) => AnswerSheets.doc(a, version, set));
  },

  /**
   * The sheet of one set as a document record like the papers and keys. It
   * draws only once `prepare()` has asked the host for its layout.
   */
  doc(a, version, set) {
    const name = a.name || 'Untitled assessment';
    return {
      id: a.id + '-sheet-' + set.label, title: name + ': Set ' + set.label + ' answer sheet',
      label: 'Answer sheet, Set ' + set.label, kind: 'sheet', landscape: false, plan: false, set: set.label,
      prepare: () => AnswerSheets.prepare(a, version, set),
      ready: () => SHEETS_MADE.has(sheetKey(a, version, set)),
      render: () => AnswerSheets.render(a, version, set),
    };
  },

  /**
   * Asks the host for the set's layout once. Always settles: a refusal is kept
   * and drawn as its sentence.
   * @returns {Promise<void>}
   */
  prepare(a, version, set) {
    const key = sheetKey(a, version, set);
    if (SHEETS_MADE.has(key)) return Promise.resolve();
    const asked = hostInvoke('answer_sheet_layout', { assessment: a.id, version: version.n, set: set.label, items: sheetItems(set) });
    if (!asked) {
      SHEETS_MADE.set(key, { ok: false, error: 'Answer sheets are made in the Lumevo app.' });
      return Promise.resolve();
    }
    return asked.then((layout) => {
      SHEETS_MADE.set(key, layout && typeof layout === 'object' ? layout : { ok: false, error: 'The answer sheet could not be made.' });
    }, (err) => {
      SHEETS_MADE.set(key, { ok: false, error: 'The answer sheet could not be made. ' + (err && err.message ? err.message : String(err)) });
    });
  },

  /** The sheet's markup: one SVG in points, or the reason there is none. */
  render(a, version, set) {
    const layout = SHEETS_MADE.get(sheetKey(a, version, set));
    if (!layout) return '<div class="sh-doc">' + SHEETS_CSS + '<p class="sh-wait">Making the answer sheet\u2026</p></div>';
    if (!layout.ok) return '<div class="sh-doc">' + SHEETS_CSS + '<p class="sh-wait">' + escapeHtml(layout.error || '') + '</p></div>';
    const text = (x, y, size, body, extra = '') => '<text x="' + num(x) + '" y="' + num(y) + '" font-size="' + size + '"' + extra + '>' + escapeHtml(body) + '</text>';
    const head = version.head || {};
    const marks = layout.corners.map((c) => '<rect x="' + num(c.x) + '" y="' + num(c.y) + '" width="' + num(c.size) + '" height="' + num(c.size) + '"/>').join('');
    const n = layout.qr.modules.length;
    const code = '<svg x="' + num(layout.qr.x) + '" y="' + num(layout.qr.y) + '" width="' + num(layout.qr.size) + '" height="' + num(layout.qr.size) +
      '" viewBox="0 0 ' + n + ' ' + n + '" shape-rendering="crispEdges"><path d="' + sheetCodePath(layout.qr.modules) + '"/></svg>';
    // Numbers end just before their first bubble, clear of the column to their left.
    const row = (r) => text(r.x + 24, r.y, 8.5, r.number, ' font-weight="600" text-anchor="end"') + r.bubbles.map((b) =>
      '<circle cx="' + num(b.x) + '" cy="' + num(b.y) + '" r="' + num(b.r) + '" fill="none" stroke="#333" stroke-width="0.8"/>' +
      text(b.x, b.y + 2.1, 5.8, b.label, ' text-anchor="middle" fill="#777" style="fill:#777"')).join('');
    const pointRows = layout.items.filter((r) => r.bubbles[0] && r.bubbles[0].label === '0');
    const pointsTop = pointRows.length ? Math.min(...pointRows.map((r) => r.bubbles[0].y)) - 14 : 0;
    const title = (head.name || a.name || 'Untitled assessment');
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ' + num(layout.width) + ' ' + num(layout.height) + '" width="' + num(layout.width) +
      'pt" height="' + num(layout.height) + 'pt" role="img" aria-label="' + escapeHtml('Answer sheet, Set ' + set.label) + '">' + marks + code +
      text(30, 14, 11, title.length > 52 ? title.slice(0, 51) + '\u2026' : title, ' font-weight="700"') +
      text(30, 30, 9, 'Answer sheet \u00b7 Set ' + set.label + ' \u00b7 version ' + version.n) +
      text(30, 50, 9, 'Name: ______________________________  Date: ____________') +
      text(30, 66, 8, 'Class number: shade the tens and the ones (07 for number 7).') +
      layout.learner.map(row).join('') +
      text(244, 80, 7.5, 'Shade one bubble per item,') + text(244, 90, 7.5, 'fully, with a pencil or dark pen.') +
      text(244, 100, 7.5, 'Rub out well to change one.') +
      text(12, layout.items_top - 6, 8, 'Answers', ' font-weight="700"') +
      (pointRows.length ? text(12, pointsTop, 8, 'Points for short answers and tasks: the teacher shades these.', ' font-weight="700"') : '') +
      layout.items.map(row).join('') + '</svg>';
    return '<div class="sh-doc">' + SHEETS_CSS + svg + '</div>';
  },
};
