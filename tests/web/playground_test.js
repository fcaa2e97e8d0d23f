// The playground in Debian's chromium, headless, driven by puppeteer-core: the built page is
// served under a path prefix from a small static server, and each step is done as a user does it
// (typing, clicking, keys, pasting) and checked against the native tools run on the same file.
// Usage: node playground_test.js CHROMIUM WEB_DIR NATIVE_BIN WORK_DIR
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../support/static_server.js');

const [chromium, webDir, nativeBin, work] = process.argv.slice(2).map((arg) => path.resolve(arg));
const prefix = '/some/folder/';


// Runs a native tool in folder; its status and output.
function native(folder, tool, ...args) {
  const run = childProcess.spawnSync(path.join(nativeBin, tool), args, { cwd: folder });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr.toString() };
}

// The native tools' files for program text named name, in a folder of their own.
function nativeFiles(name, text) {
  const folder = fs.mkdtempSync(path.join(work, 'native-'));
  const stem = name.replace(/\.bas$/, '');
  fs.writeFileSync(path.join(folder, name), text);
  native(folder, 'vornc', name, `${stem}.asm`);
  native(folder, 'vornasm', `${stem}.asm`);
  native(folder, 'vornasm', '-o', `${stem}.hex`, `${stem}.asm`);
  native(folder, 'vornasm', '-o', `${stem}.bin`, `${stem}.asm`);
  native(folder, 'vornasm', '-l', `${stem}.lst`, '--source', name, '-o', `${folder}/listed.s19`, `${stem}.asm`);
  native(folder, 'vornasm', '-m', `${stem}.map`, '-o', `${folder}/mapped.s19`, `${stem}.asm`);
  const run = native(folder, 'vornsim', '--stats', name);
  return { folder, run };
}

const steps = [];
const step = (name, body) => steps.push({ name, body });

async function editorText(page) {
  return page.$eval('.cm-content', (content) => content.cmView.rootView.view.state.doc.toString());
}

// Types text into the editor after removing what it holds, as a user does. (A click would put
// the cursor where it lands, after the keys, in a long document.)
async function typeProgram(page, text) {
  await page.focus('.cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

// Pastes text into the editor, replacing everything.
async function pasteProgram(page, text) {
  await page.focus('.cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.$eval(
    '.cm-content',
    (content, pasted) => {
      const data = new DataTransfer();
      data.setData('text/plain', pasted);
      content.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    },
    text,
  );
}

async function checkedAfter(page, change) {
  const before = await page.$eval('#findings', (list) => Number(list.dataset.checked || 0));
  await change();
  await page.waitForFunction((count) => Number(document.getElementById('findings').dataset.checked || 0) > count, { timeout: 20000 }, before);
  // The check of the last keystroke.
  await new Promise((resolve) => setTimeout(resolve, 100));
  await page.waitForFunction(() => true);
}

async function findings(page) {
  return page.$$eval('#findings .finding', (list) => list.map((item) => ({ line: Number(item.dataset.line), name: item.dataset.name, text: item.textContent })));
}

async function runAndWait(page, start = () => page.click('#run')) {
  await page.waitForFunction(() => !document.getElementById('run').disabled);
  await page.$eval('#status', (status) => (status.textContent = ''));
  await start();
  await page.waitForFunction(() => /^(exit status|vornc:|stopped|failed)/.test(document.getElementById('status').textContent), { timeout: 60000 });
  return page.$eval('#status', (status) => status.textContent);
}

const program = 'defint a;\npritn "HI";\nlet a=01;\nloop:\nprint a;\nlet a=a+01;\nif a.<.03 goto loop;\nend\n';
const fixed = program.replace('pritn', 'print');

step('opens with the first example and its findings', async ({ page, url }) => {
  const started = Date.now();
  await page.goto(url);
  await page.waitForSelector('body[data-ready=true]', { timeout: 20000 });
  console.log(`first findings after ${Date.now() - started} ms (not judged)`);
  assert.equal(await editorText(page), fs.readFileSync(path.join(__dirname, '..', '..', 'examples', 'hello.bas'), 'latin1'));
  assert.equal(await page.$eval('#name', (name) => name.value), 'hello.bas');
  await page.$eval('#name', (name) => {
    name.value = 'prog.bas';
    name.dispatchEvent(new Event('change'));
  });
});

step('shows a finding as you type and fixes it with its fix-it', async ({ page }) => {
  await checkedAfter(page, () => typeProgram(page, program));
  assert.equal(await editorText(page), program);
  const shown = await findings(page);
  assert.deepEqual(shown.map((finding) => [finding.line, finding.name]), [[2, 'near-miss']]);
  assert.match(shown[0].text, /'pritn' is no statement word/);
  assert.ok(await page.$('.cm-lintRange-warning'), 'the finding is underlined');
  await checkedAfter(page, () => page.click('#findings .finding[data-line="2"] .fixit'));
  assert.equal(await editorText(page), fixed);
  assert.deepEqual(await findings(page), []);
});

step('runs with Ctrl-Enter: output, status and heat map as the native vornsim', async ({ page, shots }) => {
  const { run } = nativeFiles('prog.bas', fixed);
  const status = await runAndWait(page, async () => {
    await page.click('.cm-content');
    await page.keyboard.down('Control');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Control');
  });
  const cycles = /cycles: (\d+)/.exec(run.stderr)[1];
  assert.equal(status, `exit status 0, ${cycles} cycles`);
  assert.equal(await page.$eval('#output', (output) => output.textContent), run.stdout.toString());
  const heat = await page.$$eval('.heat[data-line]', (marks) => marks.map((mark) => Number(mark.dataset.line)));
  assert.ok(heat.includes(5) && heat.includes(7), `heat marks on the loop's lines: ${heat}`);
  await page.screenshot({ path: shots });
});

step('links the assembly and the BASIC lines both ways', async ({ page }) => {
  const native = fs.readFileSync(path.join(nativeFiles('prog.bas', fixed).folder, 'prog.asm'), 'latin1');
  await page.click('[role=tab][data-pane=asm]');
  const rows = await page.$$eval('#asm .asm-line', (lines) => lines.map((line) => line.textContent.replace(/^\u00a0$/, '')));
  assert.equal(rows.join('\n') + '\n', native);
  // The cursor on line 6 marks its group, and only it.
  await page.focus('.cm-content');
  await page.keyboard.down('Control');
  await page.keyboard.press('Home');
  await page.keyboard.up('Control');
  for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowDown');
  const marked = await page.$$eval('#asm .asm-line.current', (lines) => lines.map((line) => [line.dataset.basic, line.textContent]));
  assert.ok(marked.length >= 3 && marked.every(([basic]) => basic === '6'), JSON.stringify(marked));
  assert.ok(marked.some(([, text]) => text.includes('lib_sum')));
  // A click on code of line 3 puts the cursor on line 3.
  await page.click('#asm .asm-line[data-basic="3"]');
  const line = await page.$eval('.cm-content', (content) => {
    const state = content.cmView.rootView.view.state;
    return state.doc.lineAt(state.selection.main.head).number;
  });
  assert.equal(line, 3);
});

step('downloads the native tools\' files byte for byte', async ({ page, client, downloads }) => {
  const { folder } = nativeFiles('prog.bas', fixed);
  await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  for (const extension of ['s19', 'asm', 'hex', 'bin', 'lst', 'map']) {
    const file = path.join(downloads, `prog.${extension}`);
    fs.rmSync(file, { force: true });
    await page.click(`#download-${extension}`);
    for (let waited = 0; !fs.existsSync(file) && waited < 200; waited++) await new Promise((resolve) => setTimeout(resolve, 50));
    assert.ok(fs.existsSync(file), `prog.${extension} downloaded`);
    assert.deepEqual(fs.readFileSync(file), fs.readFileSync(path.join(folder, `prog.${extension}`)), `prog.${extension}`);
  }
});

step('shows a fault with its BASIC line, and vornc\'s stop with its line', async ({ page }) => {
  const cases = [
    { text: 'defint a;\nlet a=01;\nprint "x";\n', line: 3, status: /^exit status 2, \d+ cycles: prog\.bas:3: run-time fault/ },
    { text: 'defint a;\nlet a=b;\nend\n', line: 2, status: /^vornc: exit status 1: Variable b at line 2 not defined!$/ },
  ];
  for (const { text, line, status } of cases) {
    await pasteProgram(page, text);
    assert.match(await runAndWait(page), status);
    const faults = await page.$$eval('.cm-line.line-fault', (lines) => lines.map((item) => item.textContent));
    assert.deepEqual(faults, [text.split('\n')[line - 1]]);
    assert.equal(await page.$eval('#output', (output) => output.textContent), text.includes('print') ? 'x\n' : '');
  }
});

step('an endless loop ends at the step limit, or with Stop; then runs go on', async ({ page }) => {
  await pasteProgram(page, 'loop:\ngoto loop;\n');
  await page.$eval('#steps', (steps) => (steps.value = '1000'));
  assert.match(await runAndWait(page), /^exit status 2, \d+ cycles: prog\.bas:2: run-time fault .*more than 1000 instructions/);
  await page.$eval('#steps', (steps) => (steps.value = '2000000000'));
  const status = await runAndWait(page, async () => {
    await page.click('#run');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await page.$eval('#stop', (stop) => stop.disabled), false);
    await page.click('#stop');
  });
  assert.equal(status, 'stopped');
  await page.$eval('#steps', (steps) => (steps.value = '100000000'));
  await pasteProgram(page, fixed);
  assert.match(await runAndWait(page), /^exit status 0, \d+ cycles$/);
});

step('bad input: several MiB and binary junk leave the page working', async ({ page }) => {
  const big = 'defint a;\n' + 'let a=a+01;\n'.repeat(300000) + 'print a;\nend\n';
  await checkedAfter(page, () => pasteProgram(page, big));
  let junk = '';
  for (let i = 0; i < 4000; i++) junk += String.fromCharCode((i * 7919) % 65533 + 1);
  await checkedAfter(page, () => pasteProgram(page, junk));
  assert.match(await runAndWait(page), /^(exit status \d+, \d+ cycles|vornc: exit status)/);
  await checkedAfter(page, () => pasteProgram(page, fixed));
  assert.match(await runAndWait(page), /^exit status 0, \d+ cycles$/);
});

step('debugger: a breakpoint from the gutter, steps forwards and back, variables and the gosub chain', async ({ page }) => {
  await page.click('[role=tab][data-pane=output]');
  // The page's tools are built from the same tree as the native ones: the panel is there when
  // the native vornsim has its debugger.
  const nativeDebugger = native(work, 'vornsim', '--help').stdout.toString().includes('--debug');
  assert.equal(!(await page.$eval('[data-pane=debugger]', (tab) => tab.hidden)), nativeDebugger, 'the panel is shown where vornsim has --debug');
  if (!nativeDebugger) {
    console.log('skipped: the tools have no debugger (vornsim --debug)');
    return;
  }
  const source = 'defint n;\nlet n=03;\nloop:\ngosub sub;\nlet n=n-01;\nif n.>.0 goto loop;\nend\nsub:\nprint n;\nreturn\n';
  await pasteProgram(page, source);
  await page.click('[role=tab][data-pane=debugger]');
  const gutterLine = await page.evaluateHandle(() => [...document.querySelectorAll('.cm-lineNumbers .cm-gutterElement')].find((item) => item.textContent === '9'));
  await gutterLine.click();
  assert.equal((await page.$$('.cm-breakpoint-gutter .breakpoint')).length, 1);
  const at = async (act) => {
    const before = await page.$eval('#debug-console', (console) => console.textContent);
    await act();
    await page.waitForFunction((text) => document.getElementById('debug-console').textContent !== text, { timeout: 20000 }, before);
    return page.$eval('#debug-state', (state) => Number(state.dataset.line));
  };
  const key = (name, modifier) => async () => {
    if (modifier) await page.keyboard.down(modifier);
    await page.keyboard.press(name);
    if (modifier) await page.keyboard.up(modifier);
  };
  assert.equal(await at(() => page.click('#debug-start')), 1);
  assert.equal(await at(key('F5')), 9);
  const frames = await page.$$eval('#frames tr', (rows) => rows.map((row) => row.cells[1].textContent));
  assert.deepEqual(frames, ['line 9', 'line 4']);
  const variables = await page.$$eval('#variables tr', (rows) => rows.map((row) => [row.cells[0].textContent, row.cells[1].textContent]));
  assert.deepEqual(variables, [['n', '3']]);
  const registers = await page.$$eval('#registers tr', (rows) => rows.map((row) => row.cells[0].textContent));
  assert.deepEqual(registers, ['a', 'b', 'x', 'sp', 'pc', 'cc']);
  assert.equal(await at(key('F10')), 10);
  assert.equal(await at(key('F10', 'Alt')), 9);
  assert.equal(await at(key('F11', 'Shift')), 5);
  assert.deepEqual(await page.$$eval('.cm-line.line-current', (lines) => lines.map((line) => line.textContent)), ['let n=n-01;']);
  // Back one line in time from the line after the gosub: into the gosub's return.
  assert.equal(await at(() => page.click('#debug-reverse-step')), 10);
  await page.click('#debug-kill');
  assert.deepEqual(await page.$$('.cm-line.line-current'), []);
  // An endless loop under continue: it ends at the step limit, or Stop ends it.
  await pasteProgram(page, 'loop:\ngoto loop;\n');
  await page.$eval('#steps', (steps) => (steps.value = '1000'));
  await at(() => page.click('#debug-start'));
  await at(key('F5'));
  assert.match(await page.$eval('#debug-console', (console) => console.textContent), /more than 1000 instructions[^]*Program exited with status 2/);
  await page.$eval('#steps', (steps) => (steps.value = '2000000000'));
  await at(() => page.click('#debug-start'));
  await page.keyboard.press('F5');
  await page.waitForFunction(() => !document.getElementById('stop').disabled, { timeout: 5000 });
  await page.click('#stop');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'stopped', { timeout: 20000 });
  await page.$eval('#steps', (steps) => (steps.value = '100000000'));
  await pasteProgram(page, fixed);
});

step('a share link with &run opens and runs the program; a broken one says so', async ({ browser, page }) => {
  await pasteProgram(page, fixed);
  await page.click('#share');
  await page.waitForFunction(() => location.hash.startsWith('#v1='), { timeout: 10000 });
  const link = await page.evaluate(() => location.href);
  assert.match(link, /#v1=[A-Za-z0-9_-]+$/);
  const other = await browser.newPage();
  await other.goto(`${link}&run`);
  await other.waitForFunction(() => /^exit status/.test(document.getElementById('status').textContent), { timeout: 30000 });
  assert.equal(await other.$eval('#output', (output) => output.textContent), nativeFiles('prog.bas', fixed).run.stdout.toString());
  assert.equal(await editorText(other), fixed);
  // A link of version 1 made once and kept: the format read as it was written then.
  await other.goto(`${link.replace(/#.*/, '')}#v1=q1bKS8xNVbJSys9J0UtKLFbSUSpJrShRslIqKMrMK1GIUfL3cVHw8fTzjlGyjslLzUuJyVOqBQA&run`);
  await other.waitForFunction(() => /^exit status/.test(document.getElementById('status').textContent), { timeout: 30000 });
  assert.equal(await editorText(other), 'print "OLD LINK";\nend\n');
  assert.equal(await other.$eval('#name', (name) => name.value), 'old.bas');
  assert.equal(await other.$eval('#output', (output) => output.textContent), 'OLD LINK\n');
  for (const broken of ['#v1=@@@', '#v1=AAAA', '#v9=abc', '#v1']) {
    await other.goto(`${link.replace(/#.*/, '')}${broken}`);
    await other.waitForFunction(() => /share link/.test(document.getElementById('status').textContent), { timeout: 20000 });
    assert.equal(await editorText(other), '');
  }
  await other.close();
});

step('the last program survives a reload', async ({ page, url }) => {
  await pasteProgram(page, 'print "KEPT";\nend\n');
  await new Promise((resolve) => setTimeout(resolve, 600));
  await page.goto(url);
  await page.waitForSelector('body[data-ready=true]', { timeout: 20000 });
  assert.equal(await editorText(page), 'print "KEPT";\nend\n');
  assert.equal(await page.$eval('#name', (name) => name.value), 'prog.bas');
});

step('at 360 px nothing runs off the side, and the panes keep their places when they fill', async ({ page }) => {
  await page.setViewport({ width: 360, height: 740 });
  const boxes = () => page.$$eval('#editor, #findings, #output, #status, #run', (parts) => parts.map((part) => JSON.stringify(part.getBoundingClientRect())));
  const before = await boxes();
  await runAndWait(page);
  assert.deepEqual(await boxes(), before);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360), 'no sideways scrolling');
  const run = await page.$eval('#run', (button) => button.getBoundingClientRect().right);
  assert.ok(run <= 360);
  await page.setViewport({ width: 1200, height: 800 });
});

(async () => {
  fs.mkdirSync(work, { recursive: true });
  const server = await serve(webDir, prefix);
  const url = `http://127.0.0.1:${server.address().port}${prefix}`;
  const profile = fs.mkdtempSync(path.join(work, 'chromium-profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, defaultViewport: { width: 1200, height: 800 } });
  const problems = [];
  const watch = (page) => {
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warning') problems.push(`console ${message.type()}: ${message.text()}`);
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  };
  browser.on('targetcreated', async (target) => {
    const page = await target.page();
    if (page) watch(page);
  });
  const page = await browser.newPage();
  watch(page);
  const client = await page.createCDPSession();
  const context = { browser, page, client, url, shots: path.join(work, 'playground.png'), downloads: path.join(work, 'downloads') };
  fs.mkdirSync(context.downloads, { recursive: true });
  let failed = 0;
  for (const { name, body } of steps) {
    try {
      await body(context);
      console.log(`ok: ${name}`);
    } catch (error) {
      failed++;
      console.log(`FAILED: ${name}\n${error.stack}`);
      await page.screenshot({ path: path.join(work, 'failed.png') }).catch(() => {});
    }
  }
  if (problems.length > 0) {
    failed++;
    console.log(`FAILED: the console stays clean\n${problems.join('\n')}`);
  }
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  console.log(`screenshot after a run: ${context.shots}`);
  process.exit(failed === 0 ? 0 : 1);
})();
