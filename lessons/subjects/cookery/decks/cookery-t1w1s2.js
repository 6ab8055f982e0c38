/* Cookery Quarter 1, Week 1, Session 2: cooking eggs three ways. */
(() => {
  const lesson = HT_KIT.lesson({
    subject: 'cookery', term: 1, week: 1, n: 2, unit: 'cookery-t1w1s2',
    title: 'Cooking eggs three ways',
    focus: 'Boiling, frying and scrambling eggs to a standard, with the right heat and time.',
    intentions: {
      cognitive: 'explain how heat and time change an egg',
      psychomotor: 'cook a hard-boiled, a fried and a scrambled egg to standard',
      affective: 'value clean and safe work at the stove, for the sake of the people who eat the food',
    },
    flow: [
      [0, 5, 'Review', 'Asks what the water test showed with the eggs the groups tested, and how they were cooked at home.', 'Expected answer: "Most sank and lay flat; one stood on end, so we cooked it first, the same day."'],
      [5, 10, 'Purpose', 'Shows a rubbery fried egg and a hard-boiled yolk with a green ring and asks what went wrong.', 'Expected answer: "Too much heat, or cooked too long."'],
      [10, 17, 'Examples', 'Shows the key terms and the three standards: hard-boiled, fried, scrambled.', 'Describe what each egg should look like.'],
      [17, 25, 'Discussion', 'Explains how heat and time change an egg: the white sets at about 62 °C, the yolk at about 65 °C.', 'Explain why a scrambled egg is cooked on low heat.'],
      [25, 32, 'Practice', 'Shows each way once at the demonstration stove, with the pan handles turned in.', 'Watch and call out each safety step.'],
      [32, 62, 'Mastery', 'Has each group cook one hard-boiled, one fried and one scrambled egg, three members each cooking one while the others time and check safety; checks them with the rubric.', 'Cook the three eggs; each taster uses a clean spoon of their own; the group tastes only its own eggs and scores them.'],
      [62, 70, 'Application', 'Asks how they would cook eggs for a family silog breakfast so that everything is ready at once.', 'Expected answer: "Boil first since it takes longest, then fry, and scramble last so it stays moist."'],
      [70, 77, 'Generalization', 'Asks what heat and time do to an egg; has the stations cleaned.', 'Expected answer: "Gentle heat for the right time sets the egg; too much makes it rubbery or green." Clean the stations.'],
      [77, 87, 'Evaluation', 'Gives the exit ticket of four items.', 'Answer the exit ticket alone, then hand it in.'],
      [87, 90, 'Assignment', 'Gives the assignment and checks that every station is clean and every stove off.', 'Copy the assignment; the last group members check the stoves and the gas valves.'],
    ],
    date: '2026-06-18',
    competencies: [{ text: 'Prepare and cook egg dishes', code: '' }],
    difficulty: 'Mastery of basic egg cookery',
    quiz: 'Exit ticket', quizMinutes: 10,
    terms: [
      ['Hard-boiled', 'An egg simmered in its shell for 10 to 12 minutes, then cooled in cold water.', 'Sliced into a salad or on top of pancit palabok.', 'ck-eggs-cooked', 'Boiled, fried and scrambled eggs'],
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
      directions: 'As a group, cook one hard-boiled, one fried and one scrambled egg: three members each cook one while the others keep time and check safety. Taste only your group\'s eggs, each taster with a clean spoon, and score each with the rubric.',
      materials: ['three eggs per group, bought for this session and not put in water', 'a saucepan and a frying pan per group, taking turns at the stoves', 'a turner and a fork or whisk', 'cooking oil, salt', 'a clean teaspoon for each taster', 'a timer'],
      steps: ['Put one egg in cold water and bring to a simmer; time 10 minutes.', 'Fry one egg on medium heat until the white is set.', 'Beat the last egg and scramble it on low heat.', 'Plate the three eggs; each taster uses a clean spoon, and the group scores them.'],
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
