/* The printed documents of the Hospitality and Tourism sample lessons, drawn
   from the subject record and the sessions' lesson records (HT_KIT) with the
   document classes of the print stylesheet. Loaded by the main page only. */
const HT_DOCS = {
  /** subject id -> the document records, made once (docs() is called often) */
  cache: {},

  /** DepEd's Daily Lesson Log procedure rows, in its words; a flow step's part picks its row. */
  DLL_ROWS: [
    ['Review', 'A. Reviewing previous lesson or presenting the new lesson'],
    ['Purpose', 'B. Establishing a purpose for the lesson'],
    ['Examples', 'C. Presenting examples/instances of the new lesson'],
    ['Discussion', 'D. Discussing new concepts and practicing new skills #1'],
    ['Practice', 'E. Discussing new concepts and practicing new skills #2'],
    ['Mastery', 'F. Developing mastery (leads to Formative Assessment)'],
    ['Application', 'G. Finding practical applications of concepts and skills in daily living'],
    ['Generalization', 'H. Making generalizations and abstractions about the lesson'],
    ['Evaluation', 'I. Evaluating learning'],
    ['Assignment', 'J. Additional activities for application or remediation'],
  ],

  /** The reflection the teacher writes after the week, as DepEd's form words it. */
  REFLECTION: [
    'A. No. of learners who earned 80% in the evaluation',
    'B. No. of learners who require additional activities for remediation who scored below 80%',
    'C. Did the remedial lessons work? No. of learners who have caught up with the lesson',
    'D. No. of learners who continue to require remediation',
    'E. Which of my teaching strategies worked well? Why did these work?',
    'F. What difficulties did I encounter which my principal or supervisor can help me solve?',
    'G. What innovation or localized materials did I use/discover which I wish to share with other teachers?',
  ],

  /** DepEd's references, in the form's order; a subject's `references` fills them. */
  REFERENCES: [
    ['tg', "1. Teacher's Guide pages"],
    ['lm', "2. Learner's Materials pages"],
    ['textbook', '3. Textbook pages'],
    ['portal', '4. Additional Materials from Learning Resource (LR) portal'],
  ],

  MONTHS: ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
    'November', 'December'],

  ORDINALS: ['', 'First', 'Second', 'Third', 'Fourth'],

  /** Every document of a subject, in the subject's own order. */
  list(subject) {
    if (!HT_DOCS.cache[subject.id]) HT_DOCS.cache[subject.id] = HT_DOCS.make(subject);
    return HT_DOCS.cache[subject.id].slice();
  },

  make(subject) {
    const docs = [];
    const short = subject.short;
    for (const period of subject.terms) {
      if (!period.weeks.length) continue;
      const t = period.term;
      const pname = periodName(subject, t);
      docs.push(HT_DOCS.record(subject, {
        id: `pacing-t${t}`, kind: 'pacing', landscape: true, week: '',
        title: `${subject.name}: ${pname} Pacing Guide`, label: `${pname} pacing guide`,
        // The week pages find a period's pacing guide by the "T<term>" that begins its file name.
        file: `T${t} ${short} Pacing Guide`.replace(/\s+/g, '-'),
        render: (ctx) => HT_DOCS.pacing(subject, period, ctx),
      }));
      for (const wk of period.weeks) {
        if (!wk.sessions.length) continue;
        const w = wk.week;
        const week = weekLabel(subject, t, w);
        const tw = `t${t}w${w}`;
        docs.push(HT_DOCS.record(subject, {
          id: `log-${tw}`, kind: 'log', landscape: true, plan: true, week,
          title: `Daily Lesson Log: ${week}, ${wk.title}`, label: 'Daily Lesson Log',
          cover: wk.picture || '',
          render: (ctx) => HT_DOCS.log(subject, t, wk, ctx),
        }));
        docs.push(HT_DOCS.record(subject, {
          id: `overview-${tw}`, kind: 'overview', week,
          title: `Plan overview: ${week}, ${wk.title}`, label: 'Plan overview',
          render: (ctx) => HT_DOCS.overview(subject, t, wk, ctx),
        }));
        if (wk.module) {
          docs.push(HT_DOCS.record(subject, {
            id: `module-${tw}`, kind: 'module', pdf: true, week,
            file: `${short} ${pname} Week ${w} Learner Module`.replace(/\s+/g, '-'),
            title: `Learner Module ${wk.module}: ${wk.title}`, label: `Learner module ${wk.module}`,
            cover: wk.picture || '',
            render: (ctx) => HT_DOCS.module(subject, t, wk, ctx),
          }));
        }
        for (const s of wk.sessions) {
          const lesson = HT_KIT.lessons[s.unit];
          if (!lesson) continue;
          const n = s.n;
          const sid = `${tw}s${n}`;
          const at = `Session ${n}: `;
          const pic = lesson.terms[0] && lesson.terms[0][3];
          const add = (fields) => docs.push(HT_DOCS.record(subject, { week, session: n, ...fields }));
          add({ id: `plan-${sid}`, kind: 'plan', plan: true, title: `Lesson plan: ${lesson.title}`,
            label: `${at}lesson plan`, render: (ctx) => HT_DOCS.plan(subject, lesson, ctx) });
          add({ id: `notes-${sid}`, kind: 'notes', title: `Lecture notes: ${lesson.title}`,
            label: `${at}lecture notes`, file: `${s.unit}-lecture-notes`, cover: pic,
            render: (ctx) => HT_DOCS.notes(subject, lesson, ctx) });
          add({ id: `sheet-${sid}`, kind: 'sheet', title: `Learners' sheet: ${lesson.activity.title}`,
            label: `${at}learners' sheet`, cover: lesson.activity.picture || '',
            render: (ctx) => HT_DOCS.sheet(subject, lesson, ctx) });
          if (lesson.cards) {
            add({ id: `cards-${sid}`, kind: 'cards', title: `Cards to cut out: ${lesson.cards.title}`,
              label: `${at}cards to cut out`, render: (ctx) => HT_DOCS.cards(subject, lesson, ctx) });
          }
          add({ id: `quiz-${sid}`, kind: 'assessment', title: `${lesson.quiz}: ${lesson.title}`,
            label: `${at}${lesson.quiz.toLowerCase()}`, render: (ctx) => HT_DOCS.assessment(subject, lesson, ctx) });
          add({ id: `key-${sid}`, kind: 'key', title: `Answer key: ${lesson.quiz}, ${lesson.title}`,
            label: `${at}answer key`, render: (ctx) => HT_DOCS.key(subject, lesson, ctx) });
        }
      }
    }
    return docs;
  },

  record(subject, fields) {
    return {
      week: '', session: 0, landscape: false, plan: false, pdf: false,
      file: `${subject.id}-${fields.id}`, cover: '', ...fields,
    };
  },

  /* ---- small pieces ---- */

  esc(text) {
    return escapeHtml(text == null ? '' : String(text));
  },

  /** The ideas of a session's own assessment, in its order, each with the version the learners answered. */
  quizItems(lesson) {
    const rows = [];
    for (const idea of Object.values(ITEM_IDEAS)) {
      if (idea.subject !== lesson.subject) continue;
      for (const q of idea.quizzes) {
        if (q.unit !== lesson.unit) continue;
        const version = idea.versions.find((v) => v.unit === lesson.unit && v.seen);
        if (version) rows.push({ order: q.order, idea, version });
      }
    }
    return rows.sort((a, b) => a.order - b.order);
  },

  /** Practice items for the module: a version of each session idea the learners have not answered. */
  practiceItems(lesson) {
    const rows = [];
    for (const idea of Object.values(ITEM_IDEAS)) {
      if (idea.subject !== lesson.subject || idea.topic !== lesson.unit || idea.type === 'task') continue;
      const version = idea.versions.find((v) => !v.seen);
      if (version) rows.push({ idea, version });
    }
    return rows;
  },

  letters: ['A', 'B', 'C', 'D'],

  /** The heading block: letterhead, course line, kind and title, and the learners' fields when asked. */
  head(subject, ctx, { kind, title, week = '', learner = false }) {
    // A one-term subject's week label already begins with its grade: say it once.
    const grade = week.startsWith(subject.grade) ? '' : subject.grade;
    const course = [subject.name, grade, week].filter(Boolean).join(' · ');
    const fields = learner
      ? `<div class="ho-fields"><span>Name</span><span>Section</span><span class="short">Score</span><span>Date</span></div>`
      : '';
    return `${letterheadHtml(ctx.school)}
      <div class="ho-head"><p class="ho-course">${HT_DOCS.esc(course)}</p>
      <p class="ho-kind">${kind}</p><h1>${title}</h1>${fields}</div>`;
  },

  /** "2026-11-09" as Filipino documents write it: "November 9, 2026". */
  dateText(iso) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso || '');
    return m ? `${HT_DOCS.MONTHS[Number(m[2]) - 1]} ${Number(m[3])}, ${m[1]}` : '';
  },

  /**
   * A session's teaching date: the teacher's own, from her class schedule in the
   * context. A lesson record's date is the writer's example and never prints.
   */
  dateOf(ctx, lesson) {
    return (ctx && ctx.dates && typeof ctx.dates === 'object' && ctx.dates[lesson.unit]) || '';
  },

  /** The "Date and Time" text: her dates and class time, or blanks to fill in by hand. */
  whenText(dates, ctx) {
    const time = (ctx && typeof ctx.time === 'string' && ctx.time) || '';
    if (!dates && !time) return '';
    return [dates || '____________', time || '____________'].join(', ');
  },

  /** The teaching dates of some sessions, one month and year said once when they share them. */
  datesText(isos) {
    const dates = isos.filter((d) => HT_DOCS.dateText(d));
    if (!dates.length) return '';
    const sameMonth = dates.every((d) => d.slice(0, 7) === dates[0].slice(0, 7));
    if (!sameMonth || dates.length === 1) return dates.map(HT_DOCS.dateText).join('; ');
    const days = dates.map((d) => Number(d.slice(8)));
    const last = days.pop();
    return `${HT_DOCS.MONTHS[Number(dates[0].slice(5, 7)) - 1]} ${days.join(', ')} and ${last}, ${dates[0].slice(0, 4)}`;
  },

  /** The form's Quarter field: its label and value ("Term", "Second"). */
  periodField(subject, term) {
    const { oneTerm } = periodOf(subject);
    if (oneTerm) return ['Term', `One term (${subject.grade} elective)`];
    return [periodWord(subject), HT_DOCS.ORDINALS[term] || String(term)];
  },

  /** The section as its own field: the grade is a field of its own, so a leading "Grade 11 - " goes. */
  sectionText(subject, ctx) {
    const section = String(ctx.section || '');
    const lead = `${subject.grade} - `;
    return section.startsWith(lead) ? section.slice(lead.length) : section;
  },

  /** A session's competencies, each with its curriculum code when the guide gives one. */
  competencies(subject, lesson) {
    const list = lesson.competencies && lesson.competencies.length
      ? lesson.competencies
      : [{ text: subject.competency(lesson.term, lesson.week), code: '' }];
    return list.map((c) => `${c.text}${c.code ? ` <b>(${HT_DOCS.esc(c.code)})</b>` : ''}`);
  },

  /** The quiz of a session in numbers, as the plan, the log and the paper all state it. */
  quizFacts(lesson) {
    const rows = HT_DOCS.quizItems(lesson);
    const points = rows.reduce((sum, r) => sum + (r.idea.points || 1), 0);
    return { rows, items: rows.length, points, minutes: lesson.quizMinutes || 15 };
  },

  quizLine(lesson) {
    const q = HT_DOCS.quizFacts(lesson);
    return `${lesson.quiz}: ${q.items} items, ${q.points} points, ${q.minutes} minutes (printed separately).`;
  },

  /** What a row of the procedure holds for one session: its flow steps, the quiz, the assignment. */
  procedureSteps(lesson, part) {
    const steps = lesson.flow.filter((f) => f[2] === part).map((f) => ({
      minutes: f[1] - f[0], teacher: f[3], learners: f[4] || '',
    }));
    // The quiz and the assignment are said once, in the step that gives them, or in a step of their own.
    const add = (teacher, learners) => {
      const last = steps[steps.length - 1];
      if (last) last.teacher += ` ${teacher}`;
      else steps.push({ minutes: 0, teacher, learners });
    };
    if (part === 'Evaluation') add(HT_DOCS.quizLine(lesson), `Answer the ${lesson.quiz.toLowerCase()} alone.`);
    if (part === 'Assignment') add(`Assignment: ${lesson.assignment}`, 'Copy the assignment and ask about what is unclear.');
    return steps;
  },

  /** A session's references under DepEd's four headings, "None" where the subject has none. */
  references(subject) {
    const refs = subject.context.references || {};
    return HT_DOCS.REFERENCES.map(([key, label]) => [label, refs[key] || 'None']);
  },

  /** What the session really uses besides the references. */
  otherResources(subject, lesson) {
    const own = lesson.resources || subject.context.resources || [];
    const sheets = ['Lumevo slides of this session', `learners' sheet: ${lesson.activity.title}`];
    if (lesson.cards) sheets.push(`cards to cut out: ${lesson.cards.title}`);
    return [...own, ...sheets, ...lesson.activity.materials];
  },

  groups(ctx) {
    const size = Number(ctx.classSize) || 30;
    return Math.max(2, Math.round(size / 6));
  },

  /**
   * How the class works in a session's activity, said once: pairs or groups of
   * the activity's own size (`activity.group`), else groups of about six.
   */
  grouping(lesson, ctx) {
    const size = Number(ctx.classSize) || 30;
    const per = Number(lesson.activity && lesson.activity.group) || 0;
    if (per === 2) {
      const pairs = Math.floor(size / 2);
      return { count: `${pairs} pairs`, text: `Work in ${pairs} pairs${size % 2 ? ', one group of three' : ''}.` };
    }
    if (per > 2) {
      const groups = Math.max(1, Math.floor(size / per));
      const left = size - groups * per;
      if (left > groups) return { count: `${groups} groups`, text: `Form ${groups} groups of about ${Math.ceil(size / groups)} learners.` };
      return { count: `${groups} groups`, text: `Form ${groups} groups of ${per}${left ? ` (${left > 1 ? `${left} groups` : 'one group'} of ${per + 1})` : ''}.` };
    }
    const groups = HT_DOCS.groups(ctx);
    return { count: `${groups} groups`, text: `Form ${groups} groups of about ${Math.ceil(size / groups)} learners.` };
  },

  rubricTable(rubric, cls = 'ho-rubric') {
    const total = rubric.reduce((sum, r) => sum + Number(r[1] || 0), 0);
    return `<table class="ho-table ${cls}"><thead><tr><th>Criterion</th><th>Points</th><th>What earns them</th></tr></thead><tbody>
      ${rubric.map((r) => `<tr><th>${r[0]}</th><td>${r[1]}</td><td>${r[2]}</td></tr>`).join('')}
      <tr class="ho-dlp-total"><th>Total</th><td>${total}</td><td></td></tr></tbody></table>`;
  },

  termsTable(lesson) {
    return `<table class="ho-table ho-dlp-terms"><thead><tr><th>Term</th><th>Meaning</th><th>Example</th></tr></thead><tbody>
      ${lesson.terms.map((t) => `<tr><th>${t[0]}</th><td>${t[1]}</td><td>${t[2] || ''}</td></tr>`).join('')}</tbody></table>`;
  },

  /** The sign-off: the teacher, the one who checks (a Master Teacher or the department head) and the principal. */
  sign(ctx, last = 'Approved by:') {
    const e = HT_DOCS.esc;
    const block = (label, name, role) =>
      `<div><p>${label}</p><p class="ho-sign-line">${e(name)}</p><p class="ho-sign-role">${e(role)}</p></div>`;
    return `<div class="ho-dlp-sign">
      ${block('Prepared by:', ctx.teacher, ctx.position)}
      ${block('Checked by:', ctx.checker, ctx.checkerPosition)}
      ${block(last, ctx.approver, ctx.approverPosition)}
    </div>`;
  },

  questions(rows, { key = false } = {}) {
    let html = '';
    let type = '';
    let n = 0;
    const names = { mc: 'Multiple choice', short: 'Short answer', task: 'Task' };
    const says = {
      mc: 'Choose the best answer. Write the letter on the line before the number.',
      short: 'Answer each in one to three sentences.',
      task: 'Do the task as asked. The points are given with the task.',
    };
    for (const { idea, version } of rows) {
      if (idea.type !== type) {
        if (type) html += '</ol>';
        type = idea.type;
        html += `<h2>${names[type]}</h2><p class="ho-directions">${says[type]}</p><ol class="ho-items ho-questions" start="${n + 1}">`;
      }
      n += 1;
      const pts = idea.points > 1 ? ` <span class="ho-note">(${idea.points} points)</span>` : '';
      if (key) {
        if (type === 'mc') {
          const at = HT_DOCS.letters.indexOf(version.key);
          html += `<li><b>${version.key}.</b> ${version.choices[at]} <span class="ho-note">${version.why || ''}</span></li>`;
        } else if (type === 'short') {
          html += `<li>${version.stem}${pts}<p class="ho-note"><b>Full points:</b> ${version.guide}</p></li>`;
        } else {
          html += `<li>${version.stem}${pts}${HT_DOCS.rubricTable(version.rubric)}</li>`;
        }
        continue;
      }
      if (type === 'mc') {
        html += `<li><span class="ho-blank"></span> ${version.stem}<ol class="ho-choices" type="A">${version.choices.map((c) => `<li>${c}</li>`).join('')}</ol></li>`;
      } else {
        const lines = idea.lines || (type === 'task' ? 0 : 2);
        html += `<li>${version.stem}${pts}${lines ? `<div class="ho-lines">${'<p></p>'.repeat(lines)}</div>` : ''}`
          + `${type === 'task' ? HT_DOCS.rubricTable(version.rubric) : ''}</li>`;
      }
    }
    return html + (type ? '</ol>' : '');
  },

  /** A marking guide as a learner checks against it: the sentences about points are the teacher's. */
  learnerAnswer(guide) {
    return String(guide || '').split(/(?<=\.)\s+/).filter((t) => !/\bpoints?\b/i.test(t)).join(' ');
  },

  /* ---- the documents ---- */

  pacing(subject, period, ctx) {
    const pname = periodName(subject, period.term);
    const rows = period.weeks.map((wk) => {
      const sessions = wk.sessions.length
        ? `<ol>${wk.sessions.map((s) => `<li>${s.title}</li>`).join('')}</ol>`
        : '<i>Sessions to come</i>';
      const comps = (wk.competencies || []).map((c) => `<li>${c}</li>`).join('');
      return `<tr><th>Week ${wk.week}</th><td>${wk.title}${comps ? `<ul class="ho-note">${comps}</ul>` : ''}</td>
        <td>${sessions}</td><td>${wk.sessions.length * 90} minutes</td><td>${wk.status || 'Written'}</td></tr>`;
    }).join('');
    const minutes = period.weeks.reduce((sum, wk) => sum + wk.sessions.length * 90, 0);
    return `${HT_DOCS.head(subject, ctx, { kind: 'Pacing guide', title: `${subject.name}: ${pname}` })}
      <p class="ho-competency">${subject.context.standard || ''}</p>
      <table class="ho-table"><thead><tr><th>Week</th><th>Topic and learning competencies</th><th>Sessions (90 minutes each)</th><th>Time</th><th>Status</th></tr></thead>
      <tbody>${rows}</tbody></table>
      <p class="ho-note">Time planned so far: ${minutes} minutes. Weeks marked "Coming" are listed with their competencies and are written later in the ${HT_DOCS.esc(periodWord(subject).toLowerCase())}.</p>
      ${HT_DOCS.sign(ctx)}`;
  },

  log(subject, term, wk, ctx) {
    const lessons = wk.sessions.map((s) => HT_KIT.lessons[s.unit]).filter(Boolean);
    const e = HT_DOCS.esc;
    const c = subject.context;
    const cols = lessons.map((l) => `<th>Session ${l.n}${HT_DOCS.dateOf(ctx, l) ? `<br>${HT_DOCS.dateText(HT_DOCS.dateOf(ctx, l))}` : ''}</th>`).join('');
    const row = (label, cell) => `<tr><th>${label}</th>${lessons.map((l) => `<td>${cell(l)}</td>`).join('')}</tr>`;
    const whole = (label, text) => `<tr><th>${label}</th><td colspan="${lessons.length}">${text}</td></tr>`;
    const part = (label) => `<tr class="ho-dll-part"><td colspan="${lessons.length + 1}">${label}</td></tr>`;
    const list = (items) => items.map((t) => `<p>${t}</p>`).join('');
    const procedure = HT_DOCS.DLL_ROWS.map(([name, label]) => row(label, (l) => HT_DOCS.procedureSteps(l, name)
      .map((st) => `<p>${st.teacher}${st.minutes ? ` <i>(${st.minutes} min)</i>` : ''}</p>`).join(''))).join('');
    const [periodLabel, periodValue] = HT_DOCS.periodField(subject, term);
    const dates = HT_DOCS.datesText(lessons.map((l) => HT_DOCS.dateOf(ctx, l)));
    const when = HT_DOCS.whenText(dates, ctx);
    return `${letterheadHtml(ctx.school)}
      <p class="ho-dll-title">GRADES 1 to 12 DAILY LESSON LOG</p>
      <table class="ho-table ho-dll-info"><tr>
        <td><b>School:</b> ${e(ctx.school && ctx.school.name)}</td><td><b>Grade Level:</b> ${e(subject.grade)}</td></tr><tr>
        <td><b>Teacher:</b> ${e(ctx.teacher)}</td><td><b>Learning Area:</b> ${e(subject.name)}</td></tr><tr>
        <td><b>Teaching Dates and Time:</b> ${e(when)}</td><td><b>${e(periodLabel)}:</b> ${e(periodValue)}</td></tr><tr>
        <td><b>Section:</b> ${e(HT_DOCS.sectionText(subject, ctx))}</td><td><b>Week:</b> Week ${wk.week}: ${wk.title}</td></tr></table>
      <table class="ho-dll"><thead><tr><th class="ho-dll-corner"></th>${cols}</tr></thead><tbody>
        ${part('I. Objectives')}
        ${whole('A. Content Standards', c.standard)}
        ${whole('B. Performance Standards', c.performance)}
        ${row('C. Learning Competencies/<wbr>Objectives', (l) => `${list(HT_DOCS.competencies(subject, l))}<p><b>The learners:</b></p>
          <p>a. ${l.intentions.cognitive};</p><p>b. ${l.intentions.psychomotor}; and</p><p>c. ${l.intentions.affective}.</p>`)}
        ${part('II. Content')}
        ${row('Topic', (l) => `${l.title}: ${l.focus}`)}
        ${part('III. Learning Resources')}
        <tr><th colspan="${lessons.length + 1}">A. References</th></tr>
        ${HT_DOCS.references(subject).map(([label, text]) => whole(label, text)).join('')}
        ${row('B. Other Learning Resources', (l) => HT_DOCS.otherResources(subject, l).join('; '))}
        ${part('IV. Procedures')}
        ${procedure}
        ${part('V. Remarks')}
        ${row('Remarks', () => '')}
        ${part('VI. Reflection')}
        ${HT_DOCS.REFLECTION.map((label) => row(label, () => '')).join('')}
      </tbody></table>
      <div class="ho-dll-close">${HT_DOCS.sign(ctx)}</div>`;
  },

  overview(subject, term, wk, ctx) {
    const rows = wk.sessions.map((s) => {
      const l = HT_KIT.lessons[s.unit];
      if (!l) return `<tr><th>Session ${s.n}</th><td>${s.title}</td><td colspan="3"><i>${(s.planned && s.planned.teach) || 'To be planned'}</i></td></tr>`;
      const flow = l.flow.map((f) => `<li>${f[0]}–${f[1]} min · ${f[2]}: ${f[3].split(':')[0]}</li>`).join('');
      return `<tr><th>Session ${l.n}</th><td><b>${l.title}</b><br>${l.focus}</td>
        <td><ul class="ho-ticks"><li>${l.intentions.cognitive}</li><li>${l.intentions.psychomotor}</li><li>${l.intentions.affective}</li></ul></td>
        <td><ul class="ho-ticks">${flow}</ul></td><td>${l.difficulty}</td></tr>`;
    }).join('');
    const text = `${HT_DOCS.head(subject, ctx, { kind: 'Plan overview', title: wk.title, week: weekLabel(subject, term, wk.week) })}
      <p class="ho-competency"><b>Learning competency:</b> ${subject.competency(term, wk.week)}</p>
      <table class="ho-table"><thead><tr><th>Session</th><th>Lesson</th><th>Learners will</th><th>Flow</th><th>Level</th></tr></thead>
      <tbody>${rows}</tbody></table>
      <p class="ho-note">Print the learners' sheets and cut the cards the day before the week starts.</p>`;
    return slPictures(text, { places: false });
  },

  plan(subject, lesson, ctx) {
    const e = HT_DOCS.esc;
    const c = subject.context;
    const grouping = HT_DOCS.grouping(lesson, ctx);
    const size = Number(ctx.classSize) || 30;
    const [periodLabel, periodValue] = HT_DOCS.periodField(subject, lesson.term);
    const when = HT_DOCS.whenText(HT_DOCS.dateText(HT_DOCS.dateOf(ctx, lesson)), ctx);
    const minutes = lesson.flow[lesson.flow.length - 1][1];
    const rows = HT_DOCS.DLL_ROWS.map(([name, label]) => {
      const steps = HT_DOCS.procedureSteps(lesson, name);
      const time = steps.reduce((sum, st) => sum + st.minutes, 0);
      const head = `<tr class="ho-dll-part"><td colspan="2">${label}${time ? ` <i>(${time} minutes)</i>` : ''}</td></tr>`;
      const pre = name === 'Review' ? `<tr><td><p><b>Preliminary activities.</b> Leads the prayer, greets the class, checks the attendance and asks that the room be tidied.</p></td>
        <td><p>Pray, greet the teacher, report absent classmates and pick up litter around their seats.</p></td></tr>` : '';
      return head + pre + steps.map((st) => `<tr><td><p>${st.teacher}</p></td><td><p>${st.learners}</p></td></tr>`).join('');
    }).join('');
    const text = `${letterheadHtml(ctx.school)}
      <p class="ho-dlp-kind">Detailed Lesson Plan</p>
      <p class="ho-dlp-topic">${lesson.title}</p>
      <table class="ho-table ho-dlp ho-dlp-info"><tr>
        <td><b>School:</b> ${e(ctx.school && ctx.school.name)}</td><td><b>Grade Level:</b> ${e(subject.grade)}</td></tr><tr>
        <td><b>Teacher:</b> ${e(ctx.teacher)}, ${e(ctx.position)}</td><td><b>Learning Area:</b> ${e(subject.name)}</td></tr><tr>
        <td><b>Date and Time:</b> ${e(when)}</td><td><b>${e(periodLabel)}:</b> ${e(periodValue)} · Week ${lesson.week} · Session ${lesson.n} · ${minutes} minutes</td></tr><tr>
        <td><b>Section:</b> ${e(HT_DOCS.sectionText(subject, ctx))}, ${e(size)} learners in ${grouping.count}</td><td><b>Level:</b> ${lesson.difficulty}</td></tr></table>
      <h2>I. Objectives</h2>
      <div class="ho-dlp-cols"><div class="ho-dlp-box"><b>A. Content Standards</b><br>${c.standard}</div><div class="ho-dlp-box"><b>B. Performance Standards</b><br>${c.performance}</div></div>
      <p><b>C. Learning Competencies/Objectives</b></p>
      <ul class="ho-ticks">${HT_DOCS.competencies(subject, lesson).map((t) => `<li>${t}</li>`).join('')}</ul>
      <p>At the end of the session, the learners should be able to:</p>
      <ol class="ho-ticks"><li>a. ${lesson.intentions.cognitive};</li><li>b. ${lesson.intentions.psychomotor}; and</li><li>c. ${lesson.intentions.affective}.</li></ol>
      <h2>II. Content</h2>
      <p><b>Topic:</b> ${lesson.title}. ${lesson.focus}</p>
      ${HT_DOCS.termsTable(lesson)}
      <h2>III. Learning Resources</h2>
      <p><b>A. References</b></p>
      <ul class="ho-ticks">${HT_DOCS.references(subject).map(([label, t]) => `<li>${label}: ${t}</li>`).join('')}</ul>
      <p class="ho-dlp-caption"><b>B. Other Learning Resources:</b> ${HT_DOCS.otherResources(subject, lesson).join('; ')}.</p>
      ${lesson.fig ? slFigures(lesson.fig, { size: 'M' }) : ''}
      <h2>IV. Procedures</h2>
      <table class="ho-table ho-dlp ho-dlp-activities"><thead><tr><th>Teacher's Activity</th><th>Learners' Activity</th></tr></thead><tbody>${rows}</tbody></table>
      <div class="ho-dlp-guide"><p class="ho-dlp-guide-title">Group work: ${lesson.activity.title}</p>
      <p>${grouping.text} ${lesson.activity.directions}</p>
      <ol>${lesson.activity.steps.map((st) => `<li>${st}</li>`).join('')}</ol>
      ${HT_DOCS.rubricTable(lesson.activity.rubric, 'ho-rubric ho-dlp-rubric')}</div>
      <h2>V. Remarks</h2>
      <div class="ho-lines"><p></p><p></p></div>
      <h2>VI. Reflection</h2>
      <table class="ho-table ho-dlp-compact"><tbody>${HT_DOCS.REFLECTION.map((label) => `<tr><th>${label}</th><td></td></tr>`).join('')}</tbody></table>
      <div class="ho-dlp-close">${HT_DOCS.sign(ctx)}</div>`;
    return slPictures(text);
  },

  notes(subject, lesson, ctx) {
    const week = weekLabel(subject, lesson.term, lesson.week);
    const parts = lesson.notes.map((p) => `<div class="ho-part"><h2>${p.head}</h2>
      ${p.text.map((t) => `<p>${t}</p>`).join('')}${p.pic ? `{{pic:${p.pic.join('|')}}}` : ''}</div>`).join('');
    const assignment = ctx.assignment === false ? ''
      : `<div class="ho-block"><h2>Assignment</h2><p>${lesson.assignment}</p></div>`;
    const text = `${HT_DOCS.head(subject, ctx, { kind: 'Lecture notes', title: lesson.title, week: `${week} · Session ${lesson.n}` })}
      <p class="ho-competency">${lesson.focus}</p>
      ${parts}
      <h2>Key terms</h2>${HT_DOCS.termsTable(lesson)}
      ${assignment}`;
    return slPictures(text);
  },

  sheet(subject, lesson, ctx) {
    const a = lesson.activity;
    const week = weekLabel(subject, lesson.term, lesson.week);
    const text = `${HT_DOCS.head(subject, ctx, { kind: 'Learners\' sheet', title: a.title, week: `${week} · Session ${lesson.n}`, learner: true })}
      <p class="ho-directions">${a.directions}</p>
      <h2>What you need</h2><ul class="ho-ticks">${a.materials.map((m) => `<li>☐ ${m}</li>`).join('')}</ul>
      ${a.picture ? slPicture(a.picture, a.caption || '', { size: 'M' }) : ''}
      <h2>Steps</h2><ol class="ho-items">${a.steps.map((s) => `<li>${s}</li>`).join('')}</ol>
      ${a.alt ? `<div class="ho-alt"><b>No real tools today?</b> ${a.alt}</div>` : ''}
      ${a.record ? `<h2>${a.record.head}</h2>${a.record.fields ? `<div class="ho-fields">${a.record.fields.map((f) => (Array.isArray(f) ? `<span class="${f[1]}">${f[0]}</span>` : `<span>${f}</span>`)).join('')}</div>` : ''}<table class="ho-table"><thead><tr>${a.record.cols.map((c) => `<th>${c}</th>`).join('')}</tr></thead>
        <tbody>${`<tr>${a.record.cols.map(() => '<td></td>').join('')}</tr>`.repeat(a.record.rows || 4)}</tbody></table>`
        : '<h2>Your work</h2><div class="ho-space"></div>'}
      <h2>How your work is scored</h2>${HT_DOCS.rubricTable(a.rubric)}
      <h2>Think about it</h2><div class="ho-lines"><p></p><p></p></div>`;
    return slPictures(text);
  },

  cards(subject, lesson, ctx) {
    const c = lesson.cards;
    const week = weekLabel(subject, lesson.term, lesson.week);
    const cells = c.items.map((item) => `<td class="ho-keep"><b>${item[0]}</b>${item[1] ? `<br><span class="ho-note">${item[1]}</span>` : ''}</td>`);
    const rows = [];
    for (let i = 0; i < cells.length; i += 3) rows.push(`<tr>${cells.slice(i, i + 3).join('')}${'<td></td>'.repeat(Math.max(0, 3 - cells.slice(i, i + 3).length))}</tr>`);
    return `${HT_DOCS.head(subject, ctx, { kind: 'Cards to cut out', title: c.title, week: `${week} · Session ${lesson.n}` })}
      <p class="ho-directions">${c.directions}</p>
      <table class="ho-table ho-figure" style="border-style:dashed"><tbody>${rows.join('')}</tbody></table>
      <p class="ho-note">One set for each group. Cut along the lines; keep each set in an envelope for the next class.</p>`;
  },

  assessment(subject, lesson, ctx) {
    const week = weekLabel(subject, lesson.term, lesson.week);
    const q = HT_DOCS.quizFacts(lesson);
    return `${HT_DOCS.head(subject, ctx, { kind: lesson.quiz, title: lesson.title, week: `${week} · Session ${lesson.n}`, learner: true })}
      <p class="ho-directions">Read each item carefully. You have ${q.minutes} minutes. Total: ${q.points} points.</p>
      ${HT_DOCS.questions(q.rows)}`;
  },

  key(subject, lesson, ctx) {
    const week = weekLabel(subject, lesson.term, lesson.week);
    return `${HT_DOCS.head(subject, ctx, { kind: 'Answer key', title: `${lesson.quiz}: ${lesson.title}`, week: `${week} · Session ${lesson.n}` })}
      <p class="ho-note">For the teacher. Keep this page away from the learners until the papers are in.</p>
      ${HT_DOCS.questions(HT_DOCS.quizItems(lesson), { key: true })}`;
  },

  module(subject, term, wk, ctx) {
    const e = HT_DOCS.esc;
    const week = weekLabel(subject, term, wk.week);
    const lessons = wk.sessions.map((s) => HT_KIT.lessons[s.unit]).filter(Boolean);
    const body = lessons.map((l, i) => {
      const practice = HT_DOCS.practiceItems(l);
      return `<div class="ho-part">
        <p class="ho-mod-lesson-no">Lesson ${i + 1}</p><h2 class="ho-mod-lesson-title">${l.title}</h2>
        <p class="ho-mod-part">What is it</p>
        ${l.notes.map((p) => `<h3>${p.head}</h3>${p.text.map((t) => `<p>${t}</p>`).join('')}${p.pic ? `{{pic:${p.pic.join('|')}}}` : ''}`).join('')}
        <div class="ho-mod-box ho-mod-terms"><p class="ho-mod-box-title">Words to keep</p>
          <ul class="ho-ticks">${l.terms.map((t) => `<li><b>${t[0]}</b>: ${t[1]}</li>`).join('')}</ul></div>
        ${l.safety ? `<div class="ho-mod-box ho-mod-safety"><p class="ho-mod-box-title">Safety first</p><p>${l.safety}</p></div>` : ''}
        <p class="ho-mod-part">What's more</p>
        <div class="ho-mod-activity"><p class="ho-mod-tag">Activity ${i + 1}</p><h3>${l.activity.title}</h3>
          <p class="ho-directions">${l.activity.directions}</p><ol>${l.activity.steps.map((s) => `<li>${s}</li>`).join('')}</ol></div>
        <div class="ho-mod-box ho-mod-app"><p class="ho-mod-box-title">What I can do at home</p><p>${l.assignment}</p></div>
        ${practice.length ? `<p class="ho-mod-part">What I have learned</p>${HT_DOCS.questions(practice)}
          <p class="ho-note">Check your answers with the answer key at the end of this module.</p>` : ''}
      </div>`;
    }).join('<div class="ho-break"></div>');
    const keys = lessons.map((l, i) => {
      const practice = HT_DOCS.practiceItems(l);
      if (!practice.length) return '';
      const answers = practice.map((p, k) => `${k + 1}. ${p.idea.type === 'mc' ? p.version.key : HT_DOCS.learnerAnswer(p.version.guide)}`);
      return `<p><b>Lesson ${i + 1}:</b> ${answers.join(' · ')}</p>`;
    }).join('');
    const refs = [...new Set(lessons.flatMap((l) => l.resources || subject.context.resources || []))];
    const footer = schoolFooter(ctx.school);
    const text = `<div class="ho-mod-cover">${letterheadHtml(ctx.school)}
        <p class="ho-mod-course">${subject.name} · ${subject.grade}</p>
        <p class="ho-mod-kind">Learner Module</p><p class="ho-mod-number">Module ${wk.module}</p>
        <h1 class="ho-mod-title">${wk.title}</h1><p class="ho-mod-week">${week}</p>
        ${wk.picture ? `{{pic:${wk.picture}|${wk.title}||L}}` : ''}
        <p class="ho-mod-who">Prepared by ${e(ctx.teacher)}, ${e(ctx.position)}<br>${e(ctx.school && ctx.school.name)}${footer ? `<br>${e(footer)}` : ''}</p></div>
      <div class="ho-break"></div>
      <p class="ho-mod-part">What I need to know</p>
      <p class="ho-competency">${subject.competency(term, wk.week)}</p>
      <p>This module has ${lessons.length} lessons. Read each one, do its activity with your group or at home, then answer "What I have learned" and check your answers at the end of the lesson.</p>
      <div class="ho-break"></div>
      ${body}
      ${keys ? `<div class="ho-mod-key"><h2>Answer key</h2>${keys}</div>` : ''}
      <div class="ho-mod-refs"><h2>References</h2><ul>${refs.map((r) => `<li>${r}</li>`).join('')}</ul></div>`;
    return slPictures(text);
  },
};
