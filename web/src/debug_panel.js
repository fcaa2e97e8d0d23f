// The debugging panel over vornsim's debugger (`vornsim --debug --batch -x FILE`): breakpoints
// by a click in the line numbers, step, next, finish, continue and their reverse forms, the
// current line marked, the registers, the variables and the gosub chain.
//
// The worker keeps nothing between runs, so a session is the list of its commands: each action
// adds one and runs the whole list anew on the program, which the debugger replays exactly. The
// run is made twice in one request, the second time with `info registers`, `info variables` and
// `backtrace` behind the list; what the second printed beyond the first is the machine's state.
// When the tools have no debugger (vornsim --help does not offer --debug), the panel stays hidden
// and the keys do nothing.
import { StateEffect, StateField, RangeSet } from '@codemirror/state';
import { gutter, GutterMarker } from '@codemirror/view';
import { textOf } from './text.js';

const toggleBreakpoint = StateEffect.define();
const breakpointField = StateField.define({
  create: () => new Set(),
  update(lines, transaction) {
    for (const effect of transaction.effects) {
      if (!effect.is(toggleBreakpoint)) continue;
      lines = new Set(lines);
      if (lines.has(effect.value)) lines.delete(effect.value);
      else lines.add(effect.value);
    }
    return lines;
  },
});

class BreakpointMarker extends GutterMarker {
  constructor(className) {
    super();
    this.className = className;
  }
  eq(other) {
    return other.className === this.className;
  }
  toDOM() {
    const mark = document.createElement('div');
    mark.className = this.className;
    mark.textContent = '●';
    return mark;
  }
}
const breakpointMarker = new BreakpointMarker('breakpoint');
// The gutter's width, kept while it has no breakpoint.
const spacerMarker = new BreakpointMarker('breakpoint-spacer');

// The breakpoints' gutter: a click on it (or on a line number) sets or clears one.
export function breakpointExtensions(onToggle) {
  const clicked = {
    mousedown(view, line) {
      onToggle(view.state.doc.lineAt(line.from).number);
      return true;
    },
  };
  return {
    field: breakpointField,
    gutter: gutter({
      class: 'cm-breakpoint-gutter',
      markers(view) {
        const lines = [...view.state.field(breakpointField)].filter((line) => line <= view.state.doc.lines).sort((a, b) => a - b);
        return RangeSet.of(lines.map((line) => breakpointMarker.range(view.state.doc.line(line).from)));
      },
      initialSpacer: () => spacerMarker,
      domEventHandlers: clicked,
    }),
    lineNumberHandlers: clicked,
  };
}

// The machine's state from the text `info registers`, `info variables` and `backtrace` printed.
export function stateOf(text) {
  const registers = [];
  const variables = [];
  const frames = [];
  for (const line of text.split('\n')) {
    let match;
    if ((match = /^(a|b|x|sp|pc|cc) +(\$[0-9A-Fa-f]+) *(.*)$/.exec(line))) registers.push({ name: match[1], hex: match[2], rest: match[3] });
    else if ((match = /^(integer|char|var|byte|word) (\S+) = (-?\d+)$/.exec(line))) variables.push({ kind: match[1], name: match[2], value: match[3] });
    else if ((match = /^#(\d+) +line (\d+)\t(.*)$/.exec(line))) frames.push({ line: Number(match[2]), text: match[3] });
    else if ((match = /^#(\d+) +(\$[0-9A-Fa-f]+.*)$/.exec(line))) frames.push({ line: 0, text: match[2] });
  }
  return { registers, variables, frames };
}

export class DebugPanel {
  // tools: the run's worker (tools.js); probe: another, for the question whether there is a
  // debugger, so that it holds no run back; program(): { name, bytes }; markCurrent(line or 0);
  // view: the editor; setStatus(text, kind); stepLimit(): the step limit's number;
  // running(on): Run and Stop show that the worker is busy, so that Stop ends a long continue.
  constructor({ tools, prober, program, markCurrent, view, setStatus, stepLimit, running }) {
    this.tools = tools;
    this.prober = prober;
    this.program = program;
    this.markCurrent = markCurrent;
    this.view = view;
    this.setStatus = setStatus;
    this.stepLimit = stepLimit;
    this.running = running;
    this.commands = null; // null: no session
    this.numbers = new Map(); // line -> the debugger's number of its breakpoint
    this.nextNumber = 1;
    this.available = false;
  }

  // Whether the tools have the debugger; shows the panel when they do.
  async probe() {
    const answer = await this.prober.run([{ tool: 'vornsim', args: ['--help'] }], {});
    this.available = !answer.failed && textOf(answer.results[0].stdout).includes('--debug');
    for (const part of document.querySelectorAll('.needs-debugger')) part.hidden = !this.available;
    for (const [id, command] of Object.entries(DebugPanel.buttons)) {
      const button = document.getElementById(id);
      if (button) button.onclick = () => this.act(command);
    }
    return this.available;
  }

  // A breakpoint set or cleared in the gutter; in a session, also in the debugger.
  toggle(line) {
    this.view.dispatch({ effects: toggleBreakpoint.of(line) });
    if (this.commands === null) return;
    if (this.numbers.has(line)) {
      this.commands.push(`delete ${this.numbers.get(line)}`);
      this.numbers.delete(line);
    } else {
      this.commands.push(`break ${line}`);
      this.numbers.set(line, this.nextNumber++);
    }
  }

  // The program changed: the session ends.
  end() {
    if (this.commands === null) return;
    this.commands = null;
    this.markCurrent(0);
    document.getElementById('debug-state').dataset.session = 'none';
  }

  async act(command) {
    if (!this.available || this.tools.busy) return;
    if (command === 'kill') {
      this.end();
      return;
    }
    if (this.commands === null || command === 'start') {
      // A temporary breakpoint at the first line that has code, then the user's breakpoints.
      this.commands = ['tbreak 1'];
      this.numbers = new Map();
      this.nextNumber = 2;
      for (const line of [...this.view.state.field(breakpointField)].sort((a, b) => a - b)) {
        this.commands.push(`break ${line}`);
        this.numbers.set(line, this.nextNumber++);
      }
      this.commands.push('run');
      if (command !== 'start') this.commands.push(command);
    } else {
      this.commands.push(command);
    }
    await this.show();
  }

  async show() {
    const { name, bytes } = this.program();
    const script = this.commands.join('\n') + '\n';
    const probe = `${script}info registers\ninfo variables\nbacktrace\n`;
    const encoder = new TextEncoder();
    const steps = String(this.stepLimit());
    this.running(true);
    const answer = await this.tools.run(
      [
        { tool: 'vornsim', args: ['--debug', '--batch', '--max-steps', steps, '-x', 'session.gdb', name] },
        { tool: 'vornsim', args: ['--debug', '--batch', '--max-steps', steps, '-x', 'state.gdb', name] },
      ],
      { [name]: bytes, 'session.gdb': encoder.encode(script), 'state.gdb': encoder.encode(probe) },
    );
    this.running(false);
    if (answer.failed) {
      this.setStatus(answer.failed === 'stopped' ? 'stopped' : `the debugger failed: ${answer.failed}`, 'stopped');
      this.end();
      return;
    }
    const [session, state] = answer.results;
    const transcript = textOf(session.stdout);
    const tail = textOf(state.stdout.subarray(session.stdout.length));
    const { registers, variables, frames } = stateOf(tail);
    const current = frames.length > 0 ? frames[0].line : 0;
    this.markCurrent(current);
    const host = document.getElementById('debug-state');
    host.dataset.session = 'on';
    host.dataset.line = String(current);
    fill('registers', registers.map((r) => [r.name, r.hex, r.rest]));
    fill('variables', variables.map((v) => [v.name, v.value, v.kind]));
    fill('frames', frames.map((f, i) => [`#${i}`, f.line ? `line ${f.line}` : '', f.text]));
    const console = document.getElementById('debug-console');
    console.textContent = transcript.split('\n').slice(-200).join('\n') + textOf(session.stderr);
    console.scrollTop = console.scrollHeight;
    const last = transcript.trim().split('\n').pop() || '';
    this.setStatus(/^Program exited|run-time fault/.test(last) || /Program exited/.test(transcript.slice(-200)) ? last : current ? `stopped at line ${current}` : last, 'ok');
    if (current) {
      const line = this.view.state.doc.line(Math.min(current, this.view.state.doc.lines));
      this.view.dispatch({ selection: { anchor: line.from }, scrollIntoView: true });
    }
  }
}

// The panel's buttons and the commands they add.
DebugPanel.buttons = {
  'debug-start': 'start',
  'debug-step': 'step',
  'debug-next': 'next',
  'debug-finish': 'finish',
  'debug-continue': 'continue',
  'debug-reverse-step': 'reverse-step',
  'debug-reverse-next': 'reverse-next',
  'debug-reverse-finish': 'reverse-finish',
  'debug-reverse-continue': 'reverse-continue',
  'debug-kill': 'kill',
};

function fill(id, rows) {
  const table = document.getElementById(id);
  table.replaceChildren(
    ...rows.map((cells) => {
      const row = document.createElement('tr');
      for (const cell of cells) {
        const td = document.createElement('td');
        td.textContent = cell;
        row.append(td);
      }
      return row;
    }),
  );
}
