// The slides window's entry module. Its page is the lesson model, the lessons
// the slides need and the presenter, all plain scripts run while the page was
// parsed; this module runs after them and names them for the tests.

import { publish } from './lumevo.js';

publish({ SUBJECTS, DECKS, PICTURES, Slides, store, hostInvoke, Keys, KEYS, ProjectorLink, Presenter, Audience });
