/* FBO Term 2, Week 2, Session 1: napkin folds. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'fbo', term: 2, week: 2, n: 1, unit: 'fbo-t2w2s1',
    title: 'Napkin folds for the dining table',
    focus: 'Four folds every attendant should know, folded with clean hands and few touches.',
    intentions: {
      cognitive: 'tell which folds stand on the plate and which are set in a glass',
      psychomotor: 'fold the bishop\'s mitre, the pyramid, the fan and the candle',
      affective: 'value hygiene in handling napkins, since they touch the guest\'s mouth',
    },
    flow: [
      [0, 5, 'Review', 'Asks where the napkin sits in a basic cover.', 'Expected answer: "In the middle of the cover, one inch from the edge, or on the plate."'],
      [5, 10, 'Purpose', 'Shows a gallery of folds from hotels in Manila, Cebu and Davao and asks which one they would choose, and for what event.', 'Choose a fold and give a reason: "The fan, for a debut, because it looks festive."'],
      [10, 20, 'Examples', 'Shows the key terms with their pictures: napkin, bishop\'s mitre, pyramid, fan, candle.', 'Say where each fold goes: on the plate or in a glass.'],
      [20, 30, 'Discussion', 'Folds the bishop\'s mitre at the front table, fold by fold, after washing the hands.', 'Follow each fold with a napkin in the air; say the next move before it is shown.'],
      [30, 38, 'Practice', 'Folds the pyramid, then the fan and the candle, and names the hygiene rules: washed hands, a clean table, few touches.', 'Fold the pyramid once with the teacher. Expected answer to "Why few touches?": "The napkin touches the guest\'s mouth."'],
      [38, 62, 'Mastery', 'Runs the four fold stations, four minutes each, and scores each learner\'s best fold with the rubric.', 'Fold the four folds at the stations, once from the card and once from memory.'],
      [62, 70, 'Application', 'Asks which fold they would use for a Christmas dinner at home and for a fiesta lunch for 50 guests.', 'Expected answer: "The candle or the mitre for Christmas dinner; the pyramid for 50 guests, because it is quick."'],
      [70, 77, 'Generalization', 'Asks what makes a good napkin fold.', 'Expected answer: "One that suits the event, stands neatly and is folded with clean hands and few touches."'],
      [77, 87, 'Evaluation', 'Gives the quick quiz of five items.', 'Answer the quiz alone, then hand in the papers.'],
      [87, 90, 'Assignment', 'Gives the exit slip (3 minutes) and the assignment.', 'Answer the exit slip on a one-fourth sheet of paper, hand it in at the door and copy the assignment.'],
    ],
    date: '2026-11-16',
    competencies: [{ text: 'Prepare service stations and equipment: fold napkins to the establishment\'s standard (TESDA FBS NC II, Core 1, LO 2)', code: '' }],
    difficulty: 'Practice of a hand skill',
    quiz: 'Quick quiz', quizMinutes: 10,
    terms: [
      ['Napkin', 'A square of cloth, about 20 by 20 inches, for the guest to wipe the lips and guard the lap.', 'Starched cotton holds a fold best.', 'fbo-napkin-pyramid', 'A folded napkin'],
      ['Bishop\'s mitre', 'A tall fold with two peaks, like a bishop\'s hat; it stands on the plate.', 'A tall fold for a set dinner or a wedding table.', 'fbo-napkin-mitre', 'A bishop\'s mitre fold'],
      ['Pyramid', 'A simple fold in the shape of a pyramid; quick for a busy lunch.', 'Folded in four moves.', 'fbo-napkin-pyramid', 'A pyramid fold'],
      ['Fan', 'A pleated fold that opens like a fan, set in a glass or on a plate.', 'For a debut or a birthday table.', 'fbo-napkin-fan', 'A fan fold'],
      ['Candle', 'A rolled fold that stands like a candle in a glass.', 'Good for a Christmas dinner table.', 'fbo-napkin-candle', 'A candle fold'],
    ],
    notes: [
      { head: 'Why fold a napkin', text: [
        'A folded napkin makes the table look ready and tells the guest where to sit. It is also a piece of linen that touches the guest\'s mouth, so it is folded with washed hands, on a clean table, and touched as little as possible.',
      ], pic: ['fbo-napkin-fan', 'The fan fold in a glass'] },
      { head: 'Four folds', text: [
        'The pyramid and the bishop\'s mitre stand on the plate or the table. The fan and the candle are set in a glass. A simple fold is chosen for a busy lunch; a showy fold for a set dinner, a debut or a wedding.',
        'The pyramid ({{figref:fbo-napkin-pyramid}}) is the quickest: four moves. The fan ({{figref:fbo-napkin-fan}}) needs pleats two fingers wide.',
      ], pic: ['fbo-napkin-pyramid', 'The pyramid fold'] },
      { head: 'Folding the bishop\'s mitre', text: [
        'Fold the square in half into a rectangle, fold line at the top. Fold the top right corner down to the center of the bottom edge and the bottom left corner up to the center of the top edge. Turn it over, fold it in half lengthwise, tuck one end into the other, and stand it up.',
      ], pic: ['fbo-napkin-mitre', 'The bishop\'s mitre, standing on the plate'] },
    ],
    safety: 'Wash your hands before folding and never fold on a table where food was served. A napkin that falls on the floor goes to the laundry, not back on the table.',
    activity: {
      title: 'Four fold stations',
      picture: 'fbo-napkin-mitre', caption: 'The bishop\'s mitre',
      directions: 'Go round the four stations with your group. At each station, fold the napkin twice: once following the card, once from memory.',
      materials: ['one clean napkin per learner (a clean handkerchief or a square of old cloth, about 20 by 20 inches, will do)', 'a clean table for each station', 'a glass at the fan and the candle stations', 'the fold cards'],
      steps: [
        'Wash your hands and wipe the table dry.',
        'Station 1: fold the pyramid.',
        'Station 2: fold the bishop\'s mitre.',
        'Station 3: fold the fan and set it in a glass.',
        'Station 4: roll the candle and set it in a glass.',
        'Lay your best fold on a plate for the teacher to score, then unfold your napkin for the next station.',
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
      { id: 'check', title: 'Check and practice', color: '#7c5fa8' },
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
        notes: ['Do: Fold a real napkin at the front, one fold per build.', 'TESDA: FBS NC II, Core 1, LO 2: prepare service stations and equipment, napkins folded to the establishment\'s standard.'],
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
