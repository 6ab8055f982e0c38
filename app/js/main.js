// The main page's entry module. The lesson model, the lesson files and the
// scripts not yet converted are plain scripts that ran while the page was parsed
// (a module runs after them all); this module brings in the converted modules,
// puts on the global object what plain scripts and lessons still call by name,
// and gives the tests their one way in. The plain scripts start their places on
// DOMContentLoaded, which comes after this module has run.

import './globals.js';
import { DEPED_SEAL_PNG } from './deped-seal.js';
import { Mine } from './mine.js';
import { publish } from './lumevo.js';

// A module still a plain script is named by its global here.
publish({
  // Lesson model and registries (js/slides.js), the lessons' own data.
  SUBJECTS, DECKS, PICTURES, ITEM_IDEAS, Slides, subjectShortName, weekLabel,
  // Page helpers (js/util.js, js/icons.js).
  store, escapeHtml, hostInvoke, icon,
  // Documents and printing.
  DEPED_SEAL_PNG, lessonContext, letterheadHtml, SchoolSettings, TeacherSettings, LUMEVO_VERSION,
  printHandouts, prepareHandoutPrint, endHandoutPrint, PrintPanel, Library,
  // The shell and its places.
  App, Pages, Pane, Mine, Navigator, Overlay, Layout, PageView, Keys, KEYS, Presenter,
  Assess, AssessDocs, Assessments,
  // Quibo, the chat and captures.
  ASSISTANT_TOPICS, QUIBO_PLACES, AssistantEngine, Quibo, DevChat, Capture,
});
