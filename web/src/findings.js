// vorncheck's findings (its --format=json) as the editor's diagnostics, with the fix-it as an
// action, and as the list under the editor: one element per finding, data-line its line.
import { offsetOfColumn } from './text.js';

// The text vorncheck shows for the finding: "LINE:COLUMN: SEVERITY: TEXT [-WNAME]" and its notes.
function messageOf(finding) {
  let text = `${finding.text}${finding.name ? ` [-W${finding.name}]` : ''}`;
  for (const note of finding.notes || []) text += `\nnote: ${note.line}:${note.column}: ${note.text}`;
  return text;
}

function rangeOf(doc, lineNumber, column, endColumn) {
  const line = doc.line(Math.min(Math.max(lineNumber, 1), doc.lines));
  const from = line.from + offsetOfColumn(line.text, column);
  const to = line.from + offsetOfColumn(line.text, (endColumn || column) + 1);
  return { from, to: Math.max(from, to) };
}

// The fix-it's change in the document.
export function fixOf(doc, finding) {
  if (!finding.fixit) return null;
  const { from, to } = rangeOf(doc, finding.line, finding.fixit.column, finding.fixit.end_column);
  return { from, to, insert: finding.fixit.text };
}

export function diagnosticsOf(doc, findings) {
  return findings.map((finding) => {
    const { from, to } = rangeOf(doc, finding.line, finding.column, finding.end_column);
    const diagnostic = {
      from,
      to,
      severity: finding.severity === 'error' ? 'error' : finding.severity === 'note' ? 'info' : 'warning',
      source: 'vorncheck',
      message: messageOf(finding),
    };
    if (finding.fixit) {
      diagnostic.actions = [
        {
          name: `fix: ${JSON.stringify(finding.fixit.text)}`,
          apply(view) {
            const change = fixOf(view.state.doc, finding);
            if (change) view.dispatch({ changes: change });
          },
        },
      ];
    }
    return diagnostic;
  });
}

// Fills the list: one .finding element each, with its fix-it's button.
// The list shows this many at most; the editor marks them all.
const kMostListed = 1000;

export function showFindings(list, findings, { onPick, onFix }) {
  list.replaceChildren();
  for (const finding of findings.slice(0, kMostListed)) {
    const item = document.createElement('div');
    item.className = `finding finding-${finding.severity}`;
    item.dataset.line = String(finding.line);
    item.dataset.name = finding.name || '';
    const where = document.createElement('button');
    where.className = 'finding-text';
    where.textContent = `${finding.line}:${finding.column}: ${finding.severity}: ${messageOf(finding)}`;
    where.onclick = () => onPick(finding);
    item.append(where);
    if (finding.fixit) {
      const fix = document.createElement('button');
      fix.className = 'fixit';
      fix.textContent = finding.fixit.text.trim() === '' ? 'fix' : `fix: ${finding.fixit.text}`;
      fix.onclick = () => onFix(finding);
      item.append(fix);
    }
    list.append(item);
  }
  if (findings.length > kMostListed) {
    const rest = document.createElement('div');
    rest.className = 'findings-more';
    rest.textContent = `… and ${findings.length - kMostListed} more`;
    list.append(rest);
  }
}
