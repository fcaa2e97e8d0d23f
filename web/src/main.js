// The playground page: the editor, the findings as you type, Run and Stop, the panes, the
// downloads, the examples, the share link and the program kept over a reload.
import { EditorState, StateEffect, StateField, RangeSet } from '@codemirror/state';
import {
  EditorView,
  keymap,
  lineNumbers,
  gutter,
  GutterMarker,
  Decoration,
  highlightActiveLine,
  highlightActiveLineGutter,
} from '@codemirror/view';
import { defaultKeymap, history as editHistory, historyKeymap } from '@codemirror/commands';
import { setDiagnostics, lintGutter } from '@codemirror/lint';
import examples from 'examples';
import { Tools } from './tools.js';
import { vornHighlighting } from './highlight.js';
import { diagnosticsOf, fixOf, showFindings } from './findings.js';
import { assemblyLines, profileOf, statsOf } from './results.js';
import { shareFragment, readFragment } from './share.js';
import { bytesOf, textOf } from './text.js';
import { DebugPanel, breakpointExtensions } from './debug_panel.js';

const $ = (id) => document.getElementById(id);
const kStoreKey = 'vornc-playground';
const workerUrl = new URL('worker.js', import.meta.url);
// The check runs in a worker of its own, so that a long run never holds the findings back.
const checker = new Tools(workerUrl);
const runner = new Tools(workerUrl);

let programName = 'prog.bas';
const stem = () => programName.replace(/\.[^.]*$/, '');

// --- The profile's heat map and the fault's line, in the editor's gutter and lines ---

const setHeat = StateEffect.define();
const heatField = StateField.define({
  create: () => new Map(),
  update(value, transaction) {
    for (const effect of transaction.effects) if (effect.is(setHeat)) return effect.value;
    return transaction.docChanged ? new Map() : value;
  },
});

class HeatMarker extends GutterMarker {
  constructor(line, figures, hottest) {
    super();
    this.line = line;
    this.figures = figures;
    this.level = Math.max(1, Math.round((figures.cycles / hottest) * 9));
  }
  eq(other) {
    return other.line === this.line && other.figures === this.figures && other.level === this.level;
  }
  toDOM() {
    const mark = document.createElement('div');
    mark.className = `heat heat-${this.level}`;
    mark.dataset.line = String(this.line);
    mark.dataset.cycles = String(this.figures.cycles);
    mark.title = `line ${this.line}: ${this.figures.cycles} cycles (${this.figures.share}), ${this.figures.instructions} instructions, entered ${this.figures.entered} times`;
    mark.textContent = '\u00a0';
    return mark;
  }
}

const heatGutter = gutter({
  class: 'cm-heat-gutter',
  markers(view) {
    const heat = view.state.field(heatField);
    if (heat.size === 0) return RangeSet.empty;
    let hottest = 1;
    for (const figures of heat.values()) hottest = Math.max(hottest, figures.cycles);
    const marks = [];
    for (const [line, figures] of [...heat.entries()].sort((a, b) => a[0] - b[0])) {
      if (line > view.state.doc.lines) continue;
      marks.push(new HeatMarker(line, figures, hottest).range(view.state.doc.line(line).from));
    }
    return RangeSet.of(marks);
  },
  initialSpacer: () => new HeatMarker(0, { cycles: 1, share: '', instructions: 0, entered: 0 }, 1),
});

const setMarkedLines = StateEffect.define();
const markedLines = StateField.define({
  create: () => Decoration.none,
  update(value, transaction) {
    value = value.map(transaction.changes);
    for (const effect of transaction.effects) if (effect.is(setMarkedLines)) value = effect.value;
    return value;
  },
  provide: (field) => EditorView.decorations.from(field),
});

function markLines(lines) {
  const doc = view.state.doc;
  const ranges = lines
    .filter(({ line }) => line >= 1 && line <= doc.lines)
    .sort((a, b) => a.line - b.line)
    .map(({ line, kind }) => Decoration.line({ class: `line-${kind}` }).range(doc.line(line).from));
  view.dispatch({ effects: setMarkedLines.of(Decoration.set(ranges)) });
}

// --- The editor ---

const breakpoints = breakpointExtensions((line) => debugPanel.toggle(line));

const view = new EditorView({
  parent: $('editor'),
  state: EditorState.create({
    doc: '',
    extensions: [
      breakpoints.gutter,
      breakpoints.field,
      lineNumbers({ domEventHandlers: breakpoints.lineNumberHandlers }),
      heatGutter,
      lintGutter(),
      editHistory(),
      highlightActiveLine(),
      highlightActiveLineGutter(),
      vornHighlighting,
      heatField,
      markedLines,
      keymap.of([
        { key: 'Mod-Enter', run: () => (runProgram(), true), preventDefault: true },
        ...defaultKeymap,
        ...historyKeymap,
      ]),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) {
          scheduleCheck();
          scheduleSave();
          debugPanel.end();
        }
        if (update.selectionSet || update.docChanged) showAssemblyOf(update.state.doc.lineAt(update.state.selection.main.head).number);
      }),
      EditorView.contentAttributes.of({ 'aria-label': 'VORN BASIC program' }),
    ],
  }),
});

function setProgram(text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, selection: { anchor: 0 } });
}

const programBytes = () => bytesOf(view.state.doc.toString());

function goToLine(line, column = 1) {
  const doc = view.state.doc;
  const target = doc.line(Math.min(Math.max(line, 1), doc.lines));
  view.dispatch({ selection: { anchor: Math.min(target.from + column - 1, target.to) }, scrollIntoView: true });
  view.focus();
}

// --- Findings as you type ---

let checkTimer = 0;
let checkRunning = false;
let checkAgain = false;
let firstCheckDone = false;

function scheduleCheck() {
  clearTimeout(checkTimer);
  checkTimer = setTimeout(check, 15);
}

async function check() {
  if (checkRunning) {
    checkAgain = true;
    return;
  }
  checkRunning = true;
  const doc = view.state.doc;
  const answer = await checker.run([{ tool: 'vorncheck', args: ['--format=json', programName] }], { [programName]: bytesOf(doc.toString()) });
  checkRunning = false;
  if (checkAgain) {
    checkAgain = false;
    check();
    return;
  }
  if (answer.failed) {
    $('findings').replaceChildren();
    setStatus(`the checker failed: ${answer.failed}`, 'failed');
    return;
  }
  const result = answer.results[0];
  let findings = [];
  try {
    findings = JSON.parse(textOf(result.stdout) || '[]');
  } catch {
    findings = [];
  }
  if (view.state.doc !== doc) return; // changed meanwhile; the next check shows it
  view.dispatch(setDiagnostics(view.state, diagnosticsOf(doc, findings)));
  showFindings($('findings'), findings, {
    onPick: (finding) => goToLine(finding.line, finding.column),
    onFix: (finding) => {
      const change = fixOf(view.state.doc, finding);
      if (change) view.dispatch({ changes: change });
    },
  });
  $('findings').dataset.checked = String(++checkCount);
  if (!firstCheckDone) {
    firstCheckDone = true;
    document.body.dataset.ready = 'true';
    performance.mark('vornc-first-findings');
  }
}
let checkCount = 0;

// --- The panes ---

let asmLines = [];

function showTab(name) {
  for (const tab of document.querySelectorAll('[role=tab]')) {
    const selected = tab.dataset.pane === name;
    tab.setAttribute('aria-selected', String(selected));
    $(tab.dataset.pane).hidden = !selected;
  }
}
for (const tab of document.querySelectorAll('[role=tab]')) tab.onclick = () => showTab(tab.dataset.pane);

// The pane shows this many lines at most; the whole text is the .asm download.
const kMostAssemblyLines = 50000;

function fillAssembly(lines) {
  asmLines = lines;
  const pane = $('asm');
  const fragment = document.createDocumentFragment();
  for (const line of lines.slice(0, kMostAssemblyLines)) {
    const row = document.createElement('div');
    row.className = 'asm-line';
    row.dataset.basic = String(line.basic);
    row.textContent = line.text === '' ? '\u00a0' : line.text;
    fragment.append(row);
  }
  if (lines.length > kMostAssemblyLines) {
    const rest = document.createElement('div');
    rest.className = 'asm-more';
    rest.textContent = `… ${lines.length - kMostAssemblyLines} more lines: download the .asm`;
    fragment.append(rest);
  }
  pane.replaceChildren(fragment);
}

$('asm').onclick = (event) => {
  const row = event.target.closest('.asm-line');
  if (!row || row.dataset.basic === '0') return;
  goToLine(Number(row.dataset.basic));
};

// Marks the assembly lines of BASIC line number and brings the first into view.
function showAssemblyOf(number) {
  const pane = $('asm');
  for (const row of pane.querySelectorAll('.asm-line.current')) row.classList.remove('current');
  if (asmLines.length === 0) return;
  const rows = pane.querySelectorAll(`.asm-line[data-basic="${number}"]`);
  for (const row of rows) row.classList.add('current');
  if (rows.length > 0 && !pane.hidden) {
    const top = rows[0].offsetTop - pane.offsetTop;
    if (top < pane.scrollTop || top > pane.scrollTop + pane.clientHeight - 20) pane.scrollTop = Math.max(0, top - 40);
  }
}

function setStatus(text, kind = '') {
  $('status').textContent = text;
  $('status').dataset.kind = kind;
}

// --- Run and Stop ---

let lastRun = null;

function stepLimit() {
  const steps = Number($('steps').value);
  return Number.isInteger(steps) && steps > 0 ? steps : 100000000;
}

// Run is off and Stop on while the run's worker is busy (a run, or a debugging step).
function showRunning(on) {
  $('run').disabled = on;
  $('stop').disabled = !on;
}

async function runProgram() {
  if (runner.busy) return;
  const name = programName;
  const asm = `${stem()}.asm`;
  showRunning(true);
  setStatus('running…', 'running');
  const started = performance.now();
  const answer = await runner.run(
    [
      { tool: 'vornc', args: [name, asm] },
      { tool: 'vorncheck', args: ['-q', '--annotate', `${stem()}.annotated`, name] },
      { tool: 'vornasm', args: ['-l', `${stem()}.lst`, '-m', `${stem()}.map`, '--source', name, asm] },
      { tool: 'vornsim', args: ['--stats', `--profile=${stem()}.profile`, '--max-steps', String(stepLimit()), name] },
    ],
    { [name]: programBytes() },
  );
  showRunning(false);
  if (answer.failed) {
    setStatus(answer.failed === 'stopped' ? 'stopped' : `the tools failed: ${answer.failed}`, 'stopped');
    return;
  }
  const [compile, , assemble, simulate] = answer.results;
  const files = answer.files;
  lastRun = { name, files };
  fillAssembly(files[`${stem()}.annotated`] ? assemblyLines(files[`${stem()}.annotated`]) : textOf(files[asm] || new Uint8Array()).split('\n').map((text) => ({ text, basic: 0 })));
  $('listing').textContent = files[`${stem()}.lst`] ? textOf(files[`${stem()}.lst`]) : textOf(assemble.stderr);
  $('output').textContent = textOf(simulate.stdout);
  const heat = files[`${stem()}.profile`] ? profileOf(files[`${stem()}.profile`], name) : new Map();
  view.dispatch({ effects: setHeat.of(heat) });
  const stats = statsOf(simulate.stderr);
  const marks = [];
  if (compile.status !== 0) {
    // vornc's own stop: its last console line says why ("Variable b at line 3 not defined!").
    const console = textOf(compile.stdout).split(/[\r\n]/).filter((line) => line !== '');
    const why = console[console.length - 1] || '';
    const line = /at line (\d+)/.exec(why);
    if (line) marks.push({ line: Number(line[1]), kind: 'fault' });
    setStatus(`vornc: exit status ${compile.status}: ${why}`, 'fault');
  } else {
    const fault = stats.rest.find((text) => /^[^:]+:\d+: /.test(text));
    const line = fault ? /^[^:]+:(\d+): /.exec(fault) : null;
    if (line) marks.push({ line: Number(line[1]), kind: 'fault' });
    const figures = `exit status ${simulate.status}, ${stats.cycles ?? 0} cycles`;
    setStatus(simulate.status === 0 ? figures : `${figures}: ${stats.rest.join(' ').replace(/\s+/g, ' ')}`, simulate.status === 0 ? 'ok' : 'fault');
  }
  markLines(marks);
  showAssemblyOf(view.state.doc.lineAt(view.state.selection.main.head).number);
  $('status').dataset.milliseconds = String(Math.round(performance.now() - started));
}

function stopRun() {
  if (!runner.busy) return;
  runner.stop();
}

$('run').onclick = runProgram;
$('stop').onclick = stopRun;

// --- Downloads: the native tools' outputs for a program file of the same name ---

const downloads = {
  asm: { extension: '.asm', runs: (n, s) => [{ tool: 'vornc', args: [n, `${s}.asm`] }] },
  s19: { extension: '.s19', runs: (n, s) => [{ tool: 'vornc', args: [n, `${s}.asm`] }, { tool: 'vornasm', args: [`${s}.asm`] }] },
  hex: { extension: '.hex', runs: (n, s) => [{ tool: 'vornc', args: [n, `${s}.asm`] }, { tool: 'vornasm', args: ['-o', `${s}.hex`, `${s}.asm`] }] },
  bin: { extension: '.bin', runs: (n, s) => [{ tool: 'vornc', args: [n, `${s}.asm`] }, { tool: 'vornasm', args: ['-o', `${s}.bin`, `${s}.asm`] }] },
  lst: {
    extension: '.lst',
    runs: (n, s) => [{ tool: 'vornc', args: [n, `${s}.asm`] }, { tool: 'vornasm', args: ['-l', `${s}.lst`, '--source', n, '-o', `${s}.s19`, `${s}.asm`] }],
  },
  map: { extension: '.map', runs: (n, s) => [{ tool: 'vornc', args: [n, `${s}.asm`] }, { tool: 'vornasm', args: ['-m', `${s}.map`, '-o', `${s}.s19`, `${s}.asm`] }] },
};

for (const [kind, download] of Object.entries(downloads)) {
  $(`download-${kind}`).onclick = async () => {
    const name = programName;
    const file = `${stem()}${download.extension}`;
    const answer = await checker.run(download.runs(name, stem()).map((run) => ({ ...run, stopUnless: 0 })), { [name]: programBytes() });
    const bytes = answer.files && answer.files[file];
    if (!bytes) {
      const failed = answer.results ? answer.results[answer.results.length - 1] : null;
      setStatus(`no ${file}: ${failed ? textOf(failed.stderr).split('\n')[0] || `exit status ${failed.status}` : answer.failed}`, 'failed');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = file;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  };
}

// --- The program's name, the examples, the share link, local storage ---

function setName(name) {
  const clean = name.replace(/[/\\\x00-\x1f]/g, '').trim();
  programName = clean === '' ? 'prog.bas' : clean;
  if ($('name').value !== programName) $('name').value = programName;
}
$('name').onchange = () => {
  setName($('name').value);
  scheduleCheck();
  scheduleSave();
};

const examplesMenu = $('examples');
for (const example of examples) {
  const option = document.createElement('option');
  option.value = example.name;
  option.textContent = example.name;
  examplesMenu.append(option);
}
examplesMenu.onchange = () => {
  const example = examples.find((item) => item.name === examplesMenu.value);
  examplesMenu.value = '';
  if (!example) return;
  setName(example.name);
  setProgram(example.text);
  view.focus();
};

let saveTimer = 0;
function scheduleSave() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(() => {
    try {
      localStorage.setItem(kStoreKey, JSON.stringify({ name: programName, text: view.state.doc.toString() }));
    } catch {
      // Storage full or refused (a private window): the program is simply not kept.
    }
  }, 300);
}

function storedProgram() {
  try {
    const value = JSON.parse(localStorage.getItem(kStoreKey) || 'null');
    return value && typeof value.text === 'string' ? value : null;
  } catch {
    return null;
  }
}

$('share').onclick = async () => {
  const fragment = await shareFragment(programName, view.state.doc.toString());
  history.replaceState(null, '', fragment);
  $('share-link').value = location.href;
  $('share-link').hidden = false;
  $('share-link').select();
  try {
    await navigator.clipboard.writeText(location.href);
    setStatus('the link to this program is in the address bar and on the clipboard', 'ok');
  } catch {
    setStatus('the link to this program is in the address bar', 'ok');
  }
};

// The debugger's keys, as in VS Code; with Alt the reverse forms.
const debugKeys = {
  F5: ['continue', 'reverse-continue'],
  F10: ['next', 'reverse-next'],
  F11: ['step', 'reverse-step'],
  'Shift+F11': ['finish', 'reverse-finish'],
};

document.addEventListener('keydown', (event) => {
  const debugKey = debugKeys[`${event.shiftKey ? 'Shift+' : ''}${event.key}`];
  if (debugKey && debugPanel.available) {
    event.preventDefault();
    showTab('debugger');
    debugPanel.act(debugKey[event.altKey ? 1 : 0]);
    return;
  }
  if ((event.ctrlKey || event.metaKey) && event.key === 'Enter') {
    event.preventDefault();
    runProgram();
  } else if (event.key === 'Escape' && runner.busy) {
    stopRun();
  }
});

// No exception escapes to the console: what goes wrong is told in the status line.
window.addEventListener('unhandledrejection', (event) => {
  event.preventDefault();
  setStatus(`failed: ${event.reason && event.reason.message ? event.reason.message : event.reason}`, 'failed');
});

async function openWith() {
  const shared = await readFragment(location.hash);
  if (shared && shared.error) {
    setName('prog.bas');
    setProgram('');
    setStatus(shared.error, 'failed');
    scheduleCheck();
    return;
  }
  if (shared) {
    setName(shared.name);
    setProgram(shared.text);
    scheduleCheck();
    if (shared.run) runProgram();
    return;
  }
  const stored = storedProgram();
  if (stored) {
    setName(typeof stored.name === 'string' ? stored.name : 'prog.bas');
    setProgram(stored.text);
  } else {
    setName(examples[0].name);
    setProgram(examples[0].text);
  }
  scheduleCheck();
}

window.addEventListener('hashchange', () => {
  if (location.hash.startsWith('#v')) openWith();
});

const debugPanel = new DebugPanel({
  tools: runner,
  prober: checker,
  program: () => ({ name: programName, bytes: programBytes() }),
  markCurrent: (line) => markLines(line ? [{ line, kind: 'current' }] : []),
  view,
  setStatus,
  stepLimit,
  running: showRunning,
});

showTab('output');
openWith();
debugPanel.probe();
