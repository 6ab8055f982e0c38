// Addresses: every place of the main page is the text after "#/", and this is
// the one module that writes and reads them, so a link, a pin, a recent place
// and the assistant's guidance name a place the same way.

import { subjectById, deckById } from './lookup.js';

const piece = (value) => encodeURIComponent(String(value));
const given = (value) => value !== null && value !== undefined && value !== '';

/**
 * A subject place, as far as its parts are given: the subject, then its term,
 * week and session.
 * @param {string} subject a subject's id
 * @returns {string} such as "#/s/fbo/t2/w1/s2"
 */
export function subjectAddress(subject, term, week, session) {
  let hash = '#/s/' + piece(subject);
  for (const [letter, value] of [['t', term], ['w', week], ['s', session]]) {
    if (!given(value)) break;
    hash += '/' + letter + value;
  }
  return hash;
}

/** A deck's slides, at a slide counted from 1 when one is given. */
export function deckAddress(deck, slide) {
  return '#/deck/' + piece(deck) + (slide ? '/' + slide : '');
}

/** All documents of a subject, with one document open when one is given. */
export function docsAddress(subject, doc) {
  return '#/docs/' + piece(subject) + (doc ? '/' + piece(doc) : '');
}

/** Assessments, an assessment, or a step of it. */
export function assessAddress(id, step) {
  return '#/assess' + (id ? '/' + piece(id) + (step ? '/' + piece(step) : '') : '');
}

/** A track, a TechPro grade, a cluster. */
export function browseAddress(track, grade, cluster) {
  let hash = '#/browse/' + piece(track);
  if (Number.isInteger(grade)) hash += '/' + grade;
  return cluster ? hash + '/' + piece(cluster) : hash;
}

/**
 * The address of a route: the inverse of parseAddress. A route that misses
 * what names its place is the library.
 * @param {object|null} route
 * @returns {string}
 */
export function addressOf(route) {
  if (!route) return '#/';
  if (route.page === 'browse') return browseAddress(route.track || '', route.grade, route.cluster);
  if (['subject', 'week', 'session'].includes(route.page) && given(route.subject)) {
    return subjectAddress(route.subject, route.term, route.week, route.session);
  }
  if (route.page === 'deck' && given(route.deck)) return deckAddress(route.deck, route.slide);
  if (route.page === 'docs' && given(route.subject)) return docsAddress(route.subject, route.doc);
  if (route.page === 'assess') return assessAddress(route.id, route.step);
  return '#/';
}

function decodePiece(text) {
  try {
    return decodeURIComponent(text);
  } catch (err) {
    return text;
  }
}

/** A piece of whole digits as its number, else null. */
function wholeNumber(text) {
  return /^\d+$/.test(text || '') ? Number(text) : null;
}

/**
 * The route of an address. Subject places need a registered subject and deck
 * places a registered deck, else the address is the library.
 * @param {string} hash such as "#/s/fbo/t2/w1/s2"
 * @param {object|null} [current] the current subject, which a docs address names when its own is not registered
 * @returns {object} a record with `page` and the page's own fields
 */
export function parseAddress(hash, current = null) {
  let text = hash === null || hash === undefined ? '' : String(hash);
  if (text.startsWith('#')) text = text.slice(1);
  const parts = text.split('/').filter((p) => p).map(decodePiece);
  const library = { page: 'library' };
  const [kind, first, second, third] = parts;
  if (kind === 'browse') return { page: 'browse', track: first || '', grade: wholeNumber(second), cluster: third || '' };
  if (kind === 's') {
    if (!subjectById(first)) return library;
    const read = (p, letter) => {
      const match = new RegExp('^' + letter + '(\\d+)$').exec(p || '');
      return match ? Number(match[1]) : null;
    };
    const term = read(parts[2], 't');
    const week = read(parts[3], 'w');
    const session = read(parts[4], 's');
    const page = session !== null ? 'session' : week !== null ? 'week' : 'subject';
    return { page, subject: first, term, week, session };
  }
  if (kind === 'deck') {
    const deck = deckById(first);
    if (!deck) return library;
    const slide = wholeNumber(second);
    return { page: 'deck', deck: first, slide: slide && slide >= 1 ? slide : null, subject: deck.subject };
  }
  if (kind === 'docs') {
    const subject = subjectById(first) ? first : (current ? current.id : '');
    if (!subject) return library;
    return { page: 'docs', subject, doc: second || null };
  }
  if (kind === 'assess') return { page: 'assess', id: first || '', step: second || '' };
  return library;
}
