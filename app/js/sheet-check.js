// Checking answer sheets from photos: the teacher picks the photos of a
// printed test's sheets, the host reads each one (answer_sheet_read), and the
// panel shows every sheet's class number and score against its set's key, the
// items to look at, and how each item did: the share who got it right and
// which choices were picked. Nothing is kept yet: the results last while the
// panel is open.
import { Overlay } from './overlay.js';

/** The photos the panel takes, as the host reads them. */
export const SHEET_CHECK_TYPES = 'image/jpeg,image/png,application/pdf';
/** The most pages of one scanned PDF read: two classes of sheets, with room to spare. */
export const SHEET_CHECK_MAX_PAGES = 120;
/** The panel's own look, carried with its markup like the documents' styles. */
export const SHEET_CHECK_CSS = '<style>.sc-body{max-width:760px;max-height:80vh;overflow:auto;padding:4px 8px}' +
  '.sc-body table{border-collapse:collapse;width:100%;margin:10px 0;font-size:14px}.sc-body th,.sc-body td{border-bottom:1px solid #ddd;padding:5px 8px;text-align:left;vertical-align:top}' +
  '.sc-bad td{color:#7a2a18}.sc-look{margin:0;padding-left:18px}.sc-key{font-weight:700;background:#e8f3e8}.sc-pick{cursor:pointer;display:inline-flex;gap:6px;align-items:center}</style>';
/** The letters of a multiple-choice item, in the order of its bubbles. */
export const SHEET_CHECK_LETTERS = ['A', 'B', 'C', 'D'];

/**
 * A reading scored against its set: a letter against the key, a shaded number
 * of points as those points (never above the item's own). An unsure item
 * scores nothing until the teacher settles it.
 * @param {object} reading answer_sheet_read's answer
 * @param {object} set the printed set (parts, items with `type`, `key`, `points`)
 * @returns {{score: number, of: number, right: (boolean|null)[]}} `right` null where unsure
 */
export function sheetScore(reading, set) {
  const items = (set.parts || []).flatMap((p) => p.items || []);
  const unsure = new Set(reading.unsure || []);
  let score = 0;
  let of = 0;
  const right = items.map((item, i) => {
    const points = Number(item.points) || 1;
    of += item.type === 'mc' ? 1 : points;
    if (unsure.has(i)) return null;
    const answer = (reading.answers || [])[i];
    if (item.type === 'mc') {
      const ok = answer === item.key;
      if (ok) score += 1;
      return ok;
    }
    const got = Math.min(points, Math.max(0, Number(answer) || 0));
    score += got;
    return got === points;
  });
  return { score, of, right };
}

/**
 * How each multiple-choice item of a set did over the sheets read: how many
 * answered it, the per cent right, and how often each letter was picked.
 * @param {object[]} readings the sheets of that set
 * @param {object} set
 * @returns {{n: number, key: string, answered: number, percent: number, picks: object}[]}
 */
export function sheetAnalysis(readings, set) {
  const items = (set.parts || []).flatMap((p) => p.items || []);
  return items.map((item, i) => ({ item, i })).filter(({ item }) => item.type === 'mc').map(({ item, i }) => {
    const picks = Object.fromEntries(SHEET_CHECK_LETTERS.map((l) => [l, 0]));
    let answered = 0;
    for (const r of readings) {
      const answer = (r.unsure || []).includes(i) ? null : (r.answers || [])[i];
      if (answer && Object.prototype.hasOwnProperty.call(picks, answer)) {
        picks[answer] += 1;
        answered += 1;
      }
    }
    const percent = readings.length ? Math.round((picks[item.key] || 0) * 100 / readings.length) : 0;
    return { n: item.n, key: item.key, answered, percent, picks };
  });
}

/** A file as the Base64 text of its bytes. */
function sheetFileBase64(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).replace(/^data:[^,]*,/, ''));
    reader.onerror = () => reject(reader.error || new Error('The photo could not be read.'));
    reader.readAsDataURL(file);
  });
}

export const SheetCheck = {
  /** @type {{a: object, panel: HTMLElement, rows: object[], busy: boolean}|null} */
  state: null,

  /** Opens the panel for a test that has been printed. */
  open(a, anchor) {
    const panel = Overlay.open({ label: 'Check answer sheets', cls: 'sc-panel', onClose: () => { SheetCheck.state = null; } });
    SheetCheck.state = { a, panel, rows: [], busy: false, anchor };
    panel.addEventListener('change', (event) => {
      const input = event.target.closest && event.target.closest('input[data-sheets]');
      if (input && input.files && input.files.length) SheetCheck.read([...input.files]);
    });
    panel.addEventListener('click', (event) => {
      if (event.target.closest && event.target.closest('[data-act="close"]')) Overlay.close();
    });
    SheetCheck.draw();
  },

  /** Reads the photos one after another, and every page of a scanned PDF, showing how far it has come. */
  async read(files) {
    const s = SheetCheck.state;
    if (!s || s.busy) return;
    s.busy = true;
    for (let k = 0; k < files.length; k += 1) {
      const file = files[k];
      let image = '';
      let pages = 1;
      for (let page = 1; page <= pages; page += 1) {
        if (SheetCheck.state !== s) return;
        SheetCheck.draw('Reading sheet ' + (k + 1) + ' of ' + files.length + (pages > 1 ? ', page ' + page + ' of ' + pages : '') + '\u2026');
        let reading;
        try {
          if (!image) image = await sheetFileBase64(file);
          const asked = hostInvoke('answer_sheet_read', Object.assign({ image, assessment: s.a.id }, page > 1 ? { page } : {}));
          reading = asked ? await asked : { ok: false, reason: 'Answer sheets are read in the Lumevo app.' };
        } catch (err) {
          reading = { ok: false, reason: 'This photo could not be read. ' + (err && err.message ? err.message : String(err)) };
        }
        if (reading && reading.ok && page === 1) pages = Math.max(1, Math.min(SHEET_CHECK_MAX_PAGES, Number(reading.pages) || 1));
        s.rows.push(Object.assign({ file: file.name + (pages > 1 ? ', page ' + page : '') }, SheetCheck.scored(s.a, reading)));
      }
    }
    s.busy = false;
    SheetCheck.draw();
  },

  /** A reading with its set and score, or the reason it cannot be scored. */
  scored(a, reading) {
    if (!reading || !reading.ok) return { reading, reason: (reading && reading.reason) || 'This photo could not be read.' };
    const version = (a.versions || []).find((v) => v.n === reading.version);
    const set = version && version.sets.find((x) => x.label === reading.set);
    if (!set) return { reading, reason: 'This sheet is from version ' + reading.version + ', which Lumevo no longer keeps.' };
    return { reading, set, version, result: sheetScore(reading, set) };
  },

  draw(progress = '') {
    const s = SheetCheck.state;
    if (!s) return;
    const rows = s.rows.map((row) => {
      if (row.reason) return '<tr class="sc-bad"><td>' + escapeHtml(row.file) + '</td><td colspan="3">' + escapeHtml(row.reason) + '</td></tr>';
      const r = row.reading;
      const look = (r.unsure || []).map((i, k) => 'Item ' + (i + 1) + ': ' + ((r.why || [])[k] || 'Look at it.'));
      if (r.learner === null || r.learner === undefined) look.unshift(r.learner_why || 'The class number is not shaded.');
      return '<tr><td>' + escapeHtml(row.file) + '</td><td>' + escapeHtml(r.learner === null || r.learner === undefined ? '?' : String(r.learner)) +
        ' \u00b7 Set ' + escapeHtml(r.set) + '</td><td><b>' + row.result.score + '</b> / ' + row.result.of + '</td><td>' +
        (look.length ? '<ul class="sc-look">' + look.map((t) => '<li>' + escapeHtml(t) + '</li>').join('') + '</ul>' : 'All read.') + '</td></tr>';
    }).join('');
    const read = s.rows.filter((row) => row.result);
    const sets = [...new Set(read.map((row) => row.set))];
    const analysis = sets.map((set) => {
      const items = sheetAnalysis(read.filter((row) => row.set === set).map((row) => row.reading), set);
      if (!items.length) return '';
      return '<h3>How each item did, Set ' + escapeHtml(set.label) + '</h3><table class="sc-items"><thead><tr><th>Item</th><th>Key</th><th>Right</th>' +
        SHEET_CHECK_LETTERS.map((l) => '<th>' + l + '</th>').join('') + '</tr></thead><tbody>' +
        items.map((it) => '<tr><td>' + it.n + '</td><td>' + escapeHtml(it.key) + '</td><td>' + it.percent + '%</td>' +
          SHEET_CHECK_LETTERS.map((l) => '<td' + (l === it.key ? ' class="sc-key"' : '') + '>' + it.picks[l] + '</td>').join('') + '</tr>').join('') +
        '</tbody></table>';
    }).join('');
    s.panel.innerHTML = SHEET_CHECK_CSS + '<div class="sc-body"><h2>Check answer sheets</h2>' +
      '<p>Choose the photos or scanned pages (PDF) of the answer sheets of \u201c' + escapeHtml(s.a.name || 'this test') + '\u201d. ' +
      'Lay each sheet flat, with its four black squares in the photo.</p>' +
      '<label class="as-btn as-primary sc-pick">' + icon('camera') + 'Choose photos<input type="file" data-sheets multiple accept="' + SHEET_CHECK_TYPES + '"' +
      (s.busy ? ' disabled' : '') + ' hidden></label>' +
      (progress ? '<p class="sc-progress" role="status">' + escapeHtml(progress) + '</p>' : '') +
      (rows ? '<table class="sc-sheets"><thead><tr><th>Photo</th><th>Class number</th><th>Score</th><th>To look at</th></tr></thead><tbody>' + rows + '</tbody></table>' : '') +
      analysis + '<div class="as-actions"><button type="button" class="as-btn" data-act="close">Close</button></div></div>';
  },
};
