/* The shared pieces of the Hospitality and Tourism sample lessons.
   A session's content is written once, as a lesson record: its slides are
   drawn from it here, and its printed documents (ht-docs.js) from the same
   record, so a term taught on a slide reads the same on the learners' sheet.
   Loaded by the main page and by the slides window, before any deck. */
const HT_KIT = {
  /** unit -> lesson record, filled by the deck files */
  lessons: {},

  /** Keeps a session's lesson record under its unit and returns it. */
  lesson(record) {
    HT_KIT.lessons[record.unit] = record;
    return record;
  },

  /** A week label that still works in a window without the subject registered. */
  weekText(lesson) {
    const subject = (typeof SUBJECTS !== 'undefined' && SUBJECTS[lesson.subject]) || lesson.subject;
    return weekLabel(subject, lesson.term, lesson.week);
  },

  /** The session's opening slide: title layout over a background. */
  opening(lesson, { section = 'open', background = '', art = 'right', notes = [] } = {}) {
    return {
      section,
      title: lesson.title,
      layout: 'title',
      background,
      art,
      notes,
      html: () => `<p class="t-kicker">${HT_KIT.weekText(lesson)} · Session ${lesson.n}</p>
        <h1 class="t-title">${lesson.title}</h1>
        <p class="t-sub">${lesson.focus}</p>
        <p class="t-meta">${lesson.minutes || 90} minutes</p>`,
    };
  },

  /** What learners will do today, one intention per build step. */
  intentions(lesson, { section = 'open', notes = [] } = {}) {
    const i = lesson.intentions;
    return {
      section,
      title: 'Today you will',
      notes,
      html: () => slidePoints([
        ['lightbulb', i.cognitive],
        ['hand', i.psychomotor],
        ['users', i.affective],
      ], { long: true }),
    };
  },

  /** One slide per key term, each with its picture, the strip growing. */
  termSlides(lesson, { section = 'terms', from = 0, to = lesson.terms.length, notes = {} } = {}) {
    const rows = lesson.terms.map((t) => [t[0], t[1], t[2]]);
    const slides = [];
    for (let at = from; at < to; at += 1) {
      const [word, , , picture, alt] = lesson.terms[at];
      slides.push({
        section,
        title: `Key term: ${word.replace(/<[^>]*>/g, '')}`,
        heading: 'Key term',
        notes: notes[at] || [`Say: ${lesson.terms[at][1]}`, `Ask: Where have you seen this at home or in a carinderia?`],
        html: () => slideTerm(rows, at, picture ? { picture, alt: alt || word } : null),
      });
    }
    return slides;
  },

  /** The session's terms, all together, one per build step. */
  termsRecap(lesson, { section = 'close' } = {}) {
    return {
      section,
      title: 'The words of today',
      notes: ['Do: Point to each term as it appears; learners say its meaning aloud.', 'Watch for: learners who read the term but cannot give an example.'],
      html: () => slideTermsAll(lesson.terms.map((t) => [t[0], t[1], t[2]]), { columns: 2 }),
    };
  },

  /** The exit slip every session ends with, with the learners' sheet to print. */
  exit(lesson, lines, { section = 'close', doc = '' } = {}) {
    return {
      section,
      title: 'Exit slip',
      print: doc ? { doc, label: 'Learners\' sheet' } : undefined,
      notes: [
        'Do: Learners copy the three lines on a one-fourth sheet of paper and answer before leaving.',
        'Say: One honest answer helps me plan tomorrow.',
      ],
      html: () => slidePaper(lines, { kind: 'slip', foot: ['Hand it to me at the door.', 'door-open'] }),
    };
  },
};
