'use strict';
// Flat drawing parts shared by the lesson pictures: tableware, people, paper.
// Every part returns SVG text; pictures are 900 x 600 unless they say otherwise.

const C = {
  cream: '#fbf6ec', paper: '#ffffff', teal: '#17484a', tealSoft: '#2a8fa6', gold: '#c9a86a', coral: '#d9694f',
  wood: '#b0703f', woodDark: '#7a4b2c', steel: '#8a8f96', glass: '#dff1f5', glassEdge: '#7fb3c0', cloth: '#f4efe4',
  skin: '#c98e62', skin2: '#a8744c', hair: '#2b2220', green: '#4c8b57', ink: '#26333a', red: '#b03a32',
};

const svg = (body, w = 900, h = 600, bg = C.cream) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}"><rect width="${w}" height="${h}" fill="${bg}"/>${body}</svg>\n`;

const text = (x, y, words, { size = 28, fill = C.ink, anchor = 'middle', weight = 'normal' } = {}) =>
  `<text x="${x}" y="${y}" font-family="DejaVu Sans, Arial, sans-serif" font-size="${size}" font-weight="${weight}" fill="${fill}" text-anchor="${anchor}">${words}</text>`;

const plate = (cx, cy, r, fill = C.paper) =>
  `<circle cx="${cx}" cy="${cy}" r="${r}" fill="${fill}" stroke="#b9c2c4" stroke-width="${Math.max(2, r / 25)}"/><circle cx="${cx}" cy="${cy}" r="${r * 0.68}" fill="none" stroke="#dde3e4" stroke-width="${Math.max(2, r / 30)}"/>`;

/** Top views of cutlery, standing upright with its top at y. */
const fork = (x, y, h) => `<g fill="${C.steel}"><rect x="${x - 5}" y="${y + h * 0.3}" width="10" height="${h * 0.7}" rx="5"/>
  <path d="M${x - 14} ${y} v${h * 0.22} q0 ${h * 0.1} 14 ${h * 0.12} q14 -${h * 0.02} 14 -${h * 0.12} v-${h * 0.22} h-4 v${h * 0.18} h-4 v-${h * 0.18} h-4 v${h * 0.18} h-4 v-${h * 0.18} h-4 v${h * 0.18} h-4 v-${h * 0.18} z"/></g>`;
const knife = (x, y, h) => `<g fill="${C.steel}"><path d="M${x - 6} ${y + h * 0.55} v-${h * 0.5} q0 -${h * 0.05} 8 -${h * 0.05} q6 ${h * 0.2} 4 ${h * 0.55} z"/><rect x="${x - 6}" y="${y + h * 0.5}" width="11" height="${h * 0.5}" rx="5" fill="#5d6268"/></g>`;
const spoon = (x, y, h) => `<g fill="${C.steel}"><ellipse cx="${x}" cy="${y + h * 0.12}" rx="${h * 0.09}" ry="${h * 0.13}"/><rect x="${x - 5}" y="${y + h * 0.22}" width="10" height="${h * 0.78}" rx="5"/></g>`;
const glassTop = (cx, cy, r) => `<circle cx="${cx}" cy="${cy}" r="${r}" fill="${C.glass}" stroke="${C.glassEdge}" stroke-width="4"/><circle cx="${cx - r * 0.3}" cy="${cy - r * 0.3}" r="${r * 0.2}" fill="#fff" opacity="0.8"/>`;

/** A stemmed glass seen from the side, its foot at (cx, base). */
const goblet = (cx, base, s = 1) => `<g transform="translate(${cx} ${base}) scale(${s})">
  <ellipse cx="0" cy="0" rx="55" ry="12" fill="${C.glass}" stroke="${C.glassEdge}" stroke-width="4"/>
  <rect x="-7" y="-130" width="14" height="130" fill="${C.glass}" stroke="${C.glassEdge}" stroke-width="4"/>
  <path d="M-75 -300 h150 q0 150 -75 170 q-75 -20 -75 -170 z" fill="${C.glass}" stroke="${C.glassEdge}" stroke-width="5"/>
  <path d="M-50 -280 q-5 80 30 120" stroke="#fff" stroke-width="10" fill="none" opacity="0.8"/></g>`;

/** A person from the waist up, centred at cx with the top of the head at y. */
const person = (cx, y, { s = 1, shirt = C.teal, skin = C.skin, hair = C.hair, bow = false, apron = false } = {}) => `<g transform="translate(${cx} ${y}) scale(${s})">
  <path d="M-95 330 q0 -150 95 -160 q95 10 95 160 z" fill="${shirt}"/>
  ${apron ? `<path d="M-55 200 h110 v130 h-110 z" fill="#fff" opacity="0.9"/>` : ''}
  ${bow ? `<path d="M-22 178 l22 12 l22 -12 v24 l-22 -12 l-22 12 z" fill="${C.ink}"/>` : ''}
  <rect x="-20" y="140" width="40" height="40" fill="${skin}"/>
  <circle cx="0" cy="85" r="72" fill="${skin}"/>
  <path d="M-74 80 q0 -85 74 -85 q74 0 74 85 q-20 -45 -74 -48 q-54 3 -74 48 z" fill="${hair}"/>
  <circle cx="-25" cy="92" r="7" fill="${C.ink}"/><circle cx="25" cy="92" r="7" fill="${C.ink}"/>
  <path d="M-22 122 q22 18 44 0" stroke="${C.ink}" stroke-width="6" fill="none" stroke-linecap="round"/></g>`;

/** A sheet of paper with a title and ruled, labelled rows. */
const form = (x, y, w, title, rows, { filled = [] } = {}) => {
  const rowH = 46;
  const h = 90 + rows.length * rowH;
  let out = `<rect x="${x + 10}" y="${y + 12}" width="${w}" height="${h}" rx="10" fill="#00000022"/><rect x="${x}" y="${y}" width="${w}" height="${h}" rx="10" fill="${C.paper}" stroke="#c8c0b0" stroke-width="3"/>`;
  out += `<rect x="${x}" y="${y}" width="${w}" height="60" rx="10" fill="${C.teal}"/>` + text(x + w / 2, y + 41, title, { size: 28, fill: '#fff', weight: 'bold' });
  rows.forEach((label, i) => {
    const ry = y + 100 + i * rowH;
    out += text(x + 22, ry, label, { size: 22, anchor: 'start', fill: '#5b6670' });
    out += `<line x1="${x + w * 0.42}" y1="${ry + 6}" x2="${x + w - 22}" y2="${ry + 6}" stroke="#9aa4ab" stroke-width="2"/>`;
    if (filled[i]) out += text(x + w * 0.44, ry, filled[i], { size: 22, anchor: 'start', fill: '#1d4f91' });
  });
  return out;
};

const table = (x, y, w, h, cloth = C.cloth) => `<rect x="${x + 8}" y="${y + 10}" width="${w}" height="${h}" rx="14" fill="#00000018"/><rect x="${x}" y="${y}" width="${w}" height="${h}" rx="14" fill="${cloth}" stroke="#d8ccb4" stroke-width="4"/>`;

module.exports = { C, svg, text, plate, fork, knife, spoon, glassTop, goblet, person, form, table };
