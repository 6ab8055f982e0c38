/* Cookery Quarter 1, Week 1, Session 2: cooking eggs three ways. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'cookery', term: 1, week: 1, n: 2, unit: 'cookery-t1w1s2',
    title: 'Cooking eggs three ways',
    focus: 'Boiling, frying and scrambling eggs to a standard, with the right heat and time.',
    intentions: {
      cognitive: 'explain how heat and time change an egg',
      psychomotor: 'cook a hard-boiled, a fried and a scrambled egg to standard',
      affective: 'work cleanly and safely at the stove',
    },
    flow: [
      [0, 10, 'Review', 'The water test: what did your eggs at home show?'],
      [10, 25, 'Examples', 'Boiled, fried, scrambled: what each should look like.'],
      [25, 75, 'Mastery', 'Each learner cooks the three eggs; the group tastes and scores.'],
      [75, 90, 'Evaluation', 'Exit ticket and cleaning of the stations.'],
    ],
    difficulty: 'Mastery of basic egg cookery',
    quiz: 'Exit ticket', quizMinutes: 8,
    terms: [
      ['Hard-boiled', 'An egg simmered in its shell for 10 to 12 minutes, then cooled in cold water.', 'For itlog na pula or a salad.', 'ck-eggs-cooked', 'Boiled, fried and scrambled eggs'],
      ['Scrambled', 'Beaten eggs stirred over low heat until just set, soft and moist.', 'Breakfast silog with garlic rice.', 'ck-kitchen-tools', 'A frying pan, a turner and a whisk'],
    ],
    notes: [
      { head: 'Heat and time', text: ['Egg white sets at about 62 °C and the yolk at about 65 °C. Too much heat makes whites rubbery and scrambled eggs watery; a green ring round a boiled yolk means it cooked too long.'], pic: ['ck-eggs-cooked', 'Boiled, fried and scrambled eggs'] },
      { head: 'The three ways', text: ['Boil: start in cold water, simmer 10 to 12 minutes, cool at once. Fry: medium heat, a little oil, baste the top. Scramble: beat with a pinch of salt, cook on low heat, stir gently, take off the heat while still moist.'], pic: ['ck-kitchen-tools', 'The tools for egg cookery'] },
    ],
    safety: 'Turn pan handles inward. Keep a dry cloth for hot handles. Wipe oil spills at once.',
    activity: {
      title: 'Three eggs to standard',
      picture: 'ck-eggs-cooked', caption: 'The three standards',
      directions: 'Cook one hard-boiled, one fried and one scrambled egg. Your group scores each with the rubric.',
      materials: ['three eggs', 'a saucepan and a frying pan', 'a turner and a whisk', 'cooking oil, salt', 'a timer'],
      steps: ['Put one egg in cold water and bring to a simmer; time 10 minutes.', 'Fry one egg on medium heat until the white is set.', 'Beat the last egg and scramble it on low heat.', 'Plate the three eggs and score them.'],
      rubric: [['Doneness', 6, 'Each egg cooked to its standard'], ['Appearance', 4, 'Neat, no burnt edges'], ['Safety and sanitation', 5, 'Handles in; station clean']],
    },
    assignment: 'Cook scrambled eggs for your family\'s breakfast and ask them to score it with the rubric.',
    resources: ['DepEd K to 12 TLE Cookery NC II Curriculum Guide', 'TESDA Training Regulations, Cookery NC II'],
  });
  registerDeck({
    id: 'cookery-t1w1s2', subject: 'cookery', term: 1, week: 1, session: 2,
    title: lesson.title, label: 'Quarter 1 · Week 1 · Session 2',
    sections: [{ id: 'open', title: 'Getting started', color: '#a0522d' }, { id: 'terms', title: 'Key terms', color: '#2a8fa6' }, { id: 'check', title: 'Cooking', color: '#7c5fa8' }, { id: 'close', title: 'Closing', color: '#4c8b57' }],
    slides: [
      HT_KIT.opening(lesson, { background: 'background-kitchen', art: 'right' }),
      ...HT_KIT.termSlides(lesson),
      {
        section: 'check', title: 'Three standards',
        notes: ['Say: Look at the yolk of each.', 'TESDA: Cookery NC II, Core 1: prepare egg dishes.'],
        html: () => slideWith(slidePoints([['droplet', 'Boiled: no green ring'], ['fire', 'Fried: white set, edges not burnt'], ['mitten', 'Scrambled: soft and moist']], { long: true }), 'ck-eggs-cooked', { alt: 'Three cooked eggs' }),
      },
      {
        section: 'check', title: 'Quick check: the green ring', quiz: true,
        html: () => slideQuiz({ question: 'A boiled yolk has a green ring. What went wrong?', choices: ['Too little salt', 'It cooked too long', 'The egg was fresh', 'The water was cold'], answer: 1, explain: 'Overcooking turns the outside of the yolk green.' }),
      },
      HT_KIT.termsRecap(lesson),
    ],
  });
})();
