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
const { shortfalls } = require('./contrast');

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
    Lumevo.PageView.setPersonal(l);
    if (window.location.hash === a) Lumevo.App.refresh();
    else Lumevo.App.go(a);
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

test('every theme and navigation layout on the library, a subject, a week and the presenter; each gallery layout', async (t) => {
  const { app, page } = await startOnMainPage(t, { services: [service.url], ready: () => typeof Lumevo.PageView === 'object' });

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
        await page.evaluate(([p, l]) => Lumevo.PageView.set(p, { layout: l }), [place, layout]);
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
    await page.evaluate((p) => Lumevo.PageView.reset(p), place);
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
