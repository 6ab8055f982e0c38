// What the teacher hears about her saved work: a change the computer could not
// keep (a full disk, a record too large), and, at start, a store that could not
// be read and was set aside, with the newest sound backup offered in its place.

/** Said before the host's own sentence when a change was refused. */
export const SAVED_WORK_REFUSED = 'Your last change was not saved.';
/** Said when the store could not be read at start. */
export const SAVED_WORK_DAMAGED = 'Lumevo could not read your saved work when it started, so it set that file aside and started with nothing saved.';
/** Said when no backup can take its place. */
export const SAVED_WORK_NO_BACKUP = 'No backup was found on this computer. If you have a backup file, open Settings and choose Restore from a backup.';
/** Said when a restore did not happen. */
export const SAVED_WORK_NOT_RESTORED = 'The backup was not restored.';

/** A backup's date as the teacher reads it: "18 December 2026 at 2:05 pm". */
export function savedWorkDate(iso) {
  const when = new Date(iso);
  if (Number.isNaN(when.getTime())) return '';
  return when.toLocaleString('en-GB', { day: 'numeric', month: 'long', year: 'numeric', hour: 'numeric', minute: '2-digit', hour12: true });
}

/** "42 records and 3 captures" of a backup's summary. */
export function savedWorkHolds(backup) {
  const count = (n, one, many) => n + ' ' + (n === 1 ? one : many);
  const records = Number(backup && backup.records) || 0;
  const captures = Number(backup && backup.captures) || 0;
  return count(records, 'saved item', 'saved items') + (captures ? ' and ' + count(captures, 'capture', 'captures') : '');
}

export const SavedWork = {
  /**
   * Tells the teacher of every write her records refuse.
   * @param {{onRefused: Function}} records
   */
  watch(records) {
    records.onRefused((error) => SavedWork.tell(SAVED_WORK_REFUSED + ' ' + error));
  },

  /**
   * Says what went wrong loading the records at start, if anything did.
   * @param {{failure: string, damaged: (object|null), settled: Function}} records
   */
  atStart(records) {
    if (records.failure) SavedWork.tell(records.failure);
    else if (records.damaged) SavedWork.offerBackup(records, records.damaged);
  },

  /**
   * The notice at the top of the page: one at a time, announced, closed by its button.
   * @param {string} text
   * @param {string} [actions] markup of buttons beside the close button
   * @returns {HTMLElement}
   */
  tell(text, actions = '') {
    const old = document.querySelector('.sw-notice');
    if (old) old.remove();
    const notice = document.createElement('div');
    notice.className = 'sw-notice';
    notice.setAttribute('role', 'alert');
    notice.innerHTML = icon('triangle-exclamation') + '<p class="sw-text">' + escapeHtml(text) + '</p><div class="sw-actions">' +
      actions + '<button type="button" class="sd-button" data-sw="close">' + (actions ? 'Not now' : 'Close') + '</button></div>';
    notice.addEventListener('click', (event) => {
      if (event.target.closest('[data-sw="close"]')) notice.remove();
    });
    document.body.appendChild(notice);
    return notice;
  },

  /**
   * Says the store was set aside and offers the newest sound backup, which
   * replaces the empty store and reloads the page.
   */
  offerBackup(records, damaged) {
    const backup = damaged.backup && typeof damaged.backup.path === 'string' ? damaged.backup : null;
    if (!backup) {
      SavedWork.tell(SAVED_WORK_DAMAGED + ' ' + SAVED_WORK_NO_BACKUP);
      return;
    }
    const text = SAVED_WORK_DAMAGED + ' Your newest backup is from ' + savedWorkDate(backup.made_at) + ' and holds ' +
      savedWorkHolds(backup) + '. Put it back now?';
    const notice = SavedWork.tell(text, '<button type="button" class="sd-button sd-primary" data-sw="restore">Put the backup back</button>');
    notice.addEventListener('click', async (event) => {
      const button = event.target.closest('[data-sw="restore"]');
      if (!button || button.disabled) return;
      button.disabled = true;
      const answer = await SavedWork.restore(records, backup.path);
      if (!answer.ok) SavedWork.tell(SAVED_WORK_NOT_RESTORED + ' ' + answer.error);
    });
  },

  /**
   * Restores a backup and reloads the page, which then reads what it holds.
   * Writes still on their way land first, so none lands on the restored records.
   * @returns {Promise<{ok: boolean, error?: string}>} only a failure comes back
   */
  async restore(records, path) {
    await records.settled();
    let answer;
    try {
      answer = await hostInvoke('records_restore', { path });
    } catch (err) {
      answer = { ok: false, error: String(err && err.message ? err.message : err) };
    }
    if (!answer || answer.ok !== true) return { ok: false, error: (answer && answer.error) || '' };
    SavedWork.reload();
    return { ok: true };
  },

  /** Loads the page again; apart so a test can see it asked. */
  reload() {
    window.location.reload();
  },
};
