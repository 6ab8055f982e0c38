// Chat with the developer: the message button with its unread count, the
// panel with the conversation, the box (or the problem report), pictures
// attached from the captures or the computer, and the regular look at the
// developer's service through the host's chat_call.
import { Quibo } from './assistant/ui.js';
import { Capture } from './capture.js';

/** Browser storage: only `seen` is kept, the newest developer's message read. */
export const CHAT_KEY = 'lumevo.chat';
/** Polling while the panel is open: fast while an answer is awaited. */
export const CHAT_FAST = 5000;
export const CHAT_SLOW = 30000;
/** A teacher's message older than this no longer counts as awaiting an answer. */
export const CHAT_SLOW_AFTER = 120000;
/** With the panel closed, the count on the button is looked for at most this often. */
export const CHAT_CLOSED_EVERY = 60000;
/** Pictures from the computer are drawn at most this wide, and kept under this size. */
export const CHAT_PICTURE_WIDTH = 1600;
export const CHAT_PICTURE_BYTES = 280000;
/** Pictures with one message; each goes as a message of its own. */
export const CHAT_ATTACH = 3;
export const CHAT_REPORT_CHARS = 1000;
export const CHAT_MESSAGE_CHARS = 500;
/** Settings: the developer's Messenger page and support address. */
export const CHAT_MESSENGER = 'https://m.me/lumevo.ph';
/** The picture types a chat picture is shown as; anything else the service says is not drawn. */
export const CHAT_PICTURE_TYPES = /^image\/(webp|png|jpeg)$/;
export const CHAT_SUPPORT = 'support@orvanta.ph';
/** The page's recent errors, sent with a problem report. */
export const CHAT_ERRORS = [];
export const CHAT_ICON = '<svg viewBox="0 0 512 512" aria-hidden="true" focusable="false"><path fill="currentColor" d="M256 448c141.4 0 256-93.1 256-208S397.4 32 256 32S0 125.1 0 240c0 45.1 17.7 86.8 47.7 120.9c-1.9 24.5-11.4 46.3-21.4 62.9c-5.5 9.2-11.1 16.6-15.2 21.6c-2.1 2.5-3.7 4.4-4.9 5.7c-.6 .6-1 1.1-1.3 1.4l-.3 .3c0 0 0 0 0 0c0 0 0 0 0 0s0 0 0 0s0 0 0 0c-4.6 4.6-5.9 11.4-3.4 17.4c2.5 6 8.3 9.9 14.8 9.9c28.7 0 57.6-8.9 81.6-19.3c22.9-10 42.4-21.9 54.3-30.6c31.8 11.5 67 17.9 104.1 17.9z"/></svg>';

/** Keeps an error as "<HH:MM:SS> <text>" (UTC), the last 10 only. */
export function chatNoteError(text) {
  const time = new Date().toISOString().slice(11, 19);
  CHAT_ERRORS.push(`${time} ${String(text).slice(0, 240)}`);
  while (CHAT_ERRORS.length > 10) CHAT_ERRORS.shift();
}

window.addEventListener('error', (e) => {
  const file = String(e.filename || '').split('/').pop();
  chatNoteError(`${e.message || 'Error'} (${file}:${e.lineno || 0})`);
});
window.addEventListener('unhandledrejection', (e) => {
  const reason = e.reason;
  chatNoteError(`Unhandled: ${reason && reason.message ? reason.message : reason}`);
});

/** The local short month, day, hour and two-digit minute. */
export function chatWhen(at) {
  const date = new Date(at);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleString('en-PH', { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' });
}

/** The chat's request through the host; any bridge failure counts as offline. */
export async function chatCall(action, body) {
  try {
    const answer = await hostInvoke('chat_call', { action, body });
    return answer && typeof answer === 'object' ? answer : { ok: false, offline: true };
  } catch (_) {
    return { ok: false, offline: true };
  }
}

/** The report's text: what happened and what was expected, cut to 1,000 characters. */
export function chatReportText(what, expected) {
  let text = `Problem report\nWhat happened: ${what}`;
  if (expected) text += `\nI expected: ${expected}`;
  return Array.from(text).slice(0, CHAT_REPORT_CHARS).join('');
}

/** The wait before the next look while the panel is open. */
export function chatNextLook(messages, now = Date.now()) {
  const newest = messages[messages.length - 1];
  if (newest && newest.from === 'teacher' && now - new Date(newest.at).getTime() < CHAT_SLOW_AFTER) return CHAT_FAST;
  return CHAT_SLOW;
}

/** Developer's messages above `seen`. */
export function chatUnread(messages, seen) {
  return messages.filter((m) => m.from === 'owner' && m.id > seen).length;
}

/**
 * Shrinks a decoded picture to WebP: at most 1600 pixels wide, quality down
 * by 0.12 to 0.55, then the scale by 0.8, up to 12 tries, until it fits.
 * @param {{width:number,height:number}} size
 * @param {(w:number,h:number,q:number)=>Promise<Blob|null>} encode
 * @returns {Promise<{blob:Blob,width:number,height:number}|null>}
 */
export async function chatShrink(size, encode) {
  let scale = Math.min(1, CHAT_PICTURE_WIDTH / size.width);
  let quality = 0.82;
  for (let i = 0; i < 12; i++) {
    const w = Math.max(1, Math.round(size.width * scale));
    const h = Math.max(1, Math.round(size.height * scale));
    const blob = await encode(w, h, quality);
    if (blob && blob.size <= CHAT_PICTURE_BYTES) return { blob, width: w, height: h };
    if (quality > 0.55) quality = Math.round((quality - 0.12) * 100) / 100;
    else scale *= 0.8;
  }
  return null;
}

/**
 * The counts a service answer gives (limits or today's use), taken field by
 * field as whole numbers: the panel writes them into its markup, so a
 * rewritten answer must not be able to put anything else there.
 * @param {unknown} given
 * @param {Record<string, number>} known the counts kept when a field is missing or not a count
 * @returns {Record<string, number>}
 */
export function chatCounts(given, known) {
  const counts = { ...known };
  if (!given || typeof given !== 'object') return counts;
  for (const name of Object.keys(known)) {
    const n = /** @type {Record<string, unknown>} */ (given)[name];
    if (typeof n === 'number' && Number.isSafeInteger(n) && n >= 0) counts[name] = n;
  }
  return counts;
}

/** The service's Messenger address when it is an https one; the built-in one otherwise. */
export function chatMessengerLink(given) {
  if (typeof given !== 'string') return CHAT_MESSENGER;
  try {
    return new URL(given).protocol === 'https:' ? given : CHAT_MESSENGER;
  } catch (_) {
    return CHAT_MESSENGER;
  }
}

export const DevChat = {
  desktop: false,
  /** @type {HTMLElement|null} */
  panel: null,
  button: null,
  messages: [],
  last: 0,
  used: null,
  limits: { messages: 50, pictures: 10, chars: 500 },
  online: false,
  messenger: CHAT_MESSENGER,
  conversation: null,
  attached: [],
  reporting: false,
  pictures: new Map(),
  seen: 0,
  busy: false,
  _timer: 0,
  _lastClosedLook: 0,
  _open: false,

  init() {
    if (this.panel || document.body.classList.contains('launch')) return;
    const host = window.__lumevo__;
    this.desktop = !!(host && typeof host.invoke === 'function');
    this.seen = Number((store.get(CHAT_KEY, null) || {}).seen) || 0;
    this._build();
    if (!this.desktop) return;
    setTimeout(() => this.refresh(), CHAT_FAST);
    window.addEventListener('focus', () => {
      if (this._open || Date.now() - this._lastClosedLook < CHAT_CLOSED_EVERY) return;
      this._lastClosedLook = Date.now();
      this.refresh();
    });
    document.addEventListener('quibo:open', () => { if (this._open) this.close(true); });
  },

  _build() {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'dc-btn';
    button.setAttribute('data-guide', 'chat-button');
    button.title = 'Chat with the developer';
    button.setAttribute('aria-label', 'Chat with the developer');
    button.setAttribute('aria-pressed', 'false');
    button.innerHTML = `${CHAT_ICON}<span class="dc-badge" hidden></span>`;
    button.addEventListener('click', () => (this._open ? this.close() : this.open()));
    this.button = button;

    const panel = document.createElement('section');
    panel.className = 'dc-panel';
    panel.hidden = true;
    panel.setAttribute('aria-label', 'Chat with the developer');
    panel.innerHTML = '<header class="dc-top"><div><strong>Chat with the developer</strong><span class="dc-status"></span></div>'
      + (this.desktop ? '<button type="button" class="dc-report-toggle" data-dc="report" aria-pressed="false" title="Report a problem: what went wrong, with captures">Report a problem</button>' : '')
      + '<button type="button" class="dc-x" data-dc="close" aria-label="Close the chat" title="Close (Esc)">\u00d7</button></header>'
      + '<div class="dc-log" role="log" aria-live="polite" tabindex="0" aria-label="Messages"></div><p class="dc-note" role="status"></p>'
      + (this.desktop ? this._writingHtml() : '')
      + '<div class="dc-messenger"><button type="button" data-dc="messenger">Message us on Messenger</button>'
      + '<small>Opens Messenger in your browser. Messenger is Meta\u2019s: what you write there is not kept in Lumevo.</small></div>';
    panel.addEventListener('click', (e) => this._click(e));
    panel.addEventListener('keydown', (e) => this._keydown(e));
    panel.addEventListener('input', () => this._counter());
    panel.addEventListener('submit', (e) => { e.preventDefault(); this.send(); });
    panel.addEventListener('paste', (e) => this._paste(e));
    panel.addEventListener('dragover', (e) => { if (this.desktop) e.preventDefault(); });
    panel.addEventListener('drop', (e) => this._drop(e));
    document.addEventListener('click', (e) => {
      const menu = panel.querySelector('.dc-menu');
      if (menu && !menu.hidden && !e.target.closest('.dc-menu, [data-dc="attach"]')) menu.hidden = true;
    });
    const file = panel.querySelector('.dc-file');
    if (file) file.addEventListener('change', () => { if (file.files[0]) this.addFile(file.files[0]); file.value = ''; });
    this.panel = panel;

    const quibo = document.getElementById('quibo');
    if (quibo) {
      const head = quibo.querySelector('.quibo-head, [data-quibo="head"]');
      quibo.insertBefore(panel, head || quibo.firstChild);
      if (head && head.nextSibling) quibo.insertBefore(button, head.nextSibling);
      else quibo.appendChild(button);
    } else {
      const corner = document.createElement('div');
      corner.className = 'dc-corner';
      corner.append(panel, button);
      document.body.appendChild(corner);
    }
    this._draw();
  },

  _writingHtml() {
    return '<form class="dc-write"><div class="dc-attached"></div>'
      + '<fieldset class="dc-report" data-guide="report-button" hidden><legend>Report a problem</legend>'
      + '<label>What happened?<textarea name="what" maxlength="600" rows="3" placeholder="For example: I pressed Print and the pages came out blank."></textarea></label>'
      + '<label>What did you expect?<textarea name="expected" maxlength="300" rows="2" placeholder="For example: the activity sheet, printed."></textarea></label>'
      + '<p>Lumevo adds its version, the page you are on and any recent error messages. Add captures of the problem with the camera below.</p></fieldset>'
      + '<textarea class="dc-box" name="message" maxlength="500" rows="3" aria-label="Your message" placeholder="Write your message. Enter sends; Shift+Enter starts a new line."></textarea>'
      + '<div class="dc-bar"><button type="button" class="dc-attach" data-dc="attach" title="Add a capture or a picture (or paste one with Ctrl+V, or drag it here)" aria-label="Add a capture or a picture">+</button>'
      + '<span class="dc-counter"></span><button type="submit" class="dc-send">Send</button></div>'
      + '<div class="dc-menu" role="menu" hidden>'
      + '<button type="button" role="menuitem" data-dc="capture-now" data-needs-capture>Capture Lumevo now</button>'
      + '<button type="button" role="menuitem" data-dc="captures" data-needs-capture>Your captures</button>'
      + '<button type="button" role="menuitem" data-dc="file">A picture from this computer</button></div>'
      + '<input type="file" class="dc-file" accept="image/png,image/jpeg,image/webp,image/gif,image/bmp" hidden></form>';
  },

  isOpen() { return this._open; },

  open(options = {}) {
    if (!this.panel) return;
    if (Quibo.open) Quibo.fold();
    this._open = true;
    this.panel.hidden = false;
    if (options.report) this._setReport(true);
    this.button.setAttribute('aria-pressed', 'true');
    this.button.classList.add('dc-on');
    this._draw();
    if (!this.desktop) {
      this.say(`Write to ${CHAT_SUPPORT}, or message us on Messenger.`);
      return;
    }
    this.refresh();
    setTimeout(() => {
      const target = this.reporting ? this.panel.querySelector('[name="what"]') : this.panel.querySelector('.dc-box');
      if (target && this._open) target.focus();
    }, 50);
  },

  close(quiet = false) {
    if (!this.panel || !this._open) return;
    this._open = false;
    this.panel.hidden = true;
    clearTimeout(this._timer);
    this._timer = 0;
    this.button.setAttribute('aria-pressed', 'false');
    this.button.classList.remove('dc-on');
    if (!quiet) this.button.focus();
  },

  /** A short line under the log; `good` for progress and thanks. */
  say(text, good = false) {
    if (!this.panel) return;
    const note = this.panel.querySelector('.dc-note');
    note.textContent = text || '';
    note.classList.toggle('dc-good', !!good);
  },

  /** Asks the service for what is new, one request at a time. */
  async refresh() {
    if (!this.desktop || this.busy) return;
    this.busy = true;
    this._lastClosedLook = Date.now();
    const answer = await chatCall('chat', { since: this.last });
    this.busy = false;
    this.take(answer);
    this.schedule();
  },

  /** Takes a service answer in; false when it failed. */
  take(answer) {
    if (!answer || answer.offline) {
      if (this._open) this.say('No connection. The chat needs the internet; it tries again by itself.');
      return false;
    }
    if (!answer.ok) {
      if (this._open) {
        this.say(answer.reason === 'chat-off' ? `The chat is not open yet. Write to ${CHAT_SUPPORT}.`
          : answer.error || 'The chat could not be reached. Try again in a moment.');
      }
      return false;
    }
    const held = new Set(this.messages.map((m) => m.id));
    for (const m of Array.isArray(answer.messages) ? answer.messages : []) {
      if (m && Number.isFinite(m.id) && !held.has(m.id)) { this.messages.push(m); held.add(m.id); }
    }
    this.messages.sort((a, b) => a.id - b.id);
    if (this.messages.length) this.last = this.messages[this.messages.length - 1].id;
    if (answer.used) this.used = chatCounts(answer.used, this.used || { messages: 0, pictures: 0 });
    if (answer.limits) this.limits = chatCounts(answer.limits, this.limits);
    this.online = answer.online === true;
    this.messenger = chatMessengerLink(answer.messenger);
    this.conversation = Number.isFinite(answer.conversation) ? answer.conversation : null;
    if (this._open) this.say('');
    this._draw();
    return true;
  },

  schedule() {
    clearTimeout(this._timer);
    this._timer = 0;
    if (!this._open || !this.desktop) return;
    this._timer = setTimeout(() => this.refresh(), chatNextLook(this.messages));
  },

  /** Adds pictures ({type, data, size, width, height}), up to three in all. */
  attach(pictures) {
    const room = CHAT_ATTACH - this.attached.length;
    if (room <= 0) { this.say(`Up to ${CHAT_ATTACH} pictures go with one message. Send these first.`); return; }
    const list = (pictures || []).filter(Boolean);
    const added = list.slice(0, room);
    this.attached.push(...added.map((p) => ({ type: p.type, data: p.data, size: p.size, width: p.width, height: p.height })));
    if (list.length > added.length) this.say(`Up to ${CHAT_ATTACH} pictures go with one message: the first ${added.length} were added.`);
    this._drawAttached();
    this._counter();
  },

  async send() {
    if (!this.desktop || !this.panel) return;
    const sendButton = this.panel.querySelector('.dc-send');
    if (sendButton.disabled) return;
    const box = this.panel.querySelector('.dc-box');
    const what = this.panel.querySelector('[name="what"]');
    const expected = this.panel.querySelector('[name="expected"]');
    let text;
    if (this.reporting) {
      if (!what.value.trim()) { this.say('Say what happened first.'); what.focus(); return; }
      text = chatReportText(what.value.trim(), expected.value.trim());
    } else {
      text = box.value.trim();
      if (!text && !this.attached.length) { this.say('Write your message first.'); box.focus(); return; }
    }
    sendButton.disabled = true;
    this.say('Sending...', true);
    const context = {
      page: Array.from(`${location.hash || '#/'} ${document.title}`).slice(0, 200).join(''),
      quibo: Quibo.engine && Quibo.engine.current ? String(Quibo.engine.current.id || Quibo.engine.current) : '',
    };
    if (this.reporting) { context.kind = 'bug'; context.errors = CHAT_ERRORS.length ? CHAT_ERRORS.join('\n') : 'none'; }
    const parts = this.attached.length ? this.attached.slice() : [null];
    let went = 0;
    for (let i = 0; i < parts.length; i++) {
      const picture = parts[i] ? { type: parts[i].type, data: parts[i].data } : null;
      const answer = await chatCall('chat-send', { text: i === 0 ? text : '', since: this.last, picture, context });
      if (!this.take(answer)) break;
      went++;
    }
    sendButton.disabled = false;
    const wasReport = this.reporting;
    if (went > 0) {
      if (wasReport) { what.value = ''; expected.value = ''; this._setReport(false); } else box.value = '';
      this.attached.splice(0, Math.min(went, this.attached.length));
      this._drawAttached();
      if (wasReport && went === parts.length) this.say('Your report was sent. Thank you: the developer will answer here.', true);
      this.schedule();
    }
    this._counter();
    (wasReport && went === 0 ? what : box).focus();
  },

  /** A picture from the computer, shrunk to WebP and attached. */
  async addFile(file, dropped = false) {
    if (!file || !/^image\//.test(file.type)) {
      this.say(dropped ? 'Only a picture can be added here.' : 'That is not a picture.');
      return;
    }
    this.say('Preparing the picture...', true);
    let bitmap;
    try { bitmap = await createImageBitmap(file); } catch (_) { this.say('This picture could not be read. Try another.'); return; }
    const canvas = document.createElement('canvas');
    let type = 'image/webp';
    const encode = (w, h, q) => new Promise((resolve) => {
      canvas.width = w;
      canvas.height = h;
      canvas.getContext('2d').drawImage(bitmap, 0, 0, w, h);
      canvas.toBlob((blob) => {
        if (blob && blob.type !== 'image/webp') type = 'image/png';
        resolve(blob);
      }, 'image/webp', q);
    });
    const made = await chatShrink({ width: bitmap.width, height: bitmap.height }, encode);
    if (!made) { this.say('This picture is too large to send. Try a smaller part of the screen.'); return; }
    const data = await new Promise((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result).split(',')[1] || '');
      reader.readAsDataURL(made.blob);
    });
    this.attach([{ type, data, size: made.blob.size, width: made.width, height: made.height }]);
    if (this.attached.length <= CHAT_ATTACH) this.say('');
  },

  _paste(e) {
    const items = e.clipboardData ? [...e.clipboardData.items] : [];
    const image = items.find((i) => i.kind === 'file' && /^image\//.test(i.type));
    if (!image || !this.desktop) return;
    e.preventDefault();
    this.addFile(image.getAsFile());
  },

  _drop(e) {
    if (!this.desktop) return;
    e.preventDefault();
    const file = e.dataTransfer && e.dataTransfer.files[0];
    this.addFile(file, true);
  },

  _setReport(on) {
    this.reporting = !!on;
    const form = this.panel.querySelector('.dc-report');
    if (!form) return;
    form.hidden = !on;
    this.panel.querySelector('.dc-box').hidden = on;
    this.panel.querySelector('.dc-send').textContent = on ? 'Send report' : 'Send';
    const toggle = this.panel.querySelector('[data-dc="report"]');
    if (toggle) toggle.setAttribute('aria-pressed', String(on));
    this._counter();
  },

  async _click(e) {
    const act = e.target.closest('[data-dc]');
    if (e.target.closest('.dc-pic img')) { this._bigPicture(e.target.src); return; }
    if (!act) return;
    const menu = this.panel.querySelector('.dc-menu');
    switch (act.dataset.dc) {
      case 'close': this.close(); break;
      case 'report': this._setReport(!this.reporting); break;
      case 'attach':
        if (menu) {
          const capture = Capture.desktop;
          for (const item of menu.querySelectorAll('[data-needs-capture]')) item.hidden = !capture;
          menu.hidden = !menu.hidden;
        }
        break;
      case 'file': menu.hidden = true; this.panel.querySelector('.dc-file').click(); break;
      case 'capture-now': {
        menu.hidden = true;
        this.close(true);
        const record = await Capture.takeOne();
        this.open();
        if (record) {
          try { this.attach([await Capture.picture(record.id)]); } catch (err) { this.say(err.message); }
        }
        break;
      }
      case 'captures': {
        menu.hidden = true;
        const pictures = await Capture.gallery(Math.max(1, CHAT_ATTACH - this.attached.length));
        if (pictures && pictures.length) this.attach(pictures);
        break;
      }
      case 'unattach':
        this.attached.splice(Number(act.dataset.index), 1);
        this._drawAttached();
        this._counter();
        break;
      case 'messenger': this._messenger(); break;
      default: break;
    }
  },

  async _messenger() {
    if (!this.desktop) { window.open(this.messenger, '_blank', 'noopener'); return; }
    try {
      const answer = await hostInvoke('open_link', { url: this.messenger });
      if (answer && answer.ok === false) this.say(answer.error);
    } catch (_) {
      this.say('The browser could not be opened.');
    }
  },

  _keydown(e) {
    if (e.key === 'Escape') {
      const menu = this.panel.querySelector('.dc-menu');
      e.preventDefault();
      e.stopPropagation();
      if (document.querySelector('.dc-big')) { document.querySelector('.dc-big').remove(); return; }
      if (menu && !menu.hidden) { menu.hidden = true; this.panel.querySelector('[data-dc="attach"]').focus(); return; }
      this.close();
      return;
    }
    if (e.key === 'Enter' && !e.shiftKey && !e.isComposing && e.target.classList.contains('dc-box')) {
      e.preventDefault();
      this.send();
    }
  },

  _bigPicture(src) {
    const big = document.createElement('div');
    big.className = 'dc-big';
    big.innerHTML = `<img src="${escapeHtml(src)}" alt="The picture, larger">`;
    big.addEventListener('click', () => big.remove());
    document.body.appendChild(big);
  },

  /** The counter: today's use, and the characters while something is typed. */
  _counter() {
    if (!this.panel) return;
    const counter = this.panel.querySelector('.dc-counter');
    if (!counter) return;
    const limit = this.limits.messages;
    let text = this.used ? `${this.used.messages} of ${limit} used today` : `${limit} messages a day`;
    let typed = 0;
    let most = this.limits.chars || CHAT_MESSAGE_CHARS;
    if (this.reporting) {
      const what = this.panel.querySelector('[name="what"]').value.trim();
      const expected = this.panel.querySelector('[name="expected"]').value.trim();
      if (what || expected) typed = Array.from(chatReportText(what, expected)).length;
      most = CHAT_REPORT_CHARS;
    } else {
      typed = Array.from(this.panel.querySelector('.dc-box').value).length;
    }
    if (typed) text += ` \u00b7 ${typed}/${most}`;
    counter.textContent = text;
    counter.classList.toggle('dc-full', !!this.used && this.used.messages >= limit);
  },

  _drawAttached() {
    const box = this.panel && this.panel.querySelector('.dc-attached');
    if (!box) return;
    const n = this.attached.length;
    box.innerHTML = this.attached.map((p, i) => `<figure class="dc-thumb"><img src="data:${escapeHtml(p.type)};base64,${escapeHtml(p.data)}" alt="">`
      + `<figcaption>${p.width} \u00d7 ${p.height}, ${Math.max(1, Math.round(p.size / 1024))} KB</figcaption>`
      + `<button type="button" data-dc="unattach" data-index="${i}" aria-label="Remove the picture" title="Remove the picture">\u00d7</button></figure>`).join('')
      + (n > 1 ? `<p class="dc-each">Each picture goes as a message of its own: ${n} of today\u2019s messages.</p>` : '');
  },

  /** The log, the status and the unread count. */
  _draw() {
    if (!this.panel) return;
    const status = this.panel.querySelector('.dc-status');
    if (!this.desktop) status.textContent = 'In the Lumevo app';
    else status.innerHTML = this.online ? '<i class="dc-dot"></i>Online now' : 'Usually replies within a few hours';
    const log = this.panel.querySelector('.dc-log');
    const atEnd = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
    const l = this.limits;
    let html = '<div class="dc-intro"><p>Hello! Write to the developer of Lumevo about anything Quibo could not help with: a problem, a question, a wish.</p>'
      + '<p>To get help quickly, say:</p><ul><li>what you were doing,</li><li>what you see (copy any message on the screen, or add a picture of it),</li><li>and which subject, week and session.</li></ul>'
      + `<p>${l.messages} messages a day (pictures count, at most ${l.pictures} a day), ${l.chars} characters each. The answer comes here, and by email when Lumevo is closed. What you send is kept as the Privacy Notice says.</p></div>`;
    for (const m of this.messages) {
      const owner = m.from === 'owner';
      html += `<div class="dc-msg ${owner ? 'dc-owner' : 'dc-teacher'}" data-id="${Number(m.id)}">`
        + (owner ? '<b class="dc-who">Developer</b>' : '')
        + (m.text ? `<p>${escapeHtml(m.text)}</p>` : '');
      if (m.picture === 'removed') html += '<p class="dc-gone">(The picture was deleted after 30 days.)</p>';
      else if (m.picture !== undefined && m.picture !== null) html += `<div class="dc-pic" data-picture="${escapeHtml(m.picture)}"></div>`;
      html += `<time>${escapeHtml(chatWhen(m.at))}</time></div>`;
    }
    log.innerHTML = html;
    for (const slot of log.querySelectorAll('.dc-pic')) this._fillPicture(slot);
    if (atEnd || this._open) log.scrollTop = log.scrollHeight;
    if (this._open && !this.panel.hidden) {
      const newest = [...this.messages].reverse().find((m) => m.from === 'owner');
      if (newest && newest.id > this.seen) {
        this.seen = newest.id;
        store.set(CHAT_KEY, { seen: this.seen });
      }
    }
    this._badge();
    this._counter();
  },

  async _fillPicture(slot) {
    const id = slot.dataset.picture;
    if (!this.pictures.has(id)) {
      const answer = await chatCall('chat-picture', { id: Number(id) });
      if (answer.ok && typeof answer.data === 'string' && CHAT_PICTURE_TYPES.test(answer.type)) this.pictures.set(id, `data:${answer.type};base64,${answer.data}`);
    }
    const src = this.pictures.get(id);
    slot.innerHTML = src ? `<img src="${escapeHtml(src)}" alt="A picture in the chat" title="See it larger">` : '<p class="dc-gone">(The picture could not be shown.)</p>';
  },

  _badge() {
    const n = chatUnread(this.messages, this.seen);
    const badge = this.button.querySelector('.dc-badge');
    badge.hidden = n === 0;
    badge.textContent = n > 9 ? '9+' : String(n);
    const label = n ? `Chat with the developer: ${n} new ${n === 1 ? 'answer' : 'answers'}` : 'Chat with the developer';
    this.button.title = label;
    this.button.setAttribute('aria-label', label);
  },
};
