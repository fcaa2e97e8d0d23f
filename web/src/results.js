// Reading what the tools wrote: the assembly's lines with the BASIC line of each (from
// vorncheck --annotate), vornsim's profile table and its figures.
import { textOf } from './text.js';

// vornc's lines, each with the BASIC line it was written for (0 for the frame and the library).
// The annotated output is vornc's with "* N: TEXT" in front of line N's group.
export function assemblyLines(annotated) {
  const lines = [];
  let basic = 0;
  for (const line of textOf(annotated).split('\n')) {
    const note = /^\* (\d+): /.exec(line);
    if (note) {
      basic = Number(note[1]);
      continue;
    }
    if (line === "\tdb\t'VORN BASIC LIBRARY'") basic = 0;
    lines.push({ text: line, basic });
  }
  if (lines.length > 0 && lines[lines.length - 1].text === '') lines.pop();
  return lines;
}

// The cycles of each BASIC line from vornsim's profile table: Map line -> { cycles, share,
// instructions, entered }.
export function profileOf(table, programName) {
  const lines = new Map();
  const escaped = programName.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const row = new RegExp(`^\\s*(\\d+)\\s+([\\d.]+%)\\s+(\\d+)\\s+(\\d+)\\s+${escaped}:(\\d+)\\s`);
  for (const line of textOf(table).split('\n')) {
    const match = row.exec(line);
    if (match) {
      lines.set(Number(match[5]), {
        cycles: Number(match[1]),
        share: match[2],
        instructions: Number(match[3]),
        entered: Number(match[4]),
      });
    }
  }
  return lines;
}

// vornsim's --stats figures on standard error: { instructions, cycles } and the other lines.
export function statsOf(stderr) {
  const figures = {};
  const rest = [];
  for (const line of textOf(stderr).split('\n')) {
    const match = /^(instructions|cycles): (\d+)$/.exec(line);
    if (match) figures[match[1]] = Number(match[2]);
    else if (line !== '') rest.push(line);
  }
  return { ...figures, rest };
}
