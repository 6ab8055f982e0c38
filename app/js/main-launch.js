// The launch page's entry module. The page's scripts are plain scripts run while
// it was parsed (the launch must start before anything else); this module runs
// after them and names them for the tests.

import { publish } from './lumevo.js';

publish({ store, escapeHtml, hostInvoke, icon, Launch, ASSISTANT_TOPICS, AssistantEngine, Quibo });
