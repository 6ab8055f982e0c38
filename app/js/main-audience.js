// The slides window's entry module. The lesson model and the lessons the slides
// need are plain scripts run while the page was parsed; the presenter and the
// window's own part are modules started from here.

import { Keys, KEYS } from './keys.js';
import { ProjectorLink } from './projector.js';
import { Presenter } from './presenter.js';
import { Audience } from './audience.js';
import { publish } from './lumevo.js';

publish({ SUBJECTS, DECKS, PICTURES, Slides, store, hostInvoke, Keys, KEYS, ProjectorLink, Presenter, Audience });

Audience.start();
