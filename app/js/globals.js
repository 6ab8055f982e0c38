// What lesson files call that lives in a module: a lesson's documents draw the
// school's letterhead and footer by these global names while they render, and
// stored lessons and the service's lessons rely on them, so they stay on the
// global object. Everything else a module offers is imported by name.

import { letterheadHtml, schoolFooter } from './school.js';

Object.assign(window, { letterheadHtml, schoolFooter });
