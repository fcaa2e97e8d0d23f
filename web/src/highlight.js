// VORN BASIC's highlighting from the TextMate grammar the editors use (editors/textmate/): each
// pattern reads a whole line, and each capture is one class of piece. A piece gets the CSS class
// "vb-" and the first word of its scope (keyword, storage, entity, variable, constant, string,
// comment, invalid, punctuation), and its whole scope as a second class, dots made dashes.
import { Decoration, ViewPlugin } from '@codemirror/view';
import { RangeSetBuilder } from '@codemirror/state';
import grammar from '../../editors/textmate/vornbasic.tmLanguage.json';

const patterns = grammar.patterns.map((pattern) => ({
  re: new RegExp(pattern.match, 'd'),
  marks: Object.fromEntries(
    Object.entries(pattern.captures).map(([group, capture]) => [
      group,
      Decoration.mark({ class: `vb-${capture.name.split('.')[0]} vb-${capture.name.replace(/\./g, '-')}` }),
    ]),
  ),
}));

// The pieces of one line, as [from, to, mark] within it, in order and apart.
export function linePieces(text) {
  for (const { re, marks } of patterns) {
    const match = re.exec(text);
    if (!match) continue;
    const pieces = [];
    for (const [group, mark] of Object.entries(marks)) {
      const span = match.indices[Number(group)];
      if (span && span[1] > span[0]) pieces.push([span[0], span[1], mark]);
    }
    pieces.sort((a, b) => a[0] - b[0]);
    const apart = [];
    let end = 0;
    for (const piece of pieces) {
      if (piece[0] < end) continue;
      apart.push(piece);
      end = piece[1];
    }
    return apart;
  }
  return [];
}

function decorate(view) {
  const builder = new RangeSetBuilder();
  for (const { from, to } of view.visibleRanges) {
    for (let at = from; at <= to; ) {
      const line = view.state.doc.lineAt(at);
      // A line longer than any the compiler reads is shown plain beyond its first 1000 characters.
      for (const [start, end, mark] of linePieces(line.text.slice(0, 1000))) builder.add(line.from + start, line.from + end, mark);
      at = line.to + 1;
    }
  }
  return builder.finish();
}

export const vornHighlighting = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorations = decorate(view);
    }
    update(update) {
      if (update.docChanged || update.viewportChanged) this.decorations = decorate(update.view);
    }
  },
  { decorations: (plugin) => plugin.decorations },
);
