// The launch page: it greets the teacher, offers a newer version, brings the
// lessons up to date while the bar tells how far it has got, then hands over to
// the main page without leaving itself in the history.

export const Launch = {
  /** Where each step begins on the bar, and the texts shown while it runs. */
  STEPS: [
    { at: 0, name: 'Preparing this computer', detail: "Reading this computer's details" },
    { at: 12, name: 'Contacting Lumevo', detail: 'Connecting securely' },
    { at: 40, name: 'Downloading your lessons', detail: 'Checking for new and updated lessons' },
    { at: 92, name: 'Opening Lumevo', detail: 'Loading your lessons' },
  ],
  /** The page's views; exactly one shows at a time. */
  VIEWS: ['checking', 'done', 'update'],
  /** Circumference of the big ring (radius 25): its stroke offset draws the progress. */
  RING: 2 * Math.PI * 25,
  /** Circumference of a step's small circle (radius 8). */
  DOT: 2 * Math.PI * 8,
  /** The stretch of the bar that the lesson download fills. */
  DL: 40,
  DL_END: 92,
  /** How often the download's progress is asked for: often enough to look live. */
  DL_POLL_MS: 150,
  /** How often the update download's progress is asked for. */
  UP_POLL_MS: 200,
  /** How long the update answer is awaited once the bar is at 12; a later answer is ignored. */
  UP_WAIT_MS: 8000,
  /** The welcome stays this long before Lumevo opens by itself. */
  AUTO_LAUNCH_MS: 6000,
  /** The step texts fade out for this long before they change. */
  SWAP_MS: 160,
  /** The zoom-through before the main page replaces this one. */
  LEAVE_MS: 620,
  /** The Launch button comes in this long after the welcome. */
  LAUNCH_IN_MS: 650,
  /** Room the open assistant takes at the right: its bubble (360), its figure (250) and the corner. */
  QUIBO_ROOM: 650,
  /** The session value that remembers the version put off with Later. */
  UPDATE_KEY: 'lumevo.update',
  NEXT_PAGE: 'index.html',
  BYTES_PER_MB: 1048576,
  OFFLINE_NOTE: 'You are offline: your lessons work as usual.',
  MISSING_TITLE: 'Your lessons are not on this computer yet',
  MISSING_OFFLINE: 'Lumevo downloads your lessons the first time it opens. Connect to the internet, then try again.',
  MISSING_FAILED: 'Your lessons could not be downloaded. Try again.',
  /** Said while a chosen lessons folder is checked and copied. */
  IMPORT_CHECKING: 'Checking the lessons in the folder…',
  IMPORT_FAILED: 'The lessons in this folder could not be added. Try again.',

  bar: { value: 0, target: 0, cap: 0, step: -1, label: -1, frame: 0 },
  reduced: false,
  quiboOpen: false,
  launched: false,
  /** The update on offer, and what finishes the offer when Later is chosen. */
  offered: null,
  laterChosen: null,

  /** Starts the page: draws the bar, binds the controls and runs the launch sequence. */
  start() {
    this.reduced = Boolean(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
    this.buildSteps();
    document.querySelector('section.panel').addEventListener('click', (event) => this.onClick(event));
    document.addEventListener('quibo:open', () => { this.quiboOpen = true; this.makeRoom(); });
    document.addEventListener('quibo:fold', () => { this.quiboOpen = false; this.makeRoom(); });
    window.addEventListener('resize', () => { if (this.quiboOpen) this.makeRoom(); });
    this.resetBar();
    this.bar.frame = window.requestAnimationFrame(() => this.tick());
    return this.run();
  },

  buildSteps() {
    document.getElementById('steps').innerHTML = this.STEPS.map((step) =>
      '<li class="step"><svg class="dot" viewBox="0 0 20 20" aria-hidden="true">' +
      '<circle class="dot-track" cx="10" cy="10" r="8"/>' +
      '<circle class="dot-fill" cx="10" cy="10" r="8"/>' +
      '<circle class="dot-arc" cx="10" cy="10" r="8" transform="rotate(-90 10 10)"/>' +
      '<path class="dot-check" d="M6.2 10.4l2.5 2.5 5.1-5.4"/></svg>' +
      '<span class="step-name">' + escapeHtml(step.name) + '</span></li>').join('');
  },

  /** @param {MouseEvent} event */
  onClick(event) {
    const button = event.target.closest('[data-action]');
    if (!button || button.disabled) return;
    const action = button.dataset.action;
    if (action === 'launch') this.launch();
    else if (action === 'retry') this.reload();
    else if (action === 'import') this.importFolder(button);
    else if (action === 'later') this.putOff();
    else if (action === 'update') this.install();
  },

  // ---- The progress bar ----

  /** One animation frame: the bar moves on, is drawn, and asks for the next frame. */
  tick() {
    this.advance();
    this.draw();
    this.bar.frame = window.requestAnimationFrame(() => this.tick());
  },

  /** Moves `bar.value` one frame on: quickly toward the target, then creeping toward the cap. */
  advance() {
    const bar = this.bar;
    if (bar.value < bar.target) bar.value += Math.max(0.35, (bar.target - bar.value) * 0.09);
    else if (bar.value < bar.cap) bar.value += (bar.cap - bar.value) * 0.006;
    bar.value = Math.min(bar.value, Math.max(bar.target, bar.cap), 100);
  },

  /** Draws the bar, the ring and the step circles from `bar.value`, and follows the step. */
  draw() {
    const value = this.bar.value;
    const whole = Math.floor(value);
    document.getElementById('barFill').style.width = value.toFixed(2) + '%';
    document.getElementById('pct').textContent = whole + '%';
    document.getElementById('bar').setAttribute('aria-valuenow', String(whole));
    document.getElementById('ringArc').style.strokeDashoffset = (this.RING * (1 - value / 100)).toFixed(2);
    const items = document.getElementById('steps').children;
    this.STEPS.forEach((step, i) => {
      const end = i + 1 < this.STEPS.length ? this.STEPS[i + 1].at : 100;
      const part = Math.min(1, Math.max(0, (value - step.at) / (end - step.at)));
      items[i].querySelector('.dot-arc').style.strokeDashoffset = (this.DOT * (1 - part)).toFixed(2);
    });
    let current = value >= 100 ? this.STEPS.length : 0;
    if (value < 100) this.STEPS.forEach((step, i) => { if (step.at <= value) current = i; });
    if (current !== this.bar.step) this.setStep(current);
  },

  setStep(index) {
    this.bar.step = index;
    [...document.getElementById('steps').children].forEach((item, i) => {
      item.classList.toggle('ok', i < index);
      item.classList.toggle('now', i === index);
    });
    const label = Math.min(index, this.STEPS.length - 1);
    if (label === this.bar.label) return;
    this.bar.label = label;
    const texts = [document.getElementById('stepText'), document.getElementById('subText')];
    const write = () => {
      const step = this.STEPS[this.bar.label];
      texts[0].textContent = step.name;
      texts[1].textContent = step.detail;
    };
    if (this.reduced) { write(); return; }
    texts.forEach((el) => el.classList.add('swap'));
    window.setTimeout(() => {
      write();
      texts.forEach((el) => el.classList.remove('swap'));
    }, this.SWAP_MS);
  },

  /**
   * Sets where the work has got to and how far the bar may creep while it waits.
   * @param {number} target never lowers the old target
   * @param {number} [cap] the target when not given
   */
  progress(target, cap) {
    const bar = this.bar;
    bar.target = Math.max(bar.target, target);
    bar.cap = Math.max(bar.target, cap === undefined ? bar.target : cap);
    if (this.reduced) {
      bar.value = Math.max(bar.value, bar.target);
      this.draw();
    }
  },

  /**
   * Sets the target and resolves once the bar is drawn there.
   * @param {number} value
   * @returns {Promise<void>}
   */
  reach(value) {
    this.progress(value);
    if (this.reduced) return Promise.resolve();
    return new Promise((resolve) => {
      const check = () => {
        if (this.bar.value >= value - 0.5) resolve();
        else window.setTimeout(check, 40);
      };
      check();
    });
  },

  /** Puts the bar back to its start and draws it. */
  resetBar() {
    Object.assign(this.bar, { value: 0, target: 0, cap: 0, step: -1, label: -1 });
    this.draw();
  },

  // ---- Views ----

  /**
   * Shows one view and hides the others, melting between them where the web view can.
   * @param {string} name one of VIEWS
   */
  show(name) {
    const target = document.getElementById(name);
    if (!target.hidden && this.VIEWS.every((v) => v === name || document.getElementById(v).hidden)) return;
    const change = () => this.VIEWS.forEach((v) => { document.getElementById(v).hidden = v !== name; });
    if (this.transitions()) {
      this.morph(change);
      return;
    }
    change();
    this.replay(target, 'enter');
  },

  /** Runs a change inside a view transition; a newer transition may cut this one short. */
  morph(change) {
    const transition = document.startViewTransition(change);
    // A skipped transition still applies its change; only its animation is dropped.
    transition.ready.catch(() => {});
  },

  transitions() {
    return typeof document.startViewTransition === 'function' && !this.reduced;
  },

  /** Takes a class off and puts it back after a reflow, so its animation plays again. */
  replay(el, className) {
    el.classList.remove(className);
    void el.offsetWidth;
    el.classList.add(className);
  },

  wait(ms) {
    return new Promise((resolve) => window.setTimeout(resolve, ms));
  },

  // ---- The launch sequence ----

  /** Runs from the checking view to the welcome (or to the missing-lessons view). */
  async run() {
    this.show('checking');
    this.progress(8, 11);
    const update = this.checkUpdate();
    await this.wait(700);
    await this.reach(12);
    const info = await Promise.race([update, this.wait(this.UP_WAIT_MS).then(() => null)]);
    if (info && this.shouldOffer(info)) {
      await this.offer(info);
      this.show('checking');
      await this.wait(300);
    }
    await this.reach(36);
    await this.wait(250);
    const outcome = await this.download();
    if (outcome === 'missing') return;
    const note = outcome === 'offline' ? this.OFFLINE_NOTE : '';
    await this.reach(100);
    await this.wait(350);
    this.welcome(note);
  },

  /** The welcome: the done view, then the Launch button, then Lumevo opens by itself. */
  welcome(note) {
    const done = document.getElementById('done');
    const go = document.getElementById('launchNow');
    done.classList.remove('problem');
    document.getElementById('retryLessons').hidden = true;
    document.getElementById('importLessons').hidden = true;
    go.hidden = true;
    document.getElementById('doneText').textContent = note ? 'Welcome. ' + note : 'Welcome.';
    this.show('done');
    window.setTimeout(() => { if (!this.quiboOpen) this.launch(); }, this.AUTO_LAUNCH_MS);
    window.setTimeout(() => {
      if (this.transitions()) {
        this.morph(() => { go.hidden = false; });
      } else {
        go.hidden = false;
        this.replay(go, 'launch-in');
      }
      window.setTimeout(() => go.focus(), 60);
    }, this.reduced ? 0 : this.LAUNCH_IN_MS);
  },

  /** Zooms through and hands over to the main page; runs once. */
  launch() {
    if (this.launched) return;
    this.launched = true;
    document.getElementById('launchNow').disabled = true;
    document.documentElement.classList.add('opening');
    document.querySelector('main.stage').classList.add('leaving');
    window.setTimeout(() => this.leave(), this.reduced ? 0 : this.LEAVE_MS);
  },

  /** Replaces this page, so Back never returns to the launch screen. */
  leave() {
    window.location.replace(this.NEXT_PAGE);
  },

  reload() {
    window.location.reload();
  },

  // ---- Lessons ----

  /**
   * Brings the lessons up to date while the bar follows the bytes.
   * @returns {Promise<'ok'|'offline'|'missing'>}
   */
  async download() {
    await this.reach(this.DL);
    await this.wait(220);
    this.progress(41, 43);
    let polling = true;
    const poll = window.setInterval(() => {
      const asked = hostInvoke('content_progress');
      if (asked) asked.then((answer) => { if (polling) this.showDownload(answer && answer.progress); }, () => {});
    }, this.DL_POLL_MS);
    const stop = () => { polling = false; window.clearInterval(poll); };

    const call = hostInvoke('content_sync');
    let answer = null;
    try {
      if (call) answer = await call;
    } catch (err) {
      stop();
      return 'offline';
    }
    stop();
    // Outside the host there is nothing to download: the page goes on as if it were done.
    if (!call || (answer && (answer.ok || answer.busy))) {
      if (call) document.getElementById('subText').textContent = this.upToDateText(answer.downloaded);
      await this.reach(91);
      return 'ok';
    }
    if (await this.hasLessons()) return 'offline';
    this.showMissing(answer);
    return 'missing';
  },

  /** @param {{running: boolean, done: number, total: number, bytes: number, bytes_total: number}} progress */
  showDownload(progress) {
    if (!progress || !progress.running || !progress.total) return;
    const part = progress.bytes_total ? progress.bytes / progress.bytes_total : progress.done / progress.total;
    document.getElementById('subText').textContent = this.downloadText(progress);
    const span = this.DL_END - this.DL;
    this.progress(this.DL + span * part, this.DL + span * Math.min(1, part + 0.5 / progress.total));
  },

  /** "<done> of <total> lessons · <x.x> of <y.y> MB" */
  downloadText(progress) {
    const mb = (bytes) => (bytes / this.BYTES_PER_MB).toFixed(1);
    return progress.done + ' of ' + progress.total + ' lessons · ' + mb(progress.bytes) + ' of ' + mb(progress.bytes_total) + ' MB';
  },

  upToDateText(downloaded) {
    return downloaded > 0 ? 'Your lessons are up to date (' + downloaded + ' downloaded)' : 'Your lessons are up to date';
  },

  async hasLessons() {
    try {
      const answer = await hostInvoke('content_progress');
      return Boolean(answer && answer.hasLessons);
    } catch (err) {
      return false;
    }
  },

  showMissing(answer) {
    const done = document.getElementById('done');
    done.classList.add('problem');
    document.getElementById('doneTitle').textContent = this.MISSING_TITLE;
    document.getElementById('doneText').textContent = answer && answer.offline
      ? this.MISSING_OFFLINE
      : (answer && answer.error) || this.MISSING_FAILED;
    document.getElementById('launchNow').hidden = true;
    document.getElementById('retryLessons').hidden = false;
    document.getElementById('importLessons').hidden = false;
    this.show('done');
  },

  /**
   * Lessons brought on a USB drive or copied from a school server: the teacher
   * chooses the folder in the desktop's own window, the host checks all of it,
   * and the launch sequence runs again to find them.
   * @param {HTMLButtonElement} button
   */
  async importFolder(button) {
    const text = document.getElementById('doneText');
    button.disabled = true;
    try {
      const chosen = await hostInvoke('content_choose_folder');
      if (!chosen || !chosen.path) {
        if (chosen && chosen.error) text.textContent = chosen.error;
        return;
      }
      text.textContent = this.IMPORT_CHECKING;
      const answer = await hostInvoke('content_import', { path: chosen.path });
      if (answer && answer.ok) {
        this.reload();
        return;
      }
      text.textContent = (answer && answer.error) || this.IMPORT_FAILED;
    } catch (err) {
      text.textContent = this.IMPORT_FAILED;
    } finally {
      button.disabled = false;
    }
  },

  // ---- Update ----

  /**
   * Asks the host for a newer version; resolves to the offer or null, never rejects.
   * @returns {Promise<object|null>}
   */
  checkUpdate() {
    const call = hostInvoke('app_update_check');
    if (!call) return Promise.resolve(null);
    return call.then((answer) => (answer && answer.available === true ? answer : null), () => null);
  },

  shouldOffer(info) {
    if (window.location.hash === '#update') return true;
    let putOff;
    try { putOff = window.sessionStorage.getItem(this.UPDATE_KEY); } catch (err) { putOff = null; }
    return putOff !== info.version;
  },

  /**
   * Shows the update view for this offer; resolves when the teacher chooses Later.
   * @param {{version: string, current?: string, notes?: string}} info
   */
  offer(info) {
    this.offered = info;
    const notes = info.notes ? String(info.notes) : '';
    document.getElementById('upTitle').textContent = 'A new version of Lumevo is ready';
    document.getElementById('upVersion').textContent = 'Version ' + info.version + (info.current ? ' · you have ' + info.current : '');
    document.getElementById('upNotes').textContent = notes;
    document.getElementById('upNotesBox').hidden = !notes;
    document.getElementById('upText').textContent = 'Updating takes about a minute, then Lumevo opens again.';
    const later = document.getElementById('upLater');
    const now = document.getElementById('upNow');
    later.hidden = false;
    later.disabled = false;
    document.getElementById('upProgress').hidden = true;
    this.setMessage('', '');
    now.disabled = false;
    now.textContent = 'Update now';
    this.show('update');
    window.setTimeout(() => now.focus(), 30);
    return new Promise((resolve) => { this.laterChosen = resolve; });
  },

  putOff() {
    try { window.sessionStorage.setItem(this.UPDATE_KEY, this.offered.version); } catch (err) { /* only this run forgets it */ }
    if (this.laterChosen) this.laterChosen();
    this.laterChosen = null;
  },

  /** Downloads and starts the offered version; any answer at all means it did not install. */
  async install() {
    const version = this.offered.version;
    const now = document.getElementById('upNow');
    const later = document.getElementById('upLater');
    now.disabled = true;
    later.disabled = true;
    now.innerHTML = '<span class="spinner" aria-hidden="true"></span>' + escapeHtml('Updating');
    this.setMessage('', '');
    this.showUpdatePercent(0);
    document.getElementById('upProgress').hidden = false;
    document.getElementById('upText').textContent = 'Downloading version ' + version + '…';

    let polling = true;
    const poll = window.setInterval(() => {
      const asked = hostInvoke('app_update_progress');
      if (asked) asked.then((p) => { if (polling) this.showUpdateProgress(version, p); }, () => {});
    }, this.UP_POLL_MS);
    let answer;
    try {
      answer = await hostInvoke('app_update_install');
    } catch (err) {
      answer = null;
    }
    polling = false;
    window.clearInterval(poll);
    document.getElementById('upProgress').hidden = true;
    now.disabled = false;
    later.disabled = false;
    now.textContent = 'Try again';
    document.getElementById('upText').textContent = 'Version ' + version + ' could not be installed.';
    const why = answer && answer.offline
      ? 'No connection: the update could not be downloaded.'
      : (answer && answer.error) || 'The update stopped.';
    this.setMessage(why + ' Try again, or choose Later.', 'bad');
  },

  showUpdateProgress(version, progress) {
    if (!progress || !progress.total) return;
    const percent = Math.min(100, Math.floor((100 * progress.done) / progress.total));
    this.showUpdatePercent(percent);
    const mb = (bytes) => (bytes / this.BYTES_PER_MB).toFixed(1);
    document.getElementById('upText').textContent = percent < 100
      ? 'Downloading version ' + version + ': ' + mb(progress.done) + ' of ' + mb(progress.total) + ' MB'
      : 'Installing version ' + version + '. Lumevo opens again by itself.';
  },

  showUpdatePercent(percent) {
    document.getElementById('upFill').style.width = percent + '%';
    document.getElementById('upPct').textContent = percent + '%';
    document.querySelector('#upProgress [role="progressbar"]').setAttribute('aria-valuenow', String(percent));
  },

  setMessage(text, kind) {
    const msg = document.getElementById('upMsg');
    msg.textContent = text;
    msg.className = kind ? 'msg ' + kind : 'msg';
  },

  // ---- Room for the assistant ----

  /** Moves the card aside so the open assistant's bubble never covers it. */
  makeRoom() {
    const stage = document.querySelector('main.stage');
    const root = document.documentElement;
    stage.style.transform = '';
    root.classList.remove('quibo-narrow');
    if (!this.quiboOpen) return;
    const inner = window.innerWidth;
    const room = inner - this.QUIBO_ROOM;
    const box = stage.getBoundingClientRect();
    if (box.right <= room - 16) return;
    let width = box.width;
    if (width > room - 32) {
      root.classList.add('quibo-narrow');
      width = Math.round((width * 580) / 920);
    }
    const left = Math.max(16, room - 16 - width);
    stage.style.transform = 'translateX(' + Math.round(left - (inner - width) / 2) + 'px)';
  },
};
