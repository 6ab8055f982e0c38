'use strict';
// The globals that js/slides.js gives the page: every test that loads the lesson
// model passes this list to loadScripts, so a stray global fails there at once.
const { topLevelNames } = require('./page');

const SLIDES_GLOBALS = [
  'SLIDE_LONG', 'SLIDE_TERM_LONG', 'SLIDE_STRIP_NAMES', 'SLIDE_STRIP_CHARS', 'SLIDE_LETTERS', 'SLIDE_ANSWER_LABEL',
  'SLIDE_COLOR', 'SLIDE_URL_TEXT',
  'SUBJECTS', 'DECKS', 'PICTURES', 'ITEM_IDEAS', 'Slides',
  'registerSubject', 'registerDeck', 'registerItems', 'registerPictures',
  'periodOf', 'periodWord', 'periodName', 'subjectShortName', 'weekLabel', 'subjectOfUnit', 'quizAnswerNote',
  'slideIsLong', 'slideLong', 'slideBuild', 'slidePicture', 'slideVisual', 'slideSplit', 'slideWith', 'slideLook',
  'slideGallery', 'slideCaps', 'slidePoints', 'slideMessage', 'slideCallout', 'slideRecord', 'slideQuiz',
  'slideTimer', 'slideTerm', 'slideTermsAll', 'slideCards', 'slideChips', 'slideStack', 'slideBeside',
  'slideFocus', 'slideFlip', 'slidePath', 'slideMat', 'slidePanels', 'slideVerdicts', 'slideBoard',
  'slidePaper', 'slidePrint',
];

/** The data half of js/school.js; the Settings dialogs in the same file add their own names. */
const SCHOOL_DATA_GLOBALS = [
  'TEACHER_KEY', 'SCHOOL_KEY', 'TEACHER_MAX', 'SCHOOL_MAX', 'TEACHER_CLASS_MIN', 'TEACHER_CLASS_MAX',
  'TEACHER_FIELDS', 'SCHOOL_FIELDS', 'SCHOOL_FOOTER_FIELDS', 'SCHOOL_DEFAULTS', 'LETTERHEAD_ORDER',
  'LETTERHEAD_FIXED', 'LETTERHEAD_LABELS', 'LETTERHEAD_CLASSES', 'LETTERHEAD_MAX_ADDED', 'LETTERHEAD_DIVISION',
  'SchoolSettings', 'teacherSettings', 'saveTeacherSettings', 'letterheadLines', 'schoolInfo', 'saveSchoolInfo',
  'letterheadHtml', 'schoolFooter', 'lessonContext', 'SCHOOL_DETAILS_NOTE', 'schoolDetailsMissing', 'schoolDetailsNote',
];

/**
 * The names a file declares at its top level, for a file that two pieces share:
 * loadScripts then still catches any window property it leaks.
 */
const declaredNames = topLevelNames;

module.exports = { SLIDES_GLOBALS, SCHOOL_DATA_GLOBALS, declaredNames };
