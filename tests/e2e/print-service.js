'use strict';
// A private CUPS scheduler for the end-to-end printing tests: `cupsd -f` with
// its own folder and socket (CUPS_SERVER for lumevo), and PPD queues on file
// devices whose filter writes down every job it is handed: its number, copies
// and options (page-ranges, sides, media...), one line per job, in the order
// the scheduler ran them. Needs root, as the scheduler's own tests do.

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { until, exited } = require('./harness');

const CUPSD = '/usr/sbin/cupsd';

/** A PPD's text: colour or not, two-sided or not, A4, Letter and 8.5 x 13 in. */
function ppd(model, { colour, duplex }, filter) {
  const sizes = [['A4', 'A4', 595, 842], ['Letter', 'US Letter', 612, 792], ['FanFoldGermanLegal', '8.5 x 13 in', 612, 936]];
  let text = '*PPD-Adobe: "4.3"\n*FormatVersion: "4.3"\n*FileVersion: "1.0"\n*LanguageVersion: English\n' +
    '*LanguageEncoding: ISOLatin1\n*PCFileName: "LUMEVO.PPD"\n*Manufacturer: "Lumevo Test"\n' +
    `*Product: "(${model})"\n*ModelName: "${model}"\n*ShortNickName: "${model}"\n*NickName: "${model}"\n` +
    '*PSVersion: "(3010.000) 0"\n*LanguageLevel: "3"\n' +
    (colour ? '*ColorDevice: True\n*DefaultColorSpace: RGB\n' : '*ColorDevice: False\n*DefaultColorSpace: Gray\n') +
    '*FileSystem: False\n*Throughput: "1"\n*TTRasterizer: Type42\n' +
    `*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 ${filter}"\n`;
  for (const option of ['PageSize', 'PageRegion']) {
    text += `*OpenUI *${option}/Media Size: PickOne\n*OrderDependency: 10 AnySetup *${option}\n*Default${option}: A4\n`;
    for (const [name, label, w, h] of sizes) text += `*${option} ${name}/${label}: "<</PageSize[${w} ${h}]>>setpagedevice"\n`;
    text += `*CloseUI: *${option}\n`;
  }
  text += '*DefaultImageableArea: A4\n';
  for (const [name, , w, h] of sizes) text += `*ImageableArea ${name}: "18 36 ${w - 18} ${h - 36}"\n`;
  text += '*DefaultPaperDimension: A4\n';
  for (const [name, , w, h] of sizes) text += `*PaperDimension ${name}: "${w} ${h}"\n`;
  if (duplex) {
    text += '*OpenUI *Duplex/2-Sided Printing: PickOne\n*OrderDependency: 30 AnySetup *Duplex\n*DefaultDuplex: None\n' +
      '*Duplex None/Off: ""\n*Duplex DuplexNoTumble/Long Edge: ""\n*Duplex DuplexTumble/Short Edge: ""\n*CloseUI: *Duplex\n';
  }
  if (colour) {
    text += '*OpenUI *ColorModel/Color Mode: PickOne\n*OrderDependency: 40 AnySetup *ColorModel\n*DefaultColorModel: RGB\n' +
      '*ColorModel RGB/Color: ""\n*ColorModel Gray/Grayscale: ""\n*CloseUI: *ColorModel\n';
  }
  return text;
}

function socketAnswers(socketPath) {
  return new Promise((resolve) => {
    const s = net.connect(socketPath);
    s.once('connect', () => { s.destroy(); resolve(true); });
    s.once('error', () => resolve(false));
  });
}

/**
 * Starts the scheduler with the printers asked.
 * @param {{name: string, colour?: boolean, duplex?: boolean, default?: boolean}[]} printers
 */
async function startPrintService(printers) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumevo-cups-'));
  fs.chmodSync(dir, 0o755);
  for (const sub of ['spool/tmp', 'cache', 'state', 'log', 'out', 'ppd', 'filter']) {
    fs.mkdirSync(path.join(dir, sub), { recursive: true });
  }
  // The filter runs as lp and writes beside the printed files.
  fs.chmodSync(path.join(dir, 'out'), 0o777);
  const at = (sub) => path.join(dir, sub);
  const socket = at('cups.sock');
  fs.writeFileSync(at('cups-files.conf'), [
    `ServerRoot ${dir}`, `RequestRoot ${at('spool')}`, `CacheDir ${at('cache')}`, `StateDir ${at('state')}`,
    `TempDir ${at('spool/tmp')}`, `ErrorLog ${at('log/error_log')}`, `AccessLog ${at('log/access_log')}`,
    `PageLog ${at('log/page_log')}`, 'User lp', 'Group lp', 'SystemGroup root', 'FileDevice Yes', ''].join('\n'));
  fs.writeFileSync(at('cupsd.conf'), [`Listen ${socket}`, 'Browsing No', 'WebInterface No', 'LogLevel info',
    'DefaultAuthType None', 'MaxLogSize 0', '<Location />', '  Order allow,deny', '  Allow all', '</Location>',
    '<Policy default>', '  <Limit All>', '    Order deny,allow', '  </Limit>', '</Policy>', ''].join('\n'));
  const jobsFile = at('out/jobs.log');
  const filter = at('filter/note');
  // argv: job user title copies options [file]; the printer's name is in $PRINTER.
  fs.writeFileSync(filter, '#!/bin/sh\n' +
    `printf '%s\\t%s\\t%s\\t%s\\n' "$PRINTER" "$1" "$4" "$5" >> '${jobsFile}'\n` +
    'if [ -n "$6" ]; then exec cat "$6"; else exec cat; fi\n', { mode: 0o755 });

  const child = spawn(CUPSD, ['-f', '-c', at('cupsd.conf'), '-s', at('cups-files.conf')], { stdio: 'ignore' });
  await until(async () => {
    if (child.exitCode !== null) throw new Error('cupsd ended at start');
    return socketAnswers(socket);
  }, { what: 'the print scheduler' });
  const env = { ...process.env, CUPS_SERVER: socket };
  for (const p of printers) {
    const file = at(`ppd/${p.name}.ppd`);
    fs.writeFileSync(file, ppd(`Lumevo ${p.name}`, p, filter));
    execFileSync('lpadmin', ['-p', p.name, '-E', '-v', `file://${at(`out/${p.name}.pdf`)}`, '-P', file], { env, stdio: 'pipe' });
    if (p.default) execFileSync('lpadmin', ['-d', p.name], { env, stdio: 'pipe' });
  }

  return {
    socket,
    dir,
    /**
     * The jobs every printer has been handed so far, oldest first, once the
     * scheduler has none left to run.
     * @returns {Promise<{printer: string, id: number, copies: number, options: Object<string, string>}[]>}
     */
    async jobs(count) {
      return until(() => {
        const lines = fs.existsSync(jobsFile) ? fs.readFileSync(jobsFile, 'utf8').split('\n').filter(Boolean) : [];
        if (lines.length < count) return null;
        return lines.map((line) => {
          const [printer, id, copies, options] = line.split('\t');
          const record = {};
          for (const m of options.matchAll(/([\w-]+)=('[^']*'|"[^"]*"|\S*)/g)) record[m[1]] = m[2].replace(/^['"]|['"]$/g, '');
          return { printer, id: Number(id), copies: Number(copies), options: record };
        }).sort((a, b) => a.id - b.id);
      }, { timeout: 30000, what: `${count} jobs at the print service` });
    },
    async stop() {
      child.kill('SIGTERM');
      await exited(child);
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

module.exports = { startPrintService };
