/* Questions of FBO Term 2, Week 2, Session 2: table reservations. */
registerItems({
  subject: 'fbo', unit: 'fbo-t2w2s2', quiz: 'Quick quiz',
  items: [
    { idea: 'reservation-details', type: 'mc', level: 'remember', versions: [
      { seen: true, stem: 'Which is <b>not</b> one of the seven details of a reservation?', choices: ['The guest\'s contact number', 'The number of persons', 'The staff who took it', 'The guest\'s age'], key: 'D', why: 'The seven details are name, contact number, date, time, pax, requests and the staff\'s name.' },
      { stem: 'A reservation form has the name, date, time, pax and requests. What two details are missing?', choices: ['Menu and price', 'The table number and the waiter who will serve them', 'Age and address', 'Contact number and staff\'s name'], key: 'D', why: 'Contact number and the name of the staff who took it.' },
    ] },
    { idea: 'reservation-time', type: 'mc', level: 'understand', versions: [
      { seen: true, stem: 'A guest on the phone asks for a table "at half past twelve, for lunch". What do you write in the Time box?', choices: ['12:30', '12:30 p.m.', '12:30 a.m.', 'Lunch'], key: 'B', why: 'A time is always written with a.m. or p.m.; 12:30 at lunch is p.m.' },
      { stem: 'Why is "Saturday, November 21, 2026" better than "Saturday" on the form?', choices: ['There are many Saturdays: the date removes doubt', 'It looks more formal and the manager prefers it on the form', 'It is shorter', 'The guest asked for it'], key: 'A', why: 'The date names exactly one day.' },
    ] },
    { idea: 'reservation-missing', type: 'mc', level: 'analyze', versions: [
      { seen: true, stem: 'Ana took: "Reyes, Saturday, November 21, 2026, 7:30 p.m., 5 pax, cake, Ana." The guests are late. Why can\'t Ana call them?', choices: ['No pax', 'No time', 'No contact number', 'No date'], key: 'C', why: 'Without the number nobody can call the guest.' },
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
      { seen: true, stem: 'In a reservation, what does "pax" mean?', choices: ['The number of persons in the party', 'The price of the meal', 'The table number', 'The time the party will arrive at the restaurant'], key: 'A', why: 'A family of five is 5 pax.' },
      { stem: 'A reservation for "8 pax" is a table for…', choices: ['8 o\'clock', '8 dishes', 'Table 8', '8 persons'], key: 'D', why: 'Pax counts the persons.' },
    ] },
    { idea: 'no-show-meaning', type: 'mc', level: 'remember', versions: [
      { stem: 'What is a no-show?', choices: ['A guest who reserved and never came, and never called to cancel', 'A guest who came without a reservation and waited at the door for a table', 'A guest who arrived 20 minutes late', 'A dish that is not on the menu'], key: 'A', why: 'A late guest still comes; a no-show never does. How long a table is held is the house\'s rule.' },
      { stem: 'A guest reserved for 7:00 p.m. The restaurant closed at 10:00 p.m.; the guest never came and never called. This guest is a…', choices: ['Walk-in', 'Late guest', 'No-show', 'Regular'], key: 'C', why: 'Reserved, never came, never called to cancel.' },
    ] },
    { idea: 'full-night', type: 'mc', level: 'apply', versions: [
      { stem: 'A caller asks for a table for 6 at 7:30 p.m. on Saturday, but every table is booked then. What do you do?', choices: ['Say "We are full" and hang up', 'Offer another time or day, or to put the guest on a waiting list', 'Book the table anyway and move another party to a smaller table when they come', 'Ask the guest to come and wait'], key: 'B', why: 'Offer what you can; never promise a table you do not have.' },
      { stem: 'A guest asks to reserve for 12 persons, but your largest table seats 8. What do you do?', choices: ['Refuse the booking', 'Book a table for 8 and say nothing', 'Offer to join two tables and write it on the form', 'Tell the guest to bring fewer people so the party fits one table'], key: 'C', why: 'Join tables and note it, so the room is set before they arrive.' },
    ] },
    { idea: 'reservation-judge', type: 'mc', level: 'evaluate', versions: [
      { stem: 'Two attendants took the same call. Lito wrote the details and read them back; Mia wrote them and hung up. Whose way is better, and why?', choices: ['Mia\'s, because it is faster', 'Both are the same', 'Mia\'s, because callers dislike hearing their details repeated back to them', 'Lito\'s, because reading back catches mistakes before the guest arrives'], key: 'D', why: 'Reading back confirms every detail.' },
      { stem: 'Which reply to a caller asking for a table tonight is the most professional?', choices: ['"Good afternoon, Kusina ni Lola, this is Ana. How may I help you?"', '"Ano po?"', '"Yes?"', '"Wait lang po."'], key: 'A', why: 'Greet, name the restaurant and yourself, and offer help.' },
    ] },
  ],
});
