/* Questions of FBO Term 2, Week 2, Session 1: napkin folds. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w2s1', quiz: 'Quick quiz',
  items: [
    { idea: 'fold-in-glass', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'You set the tables for a Christmas dinner and want a fold that stands in the water glass. Which fold do you choose?', choices: ['Pyramid', 'Bishop\'s mitre', 'Flat rectangle', 'Candle'], key: 'D', why: 'The candle is rolled and stands in a glass; the pyramid and the mitre stand on the plate.' },
      { stem: 'Which fold stands on the plate with two peaks?', choices: ['Bishop\'s mitre', 'Fan', 'Candle', 'Roll'], key: 'A', why: 'The bishop\'s mitre has two peaks like a bishop\'s hat.' },
    ] },
    { idea: 'fold-choice', type: 'mc', level: 'apply', versions: [
      { seen: true, stem: 'A carinderia serves 80 lunches in an hour. Which fold is best?', choices: ['Fan', 'Pyramid', 'Candle', 'Swan'], key: 'B', why: 'The pyramid is quick: four moves.' },
      { stem: 'A hotel sets a debut dinner for 18 roses and 18 candles. Which fold suits it best?', choices: ['A plain rectangle', 'No napkin', 'The fan in a glass', 'A paper napkin'], key: 'C', why: 'A showy fold suits a formal celebration.' },
    ] },
    { idea: 'mitre-peaks', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'The banquet captain asks for a tall fold with two peaks, standing on each show plate. Which fold is it?', choices: ['Candle', 'Fan', 'Bishop\'s mitre', 'Pyramid'], key: 'C', why: 'The bishop\'s mitre has two peaks, like a bishop\'s hat, and stands on the plate.' },
      { stem: 'Which fold needs pleats about two fingers wide?', choices: ['Pyramid', 'Fan', 'Candle', 'Bishop\'s mitre'], key: 'B', why: 'The fan is pleated, then opened in a glass or on the plate.' },
    ] },
    { idea: 'napkin-hygiene', type: 'short', level: 'understand', versions: [
      { seen: true, stem: 'Why must napkins be folded with washed hands and touched as little as possible?', guide: 'The napkin touches the guest\'s mouth; germs pass from hands to the guest.' },
      { stem: 'A napkin falls on the floor as you fold it. What do you do, and why?', guide: 'Send it to the laundry; the floor is dirty and the napkin touches the mouth.' },
    ] },
    { idea: 'fold-task', type: 'task', level: 'apply', points: 15, lines: 0, versions: [
      { stem: 'Fold the pyramid, the bishop\'s mitre, the fan and the candle, two minutes each.', rubric: [['Shape', 5, 'Each fold stands like its picture'], ['Neatness', 4, 'Even edges, sharp corners'], ['Hygiene', 4, 'Washed hands, few touches'], ['Time', 2, 'Two minutes each']] },
    ] },
    { idea: 'fold-names', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'Which of these is a napkin fold?', choices: ['Bishop\'s mitre', 'Table d\'hôte', 'Mise en place', 'Cruet'], key: 'A', why: 'The bishop\'s mitre is a tall fold with two peaks.' },
      { stem: 'Which of these is <b>not</b> a napkin fold?', choices: ['Pyramid', 'Fan', 'Cruet', 'Candle'], key: 'C', why: 'A cruet holds the salt, pepper and sauces.' },
    ] },
    { idea: 'napkin-use', type: 'mc', level: 'understand', versions: [
      { stem: 'Why is starched cotton the best cloth for folded napkins?', choices: ['It is the cheapest', 'It never needs washing', 'It comes in many colors to match the tablecloth', 'It holds a fold and stays crisp'], key: 'D', why: 'Starch keeps the fold standing.' },
      { stem: 'Why does the fan fold go in a glass rather than flat on the plate?', choices: ['The glass holds the pleats open and upright', 'Glasses are easier to wash', 'The plate is too small', 'The glass keeps the napkin clean until the guest sits down'], key: 'A', why: 'The glass keeps the pleats open like a fan.' },
    ] },
    { idea: 'fold-standard', type: 'mc', level: 'understand', versions: [
      { stem: 'Why do all the tables in one dining room use the same napkin fold?', choices: ['It uses less cloth', 'It looks neat and follows the establishment\'s standard', 'Guests expect a different fold at every table they sit at', 'It is a law'], key: 'B', why: 'One standard fold makes the room look orderly.' },
      { stem: 'Why does a restaurant write its napkin fold in its service standards?', choices: ['So the napkins last longer', 'So guests can copy it', 'So the laundry knows the size of each napkin it washes', 'So every attendant folds it the same way'], key: 'D', why: 'A written standard keeps every table the same.' },
    ] },
    { idea: 'clean-folding', type: 'mc', level: 'apply', versions: [
      { stem: 'You must fold 40 napkins for a debut tonight. Where do you fold them?', choices: ['On a clean, wiped table after washing your hands', 'On the table where you ate merienda', 'On your lap', 'On the table where the food was served, once it is cleared'], key: 'A', why: 'Clean hands and a clean surface keep the napkins hygienic.' },
      { stem: 'A guest\'s child played with three folded napkins on the set tables. What do you do?', choices: ['Set them back as they are', 'Shake them out well, refold them and set them back at once', 'Send them to the laundry and put fresh folds', 'Move them to the staff table'], key: 'C', why: 'A napkin touches the guest\'s lips: handled napkins go to the laundry.' },
    ] },
    { idea: 'fold-for-table', type: 'mc', level: 'apply', versions: [
      { stem: 'The water glasses are set and the plates come with the food. Which fold fits, and where?', choices: ['A candle laid flat on the empty place', 'A fan in the water glass', 'A pyramid under the glass', 'No napkin until the food comes'], key: 'B', why: 'With no plate on the table, the fold stands in the glass.' },
      { stem: 'The tables for a birthday party have no glasses set yet. Which fold can still stand at each place?', choices: ['Fan in a glass', 'Candle in a glass', 'Bishop\'s mitre on the plate', 'None'], key: 'C', why: 'The bishop\'s mitre stands on the plate without a glass.' },
    ] },
  ],
});
