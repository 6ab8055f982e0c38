/* FBO Term 2, Week 2, Session 1: napkin folds. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'fbo', term: 2, week: 2, n: 1, unit: 'fbo-t2w2s1',
    title: 'Napkin folds for the dining table',
    focus: 'Four folds every attendant should know, folded with clean hands and few touches.',
    intentions: {
      cognitive: 'tell which fold suits a table on the table and which in a glass',
      psychomotor: 'fold the bishop\'s mitre, the pyramid, the fan and the candle',
      affective: 'handle napkins hygienically, since they touch the guest\'s mouth',
    },
    flow: [
      [0, 5, 'Review', 'Where does the napkin sit in a basic cover?'],
      [5, 10, 'Purpose', 'A gallery of folds from hotels in Manila, Cebu and Davao: which one would you choose?'],
      [10, 25, 'Examples', 'Key terms: napkin, bishop\'s mitre, pyramid, fan, candle.'],
      [25, 40, 'Discussion', 'The bishop\'s mitre, fold by fold, shown at the front table.'],
      [40, 70, 'Practice', 'Fold stations: every learner folds the four folds twice.'],
      [70, 80, 'Generalization', 'Fewer touches, cleaner napkin.'],
      [80, 90, 'Evaluation', 'Quick quiz and exit slip.'],
    ],
    difficulty: 'Practice of a hand skill',
    quiz: 'Quick quiz', quizMinutes: 10,
    terms: [
      ['Napkin', 'A square of cloth, about 20 by 20 inches, for the guest to wipe the lips and guard the lap.', 'Starched cotton holds a fold best.', 'fbo-napkin-pyramid', 'A folded napkin'],
      ['Bishop\'s mitre', 'A tall fold with two peaks, like a bishop\'s hat; it stands on the plate.', 'The fold most hotels use for dinner.', 'fbo-napkin-mitre', 'A bishop\'s mitre fold'],
      ['Pyramid', 'A simple fold in the shape of a pyramid; quick for a busy lunch.', 'Folded in four moves.', 'fbo-napkin-pyramid', 'A pyramid fold'],
      ['Fan', 'A pleated fold that opens like a fan, set in a glass or on a plate.', 'For a debut or a birthday table.', 'fbo-napkin-fan', 'A fan fold'],
      ['Candle', 'A rolled fold that stands like a candle in a glass.', 'Good for a Christmas dinner table.', 'fbo-napkin-candle', 'A candle fold'],
    ],
    notes: [
      { head: 'Why fold a napkin', text: [
        'A folded napkin makes the table look ready and tells the guest where to sit. It is also a piece of linen that touches the guest\'s mouth, so it is folded with washed hands, on a clean table, and touched as little as possible.',
      ], pic: ['fbo-napkin-mitre', 'The bishop\'s mitre, standing on the plate'] },
      { head: 'Four folds', text: [
        'The pyramid and the bishop\'s mitre stand on the plate or the table. The fan and the candle are set in a glass. A simple fold is chosen for a busy lunch; a showy fold for a set dinner, a debut or a wedding.',
        'The pyramid ({{figref:fbo-napkin-pyramid}}) is the quickest: four moves. The fan ({{figref:fbo-napkin-fan}}) needs pleats two fingers wide.',
      ], pic: ['fbo-napkin-pyramid', 'The pyramid fold'] },
      { head: 'Folding the bishop\'s mitre', text: [
        'Fold the square in half into a rectangle, fold line at the top. Fold the top right corner down to the centre of the bottom edge and the bottom left corner up to the centre of the top edge. Turn it over, fold it in half lengthwise, tuck one end into the other, and stand it up.',
      ], pic: ['fbo-napkin-fan', 'The fan fold in a glass'] },
    ],
    safety: 'Wash your hands before folding and never fold on a table where food was served. A napkin that falls on the floor goes to the laundry, not back on the table.',
    activity: {
      title: 'Four fold stations',
      picture: 'fbo-napkin-mitre', caption: 'The bishop\'s mitre',
      directions: 'Go round the four stations with your group. At each station, fold the napkin twice: once following the card, once from memory.',
      materials: ['four clean napkins per learner', 'a clean table', 'a glass for the fan and the candle', 'the fold cards'],
      steps: [
        'Wash your hands and wipe the table dry.',
        'Station 1: fold the pyramid.',
        'Station 2: fold the bishop\'s mitre.',
        'Station 3: fold the fan and set it in a glass.',
        'Station 4: roll the candle and set it in a glass.',
        'Lay your best fold on a plate for the teacher to score.',
      ],
      alt: 'Fold squares of bond paper 20 cm wide instead of napkins.',
      rubric: [
        ['Shape', 5, 'Each fold stands and looks like its picture'],
        ['Neatness', 4, 'Edges even, corners sharp, no creases where none belong'],
        ['Hygiene', 4, 'Hands washed; napkins touched little; none dropped'],
        ['Time', 2, 'Each fold done within 2 minutes'],
      ],
    },
    cards: {
      title: 'Fold cards for the stations',
      directions: 'Cut out the cards and stand one at each station. Each card names the fold, where it goes and its moves.',
      items: [
        ['Pyramid', 'On the plate · 4 moves'], ['Bishop\'s mitre', 'On the plate · 6 moves'],
        ['Fan', 'In a glass · pleats two fingers wide'], ['Candle', 'In a glass · roll from a corner'],
        ['Station rule', 'Wash your hands first'], ['Station rule', 'Dropped? To the laundry'],
      ],
    },
    assignment: 'Fold two of today\'s folds at home with a clean handkerchief or table napkin and teach one of them to someone in your family.',
    resources: ['TESDA Training Regulations, Food and Beverage Services NC II', 'DepEd K to 12 TLE Food and Beverage Services Curriculum Guide'],
  });

  registerDeck({
    id: 'fbo-t2w2s1', subject: 'fbo', term: 2, week: 2, session: 1,
    title: lesson.title, label: 'Term 2 · Week 2 · Session 1',
    sections: [
      { id: 'open', title: 'Getting started', color: '#17484a' },
      { id: 'terms', title: 'Key terms', color: '#2a8fa6' },
      { id: 'learn', title: 'Folding', color: '#b0703f' },
      { id: 'check', title: 'Check and practise', color: '#7c5fa8' },
      { id: 'close', title: 'Closing', color: '#4c8b57' },
    ],
    slides: [
      HT_KIT.opening(lesson, { background: 'background-dining-room' }),
      HT_KIT.intentions(lesson),
      {
        section: 'open', title: 'Which fold would you choose?',
        notes: ['Ask: Which fold would you use for a debut? For a busy lunch?', 'Answer: A showy fold such as the fan for a debut; the pyramid for a busy lunch.'],
        html: () => slideGallery([
          { picture: 'fbo-napkin-mitre', label: '1', name: 'Bishop\'s mitre' },
          { picture: 'fbo-napkin-pyramid', label: '2', name: 'Pyramid' },
          { picture: 'fbo-napkin-fan', label: '3', name: 'Fan' },
          { picture: 'fbo-napkin-candle', label: '4', name: 'Candle' },
        ], { columns: 4 }),
      },
      ...HT_KIT.termSlides(lesson),
      {
        section: 'learn', title: 'Clean hands first', layout: 'split',
        notes: ['Say: The napkin touches the guest\'s lips.', 'Watch for: learners who fold on the table where they ate merienda.'],
        html: () => slideSplit(`<p class="lead">A napkin touches the guest\'s mouth.</p>
          ${slideCallout('Wash your hands. Fold on a clean table. Touch it as little as you can.', { kind: 'warn', iconName: 'triangle-exclamation', long: true })}`,
          'fbo-napkin-pyramid', { side: 'right', effect: 'soft', alt: 'A pyramid fold on a clean table' }),
      },
      {
        section: 'learn', title: 'The bishop\'s mitre, fold by fold',
        notes: ['Do: Fold a real napkin at the front, one fold per build.', 'TESDA: FBS NC II, Core 1: fold napkins according to the establishment\'s standard.'],
        html: () => slideStack([
          `<div ${slideBuild({ until: 1 })}>${slidePicture('fbo-napkin-steps', { alt: 'A napkin folded in half', effect: 'frame' })}</div>`,
          `<div ${slideBuild({ step: 1, until: 2 })}>${slideCaps(['Half, fold line at the top.', 'Top right corner down; bottom left corner up.'], {})}</div>`,
          `<div ${slideBuild({ step: 2 })}>${slidePicture('fbo-napkin-mitre', { alt: 'The finished bishop\'s mitre', effect: 'glow', focus: '3' })}</div>`,
        ]),
      },
      {
        section: 'check', title: 'Quick check: the glass', quiz: true,
        html: () => slideQuiz({
          question: 'Which fold is set <b>in a glass</b>?',
          choices: ['Pyramid', 'Bishop\'s mitre', 'Candle', 'Flat rectangle'],
          answer: 2,
          explain: 'The candle is rolled and stands in a glass; the pyramid and the mitre stand on the plate.',
        }),
      },
      {
        section: 'check', title: 'Fold stations',
        print: { doc: 'cards-t2w2s1', label: 'Fold cards' },
        notes: ['Do: Four minutes a station; ring the bell to move.', 'Watch for: dropped napkins put back on the table.'],
        html: () => slideBoard(slideTimer(16, 'Four stations, 4 minutes each'), slidePanels([
          ['1', 'Pyramid'], ['2', 'Bishop\'s mitre'], ['3', 'Fan'], ['4', 'Candle'],
        ].map(([n, t]) => ['hand', `${n}. ${t}`]), { start: null })),
      },
      HT_KIT.termsRecap(lesson),
      HT_KIT.exit(lesson, ['A fold for a busy lunch: …', 'A fold set in a glass: …', 'Before folding I always …'], { doc: 'sheet-t2w2s1' }),
    ],
  });
})();
