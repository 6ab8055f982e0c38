// Quibo's conversation engine: it reads a teacher's typed words (English,
// Tagalog, Taglish, a little Bikol), finds the topic, quick answer, lookup
// source, session or document they are about, and answers with a turn the page
// draws. Everything runs here in the page; nothing is logged, kept or sent.
import { ASSISTANT_FACTS } from './topics.js';

// ---- Word tables of the conversation ------------------------------------------

/** Words that point back at a reply by its position; the last set means the last reply. */
export const ASSISTANT_ORDINALS = [
  ['first', '1st', 'una', 'unang', 'uno', 'pinakauna'],
  ['second', '2nd', 'pangalawa', 'ikalawa', 'ikaduha', 'segundo'],
  ['third', '3rd', 'pangatlo', 'ikatlo', 'tatlo'],
  ['fourth', '4th', 'pangapat', 'ikaapat', 'apat'],
  ['last', 'huli', 'panghuli', 'pinakahuli', 'dulo'],
];

/** Words that may stand around an ordinal without making it a new question. */
export const ASSISTANT_ORDINAL_FILLER = new Set(['one', 'yung', 'ung', 'ang', 'po', 'please', 'pls', 'na', 'ito', 'iyon',
  'iyan', 'yan', 'option', 'choice', 'number', 'no', 'blg', 'bilang', 'pick', 'choose', 'piliin', 'pili', 'gusto',
  'ko', 'i', 'the', 'a', 'sa', 'ng', 'nga', 'lang', 'yes', 'oo', 'sige', 'then', 'sir', 'maam', 'opo', 'pa', 'ba',
  'kaya', 'mo', 'ano', 'paano', 'pano', 'how', 'about', 'what', 'and', 'eh', 'kung', 'hmm', 'pong', 'tabi', 'pang']);

/** Words that make a digit a position ("number 2", "option 3"). */
export const ASSISTANT_NUMBER_WORDS = new Set(['number', 'no', 'option', 'choice', 'blg', 'bilang']);

/** A question that asks to be shown: "show", "how", "where" and their Tagalog and Bikol words. */
export const ASSISTANT_SHOW = ['how', 'show', 'where', 'guide', 'walk me', 'teach me', 'paano', 'pano', 'papaano', 'panu',
  'saan', 'nasaan', 'sain', 'ipakita', 'pakita', 'turuan'];
export const ASSISTANT_HOW = ['how', 'paano', 'pano', 'papaano', 'panu'];
export const ASSISTANT_WHY = ['why', 'bakit', 'tano'];

/** How a yes-or-no question begins, or ends ("... ba?"). */
export const ASSISTANT_YESNO = {
  starts: /^(?:can|could|may|is|are|do|does|did|will|would|should|am|pwede|puwede|pwd|maaari|kaya ba|libre ba|kasama ba|gagana ba)\b/,
  mayBa: /^may\b.*\bba\b/,
  ends: /\b(?:po )?ba\s*\??\s*$/,
  second: /^[a-z0-9']+ (?:po )?ba\b/,
};

/** A question read with the one before it: a pointing word, or a "what if" beginning. */
export const ASSISTANT_FOLLOW = {
  pointing: /\b(?:it|this|that|these|those|them|ito|iyan|yan|yun|iyon|nito|niyan|diyan)\b/,
  starts: /^(?:what if|what about|how about|and if|what do you mean|what does|what happens|paano kung|pano kung|eh kung|ano ibig|anong ibig|ano ang ibig|bakit|why|so)\b/,
};

/** Beginnings of a question about what comes next, answered with the related topics. */
export const ASSISTANT_WHAT_IF = /^(?:what if|what happens|and if|paano kung|pano kung|eh kung|ano ang mangyayari|anong mangyayari)\b/;

export const ASSISTANT_POLITE_END = "(?:\\s+(?:po|tabi|quibo))*\\s*[.!?,]*\\s*$";
/** Small-word intents, tried in order on the whole text. */
export const ASSISTANT_INTENTS = [
  { intent: 'where', re: /^(?:where am i|where i am|nasaan ako|saan ako|sain ako|what page is this|which page is this|anong page ito)\b/ },
  { intent: 'who', re: /^(?:who are you|what are you|what is your name|whats your name|what's your name|sino ka|ano ka|ano pangalan mo|anong pangalan mo)\b/ },
  { intent: 'hello', re: new RegExp('^(?:hi|hello|helo|hey|hai|good (?:morning|afternoon|evening|day)|magandang (?:umaga|hapon|gabi|araw)|kumusta|kamusta|musta|marhay na (?:aga|hapon|banggi|aldaw))' + ASSISTANT_POLITE_END) },
  { intent: 'thanks', re: new RegExp('^(?:thanks|thank you|thank u|thx|ty|salamat|maraming salamat|dios mabalos|mabalos)(?:\\s+so much)?' + ASSISTANT_POLITE_END) },
  { intent: 'bye', re: new RegExp("^(?:bye|goodbye|good bye|paalam|that's all|thats all|thats it|that's it|wala na|okay na|ok na|ayos na)" + ASSISTANT_POLITE_END) },
];

/** The replies that recur everywhere. */
export const ASSISTANT_CHAT = { label: 'Chat with the developer', value: 'topic:chat' };
export const ASSISTANT_OTHER = { label: 'Something else', value: 'other' };
export const ASSISTANT_BACK = { label: 'Back', value: 'back' };

export const ASSISTANT_NOT_YET = 'That has not been announced yet. I can only tell you about what is already in Lumevo. ' +
  'If you would like to know more, the developer can answer you in the chat.';
export const ASSISTANT_UNSURE = "I'm not sure I understood. Is it about one of these? Or say it another way, or ask the developer in the chat.";
export const ASSISTANT_FEW = 'I found a few that might fit. Which one do you mean?';

/** Words that speak of the future: a question about what is coming is never guessed at. */
export const ASSISTANT_FUTURE = /\b(?:will|coming|soon|next|release|released|version|available|balak|plano|magkakaroon|lalabas|darating|upcoming|future|someday|later on)\b/;
/** Things Lumevo does not have, asked about with a future word. */
export const ASSISTANT_PRODUCT = /\b(?:phone|cellphone|cp|android|iphone|ios|tablet|ipad|mac|macbook|web version|website|online version|browser version|grade (?:7|8|9|10|7-10)|junior high|elementary|college|other subjects?|more subjects|new subjects?|stem|abm|humss|quiz maker|video lessons?|videos?|voice|speak|tagalog version|mobile|app store|play store)\b/;

/**
 * Special questions, tested in order on the lower-cased text; each answers
 * plainly instead of guessing at a topic that shares a word with it.
 */
export const ASSISTANT_SPECIAL = [
  { id: 'phone', re: /\b(?:phone|telephone|contact|mobile|cellphone|cp|hotline)\s*(?:number|no|num|#)|\b(?:numero|number) ng (?:support|developer|telepono)|\bcall (?:support|the developer)\b/ },
  { id: 'product', test: (t) => ASSISTANT_PRODUCT.test(t) && ASSISTANT_FUTURE.test(t),
    say: ASSISTANT_NOT_YET, replies: [{ label: "What can't Lumevo do?", value: 'topic:limits' }] },
  { id: 'release', re: /\b(?:kailan|when)\b.*\b(?:lalabas|release|released|available|darating|ready|launch|coming|labas)\b|\brelease date\b|\bpetsa ng labas\b|\bwhat date\b/,
    say: ASSISTANT_NOT_YET, replies: [{ label: 'Why do some lessons say Slides to come?', value: 'topic:to-come' }] },
  { id: 'office', re: /\b(?:office (?:address|hours)|opisina|office located|where is (?:the|your) office|business hours|oras ng opisina)\b/,
    say: "I don't have an office address or office hours to give. The Terms name the support contacts, and the developer can answer you in the chat.",
    replies: [{ label: 'Read the Terms', value: 'topic:terms' }] },
  { id: 'numbers', re: /\b(?:how many|ilan(?:g)?|number of)\b.*\b(?:teachers|users|schools|downloads|people|gumagamit|guro)\b/,
    say: "I don't have numbers about other teachers or schools. The developer can answer you in the chat." },
  { id: 'legal', re: /\b(?:sue|lawsuit|liable|liability|damages|kasuhan|demanda|idemanda|court|abogado|lawyer)\b/,
    say: "I can't speak for Orvanta on legal matters. The Terms say what you get and what is limited, and the developer can answer you in the chat.",
    replies: [{ label: 'Read the Terms', value: 'topic:terms' }] },
  { id: 'office-decides', re: /\b(?:principal|school head|division|deped|district|region(?:al)? office|supervisor|master teacher)\b.*\b(?:approve|accept|allow|require|papayag|tatanggap|payagan|tanggapin)|\b(?:approve|accept|allow|require|papayag|tatanggapin|payagan|tanggapin)\b.*\b(?:principal|school head|division|deped|district|supervisor)\b/,
    say: "I can't know what your school or any office will decide. I can tell you what Lumevo does today.",
    replies: [{ label: 'What is Lumevo?', value: 'topic:what-is' }] },
  { id: 'personal', re: /\b(?:owner|developer|orvanta|creator|gumawa)\b.*\b(?:name|age|edad|address|salary|sweldo|wife|husband|girlfriend|boyfriend|tirahan)\b|\b(?:how old are you|ilang taon ka|your (?:age|birthday|favorite|favourite)|kaarawan mo|birthday mo|paborito mo)\b/,
    say: "I don't have personal details to share about anyone. The developer can answer you in the chat." },
  { id: 'compare', re: /\b(?:better than|versus|vs|instead of|compared to|kaysa|mas maganda ba)\b|\b(?:canva|powerpoint or|google slides|kahoot|quizizz|google forms|prezi|mentimeter)\b/,
    say: "I can't compare Lumevo with other apps. I can tell you what Lumevo does today.",
    replies: [{ label: 'What is Lumevo?', value: 'topic:what-is' }] },
  { id: 'promise', re: /\b(?:guarantee|guaranteed|promise|pangako|sigurado ba|sure ba)\b/,
    say: "I can't promise that. I can only tell you what Lumevo does today, and the Terms say what you get.",
    replies: [{ label: 'Read the Terms', value: 'topic:terms' }] },
];

// ---- Word tables of the matching ---------------------------------------------

/** Function words, polite fillers and words about the question itself: never evidence. */
export const ASSISTANT_STOP = new Set(('the a an and or of to in on at for from by with about into is are was were be been am ' +
  'do does did doing done can could should would will shall may might must i me my mine you your we our us they ' +
  'their he she his her its it this that these those there here what which who whom whose when where why how ' +
  'please pls plz kindly thanks thank hello hi hey ok okay yes yeah yup sure so then than just also too very really ' +
  'want wanna need needs like would get got have has had know tell explain mean means meaning happens happen ' +
  'question ask asking help helps if as but because some any all one ones thing things way ways something ' +
  'quibo app application program software sir maam mam madam ' +
  'po ba ang ng mga na sa si ni kay ko mo ka ako ikaw siya kami kayo sila natin namin nila niya ito iyan yan yun ' +
  'iyon dito diyan doon nito niyan noon paano pano papaano panu saan nasaan sain ano anong ani kaya kasi lang ' +
  'naman din rin pa nga eh daw raw pala yung ung un may mayroon meron pag kung para pero at o ay opo oo sige ' +
  'salamat hello pwede puwede pwd maaari gusto gusto ko paki pakisuyo tulungan tulong pong tabi su an sa ' +
  'kun ta nin kan ining iyan daa baga tano garo mabalos dios & gawin gagawin gawa ginagawa ' +
  'im i\'m ive lagi nalang na lang talaga sana yata muna ulit ' +
  // A verb's prefix written apart from it ("mag print") says nothing on its own.
  'mag nag mang').split(/\s+/).filter(Boolean));

/** Words about an amount, a length or a moment: never evidence for a topic. */
export const ASSISTANT_GENERIC = new Set(['gaano', 'ilan', 'next', 'year', 'time', 'today', 'now', 'soon', 'many', 'much',
  'long', 'often', 'always', 'minsan', 'day', 'days', 'later', 'kailan', 'when', 'every', 'lahat', 'bawat', 'lot',
  'tagal', 'matagal', 'agad', 'ngayon', 'bukas', 'kahapon']);

/** Words that make a question about something going wrong. */
export const ASSISTANT_TROUBLE = new Set(['not', 'cannot', 'cant', 'wont', 'didnt', 'doesnt', 'isnt', 'error', 'fail',
  'problem', 'stuck', 'broken', 'missing', 'lost', 'gone', 'wrong', 'hindi', 'ayaw', 'sira', 'nawala', 'walang',
  'wala', 'nothing', 'still', 'never', 'working', 'gumagana', 'di', 'hinde', 'dai', 'bug', 'gumana', 'lumalabas',
  'nawawala', 'naputol', 'nag-error', 'failed', 'fails', 'nasira', 'blank']);
/** Trouble words kept as words, since topics are about them. */
export const ASSISTANT_TROUBLE_KEPT = new Set(['bug', 'error']);

/** Other ways of saying a thing: the word a phrase becomes, and its variants. */
export const ASSISTANT_SYNONYMS = {
  download: ['dl', 'i-download', 'magdownload', 'nagdownload', 'dinownload', 'dowload', 'donwload', 'downlod',
    'fetch', 'sync', 'syncing', 'kunin ang lessons', 'mag download', 'get the lessons', 'get lessons'],
  print: ['i-print', 'pinrint', 'printout', 'print out', 'photocopy', 'printer', 'magprint', 'nagprint',
    'iprint', 'ipaprint', 'pinaprint', 'printing', 'prints', 'printed', 'mag print', 'pag print', 'imprenta'],
  slide: ['slides', 'deck', 'presentation', 'powerpoint', 'ppt', 'teach', 'decks', 'slideshow', 'slide show'],
  projector: ['proyektor', 'second screen', 'tv', 'hdmi', 'projektor', 'second monitor', 'other screen',
    'big screen', 'smart tv', 'ibang screen', 'external screen', 'projecting', 'project'],
  offline: ['no internet', 'walang internet', 'no wifi', 'no signal', 'walang wifi', 'without internet',
    'walang signal', 'no connection', 'walang connection', 'no data', 'internet', 'wifi', 'online'],
  quiz: ['test', 'exam', 'pagsusulit', 'assessment', 'summative', 'quizzes', 'tests', 'exams', 'assessments',
    'long test', 'periodical', 'formative', 'assesment', 'asessment', 'exsam'],
  plan: ['lesson plan', 'dlp', 'banghay aralin', 'banghay-aralin', 'lesson plans', 'detailed lesson plan', 'lp'],
  full_screen: ['fullscreen', 'full screen', 'present', 'presenting', 'buong screen', 'full-screen', 'fullscren', 'fulscreen', 'full scren'],
  log: ['dll', 'daily lesson log', 'lesson log'],
  pdf: ['save as pdf', 'as pdf', 'pdf file'],
  key: ['answer key', 'answer keys', 'susi', 'susi sa pagwawasto', 'keys'],
  sheet: ['worksheet', 'activity sheet', 'learner sheet', 'learners sheet', 'worksheets', 'sheets', 'las'],
  note: ['lecture notes', 'notes', 'lecture note'],
  handout: ['handouts', 'document', 'documents', 'dokumento', 'docs', 'doc', 'all documents'],
  two_sided: ['two sided', 'both sides', 'back to back', 'duplex', 'double sided', 'magkabilang side',
    'harap likod', 'front and back', 'two-sided'],
  long_bond: ['long bond', 'long paper', 'legal size', 'mahabang papel', 'folio', '8.5 x 13',
    '8 5 x 13'],
  short_bond: ['short bond', 'short paper', 'letter size', 'maikling papel'],
  update: ['upgrade', 'new version', 'bagong version', 'i-update', 'mag update', 'updates', 'updating'],
  chat: ['message', 'messenger', 'kausap', 'makausap', 'contact the developer', 'talk to', 'chat with'],
  school: ['paaralan', 'eskwelahan', 'school name', 'school info', 'letterhead'],
  close: ['exit', 'quit', 'isara', 'sarado', 'lumabas', 'close the app'],
  capture: ['screenshot', 'screen shot', 'picture of the screen', 'litrato ng screen', 'screen capture', 'ss'],
  zoom: ['magnify', 'zoom in', 'zoom out', 'palakihin', 'lakihan', 'bigger', 'larger', 'liitan', 'smaller'],
  timer: ['countdown', 'stopwatch', 'orasan', 'oras'],
  week: ['linggo', 'semana', 'wk'],
  session: ['meeting', 'araw ng klase', 'period', 'class session'],
  lesson: ['aralin', 'leksyon', 'lessons', 'lesson file'],
  uninstall: ['remove lumevo', 'delete lumevo', 'tanggalin ang lumevo', 'alisin ang lumevo', 'uninstall'],
  paper_jam: ['paper jam', 'naipit ang papel', 'naipit', 'stuck paper', 'jammed', 'jam', 'nakabara'],
  term: ['quarter', 'semester', 'markahan', 'kwarter'],
  taught: ['done teaching', 'tapos na', 'naituro', 'natapos', 'mark as taught'],
  pin: ['pinned', 'favorite', 'favourite', 'bookmark', 'i-pin'],
  animation: ['animations', 'effects', 'build steps', 'builds', 'transition', 'transitions'],
};

/** Words of doing: a question naming one is about that action. */
export const ASSISTANT_ACTIONS = ['download', 'print', 'save', 'install', 'update', 'cancel', 'copy', 'pin', 'zoom',
  'full_screen', 'edit', 'taught', 'pdf', 'clear', 'share', 'delete'];
/** Words of things: a question naming one is about that thing. */
export const ASSISTANT_OBJECTS = ['slide', 'lesson', 'module', 'plan', 'log', 'sheet', 'quiz', 'key', 'note', 'letterhead',
  'teacher', 'class', 'paper', 'data', 'handout', 'projector', 'timer', 'animation', 'sound', 'phone', 'terms', 'week',
  'session'];
/** Words of a condition a topic may be about. */
export const ASSISTANT_CONDITIONS = ['must', 'offline', 'new', 'made', 'again'];
/** Tagalog verb prefixes, longest forms first where they share a beginning. */
export const ASSISTANT_TL_PREFIX = ['ipinag', 'ipina', 'ipag', 'ipa', 'pinag', 'pina', 'maka', 'naka', 'maki', 'naki', 'mag',
  'nag', 'pag', 'ma', 'na', 'i', 'um'];

/** A rung of the ladder wins only from this score up. */
export const ASSISTANT_RUNG_FLOOR = 0.5;
/** A rung must beat a good whole-question answer by this much. */
export const ASSISTANT_RUNG_LEAD = 0.35;
/** The stems of this many distinct texts are remembered before the cache starts over. */
export const ASSISTANT_CACHE_MAX = 20000;
/** The ladder tries at most this many rungs. */
export const ASSISTANT_RUNG_MAX = 40;

/** Each variant with the one word it becomes, longest variant first. */
export const ASSISTANT_PHRASES = (() => {
  const list = [];
  for (const [target, variants] of Object.entries(ASSISTANT_SYNONYMS)) {
    const word = target.replace(/[ -]/g, '_');
    for (const v of variants) list.push([v, word]);
    if (/[ _-]/.test(target)) list.push([target.replace(/_/g, ' '), word]);
  }
  // The space after a variant is looked at, not taken, so neighbouring variants both turn.
  return list.sort((a, b) => b[0].length - a[0].length)
    .map(([v, w]) => [v, w, new RegExp(' ' + v.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '(?= )', 'g')]);
})();

/** Stems of a table, so that a word counts however it is written. */
export const ASSISTANT_STEMMED = {};

/** The texts cut into stems so far, each { stems, trouble }. */
export const ASSISTANT_TOKEN_CACHE = new Map();

// ---- Cutting a text into stems ---------------------------------------------------

export const ASSISTANT_HYPHEN_PREFIX = /(^| )(?:ipinag|ipag|ipa|pinag|pina|maka|naka|maki|naki|mag|nag|pag|ma|na|i|um)(?:[bcdfghjklmnpqrstvwxyz][aeiou])?-(?=[a-z]{3})/g;
export const ASSISTANT_GREETINGS = /(?<= )(?:magandang (?:umaga|hapon|gabi|araw)|good (?:morning|afternoon|evening|day)|marhay na (?:aga|hapon|banggi|aldaw)|pasensya na|sorry po|excuse me)(?= )/g;
export const ASSISTANT_CONTRACTIONS = [
  [/(?<= )can'?t(?= )/g, 'cannot'], [/(?<= )won'?t(?= )/g, 'wont'], [/(?<= )don'?t(?= )/g, 'dont'],
  [/(?<= )doesn'?t(?= )/g, 'doesnt'], [/(?<= )didn'?t(?= )/g, 'didnt'], [/(?<= )isn'?t(?= )/g, 'isnt'],
];

/**
 * A word cut to its stem: plural, "-ing" and "-ed" endings off, a doubled final consonant made single.
 * @param {string} word lower case
 * @returns {string}
 */
export function assistantStem(word) {
  let w = word;
  const n = w.length;
  if (n > 4 && w.endsWith('ies')) w = w.slice(0, -3) + 'y';
  else if (n > 5 && w.endsWith('ing')) w = w.slice(0, -3);
  else if (n > 4 && w.endsWith('ed')) w = w.slice(0, -2);
  else if (n > 4 && /(?:sses|xes|zes|ches|shes)$/.test(w)) w = w.slice(0, -2);
  else if (n > 3 && w.endsWith('s') && !w.endsWith('ss')) w = w.slice(0, -1);
  if (w.length > 3 && w[w.length - 1] === w[w.length - 2] && /[bcdfghjklmnpqrstvwxyz]/.test(w[w.length - 1])) {
    w = w.slice(0, -1);
  }
  return w;
}

/** Repeats a global replacement until nothing changes, for matches that share a space. */
export function assistantReplaceAll(text, re, to) {
  let before;
  let out = text;
  do {
    before = out;
    out = out.replace(re, to);
  } while (out !== before);
  return out;
}

/**
 * A text cut into stems, and whether it reads as trouble. The same for questions, topics and sources.
 * @param {string} text
 * @returns {{stems: string[], trouble: boolean}}
 */
export function assistantTokens(text) {
  const key = String(text == null ? '' : text);
  const cached = ASSISTANT_TOKEN_CACHE.get(key);
  if (cached) return cached;
  let t = ' ' + key.toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[\u2018\u2019]/g, "'") + ' ';
  t = t.replace(/\s+/g, ' ');
  for (const [re, to] of ASSISTANT_CONTRACTIONS) t = t.replace(re, to);
  t = t.replace(/'s\b/g, '');
  t = t.replace(ASSISTANT_GREETINGS, ' ');
  t = t.replace(/\b(?:wk|w) ?(\d{1,2})\b/g, ' week $1 ').replace(/\bs ?(\d)\b/g, ' session $1 ');
  t = t.replace(/[^a-z0-9& -]/g, ' ').replace(/ +/g, ' ');
  t = ' ' + t.trim() + ' ';
  t = assistantReplaceAll(t, ASSISTANT_HYPHEN_PREFIX, '$1');
  for (const [variant, word, re] of ASSISTANT_PHRASES) {
    if (t.includes(' ' + variant + ' ')) t = t.replace(re, ' ' + word);
  }
  t = t.replace(/\b(week|session|term) ?(\d{1,2})\b/g, '$1$2');
  const words = t.replace(/-/g, ' ').split(' ').filter(Boolean);
  const stems = [];
  const seen = new Set();
  let trouble = false;
  for (const word of words) {
    if (ASSISTANT_TROUBLE.has(word)) {
      trouble = true;
      if (!ASSISTANT_TROUBLE_KEPT.has(word)) continue;
    }
    if (ASSISTANT_STOP.has(word)) continue;
    const stem = /[_\d]/.test(word) ? word : assistantStem(word);
    if (!stem || ASSISTANT_STOP.has(stem) || seen.has(stem)) continue;
    seen.add(stem);
    stems.push(stem);
  }
  if (ASSISTANT_TOKEN_CACHE.size >= ASSISTANT_CACHE_MAX) ASSISTANT_TOKEN_CACHE.clear();
  const result = { stems, trouble };
  ASSISTANT_TOKEN_CACHE.set(key, result);
  return result;
}

/**
 * The forms a Tagalog verb may come from: without its prefix, its infix, a
 * repeated first syllable and its suffix, in that order.
 * @param {string} word
 * @returns {string[]}
 */
export function assistantRoots(word) {
  const forms = [word];
  const roots = [];
  const add = (form) => {
    if (form.length >= 3 && !forms.includes(form)) {
      forms.push(form);
      roots.push(form);
    }
  };
  const consonant = (c) => /[bcdfghjklmnpqrstvwxyz]/.test(c || '');
  const vowel = (c) => /[aeiou]/.test(c || '');
  for (const prefix of ASSISTANT_TL_PREFIX) if (word.startsWith(prefix)) add(word.slice(prefix.length));
  for (const form of forms.slice()) {
    const infix = form.slice(1, 3);
    if (consonant(form[0]) && (infix === 'in' || infix === 'um')) add(form[0] + form.slice(3));
  }
  for (const form of forms.slice()) {
    if (consonant(form[0]) && vowel(form[1]) && form[2] === form[0]) add(form.slice(2));
  }
  for (const form of forms.slice()) {
    const suffix = ['hin', 'han', 'in', 'an'].find((s) => form.endsWith(s));
    if (suffix) add(form.slice(0, -suffix.length));
  }
  return roots;
}

/**
 * Optimal-string-alignment distance (a swap of neighbours costs 1), given up
 * as soon as it must exceed max.
 * @returns {number} the distance, or max + 1 when it is more than max
 */
export function assistantDistance(a, b, max) {
  if (Math.abs(a.length - b.length) > max) return max + 1;
  let prev2 = null;
  let prev = [];
  for (let j = 0; j <= b.length; j++) prev.push(j);
  for (let i = 1; i <= a.length; i++) {
    const row = [i];
    let low = i;
    for (let j = 1; j <= b.length; j++) {
      const cost = a[i - 1] === b[j - 1] ? 0 : 1;
      let d = Math.min(prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost);
      if (prev2 && i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1]) d = Math.min(d, prev2[j - 2] + 1);
      row.push(d);
      if (d < low) low = d;
    }
    if (low > max) return max + 1;
    prev2 = prev;
    prev = row;
  }
  const d = prev[b.length];
  return d > max ? max + 1 : d;
}

/** The table's words as stems, made once. */
export function assistantStemmedSet(name, words) {
  if (!ASSISTANT_STEMMED[name]) {
    ASSISTANT_STEMMED[name] = new Set(words.map((w) => (/[_\d]/.test(w) ? w : assistantStem(w))));
  }
  return ASSISTANT_STEMMED[name];
}

/** Whether the lower-cased text holds one of the words or phrases as whole words. */
export function assistantHasWord(text, words) {
  if (!words.re) {
    // One expression per list, made on first use: a question is read several times per answer.
    words.re = new RegExp('(?:^|[^a-z0-9])(?:' + words.map((w) => w.replace(/ /g, '\\s+')).join('|') + ')(?=$|[^a-z0-9])');
  }
  return words.re.test(text);
}

// ---- The engine ------------------------------------------------------------------

export class AssistantEngine {
  /**
   * @param {object[]} topics
   * @param {string[]} groups
   * @param {object} guides steps by topic id
   * @param {object} paths steps by path name
   * @param {object} [sources] the lookup sources
   */
  constructor(topics, groups, guides, paths, sources) {
    this.topics = Array.isArray(topics) ? topics : [];
    this.groups = Array.isArray(groups) ? groups : [];
    this.guides = guides || {};
    this.paths = paths || {};
    this.sources = sources && Array.isArray(sources.entries) ? sources : { terms: {}, entries: [] };
    this.facts = ASSISTANT_FACTS;
    this.byId = new Map(this.topics.map((t) => [t.id, t]));
    this.factById = new Map(this.facts.map((f) => [f.id, f]));
    this.sourceById = new Map(this.sources.entries.map((e) => [e.id, e]));
    this.actions = assistantStemmedSet('actions', ASSISTANT_ACTIONS);
    this.objects = assistantStemmedSet('objects', ASSISTANT_OBJECTS);
    this.conditions = assistantStemmedSet('conditions', ASSISTANT_CONDITIONS);
    this.generic = assistantStemmedSet('generic', [...ASSISTANT_GENERIC]);
    this.base = [];
    for (const t of this.topics) this.base.push(this.topicItem(t));
    for (const f of this.facts) {
      this.base.push(this.index({ id: f.id, value: 'fact:' + f.id, label: f.q, kind: 'fact', places: [],
        keys: [f.q], body: [f.a], examples: f.examples || [], more: f.more }));
    }
    for (const e of this.sources.entries) {
      const coming = e.kind === 'coming';
      const terms = e.kind === 'terms' || e.kind === 'terms-heading';
      this.base.push(this.index({ id: e.id, value: 'src:' + e.id, label: e.label, kind: 'source', places: [],
        keys: [e.label].concat(e.keys || []), body: coming && e.approved !== true ? [] : e.body || [], examples: [],
        source: e, approved: e.approved, weight: coming ? 0.6 : terms ? 0.85 : 0.7, numbered: !terms && !coming }));
    }
    this.prep = null;
    this.reset();
  }

  /** Forgets the conversation. */
  reset() {
    this.current = null;
    this.fix = 0;
    this.solved = new Set();
    this.wantsGuide = false;
    this.guided = false;
    this.memory = [];
    this.listed = [];
    this.offered = [];
  }

  /** @returns {object|null} the topic of that id */
  topic(id) {
    return this.byId.get(id) || null;
  }

  // ---- Indexing ----------------------------------------------------------------

  topicItem(t) {
    return this.index({ id: t.id, value: 'topic:' + t.id, label: t.label, kind: t.kind || 'topic', places: t.places || [],
      keys: [t.label].concat(t.covers || [], t.keywords || []), body: (t.answer || []).concat(t.fixes || []),
      examples: t.examples || [], steps: !!(t.action || this.guides[t.id]), why: /^why/i.test(t.label || ''),
      topic: t });
  }

  /**
   * An item made searchable: its label, keys, body and examples as sets of stems.
   * @param {object} item with texts in label, keys, body and examples
   */
  index(item) {
    const stemsOf = (texts) => {
      const set = new Set();
      for (const text of texts || []) for (const s of assistantTokens(text).stems) set.add(s);
      return set;
    };
    const out = Object.assign({}, item);
    out.title = stemsOf([item.label]);
    out.keys = stemsOf(item.keys);
    out.body = stemsOf(item.body);
    out.examples = (item.examples || []).map((q) => new Set(assistantTokens(q).stems.filter((s) => !/\d/.test(s))))
      .filter((set) => set.size);
    return out;
  }

  /** The items of the subject's sessions with slides and its documents. */
  lessonItems(context) {
    const items = [];
    for (const d of (context && context.decks) || []) {
      items.push(this.index({ id: d.id, value: 'go:deck:' + d.id, kind: 'lesson', places: ['lessons', 'deck'],
        label: 'Slides: Week ' + d.week + ', Session ' + d.session + ', ' + d.title,
        keys: [d.title, 'slide week' + d.week + ' session' + d.session + ' term' + d.term], body: [] }));
    }
    for (const doc of (context && context.docs) || []) {
      const m = /Week (\d+)/.exec(doc.week || '');
      const w = m ? m[1] : '';
      const label = doc.label + (w && doc.session ? ' (Week ' + w + ', Session ' + doc.session + ')' : w ? ' (Week ' + w + ')' : '');
      items.push(this.index({ id: doc.id, value: 'go:doc:' + doc.id, kind: 'document', places: ['handouts'], label,
        keys: [doc.label, 'handout' + (w ? ' week' + w : '') + (doc.session ? ' session' + doc.session : '')], body: [] }));
    }
    return items;
  }

  /**
   * The lookup tables, made again only when the subject's sessions or documents change.
   * @param {object} context
   */
  lookup(context) {
    const decks = (context && context.decks) || [];
    const docs = (context && context.docs) || [];
    const signature = JSON.stringify([decks.map((d) => [d.id, d.title, d.week, d.session, d.term]),
      docs.map((d) => [d.id, d.label, d.week, d.session])]);
    if (this.prep && this.prep.signature === signature) return this.prep;
    const items = this.base.concat(this.lessonItems(context));
    const df = new Map();
    const sdf = new Map();
    const postings = new Map();
    const known = new Set();
    let nItems = 0;
    let nSources = 0;
    items.forEach((item, order) => {
      item.order = order;
      const all = new Set([...item.keys, ...item.body]);
      for (const ex of item.examples) for (const s of ex) all.add(s);
      const counts = item.kind === 'source' ? sdf : df;
      if (item.kind === 'source') nSources++;
      else nItems++;
      for (const s of all) {
        counts.set(s, (counts.get(s) || 0) + 1);
        if (!postings.has(s)) postings.set(s, []);
        postings.get(s).push(item);
      }
      for (const s of item.title) known.add(s);
      for (const s of all) known.add(s);
    });
    const idf = new Map();
    const baseIdf = new Map();
    for (const s of known) {
      if (df.get(s)) {
        const v = Math.log(1 + nItems / df.get(s));
        idf.set(s, v);
        baseIdf.set(s, v);
      } else if (sdf.get(s)) {
        idf.set(s, 0.6 * Math.log(1 + nSources / sdf.get(s)));
      }
    }
    const vocabulary = new Map();
    for (const s of df.keys()) {
      if (/[_\d]/.test(s)) continue;
      if (!vocabulary.has(s[0])) vocabulary.set(s[0], []);
      vocabulary.get(s[0]).push(s);
    }
    this.prep = { signature, items, idf, baseIdf, postings, known, vocabulary };
    return this.prep;
  }

  // ---- Reading a question -----------------------------------------------------------

  /** A stem the index does not know, replaced by the first known root of it (without spelling). */
  rootOf(stem, prep) {
    for (const root of assistantRoots(stem)) {
      if (prep.known.has(root)) return root;
      const again = assistantStem(root);
      if (prep.known.has(again)) return again;
    }
    return null;
  }

  /**
   * A question read: its stems with Tagalog roots and spelling slips mended,
   * the request inside a long question, and its shape.
   * @param {string} text
   * @param {object} prep the lookup tables
   */
  question(text, prep) {
    const plain = String(text || '').toLowerCase().trim();
    const cut = assistantTokens(text);
    const snapped = new Set();
    const unknown = new Set();
    const stems = [];
    for (const stem of cut.stems) {
      let s = stem;
      if (!prep.known.has(s) && !/[_\d]/.test(s)) {
        const root = this.rootOf(s, prep);
        if (root) s = root;
        else if (s.length < 4) unknown.add(s);
        else {
          const max = s.length >= 6 ? 2 : 1;
          let best = null;
          let bestD = max + 1;
          for (const word of prep.vocabulary.get(s[0]) || []) {
            const d = assistantDistance(s, word, max);
            if (d < bestD || (d === bestD && d <= max && (prep.idf.get(word) || 0) > (prep.idf.get(best) || 0))) {
              best = word;
              bestD = d;
            }
          }
          if (best && bestD <= max) {
            s = best;
            snapped.add(s);
          } else unknown.add(s);
        }
      }
      if (!stems.includes(s)) stems.push(s);
    }
    let request = null;
    const words = plain.split(/\s+/).filter(Boolean);
    if (words.length >= 10) {
      let at = -1;
      for (let i = 0; i < words.length && at < 0; i++) {
        const w = words[i].replace(/[^a-z]/g, '');
        const two = w + ' ' + (words[i + 1] || '').replace(/[^a-z]/g, '');
        if (ASSISTANT_SHOW.includes(w) || ASSISTANT_SHOW.includes(two)) at = i;
      }
      if (at > 0) {
        request = new Set(assistantTokens(words.slice(at).join(' ')).stems.map((s) =>
          (prep.known.has(s) || /[_\d]/.test(s) ? s : this.rootOf(s, prep) || s)));
      }
    }
    return {
      stems, trouble: cut.trouble, plain, snapped, unknown, request,
      how: assistantHasWord(plain, ASSISTANT_HOW),
      why: assistantHasWord(plain, ASSISTANT_WHY),
      yesNo: AssistantEngine.yesNo(plain),
      numbered: stems.some((s) => /^(?:week|session|term)\d/.test(s)),
    };
  }

  /** Whether a lower-cased text is shaped as a yes-or-no question. */
  static yesNo(plain) {
    const t = plain.replace(/\s+/g, ' ').trim();
    return ASSISTANT_YESNO.starts.test(t) || ASSISTANT_YESNO.mayBa.test(t) || ASSISTANT_YESNO.ends.test(t) ||
      ASSISTANT_YESNO.second.test(t);
  }

  // ---- Scoring ----------------------------------------------------------------------

  /**
   * Every item that shares a stem with the set, scored; those of 0.2 and more, best first.
   * @returns {Array<{item: object, score: number}>}
   */
  score(stems, question, context, prep) {
    const req = question.request;
    const w = (s) => (!req || req.has(s) ? 1 : 0.7);
    let total = 0;
    for (const s of stems) total += (prep.baseIdf.get(s) || 0) * w(s);
    if (total === 0) for (const s of stems) total += (prep.idf.get(s) || 0) * w(s);
    if (total === 0) return [];
    const candidates = new Set();
    for (const s of stems) for (const item of prep.postings.get(s) || []) candidates.add(item);
    const ordered = [...candidates].sort((a, b) => a.order - b.order);
    const things = stems.filter((s) => this.objects.has(s));
    const conds = stems.filter((s) => this.conditions.has(s));
    const acts = stems.filter((s) => this.actions.has(s));
    const current = context && context.current ? context.current : null;
    const place = context && context.place;
    const inExamples = (item, s) => item.examples.some((ex) => ex.has(s));
    const out = [];
    for (const item of ordered) {
      let key = 0;
      let body = 0;
      for (const s of stems) {
        const r = (prep.idf.get(s) || 0) * w(s);
        if (item.keys.has(s)) key += r;
        else if (item.body.has(s)) body += r;
      }
      const keyHit = Math.min(1, key / total);
      const bodyHit = Math.min(1, body / total);
      const spread = item.keys.size > 20 ? Math.sqrt(20 / item.keys.size) : 1;
      let score = (0.8 * keyHit + 0.35 * bodyHit) * spread;
      for (const ex of item.examples) {
        let size = 0;
        let both = 0;
        for (const s of ex) {
          const r = prep.idf.get(s) || 0;
          size += r;
          if (stems.includes(s)) both += r;
        }
        if (size > 0) score = Math.max(score, 0.95 * (0.6 * both / total + 0.4 * both / size));
      }
      const isTopic = item.topic !== undefined;
      const topicOrFact = isTopic || item.kind === 'fact';
      if (question.yesNo && item.kind === 'fact') score += 0.06;
      if (things.length && topicOrFact) {
        if (things.some((s) => item.keys.has(s) || inExamples(item, s))) score += 0.05;
        else if ([...item.keys].some((k) => this.objects.has(k))) score *= 0.85;
      }
      if (conds.length && conds.some((s) => item.keys.has(s) || inExamples(item, s))) score += 0.08;
      if (acts.length && isTopic && !acts.some((s) => item.keys.has(s))) {
        const n = stems.filter((s) => !this.actions.has(s) && item.title.has(s) && (prep.baseIdf.get(s) || 0) > 1).length;
        score += 0.06 * Math.min(2, n);
      }
      if (acts.length && topicOrFact) {
        if (acts.some((s) => item.keys.has(s) || inExamples(item, s))) score *= 1.12;
        else score *= keyHit >= 0.3 ? 0.85 : 0.6;
      }
      if (question.how && item.steps) score += 0.04;
      if (question.why && isTopic && (item.kind === 'problem' || item.why)) score += 0.06;
      if (question.trouble && item.kind === 'problem') score += 0.1;
      if (place && item.places.includes(place)) score += 0.03;
      if ((item.kind === 'lesson' || item.kind === 'document') && !question.numbered) score *= 0.6;
      if (item.kind === 'source') {
        score *= item.weight;
        if (!question.numbered && item.numbered) score *= 0.6;
      }
      if (current && score > 0) {
        const related = (current.related || []).includes(item.id) && isTopic;
        if (context.followUp) {
          if (related) score += 0.18;
          else if (isTopic && item.topic.group === current.group) score += 0.05;
        } else if (related) score += 0.04;
      }
      if (score >= 0.2) out.push({ item, score });
    }
    return out.sort((a, b) => b.score - a.score || a.item.order - b.item.order);
  }

  /** The answer an item stands for: a quick answer stands for the topic it tells more about. */
  answerKey(item) {
    return item.kind === 'fact' && item.more ? 'topic:' + item.more : item.value;
  }

  /** The first entry after the best that stands for another answer. */
  rival(list) {
    if (!list.length) return null;
    const key = this.answerKey(list[0].item);
    return list.slice(1).find((e) => this.answerKey(e.item) !== key) || null;
  }

  /** The sum of the stems' rarity. */
  weight(stems, prep) {
    return stems.reduce((sum, s) => sum + (prep.idf.get(s) || 0), 0);
  }

  /**
   * The items a question is about, best first, with how they were found.
   * @returns {{list: Array, rung: string, words: string[], shortened: boolean, question: object}}
   */
  match(text, context) {
    const prep = this.lookup(context);
    const q = this.question(text, prep);
    const list = this.score(q.stems, q, context, prep);
    const whole = this.weight(q.stems, prep) || 1;

    const parts = q.plain.split(/[,;?!]| (?:and also|and then|also|at saka|saka|tsaka|tapos|pero|but|plus|and|at) /)
      .map((p) => p.trim()).filter(Boolean);
    if (parts.length >= 2 && parts.length <= 4) {
      parts.forEach((part, i) => {
        const pq = this.question(part, prep);
        if (pq.stems.length < 2 || pq.stems.length >= q.stems.length) return;
        const cover = this.weight(pq.stems, prep) / whole;
        if (cover < 0.4) return;
        const factor = (i === 0 ? 0.97 : 0.93) * (0.85 + 0.15 * Math.min(1, 1.5 * cover));
        for (const found of this.score(pq.stems, q, context, prep)) {
          const value = found.score * factor;
          const have = list.find((e) => e.item === found.item);
          if (have) have.score = Math.max(have.score, value);
          else if (value >= 0.3) list.push({ item: found.item, score: value });
        }
      });
      list.sort((a, b) => b.score - a.score || a.item.order - b.item.order);
    }

    const full = { list, rung: 'full', words: q.stems, shortened: false, question: q };
    const rival = this.rival(list);
    const weak = !list.length || list[0].score < 0.6 || (rival && list[0].score - rival.score < 0.1);
    if (!weak || q.stems.length < 2) return full;

    const rungs = [];
    for (const n of [3, 2]) {
      if (q.stems.length > n) {
        for (let i = 0; i + n <= q.stems.length; i++) rungs.push({ kind: 'phrase', stems: q.stems.slice(i, i + n) });
      }
    }
    let left = q.stems.slice();
    while (left.length > 1 && left.some((s) => !this.actions.has(s))) {
      let drop = -1;
      left.forEach((s, i) => {
        if (this.actions.has(s)) return;
        if (drop < 0 || (prep.idf.get(s) || 0) < (prep.idf.get(left[drop]) || 0)) drop = i;
      });
      left = left.filter((_, i) => i !== drop);
      rungs.push({ kind: left.length === 1 ? 'word' : 'drop', stems: left });
    }
    const acts = q.stems.filter((s) => this.actions.has(s));
    const top3 = new Set(list.slice(0, 3).map((e) => this.answerKey(e.item)));
    const tried = new Set();
    let winner = null;
    for (const rung of rungs.slice(0, ASSISTANT_RUNG_MAX)) {
      const sig = rung.stems.slice().sort().join(' ');
      if (tried.has(sig)) continue;
      tried.add(sig);
      if (acts.length && !rung.stems.some((s) => this.actions.has(s))) continue;
      const cover = this.weight(rung.stems, prep) / whole;
      const factor = (rung.stems.length === 1 ? 0.7 : 0.8) + 0.2 * cover;
      const scored = this.score(rung.stems, q, context, prep).map((e) => ({ item: e.item, score: Math.min(0.95, e.score * factor) }));
      if (!scored.length) continue;
      const best = scored[0].score;
      const other = this.rival(scored);
      const gap = other ? best - other.score : best;
      const worth = best + 0.5 * Math.min(gap, 0.3);
      if (list.length && list[0].score >= 0.42 && !top3.has(this.answerKey(scored[0].item))) continue;
      if (best >= ASSISTANT_RUNG_FLOOR && (!winner || worth > winner.worth)) winner = { rung, list: scored, worth, best };
    }
    const fullBest = list.length ? list[0].score : 0;
    if (!winner || (fullBest >= 0.42 && winner.best < fullBest + ASSISTANT_RUNG_LEAD)) return full;
    const merged = winner.list.slice();
    for (const e of list) if (!merged.some((m) => m.item === e.item)) merged.push(e);
    merged.sort((a, b) => b.score - a.score || a.item.order - b.item.order);
    return { list: merged, rung: winner.rung.kind, words: winner.rung.stems, shortened: true, question: q };
  }

  /**
   * Whether the evidence for a candidate is strong enough to name it with confidence.
   * @param {{item: object}} candidate
   * @param {object} question
   * @param {{words: string[], shortened: boolean}} found
   * @param {object} context
   */
  solid(candidate, question, found, context) {
    const item = candidate.item;
    const current = context && context.current;
    if (context && context.followUp && current && (current.related || []).includes(item.id)) return true;
    const words = found && found.shortened ? found.words : question.stems;
    const hits = words.filter((s) => !this.generic.has(s) &&
      (item.keys.has(s) || item.examples.some((ex) => ex.has(s))));
    if (!hits.some((s) => !question.snapped.has(s))) return false;
    const n = hits.length;
    const others = question.stems.filter((s) => !hits.includes(s));
    const u = others.filter((s) => question.unknown.has(s) || question.snapped.has(s)).length;
    if (n >= 4) return u <= 3;
    if (n === 3) return u <= 1;
    if (n === 2) return u === 0;
    return u === 0 && others.length <= 1;
  }

  // ---- Turns ------------------------------------------------------------------------

  turn(fields) {
    return Object.assign({ say: '', steps: [], choices: [], action: null, guide: null, mood: 'listen', end: false, input: false }, fields);
  }

  /** The topics that fit best now, as replies. */
  suggestions(context, limit = 5, skip = []) {
    const place = context && context.place;
    const state = (context && context.state) || {};
    const launch = place === 'launch';
    const scored = [];
    this.topics.forEach((t, order) => {
      if (skip.includes(t.id)) return;
      const places = t.places || [];
      if (launch && !places.includes('launch') && !['support', 'offline', 'update'].includes(t.id)) return;
      if (!launch && places.length && places.every((p) => p === 'launch')) return;
      let s = t.priority || 0;
      if (place && places.includes(place)) s += 3;
      if ((t.when || []).some((flag) => state[flag])) s += 8;
      if (this.current && (this.current.related || []).includes(t.id)) s += 2;
      if (this.solved.has(t.id)) s -= 6;
      scored.push({ t, s, order });
    });
    scored.sort((a, b) => b.s - a.s || a.order - b.order);
    return scored.slice(0, limit).map(({ t }) => ({ label: t.label, value: 'topic:' + t.id }));
  }

  menuChoices(context, no = 'No, thanks') {
    const choices = this.suggestions(context);
    this.listed = choices.slice();
    return choices.concat([ASSISTANT_OTHER, { label: no, value: 'done' }]);
  }

  /** @returns {object} the first turn of a new conversation */
  start(context) {
    this.reset();
    return this.turn({ say: 'Good day! What can I help you with? Type a word or two, or pick one below.',
      choices: this.menuChoices(context), mood: 'greet', input: true });
  }

  /** A list of items offered, ending with the chat and "Something else". */
  listTurn(say, entries) {
    const choices = entries.map((e) => ({ label: e.item.label, value: e.item.value }));
    this.listed = choices.slice();
    return this.turn({ say, choices: choices.concat([ASSISTANT_CHAT, ASSISTANT_OTHER]), mood: 'think', input: true });
  }

  plainTurn(say, replies = []) {
    return this.turn({ say, choices: replies.concat([ASSISTANT_CHAT, ASSISTANT_OTHER]), mood: 'think', input: true });
  }

  /** The position a pointing reply ("the second one po") picks, or -1. */
  ordinal(text) {
    if (!this.listed.length) return -1;
    const words = text.toLowerCase().replace(/[^a-z0-9# ]/g, '').split(/\s+/).filter(Boolean);
    let pick = -1;
    const numbered = words.some((w) => ASSISTANT_NUMBER_WORDS.has(w));
    for (const word of words) {
      const set = ASSISTANT_ORDINALS.findIndex((s) => s.includes(word));
      const digit = /^#?([1-9])$/.exec(word);
      if (set >= 0) pick = set === ASSISTANT_ORDINALS.length - 1 ? Infinity : set;
      else if (digit && (word.startsWith('#') || numbered)) pick = Number(digit[1]) - 1;
      else if (!ASSISTANT_ORDINAL_FILLER.has(word)) return -1;
    }
    if (pick < 0) return -1;
    return Math.min(pick, this.listed.length - 1);
  }

  /** The answer of a special question, or null. */
  special(plain, context) {
    for (const s of ASSISTANT_SPECIAL) {
      const hit = s.test ? s.test(plain) : s.re.test(plain);
      if (!hit) continue;
      if (s.id === 'phone') {
        const fact = this.factById.get('support-phone');
        if (fact) return this.quick(fact);
        continue;
      }
      return this.plainTurn(s.say, s.replies || []);
    }
    return null;
  }

  /**
   * The turn for a typed word or phrase.
   * @param {string} text
   * @param {object} context
   */
  ask(text, context = {}) {
    const plain = String(text || '').toLowerCase().replace(/\s+/g, ' ').trim();
    this.wantsGuide = assistantHasWord(plain, ASSISTANT_SHOW);
    const intent = ASSISTANT_INTENTS.find((i) => i.re.test(plain));
    if (intent) {
      // "Where am I?" asks for words, not for a walk to the path.
      this.wantsGuide = false;
      if (intent.intent === 'where') return this.open(this.topic('where-am-i'), context);
      if (intent.intent === 'who') return this.open(this.topic('about-quibo'), context);
      if (intent.intent === 'hello') {
        return this.turn({ say: 'Hello! Good to see you. What can I help you with? Type a word or two, or pick one below.',
          choices: this.menuChoices(context), mood: 'greet', input: true });
      }
      if (intent.intent === 'thanks') {
        return this.turn({ say: "You're welcome! Anything else I can help with?",
          choices: this.menuChoices(context, "No, that's all"), mood: 'happy', input: true });
      }
      return this.choose('done', context);
    }
    const before = this.memory.length ? this.memory[this.memory.length - 1] : null;
    this.memory.push(text);
    if (this.memory.length > 3) this.memory.shift();
    const pointed = this.ordinal(plain);
    if (pointed >= 0) return this.choose(this.listed[pointed].value, context);
    const special = this.special(plain, context);
    if (special) return special;

    const current = this.current;
    const prep = this.lookup(context);
    const own = this.question(text, prep);
    const followUp = !!current && (ASSISTANT_FOLLOW.pointing.test(plain) || ASSISTANT_FOLLOW.starts.test(plain) ||
      own.stems.length <= 2);
    const ctx = Object.assign({}, context, { current, followUp });
    let result = this.match(text, ctx);
    const ownBest = result.list.length ? result.list[0].score : 0;
    if (before && (own.stems.length <= 3 || followUp) && ownBest < 0.55 && (result.list.length || followUp)) {
      const joined = this.match(before + ' ' + text, ctx);
      if (joined.list.length && joined.list[0].score >= 0.55 && joined.list[0].score > ownBest + 0.05) result = joined;
    }
    const q = result.question;
    let list = result.list;
    if (list.length && list[0].item.kind === 'source' && list[0].item.source.kind === 'coming' &&
      list[0].item.approved !== true && list[0].score >= 0.42) {
      return this.sourceTurn(list[0].item.source);
    }
    list = list.filter((e) => !(e.item.kind === 'source' && e.item.source.kind === 'coming' && e.item.approved !== true));
    const prefix = result.shortened ? 'I took it as: \u201c' + result.words.join(' ').replace(/_/g, ' ') + '\u201d. ' : '';

    if (!list.length || list[0].score < 0.42) {
      if (!list.length && current) {
        const related = (current.related || []).map((id) => this.topic(id)).filter(Boolean);
        if (ASSISTANT_WHAT_IF.test(plain)) {
          related.sort((a, b) => (b.kind === 'problem') - (a.kind === 'problem'));
          const picks = related.slice(0, 3).map((t) => ({ label: t.label, value: 'topic:' + t.id }));
          this.listed = picks.slice();
          return this.turn({ say: "Here's what could happen next, or type more of your question:",
            choices: picks.concat([{ label: 'Say that again', value: 'topic:' + current.id }, ASSISTANT_CHAT, ASSISTANT_OTHER]),
            mood: 'think', input: true });
        }
        const picks = related.slice(0, 3).map((t) => ({ label: t.label, value: 'topic:' + t.id }));
        this.listed = picks.slice();
        return this.turn({ say: "Which part should I explain? Here's what's related, or type the words you want me to explain:",
          choices: [{ label: 'Say that again', value: 'topic:' + current.id }].concat(picks, [ASSISTANT_CHAT, ASSISTANT_OTHER]),
          mood: 'think', input: true });
      }
      const offers = [];
      const seen = new Set();
      const offer = (item) => {
        if (offers.length < 4 && !seen.has(item.value)) {
          seen.add(item.value);
          offers.push({ item });
        }
      };
      if (current) for (const id of current.related || []) {
        const item = prep.items.find((i) => i.value === 'topic:' + id);
        if (item) offer(item);
      }
      for (const e of list) if (e.score >= 0.3) offer(e.item);
      if (offers.length) return this.listTurn(ASSISTANT_UNSURE, offers);
      this.listed = [];
      return this.plainTurn("Sorry, I didn't catch that. Could you say it another way? Or the developer can answer you in the chat.");
    }

    const first = list[0];
    // A quick answer and the topic it tells more about are one answer: the runner-up is the next other answer.
    const second = this.rival(list);
    if (q.yesNo && first.item.kind !== 'fact' && !result.shortened) {
      const moved = list.slice(1, 4).find((e) => e.item.kind === 'fact' && first.score - e.score <= 0.22 &&
        'topic:' + e.item.more === first.item.value);
      if (moved) list = [moved].concat(list.filter((e) => e !== moved));
    }
    const best = list[0];
    const shares = (item) => q.stems.some((s) => item.keys.has(s) || item.examples.some((ex) => ex.has(s)));
    if (!this.solid(best, q, result, ctx)) {
      // "next" alone is how teachers ask for the next slide, not about what comes later.
      if (ASSISTANT_FUTURE.test(plain.replace(/\bnext\b/g, ''))) return this.plainTurn(ASSISTANT_NOT_YET);
      const sharing = list.filter((e) => shares(e.item));
      if (sharing.length) return this.listTurn(prefix + ASSISTANT_UNSURE, sharing.slice(0, 4));
      return this.listTurn(ASSISTANT_UNSURE, list.slice(0, 3));
    }
    const rival = this.rival([first].concat(list.slice(1)));
    const lead = rival ? first.score - rival.score : first.score;
    const item = first.item;
    const isTopic = item.topic !== undefined;
    if (isTopic) {
      const acts = q.stems.some((s) => this.actions.has(s));
      const rareInTitle = q.stems.some((s) => (prep.baseIdf.get(s) || 0) > 1 && item.title.has(s));
      const inKeys = q.stems.filter((s) => item.keys.has(s) || item.examples.some((ex) => ex.has(s))).length;
      if ((item.keys.size > 20 && lead < 0.3) ||
        (q.stems.length === 1 && !result.shortened && !item.title.has(q.stems[0]) && lead < 0.3) ||
        (!result.shortened && lead < 0.12 && first.score < 0.5 && q.stems.length > 2 && !acts && !rareInTitle && inKeys < 2)) {
        return this.listTurn(prefix + ASSISTANT_FEW, list.slice(0, 4));
      }
    }
    if (result.shortened && result.rung === 'word') return this.listTurn(prefix + ASSISTANT_FEW, list.slice(0, 4));
    if (best.item.kind === 'fact' && best.score >= 0.55 && !result.shortened) {
      const close = list.slice(1).some((e) => e.item.value !== 'topic:' + best.item.more && best.score - e.score < 0.06);
      if (!close) return this.quick(this.factById.get(best.item.id));
    }
    const bar = result.shortened ? 0.6 : 0.55;
    const leads = (by) => !second || first.score - second.score >= by;
    if (item.kind === 'source' && item.source.kind === 'terms' && first.score >= bar && leads(0.1)) {
      return this.sourceTurn(item.source);
    }
    if (first.score >= bar && leads(0.15)) {
      if (this.wantsGuide && isTopic && this.guideOf(item.topic)) {
        this.current = item.topic;
        return this.showHow(item.topic, prefix ? prefix + 'Let me show you, step by step. Follow the gold ring.' : undefined);
      }
      this.offered = list.slice(1, 5);
      return this.confirmTurn(prefix, list[0], []);
    }
    if (!result.shortened && first.score >= 0.7 && leads(0.05)) {
      this.offered = list.slice(3, 7);
      const more = list.slice(1, 3).filter((e) => e.score >= 0.5);
      return this.confirmTurn('', list[0], more);
    }
    return this.listTurn(prefix + ASSISTANT_FEW, list.slice(0, 4));
  }

  /** "Do you mean ...?" with the item, perhaps others, and "No, something else". */
  confirmTurn(prefix, entry, more) {
    const label = entry.item.label.replace(/[.?]$/, '');
    const choices = [{ label: "Yes, that's it", value: entry.item.value }]
      .concat(more.map((e) => ({ label: e.item.label, value: e.item.value })));
    this.listed = choices.slice();
    return this.turn({ say: prefix + 'Do you mean \u201c' + label + '\u201d?' + (more.length ? ' Or maybe one of these:' : ''),
      choices: choices.concat([{ label: 'No, something else', value: 'not' }, ASSISTANT_CHAT, ASSISTANT_OTHER]),
      mood: 'think', input: true });
  }

  /**
   * The turn after a reply is chosen.
   * @param {string} value a reply value
   * @param {object} context
   */
  choose(value, context = {}) {
    const v = String(value || '');
    const colon = v.indexOf(':');
    const kind = colon < 0 ? v : v.slice(0, colon);
    const rest = colon < 0 ? '' : v.slice(colon + 1);
    const current = this.current;
    if (kind === 'topic' && this.topic(rest)) return this.open(this.topic(rest), context);
    if (kind === 'guide' && this.topic(rest)) return this.showHow(this.topic(rest));
    if (kind === 'fact' && this.factById.get(rest)) return this.quick(this.factById.get(rest));
    if (kind === 'src' && this.sourceById.get(rest)) return this.sourceTurn(this.sourceById.get(rest));
    if (kind === 'pick') {
      const at = rest.indexOf(':');
      const topic = this.topic(at < 0 ? rest : rest.slice(0, at));
      if (topic) {
        const opts = this.optionsOf(topic, context, at < 0 ? '' : rest.slice(at + 1));
        if (opts) {
          this.current = topic;
          this.listed = opts.choices.slice();
          return this.turn({ say: opts.say, choices: opts.choices.concat([ASSISTANT_BACK]), mood: 'think' });
        }
        return this.assist(topic, context);
      }
    }
    if (kind === 'go') return this.go(rest, context);
    if (kind === 'group' && this.groups.includes(rest)) {
      const choices = this.topics.filter((t) => t.group === rest).map((t) => ({ label: t.label, value: 'topic:' + t.id }));
      this.listed = choices.slice();
      return this.turn({ say: rest + ': which one do you need?', choices: choices.concat([{ label: 'Back', value: 'other' }]), mood: 'think' });
    }
    if (v === 'not') {
      if (this.offered.length) {
        return this.listTurn('Then maybe one of these?', this.offered.slice(0, 4));
      }
      return this.turn({ say: 'Could you say it another way? Or look through everything I can help with.',
        choices: [ASSISTANT_CHAT, ASSISTANT_OTHER], mood: 'listen', input: true });
    }
    if (v === 'other') {
      const choices = this.groups.map((g) => ({ label: g, value: 'group:' + g }));
      this.listed = choices.slice();
      return this.turn({ say: "Here's everything I can help with. Which area?", choices: choices.concat([ASSISTANT_BACK]), mood: 'think' });
    }
    if ((v === 'again' || v === 'guide') && current) {
      if (this.guideOf(current)) return this.showHow(current);
      const t = this.assist(current, context);
      t.say = 'Here it is again. ' + t.say;
      return t;
    }
    if (v === 'guided') {
      return this.turn({ say: "That's how it's done! Did that help?", mood: 'happy',
        choices: [{ label: 'Yes, thanks!', value: 'solved' }, { label: 'Show me again', value: 'guide' },
          { label: 'I still need help', value: 'still' }] });
    }
    if (v === 'stopped') {
      return this.turn({ say: 'Okay, I stopped. What would you like to do now?', mood: 'listen',
        choices: [{ label: 'Show me again', value: 'guide' },
          { label: 'Tell me in words', value: current ? 'topic:' + current.id : 'back' }, ASSISTANT_OTHER] });
    }
    if (v === 'solved') {
      if (current) this.solved.add(current.id);
      return this.turn({ say: 'Great, glad that helped! Anything else I can help with?', choices: this.menuChoices(context),
        mood: 'happy', input: true });
    }
    if (v === 'still' && current) return this.still(current);
    if (v === 'done') {
      this.reset();
      return this.turn({ say: 'Have a good day! Click me anytime you need help.', mood: 'happy', end: true });
    }
    return this.turn({ say: 'What else can I help you with?', choices: this.menuChoices(context), mood: 'listen' });
  }

  /** One more way to help when the answer did not. */
  still(topic) {
    const fixes = topic.fixes || [];
    if (this.fix < fixes.length) {
      const fix = fixes[this.fix++];
      return this.turn({ say: "Let's try this: " + fix, mood: 'think',
        choices: [{ label: 'That fixed it', value: 'solved' }, { label: 'Still not working', value: 'still' }] });
    }
    const support = { label: 'Contact support', value: 'topic:support' };
    if (this.guideOf(topic) && !this.guided) {
      return this.turn({ say: "Let me show you on the screen instead. I'll point at each step.", mood: 'point',
        choices: [{ label: 'Show me how', value: 'guide' }, support, ASSISTANT_OTHER] });
    }
    const related = (topic.related || []).map((id) => this.topic(id)).filter(Boolean)
      .map((t) => ({ label: t.label, value: 'topic:' + t.id }));
    if (topic.kind !== 'problem' && !fixes.length) {
      return this.turn({ say: 'Sure, ask me anything about it: type your question below. Or one of these may help:',
        choices: related.concat([support, ASSISTANT_OTHER]), mood: 'listen', input: true });
    }
    return this.turn({ say: "Sorry it's still not working. One of these may help, or our support team can look into it with you.",
      choices: related.concat([support, ASSISTANT_OTHER]), mood: 'sorry' });
  }

  /** The topic's choices to make first, or null. */
  optionsOf(topic, context, arg) {
    if (typeof topic.options !== 'function') return null;
    try {
      const opts = topic.options(context || {}, arg);
      return opts && Array.isArray(opts.choices) && opts.choices.length ? opts : null;
    } catch (err) {
      return null;
    }
  }

  /** A topic opened: its choices first when it has some, else its answer. */
  open(topic, context = {}) {
    if (!topic) return this.choose('back', context);
    if (this.wantsGuide && this.guideOf(topic)) return this.assist(topic, context);
    const opts = this.optionsOf(topic, context, '');
    if (opts) {
      this.current = topic;
      this.listed = opts.choices.slice();
      return this.turn({ say: opts.say, choices: opts.choices.concat([ASSISTANT_BACK]), mood: 'think' });
    }
    return this.assist(topic, context);
  }

  /** A topic's answer. */
  assist(topic, context = {}) {
    this.current = topic;
    this.fix = 0;
    if (this.wantsGuide && this.guideOf(topic)) {
      this.wantsGuide = false;
      return this.showHow(topic);
    }
    this.guided = false;
    const steps = (topic.live === 'where' && context.where ? [context.where] : []).concat(topic.answer || []);
    const guide = this.guideOf(topic);
    const plainTopic = topic.kind !== 'problem' && !(topic.fixes || []).length && !guide;
    const choices = (guide ? [{ label: 'Show me how', value: 'guide' }] : [])
      .concat([{ label: 'That helped', value: 'solved' },
        plainTopic ? { label: 'I have another question', value: 'still' } : { label: 'I still need help', value: 'still' }]);
    this.listed = choices.slice();
    if (topic.action) {
      return this.turn({ say: "Sure! I'll take you there. Here's how:", steps, choices, mood: 'point',
        action: { place: topic.action.place, args: topic.action.args || {}, highlight: topic.action.highlight || null } });
    }
    return this.turn({ say: "Here's what to know:", steps, choices, mood: 'listen' });
  }

  /** A session's slides or a document, chosen by value ("deck:<id>" or "doc:<id>"). */
  go(rest, context = {}) {
    const [what, ...idParts] = rest.split(':');
    const id = idParts.join(':');
    if (what === 'deck') {
      const d = ((context && context.decks) || []).find((x) => x.id === id);
      if (!d) return this.choose('back', context);
      return this.assist({ id: 'deck:' + id, group: 'Teaching with slides', label: 'Slides: ' + d.title,
        answer: ['Here are the slides for Week ' + d.week + ', Session ' + d.session + ': ' + d.title + '.',
          'Press F to present full screen, or P to send them to a projector.'],
        action: { place: 'deck', args: { deck: id }, highlight: 'present' }, related: ['projector', 'present'] }, context);
    }
    if (what === 'doc') {
      const d = ((context && context.docs) || []).find((x) => x.id === id);
      if (!d) return this.choose('back', context);
      return this.assist({ id: 'doc:' + id, group: 'Documents and printing', label: d.label,
        answer: ["Here's " + d.label + ', open in All documents.',
          'Press Print to print it, or check other documents to print them all together.'],
        action: { place: 'handouts', args: { doc: id }, highlight: 'print' }, related: ['print', 'paper'] }, context);
    }
    return this.choose('back', context);
  }

  /** The guided steps of a topic, its paths spelled out; null without any. */
  guideOf(topic) {
    if (!topic) return null;
    const expand = (steps, depth) => {
      const out = [];
      for (const step of steps || []) {
        if (step.path) {
          if (depth < 6) out.push(...expand(this.paths[step.path], depth + 1));
        } else out.push(step);
      }
      return out;
    };
    const own = this.guides[topic.id];
    if (own) {
      const steps = expand(own, 0);
      return steps.length ? steps : null;
    }
    if (topic.action && topic.action.highlight) {
      return [{ place: topic.action.place, args: topic.action.args || {}, mark: topic.action.highlight,
        say: (topic.answer && topic.answer[0]) || topic.label }];
    }
    return null;
  }

  /** The turn that walks the teacher through a topic on the screen. */
  showHow(topic, lead) {
    this.current = topic;
    this.guided = true;
    this.wantsGuide = false;
    return this.turn({ say: lead || 'Let me show you, step by step. Follow the gold ring.', guide: this.guideOf(topic),
      mood: 'point' });
  }

  /** A quick answer given at once. */
  quick(fact) {
    const topic = this.topic(fact.more);
    this.current = topic;
    this.fix = 0;
    this.guided = false;
    this.wantsGuide = false;
    const choices = (topic ? [{ label: 'Tell me more', value: 'topic:' + topic.id }] : [])
      .concat([{ label: 'That helped', value: 'solved' }, { label: 'I have another question', value: 'still' }]);
    this.listed = choices.slice();
    return this.turn({ say: fact.a, choices, mood: /^No\b/.test(fact.a) ? 'sorry' : 'happy' });
  }

  /** What a lookup source says; an unannounced thing is never described. */
  sourceTurn(entry) {
    if (entry.kind === 'coming' && entry.approved !== true) return this.plainTurn(ASSISTANT_NOT_YET);
    let body = entry.body || [];
    if (entry.kind === 'terms-heading') {
      body = [];
      for (const e of this.sources.entries) if (e.kind === 'terms' && e.label === entry.label) body.push(...(e.body || []));
    }
    const terms = entry.kind === 'terms' || entry.kind === 'terms-heading';
    const choices = [{ label: 'That helped', value: 'solved' }, { label: 'I have another question', value: 'still' }, ASSISTANT_CHAT];
    this.listed = [];
    return this.turn({ say: terms ? 'The Terms say, in ' + entry.label.replace(/^Terms, /, '') + ':' : 'Here is what I know:',
      steps: body.slice(), choices, mood: 'listen' });
  }
}
