// The page side of printing: the print root that documents are laid out in
// with the paper's page rules, and printHandouts, the one way every page prints
// (through the print panel of js/print-panel.js; what a print job is, its papers
// and page lists are js/print-jobs.js). The host lays out whatever the print
// root holds at the moment it is asked, so everything that prints passes
// through here.
import * as Paper from './paper.js';
import { PrintPanel } from './print-panel.js';
import { schoolFooter } from './school.js';

/** Where documents are laid out for printing, and the element holding the paper's page rules. */
export const PRINT_ROOT_ID = 'print-root';
export const PRINT_PAGE_ID = 'print-page';

/** Units a number must never be parted from at the end of a printed line. */
export const PRINT_UNITS = ['minutes', 'min', 'mm', 'cm', 'm', 'kg', 'g', 'ml', 'L', 'pax', '\u00b0C'];
// Longer units first, so "minutes" is not read as "min" followed by letters.
export const PRINT_UNITS_RE = new RegExp('(\\d) (?=(?:' + PRINT_UNITS.slice().sort((a, b) => b.length - a.length)
  .map((unit) => unit.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('|') + ')(?![A-Za-z0-9_]))', 'g');

/** The page footer: "Page N of M", with the counters of the whole print. */
export const PRINT_FOOTER = '@bottom-right { content: "Page " counter(page) " of " counter(pages); ' +
  'font: 8pt "Segoe UI", Arial, sans-serif; color: #444; }';

/** A page size the page rules accept: a named size or lengths, nothing that could end the rule. */
export const PRINT_SIZE_RE = /^[A-Za-z0-9. ]{1,40}$/;

/**
 * Opens the print panel with documents, the paper to start on and the context
 * they are drawn with. Nothing happens for an empty list.
 * @param {object[]} docs document records (title, label, landscape, plan, render)
 * @param {string} paper a paper key (js/paper.js); anything else reads as a4
 * @param {object} ctx the lesson context the documents are drawn with
 * @param {function(object[]): void} [onSent] hears the documents that went out, only when some did
 */
export function printHandouts(docs, paper, ctx, onSent) {
  if (!Array.isArray(docs) || !docs.length) return;
  PrintPanel.open({ docs, paper: Paper.paperKey(paper), ctx, onSent });
}

/**
 * Puts a no-break space between a number and its unit, so "15 minutes" or
 * "250 ml" never breaks across a printed line.
 * @param {string} html
 * @returns {string}
 */
export function handoutKeepUnits(html) {
  return String(html === null || html === undefined ? '' : html).replace(PRINT_UNITS_RE, '$1&nbsp;');
}

/**
 * Text made safe inside a double-quoted CSS string: quotes and backslashes
 * escaped, and line breaks (which would end the string) as CSS escapes.
 */
export function printCssString(text) {
  return String(text).replace(/[\\"]/g, '\\$&').replace(/[\n\r\f]/g, ' ').replace(/[\u0000-\u001f\u007f]/g, '');
}

/**
 * The four page rules of a paper, and the rule that hides the print root on screen.
 * @param {{page: string, landscape: string}} sizes page sizes upright and turned
 * @param {string} school the school's footer line, or empty
 * @returns {string} CSS
 */
export function printPageRules(sizes, school) {
  const line = school ? '@bottom-center { content: "' + printCssString(school) + '"; ' +
    'font: 10pt Calibri, Carlito, Arial, sans-serif; color: #222; } ' : '';
  return '@media screen { #' + PRINT_ROOT_ID + ' { display: none; } }\n' +
    '@page { size: ' + sizes.page + '; margin: 14mm 14mm 16mm; ' + PRINT_FOOTER + ' }\n' +
    '@page landscape { size: ' + sizes.landscape + '; margin: 10mm 10mm 12mm; ' + PRINT_FOOTER + ' }\n' +
    '@page plan { size: ' + sizes.landscape + '; margin: 10mm 10mm ' + (school ? '13mm' : '12mm') + '; ' +
      line + PRINT_FOOTER + ' }\n' +
    '@page plan-portrait { size: ' + sizes.page + '; margin: 14mm 14mm ' + (school ? '18mm' : '16mm') + '; ' +
      line + PRINT_FOOTER + ' }\n';
}

/** The page sizes of a paper key or record; an unknown key, or sizes that are not sizes, are A4. */
export function printSizesOf(paper) {
  if (paper && typeof paper === 'object' && PRINT_SIZE_RE.test(String(paper.page)) &&
      PRINT_SIZE_RE.test(String(paper.landscape))) {
    return { page: String(paper.page), landscape: String(paper.landscape) };
  }
  return Paper.PAPERS[Paper.paperKey(paper)];
}

/**
 * Lays documents out in the print root with the paper's page rules and puts the
 * page in its printing state. Every document is drawn before the page changes,
 * so one that throws leaves the page as it was and rejects the promise.
 * @param {object[]} docs document records
 * @param {string|{page: string, landscape: string}} paper a paper key or page sizes
 * @param {object} ctx the lesson context
 * @returns {Promise<void>} settles when the documents are laid out and their pictures decoded
 */
export function prepareHandoutPrint(docs, paper, ctx) {
  let articles;
  try {
    articles = (Array.isArray(docs) ? docs : []).map((doc) => {
      const cls = 'ho-doc' + (doc.landscape ? ' ho-landscape' : '') +
        (doc.plan ? (doc.landscape ? ' ho-plan-doc' : ' ho-plan-doc-portrait') : '');
      return '<article class="' + cls + '">' + handoutKeepUnits(doc.render(ctx)) + '</article>';
    });
  } catch (err) {
    return Promise.reject(err);
  }
  let root = document.getElementById(PRINT_ROOT_ID);
  if (!root) {
    root = document.createElement('div');
    root.id = PRINT_ROOT_ID;
    document.body.appendChild(root);
  }
  let rules = document.getElementById(PRINT_PAGE_ID);
  if (!rules) {
    rules = document.createElement('style');
    rules.id = PRINT_PAGE_ID;
    document.head.appendChild(rules);
  }
  const school = ctx && ctx.school && typeof ctx.school === 'object' ? schoolFooter(ctx.school) : schoolFooter();
  rules.textContent = printPageRules(printSizesOf(paper), school || '');
  root.innerHTML = articles.join('');
  document.body.classList.add('printing');
  // A letterhead's seal that is still decoding prints as an empty box.
  const pictures = [...root.querySelectorAll('img')].map((img) =>
    (typeof img.decode === 'function' ? img.decode() : Promise.resolve()).catch(() => {}));
  return Promise.all(pictures).then(() => {});
}

/** Takes the page out of its printing state and lets the laid-out documents go. */
export function endHandoutPrint() {
  document.body.classList.remove('printing');
  const root = document.getElementById(PRINT_ROOT_ID);
  if (root) root.textContent = '';
}
