/* Questions of FBO Term 2, Week 1, Session 2: covers. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w1s2', quiz: 'Quick quiz',
  items: [
    { idea: 'cover-meaning', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'In table service, a <i>cover</i> is…', choices: ['the tablecloth laid over the table', 'the place and tableware set for one guest', 'the lid of a serving dish that keeps the food warm', 'the front page of the menu'], key: 'B', why: 'A cover is one guest\'s place, about 24 inches wide.' },
      { stem: 'A table is set with six covers. How many guests can sit?', choices: ['6', '3', '12', '24'], key: 'A', why: 'One cover for each guest.' },
    ] },
    { idea: 'goblet-place', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'A guest reaches across her plate for her water, knocking the wine glass. Where was her goblet set, and where should it stand?', choices: ['Above the knife; it belongs above the fork', 'Beside the B&amp;B plate; it belongs on the plate', 'Above the fork; it belongs above the tip of the dinner knife', 'In the center of the cover; it belongs at the left of the forks, by the bread'], key: 'C', why: 'It stands above the tip of the dinner knife, where the right hand finds it.' },
      { stem: 'Where is the B&amp;B plate set?', choices: ['Right of the knife', 'Left of the forks', 'Above the goblet', 'On the show plate'], key: 'B', why: 'The bread and butter plate goes at the left of the forks.' },
    ] },
    { idea: 'cover-kind', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'A debut has a five-course set menu. Which cover do you lay?', choices: ['Table d\'hôte', 'À la carte', 'Breakfast', 'Basic'], key: 'A', why: 'A set menu gets a table d\'hôte cover: everything laid at once.' },
      { stem: 'Guests of a café order dish by dish from the menu. Which cover is laid first?', choices: ['Table d\'hôte', 'Breakfast', 'No cover', 'À la carte'], key: 'D', why: 'An à la carte cover starts small; more is brought with each dish.' },
    ] },
    { idea: 'cover-error', type: 'short', level: 'analyze', points: 2, versions: [
      { seen: true, stem: 'A cover has the knife on the left with its blade facing out, and the fork on the right. Name the two mistakes and correct them.', guide: 'Fork on the left, knife on the right; blade faces the plate. One point each.' },
      { stem: 'A cover has the soup spoon at the left of the fork and the goblet above the fork. What is wrong?', guide: 'Soup spoon goes right of the knife; goblet above the knife tip. One point each.' },
    ] },
    { idea: 'lay-cover-task', type: 'task', level: 'apply', points: 15, lines: 0, versions: [
      { stem: 'Lay a table d\'hôte cover for a four-course set menu within five minutes.', rubric: [['Placement', 5, 'Every piece on its side, in order'], ['Alignment', 5, 'One inch from the edge'], ['Handling', 3, 'By the handles and the stem'], ['Speed', 2, 'Within 5 minutes']] },
      { stem: 'Lay two à la carte covers facing each other on a table for two within four minutes.', rubric: [['Placement', 5, 'Fork, knife, napkin and goblet in place'], ['Alignment', 5, 'Covers opposite and one inch from the edge'], ['Handling', 3, 'By the handles and the stem'], ['Speed', 2, 'Within 4 minutes']] },
    ] },
  ],
});
