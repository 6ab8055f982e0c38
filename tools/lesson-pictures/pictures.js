'use strict';
// The lesson pictures, drawn in code as flat illustrations: name -> { subject, svg }.
// Covers are drawn once at 960 x 640 and scaled down to 480 by the maker.
const { C, svg, text, plate, fork, knife, spoon, glassTop, goblet, person, form, table } = require('./parts');

/** A top view of a cover; extras: 'bread', 'soup', 'dessert'. */
function cover(extras = []) {
  let b = table(60, 40, 780, 520) + `<line x1="60" y1="300" x2="840" y2="300" stroke="#e8dfcc" stroke-width="3"/>`;
  b += plate(450, 360, 120) + fork(270, 250, 220) + knife(620, 250, 220);
  if (extras.includes('soup')) b += spoon(670, 250, 220);
  if (extras.includes('fork2')) b += fork(235, 260, 200);
  if (extras.includes('dessert')) b += spoon(450, 190, 150).replace(/<g /, '<g transform="rotate(-90 450 220)" ') + fork(450, 150, 130).replace(/<g /, '<g transform="rotate(90 450 180)" ');
  if (extras.includes('bread')) b += plate(150, 230, 55) + knife(150, 185, 90);
  b += glassTop(630, 170, 42);
  b += `<path d="M410 330 l40 -50 l40 50 z" fill="#fff" stroke="#c9a86a" stroke-width="4"/>`;
  return svg(b);
}

/** A napkin fold standing on a plate. */
function napkin(shape) {
  const base = table(80, 380, 740, 180) + plate(450, 470, 150);
  const folds = {
    mitre: `<path d="M330 480 v-220 l70 -60 l50 70 l50 -110 l70 90 v230 z" fill="#fff" stroke="${C.gold}" stroke-width="5"/><path d="M400 200 v280 M500 160 v320" stroke="#e8dfcc" stroke-width="4"/>`,
    pyramid: `<path d="M310 480 l140 -250 l140 250 z" fill="#fff" stroke="${C.gold}" stroke-width="5"/><path d="M450 230 v250" stroke="#e8dfcc" stroke-width="4"/>`,
    fan: `${goblet(450, 560, 0.8).replace('translate', 'translate')}<path d="M450 340 l-170 -190 q170 -90 340 0 z" fill="#fff" stroke="${C.gold}" stroke-width="5"/><path d="M450 340 l-110 -220 M450 340 l-40 -240 M450 340 l40 -240 M450 340 l110 -220" stroke="#e8dfcc" stroke-width="5"/>`,
    candle: `${goblet(450, 560, 0.8)}<rect x="420" y="110" width="60" height="230" rx="12" fill="#fff" stroke="${C.gold}" stroke-width="5"/><path d="M420 150 l60 30 M420 210 l60 30 M420 270 l60 30" stroke="#e8dfcc" stroke-width="4"/>`,
    steps: `<rect x="140" y="150" width="260" height="260" fill="#fff" stroke="${C.gold}" stroke-width="5"/>${text(270, 450, '1. Square', { size: 30 })}<path d="M520 250 h260 v130 h-260 z" fill="#fff" stroke="${C.gold}" stroke-width="5"/><line x1="520" y1="250" x2="780" y2="250" stroke="${C.teal}" stroke-width="6" stroke-dasharray="14 10"/>${text(650, 450, '2. Half, fold at the top', { size: 30 })}<path d="M420 280 h70 l-20 -16 m20 16 l-20 16" stroke="${C.teal}" stroke-width="6" fill="none"/>`,
  };
  return svg(shape === 'steps' ? folds.steps : (shape === 'fan' || shape === 'candle' ? table(80, 480, 740, 100) + folds[shape] : base + folds[shape]));
}

/** A scene of people: an attendant and guests. */
function people(list, extra = '') {
  return svg(`<rect y="430" width="900" height="170" fill="#e8dcc4"/>${extra}${list.map((p) => person(p[0], p[1], p[2])).join('')}`);
}

function diningRoom(w = 900, h = 600) {
  let b = `<rect width="${w}" height="${h * 0.55}" fill="#efe3cc"/><rect y="${h * 0.55}" width="${w}" height="${h * 0.45}" fill="#c99a6b"/>`;
  for (let i = 0; i < 3; i += 1) b += `<rect x="${w * (0.12 + i * 0.3)}" y="${h * 0.08}" width="${w * 0.16}" height="${h * 0.3}" rx="8" fill="#cfe6ee" stroke="#fff" stroke-width="8"/>`;
  for (let i = 0; i < 3; i += 1) {
    const x = w * (0.2 + i * 0.3);
    b += `<ellipse cx="${x}" cy="${h * 0.72}" rx="${w * 0.12}" ry="${h * 0.06}" fill="${C.cloth}" stroke="#d8ccb4" stroke-width="4"/>`;
    b += `<rect x="${x - w * 0.11}" y="${h * 0.72}" width="${w * 0.22}" height="${h * 0.12}" fill="${C.cloth}"/>`;
    b += `<path d="M${x - w * 0.16} ${h * 0.66} v${h * 0.22} M${x + w * 0.16} ${h * 0.66} v${h * 0.22}" stroke="${C.woodDark}" stroke-width="14" stroke-linecap="round"/>`;
    b += `<path d="M${x - 20} ${h * 0.7} l20 -${h * 0.05} l20 ${h * 0.05} z" fill="#fff"/>`;
  }
  return b;
}

const P = {};
const add = (subject, name, draw) => { P[name] = { subject, draw }; };

add('fbo', 'background-dining-room', () => svg(diningRoom(1280, 720), 1280, 720));
add('fbo', 'fbo-dining-room', () => svg(diningRoom()));
add('fbo', 'fbo-side-station', () => svg(`<rect x="250" y="120" width="400" height="440" rx="12" fill="${C.wood}"/><rect x="270" y="300" width="360" height="10" fill="${C.woodDark}"/><rect x="270" y="430" width="360" height="10" fill="${C.woodDark}"/>
  ${[0, 1, 2, 3].map((i) => `<ellipse cx="360" cy="${420 - i * 12}" rx="70" ry="14" fill="#fff" stroke="#b9c2c4" stroke-width="3"/>`).join('')}
  ${[0, 1, 2].map((i) => `<rect x="470" y="${400 - i * 14}" width="130" height="12" rx="4" fill="#fff" stroke="#b9c2c4" stroke-width="2"/>`).join('')}
  <rect x="280" y="230" width="200" height="60" rx="6" fill="#eee6d6"/>${fork(320, 236, 48)}${knife(370, 236, 48)}${spoon(420, 236, 48)}
  <rect x="500" y="200" width="110" height="90" rx="8" fill="${C.red}"/><path d="M530 240 h50 M555 215 v50" stroke="#fff" stroke-width="12"/>
  <path d="M300 120 v-70 h60 v70" fill="${C.glass}" stroke="${C.glassEdge}" stroke-width="4"/><rect x="400" y="60" width="90" height="60" fill="#fff" stroke="${C.gold}" stroke-width="3"/>
  ${[0, 1, 2].map((i) => `<rect x="290" y="${480 + i * 20}" width="320" height="14" rx="4" fill="#fff"/>`).join('')}`));
add('fbo', 'fbo-glass-polish', () => svg(`<ellipse cx="450" cy="560" rx="200" ry="30" fill="#d7e3e6"/><path d="M300 560 q150 -80 300 0" fill="#c4d6da"/>
  ${goblet(450, 520, 1.25)}<path d="M290 120 q40 -40 90 -10 q60 -40 120 0 q40 -20 90 10 v120 h-300 z" fill="#fff" stroke="#e0d8c8" stroke-width="4" opacity="0.92"/>
  <path d="M405 440 q45 -20 90 0 v40 q-45 20 -90 0 z" fill="${C.skin}"/><path d="M300 150 q-30 30 -10 80" stroke="${C.skin}" stroke-width="40" fill="none" stroke-linecap="round"/>
  <path d="M360 40 q10 -20 0 -40 M450 40 q10 -20 0 -40 M540 40 q10 -20 0 -40" stroke="#fff" stroke-width="8" fill="none"/>`));
add('fbo', 'fbo-condiments', () => svg(`${table(80, 420, 740, 160)}
  <rect x="170" y="250" width="90" height="180" rx="30" fill="#fff" stroke="#b9c2c4" stroke-width="4"/><rect x="180" y="220" width="70" height="40" rx="10" fill="${C.steel}"/>${text(215, 360, 'S', { size: 48, weight: 'bold', fill: C.steel })}
  <rect x="300" y="250" width="90" height="180" rx="30" fill="#3b3230"/><rect x="310" y="220" width="70" height="40" rx="10" fill="${C.steel}"/>${text(345, 360, 'P', { size: 48, weight: 'bold', fill: '#fff' })}
  <path d="M450 430 v-150 q0 -30 25 -40 v-60 h30 v60 q25 10 25 40 v150 z" fill="#c68a3a" stroke="#7a4b2c" stroke-width="4"/>${text(490, 390, 'patis', { size: 24, fill: '#fff' })}
  <path d="M580 430 v-150 q0 -30 25 -40 v-60 h30 v60 q25 10 25 40 v150 z" fill="#4a2a1c"/>${text(620, 390, 'toyo', { size: 24, fill: '#fff' })}
  <path d="M700 430 v-130 q0 -30 25 -40 v-50 h30 v50 q25 10 25 40 v130 z" fill="#e9eef0" stroke="#9aa4ab" stroke-width="4"/>${text(740, 390, 'suka', { size: 24 })}`));
add('fbo', 'fbo-tablecloth', () => svg(`${table(100, 120, 700, 400, '#fff')}<line x1="450" y1="120" x2="450" y2="520" stroke="${C.gold}" stroke-width="6" stroke-dasharray="18 12"/>
  <line x1="100" y1="320" x2="800" y2="320" stroke="#e8dfcc" stroke-width="4"/>${text(450, 90, 'crease down the middle', { size: 32, fill: C.teal, weight: 'bold' })}
  <path d="M450 560 v-30 l-14 14 m14 -14 l14 14" stroke="${C.teal}" stroke-width="5" fill="none"/>`));
add('fbo', 'fbo-cover-basic', () => cover());
add('fbo', 'fbo-cover-alacarte', () => cover(['bread']));
add('fbo', 'fbo-cover-tabledhote', () => cover(['bread', 'soup', 'fork2', 'dessert']));
add('fbo', 'fbo-bread-plate', () => svg(`${table(120, 80, 660, 440)}${plate(450, 300, 170)}${knife(450, 150, 260).replace('<g ', '<g transform="rotate(20 450 280)" ')}
  <ellipse cx="380" cy="320" rx="60" ry="40" fill="#e3b36b"/><ellipse cx="500" cy="350" rx="55" ry="36" fill="#d9a55a"/>`));
add('fbo', 'fbo-water-goblet', () => svg(`${table(80, 470, 740, 110)}${goblet(450, 500, 1.3)}<path d="M360 180 h180 q-5 100 -90 130 q-85 -30 -90 -130 z" fill="#9fd3e6" opacity="0.7"/>`));
for (const f of ['mitre', 'pyramid', 'fan', 'candle', 'steps']) add('fbo', `fbo-napkin-${f}`, () => napkin(f));
add('fbo', 'fbo-reservation-form', () => svg(form(200, 40, 500, 'Reservation', ['Name', 'Contact no.', 'Date', 'Time', 'Pax', 'Requests', 'Taken by'],
  { filled: ['Mr. Jose Reyes', '0917 555 0142', 'Sat, 14 March', '7:30 p.m.', '5', 'Birthday cake', 'Ana'] })));
add('fbo', 'fbo-phone-call', () => people([[450, 90, { shirt: C.teal, bow: true }]], `<rect x="560" y="170" width="40" height="120" rx="16" fill="${C.ink}" transform="rotate(20 580 230)"/>
  <path d="M640 150 q30 30 0 60 M670 130 q50 50 0 100" stroke="${C.gold}" stroke-width="8" fill="none"/>${form(40, 330, 300, 'Reservation', ['Name', 'Date'])}`));
add('fbo', 'fbo-reserved-sign', () => svg(`${table(80, 380, 740, 200)}<path d="M300 420 l60 -200 h180 l60 200 z" fill="#fff" stroke="${C.gold}" stroke-width="6"/>${text(450, 340, 'RESERVED', { size: 44, weight: 'bold', fill: C.teal })}${text(450, 390, '7:30 p.m.', { size: 28 })}`));
add('fbo', 'fbo-pax', () => people([[150, 160, { s: 0.8, shirt: C.coral }], [330, 130, { s: 0.9, shirt: C.tealSoft }], [520, 130, { s: 0.9, shirt: C.green, hair: '#d9d9d9' }], [700, 180, { s: 0.7, shirt: C.gold }], [820, 220, { s: 0.55, shirt: C.red }]],
  `${table(60, 470, 780, 110)}`));
add('fbo', 'fbo-welcome-guest', () => people([[250, 90, { shirt: C.teal, bow: true }], [560, 110, { s: 0.9, shirt: C.coral }], [740, 150, { s: 0.8, shirt: C.green, hair: '#d9d9d9' }]],
  `<rect x="40" y="40" width="130" height="390" fill="${C.woodDark}"/>${text(450, 60, 'Magandang gabi po!', { size: 36, fill: C.teal, weight: 'bold' })}`));
add('fbo', 'fbo-seating-chair', () => svg(`<rect y="470" width="900" height="130" fill="#e8dcc4"/>${person(250, 60, { shirt: C.teal, bow: true })}
  <path d="M470 200 v280 M470 330 h160 v150" stroke="${C.woodDark}" stroke-width="26" fill="none" stroke-linecap="round"/><rect x="450" y="310" width="200" height="30" rx="10" fill="${C.wood}"/>
  <path d="M330 330 l130 -20" stroke="${C.skin}" stroke-width="36" stroke-linecap="round"/>${person(680, 150, { s: 0.8, shirt: C.green, hair: '#d9d9d9' })}`));
add('fbo', 'fbo-menu-card', () => svg(`<rect x="230" y="40" width="440" height="520" rx="14" fill="#fff" stroke="${C.gold}" stroke-width="6"/>${text(450, 110, 'Kusina ni Lola', { size: 40, weight: 'bold', fill: C.teal })}
  ${[['Kare-kare', '₱385'], ['Sinigang na baboy', '₱295'], ['Chicken adobo', '₱245'], ['Pancit canton', '₱220'], ['Plain rice', '₱35'], ['Calamansi juice', '₱65'], ['Halo-halo', '₱120']]
    .map(([d, p], i) => text(270, 180 + i * 52, d, { size: 28, anchor: 'start' }) + text(630, 180 + i * 52, p, { size: 28, anchor: 'end', weight: 'bold', fill: C.woodDark })).join('')}`));
add('fbo', 'fbo-order-pad', () => svg(form(200, 30, 500, 'Order slip · Table 4', ['Pax', 'Seat 1', 'Seat 2', 'Seat 3', 'Rice', 'Total'],
  { filled: ['3', 'Kare-kare ₱385', 'Sinigang ₱295', 'Sinigang ₱295', '3 × ₱35 = ₱105', '₱1,080'] })));
add('fbo', 'fbo-order-taking', () => people([[620, 60, { shirt: C.teal, bow: true }], [230, 170, { s: 0.8, shirt: C.coral }]],
  `${table(60, 430, 560, 150)}<rect x="700" y="330" width="90" height="120" rx="6" fill="#fff" stroke="${C.gold}" stroke-width="4"/>${text(450, 60, '"Seat 1: kare-kare."', { size: 34, fill: C.teal })}`));
add('fbo', 'fbo-first-aid-kit', () => svg(`<rect x="230" y="170" width="440" height="320" rx="30" fill="${C.red}"/><rect x="380" y="120" width="140" height="70" rx="20" fill="none" stroke="${C.red}" stroke-width="22"/>
  <path d="M450 240 v180 M360 330 h180" stroke="#fff" stroke-width="50"/>`));

// Cookery
add('cookery', 'background-kitchen', () => svg(`<rect width="1280" height="420" fill="#e9e2d2"/><rect y="420" width="1280" height="300" fill="#8f6a4b"/><rect y="400" width="1280" height="40" fill="#d9d2c2"/>
  ${[0, 1, 2, 3, 4, 5, 6, 7].map((i) => `<rect x="${80 + i * 150}" y="80" width="110" height="110" fill="#f6f1e6" stroke="#d9d2c2" stroke-width="6"/>`).join('')}
  <rect x="860" y="250" width="260" height="150" rx="10" fill="${C.steel}"/><ellipse cx="940" cy="250" rx="60" ry="14" fill="#444"/><ellipse cx="1050" cy="250" rx="60" ry="14" fill="#444"/>
  <rect x="900" y="180" width="90" height="70" rx="10" fill="#5d6268"/>`, 1280, 720));
add('cookery', 'ck-egg-parts', () => svg(`<ellipse cx="450" cy="320" rx="230" ry="280" fill="#fffaf0" stroke="#c9b48a" stroke-width="10"/><ellipse cx="450" cy="360" rx="190" ry="220" fill="#fdf3d6" opacity="0.9"/>
  <circle cx="450" cy="340" r="100" fill="#f2b632"/><circle cx="450" cy="250" r="14" fill="#fff"/><ellipse cx="450" cy="70" rx="70" ry="30" fill="#e8e2d0"/>
  <path d="M360 340 q-40 -30 -90 -20 M540 340 q40 -30 90 -20" stroke="#e5d6b0" stroke-width="10" fill="none"/>
  ${text(760, 90, 'air cell', { size: 28, anchor: 'start' })}${text(760, 340, 'yolk', { size: 28, anchor: 'start' })}${text(760, 470, 'white', { size: 28, anchor: 'start' })}${text(40, 200, 'shell', { size: 28, anchor: 'start' })}
  <path d="M755 82 h-230 M755 332 h-200 M755 462 h-150 M140 192 h90" stroke="${C.teal}" stroke-width="4"/>`));
add('cookery', 'ck-egg-freshness', () => svg(`${[[200, 'Fresh', 'sinks, lies flat', 480], [450, 'Older', 'stands up', 400], [700, 'Stale', 'floats', 170]]
  .map(([x, a, b, y]) => `<rect x="${x - 100}" y="120" width="200" height="420" rx="20" fill="#d7ecf2" stroke="${C.glassEdge}" stroke-width="6"/><rect x="${x - 94}" y="160" width="188" height="374" rx="16" fill="#a7d3e2" opacity="0.6"/>
    <ellipse cx="${x}" cy="${y}" rx="${y > 450 ? 60 : 42}" ry="${y > 450 ? 42 : 60}" fill="#fffaf0" stroke="#c9b48a" stroke-width="6"/>${text(x, 80, a, { size: 34, weight: 'bold', fill: C.teal })}${text(x, 580, b, { size: 24 })}`).join('')}`));
add('cookery', 'ck-eggs-cooked', () => svg(`${plate(190, 320, 150)}<ellipse cx="190" cy="320" rx="70" ry="90" fill="#fffaf0" stroke="#c9b48a" stroke-width="5"/><path d="M130 320 h120" stroke="#c9b48a" stroke-width="4"/><circle cx="190" cy="330" r="36" fill="#f2b632"/>
  ${plate(450, 320, 150)}<path d="M370 300 q20 -90 100 -70 q90 10 60 100 q-10 70 -90 50 q-90 0 -70 -80 z" fill="#fff"/><circle cx="455" cy="310" r="42" fill="#f2b632"/>
  ${plate(710, 320, 150)}${[0, 1, 2, 3, 4, 5].map((i) => `<ellipse cx="${650 + (i % 3) * 55}" cy="${290 + Math.floor(i / 3) * 55}" rx="38" ry="28" fill="#f7d35c"/>`).join('')}
  ${text(190, 540, 'boiled', { size: 32 })}${text(450, 540, 'fried', { size: 32 })}${text(710, 540, 'scrambled', { size: 32 })}`));
add('cookery', 'ck-kitchen-tools', () => svg(`${table(60, 380, 780, 180)}<ellipse cx="250" cy="330" rx="170" ry="40" fill="#333"/><rect x="410" y="320" width="200" height="22" rx="10" fill="${C.woodDark}"/>
  <path d="M650 140 v230 M620 140 q30 -40 60 0" stroke="${C.steel}" stroke-width="14" fill="none"/><path d="M700 320 q60 -200 0 -220 q-60 20 0 220" fill="none" stroke="${C.steel}" stroke-width="8"/>
  ${text(250, 470, 'frying pan', { size: 28 })}${text(680, 470, 'turner and whisk', { size: 28 })}`));

// Tourism
add('tourism', 'background-beach', () => svg(`<rect width="1280" height="380" fill="#bfe3f0"/><circle cx="1080" cy="120" r="70" fill="#f5d36b"/><rect y="340" width="1280" height="130" fill="#2a8fa6"/>
  <path d="M0 470 q320 -50 640 0 t640 0 v250 h-1280 z" fill="#f1dfb4"/><path d="M1000 600 q10 -220 60 -330" stroke="${C.woodDark}" stroke-width="26" fill="none"/>
  <path d="M1060 270 q-120 -40 -190 30 M1060 270 q-40 -100 -140 -110 M1060 270 q80 -90 180 -60 M1060 270 q120 0 170 70" stroke="${C.green}" stroke-width="30" fill="none" stroke-linecap="round"/>`, 1280, 720));
add('tourism', 'tr-tour-guide', () => people([[300, 70, { shirt: C.coral }], [620, 150, { s: 0.75, shirt: C.tealSoft }], [780, 170, { s: 0.7, shirt: C.gold }]],
  `<path d="M150 60 l0 200" stroke="${C.ink}" stroke-width="8"/><path d="M150 60 h110 l-20 35 l20 35 h-110 z" fill="${C.gold}"/>`));
add('tourism', 'tr-welcome-sign', () => svg(`<rect x="160" y="140" width="580" height="260" rx="16" fill="${C.teal}"/>${text(450, 250, 'Mabuhay!', { size: 80, weight: 'bold', fill: '#fff' })}${text(450, 330, 'Welcome to Bohol', { size: 40, fill: C.gold })}
  <path d="M260 400 v160 M640 400 v160" stroke="${C.woodDark}" stroke-width="24"/>`));
add('tourism', 'tr-itinerary', () => svg(form(180, 30, 540, 'Day tour · Bohol', ['8:00 a.m.', '9:30 a.m.', '11:30 a.m.', '1:00 p.m.', '3:00 p.m.', '5:00 p.m.'],
  { filled: ['Pick-up at the hotel', 'Chocolate Hills', 'Tarsier sanctuary', 'Lunch on the river', 'Baclayon Church', 'Back at the hotel'] })));

/** Covers: a name, the subject folder, a background and a picture to sit on it. */
const COVER_LIST = [
  ['subject-food-beverage-operation', 'fbo', 'Food and Beverage Operation', 'fbo-cover-tabledhote'],
  ['fbo-t2-w01', 'fbo', 'Preparing the dining room', 'fbo-side-station'],
  ['fbo-t2-w02', 'fbo', 'Napkins and reservations', 'fbo-napkin-mitre'],
  ['fbo-t2-w03', 'fbo', 'Welcoming guests, taking orders', 'fbo-welcome-guest'],
  ['subject-cookery', 'cookery', 'Cookery', 'ck-eggs-cooked'],
  ['cookery-t1-w01', 'cookery', 'Preparing egg dishes', 'ck-egg-parts'],
  ['subject-tourism-services', 'tourism', 'Tourism Services', 'tr-welcome-sign'],
  ['tourism-t1-w01', 'tourism', 'Welcoming tourists', 'tr-tour-guide'],
];

/** A cover's caption band along its bottom, and the room its picture has above it. */
const COVER_BAND = { top: 500, height: 140 };
const COVER_MARGIN = 25;

/** A cover: the picture whole above the band (the band never hides its lower part), the title on the band. */
function coverSvg([, , title, picture]) {
  const inner = P[picture].draw().replace(/^<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '');
  const scale = (COVER_BAND.top - 2 * COVER_MARGIN) / 600;
  const x = (960 - 900 * scale) / 2;
  return svg(`<g transform="translate(${x} ${COVER_MARGIN}) scale(${scale})">${inner}</g><rect y="${COVER_BAND.top}" width="960" height="${COVER_BAND.height}" fill="${C.teal}"/>${text(480, 590, title, { size: 46, fill: '#fff', weight: 'bold' })}`, 960, 640, C.cream);
}

module.exports = { PICTURES: P, COVER_LIST, COVER_BAND, coverSvg };
