// The header's Settings gear and its menu, and two of the dialogs it opens:
// Teacher and class, and About. School info and the dialog frame they share
// live with the details they edit, in school.js.
import { App } from './app.js';
import { DevChat } from './chat.js';
import { Keys } from './keys.js';
import { NAV_SETTINGS_EVENT } from './navigator.js';
import { ScheduleSettings } from './schedule-settings.js';
import { SCHOOL_DIALOG_TITLE, SchoolSettings, TEACHER_CLASS_MAX, TEACHER_CLASS_MIN, TEACHER_FIELDS, TEACHER_MAX, saveTeacherSettings, teacherSettings } from './school.js';
import { PageView } from './view.js';
// The host writes this module from the installed bundle's version.
import { LUMEVO_VERSION } from '../app-version.js';

/** What About says of the maker; kept here so the words change in one place. */
export const SETTINGS_MAKER = {
  name: 'Orvanta',
  longName: 'Orvanta Learning Studio',
  tagline: 'Classroom tools for Filipino teachers.',
  about: 'Orvanta is a small team in the Philippines that builds teaching tools with teachers: ' +
    'lessons, slides and handouts that follow the Budgets of Work and run on the school\u2019s own computers, ' +
    'with or without a connection.',
  help: 'support@orvanta.ph',
  site: 'https://orvanta.ph',
  siteLabel: 'orvanta.ph',
};

/** The teacher's fields that hold a number of learners, drawn as a number field with a numeric keypad. */
export const SETTINGS_NUMBER_FIELDS = ['classSize'];

/** Teacher and class: the names, positions and class printed on the plans and assessments. */
export const TeacherSettings = {
  /**
   * Opens the dialog with the kept values; an empty class size shows the current
   * subject's own in grey, which is what the plans use for it.
   * @param {HTMLElement} [returnFocus] focused again when the dialog closes
   */
  open(returnFocus = null) {
    const kept = teacherSettings();
    const subject = App.subject ? App.subject : null;
    const own = subject && subject.context && typeof subject.context === 'object' ? subject.context : {};
    const rows = TEACHER_FIELDS.map(([key, label, example]) => {
      // A subject's names and section are a sample's; only its class size stands in for hers.
      const value = SETTINGS_NUMBER_FIELDS.includes(key) ? own[key] : '';
      const placeholder = (typeof value === 'string' && value.trim()) || typeof value === 'number' ? String(value) : example;
      const id = 'tsField-' + key;
      const input = SETTINGS_NUMBER_FIELDS.includes(key)
        ? '<input type="number" min="' + TEACHER_CLASS_MIN + '" max="' + TEACHER_CLASS_MAX + '" inputmode="numeric"'
        : '<input type="text" maxlength="' + TEACHER_MAX + '"';
      return '<div class="sd-field"><label for="' + id + '">' + escapeHtml(label) + '</label>' + input +
        ' id="' + id + '" data-field="' + key + '" placeholder="' + escapeHtml(placeholder) + '" value="' +
        escapeHtml(kept[key]) + '"></div>';
    }).join('');
    const body = '<p class="sd-help">Printed on the lesson plans and the assessments. ' +
      'A name left empty prints a blank line, to sign by hand.</p><div class="sd-fields">' + rows + '</div>';
    const dialog = SchoolSettings.dialog({
      title: 'Teacher and class', iconName: 'user-tie', cls: 'sd-teacher-dialog', body,
      foot: SchoolSettings.footButtons(), returnFocus,
      onSave: () => {
        const values = {};
        for (const input of dialog.root.querySelectorAll('[data-field]')) values[input.getAttribute('data-field')] = input.value;
        saveTeacherSettings(values);
        SchoolSettings.whenKept(dialog, returnFocus);
      },
    });
    dialog.root.querySelector('[data-field]').focus();
    return dialog;
  },
};

/** About Lumevo: the version and the maker. */
export const AboutLumevo = {
  /**
   * Opens the dialog; its close button takes the focus.
   * @param {HTMLElement} [returnFocus] focused again when the dialog closes
   */
  open(returnFocus = null) {
    const maker = SETTINGS_MAKER;
    const inHost = !!(window.__lumevo__ && typeof window.__lumevo__.invoke === 'function');
    const version = typeof LUMEVO_VERSION === 'string' && LUMEVO_VERSION
      ? '<p class="ab-version">Version ' + escapeHtml(LUMEVO_VERSION) + '</p>' : '';
    const head = '<div class="ab-band">' + SchoolSettings.closeButton() +
      '<img class="ab-logo" src="img/logo.png" alt="" width="72" height="72">' +
      '<h2 class="ab-word" id="' + SCHOOL_DIALOG_TITLE + '">Lume<span>vo</span></h2>' +
      '<p class="ab-line">Lessons, slides and handouts, ready for class.</p>' + version + '</div>';
    const terms = inHost
      ? '<p class="ab-terms"><a href="terms.html" target="_blank" rel="noopener">Terms and Conditions and Privacy Notice</a></p>'
      : '';
    const body = '<p class="ab-made">Made by</p>' +
      '<div class="ab-maker"><img src="img/orvanta-mark.png" alt="" width="44" height="44">' +
      '<div><p class="ab-maker-name">' + escapeHtml(maker.name) + '</p>' +
      '<p class="ab-maker-long">' + escapeHtml(maker.longName) + '</p></div></div>' +
      '<p class="ab-tagline">' + escapeHtml(maker.tagline) + '</p>' +
      '<p class="ab-about">' + escapeHtml(maker.about) + '</p>' +
      '<dl class="ab-links"><div><dt>Help</dt><dd>' + escapeHtml(maker.help) + '</dd></div>' +
      '<div><dt>Website</dt><dd><a href="' + escapeHtml(maker.site) + '" target="_blank" rel="noopener noreferrer" ' +
      'data-ab-link>' + escapeHtml(maker.siteLabel) + '</a></dd></div></dl>' + terms +
      '<p class="ab-note">Lumevo and Orvanta are not part of, and are not endorsed by, the Department of Education ' +
      '(DepEd) or TESDA.</p>';
    const dialog = SchoolSettings.dialog({ head, body, cls: 'sd-about-dialog', returnFocus });
    dialog.root.addEventListener('click', (event) => {
      const link = event.target.closest('[data-ab-link]');
      // Inside the host the site opens in the teacher's browser, not in a window of Lumevo.
      if (link && inHost) {
        event.preventDefault();
        hostInvoke('open_link', { url: link.href });
      }
      // The host opens no stray windows: the terms are read in a dialog of their own.
      if (event.target.closest('.ab-terms a')) {
        event.preventDefault();
        AboutLumevo.terms(returnFocus);
      }
    });
    dialog.root.querySelector('.sd-close').focus();
    return dialog;
  },

  /**
   * Shows the terms page's text in a dialog, read from the page itself so the
   * words live in one place.
   * @param {HTMLElement} [returnFocus] focused again when the dialog closes
   * @returns {Promise<object>} the dialog
   */
  async terms(returnFocus = null) {
    const dialog = SchoolSettings.dialog({ title: 'Terms and Conditions and Privacy Notice', iconName: 'file-lines',
      body: '<p class="ab-terms-wait" role="status">Loading\u2026</p>', wide: true, cls: 'sd-terms-dialog', returnFocus });
    dialog.root.querySelector('.sd-close').focus();
    const body = dialog.root.querySelector('.sd-body');
    let text = null;
    try {
      const answer = await fetch('terms.html');
      if (answer.ok) {
        const page = new DOMParser().parseFromString(await answer.text(), 'text/html');
        text = page.getElementById('terms');
      }
    } catch (err) {
      text = null;
    }
    if (!body.isConnected) return dialog;
    if (!text) {
      body.innerHTML = '<p class="msg bad" role="alert">The terms could not be opened. Ask in the chat with the developer for them.</p>';
      return dialog;
    }
    // The page's own heading is the dialog's title.
    const heading = text.querySelector('h1');
    if (heading) heading.remove();
    const column = document.createElement('div');
    column.className = 'terms';
    column.append(...Array.from(text.childNodes, (node) => document.importNode(node, true)));
    body.replaceChildren(column);
    return dialog;
  },
};

/** The header's gear and its menu of Settings places. */
export const SettingsMenu = {
  /** Whether the gear and its menu are connected. */
  mounted: false,

  /** Connects the gear and its menu; the page calls it once it is ready. */
  mount() {
    const gear = document.getElementById('btnSettings');
    const menu = document.getElementById('settingsMenu');
    if (!gear || !menu || SettingsMenu.mounted) return;
    SettingsMenu.mounted = true;
    SchoolSettings.savedSign();
    const area = gear.closest('.app-settings') || gear.parentNode;
    gear.addEventListener('click', () => {
      if (menu.hidden) SettingsMenu.openMenu();
      else SettingsMenu.closeMenu();
    });
    menu.addEventListener('click', (event) => {
      const item = event.target.closest('[data-settings]');
      if (item) SettingsMenu.choose(item.getAttribute('data-settings'));
    });
    menu.addEventListener('keydown', (event) => SettingsMenu.menuKey(event));
    // Go to finds the Settings places too, and asks for one by name.
    document.addEventListener(NAV_SETTINGS_EVENT, (event) => SettingsMenu.choose(String(event.detail || '')));
    document.addEventListener('click', (event) => {
      if (!menu.hidden && !area.contains(event.target)) SettingsMenu.closeMenu();
    });
  },

  /** Opens the menu with the focus on its first item. */
  openMenu() {
    const gear = document.getElementById('btnSettings');
    const menu = document.getElementById('settingsMenu');
    menu.hidden = false;
    gear.setAttribute('aria-expanded', 'true');
    const first = menu.querySelector('[data-settings]');
    if (first) first.focus();
  },

  /**
   * Closes the menu.
   * @param {boolean} [refocus] put the focus back on the gear
   */
  closeMenu(refocus = false) {
    const gear = document.getElementById('btnSettings');
    const menu = document.getElementById('settingsMenu');
    menu.hidden = true;
    gear.setAttribute('aria-expanded', 'false');
    if (refocus) gear.focus();
  },

  /** Esc closes the menu and goes no further; the arrows move between its items. */
  menuKey(event) {
    const menu = document.getElementById('settingsMenu');
    const items = [...menu.querySelectorAll('[data-settings]')];
    const at = items.indexOf(document.activeElement);
    const moves = {
      ArrowDown: (at + 1) % items.length, ArrowUp: (at - 1 + items.length) % items.length,
      Home: 0, End: items.length - 1,
    };
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      SettingsMenu.closeMenu(true);
    } else if (event.key in moves && items.length) {
      event.preventDefault();
      items[moves[event.key]].focus();
    }
  },

  /**
   * Closes the menu and opens the chosen place.
   * @param {string} what a data-settings value
   */
  choose(what) {
    const gear = document.getElementById('btnSettings');
    SettingsMenu.closeMenu();
    const places = {
      school: () => SchoolSettings.openSchool(),
      teacher: () => TeacherSettings.open(gear),
      schedule: () => ScheduleSettings.open(gear),
      appearance: () => PageView.open(gear),
      keys: () => Keys.open(),
      chat: () => DevChat.open(),
      report: () => DevChat.open({ report: true }),
      about: () => AboutLumevo.open(gear),
    };
    if (places[what]) places[what]();
  },
};
