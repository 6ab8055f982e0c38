// The compatibility module: it copies the exports of modules already converted
// onto the global object, for the plain scripts that still call them by name and
// for the lesson files, whose contract is global names. A name leaves this list
// when its last plain user has become a module (and it is not one lessons call).
// The entry module imports it first, so the copies exist before the page starts:
// plain scripts use these names only from functions run after start.

import { DEPED_SEAL_PNG } from './deped-seal.js';
import * as Lookup from './lookup.js';
import * as Addresses from './addresses.js';
import * as Paper from './paper.js';
import { CURRICULUM, curriculumCourses, curriculumCourse } from './curriculum.js';
import { Mine } from './mine.js';

Object.assign(window, {
  // school.js draws the letterhead with it.
  DEPED_SEAL_PNG,
  // app.js, pages.js, pane.js, navigator.js, layout.js, library.js and the assessments.
  Lookup,
  Addresses,
  // library.js, assessments.js, print.js and printer.js.
  Paper,
  // pages.js and navigator.js.
  CURRICULUM,
  curriculumCourses,
  curriculumCourse,
  // app.js, pages.js and pane.js.
  Mine,
});
