/* Questions of FBO Term 2, Week 2, Session 1: napkin folds. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w2s1', quiz: 'Quick quiz',
  items: [
    { idea: 'fold-in-glass', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'You set the tables for a Christmas dinner and want a fold that stands in the water glass. Which fold do you choose?', choices: ['Pyramid', 'Bishop\'s mitre', 'Candle', 'Flat rectangle'], key: 'C', why: 'The candle is rolled and stands in a glass; the pyramid and the mitre stand on the plate.' },
      { stem: 'Which fold stands on the plate with two peaks?', choices: ['Fan', 'Candle', 'Bishop\'s mitre', 'Roll'], key: 'C', why: 'The bishop\'s mitre has two peaks like a bishop\'s hat.' },
    ] },
    { idea: 'fold-choice', type: 'mc', level: 'evaluate', versions: [
      { seen: true, stem: 'A carinderia serves 80 lunches in an hour. Which fold is best?', choices: ['Fan', 'Pyramid', 'Candle', 'Swan'], key: 'B', why: 'The pyramid is quick: four moves.' },
      { stem: 'A hotel sets a debut dinner for 18 roses and 18 candles. Which fold suits it best?', choices: ['A plain rectangle', 'The fan in a glass', 'No napkin', 'A paper napkin'], key: 'B', why: 'A showy fold suits a formal celebration.' },
    ] },
    { idea: 'mitre-peaks', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'The banquet captain asks for a tall fold with two peaks, standing on each show plate. Which fold is it?', choices: ['Bishop\'s mitre', 'Candle', 'Fan', 'Pyramid'], key: 'A', why: 'The bishop\'s mitre has two peaks, like a bishop\'s hat, and stands on the plate.' },
      { stem: 'Which fold needs pleats about two fingers wide?', choices: ['Pyramid', 'Fan', 'Candle', 'Bishop\'s mitre'], key: 'B', why: 'The fan is pleated, then opened in a glass or on the plate.' },
    ] },
    { idea: 'napkin-hygiene', type: 'short', level: 'understand', versions: [
      { seen: true, stem: 'Why must napkins be folded with washed hands and touched as little as possible?', guide: 'The napkin touches the guest\'s mouth; germs pass from hands to the guest.' },
      { stem: 'A napkin falls on the floor as you fold it. What do you do, and why?', guide: 'Send it to the laundry; the floor is dirty and the napkin touches the mouth.' },
    ] },
    { idea: 'fold-task', type: 'task', level: 'apply', points: 15, lines: 0, versions: [
      { stem: 'Fold the pyramid, the bishop\'s mitre, the fan and the candle, two minutes each.', rubric: [['Shape', 5, 'Each fold stands like its picture'], ['Neatness', 4, 'Even edges, sharp corners'], ['Hygiene', 4, 'Washed hands, few touches'], ['Time', 2, 'Two minutes each']] },
    ] },
  ],
});
