'use strict';
// The application's marks and picture icons, drawn as SVG text so their variants
// share one set of shapes. make.js writes these beside the hand-drawn SVGs.

const PALETTE = {
  tealDeep: '#17484a',
  teal: '#24605f',
  tealSoft: '#4d8478',
  gold: '#c9a86a',
  goldDeep: '#a8843f',
  goldLight: '#efd9a6',
  ivory: '#fffaf0',
  paper: '#f3ead6',
};

// ---- The Lumevo mark: an open book under a lamp's light (512 grid) ----

function book({ edge, pageLeft, pageRight, spine, lines, simple }) {
  const parts = [
    `<path d="M256 330 C 214 300 150 292 92 304 L 92 420 C 150 410 214 418 256 446 C 298 418 362 410 420 420 L 420 304 C 362 292 298 300 256 330 Z" fill="${edge}"/>`,
    `<path d="M256 312 C 216 282 156 274 100 286 L 100 400 C 156 390 216 398 256 428 Z" fill="${pageLeft}"/>`,
    `<path d="M256 312 C 296 282 356 274 412 286 L 412 400 C 356 390 296 398 256 428 Z" fill="${pageRight}"/>`,
    `<path d="M256 312 L 256 428" stroke="${spine}" stroke-width="${simple ? 8 : 5}" stroke-linecap="round"/>`,
  ];
  if (!simple) {
    parts.push(`<g fill="none" stroke="${lines}" stroke-opacity="0.4" stroke-width="7" stroke-linecap="round">` +
      '<path d="M134 318 C 168 312 200 314 226 326"/><path d="M134 350 C 168 344 200 346 226 358"/>' +
      '<path d="M286 326 C 312 314 344 312 378 318"/><path d="M286 358 C 312 346 344 344 378 350"/></g>');
  }
  return parts.join('\n  ');
}

function flame({ outer, core }) {
  return `<path d="M256 86 C 296 138 318 174 318 212 C 318 248 290 274 256 274 C 222 274 194 248 194 212 C 194 174 216 138 256 86 Z" fill="${outer}"/>\n  ` +
    `<path d="M256 168 C 274 192 284 210 284 228 C 284 246 271 258 256 258 C 241 258 228 246 228 228 C 228 210 238 192 256 168 Z" fill="${core}" fill-opacity="0.92"/>`;
}

const MARK_DEFS = `
    <linearGradient id="tile" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#2c6e6b"/><stop offset="0.55" stop-color="#1d5556"/><stop offset="1" stop-color="#123c3e"/>
    </linearGradient>
    <linearGradient id="goldTile" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#e6cd96"/><stop offset="1" stop-color="#b08c4a"/>
    </linearGradient>
    <radialGradient id="glow" cx="256" cy="214" r="190" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#f1d9a0" stop-opacity="0.55"/><stop offset="0.45" stop-color="#c9a86a" stop-opacity="0.18"/><stop offset="1" stop-color="#c9a86a" stop-opacity="0"/>
    </radialGradient>
    <linearGradient id="flame" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#f6e2b0"/><stop offset="0.6" stop-color="#d8b673"/><stop offset="1" stop-color="#b8914c"/>
    </linearGradient>
    <linearGradient id="flameTeal" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#3b7a75"/><stop offset="1" stop-color="#17484a"/>
    </linearGradient>
    <linearGradient id="pageL" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#fffaf0"/><stop offset="1" stop-color="#ece3cf"/>
    </linearGradient>
    <linearGradient id="pageR" x1="1" y1="0" x2="0" y2="0">
      <stop offset="0" stop-color="#fffaf0"/><stop offset="1" stop-color="#ece3cf"/>
    </linearGradient>
    <linearGradient id="pageTealL" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#2c6e6b"/><stop offset="1" stop-color="#1a4f50"/>
    </linearGradient>
    <linearGradient id="pageTealR" x1="1" y1="0" x2="0" y2="0">
      <stop offset="0" stop-color="#2c6e6b"/><stop offset="1" stop-color="#1a4f50"/>
    </linearGradient>`;

const TILE = '<rect width="512" height="512" rx="116" fill="url(#tile)"/>';
const TILE_RULE = '<rect x="6" y="6" width="500" height="500" rx="110" fill="none" stroke="#c9a86a" stroke-opacity="0.35" stroke-width="4"/>';
const IVORY_BOOK = { edge: PALETTE.gold, pageLeft: 'url(#pageL)', pageRight: 'url(#pageR)', spine: PALETTE.gold, lines: PALETTE.teal };
const TEAL_BOOK = { edge: PALETTE.gold, pageLeft: 'url(#pageTealL)', pageRight: 'url(#pageTealR)', spine: PALETTE.gold, lines: PALETTE.ivory };
const GOLD_FLAME = { outer: 'url(#flame)', core: PALETTE.ivory };

/** The mark's variants: the tile, the bare mark, a badge, a gold tile and a line drawing. */
const MARKS = {
  tile: (simple) => [TILE, simple ? '' : TILE_RULE, '<circle cx="256" cy="214" r="190" fill="url(#glow)"/>',
    book({ ...IVORY_BOOK, simple }), flame(GOLD_FLAME)],
  bare: (simple) => [book({ ...TEAL_BOOK, simple }), flame(GOLD_FLAME)],
  badge: (simple) => ['<circle cx="256" cy="256" r="248" fill="#fffaf0"/>',
    `<circle cx="256" cy="256" r="236" fill="none" stroke="${PALETTE.gold}" stroke-width="${simple ? 20 : 12}"/>`,
    '<g transform="translate(256 262) scale(0.86) translate(-256 -262)">', book({ ...TEAL_BOOK, simple }), flame(GOLD_FLAME), '</g>'],
  gold: (simple) => ['<rect width="512" height="512" rx="116" fill="url(#goldTile)"/>',
    book({ edge: PALETTE.tealDeep, pageLeft: 'url(#pageL)', pageRight: 'url(#pageR)', spine: PALETTE.tealDeep, lines: PALETTE.goldDeep, simple }),
    flame({ outer: 'url(#flameTeal)', core: PALETTE.goldLight })],
  line: (simple) => [TILE,
    `<g fill="none" stroke="${PALETTE.goldLight}" stroke-width="${simple ? 26 : 16}" stroke-linejoin="round" stroke-linecap="round">` +
    '<path d="M256 316 C 216 286 156 278 100 290 L 100 404 C 156 394 216 402 256 432 C 296 402 356 394 412 404 L 412 290 C 356 278 296 286 256 316 Z"/>' +
    '<path d="M256 316 L 256 432"/>' +
    '<path d="M256 96 C 292 142 312 176 312 210 C 312 242 287 266 256 266 C 225 266 200 242 200 210 C 200 176 220 142 256 96 Z" stroke="#fffaf0"/></g>'],
};

function markSvg(kind, simple) {
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" width="512" height="512">
  <defs>${MARK_DEFS}
  </defs>
  ${MARKS[kind](simple).filter(Boolean).join('\n  ')}
</svg>
`;
}

// ---- Picture icons (256 grid), flat or with depth ----

/**
 * Paint for one style: flat colours, or gradients lit from the top for the 3D set.
 * @param {boolean} deep
 */
function paints(deep) {
  const shades = {
    teal: ['#3a7d78', PALETTE.teal, '#1a4b4b'],
    tealDeep: ['#2a6264', PALETTE.tealDeep, '#0f3335'],
    gold: ['#ecd3a0', PALETTE.gold, '#a8843f'],
    ivory: ['#ffffff', PALETTE.ivory, '#e9dfca'],
    paper: ['#faf3e3', PALETTE.paper, '#ddd0b4'],
    soft: ['#7aa89c', PALETTE.tealSoft, '#386a60'],
  };
  const fill = {};
  const defs = [];
  for (const [name, [light, mid, dark]] of Object.entries(shades)) {
    if (!deep) { fill[name] = mid; continue; }
    defs.push(`<linearGradient id="${name}" x1="0" y1="0" x2="0.35" y2="1"><stop offset="0" stop-color="${light}"/>` +
      `<stop offset="0.5" stop-color="${mid}"/><stop offset="1" stop-color="${dark}"/></linearGradient>`);
    fill[name] = `url(#${name})`;
  }
  return { fill, defs };
}

// Each icon draws itself from a paint table `c` within about 28..228 of the grid.
const ICON_SHAPES = {
  'assessment-check': (c) => `
    <rect x="52" y="44" width="150" height="184" rx="20" fill="${c.teal}"/>
    <rect x="68" y="68" width="118" height="144" rx="10" fill="${c.ivory}"/>
    <rect x="96" y="30" width="62" height="34" rx="12" fill="${c.gold}"/>
    <g fill="none" stroke-linecap="round" stroke-linejoin="round">
      <path d="M84 102l8 8 14-16" stroke="${c.gold}" stroke-width="7"/>
      <path d="M84 140l8 8 14-16" stroke="${c.gold}" stroke-width="7"/>
      <path d="M120 104h50M120 142h40M84 178h56" stroke="${c.soft}" stroke-width="8"/>
    </g>
    <circle cx="186" cy="190" r="40" fill="${c.gold}"/>
    <path d="M168 191l12 12 24-26" fill="none" stroke="${c.ivory}" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>`,
  'handouts-print': (c) => `
    <rect x="72" y="30" width="112" height="80" rx="8" fill="${c.ivory}"/>
    <path d="M88 56h72M88 76h56" stroke="${c.soft}" stroke-width="7" stroke-linecap="round"/>
    <rect x="32" y="96" width="192" height="96" rx="22" fill="${c.teal}"/>
    <rect x="58" y="152" width="140" height="14" rx="7" fill="${c.tealDeep}"/>
    <circle cx="196" cy="124" r="8" fill="${c.gold}"/>
    <path d="M66 160h124l-8 68H74z" fill="${c.ivory}"/>
    <path d="M92 184h72M92 204h48" stroke="${c.gold}" stroke-width="7" stroke-linecap="round"/>`,
  'learning-activity': (c) => `
    <g stroke="${c.gold}" stroke-width="9" stroke-linecap="round">
      <path d="M128 20v20M54 52l14 14M202 52l-14 14M26 118h20M210 118h20"/>
    </g>
    <path d="M128 52c-38 0-66 29-66 64 0 24 12 40 26 54 8 8 12 16 12 26h56c0-10 4-18 12-26 14-14 26-30 26-54 0-35-28-64-66-64z" fill="${c.gold}"/>
    <path d="M104 92c8-12 20-18 34-18" fill="none" stroke="${c.ivory}" stroke-width="9" stroke-linecap="round" opacity="0.85"/>
    <rect x="96" y="194" width="64" height="18" rx="8" fill="${c.teal}"/>
    <rect x="102" y="214" width="52" height="16" rx="8" fill="${c.tealDeep}"/>
    <path d="M116 196v-40l12 14 12-14v40" fill="none" stroke="${c.ivory}" stroke-width="6" stroke-linejoin="round" opacity="0.9"/>`,
  'lesson-plan': (c) => `
    <path d="M58 44a16 16 0 0 1 16-16h84l44 44v140a16 16 0 0 1-16 16H74a16 16 0 0 1-16-16z" fill="${c.ivory}"/>
    <path d="M158 28v30a14 14 0 0 0 14 14h30z" fill="${c.paper}"/>
    <rect x="80" y="84" width="72" height="16" rx="8" fill="${c.teal}"/>
    <path d="M80 126h96M80 150h96M80 174h64" stroke="${c.soft}" stroke-width="8" stroke-linecap="round"/>
    <path d="M40 60h24v176l-12-12-12 12z" fill="${c.gold}"/>
    <path d="M58 44a16 16 0 0 1 16-16h84l44 44v140a16 16 0 0 1-16 16H74a16 16 0 0 1-16-16z" fill="none" stroke="${c.teal}" stroke-width="6"/>`,
  'library-subjects': (c) => `
    <rect x="36" y="52" width="42" height="160" rx="8" fill="${c.teal}"/>
    <rect x="84" y="36" width="46" height="176" rx="8" fill="${c.gold}"/>
    <rect x="136" y="64" width="38" height="148" rx="8" fill="${c.tealDeep}"/>
    <path d="M182 82l30-8 30 132-30 8z" fill="${c.soft}"/>
    <g fill="${c.ivory}" opacity="0.9">
      <rect x="44" y="76" width="26" height="8" rx="4"/><rect x="44" y="180" width="26" height="8" rx="4"/>
      <rect x="93" y="62" width="28" height="10" rx="5"/><rect x="93" y="170" width="28" height="10" rx="5"/>
      <rect x="144" y="88" width="22" height="8" rx="4"/>
    </g>
    <rect x="24" y="212" width="208" height="16" rx="8" fill="${c.paper}"/>`,
  'presenter-session': (c) => `
    <path d="M128 176l-44 56M128 176l44 56M128 176v50" stroke="${c.tealDeep}" stroke-width="10" stroke-linecap="round"/>
    <rect x="28" y="36" width="200" height="140" rx="14" fill="${c.teal}"/>
    <rect x="42" y="50" width="172" height="112" rx="8" fill="${c.ivory}"/>
    <rect x="62" y="118" width="22" height="30" rx="4" fill="${c.soft}"/>
    <rect x="94" y="96" width="22" height="52" rx="4" fill="${c.gold}"/>
    <rect x="126" y="78" width="22" height="70" rx="4" fill="${c.teal}"/>
    <path d="M164 72h34M164 92h26" stroke="${c.gold}" stroke-width="8" stroke-linecap="round"/>
    <rect x="112" y="24" width="32" height="16" rx="6" fill="${c.gold}"/>`,
  'resource-folder': (c) => `
    <path d="M32 62a14 14 0 0 1 14-14h52l20 20h92a14 14 0 0 1 14 14v116a14 14 0 0 1-14 14H46a14 14 0 0 1-14-14z" fill="${c.tealDeep}"/>
    <rect x="58" y="56" width="120" height="110" rx="8" fill="${c.paper}" transform="rotate(-6 118 110)"/>
    <rect x="74" y="66" width="120" height="110" rx="8" fill="${c.ivory}" transform="rotate(4 134 120)"/>
    <path d="M92 92h70M92 112h52" stroke="${c.gold}" stroke-width="7" stroke-linecap="round"/>
    <path d="M24 108a12 12 0 0 1 12-12h184a12 12 0 0 1 12 13l-10 102a14 14 0 0 1-14 13H48a14 14 0 0 1-14-13z" fill="${c.teal}"/>
    <rect x="104" y="150" width="48" height="10" rx="5" fill="${c.gold}"/>`,
  'week-calendar': (c) => `
    <rect x="32" y="48" width="192" height="176" rx="22" fill="${c.ivory}"/>
    <path d="M32 70a22 22 0 0 1 22-22h148a22 22 0 0 1 22 22v30H32z" fill="${c.teal}"/>
    <rect x="72" y="30" width="16" height="38" rx="8" fill="${c.gold}"/>
    <rect x="168" y="30" width="16" height="38" rx="8" fill="${c.gold}"/>
    <rect x="44" y="146" width="168" height="30" rx="10" fill="${c.gold}"/>
    <g fill="${c.soft}">
      ${[0, 1, 2].map((row) => [0, 1, 2, 3, 4, 5, 6].map((col) =>
    `<rect x="${51 + col * 23}" y="${116 + row * 36}" width="16" height="16" rx="4"${row === 1 ? ` fill="${c.ivory}"` : ''}/>`).join('')).join('\n      ')}
    </g>
    <rect x="32" y="48" width="192" height="176" rx="22" fill="none" stroke="${c.teal}" stroke-width="6"/>`,
};

// Depth for the 3D set: the shape's darker copy stacked beneath it, and a soft floor shadow.
const DEPTH_FILTER = `<filter id="depth" x="-15%" y="-15%" width="130%" height="145%" color-interpolation-filters="sRGB">
      <feComponentTransfer in="SourceGraphic" result="dark">
        <feFuncR type="linear" slope="0.62"/><feFuncG type="linear" slope="0.62"/><feFuncB type="linear" slope="0.62"/>
      </feComponentTransfer>
      <feOffset in="dark" dy="2" result="d1"/><feOffset in="dark" dy="4" result="d2"/><feOffset in="dark" dy="6" result="d3"/>
      <feGaussianBlur in="SourceAlpha" stdDeviation="7" result="blur"/>
      <feOffset in="blur" dy="12" result="drop"/>
      <feFlood flood-color="#0e3031" flood-opacity="0.32"/>
      <feComposite in2="drop" operator="in" result="shadow"/>
      <feMerge><feMergeNode in="shadow"/><feMergeNode in="d3"/><feMergeNode in="d2"/><feMergeNode in="d1"/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>`;

function iconSvg(name, deep) {
  const { fill, defs } = paints(deep);
  const shape = ICON_SHAPES[name](fill);
  const body = deep
    ? `<g transform="translate(128 124) scale(0.9) translate(-128 -128)" filter="url(#depth)">${shape}
  </g>`
    : `<g>${shape}
  </g>`;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256" width="256" height="256">
  <defs>
    ${defs.join('\n    ')}${deep ? '\n    ' + DEPTH_FILTER : ''}
  </defs>
  ${body}
</svg>
`;
}

/** Every drawn SVG by its file name under svg/. */
function drawnSvgs() {
  const out = {
    'logo.svg': markSvg('tile', false),
    'logo-mark.svg': markSvg('bare', false),
    'logo-v1.svg': markSvg('badge', false),
    'logo-v2.svg': markSvg('gold', false),
    'logo-v3.svg': markSvg('line', false),
    'favicon.svg': markSvg('tile', true),
    'favicon-v1.svg': markSvg('badge', true),
    'favicon-v2.svg': markSvg('gold', true),
    'favicon-v3.svg': markSvg('line', true),
  };
  for (const name of Object.keys(ICON_SHAPES)) {
    out[`icons-2d/${name}.svg`] = iconSvg(name, false);
    out[`icons-3d/${name}.svg`] = iconSvg(name, true);
  }
  return out;
}

module.exports = { drawnSvgs, ICON_NAMES: Object.keys(ICON_SHAPES) };
