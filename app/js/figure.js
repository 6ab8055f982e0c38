'use strict';
// Figures in the printed documents. Lessons mark where a figure goes, with
// slPicture or a {{pic:...}} token, and hand a document's finished HTML to
// slPictures, which numbers the figures in document order, gives each its picture,
// a drawing or a "Picture to come" frame, and reads {{figref:...}} as "Figure <n>".
// A picture never comes from the network: such registry entries count as missing.

/** A figure's width in percent of the column, by size letter. */
const SL_FIG_SIZES = { S: 60, M: 80, L: 100 };
/** Widths are held here: narrower figures are unreadable on paper. */
const SL_FIG_MIN = 60;
const SL_FIG_MAX = 100;
/** Subject prefixes that a picture's name carries but its caption should not. */
const SL_FIG_PREFIXES = ['eim-', 'ck-', 'fbo-'];
/** Addresses on the network, including the forms a browser reads as one (" //x", "\\x"). */
const SL_FIG_NETWORK = /^\s*(?:https?:|[\\/]{2})/i;
/** A figure token: a name and at most four more parts, none holding "|" or "}". */
const SL_FIG_TOKEN = /\{\{pic:([^|}]*(?:\|[^|}]*){0,4})\}\}/g;
/** A reference to a figure by its picture's name. */
const SL_FIG_REF = /\{\{figref:([^}]*)\}\}/g;
/** A marked figure, exactly as slPicture writes it. */
const SL_FIG_MARKED = /<figure class="sl-fig((?: [^"]*)?)" data-sl-pic="([^"]*)" data-sl-size="(\d+)"(?: data-sl-art="([^"]*)"(?: data-sl-art-opts="([^"]*)")?)?>\s*<figcaption class="sl-fig-caption">([\s\S]*?)<\/figcaption>\s*<\/figure>/g;
/** Reading back what the marks wrote into attributes. */
const SL_FIG_READ = {
  /** An attribute value as slFigAttr wrote it, decoded. */
  attr(value) {
    return String(value).replace(/&(amp|quot|lt);/g, (m, e) => ({ amp: '&', quot: '"', lt: '<' })[e]);
  },
  /** A drawing's options from their URI-encoded JSON; {} when unreadable. */
  options(raw) {
    if (!raw) return {};
    try {
      const value = JSON.parse(decodeURIComponent(SL_FIG_READ.attr(raw)));
      return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
    } catch (err) {
      return {};
    }
  },
};

/**
 * Text of some HTML: tags removed, &amp; &lt; &gt; decoded, white space collapsed.
 * @param {*} html
 * @returns {string}
 */
function slFigText(html) {
  return String(html == null ? '' : html).replace(/<[^>]*>/g, '')
    .replace(/&(amp|lt|gt);/g, (m, e) => ({ amp: '&', lt: '<', gt: '>' })[e])
    .replace(/\s+/g, ' ').trim();
}

/**
 * A text made safe inside a double-quoted attribute.
 * @param {*} text
 * @returns {string}
 */
function slFigAttr(text) {
  return String(text == null ? '' : text).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

/**
 * A picture's name read as words: "eim-nail-strike" reads "Nail strike".
 * @param {string} name
 * @returns {string}
 */
function slFigHuman(name) {
  let text = String(name == null ? '' : name);
  const prefix = SL_FIG_PREFIXES.find((p) => text.startsWith(p));
  if (prefix) text = text.slice(prefix.length);
  text = text.replace(/[-_]+/g, ' ').trim();
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/**
 * A figure's width in percent: S, M, L (any case), a number, or a text that
 * begins with one, held between 60 and 100; anything else is 80.
 * @param {*} size
 * @returns {number}
 */
function slFigPercent(size) {
  let value = NaN;
  if (typeof size === 'number') value = size;
  else if (typeof size === 'string') {
    const letter = SL_FIG_SIZES[size.trim().toUpperCase()];
    if (letter) return letter;
    const lead = /^\s*(\d+(?:\.\d+)?)/.exec(size);
    if (lead) value = Number(lead[1]);
  }
  if (!Number.isFinite(value)) return SL_FIG_SIZES.M;
  return Math.min(SL_FIG_MAX, Math.max(SL_FIG_MIN, Math.round(value)));
}

/**
 * A drawing's options from their written form: "slide,n=2,to=a" gives
 * { slide: true, n: 2, to: "a" }.
 * @param {*} text
 * @returns {object}
 */
function slFigOptions(text) {
  const options = {};
  if (typeof text !== 'string') return options;
  for (const raw of text.split(',')) {
    const part = raw.trim();
    if (!part) continue;
    const eq = part.indexOf('=');
    if (eq < 0) { options[part] = true; continue; }
    const key = part.slice(0, eq).trim();
    const value = part.slice(eq + 1).trim();
    if (value === 'true' || value === 'false') options[key] = value === 'true';
    else if (value !== '' && Number.isFinite(Number(value))) options[key] = Number(value);
    else options[key] = value;
  }
  return options;
}

/**
 * Marks where a figure goes; slPictures later numbers it and gives it its picture.
 * @param {string} name picture name
 * @param {string} [caption] markup; missing means the name read as words
 * @param {{art?: (string|Array), cls?: string, size?: (string|number)}} [options]
 *   art: a drawing's name, or [name, options] for the subject's drawing function
 * @returns {string}
 */
function slPicture(name, caption, { art = '', cls = '', size = '' } = {}) {
  const [artName, artOptions] = Array.isArray(art) ? [art[0], art[1] || {}] : [art, {}];
  let drawing = '';
  if (artName) {
    drawing = ' data-sl-art="' + slFigAttr(artName) + '"';
    if (Object.keys(artOptions).length) {
      drawing += ' data-sl-art-opts="' + slFigAttr(encodeURIComponent(JSON.stringify(artOptions))) + '"';
    }
  }
  const text = caption ? caption : slFigAttr(slFigHuman(name));
  return '<figure class="sl-fig' + (cls ? ' ' + slFigAttr(cls) : '') + '" data-sl-pic="' + slFigAttr(name) +
    '" data-sl-size="' + slFigPercent(size) + '"' + drawing + '><figcaption class="sl-fig-caption">' + text +
    '</figcaption></figure>';
}

/**
 * Marked figures for a document's fig field: one row [name, caption, art, size]
 * or a list of rows. A size inside the drawing's options is used when the row
 * gives none.
 * @param {Array} fig
 * @param {{cls?: string, size?: (string|number)}} [options] applied to each row
 * @returns {string}
 */
function slFigures(fig, { cls = '', size = '' } = {}) {
  if (!Array.isArray(fig) || !fig.length) return '';
  const rows = Array.isArray(fig[0]) ? fig : [fig];
  return rows.map(([name, caption, art, rowSize]) => {
    let drawing = art;
    let chosen = rowSize;
    if (Array.isArray(art) && art[1] && typeof art[1] === 'object' && 'size' in art[1]) {
      const rest = Object.assign({}, art[1]);
      const inner = rest.size;
      delete rest.size;
      drawing = [art[0], rest];
      if (chosen === undefined || chosen === null || chosen === '') chosen = inner;
    }
    if (chosen === undefined || chosen === null || chosen === '') chosen = size;
    return slPicture(name, caption, { art: drawing || '', cls, size: chosen });
  }).join('');
}

/**
 * A document's finished HTML: figures numbered and filled in, references read.
 * @param {string} html
 * @param {{drawing?: Function, pictures?: object, places?: boolean}} [options]
 * @returns {string}
 */
function slPictures(html, options) {
  return slPicturesReport(html, options).html;
}

/**
 * Finishes a document and tells what each figure became.
 * @param {string} html
 * @param {object} [options]
 * @param {function(string, object): (string|undefined)} [options.drawing] the subject's drawings
 * @param {object} [options.pictures] a picture registry other than PICTURES
 * @param {boolean} [options.places] false for a document that is not the place for figures
 * @returns {{html: string, figures: {no: number, name: string, source: string}[], unresolved: string[]}}
 */
function slPicturesReport(html, { drawing = null, pictures = null, places = true } = {}) {
  const registry = pictures || (typeof PICTURES !== 'undefined' ? PICTURES : {});
  let text = String(html == null ? '' : html).replace(SL_FIG_TOKEN, (token, body) => {
    if (!places) return '';
    const [name = '', caption = '', art = '', size = '', opts = ''] = body.split('|').map((part) => part.trim());
    if (!name) return token;
    const artOptions = slFigOptions(opts);
    const drawn = art ? (Object.keys(artOptions).length ? [art, artOptions] : art) : '';
    return slPicture(name, caption, { art: drawn, size });
  });

  if (!places) {
    text = text.replace(SL_FIG_MARKED, '').replace(SL_FIG_REF, 'the picture');
    return { html: text, figures: [], unresolved: [] };
  }

  const numbers = new Map();
  const figures = [];
  text = text.replace(SL_FIG_MARKED, (whole, extra, rawName, size, rawArt, rawOpts, caption) => {
    const name = SL_FIG_READ.attr(rawName);
    if (numbers.has(name)) return '<span class="sl-fig-again">(Figure ' + numbers.get(name) + ', shown above.)</span>';
    const no = numbers.size + 1;
    numbers.set(name, no);
    const plain = slFigText(caption);
    const address = Object.prototype.hasOwnProperty.call(registry, name) ? registry[name] : '';
    let content = '';
    let source = 'frame';
    let cls = 'sl-fig' + extra;
    if (typeof address === 'string' && address && !SL_FIG_NETWORK.test(address)) {
      content = '<img src="' + slFigAttr(address) + '" alt="' + slFigAttr(plain) + '">';
      source = 'picture';
    } else if (rawArt !== undefined && typeof drawing === 'function') {
      const svg = drawing(SL_FIG_READ.attr(rawArt), Object.assign(SL_FIG_READ.options(rawOpts), { width: '100%' }));
      if (svg) {
        content = String(svg);
        source = 'drawing';
        cls += ' sl-fig-drawn';
      }
    }
    if (source === 'frame') {
      cls += ' sl-fig-missing';
      content = '<div class="sl-fig-frame"><p><b>Picture to come</b></p><p>Needed: ' +
        slFigAttr(plain).replace(/>/g, '&gt;') + ' (' + slFigAttr(name) + ')</p></div>';
    }
    figures.push({ no, name, source });
    return '<figure class="' + cls + '" style="width:' + size + '%">' + content +
      '<figcaption class="sl-fig-caption"><b class="sl-fig-no">Figure ' + no + '.</b> ' + caption + '</figcaption></figure>';
  });

  const unresolved = [];
  text = text.replace(SL_FIG_REF, (ref, rawName) => {
    const name = rawName.trim();
    if (numbers.has(name)) return 'Figure ' + numbers.get(name);
    unresolved.push(name);
    return 'Figure ?';
  });
  return { html: text, figures, unresolved };
}

/**
 * A learner module's picture mark (module figures are not numbered).
 * @param {{block: string, data: string}} kind the figure's class and its data attributes' prefix
 * @param {string} name picture name
 * @param {string} caption markup
 * @param {string} [cls] more classes
 * @param {(string|Array)} [art] a drawing's name, or [name, options]
 * @returns {string}
 */
function slModPicture(kind, name, caption, cls = '', art = '') {
  const [artName, artOptions] = Array.isArray(art) ? [art[0], art[1] || {}] : [art, {}];
  const prefix = ' data-' + kind.data;
  const drawing = artName
    ? prefix + '-art="' + slFigAttr(artName) + '"' + prefix + '-art-opts="' +
      slFigAttr(encodeURIComponent(JSON.stringify(artOptions))) + '"'
    : '';
  return '<figure class="' + slFigAttr(kind.block) + (cls ? ' ' + slFigAttr(cls) : '') + '"' + prefix + '-pic="' +
    slFigAttr(name) + '"' + drawing + '><img alt=""><figcaption class="ho-mod-caption">' + (caption || '') +
    '</figcaption></figure>';
}

/**
 * Fills a module's picture marks: the picture, else the drawing, else the mark
 * is removed (a module shows no empty frames).
 * @param {{block: string, data: string}} kind
 * @param {string} html
 * @param {function(string, object): (string|undefined)} [drawing]
 * @returns {string}
 */
function slModPictures(kind, html, drawing) {
  const registry = typeof PICTURES !== 'undefined' ? PICTURES : {};
  const quote = (text) => String(text).replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const block = quote(kind.block);
  const data = quote(kind.data);
  const marked = new RegExp('<figure class="(' + block + '(?: [^"]*)?)" data-' + data + '-pic="([^"]*)"' +
    '(?: data-' + data + '-art="([^"]*)" data-' + data + '-art-opts="([^"]*)")?>\\s*<img alt="">' +
    '(\\s*<figcaption class="ho-mod-caption">[\\s\\S]*?<\\/figcaption>\\s*<\\/figure>)', 'g');
  return String(html == null ? '' : html).replace(marked, (whole, cls, rawName, rawArt, rawOpts, rest) => {
    const name = SL_FIG_READ.attr(rawName);
    const open = whole.slice(0, whole.indexOf('>') + 1);
    const address = Object.prototype.hasOwnProperty.call(registry, name) ? registry[name] : '';
    if (typeof address === 'string' && address && !SL_FIG_NETWORK.test(address)) {
      return open + '<img src="' + slFigAttr(address) + '" alt="">' + rest;
    }
    if (rawArt !== undefined && typeof drawing === 'function') {
      const svg = drawing(SL_FIG_READ.attr(rawArt), Object.assign(SL_FIG_READ.options(rawOpts), { width: '100%' }));
      if (svg) {
        const drawn = kind.block.replace(/-pic$/, '-drawn');
        return open.replace('class="' + cls + '"', 'class="' + cls + ' ' + slFigAttr(drawn) + '"') + String(svg) + rest;
      }
    }
    return '';
  });
}
