/* FBO Term 2, Week 1, Session 2: table set-up and covers. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'fbo', term: 2, week: 1, n: 2, unit: 'fbo-t2w1s2',
    title: 'Table set-up and covers',
    focus: 'Laying a basic, an à la carte and a table d\'hôte cover, each piece in its place.',
    intentions: {
      cognitive: 'tell the basic, à la carte and table d\'hôte covers apart',
      psychomotor: 'lay a table d\'hôte cover with every piece one inch from the table edge',
      affective: 'work with care and precision, as a guest will notice every crooked fork',
    },
    flow: [
      [0, 5, 'Review', 'Picture talk: the side station from Session 1, and what it holds.'],
      [5, 12, 'Purpose', 'A guest at a wedding in a function hall: which fork first?'],
      [12, 25, 'Examples', 'Key terms: cover, à la carte, table d\'hôte, B&amp;B plate, water goblet.'],
      [25, 45, 'Discussion', 'The rules of placement: forks left, knives right with the blade in, the goblet above the knife, one inch from the edge.'],
      [45, 75, 'Mastery', 'Each learner lays a table d\'hôte cover; partners check it with the rubric.'],
      [75, 82, 'Generalization', 'Outside in: the guest uses the cutlery from the outside towards the plate.'],
      [82, 90, 'Evaluation', 'Quick quiz of five items and the exit slip.'],
    ],
    difficulty: 'Mastery of the basic cover',
    quiz: 'Quick quiz', quizMinutes: 10,
    terms: [
      ['Cover', 'The space and the tableware set for one guest.', 'A cover is about 24 inches wide.', 'fbo-cover-basic', 'A basic cover'],
      ['À la carte cover', 'A cover for a guest who orders dish by dish: more pieces are brought with each order.', 'Only a fork, a knife, a napkin and a goblet at first.', 'fbo-cover-alacarte', 'An à la carte cover'],
      ['Table d\'hôte cover', 'A cover for a set menu: every piece for every course is laid before the guest sits.', 'A wedding reception\'s five-course set menu.', 'fbo-cover-tabledhote', 'A table d\'hôte cover'],
      ['B&amp;B plate', 'The bread and butter plate, set at the left of the forks, with its butter knife.', 'The pandesal basket goes beside it.', 'fbo-bread-plate', 'A bread plate with a butter knife'],
      ['Water goblet', 'The stemmed water glass, set above the tip of the dinner knife.', 'Filled to three quarters once the guest is seated.', 'fbo-water-goblet', 'A water goblet'],
    ],
    notes: [
      { head: 'The cover', text: [
        'A cover is the place set for one guest: about 24 inches (60 cm) of table with its plates, cutlery, glass and napkin. Every piece sits one inch (2.5 cm, about the width of a thumb) from the table edge.',
        'Forks go on the left, knives on the right with the cutting edge towards the plate, spoons to the right of the knives. The water goblet stands above the tip of the dinner knife; the B&amp;B plate at the left of the forks.',
      ], pic: ['fbo-cover-basic', 'A basic cover: fork left, knife right, goblet above the knife'] },
      { head: 'À la carte and table d\'hôte', text: [
        'An à la carte cover is laid for guests who choose from the menu; it starts small and the attendant adds the cutlery for each dish ordered.',
        'A table d\'hôte cover is laid for a set menu, such as a debut or wedding reception: all the cutlery for every course is laid at once, used from the outside in. Compare {{figref:fbo-cover-alacarte}} with {{figref:fbo-cover-tabledhote}}.',
      ], pic: ['fbo-cover-alacarte', 'An à la carte cover'] },
      { head: 'Laying a table d\'hôte cover', text: [
        'Lay from the centre out: the napkin or show plate in the middle, then the dinner knife and fork, the soup spoon at the right of the knife, the dessert spoon and fork above the plate, the B&amp;B plate and butter knife on the left, and the goblet last.',
      ], pic: ['fbo-cover-tabledhote', 'A table d\'hôte cover for a set menu'] },
    ],
    activity: {
      title: 'Lay a table d\'hôte cover',
      picture: 'fbo-cover-tabledhote', caption: 'The cover you will lay',
      directions: 'Lay one table d\'hôte cover for a four-course set menu. Your partner checks it with the rubric, then you change roles.',
      materials: ['a table with a cloth', 'a dinner plate or a paper plate', 'dinner fork and knife, soup spoon, dessert spoon and fork', 'B&amp;B plate and butter knife', 'a water goblet', 'a folded napkin', 'a ruler'],
      steps: [
        'Mark the centre of the cover with the napkin, one inch from the edge.',
        'Lay the dinner knife on the right, blade in, and the dinner fork on the left.',
        'Lay the soup spoon at the right of the knife.',
        'Lay the dessert spoon and fork above the centre, spoon handle to the right.',
        'Set the B&amp;B plate at the left of the fork with the butter knife on it.',
        'Set the water goblet above the tip of the dinner knife. Measure every edge with the ruler.',
      ],
      alt: 'Draw the cover at full size on two sheets of bond paper taped together, and lay paper cut-outs of the cutlery on it.',
      record: { head: 'Partner\'s check', cols: ['Piece', 'In its place?', 'One inch from the edge?'], rows: 6 },
      rubric: [
        ['Placement', 5, 'Every piece on its correct side, in the correct order'],
        ['Alignment', 5, 'Every piece one inch from the edge; handles in line'],
        ['Handling', 3, 'Cutlery held by the handles; goblet held by the stem'],
        ['Speed', 2, 'Done within 5 minutes'],
      ],
    },
    assignment: 'Set a cover at home for the family\'s dinner using what you have (spoon and fork are enough). Take a photo or draw it, and label each piece.',
    resources: ['TESDA Training Regulations, Food and Beverage Services NC II', 'DepEd K to 12 TLE Food and Beverage Services Curriculum Guide'],
  });

  /** A top view of a basic cover, drawn in code: it shows the one-inch rule that a photo cannot. */
  const drawing = `<svg viewBox="0 0 600 400" xmlns="http://www.w3.org/2000/svg">
    <rect width="600" height="400" fill="#fbf6ec"/><line x1="0" y1="380" x2="600" y2="380" stroke="#17484a" stroke-width="6"/>
    <circle cx="300" cy="230" r="95" fill="#fff" stroke="#9aa" stroke-width="4"/>
    <rect x="170" y="140" width="14" height="200" rx="7" fill="#8a8f96"/><rect x="416" y="140" width="14" height="200" rx="7" fill="#8a8f96"/>
    <circle cx="423" cy="95" r="32" fill="#dff1f5" stroke="#7fb3c0" stroke-width="4"/>
    <line x1="430" y1="342" x2="430" y2="378" stroke="#c9a86a" stroke-width="4"/><text x="440" y="368" font-size="22" fill="#17484a">1 inch</text>
    <text x="145" y="120" font-size="24" fill="#17484a">fork</text><text x="400" y="160" font-size="24" fill="#17484a">knife</text></svg>`;

  registerDeck({
    id: 'fbo-t2w1s2', subject: 'fbo', term: 2, week: 1, session: 2,
    title: lesson.title, label: 'Term 2 · Week 1 · Session 2',
    sections: [
      { id: 'open', title: 'Getting started', color: '#17484a' },
      { id: 'terms', title: 'Key terms', color: '#2a8fa6' },
      { id: 'learn', title: 'Laying the cover', color: '#b0703f' },
      { id: 'check', title: 'Check and practise', color: '#7c5fa8' },
      { id: 'close', title: 'Closing', color: '#4c8b57' },
    ],
    slides: [
      HT_KIT.opening(lesson, { background: 'background-dining-room', art: 'left' }),
      HT_KIT.intentions(lesson),
      {
        section: 'open', title: 'Which fork first?',
        notes: ['Ask: At a wedding reception you find three forks. Which do you use first?', 'Answer: The one farthest from the plate: outside in.'],
        html: () => slideFlip(slidePicture('fbo-cover-tabledhote', { alt: 'A cover with three forks', effect: 'glow' }),
          { at: 1, head: 'Outside in', back: 'Use the cutlery from the outside towards the plate, one piece per course.' }),
      },
      ...HT_KIT.termSlides(lesson),
      {
        section: 'learn', title: 'One inch from the edge',
        notes: ['Say: A thumb is about an inch: use it to measure.', 'Do: Show the drawing first, then the photo at step 1.', 'TESDA: FBS NC II, Core 1, LO 2: set tables according to the type of service.'],
        html: () => slideWith(`<p class="lead">Every piece sits <b>one inch</b> from the table edge.</p>${slideCallout('Measure with your thumb, not by eye.', { kind: 'rule', iconName: 'ruler-horizontal', step: 1 })}`,
          'fbo-cover-basic', { alt: 'A basic cover seen from above', art: drawing, exact: 1, photoAlt: 'A basic cover on a table' }),
      },
      {
        section: 'learn', title: 'Three covers',
        notes: ['Say: Same table, three kinds of service.', 'Ask: Which one would a hotel use for a debut?', 'Answer: Table d\'hôte: the menu is set.'],
        html: () => slideCards([
          ['fbo-cover-basic', 'Basic'], ['fbo-cover-alacarte', 'À la carte'], ['fbo-cover-tabledhote', 'Table d\'hôte'],
        ]),
      },
      {
        section: 'learn', title: 'Left or right?',
        notes: ['Do: Learners call out "left" or "right" before each slip lands.', 'Say: The goblet stands right, above the tip of the knife.',
          'Watch for: the soup spoon on the left: it belongs right of the knife.'],
        html: () => slideMat(['Left', 'Above', 'Right'], [
          { box: 'Left', text: 'Dinner fork', step: 1 },
          { box: 'Right', text: 'Knife, blade in', step: 2 },
          { box: 'Right', text: 'Soup spoon', step: 3 },
          { box: 'Above', text: 'Dessert set', step: 4 },
          { box: 'Left', text: 'B&amp;B plate', mark: 'B', step: 5 },
          { box: 'Right', text: 'Goblet', step: 6 },
        ]),
      },
      {
        section: 'learn', title: 'Laying it, step by step',
        notes: ['Say: From the centre out.', 'Do: Lay a real cover at the front table as each card shows.'],
        html: () => slideFocus([
          ['Centre', 'Napkin or show plate, one inch from the edge'],
          ['Knife and fork', 'Knife right, blade in; fork left'],
          ['Spoons', 'Soup spoon right of the knife; dessert set above'],
          ['Bread and water', 'B&amp;B plate left; goblet above the knife'],
        ], { intro: 'Four moves, from the centre out.' }),
      },
      {
        section: 'check', title: 'Quick check: the goblet', quiz: true,
        html: () => slideQuiz({
          question: 'Where is the water goblet set?',
          choices: ['Above the dinner fork', 'Above the tip of the dinner knife', 'Left of the B&amp;B plate', 'In the middle of the cover'],
          answer: 1,
          explain: 'The goblet stands above the tip of the dinner knife, where the right hand finds it.',
        }),
      },
      {
        section: 'check', title: 'Practice: lay your cover',
        print: { doc: 'sheet-t2w1s2', label: 'Cover checklist' },
        notes: ['Do: Partners change roles when the timer ends.', 'Watch for: forks laid with the tines down.'],
        html: () => slideBeside(slidePicture('fbo-cover-tabledhote', { alt: 'The cover to lay', effect: 'soft' }),
          slideTimer(5, 'Lay one cover') + slideCallout('Your partner checks with the rubric.', { kind: 'ask', iconName: 'users' }), { ratio: [1.2, 1] }),
      },
      HT_KIT.termsRecap(lesson),
      HT_KIT.exit(lesson, ['The cover for a set menu is …', 'Every piece sits … from the edge', 'I was careful to …'], { doc: 'sheet-t2w1s2' }),
    ],
  });
})();
