'use strict';
// The lesson model and the slide building blocks.
// Lesson files load after this script and fill the registries below through the
// register* functions; every page module reads lessons only through them. The
// building blocks return markup text that lessons join into a slide's body: they
// only join text, because a slide's html() runs every time the slide is drawn.

/** A sentence longer than this (about two lines at 40 pt in half a slide) is lengthy. */
const SLIDE_LONG = 46;
/** A key term longer than this no longer fits on one line at 60 pt. */
const SLIDE_TERM_LONG = 18;
/** The key-term strip drops to 30 pt past this many names... */
const SLIDE_STRIP_NAMES = 6;
/** ...or when the names together pass this many characters. */
const SLIDE_STRIP_CHARS = 60;
/** A quick check has at most four choices, lettered in this order. */
const SLIDE_LETTERS = ['A', 'B', 'C', 'D'];
/** The note label that the presenter folds away while the class can see the screen. */
const SLIDE_ANSWER_LABEL = 'Answer: ';
/**
 * A colour a lesson gives for a style attribute: a hex colour, a named colour, or
 * a colour function of plain numbers. Nothing that could end the declaration,
 * call another function (url, expression, var) or fetch anything gets through.
 */
const SLIDE_COLOR = /^(?:#(?:[0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})|[a-z]+|(?:rgba?|hsla?|hwb|lab|lch|oklab|oklch)\((?:[\d.\s,%/+-]|deg|grad|rad|turn|none)*\))$/i;
/** A picture address that may stand inside url('...'): nothing that could close the quote or the call. */
const SLIDE_URL_TEXT = /^[\w\-.~:/?#@!$&*+,=%]+$/;

// The registries. Null-prototype maps, so that an id taken from an address
// ("#/deck/constructor") can never find something the lessons did not register.
/** Subject id → subject record. */
const SUBJECTS = Object.create(null);
/** Deck id → deck record. */
const DECKS = Object.create(null);
/** Picture name → picture address, relative to the page. */
const PICTURES = Object.create(null);
/** "<subject>:<idea>" → question idea pooled from every file that asks it. */
const ITEM_IDEAS = Object.create(null);

/** Helpers shared by the blocks; the presenter and the panes may use them too. */
const Slides = {
  /**
   * The address of a registered picture, or "" when the name is not registered.
   * @param {string} name
   * @returns {string}
   */
  pictureSrc(name) {
    return (typeof name === 'string' && PICTURES[name]) || '';
  },

  /**
   * A lesson's colour as a style value, or the fallback when it is not plainly a
   * colour: lesson files come from a service, and a style attribute must not
   * carry anything else.
   * @param {*} value such as "#17484a"
   * @param {string} fallback
   * @returns {string}
   */
  color(value, fallback) {
    const text = typeof value === 'string' ? value.trim() : '';
    return SLIDE_COLOR.test(text) ? text : fallback;
  },

  /**
   * A registered picture's absolute address for a CSS url(), or "" when the name
   * is not registered or its address leads off the page's own origin or holds a
   * character that could break out of the url.
   * @param {string} name a picture name
   * @returns {string}
   */
  pictureUrl(name) {
    const src = Slides.pictureSrc(name);
    if (!src) return '';
    let url;
    try {
      url = new URL(src, document.baseURI);
    } catch (err) {
      return '';
    }
    if (url.origin !== new URL(document.baseURI).origin || !SLIDE_URL_TEXT.test(url.href)) return '';
    return url.href;
  },

  /**
   * What a reader sees of some slide markup: tags removed and every named entity
   * counted as one character (written as one space).
   * @param {*} markup
   * @returns {string}
   */
  visible(markup) {
    return String(markup == null ? '' : markup).replace(/<[^>]*>/g, '').replace(/&[a-z]+;/g, ' ');
  },

  /**
   * Lesson markup as plain text, for an alternative text: tags removed and the
   * common entities read back (the caller escapes it where it goes).
   * @param {*} markup
   * @returns {string}
   */
  plainText(markup) {
    return String(markup == null ? '' : markup).replace(/<[^>]*>/g, '')
      .replace(/&(amp|lt|gt|quot|#39|nbsp);/g, (m, e) => ({ amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'", nbsp: ' ' })[e])
      .trim();
  },

  /**
   * A fraction as a CSS percentage with two decimals ("-50.00%").
   * @param {number} fraction
   * @returns {string}
   */
  percent(fraction) {
    const text = (fraction * 100).toFixed(2);
    return (text === '-0.00' ? '0.00' : text) + '%';
  },

  /**
   * One build attribute as text with its leading space, or "" for an empty value.
   * @param {string} name data-step, data-until or data-focus
   * @param {*} value
   * @returns {string}
   */
  attr(name, value) {
    if (value === undefined || value === null || value === '' || value === 0 || value === false) return '';
    return ' ' + name + '="' + escapeHtml(value) + '"';
  },

  /**
   * A CSS grid-template-columns value from two weights, such as [1.3, 1].
   * @param {number[]} ratio
   * @param {number[]} fallback
   * @returns {string}
   */
  columns(ratio, fallback) {
    const pair = Array.isArray(ratio) && ratio.length === 2 ? ratio : fallback;
    const weight = (v, d) => (Number(v) > 0 ? Number(v) : d);
    return weight(pair[0], fallback[0]) + 'fr ' + weight(pair[1], fallback[1]) + 'fr';
  },

  /**
   * A positive whole number for a --columns variable.
   * @param {*} value
   * @param {number} fallback
   * @returns {number}
   */
  count(value, fallback) {
    const n = Math.round(Number(value));
    return n >= 1 ? n : Math.max(1, fallback);
  },
};

// ---------------------------------------------------------------------------
// Registration (called by lesson files while they load)

/**
 * Registers a subject under its id; a later registration of the same id wins.
 * @param {object} subject the subject record of the lesson contract
 */
function registerSubject(subject) {
  SUBJECTS[subject.id] = subject;
}

/**
 * Registers a deck under its id. Each quiz slide's notes begin with the answer
 * line of its quick check, so the teacher has the answer at hand.
 * @param {object} deck the deck record of the lesson contract
 */
function registerDeck(deck) {
  for (const slide of deck.slides || []) {
    if (!slide || !slide.quiz) continue;
    let html;
    try {
      html = slide.html();
    } catch (err) {
      // A broken quiz slide loses its answer line, not the whole deck: the slide
      // is drawn empty later, where drawing failures are already caught.
      html = '';
    }
    const answer = quizAnswerNote(html);
    if (!answer) continue;
    slide.notes = [answer].concat(slide.notes || []).filter((line) => line);
  }
  DECKS[deck.id] = deck;
}

/**
 * Pools one file's question ideas into ITEM_IDEAS: an idea asked in several files
 * keeps the first file's type, level, points and lines and gathers every version.
 * @param {{subject: string, unit: string, quiz?: string, items?: object[]}} file
 */
function registerItems({ subject, unit, quiz = '', items = [] }) {
  items.forEach((item, order) => {
    const key = subject + ':' + item.idea;
    let idea = ITEM_IDEAS[key];
    if (!idea) {
      idea = {
        key, subject, idea: item.idea, type: item.type, level: item.level,
        points: item.points || 1,
        lines: item.lines !== undefined && item.lines !== null ? item.lines : (item.type === 'mc' ? 0 : 2),
        topic: item.topic || unit,
        versions: [], quizzes: [], files: [],
      };
      ITEM_IDEAS[key] = idea;
    }
    if (item.topic) idea.topic = item.topic;
    idea.files.push({ unit, type: item.type, level: item.level, points: item.points || 1, topic: item.topic || unit });
    const versions = item.versions || [];
    versions.forEach((version, i) => {
      idea.versions.push(Object.assign({}, version, {
        id: unit + '/' + item.idea + '/' + i, unit, seen: version.seen ? quiz : '',
      }));
    });
    if (versions.some((version) => version.seen)) idea.quizzes.push({ unit, quiz, order });
  });
}

/**
 * Registers a subject's pictures: each name's address in the content store.
 * @param {string} subject subject id
 * @param {string[]} names picture names (lower-case letters, digits and hyphens)
 */
function registerPictures(subject, names) {
  for (const name of names) PICTURES[name] = 'subjects/' + subject + '/pictures/' + name + '.webp';
}

// ---------------------------------------------------------------------------
// Period vocabulary

/**
 * The period facts of a subject record, a subject id, or a stored copy of a
 * record: the given record first, then the registered subject of that id.
 * @param {object|string} subject
 * @returns {{period: string, oneTerm: boolean, grade: string}}
 */
function periodOf(subject) {
  const given = subject && typeof subject === 'object' ? subject : null;
  const id = given ? given.id : subject;
  const known = typeof id === 'string' ? SUBJECTS[id] : null;
  const pick = (key) => {
    if (given && given[key] !== undefined && given[key] !== null) return given[key];
    return known ? known[key] : undefined;
  };
  const text = (value) => (typeof value === 'string' ? value : '');
  return { period: text(pick('period')), oneTerm: Boolean(pick('oneTerm')), grade: text(pick('grade')) };
}

/**
 * The word for a subject's periods: "Term", "Quarter", or "Grade" for a one-term subject.
 * @param {object|string} subject
 * @returns {string}
 */
function periodWord(subject) {
  const facts = periodOf(subject);
  if (facts.oneTerm) return 'Grade';
  return facts.period || 'Term';
}

/**
 * A period's name: "Term 2", "Quarter 2", or the grade ("Grade 12") of a one-term subject.
 * @param {object|string} subject
 * @param {number} n the period's number, from 1
 * @returns {string}
 */
function periodName(subject, n) {
  const facts = periodOf(subject);
  if (facts.oneTerm && facts.grade) return facts.grade;
  return periodWord(subject) + ' ' + n;
}

/**
 * A subject's short name with its grade number ("FBO 11"), or the short name alone
 * for a one-term subject, whose period already names its grade.
 * @param {object|string} subject a subject record (or a registered id)
 * @returns {string}
 */
function subjectShortName(subject) {
  const record = typeof subject === 'string' ? SUBJECTS[subject] : subject;
  if (!record) return '';
  const short = typeof record.short === 'string' ? record.short : '';
  if (periodOf(record).oneTerm) return short;
  const digits = String(record.grade || '').replace(/\D/g, '');
  return digits ? short + ' ' + digits : short;
}

/**
 * A week's label, "Term 2 · Week 1". Documents carry exactly this text in their
 * week field and pages find a week's documents by comparing with it.
 * @param {object|string} subject
 * @param {number} term
 * @param {number} week
 * @returns {string}
 */
function weekLabel(subject, term, week) {
  return periodName(subject, term) + ' \u00b7 Week ' + week;
}

/**
 * The subject id of a lesson unit: the text before its first "-t" and a digit.
 * @param {string} unit such as "fbo-t2w1s2"
 * @returns {string} "" for an empty unit or a text that is not a unit
 */
function subjectOfUnit(unit) {
  const match = /^(.*?)-t\d/.exec(String(unit || ''));
  return match ? match[1] : '';
}

/**
 * The answer line of a quick check, read from the markup slideQuiz writes:
 * "Answer: <b>B</b> Two." and the explanation; "" without a marked choice.
 * The markup is read as markup, so a choice or an explanation keeps its place in
 * the line whatever classes or attributes the blocks give it.
 * @param {string} html a slide body holding a slideQuiz
 * @returns {string}
 */
function quizAnswerNote(html) {
  if (typeof document === 'undefined') return '';
  // A template parses without running scripts or loading pictures.
  const box = document.createElement('template');
  box.innerHTML = String(html || '');
  const quiz = box.content.querySelector('.quiz') || box.content;
  const right = quiz.querySelector('.qz-choice[data-correct]');
  if (!right) return '';
  const letter = right.querySelector('.letter');
  const words = [...right.children].find((el) => el.tagName === 'SPAN' && !el.classList.contains('letter'));
  const said = (words ? words.innerHTML : '').trim().replace(/(\.|\u2026)$/, '');
  const explain = quiz.querySelector('.qz-explain');
  const because = explain ? [...explain.children].find((el) => el.tagName === 'SPAN') : null;
  const why = because ? because.innerHTML.trim() : '';
  return SLIDE_ANSWER_LABEL + '<b>' + (letter ? letter.innerHTML.trim() : '') + '</b> ' + said + '.' + (why ? ' ' + why : '');
}

// ---------------------------------------------------------------------------
// Text helpers

/**
 * True when a text is lengthy: more than SLIDE_LONG visible characters.
 * @param {string} text slide markup
 * @returns {boolean}
 */
function slideIsLong(text) {
  return Slides.visible(text).length > SLIDE_LONG;
}

/**
 * A lengthy phrase set at 30 pt anywhere on a slide.
 * @param {string} html
 * @returns {string}
 */
function slideLong(html) {
  return '<span class="long">' + html + '</span>';
}

/**
 * The build attributes of a part, as attribute text with a leading space (empty
 * when there are none), ready to go inside a tag: `<p${slideBuild({ step: 2 })}>`.
 * @param {{step?: number, until?: number, only?: (number|string|number[])}} [build]
 *   step: shown from this step; until: gone from this step; only: lit (or, for
 *   marks and slips, shown) at exactly these steps, such as 2 or "2 3"
 * @returns {string}
 */
function slideBuild({ step = 0, until = 0, only = '' } = {}) {
  const steps = Array.isArray(only) ? only.join(' ') : only;
  return Slides.attr('data-step', step) + Slides.attr('data-until', until) + Slides.attr('data-focus', steps);
}

// ---------------------------------------------------------------------------
// Pictures

/**
 * A registered picture with an effect ("frame", "soft", "fade", "glow"); an
 * unregistered name gives a dashed box with the camera icon and the name.
 * @param {string} name picture name
 * @param {{effect?: string, alt?: string, className?: string, step?: number, focus?: (number|string)}} [options]
 * @returns {string}
 */
function slidePicture(name, { effect = 'frame', alt = '', className = '', step = 0, focus = '' } = {}) {
  const build = Slides.attr('data-step', step) + Slides.attr('data-focus', focus);
  const extra = className ? ' ' + escapeHtml(className) : '';
  const src = Slides.pictureSrc(name);
  if (!src) {
    return '<div class="pic-missing' + extra + '"' + build + '>' + icon('camera') +
      '<span>' + escapeHtml(name) + '</span></div>';
  }
  return '<figure class="pic pic-' + escapeHtml(effect) + extra + '"' + build + '><img src="' + escapeHtml(src) +
    '" alt="' + escapeHtml(alt) + '" draggable="false"></figure>';
}

/**
 * A drawing given in code and its picture: the picture once it is saved, else
 * the drawing, else nothing. With exact, the drawing shows until that build step
 * and the picture takes its place from it.
 * @param {{picture?: string, alt?: string, effect?: string, art?: string, exact?: number, photoAlt?: string}} visual
 *   art: SVG markup; photoAlt: the picture's own alternative text
 * @returns {string}
 */
function slideVisual({ picture = '', alt = '', effect = 'frame', art = '', exact = 0, photoAlt = '' } = {}) {
  const drawing = art
    ? '<figure class="pic pic-frame pic-art" role="img" aria-label="' + escapeHtml(alt) + '">' + art + '</figure>'
    : '';
  if (!Slides.pictureSrc(picture)) return drawing;
  const photo = { effect, alt: photoAlt || alt };
  if (!exact || !drawing) return slidePicture(picture, photo);
  return '<div class="pic-swap"><div class="pic-swap-art"' + Slides.attr('data-until', exact) + '>' + drawing +
    '</div>' + slidePicture(picture, Object.assign(photo, { step: exact })) + '</div>';
}

/**
 * Text beside a picture: text 1.4 to picture 1, mirrored for side "left".
 * @param {string} body markup
 * @param {string} picture picture name
 * @param {{side?: string, effect?: string, alt?: string}} [options]
 * @returns {string}
 */
function slideSplit(body, picture, { side = 'right', effect = 'frame', alt = '' } = {}) {
  return '<div class="split split-' + escapeHtml(side) + '"><div class="split-text">' + body +
    '</div><div class="split-pic">' + slidePicture(picture, { effect, alt }) + '</div></div>';
}

/**
 * Text with its visual (slideVisual) on the right, in columns ratio[0] to ratio[1];
 * the text alone when there is neither picture nor drawing.
 * @param {string} body markup
 * @param {string} picture picture name
 * @param {{alt?: string, effect?: string, ratio?: number[], art?: string, exact?: number, photoAlt?: string}} [options]
 * @returns {string}
 */
function slideWith(body, picture, { alt = '', effect = 'frame', ratio = [1.3, 1], art = '', exact = 0, photoAlt = '' } = {}) {
  const visual = slideVisual({ picture, alt, effect, art, exact, photoAlt });
  if (!visual) return body;
  return '<div class="split split-right split-with" style="--split:' + Slides.columns(ratio, [1.3, 1]) +
    '"><div class="split-text">' + body + '</div><div class="split-pic">' + visual + '</div></div>';
}

/**
 * A picture looked at closely: a crop of it, with rings and words on it that
 * may come and go with the builds.
 * @param {string} picture picture name
 * @param {object} [options]
 * @param {string} [options.alt]
 * @param {number[]} [options.crop] [left, top, right, bottom] as fractions of the whole picture
 * @param {object[]} [options.marks] each { ring: [x, y, r] or [x, y, rx, ry], dim } or
 *   { label, at: [x, y], kind: "good"|"cut"|"bad"|"plain", long }, plus its own step, until, only
 * @param {boolean} [options.fill] the largest frame the space holds
 * @param {boolean} [options.bleed] the picture covers the whole slide behind the words
 * @param {number} [options.ratio] the whole picture's width over its height
 * @param {number} [options.step] @param {number} [options.until] @param {(number|string)} [options.only]
 * @returns {string}
 */
function slideLook(picture, options = {}) {
  const { alt = '', crop = [0, 0, 1, 1], marks = [], fill = false, bleed = false, ratio = 1.5 } = options;
  const build = slideBuild(options);
  const src = Slides.pictureSrc(picture);
  if (!src) {
    const words = marks.filter((mark) => mark && mark.label)
      .map((mark) => '<span class="look-word"' + slideBuild(mark) + '>' + escapeHtml(mark.label) + '</span>');
    return words.length ? '<div class="look-none"' + build + '>' + words.join('') + '</div>' : '';
  }
  const [left, top, right, bottom] = crop;
  const w = right - left;
  const h = bleed ? (ratio * w) / (16 / 9) : bottom - top;
  const x = (fx) => Slides.percent((fx - left) / w);
  const y = (fy) => Slides.percent((fy - top) / h);
  const pct = Slides.percent;
  const markup = marks.map((mark) => {
    let inner = '';
    if (Array.isArray(mark.ring)) {
      const [cx, cy, rx, ry] = mark.ring;
      const size = ry === undefined
        ? 'width:' + pct((2 * rx) / w)
        : 'width:' + pct((2 * rx) / w) + ';height:' + pct((2 * ry) / h);
      inner += '<span class="look-ring' + (mark.dim === false ? '' : ' look-dim') + '" style="left:' + x(cx) +
        ';top:' + y(cy) + ';' + size + '"></span>';
    }
    if (mark.label) {
      const at = mark.at || (Array.isArray(mark.ring) ? mark.ring : [left + w / 2, top + h / 2]);
      inner += '<span class="look-label look-' + escapeHtml(mark.kind || 'plain') + (mark.long ? ' long' : '') +
        '" style="left:' + x(at[0]) + ';top:' + y(at[1]) + '">' + escapeHtml(mark.label) + '</span>';
    }
    return '<div class="look-mark"' + slideBuild(mark) + '>' + inner + '</div>';
  }).join('');
  const cls = 'look' + (fill ? ' look-fill' : '') + (bleed ? ' look-bleed' : '');
  return '<div class="' + cls + '"' + build + ' style="--shape:' + ((ratio * w) / h).toFixed(4) + '">' +
    '<figure class="look-pic"><span class="look-img" style="left:' + pct(-left / w) + ';top:' + pct(-top / h) +
    ';width:' + pct(1 / w) + ';height:' + pct(1 / h) + '"><img src="' + escapeHtml(src) + '" alt="' +
    escapeHtml(alt) + '" draggable="false"></span>' + markup + '</figure></div>';
}

/**
 * A numbered gallery of pictures, 3:2 tiles with a label in the corner; an
 * unregistered picture shows its name on a plain tile.
 * @param {{picture: string, label?: string, name?: string, alt?: string}[]} items
 * @param {{columns?: number}} [options]
 * @returns {string}
 */
function slideGallery(items, { columns = 4 } = {}) {
  return '<div class="gallery" style="--columns:' + Slides.count(columns, 4) + '">' + items.map((item) => {
    const src = Slides.pictureSrc(item.picture);
    const face = src
      ? '<img src="' + escapeHtml(src) + '" alt="' + escapeHtml(item.alt || item.name || '') + '" draggable="false">'
      : '<div class="gallery-none long">' + escapeHtml(item.name || item.picture) + '</div>';
    const label = item.label ? '<span class="gallery-n">' + escapeHtml(item.label) + '</span>' : '';
    return '<figure class="gallery-item">' + face + label + '</figure>';
  }).join('') + '</div>';
}

// ---------------------------------------------------------------------------
// Words

/**
 * Captions shown one at a time: the first at once, then one per build step;
 * the last stays. With stack they share one place (over a scene, above a mat).
 * @param {string[]} list markup
 * @param {{long?: boolean, stack?: boolean}} [options]
 * @returns {string}
 */
function slideCaps(list, { long = false, stack = false } = {}) {
  const last = list.length - 1;
  return '<div class="caps' + (stack ? ' caps-stack' : '') + (long ? ' long' : '') + '">' + list.map((text, i) =>
    '<p class="cap"' + slideBuild({ step: i, until: i < last ? i + 1 : 0 }) + '>' +
    (i >= 1 ? '<span class="num">' + i + '</span>' : '') + text + '</p>').join('') + '</div>';
}

/**
 * A list of points, each with an icon (in turn teal, coral, gold), one per build.
 * Kind "checks" rings the check being made in gold.
 * @param {Array<[string, string, {long?: boolean}?]>} items [icon, text, own]
 * @param {{steps?: boolean, start?: number, long?: boolean, kind?: string}} [options]
 * @returns {string}
 */
function slidePoints(items, { steps = true, start = 1, long = false, kind = '' } = {}) {
  return '<ul class="points' + (kind ? ' points-' + escapeHtml(kind) : '') + (long ? ' long' : '') + '">' +
    items.map(([name, text, own], i) =>
      '<li' + (own && own.long ? ' class="long"' : '') + (steps ? ' data-step="' + (i + start) + '"' : '') + '>' +
      '<span class="pt-icon">' + icon(name) + '</span><span class="pt-text">' + text + '</span></li>').join('') + '</ul>';
}

/**
 * A short message as it arrived: a voicemail, an email, a text, a note.
 * @param {string} channel markup, such as "Text message from the front desk"
 * @param {string} text markup
 * @param {{iconName?: string, step?: number}} [options]
 * @returns {string}
 */
function slideMessage(channel, text, { iconName = 'envelope', step = 0 } = {}) {
  return '<figure class="message"' + Slides.attr('data-step', step) + '><figcaption>' + icon(iconName) +
    '<span>' + channel + '</span></figcaption><blockquote>' + text + '</blockquote></figure>';
}

/**
 * A boxed line: "info" (gold edge), "rule" (teal), "warn" (coral), "ask" (blue).
 * @param {string} text markup
 * @param {{kind?: string, iconName?: string, step?: number, long?: boolean}} [options]
 * @returns {string}
 */
function slideCallout(text, { kind = 'info', iconName = 'circle-info', step = 0, long = false } = {}) {
  return '<p class="callout callout-' + escapeHtml(kind) + (long ? ' long' : '') + '"' + Slides.attr('data-step', step) +
    '>' + icon(iconName) + '<span>' + text + '</span></p>';
}

/**
 * A record with labelled rows; a row whose value is null is a gap to fill ("?").
 * @param {Array<[string, (string|null), number?]>} rows [label (plain text), value markup, step]
 * @param {{columns?: number}} [options]
 * @returns {string}
 */
function slideRecord(rows, { columns = 1 } = {}) {
  return '<dl class="record" style="--columns:' + Slides.count(columns, 1) + '">' + rows.map(([label, value, step]) => {
    const gap = value === null || value === undefined;
    return '<div class="rec-row' + (gap ? ' rec-gap' : '') + '"' + Slides.attr('data-step', step) + '><dt>' +
      escapeHtml(label) + '</dt><dd>' + (gap ? '?' : value) + '</dd></div>';
  }).join('') + '</dl>';
}

/**
 * A quick check: a question and up to four lettered choices; answering is the
 * presenter's. The slide record must say quiz: true.
 * @param {{question: string, choices: string[], answer: number, explain?: string, long?: boolean}} quiz
 *   answer: the position of the right choice, from 0
 * @returns {string}
 */
function slideQuiz({ question = '', choices = [], answer = 0, explain = '', long = false } = {}) {
  const buttons = choices.slice(0, SLIDE_LETTERS.length).map((choice, i) =>
    '<button type="button" class="qz-choice"' + (i === answer ? ' data-correct' : '') + '><span class="letter">' +
    SLIDE_LETTERS[i] + '</span><span>' + choice + '</span></button>').join('');
  // The explanation appears under choices that already fill the slide, so a lengthy one takes the smaller size.
  const why = explain ? '<p class="qz-explain' + (slideIsLong(explain) ? ' long' : '') + '">' + icon('lightbulb') +
    '<span>' + explain + '</span></p>' : '';
  return '<div class="quiz' + (long ? ' long' : '') + '"><p class="qz-q">' + question + '</p><div class="qz-choices">' +
    buttons + '</div>' + why + '</div>';
}

/**
 * A countdown the teacher starts and pauses (running it is the presenter's).
 * @param {number} minutes
 * @param {string} [label] plain text under the clock
 * @returns {string}
 */
function slideTimer(minutes, label = '') {
  const m = Math.max(0, Math.round(Number(minutes) || 0));
  return '<div class="timer" data-timer="' + m + '"><button type="button" class="timer-btn" data-pr="timer" ' +
    'aria-label="Start or pause the timer">' + icon('clock') + '<span class="timer-time">' + m + ':00</span></button>' +
    (label ? '<span class="timer-label">' + escapeHtml(label) + '</span>' : '') + '</div>';
}

/**
 * A key term on the slide where it is taught, with the session's terms so far
 * in a strip under it. The example shows from the first build step.
 * @param {Array<[string, string, string?]>} terms the session's [term, meaning, example] in order
 * @param {number} at the position of the term this slide teaches
 * @param {object|null} [visual] { html } markup as it is, or slideVisual's options
 * @returns {string}
 */
function slideTerm(terms, at, visual = null) {
  const [term, meaning, example] = terms[at];
  const long = (text) => (slideIsLong(text) ? ' long' : '');
  const words = '<div class="kt-main"><p class="kt-word' +
    (Slides.visible(term).length > SLIDE_TERM_LONG ? ' kt-word-long' : '') + '">' + term + '</p>' +
    '<p class="kt-mean' + long(meaning) + '">' + meaning + '</p>' +
    (example ? '<p class="kt-eg' + long(example) + '" data-step="1">' + example + '</p>' : '') + '</div>';
  const drawn = visual ? (visual.html ? visual.html : slideVisual(visual)) : '';
  const names = terms.slice(0, at + 1).map((entry) => entry[0]);
  const chars = names.reduce((sum, name) => sum + Slides.visible(name).length, 0);
  const stripLong = names.length > SLIDE_STRIP_NAMES || chars > SLIDE_STRIP_CHARS;
  const strip = '<p class="kt-strip' + (stripLong ? ' long' : '') + '" role="group" aria-label="Key terms so far">' +
    names.map((name, i) => '<span class="kt-chip' + (i === at ? ' kt-now' : '') + '">' + name + '</span>').join('') + '</p>';
  if (!drawn) return '<div class="kt">' + words + strip + '</div>';
  return '<div class="kt kt-has-visual"><div class="kt-top">' + words + '<div class="kt-visual">' + drawn +
    '</div></div>' + strip + '</div>';
}

/**
 * The session's key terms at its end, numbered, one per build step.
 * @param {Array<[string, string, string?]>} terms
 * @param {{columns?: number}} [options]
 * @returns {string}
 */
function slideTermsAll(terms, { columns = 2 } = {}) {
  return '<ol class="kt-all" style="--columns:' + Slides.count(columns, 2) + '">' + terms.map((entry, i) =>
    '<li data-step="' + (i + 1) + '"><span class="kt-n">' + (i + 1) + '</span><span class="kt-name">' + entry[0] +
    '</span></li>').join('') + '</ol>';
}

// ---------------------------------------------------------------------------
// Pictures and words together

/**
 * Cards with a square framed picture and a name, revealed one per build step
 * (or, without reveal, lit one per step).
 * @param {Array<[string, string]>} items [picture, name markup]
 * @param {{columns?: number, reveal?: boolean}} [options]
 * @returns {string}
 */
function slideCards(items, { columns = items.length, reveal = true } = {}) {
  return '<div class="cards" style="--columns:' + Slides.count(columns, items.length) + '">' + items.map(([picture, name], i) =>
    '<div class="card"' + Slides.attr(reveal ? 'data-step' : 'data-focus', i + 1) + '>' +
    slidePicture(picture, { alt: Slides.plainText(name), className: 'card-pic' }) + '<h3>' + name + '</h3></div>').join('') +
    '</div>';
}

/**
 * Chips: a 132 px face (an icon tile for "icon:<name>", else a framed picture)
 * beside a short text, revealed one per build step.
 * @param {Array<[string, string]>} items [picture or "icon:<name>", text markup]
 * @param {{columns?: number, reveal?: boolean}} [options]
 * @returns {string}
 */
function slideChips(items, { columns = 2, reveal = true } = {}) {
  return '<div class="chips" style="--columns:' + Slides.count(columns, 2) + '">' + items.map(([face, text], i) => {
    const drawn = String(face).startsWith('icon:')
      ? '<span class="chip-icon">' + icon(String(face).slice(5)) + '</span>'
      : slidePicture(face, { alt: Slides.plainText(text), className: 'chip-pic' });
    return '<div class="chip"' + (reveal ? Slides.attr('data-step', i + 1) : '') + '>' + drawn +
      '<span class="chip-text">' + text + '</span></div>';
  }).join('') + '</div>';
}

// ---------------------------------------------------------------------------
// Arrangements

/**
 * Views in one place, one over the other, cross-fading with their own builds;
 * a view that is gone keeps its place. Each view should be one element.
 * @param {string[]} views markup
 * @returns {string}
 */
function slideStack(views) {
  return '<div class="stack">' + views.map((view) =>
    (/^\s*</.test(view) ? view : '<div>' + view + '</div>')).join('') + '</div>';
}

/**
 * Two cells side by side, as tall as the slide allows.
 * @param {string} main markup
 * @param {string} side markup
 * @param {{ratio?: number[]}} [options] the columns' weights
 * @returns {string}
 */
function slideBeside(main, side, { ratio = [1, 1] } = {}) {
  return '<div class="beside" style="--beside:' + Slides.columns(ratio, [1, 1]) + '"><div class="beside-cell">' + main +
    '</div><div class="beside-cell">' + side + '</div></div>';
}

/**
 * Cards shown one at a time in one place, numbered, after an optional intro.
 * @param {Array<[string, string]>} items [head, words] markup
 * @param {{start?: number, intro?: string}} [options]
 * @returns {string}
 */
function slideFocus(items, { start = 1, intro = '' } = {}) {
  const last = items.length - 1;
  const head = intro
    ? '<div class="focus-card focus-intro"' + Slides.attr('data-until', start) + '><p class="focus-words">' + intro + '</p></div>'
    : '';
  return '<div class="stack focus-stack">' + head + items.map(([title, words], i) =>
    '<div class="focus-card"' + slideBuild({ step: i + start, until: i < last ? i + start + 1 : 0 }) + '>' +
    '<p class="focus-head"><span class="focus-n">' + (i + 1) + '</span>' + title + '</p><p class="focus-words">' +
    words + '</p></div>').join('') + '</div>';
}

/**
 * A card that turns over at a build step to show its back.
 * @param {string} front markup
 * @param {{at?: number, head?: string, back?: string}} [options]
 * @returns {string}
 */
function slideFlip(front, { at = 1, head = '', back = '' } = {}) {
  return '<div class="flip"><div class="flip-front"' + Slides.attr('data-until', at) + '>' + front + '</div>' +
    '<div class="flip-back"' + Slides.attr('data-step', at) + '>' + (head ? '<p class="flip-head">' + head + '</p>' : '') +
    '<p class="flip-words">' + back + '</p></div></div>';
}

/**
 * Stages of a procedure on a track, lit one per build step; stages not yet
 * reached stay faint so the whole path reads from the start.
 * @param {Array<[string, string]>} items [icon, text markup]
 * @param {{start?: number, long?: boolean}} [options]
 * @returns {string}
 */
function slidePath(items, { start = 1, long = false } = {}) {
  return '<ol class="path' + (long ? ' long' : '') + '" style="--stages:' + items.length + '">' + items.map(([name, text], i) =>
    '<li class="path-stage" data-step="' + (i + start) + '"><span class="path-n">' + (i + 1) + '</span>' +
    '<span class="path-icon">' + icon(name) + '</span><span class="path-text">' + text + '</span></li>').join('') + '</ol>';
}

/**
 * The sorting mat as printed: named boxes, with slips laid into them at build steps.
 * @param {string[]} boxes box names (markup)
 * @param {{box: (string|number), text: string, mark?: string, step?: number, until?: number, only?: (number|string)}[]} slips
 *   box: a box's name or its position from 0; mark: a letter written on the slip
 * @param {{columns?: number}} [options]
 * @returns {string}
 */
function slideMat(boxes, slips, { columns = 3 } = {}) {
  const inBox = (slip, name, index) => (typeof slip.box === 'number' ? slip.box === index : slip.box === name);
  return '<div class="mat" style="--columns:' + Slides.count(columns, 3) + '">' + boxes.map((name, index) =>
    '<div class="mat-box"><span class="mat-name">' + name + '</span>' + slips.filter((slip) => inBox(slip, name, index))
      .map((slip) => '<span class="mat-slip"' + slideBuild(slip) + '>' + slip.text +
        (slip.mark ? '<b class="mat-mark">' + escapeHtml(slip.mark) + '</b>' : '') + '</span>').join('') + '</div>')
    .join('') + '</div>';
}

/**
 * Panels in a row, each an icon over a short text, one per build step
 * (all at once when start is null).
 * @param {Array<[string, string]>} items [icon, text markup]
 * @param {{start?: (number|null), long?: boolean}} [options]
 * @returns {string}
 */
function slidePanels(items, { start = 1, long = false } = {}) {
  return '<div class="panels' + (long ? ' long' : '') + '">' + items.map(([name, text], i) =>
    '<div class="panel"' + (start === null ? '' : ' data-step="' + (i + start) + '"') + '><span class="panel-icon">' +
    icon(name) + '</span><p>' + text + '</p></div>').join('') + '</div>';
}

/**
 * Judgements, one per build step: "good" (teal), "cut" (gold), "bad" (red-brown).
 * @param {Array<[string, string, string]>} items [kind, icon, reason markup]
 * @param {{start?: number}} [options]
 * @returns {string}
 */
function slideVerdicts(items, { start = 1 } = {}) {
  return '<div class="verdicts">' + items.map(([kind, name, reason], i) =>
    '<p class="verdict verdict-' + escapeHtml(kind) + '" data-step="' + (i + start) + '">' + icon(name) +
    '<span>' + reason + '</span></p>').join('') + '</div>';
}

/**
 * A task board: a bar of what the class keeps in view while a task runs (a
 * timer, a rule) over the task itself.
 * @param {string} bar markup
 * @param {string} main markup
 * @returns {string}
 */
function slideBoard(bar, main) {
  return '<div class="board"><div class="board-bar">' + bar + '</div><div class="board-main">' + main + '</div></div>';
}

/**
 * A paper the learners fill in: "slip" (an exit slip with writing lines) or "tag"
 * (a market tag with numbered lines). With steps, the first line shows at once,
 * then one line per build step, then the foot.
 * @param {string[]} lines markup
 * @param {{kind?: string, steps?: boolean, foot?: ([string, string]|null)}} [options] foot: [words, icon]
 * @returns {string}
 */
function slidePaper(lines, { kind = 'slip', steps = true, foot = null } = {}) {
  const items = lines.map((line, i) => '<li' + (steps ? Slides.attr('data-step', i) : '') + '>' + line + '</li>').join('');
  const end = foot
    ? '<p class="paper-foot"' + (steps ? Slides.attr('data-step', lines.length) : '') + '>' + icon(foot[1]) +
      '<span>' + foot[0] + '</span></p>'
    : '';
  return '<div class="paper paper-' + escapeHtml(kind) + '"><ol class="paper-lines">' + items + '</ol>' + end + '</div>';
}

/**
 * A print button for one of the subject's documents.
 * @param {string} docId a document id of the subject
 * @param {string} label plain text
 * @returns {string}
 */
function slidePrint(docId, label) {
  return '<button type="button" class="print-btn" data-print="' + escapeHtml(docId) + '">' + icon('print') +
    '<span>' + escapeHtml(label) + '</span></button>';
}
