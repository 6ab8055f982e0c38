// Paper: the three papers documents are made for, their sizes, the page's unit
// conversion and the fit of a sheet to a preview's width, shared by every place
// that previews or prints a document.

/**
 * The papers by key, in the order they are offered: the label of the papers'
 * choice, the sheet upright in millimetres, the page sizes of the print rules
 * upright and turned, the label of the print panel's paper list and the name
 * the printer check gives the paper to put in the tray.
 */
export const PAPERS = Object.freeze({
  a4: Object.freeze({ label: 'A4', width: 210, height: 297, page: 'A4', landscape: 'A4 landscape',
    printLabel: 'A4 (210 \u00d7 297 mm)', tray: 'A4' }),
  short: Object.freeze({ label: 'Short bond (Letter), 8.5 \u00d7 11 in', width: 215.9, height: 279.4,
    page: '8.5in 11in', landscape: '11in 8.5in',
    printLabel: 'Short bond, Letter (8.5 \u00d7 11 in)', tray: 'Short (Letter, 8.5 \u00d7 11 in)' }),
  long: Object.freeze({ label: 'Long bond, 8.5 \u00d7 13 in', width: 215.9, height: 330.2,
    page: '8.5in 13in', landscape: '13in 8.5in',
    printLabel: 'Long bond (8.5 \u00d7 13 in)', tray: 'Long (8.5 \u00d7 13 in)' }),
});

/** The paper a document starts on: short bond, as most schools here print on, not A4. */
export const PAPER_DEFAULT = 'short';

/** CSS pixels in a millimetre: a sheet drawn at factor 1 is its true size. */
export const PX_PER_MM = 96 / 25.4;

/**
 * A paper's key; anything that is not one reads as the default paper.
 * @param {*} key
 * @returns {string}
 */
export function paperKey(key) {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(PAPERS, key) ? key : PAPER_DEFAULT;
}

/**
 * The factor that fits a sheet to a frame's width, less a gutter, within bounds.
 * @param {number} frameWidth CSS px
 * @param {number} sheetWidth the sheet's width at factor 1, CSS px
 * @param {{gutter: number, min: number, max: number}} fit
 * @returns {number} 1 for a sheet of no width
 */
export function fitFactor(frameWidth, sheetWidth, { gutter, min, max }) {
  if (!(sheetWidth > 0)) return 1;
  return Math.min(max, Math.max(min, (frameWidth - gutter) / sheetWidth));
}
