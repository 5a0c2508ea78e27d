// The page in headless Chromium against the native program's shots: the
// page opened from file://, the scripts of this folder typed as real key
// events, and the canvas compared with the native shot pixel for pixel at
// each `shot`. Between scripts the page is reloaded; the file that
// data-entry saved is read back after the reload, the overflow case's data
// file is put in through the page's file control, and a save that the
// browser's storage refuses shows the program's own failure screen. F12
// downloads the native shot's PNG; pasted text types the keys of its
// characters and line ends; and where the browser has no storage the
// program starts all the same, saying that files are kept for this visit
// only.
//
//   node page_test.mjs NATIVE_PROGRAM WEB_BUILD_FOLDER
//
// Exit status 77 (skipped) with one line when Chromium or emscripten is
// missing.

import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {Browser, findChromium} from './chromium.mjs';
import {parseScript, press} from './keys.mjs';

const [native, web] = process.argv.slice(2).map((a) => path.resolve(a));
const here = path.dirname(fileURLToPath(import.meta.url));
const sourceDir = path.resolve(here, '../..');
const CLOCK = '1987-03-05 09:00:00';

const chromium = findChromium();
const onPath = (name) => (process.env.PATH || '').split(':').some((d) => fs.existsSync(path.join(d, name)));
if (!chromium || !onPath('emcc')) {
  console.log(`skipped: ${chromium ? 'emscripten' : 'Chromium'} is missing ` +
      '(scripts/install-packages --test installs it)');
  process.exit(77);
}
const pageFile = path.resolve(web, 'movilex.html');
if (!fs.existsSync(pageFile)) {
  console.error(`${pageFile} is missing: scripts/build-web builds it`);
  process.exit(1);
}

// In this order: read-back reads what data-entry saved, after a reload.
const SCRIPTS = ['menu', 'data-entry', 'read-back', 'fit-report', 'plot-mode2', 'plot-mode1',
  'overflow', 'store-failure'];

// The native shots, from a folder of its own with the examples and the
// data files of this folder.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'movilex-page-'));
fs.cpSync(path.join(sourceDir, 'examples'), path.join(work, 'examples'), {recursive: true});
for (const f of fs.readdirSync(here).filter((f) => f.endsWith('.dat')))
  fs.copyFileSync(path.join(here, f), path.join(work, f));
for (const s of SCRIPTS) {
  // Natively, no file can be made in the folder that C: stands for.
  const drive = s === 'store-failure' ? ['--drive', 'C=/proc/self'] : [];
  execFileSync(native,
      ['--play', path.join(here, s + '.keys'), '--out', 'shots', '--clock', CLOCK, ...drive],
      {cwd: work, stdio: ['ignore', 'ignore', 'ignore']});
}

// Differing pixels between the canvas and a PNG, or -1 for another size.
const COMPARE = `(async (png) => {
  const image = new Image();
  image.src = 'data:image/png;base64,' + png;
  await image.decode();
  const c = document.createElement('canvas');
  c.width = image.width;
  c.height = image.height;
  const x = c.getContext('2d');
  x.drawImage(image, 0, 0);
  const want = x.getImageData(0, 0, c.width, c.height).data;
  const screen = document.getElementById('screen');
  if (screen.width !== c.width || screen.height !== c.height) return -1;
  const got = screen.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let differ = 0;
  for (let i = 0; i < got.length; i += 4) {
    if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++differ;
  }
  return differ;
})`;

const failures = [];
const browser = await Browser.launch(chromium);
try {
  const page = await browser.newPage();
  await page.send('Emulation.setDeviceMetricsOverride',
      {width: 1280, height: 800, deviceScaleFactor: 1, mobile: false});
  const url = 'file://' + pageFile + '#clock=' + encodeURIComponent(CLOCK);
  await page.navigate(url);
  const ready = 'typeof MovilexPage !== "undefined" && MovilexPage.waitingForKeys()';
  await page.until(ready);
  if (!(await page.evaluate('MovilexPage.kept'))) failures.push('the drive is not kept in the browser');

  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  await browser.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});

  let shots = 0;
  for (const script of SCRIPTS) {
    if (script === 'overflow') {
      // Put in through the page's control, as a user picks a file.
      const {root} = await page.send('DOM.getDocument');
      const {nodeId} = await page.send('DOM.querySelector', {nodeId: root.nodeId, selector: '#file-input'});
      await page.send('DOM.setFileInputFiles', {nodeId, files: [path.join(here, 'overflow.dat')]});
      await page.until('FS.analyzePath("/drive/overflow.dat").exists');
    }
    if (script === 'store-failure') {
      // The browser's storage refuses every change from now on, as when it
      // is full.
      await page.evaluate('IDBFS.reconcile = (from, to, done) => done(new Error("storage full")), 1');
    }
    const steps = parseScript(fs.readFileSync(path.join(here, script + '.keys'), 'utf8'));
    for (const step of steps) {
      if (step.key) {
        if (await page.evaluate('MovilexPage.ended')) break;
        await press(page, step.key);
        await page.until('MovilexPage.ended || MovilexPage.waitingForKeys()');
        continue;
      }
      // A blink may be in its off phase: the shot shows every blink on.
      const png = fs.readFileSync(path.join(work, 'shots', step.shot + '.png')).toString('base64');
      let differ = 0;
      for (let look = 0; look < 40; ++look) {
        differ = await page.evaluate(`${COMPARE}(${JSON.stringify(png)})`);
        if (differ === 0) break;
        await new Promise((r) => setTimeout(r, 25));
      }
      ++shots;
      if (step.shot === 'menu') {
        // F12: the same PNG as the shot, downloaded.
        await press(page, {key: 'F12', code: 'F12', modifiers: 0, windowsVirtualKeyCode: 123});
        await page.until('MovilexPage.waitingForKeys()');
        const end = Date.now() + 5000;
        let got = [];
        while (Date.now() < end && !(got = fs.readdirSync(downloads).filter((f) => /^movilex-\d{8}-\d{6}\.png$/.test(f))).length)
          await new Promise((r) => setTimeout(r, 20));
        if (got.length !== 1) {
          failures.push(`F12: downloads ${JSON.stringify(fs.readdirSync(downloads))}`);
        } else if (!fs.readFileSync(path.join(downloads, got[0])).equals(
            fs.readFileSync(path.join(work, 'shots', 'menu.png')))) {
          failures.push('F12: the picture downloaded is not the shot of Menu #1');
        }
      }
      if (differ !== 0) {
        failures.push(`${script}: shot ${step.shot}: ` +
            (differ < 0 ? 'the canvas has another size' : `${differ} pixels differ`));
        const {data} = await page.send('Page.captureScreenshot', {format: 'png'});
        fs.writeFileSync(path.join(work, `page-${step.shot}.png`), Buffer.from(data, 'base64'));
      }
    }
    if (script === 'store-failure' &&
        (await page.evaluate('FS.analyzePath("/drive/FULL.DAT").exists'))) {
      failures.push('store-failure: the file that was not stored is on the drive');
    }
    await page.reload();
    await page.until(ready);
  }
  // Data entry's numbers pasted, line by line, show what typing them shows.
  for (const k of parseScript('F1 F1')) {
    await press(page, k.key);
    await page.until('MovilexPage.waitingForKeys()');
  }
  await page.evaluate(`(() => {
    const data = new DataTransfer();
    const lines = ['3', '1', '2', '2', '4', '3', '8', ''];
    data.setData('text/plain', lines.join(String.fromCharCode(13, 10)));
    window.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data}));
    return 1;
  })()`);
  await page.until('MovilexPage.waitingForKeys()');
  const entered = fs.readFileSync(path.join(work, 'shots', 'entered.png')).toString('base64');
  let pasted = 0;
  for (let look = 0; look < 40 && (pasted = await page.evaluate(`${COMPARE}(${JSON.stringify(entered)})`)); ++look)
    await new Promise((r) => setTimeout(r, 25));
  if (pasted) failures.push(`pasted data entry differs from the typed one in ${pasted} pixels`);
  await page.reload();
  await page.until(ready);

  // No storage at all: Menu #1 as ever, and the line that says so.
  await page.send('Page.addScriptToEvaluateOnNewDocument',
      {source: 'Object.defineProperty(window, "indexedDB", {value: undefined})'});
  await page.reload();
  await page.until(ready);
  const kept = await page.evaluate('MovilexPage.kept');
  const line = await page.evaluate('document.getElementById("kept").textContent');
  if (kept || !/only for this visit/.test(line)) failures.push(`without storage the page says "${line}"`);
  const menu = fs.readFileSync(path.join(work, 'shots', 'menu.png')).toString('base64');
  let differ = 0;
  for (let look = 0; look < 40 && (differ = await page.evaluate(`${COMPARE}(${JSON.stringify(menu)})`)); ++look)
    await new Promise((r) => setTimeout(r, 25));
  if (differ) failures.push(`without storage Menu #1 differs in ${differ} pixels`);
  console.log(`${SCRIPTS.length} scripts typed, ${shots} shots compared with the native ones`);
} finally {
  await browser.close();
}
if (failures.length) {
  for (const f of failures) console.log(f);
  console.log(`the page's pictures are in ${work}`);
  process.exit(1);
}
fs.rmSync(work, {recursive: true, force: true});
