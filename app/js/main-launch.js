// The launch page's entry module. Its page loads only the page helpers as plain
// scripts; the launch itself and Quibo (without places: the shell is not here)
// are modules started from here.

import { Launch } from '../launch.js';
import { ASSISTANT_TOPICS } from './assistant/topics.js';
import { AssistantEngine } from './assistant/engine.js';
import { Quibo } from './assistant/ui.js';
import { publish } from './lumevo.js';

publish({ store, escapeHtml, hostInvoke, icon, Launch, ASSISTANT_TOPICS, AssistantEngine, Quibo });

Launch.start();
document.addEventListener('DOMContentLoaded', () => Quibo.init(), { once: true });
