// The launch page's entry module. Its page loads only the page helpers as plain
// scripts; the launch itself and Quibo (without places: the shell is not here)
// are modules started from here, once the teacher's records are loaded (Quibo
// reads its preferences from them; the first start copies the browser's in).

import { Launch } from '../launch.js';
import { ASSISTANT_TOPICS } from './assistant/topics.js';
import { AssistantEngine } from './assistant/engine.js';
import { Quibo } from './assistant/ui.js';
import { Records } from './records.js';
import { publish } from './lumevo.js';

publish({ store, escapeHtml, hostInvoke, icon, Launch, ASSISTANT_TOPICS, AssistantEngine, Quibo, Records });

await Records.load();
Launch.start();
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => Quibo.init(), { once: true });
else Quibo.init();
