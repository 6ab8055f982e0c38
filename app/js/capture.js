// Window capture: the camera button, the shade the teacher drags over, the
// flash and toast after a picture, the viewer and "Your captures". The host
// takes and keeps the pictures (capture_take, capture_list, capture_get,
// capture_delete); this page only marks the part and shows what is kept.
import { DevChat } from './chat.js';

/** Days a capture is kept on this computer; the host deletes it after. */
export const CAPTURE_DAYS = 30;
/** A drag smaller than this (either side, CSS pixels) is a click, not a part. */
export const CAPTURE_MIN = 12;
/** The capture toast goes by itself after this long. */
export const CAPTURE_TOAST_MS = 12000;
/** The white flash that says a picture was taken. */
export const CAPTURE_FLASH_MS = 450;
/** What a bridge failure says when it has no text of its own. */
export const CAPTURE_BRIDGE_FAILED = 'Lumevo could not do that.';
export const CAPTURE_TAKE_FAILED = 'Lumevo could not take the picture.';
export const CAPTURE_GONE = 'This capture is no longer kept.';
export const CAPTURE_ICON = '<svg viewBox="0 0 512 512" aria-hidden="true" focusable="false"><path fill="currentColor" d="M149.1 64.8L138.7 96H64C28.7 96 0 124.7 0 160V416c0 35.3 28.7 64 64 64H448c35.3 0 64-28.7 64-64V160c0-35.3-28.7-64-64-64H373.3L362.9 64.8C356.4 45.2 338.1 32 317.4 32H194.6c-20.7 0-39 13.2-45.5 32.8zM256 192a96 96 0 1 1 0 192 96 96 0 1 1 0-192z"/></svg>';

/**
 * Calls a capture command; a bridge failure becomes the same { ok: false,
 * error } record the host gives for its own failures.
 * @param {string} command
 * @param {object} [args]
 * @returns {Promise<object>}
 */
export async function captureCall(command, args = {}) {
  try {
    const answer = await hostInvoke(command, args);
    if (answer && typeof answer === 'object') return answer;
    return { ok: false, error: CAPTURE_BRIDGE_FAILED };
  } catch (err) {
    const text = err && err.message ? String(err.message) : '';
    return { ok: false, error: text || CAPTURE_BRIDGE_FAILED };
  }
}

/** The local short month, day, hour and two-digit minute of an RFC 3339 time. */
export function captureWhen(at) {
  const date = new Date(at);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleString('en-PH', { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' });
}

/** "deleted in <n> days", or "deleted within a day" when one day or less is left. */
export function captureStays(at, now = Date.now()) {
  const age = (now - new Date(at).getTime()) / 86400000;
  const left = Math.max(0, CAPTURE_DAYS - Math.ceil(Number.isFinite(age) ? age : CAPTURE_DAYS));
  return left <= 1 ? 'deleted within a day' : `deleted in ${left} days`;
}

/** Kilobytes, rounded, at least 1. */
export function captureKb(bytes) {
  return `${Math.max(1, Math.round((Number(bytes) || 0) / 1024))} KB`;
}

/**
 * The rectangle from a drag's start to the pointer, kept inside the window.
 * @returns {{x:number,y:number,width:number,height:number}}
 */
export function captureRect(start, point, width, height) {
  const clampX = (v) => Math.min(Math.max(v, 0), width);
  const clampY = (v) => Math.min(Math.max(v, 0), height);
  const x1 = clampX(Math.min(start.x, point.x));
  const y1 = clampY(Math.min(start.y, point.y));
  const x2 = clampX(Math.max(start.x, point.x));
  const y2 = clampY(Math.max(start.y, point.y));
  return { x: x1, y: y1, width: x2 - x1, height: y2 - y1 };
}

/** "<route> <document title>", cut to 200 characters. */
export function capturePage() {
  const text = `${location.hash || '#/'} ${document.title}`;
  return Array.from(text).slice(0, 200).join('');
}

export const Capture = {
  active: false,
  busy: false,
  desktop: false,
  /** @type {HTMLButtonElement|null} */
  button: null,
  /** Pictures read, by id: { id, type, data, src, width, height, size }. */
  cache: new Map(),
  _shade: null,
  _toast: null,
  _toastTimer: 0,
  _viewer: null,
  _dialog: null,
  _drag: null,
  _forChat: null,
  _chatAside: false,

  init() {
    const host = window.__lumevo__;
    if (this.button || !host || typeof host.invoke !== 'function') return;
    this.desktop = true;
    this._build();
    document.addEventListener('keydown', (e) => this._key(e), true);
  },

  _build() {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'cap-btn';
    button.setAttribute('data-guide', 'capture-button');
    button.title = 'Capture Lumevo, to show the developer (Ctrl+Shift+S)';
    button.setAttribute('aria-label', 'Capture Lumevo');
    button.setAttribute('aria-pressed', 'false');
    button.innerHTML = CAPTURE_ICON;
    button.addEventListener('click', () => this.toggle());
    this.button = button;
    this._place();

    const shade = document.createElement('div');
    shade.className = 'cap-shade';
    shade.hidden = true;
    shade.innerHTML = '<div class="cap-bar" role="dialog" aria-label="Capture Lumevo">'
      + '<div class="cap-bar-text"><strong>Drag over the part to capture, or capture the whole window.</strong>'
      + '<small>Only Lumevo is captured. Avoid learners\u2019 names where you can.</small></div>'
      + '<button type="button" class="cap-primary" data-cap="whole">Whole window</button>'
      + '<button type="button" data-cap="cancel">Cancel (Esc)</button></div>'
      + '<div class="cap-rect" hidden><span class="cap-size"></span></div>';
    shade.addEventListener('click', (e) => {
      const act = e.target.closest('[data-cap]');
      if (!act) return;
      if (act.dataset.cap === 'whole') this._shoot(null);
      else this.stop();
    });
    shade.addEventListener('pointerdown', (e) => this._down(e));
    shade.addEventListener('pointermove', (e) => this._move(e));
    shade.addEventListener('pointerup', (e) => this._up(e));
    shade.addEventListener('dragstart', (e) => e.preventDefault());
    document.body.appendChild(shade);
    this._shade = shade;
  },

  /** Inside Quibo's root, else the chat's corner, else a corner of its own. */
  _place() {
    const quibo = document.getElementById('quibo');
    const corner = document.querySelector('.dc-corner');
    if (quibo) {
      quibo.appendChild(this.button);
      this.button.classList.remove('cap-alone');
    } else if (corner) {
      corner.insertBefore(this.button, corner.firstChild);
      this.button.classList.remove('cap-alone');
    } else {
      this.button.classList.add('cap-alone');
      document.body.appendChild(this.button);
    }
  },

  _key(e) {
    const combo = e.ctrlKey && e.shiftKey && !e.altKey && (e.key === 'S' || e.key === 's' || e.code === 'KeyS');
    if (combo) {
      e.preventDefault();
      e.stopImmediatePropagation();
      this.toggle();
      return;
    }
    if (e.key !== 'Escape') return;
    if (this.active) {
      e.preventDefault();
      e.stopImmediatePropagation();
      this.stop();
    } else if (this._viewer) {
      e.preventDefault();
      e.stopImmediatePropagation();
      this._closeViewer();
    } else if (this._dialog) {
      e.preventDefault();
      e.stopImmediatePropagation();
      this._closeDialog(null);
    }
  },

  toggle() {
    if (this.busy) return;
    if (this.active) this.stop();
    else this.start();
  },

  start() {
    if (this.busy || this.active || !this._shade) return;
    this._hideToast();
    if (DevChat.isOpen() && !this._forChat) {
      this._chatAside = true;
      DevChat.close(true);
    }
    const selection = window.getSelection && window.getSelection();
    if (selection) selection.removeAllRanges();
    this.active = true;
    this._shade.hidden = false;
    this._shade.querySelector('.cap-rect').hidden = true;
    this.button.setAttribute('aria-pressed', 'true');
    this.button.classList.add('cap-on');
    const whole = this._shade.querySelector('[data-cap="whole"]');
    if (whole) whole.focus();
  },

  stop() {
    if (!this.active) return;
    this._end();
    this._settleChat(null);
    this._chatBack();
  },

  _end() {
    this.active = false;
    this._drag = null;
    if (this._shade) this._shade.hidden = true;
    if (this.button) {
      this.button.setAttribute('aria-pressed', 'false');
      this.button.classList.remove('cap-on');
    }
  },

  _settleChat(record) {
    const resolve = this._forChat;
    this._forChat = null;
    if (resolve) resolve(record);
  },

  _chatBack() {
    if (!this._chatAside) return;
    this._chatAside = false;
    DevChat.open();
  },

  /** Capture on; resolves with the record taken, or null when turned off without one. */
  takeOne() {
    if (!this.desktop) return Promise.resolve(null);
    if (this._forChat) this._settleChat(null);
    return new Promise((resolve) => {
      this._forChat = resolve;
      if (!this.active) this.start();
    });
  },

  _down(e) {
    if (e.button !== 0 || e.target.closest('.cap-bar')) return;
    e.preventDefault();
    this._drag = { x: e.clientX, y: e.clientY, rect: null };
    if (this._shade.setPointerCapture) {
      try { this._shade.setPointerCapture(e.pointerId); } catch (_) { /* pointer gone */ }
    }
  },

  _move(e) {
    if (!this._drag) return;
    const rect = captureRect(this._drag, { x: e.clientX, y: e.clientY }, window.innerWidth, window.innerHeight);
    this._drag.rect = rect;
    const box = this._shade.querySelector('.cap-rect');
    box.hidden = rect.width < 2 || rect.height < 2;
    box.style.left = `${rect.x}px`;
    box.style.top = `${rect.y}px`;
    box.style.width = `${rect.width}px`;
    box.style.height = `${rect.height}px`;
    box.querySelector('.cap-size').textContent = `${Math.round(rect.width)} \u00d7 ${Math.round(rect.height)}`;
  },

  _up(e) {
    if (!this._drag) return;
    this._move(e);
    const rect = this._drag.rect;
    this._drag = null;
    if (rect && rect.width >= CAPTURE_MIN && rect.height >= CAPTURE_MIN) {
      this._shoot(rect);
      return;
    }
    this._shade.querySelector('.cap-rect').hidden = true;
  },

  async _shoot(rect) {
    if (this.busy) return;
    const forChat = this._forChat;
    this._forChat = null;
    this._end();
    this.busy = true;
    const root = document.documentElement;
    root.classList.add('cap-shooting');
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const args = { page: capturePage() };
    if (rect) args.clip = { x: rect.x + window.scrollX, y: rect.y + window.scrollY, width: rect.width, height: rect.height };
    const answer = await captureCall('capture_take', args);
    root.classList.remove('cap-shooting');
    this.busy = false;
    this._chatBack();
    const ok = answer.ok && answer.capture;
    if (forChat) {
      forChat(ok ? answer.capture : null);
      if (ok) this._flash();
      return;
    }
    if (!ok) {
      this._showError(answer.error || CAPTURE_TAKE_FAILED);
      return;
    }
    this._flash();
    this._showToast(answer.capture);
  },

  _flash() {
    const flash = document.createElement('div');
    flash.className = 'cap-flash';
    document.body.appendChild(flash);
    setTimeout(() => flash.remove(), CAPTURE_FLASH_MS);
  },

  /**
   * The picture of a capture, read from the host the first time.
   * @param {string} id
   * @returns {Promise<{id:string,type:string,data:string,src:string,width:number,height:number,size:number}>}
   */
  async picture(id) {
    if (this.cache.has(id)) return this.cache.get(id);
    const answer = await captureCall('capture_get', { id });
    if (!answer.ok || typeof answer.data !== 'string') throw new Error(answer.error || CAPTURE_GONE);
    const record = answer.capture || {};
    const picture = {
      id,
      type: answer.type || 'image/webp',
      data: answer.data,
      src: `data:${answer.type || 'image/webp'};base64,${answer.data}`,
      width: record.width || 0,
      height: record.height || 0,
      size: record.bytes || 0,
    };
    this.cache.set(id, picture);
    return picture;
  },

  _hideToast() {
    clearTimeout(this._toastTimer);
    if (this._toast) this._toast.remove();
    this._toast = null;
  },

  _toastShell(html, error) {
    this._hideToast();
    const toast = document.createElement('div');
    toast.className = `cap-toast${error ? ' cap-toast-error' : ''}`;
    toast.setAttribute('role', error ? 'alert' : 'status');
    toast.innerHTML = `${html}<button type="button" class="cap-x" data-cap-toast="close" aria-label="Close" title="Close">\u00d7</button>`;
    document.body.appendChild(toast);
    this._toast = toast;
    this._toastTimer = setTimeout(() => this._hideToast(), CAPTURE_TOAST_MS);
    return toast;
  },

  _showError(text) {
    const toast = this._toastShell(`<p>${escapeHtml(text)}</p>`, true);
    toast.addEventListener('click', (e) => { if (e.target.closest('[data-cap-toast="close"]')) this._hideToast(); });
  },

  _showToast(record) {
    const toast = this._toastShell('<strong>Captured</strong><div class="cap-toast-pic"></div>'
      + `<p>Kept on this computer for ${CAPTURE_DAYS} days. ${record.width} \u00d7 ${record.height}, ${captureKb(record.bytes)}</p>`
      + '<div class="cap-toast-acts"><button type="button" class="cap-primary" data-cap-toast="send">Send to the developer</button>'
      + '<button type="button" data-cap-toast="list">Your captures</button></div>', false);
    toast.addEventListener('click', async (e) => {
      const act = e.target.closest('[data-cap-toast]');
      if (e.target.closest('.cap-toast-pic img')) { this.view(record.id); return; }
      if (!act) return;
      const what = act.dataset.capToast;
      this._hideToast();
      if (what === 'list') this.gallery();
      if (what === 'send') {
        DevChat.open();
        try { DevChat.attach([await this.picture(record.id)]); } catch (err) { DevChat.say(err.message); }
      }
    });
    this.picture(record.id).then((p) => {
      const box = toast.querySelector('.cap-toast-pic');
      if (box) box.innerHTML = `<img src="${escapeHtml(p.src)}" alt="The capture" title="See it larger">`;
    }).catch(() => {});
  },

  /** The viewer ("A capture"): fitted to the window, or at its actual size. */
  async view(id) {
    this._closeViewer();
    const viewer = document.createElement('div');
    viewer.className = 'cap-viewer';
    viewer.setAttribute('role', 'dialog');
    viewer.setAttribute('aria-label', 'A capture');
    viewer.dataset.fit = 'fit';
    viewer.innerHTML = '<div class="cap-viewer-bar"><span class="cap-viewer-size"></span>'
      + '<button type="button" data-cap-view="fit">Fit</button><button type="button" data-cap-view="actual">Actual size</button>'
      + '<button type="button" class="cap-x" data-cap-view="close" title="Close (Esc)" aria-label="Close">\u00d7</button></div>'
      + '<div class="cap-viewer-pic"><p>Loading...</p></div>';
    viewer.addEventListener('click', (e) => {
      const act = e.target.closest('[data-cap-view]');
      if (act) {
        if (act.dataset.capView === 'close') this._closeViewer();
        else viewer.dataset.fit = act.dataset.capView;
      } else if (e.target.tagName === 'IMG') {
        viewer.dataset.fit = viewer.dataset.fit === 'fit' ? 'actual' : 'fit';
      }
    });
    document.body.appendChild(viewer);
    this._viewer = viewer;
    viewer.querySelector('[data-cap-view="close"]').focus();
    try {
      const p = await this.picture(id);
      viewer.querySelector('.cap-viewer-size').textContent = `${p.width} \u00d7 ${p.height} \u00b7 ${captureKb(p.size)}`;
      viewer.querySelector('.cap-viewer-pic').innerHTML = `<img src="${escapeHtml(p.src)}" alt="The capture">`;
    } catch (err) {
      viewer.querySelector('.cap-viewer-pic').innerHTML = `<p>${escapeHtml(err.message)}</p>`;
    }
  },

  _closeViewer() {
    if (this._viewer) this._viewer.remove();
    this._viewer = null;
  },

  /**
   * Opens "Your captures"; with pick above 0 up to pick may be chosen, and it
   * resolves with their pictures when Attach is pressed (null when closed).
   * @param {number} [pick]
   * @returns {Promise<object[]|null>}
   */
  gallery(pick = 0) {
    this._closeDialog(null);
    this._hideToast();
    return new Promise((resolve) => {
      const dialog = document.createElement('div');
      dialog.className = 'cap-dialog';
      dialog.innerHTML = '<div class="cap-card" role="dialog" aria-modal="true" aria-labelledby="capTitle">'
        + '<header><h2 id="capTitle">Your captures</h2>'
        + `<p>Captures are kept on this computer for ${CAPTURE_DAYS} days, then deleted for good.</p>`
        + '<button type="button" class="cap-x" data-cap-dlg="close" title="Close (Esc)" aria-label="Close">\u00d7</button></header>'
        + '<ul class="cap-list"><li class="cap-note">Loading...</li></ul>'
        + `<footer><span class="cap-hint">${pick > 0 ? `Choose up to ${pick}, then press Attach.` : 'Click a capture to see it larger.'}</span>`
        + '<button type="button" data-cap-dlg="now">Capture now</button>'
        + (pick > 0 ? '<button type="button" class="cap-primary" data-cap-dlg="attach">Attach</button>' : '')
        + '</footer></div>';
      const state = { pick, chosen: [], resolve };
      this._dialog = { el: dialog, state };
      dialog.addEventListener('click', (e) => this._dialogClick(e));
      document.body.appendChild(dialog);
      dialog.querySelector('[data-cap-dlg="close"]').focus();
      this._fillDialog();
    });
  },

  async _fillDialog() {
    const dialog = this._dialog;
    if (!dialog) return;
    const list = dialog.el.querySelector('.cap-list');
    const answer = await captureCall('capture_list');
    if (this._dialog !== dialog) return;
    if (!answer.ok) {
      list.innerHTML = `<li class="cap-note">${escapeHtml(answer.error || CAPTURE_BRIDGE_FAILED)}</li>`;
      return;
    }
    const captures = Array.isArray(answer.captures) ? answer.captures : [];
    if (!captures.length) {
      list.innerHTML = '<li class="cap-note">No captures yet. Press Capture now, or the camera above Quibo, then drag over the part to capture.</li>';
      return;
    }
    list.innerHTML = captures.map((c) => `<li class="cap-item" data-id="${escapeHtml(c.id)}">`
      + `<button type="button" class="cap-thumb" data-cap-dlg="pick" aria-label="Capture of ${escapeHtml(captureWhen(c.at))}"></button>`
      + `<span class="cap-item-when">${escapeHtml(captureWhen(c.at))}</span>`
      + `<span class="cap-item-stays">${escapeHtml(captureStays(c.at))}</span>`
      + '<button type="button" class="cap-del" data-cap-dlg="delete" title="Delete this capture" aria-label="Delete this capture">\u00d7</button></li>').join('');
    const itemOf = (id) => [...list.querySelectorAll('.cap-item')].find((li) => li.dataset.id === id);
    for (const c of captures) {
      this.picture(c.id).then((p) => {
        const item = itemOf(c.id);
        if (item) item.querySelector('.cap-thumb').innerHTML = `<img src="${escapeHtml(p.src)}" alt="">`;
      }).catch(() => {
        const item = itemOf(c.id);
        if (item) item.remove();
      });
    }
  },

  async _dialogClick(e) {
    const dialog = this._dialog;
    if (!dialog) return;
    const { el, state } = dialog;
    if (e.target === el) { this._closeDialog(null); return; }
    const act = e.target.closest('[data-cap-dlg]');
    if (!act) return;
    const item = act.closest('.cap-item');
    const id = item ? item.dataset.id : '';
    switch (act.dataset.capDlg) {
      case 'close': this._closeDialog(null); break;
      case 'pick':
        if (state.pick <= 0) { this.view(id); break; }
        if (state.chosen.includes(id)) state.chosen = state.chosen.filter((x) => x !== id);
        else if (state.chosen.length < state.pick) state.chosen.push(id);
        for (const li of el.querySelectorAll('.cap-item')) li.classList.toggle('cap-chosen', state.chosen.includes(li.dataset.id));
        this._attachLabel();
        break;
      case 'delete': {
        const answer = await captureCall('capture_delete', { id });
        this.cache.delete(id);
        state.chosen = state.chosen.filter((x) => x !== id);
        this._attachLabel();
        if (!answer.ok && answer.error !== CAPTURE_GONE) break;
        if (item) item.remove();
        if (!el.querySelector('.cap-item')) this._fillDialog();
        break;
      }
      case 'now': {
        const pick = state.pick;
        this._closeDialog(null);
        const record = await this.takeOne();
        if (pick > 0 && record) {
          try { DevChat.attach([await this.picture(record.id)]); } catch (err) { DevChat.say(err.message); }
        } else {
          this.gallery(pick).then((pictures) => { if (pictures) DevChat.attach(pictures); });
        }
        break;
      }
      case 'attach': {
        const pictures = [];
        for (const chosen of state.chosen) {
          try { pictures.push(await this.picture(chosen)); } catch (_) { /* gone meanwhile */ }
        }
        this._closeDialog(pictures);
        break;
      }
      default: break;
    }
  },

  _attachLabel() {
    if (!this._dialog) return;
    const attach = this._dialog.el.querySelector('[data-cap-dlg="attach"]');
    const n = this._dialog.state.chosen.length;
    if (attach) attach.textContent = n ? `Attach ${n}` : 'Attach';
  },

  _closeDialog(result) {
    const dialog = this._dialog;
    if (!dialog) return;
    this._dialog = null;
    dialog.el.remove();
    dialog.state.resolve(result);
  },
};
