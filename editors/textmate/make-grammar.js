#!/usr/bin/env node
// Writes the TextMate grammar of VORN BASIC, vornbasic.tmLanguage.json, here and into the VS Code
// extension (editors/vscode/syntaxes/). With --check it writes nothing and exits 1 when either
// file differs from what it would write.
//
// Each line of VORN BASIC is read by its first word, and each statement reads its pieces in a
// fixed order, so the grammar is one pattern per statement that takes the whole line, every
// piece a capture. The patterns are built here from small parts, so that the capture numbers
// follow from the order of the parts. They follow the Vim syntax file
// (editors/vim/syntax/vornbasic.vim) step by step; the tests compare the two character by
// character.
'use strict';

const fs = require('fs');
const path = require('path');

// The statement words and the relations, as the compiler's catalogue lists them
// (editors/statement-words.json, written from it by tests/editors/statement_words.cpp). Every
// word is written into some pattern, each by the patterns that take its statement; a word the
// patterns do not take, or take without the catalogue listing it, stops the generator.
const catalogue = JSON.parse(
  fs.readFileSync(path.join(__dirname, '..', 'statement-words.json'), 'utf8'),
);
const wordsUsed = new Set();
// The words as a regular expression: one word alone, several as alternatives.
function words(...names) {
  for (const name of names) {
    if (!catalogue.statements.includes(name)) throw new Error(`${name}: no statement word of the catalogue`);
    wordsUsed.add(name);
  }
  const res = names.map((name) => name.replace(/\./g, '\\.'));
  return res.length === 1 ? res[0] : `(?:${res.join('|')})`;
}
// A word and its form with .b, as "let(?:\.b)?".
function withByteForm(name) {
  words(name, `${name}.b`);
  return `${name}(?:\\.b)?`;
}
const relationsTaken = ['<>', '<=', '>=', '=', '<', '>'];
if ([...relationsTaken].sort().join(' ') !== [...catalogue.relations].sort().join(' ')) {
  throw new Error('the relations of the patterns are not those of the catalogue');
}

// The scope of each class of piece; the classes are the Vim groups without their prefix.
const scopes = {
  PassedOver: 'comment.line.passed-over.vornbasic',
  Label: 'entity.name.label.vornbasic',
  LabelRef: 'variable.other.label.vornbasic',
  Declare: 'storage.type.vornbasic',
  Statement: 'keyword.other.statement.vornbasic',
  Conditional: 'keyword.control.conditional.vornbasic',
  Jump: 'keyword.control.jump.vornbasic',
  DeclName: 'entity.name.variable.vornbasic',
  Name: 'variable.other.vornbasic',
  Number: 'constant.numeric.vornbasic',
  Text: 'string.quoted.double.vornbasic',
  Assign: 'keyword.operator.assignment.vornbasic',
  Operator: 'keyword.operator.arithmetic.vornbasic',
  Relation: 'keyword.operator.comparison.vornbasic',
  Terminator: 'punctuation.terminator.statement.vornbasic',
  OperatorUnknown: 'invalid.illegal.operator.vornbasic',
  RelationUnknown: 'invalid.illegal.relation.vornbasic',
  TrailingBlank: 'invalid.illegal.trailing-blank.vornbasic',
};

// A part is a regular expression and the classes of its captures, in the order they open.
const raw = (re) => ({ re, classes: [] });
const cap = (re, cls) => ({ re: `(${re})`, classes: [cls] });
const seq = (...parts) => ({
  re: parts.map((p) => p.re).join(''),
  classes: parts.flatMap((p) => p.classes),
});
const opt = (...parts) => {
  const s = seq(...parts);
  return { re: `(?:${s.re})?`, classes: s.classes };
};
const alt = (...parts) => ({
  re: `(?:${parts.map((p) => p.re).join('|')})`,
  classes: parts.flatMap((p) => p.classes),
});

// The tokenizer hands each line over with its line end, so every class that could take a
// line end leaves it out.
const nonBlank = '[^ \\n]';
// A piece that runs up to DELIM: its first character is taken whatever it is, and the blanks
// in front of DELIM are left for the trailing-blank part.
const core = (delim) => `${nonBlank}(?:[^${delim}\\n]*[^ ${delim}\\n])?`;
const zeroCore = (delim) => `0(?:[^${delim}\\n]*[^ ${delim}\\n])?`;
// A statement word: followed by blanks, which the next piece skips, or by the line's end.
const word = (re, cls) => cap(`${re}(?: +|$)`, cls);
const lineStart = raw('^ *');
const trailingBlank = opt(cap(' +', 'TrailingBlank'));
const terminator = opt(cap(';', 'Terminator'), cap('.*', 'PassedOver'));
// A piece up to ";" and the rest of the line.
const tail = (cls) => seq(cap(core(';'), cls), trailingBlank, terminator);
// A name or, by the 0 rule, a literal, up to ";".
const value = seq(
  alt(cap(zeroCore(';'), 'Number'), cap(core(';'), 'Name')),
  trailingBlank,
  terminator,
);
// Below "0": what ends the first operand of let (the line end excepted).
const belowZero = '\\x00-\\x09\\x0b-\\x2f';

const statements = {
  declaration: seq(lineStart, word(words('var', 'defchar', 'defint'), 'Declare'), opt(tail('DeclName'))),
  let: seq(
    lineStart,
    word(words('let'), 'Statement'),
    opt(
      cap(core('='), 'Name'),
      trailingBlank,
      opt(
        cap('= *', 'Assign'),
        opt(
          alt(cap('0[^\\x00-\\x2f;]*', 'Number'), cap(`${nonBlank}[^\\x00-\\x2f;]*`, 'Name')),
          opt(
            alt(
              seq(cap(';', 'Terminator'), cap('.*', 'PassedOver')),
              seq(
                alt(cap('[+-] *', 'Operator'), cap(`[${belowZero}] *`, 'OperatorUnknown')),
                opt(value),
              ),
            ),
          ),
        ),
      ),
    ),
  ),
  'let.b': seq(
    lineStart,
    word(words('let.b'), 'Statement'),
    opt(cap(core('='), 'Name'), trailingBlank, opt(cap('= *', 'Assign'), opt(value))),
  ),
  print: seq(
    lineStart,
    word(words('print'), 'Statement'),
    opt(
      alt(cap('"(?:[^;\\n]*[^ ;\\n])?', 'Text'), cap(core(';'), 'Name')),
      trailingBlank,
      terminator,
    ),
  ),
  'print.b': seq(lineStart, word(words('print.b'), 'Statement'), opt(tail('Name'))),
  'goto and gosub': seq(lineStart, word(words('goto', 'gosub'), 'Jump'), opt(tail('LabelRef'))),
  'return, end and stop': seq(
    lineStart,
    word(words('return', 'end', 'stop'), 'Jump'),
    cap('.*', 'PassedOver'),
  ),
  if: seq(
    lineStart,
    word(withByteForm('if'), 'Conditional'),
    opt(
      cap(core('.'), 'Name'),
      trailingBlank,
      opt(
        alt(
          cap('\\. *(?:<>|<=|>=|[=<>])(?:\\. *|$)', 'Relation'),
          cap(`\\. *${nonBlank}[^.\\n]*(?:\\. *)?`, 'RelationUnknown'),
        ),
        opt(
          alt(cap('0[^ \\n]* *', 'Number'), cap('[^ \\n]+ *', 'Name')),
          opt(
            alt(
              seq(word(words('goto', 'gosub'), 'Jump'), opt(tail('LabelRef'))),
              cap('.+', 'PassedOver'),
            ),
          ),
        ),
      ),
    ),
  ),
  // A first word that ends with ":" within its first 80 characters.
  label: seq(
    lineStart,
    cap('(?:[^ \\n]{0,79}:(?= |$)|[^ \\n]{79}:)', 'Label'),
    cap('.*', 'PassedOver'),
  ),
  // Any other line: vornc passes over it. It comes last, so that it takes only what no
  // pattern above takes.
  'passed over': cap('^.*', 'PassedOver'),
};

// A first line that only VORN BASIC writes (the rule of the Vim filetype detection, for one line).
const firstLineMatch =
  `^ *(?:${words('var', 'defchar', 'defint')} [^;]*;|${withByteForm('let')} [^=;]*=[^;]*;|` +
  `${words('print.b')} [^;]*;|${words('goto', 'gosub')} [^;]*;|` +
  `${withByteForm('if')} [^.]*\\.(?:=|<|>|<=|>=|<>)\\.[^ ]* +${words('goto', 'gosub')} )`;

if (catalogue.statements.some((name) => !wordsUsed.has(name))) {
  const left = catalogue.statements.filter((name) => !wordsUsed.has(name));
  throw new Error(`no pattern takes ${left.join(', ')}`);
}

// The grammar as a JSON object.
function grammar() {
  return {
    $schema: 'https://raw.githubusercontent.com/martinring/tmlanguage/master/tmlanguage.json',
    name: 'VORN BASIC',
    scopeName: 'source.vornbasic',
    fileTypes: ['vbas'],
    firstLineMatch,
    comment: 'Generated by editors/textmate/make-grammar.js; edit that file, not this one.',
    patterns: Object.entries(statements).map(([name, part]) => {
      const captures = {};
      part.classes.forEach((cls, i) => {
        captures[String(i + 1)] = { name: scopes[cls] };
      });
      return { comment: name, match: part.re, captures };
    }),
  };
}

const outputs = [
  path.join(__dirname, 'vornbasic.tmLanguage.json'),
  path.join(__dirname, '..', 'vscode', 'syntaxes', 'vornbasic.tmLanguage.json'),
];

function main() {
  const text = JSON.stringify(grammar(), null, 2) + '\n';
  const check = process.argv.includes('--check');
  let stale = 0;
  for (const file of outputs) {
    if (check) {
      const now = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
      if (now !== text) {
        console.error(`${file}: not what make-grammar.js writes; run node editors/textmate/make-grammar.js`);
        stale += 1;
      }
    } else {
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file + '.tmp', text);
      fs.renameSync(file + '.tmp', file);
    }
  }
  process.exit(stale === 0 ? 0 : 1);
}

module.exports = { scopes };
if (require.main === module) main();
