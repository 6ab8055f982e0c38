// The library pages: galleries of covers from the library through a track,
// its clusters, a subject's period and its weeks, a week, down to a session.
// Every page is markup text drawn afresh from the registries each time the
// shell shows it; every card is a link to an address, so Back, Forward, pins
// and recent places treat the pages alike. The teacher's keepings (Mine), the
// pane (Pane), the view settings (PageView) and the assessments (Assess) each
// add their controls to the pages.
import * as Addresses from './addresses.js';
import { App } from './app.js';
import { Assess } from './assess.js';
import { CURRICULUM, curriculumCourses } from './curriculum.js';
import * as Lookup from './lookup.js';
import { Mine } from './mine.js';
import { Pane } from './pane.js';
import { PageView } from './view.js';

/** Each document kind's icon, so the kind reads at a glance in lists and panels. */
export const PAGE_DOC_ICON = {
  log: 'clipboard-list', overview: 'list-check', plan: 'file-lines', notes: 'note-sticky', module: 'book-open',
  sheet: 'users', assessment: 'clipboard-check', key: 'lock', pacing: 'calendar-week', cards: 'scissors',
};
/** Each document kind's picture among the application's pictures, for the drawn page of its cover. */
export const PAGE_DOC_ART = {
  log: 'week-calendar', overview: 'lesson-plan', plan: 'lesson-plan', notes: 'presenter-session',
  module: 'library-subjects', sheet: 'learning-activity', assessment: 'assessment-check', key: 'assessment-check',
  pacing: 'week-calendar', cards: 'learning-activity',
};
/** A kind the table does not know still gets an icon and a picture. */
export const PAGE_DOC_ICON_OTHER = 'file-lines';
export const PAGE_DOC_ART_OTHER = 'resource-folder';
/** The kinds printed for the learners, checked at first in a session's print set. */
export const PAGE_PRINT_FIRST = ['sheet', 'cards', 'assessment'];
/** The teacher's own kinds; every other kind is for the learners. */
export const PAGE_FOR_YOU = ['plan', 'overview', 'log', 'notes', 'key', 'pacing'];
/** A session's documents in the order a lesson uses them; other kinds follow in their own order. */
export const PAGE_SESSION_ORDER = ['plan', 'notes', 'sheet', 'cards', 'assessment', 'key'];
/** Recently used shows a short row: more would push the teacher's subjects off the first screen. */
export const PAGE_RECENT_MAX = 6;
/** The look of a cover that names neither colour nor icon. */
export const PAGE_ACCENT = '#17484a';
export const PAGE_ICON = 'book-open';
/** Document covers are paper under gold, apart from the teal of lessons. */
export const PAGE_DOC_ACCENT = '#c9a86a';
/** Where the application's own pictures live, by style. */
export const PAGE_ART_DIR = 'img/icons/';
/** Picture addresses in slide markup; lesson picture names are lower-case letters, digits and hyphens. */
export const PAGE_PICTURE_SRC = /src="([^"]*\/pictures\/([a-z0-9-]+)\.webp)"/g;
/** A leading "Session 2:" says nothing inside the session's own panel. */
export const PAGE_SESSION_PREFIX = /^\s*session\s+\d+\s*:\s*/i;
export const PAGE_VIEW_TITLE = 'How this page shows its items (Ctrl + mouse wheel: the cover size)';

/** The library pages and their pieces. */
export const Pages = {
  /** Deck id → the address of its cover picture ("" for none): slides are searched once per deck. */
  pictures: new Map(),

  // ---- Pages ----------------------------------------------------------------

  /**
   * The library: the teacher's places, their subjects and every track.
   * @returns {string} markup
   */
  library() {
    const view = Pages.view('library');
    const kept = Pages.keepings();
    const pins = kept.pins.map((hash) => Pages.placeItem(hash)).filter(Boolean);
    const recent = view.recent === false ? [] : kept.recent.filter((hash) => !kept.pins.includes(hash))
      .map((hash) => Pages.placeItem(hash)).filter(Boolean).slice(0, PAGE_RECENT_MAX);
    const placeCols = [['Title', 'title'], ['Where', 'where']];
    const courses = curriculumCourses();
    const mineCourses = courses.filter((c) => c.here).map((c) => Pages.courseCard(c, true));
    const tracks = CURRICULUM.tracks.map((track) => {
      const n = courses.filter((c) => c.track === track.id).length;
      const count = Pages.plural(n, 'course', 'courses');
      return {
        href: Addresses.browseAddress(track.id),
        cover: pageCover({ name: Pages.trackCover(track.id), accent: track.accent, icon: track.icon }),
        title: track.name,
        line: escapeHtml(track.blurb),
        badges: [[escapeHtml(count), 'count']],
        ready: true,
        row: { courses: escapeHtml(count), blurb: escapeHtml(track.blurb) },
      };
    });
    let html = Pages.open('library') +
      '<header class="pg-head"><div class="pg-head-text"><h1 class="pg-h1">Your library</h1>' +
      '<p class="pg-lede">Your subjects, and every subject of the Budgets of Work.</p></div>' +
      Pages.viewButton('library') + pageArt('library-subjects', 'pg-head-art') + '</header>' +
      Pages.continueCard();
    if (pins.length) {
      html += Pages.section(icon('thumbtack') + 'Pinned',
        Pages.gallery(pins, { size: 'medium', place: 'library', cls: 'pg-pins', columns: placeCols }));
    }
    if (recent.length) {
      html += Pages.section('Recently used',
        Pages.gallery(recent, { size: 'small', place: 'library', cls: 'pg-recent', columns: placeCols }));
    }
    html += Pages.section('My subjects', mineCourses.length
      ? Pages.gallery(mineCourses, { place: 'library', columns: Pages.courseColumns('Subject') })
      : Pages.noLessons());
    html += Pages.section('Browse all subjects', Pages.gallery(tracks, {
      size: 'medium', place: 'library', cls: 'pg-tracks',
      columns: [['Track', 'title'], ['Courses', 'courses'], ['What it is', 'blurb']],
    }));
    return html + '</div>';
  },

  /**
   * A track's subjects; for TechPro a grade's clusters or one cluster's electives.
   * @param {string} track a track id; an unknown one draws the library
   * @param {number|null} grade the TechPro grade, 11 when not given
   * @param {string} cluster a cluster id, or empty for the clusters
   * @returns {string} markup
   */
  browse(track, grade, cluster) {
    const info = CURRICULUM.tracks.find((t) => t.id === track);
    if (!info) return Pages.library();
    const courses = curriculumCourses().filter((c) => c.track === info.id);
    if (info.id !== 'techpro') {
      return Pages.open('browse') + Pages.head(escapeHtml(info.name), escapeHtml(info.blurb), 'browse') +
        Pages.gallery(courses.map((c) => Pages.courseCard(c, false)),
          { size: 'medium', place: 'browse', columns: Pages.courseColumns('Subject') }) + '</div>';
    }
    const g = Number.isInteger(grade) ? grade : 11;
    const one = g === 12;
    const inGrade = courses.filter((c) => c.grade === g);
    const tabs = '<nav class="pg-tabs" data-guide="weeks" aria-label="Grades">' + [11, 12].map((n) => {
      const href = Addresses.browseAddress('techpro', n, cluster);
      return '<a class="pg-tab" href="' + escapeHtml(href) + '"' + (n === g ? ' aria-current="page"' : '') +
        '>Grade ' + n + '</a>';
    }).join('') + '</nav>';
    if (cluster) {
      const known = CURRICULUM.clusters.find((c) => c.id === cluster);
      const line = 'TechPro Electives \u00b7 Grade ' + g + ' \u00b7 each elective in ' + (one ? 'one term' : 'three terms');
      const items = inGrade.filter((c) => c.cluster === cluster).map((c) => Pages.courseCard(c, false));
      return Pages.open('browse') + Pages.head(escapeHtml(known ? known.name : 'Cluster'), escapeHtml(line), 'browse') +
        tabs + Pages.gallery(items, { size: 'medium', place: 'browse',
        columns: [['Elective', 'title'], ['Grade', 'grade'], ['Status', 'status']] }) + '</div>';
    }
    const line = 'Grade ' + g + ': each elective is completed ' + (one ? 'within one term.' : 'in three terms.');
    const items = CURRICULUM.clusters.map((c) => {
      const own = inGrade.filter((course) => course.cluster === c.id);
      if (!own.length) return null;
      const here = own.some((course) => course.here);
      const count = escapeHtml(Pages.plural(own.length, 'elective', 'electives'));
      const hereBadge = here ? Pages.badge('On this computer', 'here') : '';
      return {
        href: Addresses.browseAddress('techpro', g, c.id),
        cover: pageCover({ name: 'cluster-' + c.id, accent: c.accent, icon: c.icon }),
        title: c.name,
        badges: [[count, 'count']].concat(here ? [['On this computer', 'here']] : []),
        ready: here,
        row: { electives: count, here: hereBadge },
      };
    });
    return Pages.open('browse') + Pages.head(escapeHtml(info.name), escapeHtml(line), 'browse') + tabs +
      Pages.gallery(items, { size: 'medium', place: 'browse',
        columns: [['Cluster', 'title'], ['Electives', 'electives'], ['', 'here']] }) + '</div>';
  },

  /**
   * A subject's period: its weeks with slides, and the weeks coming later.
   * @param {string} subject a registered subject id; an unknown one draws the library
   * @param {number} term the period to show
   * @returns {string} markup
   */
  subject(subject, term) {
    const record = Lookup.subjectById(subject);
    if (!record) return Pages.library();
    const terms = Array.isArray(record.terms) ? record.terms : [];
    const period = terms.find((p) => p.term === term) || terms.find((p) => Lookup.weeksOf(p).length) || terms[0] || null;
    const course = pageCourse(record);
    const view = Pages.view('subject');
    const word = periodWord(record);
    const lower = word.toLowerCase();
    const weeks = period ? Lookup.weeksOf(period) : [];
    const ready = weeks.filter((w) => Lookup.sessionsOf(w).some((s) => Lookup.deckById(s.deck)));
    const later = weeks.filter((w) => !ready.includes(w));
    const banner = '<header class="pg-banner" style="--accent:' + Slides.color(course.accent, PAGE_ACCENT) + '">' +
      pageCover({ name: 'subject-' + course.id, accent: course.accent, icon: course.icon, cls: 'pg-wide' }) +
      '<div class="pg-banner-text"><p class="pg-kicker">' +
      escapeHtml('Grade ' + course.grade + (record.cluster ? ' \u00b7 ' + record.cluster : '')) + '</p>' +
      '<h1 class="pg-h1">' + escapeHtml(record.name) + '</h1>' +
      '<p class="pg-lede">' + escapeHtml('Lessons as the ' + (record.source || 'Budget of Work') + ' sets them.') + '</p>' +
      '</div></header>';
    const tabs = '<nav class="pg-tabs" data-guide="weeks" aria-label="' + escapeHtml(word + 's') + '">' + terms.map((p) => {
      const current = period && p.term === period.term;
      return '<a class="pg-tab' + (Lookup.weeksOf(p).length ? '' : ' pg-faded') + '" href="' +
        escapeHtml(Addresses.subjectAddress(record.id, p.term)) + '"' + (current ? ' aria-current="page"' : '') + '>' +
        escapeHtml(periodName(record, p.term)) + '</a>';
    }).join('') + '</nav>';
    let main;
    if (ready.length) {
      const items = ready.map((w) => Pages.weekItem(record.id, period.term, w.week));
      const gallery = Pages.gallery(items, { place: 'subject', cls: 'pg-weeks', columns: [['Week', 'week'],
        ['Title', 'title'], ['Sessions with slides', 'slides'], ['Taught', 'taught'], ['Status', 'status']] });
      main = Pages.withPane(view.pane === 'details' ? 'details' : '', items.map((i) => i.key), gallery);
    } else {
      main = Pages.empty('week-calendar', weeks.length ? 'No week of this ' + lower + ' has its slides yet.'
        : 'This ' + lower + ' is not planned yet.');
    }
    let laterHtml = '';
    if (view.later !== false && later.length) {
      laterHtml = Pages.section('Coming later', '<ul class="pg-later">' + later.map((w) =>
        '<li><a class="pg-later-link" href="' + escapeHtml(Addresses.subjectAddress(record.id, period.term, w.week)) + '"><b>Week ' +
        escapeHtml(w.week) + '</b> ' + escapeHtml(w.title) + '</a></li>').join('') + '</ul>');
    }
    return Pages.open('subject') + banner + Pages.continueCard() +
      '<div class="pg-bar"><h2 class="pg-h2-unseen">Weeks</h2>' + tabs + Pages.viewButton('subject') + '</div>' + main +
      laterHtml + '</div>';
  },

  /**
   * A week: its sessions, its documents and each session's documents.
   * @param {string} subject a registered subject id
   * @param {number} term
   * @param {number} week an unknown week draws the subject's period
   * @returns {string} markup
   */
  week(subject, term, week) {
    const found = Lookup.weekOf(subject, term, week);
    if (!found) return Pages.subject(subject, term);
    const { record, period, week: wk } = found;
    const t = period.term;
    const hash = Addresses.subjectAddress(record.id, t, wk.week);
    Pages.used(hash);
    const view = Pages.view('week');
    const label = weekLabel(record, t, wk.week);
    const sessions = Lookup.sessionsOf(wk);
    const weekDocs = Pages.weekDocs(record, t, wk.week);
    const perSession = sessions.map((s) => ({ session: s, docs: Pages.sessionDocsOf(record, t, wk.week, s.n) }))
      .filter((entry) => entry.docs.length);
    const course = pageCourse(record);
    const badges = Pages.badge(sessions.length ? Pages.plural(sessions.length, 'session', 'sessions') : 'Sessions to come',
      sessions.length ? 'count' : 'soon') + (wk.status ? Pages.badge(wk.status, 'status') : '');
    const banner = '<header class="pg-banner" style="--accent:' + Slides.color(course.accent, PAGE_ACCENT) + '">' +
      Pages.weekCover(record, t, wk.week, 'pg-wide') +
      '<div class="pg-banner-text"><p class="pg-kicker">' + escapeHtml(record.name + ' \u00b7 ' + label) + '</p>' +
      '<h1 class="pg-h1">' + escapeHtml(wk.title) + '</h1><div class="pg-badges">' + badges + '</div>' +
      '<div class="pg-actions">' + pageAssessAdd(record, sessions.map((s) => s.unit)) + '</div></div></header>';
    const items = sessions.map((s) => Pages.sessionItem(record.id, t, wk.week, s));
    let body;
    if (items.length) {
      body = Pages.gallery(items, { place: 'week', cls: 'pg-sessions', columns: [['Session', 'n'], ['Title', 'title'],
        ['What it teaches', 'focus'], ['Slides', 'slides'], ['Documents', 'docs'], ['Your place', 'at'], ['Taught', 'taught']] });
    } else {
      const competencies = Array.isArray(wk.competencies) ? wk.competencies : [];
      body = Pages.empty('week-calendar', 'This week\'s sessions are not written yet.', competencies.length
        ? '<p class="pg-teaches">' + escapeHtml('What it teaches: the ' + (record.source || 'Budget of Work')) + '</p>' +
          '<ul class="pg-competencies">' + competencies.map((c) => '<li>' + escapeHtml(c) + '</li>').join('') + '</ul>'
        : '');
    }
    if (weekDocs.length) {
      body += Pages.section('The week\'s documents', Pages.gallery(weekDocs.map((d) => Pages.docCard(record.id, d)),
        { size: 'small', place: 'week', cls: 'pg-docs', columns: [['Document', 'title'], ['Page', 'page']] }));
    }
    if (perSession.length) {
      body += Pages.section('Each session\'s documents', Pages.sessionDocs(record, t, wk.week, perSession));
    }
    const keys = items.map((i) => i.key).concat(weekDocs.map((d) => Addresses.docsAddress(record.id, d.id)),
      perSession.flatMap((entry) => entry.docs.map((d) => Addresses.docsAddress(record.id, d.id))));
    const pane = view.pane === 'details' || view.pane === 'preview' ? view.pane : '';
    return Pages.open('week') + banner + '<div class="pg-bar"><h2 class="pg-h2">Sessions</h2>' + Pages.viewButton('week') +
      '</div>' + Pages.withPane(pane, keys, body) + '</div>';
  },

  /**
   * A session: teach it, and print its set of documents.
   * @param {string} subject a registered subject id
   * @param {number} term
   * @param {number} week
   * @param {number} n the session's number; an unknown one draws its week
   * @returns {string} markup
   */
  session(subject, term, week, n) {
    const found = Lookup.weekOf(subject, term, week);
    const sessions = found ? Lookup.sessionsOf(found.week) : [];
    const at = sessions.findIndex((s) => s.n === n);
    if (at < 0) return Pages.week(subject, term, week);
    const { record, period, week: wk } = found;
    const t = period.term;
    const s = sessions[at];
    const hash = Addresses.subjectAddress(record.id, t, wk.week, s.n);
    Pages.used(hash);
    const deck = Lookup.deckById(s.deck);
    const course = pageCourse(record);
    const accent = Slides.color(course.accent, PAGE_ACCENT);
    const docs = Pages.sessionDocsOf(record, t, wk.week, s.n);
    const mine = Pages.mine();
    const taught = Pages.taughtOn(hash);

    let actions = '';
    if (deck) {
      const k = Pages.position(deck) + 1;
      actions += '<a class="pg-btn pg-btn-primary" data-guide="start" href="' + escapeHtml(Addresses.deckAddress(deck.id)) + '">' +
        (k > 1 ? icon('rotate') + 'Continue at slide ' + k : icon('play') + 'Start teaching') + '</a>';
    } else {
      actions += Pages.badge('Slides to come', 'soon');
    }
    actions += Pages.pin(hash, s.title);
    if (mine) {
      const attr = ' data-taught="' + escapeHtml(hash) + '" data-guide="taught"';
      actions += taught
        ? '<span class="pg-taught">' + icon('circle-check') + escapeHtml('Taught on ' + Pages.date(taught, false)) + '</span>' +
          '<button type="button" class="pg-btn pg-btn-small"' + attr + '>Clear the mark</button>'
        : '<button type="button" class="pg-btn"' + attr + '>' + icon('check') + 'Mark as taught</button>';
    }
    actions += pageAssessAdd(record, [s.unit]);
    const banner = '<header class="pg-banner" style="--accent:' + accent + '">' +
      Pages.sessionCover(s, deck, 'pg-wide') +
      '<div class="pg-banner-text"><p class="pg-kicker">' + escapeHtml(record.name + ' \u00b7 ' +
        weekLabel(record, t, wk.week) + ' \u00b7 Session ' + s.n + ' of ' + sessions.length) + '</p>' +
      '<h1 class="pg-h1">' + escapeHtml(s.title) + '</h1>' +
      (s.focus ? '<p class="pg-lede">' + escapeHtml(s.focus) + '</p>' : '') +
      '<div class="pg-actions">' + actions + '</div></div></header>';

    let teach;
    if (deck) {
      const slides = Array.isArray(deck.slides) ? deck.slides : [];
      const parts = (Array.isArray(deck.sections) ? deck.sections : []).map((section) => {
        const first = slides.findIndex((slide) => slide && slide.section === section.id);
        if (first < 0) return '';
        const count = slides.filter((slide) => slide && slide.section === section.id).length;
        return '<li><span class="pg-dot" style="background:' + Slides.color(section.color, accent) + '"></span>' +
          '<a href="' + escapeHtml(Addresses.deckAddress(deck.id, first + 1)) + '">' +
          escapeHtml(section.title) + '</a><span class="pg-count">' +
          escapeHtml(Pages.plural(count, 'slide', 'slides')) + '</span></li>';
      }).join('');
      teach = '<ul class="pg-parts">' + parts + '</ul><p class="pg-note">' + escapeHtml(slides.length +
        ' slides. Press F to present full screen, P for the projector.') + '</p>';
    } else {
      teach = '<p class="pg-note">The slides of this session are not ready yet.</p>';
    }

    let print;
    if (docs.length) {
      print = '<ul class="pg-printlist">' + docs.map((d) => {
        const label = String(d.label || '');
        return '<li><label class="pg-check"><input type="checkbox" value="' + escapeHtml(d.id) + '"' +
          (PAGE_PRINT_FIRST.includes(d.kind) ? ' checked' : '') + '>' + icon(Pages.docIcon(d.kind)) +
          '<span>' + escapeHtml(label) + '</span></label><a class="pg-open" href="' +
          escapeHtml(Addresses.docsAddress(record.id, d.id)) + '" title="Open it in All documents" aria-label="' +
          escapeHtml('Open ' + label) + '">Open</a></li>';
      }).join('') + '</ul>' +
        '<button type="button" class="pg-btn pg-btn-primary" data-printset-go data-guide="printset-go print">' + icon('print') + 'Print the checked</button>' +
        '<p class="pg-note">The learners\' sheets and the assessment are checked; the plan, the notes and the key are for you.</p>';
    } else {
      print = '<p class="pg-note">No documents for this session yet.</p>';
    }

    const step = (other, dir) => {
      if (!other) return '';
      const text = escapeHtml('Session ' + other.n + ': ' + other.title);
      return '<a class="pg-step pg-step-' + dir + '" href="' + escapeHtml(Addresses.subjectAddress(record.id, t, wk.week, other.n)) + '">' +
        (dir === 'prev' ? icon('chevron-left') + text : text + icon('chevron-right')) + '</a>';
    };
    const steps = step(sessions[at - 1], 'prev') + step(sessions[at + 1], 'next');

    return '<div class="pg pg-session-page">' + banner +
      '<div class="pg-panels">' +
      '<section class="pg-panel" aria-label="Teach"><h2 class="pg-h2">' + pageArt('presenter-session', 'pg-panel-art') +
      'Teach</h2>' + teach + '</section>' +
      '<section class="pg-panel" aria-label="Print set" data-printset data-guide="printset"><h2 class="pg-h2">' +
      pageArt('handouts-print', 'pg-panel-art') + 'Print set</h2>' + print + '</section></div>' +
      (steps ? '<nav class="pg-steps" aria-label="The other sessions of this week">' + steps + '</nav>' : '') + '</div>';
  },

  /**
   * The path of a route, from the library down.
   * @param {object} route from App.parse
   * @returns {Array<[string, string]>} [label, address] items
   */
  crumbs(route) {
    const items = [['Library', '#/']];
    if (!route) return items;
    if (route.page === 'browse') {
      const track = CURRICULUM.tracks.find((t) => t.id === route.track);
      if (!track) return items;
      items.push([track.name, Addresses.browseAddress(track.id)]);
      if (track.id === 'techpro' && Number.isInteger(route.grade)) {
        items.push(['Grade ' + route.grade, Addresses.browseAddress('techpro', route.grade)]);
        const cluster = CURRICULUM.clusters.find((c) => c.id === route.cluster);
        if (cluster) items.push([cluster.name, Addresses.browseAddress('techpro', route.grade, cluster.id)]);
      }
      return items;
    }
    if (route.page === 'assess') {
      items.push(['Assessments', Addresses.assessAddress()]);
      const found = route.id ? Assess.get(route.id) : null;
      if (found) items.push([found.name || 'Untitled assessment', Addresses.assessAddress(route.id)]);
      return items;
    }
    const record = Lookup.subjectById(route.subject);
    if (!record) return items;
    items.push([subjectShortName(record), Addresses.subjectAddress(record.id)]);
    if (Number.isInteger(route.term)) {
      items.push([periodName(record, route.term), Addresses.subjectAddress(record.id, route.term)]);
      if (Number.isInteger(route.week)) {
        items.push(['Week ' + route.week, Addresses.subjectAddress(record.id, route.term, route.week)]);
        if (Number.isInteger(route.session)) {
          items.push(['Session ' + route.session, Addresses.subjectAddress(record.id, route.term, route.week, route.session)]);
        }
      }
    }
    if (route.page === 'docs') items.push(['All documents', Addresses.docsAddress(record.id)]);
    return items;
  },

  // ---- Gallery items ----------------------------------------------------------

  /**
   * A kept place (a pin, a recent place) as a gallery item that says where it is.
   * @param {string} hash the place's address
   * @returns {object|null} null when the place is gone
   */
  placeItem(hash) {
    const route = App.parse(hash);
    const record = Lookup.subjectById(route.subject);
    if (!record) return null;
    const short = subjectShortName(record);
    let where;
    let item;
    if (route.page === 'subject') {
      item = Pages.courseCard(pageCourse(record), true);
      where = item.kickerText;
    } else if (route.page === 'docs') {
      const doc = route.doc ? Lookup.docsOf(record).find((d) => d.id === route.doc) : null;
      if (!doc) return null;
      where = short + ' \u00b7 ' + (doc.week || 'The term') + (doc.session ? ' \u00b7 Session ' + doc.session : '');
      item = Pages.docCard(record.id, doc);
    } else if (route.page === 'week') {
      if (!Lookup.weekOf(record.id, route.term, route.week)) return null;
      where = short + ' \u00b7 ' + weekLabel(record, route.term, route.week);
      item = Pages.weekItem(record.id, route.term, route.week);
    } else if (route.page === 'session') {
      const found = Lookup.weekOf(record.id, route.term, route.week);
      const session = found && Lookup.sessionsOf(found.week).find((s) => s.n === route.session);
      if (!session) return null;
      where = short + ' \u00b7 Week ' + route.week + ' \u00b7 Session ' + route.session;
      item = Pages.sessionItem(record.id, route.term, route.week, session);
    } else {
      return null;
    }
    item.kicker = escapeHtml(where);
    item.row = Object.assign({}, item.row, { where: escapeHtml(where) });
    return item;
  },

  /**
   * A course's card: a link with a pin when its lessons are here, faded when coming.
   * @param {object} course from curriculumCourse
   * @param {boolean} withCluster whether the kicker names the cluster
   * @returns {object} gallery item
   */
  courseCard(course, withCluster) {
    const cluster = CURRICULUM.clusters.find((c) => c.id === course.cluster);
    const track = CURRICULUM.tracks.find((t) => t.id === course.track);
    const group = cluster ? cluster.name : track ? track.name : 'Core Subjects';
    const kickerText = 'Grade ' + course.grade + (withCluster ? ' \u00b7 ' + group : '');
    const href = course.here ? Addresses.subjectAddress(course.appId) : '';
    const status = course.here ? ['On this computer', 'here'] : ['Not available yet', 'soon'];
    return {
      href,
      cover: pageCover({ name: 'subject-' + course.id, accent: course.accent, icon: course.icon }),
      kicker: escapeHtml(kickerText),
      kickerText,
      title: course.name,
      badges: [[status[0], status[1]]],
      cls: course.here ? '' : 'pg-soon',
      pin: href,
      key: href,
      ready: course.here,
      row: { grade: 'Grade ' + course.grade, cluster: escapeHtml(group), status: Pages.badge(status[0], status[1]) },
    };
  },

  /**
   * A week as a gallery item.
   * @param {string} subject a registered subject id
   * @param {number} term
   * @param {number} week
   * @returns {object|null} null for a week the subject does not have
   */
  weekItem(subject, term, week) {
    const found = Lookup.weekOf(subject, term, week);
    if (!found) return null;
    const { record, period, week: wk } = found;
    const t = period.term;
    const hash = Addresses.subjectAddress(record.id, t, wk.week);
    const sessions = Lookup.sessionsOf(wk);
    const withSlides = sessions.filter((s) => Lookup.deckById(s.deck)).length;
    const showTaught = Pages.view('subject').taught !== false;
    const taught = sessions.filter((s) => Pages.taughtOn(Addresses.subjectAddress(record.id, t, wk.week, s.n))).length;
    const slides = withSlides + ' of ' + sessions.length;
    const badges = [[escapeHtml(slides + ' sessions with slides'), 'count']];
    if (showTaught && taught) badges.push([icon('check') + escapeHtml(taught + ' of ' + sessions.length + ' taught'), 'taught']);
    if (wk.status) badges.push([escapeHtml(wk.status), 'status']);
    return {
      href: hash,
      cover: Pages.weekCover(record, t, wk.week, ''),
      kicker: 'Week ' + escapeHtml(wk.week),
      title: wk.title,
      badges,
      pin: hash,
      key: hash,
      ready: withSlides > 0,
      row: {
        week: 'Week ' + escapeHtml(wk.week), slides: escapeHtml(slides),
        taught: showTaught && taught ? escapeHtml(taught + ' of ' + sessions.length) : '',
        status: wk.status ? Pages.badge(wk.status, 'status') : '',
      },
    };
  },

  /**
   * A session as a gallery item, with Start (or the remembered slide) when it has slides.
   * @param {string} subject a registered subject id
   * @param {number} term
   * @param {number} week
   * @param {number|object} session its number, or its record in the week
   * @returns {object|null} null for a session the week does not have
   */
  sessionItem(subject, term, week, session) {
    const found = Lookup.weekOf(subject, term, week);
    if (!found) return null;
    const { record, period, week: wk } = found;
    const s = typeof session === 'object' && session ? session : Lookup.sessionsOf(wk).find((x) => x.n === session);
    if (!s) return null;
    const hash = Addresses.subjectAddress(record.id, period.term, wk.week, s.n);
    const deck = Lookup.deckById(s.deck);
    const count = deck && Array.isArray(deck.slides) ? deck.slides.length : 0;
    const taught = Pages.view('week').taught !== false ? Pages.taughtOn(hash) : '';
    const k = deck ? Pages.position(deck) + 1 : 0;
    const badges = [deck ? [escapeHtml(Pages.plural(count, 'slide', 'slides')), 'count'] : ['Slides to come', 'soon']];
    if (taught) badges.push([icon('check') + escapeHtml('Taught ' + Pages.date(taught, true)), 'taught']);
    let extra = '';
    if (deck) {
      const label = k > 1 ? 'Slide ' + k : 'Start';
      extra = '<button type="button" class="pg-btn pg-btn-primary pg-btn-small pg-start" data-guide="start" data-go="' +
        escapeHtml(Addresses.deckAddress(deck.id)) + '" aria-label="' + escapeHtml(label + ': ' + s.title) + '">' +
        icon(k > 1 ? 'rotate' : 'play') + escapeHtml(label) + '</button>';
    }
    return {
      href: hash,
      cover: Pages.sessionCover(s, deck, ''),
      kicker: 'Session ' + escapeHtml(s.n),
      title: s.title,
      line: escapeHtml(s.focus || ''),
      badges,
      cls: deck ? '' : 'pg-soon',
      extra,
      pin: hash,
      key: hash,
      ready: !!deck,
      row: {
        n: 'Session ' + escapeHtml(s.n), focus: escapeHtml(s.focus || ''), slides: deck ? String(count) : '',
        docs: String(Pages.sessionDocsOf(record, period.term, wk.week, s.n).length),
        at: k > 1 ? escapeHtml('slide ' + k + ' of ' + count) : '',
        taught: taught ? escapeHtml(Pages.date(taught, false)) : '',
      },
    };
  },

  /**
   * A document as a gallery item.
   * @param {string} subject a subject id
   * @param {object} doc a document record of the subject
   * @returns {object} gallery item
   */
  docCard(subject, doc) {
    const hash = Addresses.docsAddress(subject, doc.id);
    return {
      href: hash,
      cover: pageDocCover(doc),
      title: doc.label,
      line: doc.landscape ? 'Landscape' : '',
      pin: hash,
      key: hash,
      ready: true,
      row: { page: doc.landscape ? 'Landscape' : 'Portrait' },
    };
  },

  // ---- Page pieces ---------------------------------------------------------------

  /**
   * A card: the cover, the kicker, the title as the card's link, the line, the badges, the extra and the pin.
   * @param {object} item gallery item
   * @returns {string} markup
   */
  card(item) {
    const cls = ['pg-card'].concat(item.cls ? [item.cls] : [], item.href ? ['pg-go'] : []).join(' ');
    // Quibo's guides ring the first card that opens a subject, a week or a session.
    let guide = '';
    if (item.href && item.href.startsWith('#/s/')) guide = item.href.includes('/w') ? ' data-guide="subject-card week-card session-card"' : ' data-guide="subject-card"';
    else if (item.href && item.href.includes('/w')) guide = ' data-guide="week-card session-card"';
    const title = item.href
      ? '<a class="pg-link"' + guide + ' href="' + escapeHtml(item.href) + '">' + escapeHtml(item.title) + '</a>'
      : '<span>' + escapeHtml(item.title) + '</span>';
    return '<article class="' + escapeHtml(cls) + '" data-guide="tracks"' + (item.key ? ' data-key="' + escapeHtml(item.key) + '"' : '') + '>' +
      (item.cover || '') + '<div class="pg-card-body">' +
      (item.kicker ? '<p class="pg-kicker">' + item.kicker + '</p>' : '') +
      '<h3 class="pg-title">' + title + '</h3>' +
      (item.line ? '<p class="pg-line">' + item.line + '</p>' : '') +
      Pages.badges(item.badges) + (item.extra || '') + '</div>' +
      (item.pin ? Pages.pin(item.pin, item.title) : '') + '</article>';
  },

  /**
   * A pin button, drawn only once the teacher's places are kept.
   * @param {string} hash the address it keeps
   * @param {string} title the place's title, for its label
   * @returns {string} markup
   */
  pin(hash, title) {
    const mine = Pages.mine();
    if (!mine || !hash) return '';
    const pinned = !!mine.pinned(hash);
    return '<button type="button" class="pg-pin" data-guide="week-pin" data-pin="' + escapeHtml(hash) + '" aria-pressed="' + pinned + '" title="' +
      (pinned ? 'Unpin from the library' : 'Pin to the library') + '" aria-label="' +
      escapeHtml((pinned ? 'Unpin ' : 'Pin ') + title) + '">' + icon('thumbtack') + '</button>';
  },

  /**
   * A gallery of items in the page's view: its order and layout.
   * @param {Array<object|null>} items empty ones are dropped
   * @param {object} options size ("large" when not given), place, cls, columns for the table
   * @returns {string} markup
   */
  gallery(items, { size = 'large', place = '', cls = '', columns = null } = {}) {
    const view = Pages.view(place);
    let list = items.filter(Boolean);
    if (view.sort === 'az') {
      list = list.slice().sort((a, b) => String(a.title).localeCompare(String(b.title)));
    } else if (view.sort === 'ready') {
      list = list.filter((i) => i.ready).concat(list.filter((i) => !i.ready));
    }
    const layout = view.layout || size;
    if (layout === 'details' && columns) return Pages.table(list, columns, cls);
    const shown = layout === 'details' ? 'list' : layout;
    return '<div class="pg-gallery pg-' + escapeHtml(shown) + (cls ? ' ' + escapeHtml(cls) : '') + '">' +
      list.map((item) => Pages.card(item)).join('') + '</div>';
  },

  /**
   * The details table of a gallery: the title cell is the link, the others the item's row.
   * @param {object[]} items
   * @param {Array<[string, string]>} columns [heading, key]; the key "title" is the title cell
   * @param {string} cls
   * @returns {string} markup
   */
  table(items, columns, cls) {
    const head = columns.map(([heading]) => '<th scope="col">' + escapeHtml(heading) + '</th>').join('');
    const rows = items.map((item) => {
      const cells = columns.map(([, key]) => {
        if (key !== 'title') return '<td>' + ((item.row && item.row[key]) || '') + '</td>';
        const title = item.href ? '<a class="pg-link" href="' + escapeHtml(item.href) + '">' + escapeHtml(item.title) + '</a>'
          : escapeHtml(item.title);
        return '<td class="pg-cell-title">' + title + (item.extra || '') + '</td>';
      }).join('');
      return '<tr' + (item.cls ? ' class="' + escapeHtml(item.cls) + '"' : '') +
        (item.key ? ' data-key="' + escapeHtml(item.key) + '"' : '') + '>' + cells + '</tr>';
    }).join('');
    return '<table class="pg-table' + (cls ? ' ' + escapeHtml(cls) : '') + '"><thead><tr>' + head + '</tr></thead><tbody>' +
      rows + '</tbody></table>';
  },

  /**
   * The opening tag of a page's frame, with the classes its view and the look ask for.
   * @param {string} place library, browse, subject or week
   * @returns {string} markup, closed by the caller
   */
  open(place) {
    const view = Pages.view(place);
    const look = Pages.personal();
    const cls = ['pg'].concat(view.lines === false ? ['pg-no-lines'] : [], view.badges === false ? ['pg-no-badges'] : [],
      look.spacing === 'compact' ? ['pg-compact'] : [], look.text === 'large' ? ['pg-big'] : []);
    return '<div class="' + cls.join(' ') + '" data-place="' + escapeHtml(place) + '">';
  },

  /**
   * The View button of a page's head, drawn once the view settings exist.
   * @param {string} place
   * @returns {string} markup
   */
  viewButton(place) {
    return '<button type="button" class="pg-btn pg-view" data-guide="view" data-view-open="' + escapeHtml(place) + '" title="' +
      PAGE_VIEW_TITLE + '">' + icon('sliders') + '<span>View</span></button>';
  },

  /**
   * Continue where you stopped: the deck the presenter remembers, as a wide link.
   * @returns {string} markup, empty without a remembered deck
   */
  continueCard() {
    const prefs = Pages.presenterPrefs();
    const deck = prefs ? Lookup.deckById(prefs.deck) : null;
    if (!deck) return '';
    const count = Array.isArray(deck.slides) ? deck.slides.length : 0;
    const k = Pages.position(deck) + 1;
    const record = Lookup.subjectById(deck.subject);
    const where = (record ? periodName(record, deck.term) : 'Term ' + deck.term) + ', Week ' + deck.week + ', Session ' +
      deck.session + ' \u00b7 slide ' + k + ' of ' + count;
    return '<a class="pg-continue" data-guide="continue" href="' + escapeHtml(Addresses.deckAddress(deck.id)) + '">' +
      pageCover({ src: pageDeckPicture(deck), focusTop: true, art: 'presenter-session', cls: 'pg-continue-cover' }) +
      '<span class="pg-continue-text"><span class="pg-continue-head">Continue where you stopped</span>' +
      '<strong class="pg-continue-title">' + escapeHtml(deck.title) + '</strong>' +
      '<span class="pg-continue-where">' + escapeHtml(where) + '</span></span>' +
      '<span class="pg-continue-go">' + icon('play') + 'Continue</span></a>';
  },

  /**
   * Each session's documents, without covers, so a week's documents read at a glance.
   * @param {object} record the subject
   * @param {number} term
   * @param {number} week
   * @param {Array<{session: object, docs: object[]}>} entries sessions that have documents
   * @returns {string} markup
   */
  sessionDocs(record, term, week, entries) {
    const viewTaught = Pages.view('week').taught !== false;
    return '<div class="pg-sdocs-all">' + entries.map(({ session: s, docs }) => {
      const hash = Addresses.subjectAddress(record.id, term, week, s.n);
      const taught = viewTaught ? Pages.taughtOn(hash) : '';
      const line = escapeHtml('Session ' + s.n + ' \u00b7 ' + Pages.plural(docs.length, 'document', 'documents')) +
        (taught ? ' \u00b7 ' + icon('check') + escapeHtml('Taught ' + Pages.date(taught, true)) : '');
      const list = (heading, own) => (own.length ? '<h4 class="pg-sdocs-for">' + heading + '</h4><ul class="pg-sdoc-list">' +
        own.map((d) => {
          const dh = Addresses.docsAddress(record.id, d.id);
          return '<li class="pg-sdoc" data-key="' + escapeHtml(dh) + '">' + icon(Pages.docIcon(d.kind)) +
            '<a href="' + escapeHtml(dh) + '"' + (d.landscape ? ' title="A landscape page"' : '') + '>' +
            escapeHtml(Pages.docShortLabel(d.label)) + '</a>' + Pages.pin(dh, d.label) + '</li>';
        }).join('') + '</ul>' : '');
      return '<section class="pg-sdocs"><span class="pg-sdocs-n" aria-hidden="true">' + escapeHtml(s.n) + '</span>' +
        '<div class="pg-sdocs-body"><h3 class="pg-title"><a href="' + escapeHtml(hash) + '">' + escapeHtml(s.title) +
        icon('chevron-right') + '</a></h3><p class="pg-line">' + line + '</p>' +
        list('For you', docs.filter((d) => PAGE_FOR_YOU.includes(d.kind))) +
        list('For the learners', docs.filter((d) => !PAGE_FOR_YOU.includes(d.kind))) + '</div></section>';
    }).join('') + '</div>';
  },

  // ---- Internals -----------------------------------------------------------------

  /** The week's own documents, then the period's pacing guides (named "T2 …" by file, T2 a whole word). */
  weekDocs(record, term, week) {
    const label = weekLabel(record, term, week);
    const docs = Lookup.docsOf(record);
    const own = docs.filter((d) => d.week === label && !d.session);
    const pacing = new RegExp('^T' + term + '(?=[ -]|$)');
    return own.concat(docs.filter((d) => d.kind === 'pacing' && pacing.test(String(d.file || '')) && !own.includes(d)));
  },

  /** A session's documents in the order a lesson uses them. */
  sessionDocsOf(record, term, week, n) {
    const label = weekLabel(record, term, week);
    const docs = Lookup.docsOf(record).filter((d) => d.week === label && Number(d.session) === n);
    const rank = (d) => (PAGE_SESSION_ORDER.includes(d.kind) ? PAGE_SESSION_ORDER.indexOf(d.kind) : PAGE_SESSION_ORDER.length);
    return docs.map((d, i) => [d, i]).sort((a, b) => (rank(a[0]) - rank(b[0])) || (a[1] - b[1])).map(([d]) => d);
  },

  /** A document's label inside its session's panel: no "Session 2:" in front, a capital first letter. */
  docShortLabel(label) {
    const text = String(label || '').replace(PAGE_SESSION_PREFIX, '');
    return text.charAt(0).toUpperCase() + text.slice(1);
  },

  docIcon(kind) {
    return Object.prototype.hasOwnProperty.call(PAGE_DOC_ICON, kind) ? PAGE_DOC_ICON[kind] : PAGE_DOC_ICON_OTHER;
  },


  trackCover(id) {
    return id === 'core' ? 'track-core-subjects' : id === 'techpro' ? 'track-techpro-electives' : 'track-' + id + '-subjects';
  },

  /** A week's cover: the made one, else drawn with the calendar picture and its number. */
  weekCover(record, term, week, cls) {
    const course = pageCourse(record);
    return pageCover({ name: record.id + '-t' + term + '-w' + String(week).padStart(2, '0'), accent: course.accent,
      icon: course.icon, art: 'week-calendar', mark: 'Week ' + week, cls });
  },

  /** A session's cover: a picture from its slides, else drawn with its number. */
  sessionCover(session, deck, cls) {
    const record = deck ? Lookup.subjectById(deck.subject) : null;
    const course = record ? pageCourse(record) : null;
    return pageCover({ src: deck ? pageDeckPicture(deck) : '', focusTop: true, art: 'presenter-session',
      mark: 'Session ' + session.n, accent: course ? course.accent : '', icon: course ? course.icon : '', cls });
  },

  /** The table columns of course cards. */
  courseColumns(first) { return [[first, 'title'], ['Grade', 'grade'], ['Cluster', 'cluster'], ['Status', 'status']]; },

  /** What My subjects shows while no lessons are on this computer. */
  noLessons() {
    const link = (href, iconName, text, primary) => '<a class="pg-btn' + (primary ? ' pg-btn-primary' : '') + '" href="' +
      href + '">' + icon(iconName) + text + '</a>';
    return '<div class="pg-empty">' + pageArt('library-subjects', 'pg-empty-art') +
      '<div><h3 class="pg-empty-head">No lessons on this computer yet</h3><div class="pg-actions">' +
      link(Addresses.browseAddress('techpro', 11), 'toolbox', 'TechPro electives', true) + link(Addresses.browseAddress('core'), 'school', 'Core subjects') +
      link(Addresses.browseAddress('specialized'), 'award', 'Specialized subjects') + '</div></div></div>';
  },

  /** A calm panel for a gallery with nothing in it yet. */
  empty(art, sentence, more = '') {
    return '<div class="pg-empty">' + pageArt(art, 'pg-empty-art') + '<div><p class="pg-empty-line">' + escapeHtml(sentence) +
      '</p>' + more + '</div></div>';
  },

  head(title, line, place) {
    return '<header class="pg-head"><div class="pg-head-text"><h1 class="pg-h1">' + title + '</h1><p class="pg-lede">' + line +
      '</p></div>' + Pages.viewButton(place) + '</header>';
  },

  section(heading, body) {
    return '<section class="pg-section"><h2 class="pg-h2">' + heading + '</h2>' + body + '</section>';
  },

  badge(text, kind) { return '<span class="pg-badge pg-badge-' + escapeHtml(kind) + '">' + escapeHtml(text) + '</span>'; },

  /** An item's badges; their markup is already made safe by whoever built the item. */
  badges(list) {
    if (!Array.isArray(list) || !list.length) return '';
    return '<div class="pg-badges">' + list.map(([markup, kind]) =>
      '<span class="pg-badge pg-badge-' + escapeHtml(kind) + '">' + markup + '</span>').join('') + '</div>';
  },

  /** Galleries beside the pane, when the page's view asks for one and the pane exists. */
  withPane(kind, keys, body) {
    if (!kind || !keys.length) return body;
    return '<div class="pg-with-pane"><div class="pg-main">' + body + '</div>' + Pane.html(kind, keys) + '</div>';
  },

  plural(n, one, many) { return n + ' ' + (n === 1 ? one : many); },

  view(place) {
    if (!place) return {};
    return PageView.get(place) || {};
  },

  personal() {
    return PageView.personal() || {};
  },

  mine() { return Mine; },

  keepings() {
    const kept = Mine.read() || {};
    return { pins: Array.isArray(kept.pins) ? kept.pins : [], recent: Array.isArray(kept.recent) ? kept.recent : [] };
  },

  taughtOn(hash) { return Mine.taughtOn(hash) || ''; },

  used(hash) {
    Mine.used(hash);
  },

  date(iso, short) { return Mine.date(iso, short); },

  presenterPrefs() {
    if (!App.presenter || !App.presenter.prefs) return null;
    return App.presenter.prefs;
  },

  /** The slide the presenter remembers for a deck, from 0. */
  position(deck) {
    const prefs = Pages.presenterPrefs();
    const at = prefs && prefs.positions ? prefs.positions[deck.id] : 0;
    return Number.isInteger(at) && at > 0 ? at : 0;
  },
};

/**
 * A cover: the lesson's picture, the made cover of that name, or one drawn from
 * the accent and icon (3:2, or 16:9 with the class pg-wide).
 * @param {object} options name, src, accent, icon, art, mark, cls, focusTop
 * @returns {string} markup
 */
export function pageCover({ name = '', src = '', accent = '', icon: iconName = '', art = '', mark = '', cls = '', focusTop = false } = {}) {
  const classes = 'pg-cover' + (cls ? ' ' + cls : '');
  const covers = typeof COVERS !== 'undefined' && COVERS ? COVERS : null;
  if (src) {
    return '<div class="' + escapeHtml(classes) + '"><img class="pg-cover-img' + (focusTop ? ' pg-top' : '') + '" src="' +
      escapeHtml(src) + '" alt="" loading="lazy" draggable="false"></div>';
  }
  if (name && covers && Object.prototype.hasOwnProperty.call(covers, name) && covers[name]) {
    const base = String(covers[name]);
    const wide = /(^|\s)pg-wide(\s|$)/.test(cls);
    return '<div class="' + escapeHtml(classes) + '"><img class="pg-cover-img pg-made" src="' + escapeHtml(base + '-480.webp') +
      '" srcset="' + escapeHtml(base + '-480.webp 480w, ' + base + '-960.webp 960w') + '" sizes="' +
      (wide ? '400px' : '(max-width: 700px) 90vw, 400px') + '" alt="" loading="lazy" draggable="false"></div>';
  }
  const tone = Slides.color(accent, PAGE_ACCENT);
  const picture = art ? pageArt(art, 'pg-cover-art') : icon(iconName || PAGE_ICON, 'pg-cover-icon');
  return '<div class="' + escapeHtml(classes + ' pg-drawn') + '" style="--accent:' + tone + '">' +
    (mark ? '<span class="pg-mark">' + escapeHtml(mark) + '</span>' : '') + picture + '</div>';
}

/**
 * One of the application's pictures in the style the teacher chose.
 * @param {string} name such as "week-calendar"
 * @param {string} [cls]
 * @returns {string} markup of a decorative img
 */
export function pageArt(name, cls = '') {
  const style = Pages.personal().icons === '3d' ? '3d' : '2d';
  return '<img class="pg-art' + (cls ? ' ' + escapeHtml(cls) : '') + '" src="' + PAGE_ART_DIR + style + '/' +
    escapeHtml(name) + '.webp" alt="" draggable="false">';
}

/**
 * A document's cover: its own picture when it names a registered one, else a light page with its kind's picture.
 * @param {object} doc a document record
 * @returns {string} markup
 */
export function pageDocCover(doc) {
  const own = doc && typeof doc.cover === 'string' && doc.cover ? Slides.pictureSrc(doc.cover) : '';
  if (own) return pageCover({ src: own, accent: PAGE_DOC_ACCENT });
  const kind = doc ? doc.kind : '';
  const art = Object.prototype.hasOwnProperty.call(PAGE_DOC_ART, kind) ? PAGE_DOC_ART[kind] : PAGE_DOC_ART_OTHER;
  return '<div class="pg-cover pg-doc-cover" style="--accent:' + PAGE_DOC_ACCENT + '">' +
    '<span class="pg-doc-page">' + pageArt(art, 'pg-doc-art') + '</span></div>';
}

/**
 * A session's cover picture: the first picture in its slides that is not a background.
 * @param {object} deck a deck record
 * @returns {string} the picture's address, or "" when it has none
 */
export function pageDeckPicture(deck) {
  if (!deck || !deck.id) return '';
  if (Pages.pictures.has(deck.id)) return Pages.pictures.get(deck.id);
  let found = '';
  for (const slide of Array.isArray(deck.slides) ? deck.slides : []) {
    let body;
    try {
      body = typeof slide.html === 'function' ? String(slide.html()) : typeof slide.html === 'string' ? slide.html : '';
    } catch (err) {
      // A slide whose markup fails only gives no picture; the next one may.
      body = '';
    }
    for (const match of body.matchAll(PAGE_PICTURE_SRC)) {
      if (!match[2].startsWith('background-')) {
        found = match[1];
        break;
      }
    }
    if (found) break;
  }
  Pages.pictures.set(deck.id, found);
  return found;
}

/**
 * The curriculum course of a registered subject; a subject outside the table
 * still gets one from its own record, so its pages draw.
 * @param {object|string} subject a subject record or id
 * @returns {object} the course
 */
export function pageCourse(subject) {
  const record = typeof subject === 'string' ? Lookup.subjectById(subject) : subject;
  const id = record ? record.id : String(subject || '');
  const digits = Number(String((record && record.grade) || '').replace(/\D/g, ''));
  const courses = curriculumCourses().filter((c) => c.appId === id);
  const course = courses.find((c) => c.grade === digits) || courses[0];
  if (course) return course;
  const cluster = record ? CURRICULUM.clusters.find((c) => c.name === record.cluster) : null;
  return {
    key: id + '-g' + digits, id, name: record ? record.name : id, grade: digits,
    track: cluster ? 'techpro' : '', cluster: cluster ? cluster.id : '', icon: cluster ? cluster.icon : PAGE_ICON,
    accent: cluster ? cluster.accent : PAGE_ACCENT, appId: id, here: !!record,
  };
}

/**
 * Add to assessment, for the given sessions that the subject's questions cover.
 * @param {object} subject a subject record
 * @param {string[]} units session units
 * @returns {string} markup, empty without the assessments or without questions for them
 */
export function pageAssessAdd(subject, units) {
  const ideas = Assess.ideas(subject.id) || [];
  const covered = units.filter((unit) => unit && ideas.some((idea) => idea.row === unit ||
    (Array.isArray(idea.quizzes) && idea.quizzes.some((q) => q.unit === unit))));
  if (!covered.length) return '';
  const which = covered.length > 1 ? 'these sessions' : 'this session';
  return '<button type="button" class="pg-btn" data-guide="addtest" data-assess-add="' + escapeHtml(covered.join(',')) + '" data-subject="' +
    escapeHtml(subject.id) + '" title="' + escapeHtml('A test from ' + which +
    ': a new assessment, a draft, or the session\'s quiz made again') + '">' + icon('list-check') + 'Add to assessment</button>';
}
