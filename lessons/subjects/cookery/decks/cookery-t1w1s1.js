/* Cookery Quarter 1, Week 1, Session 1: the egg and its freshness. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'cookery', term: 1, week: 1, n: 1, unit: 'cookery-t1w1s1',
    title: 'The egg: its parts and its freshness',
    focus: 'Naming the parts of an egg and testing eggs for freshness before cooking.',
    intentions: {
      cognitive: 'name the parts of an egg and what each does',
      psychomotor: 'test eggs for freshness with the water test, and one egg with the break test',
      affective: 'value safe food handling by discarding stale or cracked eggs',
    },
    flow: [
      [0, 5, 'Review', 'Asks what egg dishes they eat at home.', 'Expected answer: "Tortang talong, sunny-side up in a silog, scrambled egg, hard-boiled egg in a salad."'],
      [5, 10, 'Purpose', 'Holds up two eggs that look the same and asks how a cook knows which one is safe to use.', 'Guess, then learn the tests: "Put it in water; break it on a plate."'],
      [10, 18, 'Examples', 'Shows the key terms with their pictures: air cell, water test.', 'Point to the air cell on the picture and say why it grows.'],
      [18, 28, 'Discussion', 'Explains the parts of the egg: shell, air cell, white, yolk, chalazae.', 'Name each part on the picture and what it does.'],
      [28, 35, 'Practice', 'Shows the water test and the break test with one egg at the front.', 'Say what the egg did. Expected answer: "It sank and lay on its side: it is fresh."'],
      [35, 62, 'Mastery', 'Has each group test three eggs in water and break one of them, and record them; checks the records with the rubric.', 'Test three eggs in water, break one, record each, then dry the whole eggs to take home and cook today.'],
      [62, 70, 'Application', 'Asks how they would choose eggs at the palengke or the sari-sari store, and which eggs at home to cook first.', 'Expected answer: "Clean, uncracked shells; test them at home and cook the older ones first."'],
      [70, 77, 'Generalization', 'Asks what a fresh egg looks like in water and on a plate.', 'Expected answer: "It sinks and lies flat; its yolk stands high and its white is thick."'],
      [77, 87, 'Evaluation', 'Gives the exit ticket of four items.', 'Answer the exit ticket alone, then hand it in.'],
      [87, 90, 'Assignment', 'Gives the exit slip (3 minutes) and the assignment.', 'Answer the exit slip on a one-fourth sheet of paper, hand it in at the door and copy the assignment.'],
    ],
    date: '2026-06-16',
    competencies: [{ text: 'Perform mise en place for egg dishes: test eggs for freshness', code: '' }],
    difficulty: 'Introductory',
    quiz: 'Exit ticket', quizMinutes: 10,
    terms: [
      ['Air cell', 'The pocket of air at the broad end of the egg; it grows as the egg ages.', 'A large air cell makes an old egg float.', 'ck-egg-parts', 'The parts of an egg'],
      ['Water test', 'Putting an egg in water to judge its age: fresh eggs sink, stale eggs float.', 'A floating egg is thrown away.', 'ck-egg-freshness', 'Three eggs in water'],
    ],
    notes: [
      { head: 'The parts of the egg', text: ['The shell protects the egg and is porous; the air cell sits at the broad end; the white (albumen) is thick near the yolk and thin at the edge; the yolk holds the fat and most vitamins; the chalazae are cords that hold the yolk in the center.'], pic: ['ck-egg-parts', 'The parts of an egg'] },
      { head: 'Testing for freshness', text: ['In a glass of water, a fresh egg sinks and lies on its side; an older egg stands on end; a stale egg floats and is thrown away. Broken on a plate, a fresh egg has a high, round yolk and thick white.'], pic: ['ck-egg-freshness', 'The water test'] },
    ],
    safety: 'Wash your hands after touching raw eggs. Do not use cracked or dirty eggs. An egg that was put in water for the test loses its natural coating: dry it at once, keep it cold and cook it within the day. Keep unwashed eggs in a cool place, broad end up.',
    activity: {
      title: 'Is it fresh?',
      picture: 'ck-egg-freshness', caption: 'The water test',
      directions: 'In your group, test three eggs with the water test and one of them with the break test, and record what you see.',
      materials: ['three eggs of different ages per group', 'a clear glass or jar of water', 'a small plate', 'a spoon', 'a clean, dry cloth'],
      steps: ['Place each egg in the glass of water and watch it.', 'Record whether it sinks flat, stands or floats.', 'Dry the eggs with the cloth at once.', 'Break one egg, the one that stood on end or the oldest that sank, on the plate.', 'Record the height of its yolk and the spread of its white.', 'Cover the broken egg and give it to the teacher to cook today; take the whole eggs home in their tray to cook today.'],
      record: { head: 'Our record', cols: ['Egg', 'Water test', 'Yolk', 'White', 'Fresh?'], rows: 3 },
      rubric: [['Testing', 4, 'Both tests done correctly'], ['Recording', 4, 'Every egg recorded'], ['Safety', 2, 'Hands washed; table clean']],
    },
    assignment: 'Cook the whole eggs you tested today for your family before the day ends, the oldest first. Tell them why an egg that was put in water is cooked within the day.',
    resources: ['DepEd K to 12 TLE Cookery NC II Curriculum Guide', 'TESDA Training Regulations, Cookery NC II'],
  });
  registerDeck({
    id: 'cookery-t1w1s1', subject: 'cookery', term: 1, week: 1, session: 1,
    title: lesson.title, label: 'Quarter 1 · Week 1 · Session 1',
    sections: [{ id: 'open', title: 'Getting started', color: '#a0522d' }, { id: 'terms', title: 'Key terms', color: '#2a8fa6' }, { id: 'check', title: 'Practice', color: '#7c5fa8' }, { id: 'close', title: 'Closing', color: '#4c8b57' }],
    slides: [
      HT_KIT.opening(lesson, { background: 'background-kitchen', art: 'right' }),
      HT_KIT.intentions(lesson),
      ...HT_KIT.termSlides(lesson),
      {
        section: 'check', title: 'Quick check: floating egg', quiz: true,
        html: () => slideQuiz({ question: 'An egg floats in water. It is…', choices: ['very fresh', 'a few days old', 'stale: throw it away', 'hard-boiled'], answer: 2, explain: 'A large air cell makes a stale egg float.' }),
      },
      {
        section: 'check', title: 'Is it fresh?', print: { doc: 'sheet-t1w1s1', label: 'Freshness record' },
        notes: ['Do: One glass of water and three eggs per group.', 'Watch for: cracked eggs in the water.'],
        html: () => slideBoard(slideTimer(27, 'Water test and break test'), slideLook('ck-egg-freshness', { alt: 'Three eggs in water', fill: true })),
      },
      HT_KIT.exit(lesson, ['A fresh egg in water …', 'The air cell is …', 'A stale egg I will …'], { doc: 'sheet-t1w1s1' }),
    ],
  });
})();
