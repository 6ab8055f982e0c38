'use strict';
// The themes, the navigation layouts and the gallery layouts drawn in the real
// host on the library, a subject, a week and the presenter, with a picture of
// each in test-artifacts/. High contrast is measured from the colours the page
// computes: every visible text meets WCAG AA against what lies behind it. A
// cover's made picture shows whole in every cover size and layout, so its
// caption band never hides the picture's lower half.
const test = require('node:test');
const { before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { ROOT, startService, startOnMainPage, until } = require('./harness');

/** The places every theme and layout is drawn on, with the selector that says each is drawn. */
const PLACES = [
  ['library', '#/', '#home .pg[data-place="library"]'],
  ['subject', '#/s/fbo/t2', '#home .pg[data-place="subject"]'],
  ['week', '#/s/fbo/t2/w2', '#home .pg[data-place="week"]'],
  ['presenter', '#/deck/fbo-t2w2s1', '#presentation .slide'],
];
const THEMES = ['ivory', 'dark', 'contrast'];
const NAVS = ['path', 'sidebar', 'rail', 'bars'];
const LAYOUTS = ['large', 'medium', 'small', 'cards', 'list', 'details'];

let service;
before(async () => {
  service = await startService(path.join(ROOT, 'lessons'));
});
after(async () => {
  await service?.stop();
});

/** Sets the look and goes to a place, then waits until it is drawn and its pictures are in. */
async function show(page, look, address, drawn) {
  await page.evaluate(([l, a]) => {
    PageView.setPersonal(l);
    if (window.location.hash === a) App.refresh();
    else App.go(a);
  }, [look, address]);
  // Polled from the page itself rather than on its animation frames, which a freshly
  // started headless window may hold back; generous, since no timing is measured here.
  await until(() => page.evaluate((sel) => {
    const el = document.querySelector(sel);
    return !!el && el.getClientRects().length > 0;
  }, drawn), { timeout: 90000, interval: 250, what: drawn });
  await until(() => page.evaluate(() => [...document.images].every((img) => img.complete)),
    { timeout: 60000, what: 'the pictures' });
}

/**
 * Every visible text of the page whose contrast with what lies behind it falls
 * short of WCAG AA: 4.5:1, or 3:1 for large text. The background is the first
 * solid colour or gradient up the tree (a gradient counts at its worst stop);
 * text over a photograph, lesson slides and disabled controls are left out.
 */
function shortfalls() {
  const parse = (text) => {
    const m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/.exec(text) ||
      /color\(srgb\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)(?:\s*\/\s*([\d.]+))?\)/.exec(text);
    if (!m) return null;
    const scale = text.startsWith('color(') ? 255 : 1;
    return { r: m[1] * scale, g: m[2] * scale, b: m[3] * scale, a: m[4] === undefined ? 1 : Number(m[4]) };
  };
  const stops = (image) => (image.match(/(?:rgba?\([^)]*\)|color\(srgb[^)]*\))/g) || []).map(parse).filter(Boolean);
  const over = (top, under) => ({
    r: top.r * top.a + under.r * (1 - top.a), g: top.g * top.a + under.g * (1 - top.a),
    b: top.b * top.a + under.b * (1 - top.a), a: 1,
  });
  const lum = (c) => {
    const ch = (v) => { const s = v / 255; return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
  };
  const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
  /** The colours behind an element: its own and its ancestors' backgrounds, blended down to solid ones. */
  const behind = (el) => {
    const layers = [];
    for (let at = el; at; at = at.parentElement) {
      const style = getComputedStyle(at);
      if (style.backgroundImage.includes('url(')) return null;
      const grad = style.backgroundImage !== 'none' ? stops(style.backgroundImage) : [];
      if (grad.length) { layers.push(grad); if (grad.every((c) => c.a === 1)) break; }
      const colour = parse(style.backgroundColor);
      if (colour && colour.a > 0) { layers.push([colour]); if (colour.a === 1) break; }
    }
    let under = [{ r: 255, g: 255, b: 255, a: 1 }];
    for (const layer of layers.reverse()) under = layer.flatMap((c) => under.map((u) => over(c, u)));
    return under;
  };
  const found = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent.trim()) continue;
    const el = node.parentElement;
    if (!el || el.closest('.slide, script, style, [aria-disabled="true"], :disabled, option, .sr-only')) continue;
    const rect = el.getBoundingClientRect();
    if (rect.width < 1 || rect.height < 1 || rect.bottom < 0 || rect.top > innerHeight || rect.right < 0 || rect.left > innerWidth) continue;
    const style = getComputedStyle(el);
    if (style.visibility !== 'visible' || el.checkVisibility && !el.checkVisibility({ opacityProperty: true })) continue;
    let opacity = 1;
    for (let at = el; at; at = at.parentElement) opacity *= Number(getComputedStyle(at).opacity);
    const backs = behind(el);
    const ink = parse(style.color);
    if (!backs || !ink) continue;
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    const need = large ? 3 : 4.5;
    const worst = Math.min(...backs.map((b) => ratio(over({ ...ink, a: ink.a * opacity }, b), b)));
    if (worst < need) {
      found.push(`${worst.toFixed(2)}:1 "${node.textContent.trim().slice(0, 40)}" (${el.tagName.toLowerCase()}.${
        [...el.classList].join('.')}) ${style.color}`);
    }
  }
  return [...new Set(found)];
}

test('every theme and navigation layout on the library, a subject, a week and the presenter; each gallery layout', async (t) => {
  const { app, page } = await startOnMainPage(t, { services: [service.url], ready: () => typeof PageView === 'object' });

  for (const theme of THEMES) {
    for (const [place, address, drawn] of PLACES) {
      await t.test(`${theme}: ${place}`, async () => {
        await show(page, { theme, nav: 'path' }, address, drawn);
        assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-theme')), theme === 'ivory' ? null : theme);
        await app.picture(page, `views-theme-${theme}-${place}`);
        if (theme === 'contrast') {
          const short = await page.evaluate(shortfalls);
          assert.deepEqual(short, [], `text under 4.5:1 (3:1 when large) in High contrast on the ${place}`);
        }
        if (place === 'presenter') {
          // The slides keep their light colours under every theme.
          const paper = await page.$eval('#presentation .slide', (el) => getComputedStyle(el).backgroundColor);
          assert.doesNotMatch(paper, /rgb\((\d|[1-9]\d), (\d|[1-9]\d), (\d|[1-9]\d)\)/, `a light slide, not ${paper}`);
        }
      });
    }
  }

  for (const nav of NAVS) {
    for (const [place, address, drawn] of PLACES) {
      await t.test(`${nav}: ${place}`, async () => {
        await show(page, { theme: 'ivory', nav }, address, drawn);
        assert.equal(await page.evaluate(() => document.body.getAttribute('data-layout')), nav);
        await app.picture(page, `views-nav-${nav}-${place}`);
        const side = await page.evaluate(() => {
          const el = document.querySelector('.ly-side');
          return getComputedStyle(el).display === 'none' ? 0 : Math.round(el.getBoundingClientRect().width);
        });
        // The sidebar narrows to the rail while the slides are shown and in a window under 1180 px.
        const wanted = nav === 'rail' || (nav === 'sidebar' && place === 'presenter') ? 78 : nav === 'sidebar' ? 236 : 0;
        assert.equal(side, wanted);
        const main = await page.$eval('.app-main', (el) => Math.round(el.getBoundingClientRect().left));
        assert.equal(main, wanted, 'the page moves over by the side panel\'s width');
      });
    }
  }

  await t.test('the sidebar in a 1100 px window is the rail', async () => {
    await page.setViewportSize({ width: 1100, height: 768 });
    await show(page, { nav: 'sidebar' }, '#/', '#home .pg[data-place="library"]');
    assert.equal(await page.$eval('.ly-side', (el) => Math.round(el.getBoundingClientRect().width)), 78);
    await page.setViewportSize({ width: 1366, height: 768 });
  });

  await t.test('High contrast in All documents and Assessments', async () => {
    for (const [name, address, drawn] of [['documents', '#/docs/fbo', '#handouts .lb-chip'],
      ['assessments', '#/assess', '#assessments .as-title']]) {
      await show(page, { theme: 'contrast', nav: 'path' }, address, drawn);
      await app.picture(page, `views-theme-contrast-${name}`);
      assert.deepEqual(await page.evaluate(shortfalls), [], name);
    }
  });

  await t.test('High contrast with the menus and bars still reads', async () => {
    await show(page, { theme: 'contrast', nav: 'bars' }, '#/s/fbo/t2/w2/s1', '#home .pg-session-page');
    await app.picture(page, 'views-contrast-bars-session');
    assert.deepEqual(await page.evaluate(shortfalls), []);
    await show(page, { theme: 'ivory', nav: 'path' }, '#/', '#home .pg[data-place="library"]');
  });

  await t.test('the View panel: Dark shows as it is pointed at, leaves with the pointer, Esc gives the focus back', async () => {
    await show(page, { theme: 'ivory', nav: 'path' }, '#/s/fbo/t2/w2', '#home .pg[data-place="week"]');
    await page.click('#home [data-view-open="week"]');
    await page.waitForSelector('.vw-panel [data-vw-layout]', { timeout: 30000 });
    await page.hover('.vw-panel [data-vw-member="theme"][data-vw-value="dark"]');
    await until(() => page.evaluate(() => document.documentElement.getAttribute('data-theme') === 'dark'), { what: 'Dark shown' });
    await app.picture(page, 'views-panel-week-dark');
    await page.mouse.move(300, 700);
    await until(() => page.evaluate(() => !document.documentElement.hasAttribute('data-theme')), { what: 'Ivory again' });
    await page.keyboard.press('Escape');
    await until(() => page.evaluate(() => !document.querySelector('.vw-panel') &&
      document.activeElement && document.activeElement.getAttribute('data-view-open') === 'week'), { what: 'the focus on View' });
  });

  for (const [place, address] of [['subject', '#/s/fbo/t2']]) {
    for (const layout of LAYOUTS) {
      await t.test(`${place}: ${layout}`, async () => {
        await page.evaluate(([p, l]) => PageView.set(p, { layout: l }), [place, layout]);
        await show(page, {}, address, `#home .pg[data-place="${place}"]`);
        await app.picture(page, `views-layout-${place}-${layout}`);
        const gallery = layout === 'details' ? '.pg-table' : `.pg-gallery.pg-${layout}`;
        assert.ok(await page.$(`#home ${gallery}`), `the ${layout} layout is drawn`);
        // A made cover is drawn whole: its box has the picture's own shape, or the picture is fitted inside it.
        const cropped = await page.$$eval('#home img.pg-made', (imgs) => imgs.filter((img) => img.getBoundingClientRect().width > 0)
          .map((img) => {
            const box = img.getBoundingClientRect();
            const fit = getComputedStyle(img).objectFit;
            const shape = (box.width / box.height) / (img.naturalWidth / img.naturalHeight);
            return { src: img.currentSrc.split('/').pop(), fit, shape: Number(shape.toFixed(3)) };
          }).filter((c) => c.fit !== 'contain' && Math.abs(c.shape - 1) > 0.02));
        assert.deepEqual(cropped, []);
      });
    }
    await page.evaluate((p) => PageView.reset(p), place);
  }
  await t.test('the week page\'s banner shows its cover whole', async () => {
    await show(page, {}, '#/s/fbo/t2/w2', '#home .pg[data-place="week"]');
    const banner = await page.$eval('#home .pg-banner img.pg-made', (img) => {
      const box = img.getBoundingClientRect();
      return { fit: getComputedStyle(img).objectFit, shape: (box.width / box.height) / (img.naturalWidth / img.naturalHeight) };
    });
    assert.ok(banner.fit === 'contain' || Math.abs(banner.shape - 1) <= 0.02, JSON.stringify(banner));
  });
});
