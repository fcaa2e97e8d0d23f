// Tokenizes a file with the TextMate grammar through vscode-textmate and vscode-oniguruma, the
// engine of VS Code, and writes the class of every character, one "LINE COL CLASS" line each
// (both counted from 1), in the form that vim_classes.vim writes for Vim. CLASS is the class
// whose scope the grammar gives the innermost token (see make-grammar.js); "none" where only
// the grammar's own scope applies.
// Usage: node textmate_classes.js GRAMMAR SOURCE OUTPUT (node_modules found through NODE_PATH)
'use strict';

const fs = require('fs');
const path = require('path');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

const [grammarFile, sourceFile, outputFile] = process.argv.slice(2);
const { scopes } = require(path.resolve(path.dirname(grammarFile), 'make-grammar.js'));
const classOf = new Map(Object.entries(scopes).map(([cls, scope]) => [scope, cls]));

async function main() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async () =>
      textmate.parseRawGrammar(fs.readFileSync(grammarFile, 'utf8'), grammarFile),
  });
  const grammar = await registry.loadGrammar('source.vornbasic');
  // Bytes as they are: one character per byte, as Vim counts columns in this sample.
  const lines = fs.readFileSync(sourceFile, 'latin1').split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  const out = [];
  let state = textmate.INITIAL;
  lines.forEach((text, index) => {
    const result = grammar.tokenizeLine(text, state);
    state = result.ruleStack;
    for (const token of result.tokens) {
      const inner = token.scopes[token.scopes.length - 1];
      const cls = inner === 'source.vornbasic' ? 'none' : classOf.get(inner) || `unknown:${inner}`;
      for (let col = token.startIndex; col < Math.min(token.endIndex, text.length); col += 1) {
        out.push(`${index + 1} ${col + 1} ${cls}`);
      }
    }
  });
  fs.writeFileSync(outputFile, out.map((line) => line + '\n').join(''));
}

main().catch((error) => {
  console.error(`textmate_classes: ${error.stack || error}`);
  process.exit(1);
});
