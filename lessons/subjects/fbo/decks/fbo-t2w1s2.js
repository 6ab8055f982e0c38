/* FBO Term 2, Week 1, Session 2: table set-up and covers. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'fbo', term: 2, week: 1, n: 2, unit: 'fbo-t2w1s2',
    title: 'Table set-up and covers',
    focus: 'Laying a basic, an à la carte and a table d\'hôte cover, each piece in its place.',
    intentions: {
      cognitive: 'distinguish the basic, à la carte and table d\'hôte covers by their pieces',
      psychomotor: 'lay a four-course table d\'hôte cover with every piece one inch from the table edge',
      affective: 'take pride in a neat, exact cover, knowing that a guest notices every crooked fork',
    },
    flow: [
      [0, 5, 'Review', 'Shows the side station from Session 1 and asks what it holds and in what order it was stocked.', 'Expected answer: "Polished glasses and cutlery, plates below, napkins and order pads on top; polishing comes before stocking."'],
      [5, 10, 'Purpose', 'Shows a wedding table with three forks at one cover: which fork is used first?', 'Guess, then learn the rule. Expected answer: "The one farthest from the plate: outside in."'],
      [10, 20, 'Examples', 'Shows the key terms with their pictures: cover, à la carte, table d\'hôte, B&amp;B plate, water goblet.', 'Read each term and tell the basic, the à la carte and the table d\'hôte cover apart on the pictures.'],
      [20, 32, 'Discussion', 'Explains the rules of placement: forks left, knives right with the blade in, one fork for every knife course, the goblet above the tip of the dinner knife, every piece one inch from the edge.', 'Call out "left", "right" or "above" for each piece on the slide; measure an inch with the thumb.'],
      [32, 40, 'Practice', 'Lays a four-course table d\'hôte cover at the front table, from the center out, naming each course.', 'Name the course of each piece as it is laid. Expected answer: "Soup spoon for the soup, fish knife and fork for the fish, dinner knife and fork for the main course, dessert spoon and fork for dessert."'],
      [40, 65, 'Mastery', 'Gives each group one set of real cutlery and a full-size paper cover with cut-outs; pairs take turns on the real set while the others lay the cut-outs, and partners check each cover with the rubric.', 'Lay the four-course cover within 5 minutes, on the real set or with the cut-outs, then check the partner\'s cover piece by piece on the sheet.'],
      [65, 72, 'Application', 'Asks how they would set the table at home for a family birthday dinner of soup, fried fish, menudo and leche flan.', 'Expected answer: "A spoon for the soup, a fork and knife for the fish and for the menudo, a dessert spoon for the leche flan, laid from the outside in."'],
      [72, 77, 'Generalization', 'Asks for the rule that ties the covers together.', 'Expected answer: "Outside in: one set of cutlery per course, used from the outside towards the plate."'],
      [77, 87, 'Evaluation', 'Gives the quick quiz of four items.', 'Answer the quiz alone, then hand in the papers.'],
      [87, 90, 'Assignment', 'Gives the exit slip (3 minutes) and the assignment.', 'Answer the exit slip on a one-fourth sheet of paper, hand it in at the door and copy the assignment.'],
    ],
    date: '2026-11-11',
    competencies: [{ text: 'Set up the tables in the dining area (TESDA FBS NC II, Core 1, LO 3)', code: '' }],
    difficulty: 'Mastery of the basic cover',
    quiz: 'Quick quiz', quizMinutes: 10,
    terms: [
      ['Cover', 'The space and the tableware set for one guest; a basic cover is the least a guest needs: a dinner fork, a dinner knife, a napkin and a water goblet.', 'A cover is about 24 inches wide.', 'fbo-cover-basic', 'A basic cover'],
      ['À la carte cover', 'A cover for a guest who orders dish by dish: the basic cover with a B&amp;B plate and butter knife, and more pieces brought with each order.', 'A fork, a knife, a napkin, a goblet and a B&amp;B plate at first.', 'fbo-cover-alacarte', 'An à la carte cover'],
      ['Table d\'hôte cover', 'A cover for a set menu: the pieces for every course are laid before the guest sits, one set per course.', 'A four-course wedding menu: soup, fish, main course and dessert.', 'fbo-cover-tabledhote', 'A table d\'hôte cover'],
      ['B&amp;B plate', 'The bread and butter plate, set at the left of the forks, with its butter knife.', 'The pandesal basket goes beside it.', 'fbo-bread-plate', 'A bread plate with a butter knife'],
      ['Water goblet', 'The stemmed water glass, set above the tip of the dinner knife.', 'Filled to three quarters once the guest is seated.', 'fbo-water-goblet', 'A water goblet'],
    ],
    notes: [
      { head: 'The cover', text: [
        'A cover is the place set for one guest: about 24 inches (60 cm) of table with its plates, cutlery, glass and napkin. The basic cover is the least a guest needs: a dinner fork at the left, a dinner knife at the right, a napkin in the middle and a water goblet. Every piece sits one inch (2.5 cm, about the width of a thumb) from the table edge.',
        'Forks go on the left, knives on the right with the cutting edge towards the plate, spoons to the right of the knives. The water goblet stands above the tip of the dinner knife; the B&amp;B plate at the left of the forks.',
      ], pic: ['fbo-cover-basic', 'A basic cover: fork left, knife right, goblet above the knife'] },
      { head: 'À la carte and table d\'hôte', text: [
        'An à la carte cover is laid for guests who choose from the menu: the basic cover with a B&amp;B plate and its butter knife. It starts small and the attendant adds the cutlery for each dish ordered.',
        'A table d\'hôte cover is laid for a set menu, such as a debut or wedding reception: the cutlery for every course is laid at once, one set per course, and used from the outside in. Every course eaten with a knife has its own fork. Compare {{figref:fbo-cover-alacarte}} with {{figref:fbo-cover-tabledhote}}.',
      ], pic: ['fbo-cover-alacarte', 'An à la carte cover'] },
      { head: 'Laying a table d\'hôte cover', text: [
        'A four-course menu of soup, fish, main course and dessert is set for exactly those four courses. Lay from the center out: the napkin or show plate in the middle; the dinner knife and fork next to it; the fish knife and fish fork outside them; the soup spoon at the right of the fish knife; the dessert fork above the plate, nearer the plate, its handle to the left, and the dessert spoon above it, its handle to the right; the B&amp;B plate and butter knife on the left; and the goblet last, above the tip of the dinner knife.',
      ], pic: ['fbo-cover-tabledhote', 'A table d\'hôte cover for a set menu'] },
    ],
    activity: {
      title: 'Lay a table d\'hôte cover',
      picture: 'fbo-cover-tabledhote', caption: 'The cover you will lay',
      directions: 'Partners in your group take turns on the real set. Lay one table d\'hôte cover for a four-course set menu: soup, fish, main course and dessert. Your partner checks it with the rubric, then you change roles.',
      materials: ['for each group: a table with a cloth (two desks pushed together will do)', 'a dinner plate or a paper plate', 'dinner fork and knife, fish fork and knife, soup spoon, dessert spoon and fork (ordinary spoons and forks stand in for the ones the laboratory lacks)', 'a saucer as the B&amp;B plate, with a butter knife', 'a water goblet or a drinking glass', 'a folded napkin', 'a ruler', 'a cover drawn full size on two sheets of bond paper, with paper cut-outs of the pieces, for the pairs waiting their turn'],
      steps: [
        'Mark the center of the cover with the napkin, one inch from the edge.',
        'Lay the dinner knife on the right, blade in, and the dinner fork on the left.',
        'Lay the fish knife at the right of the dinner knife and the fish fork at the left of the dinner fork; then the soup spoon at the right of the fish knife.',
        'Lay the dessert fork above the center, nearer the plate, handle to the left; then the dessert spoon above it, handle to the right.',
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
      { id: 'check', title: 'Check and practice', color: '#7c5fa8' },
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
        notes: ['Say: A thumb is about an inch: use it to measure.', 'Do: Show the drawing first, then the photo at step 1.', 'TESDA: FBS NC II, Core 1, LO 3: set up the tables in the dining area.'],
        html: () => slideWith(`<p class="lead">Every piece sits <b>one inch</b> from the table edge.</p>${slideCallout('Measure with your thumb, not by eye.', { kind: 'rule', iconName: 'ruler-horizontal', step: 1 })}`,
          'fbo-cover-basic', { alt: 'A basic cover seen from above', art: drawing, exact: 1, photoAlt: 'A basic cover on a table' }),
      },
      {
        section: 'learn', title: 'Three covers',
        notes: ['Say: Same table, three covers. The cover follows the menu: a basic cover, an à la carte cover for dishes ordered one by one, a table d\'hôte cover for a set menu.', 'Say: These are not kinds of service: American, French, Russian, English and buffet service are how the food reaches the guest.', 'Ask: Which cover would a hotel lay for a debut with a set menu?', 'Answer: Table d\'hôte: the menu is set.'],
        html: () => slideCards([
          ['fbo-cover-basic', 'Basic'], ['fbo-cover-alacarte', 'À la carte'], ['fbo-cover-tabledhote', 'Table d\'hôte'],
        ]),
      },
      {
        section: 'learn', title: 'Left or right?',
        notes: ['Do: Learners call out "left" or "right" before each slip lands.', 'Say: The goblet stands right, above the tip of the dinner knife; the fish knife and fork go outside the dinner knife and fork.',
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
        notes: ['Say: From the center out.', 'Do: Lay a real cover at the front table as each card shows.'],
        html: () => slideFocus([
          ['Center', 'Napkin or show plate, one inch from the edge'],
          ['Knives and forks', 'Dinner set inside, fish set outside'],
          ['Spoons', 'Soup spoon outside the knives; dessert set above'],
          ['Bread and water', 'B&amp;B plate left; goblet above the knife'],
        ], { intro: 'Four moves, from the center out.' }),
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
