// The dialog "Your own question": the teacher writes a question for a place of
// an assessment (or for a session quiz), in any of the question types, and it
// is kept as the teacher's own idea beside the lessons' questions.
import { ASSESS_LETTERS, ASSESS_LEVELS, ASSESS_TYPES, Assess } from './assess.js';
import { Assessments } from './assessments.js';
import { SchoolSettings } from './school.js';

/** The dialog in which the teacher writes a question of their own. */
export const OwnQuestion = {
  /** @type {{a: object, place: string, q: object, at: number, dialog: object}|null} */
  state: null,

  /**
   * Opens the dialog for a place (or, in a quiz, for no place).
   * @param {object} a the assessment
   * @param {string} placeId
   * @param {HTMLElement} [from]
   */
  open(a, placeId, from) {
    const place = a.places.find((p) => p.id === placeId) || null;
    const existing = place && place.idea && place.idea.startsWith('own:') ? Assess.ownOf(place.idea) : null;
    const q = existing ? JSON.parse(JSON.stringify(existing)) : {
      id: Assess.newId('q'), subject: a.subject,
      row: place ? place.row : a.places[0] ? a.places[0].row : a.quiz,
      level: place ? place.level : 'understand', type: 'mc', points: 1, lines: 0,
      versions: [{ stem: '', choices: ['', '', '', ''], key: 'A', why: '' }],
    };
    OwnQuestion.state = { a, place: place ? place.id : '', q, at: 0, fixed: !!place, isNew: !existing, from };
    OwnQuestion.render();
  },

  render() {
    const st = OwnQuestion.state;
    const { q } = st;
    const s = Assess.session(q.subject, q.row);
    const v = q.versions[st.at];
    const opt = (value, label, on) => '<option value="' + escapeHtml(value) + '"' + (on ? ' selected' : '') + '>' + escapeHtml(label) + '</option>';
    const tabs = '<div class="oq-tabs" role="tablist">' + q.versions.map((_, i) => '<button type="button" role="tab" class="oq-tab" data-oq="tab" data-i="' + i + '" aria-selected="' + (i === st.at) + '">Version ' + (i + 1) + '</button>').join('') +
      '<button type="button" class="oq-tab" data-oq="add">' + icon('plus') + 'Add another version</button>' +
      (q.versions.length > 1 ? '<button type="button" class="oq-tab" data-oq="remove">' + icon('trash-can') + 'Remove this version</button>' : '') + '</div>';
    let fields = '<label class="sd-field"><span>' + (q.type === 'task' ? 'The question (the situation and what to do)' : 'The question') + '</span><textarea data-oq-f="stem" maxlength="1500" rows="3">' + escapeHtml(v.stem) + '</textarea></label>';
    if (q.type === 'mc') {
      fields += '<div class="oq-choices">' + ASSESS_LETTERS.map((letter, i) => '<label class="oq-choice"><input type="radio" name="oqKey" value="' + letter + '"' + (v.key === letter ? ' checked' : '') +
        ' aria-label="' + letter + ' is the answer"><b class="oq-letter" aria-hidden="true">' + letter + '.</b><input type="text" maxlength="240" data-oq-f="choice" data-i="' + i + '" placeholder="Choice ' + letter + '" value="' + escapeHtml((v.choices || [])[i] || '') + '"></label>').join('') + '</div>' +
        '<p class="as-small">Tick the right answer. The sets shuffle the choices, so do not write "All of the above".</p>' +
        '<label class="sd-field"><span>Why it is the answer (for the key)</span><input type="text" maxlength="300" data-oq-f="why" value="' + escapeHtml(v.why || '') + '"></label>';
    } else if (q.type === 'short') {
      fields += '<label class="sd-field"><span>What earns the points (for the key)</span><textarea maxlength="600" data-oq-f="guide" rows="2">' + escapeHtml(v.guide || '') + '</textarea></label>' +
        '<div class="oq-row"><label class="sd-field"><span>Points</span><input type="number" min="1" max="20" data-oq-f="points" value="' + escapeHtml(q.points) + '"></label>' +
        '<label class="sd-field"><span>Lines to write on</span><input type="number" min="0" max="12" data-oq-f="lines" value="' + escapeHtml(q.lines === undefined || q.lines === null || q.lines === '' ? 3 : q.lines) + '"></label></div>';
    } else {
      const rubric = (v.rubric || []).concat([[], [], [], []]).slice(0, 4);
      fields += '<table class="oq-rubric"><thead><tr><th>Criterion</th><th>Points</th><th>What earns them</th></tr></thead><tbody>' + rubric.map((r, i) => '<tr>' +
        '<td><input type="text" maxlength="80" data-oq-f="crit" data-i="' + i + '" value="' + escapeHtml(r[0] || '') + '" aria-label="Criterion ' + (i + 1) + '"></td>' +
        '<td><input type="number" min="0" max="20" data-oq-f="cpts" data-i="' + i + '" value="' + escapeHtml(r[1] === undefined ? '' : r[1]) + '" aria-label="Points ' + (i + 1) + '"></td>' +
        '<td><input type="text" maxlength="400" data-oq-f="earn" data-i="' + i + '" value="' + escapeHtml(r[2] || '') + '" aria-label="What earns them ' + (i + 1) + '"></td></tr>').join('') + '</tbody></table>' +
        '<label class="sd-field"><span>Lines to write on</span><input type="number" min="0" max="20" data-oq-f="lines" value="' + escapeHtml(q.lines === undefined || q.lines === null || q.lines === '' || q.lines === 0 ? 6 : q.lines) + '"></label>';
    }
    const help = 'For ' + (s ? s.title + ' (Week ' + s.week + ', Session ' + s.n + ')' : 'this session') +
      '. Write it plainly; add versions that ask the same thing in another situation, so each set and each later test can use a different one.';
    const body = '<p class="sd-help">' + escapeHtml(help) + '</p><div class="oq-row"><label class="sd-field"><span>Type</span><select data-oq-f="type">' +
      ASSESS_TYPES.map((t) => opt(t.key, t.label, t.key === q.type)).join('') + '</select></label><label class="sd-field"><span>Level</span><select data-oq-f="level"' + (st.fixed ? ' disabled' : '') + '>' +
      ASSESS_LEVELS.map((l) => opt(l.key, l.label, l.key === q.level)).join('') + '</select></label></div>' + tabs + '<div class="oq-version">' + fields + '</div><ul class="oq-problems" role="alert"></ul>';
    const title = st.place && st.isNew ? 'Your own question for this place' : 'Your own question';
    const foot = '<button type="button" class="sd-button" data-sd="cancel">Cancel</button><button type="submit" class="sd-button sd-primary">' + icon('check') + '<span>Save my question</span></button>';
    if (st.dialog) st.dialog.close();
    st.dialog = SchoolSettings.dialog({ title, iconName: 'pencil', body, foot, wide: true, cls: 'as-dialog oq-dialog', returnFocus: st.from, onSave: () => OwnQuestion.save() });
    st.dialog.root.addEventListener('click', (event) => {
      const b = event.target.closest('[data-oq]');
      if (!b) return;
      OwnQuestion.read();
      const kind = b.getAttribute('data-oq');
      if (kind === 'tab') st.at = Number(b.getAttribute('data-i'));
      if (kind === 'add') {
        const empty = { stem: '' };
        if (q.type === 'mc') Object.assign(empty, { choices: ['', '', '', ''], key: 'A', why: '' });
        else if (q.type === 'short') empty.guide = '';
        else empty.rubric = (q.versions[st.at].rubric || []).map((r) => [r[0], r[1], '']);
        q.versions.push(empty);
        st.at = q.versions.length - 1;
      }
      if (kind === 'remove' && q.versions.length > 1) {
        q.versions.splice(st.at, 1);
        st.at = Math.max(0, st.at - 1);
      }
      OwnQuestion.render();
    });
    st.dialog.root.addEventListener('change', (event) => {
      if (event.target.getAttribute('data-oq-f') !== 'type') return;
      OwnQuestion.read();
      OwnQuestion.convert(event.target.value);
      OwnQuestion.render();
    });
    const first = st.dialog.root.querySelector('textarea');
    if (first) first.focus();
  },

  /** Reads the form into the question being written. */
  read() {
    const st = OwnQuestion.state;
    const root = st.dialog.root;
    const { q } = st;
    const v = q.versions[st.at];
    const val = (sel) => { const el = root.querySelector(sel); return el ? el.value.trim() : ''; };
    const num = (text, lo, hi, d) => { const n = Math.round(Number(text)); return text === '' || !Number.isFinite(n) ? d : Math.min(hi, Math.max(lo, n)); };
    v.stem = val('[data-oq-f="stem"]');
    const level = root.querySelector('[data-oq-f="level"]');
    if (level && !level.disabled) q.level = level.value;
    if (q.type === 'mc') {
      v.choices = [0, 1, 2, 3].map((i) => val('[data-oq-f="choice"][data-i="' + i + '"]'));
      const key = root.querySelector('input[name="oqKey"]:checked');
      v.key = key ? key.value : 'A';
      v.why = val('[data-oq-f="why"]');
      q.points = 1;
      q.lines = 0;
    } else if (q.type === 'short') {
      v.guide = val('[data-oq-f="guide"]');
      q.points = num(val('[data-oq-f="points"]'), 1, 20, 1);
      q.lines = num(val('[data-oq-f="lines"]'), 0, 12, 3);
    } else {
      v.rubric = [0, 1, 2, 3].map((i) => [val('[data-oq-f="crit"][data-i="' + i + '"]'), num(val('[data-oq-f="cpts"][data-i="' + i + '"]'), 0, 20, 0),
        val('[data-oq-f="earn"][data-i="' + i + '"]')]).filter((r) => r[0] && r[1] > 0);
      const sum = v.rubric.reduce((s, r) => s + r[1], 0);
      q.points = sum || 1;
      q.lines = num(val('[data-oq-f="lines"]'), 0, 20, 6);
    }
  },

  /** A change of type keeps each version's stem and converts the rest. */
  convert(type) {
    const { q } = OwnQuestion.state;
    q.type = type;
    for (const v of q.versions) {
      if (type === 'mc') {
        v.choices = Array.isArray(v.choices) ? v.choices.concat(['', '', '', '']).slice(0, 4) : ['', '', '', ''];
        v.key = v.key || 'A';
        v.why = v.why || '';
      } else if (type === 'short') {
        v.guide = v.guide || '';
      } else {
        v.rubric = v.rubric || [];
      }
    }
    if (type === 'mc') q.points = 1;
  },

  /** The problems that keep the question from being saved, each prefixed with its version when there are several. */
  problems(q) {
    const out = [];
    q.versions.forEach((v, i) => {
      const pre = q.versions.length > 1 ? 'Version ' + (i + 1) + ': ' : '';
      if (!v.stem) out.push(pre + 'write the question.');
      if (q.type === 'mc') {
        const choices = (v.choices || []).map((c) => String(c || '').trim());
        if (choices.some((c) => !c)) out.push(pre + 'write all four choices.');
        else if (new Set(choices).size < 4) out.push(pre + 'the four choices must differ.');
      } else if (q.type === 'short') {
        if (!v.guide) out.push(pre + 'write what earns the points.');
      } else if (!(v.rubric || []).length) {
        out.push(pre + 'give the rubric at least one criterion with its points.');
      }
    });
    return out;
  },

  save() {
    const st = OwnQuestion.state;
    OwnQuestion.read();
    const { q } = st;
    const problems = OwnQuestion.problems(q);
    if (problems.length) {
      st.dialog.root.querySelector('.oq-problems').innerHTML = problems.map((p) => '<li>' + escapeHtml(p) + '</li>').join('');
      return;
    }
    if (!Assess.saveOwn(q)) {
      st.dialog.root.querySelector('.oq-problems').innerHTML = '<li>' + escapeHtml(Assess.failure) + '</li>';
      return;
    }
    const a = Assess.get(st.a.id) || st.a;
    const place = a.places.find((p) => p.id === st.place);
    // Writing a task for a written test is asking for tasks in it.
    if (q.type === 'task') a.tasks = true;
    if (place) Object.assign(place, { idea: 'own:' + q.id, reviewed: false, shift: 0 });
    else a.places.push({ id: Assess.newId('p'), row: q.row, level: q.level, idea: 'own:' + q.id, reviewed: false, shift: 0 });
    st.dialog.close();
    OwnQuestion.state = null;
    Assessments.commit(a);
  },
};
