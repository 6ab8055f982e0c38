/* Cookery Quarter 1, Week 1, Session 1: the egg and its freshness. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'cookery', term: 1, week: 1, n: 1, unit: 'cookery-t1w1s1',
    title: 'The egg: its parts and its freshness',
    focus: 'Naming the parts of an egg and testing eggs for freshness before cooking.',
    intentions: {
      cognitive: 'name the parts of an egg and what each does',
      psychomotor: 'test eggs for freshness with the water test and the break test',
      affective: 'value safe food handling by discarding stale or cracked eggs',
    },
    flow: [
      [0, 10, 'Review', 'What egg dishes do you eat at home? Tortang talong, itlog na maalat, silog.'],
      [10, 30, 'Discussion', 'The parts of the egg: shell, air cell, white, yolk, chalazae.'],
      [30, 65, 'Practice', 'Water test and break test in groups, recorded on the sheet.'],
      [65, 80, 'Generalization', 'A fresh egg sinks and lies flat; its yolk stands high.'],
      [80, 90, 'Evaluation', 'Exit ticket of four items.'],
    ],
    difficulty: 'Introductory',
    quiz: 'Exit ticket', quizMinutes: 8,
    terms: [
      ['Air cell', 'The pocket of air at the broad end of the egg; it grows as the egg ages.', 'A large air cell makes an old egg float.', 'ck-egg-parts', 'The parts of an egg'],
      ['Water test', 'Putting an egg in water to judge its age: fresh eggs sink, stale eggs float.', 'A floating egg is thrown away.', 'ck-egg-freshness', 'Three eggs in water'],
    ],
    notes: [
      { head: 'The parts of the egg', text: ['The shell protects the egg and is porous; the air cell sits at the broad end; the white (albumen) is thick near the yolk and thin at the edge; the yolk holds the fat and most vitamins; the chalazae are cords that hold the yolk in the centre.'], pic: ['ck-egg-parts', 'The parts of an egg'] },
      { head: 'Testing for freshness', text: ['In a glass of water, a fresh egg sinks and lies on its side; an older egg stands on end; a stale egg floats and is thrown away. Broken on a plate, a fresh egg has a high, round yolk and thick white.'], pic: ['ck-egg-freshness', 'The water test'] },
    ],
    safety: 'Wash your hands after touching raw eggs. Do not use cracked or dirty eggs. Keep eggs in a cool place, broad end up.',
    activity: {
      title: 'Is it fresh?',
      picture: 'ck-egg-freshness', caption: 'The water test',
      directions: 'Test three eggs with the water test and the break test, and record what you see.',
      materials: ['three eggs of different ages', 'a clear glass of water', 'a small plate', 'a spoon'],
      steps: ['Place each egg in the glass of water and watch it.', 'Record whether it sinks flat, stands or floats.', 'Break each egg on the plate.', 'Record the height of the yolk and the spread of the white.'],
      record: { head: 'Our record', cols: ['Egg', 'Water test', 'Yolk', 'White', 'Fresh?'], rows: 3 },
      rubric: [['Testing', 4, 'Both tests done correctly'], ['Recording', 4, 'Every egg recorded'], ['Safety', 2, 'Hands washed; table clean']],
    },
    assignment: 'Test the eggs at home with the water test and tell your family which to use first.',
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
        html: () => slideBoard(slideTimer(30, 'Water test and break test'), slideLook('ck-egg-freshness', { alt: 'Three eggs in water', fill: true })),
      },
      HT_KIT.exit(lesson, ['A fresh egg in water …', 'The air cell is …', 'A stale egg I will …'], { doc: 'sheet-t1w1s1' }),
    ],
  });
})();
