// The browser build's budgets, measured: the page's size; its first screen
// after opening (headless Chromium, from file://); the CPU it takes idle at
// Menu #1; and a play run of 10,000 keys under node beside the native
// program. Prints min and median of each.
//
//   node bench/web_budgets.mjs [NATIVE_PROGRAM] [WEB_BUILD_FOLDER]
//
// (defaults: build/release/movilex, as scripts/run builds it, and
// build/web, as scripts/build-web does).

import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {Browser, findChromium} from '../tests/web/chromium.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const native = path.resolve(process.argv[2] || path.join(root, 'build/release/movilex'));
const web = path.resolve(process.argv[3] || path.join(root, 'build/web'));
const pageFile = path.join(web, 'movilex.html');
const playJs = path.join(web, 'movilex-play.js');

const stats = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return {min: v[0], median: v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2};
};
const row = (what, s, unit, budget) =>
  console.log(`${what.padEnd(52)} ${s.min.toFixed(2).padStart(9)} ${s.median.toFixed(2).padStart(9)} ${unit.padEnd(4)} ${budget}`);

console.log(`${''.padEnd(52)} ${'min'.padStart(9)} ${'median'.padStart(9)}`);
const size = fs.statSync(pageFile).size;
row('movilex.html', {min: size / 1024, median: size / 1024}, 'KiB', 'budget 1024 KiB');

// CPU seconds of a process and its children, from /proc.
function treeCpuSeconds(pid) {
  const tick = 100;  // USER_HZ
  let total = 0;
  const all = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d));
  const parent = new Map();
  const cpu = new Map();
  for (const d of all) {
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(+d, +fields[1]);
      cpu.set(+d, (+fields[11] + +fields[12]) / tick);
    } catch {
    }
  }
  const inTree = (p) => {
    for (let q = p; q > 1; q = parent.get(q)) if (q === pid) return true;
    return false;
  };
  for (const [p, c] of cpu) if (inTree(p)) total += c;
  return total;
}

const chromium = findChromium();
if (chromium) {
  const browser = await Browser.launch(chromium);
  try {
    const page = await browser.newPage();
    const url = 'file://' + pageFile;
    const ready = 'typeof MovilexPage !== "undefined" && MovilexPage.firstScreenMs >= 0 && MovilexPage.waitingForKeys()';
    await page.navigate(url);
    await page.until(ready);
    const first = [];
    for (let run = 0; run < 10; ++run) {
      await page.reload();
      await page.until(ready);
      first.push(await page.evaluate('MovilexPage.firstScreenMs'));
    }
    row('first screen after opening (10 loads)', stats(first), 'ms', 'budget 300 ms');

    // Idle at Menu #1: the page's main thread, and every Chromium process,
    // over 5 seconds, three times; and Chromium on an empty page beside it.
    await page.send('Performance.enable');
    const idle = async () => {
      const busy = [], tree = [];
      for (let run = 0; run < 3; ++run) {
        const metric = async () => (await page.send('Performance.getMetrics')).metrics
            .find((m) => m.name === 'TaskDuration').value;
        const t0 = await metric(), c0 = treeCpuSeconds(browser.child.pid), w0 = Date.now();
        await new Promise((r) => setTimeout(r, 5000));
        const seconds = (Date.now() - w0) / 1000;
        busy.push(100 * (await metric() - t0) / seconds);
        tree.push(100 * (treeCpuSeconds(browser.child.pid) - c0) / seconds);
      }
      return {busy, tree};
    };
    const atMenu = await idle();
    row('idle at Menu #1: the page\'s thread', stats(atMenu.busy), '%', 'budget 2% of a core');
    row('idle at Menu #1: all of Chromium', stats(atMenu.tree), '%', '');
    // A prompt, where the cursor blinks: the screen is drawn at each change.
    for (const code of ['F1', 'F1']) {
      for (const type of ['rawKeyDown', 'keyUp']) {
        await page.send('Input.dispatchKeyEvent', {type, key: code, code, windowsVirtualKeyCode: 112});
      }
    }
    await page.until('MovilexPage.waitingForKeys()');
    const atPrompt = await idle();
    row('idle at a prompt, the cursor blinking: the page\'s thread', stats(atPrompt.busy), '%',
        'budget 2% of a core');
    row('idle at a prompt: all of Chromium', stats(atPrompt.tree), '%', '');
    await page.navigate('about:blank');
    const blank = await idle();
    row('an empty page: all of Chromium', stats(blank.tree), '%', '');
  } finally {
    await browser.close();
  }
} else {
  console.log('(Chromium is missing: no figures for the page)');
}

// 10,000 keys: data entry of 500 pairs, a fit and back to Menu #1, again and
// again, then F10.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'movilex-bench-'));
let keys = 0;
const tokens = [];
const add = (...t) => {
  for (const x of t) {
    tokens.push(x);
    keys += x.startsWith('"') ? x.length - 2 : 1;
  }
};
while (keys < 9990) {
  add('F1', 'F1', '"500"', 'Enter');
  for (let i = 1; i <= 500 && keys < 9960; ++i) add(`"${i}"`, 'Enter', `"${(i * i) % 997}"`, 'Enter');
  if (keys >= 9960) break;
  add('"n"', '"f"', '"3"', 'Enter', '"q"');
}
fs.writeFileSync(path.join(work, 'keys.txt'), tokens.join(' ') + '\n');
// Each program's run of the keys and its run of F10 alone, taken by turns,
// 21 times: what the keys cost is the difference of two figures of a tenth
// of a second or more under node, and the machine's load moves both.
const time = (command, ...runs) => {
  const t = runs.map(() => []);
  for (let run = 0; run < 21; ++run) {
    runs.forEach((args, i) => {
      const start = process.hrtime.bigint();
      try {
        execFileSync(command, args, {cwd: work, stdio: 'ignore'});
      } catch {
        // The script ends in the middle of data entry: used up, status 0.
      }
      t[i].push(Number(process.hrtime.bigint() - start) / 1e6);
    });
  }
  return t.map(stats);
};
fs.writeFileSync(path.join(work, 'quit.txt'), 'F10\n');
const args = ['--play', 'keys.txt', '--clock', '1987-03-05 09:00:00'];
const quit = ['--play', 'quit.txt', '--clock', '1987-03-05 09:00:00'];
const [nativeRun, nativeQuit] = time(native, args, quit);
const [nodeRun, nodeQuit] = time(process.execPath, [playJs, ...args], [playJs, ...quit]);
row(`a play run of ${keys} keys, native`, nativeRun, 'ms', '');
row(`the same under node`, nodeRun, 'ms', `${(nodeRun.median / nativeRun.median).toFixed(1)}x native`);
// What the keys cost beyond starting and ending: a run of F10 alone taken off.
const less = (a, b) => ({min: a.min - b.min, median: a.median - b.median});
row('  the keys alone (less a run of F10), native', less(nativeRun, nativeQuit), 'ms', '');
row('  the keys alone, under node', less(nodeRun, nodeQuit), 'ms',
    `${(less(nodeRun, nodeQuit).median / less(nativeRun, nativeQuit).median).toFixed(1)}x native; budget 5x`);
fs.rmSync(work, {recursive: true, force: true});
