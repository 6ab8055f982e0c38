'use strict';
// The globals each assistant script owns, shared by the engine's and the page's tests,
// and the engine as those tests and the question sets' measure ask it.
const { openWindow, loadScripts } = require('./page');

module.exports = {
  // The engine's modules in the order they are loaded: its words, the matcher, the dialogue.
  ENGINE_SCRIPTS: {
    'js/assistant/words.js': [
      'ASSISTANT_ORDINALS', 'ASSISTANT_ORDINAL_FILLER', 'ASSISTANT_NUMBER_WORDS', 'ASSISTANT_SHOW',
      'ASSISTANT_HOW', 'ASSISTANT_WHY', 'ASSISTANT_YESNO', 'ASSISTANT_FOLLOW', 'ASSISTANT_WHAT_IF',
      'ASSISTANT_POLITE_END', 'ASSISTANT_INTENTS', 'ASSISTANT_FUTURE', 'ASSISTANT_PRODUCT', 'ASSISTANT_STOP',
      'ASSISTANT_GENERIC', 'ASSISTANT_TROUBLE', 'ASSISTANT_TROUBLE_KEPT', 'ASSISTANT_SYNONYMS',
      'ASSISTANT_ACTIONS', 'ASSISTANT_OBJECTS', 'ASSISTANT_CONDITIONS', 'ASSISTANT_TL_PREFIX',
      'ASSISTANT_CACHE_MAX', 'ASSISTANT_PHRASES', 'ASSISTANT_STEMMED', 'ASSISTANT_TOKEN_CACHE',
      'ASSISTANT_HYPHEN_PREFIX', 'ASSISTANT_GREETINGS', 'ASSISTANT_CONTRACTIONS', 'assistantStem',
      'assistantReplaceAll', 'assistantTokens', 'assistantRoots', 'assistantDistance', 'assistantStemmedSet',
      'assistantHasWord', 'ASSISTANT_COUNTS', 'ASSISTANT_UNITS', 'ASSISTANT_COUNT_BEFORE', 'ASSISTANT_COUNT_AFTER',
      'ASSISTANT_PARTICLES'],
    'js/assistant/matcher.js': ['ASSISTANT_RUNG_FLOOR', 'ASSISTANT_RUNG_LEAD', 'ASSISTANT_RUNG_MAX', 'ASSISTANT_CLEAR_SCORE',
      'ASSISTANT_CLEAR_LEAD', 'ASSISTANT_TROUBLE_LIFT', 'ASSISTANT_SLIP_LENGTH', 'ASSISTANT_WHERE_LIFT', 'ASSISTANT_WHERE',
      'AssistantMatcher'],
    'js/assistant/engine.js': [
      'ASSISTANT_CHAT', 'ASSISTANT_OTHER', 'ASSISTANT_BACK', 'ASSISTANT_NOT_YET', 'ASSISTANT_UNSURE',
      'ASSISTANT_FEW', 'ASSISTANT_PAIR_FLOOR', 'ASSISTANT_PAIR_CLOSE', 'ASSISTANT_PAIR_GAP', 'ASSISTANT_AHEAD_FLOOR',
      'ASSISTANT_AHEAD_LEAD', 'ASSISTANT_PLACE_CLOSE', 'ASSISTANT_PLACE_NAMES', 'ASSISTANT_SPECIAL', 'ASSISTANT_PLACE_WORDS',
      'AssistantEngine'],
  },
  TOPIC_GLOBALS: ['ASSISTANT_GROUPS', 'ASSISTANT_TOPICS', 'ASSISTANT_GUIDES', 'ASSISTANT_PATHS', 'ASSISTANT_EXAMPLES',
    'ASSISTANT_FACTS'],
  PLACES_GLOBALS: ['quiboPlacesOn', 'quiboShell', 'quiboClickSettings', 'quiboChat', 'QUIBO_PLACES',
    'QUIBO_MARK_NAME', 'quiboMarked', 'quiboVisible', 'quiboBody', 'QUIBO_DONE', 'quiboPressed'],
  UI_GLOBALS: ['QUIBO_KEY', 'QUIBO_TIP_FIRST', 'QUIBO_TIP_NEW', 'QUIBO_TIP_EVERY', 'QUIBO_TIP_SHOWN', 'QUIBO_TIP_MAX',
    'QUIBO_TIP_RETRY', 'QUIBO_TIP_RETRY_LAUNCH', 'QUIBO_SOUND', 'QUIBO_VOLUME', 'QUIBO_UNFOLD_MS', 'QUIBO_AWAY_MS',
    'QUIBO_WORD_MS', 'QUIBO_END_MS', 'QUIBO_END_STILL_MS', 'QUIBO_LOG_MAX', 'QUIBO_RING_MS', 'QUIBO_RING_GAP',
    'QUIBO_WATCH_MS', 'QUIBO_PLACE_MS', 'QUIBO_PLACE_STILL_MS', 'QUIBO_CLICK_MS', 'QUIBO_CHECK_MS', 'QUIBO_COACH_GAP',
    'QUIBO_COACH_EDGE', 'QUIBO_ARROW_END', 'QUIBO_BOTTOM', 'QUIBO_NOTICE_GAP', 'QUIBO_SHOULDER', 'QUIBO_3D_SCRIPTS',
    'QUIBO_3D_BUTTONS', 'QUIBO_SOFTWARE_RENDERER', 'QUIBO_SOFTWARE_KEY', 'QUIBO_UNAVAILABLE', 'QUIBO_NOT_SEEN',
    'quiboSoftwareRenderer', 'quiboLoadScripts',
    'QUIBO_FLAT_HEAD', 'Quibo'],
};

/** The FBO subject as the page tells the engine about it: Term 2, Weeks 1 and 2. */
module.exports.QUIBO_CONTEXT = {
  place: 'lessons', where: 'You are here: Library \u203a FBO 11.', state: {},
  decks: [
    { id: 'fbo-t2w1s1', term: 2, week: 1, session: 1, title: 'Preparing the dining room' },
    { id: 'fbo-t2w1s2', term: 2, week: 1, session: 2, title: 'Setting the table' },
    { id: 'fbo-t2w2s1', term: 2, week: 2, session: 1, title: 'Folding napkins' },
  ],
  docs: [
    { id: 'log-t2w1', label: 'Daily Lesson Log', week: 'Term 2 \u00b7 Week 1', session: '' },
    { id: 'plan-t2w1s1', label: 'Session 1: lesson plan', week: 'Term 2 \u00b7 Week 1', session: 1 },
    { id: 'sheet-t2w1s1', label: 'Session 1: learner\u2019s sheet', week: 'Term 2 \u00b7 Week 1', session: 1 },
    { id: 'guide', label: 'Pacing guide', week: '', session: '' },
  ],
};

/** A page window holding the engine and the knowledge base the pages load; `engine()` makes a new engine in it. */
module.exports.engineWindow = async function engineWindow() {
  const window = openWindow();
  await loadScripts(window, { 'js/assistant/topics.js': module.exports.TOPIC_GLOBALS,
    'js/assistant/sources.js': ['ASSISTANT_SOURCES'], ...module.exports.ENGINE_SCRIPTS });
  const engine = () => window.eval(
    'new AssistantEngine(ASSISTANT_TOPICS, ASSISTANT_GROUPS, ASSISTANT_GUIDES, ASSISTANT_PATHS, ASSISTANT_SOURCES)');
  return { window, engine };
};
