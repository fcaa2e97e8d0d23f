// web_bench: the playground's size and speed, in Debian's chromium, headless.
//   node web_bench.js CHROMIUM WEB_DIR NATIVE_BIN GEN_PROGRAM WORK_DIR [--runs R]
// (NODE_PATH must hold puppeteer-core; `make web-bench` sets it all up.) It reports:
// - the bytes of a first visit, each file compressed with gzip -9, the wasm files included;
// - the time from navigation to the first check's findings, for a first visit (a fresh browser
//   context, nothing cached) and again (cached), the median of R each;
// - the time from a keystroke to the findings of a 300-line program, and from F10 to the
//   debugging panel's next line, the median of R each;
// - vornc on a generated 10,000-line program, vornasm on about 10,000 lines of vornc's
//   assembly (from gen_program --assemblable 2620, which fits in memory) and vornsim on 100
//   million instructions, natively (a process a run) and in the page's worker (a fresh instance
//   a run, as the page does, its files handed over and back), the median of R each, and the ratio.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('../tests/support/static_server.js');

const argv = process.argv.slice(2);
const runsAt = argv.indexOf('--runs');
const runs = runsAt >= 0 ? Number(argv.splice(runsAt, 2)[1]) : 5;
const [chromium, webDir, nativeBin, genProgram, work] = argv.map((arg) => path.resolve(arg));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];


function nativeRuns(folder, tool, args) {
  const times = [];
  let status = 0;
  for (let i = 0; i < runs; i++) {
    const started = process.hrtime.bigint();
    status = childProcess.spawnSync(path.join(nativeBin, tool), args, { cwd: folder, stdio: 'ignore' }).status;
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
  }
  return { milliseconds: median(times), status };
}

(async () => {
  fs.mkdirSync(work, { recursive: true });
  let transfer = 0;
  const sizes = [];
  for (const name of fs.readdirSync(webDir).sort()) {
    const gzipped = zlib.gzipSync(fs.readFileSync(path.join(webDir, name)), { level: 9 }).length;
    transfer += gzipped;
    sizes.push(`${name} ${(gzipped / 1000).toFixed(1)}`);
  }
  console.log(`first visit, gzip -9: ${(transfer / 1000).toFixed(1)} KB (${sizes.join(', ')})`);

  const server = await serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(work, 'chromium-profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });

  // From navigation to the first findings: the page's mark, counted from the navigation's start.
  const firstFindings = async (page) => {
    await page.goto(url);
    await page.waitForSelector('body[data-ready=true]', { timeout: 30000 });
    return page.evaluate(() => performance.getEntriesByName('vornc-first-findings')[0].startTime);
  };
  const cold = [];
  const warm = [];
  for (let i = 0; i < runs; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    cold.push(await firstFindings(page));
    warm.push(await firstFindings(page));
    await context.close();
  }
  console.log(`navigation to first findings: first visit ${median(cold).toFixed(0)} ms, again ${median(warm).toFixed(0)} ms (medians of ${runs})`);

  // From a keystroke to the findings of a 300-line program: the check is started 15 ms after the
  // last keystroke, and the time is counted from the key to the list filled anew.
  {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForSelector('body[data-ready=true]', { timeout: 30000 });
    const program = childProcess.execFileSync(genProgram, ['300']).toString().replace(/\r\n/g, '\n');
    await page.focus('.cm-content');
    await page.$eval('.cm-content', (content, text) => {
      const view = content.cmView.rootView.view;
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    }, program);
    const times = [];
    for (let i = 0; i < runs; i++) {
      await new Promise((resolve) => setTimeout(resolve, 150));
      const before = await page.$eval('#findings', (list) => Number(list.dataset.checked));
      const started = Date.now();
      await page.keyboard.press(i % 2 === 0 ? 'End' : 'Home');
      await page.keyboard.type(' ');
      await page.waitForFunction((count) => Number(document.getElementById('findings').dataset.checked) > count, { polling: 'mutation' }, before);
      times.push(Date.now() - started);
    }
    console.log(`keystroke to findings, 300 lines: ${median(times)} ms (median of ${runs})`);
    await page.close();
  }

  // A debugging action: from the key (F10, next) to the panel's console and state shown anew.
  // Each action replays the session, so the figure is that of the first few steps.
  {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForSelector('body[data-ready=true]', { timeout: 30000 });
    const program = 'defint n;\nlet n=03;\nloop:\ngosub sub;\nlet n=n-01;\nif n.>.0 goto loop;\nend\nsub:\nprint n;\nreturn\n';
    await page.$eval('.cm-content', (content, text) => {
      const view = content.cmView.rootView.view;
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    }, program);
    const shown = async (act) => {
      const before = await page.$eval('#debug-console', (console) => console.textContent);
      const started = Date.now();
      await act();
      await page.waitForFunction((text) => document.getElementById('debug-console').textContent !== text, { polling: 'mutation', timeout: 30000 }, before);
      return Date.now() - started;
    };
    await page.click('[role=tab][data-pane=debugger]');
    await shown(() => page.click('#debug-start'));
    const times = [];
    for (let i = 0; i < runs; i++) times.push(await shown(() => page.keyboard.press('F10')));
    console.log(`debugging step (next), in the page: ${median(times)} ms (median of ${runs})`);
    await page.close();
  }

  // The same inputs natively and in the page's worker.
  const folder = fs.mkdtempSync(path.join(work, 'programs-'));
  fs.writeFileSync(path.join(folder, 'big.bas'), childProcess.execFileSync(genProgram, ['10000']));
  fs.writeFileSync(path.join(folder, 'fits.bas'), childProcess.execFileSync(genProgram, ['--assemblable', '2620']));
  childProcess.spawnSync(path.join(nativeBin, 'vornc'), ['fits.bas', 'fits.asm'], { cwd: folder, stdio: 'ignore' });
  fs.writeFileSync(path.join(folder, 'spin.bas'), 'loop:\ngoto loop;\n');
  childProcess.spawnSync(path.join(nativeBin, 'vornc'), ['spin.bas', 'spin.asm'], { cwd: folder, stdio: 'ignore' });
  const files = {};
  for (const name of ['big.bas', 'fits.asm', 'spin.asm']) files[name] = new Uint8Array(fs.readFileSync(path.join(folder, name)));
  const cases = [
    { tool: 'vornc', args: ['big.bas', 'out.asm'], what: 'vornc, 10,000 lines' },
    { tool: 'vornasm', args: ['-o', 'out.s19', 'fits.asm'], what: 'vornasm, 10,031 lines' },
    { tool: 'vornsim', args: ['--max-steps', '100000000', 'spin.asm'], what: 'vornsim, 100,000,000 instructions' },
  ];
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector('body[data-ready=true]', { timeout: 30000 });
  for (const { tool, args: toolArgs, what } of cases) {
    const inPage = await page.evaluate(
      async (tool, toolArgs, arrays, runs) => {
        const files = Object.fromEntries(Object.entries(arrays).map(([name, bytes]) => [name, new Uint8Array(bytes)]));
        const worker = new Worker('worker.js', { type: 'module' });
        const ask = (id) => new Promise((resolve) => {
          worker.onmessage = (event) => resolve(event.data);
          worker.postMessage({ id, runs: [{ tool, args: toolArgs }], files });
        });
        await ask(0); // the module compiled once, as the page's workers keep it
        const times = [];
        let status = 0;
        for (let i = 1; i <= runs; i++) {
          const started = performance.now();
          status = (await ask(i)).results[0].status;
          times.push(performance.now() - started);
        }
        worker.terminate();
        return { milliseconds: times.sort((a, b) => a - b)[Math.floor(times.length / 2)], status };
      },
      tool, toolArgs, Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, Array.from(bytes)])), runs,
    );
    const here = nativeRuns(folder, tool, toolArgs);
    const statuses = here.status === inPage.status ? `exit status ${here.status} both` : `EXIT STATUS ${here.status} native, ${inPage.status} in the page`;
    console.log(`${what}: native ${here.milliseconds.toFixed(1)} ms, in the page ${inPage.milliseconds.toFixed(1)} ms, ` +
      `${(inPage.milliseconds / here.milliseconds).toFixed(2)}x (${statuses})`);
  }
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
})();
