// What a print is, apart from the panel that shows it: the runs of one
// orientation a set of documents prints as, the paper choices a printer
// offers, the job sent for a run, the pages of each side when both sides are
// turned by hand, the page lists the teacher writes, the printer check, and
// the texts that sum a print up. Nothing here touches the page or the host, so
// the panel's choices can be checked without either.
import * as Paper from './paper.js';

/** Two paper sides match when they differ by at most this (tenths of a millimetre): drivers round. */
export const PRINT_MATCH = 15;
/** "Other sizes" smaller than this (tenths of a millimetre, short and long side) are labels and cards. */
export const PRINT_OTHER_MIN = [1400, 2000];

/**
 * The papers of js/paper.js as printers measure them, in tenths of a
 * millimetre, in the order the panel lists them, with the panel's labels.
 */
export const DOC_PAPERS = Object.entries(Paper.PAPERS).map(([key, paper]) => ({
  key, label: paper.printLabel, width: Math.round(paper.width * 10), height: Math.round(paper.height * 10),
}));

/** How the printer check names the paper to put in the tray. */
export const PAPER_CHECK_NAMES = Object.fromEntries(Object.entries(Paper.PAPERS).map(([key, paper]) => [key, paper.tray]));

/** The printer check, in order: [title, text]; {paper} is the paper's check name. */
export const PRINT_CHECKS = [
  ['Connected and switched on', 'The printer is plugged into this computer (or on its Wi-Fi), and its power light is on.'],
  ['Bond paper in the tray', '{paper} bond paper, enough for every page you print.'],
  ['Enough ink or toner', 'No ink or toner warning on the printer, and the ink tanks are not low.'],
];

/**
 * The pages a page list names within a document of n pages.
 * @param {string} text numbers and ranges, "1-3, 5"; empty for every page
 * @param {number} [n] the document's page count
 * @returns {number[]|null} sorted, distinct page numbers within 1..n (none when n
 *   is not given); null when the text is not a page list
 */
export function printPageList(text, n) {
  const total = Number.isInteger(n) && n > 0 ? n : 0;
  const clean = String(text === null || text === undefined ? '' : text).replace(/\s+/g, '');
  if (!clean) return Array.from({ length: total }, (_, i) => i + 1);
  const pages = new Set();
  for (const part of clean.split(',')) {
    const m = /^(\d+)(?:-(\d+))?$/.exec(part);
    if (!m) return null;
    const from = Number(m[1]);
    const to = m[2] === undefined ? from : Number(m[2]);
    if (from < 1 || to < from) return null;
    for (let p = from; p <= Math.min(to, total); p++) pages.add(p);
  }
  return [...pages].sort((a, b) => a - b);
}

/** The rules of a print, one function each. */
export const PrintJobs = {
  /**
   * Consecutive documents of one orientation, in the order given.
   * @param {object[]} docs
   * @returns {{docs: object[], landscape: boolean}[]}
   */
  runs(docs) {
    const runs = [];
    for (const doc of docs) {
      const landscape = !!doc.landscape;
      const last = runs[runs.length - 1];
      if (last && last.landscape === landscape) last.docs.push(doc);
      else runs.push({ docs: [doc], landscape });
    }
    return runs;
  },

  /**
   * The Paper size choices a printer offers: the document papers it has or
   * can take as a custom size, then its other sheets big enough for a document.
   * @param {object} printer a printer record
   * @returns {{value: string, id: number|null, key: string|null, label: string, w: number, h: number}[]}
   */
  papers(printer) {
    const sheets = (Array.isArray(printer.papers) ? printer.papers : []).map((p) => ({
      id: p.id, name: String(p.name || ''), w: Math.min(p.width, p.height), h: Math.max(p.width, p.height),
    }));
    const near = (a, b) => Math.abs(a - b) <= PRINT_MATCH;
    const limit = (pair, i) => (Array.isArray(pair) && Number(pair[i]) > 0 ? Number(pair[i]) : 0);
    const custom = !!printer.custom || !sheets.length;
    const fits = (w, h) => {
      const [minW, minH, maxW, maxH] = [limit(printer.customMin, 0), limit(printer.customMin, 1),
        limit(printer.customMax, 0), limit(printer.customMax, 1)];
      return (!minW || w >= minW) && (!minH || h >= minH) && (!maxW || w <= maxW) && (!maxH || h <= maxH);
    };
    const used = new Set();
    const choices = [];
    for (const paper of DOC_PAPERS) {
      const own = sheets.find((s) => !used.has(s.id) && near(s.w, paper.width) && near(s.h, paper.height));
      if (own) {
        used.add(own.id);
        choices.push({ value: 'id:' + own.id, id: own.id, key: paper.key, label: paper.label, w: paper.width, h: paper.height });
      } else if (custom && fits(paper.width, paper.height)) {
        choices.push({ value: 'custom:' + paper.key, id: null, key: paper.key, label: paper.label + ', custom size',
          w: paper.width, h: paper.height });
      }
    }
    for (const s of sheets) {
      if (used.has(s.id) || s.w < PRINT_OTHER_MIN[0] || s.h < PRINT_OTHER_MIN[1] || /scaled/i.test(s.name)) continue;
      used.add(s.id);
      choices.push({ value: 'id:' + s.id, id: s.id, key: null, w: s.w, h: s.h,
        label: s.name || (s.w / 10) + ' \u00d7 ' + (s.h / 10) + ' mm' });
    }
    return choices;
  },

  /** The page rules of a paper choice, in millimetres with one decimal. */
  pageRules(choice) {
    const mm = (v) => (v / 10).toFixed(1) + 'mm';
    return { page: mm(choice.w) + ' ' + mm(choice.h), landscape: mm(choice.h) + ' ' + mm(choice.w) };
  },

  /**
   * The print job of one run.
   * @param {object} s the settings: printer record, choice, copies, collate, pages, mono, duplex, source, media, quality
   * @param {boolean} landscape the run's orientation
   */
  job(s, landscape) {
    const printer = s.printer;
    return {
      printer: printer.name,
      copies: s.copies,
      collate: printer.collate ? s.collate !== false : true,
      pages: s.pages || '',
      color: !!printer.color && !s.mono,
      duplex: s.duplex === 'long' || s.duplex === 'short' ? s.duplex : 'none',
      landscape: !!landscape,
      paper: { id: s.choice.id, width: s.choice.w, height: s.choice.h },
      source: s.source === null || s.source === undefined || s.source === '' ? null : Number(s.source),
      media: s.media === null || s.media === undefined || s.media === '' ? null : Number(s.media),
      quality: s.quality || 'normal',
    };
  },

  /** The preview's layout job for a paper of w x h. */
  previewJob(w, h, landscape) {
    return { printer: '', copies: 1, collate: true, pages: '', color: true, duplex: 'none', landscape: !!landscape,
      paper: { id: null, width: w, height: h }, source: null, media: null, quality: 'normal' };
  },

  /** Pages for both sides by hand: the 1st, 3rd, 5th... on the fronts, the rest on the backs. */
  sides(pages) {
    return { fronts: pages.filter((_, i) => i % 2 === 0), backs: pages.filter((_, i) => i % 2 === 1) };
  },

  /**
   * The jobs' page lists of the backs, in the order they are sent: one job in
   * page order, or one job per page, last first (a page list prints in page order).
   */
  backJobs(backs, reverse) {
    return reverse ? backs.slice().reverse().map(String) : [backs.join(',')];
  },

  /** The quality choices a printer offers: [value, label]. */
  qualities(printer) {
    const list = [];
    const resolutions = Array.isArray(printer.resolutions) ? printer.resolutions : [];
    if (printer.quality || resolutions.length) list.push(['normal', 'Normal (the printer\'s usual setting)']);
    if (printer.quality) {
      list.push(['draft', 'Draft (faster, saves ink)']);
      list.push(['high', 'High (slower, more ink)']);
    }
    if (resolutions.length > 1) {
      for (const [x, y] of resolutions) list.push(['dpi:' + x + 'x' + y, x === y ? x + ' dpi' : x + ' \u00d7 ' + y + ' dpi']);
    }
    return list;
  },

  /** The two-sided choices a printer offers: [value, label]. */
  duplexes(printer) {
    const list = [['none', 'One side only']];
    if (printer.duplex) {
      list.push(['long', 'Both sides by the printer, flip on the long edge (like a book)']);
      list.push(['short', 'Both sides by the printer, flip on the short edge']);
    }
    list.push(['manual', 'Both sides, turning the pages over by hand']);
    return list;
  },

  /**
   * The preview's summary line.
   * @param {number[]} counts pages printed per run
   * @param {number} copies
   * @param {boolean} twoSided
   */
  summary(counts, copies, twoSided) {
    const pages = counts.reduce((a, b) => a + b, 0);
    if (!pages) return 'No pages';
    const sheets = counts.reduce((a, n) => a + (twoSided ? Math.ceil(n / 2) : n), 0);
    const word = (n, one, many) => n + ' ' + (n === 1 ? one : many);
    let text = word(pages, 'page', 'pages') + ' on ' + word(sheets, 'sheet', 'sheets') + ' of paper';
    if (copies > 1) text += '; ' + copies + ' copies: ' + word(sheets * copies, 'sheet', 'sheets');
    return text;
  },

  /** The line naming what prints. */
  what(docs) {
    if (docs.length === 1) return String(docs[0].title || docs[0].label || '');
    const names = docs.slice(0, 3).map((d) => String(d.label || d.title || ''));
    return docs.length + ' documents: ' + names.join(', ') + (docs.length > 3 ? ', \u2026' : '');
  },
};
