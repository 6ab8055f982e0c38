// The words of Quibo's conversation: the tables it reads a teacher's typing
// with (English, Tagalog, Taglish, a little Bikol) and how a text becomes
// stems: normalising, contractions, synonyms, Tagalog affixes and stems.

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
  'saan', 'nasaan', 'sain', 'ipakita', 'pakita', 'turuan', 'pnu', 'pno', 'hw', 'wer', 'nasan', 'asan', 'unsaon', 'asa',
  'hain', 'kasano', 'sadino', 'ayanna'];
/** "How" as teachers write it: English, Tagalog and its texting forms, Cebuano "unsaon", Ilocano "kasano". */
export const ASSISTANT_HOW = ['how', 'paano', 'pano', 'papaano', 'panu', 'pnu', 'pno', 'hw', 'unsaon', 'kasano'];
export const ASSISTANT_WHY = ['why', 'bakit', 'tano', 'ngano', 'apay'];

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
  { intent: 'where', re: /^(?:where am i|where i am|nasaan ako|saan ako|sain ako|what page is this|which page is this|anong page ito|asa (?:na )?(?:ko|ako)|hain (?:na )?ako|sadino ti ayanko|anong page (?:to|ito|na ito)|(?:nasan|asan|san) (?:na )?ako)\b/ },
  { intent: 'what', re: /^(?:unsa (?:ni|kini|ning|man ni)|ania (?:daytoy|ti lumevo)|ano (?:ba )?(?:ito|itong|to|ire|ini)|what is this)(?: (?:nga|na|ng|an|ang))?(?: (?:app|lumevo|program|application))?(?:\s+(?:po|tabi))*\s*[.!?]*\s*$/ },
  { intent: 'who', re: /^(?:who are you|what are you|what is your name|whats your name|what's your name|sino ka|ano ka|ano pangalan mo|anong pangalan mo|(?:who|what) is quibo|what can quibo do|sino si quibo|ano (?:ang |si )?quibo|what languages do you (?:understand|speak))\b/ },
  { intent: 'hello', re: new RegExp('^(?:hi|hello|helo|hey|hai|good (?:morning|afternoon|evening|day)|magandang (?:umaga|hapon|gabi|araw)|kumusta|kamusta|musta|marhay na (?:aga|hapon|banggi|aldaw))' + ASSISTANT_POLITE_END) },
  { intent: 'thanks', re: new RegExp('^(?:thanks|thank you|thank u|thx|ty|salamat|maraming salamat|dios mabalos|mabalos)(?:\\s+so much)?' + ASSISTANT_POLITE_END) },
  { intent: 'bye', re: new RegExp("^(?:bye|goodbye|good bye|paalam|that's all|thats all|thats it|that's it|wala na|okay na|ok na|ayos na)" + ASSISTANT_POLITE_END) },
];

/** Words that speak of the future: a question about what is coming is never guessed at. */
export const ASSISTANT_FUTURE = /\b(?:will|coming|soon|next|release|released|version|available|balak|plano|magkakaroon|lalabas|darating|upcoming|future|someday|later on)\b/;
/** Things Lumevo does not have, asked about with a future word. */
export const ASSISTANT_PRODUCT = /\b(?:phone|cellphone|cp|android|iphone|ios|tablet|ipad|mac|macbook|web version|website|online version|browser version|grade (?:7|8|9|10|7-10)|junior high|elementary|college|other subjects?|more subjects|new subjects?|stem|abm|humss|quiz maker|video lessons?|videos?|voice|speak|tagalog version|mobile|app store|play store)\b/;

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
  // Texting forms of the words above, and the function words of Cebuano, Ilocano and Bikol.
  'pnu pno hw wer wat r u ur b d2 nmn lng cno pra san asan nasan nsan dun ung nung tnx ' +
  'asa unsaon unsa unsay ug nga sa akong imong ani kani kana karon ngunyan hain sadino ayanna kasano ania daytoy ' +
  'dayta ti iti ken mo ko ta ngay baga tabi kaini ini iyo kuan ngano apay kaayo sobrang sobra very ' +
  'bilang laman nakalagay nakasulat sabi sinasabi ' +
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
  'nawawala', 'naputol', 'nag-error', 'failed', 'fails', 'nasira', 'blank', 'mali', 'busy',
  // Texting forms, and "not" and "none" in Cebuano ("dili", "wala"), Bikol ("dae") and Ilocano ("awan").
  'ndi', 'hnd', 'hndi', 'd', 'dili', 'walay', 'dae', 'awan', 'ayaw', 'wla']);
/** Trouble words kept as words, since topics are about them. */
export const ASSISTANT_TROUBLE_KEPT = new Set(['bug', 'error']);

/** Other ways of saying a thing: the word a phrase becomes, and its variants. */
export const ASSISTANT_SYNONYMS = {
  download: ['dl', 'i-download', 'magdownload', 'nagdownload', 'dinownload', 'dowload', 'donwload', 'downlod',
    'fetch', 'sync', 'syncing', 'kunin ang lessons', 'mag download', 'get the lessons', 'get lessons'],
  print: ['i-print', 'pinrint', 'printout', 'print out', 'photocopy', 'printer', 'printers', 'prnter', 'magprint', 'nagprint',
    'iprint', 'ipaprint', 'pinaprint', 'printing', 'prints', 'printed', 'mag print', 'pag print', 'imprenta',
    // Texting and clipped forms: "prnt", "mgprint", "paprint" (a request), "magpaprint".
    'prnt', 'mgprint', 'paprint', 'pa print', 'pa-print', 'magpaprint', 'nagpaprint', 'ipa-print'],
  slide: ['slides', 'deck', 'presentation', 'powerpoint', 'ppt', 'teach', 'decks', 'slideshow', 'slide show'],
  projector: ['proyektor', 'second screen', 'tv', 'hdmi', 'projektor', 'second monitor', 'other screen',
    'big screen', 'smart tv', 'ibang screen', 'external screen', 'projecting', 'project', 'extend display',
    'extend the display', 'duplicate display', 'i-project', 'iproject'],
  offline: ['no internet', 'walang internet', 'no wifi', 'no signal', 'walang wifi', 'without internet',
    'walang signal', 'no connection', 'walang connection', 'no data', 'internet', 'wifi', 'online'],
  quiz: ['test', 'exam', 'pagsusulit', 'assessment', 'summative', 'quizzes', 'tests', 'exams', 'assessments',
    'long test', 'periodical', 'formative', 'assesment', 'asessment', 'exsam', 'eksamen', 'pagsulay', 'iksam'],
  plan: ['lesson plan', 'dlp', 'banghay aralin', 'banghay-aralin', 'lesson plans', 'detailed lesson plan', 'lp'],
  full_screen: ['fullscreen', 'full screen', 'present', 'presenting', 'buong screen', 'full-screen', 'fullscren', 'fulscreen', 'full scren',
    'fill the screen', 'whole screen', 'entire screen', 'punuin ang screen', 'sakop ang buong screen'],
  log: ['dll', 'daily lesson log', 'lesson log'],
  pdf: ['save as pdf', 'as pdf', 'pdf file'],
  key: ['answer key', 'answer keys', 'susi', 'susi sa pagwawasto', 'keys'],
  sheet: ['worksheet', 'activity sheet', 'learner sheet', 'learners sheet', 'worksheets', 'sheets', 'las'],
  note: ['notes'],
  // The learners' document, apart from the teacher's notes under the slides.
  lecture_notes: ['lecture notes', 'lecture note', 'lecturenotes', 'lec notes'],
  // The Terms of use, apart from a term of the school year ("the other terms").
  terms_of_use: ['terms of use', 'terms and conditions', 'the terms', 'ang terms', 'sa terms', 'terms ng lumevo',
    'terms ng app', 'lumevo terms', 'terms at kondisyon'],
  paper: ['papel', 'papers', 'bond paper', 'bondpaper'],
  phone: ['cellphone', 'celphone', 'cp', 'tablet', 'ipad', 'iphone', 'android', 'smartphone', 'mobile phone', 'selpon'],
  // "What time is it" asks the clock, not the slide's timer.
  time: ['anong oras', 'what time', 'oras na'],
  handout: ['handouts', 'document', 'documents', 'dokumento', 'docs', 'doc', 'all documents'],
  two_sided: ['two sided', 'both sides', 'back to back', 'duplex', 'double sided', 'magkabilang side',
    'harap likod', 'front and back', 'two-sided'],
  long_bond: ['long bond', 'long paper', 'legal size', 'mahabang papel', 'folio', '8.5 x 13',
    '8 5 x 13'],
  short_bond: ['short bond', 'short paper', 'letter size', 'maikling papel'],
  update: ['upgrade', 'new version', 'bagong version', 'i-update', 'mag update', 'updates', 'updating'],
  chat: ['message', 'messenger', 'kausap', 'makausap', 'contact the developer', 'talk to', 'chat with', 'kausapin',
    'real person', 'mag message', 'i-message', 'imessage'],
  school: ['paaralan', 'eskwelahan', 'school name', 'school info', 'letterhead', 'eskuelaan', 'tunghaan', 'iskul'],
  close: ['exit', 'quit', 'isara', 'sarado', 'lumabas', 'close the app'],
  capture: ['screenshot', 'screen shot', 'picture of the screen', 'litrato ng screen', 'screen capture', 'ss', 'snip',
    'screenshots', 'kuhanan ng picture', 'picture of the window'],
  zoom: ['magnify', 'zoom in', 'zoom out', 'palakihin', 'lakihan', 'bigger', 'larger', 'liitan', 'smaller', 'enlarge',
    'paliitin', 'pinalaki', 'gawing malaki', 'mas malaki', 'mas malaking', 'ctrl plus', 'ctrl minus'],
  // Everyday Tagalog, Cebuano, Ilocano and Bikol verbs and words, to the English word the topics use.
  change: ['palitan', 'palit', 'magpalit', 'baguhin', 'ibahin', 'usbon', 'ilisan', 'sukatan', 'changes', 'changed',
    'magbabago', 'nagbago', 'binago', 'mabago', 'pagbabago', 'magbago'],
  find: ['hanapin', 'hanap', 'mahanap', 'makita', 'makikita', 'nakikita', 'makita nako', 'pangitaon', 'biruken',
    'hanapon', 'look for', 'search for', 'locate'],
  connect: ['ikonek', 'ikabit', 'isaksak', 'konek', 'i-connect', 'iconnect', 'plug in', 'plug'],
  next: ['sunod', 'susunod', 'sunod nga', 'kasunod', 'sumunod', 'sumunod na'],
  continue: ['ituloy', 'tuloy', 'ipagpatuloy', 'resume', 'padayon', 'ituloy ang'],
  jump: ['tumalon', 'talon', 'lumipat', 'lipat', 'skip', 'laktaw'],
  use: ['gamitin', 'gamiton', 'gamit', 'usaren'],
  make: ['gumawa', 'gawin', 'paghimo', 'himo', 'agaramid', 'gibo', 'create', 'magawa'],
  open: ['buksan', 'bukas', 'ablihan', 'lukatan', 'panaglukat', 'open up', 'abrihon'],
  who: ['sino', 'cno', 'kanino', 'kinsa', 'siasino'],
  need: ['kailangan', 'kinahanglan', 'masapul'],
  different: ['magkaiba', 'pinagkaiba', 'pagkakaiba', 'difference', 'kaibahan', 'lahi', 'differ'],
  student: ['estudyante', 'estudyante ko', 'bata', 'mga bata', 'learners', 'learner', 'mag-aaral', 'magaaral', 'pupils',
    'estudyanti', 'eskwela'],
  save: ['export', 'i-save', 'isave', 'nasave', 'ma-save', 'i-export', 'iexport', 'mai-save'],
  computer: ['pc', 'laptop', 'kompyuter', 'desktop computer'],
  limit: ['limitasyon', 'limitation', 'limitations', 'hangganan'],
  picture: ['photo', 'photos', 'image', 'images', 'larawan', 'litrato', 'pic', 'pics', 'hulagway', 'imahe', 'retrato',
    'pictures', 'picture'],
  animation_steps: ['paisa-isa', 'paisa isa', 'isa-isa', 'isa isa', 'one by one', 'isa isa lumalabas'],
  pause: ['turn off', 'i-off', 'ioff', 'patigilin', 'itigil', 'ihinto', 'hinto', 'patayin muna'],
  together: ['sabay sabay', 'sabay-sabay', 'sabay', 'all at once', 'at once', 'batch', 'isahan', 'isahang', 'lahatan',
    'nang sabay', 'in one go'],
  cut: ['cut off', 'putol', 'pinutol', 'kulang', 'half', 'kalahati', 'cropped', 'crop', 'naputol ang'],
  number: ['numbering', 'numbered', 'numbers', 'numero'],
  key_terms: ['key terms', 'key term', 'key words', 'keywords', 'vocabulary', 'bokabularyo', 'mahalagang salita',
    'mga salita', 'definitions', 'talasalitaan'],
  arrow: ['arrow keys', 'arrow key', 'arrows', 'palaso'],
  responsible: ['responsable', 'mananagot', 'pananagutan', 'accountable', 'responsibility'],
  // Everyday words of Tagalog, Cebuano, Ilocano and Bikol for the things and acts Lumevo is about.
  name: ['pangalan', 'pangaran', 'ngalan', 'nagan', 'names'],
  teacher: ['guro', 'maestra', 'maestro', 'titser', 'magtutudlo', 'mannursuro', 'teachers'],
  answer: ['sagot', 'tubag', 'simbag', 'sungbat', 'sagutin', 'answers'],
  color: ['kulay', 'kolor'],
  size: ['laki', 'sukat', 'gidak-on', 'kadako', 'sizes'],
  copy: ['kopya', 'kopyahon', 'kopyas', 'copies'],
  see: ['tingnan', 'tignan', 'silipin', 'tan-awon', 'tanawon', 'kitaen', 'makita ko'],
  send: ['ipadala', 'ipasa', 'padala', 'i-send', 'isend', 'ipada'],
  add: ['idagdag', 'dagdag', 'isama', 'dagdagan', 'ilakip', 'i-add', 'iadd'],
  remove: ['tanggalin', 'alisin', 'tangtangon', 'ikkaten', 'kuhanin'],
  delete: ['burahin', 'bura', 'i-delete', 'idelete', 'papason', 'papasa'],
  choose: ['piliin', 'pumili', 'pilia', 'select', 'pilian'],
  big: ['malaki', 'dako', 'dakula', 'dakkel'],
  page: ['pahina', 'panid', 'pahinang'],
  window: ['bintana'],
  level: ['antas', 'lebel', 'levels'],
  // The words on the page, however they are named.
  text: ['font', 'fonts', 'letra', 'letters', 'sulat', 'words', 'text size', 'font size', 'laki ng sulat'],
  // Printer supplies and their running out, in English, Tagalog and Cebuano.
  ink: ['tinta', 'toner', 'cartridge', 'no ink', 'out of ink', 'low ink', 'ubos na ink', 'walang ink', 'walang tinta',
    'wala na tinta', 'wala nay tinta', 'ubos na tinta', 'refill', 'mag refill', 'pa-refill', 'parefill'],
  timer: ['countdown', 'stopwatch', 'orasan', 'oras'],
  week: ['linggo', 'semana', 'wk', 'lawas'],
  session: ['meeting', 'araw ng klase', 'period', 'class session'],
  lesson: ['aralin', 'leksyon', 'lessons', 'lesson file'],
  uninstall: ['remove lumevo', 'delete lumevo', 'tanggalin ang lumevo', 'alisin ang lumevo', 'uninstall', 'uninstal',
    'i uninstall', 'i-uninstall', 'remove the app', 'delete the app', 'burahin ang lumevo', 'tanggalin ang app'],
  paper_jam: ['paper jam', 'naipit ang papel', 'naipit', 'stuck paper', 'jammed', 'jam', 'nakabara', 'na-jam', 'na jam',
    'nagjam', 'nag jam', 'ipit', 'nagkakaipit', 'naiipit', 'stuck ang papel', 'na stuck ang papel', 'nastuck ang papel',
    'papel na stuck'],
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
  'lecture_notes', 'terms_of_use',
  'session'];
/** Words of a condition a topic may be about. */
export const ASSISTANT_CONDITIONS = ['must', 'offline', 'new', 'made', 'again'];
/** Tagalog verb prefixes, longest forms first where they share a beginning. */
export const ASSISTANT_TL_PREFIX = ['ipinag', 'ipina', 'ipag', 'ipa', 'pinag', 'pina', 'maka', 'naka', 'maki', 'naki', 'mag',
  'nag', 'pag', 'ma', 'na', 'i', 'um'];

/** Numbers said as words, for a week, a session or a term named by its place ("ikalawang linggo", "week two"). */
export const ASSISTANT_COUNTS = {
  first: 1, '1st': 1, una: 1, unang: 1, one: 1, isa: 1, isang: 1, uno: 1, ikaisa: 1,
  second: 2, '2nd': 2, ikalawa: 2, ikalawang: 2, pangalawa: 2, pangalawang: 2, ikaduha: 2, ikaduhang: 2, two: 2,
  dalawa: 2, duha: 2, dos: 2, maikadua: 2,
  third: 3, '3rd': 3, ikatlo: 3, ikatlong: 3, pangatlo: 3, pangatlong: 3, ikatulo: 3, ikatulong: 3, three: 3,
  tatlo: 3, tulo: 3, tres: 3, maikatlo: 3,
  fourth: 4, '4th': 4, ikaapat: 4, pangapat: 4, ikaupat: 4, four: 4, apat: 4, upat: 4,
  fifth: 5, '5th': 5, ikalima: 5, ikalimang: 5, panglima: 5, panglimang: 5, five: 5, lima: 5,
  sixth: 6, '6th': 6, ikaanim: 6, six: 6, anim: 6, seventh: 7, '7th': 7, seven: 7, pito: 7,
  eighth: 8, '8th': 8, eight: 8, walo: 8, ninth: 9, '9th': 9, nine: 9, siyam: 9, tenth: 10, '10th': 10, ten: 10, sampu: 10,
};
/** The words for a week, a session and a term, and the one each becomes. */
export const ASSISTANT_UNITS = { week: 'week', weeks: 'week', linggo: 'week', semana: 'week', wk: 'week',
  session: 'session', sessions: 'session', sesyon: 'session', meeting: 'session', term: 'term', quarter: 'term',
  markahan: 'term', kwarter: 'term' };
const ASSISTANT_COUNT_WORDS = Object.keys(ASSISTANT_COUNTS).join('|');
// Before its unit a plain number counts ("isang term", "two weeks"); only an ordinal names the place.
const ASSISTANT_CARDINALS = new Set(['one', 'isa', 'isang', 'uno', 'two', 'dalawa', 'duha', 'dos', 'three', 'tatlo', 'tulo',
  'tres', 'four', 'apat', 'upat', 'five', 'lima', 'six', 'anim', 'seven', 'pito', 'eight', 'walo', 'nine', 'siyam', 'ten',
  'sampu']);
const ASSISTANT_ORDINAL_WORDS = Object.keys(ASSISTANT_COUNTS).filter((w) => !ASSISTANT_CARDINALS.has(w)).join('|');
const ASSISTANT_UNIT_WORDS = Object.keys(ASSISTANT_UNITS).join('|');
/** An ordinal before its unit ("pangatlong session", "the second week"), and a unit before its number word ("week two"). */
export const ASSISTANT_COUNT_BEFORE = new RegExp('(?<= )(' + ASSISTANT_ORDINAL_WORDS + ')(?: (?:na|ng|nga|a))? (' +
  ASSISTANT_UNIT_WORDS + ')(?= )', 'g');
export const ASSISTANT_COUNT_AFTER = new RegExp('(?<= )(' + ASSISTANT_UNIT_WORDS + ') (?:(?:no|number|blg|#) )?(' +
  ASSISTANT_COUNT_WORDS + '|\\d{1,2})(?= )', 'g');

/** The stems of this many distinct texts are remembered before the cache starts over. */
export const ASSISTANT_CACHE_MAX = 20000;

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

export const ASSISTANT_PARTICLES = / (?:po|mga|yung|ung|nga|naman|nmn|lang|lng) (?=.)/g;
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
  // A week, session or term named by a number word is the same place as its digit.
  const count = (w) => (/^\d+$/.test(w) ? w : String(ASSISTANT_COUNTS[w]));
  t = t.replace(ASSISTANT_COUNT_BEFORE, (m, n, unit) => ASSISTANT_UNITS[unit] + ' ' + count(n));
  t = t.replace(ASSISTANT_COUNT_AFTER, (m, unit, n) => ASSISTANT_UNITS[unit] + ' ' + count(n));
  t = t.replace(/\b(?:wk|w) ?(\d{1,2})\b/g, ' week $1 ').replace(/\bs ?(\d)\b/g, ' session $1 ');
  t = t.replace(/[^a-z0-9& -]/g, ' ').replace(/ +/g, ' ');
  t = ' ' + t.trim() + ' ';
  t = assistantReplaceAll(t, ASSISTANT_HYPHEN_PREFIX, '$1');
  // Particles that stand between the words of a phrase ("kunin ang mga lesson", "papel po") say nothing.
  t = assistantReplaceAll(t, ASSISTANT_PARTICLES, ' ');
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
