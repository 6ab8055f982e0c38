'use strict';
// Two figures of the print panel in the real lumevo, headless, with the sample
// lessons and a private print service:
// - from opening the panel on a session's print set of four documents to the
//   first preview page shown (the printer check ticked at once);
// - the preview of the biggest sample document: pages laid out and drawn per second.
// Run: LUMEVO_BUILD_DIR=build-x node tests/bench/print-panel.bench.js [rounds]

const path = require('node:path');
const { ROOT, APP_ORIGIN, startService, startLumevo, until } = require('../e2e/harness');
const { startPrintService } = require('../e2e/print-service');
const { median } = require('./measure');

const ROUNDS = Number(process.argv[2]) || 5;

async function main() {
  const service = await startService(path.join(ROOT, 'lessons'));
  const printers = await startPrintService([{ name: 'Zeta-Colour', colour: true, duplex: true, default: true }]);
  const app = await startLumevo({ services: [service.url], env: { CUPS_SERVER: printers.socket } });
  try {
    const page = await app.mainPage();
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.goto(`${APP_ORIGIN}/launch.html`);
    await until(() => page.url().includes('/index.html'), { timeout: 120000, what: 'the main page' });
    await until(() => page.evaluate(() => typeof Lumevo === 'object' && !!Lumevo.PrintPanel && !!SUBJECTS.fbo), { what: 'the lessons' });

    // A session's print set of four documents, as the session page would send it.
    const firstPage = [];
    for (let i = 0; i < ROUNDS; i++) {
      firstPage.push(await page.evaluate(async () => {
        const docs = Lumevo.App.docsOf(SUBJECTS.fbo).filter((d) => d.session === 1 && /t2w1/.test(d.id)).slice(0, 4);
        if (docs.length < 4) throw new Error('the session has fewer than four documents');
        const start = performance.now();
        Lumevo.printHandouts(docs, 'a4', Lumevo.lessonContext(SUBJECTS.fbo));
        const root = document.querySelector('.print-dialog');
        for (const box of root.querySelectorAll('[data-pp-check]')) box.checked = true;
        root.querySelector('[data-pp="continue"]').disabled = false;
        root.querySelector('[data-pp="continue"]').click();
        await new Promise((resolve) => {
          const look = () => (root.querySelector('.pp-sheet img') ? resolve() : requestAnimationFrame(look));
          look();
        });
        const ms = performance.now() - start;
        Lumevo.PrintPanel.close();
        return ms;
      }));
    }

    // The biggest sample document: laid out once, then every page drawn at 1000 pixels.
    const biggest = await page.evaluate(async (rounds) => {
      const job = (landscape) => ({ printer: '', copies: 1, collate: true, pages: '', color: true, duplex: 'none',
        landscape, paper: { id: null, width: 2100, height: 2970 }, source: null, media: null, quality: 'normal' });
      const invoke = (c, a) => window.__lumevo__.invoke(c, a);
      let best = null;
      for (const subject of Object.values(SUBJECTS)) {
        const ctx = Lumevo.lessonContext(subject);
        for (const doc of subject.docs()) {
          await Lumevo.prepareHandoutPrint([doc], 'a4', ctx);
          const pages = await invoke('print_page_count', { job: job(!!doc.landscape) });
          Lumevo.endHandoutPrint();
          if (!best || pages > best.pages) best = { doc, ctx, pages, id: subject.id + '/' + doc.id };
        }
      }
      const rates = [];
      for (let i = 0; i < rounds; i++) {
        const start = performance.now();
        await Lumevo.prepareHandoutPrint([best.doc], 'a4', best.ctx);
        const laid = await invoke('print_preview', { job: job(!!best.doc.landscape), run: 0, key: 'bench' + i });
        Lumevo.endHandoutPrint();
        for (let p = 1; p <= laid.pages; p++) await invoke('print_preview_page', { run: 0, key: 'bench' + i, page: p, width: 1000 });
        rates.push(laid.pages / ((performance.now() - start) / 1000));
      }
      await invoke('print_preview_clear', {});
      return { id: best.id, pages: best.pages, rates };
    }, ROUNDS);

    console.log(`panel open to first preview page, 4 documents: median ${median(firstPage).toFixed(0)} ms ` +
      `(${firstPage.map((v) => v.toFixed(0)).join(', ')})`);
    console.log(`preview of ${biggest.id} (${biggest.pages} pages, laid out and drawn at 1000 px): median ` +
      `${median(biggest.rates).toFixed(1)} pages/s (${biggest.rates.map((v) => v.toFixed(1)).join(', ')})`);
  } finally {
    await app.stop();
    await printers.stop();
    await service.stop();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
