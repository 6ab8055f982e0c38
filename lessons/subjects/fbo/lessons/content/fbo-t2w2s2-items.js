/* Questions of FBO Term 2, Week 2, Session 2: table reservations. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w2s2', quiz: 'Quick quiz',
  items: [
    { idea: 'reservation-details', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'Which is <b>not</b> one of the seven details of a reservation?', choices: ['The guest\'s contact number', 'The number of persons', 'The guest\'s age', 'The staff who took it'], key: 'C', why: 'The seven details are name, contact number, date, time, pax, requests and the staff\'s name.' },
      { stem: 'A reservation form has the name, date, time, pax and requests. What two details are missing?', choices: ['Menu and price', 'Contact number and staff\'s name', 'Table number and waiter', 'Age and address'], key: 'B', why: 'Contact number and the name of the staff who took it.' },
    ] },
    { idea: 'reservation-time', type: 'mc', level: 'understand', versions: [
      { seen: true, stem: 'A guest on the phone asks for a table "at half past twelve, for lunch". What do you write in the Time box?', choices: ['12:30 p.m.', '12:30', '12:30 a.m.', 'Lunch'], key: 'A', why: 'A time is always written with a.m. or p.m.; 12:30 at lunch is p.m.' },
      { stem: 'Why is "Saturday, November 21, 2026" better than "Saturday" on the form?', choices: ['It looks nicer', 'There are many Saturdays: the date removes doubt', 'It is shorter', 'The guest asked for it'], key: 'B', why: 'The date names exactly one day.' },
    ] },
    { idea: 'reservation-missing', type: 'mc', level: 'analyze', versions: [
      { seen: true, stem: 'Ana took: "Reyes, Saturday, November 21, 2026, 7:30 p.m., 5 pax, cake, Ana." The guests are late. Why can\'t Ana call them?', choices: ['No pax', 'No time', 'No date', 'No contact number'], key: 'D', why: 'Without the number nobody can call the guest.' },
      { stem: 'A party of 10 arrives for a table laid for 4. Which detail was written wrong or missed?', choices: ['The time', 'The pax', 'The request', 'The date'], key: 'B', why: 'The number of persons sets the table size.' },
    ] },
    { idea: 'reading-back', type: 'short', level: 'understand', versions: [
      { seen: true, stem: 'Why does the attendant read the reservation back to the caller?', guide: 'To confirm every detail and catch mistakes before the day.' },
      { stem: 'Write what you say to read back Ms. Santos\'s reservation for 8 pax on Sunday at 12:00 noon.', guide: 'All details in one polite sentence, ending with a question to confirm.' },
    ] },
    { idea: 'reservation-roleplay', type: 'task', level: 'create', points: 15, lines: 0, versions: [
      { stem: 'Take a reservation by phone from a role card: greet, take the seven details, read back, state the policy and thank the caller.', rubric: [['Details', 7, 'Seven details, one point each'], ['Reading back', 3, 'All details confirmed'], ['Courtesy', 3, 'Greeting and thanks by name'], ['Legibility', 2, 'Readable form']] },
    ] },
  ],
});
