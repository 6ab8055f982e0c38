// The main page's entry module. The lesson model (icons.js, util.js, slides.js,
// figure.js) and the lessons are plain scripts the page ran while it was parsed,
// because lesson files call the model by global names; everything else is a
// module brought in from here. The teacher's records come from the host before
// anything reads them. The page's parts start in this order once the document
// is ready, each on its own so one failing leaves the others working: the
// shell first, since Quibo, the chat and captures look at what it shows.

import './globals.js';
import { App } from './app.js';
import { Pages } from './pages.js';
import { Pane } from './pane.js';
import { Mine } from './mine.js';
import { Navigator } from './navigator.js';
import { Overlay } from './overlay.js';
import { Layout } from './layout.js';
import { PageView } from './view.js';
import { Keys, KEYS } from './keys.js';
import { Presenter } from './presenter.js';
import { Assess } from './assess.js';
import { AssessDocs } from './assess-docs.js';
import { Assessments } from './assessments.js';
import { DEPED_SEAL_PNG } from './deped-seal.js';
import { lessonContext, letterheadHtml, SchoolSettings } from './school.js';
import { SettingsMenu, TeacherSettings } from './settings.js';
import { LUMEVO_VERSION } from '../app-version.js';
import { printHandouts, prepareHandoutPrint, endHandoutPrint } from './print-pages.js';
import { PrintJobs } from './print-jobs.js';
import { PrintPanel } from './print-panel.js';
import { Library } from './library.js';
import { ASSISTANT_TOPICS } from './assistant/topics.js';
import { ASSISTANT_SOURCES } from './assistant/sources.js';
import { AssistantEngine } from './assistant/engine.js';
import { QUIBO_PLACES } from './assistant/places.js';
import { Quibo } from './assistant/ui.js';
import { DevChat } from './chat.js';
import { Capture } from './capture.js';
import { Records } from './records.js';
import { SavedWork } from './saved-work.js';
import { publish } from './lumevo.js';

publish({
  // The lesson model and registries (plain scripts), the lessons' own data.
  SUBJECTS, DECKS, PICTURES, ITEM_IDEAS, Slides, subjectShortName, weekLabel,
  // Page helpers (plain scripts).
  store, escapeHtml, hostInvoke, icon,
  // Documents and printing.
  DEPED_SEAL_PNG, lessonContext, letterheadHtml, SchoolSettings, SettingsMenu, TeacherSettings, LUMEVO_VERSION,
  printHandouts, prepareHandoutPrint, endHandoutPrint, PrintJobs, PrintPanel, Library,
  // The shell and its places.
  App, Pages, Pane, Mine, Navigator, Overlay, Layout, PageView, Keys, KEYS, Presenter,
  Assess, AssessDocs, Assessments, Records, SavedWork,
  // Quibo, the chat and captures.
  ASSISTANT_TOPICS, QUIBO_PLACES, AssistantEngine, Quibo, DevChat, Capture,
});

await Records.load();
SavedWork.watch(Records);

// The teacher's view (text size, theme, layout) before anything is drawn.
PageView.apply();

/** Runs a part once the document is ready; each on its own turn, so one failing leaves the rest. */
function whenReady(start) {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
  else window.setTimeout(start, 0);
}

whenReady(() => App.init());
whenReady(() => Quibo.init({ app: App, chat: DevChat, sources: ASSISTANT_SOURCES }));
whenReady(() => DevChat.init());
whenReady(() => Capture.init());
whenReady(() => SavedWork.atStart(Records));
