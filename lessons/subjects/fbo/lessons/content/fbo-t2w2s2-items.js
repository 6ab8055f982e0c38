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
    { idea: 'pax-meaning', type: 'mc', level: 'remember', versions: [
      { stem: 'In a reservation, what does "pax" mean?', choices: ['The price of the meal', 'The number of persons in the party', 'The table number', 'The time of arrival'], key: 'B', why: 'A family of five is 5 pax.' },
      { stem: 'A reservation for "8 pax" is a table for…', choices: ['8 o\'clock', '8 persons', '8 dishes', 'Table 8'], key: 'B', why: 'Pax counts the persons.' },
    ] },
    { idea: 'no-show-meaning', type: 'mc', level: 'remember', versions: [
      { stem: 'What is a no-show?', choices: ['A guest who reserved but did not come and did not cancel', 'A guest who came without a reservation', 'A table with no cloth', 'A dish that is not on the menu'], key: 'A', why: 'The table is released 15 minutes after the time.' },
      { stem: 'A guest reserved for 7:00 p.m. It is now 7:20 p.m., no call came and the guest has not arrived. This guest is a…', choices: ['Walk-in', 'No-show', 'Regular', 'VIP'], key: 'B', why: 'Reserved, did not come, did not cancel.' },
    ] },
    { idea: 'full-night', type: 'mc', level: 'apply', versions: [
      { stem: 'A caller asks for a table for 6 at 7:30 p.m. on Saturday, but every table is booked then. What do you do?', choices: ['Say "We are full" and hang up', 'Offer another time or day, or to put the guest on a waiting list', 'Book the table anyway', 'Ask the guest to come and wait'], key: 'B', why: 'Offer what you can; never promise a table you do not have.' },
      { stem: 'A guest asks to reserve for 12 persons, but your largest table seats 8. What do you do?', choices: ['Refuse the booking', 'Offer to join two tables and write it on the form', 'Book a table for 8 and say nothing', 'Tell the guest to bring fewer people'], key: 'B', why: 'Join tables and note it, so the room is set before they arrive.' },
    ] },
    { idea: 'reservation-judge', type: 'mc', level: 'evaluate', versions: [
      { stem: 'Two attendants took the same call. Lito wrote the details and read them back; Mia wrote them and hung up. Whose way is better, and why?', choices: ['Mia\'s, because it is faster', 'Lito\'s, because reading back catches mistakes before the guest arrives', 'Both are the same', 'Mia\'s, because guests dislike repeating'], key: 'B', why: 'Reading back confirms every detail.' },
      { stem: 'Which reply to a caller asking for a table tonight is the most professional?', choices: ['"Ano po?"', '"Good afternoon, Kusina ni Lola, this is Ana. How may I help you?"', '"Yes?"', '"Wait lang po."'], key: 'B', why: 'Greet, name the restaurant and yourself, and offer help.' },
    ] },
  ],
});
